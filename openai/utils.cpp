#include "openai/utils.h"

#include <unicode/uchar.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "openai/exceptions.h"
#include "platform/civil_calendar.h"

namespace openai {

namespace {

constexpr std::string_view kEncodeTable =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr uint8_t kNotBase64 = 64;
constexpr int64_t kMSecsPerDay = 86400000;
// 0001-01-01 and 10000-01-01 as date-time numbers.
constexpr double kMinDateTime = -693593.0;
constexpr double kMaxDateTime = 2958466.0;

// Standard alphabet, with "-" and "_" of the URL-safe one beside it.
constexpr std::array<uint8_t, 128> MakeDecodeTable() {
  std::array<uint8_t, 128> table{};
  for (auto& entry : table) entry = kNotBase64;
  for (size_t i = 0; i < kEncodeTable.size(); ++i) table[static_cast<uint8_t>(kEncodeTable[i])] = static_cast<uint8_t>(i);
  table['-'] = 62;
  table['_'] = 63;
  return table;
}
constexpr std::array<uint8_t, 128> kDecodeTable = MakeDecodeTable();

uint8_t Base64Digit(char c) {
  const auto code = static_cast<unsigned char>(c);
  const uint8_t value = code < 128 ? kDecodeTable[code] : kNotBase64;
  if (value == kNotBase64) {
    throw EConvertError(code >= 0x20 && code < 0x7F
                            ? std::string("Invalid character '") + c + "' in Base64 text"
                            : "Invalid character in Base64 text");
  }
  return value;
}

using platform::DaysFromCivil;

constexpr int64_t kUnixEpochDays = 25569;  // 1970-01-01 as a date-time number

bool IsLeapYear(int32_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int32_t DaysInMonth(int32_t y, int32_t m) {
  static constexpr int32_t kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeapYear(y) ? 29 : kDays[m - 1];
}

// A date plus a time of day; before 1899-12-30 the time counts away from
// zero, as the date-time numbers are read there.
TDateTime Compose(TDateTime date, TDateTime time) { return date < 0 ? date - time : date + time; }

std::string Format(const char* pattern, int a, int b, int c, int d = 0) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, pattern, a, b, c, d);
  return buffer;
}

// A cursor over ISO text; only ASCII digits count as digits.
struct IsoCursor {
  std::string_view text;
  size_t pos = 0;
  bool AtEnd() const { return pos >= text.size(); }
  char Peek() const { return AtEnd() ? '\0' : text[pos]; }
  bool Take(char c) {
    if (Peek() != c || AtEnd()) return false;
    ++pos;
    return true;
  }
  bool Digits(int count, int32_t& value) {
    value = 0;
    for (int i = 0; i < count; ++i) {
      const char c = Peek();
      if (AtEnd() || c < '0' || c > '9') return false;
      value = value * 10 + (c - '0');
      ++pos;
    }
    return true;
  }
};

bool IsDesignatorOrEnd(const IsoCursor& cur) {
  return cur.AtEnd() || cur.Peek() == '+' || cur.Peek() == '-' || cur.Peek() == 'Z';
}

std::tm ToTm(const TDateTimeParts& p) {
  std::tm tm{};
  tm.tm_year = p.Year - 1900;
  tm.tm_mon = p.Month - 1;
  tm.tm_mday = p.Day;
  tm.tm_hour = p.Hour;
  tm.tm_min = p.Minute;
  tm.tm_sec = p.Second;
  return tm;
}

}  // namespace

TTimeZoneInfo NewTimeZoneInfo() { return TTimeZoneInfo{}; }

std::string InternalEncodeBase64(const TBytes& Bytes, std::string_view Alphabet, bool Padding) {
  if (Alphabet.size() != 64) throw EArgumentException("A Base64 alphabet holds 64 characters");
  std::string out;
  out.reserve((Bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= Bytes.size(); i += 3) {
    const uint32_t group = (uint32_t{Bytes[i]} << 16) | (uint32_t{Bytes[i + 1]} << 8) | Bytes[i + 2];
    out += Alphabet[(group >> 18) & 63];
    out += Alphabet[(group >> 12) & 63];
    out += Alphabet[(group >> 6) & 63];
    out += Alphabet[group & 63];
  }
  const size_t rest = Bytes.size() - i;
  if (rest > 0) {
    const uint32_t group = (uint32_t{Bytes[i]} << 16) | (rest == 2 ? uint32_t{Bytes[i + 1]} << 8 : 0);
    out += Alphabet[(group >> 18) & 63];
    out += Alphabet[(group >> 12) & 63];
    out += rest == 2 ? Alphabet[(group >> 6) & 63] : '=';
    out += '=';
  }
  if (!Padding && !out.empty()) {
    if (out.size() >= 2 && out[out.size() - 2] == '=') out.resize(out.size() - 2);
    else if (out.back() == '=') out.pop_back();
  }
  return out;
}

std::string EncodeBase64(const TBytes& Bytes) { return InternalEncodeBase64(Bytes, kEncodeTable, true); }

TBytes DecodeBase64(std::string_view Text) {
  const size_t groups = (Text.size() + 2) / 4;
  TBytes out;
  out.reserve(groups * 3);
  for (size_t k = 0; k < groups; ++k) {
    const size_t start = 4 * k;
    const size_t count = std::min<size_t>(4, Text.size() - start);
    const bool hasThird = count >= 3 && Text[start + 2] != '=';
    const bool hasFourth = count >= 4 && Text[start + 3] != '=';
    const uint8_t d1 = Base64Digit(Text[start]);
    const uint8_t d2 = Base64Digit(Text[start + 1]);
    out.push_back(static_cast<uint8_t>((d1 << 2) | (d2 >> 4)));
    // A "=" in third place followed by a digit would feed the padding itself
    // into the last byte: it is not Base64.
    if (!hasThird && hasFourth) Base64Digit('=');
    if (hasThird) {
      const uint8_t d3 = Base64Digit(Text[start + 2]);
      out.push_back(static_cast<uint8_t>(((d2 << 4) | (d3 >> 2)) & 0xFF));
      if (hasFourth) {
        const uint8_t d4 = Base64Digit(Text[start + 3]);
        out.push_back(static_cast<uint8_t>(((d3 << 6) | d4) & 0xFF));
      }
    }
  }
  return out;
}

std::string PercentEncode(std::string_view Text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(Text.size());
  for (const char ch : Text) {
    const auto c = static_cast<unsigned char>(ch);
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       std::string_view("-._~!*'()").find(ch) != std::string_view::npos;
    if (plain) {
      out += ch;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

void AppendQueryParam(std::string& Query, std::string_view Name, std::string_view Value) {
  if (!Query.empty()) Query += '&';
  Query += PercentEncode(Name);
  Query += '=';
  Query += PercentEncode(Value);
}

TDateTime EncodeDate(int32_t Year, int32_t Month, int32_t Day) {
  if (Year < 1 || Year > 9999 || Month < 1 || Month > 12 || Day < 1 || Day > DaysInMonth(Year, Month)) {
    throw EConvertError("Invalid argument to date encode");
  }
  return static_cast<TDateTime>(DaysFromCivil(Year, Month, Day) + kUnixEpochDays);
}

TDateTime EncodeTime(int32_t Hour, int32_t Minute, int32_t Second, int32_t MilliSecond) {
  if (Hour < 0 || Hour > 23 || Minute < 0 || Minute > 59 || Second < 0 || Second > 59 || MilliSecond < 0 ||
      MilliSecond > 999) {
    throw EConvertError("Invalid argument to time encode");
  }
  const int64_t ms = ((int64_t{Hour} * 60 + Minute) * 60 + Second) * 1000 + MilliSecond;
  return static_cast<double>(ms) / kMSecsPerDay;
}

TDateTimeParts DecodeDateTime(TDateTime D) {
  if (!std::isfinite(D) || D <= kMinDateTime - 1 || D >= kMaxDateTime) {
    throw EConvertError("Date-time value out of range");
  }
  int64_t days = static_cast<int64_t>(std::trunc(D));
  int64_t ms = std::llround(std::fabs(D - std::trunc(D)) * kMSecsPerDay);
  if (ms >= kMSecsPerDay) {  // rounded up to midnight: the next day
    ms -= kMSecsPerDay;
    ++days;
  }
  TDateTimeParts p;
  const platform::CivilDate civil = platform::CivilFromDays(days - kUnixEpochDays);
  p.Year = static_cast<int32_t>(civil.Year);
  p.Month = civil.Month;
  p.Day = civil.Day;
  p.MilliSecond = static_cast<int32_t>(ms % 1000);
  p.Second = static_cast<int32_t>(ms / 1000 % 60);
  p.Minute = static_cast<int32_t>(ms / 60000 % 60);
  p.Hour = static_cast<int32_t>(ms / 3600000);
  return p;
}

std::string DateToISO(TDateTime D) {
  const TDateTimeParts p = DecodeDateTime(D);
  return Format("%.4d-%.2d-%.2d", p.Year, p.Month, p.Day);
}

std::string TimeToISO(TDateTime D) {
  const TDateTimeParts p = DecodeDateTime(D);
  return Format("%.2d:%.2d:%.2d.%.3d", p.Hour, p.Minute, p.Second, p.MilliSecond);
}

std::string DateTimeToISO(TDateTime D) {
  const TDateTime utc = LocalToUTC(D);
  return DateToISO(utc) + "T" + TimeToISO(utc) + "Z";
}

TDateTime LocalToUTC(TDateTime D) {
  std::tm local = ToTm(DecodeDateTime(D));
  local.tm_isdst = -1;
  tzset();
  const std::time_t t = std::mktime(&local);
  std::tm check{};
  if (localtime_r(&t, &check) == nullptr) throw EConvertError("Date-time value out of range");
  return D - static_cast<double>(check.tm_gmtoff) / 86400.0;
}

TDateTime UTCToLocal(TDateTime D) {
  const TDateTimeParts p = DecodeDateTime(D);
  std::tm utc = ToTm(p);
  tzset();
  const std::time_t t = timegm(&utc);
  std::tm local{};
  if (localtime_r(&t, &local) == nullptr) throw EConvertError("Date-time value out of range");
  return Compose(EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday),
                 EncodeTime(local.tm_hour, local.tm_min, local.tm_sec, p.MilliSecond));
}

bool TryISOToDate(std::string_view Text, TDateTime& D) {
  D = 0;
  if (Text.empty()) return true;
  IsoCursor cur{Text};
  int32_t year, month, day;
  if (!cur.Digits(4, year)) return false;
  const bool dashed = cur.Take('-');
  if (!cur.Digits(2, month)) return false;
  if (dashed ? !cur.Take('-') : cur.Peek() == '-') return false;
  if (!cur.Digits(2, day) || !cur.AtEnd()) return false;
  if (year < 1 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) return false;
  D = EncodeDate(year, month, day);
  return true;
}

bool InternalISOToTime(std::string_view Text, TDateTime& T, TTimeZoneInfo& TimeZone) {
  T = 0;
  if (Text.empty()) return true;
  IsoCursor cur{Text};
  int32_t hour, minute, second = 0, ms = 0;
  if (!cur.Digits(2, hour)) return false;
  const bool colon = cur.Take(':');
  if (!cur.Digits(2, minute)) return false;
  if (!IsDesignatorOrEnd(cur)) {
    if (colon ? !cur.Take(':') : cur.Peek() == ':') return false;
    if (!cur.Digits(2, second)) return false;
    if (!IsDesignatorOrEnd(cur)) {
      if (!cur.Take('.')) return false;
      int32_t weight = 100, digits = 0;
      while (!IsDesignatorOrEnd(cur)) {
        int32_t digit;
        if (!cur.Digits(1, digit)) return false;
        ms += digit * weight;
        weight /= 10;
        ++digits;
      }
      if (digits == 0) return false;
    }
  }
  TTimeZoneInfo zone = NewTimeZoneInfo();
  if (!cur.AtEnd()) {
    zone.HasTimeZone = true;
    const char sign = cur.Peek();
    ++cur.pos;
    if (sign == 'Z') {
      if (!cur.AtEnd()) return false;
      zone.IsUTC = true;
    } else {
      if (!cur.Digits(2, zone.HourOff)) return false;
      cur.Take(':');
      if (!cur.Digits(2, zone.MinOff) || !cur.AtEnd()) return false;
      if (sign == '-') {
        zone.HourOff = -zone.HourOff;
        zone.MinOff = -zone.MinOff;
      }
    }
  }
  if (hour > 23 || minute > 59 || second > 59) return false;
  T = EncodeTime(hour, minute, second, ms);
  TimeZone = zone;
  return true;
}

bool AdjustTimeZone(TDateTime& D, const TTimeZoneInfo& TimeZone, TTimeZoneMode Mode) {
  const auto shiftToUtc = [&] {
    const TDateTime span = EncodeTime(std::abs(TimeZone.HourOff), std::abs(TimeZone.MinOff), 0, 0);
    if (TimeZone.HourOff * 60 + TimeZone.MinOff > 0) D -= span;
    else D += span;
  };
  switch (Mode) {
    case TTimeZoneMode::zmError:
      return !TimeZone.HasTimeZone;
    case TTimeZoneMode::zmIgnore:
      return true;
    case TTimeZoneMode::zmAsUTC:
      if (TimeZone.HasTimeZone) shiftToUtc();
      else D = LocalToUTC(D);
      return true;
    case TTimeZoneMode::zmAsLocal:
      if (TimeZone.HasTimeZone) {
        shiftToUtc();
        D = UTCToLocal(D);
      }
      return true;
  }
  return false;
}

bool TryISOToDateTime(std::string_view Text, TDateTime& D, TTimeZoneMode Mode) {
  D = 0;
  TTimeZoneInfo zone = NewTimeZoneInfo();
  if (Text.empty()) return true;
  const size_t t = Text.find('T');
  if (t != std::string_view::npos) {
    TDateTime date, time;
    if (!TryISOToDate(Text.substr(0, t), date) || !InternalISOToTime(Text.substr(t + 1), time, zone)) return false;
    D = Compose(date, time);
  } else if (!TryISOToDate(Text, D) && !InternalISOToTime(Text, D, zone)) {
    return false;
  }
  return AdjustTimeZone(D, zone, Mode);
}

TDateTime ISOToDateTime(std::string_view Text) {
  TDateTime d;
  if (!TryISOToDateTime(Text, d, TTimeZoneMode::zmAsLocal)) {
    throw EConvertError("Value " + std::string(Text) + " is not a valid datetime");
  }
  return d;
}

TDateTime ISOToDate(std::string_view Text) { return ISOToDateTime(Text); }

std::string BoolToParam(bool Value) { return Value ? "true" : "false"; }

bool IsDigit(char32_t C) { return C <= 0x10FFFF && u_charType(static_cast<UChar32>(C)) == U_DECIMAL_DIGIT_NUMBER; }

}  // namespace openai
