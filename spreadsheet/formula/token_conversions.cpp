// Scalar argument access of the token base: conversions of formula values
// to numbers, integers and booleans with the worksheet's rules, the typed
// argument pulls, value comparison (numbers, then texts, then booleans; texts
// compared ignoring case under the current locale; numbers equal to about
// 15 significant digits), the values a cell may hold, and the rounding
// helpers.
// Conversions never raise: a failure is a false result with an error code.

#include <algorithm>
#include <cmath>
#include <limits>

#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/core/zoz_math.h"
#include "spreadsheet/formula/eval_context.h"
#include "spreadsheet/formula/parsed_token.h"
#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/formula/wildcard_match.h"
#include "spreadsheet/formula/work_limits.h"
#include "spreadsheet/values/cell_value.h"
#include "spreadsheet/values/text_to_value.h"
#include "spreadsheet/values/value_text.h"

namespace dedodiv {

namespace {

bool IsEmptyText(const TFormulaValue& v) { return v.IsString() && v.AsString().empty(); }

// The length of text read as a number without charge to the budget.
constexpr size_t kPlainNumberText = 255;

// Reads a number for the integer conversions: texts under the current
// format settings (no dates), booleans 1 or 0, empty values 0.
bool NumberForInteger(const TFormulaValue& v, double& d) {
  if (IsEmptyText(v)) return false;
  return v.TryToDouble(d, true);
}

}  // namespace

bool TBaseParsedToken::GetDouble(const TFormulaValue& v, double& d, bool dates1904) {
  d = 0;
  if (v.IsError()) return false;
  if (v.IsNumber()) {
    d = v.AsNumber();
    return true;
  }
  return GetDoubleSlow(v, d, dates1904);
}

bool TBaseParsedToken::GetDoubleSlow(const TFormulaValue& v, double& d, bool dates1904) {
  d = 0;
  try {
    if (v.IsError()) return false;
    if (!v.IsString()) return v.TryToDouble(d, true);
    UString text = v.AsString();
    if (text.empty()) return false;
    // Reading a text as a number, a fraction or a date walks it several
    // times, at some 45 ns a character: past the length of any number or
    // date a real text holds, its characters are charged to the
    // recalculation's budget (three units each), so that a long text read
    // again and again meets the budget as a text built again and again does.
    if (text.size() > kPlainNumberText && !ChargeWork(3 * static_cast<int64_t>(text.size() - kPlainNumberText)))
      return false;
    double number = 0;
    if (ConvertToNumber(text, CultureInfo::CurrentCulture, number) || ConvertMixedFraction(text, number)) {
      d = number;
      return true;
    }
    if (ConvertDateToSerial(text, dates1904, number)) {
      d = number;
      return true;
    }
    return false;
  } catch (const Exception&) {
    d = 0;
    return false;
  }
}

bool TBaseParsedToken::ExtToDouble(const TFormulaValue& v, double& d, bool dates1904) {
  d = 0;
  if (v.IsBoolean()) {
    d = v.AsBoolean() ? 1 : 0;
    return true;
  }
  return GetDouble(v, d, dates1904);
}

bool TBaseParsedToken::ExtToBool(const TFormulaValue& v, bool& b) {
  b = false;
  if (v.IsNumber()) {
    b = v.AsNumber() != 0;  // NaN counts as not 0
    return true;
  }
  if (v.IsString()) {
    UString text = v.AsString();
    if (String_Equals(text, TFormulaMessages::TokenString(TFormulaToken::fmTrue),
                      StringComparison::InvariantCultureIgnoreCase)) {
      b = true;
      return true;
    }
    if (String_Equals(text, TFormulaMessages::TokenString(TFormulaToken::fmFalse),
                      StringComparison::InvariantCultureIgnoreCase))
      return true;
    return false;
  }
  if (v.IsMissingArg()) return true;
  if (v.IsBoolean()) {
    b = v.AsBoolean();
    return true;
  }
  return false;
}

bool TBaseParsedToken::GetUInt(const TFormulaValue& v, int32_t& i, TZozFormulaErrorValue& err) {
  i = 0;
  err = TZozFormulaErrorValue::ErrValue;
  try {
    double d = 0;
    if (!NumberForInteger(v, d)) return false;
    if (d > 2147483647.0) {
      err = TZozFormulaErrorValue::ErrNum;
      return false;
    }
    if (d < 0 || std::isnan(d)) return false;
    i = static_cast<int32_t>(ZozMath::Floor(d, true));
    return i >= 0;
  } catch (const Exception&) {
    i = 0;
    err = TZozFormulaErrorValue::ErrValue;
    return false;
  }
}

bool TBaseParsedToken::GetInt(const TFormulaValue& v, int32_t& i, TZozFormulaErrorValue& err) {
  i = 0;
  err = TZozFormulaErrorValue::ErrValue;
  try {
    double d = 0;
    if (!NumberForInteger(v, d)) return false;
    if (std::isnan(d)) return false;
    if (d > 2147483647.0 || d < -2147483648.0) {
      err = TZozFormulaErrorValue::ErrNum;
      return false;
    }
    // Within the tolerance a value just below -2^31 floors to it, never past it.
    double floored = ZozMath::Floor(d, true);
    if (floored < -2147483648.0) {
      err = TZozFormulaErrorValue::ErrNum;
      return false;
    }
    i = static_cast<int32_t>(floored);
    return true;
  } catch (const Exception&) {
    i = 0;
    err = TZozFormulaErrorValue::ErrValue;
    return false;
  }
}

bool TBaseParsedToken::GetLong(const TFormulaValue& v, int64_t min, int64_t max, bool allowFraction, int64_t& i,
                               TZozFormulaErrorValue& err) {
  i = 0;
  err = TZozFormulaErrorValue::ErrValue;
  try {
    double d = 0;
    if (!NumberForInteger(v, d) || std::isnan(d)) return false;
    // 2^63 and beyond do not convert to 64 bits.
    if (d > static_cast<double>(max) || d < static_cast<double>(min) || std::fabs(d) >= 9223372036854775808.0) {
      err = TZozFormulaErrorValue::ErrNum;
      return false;
    }
    double whole = std::trunc(d);
    if (!allowFraction && whole != d) {
      err = TZozFormulaErrorValue::ErrNum;
      return false;
    }
    i = static_cast<int64_t>(whole);
    return i >= min && i <= max;
  } catch (const Exception&) {
    i = 0;
    err = TZozFormulaErrorValue::ErrValue;
    return false;
  }
}

// --- Argument pulls ---

namespace {

// The common steps: an error is the result, an array goes to `arr`, a
// missing argument keeps the caller's default. True when the value is to be
// converted.
bool PullScalar(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState, TCalcStack calcStack,
                TFormulaValue& w, TFormulaValue& result, TFormulaValueArrayRef& arr) {
  w = list.EvaluateToken(info, calcState, calcStack);
  if (w.IsError()) {
    result = w;
    return false;
  }
  if (w.IsArray()) {
    arr = w.AsArray();
    return false;
  }
  return !w.IsMissingArg();
}

}  // namespace

TFormulaValue TBaseParsedToken::GetIntArgument(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                                               TCalcStack calcStack, int32_t& i, TFormulaValueArrayRef& arr) {
  TFormulaValue w, result;
  if (!PullScalar(list, info, calcState, calcStack, w, result, arr)) return result;
  TZozFormulaErrorValue err;
  if (!GetInt(w, i, err)) return TFormulaValue(err);
  return result;
}

TFormulaValue TBaseParsedToken::GetUIntArgument(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                                                TCalcStack calcStack, int32_t& i, TFormulaValueArrayRef& arr) {
  TFormulaValue w, result;
  if (!PullScalar(list, info, calcState, calcStack, w, result, arr)) return result;
  TZozFormulaErrorValue err;
  if (!GetUInt(w, i, err)) return TFormulaValue(err);
  return result;
}

TFormulaValue TBaseParsedToken::GetLongArgument(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                                                TCalcStack calcStack, bool allowFraction, int64_t min, int64_t max,
                                                int64_t& i, TFormulaValueArrayRef& arr) {
  TFormulaValue w, result;
  if (!PullScalar(list, info, calcState, calcStack, w, result, arr)) return result;
  TZozFormulaErrorValue err;
  if (!GetLong(w, min, max, allowFraction, i, err)) return TFormulaValue(err);
  return result;
}

TFormulaValue TBaseParsedToken::GetBoolArgument(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                                                TCalcStack calcStack, bool& b, TFormulaValueArrayRef& arr) {
  TFormulaValue w, result;
  if (!PullScalar(list, info, calcState, calcStack, w, result, arr)) return result;
  if (w.IsEmpty()) return result;
  if (!ExtToBool(w, b)) return TFormulaValue(TZozFormulaErrorValue::ErrValue);
  return result;
}

TFormulaValue TBaseParsedToken::GetDoubleArgument(TParsedTokenList& list, TWorkbookInfo& info,
                                                  TCalcState& calcState, TCalcStack calcStack, double& d,
                                                  TFormulaValueArrayRef& arr) {
  TFormulaValue w, result;
  if (!PullScalar(list, info, calcState, calcStack, w, result, arr)) return result;
  if (!GetDouble(w, d, info.Dates1904)) return TFormulaValue(TZozFormulaErrorValue::ErrValue);
  return result;
}

TFormulaValue TBaseParsedToken::GetStringArgument(TParsedTokenList& list, TWorkbookInfo& info,
                                                  TCalcState& calcState, TCalcStack calcStack, UString& s,
                                                  TFormulaValueArrayRef& arr) {
  TFormulaValue w, result;
  if (!PullScalar(list, info, calcState, calcStack, w, result, arr)) return result;
  s = FormulaText(TCellValue(w));
  return result;
}

TFormulaValue TBaseParsedToken::GetObjectArgument(TParsedTokenList& list, TWorkbookInfo& info,
                                                  TCalcState& calcState, TCalcStack calcStack, TFormulaValue& v,
                                                  TFormulaValueArrayRef& arr) {
  TFormulaValue w, result;
  if (!PullScalar(list, info, calcState, calcStack, w, result, arr)) return result;
  v = w;
  return result;
}

TStringArray TBaseParsedToken::GetStringArray(const TFormulaValueArray& arr) {
  TStringArray result;
  result.reserve(arr.size());
  for (const auto& row : arr) {
    std::vector<UString> texts;
    texts.reserve(row.size());
    for (const TSingleFormulaValue& item : row) texts.push_back(FormulaText(item));
    result.push_back(std::move(texts));
  }
  return result;
}

// --- Comparison ---

namespace {

// Numbers are equal when they agree to about 15 significant digits: they
// differ by no more than 5E-15 of the smaller magnitude. So 0.1+0.2 equals
// 0.3, while 1 and 1+1E-14, or 0 and 1E-13, differ.
int32_t CompareNumbers(double a, double b) {
  if (a == b || std::fabs(a - b) <= 5E-15 * std::min(std::fabs(a), std::fabs(b))) return 0;
  return a < b ? -1 : 1;
}

}  // namespace

int32_t TBaseParsedToken::CompareValues(const TFormulaValue& a, const TFormulaValue& b, TZozFormulaErrorValue& err) {
  return CompareValues(a, b, false, err);
}

int32_t TBaseParsedToken::CompareValues(const TFormulaValue& a0, const TFormulaValue& b0, bool errorsAsValues,
                                        TZozFormulaErrorValue& err) {
  err = NoErrorValue;
  // Two numbers, the common case, without copying the values.
  if (a0.Get_ValType() == TFormulaValueType::Number && b0.Get_ValType() == TFormulaValueType::Number)
    return CompareNumbers(a0.AsNumber(), b0.AsNumber());
  if (errorsAsValues) {
    if (a0.IsError()) {
      if (!b0.IsError()) return -1;
      return CompareToValues(static_cast<int32_t>(a0.AsError()), static_cast<int32_t>(b0.AsError()));
    }
    if (b0.IsError()) return 1;
  } else {
    if (a0.IsError()) {
      err = a0.AsError();
      return 0;
    }
    if (b0.IsError()) {
      err = b0.AsError();
      return 0;
    }
  }

  TFormulaValue a = a0;
  TFormulaValue b = b0;
  if (a.IsEmpty() && b.IsEmpty()) return 0;
  // An empty operand takes the zero value of the other's kind.
  auto fillEmpty = [](TFormulaValue& empty, const TFormulaValue& other) {
    if (other.IsNumber()) empty = TFormulaValue(0.0);
    else if (other.IsString()) empty = TFormulaValue(UString());
    else if (other.IsBoolean()) empty = TFormulaValue(false);
  };
  if (a.IsEmpty()) fillEmpty(a, b);
  else if (b.IsEmpty()) fillEmpty(b, a);

  if (a.IsNumber()) {
    if (b.IsNumber()) return CompareNumbers(a.AsNumber(), b.AsNumber());
    return -1;
  }
  if (a.IsString()) {
    if (b.IsString()) {
      int32_t c = String_Compare(a.AsString(), b.AsString(), StringComparison::CurrentCultureIgnoreCase);
      return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    return b.IsNumber() ? 1 : -1;
  }
  if (a.IsBoolean()) {
    if (b.IsBoolean()) return CompareToValues(a.AsBoolean(), b.AsBoolean());
    if (b.IsNumber() || b.IsString()) return 1;
  }
  err = TZozFormulaErrorValue::ErrNA;
  return 0;
}

bool TBaseParsedToken::HasWildcards(const UString& s) {
  for (char16_t c : s)
    if (c == u'?' || c == u'*' || c == u'~') return true;
  return false;
}

int32_t TBaseParsedToken::CompareWithWildcards(const TFormulaValue& a, const TFormulaValue& b, const UString& pattern,
                                               bool hasWildcards, bool wildcardMode, bool tildeEscapes,
                                               TZozFormulaErrorValue& err) {
  if (!wildcardMode || !a.IsString() || pattern.empty()) return CompareValues(a, b, err);
  err = NoErrorValue;
  UString text = a.AsString();
  if (hasWildcards)
    return TWildcardMatch::Matches(pattern, text, StringComparison::CurrentCultureIgnoreCase, tildeEscapes) ? 0 : -1;
  return String_Equals(text, pattern, StringComparison::InvariantCultureIgnoreCase) ? 0 : -1;
}

bool TBaseParsedToken::SameType(const TFormulaValue& a, const TFormulaValue& b) {
  if (a.IsEmpty()) return false;
  TFormulaValueType other = b.IsEmpty() ? TFormulaValueType::Number : b.GetValueType();
  return a.GetValueType() == other;
}

// --- Values a cell may hold ---

TFormulaValue TBaseParsedToken::ConvertToAllowedObject(const TFormulaValue& v, bool dates1904) {
  return TExcelTypes::ConvertToAllowedObject(v, dates1904);
}

TFormulaValue TBaseParsedToken::ConvertToAllowedParam(const TFormulaValue& v, bool keepMissing, bool dates1904) {
  if (v.IsMissingArg()) return keepMissing ? v : TFormulaValue();
  if (v.IsRange3D() || v.IsLambda()) return v;
  return ConvertToAllowedObjectWithArrays(v, keepMissing, dates1904);
}

TFormulaValue TBaseParsedToken::ConvertToAllowedObjectWithArrays(const TFormulaValue& v, bool keepMissing,
                                                                 bool dates1904) {
  if (!v.IsArray()) return ConvertToAllowedObject(v, dates1904);
  TFormulaValueArrayRef source = v.AsArray();
  // Only dates and missing values change: an array without them is handed
  // on as it is, so that LET binding an array that grows at every step of
  // a REDUCE does not copy it once more a step.
  const TSingleFormulaValue* items = source->Data();
  const size_t count = source->Count();
  if (std::none_of(items, items + count, [](const TSingleFormulaValue& item) {
        return item.IsDateTime() || item.IsMissingArg();
      }))
    return v;
  auto result = std::make_shared<TFormulaValueArray>();
  result->reserve(source->size());
  for (const auto& row : *source) {
    TFormulaValueRow converted;
    converted.reserve(row.size());
    for (const TSingleFormulaValue& item : row)
      converted.push_back(ConvertToAllowedParam(TFormulaValue(item), keepMissing, dates1904).AsSingleValue());
    result->push_back(std::move(converted));
  }
  return TFormulaValue(result);
}

// --- Rounding and coordinates ---

double TBaseParsedToken::CalcFactor(double digits) {
  int32_t n = 0;
  if (digits >= 15) n = 15;
  else if (digits <= -15) n = -15;
  else if (!std::isnan(digits)) n = static_cast<int32_t>(std::trunc(digits));
  if (n == 0) return 0;
  if (n > 0) {
    double f = 10;
    for (int32_t k = 1; k < n; ++k) f *= 10;
    return f;
  }
  double f = 0.1;
  for (int32_t k = 1; k < -n; ++k) f /= 10;
  return f;
}

double TBaseParsedToken::UpRound(double x, double digits) {
  double f = CalcFactor(digits);
  double ax = std::fabs(x);
  double sign = x > 0 ? 1.0 : (x < 0 ? -1.0 : 0.0);
  // The snap tolerance below is eight units in the last place. Where the
  // value at the scale rounded to reaches 2^43 (about 13 digits kept) that
  // is a sizeable part of the unit rounded to, and it would move a value by
  // a whole unit (10 to 14 decimals gave 10.00000000000001): there the value
  // is rounded plainly, and from 2^52 on, where the double holds no fraction
  // at that scale, it is already what it would be rounded to.
  const double scaled = f == 0 ? ax : ax * f;
  if (!(scaled < 0x1p52)) return x;
  if (scaled >= 0x1p43) {
    const double whole = std::floor(scaled + 0.5);
    return (f == 0 ? whole : whole / f) * sign;
  }
  double nudge = 0;
  if (digits <= 14 && ax > 1E-20 && ax < 1E20)
    nudge = static_cast<double>(std::ldexp(1.0f, std::ilogb(x) - 49));
  double m = ax + nudge;
  if (f == 0) return ZozMath::Floor(m + 0.5, true) * sign;
  return ZozMath::Floor(m * f + 0.5, true) / f * sign;
}

bool TBaseParsedToken::CheckCell(int32_t sheet, int32_t row, int32_t col) {
  return sheet > 0 && sheet < 65532 && row >= 1 && row <= TZozConsts::MaxRowCount() && col >= 1 &&
         col <= TZozConsts::MaxColCount();
}

void TBaseParsedToken::OrderRange(int32_t& a1, int32_t& a2, int32_t& b1, int32_t& c1, int32_t& b2, int32_t& c2) {
  if (a1 > a2) std::swap(a1, a2);
  if (b1 > b2) std::swap(b1, b2);
  if (c1 > c2) std::swap(c1, c2);
}

}  // namespace dedodiv
