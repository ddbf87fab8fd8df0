// The rendering driver of number formats: dispatch by value kind, General,
// the section loop and the tokens that are neither numbers nor dates
// (colours, brackets, literals, the text placeholder, the minus sign).

#include "spreadsheet/apivalues/number_format.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <mutex>
#include <string>
#include <string_view>

#include "spreadsheet/values/style_workbook.h"
#include "spreadsheet/core/core_enums.h"
#include "spreadsheet/core/format_settings.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/string_format.h"
#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/core/zoz_date_time.h"
#include "spreadsheet/core/zoz_math.h"
#include "spreadsheet/values/format_sections.h"
#include "spreadsheet/apivalues/number_format_internal.h"
#include "spreadsheet/values/value_text.h"
#include "spreadsheet/values/zoz_utils.h"

namespace dedodiv {

namespace number_format_detail {

bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

char16_t UpperAscii(char16_t c) { return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c; }

bool StartsWithNoCase(const UString& s, int32_t pos, std::u16string_view what) {
  if (pos < 0 || static_cast<size_t>(pos) + what.size() > s.size()) return false;
  for (size_t i = 0; i < what.size(); ++i)
    if (UpperAscii(s[static_cast<size_t>(pos) + i]) != UpperAscii(what[i])) return false;
  return true;
}

int32_t Len(const UString& s) { return static_cast<int32_t>(s.size()); }

int32_t CharLen(const UString& s, int32_t i) {
  return (i >= 0 && i + 1 < Len(s) && CharUtils::IsSurrogatePair(s, i)) ? 2 : 1;
}

UString IntText(int64_t value, int32_t minDigits) {
  const bool negative = value < 0;
  uint64_t v = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  char16_t buf[24];
  int n = 0;
  do {
    buf[n++] = static_cast<char16_t>(u'0' + v % 10);
    v /= 10;
  } while (v != 0);
  UString out;
  if (negative) out += u'-';
  for (int i = n; i < minDigits; ++i) out += u'0';
  while (n > 0) out += buf[--n];
  return out;
}

UString UpperSection(const UString& section) {
  UString up = section;
  for (char16_t& c : up) c = c < 0x80 ? UpperAscii(c) : Char_ToUpperInvariant(c);
  return up;
}

UString ErrorText(TPrintErrors mode, int32_t code) {
  switch (mode) {
    case TPrintErrors::AsBlanks: return UString();
    case TPrintErrors::AsDashes: return u"--";
    case TPrintErrors::AsNA: return TFormulaMessages::ErrString(static_cast<int32_t>(TZozFormulaErrorValue::ErrNA));
    case TPrintErrors::AsDisplayed: break;
  }
  return TFormulaMessages::ErrString(IsValidFormulaErrorCode(code)
                                         ? code
                                         : static_cast<int32_t>(TZozFormulaErrorValue::ErrNA));
}

}  // namespace number_format_detail

using namespace number_format_detail;

namespace {

std::mutex& CultureCreatingLock() {
  static std::mutex m;
  return m;
}

TCultureCreatingEvent& CultureCreatingHandler() {
  static TCultureCreatingEvent handler;
  return handler;
}

const int32_t kErrNum = static_cast<int32_t>(TZozFormulaErrorValue::ErrNum);

// Section colour at the start of the section: a colour name or [ColorN].
void CheckColor(const UString& section, int32_t& pos, const TStyleWorkbook* palette, TUIColor& color) {
  if (section.empty() || section[0] != u'[') return;
  const size_t close = section.find(u']');
  if (close == UString::npos) return;
  const UString name = String_ToUpperInvariant(std::u16string_view(section).substr(1, close - 1));
  static const struct {
    const char16_t* Name;
    uint32_t Argb;
  } kColors[] = {{u"BLACK", 0xFF000000}, {u"CYAN", 0xFF00FFFF},    {u"BLUE", 0xFF0000FF},
                 {u"GREEN", 0xFF008000}, {u"MAGENTA", 0xFFFF00FF}, {u"RED", 0xFFFF0000},
                 {u"WHITE", 0xFFFFFFFF}, {u"YELLOW", 0xFFFFFF00}};
  for (const auto& c : kColors)
    if (name == c.Name) {
      color = TUIColor::Create(c.Argb);
      pos = static_cast<int32_t>(close) + 1;
      return;
    }
  if (!name.starts_with(u"COLOR") || palette == nullptr) return;
  const UString digits = name.substr(5);
  if (digits.empty() || digits.size() > 3) return;
  int32_t n = 0;
  for (char16_t d : digits) {
    if (d < u'0' || d > u'9') return;
    n = n * 10 + (d - u'0');
  }
  if (n < 1 || n > palette->ColorPaletteCount()) return;
  color = palette->GetColorPalette(n);
  pos = static_cast<int32_t>(close) + 1;
}

// A bracket the other readers left: skipped; "[$text" writes its text.
void CheckOptional(const UString& section, int32_t& pos, UString& out) {
  if (pos >= Len(section) || section[static_cast<size_t>(pos)] != u'[') return;
  const size_t close = section.find(u']', static_cast<size_t>(pos));
  if (close == UString::npos) {
    pos = Len(section);
    return;
  }
  if (pos + 1 < Len(section) && section[static_cast<size_t>(pos) + 1] == u'$') {
    size_t end = section.find_first_of(u"-]", static_cast<size_t>(pos) + 2);
    out.append(section, static_cast<size_t>(pos) + 2, end - (static_cast<size_t>(pos) + 2));
  }
  pos = static_cast<int32_t>(close) + 1;
}

bool IsLiteralChar(char16_t c) {
  if (c >= 255) return false;
  if (c >= u'1' && c <= u'9') return true;
  return std::u16string_view(u" $()!^&'-\u00B4~{}=<>/").find(c) != std::u16string_view::npos;
}

void CheckLiteral(const UString& section, int32_t& pos, UString& out, TAdaptativeFormats& af) {
  const int32_t len = Len(section);
  if (pos >= len) return;
  const char16_t c = section[static_cast<size_t>(pos)];
  if (IsLiteralChar(c)) {
    out += c;
    ++pos;
    return;
  }
  if (c == u'\\' || c == u'*' || c == u'_') {
    if (pos + 1 >= len) {
      pos += 2;
      return;
    }
    const int32_t n = CharLen(section, pos + 1);
    if (c == u'\\') {
      out.append(section, static_cast<size_t>(pos) + 1, static_cast<size_t>(n));
    } else if (c == u'*') {
      af.FWildcardPos = Len(out);
      out.append(section, static_cast<size_t>(pos) + 1, static_cast<size_t>(n));
    } else {
      af.AddSeparator(section, pos + 1, Len(out));
      out += u' ';
    }
    pos += 1 + n;
    return;
  }
  if (c == u'"') {
    const size_t close = section.find(u'"', static_cast<size_t>(pos) + 1);
    const size_t end = close == UString::npos ? section.size() : close;
    out.append(section, static_cast<size_t>(pos) + 1, end - static_cast<size_t>(pos) - 1);
    pos = static_cast<int32_t>(close == UString::npos ? section.size() : close + 1);
  }
}

// "@": the value's text; for a number without one, its simple string.
void CheckText(const UString& section, int32_t& pos, UString& out, const UString& text, bool& hasText,
               const double* number = nullptr) {
  if (pos < Len(section) && section[static_cast<size_t>(pos)] == u'@') {
    out += number != nullptr && text.empty() ? GeneralNumberText(*number) : text;
    ++pos;
    hasText = true;
  }
}

bool NeedsToAvoidNegSign(bool suppressNeg, bool dates1904, bool hasDate, bool hasTime, bool hasText,
                         bool showsAsZero) {
  if (hasText) return true;
  if ((hasDate || hasTime) && !dates1904) return true;
  if (showsAsZero && !hasDate && !hasTime) return true;
  return suppressNeg;
}

UString General(const TRenderContext& ctx, double v) { return FormatGeneralNumber(v, ctx.Digits); }

void PrefixMinus(UString& out, TAdaptativeFormats& af) {
  out.insert(out.begin(), u'-');
  af.InsertedPosition(0, 1);
}

// Digits of the fraction of a second that the section shows (0 to 3): the
// zeros after a "." that follows a time token, quoted and escaped text aside.
int32_t ShownSecondDigits(const UString& up) {
  const int32_t len = Len(up);
  bool afterTime = false;
  for (int32_t i = 0; i < len; ++i) {
    const char16_t c = up[static_cast<size_t>(i)];
    if (c == u'"') {
      const size_t close = up.find(u'"', static_cast<size_t>(i) + 1);
      if (close == UString::npos) break;
      i = static_cast<int32_t>(close);
    } else if (c == u'\\' || c == u'_' || c == u'*') {
      ++i;
    } else if (c == u'H' || c == u'M' || c == u'S' || c == u']') {
      afterTime = true;
    } else if (c == u'.' && afterTime) {
      int32_t zeros = 0;
      while (i + 1 + zeros < len && up[static_cast<size_t>(i + 1 + zeros)] == u'0') ++zeros;
      if (zeros > 0) return zeros < 3 ? zeros : 3;
    }
  }
  return 0;
}

// The value the date and time readers show: rounded to the second, or to the
// fraction of a second shown, so that 45.6 seconds show as 46 and a time a
// hair below midnight as the next day. Values far outside the date range stay
// as they are (the readers refuse them).
double ShownTimeValue(double value, int32_t secondDigits) {
  if (!(std::fabs(value) < 1e9)) return value;
  double scale = 86400;
  for (int32_t i = 0; i < secondDigits; ++i) scale *= 10;
  return std::round(value * scale) / scale;
}

// One section for a number or a serial date.
UString FormatNumber(TRenderContext& ctx, double value, const UString& section, bool suppressNeg) {
  if (!std::isfinite(value)) return ErrorText(ctx.PrintErrors, kErrNum);
  TSectionCulture culture;
  culture.Culture = &TDedoDivFormatSettings::Current().Get_Format();
  const UString up = UpperSection(section);
  TFormatOutputs& o = *ctx.Outputs;
  TAdaptativeFormats& af = o.AdaptativeFormats;
  int32_t pos = 0;
  CheckColor(section, pos, ctx.Palette, o.Color);
  UString out;
  bool showsAsZero = true, hasText = false;
  int32_t hourPos = -1;
  static const UString kNoText;
  const UString& simpleText = ctx.SimpleText != nullptr ? *ctx.SimpleText : kNoText;
  const int32_t len = Len(section);
  const double timeValue = ShownTimeValue(value, ShownSecondDigits(up));
  ctx.SectionFinished = false;
  ctx.ElapsedHours = ctx.ElapsedMinutes = ctx.ElapsedSeconds = false;
  while (pos < len) {
    const int32_t start = pos;
    CheckRegionalSettings(section, culture, pos, out, false);
    int32_t elapsedHour = -1;
    CheckEllapsedTime(ctx, timeValue, up, pos, out, elapsedHour);
    if (elapsedHour >= 0) hourPos = elapsedHour;
    CheckOptional(section, pos, out);
    CheckLiteral(section, pos, out, af);
    CheckDate(ctx, culture, timeValue, section, up, pos, out, hourPos == pos);
    if (ctx.SectionFinished) return out;
    if (!o.HasDate && !o.HasTime) {
      CheckNumber(ctx, culture, value, section, pos, out, af, false, showsAsZero, 0);
      if (ctx.SectionFinished) return out;
    }
    CheckText(section, pos, out, simpleText, hasText, &value);
    if (pos != start) continue;
    if (StartsWithNoCase(section, pos, u"general")) {
      out += General(ctx, std::fabs(value));
      showsAsZero = false;
      pos += 7;
      continue;
    }
    out = General(ctx, std::fabs(value));
    af = TAdaptativeFormats();
    break;
  }
  if (value < 0 && !NeedsToAvoidNegSign(suppressNeg, ctx.Dates1904, o.HasDate, o.HasTime, hasText, showsAsZero))
    PrefixMinus(out, af);
  return out;
}

// A string value: the text section when there is one, else the text itself.
UString FormatText(TRenderContext& ctx, const TFormatSections& sections, const UString& text) {
  TFormatOutputs& o = *ctx.Outputs;
  if (sections.SectionCount() < 4) {
    const UString& s0 = sections.Section(0).Value;
    int32_t pos = 0;
    TUIColor color = o.Color;
    CheckColor(s0, pos, ctx.Palette, color);
    if (pos > 0 && (pos == Len(s0) || (pos + 7 == Len(s0) && StartsWithNoCase(s0, pos, u"general"))))
      o.Color = color;
    return text;
  }
  const UString& section = sections.Section(3).Value;
  int32_t pos = 0;
  CheckColor(section, pos, ctx.Palette, o.Color);
  UString out;
  bool hasText = false;
  while (pos < Len(section)) {
    const int32_t start = pos;
    CheckOptional(section, pos, out);
    CheckLiteral(section, pos, out, o.AdaptativeFormats);
    CheckText(section, pos, out, text, hasText);
    if (pos == start) {
      o.AdaptativeFormats = TAdaptativeFormats();
      return text;
    }
  }
  return out;
}

// A date-time as a cell shows it without format: the short date, then the
// long time unless the time of day is midnight.
UString DateTimeSimpleText(double date) {
  const TFormatSettingsRecord& fmt = TDedoDivFormatSettings::Current().Get_Format();
  UString text = FormatDateTimePattern(fmt.ShortDateFormat, date, fmt);
  if (date != std::floor(date)) {
    text += u' ';
    text += FormatDateTimePattern(fmt.LongTimeFormat, date, fmt);
  }
  return text;
}

bool IsLongDateOrTime(const UString& section, TLocalDateTime& kind) {
  kind = TLocalDateTime::None;
  if (section.find(u"[$-") == UString::npos) return false;
  const UString up = UpperSection(section);
  kind = TLocalDateTime::None;
  if (up.find(u"[$-F800]") != UString::npos) kind = TLocalDateTime::LongDate;
  else if (up.find(u"[$-F400]") != UString::npos) kind = TLocalDateTime::LongTime;
  return kind != TLocalDateTime::None;
}

// The long date or long time of the current culture for a serial, in the
// serials' own calendar as the date tokens show it (serial 0 day 0 of
// January 1900, serial 1 a Sunday).
UString GetLocalDateTime(TRenderContext& ctx, double serial, TLocalDateTime kind) {
  double date = 0;
  if (!TZozDateTime::TryFromOADate(serial, ctx.Dates1904, date)) return *ctx.NegativeDates;
  const TFormatSettingsRecord& fmt = TDedoDivFormatSettings::Current().Get_Format();
  const bool longDate = kind == TLocalDateTime::LongDate;
  (longDate ? ctx.Outputs->HasDate : ctx.Outputs->HasTime) = true;
  const UString& pattern = longDate ? fmt.LongDateFormat : fmt.LongTimeFormat;
  TZozDateParts parts;
  if (!TZozDateTime::TrySerialToParts(serial, ctx.Dates1904, parts)) return FormatDateTimePattern(pattern, date, fmt);
  const double day = std::floor(std::round(serial * 86400000.0) / 86400000.0);
  return FormatDateTimePattern(pattern, parts, TZozDateTime::DayOfWeek(ctx.Dates1904 ? day + 1462 : day), fmt);
}

UString FormatWithFormat(TRenderContext& ctx, const TFormatInput& value, const UString& format) {
  TFormatSections sections(*ctx.Base, format);
  switch (value.Kind) {
    case TFormatValueKind::Empty: return UString();
    // A Boolean shows as its text does: TRUE under ;;;"hi" is hi.
    case TFormatValueKind::Boolean: return FormatText(ctx, sections, ZozBoolToStr(value.Boolean));
    case TFormatValueKind::Error: return ErrorText(ctx.PrintErrors, value.ErrorCode);
    case TFormatValueKind::Text: return FormatText(ctx, sections, value.Text);
    case TFormatValueKind::Number:
    case TFormatValueKind::DateTime: break;
  }
  const bool isDate = value.Kind == TFormatValueKind::DateTime;
  double v = value.Number;
  if (isDate) {
    if (!TZozDateTime::TryToOADate(value.Number, ctx.Dates1904, v)) return *ctx.NegativeDates;
  } else if (!std::isfinite(v)) {
    return ErrorText(ctx.PrintErrors, kErrNum);
  }
  bool matches = false, suppressNeg = false, isGeneral = false;
  const UString section = sections.GetSection(v, matches, suppressNeg, isGeneral);
  // A number that no section takes shows in General: 10 under [<10]0 is 10.
  if (!matches || isGeneral) return General(ctx, v);
  TLocalDateTime kind;
  if (IsLongDateOrTime(section, kind)) return GetLocalDateTime(ctx, v, kind);
  if (!isDate || v >= 0) return FormatNumber(ctx, v, section, suppressNeg);
  if (ctx.Dates1904) {
    UString text(1, u'-');
    text += FormatNumber(ctx, std::fabs(v), section, suppressNeg);
    return text;
  }
  return *ctx.NegativeDates;
}

}  // namespace

const UString& TZozNumberFormat::DefaultNegativeDates() {
  static const UString text(19, u'#');
  return text;
}

namespace {

// General as it is written within eleven characters, the minus sign aside:
// fixed notation rounded to the places left (0.333333333, 1.234567891,
// 10000000000), unless scientific notation keeps more of the number
// (1.1E-10, 1.12346E+11, 1.2346E+100); a small number that fixed notation
// shows in full stays fixed (0.000000001).
UString GeneralWithinElevenCharacters(double value, char16_t decimalSeparator) {
  const double a = std::fabs(value);
  char sci[40];
  const auto sr = std::to_chars(sci, sci + sizeof sci, a, std::chars_format::scientific, 14);
  const std::string_view sciText(sci, static_cast<size_t>(sr.ptr - sci));
  int exponent = 0;
  std::from_chars(sciText.data() + sciText.find('e') + 1 + (sciText[sciText.find('e') + 1] == '+' ? 1 : 0),
                  sciText.data() + sciText.size(), exponent);
  // Fixed notation: eleven characters for the digits and the point.
  std::string fixed;
  if (exponent <= 10) {
    const int decimals = exponent >= 0 ? std::max(0, 10 - (exponent + 1)) : 9;
    char buf[48];
    const auto fr = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::fixed, decimals);
    fixed.assign(buf, fr.ptr);
    if (fixed.find('.') != std::string::npos) {
      while (fixed.back() == '0') fixed.pop_back();
      if (fixed.back() == '.') fixed.pop_back();
    }
    const size_t whole = std::min(fixed.find('.'), fixed.size());
    if (whole > 11 || fixed == "0") fixed.clear();
  }
  // Scientific notation: the digits the exponent leaves room for.
  const int expDigits = std::abs(exponent) >= 100 ? 3 : 2;
  const int mantissaDigits = 11 - 3 - expDigits;
  char buf[48];
  auto r = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific, mantissaDigits - 1);
  std::string scientific(buf, r.ptr);
  const size_t e = scientific.find('e');
  std::string mantissa = scientific.substr(0, e);
  if (mantissa.find('.') != std::string::npos) {
    while (mantissa.back() == '0') mantissa.pop_back();
    if (mantissa.back() == '.') mantissa.pop_back();
  }
  int shownExponent = 0;
  std::from_chars(scientific.data() + e + 1 + (scientific[e + 1] == '+' ? 1 : 0),
                  scientific.data() + scientific.size(), shownExponent);
  std::string expText = std::to_string(std::abs(shownExponent));
  if (expText.size() < 2) expText.insert(0, 1, '0');
  scientific = mantissa + (shownExponent < 0 ? "E-" : "E+") + expText;
  bool useFixed = !fixed.empty();
  if (useFixed) {
    const int fixedDigits = exponent >= 0 ? (exponent + 1 >= 11 ? 11 : 10) : 10 + exponent;
    if (fixedDigits < mantissaDigits) {
      double f = 0, g = 0;
      std::from_chars(fixed.data(), fixed.data() + fixed.size(), f);
      std::from_chars(scientific.data(), scientific.data() + scientific.size(), g);
      useFixed = f == g;
    }
  }
  UString out;
  if (value < 0) out += u'-';
  for (char c : useFixed ? fixed : scientific) out += c == '.' ? decimalSeparator : static_cast<char16_t>(c);
  return out;
}

}  // namespace

UString FormatGeneralNumber(double value, TGeneralDigits digits) {
  if (!std::isfinite(value)) return ErrorText(TPrintErrors::AsDisplayed, kErrNum);
  if (ZozUtils::IsSubnormal(value)) return u"0";
  const char16_t decimalSeparator = TDedoDivFormatSettings::Current().Get_Format().DecimalSeparator;
  if (digits.Digits() == 10 && digits.BigDigits() == 11) {
    std::array<char16_t, 24> text;
    // The shortest digits, when they fit, are what rounding to the places
    // left gives.
    if (const size_t length = ShortGeneralNumberText(value, decimalSeparator, text))
      return UString(text.data(), length);
    return GeneralWithinElevenCharacters(value, decimalSeparator != 0 ? decimalSeparator : u'.');
  }
  const double a = std::fabs(value);
  int32_t precision = digits.Digits();
  // The bounds are single-precision numbers: 10^11 is 99999997952.
  auto bound = [](int32_t power) { return static_cast<double>(static_cast<float>(std::pow(10.0, power))); };
  if (a >= bound(digits.BigDigits())) precision = 6;
  else if (a >= bound(digits.Digits())) precision = digits.BigDigits();
  // Numbers written in scientific notation below 1E-4 keep six digits, as
  // large ones do: 1.12346E-10, never 1.123459E-10.
  else if (a != 0 && a < 1e-4) precision = 6;
  if (precision < 2) precision = 2;
  if (precision > 17) precision = 17;
  return ZozMath::FloatToStrGeneral(value, precision, 0, TDedoDivFormatSettings::Current().Get_Format());
}

UString TZozNumberFormat::FormatValue(const TFormatSettingsRecord& baseCulture, const TFormatInput& value,
                                      const UString& format, const TNumberFormatWorkbook* workbook,
                                      TGeneralDigits digits, bool hideZeroValues, const UString& negativeDates,
                                      bool ignorePrintErrors, TFormatOutputs& outputs) {
  const TUIColor color = outputs.Color;
  outputs = TFormatOutputs();
  outputs.Color = color;
  if (value.Kind == TFormatValueKind::Number && value.Number == 0 && hideZeroValues) return UString();
  if (value.Kind == TFormatValueKind::Text && value.HasRuns) {
    const TFormatSections sections(baseCulture, format);
    if (!sections.ConvertRichToString()) {
      outputs.KeptRuns = true;
      return value.Text;
    }
  }
  TRenderContext ctx;
  ctx.Base = &baseCulture;
  ctx.Dates1904 = workbook != nullptr && workbook->OptionsDates1904;
  ctx.PrintErrors = ignorePrintErrors || workbook == nullptr ? TPrintErrors::AsDisplayed : workbook->PrintErrors;
  ctx.Palette = workbook != nullptr ? workbook->Palette : nullptr;
  ctx.Digits = digits;
  ctx.NegativeDates = &negativeDates;
  ctx.SimpleText = &value.Text;
  ctx.Outputs = &outputs;
  if (format.empty()) {
    switch (value.Kind) {
      case TFormatValueKind::Empty: return UString();
      case TFormatValueKind::Error: return ErrorText(ctx.PrintErrors, value.ErrorCode);
      case TFormatValueKind::Boolean: return ZozBoolToStr(value.Boolean);
      case TFormatValueKind::Text: return value.Text;
      case TFormatValueKind::Number: return General(ctx, value.Number);
      case TFormatValueKind::DateTime: return value.Text.empty() ? DateTimeSimpleText(value.Number) : value.Text;
    }
  }
  return FormatWithFormat(ctx, value, format);
}

UString TZozNumberFormat::FormatValue(const TFormatInput& value, const UString& format,
                                      const TNumberFormatWorkbook* workbook, TFormatOutputs& outputs) {
  return FormatValue(TDedoDivFormatSettings::Invariant().Get_Format(), value, format, workbook,
                     TGeneralDigits::Create(), workbook != nullptr && workbook->HideZeroValues,
                     DefaultNegativeDates(), false, outputs);
}

UString TZozNumberFormat::FormatValue(const TFormatInput& value, const UString& format,
                                      const TNumberFormatWorkbook* workbook) {
  TFormatOutputs outputs;
  return FormatValue(value, format, workbook, outputs);
}

bool TZozNumberFormat::HasDateOrTime(const UString& format) {
  TFormatOutputs outputs;
  FormatValue(TFormatInput::FromNumber(0), format, nullptr, outputs);
  return outputs.HasDate || outputs.HasTime;
}

void TZozNumberFormat::Set_CultureCreating(TCultureCreatingEvent handler) {
  std::lock_guard<std::mutex> lock(CultureCreatingLock());
  CultureCreatingHandler() = std::move(handler);
}

TCultureCreatingEvent TZozNumberFormat::Get_CultureCreating() {
  std::lock_guard<std::mutex> lock(CultureCreatingLock());
  return CultureCreatingHandler();
}

}  // namespace dedodiv
