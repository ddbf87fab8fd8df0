// The Pocket Excel form of the globals and the worksheets, written into a
// Pocket Excel stream, and a workbook read from a Pocket Excel file brought
// into this one.
//
// Only worksheets have a Pocket Excel form; every record writes its own
// compact form, the parts here give the order.

#include <utility>

#include "spreadsheet/core/messages.h"
#include "spreadsheet/formats/font_record.h"
#include "spreadsheet/formats/format_record.h"
#include "spreadsheet/formats/xf_record_list.h"
#include "spreadsheet/model/sheet_entries.h"
#include "spreadsheet/model/sheet_kinds.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/records/data_stream.h"
#include "spreadsheet/records/name_list.h"
#include "spreadsheet/records/name_records.h"
#include "spreadsheet/records/save_data.h"

namespace dedodiv {

void TWorkbookGlobals::SaveToPxl(TPxlStream& pxlStream, TPxlSaveData& saveData) {
  if (!sBOF || !sEOF) XlsMessages::ThrowException(TXlsErr::ErrSectionNotLoaded);
  sBOF->SaveToPxl(pxlStream, 0, saveData);
  for (const auto& window : Window1)
    if (window) window->SaveToPxl(pxlStream, 0, saveData);
  Fonts->SaveToPxl(pxlStream, 0, saveData);
  Formats->SaveToPxl(pxlStream, 0, saveData);
  CellXF->SaveToPxl(pxlStream, 0, saveData);
  BoundSheets->SaveToPxl(pxlStream, saveData);
  for (int32_t i = 0; i < Names->Count(); ++i) Names->Item(i).SaveToPxl(pxlStream, Names.get(), this);
  sEOF->SaveToPxl(pxlStream, 0, saveData);
}

void TWorkSheet::SaveToPxl(TPxlStream& pxlStream, TPxlSaveData& saveData) {
  if (!sBOF || !sEOF) XlsMessages::ThrowException(TXlsErr::ErrSectionNotLoaded);
  sBOF->SaveToPxl(pxlStream, 0, saveData);
  SheetGlobals->SaveToPxl(pxlStream, saveData);
  Columns->SaveToPxl(pxlStream, saveData);
  Cells->SaveToPxl(pxlStream, saveData);
  if (!Windows->Window.empty() && Windows->Window[0]) {
    const TWindow& first = *Windows->Window[0];
    first.SaveToPxl(pxlStream, saveData);
    first.Selection->SaveToPxl(pxlStream);
  }
  sEOF->SaveToPxl(pxlStream, 0, saveData);
}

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
