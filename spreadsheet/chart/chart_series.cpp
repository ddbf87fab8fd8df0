// Chart series, their per-point formatting and legend entries.

#include "spreadsheet/chart/chart_series.h"

namespace dedodiv {

TChartSeriesOptions::TChartSeriesOptions(int32_t pointNumber, const IChartSeriesFillOptions& fillOptions,
                                         const IChartSeriesLineOptions& lineOptions,
                                         const TChartSeriesPieOptions* pieOptions,
                                         const TChartSeriesMarkerOptions* markerOptions,
                                         const TChartSeriesMiscOptions* miscOptions, bool xlsxMode)
    : FPointNumber(pointNumber), FXlsxMode(xlsxMode) {
  if (fillOptions) FFillOptions = std::dynamic_pointer_cast<TChartSeriesFillOptions>(fillOptions->Clone());
  if (lineOptions) FLineOptions = std::dynamic_pointer_cast<TChartSeriesLineOptions>(lineOptions->Clone());
  if (pieOptions) FPieOptions = pieOptions->Clone();
  if (markerOptions) FMarkerOptions = markerOptions->Clone();
  if (miscOptions) FMiscOptions = miscOptions->Clone();
}

std::unique_ptr<TChartSeriesOptions> TChartSeriesOptions::CreateNoClone(
    int32_t pointNumber, IChartSeriesFillOptions fillOptions, IChartSeriesLineOptions lineOptions,
    std::unique_ptr<TChartSeriesPieOptions> pieOptions, std::unique_ptr<TChartSeriesMarkerOptions> markerOptions,
    std::unique_ptr<TChartSeriesMiscOptions> miscOptions, bool xlsxMode) {
  std::unique_ptr<TChartSeriesOptions> result(new TChartSeriesOptions(pointNumber, xlsxMode));
  result->FFillOptions = std::move(fillOptions);
  result->FLineOptions = std::move(lineOptions);
  result->FPieOptions = std::move(pieOptions);
  result->FMarkerOptions = std::move(markerOptions);
  result->FMiscOptions = std::move(miscOptions);
  return result;
}

std::unique_ptr<TChartSeriesOptions> TChartSeriesOptions::Clone() const {
  return std::make_unique<TChartSeriesOptions>(FPointNumber, FFillOptions, FLineOptions, FPieOptions.get(),
                                               FMarkerOptions.get(), FMiscOptions.get(), FXlsxMode);
}

void TSeriesOptionsList::Add(std::unique_ptr<TChartSeriesOptions> options) {
  if (!options) return;
  const int32_t key = options->FPointNumber;
  FItems[key] = std::move(options);
}

TChartSeriesOptions* TSeriesOptionsList::Item(int32_t index) const {
  auto it = FItems.find(index);
  return it == FItems.end() ? nullptr : it->second.get();
}

void TSeriesOptionsList::SetItem(int32_t index, std::unique_ptr<TChartSeriesOptions> options) {
  if (!options) {
    FItems.erase(index);
    return;
  }
  FItems[index] = std::move(options);
}

void TLegendOptionsList::Add(int32_t index, std::unique_ptr<TLegendEntryOptions> entry) {
  if (!entry) return;
  FItems[index] = std::move(entry);
}

TLegendEntryOptions* TLegendOptionsList::Item(int32_t index) const {
  auto it = FItems.find(index);
  return it == FItems.end() ? nullptr : it->second.get();
}

TChartSeries::TChartSeries(const UString& titleDefinition, const UString& dataDefinition,
                           const UString& categoriesDefinition, const TCellValue& titleValue,
                           std::vector<TCellValue> dataValues, std::vector<TCellValue> categoriesValues,
                           std::vector<UString> dataFormats, std::vector<UString> categoriesFormats,
                           int32_t chartOptionsIndex, int32_t seriesIndex, int32_t seriesNumber)
    : FTitleDefinition(titleDefinition), FDataDefinition(dataDefinition),
      FCategoriesDefinition(categoriesDefinition), FTitleValue(titleValue), FDataValues(std::move(dataValues)),
      FCategoriesValues(std::move(categoriesValues)), FDataFormats(std::move(dataFormats)),
      FCategoriesFormats(std::move(categoriesFormats)), FChartOptionsIndex(chartOptionsIndex),
      FSeriesIndex(seriesIndex), FSeriesNumber(seriesNumber) {}

void TChartSeries::Set_LegendOptions(std::unique_ptr<TLegendOptionsList> value) {
  FLegendOptions = value ? std::move(value) : std::make_unique<TLegendOptionsList>();
}

IChartSeries TChartSeries_Create() { return std::make_shared<TChartSeries>(); }

IChartSeries TChartSeries_Create(const UString& titleDefinition, const UString& dataDefinition,
                                 const UString& categoriesDefinition, const TCellValue& titleValue,
                                 std::vector<TCellValue> dataValues, std::vector<TCellValue> categoriesValues,
                                 std::vector<UString> dataFormats, std::vector<UString> categoriesFormats,
                                 int32_t chartOptionsIndex, int32_t seriesIndex, int32_t seriesNumber) {
  return std::make_shared<TChartSeries>(titleDefinition, dataDefinition, categoriesDefinition, titleValue,
                                        std::move(dataValues), std::move(categoriesValues), std::move(dataFormats),
                                        std::move(categoriesFormats), chartOptionsIndex, seriesIndex, seriesNumber);
}

IChartBubbleSeries TChartBubbleSeries_Create() { return std::make_shared<TChartBubbleSeries>(); }

}  // namespace dedodiv
