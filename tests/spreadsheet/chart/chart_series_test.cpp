// Chart series and their per-point formatting: the option lists keyed by
// point, the copying and the taking-over ways of making series options, and
// what a series owns. The sanitizer build turns any part freed twice or
// never into a failure.

#include <gtest/gtest.h>

#include <vector>

#include "spreadsheet/chart/chart_series.h"

namespace dedodiv {

namespace { namespace MARKVANE_UNITY_ID {

IChartSeriesFillOptions SeriesFill() {
  return TChartSeriesFillOptions_Create(TShapeFill_Create(true, TNoFill_Create()), nullptr, false, false);
}
IChartSeriesLineOptions SeriesLine() { return TChartSeriesLineOptions_Create(TShapeLine_Create(true, nullptr), false); }

std::unique_ptr<TChartSeriesOptions> PointOptions(int32_t point, int32_t sliceDistance) {
  return TChartSeriesOptions::CreateNoClone(point, nullptr, nullptr,
                                            std::make_unique<TChartSeriesPieOptions>(sliceDistance), nullptr, nullptr,
                                            false);
}

TEST(SeriesOptionsListTest, OneEntryPerPointTheLaterWins) {
  TSeriesOptionsList list;
  list.Add(PointOptions(-1, 0));
  list.Add(PointOptions(3, 10));
  list.Add(PointOptions(3, 20));
  list.Add(nullptr);
  EXPECT_EQ(list.Count(), 2);
  ASSERT_TRUE(list.Item(3));
  EXPECT_EQ(list.Item(3)->PieOptions()->FSliceDistance, 20);
  EXPECT_FALSE(list.Item(7));

  list.SetItem(5, PointOptions(5, 30));
  list.SetItem(5, PointOptions(5, 40));
  list.SetItem(3, nullptr);  // an absent value leaves no entry
  std::vector<int32_t> keys;
  for (const auto& [point, options] : list) keys.push_back(point);
  EXPECT_EQ(keys, (std::vector<int32_t>{-1, 5}));
  EXPECT_EQ(list.Item(5)->PieOptions()->FSliceDistance, 40);
}

TEST(ChartSeriesOptionsTest, CopyingConstructorIsIndependentOfItsArguments) {
  IChartSeriesFillOptions fill = SeriesFill();
  IChartSeriesLineOptions line = SeriesLine();
  TChartSeriesPieOptions pie(15);
  TChartSeriesMarkerOptions marker(nullptr, nullptr, TChartMarkerType::Diamond, true, false, 140, TUISize{}, false);
  TChartSeriesMiscOptions misc(true, false, true);
  TChartSeriesOptions options(-1, fill, line, &pie, &marker, &misc, true);

  EXPECT_EQ(options.FPointNumber, -1);
  EXPECT_TRUE(options.FXlsxMode);
  ASSERT_TRUE(options.FFillOptions && options.FLineOptions);
  EXPECT_NE(options.FFillOptions, fill);
  EXPECT_NE(options.FLineOptions, line);
  fill->Get_Fill()->Set_HasFill(false);
  fill->Set_AutomaticColors(true);
  line->Get_Line()->Set_HasLine(false);
  pie.FSliceDistance = 99;
  marker.FMarkerSize = 1;
  misc.FSmoothedLines = false;
  EXPECT_TRUE(options.FFillOptions->Get_Fill()->Get_HasFill());
  EXPECT_FALSE(options.FFillOptions->Get_AutomaticColors());
  EXPECT_TRUE(options.FLineOptions->Get_Line()->Get_HasLine());
  EXPECT_EQ(options.PieOptions()->FSliceDistance, 15);
  EXPECT_EQ(options.MarkerOptions()->FMarkerSize, 140);
  EXPECT_EQ(options.MarkerOptions()->FMarkerType, TChartMarkerType::Diamond);
  EXPECT_TRUE(options.MiscOptions()->FSmoothedLines);

  TChartSeriesOptions bare(4, nullptr, nullptr, nullptr, nullptr, nullptr, false);
  EXPECT_FALSE(bare.FFillOptions || bare.FLineOptions || bare.PieOptions() || bare.MarkerOptions() ||
               bare.MiscOptions());
}

TEST(ChartSeriesOptionsTest, CreateNoCloneSharesFillAndLineAndOwnsTheParts) {
  IChartSeriesFillOptions fill = SeriesFill();
  IChartSeriesLineOptions line = SeriesLine();
  auto pie = std::make_unique<TChartSeriesPieOptions>(5);
  TChartSeriesPieOptions* pieSeen = pie.get();
  auto options = TChartSeriesOptions::CreateNoClone(2, fill, line, std::move(pie), nullptr,
                                                    std::make_unique<TChartSeriesMiscOptions>(false, true, false),
                                                    false);
  EXPECT_EQ(options->FFillOptions, fill);
  EXPECT_EQ(options->FLineOptions, line);
  EXPECT_EQ(options->PieOptions(), pieSeen);

  options->SetPieOptions(std::make_unique<TChartSeriesPieOptions>(6));  // frees the one taken over
  EXPECT_EQ(options->PieOptions()->FSliceDistance, 6);
  options->SetMiscOptions(nullptr);
  EXPECT_FALSE(options->MiscOptions());

  auto clone = options->Clone();
  EXPECT_EQ(clone->FPointNumber, 2);
  EXPECT_NE(clone->FFillOptions, fill);
  EXPECT_NE(clone->PieOptions(), options->PieOptions());
  clone->PieOptions()->FSliceDistance = 50;
  EXPECT_EQ(options->PieOptions()->FSliceDistance, 6);
}

TEST(ChartSeriesOptionsTest, PartCopiesShareTheirInterfaces) {
  IChartLineOptions border = TChartLineOptions_Create(nullptr);
  IFillStylePtr markerFill = TNoFill_Create();
  TChartSeriesMarkerOptions marker(border, markerFill, TChartMarkerType::Image, false, true, 100,
                                   TUISize::Create(16, 12), true);
  auto copy = marker.Clone();
  EXPECT_EQ(copy->FLineFormat, border);
  EXPECT_EQ(copy->FFill, markerFill);
  EXPECT_EQ(copy->FMarkerImageSize.FWidth, 16.0);
  EXPECT_TRUE(copy->FAutomaticShape);

  IChartTextOptions text = TChartTextOptions_Create();
  TLegendEntryOptions entry(true, text);
  auto entryCopy = entry.MemberwiseClone();
  EXPECT_TRUE(entryCopy->FEntryDeleted);
  EXPECT_EQ(entryCopy->FTextFormat, text);

  TLegendOptionsList legend;
  legend.Add(1, std::make_unique<TLegendEntryOptions>(false, nullptr));
  legend.Add(1, std::make_unique<TLegendEntryOptions>(true, text));
  legend.Add(2, nullptr);
  EXPECT_EQ(legend.Count(), 1);
  EXPECT_TRUE(legend.Item(1)->FEntryDeleted);
  EXPECT_FALSE(legend.Item(2));
}

TEST(ChartSeriesTest, NewSeriesHasEmptyListsAndNoErrorBars) {
  auto series = TChartSeries_Create();
  EXPECT_EQ(series->Get_Options().Count(), 0);
  EXPECT_EQ(series->Get_LegendOptions().Count(), 0);
  EXPECT_FALSE(series->Get_HorizontalErrorBars());
  EXPECT_FALSE(series->Get_VerticalErrorBars());
  EXPECT_TRUE(series->Get_TitleValue().IsEmpty());
  EXPECT_EQ(series->Get_SeriesNumber(), 0);

  auto made = TChartSeries_Create(u"=Sheet1!$B$1", u"=Sheet1!$B$2:$B$4", u"=Sheet1!$A$2:$A$4", TCellValue(u"Score"),
                                  {TCellValue(1.0), TCellValue(2.0), TCellValue(3.0)}, {TCellValue(u"a")}, {u"0"},
                                  {u"@"}, 1, 2, 3);
  EXPECT_EQ(made->Get_DataDefinition(), u"=Sheet1!$B$2:$B$4");
  EXPECT_EQ(made->Get_TitleValue(), TCellValue(u"Score"));
  EXPECT_EQ(made->Get_DataValues().size(), 3u);
  EXPECT_EQ(made->Get_CategoriesFormats(), std::vector<UString>{u"@"});
  EXPECT_EQ(made->Get_ChartOptionsIndex(), 1);
  EXPECT_EQ(made->Get_SeriesIndex(), 2);
  EXPECT_EQ(made->Get_SeriesNumber(), 3);
  EXPECT_FALSE(made->Get_DataValuesHidden());
  EXPECT_TRUE(made->Get_CategoriesValuesArray().empty());
  EXPECT_TRUE(made->Get_CategoriesFormatsArray().empty());
}

TEST(ChartSeriesTest, SettersFreeWhatTheyReplace) {
  auto series = TChartSeries_Create();
  auto bars = [](TChartErrorBarDirection direction, double amount) {
    return std::make_unique<TChartErrorBars>(direction, TChartErrorBarBarType::Plus,
                                             TChartErrorBarErrorType::FixedValue, false, amount, nullptr, UString(),
                                             std::vector<TCellValue>{}, UString(), std::vector<TCellValue>{});
  };
  series->Set_VerticalErrorBars(bars(TChartErrorBarDirection::Vertical, 1.0));
  series->Set_VerticalErrorBars(bars(TChartErrorBarDirection::Vertical, 2.0));
  series->Set_HorizontalErrorBars(bars(TChartErrorBarDirection::Horizontal, 3.0));
  EXPECT_EQ(series->Get_VerticalErrorBars()->FNumValue, 2.0);
  EXPECT_EQ(series->Get_HorizontalErrorBars()->FDirection, TChartErrorBarDirection::Horizontal);
  series->Set_HorizontalErrorBars(nullptr);
  EXPECT_FALSE(series->Get_HorizontalErrorBars());

  auto legend = std::make_unique<TLegendOptionsList>();
  legend->Add(0, std::make_unique<TLegendEntryOptions>(true, nullptr));
  series->Set_LegendOptions(std::move(legend));
  EXPECT_EQ(series->Get_LegendOptions().Count(), 1);
  series->Set_LegendOptions(std::make_unique<TLegendOptionsList>());
  EXPECT_EQ(series->Get_LegendOptions().Count(), 0);
  series->Set_LegendOptions(nullptr);  // the series always has a list
  EXPECT_EQ(series->Get_LegendOptions().Count(), 0);

  series->Get_Options().Add(PointOptions(-1, 0));
  EXPECT_EQ(series->Get_Options().Count(), 1);

  auto bubbles = TChartBubbleSeries_Create();
  EXPECT_TRUE(bubbles->Get_DataValues().empty());
  EXPECT_TRUE(bubbles->Get_DataDefinition().empty());
  bubbles->Set_DataDefinition(u"=Sheet1!$C$2:$C$4");
  EXPECT_EQ(bubbles->Get_DataDefinition(), u"=Sheet1!$C$2:$C$4");
}

} }  // namespace
}  // namespace dedodiv
