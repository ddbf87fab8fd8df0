// Row and column autofit over the cell store.

#include "spreadsheet/model/autofit.h"

#include <algorithm>
#include <cmath>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/model/cell_list.h"
#include "spreadsheet/model/column_info.h"
#include "spreadsheet/model/row_col_props.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/records/row_records.h"

namespace dedodiv {

namespace {

constexpr int32_t MaxColWidth = 0xFFFF;

TRowRecord* RowRecordAt(const TSheet& sheet, int32_t row) {
  TCellAndRowRecordList* r = sheet.Cells->CellsAt(row);
  return r ? r->RowRecord.get() : nullptr;
}

TRowRecord& EnsureRow(TSheet& sheet, int32_t row) {
  if (!RowRecordAt(sheet, row)) sheet.Cells->AddRow(row);
  return *RowRecordAt(sheet, row);
}

// Applies a size's local settings, its multiplier and its limits.
int32_t AdjustedSize(int32_t size, int32_t current, TAutofitLimits limits, int32_t largest) {
  if (limits.MinSize < 0) limits.MinSize = current;
  if (limits.MaxSize < 0) limits.MaxSize = current;
  double value = size;
  if (limits.Adjustment != 1 && limits.Adjustment >= 0) value = std::round(value * limits.Adjustment);
  value += limits.AdjustmentFixed;
  if (limits.MaxSize > 0 && value > limits.MaxSize) value = limits.MaxSize;
  if (value < limits.MinSize) value = limits.MinSize;
  if (value > largest) value = largest;
  return int32_t(value);
}

void ReadLocalAdjustmentInRow(const TRowRecord& row, TAutofitLimits& limits) {
  if (row.AutofitAdjustment > 0) limits.Adjustment = row.AutofitAdjustment;
  if (row.AutofitAdjustmentFixed != 0) limits.AdjustmentFixed = row.AutofitAdjustmentFixed;
  if (row.MinHeight != 0) limits.MinSize = row.MinHeight;
  if (row.MaxHeight != 0) limits.MaxSize = row.MaxHeight;
}

void ReadLocalAdjustmentInCol(const TSheet& sheet, int32_t col, TAutofitLimits& limits) {
  double adjustment = 0;
  int32_t fixed = 0, minWidth = 0, maxWidth = 0;
  sheet.Columns->GetAutofitInfo(col, adjustment, fixed, minWidth, maxWidth);
  if (adjustment > 0) limits.Adjustment = adjustment;
  if (fixed != 0) limits.AdjustmentFixed = fixed;
  if (minWidth != 0) limits.MinSize = minWidth;
  if (maxWidth != 0) limits.MaxSize = maxWidth;
}

bool RowIsMarked(const TRowRecord& row) { return row.GetBoolFlag(TRowRecordBoolFlags::MarkForAutofitMask); }
bool RowHasMerged(const TRowRecord& row) { return row.GetBoolFlag(TRowRecordBoolFlags::HasMergedCellMask); }

void RefitOneRow(TSheet& sheet, int32_t firstRow, int32_t row, int32_t amount, bool useLocal, bool keepAutomatic,
                 const TAutofitLimits& limits) {
  EnsureRow(sheet, firstRow);
  TRowRecord& target = EnsureRow(sheet, row);
  const TRowRecord& source = *RowRecordAt(sheet, firstRow);
  const int32_t height = std::max(0, sheet.RowColProps().GetRowHeight(row, false) + amount);
  ResizeRow(source, target, height, useLocal, keepAutomatic, limits);
}

void RefitOneCol(TSheet& sheet, int32_t firstCol, int32_t col, int32_t amount, bool useLocal,
                 const TAutofitLimits& limits) {
  const int32_t width = std::max(0, sheet.RowColProps().GetColWidth(col, false) + amount);
  ResizeCol(sheet, firstCol, col, width, useLocal, limits);
}

}  // namespace

const TMultipleCellAutofit& TMultipleCellAutofitList::operator[](int32_t index) const {
  if (index < 0 || index >= Count()) throw EArgumentOutOfRangeException(u"Index out of bounds");
  return FList[size_t(index)];
}

void MarkRowForAutofit(TSheet& sheet, int32_t row, bool mark, const TAutofitLimits& limits, bool forMergedCell) {
  TRowRecord* record = RowRecordAt(sheet, row);
  if (!record) return;
  record->SetBoolFlag(forMergedCell ? TRowRecordBoolFlags::HasMergedCellMask : TRowRecordBoolFlags::MarkForAutofitMask,
                      mark);
  record->AutofitAdjustment = limits.Adjustment;
  record->AutofitAdjustmentFixed = limits.AdjustmentFixed;
  record->MinHeight = limits.MinSize;
  record->MaxHeight = limits.MaxSize;
}

bool IsRowMarkedForAutofit(const TSheet& sheet, int32_t row) {
  const TRowRecord* record = RowRecordAt(sheet, row);
  return record && RowIsMarked(*record);
}

void ResizeRow(const TRowRecord& source, TRowRecord& target, int32_t height, bool useLocal, bool keepAutomatic,
               TAutofitLimits limits) {
  if (useLocal) ReadLocalAdjustmentInRow(source, limits);
  const int32_t value = AdjustedSize(height, target.Get_Height(), limits, TRowRecord::MaxRowHeight);
  target.Set_Height(value);
  if (!keepAutomatic) target.ManualHeight();
}

void ResizeCol(TSheet& sheet, int32_t sourceCol, int32_t targetCol, int32_t width, bool useLocal,
               TAutofitLimits limits) {
  if (useLocal) ReadLocalAdjustmentInCol(sheet, sourceCol, limits);
  TSheetRowColProps props = sheet.RowColProps();
  const int32_t value = AdjustedSize(width, props.GetColWidth(targetCol, false), limits, MaxColWidth);
  if (value > 0) props.SetColWidth(targetCol, value);
}

int32_t GetCellToGrow(int32_t first, int32_t last, TAutofitMerged autofitMerged) {
  switch (autofitMerged) {
    case TAutofitMerged::OnLastCell: return last;
    case TAutofitMerged::OnLastCellMinusOne: return std::max(first, last - 1);
    case TAutofitMerged::OnLastCellMinusTwo: return std::max(first, last - 2);
    case TAutofitMerged::OnLastCellMinusThree: return std::max(first, last - 3);
    case TAutofitMerged::OnLastCellMinusFour: return std::max(first, last - 4);
    case TAutofitMerged::OnFirstCell: return first;
    case TAutofitMerged::OnSecondCell: return std::min(last, first + 1);
    case TAutofitMerged::OnThirdCell: return std::min(last, first + 2);
    case TAutofitMerged::OnFourthCell: return std::min(last, first + 3);
    case TAutofitMerged::OnFifthCell: return std::min(last, first + 4);
    default: TZozMessages::ThrowException(TZozErr::ErrInternal);
  }
}

void FixCellsWithMergedRows(TSheet& sheet, const TMultipleCellAutofitList& merged, bool useLocal, bool keepAutomatic,
                            const TAutofitLimits& limits, TAutofitMerged autofitMerged) {
  for (int32_t i = 0; i < merged.Count(); ++i) {
    const TMultipleCellAutofit& item = merged[i];
    const int32_t first = item.Cell.Top - 1, last = item.Cell.Bottom - 1;
    TSheetRowColProps props = sheet.RowColProps();
    int64_t sum = 0;
    for (int32_t r = first; r <= last; ++r)
      if (!props.GetRowHidden(r) || props.GetRowOutlineLevel(r) > 0) sum += props.GetRowHeight(r, false);
    if (sum >= item.NeededSize) continue;
    const int32_t missing = int32_t(item.NeededSize - sum);
    if (autofitMerged == TAutofitMerged::Balanced) {
      const int32_t count = last - first + 1;
      const int32_t each = missing / count;
      for (int32_t r = first; r <= last; ++r)
        RefitOneRow(sheet, first, r, r == last ? missing - each * (count - 1) : each, useLocal, keepAutomatic, limits);
    } else {
      RefitOneRow(sheet, first, GetCellToGrow(first, last, autofitMerged), missing, useLocal, keepAutomatic, limits);
    }
  }
}

void FixCellsWithMergedCols(TSheet& sheet, const TMultipleCellAutofitList& merged, bool useLocal,
                            const TAutofitLimits& limits, TAutofitMerged autofitMerged) {
  for (int32_t i = 0; i < merged.Count(); ++i) {
    const TMultipleCellAutofit& item = merged[i];
    const int32_t first = item.Cell.Left - 1, last = item.Cell.Right - 1;
    TSheetRowColProps props = sheet.RowColProps();
    int64_t sum = 0;
    for (int32_t c = first; c <= last; ++c)
      if (!props.GetColHidden(c) || props.GetColOutlineLevel(c) > 0) sum += props.GetColWidth(c, false);
    if (sum >= item.NeededSize) continue;
    const int32_t missing = int32_t(item.NeededSize - sum);
    if (autofitMerged == TAutofitMerged::Balanced) {
      const int32_t count = last - first + 1;
      const int32_t each = missing / count;
      for (int32_t c = first; c <= last; ++c)
        RefitOneCol(sheet, first, c, c == last ? missing - each * (count - 1) : each, useLocal, limits);
    } else {
      RefitOneCol(sheet, first, GetCellToGrow(first, last, autofitMerged), missing, useLocal, limits);
    }
  }
}

void RecalcRowHeights(TSheet& sheet, IAutofitMeasurer& measurer, int32_t firstCol, int32_t lastCol, int32_t firstRow,
                      int32_t lastRow, bool allRows, bool keepAutomatic, bool onlyMarked, const TAutofitLimits& limits,
                      TAutofitMerged autofitMerged) {
  const double rowScale = measurer.RowMultDisplay() * 100 / 72;
  const double colScale = measurer.ColMultDisplay() * 100 / 72;
  TMultipleCellAutofitList merged;
  TMultipleCellAutofitList* multiple = autofitMerged == TAutofitMerged::None ? nullptr : &merged;
  const UString empty;

  // The tallest empty text of a formatted column is every row's floor.
  int32_t floorHeight = 0;
  for (int32_t i = 0; i < sheet.Columns->Count(); ++i) {
    const TColInfo* ci = sheet.Columns->ColumnAtPos(i);
    if (ci == nullptr) continue;
    floorHeight = std::max(floorHeight,
                           measurer.CalcCellHeight(-1, ci->FirstCol, empty, ci->XF, rowScale, colScale, nullptr));
  }

  const int32_t endRow = std::min(lastRow, sheet.Cells->Count() - 1);
  for (int32_t row = std::max(0, firstRow); row <= endRow; ++row) {
    TCellAndRowRecordList* cells = sheet.Cells->CellsAt(row);
    if (!cells || !cells->RowRecord) continue;
    TRowRecord& record = *cells->RowRecord;
    if (!record.IsAutoHeight() && !allRows) continue;
    const bool marked = RowIsMarked(record);
    if (onlyMarked && !marked && !RowHasMerged(record)) continue;
    int32_t height =
        std::max(floorHeight, measurer.CalcCellHeight(row, -1, empty, record.Get_XF(), rowScale, colScale, nullptr));
    for (const TCell& cell : cells->Items()) {
      const int32_t col = cell.Get_Col();
      if (col < firstCol || (lastCol >= 0 && col > lastCol)) continue;
      int32_t xf = cell.Get_XF();
      const TRichString text = measurer.DisplayedText(row, col, xf);
      if (text.Length() == 0) continue;
      height = std::max(height, measurer.CalcCellHeight(row, col, text, xf, rowScale, colScale, multiple));
    }
    if (onlyMarked && !marked) continue;
    ResizeRow(record, record, height, onlyMarked, keepAutomatic, limits);
  }

  if (multiple) FixCellsWithMergedRows(sheet, merged, onlyMarked, keepAutomatic, limits, autofitMerged);
}

void RecalcColWidths(TSheet& sheet, IAutofitMeasurer& measurer, int32_t firstRow, int32_t lastRow, int32_t firstCol,
                     int32_t lastCol, bool ignoreStrings, bool onlyMarked, const TAutofitLimits& limits,
                     TAutofitMerged autofitMerged) {
  const double rowScale = measurer.RowMultDisplay() * 100 / 72;
  const double colScale = measurer.ColMultDisplay() * 100 / 72;
  TMultipleCellAutofitList merged;
  TMultipleCellAutofitList* multiple = autofitMerged == TAutofitMerged::None ? nullptr : &merged;

  const int32_t rowCount = sheet.Cells->Count();
  int32_t top = std::max(1, firstRow + 1);
  int32_t bottom = lastRow + 1;
  if (bottom <= 0 || bottom > rowCount) bottom = rowCount;

  for (int32_t col = std::max(0, firstCol); col <= lastCol; ++col) {
    if (onlyMarked && !sheet.Columns->MarkedOrMerged(col)) continue;
    // AutofitColumn: the widest displayed text, from the bottom up.
    int32_t width = 0;
    for (int32_t row = bottom; row >= top; --row) {
      const TCellAndRowRecordList* cells = sheet.Cells->CellsAt(row - 1);
      if (!cells) continue;
      int32_t index = -1;
      if (!cells->Find(col, index)) continue;
      int32_t xf = cells->Item(index).Get_XF();
      const TRichString text = measurer.DisplayedText(row - 1, col, xf);
      if (text.Length() == 0) continue;
      if (ignoreStrings && measurer.IsTextValue(row - 1, col)) continue;
      width = std::max(width, measurer.CalcCellWidth(row - 1, col, text, xf, rowScale, colScale, multiple));
    }
    if (!onlyMarked || sheet.Columns->ColNeedsAutofit(col)) ResizeCol(sheet, col, col, width, onlyMarked, limits);
  }

  if (multiple) FixCellsWithMergedCols(sheet, merged, onlyMarked, limits, autofitMerged);
}

}  // namespace dedodiv
