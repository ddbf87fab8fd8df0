#pragma once
// Shared state of one number-format rendering and the readers the section
// loop calls in turn: locale tags, elapsed time, dates and times, numbers.
// Private to the number-format sources.

#include <cstdint>
#include <memory>
#include <string>

#include "spreadsheet/apivalues/number_format.h"

namespace dedodiv::number_format_detail {

// The output culture of a section: the current settings until a locale tag
// replaces them; copied only then.
struct TSectionCulture {
  const TFormatSettingsRecord* Culture = nullptr;
  std::shared_ptr<const TFormatSettingsRecord> Owned;
  int32_t CalendarSystem = 0;
  int32_t NumberSystem = 0;

  const TFormatSettingsRecord& Get() const { return *Culture; }
};

struct TRenderContext {
  const TFormatSettingsRecord* Base = nullptr;
  bool Dates1904 = false;
  TPrintErrors PrintErrors = TPrintErrors::AsDisplayed;
  const TStyleWorkbook* Palette = nullptr;
  TGeneralDigits Digits;
  const UString* NegativeDates = nullptr;
  const UString* SimpleText = nullptr;  // what "@" writes; empty: the number's own text
  TFormatOutputs* Outputs = nullptr;
  // Set when a reader replaced the whole section output (invalid dates,
  // numbers that cannot be written): the section ends as it stands.
  bool SectionFinished = false;
  // The elapsed units ([h], [m], [s]) the section shows so far: plain
  // tokens of the same unit then show the elapsed count too.
  bool ElapsedHours = false;
  bool ElapsedMinutes = false;
  bool ElapsedSeconds = false;
};

bool IsAsciiLetter(char16_t c);
char16_t UpperAscii(char16_t c);
// Invariant upper case, one code unit for one.
UString UpperSection(const UString& section);
bool StartsWithNoCase(const UString& s, int32_t pos, std::u16string_view what);
int32_t Len(const UString& s);
// Code units of the character at i: 2 for a surrogate pair, else 1.
int32_t CharLen(const UString& s, int32_t i);
// Digits of value, at least minDigits of them.
UString IntText(int64_t value, int32_t minDigits);
UString ErrorText(TPrintErrors mode, int32_t code);

// Locale tag "[$text-lcid]" at pos: its currency text goes to out (quoted
// when `quoting`), its LCID may replace the section's culture.
void CheckRegionalSettings(const UString& section, TSectionCulture& culture, int32_t& pos, UString& out,
                           bool quoting);

// The number reader: renders the rest of the section from pos when it holds a
// digit placeholder.
void CheckNumber(TRenderContext& ctx, TSectionCulture& culture, double value, const UString& section, int32_t& pos,
                 UString& out, TAdaptativeFormats& af, bool forceRightAlign, bool& showsAsZero, int32_t depth);

// [h], [m], [s] at pos; hourPos is the position after an hour bracket, else -1.
void CheckEllapsedTime(TRenderContext& ctx, double value, const UString& up, int32_t& pos, UString& out,
                       int32_t& hourPos);
// A run of date and time tokens at pos.
void CheckDate(TRenderContext& ctx, TSectionCulture& culture, double value, const UString& section,
               const UString& up, int32_t& pos, UString& out, bool lastHour);

}  // namespace dedodiv::number_format_detail
