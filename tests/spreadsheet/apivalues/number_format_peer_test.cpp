// Renders the cases of tests/fixtures/number_formats_gnumeric.txt, recorded
// once from gnumeric by tests/fixtures/make_number_formats_gnumeric.py, and
// compares them with gnumeric's texts under en-US. gnumeric writes U+2212 for
// the minus sign; the cases where it parts from this library's rules are
// listed with the reason and skipped.

#include <gtest/gtest.h>

#include <charconv>
#include <fstream>
#include <map>
#include <string>

#include "platform/utf.h"
#include "spreadsheet/apivalues/number_format.h"
#include "tests/spreadsheet/core/format_settings_test_support.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using testing_support::CurrentLocale;

// value and code, as the fixture writes them, to why the texts differ.
const std::map<std::string, const char*>& Differences() {
  static const std::map<std::string, const char*> d = {
      {"1.25\t# ?/?", "gnumeric pads the integer part and the denominator"},
      {"1.25\t?/?", "gnumeric pads the fraction"},
      {"3.14159\t# ??" "/???", "gnumeric pads the integer part and the denominator"},
      {"0.3\t# ?/8", "the blank integer part keeps its separating space here"},
      {"3.0\t# ?/?", "gnumeric pads by the fraction alone; here the space before it counts too"},
      {"0.0\t# ?/?", "gnumeric pads by the fraction alone; here the space before it counts too"},
      {"0.9999\t# ?/?", "gnumeric pads by the fraction alone; here the space before it counts too"},
      {"60.0\td mmmm yyyy", "serial 60 is 29 February 1900 here; gnumeric shows nothing"},
      {"5.0\t*-0", "gnumeric repeats the fill character to a column width"},
      {"12345678901.0\tGeneral", "General keeps 11 digits below 1E11 here; gnumeric fits a column"},
      {"123456789012.0\tGeneral", "General keeps 6 digits here; gnumeric fits a column"},
      {"1e-05\tGeneral", "General stays fixed here for a small number fixed notation shows whole in 11 characters"},
      {"1e+308\t0", "digits past the fifteenth significant one are zeros here"},
      {"1.2345678901234567e+19\t0", "digits past the fifteenth significant one are zeros here"},
  };
  return d;
}

std::string Normalised(std::string s) {
  const std::string minus = "\xE2\x88\x92";
  for (size_t p; (p = s.find(minus)) != std::string::npos;) s.replace(p, minus.size(), "-");
  return s;
}

TEST(NumberFormatPeerTest, AgreesWithGnumericUnderEnUs) {
  CurrentLocale us(u"en-US");
  std::ifstream in(std::string(MARKVANE_FIXTURES) + "/number_formats_gnumeric.txt");
  ASSERT_TRUE(in) << "fixture missing";
  std::string line;
  int compared = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const size_t t1 = line.find('\t'), t2 = line.find('\t', t1 + 1);
    ASSERT_NE(t2, std::string::npos) << line;
    const std::string valueText = line.substr(0, t1), code = line.substr(t1 + 1, t2 - t1 - 1);
    const std::string peer = Normalised(line.substr(t2 + 1));
    if (Differences().count(valueText + "\t" + code)) continue;
    double value = 0;
    const auto r = std::from_chars(valueText.data(), valueText.data() + valueText.size(), value);
    ASSERT_EQ(r.ec, std::errc()) << valueText;
    SCOPED_TRACE(valueText + " " + code);
    const UString ours = TZozNumberFormat::FormatValue(TFormatInput::FromNumber(value),
                                                       platform::Utf8ToUtf16(code), nullptr);
    EXPECT_EQ(platform::Utf16ToUtf8(ours), peer);
    ++compared;
  }
  EXPECT_GT(compared, 0) << "no case read from the fixture";
}

} }  // namespace
}  // namespace dedodiv
