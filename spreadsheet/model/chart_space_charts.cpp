// An embedded chart over a chart space, for the sheet drawing's described
// objects: the chart takes the chart space over and is its chart.

#include "spreadsheet/model/chart_space_charts.h"

#include <memory>

#include "spreadsheet/chart/xlsx_chart_space.h"
#include "spreadsheet/model/chart_sheet.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/objects/chart_space_maker.h"

namespace dedodiv {

namespace {

std::unique_ptr<IChartSubstream> ChartOfChartSpace(const IRecordSheet* recordSheet,
                                                   std::unique_ptr<TXlsxObjectExtension>& extension) {
  const TSheet* sheet = TSheet::Of(recordSheet);
  if (!dynamic_cast<TXlsxChartSpace*>(extension.get())) return nullptr;
  std::unique_ptr<TXlsxChartSpace> chartSpace(static_cast<TXlsxChartSpace*>(extension.release()));
  if (!sheet || !sheet->FWorkbookGlobals) return nullptr;
  TWorkbookGlobals* globals = sheet->FWorkbookGlobals;
  auto definition = std::make_unique<TChartDef>(globals);
  definition->XlsxChart = std::move(chartSpace);
  auto chart = std::make_unique<TZozChart>(globals, true, std::move(definition));
  chart->Chart->XlsxChart->ZozChart = chart.get();
  return chart;
}

}  // namespace

void RegisterChartSpaceMaker() { SetChartSpaceMaker(&ChartOfChartSpace); }

}  // namespace dedodiv
