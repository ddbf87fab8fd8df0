// The whole xlsx chart in memory: a chart space built in code for every
// chart kind, with references at every place a chart holds one, moves each
// reference exactly once for every kind of change (while literals, caches and
// references the change does not reach stay); a chart space that lacks its
// parts adjusts and copies as empty; a reference that cannot follow does not
// stop the others; a copy into another workbook shares nothing with its
// source; the chart definition of a chart sheet passes all of it on.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "spreadsheet/chart/xlsx_chart_space.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/formula/function_cache.h"
#include "spreadsheet/model/chart_sheet.h"
#include "spreadsheet/sheetparts/page_setup.h"
#include "spreadsheet/objects/shape_records.h"
#include "spreadsheet/records/token_manipulator.h"
#include "spreadsheet/values/table_definition.h"
#include "xlsx_chart_test_support.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace xlsx_chart_test;

// Data holds the table Marks in A1:B4; references right of C point at E to H.
std::unique_ptr<DAziZada> ChartBook() {
  auto xls = NewBook();
  xls->SetCellValue(1, 1, 1, UString(u"Name"), -1);
  xls->SetCellValue(1, 1, 2, UString(u"Score"), -1);
  TTableDefinition marks = TTableDefinition::Create();
  marks.Set_Name(u"Marks");
  marks.Set_Range(TXlsCellRange::Create(1, 1, 4, 2));
  marks.Set_HasHeaderRow(true);
  xls->AddTable(marks);
  return xls;
}

// Where a reference points: which changes must move it.
enum class TWhere { DataRight, DataLeft, OtherSheet, Table };

// Builds a chart space and keeps every formula it puts in, with the place
// it points at.
struct TChartBuilder {
  explicit TChartBuilder(DAziZada& xls) : Xls(xls) {}

  struct TRef {
    const TXlsxChartFormulaRecord* F;
    std::string Role;
    TWhere Where;
  };
  DAziZada& Xls;
  std::vector<TRef> Refs;
  int32_t Row = 0;

  // A new cell right of C for each reference, so that any two differ.
  UString Right(bool area = false) {
    ++Row;
    const std::string r = std::to_string(Row);
    const UString row(r.begin(), r.end());
    const char16_t col = char16_t(u'E' + Row % 4);
    UString text = u"=Data!$" + UString(1, col) + u"$" + row;
    if (area) {
      const std::string end = std::to_string(Row + 5);
      text += u":$" + UString(1, col) + u"$" + UString(end.begin(), end.end());
    }
    return text;
  }
  std::unique_ptr<TXlsxChartFormulaRecord> F(const std::string& role, const UString& text, TWhere where) {
    auto f = Parse(Xls, text);
    Refs.push_back({f.get(), role, where});
    return f;
  }
  template <class T>
  std::unique_ptr<T> Ref(const std::string& role, const UString& text, TWhere where = TWhere::DataRight) {
    auto r = std::make_unique<T>();
    r->f = F(role, text, where);
    return r;
  }
  std::unique_ptr<TXlsxChartTx> Tx(const std::string& role, TWhere where = TWhere::DataRight) {
    auto tx = std::make_unique<TXlsxChartTx>();
    tx->StrRef = Ref<TXlsxChartStrRef>(role, where == TWhere::OtherSheet ? UString(u"=Other!$E$1") : Right(), where);
    tx->StrRef->StrCache = std::make_unique<TXlsxChartStrData>();
    tx->StrRef->StrCache->Pt.push_back(TXlsxChartStrVal{u"cached", 0});
    return tx;
  }
  std::unique_ptr<TXlsxChartDLbls> Labels(const std::string& role) {
    auto labels = std::make_unique<TXlsxChartDLbls>();
    labels->Labels.push_back(std::make_unique<TXlsxChartDLbl>());
    labels->Labels[0]->Group.Tx = Tx(role + " label");
    return labels;
  }
  std::unique_ptr<TXlsxChartNumDataSource> Numbers(const std::string& role, const UString& text) {
    auto source = std::make_unique<TXlsxChartNumDataSource>();
    source->IsNumRef = true;
    source->NumRefOrLit = Ref<TXlsxChartNumRef>(role, text);
    source->NumRefOrLit->NumCache = std::make_unique<TXlsxChartNumData>();
    source->NumRefOrLit->NumCache->Pt.push_back(TXlsxChartNumVal{u"", TCellValue(7.0), 0});
    return source;
  }

  // A series with a reference at every place its kind has one.
  void FillSeries(TXlsxChartSerBase& s, int32_t k) {
    const std::string role = "series " + std::to_string(k);
    s.Tx = std::make_unique<TXlsxChartSerTx>();
    s.Tx->StrRef = Ref<TXlsxChartStrRef>(role + " name", k == 0 ? UString(u"=Other!$E$1") : Right(),
                                         k == 0 ? TWhere::OtherSheet : TWhere::DataRight);
    auto& w = dynamic_cast<TXlsxChartSerBaseWithAxis&>(s);
    w.Cat = std::make_unique<TXlsxChartAxDataSource>(k == 0 ? TAxDataSourceType::MultiStrRef : TAxDataSourceType::StrRef);
    if (k == 0) {
      auto multi = Ref<TXlsxChartMultiLvlStrRef>(role + " categories", u"=Data!$A$2:$B$4", TWhere::DataLeft);
      multi->MultiLvlStrCache = std::make_unique<TXlsxChartMultiLvlStrData>();
      multi->MultiLvlStrCache->Lvl.push_back(std::make_unique<TXlsxChartLvl>());
      multi->MultiLvlStrCache->Lvl[0]->Pt.push_back(TXlsxChartStrVal{u"a", 0});
      w.Cat->RefOrLit = std::move(multi);
    } else {
      w.Cat->RefOrLit = Ref<TXlsxChartStrRef>(role + " categories", u"=Marks[Name]", TWhere::Table);
    }
    w.Val = Numbers(role + " values", Right(true));
    w.DatalabelsRange = Ref<TXlsxChartStrRef>(role + " label range", Right(true));
    w.DLbls = Labels(role);
    if (auto* e = dynamic_cast<TXlsxChartSerBaseWithAxisAndErrBars*>(&s)) {
      auto bars = std::make_unique<TXlsxChartErrBars>();
      bars->Plus = Numbers(role + " error plus", Right(true));
      bars->Minus = Numbers(role + " error minus", Right(true));
      e->ErrBars.push_back(std::move(bars));
      e->ErrBars.push_back(nullptr);
      // Literal amounts.
      auto literal = std::make_unique<TXlsxChartErrBars>();
      literal->ErrDir = TXlsxChartErrDir::Y;
      literal->Plus = std::make_unique<TXlsxChartNumDataSource>();
      literal->Plus->NumRefOrLit = std::make_unique<TXlsxChartNumRef>();
      e->ErrBars.push_back(std::move(literal));
      e->Trendline = std::make_unique<TXlsxChartTrendline>();
      e->Trendline->TrendlineLbl = std::make_unique<TXlsxChartTrendlineLbl>();
      e->Trendline->TrendlineLbl->Tx = Tx(role + " trendline label");
    }
    if (auto* b = dynamic_cast<TXlsxChartBubbleSer*>(&s)) b->BubbleSize = Numbers(role + " bubble sizes", Right(true));
  }

  // A series of literals only.
  static void FillLiteralSeries(TXlsxChartSerBase& s) {
    s.Tx = std::make_unique<TXlsxChartSerTx>();
    s.Tx->V = u"Literal";
    auto& w = dynamic_cast<TXlsxChartSerBaseWithAxis&>(s);
    w.Val = std::make_unique<TXlsxChartNumDataSource>();
    w.Val->NumRefOrLit = std::make_unique<TXlsxChartNumRef>();
    w.Val->NumRefOrLit->NumCache = std::make_unique<TXlsxChartNumData>();
    w.Val->NumRefOrLit->NumCache->Pt.push_back(TXlsxChartNumVal{u"", TCellValue(3.0), 0});
  }

  std::unique_ptr<TXlsxChartSpace> Build(std::unique_ptr<TXlsxChartDefinition> group) {
    auto space = std::make_unique<TXlsxChartSpace>();
    space->Chart = std::make_unique<TXlsxChartChartRecord>();
    TXlsxChartChartRecord& chart = *space->Chart;
    chart.Title = std::make_unique<TXlsxChartTitle>();
    chart.Title->Tx = Tx("chart title");
    chart.PlotArea = std::make_unique<TXlsxChartPlotArea>(TRandom::Create(1, 2, 3, 4));
    group->AddSeries();
    group->AddSeries();
    group->AddSeries();
    FillSeries(*group->Series(0), 0);
    FillSeries(*group->Series(1), 1);
    FillLiteralSeries(*group->Series(2));
    group->DLbls = Labels("group");
    chart.PlotArea->Charts.push_back(std::move(group));
    auto cat = std::make_unique<TXlsxChartCategoryAxis>();
    cat->Title = std::make_unique<TXlsxChartTitle>();
    cat->Title->Tx = Tx("category axis title");
    auto val = std::make_unique<TXlsxChartValueAxis>();
    val->Title = std::make_unique<TXlsxChartTitle>();
    val->Title->Tx = Tx("value axis title", TWhere::OtherSheet);
    val->DispUnits = std::make_unique<TXlsxChartDispUnits>();
    val->DispUnits->DispUnitsLbl = std::make_unique<TXlsxChartDispUnitsLbl>();
    val->DispUnits->DispUnitsLbl->Tx = Tx("display units label");
    chart.PlotArea->Axis.push_back(std::move(cat));
    chart.PlotArea->Axis.push_back(std::move(val));
    // The legend and walls hold no references.
    chart.Legend = std::make_unique<TXlsxChartLegend>();
    chart.Floor = std::make_unique<TXlsxChartSurface>();
    return space;
  }
};

using TGroupFactory = std::function<std::unique_ptr<TXlsxChartDefinition>()>;

template <class T>
TGroupFactory Make() {
  return [] { return std::make_unique<T>(); };
}

const std::vector<std::pair<const char*, TGroupFactory>>& AllKinds() {
  static const std::vector<std::pair<const char*, TGroupFactory>> kinds = {
      {"area", Make<TXlsxAreaChart>()},       {"area 3-D", Make<TXlsxArea3DChart>()},
      {"line", Make<TXlsxLineChart>()},       {"line 3-D", Make<TXlsxLine3DChart>()},
      {"stock", Make<TXlsxStockChart>()},     {"radar", Make<TXlsxRadarChart>()},
      {"scatter", Make<TXlsxScatterChart>()}, {"pie", Make<TXlsxPieChart>()},
      {"pie 3-D", Make<TXlsxPie3DChart>()},   {"doughnut", Make<TXlsxDoughnutChart>()},
      {"of-pie", Make<TXlsxOfPieChart>()},    {"bar", Make<TXlsxBarChart>()},
      {"bar 3-D", Make<TXlsxBar3DChart>()},   {"surface", Make<TXlsxSurfaceChart>()},
      {"surface 3-D", Make<TXlsxSurface3DChart>()}, {"bubble", Make<TXlsxBubbleChart>()}};
  return kinds;
}

struct TChange {
  const char* Name;
  std::function<void(TXlsxChartSpace&, TSheetInfo&)> OnSpace;
  std::function<void(TXlsxChartFormulaRecord&, TSheetInfo&)> OnFormula;
  // The places the change must move.
  std::vector<TWhere> Moves;
};

std::vector<TChange> Changes() {
  const TXlsCellRange block = TXlsCellRange::Create(0, 4, 200, 8);
  return {
      {"insert a column before D", [](auto& s, auto& i) { s.ArrangeInsertRange(ColumnsFrom(3, 1), 0, 1, i); },
       [](auto& f, auto& i) { f.ArrangeInsertRange(ColumnsFrom(3, 1), 0, 1, i); }, {TWhere::DataRight}},
      {"delete column D", [](auto& s, auto& i) { s.ArrangeInsertRange(ColumnsFrom(3, 1), 0, -1, i); },
       [](auto& f, auto& i) { f.ArrangeInsertRange(ColumnsFrom(3, 1), 0, -1, i); }, {TWhere::DataRight}},
      {"move E1:I201 two columns right", [=](auto& s, auto& i) { s.ArrangeMoveRange(block, 0, 6, i); },
       [=](auto& f, auto& i) { f.ArrangeMoveRange(block, 0, 6, i); }, {TWhere::DataRight}},
      {"copy with the cells 2 rows down", [](auto& s, auto& i) { s.ArrangeCopyRange(2, 0, i); },
       [](auto& f, auto& i) { f.ArrangeCopyRange(2, 0, i); }, {TWhere::DataRight, TWhere::DataLeft}},
      {"copy the sheet", [](auto& s, auto& i) { s.ArrangeCopySheet(i); },
       [](auto& f, auto& i) { f.ArrangeCopySheet(i); }, {}},
      {"rename the table", [](auto& s, auto&) { s.ArrangeRenameTable(u"Marks", u"Grades"); },
       [](auto& f, auto&) { f.ArrangeRenameTable(u"Marks", u"Grades"); }, {TWhere::Table}},
  };
}

// Every cached value the builder put in.
std::vector<UString> Caches(const TXlsxChartSpace& space) {
  std::vector<UString> out;
  space.Chart->UpdateRefs(
      [&](TXlsxChartTx& tx) {
        if (tx.StrRef && tx.StrRef->StrCache)
          for (const auto& p : tx.StrRef->StrCache->Pt) out.push_back(p.Value);
      },
      [&](TXlsxChartDefinition& group) {
        for (int32_t i = 0; i < group.SeriesCount(); ++i) {
          const auto& s = dynamic_cast<const TXlsxChartSerBaseWithAxis&>(*group.Series(i));
          if (s.Val && s.Val->NumRefOrLit && s.Val->NumRefOrLit->NumCache)
            for (const auto& p : s.Val->NumRefOrLit->NumCache->Pt) out.push_back(p.Value.ToSimpleString());
          if (s.Cat)
            if (const auto* m = dynamic_cast<const TXlsxChartMultiLvlStrRef*>(s.Cat->RefOrLit.get()))
              out.push_back(m->MultiLvlStrCache->Lvl[0]->Pt[0].Value);
        }
      });
  return out;
}

TEST(XlsxChartSpace, EveryReferenceMovesExactlyOnceForEveryKindAndChange) {
  for (const auto& [kind, make] : AllKinds()) {
    for (const TChange& change : Changes()) {
      auto xls = ChartBook();
      TChartBuilder b(*xls);
      std::unique_ptr<TXlsxChartSpace> space = b.Build(make());
      const std::vector<UString> caches = Caches(*space);
      // What each formula becomes when the change reaches it once.
      TSheetInfo info = InfoFor(*xls, 0);
      std::vector<UString> before, once;
      for (const auto& r : b.Refs) {
        before.push_back(Text(*xls, *r.F));
        auto alone = r.F->Clone(false, nullptr);
        change.OnFormula(*alone, info);
        once.push_back(Text(*xls, *alone));
      }
      change.OnSpace(*space, info);
      const std::string where = std::string(kind) + ", " + change.Name + ": ";
      for (size_t i = 0; i < b.Refs.size(); ++i) {
        const TChartBuilder::TRef& r = b.Refs[i];
        EXPECT_EQ(Text(*xls, *r.F), once[i]) << where << r.Role;
        const bool mustMove =
            std::find(change.Moves.begin(), change.Moves.end(), r.Where) != change.Moves.end();
        if (mustMove) {
          EXPECT_NE(once[i], before[i]) << where << r.Role << " is one the change reaches";
        } else if (change.Moves.size() == 1) {
          EXPECT_EQ(once[i], before[i]) << where << r.Role;
        }
      }
      EXPECT_EQ(Caches(*space), caches) << where << "caches stay";
      const auto& literal = dynamic_cast<const TXlsxChartSerBaseWithAxis&>(*space->Chart->PlotArea->Charts[0]->Series(2));
      EXPECT_FALSE(literal.Val->NumRefOrLit->f) << where;
      EXPECT_EQ(literal.Tx->V, u"Literal") << where;
    }
  }
}

TEST(XlsxChartSpace, AColumnBeforeDMovesTheReferencesRightOfC) {
  auto xls = ChartBook();
  TChartBuilder b(*xls);
  std::unique_ptr<TXlsxChartSpace> space = b.Build(std::make_unique<TXlsxBarChart>());
  TSheetInfo info = InfoFor(*xls, 0);
  space->ArrangeInsertRange(ColumnsFrom(3, 1), 0, 1, info);
  const TXlsxChartChartRecord& chart = *space->Chart;
  // Row 1 was the title's: column F (E + 1), now G.
  EXPECT_EQ(Text(*xls, *chart.Title->Tx->StrRef->f), u"Data!$G$1");
  const auto& s0 = dynamic_cast<const TXlsxChartBarSer&>(*chart.PlotArea->Charts[0]->Series(0));
  EXPECT_EQ(Text(*xls, *s0.Tx->StrRef->f), u"Other!$E$1");
  EXPECT_EQ(Text(*xls, *s0.Cat->RefOrLit->f), u"Data!$A$2:$B$4");
  const auto& s1 = dynamic_cast<const TXlsxChartBarSer&>(*chart.PlotArea->Charts[0]->Series(1));
  EXPECT_EQ(Text(*xls, *s1.Cat->RefOrLit->f), u"Marks[Name]");
  EXPECT_EQ(Text(*xls, *dynamic_cast<TXlsxChartValueAxis&>(*chart.PlotArea->Axis[1]).Title->Tx->StrRef->f),
            u"Other!$E$1");
}

TEST(XlsxChartSpace, HasExternRefsAsksEveryReference) {
  auto xls = ChartBook();
  TXlsxChartSpace space;
  EXPECT_FALSE(space.HasExternRefs());
  space.Chart = std::make_unique<TXlsxChartChartRecord>();
  space.Chart->PlotArea = std::make_unique<TXlsxChartPlotArea>();
  auto group = std::make_unique<TXlsxLineChart>();
  group->AddSeries();
  TChartBuilder::FillLiteralSeries(*group->Series(0));
  space.Chart->PlotArea->Charts.push_back(std::move(group));
  space.Chart->PlotArea->Axis.push_back(std::make_unique<TXlsxChartCategoryAxis>());
  EXPECT_FALSE(space.HasExternRefs()) << "literal data only";
  // Chart references are three-dimensional, so one axis title is enough.
  TChartBuilder b(*xls);
  space.Chart->PlotArea->Axis[0]->Title = std::make_unique<TXlsxChartTitle>();
  space.Chart->PlotArea->Axis[0]->Title->Tx = b.Tx("axis title");
  EXPECT_TRUE(space.HasExternRefs());

  TChartDef def(nullptr);
  EXPECT_FALSE(def.IsXlsxChart());
  def.XlsxChart = std::make_unique<TXlsxChartSpace>();
  EXPECT_TRUE(def.IsXlsxChart());
  EXPECT_FALSE(def.HasExternRefs());
  def.XlsxChart->Chart = space.Chart->Clone(false, nullptr);
  EXPECT_TRUE(def.HasExternRefs()) << "the chart space answers for the definition";
}

// A chart space without chart element, plot area, groups, series or axes
// has nothing to move: every change and a copy go through.
TEST(XlsxChartSpace, MissingPartsAdjustAndCloneAsEmpty) {
  auto xls = ChartBook();
  TChartBuilder b(*xls);
  struct TCase {
    const char* Name;
    std::function<void(TXlsxChartSpace&)> Make;
    bool HasReference;
  };
  const std::vector<TCase> cases = {
      {"no chart element", [](TXlsxChartSpace&) {}, false},
      {"no plot area",
       [&](TXlsxChartSpace& s) {
         s.Chart = std::make_unique<TXlsxChartChartRecord>();
         s.Chart->Title = std::make_unique<TXlsxChartTitle>();
         s.Chart->Title->Tx = b.Tx("title");
       },
       true},
      {"no groups or axes",
       [](TXlsxChartSpace& s) {
         s.Chart = std::make_unique<TXlsxChartChartRecord>();
         s.Chart->PlotArea = std::make_unique<TXlsxChartPlotArea>();
       },
       false},
      {"a group without series and an axis without title",
       [](TXlsxChartSpace& s) {
         s.Chart = std::make_unique<TXlsxChartChartRecord>();
         s.Chart->Title = std::make_unique<TXlsxChartTitle>();
         s.Chart->PlotArea = std::make_unique<TXlsxChartPlotArea>();
         s.Chart->PlotArea->Charts.push_back(std::make_unique<TXlsxBubbleChart>());
         s.Chart->PlotArea->Charts.push_back(std::make_unique<TXlsxOfPieChart>());
         s.Chart->PlotArea->Axis.push_back(std::make_unique<TXlsxChartValueAxis>());
         s.Chart->PlotArea->Axis.back()->Title = std::make_unique<TXlsxChartTitle>();
       },
       false},
  };
  for (const TCase& c : cases) {
    TXlsxChartSpace space;
    c.Make(space);
    TSheetInfo info = InfoFor(*xls, 0);
    for (const TChange& change : Changes()) change.OnSpace(space, info);
    space.ClearBoundsToExternalSheets();
    EXPECT_EQ(space.HasExternRefs(), c.HasReference) << c.Name;
    std::unique_ptr<TXlsxChartSpace> copy = space.Clone(&info, nullptr);
    EXPECT_EQ(bool(copy->Chart), bool(space.Chart)) << c.Name;
    if (space.Chart) {
      EXPECT_EQ(bool(copy->Chart->PlotArea), bool(space.Chart->PlotArea)) << c.Name;
    }
  }
}

TEST(XlsxChartSpace, AReferenceThatCannotFollowDoesNotStopTheWalk) {
  auto xls = ChartBook();
  TChartBuilder b(*xls);
  std::unique_ptr<TXlsxChartSpace> space = b.Build(std::make_unique<TXlsxLineChart>());
  // The first series' values: an area followed by an array anchor, which
  // cannot leave its sheet.
  const TBytes data = {0x3B, 0, 0, 1, 0, 4, 0, 4, 0, 4, 0, 0x01, 0xE8, 0xFD, 1, 0};
  bool subtotal = false, aggregate = false;
  auto& s0 = dynamic_cast<TXlsxChartLineSer&>(*space->Chart->PlotArea->Charts[0]->Series(0));
  s0.Val->NumRefOrLit->f = std::make_unique<TXlsxChartFormulaRecord>(TTokenManipulator::CreateFromBiff8(
      nullptr, -1, -1, data, 0, int32_t(data.size()), false, nullptr, subtotal, aggregate));
  const auto kept = s0.Val->NumRefOrLit->f->Tokens->Clone(false, nullptr);
  const auto& unitsLabel =
      *dynamic_cast<TXlsxChartValueAxis&>(*space->Chart->PlotArea->Axis[1]).DispUnits->DispUnitsLbl->Tx->StrRef->f;
  const UString unitsBefore = Text(*xls, unitsLabel);

  std::vector<UString> reports;
  TDedoDivTrace::Set_OnError([&](const TDedoDivErrorInfo& e) { reports.push_back(e.Get_Message()); });
  TSheetInfo info = InfoFor(*xls, 0);
  EXPECT_NO_THROW(space->ArrangeCopyRange(TZozConsts::Max_Rows(), 0, info));
  TDedoDivTrace::Set_OnError(nullptr);
  EXPECT_TRUE(s0.Val->NumRefOrLit->f->Tokens->SameTokens(kept.get())) << "it keeps its tokens";
  EXPECT_EQ(reports.size(), 1u) << "and is reported";
  // The references walked after it still followed.
  EXPECT_NE(Text(*xls, unitsLabel), unitsBefore);
}

// A destination drawing whose patriarch the copied user shapes point at.
class TFakeDwgCache : public TCoreEscherDwgCache {
 public:
  explicit TFakeDwgCache(TEscherSpgrContainerRecord* patriarch) : FPatriarch(patriarch) {}
  TEscherSpgrContainerRecord* GetPatriarch() const override { return FPatriarch; }

 private:
  TEscherSpgrContainerRecord* FPatriarch;
};

// Every formula text and setting of a chart space built by TChartBuilder.
std::vector<UString> Snapshot(DAziZada& xls, const TXlsxChartSpace& space) {
  std::vector<UString> out = {space.Lang, UString(1, char16_t(u'0' + space.Style))};
  space.Chart->UpdateRefs([&](TXlsxChartTx& tx) { out.push_back(Text(xls, *tx.StrRef->f)); },
                          [&](TXlsxChartDefinition& group) {
                            for (int32_t i = 0; i < group.SeriesCount(); ++i) {
                              const auto& s = dynamic_cast<const TXlsxChartSerBaseWithAxis&>(*group.Series(i));
                              if (s.Val && s.Val->NumRefOrLit->f) out.push_back(Text(xls, *s.Val->NumRefOrLit->f));
                              out.push_back(s.SpPr ? u"shape" : u"no shape");
                            }
                          });
  out.push_back(space.SpPr->Get_ShapeFill()->Equals(RedShape()->Get_ShapeFill().get()) ? u"red" : u"changed");
  out.push_back(space.FutureStorage->Records[0].Xml);
  return out;
}

TEST(XlsxChartSpace, ACopyIntoAnotherWorkbookIsIndependentForEveryKind) {
  for (const auto& [kind, make] : AllKinds()) {
    auto source = ChartBook();
    auto dest = ChartBook();
    // The destination names Data and Other under the sheet entries the
    // source uses.
    Parse(*dest, u"=Data!$A$1");
    Parse(*dest, u"=Other!$A$1");
    TChartBuilder b(*source);
    std::unique_ptr<TXlsxChartSpace> space = b.Build(make());
    space->Lang = u"ja-JP";
    space->Style = 2;
    space->ExtensionType = TExtensionType::Chart;
    space->SpPr = RedShape();
    space->ClrMapOvr = std::make_unique<TColorMapOvr>();
    space->ClrMapOvr->Accent2 = TPrimaryThemeColor::Dark2;
    TFutureStorage::Add(space->ClrMapOvr->FutureStorage, TFutureStorageRecord(u"<c:extLst/>"));
    space->PivotSource = std::make_unique<TPivotSource>();
    space->PivotSource->Name = u"[Book]Sheet!PivotTable1";
    space->PivotSource->FutureStorage = std::make_unique<TFutureStorage>();
    space->PivotSource->FutureStorage->Records.push_back(TFutureStorageRecord(u"<c:x/>"));
    space->Protection = std::make_unique<TChartProtection>();
    space->Protection->Selection = true;
    space->PrintSettings = std::make_unique<TPageSetup>();
    space->PrintSettings->LeftMargin = 0.5;
    space->UserShapes = std::make_unique<TChartShapePropsList>();
    space->UserShapes->Items.push_back(std::make_unique<TChartShapeProps>());
    space->UserShapes->Items[0]->px2 = 0.25;
    TFutureStorage::Add(space->FutureStorage, TFutureStorageRecord(u"<c:userShapes r:id=\"x\"/>"));
    TFutureStorage::Add(space->Chart->FutureStorage, TFutureStorageRecord(u"<c:extLst/>"));
    int32_t dummy = 0;
    space->ZozChart = reinterpret_cast<IRecordSheet*>(&dummy);
    space->Chart->PlotArea->Charts[0]->Series(1)->SpPr = RedShape();
    const std::vector<UString> snapshot = Snapshot(*source, *space);

    TWorkbook& from = source->Workbook();
    TWorkbook& to = dest->Workbook();
    TSheetInfo info(0, 0, 0, &from.Globals(), &to.Globals(), &from.Sheets().Item(0), &to.Sheets().Item(0), false);
    TEscherSpgrContainerRecord destPatriarch(TEscherRecordHeader(0xF, Msofbt::SpgrContainer, 0), nullptr, nullptr,
                                             nullptr);
    TFakeDwgCache destDrawing(&destPatriarch);
    std::unique_ptr<TXlsxChartSpace> copy = space->Clone(&info, &destDrawing);

    EXPECT_EQ(copy->ZozChart, nullptr) << kind;
    EXPECT_EQ(copy->ExtensionType, TExtensionType::None) << kind;
    EXPECT_EQ(copy->Lang, u"ja-JP") << kind;
    EXPECT_EQ(copy->Style, 2) << kind;
    EXPECT_EQ(copy->ClrMapOvr->Accent2, TPrimaryThemeColor::Dark2) << kind;
    EXPECT_TRUE(copy->Protection->Selection) << kind;
    EXPECT_EQ(copy->PrintSettings->LeftMargin, 0.5) << kind;
    EXPECT_EQ(copy->UserShapes->Items[0]->px2, 0.25) << kind;
    EXPECT_EQ(copy->UserShapes->Items[0]->Patriarch, &destPatriarch) << kind;
    EXPECT_EQ(copy->Chart->PlotArea->Charts[0]->ChartType, space->Chart->PlotArea->Charts[0]->ChartType) << kind;
    EXPECT_STREQ(copy->Chart->PlotArea->Charts[0]->ClassName(), space->Chart->PlotArea->Charts[0]->ClassName());
    ExpectOwnShape(copy->SpPr, space->SpPr, kind);
    EXPECT_EQ(Snapshot(*dest, *copy), snapshot) << kind << ": the copy reads the same in its workbook";

    // Change everything in the copy; the source stays as it was.
    TSheetInfo destInfo = InfoFor(*dest, 0);
    copy->ArrangeInsertRange(ColumnsFrom(3, 1), 0, 1, destInfo);
    copy->Lang = u"en-US";
    copy->SpPr->Set_ShapeFill(TShapeFill_Create(true, std::make_shared<TSolidFill>(TDrawingColor::FromRgb(0, 0, 1))));
    copy->FutureStorage->Records[0].Xml = u"<c:changed/>";
    copy->ClrMapOvr->FutureStorage->Records.clear();
    copy->PivotSource->FutureStorage.reset();
    copy->Chart->PlotArea->Charts[0]->Series(1)->SpPr.reset();
    copy->Chart->PlotArea->Charts[0]->DeleteSeries(0);
    copy->Chart->PlotArea->Axis.clear();
    EXPECT_EQ(Snapshot(*source, *space), snapshot) << kind << ": the source is untouched";
    EXPECT_EQ(space->ClrMapOvr->FutureStorage->Count(), 1) << kind;
    EXPECT_EQ(space->PivotSource->FutureStorage->Count(), 1) << kind;

    // Freed source: the copy still stands on its own (the sanitizers see any
    // sharing).
    space.reset();
    source.reset();
    copy->ArrangeInsertRange(ColumnsFrom(3, 1), 0, 1, destInfo);
    EXPECT_TRUE(copy->HasExternRefs()) << kind;
  }
}

TEST(XlsxChartSpace, ACopyInTheSameWorkbookIsDeepToo) {
  auto xls = ChartBook();
  TChartBuilder b(*xls);
  std::unique_ptr<TXlsxChartSpace> space = b.Build(std::make_unique<TXlsxScatterChart>());
  space->SpPr = RedShape();
  std::unique_ptr<TXlsxObjectExtension> copied = space->MemberwiseClone();
  auto* copy = dynamic_cast<TXlsxChartSpace*>(copied.get());
  ASSERT_TRUE(copy);
  EXPECT_NE(copy->Chart.get(), space->Chart.get());
  EXPECT_NE(copy->SpPr.get(), space->SpPr.get());
  space.reset();
  TSheetInfo info = InfoFor(*xls, 0);
  copy->ArrangeInsertRange(ColumnsFrom(3, 1), 0, 1, info);
  EXPECT_EQ(Text(*xls, *copy->Chart->Title->Tx->StrRef->f), u"Data!$G$1");
}

TEST(XlsxChartSpace, TheChartDefinitionPassesChangesAndCopiesOn) {
  auto xls = ChartBook();
  TChartBuilder b(*xls);
  TChartDef def(&xls->Workbook().Globals());
  def.XlsxChart = b.Build(std::make_unique<TXlsxAreaChart>());
  TSheetInfo info = InfoFor(*xls, 0);
  std::vector<UString> once;
  for (const auto& r : b.Refs) {
    auto alone = r.F->Clone(false, nullptr);
    alone->ArrangeInsertRange(ColumnsFrom(3, 1), 0, 1, info);
    once.push_back(Text(*xls, *alone));
  }
  def.ArrangeInsertRange(ColumnsFrom(3, 1), 0, 1, info);
  for (size_t i = 0; i < b.Refs.size(); ++i) EXPECT_EQ(Text(*xls, *b.Refs[i].F), once[i]) << b.Refs[i].Role;
  def.ArrangeRenameTable(u"Marks", u"Grades");
  def.ArrangeMoveRange(TXlsCellRange::Create(0, 4, 200, 9), 0, 6, info);
  def.ArrangeCopyRange(1, 0, info);
  def.ArrangeCopySheet(info);
  def.ClearBoundsToExternalSheets();

  std::unique_ptr<TChartDef> copy = def.Clone(&info);
  ASSERT_TRUE(copy->IsXlsxChart());
  EXPECT_NE(copy->GetXlsxChart(), def.GetXlsxChart());
  EXPECT_EQ(Text(*xls, *copy->XlsxChart->Chart->Title->Tx->StrRef->f),
            Text(*xls, *def.XlsxChart->Chart->Title->Tx->StrRef->f));
  def.XlsxChart.reset();
  EXPECT_TRUE(copy->HasExternRefs());
}

TEST(XlsxChartSpace, UserShapeOptionsAreThoseOfThePatriarchsChild) {
  TEscherSpgrContainerRecord patriarch(TEscherRecordHeader(0xF, Msofbt::SpgrContainer, 0), nullptr, nullptr, nullptr);
  // Child 0: the group's own shape; child 1: a shape with options; child 2:
  // a group whose own shape has options; child 3: a shape without options.
  auto shapeWithOptions = [](TEscherContainerRecord* parent) {
    auto shape = std::make_unique<TEscherSpContainerRecord>(TEscherRecordHeader(0xF, Msofbt::SpContainer, 0), nullptr,
                                                            nullptr, parent);
    auto opt = std::make_unique<TEscherOPTRecord>(TEscherRecordHeader(0x3, Msofbt::OPT, 0), TBytes{}, nullptr, nullptr,
                                                  shape.get());
    shape->FOpt = opt.get();
    shape->ContainedRecords().Add(std::move(opt));
    return shape;
  };
  patriarch.ContainedRecords().Add(shapeWithOptions(&patriarch));
  patriarch.ContainedRecords().Add(shapeWithOptions(&patriarch));
  auto group = std::make_unique<TEscherSpgrContainerRecord>(TEscherRecordHeader(0xF, Msofbt::SpgrContainer, 0),
                                                            nullptr, nullptr, &patriarch);
  group->ContainedRecords().Add(shapeWithOptions(group.get()));
  auto* groupOwn = static_cast<TEscherSpContainerRecord*>(group->ContainedRecords().Item(0));
  patriarch.ContainedRecords().Add(std::move(group));
  patriarch.ContainedRecords().Add(std::make_unique<TEscherSpContainerRecord>(
      TEscherRecordHeader(0xF, Msofbt::SpContainer, 0), nullptr, nullptr, &patriarch));

  TChartShapeProps props;
  EXPECT_EQ(props.OptRec(1), nullptr) << "no patriarch";
  props.Patriarch = &patriarch;
  struct TCase {
    int32_t Index;
    TEscherOPTRecord* Expected;
  };
  auto* shape1 = static_cast<TEscherSpContainerRecord*>(patriarch.ContainedRecords().Item(1));
  for (const TCase& c : {TCase{1, shape1->Opt()}, TCase{2, groupOwn->Opt()}, TCase{3, nullptr}, TCase{4, nullptr},
                         TCase{-1, nullptr}})
    EXPECT_EQ(props.OptRec(c.Index), c.Expected) << c.Index;
  EXPECT_NE(shape1->Opt(), nullptr);
}

} }  // namespace
}  // namespace dedodiv
