#pragma once
// The value of one cell as the whole library exchanges it: a small record
// copied by value, holding its kind and the fields that kind uses (a number,
// a rich string, and for formulas the cached result and the array-formula
// span). It holds no reference to a workbook.
//
// Typed reads never convert between kinds: a read of another kind raises
// EDedoDivCoreException naming both kinds. Text (ToString) uses the calling
// thread's current format settings, never a number format or the C locale.
// Also here: ZozConvert and TExcelTypes (conversions to text and to the kinds
// a cell may hold) and the sort order CompareCellValues.

#include <cstdint>
#include <functional>
#include <string>

#include "spreadsheet/core/core_enums.h"
#include "spreadsheet/values/formula_contents.h"
#include "spreadsheet/values/formula_value.h"
#include "spreadsheet/values/rich_string.h"

namespace dedodiv {

using UString = std::u16string;

enum class TCellValueType : int32_t { Empty = 0, Number = 1, DateTime = 2, StringValue = 3, Boolean = 4, Error = 5, Formula = 6 };

// The member name ("StringValue" for 3); the number itself outside the enumeration.
UString CellValueTypeName(TCellValueType type);

class TCellValue {
 public:
  TCellValue() = default;
  // The implicit conversions into a cell value.
  TCellValue(double value) : FValueType(TCellValueType::Number), FNumber(value) {}  // NOLINT
  TCellValue(int64_t value) : TCellValue(static_cast<double>(value)) {}             // NOLINT
  TCellValue(int32_t value) : TCellValue(static_cast<int64_t>(value)) {}            // NOLINT
  TCellValue(bool value) : FValueType(TCellValueType::Boolean), FNumber(value ? 1.0 : 0.0) {}  // NOLINT
  TCellValue(const UString& value) : FValueType(TCellValueType::StringValue), FString(value) {}  // NOLINT
  TCellValue(const char16_t* value) : TCellValue(UString(value)) {}                              // NOLINT
  TCellValue(const char* value) = delete;  // would otherwise become a Boolean
  TCellValue(const TRichString& value) : FValueType(TCellValueType::StringValue), FString(value) {}  // NOLINT
  TCellValue(TZozFormulaErrorValue value)                                                            // NOLINT
      : FValueType(TCellValueType::Error), FNumber(static_cast<double>(value)) {}
  TCellValue(const TFormula& formula);  // NOLINT
  // Number, DateTime, StringValue, Boolean and Error keep their kind; a cell
  // address becomes its text; every other kind becomes Empty.
  TCellValue(const TSingleFormulaValue& value);  // NOLINT
  // Through the formula value's single value (an array of more than one
  // element raises there).
  TCellValue(const TFormulaValue& value);  // NOLINT

  static TCellValue Create(double value) { return TCellValue(value); }
  static TCellValue Create(int64_t value) { return TCellValue(value); }
  // A date-time: days since 1899-12-30, the time of day as fraction.
  static TCellValue CreateDateTime(double dateTime);
  static TCellValue Create(const UString& value) { return TCellValue(value); }
  static TCellValue Create(const TRichString& value) { return TCellValue(value); }
  static TCellValue Create(TZozFormulaErrorValue value) { return TCellValue(value); }
  static TCellValue Create(bool value) { return TCellValue(value); }
  static TCellValue Create(const TFormula& formula) { return TCellValue(formula); }
  static TCellValue Empty() { return TCellValue(); }
  // The names the workbench uses.
  static TCellValue FromNumber(double value) { return TCellValue(value); }
  static TCellValue FromString(const UString& value) { return TCellValue(value); }
  static TCellValue FromBoolean(bool value) { return TCellValue(value); }

  TCellValueType Get_ValueType() const { return FValueType; }
  TCellValueType ValueType() const { return FValueType; }
  bool IsEmpty() const { return FValueType == TCellValueType::Empty; }
  bool IsNumber() const { return FValueType == TCellValueType::Number; }
  bool IsDateTime() const { return FValueType == TCellValueType::DateTime; }
  bool IsString() const { return FValueType == TCellValueType::StringValue; }
  bool IsBoolean() const { return FValueType == TCellValueType::Boolean; }
  bool IsError() const { return FValueType == TCellValueType::Error; }
  bool IsFormula() const { return FValueType == TCellValueType::Formula; }
  bool HasValue() const { return !IsEmpty(); }

  // Typed reads: "The TCellValue contains a {0} and it can't be
  // automatically converted to {1}" for another kind.
  double AsNumber() const;
  double AsDateTime() const;
  const TRichString& AsString() const;
  bool AsBoolean() const;
  // The code, read rounded.
  TZozFormulaErrorValue AsError() const;
  TFormula AsFormula() const;

  // Kind Empty and every field cleared.
  void ClearValue();

  // The value as text; no number format applied. Formulas give the text of
  // their cached result.
  TRichString ToString() const;
  UString ToSimpleString() const { return ToString().ToString(); }

  // Values of different kinds are unequal; strings compare with their runs,
  // formulas by text and span (not by cached result).
  friend bool operator==(const TCellValue& a, const TCellValue& b);
  // Equal values hash alike; runs and cached results do not count.
  int32_t GetHashCode() const;

  // Strings lose their runs; a formula gives its cached result.
  TSingleFormulaValue ToSingleFormulaValue() const;
  TFormulaValue ToFormulaValue() const { return TFormulaValue(ToSingleFormulaValue()); }

 private:
  [[noreturn]] void ThrowWrongKind(TCellValueType wanted) const;

  TCellValueType FValueType = TCellValueType::Empty;
  double FNumber = 0;
  TRichString FString;
  TSingleFormulaValue FFormulaResult;
  TFormulaSpan FFormulaSpan;
};

// The sort order of cell values: numbers (date-times as their numbers), then
// texts (case ignored, under the current locale), then booleans (false
// first), then errors (by code), then empty values; a formula sorts as its
// cached result. Numbers within 1E-12 of each other compare equal and NaN
// sorts after every other number. Returns -1, 0 or 1. Because of that
// tolerance, sort with std::stable_sort, which stays inside the range for
// any consistent comparison.
int32_t CompareCellValues(const TCellValue& a, const TCellValue& b);

class ZozConvert {
 public:
  // The same text as ToSimpleString for every kind.
  static UString ToString(const TCellValue& value);
  static UString ToStringWithArrays(const TCellValue& value) { return value.ToSimpleString(); }
  // "1", "true", "on" and "0", "false", "off", exactly; any other text raises
  // ErrInvalidCellValue.
  static bool ToXlsxBoolean(const UString& text);
};

class TExcelTypes {
 public:
  // Date-times become serial numbers of the date system (raising for dates it
  // cannot hold); a formula becomes its converted cached result (a cached
  // date-time stays one).
  static TCellValue ConvertToAllowedObject(const TCellValue& value, bool dates1904);
  // Arrays give their first element (Empty without rows or columns),
  // date-times serial numbers and a missing argument 0.
  static TFormulaValue ConvertToAllowedObject(const TFormulaValue& value, bool dates1904);
  static TSingleFormulaValue ConvertToAllowedObject(const TSingleFormulaValue& value, bool dates1904);
  // After ConvertToAllowedObject in the 1904 date system: a number gives
  // itself, an error 0 and its code, a boolean 1 or 0, a text 0 when empty and
  // 1 otherwise, anything else 0. `error` is 255 unless the value is an error.
  static double GetNumberFromObject(const TCellValue& value, TCellValueType& kind, TZozFormulaErrorValue& error);
};

}  // namespace dedodiv

template <>
struct std::hash<dedodiv::TCellValue> {
  size_t operator()(const dedodiv::TCellValue& v) const noexcept {
    return static_cast<size_t>(static_cast<uint32_t>(v.GetHashCode()));
  }
};
