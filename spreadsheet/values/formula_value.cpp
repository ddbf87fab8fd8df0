// Formula values: constructors, typed reads, the storage-form rules of
// TFormulaValue, equality and text.

#include "spreadsheet/values/formula_value.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

#include "spreadsheet/core/convert.h"
#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/core/format_settings.h"
#include "spreadsheet/core/lists.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/string_format.h"
#include "spreadsheet/core/zoz_math.h"
#include "spreadsheet/values/cell_address.h"
#include "spreadsheet/values/value_text.h"

namespace dedodiv {

namespace {

const char16_t* const FormulaKindNames[] = {u"Empty",      u"Number",      u"DateTime",  u"StringValue",
                                            u"Boolean",    u"Error",       u"MissingArg", u"CellAddress",
                                            u"CellRange",  u"Range3D",     u"Average",   u"Lambda"};

[[noreturn]] void ThrowArrayError() { throw Exception(u"Formula value is an array. Expecting simple type."); }
[[noreturn]] void ThrowWrongType() { throw Exception(u"Wrong formula type."); }
[[noreturn]] void ThrowRange() { throw ERangeError(u"Range check error"); }
[[noreturn]] void ThrowDimension() { throw Exception(u"Dimension must be 0 or 1"); }

TZozFormulaErrorValue ErrorFromNumber(double n) {
  const int32_t code = ErrorCodeFromNumber(n);
  return code < 0 ? TZozFormulaErrorValue::ErrNA : static_cast<TZozFormulaErrorValue>(code);
}

UString ErrorCodeText(TZozFormulaErrorValue code) { return TFormulaMessages::ErrString(static_cast<int32_t>(code)); }

// An address as A1 text on the name of its sheet, both coordinates relative.
UString AddressText(const TAddress& a) {
  return TCellAddress::Create(SheetNameOf(a), a.Row, a.Col, false, false).Get_CellRef();
}

}  // namespace

int32_t ErrorCodeFromNumber(double n) {
  const double r = ZozMath::Round(n);
  return r >= 0 && r <= 255 ? static_cast<int32_t>(r) : -1;
}

UString FormulaValueTypeName(TFormulaValueType type) {
  const int32_t i = static_cast<int32_t>(type);
  if (i < 0 || i > 11) return IntToString(i);
  return FormulaKindNames[i];
}

// --- TSingleFormulaValue -----------------------------------------------------

TSingleFormulaValue::TSingleFormulaValue(const TAddress& address)
    : FValueType(TFormulaValueType::CellAddress), FCellAddress{address} {}

TSingleFormulaValue::TSingleFormulaValue(const TAverageValue& value)
    : FValueType(TFormulaValueType::Average), FNumber(value.Sum), FCount(value.ValueCount) {}

TSingleFormulaValue TSingleFormulaValue::CreateDateTime(double dateTime) {
  TSingleFormulaValue v(dateTime);
  v.FValueType = TFormulaValueType::DateTime;
  return v;
}

TSingleFormulaValue TSingleFormulaValue::MissingArg() {
  TSingleFormulaValue v;
  v.FValueType = TFormulaValueType::MissingArg;
  return v;
}

TSingleFormulaValue TSingleFormulaValue::Create(const TAddress& a1, const TAddress& a2, bool isRange) {
  return Create(std::vector<TAddress>{a1, a2}, isRange);
}

TSingleFormulaValue TSingleFormulaValue::Create(std::vector<TAddress> addresses, bool isRange) {
  TSingleFormulaValue v;
  v.FValueType = isRange ? TFormulaValueType::CellRange : TFormulaValueType::CellAddress;
  v.FCellAddress = std::move(addresses);
  return v;
}

TSingleFormulaValue TSingleFormulaValue::Create(const TXls3DRange& range) {
  TSingleFormulaValue v;
  v.FValueType = TFormulaValueType::Range3D;
  v.FCellAddress = {TAddress::Create(nullptr, range.Sheet1, range.Top, range.Left),
                    TAddress::Create(nullptr, range.Sheet2, range.Bottom, range.Right)};
  return v;
}

TSingleFormulaValue TSingleFormulaValue::FromLambda(int64_t handle) {
  TSingleFormulaValue v;
  v.FValueType = TFormulaValueType::Lambda;
  v.FCount = handle;
  return v;
}

void TSingleFormulaValue::CheckType(TFormulaValueType wanted) const {
  if (FValueType == wanted) return;
  throw EDedoDivCoreException(StringFormat(u"Formula value is of type {0} and should be of type {1}",
                                           {FormulaValueTypeName(FValueType), FormulaValueTypeName(wanted)}));
}

double TSingleFormulaValue::AsNumber() const {
  CheckType(TFormulaValueType::Number);
  return FNumber;
}

double TSingleFormulaValue::AsDateTime() const {
  CheckType(TFormulaValueType::DateTime);
  return FNumber;
}

const UString& TSingleFormulaValue::AsString() const {
  CheckType(TFormulaValueType::StringValue);
  return FString;
}

bool TSingleFormulaValue::AsBoolean() const {
  CheckType(TFormulaValueType::Boolean);
  return FNumber != 0;
}

TZozFormulaErrorValue TSingleFormulaValue::AsError() const {
  CheckType(TFormulaValueType::Error);
  return ErrorFromNumber(FNumber);
}

const std::vector<TAddress>& TSingleFormulaValue::AsCellAddress() const {
  CheckType(TFormulaValueType::CellAddress);
  return FCellAddress;
}

const std::vector<TAddress>& TSingleFormulaValue::AsCellRange() const {
  CheckType(TFormulaValueType::CellRange);
  return FCellAddress;
}

TXls3DRange TSingleFormulaValue::AsRange3D() const {
  CheckType(TFormulaValueType::Range3D);
  if (FCellAddress.size() < 2) ThrowRange();
  const TAddress& a = FCellAddress[0];
  const TAddress& b = FCellAddress[1];
  return TXls3DRange::Create(a.Sheet, b.Sheet, a.Row, a.Col, b.Row, b.Col);
}

TAverageValue TSingleFormulaValue::AsAverage() const {
  CheckType(TFormulaValueType::Average);
  return TAverageValue::Create(FNumber, FCount);
}

int64_t TSingleFormulaValue::AsLambda() const {
  CheckType(TFormulaValueType::Lambda);
  return FCount;
}

UString TSingleFormulaValue::AsCellAddressString() const {
  UString out;
  for (const TAddress& a : FCellAddress) {
    if (!out.empty()) out += u", ";
    out += AddressText(a);
  }
  return out;
}

UString TSingleFormulaValue::AsCellRangeString() const {
  UString out;
  for (size_t i = 0; i < FCellAddress.size(); i += 2) {
    if (i > 0) out += u", ";
    out += AddressText(FCellAddress[i]);
    if (i + 1 < FCellAddress.size()) out += u":" + AddressText(FCellAddress[i + 1]);
  }
  return out;
}

UString TSingleFormulaValue::AsRange3DString() const {
  if (FCellAddress.size() < 2) return AsCellAddressString();
  const TAddress& a = FCellAddress[0];
  const TAddress& b = FCellAddress[1];
  return u"[" + IntToString(a.Sheet) + u":" + IntToString(b.Sheet) + u"]!" +
         TCellAddress::Create(a.Row, a.Col).Get_CellRef() + u":" + TCellAddress::Create(b.Row, b.Col).Get_CellRef();
}

bool operator==(const TSingleFormulaValue& a, const TSingleFormulaValue& b) {
  if (a.FValueType != b.FValueType) return false;
  switch (a.FValueType) {
    case TFormulaValueType::Empty:
    case TFormulaValueType::MissingArg:
      return true;
    case TFormulaValueType::Number:
    case TFormulaValueType::DateTime:
      return a.FNumber == b.FNumber;
    case TFormulaValueType::StringValue:
      return a.FString == b.FString;
    case TFormulaValueType::Boolean:
      return (a.FNumber != 0) == (b.FNumber != 0);
    case TFormulaValueType::Error:
      return ErrorFromNumber(a.FNumber) == ErrorFromNumber(b.FNumber);
    case TFormulaValueType::Lambda:
      return a.FCount == b.FCount;
    case TFormulaValueType::CellAddress:
    case TFormulaValueType::CellRange:
      return a.FCellAddress == b.FCellAddress;
    case TFormulaValueType::Range3D:
      if (a.FCellAddress.size() < 2 || b.FCellAddress.size() < 2) return a.FCellAddress == b.FCellAddress;
      return a.AsRange3D() == b.AsRange3D();
    case TFormulaValueType::Average:
      return a.AsAverage() == b.AsAverage();
  }
  return false;
}

UString TSingleFormulaValue::ToString() const {
  switch (FValueType) {
    case TFormulaValueType::Empty:
    case TFormulaValueType::MissingArg:
      return UString();
    case TFormulaValueType::Number:
      return GeneralNumberText(FNumber);
    case TFormulaValueType::DateTime:
      return DateTimeText(FNumber);
    case TFormulaValueType::StringValue:
      return FString;
    case TFormulaValueType::Boolean:
      return ZozBoolToStr(FNumber != 0);
    case TFormulaValueType::Error:
      return ErrorCodeText(ErrorFromNumber(FNumber));
    case TFormulaValueType::CellAddress:
      return AsCellAddressString();
    case TFormulaValueType::CellRange:
      return AsCellRangeString();
    case TFormulaValueType::Range3D:
      return AsRange3DString();
    case TFormulaValueType::Average:
      return TAverageValue::Create(FNumber, FCount).ToString();
    case TFormulaValueType::Lambda:
      return u"<Lambda>";
  }
  return u"ERROR";
}

// --- TFormulaValue -----------------------------------------------------------

bool TFormulaValue::IsDirectKind(TFormulaValueType type) {
  switch (type) {
    case TFormulaValueType::Empty:
    case TFormulaValueType::Number:
    case TFormulaValueType::DateTime:
    case TFormulaValueType::Boolean:
    case TFormulaValueType::Error:
    case TFormulaValueType::MissingArg:
      return true;
    default:
      return false;
  }
}

// The text copied once, into the one element.
TFormulaValue::TFormulaValue(const UString& value)
    : FValType(TFormulaValueType::CellAddress),
      FValue(std::make_shared<TFormulaValueArray>(TFormulaValueArray::TOneElement(), TSingleFormulaValue(value))) {}

TFormulaValue::TFormulaValue(UString&& value)
    : FValType(TFormulaValueType::CellAddress),
      FValue(std::make_shared<TFormulaValueArray>(TFormulaValueArray::TOneElement(),
                                                  TSingleFormulaValue(std::move(value)))) {}

TFormulaValue::TFormulaValue(const char16_t* value) : TFormulaValue(UString(value)) {}

TFormulaValue::TFormulaValue(const TSingleFormulaValue& value) {
  if (IsDirectKind(value.ValueType())) {
    FValType = value.ValueType();
    FDirectValue = value.IsBoolean() ? (value.AsBoolean() ? 1.0 : 0.0) : value.RawNumber();
    if (value.IsEmpty() || value.IsMissingArg()) FDirectValue = 0;
  } else {
    SetSingleValue(value);
  }
}

TFormulaValue::TFormulaValue(const TAddress& address) { SetSingleValue(TSingleFormulaValue(address)); }

TFormulaValue::TFormulaValue(const TAverageValue& value) { SetSingleValue(TSingleFormulaValue(value)); }

TFormulaValueArray::TFormulaValueArray(size_t rows, const TFormulaValueRow& row) : FRows(rows), FCols(row.size()) {
  if (IsOne()) {
    FOne = row[0];
    return;
  }
  FItems.reserve(rows * row.size());
  for (size_t r = 0; r < rows; ++r) FItems.insert(FItems.end(), row.begin(), row.end());
}

TFormulaValueArray::TFormulaValueArray(std::initializer_list<TFormulaValueRow> rows) {
  if (rows.size() > 0) reserve(rows.size(), rows.begin()->size());
  for (const TFormulaValueRow& row : rows) push_back(row);
}

TFormulaValueArray::TFormulaValueArray(const std::vector<TFormulaValueRow>& rows) {
  if (!rows.empty()) reserve(rows.size(), rows.front().size());
  for (const TFormulaValueRow& row : rows) push_back(row);
}

void TFormulaValueArray::Spill() {
  if (!IsOne()) return;
  FItems.clear();
  FItems.push_back(std::move(FOne));
  FOne = TSingleFormulaValue();
}

void TFormulaValueArray::Settle() {
  if (!IsOne() || FItems.size() != 1) return;
  FOne = std::move(FItems[0]);
  FItems.clear();
}

void TFormulaValueArray::push_back(const TFormulaValueRow& row) {
  Spill();
  if (FRows == 0) {
    FCols = row.size();
    FItems.clear();
  }
  const size_t n = std::min(row.size(), FCols);
  FItems.insert(FItems.end(), row.begin(), row.begin() + static_cast<std::ptrdiff_t>(n));
  FItems.resize(FItems.size() + (FCols - n));
  ++FRows;
  Settle();
}

void TFormulaValueArray::push_back(TFormulaValueRow&& row) {
  Spill();
  if (FRows == 0) {
    FCols = row.size();
    FItems.clear();
  }
  const size_t n = std::min(row.size(), FCols);
  FItems.insert(FItems.end(), std::make_move_iterator(row.begin()),
                std::make_move_iterator(row.begin() + static_cast<std::ptrdiff_t>(n)));
  FItems.resize(FItems.size() + (FCols - n));
  ++FRows;
  Settle();
}

void TFormulaValueArray::reserve(size_t rows, size_t cols) {
  if (rows * cols > 1) FItems.reserve(rows * cols);
}

void TFormulaValueArray::Reset(size_t rows, size_t cols) {
  FRows = rows;
  FCols = cols;
  FOne = TSingleFormulaValue();
  if (IsOne())
    FItems.clear();
  else
    FItems.assign(rows * cols, TSingleFormulaValue());
}

bool operator==(const TFormulaValueArray& a, const TFormulaValueArray& b) {
  if (a.Rows() != b.Rows() || a.Cols() != b.Cols()) return false;
  return std::equal(a.Data(), a.Data() + a.Count(), b.Data());
}

TFormulaValue::TFormulaValue(TFormulaValueArrayRef array)
    : FValType(TFormulaValueType::CellRange), FDirectValue(1.0), FValue(std::move(array)) {}

TFormulaValue TFormulaValue::CreateDateTime(double dateTime) {
  TFormulaValue v(dateTime);
  v.FValType = TFormulaValueType::DateTime;
  return v;
}

TFormulaValue TFormulaValue::MissingArg() {
  TFormulaValue v;
  v.FValType = TFormulaValueType::MissingArg;
  return v;
}

TFormulaValue TFormulaValue::Create(const TAddress& a1, const TAddress& a2, bool isRange) {
  return TFormulaValue(TSingleFormulaValue::Create(a1, a2, isRange));
}

TFormulaValue TFormulaValue::Create(std::vector<TAddress> addresses, bool isRange) {
  return TFormulaValue(TSingleFormulaValue::Create(std::move(addresses), isRange));
}

TFormulaValue TFormulaValue::FromLambda(int64_t handle) { return TFormulaValue(TSingleFormulaValue::FromLambda(handle)); }

TFormulaValue TFormulaValue::Create(int32_t rows, int32_t cols) { return TFormulaValue(FormulaValueArrayCreate(rows, cols)); }

bool TFormulaValue::HasOneElement() const { return FValue && FValue->size() == 1 && FValue->Cols() == 1; }

bool TFormulaValue::HasElements() const { return FValue && !FValue->empty() && FValue->Cols() > 0; }

const TSingleFormulaValue& TFormulaValue::OneElement() const {
  if (!HasOneElement()) ThrowArrayError();
  return FValue->At(0, 0);
}

bool TFormulaValue::HoldsArray() const { return (FValue && !FValue->empty()) || FDirectValue == 1.0; }

bool TFormulaValue::IsSingleValue() const { return !FValue || FValue->empty() || HasOneElement(); }

bool TFormulaValue::IsEmpty() const {
  if (FValType == TFormulaValueType::CellRange && (!FValue || FValue->empty())) return true;
  return IsKind(TFormulaValueType::Empty);
}

bool TFormulaValue::ElementIs(TFormulaValueType type) const {
  return HasOneElement() && (*FValue)[0][0].ValueType() == type;
}

TFormulaValueType TFormulaValue::GetValueType() const {
  if (IsDirect()) return FValType;
  return OneElement().ValueType();
}

bool TFormulaValue::HasValue() const {
  if (IsDirect()) return FValType != TFormulaValueType::Empty;
  return OneElement().HasValue();
}

double TFormulaValue::DirectAs(TFormulaValueType type) const {
  if (FValType == type) return FDirectValue;
  if (FValType == TFormulaValueType::CellRange) {
    const TSingleFormulaValue& e = OneElement();
    switch (type) {
      case TFormulaValueType::Number:
        return e.AsNumber();
      case TFormulaValueType::DateTime:
        return e.AsDateTime();
      case TFormulaValueType::Boolean:
        return e.AsBoolean() ? 1.0 : 0.0;
      default:
        return static_cast<double>(e.AsError());
    }
  }
  ThrowWrongType();
}

double TFormulaValue::AsDateTime() const { return DirectAs(TFormulaValueType::DateTime); }
TZozFormulaErrorValue TFormulaValue::AsError() const { return ErrorFromNumber(DirectAs(TFormulaValueType::Error)); }

int32_t TFormulaValue::AsInt() const {
  const double t = std::trunc(AsNumber());
  if (!(t >= -2147483648.0 && t <= 2147483647.0)) ThrowRange();
  return static_cast<int32_t>(t);
}

UString TFormulaValue::AsString() const { return OneElement().AsString(); }
std::vector<TAddress> TFormulaValue::AsCellAddress() const { return OneElement().AsCellAddress(); }
std::vector<TAddress> TFormulaValue::AsCellRange() const { return OneElement().AsCellRange(); }
TXls3DRange TFormulaValue::AsRange3D() const { return OneElement().AsRange3D(); }
TAverageValue TFormulaValue::AsAverage() const { return OneElement().AsAverage(); }
int64_t TFormulaValue::AsLambda() const { return OneElement().AsLambda(); }

TFormulaValueArrayRef TFormulaValue::AsArray() const {
  if (IsDirect()) {
    if (FValType == TFormulaValueType::Empty || FValType == TFormulaValueType::MissingArg)
      return std::make_shared<TFormulaValueArray>();
    return std::make_shared<TFormulaValueArray>(TFormulaValueArray::TOneElement(), GetDirectValue());
  }
  return FValue ? FValue : std::make_shared<TFormulaValueArray>();
}

TFormulaValueArrayRef TFormulaValue::TryAsArray() const {
  return IsArray() ? AsArray() : std::make_shared<TFormulaValueArray>();
}

TSingleFormulaValue TFormulaValue::AsSingleValue() const {
  if (IsDirect()) return GetDirectValue();
  if (!FValue || FValue->empty()) return TSingleFormulaValue();
  return OneElement();
}

TSingleFormulaValue TFormulaValue::GetDirectValue() const {
  switch (FValType) {
    case TFormulaValueType::Empty:
      return TSingleFormulaValue();
    case TFormulaValueType::MissingArg:
      return TSingleFormulaValue::MissingArg();
    case TFormulaValueType::Number:
      return TSingleFormulaValue(FDirectValue);
    case TFormulaValueType::DateTime:
      return TSingleFormulaValue::CreateDateTime(FDirectValue);
    case TFormulaValueType::Boolean:
      return TSingleFormulaValue(FDirectValue != 0);
    case TFormulaValueType::Error:
      return TSingleFormulaValue(ErrorFromNumber(FDirectValue));
    default:
      throw Exception(u"Internal Error.");
  }
}

TSingleFormulaValue TFormulaValue::GetItems(int32_t row, int32_t col) const {
  if (IsDirect()) return GetDirectValue();
  return ItemRef(row, col);
}

const TSingleFormulaValue& TFormulaValue::ItemRef(int32_t row, int32_t col) const {
  if (IsDirect() || !FValue || row < 0 || col < 0 || row >= FValue->Rows() || col >= FValue->Cols()) ThrowRange();
  return FValue->At(static_cast<size_t>(row), static_cast<size_t>(col));
}

void TFormulaValue::SetItems(int32_t row, int32_t col, const TSingleFormulaValue& value) {
  if (FValType != TFormulaValueType::CellRange && row == 0 && col == 0) {
    *this = TFormulaValue(value);
    return;
  }
  if (!FValue || row < 0 || col < 0 || row >= FValue->Rows() || col >= FValue->Cols()) ThrowRange();
  FValue->At(static_cast<size_t>(row), static_cast<size_t>(col)) = value;
}

void TFormulaValue::SetSingleValue(const TSingleFormulaValue& value) {
  FValType = TFormulaValueType::CellAddress;
  FDirectValue = 0;
  FValue = std::make_shared<TFormulaValueArray>(TFormulaValueArray::TOneElement(), value);
}

int32_t TFormulaValue::GetLength(int32_t dimension) const {
  if (IsDirect()) return 1;
  if (dimension == 0) return FValue && !FValue->empty() ? static_cast<int32_t>(FValue->size()) : 1;
  if (dimension == 1) return FValue && FValue->Cols() > 0 ? FValue->Cols() : 1;
  ThrowDimension();
}

bool TFormulaValue::TryToDouble(double& number, bool allowArrays) const {
  number = 0;
  if (!allowArrays && IsArray()) return false;
  switch (GetValueType()) {
    case TFormulaValueType::Empty:
    case TFormulaValueType::MissingArg:
      return true;
    case TFormulaValueType::Number:
      number = AsNumber();
      return true;
    case TFormulaValueType::Boolean:
      number = AsBoolean() ? 1 : 0;
      return true;
    case TFormulaValueType::StringValue: {
      double v = 0;
      if (!TryStrToFloatEx(AsString(), v, TDedoDivFormatSettings::Current().Get_Format())) return false;
      number = v;
      return true;
    }
    default:
      return false;
  }
}

bool operator==(const TFormulaValue& a, const TFormulaValue& b) {
  const bool aElems = a.HasElements();
  const bool bElems = b.HasElements();
  if (aElems && bElems) {
    const TFormulaValueArray& x = *a.FValue;
    const TFormulaValueArray& y = *b.FValue;
    return x == y;
  }
  // A value without elements is its direct value, and an array without
  // elements counts as Empty.
  auto directOf = [](const TFormulaValue& v) {
    return v.IsDirect() ? std::pair{v.FValType, v.FDirectValue} : std::pair{TFormulaValueType::Empty, 0.0};
  };
  if (!aElems && !bElems) return directOf(a) == directOf(b);
  // Exactly one side has elements: equal only when the other is Empty and
  // the first element is Empty, whichever side stands first.
  const TFormulaValue& withElems = aElems ? a : b;
  const TFormulaValue& without = aElems ? b : a;
  return directOf(without).first == TFormulaValueType::Empty && withElems.FValue->At(0, 0).IsEmpty();
}

UString TFormulaValue::ToString() const {
  if (IsDirect()) return GetDirectValue().ToString();
  if (HasOneElement()) return FValue->At(0, 0).ToString();
  UString out = u"{";
  if (FValue) {
    for (size_t r = 0; r < FValue->size(); ++r) {
      if (r > 0) out += u", ";
      out += u"(";
      for (size_t c = 0; c < (*FValue)[r].size(); ++c) {
        if (c > 0) out += u", ";
        out += (*FValue)[r][c].ToString();
      }
      out += u")";
    }
  }
  return out + u"}";
}

TFormulaValueArrayRef TFormulaValue::FormulaValueArrayCreate(int32_t rows, int32_t cols) {
  if (rows < 0 || cols < 0) ThrowRange();
  return std::make_shared<TFormulaValueArray>(static_cast<size_t>(rows), static_cast<size_t>(cols));
}

TFormulaValueArrayRef TFormulaValue::FormulaValueArrayClone(const TFormulaValueArray& array) {
  const size_t rows = static_cast<size_t>(GetArrayLength(array, 0));
  const size_t cols = static_cast<size_t>(GetArrayLength(array, 1));
  if (rows == array.size()) return std::make_shared<TFormulaValueArray>(array);
  return std::make_shared<TFormulaValueArray>(rows, cols);
}

TFormulaValue ToFormulaColumn(const TDoubleList& list) {
  if (list.Get_Count() <= 0) return TFormulaValue(std::make_shared<TFormulaValueArray>());
  auto array = std::make_shared<TFormulaValueArray>(static_cast<size_t>(list.Get_Count()), 1);
  for (int32_t i = 0; i < list.Get_Count(); ++i) array->At(static_cast<size_t>(i), 0) = TSingleFormulaValue(list.Item(i));
  return TFormulaValue(std::move(array));
}

int32_t GetArrayLength(const TFormulaValueArray& array, int32_t dimension) {
  if (dimension == 0) return array.empty() ? 1 : array.Rows();
  if (dimension == 1) return array.Cols();
  ThrowDimension();
}

template <class T>
int32_t GetArrayLength(const std::vector<std::vector<T>>& array, int32_t dimension) {
  if (dimension == 0) return array.empty() ? 1 : static_cast<int32_t>(array.size());
  if (dimension == 1) return array.empty() ? 0 : static_cast<int32_t>(array[0].size());
  ThrowDimension();
}

int32_t GetArrayLength(const std::vector<std::vector<double>>& array, int32_t dimension) {
  if (dimension == 0) return static_cast<int32_t>(array.size());
  if (dimension == 1) return array.empty() ? 0 : static_cast<int32_t>(array[0].size());
  return 0;
}

template int32_t GetArrayLength(const std::vector<std::vector<TFormulaValue>>&, int32_t);
template int32_t GetArrayLength(const std::vector<std::vector<char16_t>>&, int32_t);
template int32_t GetArrayLength(const std::vector<std::vector<UString>>&, int32_t);

}  // namespace dedodiv
