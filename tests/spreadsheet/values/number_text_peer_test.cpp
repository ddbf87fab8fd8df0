// Values under time, fraction and date codes, against what LibreOffice and
// gnumeric show for the same cells (tests/spreadsheet/values/number_text_peers.h).
// Where the two agree, the text must be theirs; where they part, the case is
// listed below with the text this library shows and why.

#include <gtest/gtest.h>

#include <charconv>
#include <map>
#include <string>

#include "platform/utf.h"
#include "spreadsheet/apivalues/number_format.h"
#include "tests/spreadsheet/core/format_settings_test_support.h"
#include "tests/spreadsheet/values/number_text_peers.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using testing_support::CurrentLocale;
using testing_support::TrimBlanks;

struct TDecided {
  const char* Text;
  const char* Why;
};

// value and code, as the fixture writes them, to the text shown here.
const std::map<std::string, TDecided>& Decided() {
  static const std::map<std::string, TDecided> d = {
      {"0.0005324073726851852\th:mm:ss", {"0:00:46", "3 microseconds short of 46 s: the time is rounded to the second"}},
      {"0.0005277777777777778\th:mm:ss", {"0:00:46", "45.6 s rounds to 46 (LibreOffice cuts)"}},
      {"0.0006898148148148149\th:mm", {"0:01", "rounded to the second first, then the minutes shown"}},
      {"0.9999953703703703\th:mm:ss", {"0:00:00", "a hair below midnight is the next midnight"}},
      {"0.0005277777777777778\tmm:ss", {"00:46", "45.6 s rounds to 46"}},
      {"0.5006898148148148\th:mm:ss AM/PM", {"12:01:00 PM", "59.6 s carries into the minute"}},
      {"0.7\t?/?", {"5/7", "the closest fraction (gnumeric's 2/3 is further off)"}},
      {"0.123\t???" "/???", {"100/813", "the closest fraction"}},
      {"3.14159265\t??" "/??", {"311/99", "the closest fraction, not the last convergent 22/7"}},
      {"59.0\td/m/yyyy", {"28/2/1900", "LibreOffice counts serials from 30/12/1899"}},
      {"60.0\td/m/yyyy", {"29/2/1900", "serial 60 is the 1900 system's 29 February"}},
      {"60.5\td/m/yyyy h:mm", {"29/2/1900 12:00", "serial 60 is the 1900 system's 29 February"}},
      {"60.0\tmmm d", {"Feb 29", "serial 60 is the 1900 system's 29 February"}},
      {"60.0\tdddd", {"Wednesday", "the weekday of the day before and of LibreOffice's serial 60"}},
      {"1.0\td/m/yyyy", {"1/1/1900", "LibreOffice counts serials from 30/12/1899"}},
  };
  return d;
}

TEST(NumberTextPeerTest, TimesFractionsAndDatesAsThePeersShowThem) {
  CurrentLocale us(u"en-US");
  int compared = 0;
  for (const testing_support::TPeerCase& c : testing_support::ReadNumberTextPeers()) {
    if (c.Kind != "format") continue;
    SCOPED_TRACE(c.Input + " " + c.Code);
    const auto decided = Decided().find(c.Input + "\t" + c.Code);
    std::string expected;
    if (decided != Decided().end()) {
      expected = decided->second.Text;
    } else {
      ASSERT_EQ(TrimBlanks(c.LibreOffice), TrimBlanks(c.Gnumeric)) << "the peers part here: decide the case";
      expected = TrimBlanks(c.LibreOffice);
    }
    double value = 0;
    const auto r = std::from_chars(c.Input.data(), c.Input.data() + c.Input.size(), value);
    ASSERT_EQ(r.ec, std::errc()) << c.Input;
    const UString ours = TZozNumberFormat::FormatValue(TFormatInput::FromNumber(value),
                                                       platform::Utf8ToUtf16(c.Code), nullptr);
    EXPECT_EQ(TrimBlanks(platform::Utf16ToUtf8(ours)), expected);
    ++compared;
  }
  EXPECT_GT(compared, 40) << "cases missing from the fixture";
}

} }  // namespace
}  // namespace dedodiv
