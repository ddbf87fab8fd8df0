// Guides, formulas, built-in guides and geometries: lookup, evaluation,
// copies and equality.

#include "spreadsheet/drawing/shape_geom.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <unordered_set>
#include <utility>
#include <vector>

#include "spreadsheet/core/convert.h"
#include "spreadsheet/core/messages.h"

namespace dedodiv {

// ---- Evaluation and guides ----

bool TShapeEvaluation::TryGet(const TShapeGuide* guide, double& value) const {
  const auto it = FValues.find(guide);
  if (it == FValues.end()) return false;
  value = it->second;
  return true;
}

TShapeGuide::TShapeGuide(UString name, std::unique_ptr<TShapeFormula> fmla)
    : FName(std::move(name)), FFmla(std::move(fmla)) {}

TShapeGuide::~TShapeGuide() = default;

IShapeGuide TShapeGuide::Create(UString name, std::unique_ptr<TShapeFormula> fmla) {
  return std::make_shared<TShapeGuide>(std::move(name), std::move(fmla));
}

double TShapeGuide::Value(int32_t depth, const TDrawingRelativeRect& rect, TShapeEvaluation& evaluation) const {
  double value = 0;
  if (evaluation.TryGet(this, value)) return value;
  value = FFmla ? FFmla->GetValue(depth, rect, evaluation) : 0;
  evaluation.Set(this, value);
  return value;
}

double TShapeGuide::XInPoints(const TDrawingRelativeRect& rect, TShapeEvaluation& evaluation,
                              double pathWidth) const {
  double v = Value(0, rect, evaluation);
  if (pathWidth != 0) v = rect.Get_Width() * v / pathWidth;
  return (rect.FLeft + v) / 12700;
}

double TShapeGuide::YInPoints(const TDrawingRelativeRect& rect, TShapeEvaluation& evaluation,
                              double pathHeight) const {
  double v = Value(0, rect, evaluation);
  if (pathHeight != 0) v = rect.Get_Height() * v / pathHeight;
  return (rect.FTop + v) / 12700;
}

double TShapeGuide::AbsValueInPoints(const TDrawingRelativeRect& rect, TShapeEvaluation& evaluation,
                                     double pathSize, double rectSize) const {
  const double v = Value(0, rect, evaluation);
  if (pathSize != 0) return rectSize * v / pathSize / 12700;
  return v / 12700;
}

UString TShapeGuide::NameOrValue() const {
  if (!FName.empty()) return FName;
  TShapeEvaluation evaluation;
  return Convert::ToString(FFmla ? FFmla->GetValue(0, TDrawingRelativeRect::Create(), evaluation) : 0.0,
                           CultureInfo::InvariantCulture);
}

namespace {

// The key that marks a geometry as a copy in the making.
const TShapeGuide* const kCloning = nullptr;

}  // namespace

IShapeGuide TShapeGuide::Clone(const TShapeGeom& target) const {
  IShapeGuide found;
  if (!FName.empty() && target.FindGuide(FName, false, found)) return found;
  const bool copying = target.FCloned.count(kCloning) != 0;
  if (copying) {
    const auto it = target.FCloned.find(this);
    if (it != target.FCloned.end()) return it->second;
  }
  IShapeGuide copy = Create(FName, nullptr);
  if (copying) target.FCloned.emplace(this, copy);
  if (FFmla) copy->FFmla = FFmla->Clone(target);
  return copy;
}

UString TShapeGuide::ToString() const {
  return u"[" + FName + u": (" + (FFmla ? FFmla->ToString() : UString()) + u")] ";
}

namespace {

// Compares guide graphs. Match answers at once what names and the presence
// of formulas tell and queues the pair; Finish compares the queued pairs'
// formulas, whose arguments come back to Match. Each pair of guides is
// compared once however many formulas share it, so the cost follows the
// size of the graphs, not the number of paths through them, and guides that
// refer to each other end (equal when nothing tells them apart).
class TShapeGuideMatcher {
 public:
  bool Match(const TShapeGuide* a, const TShapeGuide* b) {
    if (a == nullptr || b == nullptr) return a == b;
    if (a == b) return true;
    if (a->Name() != b->Name()) return false;
    if (!a->Fmla() || !b->Fmla()) return !a->Fmla() && !b->Fmla();
    if (FSeen.insert({a, b}).second) FQueue.emplace_back(a, b);
    return true;
  }
  // True when every pair queued so far has equal formulas.
  bool Finish() {
    while (!FQueue.empty()) {
      const TPair pair = FQueue.back();
      FQueue.pop_back();
      if (!pair.first->Fmla()->EqualsFormula(*pair.second->Fmla())) return false;
    }
    return true;
  }

 private:
  using TPair = std::pair<const TShapeGuide*, const TShapeGuide*>;
  struct TPairHash {
    size_t operator()(const TPair& p) const noexcept {
      return std::hash<const void*>()(p.first) * 31 + std::hash<const void*>()(p.second);
    }
  };
  std::vector<TPair> FQueue;
  std::unordered_set<TPair, TPairHash> FSeen;
};

// The comparison under way on this thread. While one runs, every equality
// of guides it reaches (in formulas, points, handles, paths) only queues
// its pair and answers true for now; the comparison's own Finish gives the
// answer. Each of those equalities is a conjunct of the one that started
// it, so a pair found unequal later makes the whole answer false.
thread_local TShapeGuideMatcher* CurrentMatcher = nullptr;

class TMatcherScope {
 public:
  explicit TMatcherScope(TShapeGuideMatcher& matcher) : FPrevious(CurrentMatcher) { CurrentMatcher = &matcher; }
  ~TMatcherScope() { CurrentMatcher = FPrevious; }
  TMatcherScope(const TMatcherScope&) = delete;
  TMatcherScope& operator=(const TMatcherScope&) = delete;

 private:
  TShapeGuideMatcher* FPrevious;
};

}  // namespace

bool TShapeGuide::EqualsIntf(const TShapeGuide* a, const TShapeGuide* b) {
  if (CurrentMatcher != nullptr) return CurrentMatcher->Match(a, b);
  TShapeGuideMatcher matcher;
  const TMatcherScope scope(matcher);
  return matcher.Match(a, b) && matcher.Finish();
}

bool TShapeGuide::Equals(const TRefCountObject* other) const {
  const auto* o = dynamic_cast<const TShapeGuide*>(other);
  return o != nullptr && EqualsIntf(this, o);
}

// ---- Formulas ----

double TShapeFormula::GetValue(int32_t depth, const TDrawingRelativeRect& rect, TShapeEvaluation& evaluation) const {
  if (depth > ShapeGuideMaxDepth) return 0;
  return InternalVal(depth + 1, rect, evaluation);
}

UString TShapeFormula::XlsxString() const { return XlsxName() + u" " + XlsxArgs(); }

double TShapeFormula::Angle60000(double a) { return a * 180 / std::numbers::pi * 60000; }

double TShapeFormula::AngleRad(double a) { return a / 180 * std::numbers::pi / 60000; }

UString TShapeFormula::NumberText(double value) { return Convert::ToString(value, CultureInfo::InvariantCulture); }

std::unique_ptr<TShapeFormula> TShapeFormula::CreateOperator(const UString& name, IShapeGuide x, IShapeGuide y,
                                                             IShapeGuide z) {
  std::unique_ptr<T1ArgShapeFormula> f;
  if (name == u"*/") f = std::make_unique<TShapeMulDiv>();
  else if (name == u"+-") f = std::make_unique<TShapeAddSub>();
  else if (name == u"+/") f = std::make_unique<TShapeAddDiv>();
  else if (name == u"?:") f = std::make_unique<TShapeIfElse>();
  else if (name == u"abs") f = std::make_unique<TShapeAbs>();
  else if (name == u"at2") f = std::make_unique<TShapeArcTan>();
  else if (name == u"cat2") f = std::make_unique<TShapeCosArcTan>();
  else if (name == u"cos") f = std::make_unique<TShapeCos>();
  else if (name == u"max") f = std::make_unique<TShapeMax>();
  else if (name == u"min") f = std::make_unique<TShapeMin>();
  else if (name == u"mod") f = std::make_unique<TShapeMod>();
  else if (name == u"pin") f = std::make_unique<TShapePin>();
  else if (name == u"sat2") f = std::make_unique<TShapeSinArcTan>();
  else if (name == u"sin") f = std::make_unique<TShapeSin>();
  else if (name == u"sqrt") f = std::make_unique<TShapeSqrt>();
  else if (name == u"tan") f = std::make_unique<TShapeTan>();
  else return nullptr;
  f->x = std::move(x);
  if (auto* f2 = dynamic_cast<T2ArgShapeFormula*>(f.get())) f2->y = std::move(y);
  if (auto* f3 = dynamic_cast<T3ArgShapeFormula*>(f.get())) f3->z = std::move(z);
  return f;
}

namespace {

double ArgValue(const IShapeGuide& g, int32_t depth, const TDrawingRelativeRect& rect, TShapeEvaluation& evaluation) {
  return g ? g->Value(depth, rect, evaluation) : 0;
}

const IShapeGuide* Arg(const T1ArgShapeFormula& f, int32_t i) {
  if (i == 0) return &f.x;
  if (i == 1) return &static_cast<const T2ArgShapeFormula&>(f).y;
  return &static_cast<const T3ArgShapeFormula&>(f).z;
}

IShapeGuide* Arg(T1ArgShapeFormula& f, int32_t i) {
  return const_cast<IShapeGuide*>(Arg(static_cast<const T1ArgShapeFormula&>(f), i));
}

UString GuideText(const IShapeGuide& g) { return g ? g->ToString() : UString(); }

}  // namespace

double T1ArgShapeFormula::InternalVal(int32_t depth, const TDrawingRelativeRect& rect,
                                      TShapeEvaluation& evaluation) const {
  double v[3] = {0, 0, 0};
  for (int32_t i = 0; i < ArgCount(); ++i) v[i] = ArgValue(*Arg(*this, i), depth, rect, evaluation);
  return Calc(v[0], v[1], v[2]);
}

UString T1ArgShapeFormula::XlsxArgs() const {
  UString out;
  for (int32_t i = 0; i < ArgCount(); ++i) {
    if (i > 0) out += u' ';
    const IShapeGuide& g = *Arg(*this, i);
    if (g) out += g->NameOrValue();
  }
  return out;
}

std::unique_ptr<TShapeFormula> T1ArgShapeFormula::Clone(const TShapeGeom& target) const {
  std::unique_ptr<T1ArgShapeFormula> f = NewSame();
  for (int32_t i = 0; i < ArgCount(); ++i) {
    const IShapeGuide& g = *Arg(*this, i);
    if (g) *Arg(*f, i) = g->Clone(target);
  }
  return f;
}

bool T1ArgShapeFormula::EqualsFormula(const TShapeFormula& other) const {
  const auto* o = dynamic_cast<const T1ArgShapeFormula*>(&other);
  if (o == nullptr || XlsxName() != o->XlsxName() || ArgCount() != o->ArgCount()) return false;
  for (int32_t i = 0; i < ArgCount(); ++i) {
    if (!TShapeGuide::EqualsIntf(*Arg(*this, i), *Arg(*o, i))) return false;
  }
  return true;
}

UString T1ArgShapeFormula::ToString() const {
  UString out = u"{";
  for (int32_t i = 0; i < ArgCount(); ++i) {
    if (i > 0) out += u", ";
    out += GuideText(*Arg(*this, i));
  }
  return out + u"}";
}

double TShapeMulDiv::Calc(double x, double y, double z) const { return x * y / z; }
double TShapeAddSub::Calc(double x, double y, double z) const { return x + y - z; }
double TShapeAddDiv::Calc(double x, double y, double z) const { return (x + y) / z; }
double TShapeIfElse::Calc(double x, double y, double z) const { return x > 0 ? y : z; }
double TShapeAbs::Calc(double x, double, double) const { return std::fabs(x); }
double TShapeArcTan::Calc(double x, double y, double) const { return Angle60000(std::atan2(y, x)); }
double TShapeCosArcTan::Calc(double x, double y, double z) const { return x * std::cos(std::atan2(z, y)); }
double TShapeCos::Calc(double x, double y, double) const { return x * std::cos(AngleRad(y)); }
double TShapeMax::Calc(double x, double y, double) const { return x > y ? x : y; }
double TShapeMin::Calc(double x, double y, double) const { return x < y ? x : y; }
double TShapeMod::Calc(double x, double y, double z) const {
  return std::sqrt(std::pow(x, 2) + std::pow(y, 2) + std::pow(z, 2));
}
double TShapePin::Calc(double x, double y, double z) const {
  if (x > y) return x;
  if (y > z) return z;
  return y;
}
double TShapeSinArcTan::Calc(double x, double y, double z) const { return x * std::sin(std::atan2(z, y)); }
double TShapeSin::Calc(double x, double y, double) const { return x * std::sin(AngleRad(y)); }
double TShapeSqrt::Calc(double x, double, double) const { return std::sqrt(x); }
double TShapeTan::Calc(double x, double y, double) const { return x * std::tan(AngleRad(y)); }

bool TShapeVal::EqualsFormula(const TShapeFormula& other) const {
  const auto* o = dynamic_cast<const TShapeVal*>(&other);
  return o != nullptr && o->Val == Val;
}

bool TShapeUndefFormula::EqualsFormula(const TShapeFormula& other) const {
  const auto* o = dynamic_cast<const TShapeUndefFormula*>(&other);
  return o != nullptr && o->Fmla == Fmla;
}

// ---- Built-in guides ----

UString TShapePresetFormula::XlsxName() const { TZozMessages::ThrowException(TZozErr::ErrInternal); }
UString TShapePresetFormula::XlsxArgs() const { TZozMessages::ThrowException(TZozErr::ErrInternal); }

bool TShapePresetFormula::EqualsFormula(const TShapeFormula& other) const {
  const auto* o = dynamic_cast<const TShapePresetFormula*>(&other);
  return o != nullptr && o->Preset == Preset && o->Mult == Mult && o->Divv == Divv;
}

UString TShapePresetFormula::ToString() const {
  return NumberText(Mult) + TShapePresetGuides::GetPresetName(Preset) + NumberText(Divv);
}

double TShapePresetFormula::InternalVal(int32_t, const TDrawingRelativeRect& rect, TShapeEvaluation&) const {
  const double w = rect.Get_Width();
  const double h = rect.Get_Height();
  switch (Preset) {
    case TShapePresetGuideType::Pr_cd: return Mult * 21600000 / Divv;
    case TShapePresetGuideType::Pr_b:
    case TShapePresetGuideType::Pr_h:
    case TShapePresetGuideType::Pr_hd: return h * Mult / Divv;
    case TShapePresetGuideType::Pr_hc: return (w / 2) * Mult / Divv;
    case TShapePresetGuideType::Pr_l:
    case TShapePresetGuideType::Pr_t: return 0 / Divv;
    case TShapePresetGuideType::Pr_ls: return std::max(w, h) * Mult / Divv;
    case TShapePresetGuideType::Pr_r:
    case TShapePresetGuideType::Pr_w:
    case TShapePresetGuideType::Pr_wd: return w * Mult / Divv;
    case TShapePresetGuideType::Pr_ss:
    case TShapePresetGuideType::Pr_ssd: return std::min(w, h) * Mult / Divv;
    case TShapePresetGuideType::Pr_vc: return (h / 2) * Mult / Divv;
  }
  return 0;
}

namespace {

constexpr const char16_t* kPresetNames[14] = {u"cd", u"b",  u"h",  u"hc",  u"hd", u"l", u"ls",
                                              u"r",  u"ss", u"ssd", u"t",  u"vc", u"w", u"wd"};

// The shared guides, one per name, built on first use and only read after.
const std::unordered_map<UString, IShapeGuide>& Presets() {
  static const std::unordered_map<UString, IShapeGuide> table = [] {
    std::unordered_map<UString, IShapeGuide> t;
    for (int32_t i = 0; i < 14; ++i) {
      t.emplace(kPresetNames[i],
                TShapeGuide::Create(kPresetNames[i], std::make_unique<TShapePresetFormula>(
                                                         1, 1, static_cast<TShapePresetGuideType>(i))));
    }
    return t;
  }();
  return table;
}

// A whole number of at most 9 digits with an optional sign; false otherwise.
bool ParseSmallInt(const UString& s, double& value) {
  size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == u'-' || s[i] == u'+')) negative = s[i++] == u'-';
  if (i == s.size() || s.size() - i > 9) return false;
  int64_t v = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < u'0' || s[i] > u'9') return false;
    v = v * 10 + (s[i] - u'0');
  }
  value = double(negative ? -v : v);
  return true;
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

}  // namespace

UString TShapePresetGuides::GetPresetName(TShapePresetGuideType preset) {
  const int32_t i = int32_t(preset);
  return i >= 0 && i < 14 ? UString(kPresetNames[i]) : UString();
}

void TShapePresetGuides::CalcPresetMult(const UString& name, UString& baseName, double& mult, double& divv) {
  baseName.clear();
  mult = 1;
  divv = 1;
  size_t i = 0;
  if (!name.empty() && (name[0] == u'-' || name[0] == u'+')) i = 1;
  while (i < name.size() && IsDigit(name[i])) ++i;
  if (i >= name.size()) return;
  size_t j = name.size();
  while (j > i && IsDigit(name[j - 1])) --j;
  double m = 1, d = 1;
  if (i > 0 && !ParseSmallInt(name.substr(0, i), m)) return;
  if (j < name.size() && !ParseSmallInt(name.substr(j), d)) return;
  mult = m;
  divv = d;
  baseName = name.substr(i, j - i);
}

bool TShapePresetGuides::FindGuide(const UString& name, IShapeGuide& guide) {
  UString base;
  double mult = 1, divv = 1;
  CalcPresetMult(name, base, mult, divv);
  const auto& presets = Presets();
  const auto it = presets.find(base);
  if (it == presets.end()) return false;
  if (mult == 1 && divv == 1) {
    guide = it->second;
    return true;
  }
  const auto* formula = static_cast<const TShapePresetFormula*>(it->second->Fmla());
  guide = TShapeGuide::Create(name, std::make_unique<TShapePresetFormula>(mult, divv, formula->Preset));
  return true;
}

// ---- Geometry ----

void TShapeGuideList::Add(const IShapeGuide& guide) {
  FList.push_back(guide);
  if (guide && !guide->Name().empty()) FCache[guide->Name()] = guide;
}

IShapeGuide TShapeGuideList::Find(const UString& name) const {
  const auto it = FCache.find(name);
  return it == FCache.end() ? nullptr : it->second;
}

bool TShapeGuideList::EqualsList(const TShapeGuideList& other) const {
  if (FList.size() != other.FList.size()) return false;
  for (size_t i = 0; i < FList.size(); ++i) {
    if (!TShapeGuide::EqualsIntf(FList[i], other.FList[i])) return false;
  }
  return true;
}

namespace {

IShapeGuide CloneGuide(const IShapeGuide& g, const TShapeGeom& target) { return g ? g->Clone(target) : nullptr; }

template <class T, class Eq>
bool ListsEqual(const TShapeObjectList<T>& a, const TShapeObjectList<T>& b, Eq eq) {
  if (a.Count() != b.Count()) return false;
  for (int32_t i = 0; i < a.Count(); ++i) {
    if (!eq(*a.Item(i), *b.Item(i))) return false;
  }
  return true;
}

}  // namespace

TShapePoint TShapePoint::Clone(const TShapeGeom& target) const {
  return Create(CloneGuide(x, target), CloneGuide(y, target));
}

std::unique_ptr<TShapeAction> TShapeActionPointTo::Clone(const TShapeGeom& target) const {
  if (ActionType == TShapeActionType::MoveTo) return std::make_unique<TShapeActionMoveTo>(Target.Clone(target));
  return std::make_unique<TShapeActionLineTo>(Target.Clone(target));
}

bool TShapeActionPointTo::EqualsAction(const TShapeAction& other) const {
  const auto* o = dynamic_cast<const TShapeActionPointTo*>(&other);
  return o != nullptr && o->ActionType == ActionType && o->Target == Target;
}

std::unique_ptr<TShapeAction> TShapeActionArcTo::Clone(const TShapeGeom& target) const {
  auto a = std::make_unique<TShapeActionArcTo>();
  a->HeightRadius = CloneGuide(HeightRadius, target);
  a->WidthRadius = CloneGuide(WidthRadius, target);
  a->StartAngle = CloneGuide(StartAngle, target);
  a->SwingAngle = CloneGuide(SwingAngle, target);
  return a;
}

bool TShapeActionArcTo::EqualsAction(const TShapeAction& other) const {
  const auto* o = dynamic_cast<const TShapeActionArcTo*>(&other);
  return o != nullptr && TShapeGuide::EqualsIntf(HeightRadius, o->HeightRadius) &&
         TShapeGuide::EqualsIntf(WidthRadius, o->WidthRadius) && TShapeGuide::EqualsIntf(StartAngle, o->StartAngle) &&
         TShapeGuide::EqualsIntf(SwingAngle, o->SwingAngle);
}

std::unique_ptr<TShapeAction> TShapeActionBezierTo::Clone(const TShapeGeom& target) const {
  std::vector<TShapePoint> points;
  points.reserve(Target.size());
  for (const TShapePoint& p : Target) points.push_back(p.Clone(target));
  if (ActionType == TShapeActionType::CubicBezierTo) {
    return std::make_unique<TShapeActionCubicBezierTo>(std::move(points));
  }
  return std::make_unique<TShapeActionQuadBezierTo>(std::move(points));
}

bool TShapeActionBezierTo::EqualsAction(const TShapeAction& other) const {
  const auto* o = dynamic_cast<const TShapeActionBezierTo*>(&other);
  return o != nullptr && o->ActionType == ActionType && o->Target == Target;
}

std::unique_ptr<TShapePath> TShapePath::Clone(const TShapeGeom& target) const {
  auto p = std::make_unique<TShapePath>();
  p->ExtrusionOk = ExtrusionOk;
  p->PathFill = PathFill;
  p->PathStroke = PathStroke;
  p->Width = Width;
  p->Height = Height;
  p->Actions.reserve(Actions.size());
  for (const auto& a : Actions) p->Actions.push_back(a->Clone(target));
  return p;
}

bool TShapePath::EqualsPath(const TShapePath& other) const {
  if (ExtrusionOk != other.ExtrusionOk || PathFill != other.PathFill || PathStroke != other.PathStroke ||
      Width != other.Width || Height != other.Height || Actions.size() != other.Actions.size()) {
    return false;
  }
  for (size_t i = 0; i < Actions.size(); ++i) {
    if (!Actions[i]->EqualsAction(*other.Actions[i])) return false;
  }
  return true;
}

std::unique_ptr<TShapeAdjustHandle> TShapeAdjustHandleXY::Clone(const TShapeGeom& target) const {
  auto h = std::make_unique<TShapeAdjustHandleXY>();
  h->Location = Location.Clone(target);
  h->GdRefX = CloneGuide(GdRefX, target);
  h->GdRefY = CloneGuide(GdRefY, target);
  h->MinX = CloneGuide(MinX, target);
  h->MaxX = CloneGuide(MaxX, target);
  h->MinY = CloneGuide(MinY, target);
  h->MaxY = CloneGuide(MaxY, target);
  return h;
}

bool TShapeAdjustHandleXY::EqualsHandle(const TShapeAdjustHandle& other) const {
  const auto* o = dynamic_cast<const TShapeAdjustHandleXY*>(&other);
  using G = TShapeGuide;
  return o != nullptr && Location == o->Location && G::EqualsIntf(GdRefX, o->GdRefX) &&
         G::EqualsIntf(GdRefY, o->GdRefY) && G::EqualsIntf(MinX, o->MinX) && G::EqualsIntf(MaxX, o->MaxX) &&
         G::EqualsIntf(MinY, o->MinY) && G::EqualsIntf(MaxY, o->MaxY);
}

std::unique_ptr<TShapeAdjustHandle> TShapeAdjustHandlePolar::Clone(const TShapeGeom& target) const {
  auto h = std::make_unique<TShapeAdjustHandlePolar>();
  h->Location = Location.Clone(target);
  h->GdRefR = CloneGuide(GdRefR, target);
  h->GdRefAng = CloneGuide(GdRefAng, target);
  h->MinR = CloneGuide(MinR, target);
  h->MaxR = CloneGuide(MaxR, target);
  h->MinAng = CloneGuide(MinAng, target);
  h->MaxAng = CloneGuide(MaxAng, target);
  return h;
}

bool TShapeAdjustHandlePolar::EqualsHandle(const TShapeAdjustHandle& other) const {
  const auto* o = dynamic_cast<const TShapeAdjustHandlePolar*>(&other);
  using G = TShapeGuide;
  return o != nullptr && Location == o->Location && G::EqualsIntf(GdRefR, o->GdRefR) &&
         G::EqualsIntf(GdRefAng, o->GdRefAng) && G::EqualsIntf(MinR, o->MinR) && G::EqualsIntf(MaxR, o->MaxR) &&
         G::EqualsIntf(MinAng, o->MinAng) && G::EqualsIntf(MaxAng, o->MaxAng);
}

std::unique_ptr<TShapeConnection> TShapeConnection::Clone(const TShapeGeom& target) const {
  auto c = std::make_unique<TShapeConnection>();
  c->Position = Position.Clone(target);
  c->Angle = CloneGuide(Angle, target);
  return c;
}

std::unique_ptr<TShapeTextRect> TShapeTextRect::Clone(const TShapeGeom& target) const {
  auto r = std::make_unique<TShapeTextRect>();
  r->Left = CloneGuide(Left, target);
  r->Top = CloneGuide(Top, target);
  r->Right = CloneGuide(Right, target);
  r->Bottom = CloneGuide(Bottom, target);
  return r;
}

bool TShapeTextRect::EqualsRect(const TShapeTextRect& other) const {
  return TShapeGuide::EqualsIntf(Left, other.Left) && TShapeGuide::EqualsIntf(Top, other.Top) &&
         TShapeGuide::EqualsIntf(Right, other.Right) && TShapeGuide::EqualsIntf(Bottom, other.Bottom);
}

bool TShapeGeom::FindGuide(const UString& name, bool includeBuiltIn, IShapeGuide& guide) const {
  if (IShapeGuide g = FGdList.Find(name)) {
    guide = std::move(g);
    return true;
  }
  if (IShapeGuide g = FAvList.Find(name)) {
    guide = std::move(g);
    return true;
  }
  if (includeBuiltIn && TShapePresetGuides::FindGuide(name, guide)) return true;
  guide = nullptr;
  return false;
}

IShapeGeom TShapeGeom::Clone(const TShapeGuideList& avList) const {
  auto copy = std::make_shared<TShapeGeom>(FName);
  copy->FCloned.emplace(kCloning, nullptr);
  const bool ownList = &avList == &FAvList;
  for (int32_t i = 0; i < FAvList.Count(); ++i) {
    IShapeGuide used = FAvList.Item(i);
    if (!ownList && used && !used->Name().empty()) {
      for (int32_t k = 0; k < avList.Count(); ++k) {
        const IShapeGuide& candidate = avList.Item(k);
        if (candidate && candidate->Name() == used->Name()) {
          used = candidate;
          break;
        }
      }
    }
    copy->FAvList.Add(CloneGuide(used, *copy));
  }
  for (int32_t i = 0; i < FGdList.Count(); ++i) copy->FGdList.Add(CloneGuide(FGdList.Item(i), *copy));
  for (const auto& h : FAhList) copy->FAhList.Add(h->Clone(*copy));
  for (const auto& c : FConnList) copy->FConnList.Add(c->Clone(*copy));
  if (FTextRect) copy->SetTextRect(FTextRect->Clone(*copy));
  for (const auto& p : FPathList) copy->FPathList.Add(p->Clone(*copy));
  copy->FCloned.clear();
  return copy;
}

bool TShapeGeom::Equals(const TRefCountObject* other) const {
  const auto* o = dynamic_cast<const TShapeGeom*>(other);
  if (o == nullptr) return false;
  // One comparison for the whole geometry: a guide that lists, handles and
  // paths share is compared once.
  TShapeGuideMatcher matcher;
  const TMatcherScope scope(matcher);
  const auto parts = [&] {
    if (!FAvList.EqualsList(o->FAvList) || !FGdList.EqualsList(o->FGdList)) return false;
    if (!ListsEqual(FAhList, o->FAhList, [](const auto& a, const auto& b) { return a.EqualsHandle(b); })) return false;
    if (!ListsEqual(FConnList, o->FConnList, [](const auto& a, const auto& b) { return a.EqualsConnection(b); })) {
      return false;
    }
    if (!FTextRect || !o->FTextRect) {
      if (FTextRect || o->FTextRect) return false;
    } else if (!FTextRect->EqualsRect(*o->FTextRect)) {
      return false;
    }
    return ListsEqual(FPathList, o->FPathList, [](const auto& a, const auto& b) { return a.EqualsPath(b); });
  };
  return parts() && matcher.Finish();
}

}  // namespace dedodiv
