#pragma once
// Small helpers shared across the library: unquoting names, comparing byte
// and string arrays, a modulus with the divisor's sign, rounding before
// colours are compared, subnormal detection, joining relative hyperlinks with
// their base, and the typed reads of cell and formula values. Positions count
// from 0; string searches are ordinal.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "spreadsheet/core/core_enums.h"

namespace dedodiv {

using UString = std::u16string;
class TCellValue;
class TFormulaValue;
class TSingleFormulaValue;

namespace ZozUtils {

// Three-way comparison: -1, 0 or 1.
inline int32_t Compare3(double a, double b) { return a < b ? -1 : (a > b ? 1 : 0); }
inline int32_t Compare3(int64_t a, int64_t b) { return a < b ? -1 : (a > b ? 1 : 0); }

// x rounded to 8 decimals, halves to even: the tolerance with which tints
// are compared and hashed.
double RoundForCompare(double x);

// The text without its enclosing quotes, doubled quotes inside made single;
// text after the closing quote is kept. Text that does not start with the
// quote, a lone quote and text whose quote is never closed come back unchanged.
UString UnQuote(const UString& text, char16_t quote);

// Same length and bytes.
bool CompareMem(std::span<const uint8_t> a, std::span<const uint8_t> b);
// False when either array is shorter than start + count; otherwise whether
// the count bytes from each start are equal. A start outside its array
// raises ERangeError.
bool CompareMem(std::span<const uint8_t> a, int32_t startA, std::span<const uint8_t> b, int32_t startB, int32_t count);
// Shorter first, then bytes as unsigned values: -1, 0 or 1.
int32_t CompareArray(std::span<const uint8_t> a, std::span<const uint8_t> b);
// Shorter first, then the first ordinal difference of the strings, passed on
// as the string comparison gives it.
int32_t CompareArray(std::span<const UString> a, std::span<const UString> b);

// The remainder of a / b with the sign of b.
double MathMod(double a, double b);
// Not zero and its exponent field is 0.
bool IsSubnormal(double x);

// The position just after the first "://", or -1.
int32_t SchemeDelimiterPos(const UString& url);
// "://" after the first character, or a "mailto:" link.
bool IsAbsoluteUri(const UString& url);
// A ":" after the first character and not after the first "/" or "\" (a
// drive path or a link with a scheme).
bool IsRootUri(const UString& url);
// The text before the first "/" or "\" after the scheme, or the whole text.
UString GetLinkRoot(const UString& url);
// A relative link resolved against the address of its document: root links
// unchanged, "/"-links on the base's root, others beside the base's last part.
UString JoinHyperlinks(const UString& base, const UString& link);

// Typed reads: true and the value when the source is of that kind, else
// false and the default (0, empty text, false, ErrNA).
bool IsValType(const TCellValue& value, double& out);
bool IsType(const TCellValue& value, UString& out);
bool IsValType(const TCellValue& value, bool& out);
bool IsValType(const TCellValue& value, TZozFormulaErrorValue& out);
bool IsValType(const TFormulaValue& value, double& out);
bool IsType(const TFormulaValue& value, UString& out);
bool IsValType(const TFormulaValue& value, TZozFormulaErrorValue& out);
bool IsValType(const TSingleFormulaValue& value, double& out);
bool IsType(const TSingleFormulaValue& value, UString& out);
bool IsValType(const TSingleFormulaValue& value, bool& out);
bool IsValType(const TSingleFormulaValue& value, TZozFormulaErrorValue& out);

}  // namespace ZozUtils

}  // namespace dedodiv
