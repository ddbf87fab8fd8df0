// Date, time and elapsed-time tokens of number formats. A run of tokens is
// read first and written once the value's calendar parts are known; a
// negative or invalid serial (outside the 1904 system, where the driver
// writes the sign) replaces the whole section by the negative-dates text.
//
// The driver hands these readers the value rounded to the second, or to the
// fraction of a second the section shows, so a time a hair below a whole
// second shows that second and the carry reaches minutes, hours and days.

#include <charconv>
#include <cmath>
#include <vector>

#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/core/zoz_date_time.h"
#include "spreadsheet/core/zoz_math.h"
#include "spreadsheet/apivalues/number_format_internal.h"

namespace dedodiv::number_format_detail {

namespace {

// Whole units written with at least minDigits digits; the value may exceed
// the 64-bit range.
UString WholeText(double count, int32_t minDigits) {
  if (std::fabs(count) < 9e18) return IntText(static_cast<int64_t>(count), minDigits);
  char buf[400];
  const auto r = std::to_chars(buf, buf + sizeof buf, count, std::chars_format::fixed, 0);
  return UString(buf, r.ptr);
}

// Milliseconds of the time of day of |value|, rounded.
int64_t TimeOfDayMs(double value) {
  const double a = std::fabs(value);
  int64_t ms = static_cast<int64_t>(std::llround((a - std::floor(a)) * 86400000.0));
  if (ms >= 86400000) ms = 0;
  return ms;
}

enum class TokenKind { Literal, Day, Month, Year, Hour, Minute, Second, AmPm, DateSep, TimeSep, Fraction };

struct Token {
  TokenKind Kind;
  int32_t Count = 0;
  UString Text;  // literal text, or the AM/PM token as written
};

int32_t RunOf(const UString& up, int32_t p, char16_t c) {
  int32_t n = 0;
  while (p + n < Len(up) && up[static_cast<size_t>(p + n)] == c) ++n;
  return n;
}

// An "S" follows before any "[", "]", "D", "M", "Y" or "H" (quoted text and
// escaped characters skipped).
bool NextIsSecond(const UString& up, int32_t p) {
  const int32_t len = Len(up);
  while (p < len) {
    const char16_t c = up[static_cast<size_t>(p)];
    if (c == u'"') {
      const size_t close = up.find(u'"', static_cast<size_t>(p) + 1);
      if (close == UString::npos) return false;
      p = static_cast<int32_t>(close) + 1;
      continue;
    }
    if (c == u'\\') {
      p += 2;
      continue;
    }
    if (c == u'S') return true;
    if (std::u16string_view(u"[]DMYH").find(c) != std::u16string_view::npos) return false;
    ++p;
  }
  return false;
}

// The case of the AM or PM letters: that of the culture's string when it holds
// the letter, else as written.
UString AmPmCase(const UString& written, const UString& cultureString, char16_t letter, bool forceUpper) {
  UString out = written;
  bool upper = forceUpper, lower = false;
  if (!forceUpper) {
    for (char16_t c : cultureString) {
      if (c == letter) {
        upper = true;
        break;
      }
      if (c == static_cast<char16_t>(letter + 32)) {
        lower = true;
        break;
      }
    }
  }
  for (char16_t& c : out) {
    if (upper) c = UpperAscii(c);
    else if (lower && c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  }
  return out;
}

// The calendar parts a serial shows, its time of day to the second and the
// fraction of the second in the digits shown (0 to 3), with the day of the
// week (Sunday 0). The days are those of the serials' own calendar, which
// the date functions count in: in the 1900 system serial 0 is day 0 of
// January 1900 and serial 60 the 29 February 1900 of that system, and the
// day of the week follows the serial as WEEKDAY's does, serial 1 a Sunday.
// The serial is valid and not negative.
TZozDateParts SerialParts(double serial, bool dates1904, int32_t fractionDigits, int64_t& fraction,
                          int32_t& dayOfWeek) {
  int64_t scale = 1;
  for (int32_t i = 0; i < fractionDigits; ++i) scale *= 10;
  double days = std::floor(serial);
  int64_t units = std::llround((serial - days) * 86400.0 * static_cast<double>(scale));
  if (units >= 86400 * scale) {
    days += 1;
    units -= 86400 * scale;
  }
  TZozDateParts parts;
  // A time a hair below midnight of the last day carries past the calendar,
  // to a day that only the date-times name.
  if (!TZozDateTime::TrySerialToParts(days, dates1904, parts))
    parts = TZozDateTime::DecodeDateTime(dates1904 ? days + 1462 : days);
  dayOfWeek = TZozDateTime::DayOfWeek(dates1904 ? days + 1462 : days);
  fraction = units % scale;
  const int64_t seconds = units / scale;
  parts.Hour = static_cast<int>(seconds / 3600);
  parts.Minute = static_cast<int>(seconds / 60 % 60);
  parts.Second = static_cast<int>(seconds % 60);
  parts.Millisecond = 0;
  return parts;
}

}  // namespace

namespace {

// The whole hours, minutes or seconds (letter H, M or S) of the value,
// negative for a negative value outside the 1904 system.
double ElapsedCount(const TRenderContext& ctx, double value, char16_t letter) {
  const double perDay = letter == u'H' ? 24 : letter == u'M' ? 1440 : 86400;
  double units = value * perDay;
  if (letter != u'S' && std::isfinite(units)) {
    // A hair below the next whole unit counts as that unit when the time
    // shows it (its minutes or seconds, rounded to the millisecond, are 00).
    const double increased = units + 1.0 / 86400;
    const int64_t ms = TimeOfDayMs(value);
    const int64_t shown = letter == u'H' ? (ms / 60000) % 60 : (ms / 1000) % 60;
    if (std::floor(increased) > std::floor(units) && shown == 0) units = increased;
  }
  double count = ZozMath::Floor(std::fabs(units), true);
  if (!ctx.Dates1904 && units < 0) count = -count;
  return count;
}

}  // namespace

void CheckEllapsedTime(TRenderContext& ctx, double value, const UString& up, int32_t& pos, UString& out,
                       int32_t& hourPos) {
  hourPos = -1;
  const int32_t len = Len(up);
  if (pos >= len || up[static_cast<size_t>(pos)] != u'[') return;
  const size_t close = up.find(u']', static_cast<size_t>(pos) + 1);
  if (close == UString::npos || close == static_cast<size_t>(pos) + 1) return;
  const char16_t letter = up[static_cast<size_t>(pos) + 1];
  if (letter != u'H' && letter != u'M' && letter != u'S') return;
  for (size_t i = static_cast<size_t>(pos) + 1; i < close; ++i)
    if (up[i] != letter) return;
  const int32_t letters = static_cast<int32_t>(close) - pos - 1;
  pos = static_cast<int32_t>(close) + 1;
  // Elapsed seconds may show their fraction: "[s].000".
  int32_t zeros = 0;
  if (letter == u'S' && pos < len && up[static_cast<size_t>(pos)] == u'.')
    while (pos + 1 + zeros < len && up[static_cast<size_t>(pos + 1 + zeros)] == u'0') ++zeros;
  if (zeros > 0 && std::isfinite(value) && std::fabs(value) < 1e9) {
    const int32_t digits = zeros < 3 ? zeros : 3;
    const int64_t scale = digits == 1 ? 10 : digits == 2 ? 100 : 1000;
    const int64_t total = std::llround(std::fabs(value) * 86400.0 * static_cast<double>(scale));
    const bool negative = !ctx.Dates1904 && value < 0 && total != 0;
    out += (negative ? UString(u"-") : UString()) + IntText(total / scale, letters);
    out += ctx.Base != nullptr && ctx.Base->DecimalSeparator != 0 ? ctx.Base->DecimalSeparator : u'.';
    out += IntText(total % scale, digits);
    pos += 1 + zeros;
  } else {
    const double count = ElapsedCount(ctx, value, letter);
    out += std::isfinite(count) ? WholeText(count, letters) : UString();
  }
  ctx.Outputs->HasTime = true;
  if (letter == u'H') {
    hourPos = pos;
    ctx.ElapsedHours = true;
  }
  if (letter == u'M') ctx.ElapsedMinutes = true;
  if (letter == u'S') ctx.ElapsedSeconds = true;
}

void CheckDate(TRenderContext& ctx, TSectionCulture& culture, double value, const UString& section,
               const UString& up, int32_t& pos, UString& out, bool lastHour) {
  const int32_t len = Len(section);
  if (pos >= len) return;
  // No token letter before the next bracket: no run here.
  bool anyLetter = false;
  for (int32_t i = pos; i < len && !anyLetter; ++i) {
    const char16_t c = up[static_cast<size_t>(i)];
    if (c == u'[' && !(i + 1 < len && up[static_cast<size_t>(i) + 1] == u'$')) break;
    anyLetter = c == u'D' || c == u'Y' || c == u'M' || c == u'H' || c == u'S';
  }
  if (!anyLetter) return;
  TSectionCulture runCulture = culture;
  std::vector<Token> tokens;
  bool hasDate = false, hasTime = false, hourFlag = lastHour, secondFlag = false;
  int32_t fractionDigits = 0;
  int32_t p = pos;
  auto literal = [&](UString text) { tokens.push_back(Token{TokenKind::Literal, 0, std::move(text)}); };
  while (p < len) {
    const char16_t c = up[static_cast<size_t>(p)];
    if (c == u'[') {
      UString tagText;
      const int32_t before = p;
      CheckRegionalSettings(section, runCulture, p, tagText, false);
      if (p == before) break;  // left to the other readers
      literal(std::move(tagText));
      continue;
    }
    if (c == u'D' || c == u'Y' || c == u'H' || c == u'S' || c == u'M') {
      const int32_t n = RunOf(up, p, c);
      TokenKind kind = c == u'D' ? TokenKind::Day : c == u'Y' ? TokenKind::Year : c == u'H' ? TokenKind::Hour
                                                                                             : TokenKind::Second;
      if (c == u'M')
        kind = hourFlag || secondFlag || (n <= 2 && NextIsSecond(up, p + n)) ? TokenKind::Minute : TokenKind::Month;
      if (kind == TokenKind::Day || kind == TokenKind::Year || kind == TokenKind::Month) hasDate = true;
      else hasTime = true;
      hourFlag = kind == TokenKind::Hour;
      secondFlag = kind == TokenKind::Second;
      tokens.push_back(Token{kind, n, {}});
      p += n;
      continue;
    }
    if (StartsWithNoCase(up, p, u"AM/PM") || StartsWithNoCase(up, p, u"A/P")) {
      const int32_t n = StartsWithNoCase(up, p, u"AM/PM") ? 5 : 3;
      tokens.push_back(Token{TokenKind::AmPm, n, section.substr(static_cast<size_t>(p), static_cast<size_t>(n))});
      p += n;
      continue;
    }
    if (c == u'.' && (hasDate || hasTime)) {
      const int32_t zeros = RunOf(up, p + 1, u'0');
      p += 1 + zeros;
      if (zeros > 0) {
        fractionDigits = zeros < 3 ? zeros : 3;
        tokens.push_back(Token{TokenKind::Fraction, fractionDigits, {}});
      } else {
        literal(u".");
      }
      continue;
    }
    if (c == u'/') {
      tokens.push_back(Token{TokenKind::DateSep, 0, {}});
      ++p;
      continue;
    }
    if (c == u':') {
      tokens.push_back(Token{TokenKind::TimeSep, 0, {}});
      ++p;
      continue;
    }
    if (c == u'\\' || c == u'*' || c == u'_') {
      if (p + 1 >= len) {
        p += 2;
        continue;
      }
      const int32_t n = CharLen(section, p + 1);
      literal(c == u'_' ? UString(u" ") : section.substr(static_cast<size_t>(p) + 1, static_cast<size_t>(n)));
      p += 1 + n;
      continue;
    }
    if (c == u'"') {
      const size_t close = section.find(u'"', static_cast<size_t>(p) + 1);
      const size_t end = close == UString::npos ? section.size() : close;
      literal(section.substr(static_cast<size_t>(p) + 1, end - static_cast<size_t>(p) - 1));
      p = static_cast<int32_t>(close == UString::npos ? section.size() : close + 1);
      continue;
    }
    const int32_t n = CharLen(section, p);
    literal(section.substr(static_cast<size_t>(p), static_cast<size_t>(n)));
    p += n;
  }
  if (!hasDate && !hasTime) return;
  if (p > len) p = len;
  TFormatOutputs& o = *ctx.Outputs;
  o.HasDate = o.HasDate || hasDate;
  o.HasTime = o.HasTime || hasTime;
  culture = runCulture;
  pos = p;

  // The calendar parts of the value.
  double serial = value;
  if (ctx.Dates1904 && serial < 0) serial = -serial;
  if (serial < 0 || !TZozDateTime::IsValidDate(serial, ctx.Dates1904)) {
    out = *ctx.NegativeDates;
    o.AdaptativeFormats = TAdaptativeFormats();
    ctx.SectionFinished = true;
    return;
  }
  int64_t fraction = 0;
  int32_t dayOfWeek = 0;
  const TZozDateParts parts = SerialParts(serial, ctx.Dates1904, fractionDigits, fraction, dayOfWeek);
  const TFormatSettingsRecord& fmt = runCulture.Get();
  const bool upperAmPm = fmt.TimeAMString.empty() || fmt.TimePMString.empty();
  UString text;
  for (size_t k = 0; k < tokens.size(); ++k) {
    const Token& t = tokens[k];
    switch (t.Kind) {
      case TokenKind::Literal: text += t.Text; break;
      case TokenKind::Day:
        if (t.Count <= 2) {
          text += IntText(parts.Day, t.Count);
        } else {
          text += (t.Count == 3 ? fmt.ShortDayNames : fmt.LongDayNames)[static_cast<size_t>(dayOfWeek)];
        }
        break;
      case TokenKind::Month: {
        const size_t m = static_cast<size_t>(parts.Month - 1);
        if (t.Count <= 2) text += IntText(parts.Month, t.Count);
        else if (t.Count == 3) text += fmt.ShortMonthNames[m];
        else if (t.Count == 5) {
          const UString& name = fmt.LongMonthNames[m];
          if (!name.empty()) text += name.substr(0, static_cast<size_t>(CharLen(name, 0)));
        } else text += fmt.LongMonthNames[m];
        break;
      }
      case TokenKind::Year:
        text += t.Count <= 2 ? IntText(parts.Year % 100, 2) : IntText(parts.Year, 4);
        break;
      case TokenKind::Hour: {
        bool twelve = false;
        for (size_t j = k + 1; j < tokens.size(); ++j)
          if (tokens[j].Kind == TokenKind::AmPm) twelve = true;
        if (ctx.ElapsedHours) {
          text += WholeText(std::fabs(ElapsedCount(ctx, value, u'H')), t.Count >= 2 ? 2 : 1);
          break;
        }
        int hour = parts.Hour;
        if (twelve) hour = hour % 12 == 0 ? 12 : hour % 12;
        text += IntText(hour, t.Count >= 2 ? 2 : 1);
        break;
      }
      case TokenKind::Minute:
        if (ctx.ElapsedMinutes)
          text += WholeText(std::fabs(ElapsedCount(ctx, value, u'M')), t.Count >= 2 ? 2 : 1);
        else
          text += IntText(parts.Minute, t.Count >= 2 ? 2 : 1);
        break;
      case TokenKind::Second:
        if (ctx.ElapsedSeconds)
          text += WholeText(std::fabs(ElapsedCount(ctx, value, u'S')), t.Count >= 2 ? 2 : 1);
        else
          text += IntText(parts.Second, t.Count >= 2 ? 2 : 1);
        break;
      case TokenKind::AmPm: {
        const bool pm = parts.Hour >= 12;
        if (t.Count == 5) {
          text += pm ? AmPmCase(t.Text.substr(3, 2), fmt.TimePMString, u'P', upperAmPm)
                     : AmPmCase(t.Text.substr(0, 2), fmt.TimeAMString, u'A', upperAmPm);
        } else {
          // A/P shows its letters as written.
          text += pm ? t.Text.substr(2, 1) : t.Text.substr(0, 1);
        }
        break;
      }
      case TokenKind::DateSep: text += fmt.DateSeparator != 0 ? fmt.DateSeparator : u'/'; break;
      case TokenKind::TimeSep: text += fmt.TimeSeparator != 0 ? fmt.TimeSeparator : u':'; break;
      case TokenKind::Fraction:
        text += fmt.DecimalSeparator != 0 ? fmt.DecimalSeparator : u'.';
        text += IntText(fraction, t.Count);
        break;
    }
  }
  out += TZozNumberFormat::ConvertNumber(text, runCulture.NumberSystem);
}

}  // namespace dedodiv::number_format_detail
