// OFFSET, INDEX and ADDRESS.

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/formula/aggregate.h"
#include "spreadsheet/formula/formula_workbook.h"
#include "spreadsheet/formula/eval_context.h"
#include "spreadsheet/formula/reference_tokens.h"
#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/functions/reference_functions.h"
#include "spreadsheet/values/cell_address.h"
#include "spreadsheet/values/cell_value.h"

namespace dedodiv {

namespace {

using Err = TZozFormulaErrorValue;

TFormulaValue Error(Err e) { return TFormulaValue(e); }

int32_t ArrayRows(const TFormulaValueArrayRef& a) { return a == nullptr ? 0 : static_cast<int32_t>(a->size()); }
int32_t ArrayCols(const TFormulaValueArrayRef& a) {
  return a == nullptr || a->empty() ? 0 : static_cast<int32_t>((*a)[0].size());
}

// A size or offset argument of OFFSET as a whole number. firstItem: an array
// gives its first item (rows, cols); otherwise only a one-item array is
// accepted (height, width).
TFormulaValue ReadOffsetInt(const TFormulaValue& value, bool firstItem, int32_t& out) {
  if (value.IsNumber()) {
    // A whole number is itself (the usual literal or computed start).
    const double d = value.AsNumber();
    if (d >= -2147483648.0 && d <= 2147483647.0 && d == std::trunc(d)) {
      out = static_cast<int32_t>(d);
      return TFormulaValue();
    }
  }
  if (value.IsArray()) {
    const TFormulaValueArrayRef a = value.AsArray();
    const bool one = ArrayRows(a) == 1 && ArrayCols(a) == 1;
    if (firstItem ? (ArrayRows(a) < 1 || ArrayCols(a) < 1) : !one) return Error(Err::ErrValue);
    return ReadOffsetInt(TBaseParsedToken::GetItem(a, 0, 0), firstItem, out);
  }
  if (value.IsError()) return value;
  TZozFormulaErrorValue err = Err::ErrValue;
  if (!TBaseParsedToken::GetInt(value, out, err)) return Error(err);
  return TFormulaValue();
}

bool InRows(int64_t r) { return r >= 1 && r <= TZozConsts::Max_Rows() + 1; }
bool InCols(int64_t c) { return c >= 1 && c <= TZozConsts::Max_Columns() + 1; }

// The cells of a rectangle read one by one into an array (1-based, ordered).
TFormulaValue ReadCells(TFormulaWorkbook* xls, int32_t sheet, int32_t r1, int32_t c1, int32_t r2, int32_t c2,
                        TCalcState& calcState, TCalcStack calcStack) {
  const int64_t rows = int64_t{r2} - r1 + 1, cols = int64_t{c2} - c1 + 1;
  if (rows * cols > MaxArrayCells) return Error(Err::ErrNum);
  TFormulaValue r = TFormulaValue::Create(static_cast<int32_t>(rows), static_cast<int32_t>(cols));
  for (int32_t i = 0; i < rows; ++i)
    for (int32_t j = 0; j < cols; ++j) {
      const TCellValue cell = xls->GetCellValueAndRecalc(sheet, r1 + i, c1 + j, -1, calcState, calcStack);
      r.SetItems(i, j, cell.ToSingleFormulaValue());
      if (calcState.Aborted) return Error(Err::ErrNA);
    }
  return TBaseParsedToken::UnPack(r);
}

// OFFSET's reference argument: a cell or area written as such read straight
// from its token, anything else through the general reading of a range.
Err ReadReference(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState, TCalcStack calcStack,
                  TAddress& first, TAddress& last) {
  const int32_t at = list.SavePosition();
  if (at > 0) {
    if (const TBaseParsedToken* token = list.GetToken(at - 1)) {
      Err err = NoErrorValue;
      if (TRefTokens::RectangleOf(*token, info, first, last, err)) {
        list.MoveTo(at - 1);
        calcState.TAddressResult = false;
        return err;
      }
    }
  }
  TFormulaValueArrayRef array;
  return TBaseParsedToken::GetRangeOrArray(list, info, calcState, calcStack, first, last, array, Err::ErrRef, false);
}

// The context of the formula moved into another workbook (the same one when
// xls is none or the formula's own).
TWorkbookInfo InBook(const TWorkbookInfo& info, TFormulaWorkbook* xls) {
  TWorkbookInfo r(info);
  if (xls != nullptr && xls != info.Xls) r.SetXls(xls);
  return r;
}

}  // namespace

// ------------------------------------------------------------------ OFFSET

TFormulaValue TOffsetToken::CalcRange(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                                      TCalcStack calcStack, TAddress& first, TAddress& last) const {
  int32_t left = FArgCount;  // arguments still on the list
  const auto fail = [&](const TFormulaValue& e) {
    list.FlushOperands(left);
    return e;
  };
  int32_t width = 0, height = 0, rows = 0, cols = 0;
  const auto readSize = [&](int32_t& size) -> TFormulaValue {
    const TFormulaValue v = list.EvaluateToken(info, calcState, calcStack);
    --left;
    if (v.IsError()) return v;
    if (v.IsMissingArg()) return TFormulaValue();
    TFormulaValue e = ReadOffsetInt(v, false, size);
    if (!e.IsEmpty()) return e;
    if (size == 0) return Error(Err::ErrRef);
    return TFormulaValue();
  };
  if (FArgCount >= 5) {
    const TFormulaValue e = readSize(width);
    if (!e.IsEmpty()) return fail(e);
  }
  if (FArgCount >= 4) {
    const TFormulaValue e = readSize(height);
    if (!e.IsEmpty()) return fail(e);
  }
  for (int32_t* target : {&cols, &rows}) {
    const TFormulaValue v = list.EvaluateToken(info, calcState, calcStack);
    --left;
    if (v.IsError()) return fail(v);
    const TFormulaValue e = ReadOffsetInt(v, true, *target);
    if (!e.IsEmpty()) return fail(e);
  }
  int64_t c = cols, r = rows;
  int64_t w = width, h = height;
  if (w < 0) {
    c = c + w + 1;
    w = -w;
  }
  if (h < 0) {
    r = r + h + 1;
    h = -h;
  }
  TAddress a = NullAddress(), b = NullAddress();
  const Err err = ReadReference(list, info, calcState, calcStack, a, b);
  if (err != NoErrorValue) return Error(err);
  if (!AddressHasValue(a) || !AddressHasValue(b)) return Error(Err::ErrValue);
  const int64_t r1 = a.Row + r, c1 = a.Col + c;
  if (!InRows(r1) || !InCols(c1)) return Error(Err::ErrRef);
  const int64_t r2 = h != 0 ? r1 + h - 1 : b.Row + r;
  const int64_t c2 = w != 0 ? c1 + w - 1 : b.Col + c;
  if (!InRows(r2) || !InCols(c2)) return Error(Err::ErrRef);
  first = a;
  last = b;
  first.Row = static_cast<int32_t>(r1);
  first.Col = static_cast<int32_t>(c1);
  last.Row = static_cast<int32_t>(r2);
  last.Col = static_cast<int32_t>(c2);
  return TFormulaValue();
}

TFormulaValue TOffsetToken::EvaluateRef(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                                        TCalcStack calcStack) {
  TAddress a = NullAddress(), b = NullAddress();
  const TFormulaValue e = CalcRange(list, info, calcState, calcStack, a, b);
  if (!e.IsEmpty()) return e;
  if (a.Xls == b.Xls && a.Sheet == b.Sheet && a.Row == b.Row && a.Col == b.Col) return TFormulaValue(a);
  return TFormulaValue::Create(std::vector<TAddress>{a, b}, false);
}

TFormulaValue TOffsetToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                                     TCalcState& calcState, TCalcStack calcStack) {
  TAddress a = NullAddress(), b = NullAddress();
  const TFormulaValue e = CalcRange(list, info, calcState, calcStack, a, b);
  if (!e.IsEmpty()) return e;
  if (a.Xls != b.Xls) return Error(Err::ErrValue);
  if (info.IsArrayFormula && dynamic_cast<TArrayAggregate*>(&aggregate) == nullptr) {
    if (a.Sheet != b.Sheet || a.Xls == nullptr) return Error(Err::ErrValue);
    return ReadCells(BookOf(a), a.Sheet, std::min(a.Row, b.Row), std::min(a.Col, b.Col), std::max(a.Row, b.Row),
                     std::max(a.Col, b.Col), calcState, calcStack);
  }
  TWorkbookInfo inBook = InBook(info, BookOf(a));
  inBook.SheetIndexBase1 = a.Sheet;
  return aggregate.Agg(inBook, UString(), a.Sheet, b.Sheet, a.Row, a.Col, b.Row, b.Col, calcState, calcStack);
}

// ------------------------------------------------------------------- INDEX

namespace {

TFormulaValueArrayRef Pack(const TFormulaValue& v) {
  if (v.IsArray() && v.AsArray() != nullptr) return v.AsArray();
  TFormulaValue one = TFormulaValue::Create(1, 1);
  one.SetItems(0, 0, v.IsArray() ? TSingleFormulaValue() : v.AsSingleValue());
  return one.AsArray();
}

// A row or column number: -1 for a missing one.
Err GetRowCol(const TFormulaValue& v, int32_t& index) {
  index = -1;
  if (v.IsMissingArg()) return NoErrorValue;
  if (v.IsError()) return v.AsError();
  Err err = Err::ErrValue;
  if (!TBaseParsedToken::GetUInt(v, index, err)) return err;
  return NoErrorValue;
}

// The item of an index array at a position of the result: an array of one
// row or one column repeats; outside it the position has no item.
TFormulaValue IndexItem(const TFormulaValueArrayRef& a, int32_t row, int32_t col, bool& outside) {
  const int32_t rows = ArrayRows(a), cols = ArrayCols(a);
  if (rows == 1) row = 0;
  if (cols == 1) col = 0;
  if (row >= rows || col >= cols) {
    outside = true;
    return TFormulaValue();
  }
  return TFormulaValue((*a)[static_cast<size_t>(row)][static_cast<size_t>(col)]);
}

TFormulaValue SliceH(const TFormulaValueArrayRef& a, int32_t row) {
  if (row > ArrayRows(a)) return Error(Err::ErrRef);
  const int32_t cols = ArrayCols(a);
  TFormulaValue r = TFormulaValue::Create(1, cols);
  for (int32_t j = 0; j < cols; ++j) r.SetItems(0, j, (*a)[static_cast<size_t>(row - 1)][static_cast<size_t>(j)]);
  return TBaseParsedToken::UnPack(r);
}

TFormulaValue SliceV(const TFormulaValueArrayRef& a, int32_t col) {
  if (col > ArrayCols(a)) return Error(Err::ErrRef);
  const int32_t rows = ArrayRows(a);
  TFormulaValue r = TFormulaValue::Create(rows, 1);
  for (int32_t i = 0; i < rows; ++i) r.SetItems(i, 0, (*a)[static_cast<size_t>(i)][static_cast<size_t>(col - 1)]);
  return TBaseParsedToken::UnPack(r);
}

}  // namespace

TFormulaValue TIndexToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                                    TCalcState& calcState, TCalcStack calcStack) {
  return EvaluateValOrRef(list, info, aggregate, calcState, calcStack, false);
}

TFormulaValue TIndexToken::EvaluateRef(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                                       TCalcStack calcStack) {
  return EvaluateValOrRef(list, info, TErr2Aggregate::Instance(), calcState, calcStack, true);
}

TFormulaValue TIndexToken::EvaluateValOrRef(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                                            TCalcState& calcState, TCalcStack calcStack, bool asRef) const {
  int32_t left = FArgCount;
  const auto fail = [&](const TFormulaValue& e) {
    list.FlushOperands(left);
    return e;
  };
  int32_t area = 1;
  if (FArgCount >= 4) {
    const TFormulaValue v = list.EvaluateToken(info, calcState, calcStack);
    --left;
    if (v.IsError()) return fail(v);
    if (!v.IsMissingArg()) {
      Err err = Err::ErrValue;
      if (!GetUInt(UnPackToFirstElement(v), area, err)) return fail(Error(err));
    }
  }
  TFormulaValueArrayRef cols;
  if (FArgCount >= 3) {
    const TFormulaValue v = list.EvaluateToken(info, calcState, calcStack);
    --left;
    if (v.IsError()) return fail(v);
    cols = Pack(v);
  } else {
    cols = Pack(TFormulaValue::MissingArg());
  }
  const TFormulaValue rowValue = list.EvaluateToken(info, calcState, calcStack);
  --left;
  if (rowValue.IsError()) return fail(rowValue);
  const TFormulaValueArrayRef rows = Pack(rowValue);

  TAddressArray areas;
  TFormulaValueArrayRef array;
  const Err err = GetRangeOrArray(list, info, calcState, calcStack, areas, array, Err::ErrRef, true, true, false);
  if (err != NoErrorValue) return Error(err);

  const int32_t nRows = std::max(ArrayRows(rows), ArrayRows(cols));
  const int32_t nCols = std::max(ArrayCols(rows), ArrayCols(cols));
  if (nRows == 1 && nCols == 1)
    return GetOneIndex(info, aggregate, calcState, calcStack, asRef, array, area, GetItem(rows, 0, 0),
                       GetItem(cols, 0, 0), areas, false);
  if (static_cast<int64_t>(nRows) * nCols > MaxArrayCells) return Error(Err::ErrNum);
  TFormulaValue r = TFormulaValue::Create(nRows, nCols);
  for (int32_t i = 0; i < nRows; ++i)
    for (int32_t j = 0; j < nCols; ++j) {
      bool outside = false;
      const TFormulaValue rv = IndexItem(rows, i, j, outside);
      const TFormulaValue cv = IndexItem(cols, i, j, outside);
      const TFormulaValue item =
          outside ? Error(Err::ErrNA)
                  : UnPackToFirstElement(
                        GetOneIndex(info, aggregate, calcState, calcStack, asRef, array, area, rv, cv, areas, true));
      r.SetItems(i, j, item.IsArray() ? TSingleFormulaValue(Err::ErrValue) : item.AsSingleValue());
    }
  return UnPack(r);
}

TFormulaValue TIndexToken::GetOneIndex(TWorkbookInfo& info, TBaseAggregate& aggregate, TCalcState& calcState,
                                       TCalcStack calcStack, bool asRef, const TFormulaValueArrayRef& array,
                                       int32_t area, const TFormulaValue& rowValue, const TFormulaValue& colValue,
                                       const TAddressArray& areas, bool broadcast) const {
  int32_t row = -1, col = -1;
  Err err = GetRowCol(rowValue, row);
  if (err != NoErrorValue) return Error(err);
  err = GetRowCol(colValue, col);
  if (err != NoErrorValue) return Error(err);
  const bool single = FArgCount < 3;
  if (broadcast) {
    if (row < 1) row = 1;
    if (col < 1) col = 1;
  }
  if (array != nullptr) {
    if (asRef || area != 1) return Error(Err::ErrRef);
    const int32_t rows = ArrayRows(array), cols = ArrayCols(array);
    if (single) {
      if (cols == 1) {
        col = 1;
      } else if (rows == 1) {
        col = row;
        row = 1;
      } else {
        col = broadcast ? 1 : 0;
      }
    }
    if (row < 0) row = 0;
    if (col < 0) col = 0;
    if (row > 0 && col > 0) {
      if (row > rows || col > cols) return Error(Err::ErrRef);
      return TFormulaValue((*array)[static_cast<size_t>(row - 1)][static_cast<size_t>(col - 1)]);
    }
    if (row > 0) return SliceH(array, row);
    if (col > 0) return SliceV(array, col);
    return TFormulaValue(array);
  }

  const int32_t count = TAddressList::Count(areas);
  if (area < 1 || area > count) return Error(Err::ErrRef);
  // The union lists its right operand's areas first: area k as written is
  // pair count - k.
  const size_t pair = static_cast<size_t>(count - area);
  const TAddress& a = areas[2 * pair];
  const TAddress& b = areas[2 * pair + 1];
  if (a.Xls != b.Xls || a.BookName != b.BookName || a.Sheet != b.Sheet) return Error(Err::ErrRef);
  int32_t r1 = std::min(a.Row, b.Row), r2 = std::max(a.Row, b.Row);
  int32_t c1 = std::min(a.Col, b.Col), c2 = std::max(a.Col, b.Col);
  const int32_t height = r2 - r1 + 1, width = c2 - c1 + 1;
  if (single) {
    if (width == 1) {
      col = 1;
    } else if (height == 1 && row >= 0) {
      col = row;
      row = 1;
    } else {
      return Error(Err::ErrRef);
    }
  }
  if (row < 0) row = 0;
  if (row > height || col > width) return Error(Err::ErrRef);
  if (row >= 1 && col >= 1) {
    const TAddress cell{a.Xls, a.BookName, a.Sheet, r1 + row - 1, c1 + col - 1};
    if (asRef) return TFormulaValue(cell);
    if (a.Xls == nullptr) return Error(Err::ErrRef);
    return BookOf(a)->GetCellValueAndRecalc(cell.Sheet, cell.Row, cell.Col, -1, calcState, calcStack).ToFormulaValue();
  }
  if (row >= 1) r1 = r2 = r1 + row - 1;
  if (col >= 1) c1 = c2 = c1 + col - 1;
  if (asRef)
    return TFormulaValue::Create(std::vector<TAddress>{TAddress{a.Xls, a.BookName, a.Sheet, r1, c1},
                                                       TAddress{b.Xls, b.BookName, b.Sheet, r2, c2}},
                                 false);
  TWorkbookInfo inBook = InBook(info, BookOf(a));
  return aggregate.Agg(inBook, a.BookName, a.Sheet, b.Sheet, r1, c1, r2, c2, calcState, calcStack);
}

// ----------------------------------------------------------------- ADDRESS

TFormulaValue TAddressToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                      TCalcState& calcState, TCalcStack calcStack) {
  std::vector<TFormulaValue> values{TFormulaValue(int32_t{0}), TFormulaValue(int32_t{0}), TFormulaValue(int32_t{1}),
                                    TFormulaValue(true), TFormulaValue(UString())};
  return DoArguments(list, info, calcState, calcStack, FArgCount, values,
                     {TArgType::Int, TArgType::Int, TArgType::Int, TArgType::Boolean, TArgType::String}, false);
}

TFormulaValue TAddressToken::DoOneArg(TWorkbookInfo&, std::vector<TFormulaValue>& values) {
  const auto intOf = [](const TFormulaValue& v) {
    double d = 0;
    return v.TryToDouble(d, false) ? static_cast<int32_t>(d) : 0;
  };
  const bool a1 = values[3].IsBoolean() ? values[3].AsBoolean() : true;
  const UString sheet = values[4].IsString() ? values[4].AsString() : UString();
  return CalcAddress(intOf(values[0]), intOf(values[1]), intOf(values[2]), a1, sheet);
}

TFormulaValue TAddressToken::CalcAddress(int32_t row, int32_t col, int32_t absKind, bool a1, const UString& sheet) {
  const int32_t maxKind = TZozConsts::Get_ExcelVersion() == TExcelVersion::v97_2003 ? 8 : 4;
  if (absKind < 1 || absKind > maxKind) return Error(Err::ErrValue);
  const int32_t k = (absKind - 1) % 4;
  const bool rowAbs = k == 0 || k == 1;
  const bool colAbs = k == 0 || k == 2;
  if (!InCols(col) || !InRows(row)) return Error(Err::ErrValue);
  const TCellAddress address = TCellAddress::Create(sheet, row, col, rowAbs, colAbs);
  return TFormulaValue(a1 ? address.CellRef() : address.CellRefR1C1(-1, -1));
}

}  // namespace dedodiv
