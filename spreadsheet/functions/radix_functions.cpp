// BASE, DECIMAL and the ten-digit radix add-ins.

#include "spreadsheet/functions/radix_functions.h"

#include <cmath>

#include "spreadsheet/core/zoz_math.h"
#include "spreadsheet/formula/formula_workbook.h"
#include "spreadsheet/formula/eval_context.h"
#include "spreadsheet/formula/token_list_builder.h"
#include "spreadsheet/functions/text_functions.h"

namespace dedodiv {

namespace {

using Err = TZozFormulaErrorValue;

TFormulaValue Error(Err e) { return TFormulaValue(e); }

constexpr int64_t MaxTextLength = 32767;

}  // namespace

// ------------------------------------------------------------------- BASE

char16_t TBaseToken::GetDigit(int32_t digit) {
  return static_cast<char16_t>(digit < 10 ? u'0' + digit : u'A' + (digit - 10));
}

UString TBaseToken::ConvertToBase(uint64_t number, int32_t radix) {
  if (number == 0) return u"0";
  UString digits;
  while (number > 0) {
    digits.insert(digits.begin(), GetDigit(static_cast<int32_t>(number % static_cast<uint64_t>(radix))));
    number /= static_cast<uint64_t>(radix);
  }
  return digits;
}

TFormulaValue TBaseToken::Calc(std::vector<double>& values, bool) {
  Err err = Err::ErrValue;
  size_t i = 0;
  int32_t minLength = 0, radix = 0;
  if (FArgCount == 3 && !GetUInt(TFormulaValue(values[i++]), minLength, err)) return Error(err);
  if (!GetUInt(TFormulaValue(values[i++]), radix, err)) return Error(err);
  if (radix < 2 || radix > 36) return Error(Err::ErrNum);
  int64_t number = 0;
  if (!GetLong(TFormulaValue(values[i]), 0, 9007199254740992, true, number, err)) return Error(err);
  if (minLength > MaxTextLength) return Error(Err::ErrValue);
  UString text = ConvertToBase(static_cast<uint64_t>(number), radix);
  if (static_cast<int32_t>(text.size()) < minLength) text.insert(0, static_cast<size_t>(minLength) - text.size(), u'0');
  return TFormulaValue(std::move(text));
}

// ---------------------------------------------------------------- DECIMAL

int32_t TDecimalToken::GetDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'z') return c - u'a' + 10;
  if (c >= u'A' && c <= u'Z') return c - u'A' + 10;
  return -1;
}

TFormulaValue TDecimalToken::Calc(const UString& text, int64_t radix) {
  double value = 0, weight = 1;
  for (size_t i = text.size(); i-- > 0;) {
    const int32_t digit = GetDigit(text[i]);
    if (digit < 0 || digit >= radix) return Error(Err::ErrNum);
    value += digit * weight;
    weight *= static_cast<double>(radix);
  }
  if (!std::isfinite(value)) return Error(Err::ErrNum);
  return TFormulaValue(value);
}

TFormulaValue TDecimalToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                      TCalcState& calcState, TCalcStack calcStack) {
  std::vector<TFormulaValue> values{TFormulaValue(UString()), TFormulaValue(int32_t{1})};
  return DoArguments(list, info, calcState, calcStack, 2, values, {TArgType::String, TArgType::UInt}, false);
}

TFormulaValue TDecimalToken::DoOneArg(TWorkbookInfo&, std::vector<TFormulaValue>& values) {
  double radix = 0;
  values[1].TryToDouble(radix, false);
  return Calc(values[0].IsString() ? values[0].AsString() : FunctionValueText(values[0]),
              static_cast<int64_t>(radix));
}

// ----------------------------------------------------------- the add-ins

namespace {

// Bits per digit of radix 2, 8 and 16.
int32_t GetShift(int32_t radix) { return radix == 8 ? 3 : (radix == 16 ? 4 : 1); }
int64_t SignBit(int32_t radix) { return int64_t{1} << (10 * GetShift(radix) - 1); }
int64_t Modulus(int32_t radix) { return int64_t{1} << (10 * GetShift(radix)); }

// The digit value of c in radix 2, 8 or 16 (either letter case), or -1.
int32_t DigitIn(char16_t c, int32_t radix) {
  int32_t d = -1;
  if (c >= u'0' && c <= u'9') d = c - u'0';
  else if (c >= u'A' && c <= u'F') d = c - u'A' + 10;
  else if (c >= u'a' && c <= u'f') d = c - u'a' + 10;
  return d >= 0 && d < radix ? d : -1;
}

bool TryFromString(const UString& text, int32_t radix, int64_t& value) {
  value = 0;
  if (text.size() > 10) return false;
  const int32_t shift = GetShift(radix);
  int32_t consumed = 0;
  for (size_t i = text.size(); i-- > 0;) {
    const int32_t d = DigitIn(text[i], radix);
    if (d < 0) return false;
    value += int64_t{d} << consumed;
    consumed += shift;
  }
  return true;
}

bool IsNegative10(int64_t value, int32_t radix) { return (value & SignBit(radix)) != 0; }
int64_t ReverseDec10(int64_t value, int32_t radix) { return (value & ~SignBit(radix)) - SignBit(radix); }

UString IntToBase(int64_t value, int32_t radix) {
  static constexpr char16_t Digits[] = u"0123456789ABCDEF";
  if (value == 0) return u"0";
  UString r;
  while (value > 0) {
    r.insert(r.begin(), Digits[value % radix]);
    value /= radix;
  }
  return r;
}

// The digits of the value in the target radix, or empty when they do not
// fit ten digits.
UString ToString(int64_t value, int32_t from, int32_t to, bool& negative) {
  negative = IsNegative10(value, from);
  if (negative) {
    const int64_t magnitude = SignBit(from) - (value & ~SignBit(from));
    const int64_t target = Modulus(to) - magnitude;
    if (target < SignBit(to)) return UString();
    return IntToBase(target, to);
  }
  if (value >= SignBit(to)) return UString();
  return IntToBase(value, to);
}

TFormulaValue Pad(const UString& text, int32_t places) {
  if (text.empty() || text.size() > 10) return Error(Err::ErrNum);
  if (places < 0) return TFormulaValue(text);
  if (static_cast<int32_t>(text.size()) > places) return Error(Err::ErrNum);
  return TFormulaValue(UString(static_cast<size_t>(places) - text.size(), u'0') + text);
}

enum class TRadixKind { ToDec, ToRadix, FromDec };

class TBaseBinHexImpl : public TUserDefinedFunction {
 public:
  TBaseBinHexImpl(const char16_t* name, TRadixKind kind, int32_t from, int32_t to)
      : TUserDefinedFunction(name), Kind(kind), From(from), To(to) {}

  TFormulaValue Evaluate(const TUdfEventArgs& args, const std::vector<TFormulaValue>& p) override {
    Err err = Err::ErrNA;
    if (!CheckParameters(p, -1, err)) return Error(err);
    const bool hasPlaces = Kind != TRadixKind::ToDec;
    if (p.empty() || p.size() > 2 || (p.size() == 2 && !hasPlaces)) return Error(Err::ErrValue);
    TFormulaWorkbook& xls = *args.Xls();
    UString text;
    double number = 0;
    if (Kind == TRadixKind::FromDec ? !TryGetDouble(xls, p[0], number, err) : !TryGetString(xls, p[0], text, err))
      return Error(err);
    int32_t places = -1;
    if (p.size() == 2) {
      double v = 0;
      if (!TryGetDouble(xls, p[1], v, err)) return Error(err);
      if (!(v > 0) || ZozMath::Floor(v, true) > 10) return Error(Err::ErrNum);
      places = static_cast<int32_t>(std::trunc(v));
    }
    return Calc(text, number, places);
  }

 private:
  TFormulaValue Calc(const UString& text, double number, int32_t places) const {
    switch (Kind) {
      case TRadixKind::ToDec: {
        int64_t value = 0;
        if (!TryFromString(text, From, value)) return Error(Err::ErrNum);
        if (IsNegative10(value, From)) value = ReverseDec10(value, From);
        return TFormulaValue(static_cast<double>(value));
      }
      case TRadixKind::ToRadix: {
        UString digits = u"0";
        if (!text.empty()) {
          int64_t value = 0;
          bool negative = false;
          digits = TryFromString(text, From, value) ? ToString(value, From, To, negative) : UString();
          if (negative) places = 10;
        }
        return Pad(digits, places);
      }
      case TRadixKind::FromDec: {
        const double sign = static_cast<double>(SignBit(To));
        if (number >= sign || number < -sign) return Error(Err::ErrNum);
        int64_t n = static_cast<int64_t>(std::trunc(number));
        if (n < 0) {
          places = 10;
          n += Modulus(To);
        }
        return Pad(IntToBase(n, To), places);
      }
    }
    return Error(Err::ErrValue);
  }

  const TRadixKind Kind;
  const int32_t From, To;
};

#define DEDODIV_RADIX_IMPL(ClassName, Name, Kind, From, To)                  \
  class ClassName final : public TBaseBinHexImpl {                            \
   public:                                                                    \
    ClassName() : TBaseBinHexImpl(Name, TRadixKind::Kind, From, To) {}        \
  };
DEDODIV_RADIX_IMPL(TBin2DecImpl, u"BIN2DEC", ToDec, 2, 10)
DEDODIV_RADIX_IMPL(TBin2HexImpl, u"BIN2HEX", ToRadix, 2, 16)
DEDODIV_RADIX_IMPL(TBin2OctImpl, u"BIN2OCT", ToRadix, 2, 8)
DEDODIV_RADIX_IMPL(TDec2BinImpl, u"DEC2BIN", FromDec, 10, 2)
DEDODIV_RADIX_IMPL(TDec2HexImpl, u"DEC2HEX", FromDec, 10, 16)
DEDODIV_RADIX_IMPL(TDec2OctImpl, u"DEC2OCT", FromDec, 10, 8)
DEDODIV_RADIX_IMPL(TOct2BinImpl, u"OCT2BIN", ToRadix, 8, 2)
DEDODIV_RADIX_IMPL(TOct2DecImpl, u"OCT2DEC", ToDec, 8, 10)
DEDODIV_RADIX_IMPL(TOct2HexImpl, u"OCT2HEX", ToRadix, 8, 16)
DEDODIV_RADIX_IMPL(THex2BinImpl, u"HEX2BIN", ToRadix, 16, 2)
DEDODIV_RADIX_IMPL(THex2DecImpl, u"HEX2DEC", ToDec, 16, 10)
DEDODIV_RADIX_IMPL(THex2OctImpl, u"HEX2OCT", ToRadix, 16, 8)
#undef DEDODIV_RADIX_IMPL

template <class T>
std::unique_ptr<TBaseFunctionToken> Fixed(int32_t id, const TFunctionParams& p, uint8_t) {
  return std::make_unique<T>(id, p);
}

std::unique_ptr<TBaseFunctionToken> MakeBase(int32_t id, const TFunctionParams& p, uint8_t argCount) {
  return std::make_unique<TBaseToken>(argCount, id, p);
}

}  // namespace

void RegisterRadixFunctions() {
  using FunctionTokenFactory::Register;
  Register(576, MakeBase);
  Register(583, Fixed<TDecimalToken>);
}

void AppendRadixAddins(TAddinList& list) {
  const auto add = [&](std::unique_ptr<TUserDefinedFunction> f) {
    list.emplace_back(std::move(f), TUserDefinedFunctionLocation::External);
  };
  add(std::make_unique<TBin2DecImpl>());
  add(std::make_unique<TBin2HexImpl>());
  add(std::make_unique<TBin2OctImpl>());
  add(std::make_unique<TDec2BinImpl>());
  add(std::make_unique<TDec2HexImpl>());
  add(std::make_unique<TDec2OctImpl>());
  add(std::make_unique<TOct2BinImpl>());
  add(std::make_unique<TOct2DecImpl>());
  add(std::make_unique<TOct2HexImpl>());
  add(std::make_unique<THex2BinImpl>());
  add(std::make_unique<THex2DecImpl>());
  add(std::make_unique<THex2OctImpl>());
}

}  // namespace dedodiv
