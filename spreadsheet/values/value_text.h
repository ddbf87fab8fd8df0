#pragma once
// Number and date-time text of cell and formula values, written without any
// number format: 15 significant digits in general notation and the short
// date / long time patterns of a format settings record (the calling
// thread's current settings unless given). Independent of the C locale.

#include <cstddef>
#include <span>
#include <string>

#include "spreadsheet/core/format_settings.h"

namespace dedodiv {

using UString = std::u16string;

// Fixed notation when the value rounded to 15 significant digits has at most
// 15 integral digits and is at least 0.00001 in magnitude (or is 0), else
// "d.dddE[-]x"; trailing zeros and a trailing separator dropped, the record's
// decimal separator, no grouping. Infinities and NaN give "INF", "-INF", "NAN".
UString GeneralNumberText(double value, const TFormatSettingsRecord& settings);
UString GeneralNumberText(double value);

// The text a formula makes of a number (the & operator, text arguments):
// that of GeneralNumberText, with the exponent of scientific notation signed
// and of at least two digits, as spreadsheet programs write it: "1E+20",
// "1E-07", "1.23456789012346E+17".
UString FormulaNumberText(double value);

// Convert::ToStringRoundtrip's text of a number under the invariant
// culture, written into a caller's buffer without allocating, for the
// numbers most cells hold: 1E-3 < |x| < 1E14 with at most 15 significant
// digits in their shortest exact form. The text's length, or 0 for every
// other number (whole numbers included), which ToStringRoundtrip writes.
size_t RoundtripNumberText(double x, std::span<char16_t, 24> out);

// The General text of a number under the default digits, for the numbers
// most cells hold: zero, and 1E-4 <= |x| < 1E10 with at most ten
// significant digits in their shortest exact form, written within eleven
// characters besides the sign, which General shows in full and without an
// exponent. The length written, or 0 for every other number.
size_t ShortGeneralNumberText(double x, char16_t decimalSeparator, std::span<char16_t, 24> out);

class TCellValue;
class TSingleFormulaValue;
// The text a formula makes of a value: that of ZozConvert::ToString, with a
// number written by FormulaNumberText.
UString FormulaText(const TCellValue& value);
UString FormulaText(const TSingleFormulaValue& value);

// The short date, then a blank and the long time unless the time of day is
// exactly midnight.
UString DateTimeText(double dateTime, const TFormatSettingsRecord& settings);
UString DateTimeText(double dateTime);

}  // namespace dedodiv
