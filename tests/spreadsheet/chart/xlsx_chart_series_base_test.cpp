// Series of xlsx charts: built from a public series and back, the
// formatting of single points both ways, the values of literals (read up to
// a limit, with numbers and errors as their only points), the references a
// series holds following a column inserted before D, and copies into
// another workbook that share nothing with their source.

#include <gtest/gtest.h>

#include <limits>

#include "spreadsheet/chart/xlsx_chart_series_base.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/drawing/fills.h"
#include "spreadsheet/drawing/line_style.h"
#include "spreadsheet/drawing/shape_styles.h"
#include "spreadsheet/formula/function_cache.h"
#include "xlsx_chart_test_support.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace xlsx_chart_test;

// Data holds Score in A1, 10, 20, 30 in D2:D4 (D3 as a percentage) and the
// texts x, y, z in B2:B4.
std::unique_ptr<DAziZada> ScoreBook() {
  auto xls = NewBook();
  TZozFormat percent = xls->GetFormat(0);
  percent.Format = u"0%";
  const int32_t pct = xls->AddFormat(percent);
  xls->SetCellValue(1, 1, 1, UString(u"Score"), -1);
  for (int32_t r = 2; r <= 4; ++r) {
    xls->SetCellValue(1, r, 4, double(r - 1) * 10, r == 3 ? pct : -1);
    xls->SetCellValue(1, r, 2, UString(1, char16_t(u'x' + r - 2)), -1);
  }
  return xls;
}

IChartSeries Public(const UString& title, const UString& data, const UString& categories,
                    std::vector<TCellValue> dataValues = {}, std::vector<TCellValue> categoryValues = {}) {
  return TChartSeries_Create(title, data, categories, TCellValue(), std::move(dataValues), std::move(categoryValues),
                             {}, {}, 0, 0, 0);
}

TEST(XlsxChartSeries, SetValueStoresReferencesAndLiterals) {
  auto xls = ScoreBook();
  struct TTitleCase {
    const char16_t* Definition;
    bool Reference;
  };
  for (const TTitleCase& c : {TTitleCase{u"=Data!$A$1", true}, TTitleCase{u"Plain name", false},
                              TTitleCase{u"  =Data!$A$1", true}, TTitleCase{u"Sum = 3", false}}) {
    TTestSeries s;
    s.SetValue(xls.get(), 1, Public(c.Definition, u"", u""), -1);
    ASSERT_TRUE(s.Tx);
    EXPECT_EQ(bool(s.Tx->StrRef), c.Reference) << std::string(c.Definition, c.Definition + 5);
    if (c.Reference)
      EXPECT_EQ(Text(*xls, *s.Tx->StrRef->f), u"Data!$A$1");
    else
      EXPECT_EQ(s.Tx->V, c.Definition);
  }

  // Categories without a definition: numbers and blanks make a number
  // literal, anything else a string literal, none no categories at all.
  TTestSeries s;
  s.SetValue(xls.get(), 1, Public(u"", u"", u"", {}, {TCellValue(1.0), TCellValue(), TCellValue(3.0)}), 4);
  EXPECT_FALSE(s.Tx);
  ASSERT_TRUE(s.Cat);
  EXPECT_EQ(s.Cat->SourceType, TAxDataSourceType::NumLit);
  const auto& numbers = static_cast<TXlsxChartNumRef&>(*s.Cat->RefOrLit);
  EXPECT_FALSE(numbers.f);
  ASSERT_EQ(numbers.NumCache->Pt.size(), 3u);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(numbers.NumCache->Pt[i].idx, int64_t(i));
  EXPECT_TRUE(numbers.NumCache->Pt[1].Value.IsEmpty());
  EXPECT_EQ(s.Idx, 4);
  EXPECT_EQ(s.Order, 4);

  s.SetValue(xls.get(), 1, Public(u"", u"", u"", {}, {TCellValue(UString(u"a")), TCellValue(2.0)}), -1);
  EXPECT_EQ(s.Cat->SourceType, TAxDataSourceType::StrLit);
  const auto& strings = static_cast<TXlsxChartStrRef&>(*s.Cat->RefOrLit);
  ASSERT_EQ(strings.StrCache->Pt.size(), 2u);
  EXPECT_EQ(strings.StrCache->Pt[1].Value, u"2");
  EXPECT_EQ(s.Idx, 4) << "a negative series index keeps the index and order";

  s.SetValue(xls.get(), 1, Public(u"", u"", u""), -1);
  EXPECT_FALSE(s.Cat);

  // A categories definition is stored as a number reference, with an empty
  // cache, whatever the cells hold.
  s.SetValue(xls.get(), 1, Public(u"", u"=Data!$D$2:$D$4", u"=Data!$B$2:$B$4"), -1);
  EXPECT_EQ(s.Cat->SourceType, TAxDataSourceType::NumRef);
  EXPECT_TRUE(static_cast<TXlsxChartNumRef&>(*s.Cat->RefOrLit).NumCache->Pt.empty());
  EXPECT_TRUE(s.Val->IsNumRef);
  EXPECT_TRUE(s.Val->NumRefOrLit->NumCache->Pt.empty());
}

TEST(XlsxChartSeries, ALiteralKeepsNumbersAndErrorsAndLeavesOtherValuesMissing) {
  auto xls = ScoreBook();
  TTestSeries s;
  const std::vector<TCellValue> values = {TCellValue(1.5),
                                          TCellValue(UString(u"n/a")),
                                          TCellValue(TZozFormulaErrorValue::ErrDiv0),
                                          TCellValue(),
                                          TCellValue(true),
                                          TCellValue::CreateDateTime(45306.5)};
  IChartSeries pub = Public(u"", u"", u"", values);
  pub->Set_DataFormats({u"0.0", u"@", u"General", u"", u"", u"yyyy-mm-dd"});
  s.SetValue(xls.get(), 1, pub, -1);
  ASSERT_TRUE(s.Val);
  EXPECT_FALSE(s.Val->IsNumRef);
  const auto& points = s.Val->NumRefOrLit->NumCache->Pt;
  ASSERT_EQ(points.size(), 3u);
  EXPECT_EQ(points[0].idx, 0);
  EXPECT_EQ(points[0].FormatCode, u"0.0");
  EXPECT_EQ(points[1].idx, 2);
  EXPECT_EQ(points[1].Value.AsError(), TZozFormulaErrorValue::ErrDiv0);
  EXPECT_EQ(points[2].idx, 5);
  EXPECT_EQ(points[2].Value.AsNumber(), 45306.5);

  // Read back: the errors stay errors, the others are gaps.
  IChartSeries back = s.GetValuesAndDefinition(xls.get(), nullptr, 1, true, true, false, TWState(), false, 0);
  const std::vector<TCellValue>& read = back->Get_DataValues();
  ASSERT_EQ(read.size(), 6u);
  EXPECT_EQ(read[0].AsNumber(), 1.5);
  EXPECT_TRUE(read[1].IsEmpty());
  EXPECT_TRUE(read[2].IsError());
  EXPECT_TRUE(read[3].IsEmpty());
  EXPECT_TRUE(read[4].IsEmpty());
  EXPECT_EQ(read[5].AsNumber(), 45306.5);
  EXPECT_EQ(back->Get_DataDefinition(), u"");
  EXPECT_FALSE(back->Get_DataValuesHidden());
}

TEST(XlsxChartSeries, ADefinitionThatDoesNotParseChangesNothing) {
  auto xls = ScoreBook();
  TTestSeries s;
  s.SetValue(xls.get(), 1, Public(u"=Data!$A$1", u"=Data!$D$2:$D$4", u"=Data!$B$2:$B$4"), 2);
  const TXlsxChartSerTx* tx = s.Tx.get();
  const TXlsxChartNumDataSource* val = s.Val.get();
  const TXlsxChartAxDataSource* cat = s.Cat.get();
  struct TCase {
    const char16_t *Title, *Data, *Categories;
  };
  for (const TCase& c : {TCase{u"=Data!$A$2", u"=Data!$D$2:", u""}, TCase{u"=Data!$A$2", u"", u"=(Data!$B$2"},
                         TCase{u"=)", u"=Data!$D$3:$D$4", u""}}) {
    EXPECT_THROW(s.SetValue(xls.get(), 1, Public(c.Title, c.Data, c.Categories), 7), EDedoDivException);
    EXPECT_EQ(s.Tx.get(), tx);
    EXPECT_EQ(s.Val.get(), val);
    EXPECT_EQ(s.Cat.get(), cat);
    EXPECT_EQ(s.Idx, 2);
  }
  EXPECT_EQ(Text(*xls, *s.Val->NumRefOrLit->f), u"Data!$D$2:$D$4");
}

TEST(XlsxChartSeries, LiteralsAreReadByPointIndexUpToALimit) {
  std::vector<UString> formats;
  auto values = [&](std::vector<int64_t> indexes) {
    TXlsxChartNumData cache;
    cache.FormatCode = u"0.0";
    for (int64_t i : indexes) cache.Pt.push_back(TXlsxChartNumVal{u"0", TCellValue(double(i % 1000)), i});
    return TXlsxChartSerBaseWithAxis::DataValues(cache, formats);
  };
  const std::vector<TCellValue> gaps = values({0, 3});
  ASSERT_EQ(gaps.size(), 4u);
  EXPECT_EQ(gaps[0].AsNumber(), 0.0);
  EXPECT_TRUE(gaps[1].IsEmpty() && gaps[2].IsEmpty());
  EXPECT_EQ(gaps[3].AsNumber(), 3.0);
  EXPECT_EQ(formats, std::vector<UString>(4, u"0.0")) << "the cache's format, not the points'";
  EXPECT_TRUE(values({}).empty());
  EXPECT_TRUE(values({-5}).empty());

  // Indexes far out are left out and reported instead of asking for a huge
  // array (or overflowing).
  std::vector<UString> reports;
  TDedoDivTrace::Set_OnError([&](const TDedoDivErrorInfo& e) { reports.push_back(e.Get_Message()); });
  struct TCase {
    std::vector<int64_t> Indexes;
    size_t Length;
    size_t Reports;
  };
  for (const TCase& c : {TCase{{1, int64_t(1) << 40}, 1048576, 1},
                         TCase{{2, std::numeric_limits<int64_t>::max()}, 1048576, 1},
                         TCase{{0, 1048575}, 1048576, 0}, TCase{{int64_t(std::numeric_limits<int32_t>::max())}, 1048576, 1}}) {
    reports.clear();
    const std::vector<TCellValue> read = values(c.Indexes);
    EXPECT_EQ(read.size(), c.Length);
    EXPECT_EQ(reports.size(), c.Reports);
    EXPECT_EQ(read[size_t(c.Indexes[0] < 1048576 ? c.Indexes[0] : 0)].IsEmpty(), c.Indexes[0] >= 1048576);
  }
  TDedoDivTrace::Set_OnError(nullptr);

  TXlsxChartStrData strings;
  strings.Pt = {TXlsxChartStrVal{u"a", 1}, TXlsxChartStrVal{u"b", 2}};
  const std::vector<TCellValue> texts = TXlsxChartSerBaseWithAxis::DataValues(strings);
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[2].ToSimpleString(), u"b");
}

IShapeFill Solid(uint8_t r) { return TShapeFill_Create(true, std::make_shared<TSolidFill>(TDrawingColor::FromRgb(r, 0, 0))); }
IShapeLine Line(int32_t width) { return TShapeLine_Create(true, std::make_shared<TLineStyle>(nullptr, NullableInt32(width))); }

TEST(XlsxChartSeries, PointFormattingGoesBothWays) {
  auto xls = ScoreBook();
  TSeriesOptionsList list;
  auto marker = std::make_unique<TChartSeriesMarkerOptions>(TChartLineOptions_Create(Line(9525)),
                                                            std::make_shared<TSolidFill>(TDrawingColor::FromRgb(0, 0, 9)),
                                                            TChartMarkerType::Triangle, false, false, 150, TUISize{},
                                                            false);
  list.Add(TChartSeriesOptions::CreateNoClone(
      2, TChartSeriesFillOptions_Create(Solid(200), Solid(10), false, true), TChartSeriesLineOptions_Create(Line(12700), false),
      std::make_unique<TChartSeriesPieOptions>(30), std::move(marker),
      std::make_unique<TChartSeriesMiscOptions>(true, true, false), true));
  // A whole-series entry and entries the model cannot hold as points.
  list.Add(TChartSeriesOptions::CreateNoClone(-1, TChartSeriesFillOptions_Create(Solid(50), nullptr, false, false),
                                              nullptr, nullptr, nullptr, nullptr, true));
  list.Add(TChartSeriesOptions::CreateNoClone(5, nullptr, nullptr, std::make_unique<TChartSeriesPieOptions>(0),
                                              std::make_unique<TChartSeriesMarkerOptions>(
                                                  nullptr, std::make_shared<TNoFill>(), TChartMarkerType::Circle,
                                                  true, true, 7 * 20 + 19, TUISize{}, true),
                                              nullptr, true));
  IChartSeries pub = Public(u"", u"=Data!$D$2:$D$4", u"");
  for (const auto& [n, o] : list) pub->Get_Options().SetItem(n, o->Clone());
  TTestSeries s;
  s.SetValue(xls.get(), 1, pub, -1);

  ASSERT_TRUE(s.DPts);
  ASSERT_EQ(s.DPts->Points.size(), 2u);
  const TXlsxChartDPt& p2 = *s.DPts->Points[0];
  EXPECT_EQ(p2.Idx, 2);
  EXPECT_TRUE(p2.InvertIfNegative);
  EXPECT_EQ(p2.Explosion, NullableInt64(30));
  EXPECT_TRUE(p2.Bubble3D);
  EXPECT_TRUE(s.Smooth) << "the point's smoothed lines go to the series";
  ASSERT_TRUE(p2.SpPr && p2.SpPr->Get_ShapeFill() && p2.SpPr->Get_InvertedFill() && p2.SpPr->Get_ShapeBorder());
  ASSERT_TRUE(p2.Marker);
  EXPECT_EQ(p2.Marker->Size, 7) << "150 twentieths of a point";
  EXPECT_EQ(p2.Marker->Symbol, TChartMarkerType::Triangle);
  EXPECT_FALSE(p2.Marker->IsAutomaticShape);
  EXPECT_TRUE(p2.Marker->SpPr->Get_ShapeFill()->Get_HasFill());
  const TXlsxChartDPt& p5 = *s.DPts->Points[1];
  EXPECT_TRUE(p5.Explosion.IsNull()) << "a slice distance of 0 states none";
  EXPECT_FALSE(p5.SpPr);
  EXPECT_FALSE(p5.Marker->SpPr->Get_ShapeFill()->Get_HasFill()) << "a no-fill marker has no fill";
  EXPECT_FALSE(p5.Marker->SpPr->Get_ShapeBorder());
  EXPECT_EQ(p5.Marker->Size, 7);
  ASSERT_TRUE(s.SpPr && s.SpPr->Get_ShapeFill()) << "the whole-series entry formats the series";

  // Back to public options: a marker of size 7 reads as 140; points -1 and
  // 2147483647 are not reported.
  auto odd = std::make_unique<TXlsxChartDPt>();
  odd->Idx = -1;
  s.DPts->Points.push_back(std::move(odd));
  odd = std::make_unique<TXlsxChartDPt>();
  odd->Idx = std::numeric_limits<int32_t>::max();
  s.DPts->Points.push_back(std::move(odd));
  odd = std::make_unique<TXlsxChartDPt>();
  odd->Idx = 9;
  odd->Explosion = int64_t(1) << 40;
  s.DPts->Points.push_back(std::move(odd));
  TSeriesOptionsList read;
  s.GetSeriesOptions(read);
  std::vector<int32_t> keys;
  for (const auto& entry : read) keys.push_back(entry.first);
  EXPECT_EQ(keys, (std::vector<int32_t>{-1, 2, 5, 9}));
  const TChartSeriesOptions& r2 = *read.Item(2);
  ASSERT_TRUE(r2.MarkerOptions());
  EXPECT_EQ(r2.MarkerOptions()->FMarkerSize, 140);
  EXPECT_EQ(r2.MarkerOptions()->FMarkerType, TChartMarkerType::Triangle);
  EXPECT_FALSE(r2.MarkerOptions()->FAutomaticFillColors);
  EXPECT_FALSE(r2.MarkerOptions()->FAutomaticLineColors);
  ASSERT_TRUE(r2.FFillOptions && r2.FFillOptions->Get_Fill());
  EXPECT_TRUE(r2.FFillOptions->Get_InvertNegativeValues());
  EXPECT_FALSE(r2.FFillOptions->Get_AutomaticColors());
  EXPECT_NE(r2.FFillOptions->Get_Fill().get(), p2.SpPr->Get_ShapeFill().get()) << "the options own their fill";
  EXPECT_EQ(r2.PieOptions()->FSliceDistance, 30);
  EXPECT_TRUE(r2.MiscOptions()->FSmoothedLines);
  EXPECT_TRUE(r2.MiscOptions()->FBubbles3D);
  EXPECT_EQ(read.Item(9)->PieOptions()->FSliceDistance, 0) << "an explosion past 32 bits reads as 0";
  EXPECT_FALSE(read.Item(9)->FFillOptions) << "a point without shape properties has no fill options";
  EXPECT_TRUE(read.Item(5)->MarkerOptions()->FAutomaticLineColors);
  EXPECT_TRUE(read.Item(-1)->FFillOptions);
}

// A public series over Data, with options for point 1.
IChartSeries ScoreSeries() {
  IChartSeries pub = Public(u"=Data!$A$1", u"=Data!$D$2:$D$4", u"=Data!$B$2:$B$4");
  pub->Get_Options().Add(TChartSeriesOptions::CreateNoClone(
      1, TChartSeriesFillOptions_Create(Solid(90), nullptr, false, false), nullptr, nullptr, nullptr, nullptr, true));
  return pub;
}

TEST(XlsxChartSeries, ASeriesFromCodeFollowsAColumnBeforeDAndComesBackTheSame) {
  auto xls = ScoreBook();
  TTestSeries s;
  s.SetValue(xls.get(), 1, ScoreSeries(), 0);
  s.DatalabelsRange = std::make_unique<TXlsxChartStrRef>();
  s.DatalabelsRange->f = Parse(*xls, u"=Data!$E$2:$E$4");
  s.DLbls = std::make_unique<TXlsxChartDLbls>();
  s.DLbls->Labels.push_back(std::make_unique<TXlsxChartDLbl>());
  s.DLbls->Labels[0]->Group.Tx = std::make_unique<TXlsxChartTx>();
  s.DLbls->Labels[0]->Group.Tx->StrRef = std::make_unique<TXlsxChartStrRef>();
  s.DLbls->Labels[0]->Group.Tx->StrRef->f = Parse(*xls, u"=Data!$F$1");
  EXPECT_TRUE(s.HasExternRefs());

  // The cells move, and so does every reference of the series.
  xls->InsertAndCopyRange(TXlsCellRange::Create(1, 4, 1, 4), 1, 4, 1, TZozInsertMode::ShiftColRight, TRangeCopyMode::None);
  TSheetInfo info = InfoFor(*xls, 0);
  s.ArrangeInsertRange(ColumnsFrom(3, 1), 0, 1, info);
  EXPECT_EQ(Text(*xls, *s.Tx->StrRef->f), u"Data!$A$1");
  EXPECT_EQ(Text(*xls, *s.Val->NumRefOrLit->f), u"Data!$E$2:$E$4");
  EXPECT_EQ(Text(*xls, *s.Cat->RefOrLit->f), u"Data!$B$2:$B$4");
  EXPECT_EQ(Text(*xls, *s.DatalabelsRange->f), u"Data!$F$2:$F$4");
  EXPECT_EQ(Text(*xls, *s.DLbls->Labels[0]->Group.Tx->StrRef->f), u"Data!$G$1");

  // It reads the moved cells, with their formats, and converts back to the
  // public series it was made from.
  TBookPrintCells cells(*xls);
  IChartSeries back = s.GetValuesAndDefinition(xls.get(), &cells, 1, true, true, true, TWState(), false, 3);
  EXPECT_EQ(back->Get_TitleDefinition(), u"=Data!$A$1");
  EXPECT_EQ(back->Get_TitleValue().ToSimpleString(), u"Score");
  EXPECT_EQ(back->Get_DataDefinition(), u"=Data!$E$2:$E$4");
  ASSERT_EQ(back->Get_DataValues().size(), 3u);
  EXPECT_EQ(back->Get_DataValues()[2].AsNumber(), 30.0);
  EXPECT_EQ(back->Get_DataFormats()[1], u"0%");
  EXPECT_EQ(back->Get_CategoriesDefinition(), u"=Data!$B$2:$B$4");
  ASSERT_EQ(back->Get_CategoriesValues().size(), 3u);
  EXPECT_EQ(back->Get_CategoriesValues()[0].ToSimpleString(), u"x");
  EXPECT_EQ(back->Get_CategoriesValuesArray().size(), 3u);
  EXPECT_EQ(back->Get_ChartOptionsIndex(), 3);
  EXPECT_EQ(back->Get_SeriesIndex(), 0);
  ASSERT_TRUE(back->Get_Options().Item(1));
  EXPECT_TRUE(back->Get_Options().Item(1)->FFillOptions->Get_Fill()->Equals(Solid(90).get()));

  TTestSeries again;
  again.SetValue(xls.get(), 1, back, 0);
  IChartSeries twice = again.GetValuesAndDefinition(xls.get(), &cells, 1, true, true, true, TWState(), false, 3);
  EXPECT_EQ(twice->Get_TitleDefinition(), back->Get_TitleDefinition());
  EXPECT_EQ(twice->Get_DataDefinition(), back->Get_DataDefinition());
  EXPECT_EQ(twice->Get_CategoriesDefinition(), back->Get_CategoriesDefinition());
  EXPECT_EQ(twice->Get_DataValues(), back->Get_DataValues());
  EXPECT_EQ(twice->Get_Options().Count(), back->Get_Options().Count());

  // Values are the cells' as they stand, never the cache's.
  s.Val->NumRefOrLit->NumCache->Pt.push_back(TXlsxChartNumVal{u"", TCellValue(-1.0), 0});
  xls->SetCellValue(1, 2, 5, 11.0, -1);
  EXPECT_EQ(s.GetValuesAndDefinition(xls.get(), &cells, 1, false, true, false, TWState(), false, 0)
                ->Get_DataValues()[0]
                .AsNumber(),
            11.0);
}

TEST(XlsxChartSeries, ClonesIntoAnotherWorkbookOwnEverything) {
  auto source = ScoreBook();
  auto dest = ScoreBook();
  // The destination names Data under the same sheet entry as the source.
  Parse(*dest, u"=Data!$A$1");
  auto s = std::make_unique<TTestSeries>();
  s->SetValue(source.get(), 1, ScoreSeries(), 2);
  s->SpPr = TObjectProperties_Create();
  s->SpPr->Set_ShapeFill(Solid(1));
  s->Marker = std::make_unique<TXlsxChartMarker>();
  s->Smooth = true;
  // A values literal written as an array constant, held by the workbook's
  // function cache.
  s->Val->NumRefOrLit->f = Parse(*source, u"={1,2,3}");
  const int32_t arrays = dest->Get_FunctionCache()->ArrayTokenCount();

  std::unique_ptr<TXlsxChartSerBase> copy = s->BaseClone(true, dest->Get_FunctionCache());
  const IObjectProperties sourceShape = s->SpPr;
  s.reset();
  source.reset();
  auto& c = dynamic_cast<TTestSeries&>(*copy);
  EXPECT_EQ(c.Idx, 2);
  EXPECT_TRUE(c.Smooth);
  EXPECT_TRUE(c.Marker);
  ASSERT_TRUE(c.SpPr);
  EXPECT_NE(c.SpPr.get(), sourceShape.get());
  EXPECT_GT(dest->Get_FunctionCache()->ArrayTokenCount(), arrays) << "the copy's array lives in the destination";
  TBookPrintCells cells(*dest);
  IChartSeries read = c.GetValuesAndDefinition(dest.get(), &cells, 1, true, true, false, TWState(), false, 0);
  EXPECT_EQ(read->Get_DataDefinition(), u"={1,2,3}");
  EXPECT_EQ(read->Get_DataValues().size(), 3u);
  EXPECT_EQ(read->Get_CategoriesDefinition(), u"=Data!$B$2:$B$4");
}

} }  // namespace
}  // namespace dedodiv
