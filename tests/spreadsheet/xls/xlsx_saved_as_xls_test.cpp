// xlsx workbooks saved as .xls. Validation rules that the rule list could
// not take (a list of items longer than the binary format's text) have no
// place in an .xls copy: each is left out of it with a trace entry naming
// its sheet and first cell, instead of going without a word, and the
// workbook keeps them for its xlsx copy. Cell formats naming a style format
// the file does not hold take the Normal style's, so both copies name
// styles that are there.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/formats/xf_record.h"
#include "spreadsheet/formats/xf_record_list.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/workbook_globals.h"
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

// The file's cell formats name style formats 1 to 34 where it holds none:
// they take the Normal style's, and the .xls save, which refused the
// workbook, writes it with its 24 texts and 26 numbers as xlrd reads
// them.
TEST(XlsxSavedAsXls, CellFormatsNamingNoStyleFormatTakeTheNormalStyles) {
  DAziZada xls;
  xls.Open(U16(Corpus("52348.xlsx")));
  const TWorkbookGlobals& globals = xls.Workbook().Globals();
  for (int32_t i = 0; i < globals.CellXF->Count(); ++i) {
    const int32_t parent = globals.CellXF->Item(i)->FParent;
    EXPECT_TRUE(parent >= 0 && parent < globals.StyleXF->Count()) << i << " names " << parent;
  }
  TMemoryStream copy;
  ASSERT_NO_THROW(xls.Save(copy, TFileFormats::Xls));

  if (!::testing_support::PythonHasModule(kPython, "xlrd")) GTEST_SKIP() << "python3 with xlrd not available";
  std::string out;
  ASSERT_TRUE(::testing_support::RunPeerScript(kPython, "xlrd_first_rows", copy.Data(), out));
  int32_t texts = 0, numbers = 0;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::string row, col, type, value;
    fields >> row >> col >> type >> value;
    if (row == "sheet") continue;
    texts += type == "1" && !value.empty();  // the file's empty inline texts are empty text cells
    numbers += type == "2";
  }
  EXPECT_EQ(texts, 24) << out;
  EXPECT_EQ(numbers, 26) << out;
}

}  // namespace MARKVANE_UNITY_ID
}  // namespace
}  // namespace dedodiv
