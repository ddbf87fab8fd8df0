// The common part of chart-group options, the axes and the legend.

#include "spreadsheet/chart/chart_options.h"

#include "spreadsheet/core/hash_coder.h"

namespace dedodiv {

namespace {

int32_t CompareZOrder(int32_t a, int32_t b) { return a < b ? -1 : (a > b ? 1 : 0); }

// AutoMin, AutoMax, AutoMajor, AutoMinor, AutoBase, AutoCrossDate and AutoDate.
constexpr uint8_t kDefaultCategoryAxisOptions = 239;
// AutoMin, AutoMax, AutoMajor, AutoMinor and AutoCross.
constexpr uint8_t kDefaultValueAxisOptions = 31;

}  // namespace

int32_t TChartOptions::CompareTo(const IChartOptions& other) const {
  if (!other) return -1;
  return CompareZOrder(FZOrder, other->FZOrder);
}

int32_t TChartOptions::CompareTo(const TRefCountObject* obj) const {
  auto* other = dynamic_cast<const TChartOptions*>(obj);
  if (other == nullptr) return -1;
  return CompareZOrder(FZOrder, other->FZOrder);
}

bool TChartOptions::Equals(const TRefCountObject* other) const {
  auto* o = dynamic_cast<const TChartOptions*>(other);
  return o != nullptr && o->FZOrder == FZOrder;
}

int32_t TChartOptions::GetHashCode() const { return HashCoder::Hash(int64_t(FZOrder)); }

int32_t TChartOptionsComparer::Compare(const IChartOptions& left, const IChartOptions& right) const {
  if (!left) return right ? 1 : 0;
  return left->CompareTo(right);
}

TCategoryAxis::TCategoryAxis()
    : TBaseAxis(TZozChartFont::Null(), UString(), false, nullptr, nullptr, nullptr, TChartAxisPos::Bottom, 0.0),
      FAxisOptions(TCategoryAxisOptions::FromBits(kDefaultCategoryAxisOptions)) {}

TCategoryAxis::TCategoryAxis(int32_t min, int32_t max, int32_t majorValue, TDateUnits majorUnit, int32_t minorValue,
                             TDateUnits minorUnit, TDateUnits baseUnit, int32_t crossValue,
                             TCategoryAxisOptions axisOptions, const TZozChartFont& font, const UString& numberFormat,
                             bool numberFormatLinkedToSource, std::unique_ptr<TAxisLineOptions> axisLineOptions,
                             std::unique_ptr<TAxisTickOptions> tickOptions,
                             std::unique_ptr<TAxisRangeOptions> rangeOptions, const IDataLabel& caption,
                             TChartAxisPos axisPos, double labelOffset, double logBase)
    : TBaseAxis(font, numberFormat, numberFormatLinkedToSource, std::move(axisLineOptions), std::move(tickOptions),
                caption, axisPos, logBase),
      FMin(min), FMax(max), FMajorValue(majorValue), FMajorUnit(majorUnit), FMinorValue(minorValue),
      FMinorUnit(minorUnit), FBaseUnit(baseUnit), FCrossValue(crossValue), FLabelOffset(labelOffset),
      FAxisOptions(axisOptions), FRangeOptions(std::move(rangeOptions)) {}

TValueAxis::TValueAxis()
    : TBaseAxis(TZozChartFont::Null(), UString(), false, nullptr, nullptr, nullptr, TChartAxisPos::Left, 0.0),
      FAxisOptions(TValueAxisOptions::FromBits(kDefaultValueAxisOptions)) {}

TValueAxis::TValueAxis(double min, double max, double major, double minor, double crossValue,
                       TValueAxisOptions axisOptions, const TZozChartFont& font, const UString& numberFormat,
                       bool numberFormatLinkedToSource, std::unique_ptr<TAxisLineOptions> axisLineOptions,
                       std::unique_ptr<TAxisTickOptions> tickOptions, const IDataLabel& caption,
                       TChartAxisPos axisPos, double logBase)
    : TBaseAxis(font, numberFormat, numberFormatLinkedToSource, std::move(axisLineOptions), std::move(tickOptions),
                caption, axisPos, logBase),
      FMin(min), FMax(max), FMajor(major), FMinor(minor), FCrossValue(crossValue), FAxisOptions(axisOptions) {}

TChartAxis::TChartAxis(int32_t index, std::unique_ptr<TBaseAxis> categoryAxis, std::unique_ptr<TBaseAxis> valueAxis)
    : FIndex(index), FCategoryAxis(std::move(categoryAxis)), FValueAxis(std::move(valueAxis)) {
  if (!FCategoryAxis) {
    FCategoryAxis = std::make_unique<TCategoryAxis>();
    FCategoryAxis->FDeleted = true;
  }
  if (!FValueAxis) {
    FValueAxis = std::make_unique<TValueAxis>();
    FValueAxis->FDeleted = true;
  }
}

IChartAxis TChartAxis_Create(int32_t index, std::unique_ptr<TBaseAxis> categoryAxis,
                             std::unique_ptr<TBaseAxis> valueAxis) {
  return std::make_shared<TChartAxis>(index, std::move(categoryAxis), std::move(valueAxis));
}

IChartLegend TChartLegend::Clone() const {
  return TChartLegend_Create(FPlacement, FCanOverlapWithChart, FFrame ? FFrame->Clone() : nullptr, FTextOptions,
                             FPosition, FPositionZeroBased);
}

IChartLegend TChartLegend_Create(TChartLegendPlacement placement, bool canOverlapWithChart, IChartFrameOptions frame,
                                 IChartTextOptions textOptions, const TChartRelativeRectangle& position,
                                 const NullableTChartRelativeRectangle& positionZeroBased) {
  return std::make_shared<TChartLegend>(placement, canOverlapWithChart, std::move(frame), std::move(textOptions),
                                        position, positionZeroBased);
}

}  // namespace dedodiv
