// Chart-group options, axes and the legend: ordering by z-order, the
// stacked modes, the pie angle rule, the chart type of scatter groups, the
// defaults of axes and unknown groups, and what each clone owns and shares.
// Clones are changed and their sources compared with what they held; the
// sanitizer build catches owners shared between a source and its copy.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "spreadsheet/chart/chart_group_options.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

IChartLineOptions Line() { return TChartLineOptions_Create(TShapeLine_Create(true, nullptr)); }
IChartFrameOptions Frame() { return TChartFrameOptions_Create(Line(), nullptr, false); }

std::unique_ptr<TChartSeriesOptions> SliceOptions(int32_t distance) {
  return TChartSeriesOptions::CreateNoClone(-1, nullptr, nullptr, std::make_unique<TChartSeriesPieOptions>(distance),
                                            nullptr, nullptr, false);
}

std::unique_ptr<TChartDropBars> DropBars() {
  return std::make_unique<TChartDropBars>(Line(), Line(), std::make_unique<TChartOneDropBar>(Frame(), 150),
                                          std::make_unique<TChartOneDropBar>(Frame(), 50));
}

IChartOptions Bar(int32_t zOrder) {
  return TBarChartOptions_Create(0, false, zOrder, 0, 1.5, false, TStackedMode::Clustered, false, nullptr, nullptr,
                                 nullptr);
}
IChartOptions Pie(int32_t zOrder) {
  return TPieChartOptions_Create(0, true, zOrder, 0, false, 0, false, nullptr, nullptr);
}

TEST(ChartOptionsTest, GroupsCompareByZOrderWhateverTheirKinds) {
  EXPECT_EQ(Bar(1)->CompareTo(Pie(1)), 0);
  EXPECT_TRUE(Bar(1)->Equals(Pie(1).get()));
  EXPECT_EQ(Bar(1)->GetHashCode(), Pie(1)->GetHashCode());
  EXPECT_EQ(Bar(0)->CompareTo(Pie(1)), -1);
  EXPECT_EQ(Bar(2)->CompareTo(Pie(1)), 1);
  EXPECT_EQ(Bar(1)->CompareTo(IChartOptions()), -1);
  EXPECT_EQ(Bar(1)->CompareTo(static_cast<const TRefCountObject*>(Pie(0).get())), 1);
  const IChartLineOptions notOptions = Line();
  EXPECT_EQ(Bar(1)->CompareTo(static_cast<const TRefCountObject*>(notOptions.get())), -1);
  EXPECT_FALSE(Bar(1)->Equals(notOptions.get()));
  EXPECT_FALSE(Bar(1)->Equals(Pie(2).get()));

  std::vector<IChartOptions> groups{Bar(3), nullptr, Pie(-1), Bar(0), TUnknownChartOptions_Create(), Pie(2)};
  TChartOptionsComparer comparer;
  std::stable_sort(groups.begin(), groups.end(), std::cref(comparer));
  std::vector<int32_t> zOrders;
  for (size_t i = 0; i + 1 < groups.size(); ++i) zOrders.push_back(groups[i]->Get_ZOrder());
  EXPECT_EQ(zOrders, (std::vector<int32_t>{-1, -1, 0, 2, 3}));
  EXPECT_EQ(groups[1]->Get_ChartType(), TChartType::Unknown);  // equal z-orders keep their order
  EXPECT_FALSE(groups.back());
  EXPECT_EQ(comparer.Compare(nullptr, nullptr), 0);
}

TEST(ChartOptionsTest, IsStackedFollowsTheStackedMode) {
  const TStackedMode modes[] = {TStackedMode::Standard, TStackedMode::Clustered, TStackedMode::Stacked,
                                TStackedMode::Stacked100};
  for (TStackedMode mode : modes) {
    SCOPED_TRACE(int32_t(mode));
    const bool stacked = mode == TStackedMode::Stacked || mode == TStackedMode::Stacked100;
    EXPECT_EQ(TAreaChartOptions_Create(0, false, 0, mode, false, nullptr, nullptr, nullptr)->IsStacked(), stacked);
    EXPECT_EQ(TLineChartOptions_Create(0, false, 0, mode, false, nullptr, nullptr, nullptr)->IsStacked(), stacked);
    auto bar = TBarChartOptions_Create(0, false, 0, 0, 0, true, TStackedMode::Standard, false, nullptr, nullptr,
                                       nullptr);
    auto stackedView = std::dynamic_pointer_cast<IStackedOptions>(IChartOptions(bar));
    ASSERT_TRUE(stackedView);
    stackedView->Set_StackedMode(mode);
    EXPECT_EQ(bar->IsStacked(), stacked);
  }
  EXPECT_FALSE(Pie(0)->IsStacked());
  EXPECT_FALSE(TRadarChartOptions_Create(0, false, 0, nullptr, TChartRadarStyle::Filled)->IsStacked());
  EXPECT_FALSE(TScatterChartOptions_Create(0, false, 0, nullptr, 100, TBubbleSizeType::BubbleSizeIsArea, true, false,
                                           false, nullptr)
                   ->IsStacked());
  EXPECT_FALSE(TUnknownChartOptions_Create()->IsStacked());
  EXPECT_FALSE(std::dynamic_pointer_cast<IStackedOptions>(Pie(0)));
}

TEST(ChartOptionsTest, PieAngleIsKeptAtCreationAndReducedBySetting) {
  EXPECT_EQ(TPieChartOptions_Create(0, true, 0, 400, false, 0, false, nullptr, nullptr)->Get_FirstSliceAngle(), 400);
  struct Case {
    int32_t given, kept;
  };
  for (const Case& c : {Case{400, 40}, Case{370, 10}, Case{720, 0}, Case{-30, -30}, Case{-400, -40}, Case{359, 359}}) {
    SCOPED_TRACE(c.given);
    auto pie = TPieChartOptions_Create(0, true, 0, 0, false, 0, false, nullptr, nullptr);
    pie->Set_FirstSliceAngle(c.given);
    EXPECT_EQ(pie->Get_FirstSliceAngle(), c.kept);
  }
}

TEST(ChartOptionsTest, ScatterTypeIsFixedWhenMadeAndUnknownGroupsHaveDefaults) {
  auto bubble = TScatterChartOptions_Create(1, false, 2, nullptr, 100, TBubbleSizeType::BubbleSizeIsWidth, true,
                                            true, false, nullptr);
  EXPECT_EQ(bubble->Get_ChartType(), TChartType::Bubble);
  bubble->Set_IsBubbleChart(false);
  EXPECT_EQ(bubble->Get_ChartType(), TChartType::Bubble);
  auto bubbleClone = std::dynamic_pointer_cast<TScatterChartOptions>(bubble->Clone());
  ASSERT_TRUE(bubbleClone);
  EXPECT_EQ(bubbleClone->Get_ChartType(), TChartType::Bubble);
  EXPECT_FALSE(bubbleClone->Get_IsBubbleChart());
  EXPECT_TRUE(bubbleClone->Get_ShowNegativeBubbles());
  EXPECT_EQ(TScatterChartOptions_Create(0, false, 0, nullptr, 0, TBubbleSizeType::None, false, false, false, nullptr)
                ->Get_ChartType(),
            TChartType::Scatter);

  auto unknown = TUnknownChartOptions_Create();
  EXPECT_EQ(unknown->Get_ChartType(), TChartType::Unknown);
  EXPECT_EQ(unknown->Get_ZOrder(), -1);
  EXPECT_EQ(unknown->Get_AxisNumber(), 0);
  EXPECT_FALSE(unknown->Get_ChangeColorsOnEachSeries());
  EXPECT_FALSE(unknown->Get_SeriesOptions());
  EXPECT_FALSE(unknown->Get_DefaultLabel());
  unknown->Set_ZOrder(4);
  EXPECT_EQ(unknown->Clone()->Get_ZOrder(), 4);

  auto radar = TRadarChartOptions_Create(1, true, 3, nullptr, TChartRadarStyle::Marker);
  EXPECT_EQ(radar->Get_ChartType(), TChartType::Radar);
  EXPECT_FALSE(radar->Get_DefaultLabel());
  EXPECT_EQ(radar->Get_AxisNumber(), 1);
}

TEST(ChartOptionsTest, DropBarsAreOwnedAndACopyHasBarsOfItsOwn) {
  EXPECT_FALSE(TAreaChartOptions_Create(0, false, 0, TStackedMode::Standard, false, nullptr, nullptr, nullptr)
                   ->Get_DropBars());

  auto line = TLineChartOptions_Create(0, false, 0, TStackedMode::Standard, false, nullptr, DropBars(), nullptr);
  line->Set_DropBars(DropBars());  // frees the bars it replaces
  TChartDropBars* bars = line->Get_DropBars();
  ASSERT_TRUE(bars && bars->UpBar() && bars->DownBar());
  EXPECT_EQ(bars->UpBar()->GapWidth(), 150);

  std::unique_ptr<TChartDropBars> copy = bars->MemberwiseClone();
  EXPECT_NE(copy->UpBar(), bars->UpBar());
  EXPECT_NE(copy->DownBar(), bars->DownBar());
  EXPECT_EQ(copy->UpBar()->Frame(), bars->UpBar()->Frame());
  EXPECT_EQ(copy->DropLines(), bars->DropLines());
  EXPECT_EQ(copy->HiLoLines(), bars->HiLoLines());
  line.reset();  // the source frees its bars; the copy's stay
  EXPECT_EQ(copy->DownBar()->GapWidth(), 50);

  auto bare = TChartDropBars(nullptr, nullptr, nullptr, nullptr).MemberwiseClone();
  EXPECT_FALSE(bare->UpBar() || bare->DownBar());
}

TEST(ChartOptionsTest, ClonesOwnTheirSeriesOptionsLabelsAndBars) {
  auto label = TDataLabel_Create();
  label->Set_LabelOptions(std::make_unique<TDataLabelOptions>());
  auto area = TAreaChartOptions_Create(1, true, 2, TStackedMode::Stacked, true, SliceOptions(10), DropBars(), label);
  auto bar = TBarChartOptions_Create(1, true, 2, -0.5, 1.5, true, TStackedMode::Stacked100, true, SliceOptions(10),
                                     label, Line());
  auto pie = TPieChartOptions_Create(1, true, 2, 45, true, 50, true, SliceOptions(10), label);
  auto radar = TRadarChartOptions_Create(1, true, 2, SliceOptions(10), TChartRadarStyle::Filled);
  radar->Set_DefaultLabel(label);
  auto scatter = TScatterChartOptions_Create(1, true, 2, SliceOptions(10), 150, TBubbleSizeType::BubbleSizeIsArea,
                                             false, false, true, label);
  auto unknown = TUnknownChartOptions_Create();
  unknown->Set_SeriesOptions(SliceOptions(10));
  unknown->Set_DefaultLabel(label);

  for (const IChartOptions& source : std::vector<IChartOptions>{area, bar, pie, radar, scatter, unknown}) {
    SCOPED_TRACE(source->ClassName());
    IChartOptions clone = source->Clone();
    EXPECT_STREQ(clone->ClassName(), source->ClassName());
    EXPECT_EQ(clone->Get_ChartType(), source->Get_ChartType());
    EXPECT_EQ(clone->Get_ZOrder(), source->Get_ZOrder());
    EXPECT_EQ(clone->Get_AxisNumber(), source->Get_AxisNumber());
    EXPECT_EQ(clone->Get_ChangeColorsOnEachSeries(), source->Get_ChangeColorsOnEachSeries());
    EXPECT_EQ(clone->IsStacked(), source->IsStacked());
    ASSERT_TRUE(clone->Get_SeriesOptions() && clone->Get_DefaultLabel());
    EXPECT_NE(clone->Get_SeriesOptions(), source->Get_SeriesOptions());
    EXPECT_NE(clone->Get_DefaultLabel(), source->Get_DefaultLabel());
    clone->Get_SeriesOptions()->PieOptions()->FSliceDistance = 77;
    clone->Get_DefaultLabel()->Get_LabelOptions()->FShowValues = true;
    clone->Set_ZOrder(9);
    clone->Set_SeriesOptions(nullptr);
    EXPECT_EQ(source->Get_SeriesOptions()->PieOptions()->FSliceDistance, 10);
    EXPECT_FALSE(label->Get_LabelOptions()->FShowValues);
    EXPECT_EQ(source->Get_ZOrder(), unknown == source ? -1 : 2);
  }

  auto areaClone = std::dynamic_pointer_cast<TAreaChartOptions>(area->Clone());
  ASSERT_TRUE(areaClone && areaClone->Get_DropBars());
  EXPECT_NE(areaClone->Get_DropBars(), area->Get_DropBars());
  EXPECT_EQ(areaClone->Get_StackedMode(), TStackedMode::Stacked);
  EXPECT_TRUE(areaClone->Get_HasShadow());
  areaClone->Set_DropBars(nullptr);
  EXPECT_TRUE(area->Get_DropBars()->UpBar());

  auto barClone = std::dynamic_pointer_cast<TBarChartOptions>(bar->Clone());
  ASSERT_TRUE(barClone && barClone->Get_SeriesLines());
  EXPECT_NE(barClone->Get_SeriesLines(), bar->Get_SeriesLines());
  EXPECT_EQ(barClone->Get_BarOverlap(), -0.5);
  EXPECT_EQ(barClone->Get_CategoriesGap(), 1.5);
  EXPECT_TRUE(barClone->Get_Horizontal());

  auto pieClone = std::dynamic_pointer_cast<TPieChartOptions>(pie->Clone());
  ASSERT_TRUE(pieClone);
  EXPECT_EQ(pieClone->Get_FirstSliceAngle(), 45);
  EXPECT_TRUE(pieClone->Get_IsDoughnut());
  EXPECT_EQ(pieClone->Get_DoughnutRadius(), 50);

  EXPECT_EQ(std::dynamic_pointer_cast<TRadarChartOptions>(radar->Clone())->Get_RadarStyle(), TChartRadarStyle::Filled);
  EXPECT_EQ(std::dynamic_pointer_cast<TScatterChartOptions>(scatter->Clone())->Get_BubblePercentRatio(), 150);
}

TEST(ChartAxisTest, MissingAxesBecomeDeletedDefaults) {
  auto pair = TChartAxis_Create(0, nullptr, nullptr);
  auto* category = dynamic_cast<TCategoryAxis*>(pair->Get_CategoryAxis());
  auto* value = dynamic_cast<TValueAxis*>(pair->Get_ValueAxis());
  ASSERT_TRUE(category && value);
  EXPECT_TRUE(category->FDeleted);
  EXPECT_TRUE(value->FDeleted);

  const TCategoryAxis fresh;
  EXPECT_FALSE(fresh.FDeleted);
  EXPECT_EQ(fresh.FLabelOffset, 100.0);
  EXPECT_EQ(fresh.FAxisOptions.ToBits(), 239);
  EXPECT_FALSE(fresh.FAxisOptions.Contains(TCategoryAxisOption::DateAxis));
  EXPECT_EQ(fresh.FAxisPos, TChartAxisPos::Bottom);
  EXPECT_TRUE(fresh.FFont.IsNull());
  EXPECT_FALSE(fresh.FTickOptions || fresh.FAxisLineOptions || fresh.FRangeOptions || fresh.FCaption);
  EXPECT_EQ(fresh.FMajorUnit, TDateUnits::Days);

  const TValueAxis freshValue;
  EXPECT_EQ(freshValue.FAxisOptions.ToBits(), 31);
  EXPECT_TRUE(freshValue.FAxisOptions.Contains(TValueAxisOption::AutoCross));
  EXPECT_FALSE(freshValue.FAxisOptions.Contains(TValueAxisOption::LogScale));
  EXPECT_EQ(freshValue.FAxisPos, TChartAxisPos::Left);
  EXPECT_EQ(freshValue.FLogBase, 0.0);

  // A scatter chart's x axis is a value axis; the pair keeps what it is given.
  auto scatterPair = TChartAxis_Create(1, std::make_unique<TValueAxis>(), std::make_unique<TValueAxis>());
  EXPECT_TRUE(dynamic_cast<TValueAxis*>(scatterPair->Get_CategoryAxis()));
  EXPECT_FALSE(scatterPair->Get_CategoryAxis()->FDeleted);
  EXPECT_EQ(scatterPair->Get_Index(), 1);
}

TEST(ChartAxisTest, AxesTakeOverTheirOptionsAndCloneTheirCaption) {
  auto caption = TDataLabel_Create();
  caption->Set_LinkedTo(TLinkOption::XAxisTitle);
  auto lineOptions = std::make_unique<TAxisLineOptions>();
  EXPECT_FALSE(lineOptions->FMainAxis || lineOptions->FMajorGridLines || lineOptions->FMinorGridLines);
  EXPECT_FALSE(lineOptions->FDoNotDrawLabelsIfNotDrawingAxis);
  lineOptions->FMajorGridLines = Line();
  TAxisLineOptions* lineSeen = lineOptions.get();
  TCategoryAxis axis(1, 10, 2, TDateUnits::Months, 1, TDateUnits::Days, TDateUnits::Years, 3,
                     TCategoryAxisOptions{TCategoryAxisOption::DateAxis}, TZozChartFont::Create(), u"d-mmm", true,
                     std::move(lineOptions), nullptr, std::make_unique<TAxisRangeOptions>(2, 1, true, false, true),
                     caption, TChartAxisPos::Top, 50.0, 10.0);
  EXPECT_EQ(axis.FAxisLineOptions.get(), lineSeen);
  ASSERT_TRUE(axis.FCaption);
  EXPECT_NE(axis.FCaption, caption);
  EXPECT_EQ(axis.FCaption->Get_LinkedTo(), TLinkOption::XAxisTitle);
  EXPECT_TRUE(axis.FAxisOptions.Contains(TCategoryAxisOption::DateAxis));
  EXPECT_EQ(axis.FBaseUnit, TDateUnits::Years);
  EXPECT_EQ(axis.FLabelOffset, 50.0);
  EXPECT_TRUE(axis.FRangeOptions->FMultiLevelLabels);  // the five-argument form turns them on
  EXPECT_FALSE(TAxisRangeOptions(1, 1, false, false, false, false).FMultiLevelLabels);
  auto rangeCopy = axis.FRangeOptions->MemberwiseClone();
  EXPECT_EQ(rangeCopy->FLabelFrequency, 2);
  EXPECT_TRUE(rangeCopy->FReverseCategories);
}

TEST(ChartAxisTest, TickRotationIsAbsentOrTheGivenValue) {
  IShapeFill labelFill = TShapeFill_Create(true, TNoFill_Create());
  TAxisTickOptions automatic(TTickType::Outside, TTickType::None, TAxisLabelPosition::NextToAxis,
                             TBackgroundMode::Transparent, labelFill, TDrawingColor::FromColor(TUIColor::FromArgb(1, 2, 3)),
                             NullableInt32());
  EXPECT_TRUE(automatic.Get_Rotation().IsNull());
  TAxisTickOptions turned(TTickType::Cross, TTickType::Inside, TAxisLabelPosition::LowEnd, TBackgroundMode::Opaque,
                          nullptr, TDrawingColor{}, 45);
  EXPECT_EQ(turned.Get_Rotation().Value(), 45);
  turned.Set_Rotation(NullableInt32());
  EXPECT_TRUE(turned.Get_Rotation().IsNull());
  turned.Set_Rotation(0);  // 0 degrees is a rotation, not automatic
  EXPECT_TRUE(turned.Get_Rotation().HasValue());

  automatic.Set_Rotation(255);
  auto copy = automatic.MemberwiseClone();
  EXPECT_EQ(copy->Get_Rotation().Value(), 255);
  EXPECT_EQ(copy->FLabelFill, labelFill);
  EXPECT_EQ(copy->FMajorTickType, TTickType::Outside);
  EXPECT_TRUE(copy->FLabelColor == automatic.FLabelColor);
}

TEST(ChartLegendTest, CloneOwnsItsFrameAndSharesItsTextOptions) {
  auto text = TChartTextOptions_Create();
  auto frame = Frame();
  const TChartRelativeRectangle position = TChartRelativeRectangle::Create(
      TChartLayoutMode::Edge, TChartLayoutMode::Edge, TChartLayoutMode::Factor, TChartLayoutMode::Factor, 0.75, 0.25,
      0.2, 0.5);
  auto legend = TChartLegend_Create(TChartLegendPlacement::Right, true, frame, text, position, position);
  auto clone = legend->Clone();
  EXPECT_EQ(clone->Get_Placement(), TChartLegendPlacement::Right);
  EXPECT_TRUE(clone->Get_CanOverlapWithChart());
  EXPECT_EQ(clone->Get_Position(), position);
  EXPECT_EQ(clone->Get_PositionZeroBased().Value(), position);
  ASSERT_TRUE(clone->Get_Frame());
  EXPECT_NE(clone->Get_Frame(), frame);
  clone->Get_Frame()->Set_RoundedCorners(true);
  EXPECT_FALSE(frame->Get_RoundedCorners());
  EXPECT_EQ(clone->Get_TextOptions(), text);
  clone->Get_TextOptions()->Set_HAlign(THZozAlignment::center);
  EXPECT_EQ(legend->Get_TextOptions()->Get_HAlign(), THZozAlignment::center);

  auto automatic = TChartLegend_Create(TChartLegendPlacement::NotDocked, false, nullptr, nullptr,
                                       TChartRelativeRectangle::Automatic(), NullableTChartRelativeRectangle());
  EXPECT_FALSE(automatic->Clone()->Get_Frame());
  EXPECT_TRUE(automatic->Get_PositionZeroBased().IsNull());
  EXPECT_EQ(int32_t(TChartLegendPlacement::NotDocked), 7);
}

} }  // namespace
}  // namespace dedodiv
