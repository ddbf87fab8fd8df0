#include "spreadsheet/core/convert.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "spreadsheet/core/format_settings.h"
#include "spreadsheet/core/zoz_date_time.h"
#include "spreadsheet/core/zoz_math.h"
#include "spreadsheet/core/date_time_parser.h"

namespace dedodiv {

namespace {

UString Ascii(const std::string& s) { return UString(s.begin(), s.end()); }

bool IsConvertBlank(char16_t c) { return c <= u' '; }

// Significant digits of |x| rounded to `count` digits, and the decimal
// exponent of the first one (|x| = d.ddd * 10^exponent). std::to_chars, so
// the process locale never changes the text; the buffer holds every digit
// asked for, however many.
void SignificantDigits(double x, int count, std::string& digits, int& exponent) {
  // The usual counts fit on the stack: numbers are written a cell at a time.
  char small[64];
  std::string large;
  const size_t room = static_cast<size_t>(count) + 32;
  char* text = small;
  if (room > sizeof small) {
    large.resize(room);
    text = large.data();
  }
  const auto [end, ec] = std::to_chars(text, text + room, std::fabs(x), std::chars_format::scientific, count - 1);
  digits.clear();
  exponent = 0;
  if (ec != std::errc()) return;
  const char* e = std::find(text, end, 'e');
  if (e == end) return;
  for (const char* p = text; p < e; ++p)
    if (*p >= '0' && *p <= '9') digits += *p;
  const char* first = e + 1;
  if (*first == '+') ++first;
  std::from_chars(first, end, exponent);
}

// |v| with `decimals` digits after the point ("1234.50"), whatever the
// process locale.
std::string FixedText(double v, int decimals) {
  std::string text(static_cast<size_t>(decimals) + 400, '\0');  // 309 integer digits at most
  const auto [end, ec] =
      std::to_chars(text.data(), text.data() + text.size(), v, std::chars_format::fixed, decimals);
  text.resize(ec == std::errc() ? static_cast<size_t>(end - text.data()) : 0);
  return text;
}

UString NonFinite(double x) {
  if (std::isnan(x)) return u"NAN";
  return x < 0 ? u"-INF" : u"INF";
}

UString GroupThousands(const std::string& intDigits, char16_t sep) {
  UString out;
  const size_t n = intDigits.size();
  for (size_t i = 0; i < n; ++i) {
    if (i > 0 && sep != 0 && (n - i) % 3 == 0) out += sep;
    out += static_cast<char16_t>(intDigits[i]);
  }
  return out;
}

// One section of a number pattern, taken apart.
struct PatternSection {
  UString Prefix, Suffix;    // literal text before and after the number
  int IntPlaces = 0;         // "0" and "#" before the decimal point
  int MinInt = 0;            // placeholders from the first "0" to the decimal point
  int MinDec = 0, MaxDec = 0;
  bool Thousands = false;
  bool Scientific = false;
  bool ExpAlwaysSign = false;
  char16_t ExpChar = u'E';
  int ExpDigits = 0;
};

std::vector<UString> SplitSections(const UString& pattern) {
  std::vector<UString> sections(1);
  char16_t quote = 0;
  for (char16_t c : pattern) {
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == u'"' || c == u'\'') {
      quote = c;
    } else if (c == u';') {
      sections.emplace_back();
      continue;
    }
    sections.back() += c;
  }
  return sections;
}

PatternSection ParseSection(const UString& text) {
  PatternSection s;
  bool seenPlaceholder = false, afterDecimal = false, inExponent = false;
  bool firstZeroSeen = false;
  int decPlaces = 0;
  UString* literal = &s.Prefix;
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == u'"' || c == u'\'') {
      size_t j = text.find(c, i + 1);
      if (j == UString::npos) j = text.size();
      *literal += text.substr(i + 1, j - i - 1);
      i = j;
      continue;
    }
    if (inExponent) {
      if (c == u'0') {
        ++s.ExpDigits;
        continue;
      }
      inExponent = false;
    }
    if (c == u'0' || c == u'#') {
      seenPlaceholder = true;
      literal = &s.Suffix;
      if (afterDecimal) {
        ++decPlaces;
        if (c == u'0') s.MinDec = decPlaces;
      } else {
        ++s.IntPlaces;
        if (c == u'0') firstZeroSeen = true;
        if (firstZeroSeen) ++s.MinInt;
      }
    } else if (c == u'.' && !afterDecimal && !s.Scientific) {
      afterDecimal = true;
      literal = &s.Suffix;
      seenPlaceholder = true;
    } else if (c == u',' && seenPlaceholder && !afterDecimal && !s.Scientific) {
      s.Thousands = true;
    } else if ((c == u'E' || c == u'e') && seenPlaceholder && !s.Scientific &&
               i + 1 < text.size() && (text[i + 1] == u'+' || text[i + 1] == u'-')) {
      s.Scientific = true;
      s.ExpChar = c;
      s.ExpAlwaysSign = text[i + 1] == u'+';
      inExponent = true;
      ++i;
    } else {
      *literal += c;
    }
  }
  s.MaxDec = decPlaces;
  return s;
}

UString FormatFixed(double v, const PatternSection& s, const TNumberChars& chars, bool& allZero) {
  const int maxDec = s.MaxDec;
  const std::string text = FixedText(v, maxDec);
  const size_t dot = text.find('.');
  std::string intPart = text.substr(0, dot);
  std::string frac = dot == std::string::npos ? std::string() : text.substr(dot + 1);
  while (static_cast<int>(frac.size()) > s.MinDec && !frac.empty() && frac.back() == '0') frac.pop_back();
  allZero = intPart.find_first_not_of('0') == std::string::npos &&
            frac.find_first_not_of('0') == std::string::npos;
  if (intPart == "0") intPart.clear();
  while (static_cast<int>(intPart.size()) < s.MinInt) intPart.insert(intPart.begin(), '0');
  UString out = s.Thousands ? GroupThousands(intPart, chars.ThousandSeparator) : Ascii(intPart);
  if (!frac.empty()) {
    out += chars.DecimalSeparator;
    out += Ascii(frac);
  }
  return out;
}

UString FormatScientific(double v, const PatternSection& s, const TNumberChars& chars, bool& allZero) {
  const int intDigits = std::max(1, s.IntPlaces);
  std::string digits;
  int exponent = 0;
  SignificantDigits(v, intDigits + s.MaxDec, digits, exponent);
  allZero = digits.find_first_not_of('0') == std::string::npos;
  if (allZero) exponent = intDigits - 1;
  const int shown = exponent - (intDigits - 1);
  std::string intPart = digits.substr(0, static_cast<size_t>(intDigits));
  std::string frac = digits.substr(static_cast<size_t>(intDigits));
  while (static_cast<int>(frac.size()) > s.MinDec && !frac.empty() && frac.back() == '0') frac.pop_back();
  UString out = Ascii(intPart);
  if (!frac.empty()) {
    out += chars.DecimalSeparator;
    out += Ascii(frac);
  }
  out += s.ExpChar;
  if (shown < 0) out += u'-';
  else if (s.ExpAlwaysSign) out += u'+';
  std::string exp = std::to_string(shown < 0 ? -shown : shown);
  while (static_cast<int>(exp.size()) < s.ExpDigits) exp.insert(exp.begin(), '0');
  out += Ascii(exp);
  return out;
}

// Text of an optionally signed decimal or "$"-hexadecimal integer, checked
// against [min, max]; hexadecimal accepts the full unsigned width of the type.
template <typename T>
bool ParseInteger(const UString& input, T& value) {
  // Trimmed in place: attributes and cells give short integers in bulk.
  size_t first = 0, last = input.size();
  while (first < last && IsConvertBlank(input[first])) ++first;
  while (last > first && IsConvertBlank(input[last - 1])) --last;
  const std::u16string_view s(input.data() + first, last - first);
  size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) negative = s[i++] == u'-';
  const bool hex = i < s.size() && s[i] == u'$';
  if (hex) ++i;
  if (i >= s.size()) return false;
  using U = std::make_unsigned_t<T>;
  const uint64_t base = hex ? 16 : 10;
  const uint64_t limit = hex ? static_cast<uint64_t>(std::numeric_limits<U>::max())
                             : static_cast<uint64_t>(std::numeric_limits<T>::max()) + (negative ? 1 : 0);
  uint64_t acc = 0;
  for (; i < s.size(); ++i) {
    const char16_t c = s[i];
    uint64_t d;
    if (c >= u'0' && c <= u'9') d = c - u'0';
    else if (hex && c >= u'a' && c <= u'f') d = c - u'a' + 10;
    else if (hex && c >= u'A' && c <= u'F') d = c - u'A' + 10;
    else return false;
    // acc * base + d, refused past the limit without dividing.
    uint64_t next;
    if (__builtin_mul_overflow(acc, base, &next) || __builtin_add_overflow(next, d, &next) || next > limit)
      return false;
    acc = next;
  }
  U magnitude = static_cast<U>(acc);
  if (negative) magnitude = static_cast<U>(U(0) - magnitude);
  value = static_cast<T>(magnitude);
  return true;
}

[[noreturn]] void RaiseNotNumber(const UString& s, const char16_t* kind) {
  throw EConvertError(u"'" + s + u"' is not a valid " + kind);
}

}  // namespace

TNumberChars NumberCharsOf(const TFormatSettingsRecord& settings) {
  return TNumberChars{settings.DecimalSeparator, settings.ThousandSeparator};
}

TNumberChars NumberCharsFor(bool invariant) {
  const TDedoDivFormatSettings& settings =
      invariant ? TDedoDivFormatSettings::Invariant() : TDedoDivFormatSettings::Current();
  return NumberCharsOf(settings.Get_Format());
}

UString FloatToStrGeneralText(double x, int precision, int digits, const TNumberChars& chars, int minFixedExponent) {
  if (!std::isfinite(x)) return NonFinite(x);
  if (x == 0) return u"0";
  if (precision < 1) precision = 1;
  if (precision > 18) precision = 18;
  std::string d;
  int exponent = 0;
  SignificantDigits(x, precision, d, exponent);
  while (d.size() > 1 && d.back() == '0') d.pop_back();
  UString out = x < 0 ? u"-" : u"";
  if (exponent >= precision || exponent < minFixedExponent) {
    out += static_cast<char16_t>(d[0]);
    if (d.size() > 1) {
      out += chars.DecimalSeparator;
      out += Ascii(d.substr(1));
    }
    out += u'E';
    if (exponent < 0) out += u'-';
    std::string e = std::to_string(exponent < 0 ? -exponent : exponent);
    while (static_cast<int>(e.size()) < digits) e.insert(e.begin(), '0');
    out += Ascii(e);
    return out;
  }
  if (exponent >= 0) {
    std::string intPart = d.substr(0, std::min(d.size(), static_cast<size_t>(exponent) + 1));
    while (static_cast<int>(intPart.size()) < exponent + 1) intPart += '0';
    out += Ascii(intPart);
    if (d.size() > static_cast<size_t>(exponent) + 1) {
      out += chars.DecimalSeparator;
      out += Ascii(d.substr(static_cast<size_t>(exponent) + 1));
    }
    return out;
  }
  out += u'0';
  out += chars.DecimalSeparator;
  out += Ascii(std::string(static_cast<size_t>(-exponent - 1), '0') + d);
  return out;
}

UString FormatFloatPattern(double x, const UString& pattern, const TNumberChars& chars) {
  if (pattern.empty()) return FloatToStrGeneralText(x, 15, 0, chars);
  if (!std::isfinite(x)) return NonFinite(x);
  const std::vector<UString> sections = SplitSections(pattern);
  size_t index = 0;
  if (x < 0 && sections.size() > 1 && !sections[1].empty()) index = 1;
  if (x == 0 && sections.size() > 2 && !sections[2].empty()) index = 2;
  const PatternSection s = ParseSection(sections[index]);
  const double v = std::fabs(x);
  bool allZero = true;
  UString number;
  if (s.IntPlaces == 0 && s.MaxDec == 0 && !s.Scientific) {
    number.clear();  // a section without placeholders is literal text only
  } else {
    number = s.Scientific ? FormatScientific(v, s, chars, allZero) : FormatFixed(v, s, chars, allZero);
  }
  UString out;
  if (x < 0 && index == 0 && !allZero) out += u'-';
  out += s.Prefix;
  out += number;
  out += s.Suffix;
  return out;
}

UString FormatFloatCulture(double x, const UString& pattern, bool invariant) {
  return FormatFloatPattern(x, pattern, NumberCharsFor(invariant));
}

UString FormatFloatCulture(double x, const UString& pattern, CultureInfo culture) {
  return FormatFloatPattern(x, pattern, NumberCharsFor(culture));
}

UString CurrencyToText(int64_t tenThousandths, const TNumberChars& chars) {
  const bool negative = tenThousandths < 0;
  const uint64_t magnitude = negative ? uint64_t(0) - static_cast<uint64_t>(tenThousandths)
                                      : static_cast<uint64_t>(tenThousandths);
  UString out = negative ? u"-" : u"";
  out += Ascii(std::to_string(magnitude / 10000));
  std::string frac = std::to_string(magnitude % 10000);
  frac.insert(frac.begin(), 4 - frac.size(), '0');
  while (!frac.empty() && frac.back() == '0') frac.pop_back();
  if (!frac.empty()) {
    out += chars.DecimalSeparator;
    out += Ascii(frac);
  }
  return out;
}

bool TryParseDouble(const UString& input, const TNumberChars& chars, double& value) {
  // The blanks around the number are passed over in place and the number's
  // characters copied into a buffer on the stack while they fit: numbers
  // are read a cell at a time in bulk.
  size_t i = 0, last = input.size();
  while (i < last && IsConvertBlank(input[i])) ++i;
  while (last > i && IsConvertBlank(input[last - 1])) --last;
  const std::u16string_view s(input.data() + i, last - i);
  char small[64];
  std::string large;
  char* ascii = small;
  if (s.size() + 1 > sizeof small) {
    large.resize(s.size() + 1);
    ascii = large.data();
  }
  size_t n = 0;
  i = 0;
  if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) ascii[n++] = static_cast<char>(s[i++]);
  size_t mantissaDigits = 0;
  while (i < s.size() && s[i] >= u'0' && s[i] <= u'9') { ascii[n++] = static_cast<char>(s[i++]); ++mantissaDigits; }
  if (i < s.size() && s[i] == chars.DecimalSeparator) {
    ascii[n++] = '.';
    ++i;
    while (i < s.size() && s[i] >= u'0' && s[i] <= u'9') { ascii[n++] = static_cast<char>(s[i++]); ++mantissaDigits; }
  }
  if (mantissaDigits == 0) return false;
  size_t e = std::string::npos;
  if (i < s.size() && (s[i] == u'e' || s[i] == u'E')) {
    e = n;
    ascii[n++] = 'e';
    ++i;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) ascii[n++] = static_cast<char>(s[i++]);
    size_t expDigits = 0;
    while (i < s.size() && s[i] >= u'0' && s[i] <= u'9') { ascii[n++] = static_cast<char>(s[i++]); ++expDigits; }
    if (expDigits == 0) return false;
  }
  if (i != s.size()) return false;
  const char* first = ascii;
  if (*first == '+') ++first;
  double result = 0;
  const auto [end, ec] = std::from_chars(first, ascii + n, result);
  if (end != ascii + n) return false;
  if (ec == std::errc::result_out_of_range) {
    // Too large is an error; too small is zero.
    const bool smallExp = e != std::string::npos && ascii[e + 1] == '-';
    if (!smallExp) return false;
    result = ascii[0] == '-' ? -0.0 : 0.0;
  } else if (ec != std::errc()) {
    return false;
  }
  value = result;
  return true;
}

double Convert::ToDouble(const UString& s, CultureInfo culture) {
  double v;
  if (!TryParseDouble(s, NumberCharsFor(culture), v)) RaiseNotNumber(s, u"floating point value");
  return v;
}

UString Convert::ToString(int32_t i, CultureInfo) { return Ascii(std::to_string(i)); }
UString Convert::ToString(int64_t i, CultureInfo) { return Ascii(std::to_string(i)); }

UString Convert::ToString(double x, CultureInfo culture) {
  const TNumberChars chars = NumberCharsFor(culture);
  const double a = std::fabs(x);
  if ((a > 0.001 && a < 1e14) || x == 0) return FloatToStrGeneralText(x, 15, 0, chars);
  return FormatFloatPattern(x, u"#.##############E+00", chars);
}

UString Convert::ToStringRoundtrip(double x, CultureInfo culture) {
  UString text = ToString(x, culture);
  const TNumberChars chars = NumberCharsFor(culture);
  double back;
  if (!std::isfinite(x) || (TryParseDouble(text, chars, back) && back == x)) return text;
  const double a = std::fabs(x);
  if ((a > 0.001 && a < 1e14) || x == 0) return FloatToStrGeneralText(x, 17, 0, chars);
  return FormatFloatPattern(x, u"#.################E+00", chars);
}

int32_t Convert::ToInt32(double x) {
  const double r = ZozMath::Round(x);
  if (!(r >= -2147483648.0 && r <= 2147483647.0)) throw ERangeError(u"Range check error");
  return static_cast<int32_t>(r);
}

int64_t Convert::ToInt64(double x) {
  const double r = ZozMath::Round(x);
  // 2^63 itself is out of range; -2^63 is the smallest value.
  if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0)) throw ERangeError(u"Range check error");
  return static_cast<int64_t>(r);
}

int32_t Convert::ToInt32(const UString& s, CultureInfo) {
  int32_t v;
  if (!ParseInteger(s, v)) RaiseNotNumber(s, u"integer value");
  return v;
}

int64_t Convert::ToInt64(const UString& s) {
  int64_t v;
  if (!ParseInteger(s, v)) RaiseNotNumber(s, u"integer value");
  return v;
}

int64_t Convert::ToInt64(const UString& s, CultureInfo) { return ToInt64(s); }

bool TryParse(const UString& s, NumberStyles, CultureInfo, int32_t& value) {
  return ParseInteger(s, value);
}

bool TryParse(const UString& s, NumberStyles, CultureInfo culture, double& value) {
  return TryParseDouble(s, NumberCharsFor(culture), value);
}

UString RemoveThousands(char16_t thousandSep, char16_t decimalSep, const UString& s) {
  const int64_t len = static_cast<int64_t>(s.size());
  const size_t dec = s.find(decimalSep);
  int64_t p = dec == UString::npos ? len + 1 : static_cast<int64_t>(dec) + 1;  // 1-based
  std::vector<bool> removed(s.size(), false);
  for (int64_t q = p - 4; q >= 1; q = p - 4) {
    if (s[static_cast<size_t>(q - 1)] == thousandSep && q > 1) {
      removed[static_cast<size_t>(q - 1)] = true;
      p = q;
    } else {
      p -= 3;
    }
  }
  UString out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i)
    if (!removed[i]) out += s[i];
  return out;
}

bool TryStrToFloatEx(const UString& s, double& value, const TFormatSettingsRecord& settings) {
  const TNumberChars chars = NumberCharsOf(settings);
  if (chars.ThousandSeparator != 0 && s.size() > 3)
    return TryParseDouble(RemoveThousands(chars.ThousandSeparator, chars.DecimalSeparator, s), chars, value);
  return TryParseDouble(s, chars, value);
}

bool ZozMisc::TryParse(const UString& s, int32_t& value) { return ParseInteger(s, value); }
bool ZozMisc::TryParse(const UString& s, int64_t& value) { return ParseInteger(s, value); }

int32_t ZozMisc::HexToNumber(const UString& s) {
  return Convert::ToInt32(u"$" + s, CultureInfo::InvariantCulture);
}

namespace {

const TDedoDivFormatSettings& SettingsFor(CultureInfo culture) {
  return culture == CultureInfo::CurrentCulture ? TDedoDivFormatSettings::Current()
                                                : TDedoDivFormatSettings::Invariant();
}

const TDateTimeStyles DateStyles{DateTimeStyles::NoCurrentDateDefault};

void AppendNumber(UString& out, int64_t value, int width) {
  const std::string digits = std::to_string(value < 0 ? -value : value);
  if (value < 0) out += u'-';
  for (int i = static_cast<int>(digits.size()); i < width; ++i) out += u'0';
  for (char c : digits) out += static_cast<char16_t>(c);
}

bool StartsWithIgnoringCase(const UString& s, size_t pos, std::u16string_view what) {
  if (s.size() - pos < what.size()) return false;
  for (size_t i = 0; i < what.size(); ++i) {
    char16_t c = s[pos + i];
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    if (c != what[i]) return false;
  }
  return true;
}

}  // namespace

double Convert::ToDateTime(const UString& s, CultureInfo culture) {
  return TDateTimeParser::Parse(s, SettingsFor(culture), DateStyles);
}

bool Convert::TryToDateTimeCurrentCulture(const UString& s, double& dt) {
  return TDateTimeParser::TryParse(s, TDedoDivFormatSettings::Current(), DateStyles, dt);
}

bool Convert::TryToDateTimeCurrentCultureExact(const UString& s, std::span<const UString> formats, double& dt) {
  return TDateTimeParser::TryParseExact(s, formats, TDedoDivFormatSettings::Current(), DateStyles, dt);
}

double Convert::ToISODateTime(const UString& s) {
  static const UString formats[] = {
      u"yyyy-MM-ddTHH:mm:ss.fffffffK", u"yyyy-MM-ddTHH:mm:ss.ffffffK", u"yyyy-MM-ddTHH:mm:ss.fffffK",
      u"yyyy-MM-ddTHH:mm:ss.ffffK",    u"yyyy-MM-ddTHH:mm:ss.fffK",    u"yyyy-MM-ddTHH:mm:ss.ffK",
      u"yyyy-MM-ddTHH:mm:ss.fK",       u"yyyy-MM-ddTHH:mm:ssK",        u"yyyy-MM-ddTHH:mmK",
      u"yyyy-MM-dd"};
  double dt = 0;
  if (!TDateTimeParser::TryParseExact(s, formats, TDedoDivFormatSettings::Invariant(), DateStyles, dt))
    throw EGeneralException(u"Can't parse the ISO8601 Date \"" + s + u"\"");
  return dt;
}

UString FormatDateTimePattern(const UString& pattern, double dt, const TFormatSettingsRecord& settings) {
  return FormatDateTimePattern(pattern, TZozDateTime::DecodeDateTime(dt), TZozDateTime::DayOfWeek(dt), settings);
}

UString FormatDateTimePattern(const UString& pattern, const TZozDateParts& p, int32_t dayOfWeek,
                              const TFormatSettingsRecord& settings) {
  const bool twelveHour = [&] {
    for (size_t i = 0; i < pattern.size(); ++i)
      if (StartsWithIgnoringCase(pattern, i, u"AMPM") || StartsWithIgnoringCase(pattern, i, u"AM/PM") ||
          StartsWithIgnoringCase(pattern, i, u"A/P"))
        return true;
    return false;
  }();
  UString out;
  bool afterHour = false;  // an "m" right after hours means minutes
  size_t i = 0;
  while (i < pattern.size()) {
    const char16_t c = pattern[i];
    if (c == u'"' || c == u'\'') {
      size_t j = i + 1;
      while (j < pattern.size() && pattern[j] != c) out += pattern[j++];
      i = j + 1;
      continue;
    }
    if (StartsWithIgnoringCase(pattern, i, u"AMPM")) {
      out += p.Hour < 12 ? settings.TimeAMString : settings.TimePMString;
      i += 4;
      continue;
    }
    if (StartsWithIgnoringCase(pattern, i, u"AM/PM")) {
      out += p.Hour < 12 ? pattern.substr(i, 2) : pattern.substr(i + 3, 2);
      i += 5;
      continue;
    }
    if (StartsWithIgnoringCase(pattern, i, u"A/P")) {
      out += p.Hour < 12 ? pattern.substr(i, 1) : pattern.substr(i + 2, 1);
      i += 3;
      continue;
    }
    const char16_t lower = (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c;
    size_t n = 1;
    while (i + n < pattern.size() && (pattern[i + n] == c || pattern[i + n] == (c ^ 0x20)) &&
           std::u16string_view(u"dmyhnsz").find(lower) != std::u16string_view::npos)
      ++n;
    i += n;
    switch (lower) {
      case u'd':
        if (n <= 2) AppendNumber(out, p.Day, static_cast<int>(n));
        else {
          const size_t dow = static_cast<size_t>(dayOfWeek);
          out += n == 3 ? settings.ShortDayNames[dow] : settings.LongDayNames[dow];
        }
        afterHour = false;
        break;
      case u'm':
        if (afterHour && n <= 2) {
          AppendNumber(out, p.Minute, static_cast<int>(n));
        } else if (n <= 2) {
          AppendNumber(out, p.Month, static_cast<int>(n));
        } else {
          out += n == 3 ? settings.ShortMonthNames[p.Month - 1] : settings.LongMonthNames[p.Month - 1];
        }
        afterHour = false;
        break;
      case u'y':
        if (n <= 2) AppendNumber(out, p.Year % 100, 2);
        else AppendNumber(out, p.Year, 4);
        afterHour = false;
        break;
      case u'h': {
        int hour = p.Hour;
        if (twelveHour) {
          hour %= 12;
          if (hour == 0) hour = 12;
        }
        AppendNumber(out, hour, n >= 2 ? 2 : 1);
        afterHour = true;
        break;
      }
      case u'n':
        AppendNumber(out, p.Minute, n >= 2 ? 2 : 1);
        afterHour = false;
        break;
      case u's':
        AppendNumber(out, p.Second, n >= 2 ? 2 : 1);
        afterHour = false;
        break;
      case u'z':
        AppendNumber(out, p.Millisecond, n >= 3 ? 3 : 1);
        afterHour = false;
        break;
      case u'/':
        if (settings.DateSeparator != 0) out += settings.DateSeparator;
        break;
      case u':':
        if (settings.TimeSeparator != 0) out += settings.TimeSeparator;
        break;
      default:
        out.append(n, c);
        break;
    }
  }
  return out;
}

UString ToShortDateString(double dt, const TFormatSettingsRecord& settings) {
  return FormatDateTimePattern(settings.ShortDateFormat, dt, settings);
}

UString ToShortTimeString(double dt, const TFormatSettingsRecord& settings) {
  return FormatDateTimePattern(settings.ShortTimeFormat, dt, settings);
}

TRegionalSettings TRegionalSettings::CurrentCulture() { return {TDedoDivFormatSettings::Current().Get_Format()}; }

TRegionalSettings TRegionalSettings::InvariantCulture() { return {TDedoDivFormatSettings::Invariant().Get_Format()}; }

TRegionalSettings TRegionalSettings::GetSettings(CultureInfo culture) {
  return culture == CultureInfo::CurrentCulture ? CurrentCulture() : InvariantCulture();
}

}  // namespace dedodiv
