// The check that runs before a sheet takes an insertion: every part that
// would push something past the last row or column refuses it here, so a
// refused insertion leaves the whole sheet as it was. The row lists are
// checked in place; the rectangle lists (small) and the table ranges take
// the insertion on a copy, so the check is exactly what each of them does.

#include <algorithm>

#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/recordbase/sheet_info.h"
#include "spreadsheet/model/excel_table.h"

namespace dedodiv {

namespace {

// The row list's own check of a column shift, and the slot limit of a row insertion.
void CheckRowList(const TBaseRowColList& list, const TXlsCellRange& inserted, int32_t rowCount, int32_t colCount,
                  TSheetInfo* sheetInfo) {
  if (rowCount > 0) {
    int32_t last = list.Count() - 1;
    while (last >= 0 && (!list.RowAt(last) || !list.RowAt(last)->HasData())) --last;
    const int64_t moved = int64_t(last) + int64_t(rowCount) * inserted.RowCount();
    if (last >= inserted.Top && moved > TZozConsts::Max_Rows())
      XlsMessages::ThrowException(TXlsErr::ErrTooManyRows, {moved + 1, int64_t(TZozConsts::Max_Rows()) + 1});
  }
  if (colCount > 0) {
    const int32_t last = std::min(list.Count() - 1, inserted.Bottom);
    for (int32_t row = std::max(inserted.Top, 0); row <= last; ++row)
      if (const TBaseRowColRecordList* r = list.RowAt(row)) r->CheckInsertRangeCols(row, inserted, colCount, sheetInfo);
  }
}

}  // namespace

void TSheet::CheckInsertRange(const TXlsCellRange& sourceRange, int32_t destRow, int32_t destCol, int32_t rowCount,
                              int32_t colCount, TRangeCopyMode copyMode, TZozInsertMode insertMode,
                              TSheetInfo* sheetInfo) const {
  if (rowCount <= 0 && colCount <= 0) return;
  const TXlsCellRange inserted = sourceRange.OffsetForIns(destRow, destCol, insertMode);
  CheckRowList(*Cells, inserted, rowCount, colCount, sheetInfo);
  CheckRowList(*Notes, inserted, rowCount, colCount, sheetInfo);

  static const TSheetInfo empty;
  TMergedCellList merged;
  merged.CopyFrom(*MergedCells, sheetInfo);
  merged.InsertAndCopyRange(sourceRange, destRow, destCol, rowCount, colCount, copyMode, insertMode,
                            sheetInfo ? *sheetInfo : empty);
  TDataValidationList validations;
  validations.CopyFrom(DataValidation.get());
  validations.InsertAndCopyRange(sourceRange, destRow, destCol, rowCount, colCount, copyMode, insertMode);
  THLinkList links;
  links.CopyFrom(HLinks.get());
  links.InsertAndCopyRange(sourceRange, insertMode, destRow, destCol, rowCount, colCount, copyMode, true);
  if (XlsxTables && insertMode != TZozInsertMode::NoneDown && insertMode != TZozInsertMode::NoneRight)
    for (int32_t i = 0; i < XlsxTables->Count(); ++i) {
      TXlsxTable bounds;  // the range alone, without columns
      bounds.SetRef(XlsxTables->Item(i)->GetRange());
      bounds.ArrangeInsertRange(inserted, rowCount, colCount, nullptr, nullptr);
    }
}

}  // namespace dedodiv
