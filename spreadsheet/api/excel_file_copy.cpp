// Copying a block of cells, with what lies on it, from a sheet of this or
// another workbook onto the active sheet: cell values and formulas (moved by
// the distance of the copy), row and column sizes and formats, formats
// mapped into this workbook, notes, hyperlinks, the autofilter and merged
// cells; within one sheet validations, conditional formats and tables, and
// with a whole sheet from elsewhere its tables, validations and conditional
// formats. The source
// is read through its own sheet numbers, so neither workbook's active sheet
// changes.

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/objects/sheet_drawing.h"
#include "spreadsheet/condfmt/cond_fmt_store.h"
#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/formats/xf_record_list.h"
#include "spreadsheet/records/formula_records.h"
#include "spreadsheet/model/autofilter_names.h"
#include "spreadsheet/model/cell_list.h"
#include "spreadsheet/model/column_info.h"
#include "spreadsheet/model/hyperlinks.h"
#include "spreadsheet/model/merged_cells.h"
#include "spreadsheet/model/note_links.h"
#include "spreadsheet/model/notes.h"
#include "spreadsheet/apivalues/comment_properties.h"
#include "spreadsheet/model/row_col_props.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/sheet_globals.h"
#include "spreadsheet/model/sheet_blocks.h"
#include "spreadsheet/model/sheet_kinds.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/records/name_list.h"
#include "spreadsheet/recordbase/sheet_info.h"
#include "spreadsheet/model/excel_table.h"

namespace dedodiv {

namespace {

constexpr int32_t kNotMapped = -2;

bool CoversAllRows(const TXlsCellRange& range) {
  return range.Top <= 1 && range.Bottom >= TZozConsts::Max_Rows() + 1;
}

bool CoversAllColumns(const TXlsCellRange& range) {
  return range.Left <= 1 && range.Right >= TZozConsts::Max_Columns() + 1;
}

// The name of a table and the name of its copy.
using TTableRenames = std::vector<std::pair<UString, UString>>;

// Tables lying wholly inside the 0-based block of the sheet get a copy
// moved by the offsets, under a free name; a copy that would share a cell
// with a table, or leave the sheet, is left out. Gives the names of the
// tables copied and of their copies.
TTableRenames CopyTablesWithinSheet(TSheet& sheet, const TXlsCellRange& range0, int32_t rowOffset,
                                    int32_t colOffset, TSheetInfo& info, TXlsxTableCache* cache) {
  TTableRenames renames;
  if (!sheet.XlsxTables) return renames;
  TXlsxTableList& tables = *sheet.XlsxTables;
  const int32_t count = tables.Count();
  for (int32_t i = 0; i < count; ++i) {
    const TXlsxTable& table = *tables.Item(i);
    if (!table.Inside(range0)) continue;
    const int32_t r1 = table.R1 + rowOffset, r2 = table.R2 + rowOffset;
    const int32_t c1 = table.C1 + colOffset, c2 = table.C2 + colOffset;
    if (r1 < 0 || c1 < 0 || r2 > TZozConsts::Max_Rows() || c2 > TZozConsts::Max_Columns()) continue;
    // Tables never share a cell: a copy landing on one (its own source
    // included) is left out; its cells were copied all the same.
    bool overlaps = false;
    for (int32_t k = 0; k < tables.Count() && !overlaps; ++k) {
      const TXlsxTable& other = *tables.Item(k);
      overlaps = !(other.R2 < r1 || r2 < other.R1 || other.C2 < c1 || c2 < other.C1);
    }
    if (overlaps) continue;
    std::unique_ptr<TXlsxTable> copy = table.CloneTable(&info, rowOffset, colOffset, cache, {});
    copy->AdaptCloneTable(&info, table);
    renames.emplace_back(table.DisplayName, copy->DisplayName);
    tables.AddTable(std::move(copy));
  }
  return renames;
}

// A formula copied together with a table names the table's copy.
void NameCopiedTables(TSheet& sheet, int32_t row, int32_t col, const TTableRenames& renames) {
  if (renames.empty()) return;
  const TCell cell = sheet.Cells->GetCell(row, col);
  auto* formula = AsFormulaOrNull(cell);
  if (!formula) return;
  for (const auto& [from, to] : renames) formula->ArrangeRenameTable(from, to);
}

}  // namespace

bool DAziZada::IsByRows(TZozInsertMode insertMode) {
  return insertMode != TZozInsertMode::NoneRight && insertMode != TZozInsertMode::ShiftColRight &&
         insertMode != TZozInsertMode::ShiftRangeRight;
}

int32_t DAziZada::ReadFormat(std::vector<int32_t>& formatCache, int32_t cxf, DAziZada& sourceW, DAziZada& destW) {
  TWorkbookGlobals& source = sourceW.Workbook().Globals();
  TWorkbookGlobals& dest = destW.Workbook().Globals();
  // The cache covers the formats the source had when it was made (-1 for
  // none included); a format outside it is mapped without remembering it.
  const int64_t slot = int64_t(cxf) + 1;
  const bool cached = slot >= 0 && slot < int64_t(formatCache.size());
  if (cached && formatCache[size_t(slot)] != kNotMapped) return formatCache[size_t(slot)];
  const int32_t result = cxf < 0 ? cxf : TCellList::FixCopyFormat(&source, &dest, cxf);
  if (cached) formatCache[size_t(slot)] = result;
  return result;
}

void DAziZada::CopyObjects(const TXlsCellRange& sourceRange, int32_t destRow, int32_t destCol,
                           TZozInsertMode insertMode, TRangeCopyMode copyMode, DAziZada& sourceWorkbook,
                           int32_t sourceSheet) {
  CheckConnected();
  sourceWorkbook.CheckConnected();
  sourceWorkbook.CheckSheet(sourceSheet);
  CheckRow(destRow);
  CheckCol(destCol);
  TXlsCellRange range = sourceRange;
  if (range.Top > range.Bottom) std::swap(range.Top, range.Bottom);
  if (range.Left > range.Right) std::swap(range.Left, range.Right);
  CheckRow(range.Top);
  CheckRow(range.Bottom);
  CheckCol(range.Left);
  CheckCol(range.Right);
  const int32_t top = range.Top;
  const int32_t left = range.Left;
  const int32_t rowOffset = destRow - range.Top;
  const int32_t colOffset = destCol - range.Left;

  TSheet& source = sourceWorkbook.SheetObject(sourceSheet);
  TSheet& dest = ActiveSheetObject();
  // Arrays and data tables are copied, and written over, whole or not at all.
  TSheetBlocks(*source.Cells).CheckNoPartIn(range.Dec());
  TSheetBlocks(*dest.Cells)
      .CheckNoPartIn(TXlsCellRange::Create(
          destRow - 1, destCol - 1, int32_t(std::min<int64_t>(int64_t(destRow) - 1 + range.RowCount() - 1, TZozConsts::Max_Rows())),
          int32_t(std::min<int64_t>(int64_t(destCol) - 1 + range.ColCount() - 1, TZozConsts::Max_Columns()))));
  const bool sameSheet = &source == &dest;
  const bool otherWorkbook = &sourceWorkbook != this;
  const bool fullRange = destRow == 1 && destCol == 1 && CoversAllRows(range) && CoversAllColumns(range);
  const bool extraStuff =
      source.SheetType() == TSheetType::Worksheet && dest.SheetType() == TSheetType::Worksheet;
  if (fullRange) {
    dest.Columns->Set_DefColWidth(source.Columns->Get_DefColWidth());
    dest.RowColProps().Set_DefRowHeight(source.RowColProps().Get_DefRowHeight());
  }
  std::vector<int32_t> formatCache(
      size_t(std::max(0, sourceWorkbook.Workbook().Globals().CellXF->Count())) + 5, kNotMapped);
  FNeedsRecalc = true;
  ForgetRecalcPlan();

  // Column sizes and formats, when whole columns are copied.
  if (insertMode == TZozInsertMode::ShiftColRight || CoversAllRows(range))
    CopyColFormats(sourceWorkbook, sourceSheet, left, destCol, range.ColCount());

  // What lists copy entries with: the two sheets and workbooks.
  TSheetInfo info(sourceSheet - 1, sourceSheet - 1, FActiveSheet - 1, &sourceWorkbook.Workbook().Globals(),
                  &FWorkbook->Globals(), &source, &dest, FSemiAbsoluteReferences);
  // A whole worksheet copied from elsewhere brings its tables in place of these.
  if (fullRange && extraStuff && !sameSheet) {
    TXlsxTableCache* cache = FWorkbook->Globals().TableCache.get();
    if (dest.XlsxTables) dest.XlsxTables->Clear(cache);
    if (source.XlsxTables) {
      if (!dest.XlsxTables) dest.XlsxTables = std::make_unique<TXlsxTableList>();
      source.XlsxTables->CopyTo(*dest.XlsxTables, &info, cache);
    }
  }

  // Within one sheet the tables of the block come along; copied formulas
  // name their copies.
  const TTableRenames renames =
      sameSheet && !fullRange && extraStuff
          ? CopyTablesWithinSheet(dest, TXlsCellRange::Create(top - 1, left - 1, range.Bottom - 1, range.Right - 1),
                                  rowOffset, colOffset, info, FWorkbook->Globals().TableCache.get())
          : TTableRenames();

  TCellList& sourceCells = *source.Cells;
  const int32_t lastRow = std::min(sourceWorkbook.GetRowCount(sourceSheet), range.Bottom);
  const bool copyRows = insertMode == TZozInsertMode::ShiftRowDown || CoversAllColumns(range);
  for (int32_t r = top; r <= lastRow; ++r) {
    const int32_t rd = r + rowOffset;
    if (rd < 1 || rd > TZozConsts::Max_Rows() + 1) continue;
    const TCellAndRowRecordList* sourceRow = sourceCells.CellsAt(r - 1);
    if (copyRows && sourceRow && sourceRow->RowRecord) {
      const int32_t height = sourceWorkbook.GetRowHeight(sourceSheet, r, false);
      const int32_t xf = source.RowColProps().GetRowFormat(r - 1);
      const int32_t options = source.RowColProps().GetRowOptions(r - 1);
      const int32_t level = sourceCells.GetKeepRowsTogeher(r - 1);
      dest.RowColProps().SetRowHeight(rd - 1, std::min(height, TZozConsts::MaxRowHeight()));
      dest.RowColProps().SetRowFormat(rd - 1, ReadFormat(formatCache, xf, sourceWorkbook, *this), false);
      dest.RowColProps().SetRowOptions(rd - 1, options & 0xFF);
      if (rd + 1 <= TZozConsts::Max_Rows() + 1) dest.Cells->KeepRowsTogeher(rd - 1, rd, level, true);
    }
    // The row's cells by position; a copy into the same row further left
    // adds cells before the ones still to visit, so the position moves on
    // by what each copy added. Further right it adds them after, where the
    // walk stops anyway.
    int32_t count = sourceWorkbook.ColCountInRow(sourceSheet, r);
    for (int32_t index = 1; index <= count; ++index) {
      const int32_t c = sourceWorkbook.ColFromIndex(sourceSheet, r, index);
      if (c < left) continue;
      if (c > range.Right) break;
      const int32_t cd = c + colOffset;
      if (cd < 1 || cd > TZozConsts::Max_Columns() + 1) continue;
      CopyCell(&sourceWorkbook, sourceSheet, FActiveSheet, r, c, rd, cd, copyMode);
      NameCopiedTables(dest, rd - 1, cd - 1, renames);
      if (sameSheet && rd == r && colOffset < 0) {
        const int32_t newCount = sourceWorkbook.ColCountInRow(sourceSheet, r);
        index += newCount - count;
        count = newCount;
      }
    }
  }

  CopyNotes(source, range, rowOffset, colOffset, otherWorkbook);
  // The drawing objects of the range, beside the copied cells.
  if (copyMode != TRangeCopyMode::None && copyMode != TRangeCopyMode::OnlyFormulasAndNoObjects &&
      source.Notes->Drawing && dest.Notes->Drawing)
    dest.Notes->Drawing->CopyObjectsFrom(copyMode == TRangeCopyMode::AllIncludingDontMoveAndSizeObjects, rowOffset,
                                         colOffset, source.Notes->Drawing.get(),
                                         TXlsCellRange::Create(top - 1, left - 1, range.Bottom - 1, range.Right - 1),
                                         info);

  if (!extraStuff) return;
  const TXlsCellRange range0 = TXlsCellRange::Create(top - 1, left - 1, range.Bottom - 1, range.Right - 1);
  dest.HLinks->CopyObjectsFrom(source.HLinks.get(), range0, rowOffset, colOffset);
  if (!dest.HasAutoFilter() && copyMode != TRangeCopyMode::OnlyFormulasAndNoObjects) {
    std::unique_ptr<TAutoFilterNames> sourceNames = AutoFilterNamesOf(sourceWorkbook.Workbook().Globals());
    std::unique_ptr<TAutoFilterNames> destNames = AutoFilterNamesOf(FWorkbook->Globals());
    const TXlsCellRange filter =
        sourceNames ? source.GetAutoFilterRange(*sourceNames, sourceSheet - 1) : TXlsCellRange::Null();
    // The filter comes along when the block holds its whole header row.
    if (destNames && !filter.IsNull() && filter.Top >= range0.Top && filter.Top <= range0.Bottom &&
        filter.Left >= range0.Left && filter.Right <= range0.Right) {
      const int32_t bottom = std::min(filter.Bottom, range0.Bottom) + rowOffset;
      if (filter.Top + rowOffset >= 0 && bottom <= TZozConsts::Max_Rows() && filter.Left + colOffset >= 0 &&
          filter.Right + colOffset <= TZozConsts::Max_Columns())
        dest.SetAutoFilter(*destNames, FActiveSheet - 1, filter.Top + rowOffset, filter.Left + colOffset, bottom,
                           filter.Right + colOffset);
    }
  }
  // The merged ranges are read before any is added: the source may be this sheet.
  std::vector<TXlsCellRange> merged;
  for (int32_t i = 0; i < source.MergedCells->CellMergedListCount(); ++i)
    merged.push_back(source.MergedCells->CellMergedList(i).Dec());
  if (!fullRange) {
    // A copied merged range wins over those of the destination it overlaps
    // (one the insertion widened across the block, or one the block is laid
    // over): they are unmerged and their cells keep what they hold, as
    // pasting over them unmerges them, so that no cell the copy does not
    // bring is hidden under a merge grown over both.
    std::vector<TXlsCellRange> unmerged;
    for (const TXlsCellRange& m : merged) {
      if (m.Top < range0.Top || m.Bottom > range0.Bottom || m.Left < range0.Left || m.Right > range0.Right) continue;
      const TXlsCellRange to = m.Offset(m.Top + rowOffset, m.Left + colOffset);
      for (int32_t i = 0; i < dest.MergedCells->CellMergedListCount(); ++i) {
        const TXlsCellRange there = dest.MergedCells->CellMergedList(i).Dec();
        if (there.Top <= to.Bottom && there.Bottom >= to.Top && there.Left <= to.Right && there.Right >= to.Left)
          unmerged.push_back(there);
      }
      dest.MergedCells->UnmergeAllInRange(to.Top, to.Left, to.Bottom, to.Right, false);
      dest.MergedCells->MergeCells(to.Top, to.Left, to.Bottom, to.Right, false);
    }
    if (!unmerged.empty() && TDedoDivTrace::Get_HasListeners()) {
      const size_t n = unmerged.size();
      TDedoDivTrace::Write(std::make_unique<TDedoDivErrorInfo>(
          TDedoDivError::RecoveryInvalidCell,
          IntToString(int32_t(n)) + (n == 1 ? u" merged range of sheet \"" : u" merged ranges of sheet \"") +
              FWorkbook->Globals().GetSheetName(FActiveSheet - 1) + (n == 1 ? u"\" (" : u"\" (the first ") +
              unmerged.front().Inc().Get_CellRef() + u") that copied merged cells overlap " +
              (n == 1 ? u"was" : u"were") + u" unmerged; their cells keep what they hold."));
    }
    // Within one sheet the validations and conditional formats of the block
    // come along (its tables came before the cells): a plain format takes the
    // copied cells, a format over the whole block's values (top 10, scales,
    // bars, icons, duplicates, averages) gets a copy of its own.
    if (sameSheet) {
      dest.DataValidation->CopyOver(range0, rowOffset, colOffset,
                                    dynamic_cast<const TNameRecordList*>(FWorkbook->Globals().Names.get()));
      if (dest.XlsxConditionalFormats) {
        const bool byRows = IsByRows(insertMode);
        dest.XlsxConditionalFormats->InsertAndCopyRange(range0, destRow - 1, destCol - 1, byRows ? 1 : 0,
                                                        byRows ? 0 : 1, copyMode, insertMode, &info);
      }
    }
  } else if (!sameSheet) {
    // A whole sheet copied from elsewhere brings its merged cells,
    // validations and kept conditional formats in place of these. They stand
    // where they stood, so their formulas stay right.
    dest.MergedCells = std::make_unique<TMergedCellList>();
    for (const TXlsCellRange& m : merged) dest.MergedCells->MergeCells(m.Top, m.Left, m.Bottom, m.Right, true);
    dest.DataValidation->Clear();
    dest.DataValidation->CopyFrom(source.DataValidation.get());
    dest.DataValidation->ClearObjId();
    source.CopyKeptXlsxParts(dest, info);
  }
}

void DAziZada::CopyNotes(const TSheet& source, const TXlsCellRange& range, int32_t rowOffset, int32_t colOffset,
                         bool otherWorkbook) {
  TSheet& dest = ActiveSheetObject();
  const TNoteList& notes = *source.Notes;
  const int32_t lastRow = std::min(notes.Count(), range.Bottom);
  // Notes are gathered first: a copy onto the same sheet adds notes to the
  // rows being walked.
  std::vector<std::pair<TXlsCellRange, std::unique_ptr<TNoteRecord>>> copies;
  for (int32_t r = range.Top; r <= lastRow; ++r) {
    const TNoteRecordList* row = notes.Notes(r - 1);
    if (!row) continue;
    for (int32_t i = 0; i < row->Count(); ++i) {
      const TCell& cell = row->Item(i);
      const int32_t c = cell.Get_Col() + 1;
      if (c < range.Left || c > range.Right) continue;
      const int32_t rd = r + rowOffset;
      const int32_t cd = c + colOffset;
      if (rd < 1 || rd > TZozConsts::Max_Rows() + 1 || cd < 1 || cd > TZozConsts::Max_Columns() + 1) continue;
      const auto* note = dynamic_cast<const TNoteRecord*>(cell.Get_AsRecord());
      if (!note) continue;
      // The box is kept relative to the note's cell, so it moves with it;
      // the author stays with the note. The copy is linked to no shape.
      std::unique_ptr<TNoteRecord> copy(static_cast<TNoteRecord*>(note->DoCopyTo(nullptr).release()));
      // A box drawn in the source sheet's drawing comes as the copy's box,
      // kept beside the copied cell; the copy gets a shape of its own when
      // it is written.
      if (ICommentProperties drawn =
              dedodiv::GetCommentProperties(*note, r - 1, c - 1, &source, source.Cells->Get_Workbook()))
        copy->SetBox(drawn, r - 1, c - 1);
      copy->Dwg = nullptr;
      copy->StandardBoxShape = false;
      copy->ObjId = 0;
      if (otherWorkbook) copy->Text = TRichString(note->Text.Value());
      copies.emplace_back(TXlsCellRange::Create(rd - 1, cd - 1, rd - 1, cd - 1), std::move(copy));
    }
  }
  for (auto& [at, copy] : copies) dest.Notes->AddRecord(at.Top, at.Left, std::move(copy));
}

}  // namespace dedodiv
