#include "spreadsheet/core/date_time_parser.h"
#include "spreadsheet/core/surely_no_date.h"

#include <unicode/uchar.h>

#include <vector>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/format_settings.h"
#include "spreadsheet/core/zoz_date_time.h"

namespace dedodiv {

namespace {

using Table = std::vector<UString>;

const Table& ParseYearMonthDayFormats() {
  static const Table t{u"yyyy/M/dT",   u"M/yyyy/dT",  u"yyyy'年'M'月'd'日", u"yyyy/MMMM/d",
                       u"yyyy/d/MMM",  u"MMMM/d/yyyy", u"d/MMM/yyyy",         u"MMMM/yyyy/d",
                       u"d/yyyy/MMM",  u"yy/MMMM/d",   u"yy/d/MMM",           u"MMM/yy/d"};
  return t;
}

const Table& ParseYearDayMonthFormats() {
  static const Table t{u"yyyy/M/dT",  u"M/yyyy/dT",  u"yyyy'年'M'月'd'日", u"yyyy/d/MMMM", u"yyyy/MMM/d",
                       u"d/MMMM/yyyy", u"MMM/d/yyyy", u"d/yyyy/MMMM",        u"MMM/yyyy/d",  u"yy/d/M"};
  return t;
}

const Table& ParseDayMonthYearFormats() {
  static const Table t{u"yyyy/M/dT",   u"M/yyyy/dT",  u"yyyy'年'M'月'd'日", u"yyyy/MMMM/d", u"yyyy/d/MMM",
                       u"d/MMMM/yyyy", u"MMM/d/yyyy", u"MMMM/yyyy/d",        u"d/yyyy/MMM",  u"d/MMMM/yy",
                       u"yy/MMM/d",    u"d/yy/MMM",   u"yy/d/MMM",           u"MMM/d/yy",    u"MMM/yy/d"};
  return t;
}

const Table& ParseMonthDayYearFormats() {
  static const Table t{u"yyyy/M/dT",   u"M/yyyy/dT",  u"yyyy'年'M'月'd'日", u"yyyy/MMMM/d", u"yyyy/d/MMM",
                       u"MMMM/d/yyyy", u"d/MMM/yyyy", u"MMMM/yyyy/d",        u"d/yyyy/MMM",  u"MMMM/d/yy",
                       u"MMM/yy/d",    u"d/MMM/yy",   u"yy/MMM/d",           u"d/yy/MMM",    u"yy/d/MMM"};
  return t;
}

const Table& ParseGenericYearMonthDayFormats() {
  static const Table t{u"yyyy/M/dT", u"yyyy/M/d",        u"M/yyyy/dT", u"M/yyyy/d",
                       u"yyyy'年'M'月'd'日", u"yyyy'-'M'-'dT", u"yyyy'-'M'-'d"};
  return t;
}

const Table& MonthDayShortFormats() {
  static const Table t{u"MMMM/d", u"d/MMM", u"yyyy/MMMM"};
  return t;
}

const Table& DayMonthShortFormats() {
  static const Table t{u"d/MMMM", u"MMM/yy", u"yyyy/MMMM"};
  return t;
}

const Table& ParseTimeFormats() {
  static const Table t{u"H:m:s.fff zzz", u"H:m:s.fffffffzzz", u"H:m:s.fffffff", u"H:m:s.ffffff",
                       u"H:m:s.ffffffzzz", u"H:m:s.fffff",     u"H:m:s.ffff",    u"H:m:s.fff",
                       u"H:m:s.ff",        u"H:m:s.f",         u"H:m:s tt zzz",  u"H:m:szzz",
                       u"H:m:s",           u"H:mzzz",          u"H:m",           u"H tt",
                       u"H'時'm'分's'秒'"};
  return t;
}

constexpr const char16_t* NotADate = u"String was not recognized as a valid DateTime.";

bool IsBlank(char16_t c) { return c <= u' ' || u_isUWhiteSpace(c); }
bool IsDigitChar(char16_t c) { return u_isdigit(c); }
bool IsLetterChar(char16_t c) { return u_isalpha(c); }

// The Unicode value of a decimal digit of any script.
int DigitValue(char16_t c) { return u_charDigitValue(c); }

bool IsLetter(const UString& s, size_t pos) { return pos < s.size() && IsLetterChar(s[pos]); }

UString TrimStart(const UString& s) {
  size_t i = 0;
  while (i < s.size() && IsBlank(s[i])) ++i;
  return s.substr(i);
}

UString TrimEnd(const UString& s) {
  size_t n = s.size();
  while (n > 0 && IsBlank(s[n - 1])) --n;
  return s.substr(0, n);
}

bool EqualIgnoringCase(char16_t a, char16_t b) {
  if (a == b) return true;
  // Two ASCII characters fold alike only when both are the same letter.
  if (a < 0x80 && b < 0x80) {
    const char16_t small = a | 0x20;
    return small == (b | 0x20) && small >= u'a' && small <= u'z';
  }
  return u_foldCase(a, U_FOLD_CASE_DEFAULT) == u_foldCase(b, U_FOLD_CASE_DEFAULT);
}

bool ParseString(const UString& s, size_t sPos, int maxlength, const UString& value, int& num_parsed) {
  const size_t len = maxlength <= 0 ? value.size() : static_cast<size_t>(maxlength);
  num_parsed = -1;
  if (len > value.size() || sPos > s.size() || s.size() - sPos < len) return false;
  for (size_t i = 0; i < len; ++i)
    if (!EqualIgnoringCase(s[sPos + i], value[i])) return false;
  num_parsed = static_cast<int>(len);
  return true;
}

int ParseNumber(const UString& s, size_t valuePos, int min_digits, int digits, bool leadingzero, bool sloppy_parsing,
                int& num_parsed) {
  if (sloppy_parsing) leadingzero = false;
  if (!leadingzero) {
    int real = 0;
    for (size_t i = valuePos; i < s.size() && real < digits && IsDigitChar(s[i]); ++i) ++real;
    digits = real;
  }
  num_parsed = -1;
  if (digits < min_digits || valuePos > s.size() || s.size() - valuePos < static_cast<size_t>(digits)) return 0;
  int number = 0;
  for (int i = 0; i < digits; ++i) {
    const char16_t c = s[valuePos + i];
    if (!IsDigitChar(c)) return 0;
    number = number * 10 + DigitValue(c);
  }
  num_parsed = digits;
  return number;
}

template <size_t N>
int ParseEnum(const UString& s, size_t sPos, const std::array<UString, N>& values,
              const std::array<UString, N>& invValues, bool exact, int& num_parsed) {
  for (int i = static_cast<int>(N) - 1; i >= 0; --i) {
    const UString& local = values[i];
    const UString& inv = invValues[i];
    if (!exact && inv.size() > local.size()) {
      if (!inv.empty() && ParseString(s, sPos, 0, inv, num_parsed)) return i;
      if (!local.empty() && ParseString(s, sPos, 0, local, num_parsed)) return i;
    } else {
      if (!local.empty() && ParseString(s, sPos, 0, local, num_parsed)) return i;
      if (!exact && !inv.empty() && ParseString(s, sPos, 0, inv, num_parsed)) return i;
    }
  }
  num_parsed = -1;
  return -1;
}

bool ParseAmPm(const UString& s, size_t valuePos, int num, const DateTimeFormatInfo& dfi, bool exact,
               int& num_parsed, int& ampm) {
  const DateTimeFormatInfo& inv = DateTimeFormatInfo::InvariantInfo();
  num_parsed = -1;
  if (ampm != -1) return false;
  if (!IsLetter(s, valuePos)) {
    if (!dfi.AMDesignator.empty()) return false;
    if (exact) ampm = 0;
    num_parsed = 0;
    return true;
  }
  if ((!exact && ParseString(s, valuePos, num, inv.PMDesignator, num_parsed)) ||
      (!dfi.PMDesignator.empty() && ParseString(s, valuePos, num, dfi.PMDesignator, num_parsed))) {
    ampm = 1;
    return true;
  }
  if ((!exact && ParseString(s, valuePos, num, inv.AMDesignator, num_parsed)) ||
      ParseString(s, valuePos, num, dfi.AMDesignator, num_parsed)) {
    if (exact || num_parsed != 0) ampm = 0;
    return true;
  }
  num_parsed = -1;
  return false;
}

bool ParseTimeSeparator(const UString& s, size_t sPos, const DateTimeFormatInfo& dfi, bool exact, int& num_parsed) {
  return ParseString(s, sPos, 0, dfi.TimeSeparator, num_parsed) ||
         (!exact && ParseString(s, sPos, 0, u":", num_parsed));
}

bool ParseDateSeparator(const UString& s, size_t sPos, const DateTimeFormatInfo& dfi, bool exact, int& num_parsed) {
  num_parsed = -1;
  if (sPos >= s.size()) return false;
  const char16_t c = s[sPos];
  const bool local = !dfi.DateSeparator.empty() && c == dfi.DateSeparator[0];
  if (local || (!exact && (c == u'-' || c == u'/'))) {
    num_parsed = 1;
    return true;
  }
  return false;
}

void SkipRestOfDigits(const UString& s, size_t valuePos, int& num_parsed) {
  while (valuePos + num_parsed < s.size() && IsDigitChar(s[valuePos + num_parsed])) ++num_parsed;
}

bool EndsWithT(const UString& p) { return !p.empty() && p.back() == u'T'; }

// One pattern (followed, in free mode, by a second) against the whole text.
bool DoParse(const UString& text, const UString& firstPart, const UString& secondPart, bool exact, double& result,
             const DateTimeFormatInfo& dfi, TDateTimeStyles style, bool& incompleteFormat) {
  const bool flexibleTwoPartsParsing = !exact;
  incompleteFormat = false;
  if (firstPart.empty() || text.empty()) return false;

  UString s = text;
  UString first = firstPart;
  UString second = secondPart;
  if (style.Contains(DateTimeStyles::AllowLeadingWhite)) {
    first = TrimStart(first);
    second = TrimStart(second);
    s = TrimStart(s);
  }
  if (style.Contains(DateTimeStyles::AllowTrailingWhite)) {
    first = TrimEnd(first);
    second = TrimEnd(second);
    s = TrimEnd(s);
  }
  const bool sloppy_parsing = style.Contains(DateTimeStyles::AllowInnerWhite);
  const DateTimeFormatInfo& inv = DateTimeFormatInfo::InvariantInfo();
  const UString emptyPart;

  int day = -1, month = -1, year = -1, hour = -1, minute = -1, second_ = -1, dayofweek = -1, ampm = -1, tzsign = -1;
  int fractionValue = -1, fractionDigits = 0;
  bool format_with_24_hours = false, afterTFormat = false, isFirstPart = true;
  const UString* chars = &first;

  size_t pos = 0, num = 0, valuePos = 0;
  while (true) {
    if (valuePos >= s.size()) break;
    int num_parsed = 0;

    if (flexibleTwoPartsParsing && pos == 0 && num == 0) {
      const bool isLetter = IsLetter(s, valuePos);
      if (isLetter) {
        if (s[valuePos] == u'Z') num_parsed = 1;
        else ParseString(s, valuePos, 0, u"GMT", num_parsed);
        if (num_parsed > 0 && !IsLetter(s, valuePos + num_parsed)) {
          valuePos += num_parsed;
          continue;
        }
      }
      if (!afterTFormat && ParseAmPm(s, valuePos, 0, dfi, exact, num_parsed, ampm)) {
        if (IsLetter(s, valuePos + num_parsed)) {
          ampm = -1;
        } else if (num_parsed > 0) {
          valuePos += num_parsed;
          continue;
        }
      }
      if (!afterTFormat && dayofweek == -1 && isLetter) {
        dayofweek = ParseEnum(s, valuePos, dfi.RawDayNames, inv.RawDayNames, exact, num_parsed);
        if (dayofweek == -1)
          dayofweek = ParseEnum(s, valuePos, dfi.RawAbbreviatedDayNames, inv.RawAbbreviatedDayNames, exact, num_parsed);
        if (dayofweek != -1 && !IsLetter(s, valuePos + num_parsed)) {
          valuePos += num_parsed;
          continue;
        }
        dayofweek = -1;
      }
      if (IsBlank(s[valuePos]) || s[valuePos] == u',') {
        valuePos += 1;
        continue;
      }
      num_parsed = 0;
    }

    if (pos + num >= chars->size()) {
      if (exact || num != 0) break;
      if (chars->empty()) break;
      afterTFormat = isFirstPart && EndsWithT(first);
      chars = isFirstPart ? &second : &emptyPart;
      pos = 0;
      isFirstPart = false;
      continue;
    }
    const UString& p = *chars;

    // Literals.
    if (p[pos] == u'\'' || p[pos] == u'"') {
      const char16_t quote = p[pos];
      ++pos;
      while (pos < p.size() && p[pos] != quote) {
        if (valuePos >= s.size() || s[valuePos] != p[pos]) return false;
        ++valuePos;
        ++pos;
      }
      ++pos;
      num = 0;
      continue;
    }
    if (p[pos] == u'\\') {
      ++pos;
      if (pos >= p.size() || s[valuePos] != p[pos]) return false;
      ++pos;
      ++valuePos;
      num = 0;
      continue;
    }
    if (p[pos] == u'%') {
      ++pos;
      continue;
    }

    // Blanks.
    if (IsBlank(s[valuePos]) ||
        (s[valuePos] == u',' && (IsBlank(p[pos]) || (flexibleTwoPartsParsing && p[pos] == u'/')))) {
      ++valuePos;
      num = 0;
      if (exact && !sloppy_parsing) {
        if (!IsBlank(p[pos])) return false;
        ++pos;
        continue;
      }
      while (valuePos < s.size() && (IsBlank(s[valuePos]) || s[valuePos] == u',')) ++valuePos;
      while (pos < p.size() && (IsBlank(p[pos]) || p[pos] == u',')) ++pos;
      int sepParsed = 0;
      if (flexibleTwoPartsParsing && pos < p.size() && p[pos] == u'/' &&
          !ParseDateSeparator(s, valuePos, dfi, exact, sepParsed))
        ++pos;
      continue;
    }

    // Repeats of the pattern letter.
    if (pos + num + 1 < p.size() && p[pos + num + 1] == p[pos + num]) {
      ++num;
      continue;
    }

    const int n = static_cast<int>(num) + 1;
    const char16_t letter = p[pos];
    switch (letter) {
      case u'd':
        if ((n <= 2 && day != -1) || (n >= 3 && dayofweek != -1)) return false;
        if (n == 1) day = ParseNumber(s, valuePos, 1, 2, false, sloppy_parsing, num_parsed);
        else if (n == 2) day = ParseNumber(s, valuePos, 1, 2, true, sloppy_parsing, num_parsed);
        else if (n == 3)
          dayofweek = ParseEnum(s, valuePos, dfi.RawAbbreviatedDayNames, inv.RawAbbreviatedDayNames, exact, num_parsed);
        else dayofweek = ParseEnum(s, valuePos, dfi.RawDayNames, inv.RawDayNames, exact, num_parsed);
        break;
      case u'M':
        if (month != -1) return false;
        if (flexibleTwoPartsParsing) {
          num_parsed = -1;
          if (n == 1 || n == 4) month = ParseNumber(s, valuePos, 1, 2, false, sloppy_parsing, num_parsed);
          if (n >= 3 && num_parsed == -1) {
            month = ParseEnum(s, valuePos, dfi.RawMonthNames, inv.RawMonthNames, exact, num_parsed) + 1;
            if (num_parsed == -1)
              month = ParseEnum(s, valuePos, dfi.RawAbbreviatedMonthNames, inv.RawAbbreviatedMonthNames, exact,
                                num_parsed) + 1;
          }
        } else if (n == 1) {
          month = ParseNumber(s, valuePos, 1, 2, false, sloppy_parsing, num_parsed);
        } else if (n == 2) {
          month = ParseNumber(s, valuePos, 1, 2, true, sloppy_parsing, num_parsed);
        } else if (n == 3) {
          month = ParseEnum(s, valuePos, dfi.RawAbbreviatedMonthNames, inv.RawAbbreviatedMonthNames, exact,
                            num_parsed) + 1;
        } else {
          month = ParseEnum(s, valuePos, dfi.RawMonthNames, inv.RawMonthNames, exact, num_parsed) + 1;
        }
        break;
      case u'y':
        if (year != -1) return false;
        if (n == 1) year = ParseNumber(s, valuePos, 1, 2, false, sloppy_parsing, num_parsed);
        else if (n <= 3) year = ParseNumber(s, valuePos, 1, 2, true, sloppy_parsing, num_parsed);
        else year = ParseNumber(s, valuePos, exact ? 4 : 3, 4, false, sloppy_parsing, num_parsed);
        if (num_parsed > 0 && num_parsed <= 2) year += year < 30 ? 2000 : 1900;
        break;
      case u'h':
        if (hour != -1) return false;
        hour = ParseNumber(s, valuePos, 1, 2, n != 1, sloppy_parsing, num_parsed);
        if (hour > 12) return false;
        if (hour == 12) hour = 0;
        break;
      case u'H':
        if (hour != -1 || (exact && ampm != -1)) return false;
        hour = ParseNumber(s, valuePos, 1, 2, n != 1, sloppy_parsing, num_parsed);
        if (hour >= 24) return false;
        format_with_24_hours = true;
        break;
      case u'm':
        if (minute != -1) return false;
        minute = ParseNumber(s, valuePos, 1, 2, n != 1, sloppy_parsing, num_parsed);
        if (minute >= 60) return false;
        break;
      case u's':
        if (second_ != -1) return false;
        second_ = ParseNumber(s, valuePos, 1, 2, n != 1, sloppy_parsing, num_parsed);
        if (second_ >= 60) return false;
        break;
      case u'f':
      case u'F':
        if (n > 7 || fractionValue != -1) return false;
        fractionValue = ParseNumber(s, valuePos, 0, n, letter == u'f', sloppy_parsing, num_parsed);
        if (num_parsed < 0) return false;
        fractionDigits = num_parsed;
        SkipRestOfDigits(s, valuePos, num_parsed);
        break;
      case u't':
        if (!ParseAmPm(s, valuePos, n == 1 ? 1 : 0, dfi, exact, num_parsed, ampm)) return false;
        break;
      case u'z': {
        if (tzsign != -1) return false;
        if (s[valuePos] == u'+') tzsign = 0;
        else if (s[valuePos] == u'-') tzsign = 1;
        else return false;
        ++valuePos;
        if (n == 1) {
          ParseNumber(s, valuePos, 1, 2, false, sloppy_parsing, num_parsed);
        } else if (n == 2) {
          ParseNumber(s, valuePos, 1, 2, true, sloppy_parsing, num_parsed);
        } else {
          ParseNumber(s, valuePos, 1, 2, true, true, num_parsed);
          if (num_parsed < 0) return false;
          valuePos += num_parsed;
          num_parsed = 0;
          int sepParsed = 0;
          const bool digitFollows = valuePos < s.size() && IsDigitChar(s[valuePos]);
          if (digitFollows || ParseTimeSeparator(s, valuePos, dfi, exact, sepParsed)) {
            if (!digitFollows) valuePos += sepParsed;
            ParseNumber(s, valuePos, 1, 2, true, sloppy_parsing, num_parsed);
          } else if (!flexibleTwoPartsParsing) {
            return false;
          }
        }
        break;
      }
      case u'K':
        if (s[valuePos] == u'Z') {
          num_parsed = 1;
        } else if (s[valuePos] == u'+' || s[valuePos] == u'-') {
          if (tzsign != -1) return false;
          tzsign = s[valuePos] == u'+' ? 0 : 1;
          ++valuePos;
          ParseNumber(s, valuePos, 0, 2, true, sloppy_parsing, num_parsed);
          if (num_parsed < 0) return false;
          valuePos += num_parsed;
          if (valuePos >= s.size()) return false;
          if (!IsDigitChar(s[valuePos])) {
            int sepParsed = 0;
            if (!ParseString(s, valuePos, 0, dfi.TimeSeparator, sepParsed)) return false;
            valuePos += sepParsed;
          }
          ParseNumber(s, valuePos, 0, 2, true, sloppy_parsing, num_parsed);
        } else {
          num_parsed = 0;
        }
        break;
      case u'Z':
        if (s[valuePos] != u'Z') return false;
        num_parsed = 1;
        num = 0;
        break;
      case u'G':
        if (s[valuePos] != u'G') return false;
        if (pos + 2 < p.size() && valuePos + 2 < s.size() && p[pos + 1] == u'M' && s[valuePos + 1] == u'M' &&
            p[pos + 2] == u'T' && s[valuePos + 2] == u'T') {
          pos += 2;
          num_parsed = 3;
        } else {
          num_parsed = 1;
        }
        num = 0;
        break;
      case u'.':
        num = 0;
        if (s[valuePos] == u'.') {
          num_parsed = 1;
        } else if (pos + 1 < p.size() && p[pos + 1] == u'F') {
          ++pos;
          while (pos + 1 < p.size() && p[pos + 1] == u'F') ++pos;
          num_parsed = 0;
        } else {
          return false;
        }
        break;
      case u'/':
        if (!ParseDateSeparator(s, valuePos, dfi, exact, num_parsed)) return false;
        num = 0;
        break;
      case u':':
        if (!ParseTimeSeparator(s, valuePos, dfi, exact, num_parsed)) return false;
        num = 0;
        break;
      default:
        // A literal matches one text character at a time.
        if (s[valuePos] != letter) return false;
        num_parsed = 1;
        num = 0;
        break;
    }
    if (num_parsed < 0) return false;
    valuePos += static_cast<size_t>(num_parsed);
    pos += num + 1;
    num = 0;
  }

  const UString& p = *chars;
  if (pos + 1 < p.size() && p[pos] == u'.' && p[pos + 1] == u'F') {
    ++pos;
    while (pos < p.size() && p[pos] == u'F') ++pos;
  }
  while (pos < p.size() && p[pos] == u'K') ++pos;
  if (pos < p.size()) return false;
  if (valuePos < s.size()) {
    if (valuePos != 0) {
      const char16_t a = s[valuePos], b = s[valuePos - 1];
      const bool bothDigits = IsDigitChar(a) && IsDigitChar(b);
      const bool bothLetters = IsLetterChar(a) && IsLetterChar(b);
      if (!bothDigits && !bothLetters) incompleteFormat = true;
    }
    return false;
  }

  // Assembly.
  if (hour == -1) hour = 0;
  if (minute == -1) minute = 0;
  if (second_ == -1) second_ = 0;
  if (fractionValue == -1) fractionValue = 0;
  if (day == -1 && month == -1 && year == -1) {
    if (style.Contains(DateTimeStyles::NoCurrentDateDefault)) {
      day = 30;
      month = 12;
      year = 1899;
    } else {
      const TZozDateParts today = TZozDateTime::DecodeDateTime(TZozDateTime::Today());
      day = today.Day;
      month = today.Month;
      year = static_cast<int>(today.Year);
    }
  }
  if (day == -1) day = 1;
  if (month == -1) month = 1;
  if (year == -1) year = static_cast<int>(TZozDateTime::DecodeDateTime(TZozDateTime::Today()).Year);

  if (ampm == 0) {
    if (hour >= 12 && format_with_24_hours && exact) return false;
    if (hour == 12) hour = 0;
  } else if (ampm == 1 && hour < 12) {
    if (format_with_24_hours && exact) return false;
    hour += 12;
  }

  double date = 0;
  if (style.Contains(DateTimeStyles::Serial1900) && year == 1900 && month == 2 && day == 29) {
    date = 60;
  } else {
    if (!TZozDateTime::TryEncodeDate(year, month, day, date)) return false;
    // The serial is computed in any case; its range is the caller's to check.
    if (style.Contains(DateTimeStyles::Serial1900)) TZozDateTime::TryToOADate(date, false, date);
  }
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second_ < 0 || second_ > 59) return false;

  // Milliseconds of the fraction: rounded above 0.999 s, else truncated,
  // in integers so that no binary fraction loses a millisecond.
  int64_t scale = 1;
  for (int i = 0; i < fractionDigits; ++i) scale *= 10;
  const int64_t thousandths = static_cast<int64_t>(fractionValue) * 1000;
  const int64_t ms = thousandths > 999 * scale ? (2 * thousandths + scale) / (2 * scale) : thousandths / scale;
  const int64_t dayMs = ((hour * 60LL + minute) * 60LL + second_) * 1000LL + ms;
  const double value = date + static_cast<double>(dayMs) / 86400000.0;

  if (dayofweek != -1 && TZozDateTime::DayOfWeek(value) != dayofweek) return false;
  result = value;
  return true;
}

const Table& YearMonthDayFormats(const DateTimeFormatInfo& dfi) {
  const UString& p = dfi.ShortDatePattern;
  const size_t dayIndex = p.find(u'd');
  size_t monthIndex = p.find(u'M');
  if (monthIndex == UString::npos) monthIndex = p.find(u'm');
  const size_t yearIndex = p.find(u'y');
  if (dayIndex == UString::npos || monthIndex == UString::npos || yearIndex == UString::npos)
    return ParseGenericYearMonthDayFormats();
  if (yearIndex < monthIndex) {
    if (monthIndex < dayIndex) return ParseYearMonthDayFormats();
    if (yearIndex < dayIndex) return ParseYearDayMonthFormats();
    return ParseGenericYearMonthDayFormats();
  }
  if (dayIndex < monthIndex) return ParseDayMonthYearFormats();
  if (dayIndex < yearIndex) return ParseMonthDayYearFormats();
  return ParseGenericYearMonthDayFormats();
}

// The free mode; on failure `error` holds the message.
bool CoreParse(const UString& s, const TDedoDivFormatSettings& settings, TDateTimeStyles styles, double& value,
               UString& error) {
  error = NotADate;
  if (s.empty()) {
    value = TDateTimeParser::MinDateTime();
    return false;
  }
  const DateTimeFormatInfo dfi = DateTimeFormatInfo::Create(settings);
  const Table& allDateFormats = YearMonthDayFormats(dfi);
  const Table& timeFormats = ParseTimeFormats();
  bool incompleteFormat = false, ignored = false;

  for (const UString& dateFormat : allDateFormats) {
    if (DoParse(s, dateFormat, u"", false, value, dfi, styles, incompleteFormat)) return true;
    if (!incompleteFormat) continue;
    for (const UString& timeFormat : timeFormats)
      if (DoParse(s, dateFormat, timeFormat, false, value, dfi, styles, ignored)) return true;
  }

  const UString& shortDate = dfi.ShortDatePattern;
  const size_t dayIndex = shortDate.find(u'd');
  size_t monthIndex = shortDate.find(u'M');
  if (monthIndex == UString::npos) monthIndex = shortDate.find(u'm');
  if (dayIndex == UString::npos || monthIndex == UString::npos) {
    value = TDateTimeParser::MinDateTime();
    error = u"Order of month and date is not defined by " + shortDate;
    return false;
  }
  const Table& monthDayFormats = dayIndex < monthIndex ? DayMonthShortFormats() : MonthDayShortFormats();
  for (const UString& f : monthDayFormats)
    if (DoParse(s, f, u"", false, value, dfi, styles, ignored)) return true;

  for (const UString& timeFormat : timeFormats) {
    if (DoParse(s, timeFormat, u"", false, value, dfi, styles, incompleteFormat)) return true;
    if (!incompleteFormat) continue;
    for (const UString& f : monthDayFormats)
      if (DoParse(s, timeFormat, f, false, value, dfi, styles, ignored)) return true;
    for (const UString& f : allDateFormats)
      if (!EndsWithT(f) && DoParse(s, timeFormat, f, false, value, dfi, styles, ignored)) return true;
  }
  return false;
}

}  // namespace

DateTimeFormatInfo DateTimeFormatInfo::Create(const TDedoDivFormatSettings& settings) {
  const TFormatSettingsRecord& f = settings.Get_Format();
  DateTimeFormatInfo dfi;
  dfi.MonthDayPattern = f.ShortDateFormat;
  dfi.ShortDatePattern = f.ShortDateFormat;
  dfi.AMDesignator = f.TimeAMString;
  dfi.PMDesignator = f.TimePMString;
  dfi.TimeSeparator = UString(1, f.TimeSeparator);
  dfi.DateSeparator = UString(1, f.DateSeparator);
  dfi.RawMonthNames = f.LongMonthNames;
  dfi.RawAbbreviatedMonthNames = f.ShortMonthNames;
  dfi.RawDayNames = f.LongDayNames;
  dfi.RawAbbreviatedDayNames = f.ShortDayNames;
  return dfi;
}

const DateTimeFormatInfo& DateTimeFormatInfo::InvariantInfo() {
  static const DateTimeFormatInfo info = Create(TDedoDivFormatSettings::Invariant());
  return info;
}

double TDateTimeParser::MinDateTime() {
  double date = 0;
  TZozDateTime::TryEncodeDate(100, 1, 1, date);
  return date;
}

double TDateTimeParser::Parse(const UString& s, const TDedoDivFormatSettings& settings, TDateTimeStyles styles) {
  double value = 0;
  UString error;
  if (!CoreParse(s, settings, styles, value, error)) throw EConvertError(error);
  return value;
}

bool TDateTimeParser::TryParse(const UString& s, const TDedoDivFormatSettings& settings, TDateTimeStyles styles,
                               double& value) {
  UString error;
  return CoreParse(s, settings, styles, value, error);
}

TSurelyNoDate::TSurelyNoDate(const TDedoDivFormatSettings& settings) {
  const DateTimeFormatInfo& inv = DateTimeFormatInfo::InvariantInfo();
  const DateTimeFormatInfo dfi = DateTimeFormatInfo::Create(settings);
  for (const DateTimeFormatInfo* info : {&dfi, &inv}) {
    auto add = [&](const UString& name) {
      if (!name.empty()) FNames.push_back(name);
    };
    for (const UString& n : info->RawMonthNames) add(n);
    for (const UString& n : info->RawAbbreviatedMonthNames) add(n);
    for (const UString& n : info->RawDayNames) add(n);
    for (const UString& n : info->RawAbbreviatedDayNames) add(n);
    add(info->AMDesignator);
    add(info->PMDesignator);
  }
  FNames.push_back(u"GMT");
  FNames.push_back(u"Z");
  for (const UString& name : FNames) FFoldedFirst.push_back(u_foldCase(name[0], U_FOLD_CASE_DEFAULT));
}

bool TSurelyNoDate::Test(std::u16string_view s) const {
  if (s.empty()) return true;
  const char16_t first = s[0];
  if (!((first >= u'a' && first <= u'z') || (first >= u'A' && first <= u'Z'))) return false;
  // The first characters are compared folded, as EqualIgnoringCase does,
  // the text's once for all names; an ASCII letter folds to its small form.
  const UChar32 folded = UChar32(first | 0x20);
  for (size_t n = 0; n < FNames.size(); ++n) {
    const UString& name = FNames[n];
    if (FFoldedFirst[n] != folded || name.size() > s.size()) continue;
    size_t i = 1;
    while (i < name.size() && EqualIgnoringCase(s[i], name[i])) ++i;
    if (i == name.size()) return false;
  }
  return true;
}

bool TDateTimeParser::TryParseExact(const UString& s, std::span<const UString> formats,
                                    const TDedoDivFormatSettings& settings, TDateTimeStyles styles, double& value) {
  const DateTimeFormatInfo dfi = DateTimeFormatInfo::Create(settings);
  bool incompleteFormat = false;
  for (const UString& format : formats) {
    if (TrimEnd(TrimStart(format)).empty()) continue;
    if (DoParse(s, format, u"", true, value, dfi, styles, incompleteFormat)) return true;
  }
  value = MinDateTime();
  return false;
}

}  // namespace dedodiv
