#pragma once
// A sheet of the workbook: a section with its own global records, column
// runs and cell store. The sheet kinds (worksheet, macro sheet, chart
// sheet, dialog sheet) derive from it and write their sections.
//
// The sheet borrows the workbook globals; it owns its parts. Its cell list
// borrows the sheet's columns and sheet globals, so they are made first and
// freed last.

#include <cstdint>
#include <memory>

#include "spreadsheet/core/core_enums.h"
#include "spreadsheet/model/base_section.h"
#include "spreadsheet/model/cell_list.h"
#include "spreadsheet/model/column_info.h"
#include "spreadsheet/model/sheet_globals.h"

namespace dedodiv {

class TWorkbookGlobals;

class TSheet : public TBaseSection {
 public:
  TSheet(TWorkbookGlobals* globals, bool isMacro);
  ~TSheet() override;

  TWorkbookGlobals* FWorkbookGlobals;
  std::unique_ptr<TSheetGlobals> SheetGlobals;
  std::unique_ptr<TColInfoList> Columns;
  std::unique_ptr<TCellList> Cells;

  virtual TSheetType SheetType() const = 0;
  // Whether the sheet is selected in workbook window w; the sheet's windows
  // answer it.
  virtual bool IsSelected(int32_t /*w*/) const { return false; }
};

}  // namespace dedodiv
