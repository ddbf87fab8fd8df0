// xlsx workbooks saved as .xls. Validation rules that the rule list could
// not take (a list of items longer than the binary format's text) have no
// place in an .xls copy: each is left out of it with a trace entry naming
// its sheet and first cell, instead of going without a word, and the
// workbook keeps them for its xlsx copy.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/core/streams.h"
#include "support/peer_script.h"
#include "support/trace_capture.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace api_test;

const std::string kPython = "/usr/bin/python3";

std::string Corpus(const std::string& name) { return Fixture("../corpus/poi/" + name); }

// The trace entries of an .xls save that speak of validation rules.
std::vector<std::string> ValidationEntries(DAziZada& xls) {
  TMemoryStream copy;
  std::vector<std::string> entries;
  for (const std::u16string& message : ::testing_support::TracedMessages([&] { xls.Save(copy, TFileFormats::Xls); })) {
    const std::string text(message.begin(), message.end());
    if (text.find("validation") != std::string::npos) entries.push_back(text);
  }
  return entries;
}

TEST(XlsxSavedAsXls, ValidationRulesAnXlsFileCannotHoldAreTracedAndKept) {
  struct TCase {
    std::string File;
    std::vector<std::string> Traced;
  };
  const TCase cases[] = {
      {Corpus("DataValidationListTooLong.xlsx"),
       {"A validation rule of sheet 1 at A1 has a formula an .xls file cannot hold and is left out of the .xls file."}},
      // Constant rules the list takes are written to the copy.
      {Fixture("writeback_validations.xlsx"), {}},
  };
  for (const TCase& c : cases) {
    DAziZada xls;
    xls.Open(U16(c.File));
    EXPECT_EQ(ValidationEntries(xls), c.Traced) << c.File;
  }

  DAziZada xls;
  xls.Open(U16(Corpus("DataValidationListTooLong.xlsx")));
  ValidationEntries(xls);
  TMemoryStream package;
  xls.Save(package, TFileFormats::Xlsx);
  if (!::testing_support::PythonHasModule(kPython, "openpyxl")) GTEST_SKIP() << "python3 with openpyxl not available";
  std::string out;
  ASSERT_TRUE(::testing_support::RunPeerScript(kPython, "openpyxl_validations", package.Data(), out));
  EXPECT_EQ(out.substr(0, out.find('|', out.find('|', out.find('|') + 1) + 1)), "Sheet0|A1|list") << out;
}

}  // namespace MARKVANE_UNITY_ID
}  // namespace
}  // namespace dedodiv
