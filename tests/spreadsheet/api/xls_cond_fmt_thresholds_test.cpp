// The thresholds and extra conditions of colour scales, data bars and icon
// sets in .xls files (CF12 records, with the CFEX records that hand them to
// their formats): an .xls Excel wrote (tests/corpus) saved as .xls keeps
// every rule record field for field as python3-olefile reads them
// (tests/peers/olefile_cond_fmt_rules.py), and saved as .xlsx gives openpyxl
// the same thresholds (tests/peers/cond_formats_dump.py); the rules of an
// xlsx written by openpyxl (tests/fixtures/make_cond_fmt_extra_conditions.py)
// keep their extra conditions through an .xls copy.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/core/streams.h"
#include "support/peer_script.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace api_test;

const std::string kPython = "/usr/bin/python3";

std::vector<uint8_t> SavedAs(DAziZada& xls, TFileFormats format) {
  TMemoryStream out;
  xls.Save(out, format);
  return out.Data();
}

// What a peer script prints for a file, one sorted line each.
std::vector<std::string> PeerLines(const std::string& script, const std::vector<uint8_t>& file) {
  std::string output;
  EXPECT_TRUE(::testing_support::RunPeerScript(kPython, script, file, output));
  std::vector<std::string> lines = SplitLines(output);
  std::erase_if(lines, [](const std::string& l) { return l.empty(); });
  std::sort(lines.begin(), lines.end());
  return lines;
}

void OpenBytes(DAziZada& xls, const std::vector<uint8_t>& bytes, TFileFormats format) {
  auto in = TMemoryStream_Create(bytes);
  xls.Open(*in, format);
}

bool HavePeers() {
  return ::testing_support::PythonHasModule(kPython, "olefile") && ::testing_support::PythonHasModule(kPython, "openpyxl");
}

const std::string kCorpusFile = std::string(MARKVANE_FIXTURES) + "/../corpus/poi/NewStyleConditionalFormattings.xls";

TEST(XlsCondFmtThresholds, AnXlsSavedAsXlsKeepsEveryRuleRecord) {
  if (!HavePeers()) GTEST_SKIP() << "no python3-olefile or python3-openpyxl";
  if (access(kCorpusFile.c_str(), R_OK) != 0) GTEST_SKIP() << "no corpus";
  const std::vector<uint8_t> original = ReadBytes(kCorpusFile);
  const std::vector<std::string> records = PeerLines("olefile_cond_fmt_rules", original);
  ASSERT_EQ(std::count_if(records.begin(), records.end(), [](const std::string& l) { return l.starts_with("CF12 "); }),
            16);
  DAziZada xls;
  OpenBytes(xls, original, TFileFormats::Xls);
  EXPECT_EQ(PeerLines("olefile_cond_fmt_rules", SavedAs(xls, TFileFormats::Xls)), records);
}

// Saved as xlsx, openpyxl reads every threshold, colour and icon set the
// records hold (tests/fixtures/xls_cond_fmt_thresholds_openpyxl.txt, checked
// against the records field by field when it was recorded). The icon set
// whose third threshold is a formula naming its own sheet (CF!$T$5) reads
// it as $T$5 of the rule's sheet, so the rule goes into the sheet's body,
// where openpyxl reads it, and not into the 2010 block of rules that refer
// to other sheets.
TEST(XlsCondFmtThresholds, AnXlsSavedAsXlsxGivesOpenpyxlTheSameThresholds) {
  if (!HavePeers()) GTEST_SKIP() << "no python3-olefile or python3-openpyxl";
  if (access(kCorpusFile.c_str(), R_OK) != 0) GTEST_SKIP() << "no corpus";
  DAziZada xls;
  xls.Open(U16(kCorpusFile));
  std::vector<std::string> expected = SplitLines([] {
    const std::vector<uint8_t> bytes = ReadBytes(Fixture("xls_cond_fmt_thresholds_openpyxl.txt"));
    return std::string(bytes.begin(), bytes.end());
  }());
  std::erase_if(expected, [](const std::string& l) { return l.empty(); });
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(PeerLines("cond_formats_dump", SavedAs(xls, TFileFormats::Xlsx)), expected);
}

TEST(XlsCondFmtThresholds, ExtraConditionsTravelThroughAnXlsCopy) {
  if (!HavePeers()) GTEST_SKIP() << "no python3-olefile or python3-openpyxl";
  DAziZada xlsx;
  xlsx.Open(U16(Fixture("cond_fmt_extra_conditions.xlsx")));
  const std::vector<uint8_t> copy = SavedAs(xlsx, TFileFormats::Xls);
  // Each of the three rules' records holds its condition as its active
  // formula: $A1>2, B1<>7 and MOD(C1,2)=0 as BIFF8 tokens.
  const std::vector<std::string> records = PeerLines("olefile_cond_fmt_rules", copy);
  ASSERT_EQ(records.size(), 3u);
  EXPECT_NE(records[0].find(" 4c000000801e02000d "), std::string::npos) << records[0];
  EXPECT_NE(records[1].find(" 4c000000c01e07000e "), std::string::npos) << records[1];
  EXPECT_NE(records[2].find(" 4c000000c01e02004127001e00000b "), std::string::npos) << records[2];

  // Read back and saved as xlsx, openpyxl finds the rules as it found them
  // in the workbook it wrote.
  DAziZada back;
  OpenBytes(back, copy, TFileFormats::Xls);
  std::vector<std::string> rules = PeerLines("cond_formats_dump", SavedAs(back, TFileFormats::Xlsx));
  std::erase_if(rules, [](const std::string& l) { return !l.starts_with("cf="); });
  EXPECT_EQ(rules, PeerLines("cond_formats_dump", ReadBytes(Fixture("cond_fmt_extra_conditions.xlsx"))));
}

}  // namespace MARKVANE_UNITY_ID
}  // namespace
}  // namespace dedodiv
