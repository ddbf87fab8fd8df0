// Range statistics and the list of values of ranges with repeated-value
// detection. Ranges come 1-based; each is read row by row, from its first
// cell at or right of its left column up to its right column, and never
// beyond the last row the list holds. The cell reads of the formula engine,
// a cell and a rectangle with recalculation (TSheetCellReader).

#include "spreadsheet/model/cell_list_calc.h"

#include <algorithm>
#include <unordered_map>

#include "spreadsheet/drawingrole/drawing_workbook.h"
#include "spreadsheet/core/hash_coder.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/records/formula_cache.h"
#include "spreadsheet/formula/formula_printer.h"
#include "spreadsheet/records/formula_records.h"
#include "spreadsheet/formula/text_to_tokens.h"
#include "spreadsheet/formula/cell_reader.h"
#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/formula/eval_context.h"
#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/model/cell_list.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/sheet_cell_reader.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/records/row_records.h"
#include "spreadsheet/values/formula_contents.h"
#include "spreadsheet/values/zoz_utils.h"
#include "spreadsheet/values/workbook_sheets.h"

namespace dedodiv {

const TObjectCaseInsensitiveComparer& TObjectCaseInsensitiveComparer::Instance() {
  static const TObjectCaseInsensitiveComparer instance;
  return instance;
}

namespace {

template <class T>
int32_t Order(const T& a, const T& b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

// A formula's cached result as a cell value; ranges and other engine-only
// kinds read as empty.
TCellValue CachedResult(const TSingleFormulaValue& v) {
  switch (v.ValueType()) {
    case TFormulaValueType::Number: return TCellValue::Create(v.AsNumber());
    case TFormulaValueType::DateTime: return TCellValue::CreateDateTime(v.AsDateTime());
    case TFormulaValueType::StringValue: return TCellValue::Create(v.AsString());
    case TFormulaValueType::Boolean: return TCellValue::Create(v.AsBoolean());
    case TFormulaValueType::Error: return TCellValue::Create(v.AsError());
    default: return TCellValue::Empty();
  }
}

// Calls f(row0, col0, cell) for every cell of the 1-based ranges.
template <class F>
void ForEachCell(const TCellList& list, const std::vector<TXlsCellRange>& ranges, F f) {
  for (const TXlsCellRange& range : ranges) {
    if (range.IsNull()) continue;
    const int32_t lastRow = std::min(range.Bottom - 1, list.Count() - 1);
    for (int32_t row = std::max(range.Top - 1, 0); row <= lastRow; ++row) {
      const TCellAndRowRecordList* cells = list.CellsAt(row);
      if (!cells) continue;
      int32_t index = 0;
      cells->Find(range.Left - 1, index);
      for (; index < cells->Count(); ++index) {
        const TCell& cell = cells->Item(index);
        if (cell.Get_Col() > range.Right - 1) break;
        f(row, cell.Get_Col(), cell);
      }
    }
  }
}

}  // namespace

int32_t TObjectCaseInsensitiveComparer::Compare(const TCellValue& a, const TCellValue& b) const {
  if (a.ValueType() != b.ValueType()) return Order(int32_t(a.ValueType()), int32_t(b.ValueType()));
  switch (a.ValueType()) {
    case TCellValueType::Number: return Order(a.AsNumber(), b.AsNumber());
    case TCellValueType::DateTime: return Order(a.AsDateTime(), b.AsDateTime());
    case TCellValueType::StringValue:
      return String_Compare(a.AsString().ToString(), b.AsString().ToString(), StringComparison::OrdinalIgnoreCase);
    case TCellValueType::Boolean: return Order(a.AsBoolean(), b.AsBoolean());
    case TCellValueType::Error: return Order(int32_t(a.AsError()), int32_t(b.AsError()));
    default: return 0;
  }
}

bool TObjectCaseInsensitiveComparer::Equals(const TCellValue& a, const TCellValue& b) const {
  if (a.ValueType() != b.ValueType()) return false;
  switch (a.ValueType()) {
    case TCellValueType::Empty: return true;
    case TCellValueType::StringValue: return Compare(a, b) == 0;
    case TCellValueType::Formula: return a.AsFormula() == b.AsFormula();
    default: return Compare(a, b) == 0;
  }
}

int32_t TObjectCaseInsensitiveComparer::GetHashCode(const TCellValue& value) const {
  if (value.IsString()) return HashCoder::HashCaseInsensitive(value.AsString().ToString());
  return value.GetHashCode();
}

namespace {

// The substituted value when the cell is an input cell of the what-if table
// being evaluated.
bool WhatIfInput(const TCalcState& state, int32_t sheet, int32_t row, int32_t col, TCellValue& value) {
  if (state.WhatIfRow <= 0) return false;
  if (state.TableRowCell.IsCell(sheet + 1, row + 1, col + 1)) {
    value = state.TableRowValue;
    return true;
  }
  if (state.TableColCell.IsCell(sheet + 1, row + 1, col + 1)) {
    value = state.TableColValue;
    return true;
  }
  return false;
}

}  // namespace

namespace {

// How many rows ahead of the one it reads a walk of many rows asks for a
// row, and for the cells of a row it asked for before: each row and its
// cells lie apart in memory, so a walk waits on two loads a row otherwise.
constexpr int32_t kRowsAhead = 8;
constexpr int32_t kCellsAhead = 4;

void PrefetchRows(const TCellList& cells, int32_t row) {
  if (const TCellAndRowRecordList* ahead = cells.CellsAt(row + kRowsAhead)) __builtin_prefetch(ahead);
  if (const TCellAndRowRecordList* ahead = cells.CellsAt(row + kCellsAhead)) __builtin_prefetch(ahead->Items().data());
}

// The cell at (row, col), the 1-based hint tried first; none when missing.
const TCell* FindCell(const TCellList& list, int32_t row, int32_t col, int32_t colIndexHint) {
  const TCellAndRowRecordList* cells = list.CellsAt(row);
  if (!cells) return nullptr;
  int32_t index = colIndexHint - 1;
  if (index < 0 || index >= cells->Count() || cells->Item(index).Get_Col() != col) {
    if (!cells->Find(col, index)) return nullptr;
  }
  return &cells->Item(index);
}

// A parsed text: the workbook must know the 1-based sheet.
std::unique_ptr<TParsedTokenList> ParseText(TDrawingWorkbook* workbook, int32_t sheet, int32_t row, int32_t col,
                                            const UString& text, bool relative) {
  TFormulaConvertTextToInternal parser(workbook, sheet, false, text, true, relative);
  // Relative references count from A1; R1C1 ones of a plain text from the cell.
  if (!relative) parser.SetStartForRelativeRefs(row - 1, col - 1);
  parser.Parse();
  std::unique_ptr<TParsedTokenList> tokens = parser.GetTokens();
  if (!tokens) XlsMessages::ThrowException(TXlsErr::ErrInternal);
  return tokens;
}

TCellAddress ToCellAddress(TDrawingWorkbook* workbook, const TAddress& address) {
  const IWorkbookSheets* book = address.Xls ? address.Xls : workbook;
  const UString sheetName = book && address.Sheet > 0 ? book->GetSheetName(address.Sheet) : UString();
  return TCellAddress::Create(sheetName, address.Row, address.Col, false, false);
}

}  // namespace

TCellValue TCellList::GetValueNoRecalc(int32_t sheet, int32_t row, int32_t col, int32_t colIndexHint,
                                       const TCalcState& calcState) const {
  CheckRow(row);
  CheckCol(col);
  TCellValue value;
  if (WhatIfInput(calcState, sheet, row, col, value)) return value;
  const TCell* cell = FindCell(*this, row, col, colIndexHint);
  return cell ? cell->GetValue(this) : TCellValue::Empty();
}

TFormulaRecord* TCellList::RecalculatedFormula(const TCell& cell, int32_t sheet, int32_t row, int32_t col,
                                               TDrawingWorkbook* workbook, TCalcState& calcState,
                                               TCalcStack calcStack, bool& skipped) {
  skipped = false;
  auto* formula = AsFormulaOrNull(cell);
  if (!formula) return nullptr;
  if (workbook && workbook->Get_DoingRecalcVerify())
    workbook->SetUnsupportedFormulaCellAddress(
        TCellAddress::Create(workbook->GetSheetName(sheet + 1), row + 1, col + 1, false, false));
  formula->SetWhatIf(calcState.WhatIfRow, calcState.WhatIfCol, calcState.WhatIfSheet);
  const uint16_t pass = FormulaCache().Get_CalcVer().Idx;
  if (!calcState.InSubTotal) {
    formula->Recalc(this, workbook, sheet + 1, calcState, calcStack, pass);
    return formula;
  }
  std::unique_ptr<TCalcState> inner = calcState.Clone();
  inner->InSubTotal = false;
  formula->Recalc(this, workbook, sheet + 1, *inner, calcStack, pass);
  skipped = formula->HasSubtotal() || formula->HasAggregate();
  return formula;
}

namespace {

// What was calculated for a what-if position is dropped as soon as it is
// read, so that the formula's own result and marks are what the next reader
// sees.
void DropWhatIf(TFormulaRecord& formula, const TCalcState& calcState) {
  if (calcState.WhatIfRow > 0) formula.SetWhatIf(0, 0, 0);
}

}  // namespace

TCellValue TCellList::GetValueAndRecalc(int32_t sheet, int32_t row, int32_t col, int32_t colIndexHint,
                                        TDrawingWorkbook* workbook, TCalcState& calcState, TCalcStack calcStack) {
  CheckRow(row);
  CheckCol(col);
  TCellValue value;
  if (WhatIfInput(calcState, sheet, row, col, value)) return value;
  const TCell* cell = FindCell(*this, row, col, colIndexHint);
  if (!cell) return TCellValue::Empty();
  bool skipped = false;
  TFormulaRecord* formula = RecalculatedFormula(*cell, sheet, row, col, workbook, calcState, calcStack, skipped);
  if (!formula) return cell->GetValue(this);
  if (skipped) return TCellValue::Empty();
  // The result only: the formula's text is not needed to calculate.
  const TCellValue result(formula->WhatIfFormulaValue());
  DropWhatIf(*formula, calcState);
  return result;
}

double TCellList::GetNumericValueAndRecalc(int32_t sheet, int32_t row, int32_t col, int32_t colIndexHint,
                                           TDrawingWorkbook* workbook, TCalcState& calcState, TCalcStack calcStack,
                                           TCellValueType& kind, TZozFormulaErrorValue& error) {
  CheckRow(row);
  CheckCol(col);
  kind = TCellValueType::Empty;
  error = NoZozError();
  TCellValue value;
  if (WhatIfInput(calcState, sheet, row, col, value)) return TExcelTypes::GetNumberFromObject(value, kind, error);
  const TCell* cell = FindCell(*this, row, col, colIndexHint);
  if (!cell) return 0;
  bool skipped = false;
  TFormulaRecord* formula = RecalculatedFormula(*cell, sheet, row, col, workbook, calcState, calcStack, skipped);
  if (skipped) return 0;
  if (!formula) return cell->GetNumericValue(kind, error);
  const double result = formula->GetNumericValue(kind, error);
  DropWhatIf(*formula, calcState);
  return result;
}

void TCellList::Recalc(TDrawingWorkbook* workbook, int32_t sheet) { FormulaCache().Recalc(this, workbook, sheet + 1); }

TCellValue TCellList::CalcExpression(TDrawingWorkbook* workbook, int32_t sheet, int32_t row, int32_t col,
                                     const UString& text, bool relative) {
  if (text.empty()) return TCellValue::Empty();
  TFormulaRecord formula(row - 1, col - 1, TXlsCellRange::Null(), ParseText(workbook, sheet, row, col, text, relative),
                         nullptr, TSingleFormulaValue(), 0, Dates1904(), 0, false);
  formula.NotRecalculated();
  formula.NotRecalculating();
  TCalcState calcState;
  formula.Recalc(this, workbook, sheet, calcState, TCalcStack::Create(), FormulaCache().Get_CalcVer().Idx);
  return TCellValue(formula.WhatIfFormulaValue());
}

UString TCellList::OffsetRelativeFormula(TDrawingWorkbook* workbook, int32_t sheet, int32_t row, int32_t col,
                                         const UString& text, IFormulaPrintGlobals* globals) {
  if (text.empty()) return UString();
  std::unique_ptr<TParsedTokenList> tokens = ParseText(workbook, sheet, row, col, text, true);
  TWState state;
  state.FormulaReferenceStyle = workbook ? workbook->Get_FormulaReferenceStyle() : TReferenceStyle::A1;
  return TFormulaConvertInternalToText::AsString(*tokens, row - 1, col - 1, nullptr, globals, -1, false, state);
}

std::vector<TCellAddressRange> TCellList::CalcRange(TDrawingWorkbook* workbook, int32_t sheet, int32_t row, int32_t col,
                                                    const UString& text, bool relative, int32_t rowOffset,
                                                    int32_t colOffset) {
  std::vector<TCellAddressRange> result;
  if (text.empty()) return result;
  std::unique_ptr<TParsedTokenList> tokens = ParseText(workbook, sheet, row, col, text, relative);
  TWorkbookInfo info(workbook, sheet, row - 1, col - 1, 0, 0, rowOffset, colOffset, false);
  TCalcState calcState;
  const TFormulaValue value = tokens->EvaluateAllRef(info, calcState, TCalcStack::Create());
  std::vector<TAddress> addresses;
  if (value.IsCellAddress())
    addresses = value.AsCellAddress();
  else if (value.IsCellRange())
    addresses = value.AsCellRange();
  if (addresses.size() == 1) addresses.push_back(addresses[0]);
  for (size_t i = 0; i + 1 < addresses.size(); i += 2)
    result.push_back(
        TCellAddressRange::Create(ToCellAddress(workbook, addresses[i]), ToCellAddress(workbook, addresses[i + 1])));
  return result;
}

void TCellList::GetRangeStatistics(const std::vector<TXlsCellRange>& ranges, double& min, double& max,
                                   int64_t& count, double& sum) const {
  min = max = sum = 0;
  count = 0;
  ForEachCell(*this, ranges, [&](int32_t, int32_t, const TCell& cell) {
    TCellValueType kind;
    TZozFormulaErrorValue error;
    const double v = cell.GetNumericValue(kind, error);
    if (kind != TCellValueType::Number) return;
    if (count == 0 || v < min) min = v;
    if (count == 0 || v > max) max = v;
    ++count;
    sum += v;
  });
}

void TCellList::GetListOfValues(const std::vector<TXlsCellRange>& ranges, std::vector<double>* values,
                                std::vector<TCellRowAndCol>* repeated, double& sum) const {
  sum = 0;
  if (!repeated) {
    ForEachCell(*this, ranges, [&](int32_t, int32_t, const TCell& cell) {
      TCellValueType kind;
      TZozFormulaErrorValue error;
      const double v = cell.GetNumericValue(kind, error);
      if (kind != TCellValueType::Number) return;
      if (values) values->push_back(v);
      sum += v;
    });
    return;
  }
  std::unordered_map<TCellValue, TCellRowAndCol, TObjectCaseInsensitiveComparer::Hash,
                     TObjectCaseInsensitiveComparer::Equal>
      seen;
  const TCellRowAndCol reported = TCellRowAndCol::Create(-1, -1);
  ForEachCell(*this, ranges, [&](int32_t row, int32_t col, const TCell& cell) {
    TCellValue value = cell.GetValue(this);
    if (value.IsFormula()) value = CachedResult(value.AsFormula().FFormulaResult);
    if (value.IsEmpty()) return;
    double number;
    if (ZozUtils::IsValType(value, number)) {
      if (values) values->push_back(number);
      sum += number;
    }
    const TCellRowAndCol here = TCellRowAndCol::Create(row, col);
    auto [it, first] = seen.try_emplace(value, here);
    if (first) return;
    if (it->second != reported) {
      repeated->push_back(it->second);
      it->second = reported;
    }
    repeated->push_back(here);
  });
}

// --- The formula engine's cell reads ---

bool TSheetCellReader::ReadsThroughWorkbook(const TCalcState& calcState) const {
  return calcState.WhatIfRow != 0 || calcState.WhatIfCol != 0 || calcState.WhatIfSheet != 0 ||
         FXls.Get_DoingRecalcVerify();
}

int32_t TSheetCellReader::LastRow(int32_t sheet) const {
  const TCellList* cells = FWorkbook.Sheets().Item(sheet - 1).Cells.get();
  return cells != nullptr ? cells->Count() : FXls.GetRowCount(sheet);
}

TCellValue TSheetCellReader::Value(int32_t sheet, int32_t row, int32_t col, int32_t positionHint,
                                   TCalcState& calcState, TCalcStack calcStack) {
  TCellList* cells = FWorkbook.Sheets().Item(sheet - 1).Cells.get();
  if (cells == nullptr || ReadsThroughWorkbook(calcState))
    return FXls.GetCellValueAndRecalc(sheet, row, col, positionHint, calcState, calcStack);
  return cells->GetValueAndRecalc(sheet - 1, row - 1, col - 1, positionHint < 0 ? 0 : positionHint, &FXls,
                                  calcState, calcStack);
}

void TSheetCellReader::ReadBlock(int32_t sheet, int32_t row1, int32_t col1, int32_t row2, int32_t col2,
                                 bool dates1904, TCalcState& calcState, TCalcStack calcStack, TFormulaValue* out) {
  TCellList* cells = FWorkbook.Sheets().Item(sheet - 1).Cells.get();
  if (cells == nullptr || ReadsThroughWorkbook(calcState))
    return ReadBlockThroughWorkbook(FXls, sheet, row1, col1, row2, col2, dates1904, calcState, calcStack, out);
  const size_t width = static_cast<size_t>(col2 - col1 + 1);
  const int32_t left = col1 - 1, right = col2 - 1;
  // Rows of a table keep their columns at the same places: the place of the
  // right column in one row is tried first in the next.
  int32_t rightAt = -1;
  for (int32_t r = row1; r <= row2; ++r) {
    const TCellAndRowRecordList* row = cells->CellsAt(r - 1);
    if (row == nullptr) continue;
    // The last cell at or left of the right column, then leftwards.
    int32_t k = rightAt;
    if (k < 0 || k >= row->Count() || row->Items()[size_t(k)].Get_Col() != right) {
      if (row->Find(right, k)) rightAt = k;
      else --k;
    }
    TFormulaValue* line = out + static_cast<size_t>(r - row1) * width;
    for (; k >= 0; --k) {
      // A formula calculated on the way leaves the row's entries in place.
      const TCell& cell = row->Items()[size_t(k)];
      const int32_t c = cell.Get_Col();
      if (c < left) break;
      TFormulaValue& place = line[c - left];
      double number = 0;
      if (cell.TryGetNumber(number)) {
        place = TFormulaValue(number);
      } else if (AsFormulaOrNull(cell) != nullptr) {
        PutBlockValue(cells->GetValueAndRecalc(sheet - 1, r - 1, c, k + 1, &FXls, calcState, calcStack), dates1904,
                      place);
      } else {
        PutBlockValue(cell.GetValue(cells), dates1904, place);
      }
    }
  }
}

bool TSheetCellReader::WalkNumbers(int32_t sheet1, int32_t sheet2, int32_t row1, int32_t col1, int32_t row2,
                                   int32_t col2, TCalcState& calcState, TCalcStack calcStack, INumberVisitor& visit,
                                   int64_t& visited) {
  visited = 0;
  if (ReadsThroughWorkbook(calcState)) return false;
  for (int32_t sheet = sheet1; sheet <= sheet2; ++sheet)
    if (FWorkbook.Sheets().Item(sheet - 1).Cells == nullptr) return false;
  const int32_t left = col1 - 1, right = col2 - 1;
  for (int32_t sheet = sheet1; sheet <= sheet2; ++sheet) {
    TCellList& cells = *FWorkbook.Sheets().Item(sheet - 1).Cells;
    const int32_t lastRow = std::min(row2, cells.Count());
    // Rows of a table keep their columns at the same places: the place of
    // the right column in one row is tried first in the next.
    int32_t rightAt = -1;
    for (int32_t r = row1; r <= lastRow; ++r) {
      PrefetchRows(cells, r - 1);
      const TCellAndRowRecordList* row = cells.CellsAt(r - 1);
      if (row == nullptr) continue;
      int32_t k = rightAt;
      if (k < 0 || k >= row->Count() || row->Items()[size_t(k)].Get_Col() != right) {
        if (row->Find(right, k)) rightAt = k;
        else --k;
      }
      for (; k >= 0; --k) {
        // A formula calculated on the way leaves the row's entries in place.
        const TCell& cell = row->Items()[size_t(k)];
        const int32_t c = cell.Get_Col();
        if (c < left) break;
        TNumberCell number;
        if (AsFormulaOrNull(cell) != nullptr)
          number.Value = cells.GetNumericValueAndRecalc(sheet - 1, r - 1, c, k + 1, &FXls, calcState, calcStack,
                                                        number.Kind, number.Error);
        else
          number.Value = cell.GetNumericValue(number.Kind, number.Error);
        ++visited;
        if (!visit.Visit(number)) return true;
      }
    }
  }
  return true;
}

bool TSheetCellReader::ReadColumnNumbers(int32_t sheet, int32_t col, int32_t row1, int32_t row2,
                                         const TCalcState& calcState, TNumberCell* out) {
  if (ReadsThroughWorkbook(calcState)) return false;
  const TCellList* cells = FWorkbook.Sheets().Item(sheet - 1).Cells.get();
  if (cells == nullptr || row1 < 1 || row2 > cells->Count()) return false;
  const int32_t c = col - 1;
  int32_t at = -1;  // the column's place in the row before, tried first
  for (int32_t r = row1 - 1; r < row2; ++r) {
    PrefetchRows(*cells, r);
    const TCellAndRowRecordList* row = cells->CellsAt(r);
    if (row == nullptr) continue;
    if (at < 0 || at >= row->Count() || row->Items()[size_t(at)].Get_Col() != c) {
      int32_t k = 0;
      if (!row->Find(c, k)) continue;
      at = k;
    }
    const TCell& cell = row->Items()[size_t(at)];
    if (AsFormulaOrNull(cell) != nullptr) return false;
    TNumberCell& place = out[r - (row1 - 1)];
    place.Value = cell.GetNumericValue(place.Kind, place.Error);
    place.Stored = true;
  }
  return true;
}

}  // namespace dedodiv
