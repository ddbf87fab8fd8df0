// The cell store's part in inserting, deleting and moving blocks of cells:
// the row list moves the cells; here the formulas of the sheet follow, the
// column formats go along with whole columns and the rows that end up
// holding cells get their ROW records. Also the copy of single cells and
// their formats between sheets and workbooks.
//
// Formulas are reached by walking the rows: a cell record that implements
// IArrangeInsertRange (the FORMULA record does) adjusts its own references
// and position, so the cell store never reads token lists.

#include <algorithm>

#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/drawingrole/drawing_workbook.h"
#include "spreadsheet/formula/formula_copy_arrange.h"
#include "spreadsheet/model/cell_list.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/column_info.h"
#include "spreadsheet/formats/border_fill_lists.h"
#include "spreadsheet/formats/font_record.h"
#include "spreadsheet/formats/format_record.h"
#include "spreadsheet/formats/style_record.h"
#include "spreadsheet/formats/xf_record.h"
#include "spreadsheet/formats/xf_record_list.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/recordbase/sheet_info.h"
#include "spreadsheet/records/sst.h"

namespace dedodiv {

namespace {

bool SpansAllRows(const TXlsCellRange& range) { return range.Top <= 0 && range.Bottom >= TZozConsts::Max_Rows(); }

template <class F>
void ForEachFormula(const TCellList& cells, F action) {
  for (int32_t row = 0; row < cells.Count(); ++row) {
    const TCellAndRowRecordList* r = cells.CellsAt(row);
    if (!r) continue;
    for (int32_t i = 0; i < r->Count(); ++i) {
      TCellRecord* record = r->Item(i).Get_AsCell();
      if (!record || !record->IsFormula()) continue;
      if (auto* formula = dynamic_cast<IArrangeInsertRange*>(record)) action(*formula);
    }
  }
}

}  // namespace

void TCellList::InsertAndCopyRange(const TXlsCellRange& sourceRange, TZozInsertMode insertMode, int32_t destRow,
                                   int32_t destCol, int32_t rowCount, int32_t colCount, TRangeCopyMode copyMode,
                                   TSheetInfo* sheetInfo) {
  // Empty slots at the end would count as rows the insertion pushes down.
  RemoveTrailingEmptyRows();
  TBaseRowColList::InsertAndCopyRange(sourceRange, insertMode, destRow, destCol, rowCount, colCount, copyMode,
                                      sheetInfo);
  if (SpansAllRows(sourceRange) && colCount > 0 && copyMode != TRangeCopyMode::None && FColInfoList) {
    TXlsCellRange source = sourceRange;
    // The insertion moved source columns at or right of the insertion point.
    if (source.Left >= destCol) {
      source.Left += colCount * sourceRange.ColCount();
      source.Right += colCount * sourceRange.ColCount();
    }
    FColInfoList->CopyCols(source, destCol, colCount, sheetInfo);
  }
  FixRows(destRow);
}

void TCellList::DeleteRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount, TSheetInfo* sheetInfo) {
  TBaseRowColList::DeleteRange(range, rowCount, colCount, sheetInfo);
  if (rowCount > 0) FixRows(range.Top);
}

void TCellList::MoveRange(const TXlsCellRange& range, int32_t newRow, int32_t newCol, TSheetInfo* sheetInfo,
                          bool arrangeReferences) {
  TBaseRowColList::MoveRange(range, newRow, newCol, sheetInfo, arrangeReferences);
  FixRows(newRow);
}

void TCellList::ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount,
                                   TSheetInfo* sheetInfo) {
  if (rowCount != 0)
    ForEachFormula(*this, [&](IArrangeInsertRange& f) { f.ArrangeInsertRange(range, rowCount, 0, sheetInfo); });
  if (colCount != 0) {
    TBaseRowColList::ArrangeInsertRange(range, rowCount, colCount, sheetInfo);
    ForEachFormula(*this, [&](IArrangeInsertRange& f) { f.ArrangeInsertRange(range, 0, colCount, sheetInfo); });
    if (SpansAllRows(range) && FColInfoList) FColInfoList->ArrangeInsertCols(range, colCount, sheetInfo);
  }
}

void TCellList::ArrangeMoveRange(const TXlsCellRange& range, int32_t newRow, int32_t newCol, TSheetInfo* sheetInfo) {
  ForEachFormula(*this, [&](IArrangeInsertRange& f) { f.ArrangeMoveRange(range, newRow, newCol, sheetInfo); });
  if (SpansAllRows(range) && FColInfoList) FColInfoList->ArrangeMoveCols(range, newCol, sheetInfo);
}

void TCellList::BreakPages(int32_t row, int32_t rowCount) {
  TCellAndRowRecordList* above = CellsAt(row - 1);
  if (!above || !above->RowRecord || above->RowRecord->KeepTogether <= 0) return;
  int32_t level = above->RowRecord->KeepTogether;
  for (int32_t r = row; r < row + rowCount && level > 0; ++r) {
    const TCellAndRowRecordList* removed = CellsAt(r);
    level = removed && removed->RowRecord ? std::min(level, removed->RowRecord->KeepTogether) : 0;
  }
  above->RowRecord->KeepTogether = level;
}

// --- Copying single cells ---

int32_t TCellList::FixCopyFormat(const TWorkbookGlobals* sourceGlobals, TWorkbookGlobals* destGlobals, int32_t xf) {
  if (!sourceGlobals || !destGlobals || sourceGlobals == destGlobals) return xf;
  const TWorkbookGlobals& s = *sourceGlobals;
  auto formatOf = [&s](const TXFRecordList& list, int32_t index) {
    if (index < 0 || index >= list.Count()) index = 0;
    TZozFormat format = list[index]->ZozFormat(*s.Styles, *s.Fonts, *s.Formats, *s.Borders, *s.Patterns);
    return format;
  };
  if (s.CellXF->Count() == 0) return 0;
  TZozFormat format = formatOf(*s.CellXF, xf);
  format.FixColors(s.Workbook, destGlobals->Workbook);
  // A named style the destination lacks comes along.
  if (!format.ParentStyle.empty() && destGlobals->Styles->GetStyle(format.ParentStyle) < 0) {
    const int32_t style = s.Styles->GetStyle(format.ParentStyle);
    if (style >= 0 && style < s.StyleXF->Count()) {
      TZozFormat styleFormat = formatOf(*s.StyleXF, style);
      styleFormat.FixColors(s.Workbook, destGlobals->Workbook);
      // The style's format and its name both: a format alone names no style.
      destGlobals->Styles->SetStyle(format.ParentStyle, destGlobals->AddStyleFormat(styleFormat, format.ParentStyle));
    }
  }
  auto record = std::make_unique<TXFRecord>(format, false, *destGlobals, false);
  int32_t index;
  if (destGlobals->CellXF->FindFormat(*record, index)) return index;
  return destGlobals->CellXF->Add(std::move(record));
}

void TCellList::CopyFmt(const TCellList& source, int32_t srcRow, int32_t srcCol, int32_t destRow, int32_t destCol) {
  const TCell from = source.GetCell(srcRow, srcCol);
  int32_t xf = from.Get_HasValue() ? from.Get_XF() : 0;
  xf = FixCopyFormat(source.FGlobals, FGlobals, xf);
  TCellAndRowRecordList* r = CellsAt(destRow);
  int32_t index;
  if (r && r->Find(destCol, index)) {
    if (r->Item(index).Get_XF() != xf) r->SetXF(index, xf);
    return;
  }
  if (!from.Get_HasValue() || xf == 0) return;
  AddRow(destRow);
  Cells(destRow).Add(TCell::CreateBlank(destCol, xf));
}

void TCellList::CopyCell(int32_t sourceSheetIndex, int32_t destSheetIndex, const TCellList& source, int32_t srcRow,
                         int32_t srcCol, int32_t destRow, int32_t destCol, TRangeCopyMode copyMode,
                         TSheet* sourceSheet, TSheet* destSheet) {
  if (copyMode == TRangeCopyMode::None) return;
  if (copyMode == TRangeCopyMode::Formats) {
    CopyFmt(source, srcRow, srcCol, destRow, destCol);
    return;
  }
  const TCell from = source.GetCell(srcRow, srcCol);
  const bool onlyFormulas =
      copyMode == TRangeCopyMode::OnlyFormulas || copyMode == TRangeCopyMode::OnlyFormulasAndNoObjects;
  if (onlyFormulas && !(from.Get_AsCell() && from.Get_AsCell()->IsFormula())) return;
  if (!from.Get_HasValue()) {
    ClearCell(destRow, destCol);
    return;
  }
  TSheetInfo info(destSheetIndex, sourceSheetIndex, destSheetIndex, source.FGlobals, FGlobals, sourceSheet,
                  destSheet, false);
  const int32_t xf = FixCopyFormat(source.FGlobals, FGlobals, from.Get_XF());
  ClearCell(destRow, destCol);
  TCell copy;
  if (from.Get_AsLabel()) {
    if (!FGlobals || !FGlobals->SST) XlsMessages::ThrowException(TXlsErr::ErrInternal);
    copy = TCell::Create(destCol, xf,
                         TSST::CreateEntryFromOtherString(*FGlobals->SST, Get_Workbook(), from.GetValue(&source)));
  } else {
    copy = from.Clone(&info);
  }
  // The copy owns its record until the row takes it: a formula whose
  // references cannot be moved (a pasted workbook's broken external
  // references) raises here, and the record goes with it.
  try {
    if (!from.Get_AsLabel()) copy = copy.ChangeCol(destCol).ChangeXF(xf);
    if (copy.Get_IsBlank() && xf == 0) return;  // the shared blank is never freed
    const TXlsCellRange one = TXlsCellRange::Create(srcRow, srcCol, srcRow, srcCol);
    ArrangeCopyCell(copy, one, destRow, destRow - srcRow, destCol - srcCol, &info);
    AddRow(destRow);
  } catch (...) {
    copy.FreeRec();
    throw;
  }
  Cells(destRow).Add(copy);
}

}  // namespace dedodiv
