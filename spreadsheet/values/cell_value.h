#pragma once
// The value of one cell, copied by value, and its text.

#include <string>

#include "spreadsheet/values/rich_string.h"

namespace dedodiv {

enum class TCellValueType { Empty, Number, DateTime, StringValue, Boolean, Error, Formula };

class TCellValue {
 public:
  TCellValue() = default;

  static TCellValue Empty() { return TCellValue(); }
  static TCellValue FromNumber(double value);
  static TCellValue FromString(UString value);
  static TCellValue FromBoolean(bool value);

  TCellValueType Get_ValueType() const { return FValueType; }
  TCellValueType ValueType() const { return FValueType; }
  bool IsEmpty() const { return FValueType == TCellValueType::Empty; }

  // The text of the value: empty for an empty cell, the general decimal text
  // of a number, a string unchanged, a Boolean as TRUE or FALSE.
  TRichString ToString() const;

 private:
  TCellValueType FValueType = TCellValueType::Empty;
  double FNumber = 0;
  bool FBoolean = false;
  UString FString;
};

// General decimal text of a number: up to 15 significant digits, no
// trailing zeros, an exponent only for very large or very small values.
UString GeneralNumberText(double value);

}  // namespace dedodiv
