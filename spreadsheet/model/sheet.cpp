// The parts every sheet kind shares.

#include "spreadsheet/model/sheet.h"

namespace dedodiv {

TSheet::TSheet(TWorkbookGlobals* globals, bool isMacro)
    : FWorkbookGlobals(globals),
      SheetGlobals(std::make_unique<TSheetGlobals>()),
      Columns(std::make_unique<TColInfoList>(globals, false)),
      Cells(std::make_unique<TCellList>(globals, Columns.get(), SheetGlobals.get(), isMacro)) {}

TSheet::~TSheet() {
  // The cells borrow the columns and the sheet globals.
  Cells.reset();
  Columns.reset();
  SheetGlobals.reset();
}

}  // namespace dedodiv
