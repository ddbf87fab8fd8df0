// The array, implicit-intersection and user-defined-function aggregators,
// the layout of a union as one array, and the running-average combinations.

#include "spreadsheet/formula/aggregators.h"

#include <algorithm>
#include <utility>

#include "spreadsheet/formula/cell_reader.h"
#include "spreadsheet/formula/formula_workbook.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/formula/formula_errors.h"
#include "spreadsheet/formula/parsed_token.h"
#include "spreadsheet/formula/work_limits.h"
#include "spreadsheet/values/cell_value.h"

namespace dedodiv {

namespace {

TFormulaValue ErrValueResult() { return TFormulaValue(TZozFormulaErrorValue::ErrValue); }

TFormulaValue ReadCell(TWorkbookInfo& info, int32_t sheet, int32_t row, int32_t col, int32_t hint,
                       TCalcState& calcState, TCalcStack calcStack) {
  if (info.Xls == nullptr) return TFormulaValue();
  if (ICellReader* reader = info.Xls->CellReader())
    return reader->Value(sheet, row, col, hint, calcState, calcStack).ToFormulaValue();
  return info.Xls->GetCellValueAndRecalc(sheet, row, col, hint, calcState, calcStack).ToFormulaValue();
}

// A value is single when it is no array or a one-by-one array.
bool IsSingle(const TFormulaValue& v) {
  return !v.IsArray() || (v.GetLength(0) == 1 && v.GetLength(1) == 1);
}

TSingleFormulaValue SingleOf(const TFormulaValue& v) {
  if (!v.IsArray()) return v.AsSingleValue();
  return v.GetItems(0, 0);
}

}  // namespace

TUdfAggregate& TUdfAggregate::Instance() {
  static TUdfAggregate instance;
  return instance;
}

TFormulaValue TUdfAggregate::Agg(TWorkbookInfo&, const UString& externBook, int32_t sheet1, int32_t sheet2,
                                 int32_t row1, int32_t col1, int32_t row2, int32_t col2, TCalcState&, TCalcStack) {
  return TFormulaValue(
      TSingleFormulaValue::Create(TXls3DRange::Create(externBook, sheet1, sheet2, row1, col1, row2, col2)));
}

TFormulaValue TArrayAggregate::Agg(TWorkbookInfo& info, const UString&, int32_t sheet1, int32_t sheet2,
                                   int32_t row1, int32_t col1, int32_t row2, int32_t col2, TCalcState& calcState,
                                   TCalcStack calcStack) {
  return TAggregation::ArrayAgg(info, sheet1, sheet2, row1, col1, row2, col2, calcState, calcStack);
}

TFormulaValue TArrayAggregate::AggValues(const TFormulaValue& right, const TFormulaValue& left, bool) {
  return TAggregation::ArrayAggValues(right, left);
}

TFormulaValue TBaseErrAggregate::Agg(TWorkbookInfo& info, const UString&, int32_t sheet1, int32_t sheet2,
                                     int32_t row1, int32_t col1, int32_t row2, int32_t col2, TCalcState& calcState,
                                     TCalcStack calcStack) {
  return TAggregation::IntersectionAgg(info, sheet1, sheet2, row1, col1, row2, col2, calcState, calcStack);
}

TFormulaValue TBaseErrAggregate::AggValues(const TFormulaValue&, const TFormulaValue&, bool) {
  return ErrValueResult();
}

TFormulaValue TAggregation::ArrayAgg(TWorkbookInfo& info, int32_t sheet1, int32_t sheet2, int32_t row1,
                                     int32_t col1, int32_t row2, int32_t col2, TCalcState& calcState,
                                     TCalcStack calcStack) {
  if (sheet1 != sheet2) return ErrValueResult();
  if (row1 == row2 && col1 == col2)
    return TExcelTypes::ConvertToAllowedObject(ReadCell(info, sheet1, row1, col1, -1, calcState, calcStack),
                                               info.Dates1904);
  TBaseParsedToken::OrderRange(sheet1, sheet2, row1, col1, row2, col2);
  const int64_t rows = int64_t{row2} - row1 + 1;
  const int64_t cols = int64_t{col2} - col1 + 1;
  if (!ArrayFitsLimit(rows, cols)) return TFormulaValue(TZozFormulaErrorValue::ErrNum);
  TFormulaValue result = TFormulaValue::Create(static_cast<int32_t>(rows), static_cast<int32_t>(cols));
  // The new array is written in place; a number needs no conversion.
  const TFormulaValueArrayRef items = result.AsArray();
  const int32_t lastRow = info.Xls == nullptr ? 0 : info.Xls->GetRowCount(sheet1);
  const int32_t walkTo = std::min(row2, lastRow);
  for (int32_t r = row1; r <= walkTo; ++r) {
    const auto row = (*items)[static_cast<size_t>(r - row1)];
    for (int32_t c = col2; c >= col1; --c) {
      TFormulaValue v = ReadCell(info, sheet1, r, c, -1, calcState, calcStack);
      if (v.IsEmpty()) continue;
      TSingleFormulaValue& item = row[static_cast<size_t>(c - col1)];
      if (v.IsNumber())
        item = TSingleFormulaValue(v.AsNumber());
      else
        item = TExcelTypes::ConvertToAllowedObject(v, info.Dates1904).AsSingleValue();
    }
  }
  return result;
}

TFormulaValue TAggregation::IntersectionAgg(TWorkbookInfo& info, int32_t sheet1, int32_t sheet2, int32_t row1,
                                            int32_t col1, int32_t row2, int32_t col2, TCalcState& calcState,
                                            TCalcStack calcStack) {
  if (!TBaseParsedToken::CheckCell(sheet1, row1, col1) || !TBaseParsedToken::CheckCell(sheet2, row2, col2))
    return ErrValueResult();
  if (sheet1 != sheet2) return ErrValueResult();
  if (row1 == row2 && col1 == col2) return ReadCell(info, sheet1, row1, col1, -1, calcState, calcStack);
  // A block of one row takes the formula's column, one of one column its
  // row, and one of several rows and columns the cell at both, whatever
  // sheet the block is on (a name of another sheet's block read in a cell
  // formula); a block that does not meet them is #VALUE!.
  const int64_t row = row1 == row2 ? int64_t{row1} : int64_t{info.Row} + 1 + info.RowOfs;
  const int64_t col = col1 == col2 ? int64_t{col1} : int64_t{info.Col} + 1 + info.ColOfs;
  if (row >= std::min(row1, row2) && row <= std::max(row1, row2) && col >= std::min(col1, col2) &&
      col <= std::max(col1, col2))
    return ReadCell(info, sheet1, static_cast<int32_t>(row), static_cast<int32_t>(col), -1, calcState, calcStack);
  return ErrValueResult();
}

TFormulaValue TAggregation::AggOneDimToArray(const TFormulaValue& array, const TFormulaValue& single,
                                             int32_t singleFirst) {
  const int32_t rows = array.GetLength(0);
  const int32_t cols = array.GetLength(1);
  const TSingleFormulaValue s = SingleOf(single);
  if (cols == 1) {
    TFormulaValue result = TFormulaValue::Create(rows + 1, 1);
    for (int32_t r = 0; r < rows; ++r) result.SetItems(r + singleFirst, 0, array.GetItems(r, 0));
    result.SetItems(singleFirst == 1 ? 0 : rows, 0, s);
    return result;
  }
  if (rows == 1) {
    TFormulaValue result = TFormulaValue::Create(1, cols + 1);
    for (int32_t c = 0; c < cols; ++c) result.SetItems(0, c + singleFirst, array.GetItems(0, c));
    result.SetItems(0, singleFirst == 1 ? 0 : cols, s);
    return result;
  }
  return ErrValueResult();
}

TFormulaValue TAggregation::ArrayAggValues(const TFormulaValue& right, const TFormulaValue& left) {
  const bool leftSingle = IsSingle(left);
  const bool rightSingle = IsSingle(right);
  if (leftSingle && rightSingle) {
    TFormulaValue result = TFormulaValue::Create(2, 1);
    result.SetItems(0, 0, SingleOf(left));
    result.SetItems(1, 0, SingleOf(right));
    return result;
  }
  if (leftSingle) return AggOneDimToArray(right, left, 1);
  if (rightSingle) return AggOneDimToArray(left, right, 0);

  const int32_t lr = left.GetLength(0), lc = left.GetLength(1);
  const int32_t rr = right.GetLength(0), rc = right.GetLength(1);
  // Where the second array goes, and whether it is transposed.
  int32_t rowOfs = 0, colOfs = 0, rows = 0, cols = 0;
  bool transpose = false;
  if (lr == rr) {
    rows = lr, cols = lc + rc, colOfs = lc;
  } else if (lc == rc) {
    rows = lr + rr, cols = lc, rowOfs = lr;
  } else if (lc == rr) {
    rows = lr + rc, cols = lc, rowOfs = lr, transpose = true;
  } else if (lr == rc) {
    rows = lr, cols = lc + rr, colOfs = lc, transpose = true;
  } else {
    return ErrValueResult();
  }
  TFormulaValue result = TFormulaValue::Create(rows, cols);
  for (int32_t r = 0; r < lr; ++r)
    for (int32_t c = 0; c < lc; ++c) result.SetItems(r, c, left.GetItems(r, c));
  for (int32_t r = 0; r < rr; ++r)
    for (int32_t c = 0; c < rc; ++c) {
      if (transpose)
        result.SetItems(rowOfs + c, colOfs + r, right.GetItems(r, c));
      else
        result.SetItems(rowOfs + r, colOfs + c, right.GetItems(r, c));
    }
  return result;
}

namespace {

int64_t AddCounts(int64_t a, int64_t b) {
  int64_t sum = 0;
  if (__builtin_add_overflow(a, b, &sum)) throw EMathError(u"Arithmetic overflow");
  return sum;
}

}  // namespace

TAverageValue TAverageValueOps::Add(const TAverageValue& a, const TAverageValue& b) {
  return TAverageValue::Create(a.Sum + b.Sum, AddCounts(a.ValueCount, b.ValueCount));
}

TAverageValue TAverageValueOps::Mult(const TAverageValue& a, const TAverageValue& b) {
  if (a.ValueCount == 0) return b;
  if (b.ValueCount == 0) return a;
  return TAverageValue::Create(a.Sum * b.Sum, AddCounts(a.ValueCount, b.ValueCount));
}

}  // namespace dedodiv
