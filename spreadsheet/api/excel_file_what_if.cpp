// What-if (data) tables of the active sheet. A table is a block of result
// cells; the formula it evaluates stands in the row above the block (with a
// column input cell: the values to try stand in the column to its left) or
// in the column to its left (row input cell: the values stand in the row
// above), or in the corner above and left of it when it has both inputs.
// Each result cell is that formula calculated with its row's and column's
// values put into the input cells. In the model every cell of the block
// holds a table formula pointing at the block's top-left cell, whose formula
// record owns the table's definition.

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/records/formula_cache.h"
#include "spreadsheet/records/formula_records.h"
#include "spreadsheet/records/table_record.h"
#include "spreadsheet/model/cell_list.h"
#include "spreadsheet/model/workbook.h"

namespace dedodiv {

namespace {

bool Overlap(const TXlsCellRange& a, const TXlsCellRange& b) {
  return a.Top <= b.Bottom && b.Top <= a.Bottom && a.Left <= b.Right && b.Left <= a.Right;
}

bool Inside(const TXlsCellRange& inner, const TXlsCellRange& outer) {
  return outer.Top <= inner.Top && inner.Bottom <= outer.Bottom && outer.Left <= inner.Left &&
         inner.Right <= outer.Right;
}

}  // namespace

std::vector<TCellAddress> DAziZada::GetWhatIfTableList() const {
  CheckConnected();
  return ActiveSheetObject().Cells->FormulaCache().GetTables();
}

void DAziZada::CheckWhatIfTableArea(const TXlsCellRange& range) const {
  const TCellList& cells = *ActiveSheetObject().Cells;
  // Both kinds of block are owned by the formula at their top-left cell.
  for (const TFormulaRecord* f = cells.FormulaCache().FirstFormula(); f != nullptr; f = f->Next) {
    if (const TArrayRecord* a = f->ArrayRecord()) {
      const TXlsCellRange block =
          TXlsCellRange::Create(f->Row() + 1, f->Col() + 1, f->Row() + a->RowCount(), f->Col() + a->ColCount());
      if (Overlap(block, range) && !Inside(block, range))
        XlsMessages::ThrowException(TXlsErr::ErrCantMovePartOfArrayFormula);
    }
    if (const TTableRecord* t = f->TableRecord()) {
      const TXlsCellRange block = TXlsCellRange::Create(t->FirstRow + 1, t->FirstCol + 1, t->LastRow + 1,
                                                        t->LastCol + 1);
      if (Overlap(block, range) && !Inside(block, range))
        XlsMessages::ThrowException(TXlsErr::ErrCantMovePartOfTable);
    }
  }
}

void DAziZada::SetWhatIfTable(const TXlsCellRange& range, const TCellAddress& rowInputCell,
                              const TCellAddress& colInputCell) {
  const TXlsCellRange ranges[] = {range};
  CheckRanges(ranges);
  // The formula and the values to try lie above and left of the results.
  if (range.Bottom < range.Top || range.Right < range.Left || range.Top < 2 || range.Left < 2)
    TZozMessages::ThrowException(TZozErr::ErrInvalidRange, {range.CellRef()});
  if (!rowInputCell.HasValue() && !colInputCell.HasValue())
    TZozMessages::ThrowException(TZozErr::ErrInvalidRef, {UString(u"nil")});
  for (const TCellAddress* input : {&rowInputCell, &colInputCell}) {
    if (!input->HasValue()) continue;
    CheckRowAndCol(input->Row(), input->Col());
    if (range.Contains(input->Row(), input->Col()))
      TZozMessages::ThrowException(TZozErr::ErrInvalidRef, {input->CellRef()});
  }
  CheckWhatIfTableArea(range);
  ActiveSheetObject().Cells->AddWhatIfTable(range.Dec(), rowInputCell, colInputCell, -1);
  Set_NeedsRecalc(true);
}

}  // namespace dedodiv
