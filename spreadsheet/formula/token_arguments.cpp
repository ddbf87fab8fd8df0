// Range and array arguments of the token base: address lists of reference
// arguments, arrays of values, element access with broadcasting (a one-row
// or one-column array repeats along that dimension, other positions outside
// an array give #N/A), the argument list of scalar functions applied
// element by element over array arguments (DoArguments); an array operand of
// references and operators is read into flat vectors (flat_array_eval.h).

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "spreadsheet/formula/formula_workbook.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/formula/aggregate.h"
#include "spreadsheet/formula/argument_items.h"
#include "spreadsheet/formula/eval_context.h"
#include "spreadsheet/formula/flat_array_eval.h"
#include "spreadsheet/formula/formula_errors.h"
#include "spreadsheet/formula/parsed_token.h"
#include "spreadsheet/formula/token_classes.h"
#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/formula/work_limits.h"
#include "spreadsheet/values/cell_value.h"
#include "spreadsheet/values/value_text.h"

namespace dedodiv {

namespace {

TFormulaValue Error(TZozFormulaErrorValue e) { return TFormulaValue(e); }

int32_t Rows(const TFormulaValueArray& a) { return static_cast<int32_t>(a.size()); }
int32_t Cols(const TFormulaValueArray& a) { return a.empty() ? 0 : static_cast<int32_t>(a[0].size()); }

TFormulaValueArrayRef OneByOne(const TSingleFormulaValue& value) {
  return std::make_shared<TFormulaValueArray>(TFormulaValueArray::TOneElement(), value);
}

// Writes one cell of a result array, checked.
void SetResult(TFullArray& r, int32_t row, int32_t col, const TFormulaValue& value) {
  if (row < 0 || col < 0 || static_cast<size_t>(row) >= r.size() || static_cast<size_t>(col) >= r[row].size())
    throw ERangeError(u"Result position out of bounds");
  r[static_cast<size_t>(row)][static_cast<size_t>(col)] = value;
}

// Temporarily evaluates as an array formula.
class TArrayFormulaScope {
 public:
  explicit TArrayFormulaScope(TWorkbookInfo& info) : FInfo(info), FSaved(info.IsArrayFormula) {
    info.IsArrayFormula = true;
  }
  ~TArrayFormulaScope() { FInfo.IsArrayFormula = FSaved; }
  TArrayFormulaScope(const TArrayFormulaScope&) = delete;
  TArrayFormulaScope& operator=(const TArrayFormulaScope&) = delete;

 private:
  TWorkbookInfo& FInfo;
  bool FSaved;
};

TFormulaValue TextsOf(const TFormulaValueArray& source) {
  auto texts = std::make_shared<TFormulaValueArray>();
  texts->reserve(source.size());
  for (const auto& row : source) {
    TFormulaValueRow line;
    line.reserve(row.size());
    for (const TSingleFormulaValue& item : row) line.emplace_back(FormulaText(item));
    texts->push_back(std::move(line));
  }
  return TFormulaValue(texts);
}

}  // namespace

UString CellText(const TFormulaValue& v) { return FormulaText(TCellValue(v)); }

// --- Range arguments ---

TZozFormulaErrorValue TBaseParsedToken::GetRange(const TFormulaValue& v, TAddressArray& addresses,
                                                 TZozFormulaErrorValue errNotRange) {
  addresses.clear();
  if (v.IsCellRange()) {
    addresses = v.AsCellRange();
    return NoErrorValue;
  }
  // A cell address is its first two cells, or its one cell twice; read in
  // place (every range argument of every formula passes here).
  if (v.IsCellAddress()) {
    const std::vector<TAddress>& cells = v.AsCellAddress();
    if (cells.empty()) return errNotRange;
    addresses.reserve(2);
    addresses.push_back(cells[0]);
    addresses.push_back(cells.size() > 1 ? cells[1] : cells[0]);
    return NoErrorValue;
  }
  if (v.IsError()) return v.AsError();
  return errNotRange;
}

TZozFormulaErrorValue TBaseParsedToken::GetRange(const TFormulaValue& v, TAddress& first, TAddress& last,
                                                 TZozFormulaErrorValue errNotRange) {
  TAddressArray addresses;
  TZozFormulaErrorValue result = GetRange(v, addresses, errNotRange);
  if (result != NoErrorValue) return result;
  if (TAddressList::Count(addresses) != 1) return errNotRange;
  first = addresses[0];
  last = addresses[1];
  return NoErrorValue;
}

bool TBaseParsedToken::IsFullOfErrors(const TFormulaValue& v) {
  if (v.IsArray()) {
    TFormulaValueArrayRef array = v.AsArray();
    if (array == nullptr || array->empty()) return false;
    for (const auto& row : *array)
      for (const TSingleFormulaValue& item : row)
        if (!item.IsError()) return false;
    return true;
  }
  return v.IsError();
}

bool TBaseParsedToken::IsFullOfAddresses(const TFormulaValue& v) {
  if (v.IsError() || !v.IsArray()) return false;
  for (const auto& row : *v.AsArray())
    for (const TSingleFormulaValue& item : row)
      if (!item.IsCellAddress() && !item.IsCellRange() && !item.IsError()) return false;
  return true;
}

namespace {

// A number, text or Boolean, or an array holding no reference: what a
// reference request gives for an argument computed by value.
bool HoldsValuesOnly(const TFormulaValue& v) {
  if (v.IsArray()) {
    for (const auto& row : *v.AsArray())
      for (const TSingleFormulaValue& item : row)
        if (item.IsCellAddress() || item.IsCellRange()) return false;
    return true;
  }
  return v.IsNumber() || v.IsDateTime() || v.IsString() || v.IsBoolean();
}

// The reading of a range or array argument; with flat, an operand of
// references and operators evaluated as an array stays flat there.
TZozFormulaErrorValue RangeOrArray(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                                   TCalcStack calcStack, TAddressArray& addresses, TFormulaValueArrayRef& array,
                                   TFlatArray* flat, TZozFormulaErrorValue errNotRange, bool allowArrays,
                                   bool allowSingle, bool convertToNumber, bool& isSingle, bool dates1904,
                                   bool keepTail) {
  addresses.clear();
  array = nullptr;
  if (flat != nullptr) *flat = TFlatArray();
  isSingle = false;
  const int32_t start = list.SavePosition();
  calcState.TAddressResult = false;

  TFormulaValue v = list.EvaluateTokenRef(info, calcState, calcStack);
  const bool fullOfAddresses = TBaseParsedToken::IsFullOfAddresses(v);
  if (allowArrays && fullOfAddresses && calcState.TAddressResult) {
    array = v.AsArray();
    return NoErrorValue;
  }
  // A token that answers a reference request with values (IF over an array
  // condition, a function called by name) gave the argument's value: in an
  // array formula that is the array itself, elsewhere it is read again as
  // one, as an argument with no reference form is.
  const bool valuesOnly = allowArrays && HoldsValuesOnly(v);
  if (valuesOnly && info.IsArrayFormula && v.IsArray() && !TBaseParsedToken::IsFullOfErrors(v)) {
    array = v.AsArray();
    return NoErrorValue;
  }
  if ((allowArrays && TBaseParsedToken::IsFullOfErrors(v)) || fullOfAddresses || valuesOnly) {
    list.RestorePosition(start);
    TFormulaValue w;
    {
      TArrayFormulaScope scope(info);
      TFlatArray kept;
      TFlatArray& out = flat != nullptr ? *flat : kept;
      if (!EvaluateFlatArray(list, info, calcState, calcStack, w, out, keepTail && flat != nullptr))
        w = list.EvaluateToken(info, &TArrayAggregate::Instance(), calcState, calcStack);
      else if (out.IsArray() && flat != nullptr)
        return NoErrorValue;
      else if (out.IsArray())
        w = TFormulaValue(out.ToArray());
    }
    if (w.IsArray()) {
      array = w.AsArray();
      return NoErrorValue;
    }
    if (w.IsError()) return w.AsError();
    double d = 0;
    if (convertToNumber && TBaseParsedToken::ExtToDouble(w, d, dates1904)) {
      if (!allowSingle) return TZozFormulaErrorValue::ErrNA;
      array = OneByOne(TSingleFormulaValue(d));
      isSingle = true;
    } else if (allowSingle) {
      array = OneByOne(w.AsSingleValue());
      isSingle = true;
    }
    if (array != nullptr) return NoErrorValue;
    v = w;
  }
  if (v.IsError()) return v.AsError();
  return TBaseParsedToken::GetRange(v, addresses, errNotRange);
}

}  // namespace

TZozFormulaErrorValue TBaseParsedToken::GetRangeOrArray(TParsedTokenList& list, TWorkbookInfo& info,
                                                        TCalcState& calcState, TCalcStack calcStack,
                                                        TAddressArray& addresses, TFormulaValueArrayRef& array,
                                                        TZozFormulaErrorValue errNotRange, bool allowArrays,
                                                        bool allowSingle, bool convertToNumber, bool& isSingle,
                                                        bool dates1904) {
  return RangeOrArray(list, info, calcState, calcStack, addresses, array, nullptr, errNotRange, allowArrays,
                      allowSingle, convertToNumber, isSingle, dates1904, false);
}

TZozFormulaErrorValue GetRangeOrFlatArray(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                                          TCalcStack calcStack, TAddressArray& addresses,
                                          TFormulaValueArrayRef& array, TFlatArray& flat,
                                          TZozFormulaErrorValue errNotRange, bool allowArrays, bool allowSingle,
                                          bool convertToNumber, bool keepTail) {
  bool isSingle = false;
  return RangeOrArray(list, info, calcState, calcStack, addresses, array, &flat, errNotRange, allowArrays,
                      allowSingle, convertToNumber, isSingle, info.Dates1904, keepTail);
}

TZozFormulaErrorValue TBaseParsedToken::GetRangeOrArray(TParsedTokenList& list, TWorkbookInfo& info,
                                                        TCalcState& calcState, TCalcStack calcStack,
                                                        TAddressArray& addresses, TFormulaValueArrayRef& array,
                                                        TZozFormulaErrorValue errNotRange, bool allowArrays,
                                                        bool allowSingle, bool convertToNumber) {
  bool isSingle = false;
  return GetRangeOrArray(list, info, calcState, calcStack, addresses, array, errNotRange, allowArrays, allowSingle,
                         convertToNumber, isSingle, info.Dates1904);
}

TZozFormulaErrorValue TBaseParsedToken::GetRangeOrArray(TParsedTokenList& list, TWorkbookInfo& info,
                                                        TCalcState& calcState, TCalcStack calcStack,
                                                        TAddressArray& addresses, TFormulaValueArrayRef& array,
                                                        bool allowArrays) {
  return GetRangeOrArray(list, info, calcState, calcStack, addresses, array, TZozFormulaErrorValue::ErrRef,
                         allowArrays, true, true);
}

TZozFormulaErrorValue TBaseParsedToken::GetRangeOrArray(TParsedTokenList& list, TWorkbookInfo& info,
                                                        TCalcState& calcState, TCalcStack calcStack, TAddress& first,
                                                        TAddress& last, TFormulaValueArrayRef& array,
                                                        TZozFormulaErrorValue errNotRange, bool allowArrays,
                                                        bool allowSingle, bool convertToNumber) {
  TAddressArray addresses;
  TZozFormulaErrorValue result = GetRangeOrArray(list, info, calcState, calcStack, addresses, array, errNotRange,
                                                 allowArrays, allowSingle, convertToNumber);
  if (result != NoErrorValue || array != nullptr) return result;
  const int32_t pairs = TAddressList::Count(addresses);
  if (pairs == 0) return TZozFormulaErrorValue::ErrNA;
  if (pairs > 1) return errNotRange;
  first = addresses[0];
  last = addresses[1];
  return NoErrorValue;
}

TZozFormulaErrorValue TBaseParsedToken::GetRangeOrArray(TParsedTokenList& list, TWorkbookInfo& info,
                                                        TCalcState& calcState, TCalcStack calcStack, TAddress& first,
                                                        TAddress& last, TFormulaValueArrayRef& array,
                                                        TZozFormulaErrorValue errNotRange, bool allowArrays) {
  return GetRangeOrArray(list, info, calcState, calcStack, first, last, array, errNotRange, allowArrays, true, true);
}

TZozFormulaErrorValue TBaseParsedToken::GetRangeOrArray(TParsedTokenList& list, TWorkbookInfo& info,
                                                        TCalcState& calcState, TCalcStack calcStack, TAddress& first,
                                                        TAddress& last, TFormulaValueArrayRef& array,
                                                        bool allowArrays) {
  return GetRangeOrArray(list, info, calcState, calcStack, first, last, array, TZozFormulaErrorValue::ErrRef,
                         allowArrays);
}

bool TBaseParsedToken::CalcArraySize(const TAddress& first, const TAddress& last, const TFormulaValueArrayRef& array,
                                     int32_t& rows, int32_t& cols, TFormulaValue& err, TZozFormulaErrorValue errCode) {
  rows = cols = 0;
  err = TFormulaValue();
  if (AddressHasValue(first) && AddressHasValue(last)) {
    if (first.Xls != last.Xls || first.BookName != last.BookName || first.Sheet != last.Sheet) {
      err = Error(errCode);
      return false;
    }
    rows = static_cast<int32_t>(std::llabs(static_cast<int64_t>(last.Row) - first.Row) + 1);
    cols = static_cast<int32_t>(std::llabs(static_cast<int64_t>(last.Col) - first.Col) + 1);
    return true;
  }
  if (array != nullptr) {
    rows = Rows(*array);
    cols = Cols(*array);
    return true;
  }
  err = Error(TZozFormulaErrorValue::ErrValue);
  return false;
}

bool TBaseParsedToken::CalcArraySize(const TAddress& first, const TAddress& last, const TFormulaValueArrayRef& array,
                                     int32_t& rows, int32_t& cols, TFormulaValue& err) {
  return CalcArraySize(first, last, array, rows, cols, err, TZozFormulaErrorValue::ErrValue);
}

void TBaseParsedToken::TrimRows(TAddress& first, TAddress& last) {
  if (IsNullAddress(first) || IsNullAddress(last)) return;
  auto usedRows = [](const TAddress& a) { return BookOf(a) != nullptr ? BookOf(a)->GetRowCount(a.Sheet) : 0; };
  int32_t m = usedRows(first) + 1;
  if (last.Xls != first.Xls || last.Sheet != first.Sheet) m = std::max(m, usedRows(last) + 1);
  m = std::max(m, first.Row);
  if (last.Row > m) last.Row = m;
}

TFormulaValue TBaseParsedToken::GetItemValue(TCalcState& calcState, TCalcStack calcStack,
                                             const TFormulaValueArrayRef& array, const TAddress& first,
                                             const TAddress&, int32_t row, int32_t col) {
  if (array != nullptr) {
    if (row < 0 || col < 0 || row >= Rows(*array) || static_cast<size_t>(col) >= (*array)[row].size())
      return Error(TZozFormulaErrorValue::ErrNA);
    return TFormulaValue((*array)[row][col]);
  }
  if (first.Xls == nullptr) return Error(TZozFormulaErrorValue::ErrNA);
  return BookOf(first)->GetCellValueAndRecalc(first.Sheet, first.Row + row, first.Col + col, -1, calcState, calcStack)
      .ToFormulaValue();
}

// --- Arrays ---

bool TBaseParsedToken::IsArrayArgument(const TFormulaValue& v, TFormulaValueArrayRef& array) {
  array = nullptr;
  if (!v.IsArray()) return false;
  array = v.AsArray();
  return true;
}

bool TBaseParsedToken::IsArrayArgument(const TFormulaValue& v, TFormulaValueArrayRef& result,
                                       TFormulaValueArrayRef& array) {
  result = nullptr;
  if (!IsArrayArgument(v, array)) return false;
  result = TFormulaValue::FormulaValueArrayCreate(std::max(1, Rows(*array)), Cols(*array));
  return true;
}

void TBaseParsedToken::FillArray(TFullArrayRef& full, TFormulaValueArrayRef& array, const TFormulaValue& value) {
  if (array == nullptr) {
    array = OneByOne(TSingleFormulaValue());
    full = std::make_shared<TFullArray>(1, std::vector<TFormulaValue>{value});
  } else if (full == nullptr) {
    full = std::make_shared<TFullArray>();
    full->reserve(array->size());
    for (const auto& row : *array) full->emplace_back(row.begin(), row.end());
  }
}

void TBaseParsedToken::FillArray(TFormulaValueArrayRef& array, const TFormulaValue& value) {
  if (array == nullptr) array = OneByOne(value.AsSingleValue());
}

void TBaseParsedToken::SetupArray(TFullArrayRef& full, TFormulaValueArrayRef& array, const TFormulaValue& value,
                                  int32_t& rows, int32_t& cols) {
  FillArray(full, array, value);
  GetMaxArrayDim(array, rows, cols);
}

void TBaseParsedToken::SetupArray(TFormulaValueArrayRef& array1, TFormulaValueArrayRef& array2,
                                  const TFormulaValue& value1, const TFormulaValue& value2, int32_t& rows,
                                  int32_t& cols) {
  FillArray(array1, value1);
  FillArray(array2, value2);
  GetMaxArrayDim(array1, rows, cols);
  GetMaxArrayDim(array2, rows, cols);
}

void TBaseParsedToken::SetupArray(TFormulaValueArrayRef& array1, TFormulaValueArrayRef& array2,
                                  TFormulaValueArrayRef& array3, const TFormulaValue& value1,
                                  const TFormulaValue& value2, const TFormulaValue& value3, TFullArrayRef& result) {
  FillArray(array1, value1);
  FillArray(array2, value2);
  FillArray(array3, value3);
  int32_t rows = 1, cols = 1;
  GetMaxArrayDim(array1, rows, cols);
  GetMaxArrayDim(array2, rows, cols);
  GetMaxArrayDim(array3, rows, cols);
  if (static_cast<int64_t>(rows) * cols > MaxArrayCells) throw ERangeError(u"Array too large");
  result = std::make_shared<TFullArray>(static_cast<size_t>(rows), std::vector<TFormulaValue>(static_cast<size_t>(cols)));
}

void TBaseParsedToken::GetMaxArrayDim(const TFormulaValueArrayRef& array, int32_t& rows, int32_t& cols) {
  rows = std::max(rows, 1);
  cols = std::max(cols, 1);
  if (array == nullptr) return;
  rows = std::max(rows, Rows(*array));
  cols = std::max(cols, Cols(*array));
}

void TBaseParsedToken::GetMaxArrayDim(const TFormulaValue& v, int32_t& rows, int32_t& cols) {
  rows = std::max(rows, 1);
  cols = std::max(cols, 1);
  if (!v.IsArray()) return;
  rows = std::max(rows, v.GetLength(0));
  cols = std::max(cols, v.GetLength(1));
}

bool TBaseParsedToken::SameDimensions(const TFormulaValue& a, const TFormulaValue& b) {
  return a.GetLength(0) == b.GetLength(0) && a.GetLength(1) == b.GetLength(1);
}

bool TBaseParsedToken::IsUniDim(const TFormulaValue& v) { return v.GetLength(0) == 1 && v.GetLength(1) == 1; }

bool TBaseParsedToken::CompatibleDimensions(const TFormulaValue& a, const TFormulaValue& b) {
  return SameDimensions(a, b) || IsUniDim(a) || IsUniDim(b);
}

TFormulaValueArrayRef TBaseParsedToken::GetArrayObj(const TFormulaValue& a, const TFormulaValue& b) {
  if (a.GetLength(0) > 1 || a.GetLength(1) > 1) return TFormulaValue::FormulaValueArrayCreate(a.GetLength(0), a.GetLength(1));
  if (b.IsEmpty()) return TFormulaValue::FormulaValueArrayCreate(1, 1);
  return TFormulaValue::FormulaValueArrayCreate(b.GetLength(0), b.GetLength(1));
}

namespace {
// Broadcasting: a single row or column answers along it.
template <class TArray>
bool Broadcast(const TArray& array, int32_t& row, int32_t& col) {
  if (array.size() == 1) row = 0;
  if (!array.empty() && array[0].size() == 1) col = 0;
  return row >= 0 && col >= 0 && static_cast<size_t>(row) < array.size() &&
         static_cast<size_t>(col) < array[static_cast<size_t>(row)].size();
}
}  // namespace

TFormulaValue TBaseParsedToken::GetItem(const TFullArrayRef& full, int32_t row, int32_t col) {
  if (full == nullptr) return TFormulaValue();
  if (!Broadcast(*full, row, col)) return Error(TZozFormulaErrorValue::ErrNA);
  return (*full)[static_cast<size_t>(row)][static_cast<size_t>(col)];
}

TFormulaValue TBaseParsedToken::GetItem(const TFormulaValueArrayRef& array, int32_t row, int32_t col) {
  if (array == nullptr) return TFormulaValue();
  if (!Broadcast(*array, row, col)) return Error(TZozFormulaErrorValue::ErrNA);
  return TFormulaValue((*array)[static_cast<size_t>(row)][static_cast<size_t>(col)]);
}

char16_t TBaseParsedToken::GetItem(const std::shared_ptr<TCharArray>& chars, int32_t row, int32_t col, bool& isNA) {
  isNA = true;
  if (chars == nullptr || !Broadcast(*chars, row, col)) return 0;
  isNA = false;
  return (*chars)[static_cast<size_t>(row)][static_cast<size_t>(col)];
}

TFormulaValue TBaseParsedToken::Unpack(const TFullArray& full) {
  if (full.size() == 1 && full[0].size() == 1) return full[0][0];
  auto array = std::make_shared<TFormulaValueArray>();
  array->reserve(full.size(), full.empty() ? 0 : full[0].size());
  for (const std::vector<TFormulaValue>& row : full) {
    TFormulaValueRow line;
    line.reserve(row.size());
    for (const TFormulaValue& item : row) line.push_back(item.AsSingleValue());
    array->push_back(std::move(line));
  }
  return TFormulaValue(array);
}

TFormulaValue TBaseParsedToken::UnPack(const TFormulaValue& v) {
  if (v.IsArray() && v.GetLength(0) == 1 && v.GetLength(1) == 1) return TFormulaValue(v.GetItems(0, 0));
  return v;
}

TFormulaValue TBaseParsedToken::UnPackToFirstElement(const TFormulaValue& v) {
  if (v.IsArray()) {
    TFormulaValueArrayRef array = v.AsArray();
    if (!array->empty() && !(*array)[0].empty()) return TFormulaValue((*array)[0][0]);
  }
  return v;
}

// --- The element family ---

namespace {
// The broadcast item; an error goes into the result cell.
bool TakeItem(TFullArray& r, const TFormulaValueArrayRef& a, int32_t row, int32_t col, TFormulaValue& item) {
  item = TBaseParsedToken::GetItem(a, row, col);
  if (!item.IsError()) return true;
  SetResult(r, row, col, item);
  return false;
}
}  // namespace

bool TBaseParsedToken::GetUIntItem(TFullArray& r, const TFormulaValueArrayRef& a, int32_t row, int32_t col,
                                   int32_t& i) {
  TFormulaValue item;
  i = 0;
  if (!TakeItem(r, a, row, col, item)) return false;
  TZozFormulaErrorValue err;
  if (GetUInt(item, i, err)) return true;
  SetResult(r, row, col, Error(err));
  return false;
}

bool TBaseParsedToken::GetLongItem(bool allowFraction, int64_t min, int64_t max, TFullArray& r,
                                   const TFormulaValueArrayRef& a, int32_t row, int32_t col, int64_t& i) {
  TFormulaValue item;
  i = 0;
  if (!TakeItem(r, a, row, col, item)) return false;
  TZozFormulaErrorValue err;
  if (GetLong(item, min, max, allowFraction, i, err)) return true;
  SetResult(r, row, col, Error(err));
  return false;
}

bool TBaseParsedToken::GetBoolItem(TFullArray& r, const TFormulaValueArrayRef& a, int32_t row, int32_t col, bool& b) {
  TFormulaValue item;
  b = false;
  if (!TakeItem(r, a, row, col, item)) return false;
  if (ExtToBool(item, b)) return true;
  SetResult(r, row, col, Error(TZozFormulaErrorValue::ErrValue));
  return false;
}

bool TBaseParsedToken::GetDoubleItem(TFullArray& r, const TFormulaValueArrayRef& a, int32_t row, int32_t col,
                                     double& d, bool dates1904) {
  TFormulaValue item;
  d = 0;
  if (!TakeItem(r, a, row, col, item)) return false;
  if (ExtToDouble(item, d, dates1904)) return true;
  SetResult(r, row, col, Error(TZozFormulaErrorValue::ErrValue));
  return false;
}

bool TBaseParsedToken::GetStringItem(TFullArray& r, const TFormulaValueArrayRef& a, int32_t row, int32_t col,
                                     UString& s) {
  TFormulaValue item;
  s.clear();
  if (!TakeItem(r, a, row, col, item)) return false;
  s = CellText(item);
  return true;
}

bool TBaseParsedToken::GetCharItem(TFullArray& r, const std::shared_ptr<TCharArray>& a, int32_t row, int32_t col,
                                   char16_t& ch) {
  bool isNA = false;
  ch = GetItem(a, row, col, isNA);
  if (!isNA) return true;
  SetResult(r, row, col, Error(TZozFormulaErrorValue::ErrNA));
  return false;
}

bool TBaseParsedToken::GetObjectItem(TFullArray& r, const TFormulaValueArrayRef& a, int32_t row, int32_t col,
                                     TFormulaValue& v) {
  return TakeItem(r, a, row, col, v);
}

bool ConvertObjectItem(const TFormulaValue& item, const TFormulaValue& defaultValue, TFormulaValue& value,
                       TArgType argType, bool dates1904, TFormulaValue& error) {
  using T = TBaseParsedToken;
  value = Error(TZozFormulaErrorValue::ErrNA);
  if (item.IsError() && argType != TArgType::Object) {
    error = item;
    return false;
  }
  if (item.IsMissingArg()) {
    value = defaultValue;
    return true;
  }
  TZozFormulaErrorValue err;
  switch (argType) {
    case TArgType::Int:
    case TArgType::UInt: {
      int32_t i = 0;
      bool ok = argType == TArgType::Int ? T::GetInt(item, i, err) : T::GetUInt(item, i, err);
      if (!ok) {
        error = Error(err);
        return false;
      }
      value = TFormulaValue(i);
      return true;
    }
    case TArgType::Double: {
      double d = 0;
      if (!T::ExtToDouble(item, d, dates1904)) {
        error = Error(TZozFormulaErrorValue::ErrValue);
        return false;
      }
      value = TFormulaValue(d);
      return true;
    }
    case TArgType::String:
      value = TFormulaValue(CellText(item));
      return true;
    case TArgType::Boolean: {
      bool b = false;
      if (!item.IsEmpty() && !T::ExtToBool(item, b)) {
        error = Error(TZozFormulaErrorValue::ErrValue);
        return false;
      }
      value = TFormulaValue(b);
      return true;
    }
    case TArgType::Object:
      value = item;
      return true;
    case TArgType::StringArray:
      if (item.IsArray())
        value = TextsOf(*item.AsArray());
      else
        value = TFormulaValue(OneByOne(TSingleFormulaValue(CellText(item))));
      return true;
  }
  return false;
}

namespace {

// One argument of a call made element by element: its array, read in place,
// or its value, which answers at every position.
struct TArgumentItems {
  const TFormulaValueArray* Array = nullptr;
  TFormulaValue Value;
};

// ConvertObjectItem over the element of the argument at the position (a row
// or column broadcast along it, #N/A outside the array).
bool ArgumentItem(const TArgumentItems& items, int32_t row, int32_t col, const TFormulaValue& defaultValue,
                  TFormulaValue& value, TArgType argType, bool dates1904, TFormulaValue& error) {
  if (items.Array == nullptr) return ConvertObjectItem(items.Value, defaultValue, value, argType, dates1904, error);
  const TFormulaValueArray& array = *items.Array;
  if (array.size() == 1) row = 0;
  if (array.Cols() == 1) col = 0;
  if (row < 0 || col < 0 || row >= array.Rows() || col >= array.Cols())
    return ConvertObjectItem(Error(TZozFormulaErrorValue::ErrNA), defaultValue, value, argType, dates1904, error);
  const TSingleFormulaValue& element = array.At(static_cast<size_t>(row), static_cast<size_t>(col));
  // A text read as a text and a number read as a number go straight over.
  if (argType == TArgType::String && element.IsString()) {
    value = TFormulaValue(element.AsString());
    return true;
  }
  if (argType == TArgType::Double && element.IsNumber()) {
    value = TFormulaValue(element.AsNumber());
    return true;
  }
  return ConvertObjectItem(TFormulaValue(element), defaultValue, value, argType, dates1904, error);
}

}  // namespace

bool TBaseParsedToken::GetObjectItem(TFullArray& r, const TFullArrayRef& full, int32_t row, int32_t col,
                                     const TFormulaValue& defaultValue, TFormulaValue& value, TArgType argType,
                                     bool dates1904) {
  TFormulaValue error;
  if (ConvertObjectItem(GetItem(full, row, col), defaultValue, value, argType, dates1904, error)) return true;
  SetResult(r, row, col, error);
  return false;
}

// --- Function arguments ---

namespace {

// The marker of a string-array argument that was not given.
const UString& NoStringArrayMarker() {
  static const UString marker{u'\0', u'\1', u'\0'};
  return marker;
}

}  // namespace

int32_t IntegerPart(const TFormulaValue& v) {
  double d = 0;
  if (!v.TryToDouble(d, false) || std::isnan(d)) return 0;
  d = std::trunc(d);
  if (d > 2147483647.0) return INT32_MAX;
  if (d < -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(d);
}

UString TextPart(const TFormulaValue& v) {
  if (v.IsString()) return v.AsString();
  if (v.IsEmpty() || v.IsMissingArg()) return UString();
  if (v.IsNumber()) return FormulaNumberText(v.AsNumber());
  return v.ToString();
}

TFormulaValue TBaseParsedToken::GetArgList(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                                           TCalcStack calcStack, int32_t argCount, std::vector<TFormulaValue>& values,
                                           std::vector<TFormulaValueArrayRef>& arrays,
                                           const std::vector<TArgType>& argTypes, bool keepErrors) {
  if (argCount < 0 || values.size() < static_cast<size_t>(argCount) ||
      arrays.size() < static_cast<size_t>(argCount) || argTypes.size() < static_cast<size_t>(argCount))
    TZozMessages::ThrowException(TZozErr::ErrInternal);
  for (int32_t i = argCount - 1; i >= 0; --i) {
    TFormulaValue& value = values[static_cast<size_t>(i)];
    TFormulaValueArrayRef& array = arrays[static_cast<size_t>(i)];
    TFormulaValue e;
    switch (argTypes[static_cast<size_t>(i)]) {
      case TArgType::Int:
      case TArgType::UInt: {
        int32_t n = IntegerPart(value);
        e = argTypes[static_cast<size_t>(i)] == TArgType::Int
                ? GetIntArgument(list, info, calcState, calcStack, n, array)
                : GetUIntArgument(list, info, calcState, calcStack, n, array);
        value = TFormulaValue(n);
        break;
      }
      case TArgType::Double: {
        double d = 0;
        value.TryToDouble(d, false);
        e = GetDoubleArgument(list, info, calcState, calcStack, d, array);
        value = TFormulaValue(d);
        break;
      }
      case TArgType::String: {
        UString s = TextPart(value);
        e = GetStringArgument(list, info, calcState, calcStack, s, array);
        value = TFormulaValue(std::move(s));
        break;
      }
      case TArgType::Boolean: {
        bool b = value.IsBoolean() && value.AsBoolean();
        e = GetBoolArgument(list, info, calcState, calcStack, b, array);
        value = TFormulaValue(b);
        break;
      }
      case TArgType::Object: {
        TFormulaValue v = value;
        e = GetObjectArgument(list, info, calcState, calcStack, v, array);
        value = v;
        break;
      }
      case TArgType::StringArray: {
        const UString& marker = NoStringArrayMarker();
        UString s = (value.IsMissingArg() || value.IsEmpty()) ? marker : TextPart(value);
        TFormulaValueArrayRef given;
        e = GetStringArgument(list, info, calcState, calcStack, s, given);
        if (given != nullptr)
          value = TextsOf(*given);
        else if (s != marker)
          value = TFormulaValue(OneByOne(TSingleFormulaValue(s)));
        else
          value = TFormulaValue(TFormulaValueArrayRef());
        break;
      }
    }
    if (!e.IsEmpty()) {
      if (!keepErrors) {
        for (int32_t j = i - 1; j >= 0; --j) list.Flush();
        return e;
      }
      value = e;
    }
  }
  return TFormulaValue();
}

TFormulaValue TBaseParsedToken::DoArguments(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                                            TCalcStack calcStack, int32_t argCount, std::vector<TFormulaValue>& values,
                                            const std::vector<TArgType>& argTypes, bool keepErrors) {
  const std::vector<TFormulaValue> defaults = values;
  std::vector<TFormulaValueArrayRef> arrays(values.size());
  TFormulaValue e = GetArgList(list, info, calcState, calcStack, argCount, values, arrays, argTypes, keepErrors);
  if (!e.IsEmpty()) return e;
  return ApplyArguments(info, argCount, values, arrays, defaults, argTypes);
}

TFormulaValue TBaseParsedToken::ApplyArguments(TWorkbookInfo& info, int32_t argCount,
                                               std::vector<TFormulaValue>& values,
                                               const std::vector<TFormulaValueArrayRef>& arrays,
                                               const std::vector<TFormulaValue>& defaults,
                                               const std::vector<TArgType>& argTypes) {
  const auto n = static_cast<size_t>(argCount);
  bool anyArray = false;
  for (size_t j = 0; j < n; ++j) anyArray = anyArray || arrays[j] != nullptr;
  if (!anyArray) return DoOneArg(info, values);

  std::vector<TArgumentItems> items(n);
  int32_t rows = 1, cols = 1;
  for (size_t j = 0; j < n; ++j) {
    if (arrays[j] == nullptr) {
      items[j].Value = values[j];
      continue;
    }
    items[j].Array = arrays[j].get();
    GetMaxArrayDim(arrays[j], rows, cols);
  }

  if (!ArrayFitsLimit(rows, cols)) return Error(TZozFormulaErrorValue::ErrNum);
  // Each element's result goes straight into the one array of results (a
  // single result is kept whole, as the function gave it).
  const bool single = rows == 1 && cols == 1;
  std::shared_ptr<TFormulaValueArray> out;
  if (!single) out = std::make_shared<TFormulaValueArray>(static_cast<size_t>(rows), static_cast<size_t>(cols));
  // The texts made per element (REPT("x",30000)&ROW(1:1048576)) stay within a budget.
  TTextBudget texts;
  TFormulaValue cell;
  for (int32_t row = 0; row < rows; ++row) {
    for (int32_t col = 0; col < cols; ++col) {
      cell = TFormulaValue();
      bool converted = true;
      for (size_t j = 0; j < n && converted; ++j) {
        TFormulaValue v;
        converted = ArgumentItem(items[j], row, col, defaults[j], v, argTypes[j], info.Dates1904, cell);
        if (converted) values[j] = std::move(v);
      }
      if (converted) cell = DoOneArg(info, values);
      if (single) continue;
      TSingleFormulaValue& item = out->At(static_cast<size_t>(row), static_cast<size_t>(col));
      item = cell.AsSingleValue();
      if (!texts.Add(item)) return TextBudgetError(int64_t{row} * cols + col + 1);
    }
  }
  if (single) return UnPack(cell);
  return TFormulaValue(std::move(out));
}

std::vector<int32_t> TBaseParsedToken::CalcArgumentsPositions(TParsedTokenList& list, bool& failed) const {
  std::vector<int32_t> positions;
  positions.reserve(static_cast<size_t>(std::max(0, FArgCount)));
  failed = false;
  for (int32_t k = 0; k < FArgCount; ++k) {
    positions.push_back(list.SavePosition());
    if (!list.Flush()) {
      failed = true;
      return positions;
    }
  }
  return positions;
}

}  // namespace dedodiv
