// Shape geometries: guide values against the recorded answers of an
// independent evaluator, built-in guide names, evaluations that share
// nothing between threads, formula texts, lookup, copies with other adjust
// values, and equality.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "spreadsheet/core/dedodiv_exception.h"
#include <functional>
#include "spreadsheet/drawing/shape_geom.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

UString U(const std::string& s) { return UString(s.begin(), s.end()); }

IShapeGuide Num(double v) { return TShapeGuide::Create(u"", std::make_unique<TShapeVal>(v)); }

// A guide of the geometry, a built-in one, or a number.
IShapeGuide Resolve(const TShapeGeom& geom, const std::string& token) {
  IShapeGuide g;
  if (geom.FindGuide(U(token), true, g)) return g;
  return Num(std::stod(token));
}

std::vector<std::string> Words(const std::string& s) {
  std::istringstream in(s);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// Guides "name = op args" added in order; arguments may name guides that
// come later (or the guide itself), so they are bound once all exist.
struct TBuilt {
  IShapeGeom Geom;
  std::vector<T1ArgShapeFormula*> Operators;
  // Guides that refer to each other hold each other: let them go.
  ~TBuilt() {
    for (T1ArgShapeFormula* f : Operators) {
      f->x.reset();
      if (auto* f2 = dynamic_cast<T2ArgShapeFormula*>(f)) f2->y.reset();
      if (auto* f3 = dynamic_cast<T3ArgShapeFormula*>(f)) f3->z.reset();
    }
  }
};

void Build(TBuilt& built, const std::vector<std::pair<std::string, std::string>>& guides) {
  built.Geom = TShapeGeom_Create(u"");
  std::vector<std::vector<std::string>> args;
  for (const auto& [name, fmla] : guides) {
    std::vector<std::string> words = Words(fmla);
    std::unique_ptr<TShapeFormula> f;
    if (words[0] == "val") {
      IShapeGuide named;
      if (built.Geom->FindGuide(U(words[1]), true, named)) {
        f = named->Fmla()->Clone(*built.Geom);
      } else {
        f = std::make_unique<TShapeVal>(std::stod(words[1]));
      }
      built.Operators.push_back(nullptr);
    } else {
      f = TShapeFormula::CreateOperator(U(words[0]), nullptr, nullptr, nullptr);
      EXPECT_NE(f, nullptr) << words[0];
      built.Operators.push_back(static_cast<T1ArgShapeFormula*>(f.get()));
    }
    args.emplace_back(words.begin() + 1, words.end());
    built.Geom->GdList().Add(TShapeGuide::Create(U(name), std::move(f)));
  }
  for (size_t i = 0; i < guides.size(); ++i) {
    T1ArgShapeFormula* f = built.Operators[i];
    if (!f) continue;
    f->x = Resolve(*built.Geom, args[i][0]);
    if (auto* f2 = dynamic_cast<T2ArgShapeFormula*>(f)) f2->y = Resolve(*built.Geom, args[i][1]);
    if (auto* f3 = dynamic_cast<T3ArgShapeFormula*>(f)) f3->z = Resolve(*built.Geom, args[i][2]);
  }
  std::erase(built.Operators, nullptr);
}

struct TRecorded {
  std::string Block;
  double Width = 0, Height = 0;
  std::string Name, Fmla;
  double Value = 0;
};

std::vector<TRecorded> LoadRecorded() {
  std::ifstream in(std::string(MARKVANE_FIXTURES) + "/shape_guides.txt");
  EXPECT_TRUE(in.good());
  std::vector<TRecorded> out;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> parts;
    std::istringstream fields(line);
    for (std::string p; std::getline(fields, p, '|');) parts.push_back(p);
    TRecorded r;
    std::istringstream head(parts.at(0));
    head >> r.Block >> r.Width >> r.Height;
    r.Name = parts.at(1);
    r.Fmla = parts.at(2);
    r.Value = std::stod(parts.at(3));
    out.push_back(r);
  }
  return out;
}

TEST(ShapeGuides, ValuesAgreeWithTheRecordedEvaluator) {
  const std::vector<TRecorded> recorded = LoadRecorded();
  ASSERT_FALSE(recorded.empty());
  size_t start = 0;
  while (start < recorded.size()) {
    size_t end = start;
    while (end < recorded.size() && recorded[end].Block == recorded[start].Block &&
           recorded[end].Width == recorded[start].Width && recorded[end].Height == recorded[start].Height) {
      ++end;
    }
    std::vector<std::pair<std::string, std::string>> guides;
    for (size_t i = start; i < end; ++i) guides.emplace_back(recorded[i].Name, recorded[i].Fmla);
    TBuilt built;
    Build(built, guides);
    const TDrawingRelativeRect rect = TDrawingRelativeRect::Create(0, 0, recorded[start].Width, recorded[start].Height);
    TShapeEvaluation evaluation;
    for (size_t i = start; i < end; ++i) {
      const TRecorded& r = recorded[i];
      SCOPED_TRACE(r.Block + " " + std::to_string(r.Width) + "x" + std::to_string(r.Height) + " " + r.Name + " = " +
                   r.Fmla);
      const double v = built.Geom->GdList().Item(int32_t(i - start))->Value(0, rect, evaluation);
      EXPECT_NEAR(v, r.Value, 1e-9 * std::max(1.0, std::fabs(r.Value)));
    }
    start = end;
  }
}

TEST(ShapeGuides, EvaluationsHoldTheValues) {
  TBuilt built;
  Build(built, {{"half", "*/ w 1 2"}, {"sum", "+- half half 0"}});
  const IShapeGuide half = built.Geom->GdList().Find(u"half");
  const IShapeGuide sum = built.Geom->GdList().Find(u"sum");
  const auto rect = TDrawingRelativeRect::Create(0, 0, 1000, 400);
  TShapeEvaluation first;
  half->SetCachedValue(first, 7);
  EXPECT_EQ(sum->Value(0, rect, first), 14);  // computed from the stored value, not from w
  EXPECT_EQ(sum->Value(0, TDrawingRelativeRect::Create(0, 0, 2, 2), first), 14);
  TShapeEvaluation second;
  EXPECT_EQ(sum->Value(0, rect, second), 1000);
  EXPECT_EQ(half->Value(0, rect, first), 7);
}

TEST(ShapeGuides, ThreadsEvaluatingOneGeometryGetTheirOwnValues) {
  TBuilt built;
  Build(built, {{"a", "*/ ss 1 2"}, {"b", "+- w h hc"}, {"c", "max a b"}, {"d", "val wd4"}});
  const IShapeGeom geom = built.Geom;
  auto run = [&](double w, double h, int& failures) {
    const auto rect = TDrawingRelativeRect::Create(0, 0, w, h);
    const double expected[4] = {std::min(w, h) / 2, w + h - w / 2, std::max(std::min(w, h) / 2, w + h - w / 2),
                                w / 4};
    for (int round = 0; round < 300; ++round) {
      TShapeEvaluation evaluation;
      for (int32_t i = 0; i < 4; ++i) {
        if (geom->GdList().Item(i)->Value(0, rect, evaluation) != expected[i]) ++failures;
      }
      IShapeGuide builtIn;
      TShapePresetGuides::FindGuide(u"ss", builtIn);
      if (builtIn->Value(0, rect, evaluation) != std::min(w, h)) ++failures;
    }
  };
  int failures1 = 0, failures2 = 0;
  std::thread t1(run, 1000.0, 400.0, std::ref(failures1));
  std::thread t2(run, 30.0, 7000.0, std::ref(failures2));
  t1.join();
  t2.join();
  EXPECT_EQ(failures1, 0);
  EXPECT_EQ(failures2, 0);
}

TEST(ShapeGuides, BuiltInNames) {
  struct Case {
    const char16_t* name;
    const char16_t* base;
    double mult, divv;
  };
  const Case cases[] = {
      {u"3cd4", u"cd", 3, 4}, {u"wd2", u"wd", 1, 2},     {u"ssd32", u"ssd", 1, 32}, {u"w", u"w", 1, 1},
      {u"-3cd4", u"cd", -3, 4}, {u"+5w", u"w", 5, 1},    {u"100", u"", 1, 1},       {u"-", u"", 1, 1},
      {u"", u"", 1, 1},       {u"-cd4", u"", 1, 1},       {u"99999999999w", u"", 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)));
    UString base = u"?";
    double mult = 0, divv = 0;
    TShapePresetGuides::CalcPresetMult(c.name, base, mult, divv);
    EXPECT_EQ(base, c.base);
    if (!base.empty()) {
      EXPECT_EQ(mult, c.mult);
      EXPECT_EQ(divv, c.divv);
    }
  }
  // A plain name gives the shared guide, a multiple a new one of its name.
  IShapeGuide a, b, c, d;
  ASSERT_TRUE(TShapePresetGuides::FindGuide(u"w", a));
  ASSERT_TRUE(TShapePresetGuides::FindGuide(u"w", b));
  EXPECT_EQ(a, b);
  ASSERT_TRUE(TShapePresetGuides::FindGuide(u"wd2", c));
  ASSERT_TRUE(TShapePresetGuides::FindGuide(u"wd2", d));
  EXPECT_NE(c, d);
  EXPECT_EQ(c->Name(), u"wd2");
  EXPECT_FALSE(TShapePresetGuides::FindGuide(u"adj", a));
  EXPECT_FALSE(TShapePresetGuides::FindGuide(u"W", a));
}

TEST(ShapeGuides, PointsFromValues) {
  const IShapeGuide g = Num(5000);
  TShapeEvaluation e;
  const auto rect = TDrawingRelativeRect::Create(12700, 25400, 12700 + 127000, 25400 + 254000);
  EXPECT_DOUBLE_EQ(g->XInPoints(rect, e, 0), (12700 + 5000) / 12700.0);
  EXPECT_DOUBLE_EQ(g->XInPoints(rect, e, 10000), (12700 + 127000 * 0.5) / 12700.0);
  EXPECT_DOUBLE_EQ(g->YInPoints(rect, e, 0), (25400 + 5000) / 12700.0);
  EXPECT_DOUBLE_EQ(g->YInPoints(rect, e, 20000), (25400 + 254000 * 0.25) / 12700.0);
  EXPECT_DOUBLE_EQ(g->AbsValueInPoints(rect, e, 0, 999), 5000 / 12700.0);
  EXPECT_DOUBLE_EQ(g->AbsValueInPoints(rect, e, 10000, 127000), 5.0);
}

TEST(ShapeFormulas, TextsAndEquality) {
  auto geom = TShapeGeom_Create(u"");
  geom->AvList().Add(TShapeGuide::Create(u"adj", std::make_unique<TShapeVal>(25000)));
  IShapeGuide w, adj;
  ASSERT_TRUE(geom->FindGuide(u"w", true, w));
  ASSERT_TRUE(geom->FindGuide(u"adj", true, adj));
  auto mulDiv = TShapeFormula::CreateOperator(u"*/", w, adj, Num(100000));
  EXPECT_EQ(mulDiv->XlsxString(), u"*/ w adj 100000");
  EXPECT_EQ(TShapeFormula::CreateOperator(u"pin", Num(0), adj, Num(1.5))->XlsxString(), u"pin 0 adj 1.5");
  EXPECT_EQ(TShapeVal(-2.25).XlsxString(), u"val -2.25");
  EXPECT_EQ(TShapeUndefFormula(u"if w h").XlsxString(), u" if w h");
  EXPECT_EQ(TShapeFormula::CreateOperator(u"if", w, w, w), nullptr);
  EXPECT_THROW(TShapePresetFormula(1, 2, TShapePresetGuideType::Pr_w).XlsxString(), EDedoDivException);
  EXPECT_EQ(Num(0.5)->NameOrValue(), u"0.5");
  EXPECT_EQ(adj->NameOrValue(), u"adj");

  auto abs = TShapeFormula::CreateOperator(u"abs", adj, nullptr, nullptr);
  auto sqrt = TShapeFormula::CreateOperator(u"sqrt", adj, nullptr, nullptr);
  EXPECT_FALSE(abs->EqualsFormula(*sqrt));
  EXPECT_TRUE(abs->EqualsFormula(*TShapeFormula::CreateOperator(u"abs", adj, nullptr, nullptr)));
  // Arguments compare as guides: a different guide with an equal formula is equal.
  EXPECT_TRUE(
      abs->EqualsFormula(*TShapeFormula::CreateOperator(u"abs", TShapeGuide::Create(u"adj", std::make_unique<TShapeVal>(25000)), nullptr, nullptr)));
  EXPECT_FALSE(TShapeVal(1).EqualsFormula(TShapeUndefFormula(u"1")));
  EXPECT_TRUE(TShapePresetFormula(1, 2, TShapePresetGuideType::Pr_w)
                  .EqualsFormula(TShapePresetFormula(1, 2, TShapePresetGuideType::Pr_w)));
  EXPECT_FALSE(TShapePresetFormula(1, 2, TShapePresetGuideType::Pr_w)
                   .EqualsFormula(TShapePresetFormula(1, 2, TShapePresetGuideType::Pr_wd)));
  EXPECT_TRUE(TShapeGuide::EqualsIntf(IShapeGuide(), IShapeGuide()));
  EXPECT_FALSE(TShapeGuide::EqualsIntf(adj, IShapeGuide()));
  EXPECT_EQ(mulDiv->ToString().substr(0, 8), u"{[w: (1w");
}

// ---- Geometries ----

TEST(ShapeGeometry, GuideListsAndLookup) {
  TShapeGuideList list;
  const IShapeGuide first = TShapeGuide::Create(u"a", std::make_unique<TShapeVal>(1));
  const IShapeGuide second = TShapeGuide::Create(u"a", std::make_unique<TShapeVal>(2));
  list.Add(first);
  list.Add(second);
  list.Add(Num(3));
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(list.Item(0), first);
  EXPECT_EQ(list.Find(u"a"), second);
  EXPECT_EQ(list.Find(u""), nullptr);

  auto geom = TShapeGeom_Create(u"rect");
  const IShapeGuide av = TShapeGuide::Create(u"adj", std::make_unique<TShapeVal>(1));
  const IShapeGuide gd = TShapeGuide::Create(u"adj", std::make_unique<TShapeVal>(2));
  const IShapeGuide w = TShapeGuide::Create(u"w", std::make_unique<TShapeVal>(3));
  geom->AvList().Add(av);
  geom->GdList().Add(gd);
  IShapeGuide found;
  EXPECT_TRUE(geom->FindGuide(u"adj", false, found));
  EXPECT_EQ(found, gd);
  EXPECT_FALSE(geom->FindGuide(u"", true, found));
  EXPECT_FALSE(geom->FindGuide(u"w", false, found));
  EXPECT_TRUE(geom->FindGuide(u"w", true, found));
  geom->AvList().Add(w);  // a shape's own guide hides the built-in one
  EXPECT_TRUE(geom->FindGuide(u"w", true, found));
  EXPECT_EQ(found, w);
}

// A small geometry: an adjust value, a guide over it, a path, a handle, a
// site and a text rectangle that all use them.
IShapeGeom Sample(double adjValue) {
  auto geom = TShapeGeom_Create(u"roundRect");
  IShapeGuide ss;
  geom->FindGuide(u"ss", true, ss);
  const IShapeGuide adj = TShapeGuide::Create(u"adj", std::make_unique<TShapeVal>(adjValue));
  geom->AvList().Add(adj);
  const IShapeGuide x1 =
      TShapeGuide::Create(u"x1", TShapeFormula::CreateOperator(u"*/", ss, adj, Num(100000)));
  geom->GdList().Add(x1);
  auto path = std::make_unique<TShapePath>();
  path->Width = 0;
  path->PathStroke = true;
  path->Actions.push_back(std::make_unique<TShapeActionMoveTo>(TShapePoint::Create(x1, Num(0))));
  path->Actions.push_back(std::make_unique<TShapeActionCubicBezierTo>(
      std::vector<TShapePoint>{TShapePoint::Create(x1, x1), TShapePoint::Create(Num(0), x1)}));
  auto arc = std::make_unique<TShapeActionArcTo>();
  arc->WidthRadius = x1;
  arc->HeightRadius = x1;
  arc->StartAngle = Num(10800000);
  arc->SwingAngle = Num(5400000);
  path->Actions.push_back(std::move(arc));
  path->Actions.push_back(std::make_unique<TShapeActionClose>());
  geom->PathList().Add(std::move(path));
  auto handle = std::make_unique<TShapeAdjustHandleXY>();
  handle->Location = TShapePoint::Create(x1, Num(0));
  handle->GdRefX = adj;
  handle->MaxX = Num(50000);
  geom->AhList().Add(std::move(handle));
  auto site = std::make_unique<TShapeConnection>();
  site->Position = TShapePoint::Create(x1, x1);
  site->Angle = Num(0);
  geom->ConnList().Add(std::move(site));
  auto rect = std::make_unique<TShapeTextRect>();
  rect->Left = x1;
  rect->Top = x1;
  geom->SetTextRect(std::move(rect));
  return geom;
}

TEST(ShapeGeometry, CopiesRebindTheirGuides) {
  const IShapeGeom source = Sample(16667);
  const IShapeGeom copy = source->Clone();
  EXPECT_TRUE(copy->Equals(source.get()));
  EXPECT_EQ(copy->Get_Name(), u"roundRect");
  // The copy's guides are its own, and refer to each other.
  const IShapeGuide x1 = copy->GdList().Item(0);
  EXPECT_NE(x1, source->GdList().Item(0));
  const auto* f = dynamic_cast<const T3ArgShapeFormula*>(x1->Fmla());
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->y, copy->AvList().Item(0));
  EXPECT_EQ(static_cast<const TShapeAdjustHandleXY*>(copy->AhList().Item(0))->GdRefX, copy->AvList().Item(0));
  EXPECT_EQ(copy->TextRect()->Left, x1);
  EXPECT_EQ(static_cast<const TShapeActionMoveTo*>(copy->PathList().Item(0)->Actions[0].get())->Target.x, x1);

  // Other adjust values: replaced by name, the rest of the copy follows.
  TShapeGuideList given;
  given.Add(TShapeGuide::Create(u"other", std::make_unique<TShapeVal>(1)));
  given.Add(TShapeGuide::Create(u"adj", std::make_unique<TShapeVal>(25000)));
  const IShapeGeom adjusted = source->Clone(given);
  const auto rect = TDrawingRelativeRect::Create(0, 0, 1000, 400);
  TShapeEvaluation e;
  EXPECT_EQ(adjusted->GdList().Item(0)->Value(0, rect, e), 100);
  EXPECT_EQ(adjusted->AvList().Count(), 1);
  EXPECT_FALSE(adjusted->Equals(source.get()));
  TShapeEvaluation e2;
  EXPECT_NEAR(source->GdList().Item(0)->Value(0, rect, e2), 400 * 16667 / 100000.0, 1e-9);
  EXPECT_EQ(static_cast<const TShapeVal*>(source->AvList().Item(0)->Fmla())->Val, 16667);

  TShapeGuideList unknown;
  unknown.Add(TShapeGuide::Create(u"adj2", std::make_unique<TShapeVal>(1)));
  EXPECT_TRUE(source->Clone(unknown)->Equals(source.get()));

  // A guide cloned into a geometry on its own is a new guide each time.
  const IShapeGuide literal = Num(5);
  EXPECT_NE(literal->Clone(*copy), literal->Clone(*copy));

  const IShapeGeom empty = TShapeGeom_Create(u"")->Clone();
  EXPECT_EQ(empty->Get_Name(), u"");
  EXPECT_EQ(empty->TextRect(), nullptr);
  EXPECT_EQ(empty->PathList().Count(), 0);
}

TEST(ShapeGeometry, Equality) {
  const IShapeGeom a = Sample(1);
  auto differs = [&](auto change) {
    IShapeGeom b = Sample(1);
    change(*b);
    return !a->Equals(b.get());
  };
  EXPECT_TRUE(differs([](TShapeGeom& g) { g.PathList().Item(0)->Width = 5; }));
  EXPECT_TRUE(differs([](TShapeGeom& g) { g.SetTextRect(nullptr); }));
  EXPECT_TRUE(differs([](TShapeGeom& g) { g.GdList().Add(Num(1)); }));
  EXPECT_TRUE(differs([](TShapeGeom& g) { static_cast<TShapeAdjustHandleXY*>(g.AhList().Item(0))->MinY = Num(0); }));
  EXPECT_TRUE(differs([](TShapeGeom& g) { g.ConnList().Item(0)->Angle = Num(1); }));
  EXPECT_FALSE(a->Equals(Sample(2).get()));
  // The name takes no part.
  IShapeGeom renamed = TShapeGeom_Create(u"other");
  IShapeGeom unnamed = TShapeGeom_Create(u"");
  EXPECT_TRUE(renamed->Equals(unnamed.get()));

  const std::vector<TShapePoint> points{TShapePoint::Create(Num(1), Num(2))};
  EXPECT_FALSE(TShapeActionCubicBezierTo(points).EqualsAction(TShapeActionQuadBezierTo(points)));
  EXPECT_TRUE(TShapeActionCubicBezierTo(points).EqualsAction(TShapeActionCubicBezierTo(points)));
  EXPECT_FALSE(TShapeActionMoveTo(points[0]).EqualsAction(TShapeActionLineTo(points[0])));
  EXPECT_TRUE(TShapeActionClose().EqualsAction(TShapeActionClose()));
  TShapeAdjustHandleXY xy;
  TShapeAdjustHandlePolar polar;
  EXPECT_FALSE(xy.EqualsHandle(polar));
}

// Guides that many formulas share are compared once each: a chain where
// every guide takes the one below three times has 3^80 paths to its foot,
// and guides that refer to each other come to an end. Each case builds two
// geometries that share no guide object.
TEST(ShapeGeometry, EqualityOfSharedAndCircularGuides) {
  using TGuides = std::vector<std::pair<std::string, std::string>>;
  auto chain = [](const std::string& foot, const std::string& top) {
    TGuides guides{{"g0", "val " + foot}};
    for (int i = 1; i <= 80; ++i) {
      const std::string below = "g" + std::to_string(i - 1);
      guides.emplace_back("g" + std::to_string(i), "+- " + below + " " + below + " " + below);
    }
    guides.emplace_back("top", top);
    return guides;
  };
  const struct {
    const char* Name;
    TGuides A, B;
    bool Equal;
  } cases[] = {
      {"same chain", chain("7", "*/ g80 1 2"), chain("7", "*/ g80 1 2"), true},
      {"foot differs", chain("7", "*/ g80 1 2"), chain("8", "*/ g80 1 2"), false},
      {"top differs", chain("7", "*/ g80 1 2"), chain("7", "*/ g80 1 3"), false},
      {"pair of guides in a loop",
       {{"p", "+- q 0 0"}, {"q", "*/ p 1 1"}},
       {{"p", "+- q 0 0"}, {"q", "*/ p 1 1"}},
       true},
      {"loop differs", {{"p", "+- q 0 0"}, {"q", "*/ p 1 1"}}, {{"p", "+- q 0 0"}, {"q", "*/ p 1 2"}}, false},
      {"guide of itself", {{"r", "+- r 1 0"}}, {{"r", "+- r 1 0"}}, true},
      {"guide of itself differs", {{"r", "+- r 1 0"}}, {{"r", "+- r 2 0"}}, false},
      {"loop against no loop", {{"r", "+- r 1 0"}}, {{"r", "+- 1 1 0"}}, false},
  };
  for (const auto& c : cases) {
    TBuilt a, b;
    Build(a, c.A);
    Build(b, c.B);
    EXPECT_EQ(a.Geom->Equals(b.Geom.get()), c.Equal) << c.Name;
    EXPECT_EQ(b.Geom->Equals(a.Geom.get()), c.Equal) << c.Name;
    // A guide compared alone, and a formula, take the same road.
    const IShapeGuide& lastA = a.Geom->GdList().Item(a.Geom->GdList().Count() - 1);
    const IShapeGuide& lastB = b.Geom->GdList().Item(b.Geom->GdList().Count() - 1);
    EXPECT_EQ(TShapeGuide::EqualsIntf(lastA, lastB), c.Equal) << c.Name;
    EXPECT_EQ(lastA->Fmla()->EqualsFormula(*lastB->Fmla()), c.Equal) << c.Name;
  }
}

} }  // namespace
}  // namespace dedodiv
