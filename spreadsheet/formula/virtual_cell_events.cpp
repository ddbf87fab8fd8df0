#include "spreadsheet/formula/virtual_cell_events.h"

#include <utility>

#include "spreadsheet/values/workbook_sheets.h"

namespace dedodiv {

TVirtualCellValue TVirtualCellValue::Create(int32_t sheet, int32_t row, int32_t col, const TCellValue& value,
                                            int32_t xf) {
  TVirtualCellValue v;
  v.FSheet = sheet;
  v.FRow = row;
  v.FCol = col;
  v.FValue = value;
  v.FXF = xf;
  return v;
}

TVirtualCellStartReadingEventArgs::TVirtualCellStartReadingEventArgs(const IWorkbookSheets& xls) {
  const int32_t count = xls.Get_SheetCount();
  for (int32_t i = 1; i <= count; ++i) FSheetNames.push_back(xls.GetSheetName(i));
  if (!FSheetNames.empty()) FNextSheet = FSheetNames.front();
}

TVirtualCellReadEventArgs::TVirtualCellReadEventArgs(const TVirtualCellValue& cell, const UString& nextSheet,
                                                     std::shared_ptr<std::vector<UString>> sheetNames)
    : FCell(cell), FNextSheet(nextSheet), FSheetNames(std::move(sheetNames)) {
  if (!FSheetNames) FSheetNames = std::make_shared<std::vector<UString>>();
}

void TVirtualCellReadEventArgs::Set_NextSheet(const UString& value) {
  FNextSheet = value;
  FChangedSheet = true;
}

void TVirtualCellReadEventArgs::SetSheetNames(std::shared_ptr<std::vector<UString>> names) {
  FSheetNames = names ? std::move(names) : std::make_shared<std::vector<UString>>();
}

void TVirtualCellReadEventArgs::SetData(int32_t sheet, int32_t row, int32_t col, const TCellValue& value,
                                        int32_t xf, int32_t sheetIndex) {
  const int32_t previousSheet = FCell.Sheet();
  FCell = TVirtualCellValue::Create(sheet, row, col, value, xf);
  FChangedSheet = false;
  if (sheetIndex + 1 != previousSheet) SetNextSheetFromIndex(sheetIndex);
}

void TVirtualCellReadEventArgs::SetNextSheetFromIndex(int32_t index) {
  FNextSheet = index >= 0 && size_t(index) < FSheetNames->size() ? (*FSheetNames)[size_t(index)] : UString();
}

}  // namespace dedodiv
