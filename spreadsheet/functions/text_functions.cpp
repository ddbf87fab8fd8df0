// The text functions and FIND, SEARCH, REPLACE and SUBSTITUTE.

#include "spreadsheet/functions/text_functions.h"

#include <cmath>
#include <string>

#include "platform/platform_error.h"
#include "platform/unicode.h"
#include "spreadsheet/core/format_settings.h"
#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/formula/wildcard_match.h"
#include "spreadsheet/functions/value_lift.h"
#include "spreadsheet/values/value_text.h"

namespace dedodiv {

namespace {

using Err = TZozFormulaErrorValue;

TFormulaValue Error(Err e) { return TFormulaValue(e); }

// The error of a text that passed a cell's limit after `made` characters of
// it were made, which are charged as a text made.
TFormulaValue TooLong(size_t made) {
  if (!ChargeTextMade(static_cast<int64_t>(made))) return Error(Err::ErrNum);
  return Error(Err::ErrValue);
}

TFormulaValue TextResult(UString s) {
  if (static_cast<int64_t>(s.size()) > MaxFormulaTextLength) return TooLong(s.size());
  return TextMade(std::move(s));
}

int64_t IntOf(const TFormulaValue& v) {
  double d = 0;
  if (!v.TryToDouble(d, false)) return 0;
  return static_cast<int64_t>(d);
}

UString TextOf(const TFormulaValue& v) { return v.IsString() ? v.AsString() : FunctionValueText(v); }

// The text of a value as TextOf gives it, read in place where it is a text.
const UString& TextRef(const TFormulaValue& v, UString& made) {
  if (v.IsString()) return v.ItemRef(0, 0).AsString();
  made = FunctionValueText(v);
  return made;
}

bool PrintableAscii(const UString& s) {
  for (const char16_t c : s)
    if (c < 0x20 || c >= 0x7F) return false;
  return true;
}

// The current locale upper-cases A to Z as themselves and compares two texts
// of printable ASCII without case exactly when they are equal with A to Z
// folded (not so in Turkish, whose "i" upper-cases to a dotted capital).
bool AsciiFoldsPlainly() {
  try {
    const std::string tag = TDedoDivFormatSettings::Current().LocaleTag();
    if (!platform::LocaleComparer(tag, true).AsciiEqualityIsFolding()) return false;
    return platform::LocaleToUpper(u"abcdefghijklmnopqrstuvwxyz", tag) == u"ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  } catch (const platform::PlatformError&) {
    return false;
  }
}

void FoldAscii(const UString& s, UString& out) {
  out.resize(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    const char16_t c = s[i];
    out[i] = c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + (u'a' - u'A')) : c;
  }
}

// An element call of the values alone.
template <class Calc>
class TValuesCall final : public TBaseFunctionToken::TElementCall {
 public:
  explicit TValuesCall(Calc calc) : FCalc(std::move(calc)) {}
  TFormulaValue Call(const std::vector<const TFormulaValue*>& values) override { return FCalc(values, FMade); }

 private:
  Calc FCalc;
  UString FMade;
};

template <class Calc>
std::unique_ptr<TBaseFunctionToken::TElementCall> ValuesCall(Calc calc) {
  return std::make_unique<TValuesCall<Calc>>(std::move(calc));
}

// SEARCH of one text to find in many texts: the pattern parsed once. Where
// the text to find and a text searched are printable ASCII and the locale
// folds them plainly, both are matched with A to Z folded and compared
// exactly, which gives what the locale's rules give for them without a
// case mapping or collation per text.
class TSearchCall final : public TBaseFunctionToken::TElementCall {
 public:
  explicit TSearchCall(const UString& find)
      : FFind(find), FPattern(find), FAscii(!find.empty() && PrintableAscii(find) && AsciiFoldsPlainly()),
        FFolded(FAscii ? Folded(find) : UString()) {}

  TFormulaValue Call(const std::vector<const TFormulaValue*>& values) override {
    const int64_t start = IntOf(*values[2]);
    const UString& within = TextRef(*values[1], FMade);
    if (start < 1 || start - 1 > static_cast<int64_t>(within.size())) return Error(Err::ErrValue);
    if (FFind.empty()) return TFormulaValue(static_cast<double>(start));
    int32_t at = -1;
    if (FAscii && PrintableAscii(within)) {
      FoldAscii(within, FText);
      at = FFolded.IndexOf(FText, static_cast<int32_t>(start - 1), StringComparison::Ordinal);
    } else {
      at = FPattern.IndexOf(within, static_cast<int32_t>(start - 1), StringComparison::CurrentCultureIgnoreCase);
    }
    if (at < 0) return Error(Err::ErrValue);
    return TFormulaValue(static_cast<double>(at) + 1);
  }

 private:
  static UString Folded(const UString& s) {
    UString folded;
    FoldAscii(s, folded);
    return folded;
  }

  UString FFind;
  TParsedWildcard FPattern;
  bool FAscii;
  TParsedWildcard FFolded;  // the pattern with A to Z folded, where FAscii
  UString FText, FMade;
};

}  // namespace

UString FunctionValueText(const TFormulaValue& v) {
  if (v.IsString()) return v.AsString();
  if (v.IsEmpty() || v.IsMissingArg()) return UString();
  if (v.IsNumber()) return FormulaNumberText(v.AsNumber());
  if (v.IsBoolean()) return v.AsBoolean() ? UString(u"TRUE") : UString(u"FALSE");
  return v.ToString();
}

TFormulaValue ReadSingleArguments(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                                  TCalcStack calcStack, int32_t count, std::vector<TFormulaValue>& values,
                                  bool keepArrays) {
  values.assign(static_cast<size_t>(count), TFormulaValue());
  for (int32_t i = count - 1; i >= 0; --i) {
    TFormulaValue v = list.EvaluateToken(info, calcState, calcStack);
    if (v.IsArray()) {
      const TFormulaValueArrayRef a = v.AsArray();
      if (a == nullptr || a->empty() || (*a)[0].empty())
        v = Error(Err::ErrNA);
      else if (a->size() == 1 && (*a)[0].size() == 1)
        v = TBaseParsedToken::GetItem(a, 0, 0);
      else if (!keepArrays)
        v = Error(Err::ErrNA);
    }
    if (!v.IsArray()) v = TBaseParsedToken::ConvertToAllowedObject(v, info.Dates1904);
    if (v.IsError()) {
      for (int32_t j = i - 1; j >= 0; --j) list.Flush();
      return v;
    }
    values[static_cast<size_t>(i)] = v;
  }
  return TFormulaValue();
}

// ------------------------------------------------------------ one text

TFormulaValue TLengthToken::Calc(const UString& s, bool) { return TFormulaValue(static_cast<double>(s.size())); }

TFormulaValue TLowerToken::Calc(const UString& s, bool) {
  return TextMade(String_ToLower(s, CultureInfo::CurrentCulture));
}

TFormulaValue TUpperToken::Calc(const UString& s, bool) {
  return TextMade(String_ToUpper(s, CultureInfo::CurrentCulture));
}

TFormulaValue TProperToken::Calc(const UString& s, bool) {
  UString r(s);
  for (size_t i = 0; i < r.size(); ++i) {
    const bool startsWord = i == 0 || !Char_IsLetter(s[i - 1]);
    r[i] = startsWord ? Char_ToUpperInvariant(s[i]) : Char_ToLowerInvariant(s[i]);
  }
  // Each character is looked up twice in the character tables, which costs
  // about what making two characters does.
  if (!ChargeTextMade(static_cast<int64_t>(r.size()))) return Error(Err::ErrNum);
  return TextMade(std::move(r));
}

TFormulaValue TTrimToken::Calc(const UString& s, bool) {
  UString r;
  r.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != u' ') {
      r.push_back(s[i]);
      continue;
    }
    if (r.empty() || (i > 0 && s[i - 1] == u' ')) continue;
    r.push_back(u' ');
  }
  if (!r.empty() && r.back() == u' ') r.pop_back();
  return TextMade(std::move(r));
}

TFormulaValue TCleanToken::Calc(const UString& s, bool) {
  UString r;
  r.reserve(s.size());
  for (char16_t c : s)
    if (c >= 0x20) r.push_back(c);
  return TextMade(std::move(r));
}

TFormulaValue TAscToken::Calc(const UString& s, bool) { return TextMade(s); }

// The code page CODE encodes with is Windows-1252, so CODE undoes CHAR; a
// unit that code page cannot hold encodes as "?".
TFormulaValue TCodeToken::Calc(const UString& s, bool) {
  if (s.empty()) return Error(Err::ErrValue);
  const char16_t c = s[0];
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return TFormulaValue(static_cast<double>(c));
  for (size_t i = 0; i < CharUtils::W1252ToUni.size(); ++i)
    if (CharUtils::W1252ToUni[i] == c) return TFormulaValue(static_cast<double>(0x80 + i));
  return TFormulaValue(63.0);
}

TFormulaValue TUnicodeToken::Calc(const UString& s, bool) {
  if (s.empty()) return Error(Err::ErrValue);
  const char16_t c = s[0];
  if (c >= 0xD800 && c <= 0xDBFF) {
    if (s.size() < 2 || s[1] < 0xDC00 || s[1] > 0xDFFF) return Error(Err::ErrNA);
    return TFormulaValue(static_cast<double>(0x10000 + ((c - 0xD800) << 10) + (s[1] - 0xDC00)));
  }
  if (c >= 0xDC00 && c <= 0xDFFF) return Error(Err::ErrNA);
  return TFormulaValue(static_cast<double>(c));
}

TFormulaValue TCharToken::Calc(double x, bool) {
  int32_t n = 0;
  Err err = NoErrorValue;
  if (!GetUInt(TFormulaValue(x), n, err)) return Error(err);
  if (n < 1 || n > 255) return Error(Err::ErrValue);
  if (n >= 0x80 && n <= 0x9F) return TFormulaValue(UString(1, CharUtils::GetUniFromWin1252(static_cast<uint8_t>(n))));
  return TFormulaValue(UString(1, static_cast<char16_t>(n)));
}

TFormulaValue TUnicharToken::Calc(double x, bool) {
  if (x == 0) return Error(Err::ErrValue);
  if (x >= 55296 && x <= 57343) return Error(Err::ErrNA);
  if ((x >= 57344 && x <= 63743) || (x >= 983040 && x <= 1048573) || (x >= 1048576 && x <= 1114109))
    return Error(Err::ErrNA);
  if (!(x > -1) || x >= 1114112) return Error(Err::ErrNA);
  const auto cp = static_cast<int32_t>(std::trunc(x));
  if (cp < 1) return Error(Err::ErrNA);
  if ((cp >= 64976 && cp <= 65007) || (cp & 0xFFFF) == 0xFFFE || (cp & 0xFFFF) == 0xFFFF) return Error(Err::ErrNA);
  if (cp < 0x10000) return TFormulaValue(UString(1, static_cast<char16_t>(cp)));
  const int32_t v = cp - 0x10000;
  UString r;
  r.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
  r.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
  return TFormulaValue(std::move(r));
}

// ------------------------------------------------------ LEFT, RIGHT, MID

TFormulaValue TLeftRightToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                        TCalcState& calcState, TCalcStack calcStack) {
  std::vector<TFormulaValue> values{TFormulaValue(UString()), TFormulaValue(int32_t{1})};
  return DoArguments(list, info, calcState, calcStack, FArgCount, values, {TArgType::String, TArgType::UInt},
                     false);
}

bool TLeftRightToken::ElementArguments(std::vector<TFormulaValue>& defaults, std::vector<TArgType>& types) const {
  defaults = {TFormulaValue(UString()), TFormulaValue(int32_t{1})};
  types = {TArgType::String, TArgType::UInt};
  return true;
}

std::unique_ptr<TBaseFunctionToken::TElementCall> TLeftRightToken::PrepareElements(const std::vector<TFormulaValue>&,
                                                                                   const std::vector<bool>&) const {
  return ValuesCall([this](const std::vector<const TFormulaValue*>& values, UString& made) {
    const int64_t count = IntOf(*values[1]);
    if (count < 0) return Error(Err::ErrValue);
    return TextMade(Calc(TextRef(*values[0], made), static_cast<int32_t>(count)));
  });
}

TFormulaValue TLeftRightToken::DoOneArg(TWorkbookInfo&, std::vector<TFormulaValue>& values) {
  const int64_t count = IntOf(values[1]);
  if (count < 0) return Error(Err::ErrValue);
  return TextMade(Calc(TextOf(values[0]), static_cast<int32_t>(count)));
}

UString TLeftToken::Calc(const UString& s, int32_t count) const {
  if (static_cast<size_t>(count) >= s.size()) return s;
  return s.substr(0, static_cast<size_t>(count));
}

UString TRightToken::Calc(const UString& s, int32_t count) const {
  if (static_cast<size_t>(count) >= s.size()) return s;
  return s.substr(s.size() - static_cast<size_t>(count));
}

TFormulaValue TMidToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                  TCalcState& calcState, TCalcStack calcStack) {
  std::vector<TFormulaValue> values{TFormulaValue(UString()), TFormulaValue(int32_t{0}), TFormulaValue(int32_t{0})};
  return DoArguments(list, info, calcState, calcStack, 3, values,
                     {TArgType::String, TArgType::UInt, TArgType::UInt}, false);
}

bool TMidToken::ElementArguments(std::vector<TFormulaValue>& defaults, std::vector<TArgType>& types) const {
  defaults = {TFormulaValue(UString()), TFormulaValue(int32_t{0}), TFormulaValue(int32_t{0})};
  types = {TArgType::String, TArgType::UInt, TArgType::UInt};
  return true;
}

std::unique_ptr<TBaseFunctionToken::TElementCall> TMidToken::PrepareElements(const std::vector<TFormulaValue>&,
                                                                             const std::vector<bool>&) const {
  return ValuesCall([](const std::vector<const TFormulaValue*>& values, UString& made) {
    return CalcMid(TextRef(*values[0], made), IntOf(*values[1]), IntOf(*values[2]));
  });
}

TFormulaValue TMidToken::DoOneArg(TWorkbookInfo&, std::vector<TFormulaValue>& values) {
  return CalcMid(TextOf(values[0]), IntOf(values[1]), IntOf(values[2]));
}

TFormulaValue TMidToken::CalcMid(const UString& s, int64_t start, int64_t count) {
  if (start <= 0 || count < 0) return Error(Err::ErrValue);
  const auto length = static_cast<int64_t>(s.size());
  if (start - 1 >= length) return TFormulaValue(UString());
  if (start - 1 + count > length) count = length - (start - 1);
  return TextMade(s.substr(static_cast<size_t>(start - 1), static_cast<size_t>(count)));
}

// ------------------------------------------------- CONCATENATE, REPT, EXACT

TFormulaValue TConcatenateToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                          TCalcState& calcState, TCalcStack calcStack) {
  std::vector<TFormulaValue> values(static_cast<size_t>(FArgCount), TFormulaValue(UString()));
  const std::vector<TArgType> types(static_cast<size_t>(FArgCount), TArgType::String);
  return DoArguments(list, info, calcState, calcStack, FArgCount, values, types, false);
}

TFormulaValue TConcatenateToken::DoOneArg(TWorkbookInfo&, std::vector<TFormulaValue>& values) {
  UString r;
  for (int32_t i = 0; i < FArgCount; ++i) {
    r += TextOf(values[static_cast<size_t>(i)]);
    if (static_cast<int64_t>(r.size()) > MaxFormulaTextLength) return TooLong(r.size());
  }
  return TextMade(std::move(r));
}

TFormulaValue TReptToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                   TCalcState& calcState, TCalcStack calcStack) {
  // One text per element of an array given for the text or the count.
  return CalcSingleArguments(list, info, calcState, calcStack, 2, [&](std::vector<TFormulaValue>& values) {
    int32_t count = 0;
    Err err = NoErrorValue;
    if (!GetUInt(values[1], count, err)) return Error(err);
    const UString s = TextOf(values[0]);
    if (count == 0 || s.empty()) return TFormulaValue(UString());
    if (static_cast<int64_t>(s.size()) * count > MaxFormulaTextLength) return Error(Err::ErrValue);
    UString r;
    r.reserve(s.size() * static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) r += s;
    return TextMade(std::move(r));
  });
}

TFormulaValue TExactToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                    TCalcState& calcState, TCalcStack calcStack) {
  return CalcSingleArguments(list, info, calcState, calcStack, 2,
                             [&](std::vector<TFormulaValue>& values) { return CalcSingleValues(info, values); });
}

TFormulaValue TExactToken::CalcSingleValues(TWorkbookInfo&, std::vector<TFormulaValue>& values) {
  UString a, b;
  return TFormulaValue(TextRef(values[0], a) == TextRef(values[1], b));
}

// ------------------------------------------------------------ FIND, SEARCH

TFormulaValue TFindToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                   TCalcState& calcState, TCalcStack calcStack) {
  // An argument as a value the function reads, or an array of more than one
  // element kept whole.
  const auto read = [&] {
    const TFormulaValue v = list.EvaluateToken(info, calcState, calcStack);
    if (v.IsArray() && !IsUniDim(v)) return v;
    return ConvertToAllowedObject(v, info.Dates1904);
  };
  return LiftOverArrays(list, FArgCount, read, [&](TValueLift& lift) {
    const bool fromList = lift.FromList();
    int32_t start = 1;
    const int32_t texts = FArgCount > 2 ? FArgCount - 1 : FArgCount;
    if (FArgCount > 2) {
      TFormulaValue failure;
      if (fromList) {
        TFormulaValueArrayRef arr;
        const TFormulaValue e = GetUIntArgument(list, info, calcState, calcStack, start, arr);
        if (arr != nullptr && !IsUniDim(TFormulaValue(arr))) lift.MeetArray();
        if (!e.IsEmpty() || arr != nullptr) failure = e.IsEmpty() ? Error(Err::ErrValue) : e;
      } else {
        const TFormulaValue v = lift.Next();
        Err err = NoErrorValue;
        if (v.IsError()) failure = v;
        else if (!GetUInt(v, start, err)) failure = Error(err == NoErrorValue ? Err::ErrValue : err);
      }
      if (!failure.IsEmpty()) {
        if (fromList)
          for (int32_t j = 0; j < texts; ++j) list.Flush();
        return failure;
      }
    }
    UString parts[2];
    for (int32_t k = texts - 1; k >= 0; --k) {
      TFormulaValue v = fromList ? read() : ConvertToAllowedObject(lift.Next(), info.Dates1904);
      if (fromList && v.IsArray()) {
        lift.MeetArray();
        v = Error(Err::ErrValue);
      }
      if (v.IsError()) {
        if (fromList)
          for (int32_t j = 0; j < k; ++j) list.Flush();
        return v;
      }
      if (k < 2) parts[k] = TextOf(v);
    }
    const UString& find = parts[0];
    const UString& within = parts[1];
    if (start < 1 || static_cast<size_t>(start - 1) > within.size()) return Error(Err::ErrValue);
    if (find.empty()) return TFormulaValue(static_cast<double>(start));
    const size_t at = within.find(find, static_cast<size_t>(start - 1));
    if (at == UString::npos) return Error(Err::ErrValue);
    return TFormulaValue(static_cast<double>(at + 1));
  });
}

TFormulaValue TSearchToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                     TCalcState& calcState, TCalcStack calcStack) {
  std::vector<TFormulaValue> values;
  std::vector<TArgType> types;
  ElementArguments(values, types);
  return DoArguments(list, info, calcState, calcStack, FArgCount, values, types, false);
}

bool TSearchToken::ElementArguments(std::vector<TFormulaValue>& defaults, std::vector<TArgType>& types) const {
  defaults = {TFormulaValue(UString()), TFormulaValue(UString()), TFormulaValue(int32_t{1})};
  types = {TArgType::String, TArgType::String, TArgType::UInt};
  return true;
}

std::unique_ptr<TBaseFunctionToken::TElementCall> TSearchToken::PrepareElements(
    const std::vector<TFormulaValue>& values, const std::vector<bool>& same) const {
  if (values.empty() || !same[0]) return nullptr;
  return std::make_unique<TSearchCall>(TextOf(values[0]));
}

TFormulaValue TSearchToken::DoOneArg(TWorkbookInfo&, std::vector<TFormulaValue>& values) {
  return DoSearch(TextOf(values[0]), TextOf(values[1]), static_cast<int32_t>(IntOf(values[2])));
}

TFormulaValue TSearchToken::DoSearch(const UString& find, const UString& within, int32_t start) {
  if (start < 1 || static_cast<size_t>(start - 1) > within.size()) return Error(Err::ErrValue);
  if (find.empty()) return TFormulaValue(static_cast<double>(start));
  const int32_t at = TWildcardMatch::IndexOf(find, within, start - 1, StringComparison::CurrentCultureIgnoreCase);
  if (at < 0) return Error(Err::ErrValue);
  return TFormulaValue(static_cast<double>(at) + 1);
}

// ------------------------------------------------------ REPLACE, SUBSTITUTE

TFormulaValue TReplaceToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                      TCalcState& calcState, TCalcStack calcStack) {
  std::vector<TFormulaValue> values{TFormulaValue(UString()), TFormulaValue(int32_t{0}), TFormulaValue(int32_t{0}),
                                    TFormulaValue(UString())};
  return DoArguments(list, info, calcState, calcStack, 4, values,
                     {TArgType::String, TArgType::UInt, TArgType::UInt, TArgType::String}, false);
}

TFormulaValue TReplaceToken::DoOneArg(TWorkbookInfo&, std::vector<TFormulaValue>& values) {
  const UString old = TextOf(values[0]);
  const int64_t start = IntOf(values[1]);
  const int64_t count = IntOf(values[2]);
  if (start <= 0 || count < 0) return Error(Err::ErrValue);
  const auto length = static_cast<int64_t>(old.size());
  UString r = start - 1 >= length ? old : old.substr(0, static_cast<size_t>(start - 1));
  r += TextOf(values[3]);
  const int64_t tail = start - 1 + count;
  if (tail < length) r += old.substr(static_cast<size_t>(tail));
  return TextResult(std::move(r));
}

TFormulaValue TSubstituteToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                         TCalcState& calcState, TCalcStack calcStack) {
  int32_t instance = 0;
  if (FArgCount > 3) {
    TFormulaValue v = ConvertToAllowedObject(list.EvaluateToken(info, calcState, calcStack), info.Dates1904);
    Err err = NoErrorValue;
    TFormulaValue failure;
    if (v.IsError())
      failure = v;
    else if (v.IsArray())
      failure = Error(Err::ErrValue);
    else if (!GetUInt(v, instance, err))
      failure = Error(err);
    else if (instance < 1)
      failure = Error(Err::ErrValue);
    if (!failure.IsEmpty()) {
      for (int32_t j = 0; j < 3; ++j) list.Flush();
      return failure;
    }
  }
  return CalcSingleArguments(list, info, calcState, calcStack, 3, [&](std::vector<TFormulaValue>& values) {
    UString text, oldText, newText;
    return Substitute(TextRef(values[0], text), TextRef(values[1], oldText), TextRef(values[2], newText), instance);
  });
}

TFormulaValue TSubstituteToken::CalcSingleValues(TWorkbookInfo&, std::vector<TFormulaValue>& values) {
  UString text, oldText, newText;
  return Substitute(TextRef(values[0], text), TextRef(values[1], oldText), TextRef(values[2], newText), 0);
}

TFormulaValue TSubstituteToken::Substitute(const UString& text, const UString& oldText, const UString& newText,
                                           int32_t instance) {
  if (instance <= 0) {
    if (oldText.empty() || text.empty()) return TextMade(text);
    UString r;
    size_t from = 0;
    for (;;) {
      const size_t at = text.find(oldText, from);
      if (at == UString::npos) break;
      r.append(text, from, at - from);
      r += newText;
      if (static_cast<int64_t>(r.size()) > MaxFormulaTextLength) return TooLong(r.size());
      from = at + oldText.size();
    }
    r.append(text, from, UString::npos);
    return TextResult(std::move(r));
  }
  // An empty old text names no occurrence, whatever the instance: the text
  // stays as it is, as the other programs give it (not new text put in
  // before the instance's unit).
  if (oldText.empty()) return TextMade(text);
  size_t p = 0;
  size_t from = 0;
  for (int32_t n = 0; n < instance; ++n) {
    const size_t at = text.find(oldText, from);
    if (at == UString::npos) return TextMade(text);
    p = at;
    from = at + 1;
  }
  UString r = text.substr(0, p);
  r += newText;
  r.append(text, std::min(text.size(), p + oldText.size()), UString::npos);
  return TextResult(std::move(r));
}

}  // namespace dedodiv
