// The virtual-mode events of the workbook object: each raises the
// application's handler when one is set. Open raises the end-of-reading
// event when it has read a workbook; the other two belong to a reader that
// hands cells over instead of keeping them.

#include "spreadsheet/api/excel_file.h"

namespace dedodiv {

void DAziZada::OnVirtualCellRead(TExcelFile& xls, TVirtualCellReadEventArgs& e) {
  if (VirtualCellRead) VirtualCellRead(xls, e);
}

void DAziZada::OnVirtualCellStartReading(TExcelFile& xls, TVirtualCellStartReadingEventArgs& e) {
  if (VirtualCellStartReading) VirtualCellStartReading(xls, e);
}

void DAziZada::OnVirtualCellEndReading(TExcelFile& xls, TVirtualCellEndReadingEventArgs& e) {
  if (VirtualCellEndReading) VirtualCellEndReading(xls, e);
}

}  // namespace dedodiv
