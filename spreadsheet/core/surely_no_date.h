#pragma once
// A quick test, built once for many texts, that the free date reading
// (TDateTimeParser::TryParse) surely fails on a text: every pattern it
// tries opens with a number or a month name, and before it only blanks,
// commas, day names, AM and PM designators, GMT and Z are passed over. So
// a text that opens with an ASCII letter and with none of those names (nor
// a month name) is no date. False says only that the parser must be asked.
// The test lives beside the parser (date_time_parser.cpp), which it follows.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dedodiv {

using UString = std::u16string;
class TDedoDivFormatSettings;

class TSurelyNoDate {
 public:
  explicit TSurelyNoDate(const TDedoDivFormatSettings& settings);
  bool Test(std::u16string_view s) const;

 private:
  // The names, in the settings' words and the invariant ones.
  std::vector<UString> FNames;
  // Their first characters case-folded.
  std::vector<int32_t> FFoldedFirst;
};

}  // namespace dedodiv
