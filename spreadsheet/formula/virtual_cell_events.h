#pragma once
// What the workbook hands the application in virtual mode, where the cells
// read from a file are not kept: one record when reading starts (the sheet
// names and the sheet to read first), one per cell (the cell, and the sheet
// the application wants next) and one when reading ends; the application's
// handlers of them are the workbook object's (api/excel_file.h). A reader
// makes one record of each kind per reading and reuses the cell record for
// every cell; after each event it reads NextSheet and ChangedSheet back,
// since the application's handler may change them.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "spreadsheet/values/cell_value.h"

namespace dedodiv {

class IWorkbookSheets;
using UString = std::u16string;

// One cell as the reader numbers it.
class TVirtualCellValue {
 public:
  TVirtualCellValue() = default;
  static TVirtualCellValue Create(int32_t sheet, int32_t row, int32_t col, const TCellValue& value, int32_t xf);
  int32_t Sheet() const { return FSheet; }
  int32_t Row() const { return FRow; }
  int32_t Col() const { return FCol; }
  const TCellValue& Value() const { return FValue; }
  int32_t XF() const { return FXF; }

 private:
  int32_t FSheet = 0;
  int32_t FRow = 0;
  int32_t FCol = 0;
  TCellValue FValue;
  int32_t FXF = 0;
};

class TVirtualCellStartReadingEventArgs {
 public:
  // The names of every sheet of the workbook, in order; the first one is
  // the sheet to read first (empty without sheets).
  explicit TVirtualCellStartReadingEventArgs(const IWorkbookSheets& xls);
  const std::vector<UString>& SheetNames() const { return FSheetNames; }
  const UString& NextSheet() const { return FNextSheet; }
  void Set_NextSheet(const UString& value) { FNextSheet = value; }

 private:
  std::vector<UString> FSheetNames;
  UString FNextSheet;
};

class TVirtualCellReadEventArgs {
 public:
  TVirtualCellReadEventArgs() : FSheetNames(std::make_shared<std::vector<UString>>()) {}
  // The names are shared with the caller, not copied.
  TVirtualCellReadEventArgs(const TVirtualCellValue& cell, const UString& nextSheet,
                            std::shared_ptr<std::vector<UString>> sheetNames);
  const TVirtualCellValue& Cell() const { return FCell; }
  const UString& NextSheet() const { return FNextSheet; }
  // Set by the application to ask for another sheet (empty: stop reading);
  // marks the sheet as changed.
  void Set_NextSheet(const UString& value);
  bool ChangedSheet() const { return FChangedSheet; }
  const std::vector<UString>& SheetNames() const { return *FSheetNames; }
  void SetSheetNames(std::shared_ptr<std::vector<UString>> names);
  // Stores the cell and clears ChangedSheet; when the cell's sheet (0-based
  // sheetIndex) is another than the previous cell's, NextSheet becomes that
  // sheet's name (empty past the list).
  void SetData(int32_t sheet, int32_t row, int32_t col, const TCellValue& value, int32_t xf, int32_t sheetIndex);
  void SetNextSheetFromIndex(int32_t index);

 private:
  TVirtualCellValue FCell;
  UString FNextSheet;
  std::shared_ptr<std::vector<UString>> FSheetNames;
  bool FChangedSheet = false;
};

// No data: reading has ended.
class TVirtualCellEndReadingEventArgs {};

}  // namespace dedodiv
