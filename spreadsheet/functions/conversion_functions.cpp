// TEXT, VALUE, T, N, DOLLAR, FIXED, NUMBERVALUE, VALUETOTEXT and ARRAYTOTEXT.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "spreadsheet/functions/conversion_functions.h"

#include "spreadsheet/core/convert.h"
#include "spreadsheet/core/format_settings.h"
#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/formula/aggregate.h"
#include "spreadsheet/formula/literal_tokens.h"
#include "spreadsheet/formula/work_limits.h"
#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/functions/reference_functions.h"
#include "spreadsheet/functions/text_functions.h"
#include "spreadsheet/functions/value_lift.h"
#include "spreadsheet/apivalues/number_format.h"
#include "spreadsheet/values/text_to_value.h"

namespace dedodiv {

namespace {

using Err = TZozFormulaErrorValue;

TFormulaValue Error(Err e) { return TFormulaValue(e); }

// What T and N take of a reference in a plain formula: its first cell (the
// top left one of the first sheet, the left part of a union), wherever the
// formula stands; an array stays whole for the caller's first element.
class TFirstCellAggregate : public TBaseAggregate {
 public:
  static TFirstCellAggregate& Instance() {
    static TFirstCellAggregate instance;
    return instance;
  }
  TFormulaValue Agg(TWorkbookInfo& info, const UString& externBook, int32_t sheet1, int32_t sheet2, int32_t row1,
                    int32_t col1, int32_t row2, int32_t col2, TCalcState& calcState, TCalcStack calcStack) override {
    TBaseParsedToken::OrderRange(sheet1, sheet2, row1, col1, row2, col2);
    return TErr2Aggregate::Instance().Agg(info, externBook, sheet1, sheet1, row1, col1, row1, col1, calcState,
                                          calcStack);
  }
  TFormulaValue AggValues(const TFormulaValue&, const TFormulaValue& left, bool) override { return left; }
  TFormulaValue AggArray(TFormulaValueArrayRef array) override { return TFormulaValue(std::move(array)); }
};

// The argument of T or N: a reference gives its first cell outside array
// evaluation.
TFormulaValue FirstCellArgument(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                                TCalcStack calcStack) {
  if (info.IsArrayFormula || info.SumProductCount > 0) return list.EvaluateToken(info, calcState, calcStack);
  return list.EvaluateToken(info, &TFirstCellAggregate::Instance(), calcState, calcStack);
}

}  // namespace

TFormulaValue TTextToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                   TCalcState& calcState, TCalcStack calcStack) {
  return CalcSingleArguments(list, info, calcState, calcStack, 2,
                             [&](std::vector<TFormulaValue>& values) { return CalcSingleValues(info, values); });
}

TFormulaValue TTextToken::CalcSingleValues(TWorkbookInfo& info, std::vector<TFormulaValue>& values) {
  const UString format = FunctionValueText(values[1]);
  TFormulaValue value = values[0];
  double d = 0;
  if ((value.IsNumber() || value.IsString() || value.IsEmpty()) && GetDouble(value, d, info.Dates1904))
    value = TFormulaValue(d);
  if (value.IsNumber() && format.empty()) return TFormulaValue(UString());
  TFormatInput input;
  if (value.IsNumber())
    input = TFormatInput::FromNumber(value.AsNumber());
  else if (value.IsBoolean())
    input = TFormatInput::FromBoolean(value.AsBoolean());
  else
    input = TFormatInput::FromText(FunctionValueText(value));
  TNumberFormatWorkbook workbook;
  workbook.OptionsDates1904 = info.Dates1904;
  // The format is written with the invariant culture's separators and names
  // whatever the current culture, which is put back afterwards.
  static const std::shared_ptr<const TDedoDivFormatSettings> invariant =
      std::make_shared<const TDedoDivFormatSettings>(UString(), TDedoDivFormatSettings::CreateInvariantFormat());
  struct TCultureScope {
    std::shared_ptr<const TDedoDivFormatSettings> Saved = TDedoDivFormatSettings::ThreadFormat();
    ~TCultureScope() { TDedoDivFormatSettings::SetThreadFormat(Saved); }
  } scope;
  TDedoDivFormatSettings::SetThreadFormat(invariant);
  UString text = TZozNumberFormat::FormatValue(input, format, &workbook);
  if (!ChargeTextMade(static_cast<int64_t>(text.size()))) return Error(Err::ErrNum);
  if (static_cast<int64_t>(text.size()) > MaxFormulaTextLength) return Error(Err::ErrValue);
  return TFormulaValue(std::move(text));
}

TFormulaValue TValueToken::CalcValue(const TFormulaValue& v, bool dates1904) {
  if (v.IsError()) return v;
  if (v.IsBoolean() || (v.IsString() && v.AsString().empty())) return Error(Err::ErrValue);
  // A text is read as arithmetic reads it: a number, a mixed fraction or a date.
  double d = 0;
  if (!TBaseParsedToken::GetDouble(v, d, dates1904)) return Error(Err::ErrValue);
  return TFormulaValue(d);
}

TFormulaValue TValueToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                    TCalcState& calcState, TCalcStack calcStack) {
  const TFormulaValue v = list.EvaluateToken(info, calcState, calcStack);
  if (v.IsError()) return v;
  if (!v.IsArray()) return CalcValue(ConvertToAllowedObject(v, info.Dates1904), info.Dates1904);
  const TFormulaValueArrayRef a = v.AsArray();
  if (a == nullptr) return Error(Err::ErrValue);
  TFullArray r(a->size());
  for (size_t i = 0; i < a->size(); ++i) {
    r[i].resize((*a)[i].size());
    for (size_t j = 0; j < (*a)[i].size(); ++j) {
      r[i][j] = TestValue(GetItem(a, static_cast<int32_t>(i), static_cast<int32_t>(j)), info.Dates1904);
    }
  }
  return UnPack(Unpack(r));
}

TFormulaValue TValueToken::TestValue(const TFormulaValue& v, bool dates1904) {
  return v.IsError() ? Error(Err::ErrValue) : CalcValue(v, dates1904);
}

TFormulaValue TTToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                TCalcState& calcState, TCalcStack calcStack) {
  TFormulaValue v = FirstCellArgument(list, info, calcState, calcStack);
  if (v.IsArray()) {
    const TFormulaValueArrayRef a = v.AsArray();
    if (a == nullptr || a->size() != 1 || (*a)[0].size() != 1) return TFormulaValue(UString());
    v = GetItem(a, 0, 0);
  }
  v = ConvertToAllowedObject(v, info.Dates1904);
  if (v.IsError()) return v;
  if (v.IsString()) return v;
  return TFormulaValue(UString());
}

TFormulaValue TNToken::CalcOneN(const TFormulaValue& value, bool dates1904) {
  const TFormulaValue v = ConvertToAllowedObject(UnPackToFirstElement(value), dates1904);
  if (v.IsBoolean()) return TFormulaValue(v.AsBoolean() ? 1.0 : 0.0);
  if (v.IsNumber()) return v;
  return TFormulaValue(0.0);
}

TFormulaValue TNToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                                TCalcState& calcState, TCalcStack calcStack) {
  // INDIRECT may answer an array of references here, as inside SUM.
  struct TIndirectArrays {
    TCalcState& State;
    bool Saved;
    ~TIndirectArrays() { State.AllowIndirectArrays = Saved; }
  } scope{calcState, calcState.AllowIndirectArrays};
  calcState.AllowIndirectArrays = true;
  calcState.TAddressResult = false;
  const TFormulaValue v = FirstCellArgument(list, info, calcState, calcStack);
  if (v.IsError()) return v;
  if (v.IsArray() && calcState.TAddressResult && IsFullOfAddresses(v)) {
    const TFormulaValueArrayRef refs = v.AsArray();
    const auto rows = static_cast<int32_t>(refs->size());
    const int32_t cols = rows == 0 ? 0 : static_cast<int32_t>((*refs)[0].size());
    TFormulaValue r = TFormulaValue::Create(rows, cols);
    for (int32_t i = 0; i < rows; ++i)
      for (int32_t j = 0; j < cols; ++j) {
        const TFormulaValue one = TIndirectToken::CalcOneIndirect(info, aggregate, calcState, calcStack,
                                                                  TFormulaValue(GetItem(refs, i, j)));
        r.SetItems(i, j, CalcOneN(one, info.Dates1904).AsSingleValue());
      }
    return r;
  }
  return CalcOneN(v, info.Dates1904);
}

}  // namespace dedodiv

// ------------------ DOLLAR, FIXED, NUMBERVALUE, VALUETOTEXT, ARRAYTOTEXT

namespace dedodiv {

namespace {

// The currency amount text with the culture's positive (0..3) or negative
// (0..15) pattern around the plain number text.
UString CurrencyPattern(const UString& number, const UString& symbol, bool negative, int32_t positivePattern,
                        int32_t negativePattern) {
  const UString& n = number;
  const UString& s = symbol;
  if (!negative) {
    switch (positivePattern) {
      case 1: return n + s;
      case 2: return s + u" " + n;
      case 3: return n + u" " + s;
      default: return s + n;
    }
  }
  switch (negativePattern) {
    case 1: return u"-" + s + n;
    case 2: return s + u"-" + n;
    case 3: return s + n + u"-";
    case 4: return u"(" + n + s + u")";
    case 5: return u"-" + n + s;
    case 6: return n + u"-" + s;
    case 7: return n + s + u"-";
    case 8: return u"-" + n + u" " + s;
    case 9: return u"-" + s + u" " + n;
    case 10: return n + u" " + s + u"-";
    case 11: return s + u" " + n + u"-";
    case 12: return s + u" -" + n;
    case 13: return n + u"- " + s;
    case 14: return u"(" + s + u" " + n + u")";
    case 15: return u"(" + n + u" " + s + u")";
    default: return u"(" + s + n + u")";
  }
}

// The format argument of VALUETOTEXT and ARRAYTOTEXT: exactly 0 or 1.
TFormulaValue ReadStrictFormat(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                               TCalcStack calcStack, int32_t argCount, bool& strict) {
  strict = false;
  if (argCount < 2) return TFormulaValue();
  const TFormulaValue v =
      TBaseParsedToken::ConvertToAllowedObject(TBaseParsedToken::UnPackToFirstElement(
                                                   list.EvaluateToken(info, calcState, calcStack)),
                                               info.Dates1904);
  if (v.IsError()) {
    list.Flush();
    return v;
  }
  double d = 0;
  if (v.IsMissingArg()) return TFormulaValue();
  if (!TBaseParsedToken::GetDouble(v, d, info.Dates1904) || (d != 0 && d != 1)) {
    list.Flush();
    return Error(Err::ErrValue);
  }
  strict = d == 1;
  return TFormulaValue();
}

char16_t CultureDecimal() {
  const char16_t c = TRegionalSettings::CurrentCulture().Fmt.DecimalSeparator;
  return c == 0 ? u'.' : c;
}

char16_t CultureThousands() { return TRegionalSettings::CurrentCulture().Fmt.ThousandSeparator; }

}  // namespace

UString TDollarFixedToken::FixedText(double x, int32_t decimals, bool grouped, char16_t decimalSeparator,
                                     char16_t thousandSeparator) {
  // Fifteen significant digits, then zeros: the digits of the value and
  // where its decimal point falls.
  const bool negative = x < 0;
  const double ax = std::fabs(x);
  std::string digits;
  int32_t pointAt = 1;  // digits before the decimal point
  if (ax != 0 && std::isfinite(ax)) {
    // The digits "%.14e" prints (both round the exact value to nearest, ties to even).
    char buffer[64];
    const std::to_chars_result written =
        std::to_chars(buffer, buffer + sizeof buffer, ax, std::chars_format::scientific, 14);
    const std::string e(buffer, written.ptr);
    const size_t ePos = e.find('e');
    for (size_t i = 0; i < ePos; ++i)
      if (e[i] != '.') digits += e[i];
    pointAt = std::atoi(e.c_str() + ePos + 1) + 1;
  } else {
    digits = "0";
  }
  // Round the digits at the wanted decimal (the value is already rounded;
  // this only drops what lies beyond the fifteenth digit).
  const int64_t keep = static_cast<int64_t>(pointAt) + decimals;
  if (keep < static_cast<int64_t>(digits.size())) {
    const bool up = keep >= 0 && digits[static_cast<size_t>(keep)] >= '5';
    digits.resize(static_cast<size_t>(std::max<int64_t>(keep, 0)));
    if (up) {
      int64_t i = keep - 1;
      for (; i >= 0; --i) {
        if (digits[static_cast<size_t>(i)] == '9') {
          digits[static_cast<size_t>(i)] = '0';
        } else {
          ++digits[static_cast<size_t>(i)];
          break;
        }
      }
      if (i < 0) {
        digits.insert(digits.begin(), '1');
        ++pointAt;
      }
    }
  }
  std::string intPart, fracPart;
  for (int32_t i = 0; i < pointAt; ++i)
    intPart += i < static_cast<int32_t>(digits.size()) ? digits[static_cast<size_t>(i)] : '0';
  if (intPart.empty()) intPart = "0";
  for (int32_t i = 0; i < decimals; ++i) {
    const int64_t at = static_cast<int64_t>(pointAt) + i;
    fracPart += at >= 0 && at < static_cast<int64_t>(digits.size()) ? digits[static_cast<size_t>(at)] : '0';
  }
  const size_t firstNonZero = intPart.find_first_not_of('0');
  intPart = firstNonZero == std::string::npos ? "0" : intPart.substr(firstNonZero);
  UString r;
  const bool zero = intPart == "0" && fracPart.find_first_not_of('0') == std::string::npos;
  if (negative && !zero) r += u'-';
  for (size_t i = 0; i < intPart.size(); ++i) {
    if (grouped && thousandSeparator != 0 && i > 0 && (intPart.size() - i) % 3 == 0) r += thousandSeparator;
    r += static_cast<char16_t>(intPart[i]);
  }
  if (decimals > 0) {
    r += decimalSeparator;
    for (const char c : fracPart) r += static_cast<char16_t>(c);
  }
  return r;
}

TFormulaValue TDollarFixedToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                          TCalcState& calcState, TCalcStack calcStack) {
  // An argument as a value the function reads, or an array of more than one
  // element kept whole: one text per element of such an array.
  const auto read = [&] {
    const TFormulaValue v = list.EvaluateToken(info, calcState, calcStack);
    if (v.IsArray() && !IsUniDim(v)) return v;
    return ConvertToAllowedObject(v, info.Dates1904);
  };
  // The culture's settings read once for every element.
  const TRegionalSettings regional = TRegionalSettings::CurrentCulture();
  return LiftOverArrays(list, FArgCount, read, [&](TValueLift& lift) {
    return Calc(list, info, calcState, calcStack, lift, regional.Fmt);
  });
}

TFormulaValue TDollarFixedToken::Calc(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                                      TCalcStack calcStack, TValueLift& lift, const TFormatSettingsRecord& culture) {
  int32_t left = FArgCount;
  const auto next = [&]() {
    --left;
    if (!lift.FromList()) return ConvertToAllowedObject(UnPackToFirstElement(lift.Next()), info.Dates1904);
    const TFormulaValue v = list.EvaluateToken(info, calcState, calcStack);
    if (v.IsArray() && !IsUniDim(v)) lift.MeetArray();
    return ConvertToAllowedObject(UnPackToFirstElement(v), info.Dates1904);
  };
  const auto fail = [&](const TFormulaValue& e) {
    if (lift.FromList()) list.FlushOperands(left);
    return e;
  };
  bool noCommas = false;
  if (IsFixed && FArgCount >= 3) {
    const TFormulaValue v = next();
    if (v.IsError()) return fail(v);
    if (!ExtToBool(v, noCommas)) return fail(Error(Err::ErrValue));
  }
  int32_t decimals = 2;
  if (FArgCount >= 2) {
    const TFormulaValue v = next();
    if (v.IsError()) return fail(v);
    if (!v.IsMissingArg()) {
      Err err = Err::ErrValue;
      if (!GetInt(v, decimals, err)) return fail(Error(err));
    }
  }
  if (decimals >= 128) return fail(Error(Err::ErrValue));
  const TFormulaValue number = next();
  if (number.IsError()) return number;
  double x = 0;
  if (!GetDouble(number, x, info.Dates1904)) return Error(Err::ErrValue);
  x = UpRound(x, std::max(decimals, -15));
  if (!std::isfinite(x)) return Error(Err::ErrNum);
  const int32_t shown = std::clamp(decimals, 0, 15);
  const char16_t decimalSeparator = culture.DecimalSeparator == 0 ? u'.' : culture.DecimalSeparator;
  UString text;
  if (IsFixed) {
    text = FixedText(x, shown, !noCommas, decimalSeparator, culture.ThousandSeparator);
  } else {
    const UString amount = FixedText(std::fabs(x), shown, true, decimalSeparator, culture.ThousandSeparator);
    const bool negative = x < 0 && amount.find_first_of(u"123456789") != UString::npos;
    const int32_t negativePattern =
        TZozConsts::Get_ExcelVersion() == TExcelVersion::v97_2003 ? 12 : culture.NegCurrFormat;
    text = CurrencyPattern(amount, culture.CurrencyString, negative, culture.CurrencyFormat, negativePattern);
  }
  if (decimals > 15) text.append(static_cast<size_t>(decimals - 15), u'0');
  if (static_cast<int64_t>(text.size()) > MaxFormulaTextLength) return Error(Err::ErrValue);
  return TFormulaValue(std::move(text));
}

// ------------------------------------------------------------- NUMBERVALUE

TFormulaValue TNumberValueToken::CalcValue(const TFormulaValue& value, char16_t decimal, char16_t group,
                                           bool dates1904, bool groupDefaulted) {
  if (value.IsError()) return value;
  if (group == 0 || decimal == 0) return Error(Err::ErrValue);
  const char16_t cultureDecimal = CultureDecimal(), cultureThousands = CultureThousands();
  if (groupDefaulted && group == decimal) group = decimal == cultureThousands ? cultureDecimal : cultureThousands;
  if (group == decimal) return Error(Err::ErrValue);
  if (value.IsBoolean()) return Error(Err::ErrValue);
  if (!value.IsString()) {
    double d = 0;
    if (!GetDouble(ConvertToAllowedObject(value, dates1904), d, dates1904)) return Error(Err::ErrValue);
    return TFormulaValue(d);
  }
  UString text;
  for (const char16_t c : value.AsString())
    if (c != u' ') text += c;
  if (group != cultureDecimal && !(decimal >= u'0' && decimal <= u'9'))
    for (char16_t& c : text)
      if (c == cultureDecimal) c = decimal;
  if (decimal != cultureThousands && cultureThousands != 0)
    for (char16_t& c : text)
      if (c == cultureThousands) c = group;
  const size_t lastGroup = text.rfind(group), lastDecimal = text.rfind(decimal);
  if (lastGroup != UString::npos && lastDecimal != UString::npos && lastGroup > lastDecimal)
    return Error(Err::ErrValue);
  std::erase(text, group);
  // Sign and percent signs; each percent sign divides by 100.
  double sign = 1;
  int32_t percents = 0;
  bool signRemoved = false;
  if (!text.empty() && (text[0] == u'-' || text[0] == u'+')) {
    if (text[0] == u'-') sign = -1;
    text.erase(0, 1);
    signRemoved = true;
  }
  size_t leading = 0;
  while (leading < text.size() && text[leading] == u'%') ++leading;
  if (leading == 1) {
    ++percents;
    text.erase(0, 1);
  }
  while (!text.empty() && text.back() == u'%') {
    ++percents;
    text.pop_back();
  }
  if (text.empty()) return signRemoved ? Error(Err::ErrValue) : TFormulaValue(0.0);
  TRegionalSettings settings = TRegionalSettings::CurrentCulture();
  settings.Fmt.DecimalSeparator = decimal;
  settings.Fmt.ThousandSeparator = group;
  double d = 0;
  TNumberFormat format;
  if (ConvertToNumber(text, settings, d, format)) {
    d *= sign;
    for (int32_t k = 0; k < percents; ++k) d /= 100;
    return TFormulaValue(d);
  }
  double serial = 0;
  if (ConvertDateToSerial(text, dates1904, serial)) return TFormulaValue(serial);
  return Error(Err::ErrValue);
}

TFormulaValue TNumberValueToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                          TCalcState& calcState, TCalcStack calcStack) {
  // A separator argument: one character (0 for none), or an array of them.
  struct TSeparator {
    TFormulaValue Error;
    char16_t Char = 0;
    TFormulaValueArrayRef Array;
  };
  const auto sepOf = [](const TFormulaValue& v) -> char16_t {
    if (v.IsMissingArg() || v.IsEmpty()) return 0;
    const UString s = FunctionValueText(v);
    return s.empty() ? char16_t{0} : s[0];
  };
  const auto readSeparator = [&]() {
    TSeparator r;
    const TFormulaValue v = list.EvaluateToken(info, calcState, calcStack);
    if (v.IsError()) {
      r.Error = v;
    } else if (v.IsArray()) {
      r.Array = v.AsArray();
    } else {
      r.Char = sepOf(ConvertToAllowedObject(v, info.Dates1904));
    }
    return r;
  };
  TSeparator group, decimal;
  const bool groupDefaulted = FArgCount < 3;
  if (FArgCount >= 3)
    group = readSeparator();
  else
    group.Char = CultureThousands();
  if (FArgCount >= 2)
    decimal = readSeparator();
  else
    decimal.Char = CultureDecimal();
  const TFormulaValue text = list.EvaluateToken(info, calcState, calcStack);
  if (text.IsError()) return text;
  if (!decimal.Error.IsEmpty()) return decimal.Error;
  if (!group.Error.IsEmpty()) return group.Error;
  if (!text.IsArray() && decimal.Array == nullptr && group.Array == nullptr)
    return CalcValue(ConvertToAllowedObject(text, info.Dates1904), decimal.Char, group.Char, info.Dates1904,
                     groupDefaulted);
  const TFormulaValueArrayRef textArray = text.IsArray() ? text.AsArray() : nullptr;
  int32_t rows = 1, cols = 1;
  for (const TFormulaValueArrayRef& a : {textArray, decimal.Array, group.Array}) {
    if (a == nullptr || a->empty()) continue;
    rows = std::max(rows, static_cast<int32_t>(a->size()));
    cols = std::max(cols, static_cast<int32_t>((*a)[0].size()));
  }
  if (static_cast<int64_t>(rows) * cols > MaxArrayCells) return Error(Err::ErrNum);
  TFormulaValue r = TFormulaValue::Create(rows, cols);
  for (int32_t i = 0; i < rows; ++i)
    for (int32_t j = 0; j < cols; ++j) {
      const TFormulaValue t = textArray != nullptr ? GetItem(textArray, i, j) : text;
      TFormulaValue one;
      char16_t d = decimal.Char, g = group.Char;
      TFormulaValue dv, gv;
      if (decimal.Array != nullptr) dv = GetItem(decimal.Array, i, j);
      if (group.Array != nullptr) gv = GetItem(group.Array, i, j);
      if (dv.IsError()) {
        one = dv;
      } else if (gv.IsError()) {
        one = gv;
      } else {
        if (decimal.Array != nullptr) d = sepOf(dv);
        if (group.Array != nullptr) g = sepOf(gv);
        one = CalcValue(ConvertToAllowedObject(t, info.Dates1904), d, g, info.Dates1904, groupDefaulted);
      }
      r.SetItems(i, j, one.AsSingleValue());
    }
  return UnPack(r);
}

// ------------------------------------------------ VALUETOTEXT, ARRAYTOTEXT

UString TValueToTextToken::GetOneResult(const TFormulaValue& value, bool strict, bool dates1904) {
  const TFormulaValue v = ConvertToAllowedObject(value, dates1904);
  if (v.IsString()) {
    if (!strict) return v.AsString();
    UString r = u"\"";
    for (const char16_t c : v.AsString()) {
      if (c == u'"') r += u'"';
      r += c;
    }
    return r + u"\"";
  }
  TFormatInput input;
  if (v.IsNumber())
    input = TFormatInput::FromNumber(v.AsNumber());
  else if (v.IsBoolean())
    input = TFormatInput::FromBoolean(v.AsBoolean());
  else if (v.IsError())
    input = TFormatInput::FromError(static_cast<int32_t>(v.AsError()));
  else
    return UString();
  TNumberFormatWorkbook workbook;
  workbook.OptionsDates1904 = dates1904;
  TFormatOutputs outputs;
  return TZozNumberFormat::FormatValue(TRegionalSettings::InvariantCulture().Fmt, input, u"General", &workbook,
                                       TGeneralDigits::Create(15, 20), false,
                                       TZozNumberFormat::DefaultNegativeDates(), true, outputs);
}

TFormulaValue TValueToTextToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                          TCalcState& calcState, TCalcStack calcStack) {
  bool strict = false;
  const TFormulaValue e = ReadStrictFormat(list, info, calcState, calcStack, FArgCount, strict);
  if (!e.IsEmpty()) return e;
  const TFormulaValue v = list.EvaluateToken(info, calcState, calcStack);
  if (!v.IsArray()) return TextMade(GetOneResult(v, strict, info.Dates1904));
  const TFormulaValueArrayRef a = v.AsArray();
  const auto rows = static_cast<int32_t>(a->size());
  const int32_t cols = rows == 0 ? 0 : static_cast<int32_t>((*a)[0].size());
  TFormulaValue r = TFormulaValue::Create(rows, cols);
  for (int32_t i = 0; i < rows; ++i)
    for (int32_t j = 0; j < cols; ++j) r.SetItems(i, j, TSingleFormulaValue(GetOneResult(GetItem(a, i, j), strict, info.Dates1904)));
  return r;
}

TFormulaValue TArrayToTextToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                          TCalcState& calcState, TCalcStack calcStack) {
  bool strict = false;
  const TFormulaValue e = ReadStrictFormat(list, info, calcState, calcStack, FArgCount, strict);
  if (!e.IsEmpty()) return e;
  if (dynamic_cast<TMissingArgDataToken*>(list.PeekSkipWs()) != nullptr) {
    list.Flush();
    return Error(Err::ErrValue);
  }
  const TFormulaValue v = list.EvaluateToken(info, &TArrayAggregate::Instance(), calcState, calcStack);
  if (v.IsError()) return v;
  UString text;
  if (v.IsArray()) {
    const char16_t decimal = CultureDecimal();
    const TFormulaValueArrayRef a = v.AsArray();
    for (size_t i = 0; i < a->size(); ++i)
      for (size_t j = 0; j < (*a)[i].size(); ++j) {
        if (i > 0 || j > 0) {
          if (!strict)
            text += decimal == u',' ? u"; " : u", ";
          else if (j == 0)
            text += decimal == u';' ? u'\\' : u';';
          else
            text += decimal == u',' ? u'\\' : u',';
        }
        text += TValueToTextToken::GetOneResult(TFormulaValue((*a)[i][j]), strict, info.Dates1904);
        if (static_cast<int64_t>(text.size()) > MaxFormulaTextLength)
          return ChargeTextMade(static_cast<int64_t>(text.size())) ? Error(Err::ErrValue) : Error(Err::ErrNum);
      }
  } else {
    text = TValueToTextToken::GetOneResult(v, strict, info.Dates1904);
  }
  if (strict) text = u"{" + text + u"}";
  if (!ChargeTextMade(static_cast<int64_t>(text.size()))) return Error(Err::ErrNum);
  if (static_cast<int64_t>(text.size()) > MaxFormulaTextLength) return Error(Err::ErrValue);
  return TFormulaValue(std::move(text));
}

}  // namespace dedodiv
