#pragma once
// Values passed between formula tokens. TSingleFormulaValue is one value of
// any kind a formula can produce, references and lambdas included.
// TFormulaValue is a single value or a two-dimensional array of them, stored
// in one of three forms:
//   1. a direct kind (Empty, Number, DateTime, Boolean, Error, MissingArg):
//      the tag is the kind and the number sits in FDirectValue;
//   2. any other single value: tag 7, and a one-by-one array holds it;
//   3. an array: tag 8, FDirectValue 1.0, the rows (possibly none).
// Arrays are shared by reference between copies (SetItems on one copy is seen
// by all); FormulaValueArrayClone makes an independent copy.
//
// TSingleFormulaValue raises EDedoDivCoreException for a read of the wrong
// kind; TFormulaValue raises the plain Exception, and ERangeError for
// positions outside its array.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "spreadsheet/core/core_enums.h"
#include "spreadsheet/values/formula_address.h"
#include "spreadsheet/values/cell_range.h"

namespace dedodiv {

using UString = std::u16string;

enum class TFormulaValueType : int32_t {
  Empty = 0, Number = 1, DateTime = 2, StringValue = 3, Boolean = 4, Error = 5, MissingArg = 6,
  CellAddress = 7, CellRange = 8, Range3D = 9, Average = 10, Lambda = 11
};

// The member name ("StringValue" for 3); the number itself outside the enumeration.
UString FormulaValueTypeName(TFormulaValueType type);

// The code of an error value stored as a number, rounded; -1 when the
// number is no code at all (the error table shows "#N/A" for it).
int32_t ErrorCodeFromNumber(double n);

class TDoubleList;

class TSingleFormulaValue {
 public:
  // Empty.
  TSingleFormulaValue() = default;
  // The implicit conversions into a single value.
  TSingleFormulaValue(double value) : FValueType(TFormulaValueType::Number), FNumber(value) {}  // NOLINT
  TSingleFormulaValue(int64_t value) : TSingleFormulaValue(static_cast<double>(value)) {}       // NOLINT
  TSingleFormulaValue(int32_t value) : TSingleFormulaValue(static_cast<int64_t>(value)) {}      // NOLINT
  TSingleFormulaValue(bool value) : FValueType(TFormulaValueType::Boolean), FNumber(value ? 1.0 : 0.0) {}  // NOLINT
  TSingleFormulaValue(UString value) : FValueType(TFormulaValueType::StringValue), FString(std::move(value)) {}  // NOLINT
  TSingleFormulaValue(const char16_t* value) : TSingleFormulaValue(UString(value)) {}                // NOLINT
  TSingleFormulaValue(TZozFormulaErrorValue value)                                                   // NOLINT
      : FValueType(TFormulaValueType::Error), FNumber(static_cast<double>(value)) {}
  TSingleFormulaValue(const TAddress& address);     // NOLINT
  TSingleFormulaValue(const TAverageValue& value);  // NOLINT
  // A copy touches the text and the addresses only where a value holds
  // them: arrays of numbers are copied element by element as they grow.
  TSingleFormulaValue(const TSingleFormulaValue& other)
      : FValueType(other.FValueType), FNumber(other.FNumber), FCount(other.FCount) {
    if (!other.FString.empty()) FString = other.FString;
    if (!other.FCellAddress.empty()) FCellAddress = other.FCellAddress;
  }
  TSingleFormulaValue& operator=(const TSingleFormulaValue& other) {
    if (this == &other) return *this;
    FValueType = other.FValueType;
    FNumber = other.FNumber;
    FCount = other.FCount;
    if (!other.FString.empty() || !FString.empty()) FString = other.FString;
    if (!other.FCellAddress.empty() || !FCellAddress.empty()) FCellAddress = other.FCellAddress;
    return *this;
  }
  TSingleFormulaValue(TSingleFormulaValue&&) noexcept = default;
  TSingleFormulaValue& operator=(TSingleFormulaValue&&) noexcept = default;

  static TSingleFormulaValue Create(double value) { return TSingleFormulaValue(value); }
  static TSingleFormulaValue Create(int64_t value) { return TSingleFormulaValue(value); }
  // A date-time: days since 1899-12-30, the time of day as fraction.
  static TSingleFormulaValue CreateDateTime(double dateTime);
  static TSingleFormulaValue Create(const UString& value) { return TSingleFormulaValue(value); }
  static TSingleFormulaValue Create(TZozFormulaErrorValue value) { return TSingleFormulaValue(value); }
  static TSingleFormulaValue Create(bool value) { return TSingleFormulaValue(value); }
  static TSingleFormulaValue Empty() { return TSingleFormulaValue(); }
  static TSingleFormulaValue MissingArg();
  static TSingleFormulaValue Create(const TAddress& address) { return TSingleFormulaValue(address); }
  // CellRange with isRange, else CellAddress of the two cells.
  static TSingleFormulaValue Create(const TAddress& a1, const TAddress& a2, bool isRange);
  static TSingleFormulaValue Create(std::vector<TAddress> addresses, bool isRange);
  // First sheet, top and left in the first address; last sheet, bottom and
  // right in the second; no workbook.
  static TSingleFormulaValue Create(const TXls3DRange& range);
  static TSingleFormulaValue Create(const TAverageValue& value) { return TSingleFormulaValue(value); }
  static TSingleFormulaValue FromLambda(int64_t handle);

  TFormulaValueType Get_ValueType() const { return FValueType; }
  TFormulaValueType ValueType() const { return FValueType; }

  bool IsEmpty() const { return FValueType == TFormulaValueType::Empty; }
  bool HasValue() const { return !IsEmpty(); }
  bool IsNumber() const { return FValueType == TFormulaValueType::Number; }
  bool IsDateTime() const { return FValueType == TFormulaValueType::DateTime; }
  bool IsString() const { return FValueType == TFormulaValueType::StringValue; }
  bool IsBoolean() const { return FValueType == TFormulaValueType::Boolean; }
  bool IsError() const { return FValueType == TFormulaValueType::Error; }
  bool IsMissingArg() const { return FValueType == TFormulaValueType::MissingArg; }
  bool IsCellAddress() const { return FValueType == TFormulaValueType::CellAddress; }
  bool IsCellRange() const { return FValueType == TFormulaValueType::CellRange; }
  bool IsRange3D() const { return FValueType == TFormulaValueType::Range3D; }
  bool IsAverage() const { return FValueType == TFormulaValueType::Average; }
  bool IsLambda() const { return FValueType == TFormulaValueType::Lambda; }

  // Typed reads; another kind raises "Formula value is of type {0} and should
  // be of type {1}".
  double AsNumber() const;
  double AsDateTime() const;
  const UString& AsString() const;
  bool AsBoolean() const;
  // The code, read rounded.
  TZozFormulaErrorValue AsError() const;
  const std::vector<TAddress>& AsCellAddress() const;
  const std::vector<TAddress>& AsCellRange() const;
  // ERangeError with fewer than two addresses.
  TXls3DRange AsRange3D() const;
  TAverageValue AsAverage() const;
  int64_t AsLambda() const;
  UString AsCellAddressString() const;
  UString AsCellRangeString() const;
  UString AsRange3DString() const;

  // Kind Empty, every field cleared.
  void ClearValue() { *this = TSingleFormulaValue(); }

  // Values of different kinds are unequal; numbers compare exactly, texts
  // case-sensitively, references address by address.
  friend bool operator==(const TSingleFormulaValue& a, const TSingleFormulaValue& b);
  // Under the current format settings for numbers and dates.
  UString ToString() const;

  // The raw fields, for the conversions of cell values.
  double RawNumber() const { return FNumber; }

 private:
  TFormulaValueType FValueType = TFormulaValueType::Empty;
  double FNumber = 0;
  UString FString;
  std::vector<TAddress> FCellAddress;
  int64_t FCount = 0;

  void CheckType(TFormulaValueType wanted) const;
};

// A row built apart, to be appended to an array or to make one.
using TFormulaValueRow = std::vector<TSingleFormulaValue>;

// A row of a TFormulaValueArray: a view of its elements in place.
template <class T>
class TFormulaValueRowView {
 public:
  TFormulaValueRowView(T* data, size_t size) : FData(data), FSize(size) {}
  // A view of a mutable row reads as a view of a constant one.
  template <class U>
  TFormulaValueRowView(const TFormulaValueRowView<U>& other)  // NOLINT
      : FData(other.data()), FSize(other.size()) {}
  TFormulaValueRowView(const TFormulaValueRowView&) = default;
  // Assigning one row to another would only move the view: not allowed.
  TFormulaValueRowView& operator=(const TFormulaValueRowView&) = delete;
  size_t size() const { return FSize; }
  bool empty() const { return FSize == 0; }
  T& operator[](size_t i) const { return FData[i]; }
  T& at(size_t i) const {
    if (i >= FSize) throw std::out_of_range("formula value row");
    return FData[i];
  }
  T* data() const { return FData; }
  T* begin() const { return FData; }
  T* end() const { return FData + FSize; }
  T& front() const { return FData[0]; }
  T& back() const { return FData[FSize - 1]; }
  // A copy of the row.
  TFormulaValueRow ToRow() const { return TFormulaValueRow(begin(), end()); }

 private:
  T* FData;
  size_t FSize;
};

// A two-dimensional array of values, stored row by row in one vector (a single
// element in place, without a vector: every text or reference a formula value
// holds is such an array). Read as a sequence of rows (size() rows, each a
// view of Cols() elements); every row has the same length.
class TFormulaValueArray {
 public:
  using TRow = TFormulaValueRowView<TSingleFormulaValue>;
  using TConstRow = TFormulaValueRowView<const TSingleFormulaValue>;

  template <class TArray, class TView>
  class TRowIterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = TView;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = TView;
    TRowIterator(TArray* array, size_t row) : FArray(array), FRow(row) {}
    TView operator*() const { return (*FArray)[FRow]; }
    TRowIterator& operator++() {
      ++FRow;
      return *this;
    }
    TRowIterator operator++(int) {
      TRowIterator old = *this;
      ++FRow;
      return old;
    }
    TRowIterator& operator+=(difference_type n) {
      FRow = static_cast<size_t>(static_cast<difference_type>(FRow) + n);
      return *this;
    }
    TRowIterator operator+(difference_type n) const { return TRowIterator(*this) += n; }
    difference_type operator-(const TRowIterator& other) const {
      return static_cast<difference_type>(FRow) - static_cast<difference_type>(other.FRow);
    }
    bool operator==(const TRowIterator& other) const { return FRow == other.FRow; }
    bool operator!=(const TRowIterator& other) const { return FRow != other.FRow; }

   private:
    TArray* FArray;
    size_t FRow;
  };
  using iterator = TRowIterator<TFormulaValueArray, TRow>;
  using const_iterator = TRowIterator<const TFormulaValueArray, TConstRow>;

  // No rows.
  TFormulaValueArray() = default;
  // rows x cols empty values.
  TFormulaValueArray(size_t rows, size_t cols) : FRows(rows), FCols(cols) {
    if (rows * cols != 1) FItems.resize(rows * cols);
  }
  // One row of one element.
  struct TOneElement {};
  TFormulaValueArray(TOneElement, TSingleFormulaValue one) : FRows(1), FCols(1), FOne(std::move(one)) {}
  // rows copies of the row.
  TFormulaValueArray(size_t rows, const TFormulaValueRow& row);
  // The rows given; a row shorter than the first is filled with empty values,
  // a longer one cut to it.
  TFormulaValueArray(std::initializer_list<TFormulaValueRow> rows);
  explicit TFormulaValueArray(const std::vector<TFormulaValueRow>& rows);

  size_t size() const { return FRows; }
  bool empty() const { return FRows == 0; }
  int32_t Rows() const { return static_cast<int32_t>(FRows); }
  // The length of every row (0 without rows).
  int32_t Cols() const { return FRows == 0 ? 0 : static_cast<int32_t>(FCols); }

  TRow operator[](size_t row) { return TRow(Data() + row * FCols, FCols); }
  TConstRow operator[](size_t row) const { return TConstRow(Data() + row * FCols, FCols); }
  TRow at(size_t row) {
    if (row >= FRows) throw std::out_of_range("formula value array");
    return (*this)[row];
  }
  TConstRow at(size_t row) const {
    if (row >= FRows) throw std::out_of_range("formula value array");
    return (*this)[row];
  }
  TSingleFormulaValue& At(size_t row, size_t col) { return Data()[row * FCols + col]; }
  const TSingleFormulaValue& At(size_t row, size_t col) const { return Data()[row * FCols + col]; }
  // The elements row by row: Count() of them from Data().
  size_t Count() const { return FRows * FCols; }
  TSingleFormulaValue* Data() { return IsOne() ? &FOne : FItems.data(); }
  const TSingleFormulaValue* Data() const { return IsOne() ? &FOne : FItems.data(); }
  TRow front() { return (*this)[0]; }
  TConstRow front() const { return (*this)[0]; }
  TRow back() { return (*this)[FRows - 1]; }
  TConstRow back() const { return (*this)[FRows - 1]; }

  iterator begin() { return iterator(this, 0); }
  iterator end() { return iterator(this, FRows); }
  const_iterator begin() const { return const_iterator(this, 0); }
  const_iterator end() const { return const_iterator(this, FRows); }

  // Appends a row; the first row sets the length of all, a later row shorter
  // than it is filled with empty values and a longer one cut to it.
  void push_back(const TFormulaValueRow& row);
  void push_back(TFormulaValueRow&& row);
  void emplace_back(TFormulaValueRow&& row) { push_back(std::move(row)); }
  // Room for rows of the given length.
  void reserve(size_t rows, size_t cols);
  void reserve(size_t rows) { reserve(rows, FRows == 0 ? 0 : FCols); }
  void clear() {
    FRows = 0;
    FCols = 0;
    FItems.clear();
    FOne = TSingleFormulaValue();
  }
  // rows x cols empty values in place of what was there.
  void Reset(size_t rows, size_t cols);

  friend bool operator==(const TFormulaValueArray& a, const TFormulaValueArray& b);
  friend bool operator!=(const TFormulaValueArray& a, const TFormulaValueArray& b) { return !(a == b); }

 private:
  size_t FRows = 0;
  size_t FCols = 0;
  // The elements, or none where the array has one element, in FOne.
  std::vector<TSingleFormulaValue> FItems;
  TSingleFormulaValue FOne;

  bool IsOne() const { return FRows * FCols == 1; }
  // The one element into the vector, before a row is added.
  void Spill();
  // The one element out of the vector, after a row is added.
  void Settle();
};

using TFormulaValueArrayRef = std::shared_ptr<TFormulaValueArray>;

class TFormulaValue {
 public:
  // Empty.
  TFormulaValue() = default;
  // The implicit conversions into a formula value.
  TFormulaValue(double value) : FValType(TFormulaValueType::Number), FDirectValue(value) {}  // NOLINT
  TFormulaValue(int64_t value) : TFormulaValue(static_cast<double>(value)) {}                  // NOLINT
  TFormulaValue(int32_t value) : TFormulaValue(static_cast<int64_t>(value)) {}                 // NOLINT
  TFormulaValue(bool value) : FValType(TFormulaValueType::Boolean), FDirectValue(value ? 1.0 : 0.0) {}  // NOLINT
  TFormulaValue(TZozFormulaErrorValue value)                                                  // NOLINT
      : FValType(TFormulaValueType::Error), FDirectValue(static_cast<double>(value)) {}
  TFormulaValue(const UString& value);                // NOLINT
  TFormulaValue(UString&& value);                     // NOLINT
  TFormulaValue(const char16_t* value);               // NOLINT
  TFormulaValue(const TSingleFormulaValue& value);    // NOLINT
  TFormulaValue(const TAddress& address);             // NOLINT
  TFormulaValue(const TAverageValue& value);          // NOLINT
  TFormulaValue(TFormulaValueArrayRef array);         // NOLINT

  static TFormulaValue Create(double value) { return TFormulaValue(value); }
  static TFormulaValue Create(int64_t value) { return TFormulaValue(value); }
  static TFormulaValue CreateDateTime(double dateTime);
  static TFormulaValue Create(bool value) { return TFormulaValue(value); }
  static TFormulaValue Create(TZozFormulaErrorValue value) { return TFormulaValue(value); }
  static TFormulaValue Empty() { return TFormulaValue(); }
  static TFormulaValue MissingArg();
  static TFormulaValue Create(const UString& value) { return TFormulaValue(value); }
  static TFormulaValue Create(const TAddress& address) { return TFormulaValue(address); }
  static TFormulaValue Create(const TAddress& a1, const TAddress& a2, bool isRange);
  static TFormulaValue Create(std::vector<TAddress> addresses, bool isRange);
  static TFormulaValue Create(const TAverageValue& value) { return TFormulaValue(value); }
  static TFormulaValue FromLambda(int64_t handle);
  // A direct kind becomes form 1, any other form 2.
  static TFormulaValue Create(const TSingleFormulaValue& value) { return TFormulaValue(value); }
  // Form 3 over the given array itself (a null array counts as no rows).
  static TFormulaValue Create(TFormulaValueArrayRef array) { return TFormulaValue(std::move(array)); }
  // Form 3 over a new array of rows x cols empty values.
  static TFormulaValue Create(int32_t rows, int32_t cols);

  static bool IsDirectKind(TFormulaValueType type);

  // The storage forms.
  bool IsArray() const { return FValType == TFormulaValueType::CellRange && HoldsArray(); }
  bool IsSingleValue() const;

  bool IsNumber() const { return IsKind(TFormulaValueType::Number); }
  bool IsDateTime() const { return IsKind(TFormulaValueType::DateTime); }
  bool IsBoolean() const { return IsKind(TFormulaValueType::Boolean); }
  bool IsError() const { return IsKind(TFormulaValueType::Error); }
  bool IsMissingArg() const { return IsKind(TFormulaValueType::MissingArg); }
  bool IsEmpty() const;
  bool IsString() const { return ElementIs(TFormulaValueType::StringValue); }
  bool IsCellAddress() const { return ElementIs(TFormulaValueType::CellAddress); }
  bool IsCellRange() const { return ElementIs(TFormulaValueType::CellRange); }
  bool IsRange3D() const { return ElementIs(TFormulaValueType::Range3D); }
  bool IsAverage() const { return ElementIs(TFormulaValueType::Average); }
  bool IsLambda() const { return ElementIs(TFormulaValueType::Lambda); }

  // The kind of a direct value or of the one element.
  TFormulaValueType GetValueType() const;
  bool HasValue() const;

  // A direct value of the kind is read here; the rest out of line.
  double AsNumber() const {
    return FValType == TFormulaValueType::Number ? FDirectValue : DirectAs(TFormulaValueType::Number);
  }
  double AsDateTime() const;
  bool AsBoolean() const {
    return (FValType == TFormulaValueType::Boolean ? FDirectValue : DirectAs(TFormulaValueType::Boolean)) != 0;
  }
  TZozFormulaErrorValue AsError() const;
  // The number truncated toward zero; ERangeError outside 32 bits.
  int32_t AsInt() const;
  UString AsString() const;
  std::vector<TAddress> AsCellAddress() const;
  std::vector<TAddress> AsCellRange() const;
  TXls3DRange AsRange3D() const;
  TAverageValue AsAverage() const;
  int64_t AsLambda() const;
  // Empty and MissingArg give no rows, another direct value a new one-by-one
  // array; forms 2 and 3 give their own array.
  TFormulaValueArrayRef AsArray() const;
  TFormulaValueArrayRef TryAsArray() const;
  // The conversion to a single value: the direct value, Empty for no rows,
  // else the one element.
  TSingleFormulaValue AsSingleValue() const;
  // A direct value as a single value; "Internal Error." for another tag.
  TSingleFormulaValue GetDirectValue() const;

  // A direct value answers at every position.
  TSingleFormulaValue GetItems(int32_t row, int32_t col) const;
  // The element at the position, in place; ERangeError for a direct value
  // and for a position outside the array.
  const TSingleFormulaValue& ItemRef(int32_t row, int32_t col) const;
  void SetItems(int32_t row, int32_t col, const TSingleFormulaValue& value);
  // Form 2 over a new one-by-one array holding the value.
  void SetSingleValue(const TSingleFormulaValue& value);
  // 1 for a direct value; rows (at least 1) or columns of the first row.
  int32_t GetLength(int32_t dimension) const;

  // The value as a number: Empty and MissingArg 0, booleans 1 or 0, texts
  // read under the current format settings; false (and 0) otherwise.
  bool TryToDouble(double& number, bool allowArrays) const;

  // Symmetric: a value without elements that is Empty equals an array whose
  // first element is Empty.
  friend bool operator==(const TFormulaValue& a, const TFormulaValue& b);
  UString ToString() const;

  // Array helpers.
  static TFormulaValueArrayRef FormulaValueArrayCreate(int32_t rows, int32_t cols);
  static TFormulaValueArrayRef FormulaValueArrayClone(const TFormulaValueArray& array);

  TFormulaValueType Get_ValType() const { return FValType; }

 private:
  TFormulaValueType FValType = TFormulaValueType::Empty;
  double FDirectValue = 0;
  TFormulaValueArrayRef FValue;

  bool IsDirect() const { return IsDirectKind(FValType); }
  bool HasOneElement() const;
  // Rows and a first row with at least one element.
  bool HasElements() const;
  const TSingleFormulaValue& OneElement() const;
  // A direct value answers by its tag; the array forms by their one element.
  bool IsKind(TFormulaValueType type) const {
    return FValType == TFormulaValueType::CellRange ? ElementIs(type) : FValType == type;
  }
  // The array form holds rows, or stands for an array without any.
  bool HoldsArray() const;
  bool ElementIs(TFormulaValueType type) const;
  double DirectAs(TFormulaValueType type) const;
};

// Rows (at least 1) for dimension 0, the length of the first row (0 without
// rows) for dimension 1; another dimension raises "Dimension must be 0 or 1".
int32_t GetArrayLength(const TFormulaValueArray& array, int32_t dimension);
template <class T>
int32_t GetArrayLength(const std::vector<std::vector<T>>& array, int32_t dimension);
// The number form over doubles: rows (0 allowed), first-row length, and 0
// for any other dimension.
int32_t GetArrayLength(const std::vector<std::vector<double>>& array, int32_t dimension);

// The numbers of the list as a formula array of Count rows and one column
// (no rows when the list is empty).
TFormulaValue ToFormulaColumn(const TDoubleList& list);

extern template int32_t GetArrayLength(const std::vector<std::vector<TFormulaValue>>&, int32_t);
extern template int32_t GetArrayLength(const std::vector<std::vector<char16_t>>&, int32_t);
extern template int32_t GetArrayLength(const std::vector<std::vector<UString>>&, int32_t);

}  // namespace dedodiv
