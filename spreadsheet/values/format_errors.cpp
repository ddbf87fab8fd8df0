#include "spreadsheet/values/format_errors.h"

#include <charconv>

#include "spreadsheet/core/dedodiv_exception.h"

namespace dedodiv {

namespace {

UString NumberText(double v) {
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  return UString(buf, res.ptr);
}

}  // namespace

void RaiseInvalidColorType(const UString& property, const UString& actualType,
                           const UString& expectedType) {
  throw EDedoDivException(u"Cannot read property \"" + property + u"\". The class contains a color of type \"" +
                          actualType + u"\" and the property \"" + property +
                          u"\" is only valid when ColorType is of kind \"" + expectedType + u"\".");
}

void RaiseInvalidColorEnum(const UString& property) {
  throw EDedoDivException(u"The value is invalid for TExcelColor." + property +
                          u". It must be a member of the enumeration, and not be \"None\".");
}

void RaiseInvalidValue(const UString& parameter, double value, double lo, double hi) {
  throw EDedoDivException(u"Invalid value for parameter \"" + parameter + u"\": " + NumberText(value) +
                          u" is not on the range " + NumberText(lo) + u" - " + NumberText(hi));
}

}  // namespace dedodiv
