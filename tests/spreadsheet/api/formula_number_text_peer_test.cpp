// Formulas that turn numbers into text, text into numbers and add numbers
// that cancel, against what LibreOffice and gnumeric give for the same cells
// (tests/spreadsheet/values/number_text_peers.h). Where the two agree, the
// result must be theirs; where they part, the case is listed below with the
// result this library gives and why.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/utf.h"
#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/values/value_text.h"
#include "tests/spreadsheet/core/format_settings_test_support.h"
#include "tests/spreadsheet/values/number_text_peers.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using testing_support::CurrentLocale;

struct TDecided {
  const char* Text;
  const char* Why;
};

const std::map<std::string, TDecided>& Decided() {
  static const std::map<std::string, TDecided> d = {
      {"=1E+20&\"\"", {"1E+20", "15 digits as a cell shows them; the exponent signed, two digits at least"}},
      {"=1E-7&\"\"", {"1E-07", "below 0.00001 the text is scientific"}},
      {"=123456789012345678&\"\"", {"1.23456789012346E+17", "15 significant digits"}},
      {"=-1E+20&\"\"", {"-1E+20", "the exponent signed"}},
      {"=1.5E-10&\"\"", {"1.5E-10", "below 0.00001 the text is scientific"}},
      {"=1E+100&\"\"", {"1E+100", "gnumeric writes a small e"}},
      {"=0.00001&\"\"", {"0.00001", "fixed down to 0.00001"}},
      {"=1/3&\"\"", {"0.333333333333333", "15 significant digits"}},
      {"=1-0.9-0.1", {"0", "the last subtraction cancels to within 15 digits"}},
      {"=0.3-0.1-0.2", {"0", "the last subtraction cancels to within 15 digits"}},
      {"=1+1E-15-1", {"0", "1+1E-15 and 1 are equal to 15 digits"}},
      {"=\"1900-02-28\"+0", {"59", "LibreOffice counts serials from 30/12/1899"}},
      {"=\"1900-02-27\"+0", {"58", "LibreOffice counts serials from 30/12/1899"}},
      {"=\"1900-01-01\"+0", {"1", "LibreOffice counts serials from 30/12/1899"}},
  };
  return d;
}

std::string TextOf(const TCellValue& v) {
  if (v.IsNumber()) return platform::Utf16ToUtf8(GeneralNumberText(v.AsNumber()));
  return platform::Utf16ToUtf8(v.ToSimpleString());
}

TEST(FormulaNumberTextPeerTest, ResultsAsThePeersGiveThem) {
  CurrentLocale us(u"en-US");
  DAziZada xls;
  xls.NewFile(1);
  int compared = 0;
  for (const testing_support::TPeerCase& c : testing_support::ReadNumberTextPeers()) {
    if (c.Kind != "formula") continue;
    SCOPED_TRACE(c.Input);
    const auto decided = Decided().find(c.Input);
    std::string expected;
    if (decided != Decided().end()) {
      expected = decided->second.Text;
    } else {
      ASSERT_EQ(c.LibreOffice, c.Gnumeric) << "the peers part here: decide the case";
      expected = c.LibreOffice;
    }
    EXPECT_EQ(TextOf(xls.RecalcExpression(platform::Utf8ToUtf16(c.Input), false)), expected);
    ++compared;
  }
  EXPECT_GT(compared, 20) << "cases missing from the fixture";
}

} }  // namespace
}  // namespace dedodiv
