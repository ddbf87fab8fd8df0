#pragma once
// Toolbox of the REST client: Base64 for bytes carried in JSON,
// percent-encoding and query building for URLs, and ISO 8601 text for dates
// and date-times. A date-time is a double counting days from 1899-12-30, the
// fraction being the time of day.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace openai {

using TDateTime = double;
using TBytes = std::vector<uint8_t>;

// How a parsed time-zone designator is applied.
enum class TTimeZoneMode : int32_t {
  zmError = 0,    // a designator makes the parse fail
  zmIgnore = 1,   // the clock value is taken as written
  zmAsUTC = 2,    // the result is expressed in UTC
  zmAsLocal = 3,  // the result is expressed in local time
};

// What the time parser found after the time.
struct TTimeZoneInfo {
  int32_t HourOff = 0;
  int32_t MinOff = 0;
  bool HasTimeZone = false;  // a designator was present
  bool IsUTC = false;        // the designator was "Z"
};

TTimeZoneInfo NewTimeZoneInfo();

// Base64 with "=" padding and no line breaks.
std::string EncodeBase64(const TBytes& Bytes);
// `Alphabet` holds 64 characters; without padding the trailing "=" are removed.
std::string InternalEncodeBase64(const TBytes& Bytes, std::string_view Alphabet, bool Padding);
// Decodes the standard and the URL-safe alphabet, with or without padding.
// A character outside both alphabets raises EConvertError.
TBytes DecodeBase64(std::string_view Text);

// UTF-8 bytes other than ASCII letters, digits and -._~!*'() become %XX.
std::string PercentEncode(std::string_view Text);
// Appends "&" when `Query` is not empty, then name=value, both percent-encoded.
void AppendQueryParam(std::string& Query, std::string_view Name, std::string_view Value);

std::string DateToISO(TDateTime D);      // yyyy-mm-dd
std::string TimeToISO(TDateTime D);      // hh:nn:ss.zzz
std::string DateTimeToISO(TDateTime D);  // local D as UTC: yyyy-mm-ddThh:nn:ss.zzzZ
TDateTime LocalToUTC(TDateTime D);
TDateTime UTCToLocal(TDateTime D);

bool TryISOToDate(std::string_view Text, TDateTime& D);
// The time of day and the designator that follows it; false for another shape.
bool InternalISOToTime(std::string_view Text, TDateTime& T, TTimeZoneInfo& TimeZone);
bool TryISOToDateTime(std::string_view Text, TDateTime& D, TTimeZoneMode Mode);
// Both parse with zmAsLocal and raise EConvertError
// "Value %s is not a valid datetime" on failure.
TDateTime ISOToDateTime(std::string_view Text);
TDateTime ISOToDate(std::string_view Text);
// Applies a parsed designator to D under `Mode`; false only for zmError with
// a designator present.
bool AdjustTimeZone(TDateTime& D, const TTimeZoneInfo& TimeZone, TTimeZoneMode Mode);

std::string BoolToParam(bool Value);
// True for a character of the Unicode decimal-digit class.
bool IsDigit(char32_t C);

// Calendar helpers of the date-time numbers. Encoding raises EConvertError
// for a date or time that does not exist.
TDateTime EncodeDate(int32_t Year, int32_t Month, int32_t Day);
TDateTime EncodeTime(int32_t Hour, int32_t Minute, int32_t Second, int32_t MilliSecond);
struct TDateTimeParts {
  int32_t Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0, MilliSecond = 0;
};
// Raises EConvertError for a value outside the years 1..9999 or not finite.
TDateTimeParts DecodeDateTime(TDateTime D);

}  // namespace openai
