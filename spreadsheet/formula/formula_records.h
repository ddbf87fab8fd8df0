#pragma once
// The fixed part of the BIFF8 FORMULA record and the rules for a formula
// cell's cached result: the eight result bytes both ways, what a calculated
// value is stored as, rounding under precision-as-displayed, and the xlsx
// forms of the result ("t" and "v") and of an array's "ref".
//
// Every length read from a record body is checked against the body; a body
// too short for what it claims raises ErrExcelInvalid. The formula bytes are
// handed to and from the token converters unchanged.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "spreadsheet/values/formula_value.h"

namespace dedodiv {

using UString = std::u16string;

// The BIFF8 FORMULA record body as read, formula bytes not yet converted.
struct TFormulaRecordBody {
  int32_t Row = 0;
  int32_t Col = 0;
  int32_t XF = 0;
  TSingleFormulaValue Value;
  // A text result whose text follows in a STRING record.
  bool ExpectsString = false;
  uint16_t OptionFlags = 0;
  // The cce bytes at offset 22 and the array constants after them.
  std::vector<uint8_t> Formula;
  int32_t FormulaLength = 0;
};

namespace TFormulaResults {

constexpr uint16_t FormulaRecordId = 0x0006;
constexpr uint16_t OptionAlwaysCalc = 0x0001;
constexpr uint16_t OptionCalcOnLoad = 0x0002;
constexpr uint16_t OptionShared = 0x0008;

// The cached result stored in eight bytes; expectsString is set for a
// non-empty text result, whose text comes in the following STRING record.
TSingleFormulaValue ReadResult(std::span<const uint8_t> bytes, bool& expectsString);
std::array<uint8_t, 8> FormulaResultAsByteArray(const TSingleFormulaValue& value);

TFormulaRecordBody ReadBody(std::span<const uint8_t> body);
// The body: row, column, XF, the result, the option word without the
// calculate-on-load bit, a zero chain, and cce with the formula bytes
// (which may carry array constants behind the cce bytes).
std::vector<uint8_t> WriteBody(int32_t row, int32_t col, int32_t xf, const TSingleFormulaValue& value,
                               uint16_t optionFlags, std::span<const uint8_t> formula, int32_t cce);
// A STRING record follows a saved formula exactly for a non-empty text.
bool NeedsStringRecord(const TSingleFormulaValue& value);

// What a calculated value is kept as: lambdas #CALC!, empty and missing
// values the number 0, references and averages #N/A.
TSingleFormulaValue StoredResult(const TSingleFormulaValue& value);

// A number rounded as the format section that shows it displays it: one
// decimal per digit placeholder after the point and two per percent sign.
// Unchanged for an empty format, a General section, a section with no digit
// placeholder, and where no section applies.
double TrimPrecisionAsDisplayed(double value, const UString& format);

// The xlsx "t" attribute of a formula cell; empty when none is written.
UString XlsxType(const TSingleFormulaValue& value, bool saveNumbersAsDates);
// The text of the xlsx "v" element for results other than dates written as
// dates; hasValue false for an empty result.
UString XlsxValueText(const TSingleFormulaValue& value, bool dates1904, bool& hasValue);
// The "ref" of an array: the first cell, and ":" and the last cell unless
// the array is one cell (0-based anchor).
UString ArrayRef(int32_t row, int32_t col, int32_t rowCount, int32_t colCount);

}  // namespace TFormulaResults

}  // namespace dedodiv
