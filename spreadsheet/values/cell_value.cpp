#include "spreadsheet/values/cell_value.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

namespace dedodiv {

TCellValue TCellValue::FromNumber(double value) {
  TCellValue v;
  v.FValueType = TCellValueType::Number;
  v.FNumber = value;
  return v;
}

TCellValue TCellValue::FromString(UString value) {
  TCellValue v;
  v.FValueType = TCellValueType::StringValue;
  v.FString = std::move(value);
  return v;
}

TCellValue TCellValue::FromBoolean(bool value) {
  TCellValue v;
  v.FValueType = TCellValueType::Boolean;
  v.FBoolean = value;
  return v;
}

UString GeneralNumberText(double value) {
  if (std::isnan(value)) return u"NAN";
  if (std::isinf(value)) return value < 0 ? u"-INF" : u"INF";
  if (value == 0) return u"0";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15G", value);
  // Drop the trailing zeros of the mantissa ("1.50000" -> "1.5").
  std::string text(buf);
  const size_t exp = text.find('E');
  std::string mantissa = text.substr(0, exp);
  std::string exponent = exp == std::string::npos ? std::string() : text.substr(exp);
  if (mantissa.find('.') != std::string::npos) {
    while (!mantissa.empty() && mantissa.back() == '0') mantissa.pop_back();
    if (!mantissa.empty() && mantissa.back() == '.') mantissa.pop_back();
  }
  text = mantissa + exponent;
  return UString(text.begin(), text.end());
}

TRichString TCellValue::ToString() const {
  switch (FValueType) {
    case TCellValueType::Empty:
      return TRichString();
    case TCellValueType::Number:
      return TRichString(GeneralNumberText(FNumber));
    case TCellValueType::StringValue:
      return TRichString(FString);
    case TCellValueType::Boolean:
      return TRichString(FBoolean ? u"TRUE" : u"FALSE");
    default:
      return TRichString();
  }
}

}  // namespace dedodiv
