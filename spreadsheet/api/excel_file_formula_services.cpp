// Formula services of the workbook object for host programs: formulas
// turned into their values, names that point into other workbooks removed,
// and statistics over ranges of the active sheet.

#include <vector>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/model/cell_list.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook.h"

namespace dedodiv {

void DAziZada::ConvertFormulasToValues(bool onlyExternal, bool precalc) {
  CheckConnected();
  if (precalc) Recalc(false);
  FWorkbook->ConvertFormulasToValues(FActiveSheet - 1, onlyExternal);
}

void DAziZada::ConvertExternalNamesToRefErrors(bool precalc) {
  CheckConnected();
  if (precalc) Recalc(false);
  FWorkbook->ConvertExternalNamesToRefErrors();
}

void DAziZada::GetRangeStatistics(std::span<const TXlsCellRange> ranges, double& minimum, double& maximum,
                                  int64_t& count, double& sum) const {
  CheckConnected();
  // The cell list takes the ranges 1-based.
  ActiveSheetObject().Cells->GetRangeStatistics(std::vector<TXlsCellRange>(ranges.begin(), ranges.end()), minimum,
                                                maximum, count, sum);
}

void DAziZada::GetListOfValues(std::span<const TXlsCellRange> ranges, std::vector<double>* values,
                               std::vector<TCellRowAndCol>* repeated, double& sum) const {
  CheckConnected();
  // The cell list takes the ranges 1-based.
  ActiveSheetObject().Cells->GetListOfValues(std::vector<TXlsCellRange>(ranges.begin(), ranges.end()), values,
                                             repeated, sum);
}

}  // namespace dedodiv
