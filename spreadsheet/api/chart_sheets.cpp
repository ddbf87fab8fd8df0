// Chart sheets made through the workbook.

#include "spreadsheet/api/chart_sheets.h"

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/chart/xlsx_chart_plot_area.h"
#include "spreadsheet/chart/xlsx_chart_space.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/model/chart_sheet.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/objects/kept_drawings.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/apivalues/object_properties.h"

namespace dedodiv {

std::unique_ptr<TXlsxChartSpace> CreateChartSpace(const DAziZada& workbook, TChartType chartType, int32_t axisIndex,
                                                  const TChartStyle& aChartStyle, bool roundedCorners) {
  auto space = std::make_unique<TXlsxChartSpace>();
  space->ExtensionType = TExtensionType::Chart;
  space->Date1904 = workbook.Get_OptionsDates1904();
  space->Style = aChartStyle.IsExtended() ? aChartStyle.Id() + 100 : aChartStyle.Id();
  space->RoundedCorners = roundedCorners;
  space->Chart = std::make_unique<TXlsxChartChartRecord>();
  space->Chart->PlotArea = std::make_unique<TXlsxChartPlotArea>();
  // Refuses kinds it cannot make before the chart exists.
  space->Chart->PlotArea->AddEmptyChart(chartType, axisIndex);
  return space;
}

std::unique_ptr<TZozChart> CreateChart(const DAziZada& workbook, TChartType chartType, const TChartStyle& aChartStyle,
                                       bool roundedCorners, bool embedded) {
  std::unique_ptr<TXlsxChartSpace> space = CreateChartSpace(workbook, chartType, 0, aChartStyle, roundedCorners);
  TWorkbookGlobals* globals = &workbook.Workbook().Globals();
  auto definition = std::make_unique<TChartDef>(globals);
  definition->XlsxChart = std::move(space);
  auto chart = std::make_unique<TZozChart>(globals, embedded, std::move(definition));
  chart->Chart->XlsxChart->ZozChart = chart.get();
  return chart;
}

std::unique_ptr<TZozChart> CreateChartSheet(const DAziZada& workbook, TChartType chartType,
                                            const TChartStyle& aChartStyle, bool roundedCorners) {
  return CreateChart(workbook, chartType, aChartStyle, roundedCorners, false);
}

std::shared_ptr<IExcelChart> AddChartSheet(DAziZada& workbook, int32_t insertBefore, TChartType chartType,
                                           const TChartStyle& aChartStyle, bool roundedCorners, bool print,
                                           bool isLocked) {
  workbook.CheckConnected();
  DAziZada::CheckRange(insertBefore, 1, workbook.Get_SheetCount() + 1, TZozParam::SheetDest);
  // A kind of chart that cannot be made is refused before the workbook changes.
  std::unique_ptr<TZozChart> sheet = CreateChartSheet(workbook, chartType, aChartStyle, roundedCorners);
  // The frame the sheet's drawing shows the chart in: the first object of
  // the drawing, printed and locked as asked, over the whole page.
  IObjectProperties frame = TObjectProperties_Create();
  frame->FAnchor = TClientAnchor::Create(TZozAnchorType::DontMoveAndDontResize, 0, 0, 0, 0, 0, 0, 0, 0);
  frame->XlsxId = 1;
  frame->FPrint = print;
  frame->FLock = isLocked;
  sheet->Chart->XlsxChart->FrameProps = std::move(frame);
  workbook.Workbook().InsertSheets(-1, insertBefore - 1, 1, nullptr, std::move(sheet));
  workbook.Set_ActiveSheet(insertBefore);
  return workbook.GetChart(1, UString());
}

void MarkSheetObjectsChanged(const DAziZada* workbook, int32_t sheetIndex) {
  if (!workbook || sheetIndex < 1 || sheetIndex > workbook->Workbook().Sheets().Count()) return;
  TKeptDrawings::MarkObjectsChanged(workbook->Workbook().Sheets().Item(sheetIndex - 1).KeptDrawings.get());
}

}  // namespace dedodiv
