// Formulas of the cell store as public token lists. A cell of an array
// formula holds only a pointer to the array's anchor, so it hands out the
// anchor's array tokens with the cell's place in the array as span; tokens
// taken back are stored as they are, without parsing.

#include "spreadsheet/model/cell_list_tokens.h"

#include <vector>

#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/formula/attr_tokens.h"
#include "spreadsheet/drawingrole/drawing_workbook.h"
#include "spreadsheet/formula/formula_printer.h"
#include "spreadsheet/formula/public_tokens.h"
#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/formula/token_tree_converter.h"
#include "spreadsheet/model/cell_list.h"
#include "spreadsheet/records/formula_records.h"
#include "spreadsheet/records/record_workbook.h"
#include "spreadsheet/records/row_records.h"
#include "spreadsheet/records/token_manipulator.h"
#include "spreadsheet/formula/ref_tokens.h"
#include "spreadsheet/formula/reference_tokens.h"

namespace dedodiv {

namespace {

// The cell's tokens with every reference relative to the cell made a plain
// reference at it; mixed references keep their absolute parts, and the
// flags say which parts move when the formula is copied.
std::unique_ptr<TParsedTokenList> AtCell(const TParsedTokenList& source, int32_t row, int32_t col) {
  std::unique_ptr<TParsedTokenList> tokens = source.Clone(false, nullptr);
  TTokenManipulator::ArrangeSharedFormulas(*tokens, row, col, TGridSize::Grid2007);
  const auto rowAt = [row](int32_t v, bool abs) { return abs ? v : TRefTokens::WrapRow(v + row, TGridSize::Grid2007); };
  const auto colAt = [col](int32_t v, bool abs) {
    return int16_t(abs ? v : TRefTokens::WrapColumn(v + col, TGridSize::Grid2007));
  };
  std::vector<TBaseParsedToken*> list;
  list.reserve(size_t(tokens->Count()));
  for (int32_t i = 0; i < tokens->Count(); ++i) {
    TBaseParsedToken* token = tokens->GetToken(i);
    TBaseParsedToken* plain = nullptr;
    if (const auto* r = dynamic_cast<const TRef3dNToken*>(token))
      plain = new TRef3dToken(r->GetId(), r->ExternSheet(), rowAt(r->Row, r->RowAbs), colAt(r->Col, r->ColAbs),
                              r->RowAbs, r->ColAbs);
    else if (const auto* a = dynamic_cast<const TArea3dNToken*>(token))
      plain = new TArea3dToken(a->GetId(), a->ExternSheet(), rowAt(a->Row1, a->RowAbs1), rowAt(a->Row2, a->RowAbs2),
                               colAt(a->Col1, a->ColAbs1), colAt(a->Col2, a->ColAbs2), a->RowAbs1, a->ColAbs1,
                               a->RowAbs2, a->ColAbs2);
    if (plain != nullptr) {
      TBaseParsedToken::FreeToken(token);
      token = plain;
    }
    list.push_back(token);
  }
  // The tokens moved to the new list.
  tokens->ClearAndNotDestroy();
  return std::make_unique<TParsedTokenList>(std::move(list));
}

void CheckCell(int32_t row, int32_t col) {
  if (row < 0 || row > TZozConsts::Max_Rows()) XlsMessages::ThrowException(TXlsErr::ErrInvalidRow, {row});
  if (col < 0 || col > TZozConsts::Max_Columns()) XlsMessages::ThrowException(TXlsErr::ErrInvalidCol, {col});
}

}  // namespace

namespace TCellListTokens {

std::shared_ptr<ITokenList> GetTokens(const TCellList& cells, TDrawingWorkbook& workbook, int32_t row, int32_t col) {
  CheckCell(row, col);
  // A row past the last one holds no cells, so no formula either.
  if (row >= cells.Count()) return nullptr;
  const TFormulaRecord* formula = cells.FormulaAt(row, col);
  if (formula == nullptr) return nullptr;
  const std::unique_ptr<IFormulaPrintGlobals> names = cells.PrintGlobals();
  const TFormulaConverterInternalToToken::TArrayLocator arrays = [&cells](int32_t r, int32_t c) {
    return cells.ArrayFormula(r, c);
  };
  const TFormulaConverterInternalToToken::TSpanGetter span = [&cells, formula] { return formula->GetSpan(&cells); };
  // A cell of an array formula gives the array's tokens, which are written
  // for the array's top-left cell.
  const TParsedTokenList& own = *formula->GetData();
  const auto* pointer = own.Count() == 1 ? dynamic_cast<const TExp_Token*>(own.GetToken(0)) : nullptr;
  if (pointer != nullptr) {
    const std::unique_ptr<TParsedTokenList> array =
        AtCell(*cells.ArrayFormula(pointer->Row, pointer->Col), pointer->Row, pointer->Col);
    return TFormulaConverterInternalToToken::Convert(workbook, *array, true, arrays, span, names.get());
  }
  const std::unique_ptr<TParsedTokenList> tokens = AtCell(own, row, col);
  return TFormulaConverterInternalToToken::Convert(workbook, *tokens, false, arrays, span, names.get());
}

void SetFormulaTokens(TCellList& cells, int32_t row, int32_t col, std::unique_ptr<TParsedTokenList> tokens,
                      int32_t xf) {
  CheckCell(row, col);
  if (!tokens) XlsMessages::ThrowException(TXlsErr::ErrInternal);
  cells.AddRow(row);
  TCellAndRowRecordList& cellsOfRow = cells.Cells(row);
  int32_t index = 0;
  const bool found = cellsOfRow.Find(col, index);
  if (xf < 0) {
    if (found) xf = cellsOfRow.Item(index).Get_XF();
    else if (cellsOfRow.RowRecord && cellsOfRow.RowRecord->IsFormatted()) xf = cellsOfRow.RowRecord->Get_XF();
    else xf = cells.CalcFormatForCell(row, col);
  }
  auto* record = new TFormulaRecord(row, col, TXlsCellRange(), std::move(tokens), nullptr, TSingleFormulaValue(), 0,
                                    cells.Dates1904(), 0, false);
  const TCell cell = TCell::Create(col, xf, record);  // takes the record over, also when it refuses
  if (found)
    cellsOfRow.Replace(index, cell);
  else
    cellsOfRow.Insert(index, cell);
}

}  // namespace TCellListTokens

}  // namespace dedodiv
