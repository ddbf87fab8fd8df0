#pragma once
// The chart changes the chart API tests make on
// tests/fixtures/xls_chart_api_libreoffice.xls, shared with the xlsx_resave
// tool (--chart-edits) through which the fixture script has the peers read
// them: the first chart gets a series over column E and loses its first
// series and its legend; the second chart's series is redefined over
// column C; the pie chart (the third) loses its legend.

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/chart/chart_series.h"
#include "spreadsheet/chart/excel_chart_interface.h"

namespace dedodiv::chart_edits {

inline IChartSeries SeriesOver(const char16_t* column) {
  const UString c(column);
  IChartSeries series = TChartSeries_Create();
  series->Set_TitleDefinition(u"=Data!$" + c + u"$1");
  series->Set_DataDefinition(u"=Data!$" + c + u"$2:$" + c + u"$8");
  series->Set_CategoriesDefinition(u"=Data!$A$2:$A$8");
  return series;
}

inline void Apply(DAziZada& xls) {
  xls.Set_ActiveSheet(1);
  std::shared_ptr<IExcelChart> first = xls.GetChart(1, UString());
  first->AddSeries(SeriesOver(u"E"));
  first->DeleteSeries(1);
  first->RemoveChartLegend();
  xls.GetChart(2, UString())->SetSeries(1, SeriesOver(u"C"));
  xls.GetChart(3, UString())->RemoveChartLegend();
}

}  // namespace dedodiv::chart_edits
