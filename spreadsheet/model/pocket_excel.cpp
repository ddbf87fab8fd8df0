// A workbook read from a Pocket Excel file brought into this one: the
// globals' fonts, formats, cell XFs and names, and each worksheet's default
// row height, columns, cells and first window. The Pocket Excel writer is
// TXlsRecordWriter::SavePxl (xls/record_writer.h).

#include <utility>

#include "spreadsheet/core/messages.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/workbook_globals.h"

namespace dedodiv {

void TSheet::MergeFromPxlSheet(TSheet& source) {
  SheetGlobals->MergeFromPxl(*source.SheetGlobals);
  Columns->Clear();
  Columns->CopyFrom(*source.Columns);
  Cells->MergeFromPxlCells(*source.Cells);
  Windows->EnsureWindow(SheetType() == TSheetType::Chart);
  if (source.Windows->Window.empty() || !source.Windows->Window[0] || !Windows->Window[0]) return;
  TWindow& mine = *Windows->Window[0];
  TWindow& theirs = *source.Windows->Window[0];
  mine.MergeFromPxl(theirs);
  std::swap(mine.Selection, theirs.Selection);
}

void TWorkbook::MergeFromPxlWorkbook(TWorkbook& source) {
  // The sheet entries come with the globals: the sheets must pair up.
  if (source.FSheets->Count() != FSheets->Count()) XlsMessages::ThrowException(TXlsErr::ErrInternal);
  FGlobals->MergeFromPxlGlobals(*source.FGlobals);
  // The name lists changed hands.
  FGlobals->Names->SetWorkbook(this);
  source.FGlobals->Names->SetWorkbook(&source);
  for (int32_t i = 0; i < FSheets->Count(); ++i) FSheets->Item(i).MergeFromPxlSheet(source.FSheets->Item(i));
}

}  // namespace dedodiv
