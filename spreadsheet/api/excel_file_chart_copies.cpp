// What copying charts between .xls records and chart spaces asks of the
// workbook object.

#include "spreadsheet/api/chart_sheets.h"
#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/xls_chart.h"
#include "spreadsheet/chart/xlsx_chart_space.h"

namespace dedodiv {

TWorkbook& DAziZada::ChartWorkbook() const { return Workbook(); }

TDrawingWorkbook& DAziZada::ChartDrawings() { return *this; }

int32_t DAziZada::ChartActiveSheet() const { return Get_ActiveSheet(); }

void DAziZada::SetChartActiveSheet(int32_t sheet) { Set_ActiveSheet(sheet); }

int32_t DAziZada::ChartActiveWindow() const { return Get_ActiveWindow(); }

std::shared_ptr<IExcelChart> DAziZada::ChartObjectOf(TZozChart& chart, TCellList* cells) {
  return CreateChartContainer(this, &chart, cells, false);
}

TPlotEmptyCells DAziZada::StatedPlotEmptyCells(IExcelChart& chart) {
  const auto* records = dynamic_cast<const TXlsChart*>(&chart);
  return records ? records->StatedPlotEmptyCells() : chart.Get_PlotEmptyCells();
}

std::unique_ptr<TXlsxChartSpace> DAziZada::NewChartSpace(TChartType chartType, int32_t axisIndex,
                                                         const TChartStyle& style) {
  return CreateChartSpace(*this, chartType, axisIndex, style, false);
}

TZozFont DAziZada::ChartDefaultFont() const { return GetDefaultFont(); }

std::vector<bool> DAziZada::ChartUsedPaletteColors() const { return GetUsedPaletteColors(); }

int32_t DAziZada::ChartNearestColorIndex(TUIColor color, std::vector<bool>& usedColors) {
  return NearestColorIndex(color, usedColors);
}

int32_t DAziZada::ChartAddFont(const TZozFont& font) { return AddFont(font); }

}  // namespace dedodiv
