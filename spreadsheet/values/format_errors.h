#pragma once
// The errors that colour, gradient and format values raise, with the texts of
// the library's message table.

#include <string>

namespace dedodiv {

using UString = std::u16string;

// "Cannot read property ..." for a colour property read on a colour of
// another type.
[[noreturn]] void RaiseInvalidColorType(const UString& property, const UString& actualType,
                                        const UString& expectedType);

// "The value is invalid for TExcelColor.{0}. ..." for an enumeration value
// that is not a member (or is "None").
[[noreturn]] void RaiseInvalidColorEnum(const UString& property);

// "Invalid value for parameter ..." for a value outside lo..hi.
[[noreturn]] void RaiseInvalidValue(const UString& parameter, double value, double lo, double hi);

}  // namespace dedodiv
