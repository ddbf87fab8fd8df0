// Timelines of an xlsx workbook (tests/fixtures/timelines/timeline.xlsx, made
// by hand from the schema with tests/fixtures/make_timelines.py): the sheet's
// timeline parts, the workbook's timeline caches and the pivot cache only
// timelines use come back whole through a save and a second one, as a
// script following the relationships reads them
// (tests/peers/xlsx_timeline_parts.py); openpyxl opens the copy and xmllint
// reads all of its parts.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/core/streams.h"
#include "support/peer_script.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

constexpr const char* Python = "/usr/bin/python3";

std::vector<uint8_t> SavedXlsx(DAziZada& xls) {
  TMemoryStream out;
  xls.Save(out, TFileFormats::Xlsx);
  return out.Data();
}

std::string Peer(const char* script, const std::vector<uint8_t>& file) {
  std::string text;
  EXPECT_TRUE(::testing_support::RunPeerScript(Python, script, file, text));
  return text;
}

TEST(XlsxTimelines, TimelinesAndTheirCachesComeBackWhole) {
  const std::string path = api_test::Fixture("timelines/timeline.xlsx");
  const std::vector<uint8_t> original = api_test::ReadBytes(path);
  ASSERT_FALSE(original.empty());
  DAziZada xls;
  xls.Open(api_test::U16(path));
  const std::vector<uint8_t> copy = SavedXlsx(xls);
  const std::string names(copy.begin(), copy.end());
  for (const char* part : {"xl/timelines/timeline1.xml", "xl/timelineCaches/timelineCache1.xml"})
    EXPECT_NE(names.find(part), std::string::npos) << part;
  DAziZada again;
  again.Open(*TMemoryStream_Create(copy), TFileFormats::Xlsx);
  const std::vector<uint8_t> second = SavedXlsx(again);

  if (!::testing_support::PythonHasModule(Python, "openpyxl")) GTEST_SKIP() << "python3 with openpyxl not available";
  const std::string read = Peer("xlsx_timeline_parts", original);
  for (const char* line : {"sheet Summary timeline application/vnd.ms-excel.timeline+xml",
                           "cache application/vnd.ms-excel.timelineCache+xml", "pivotcaches 1", "timeslicer Day"})
    EXPECT_NE(read.find(line), std::string::npos) << line << "\n" << read;
  EXPECT_EQ(Peer("xlsx_timeline_parts", copy), read);
  EXPECT_EQ(Peer("xlsx_timeline_parts", second), read);
  const std::string checked = Peer("openpyxl_xmllint_parts", copy);
  EXPECT_NE(checked.find("sheets=2"), std::string::npos) << checked;
  EXPECT_NE(checked.find("xmllint xl/timelines/timeline1.xml 0"), std::string::npos) << checked;
  EXPECT_EQ(checked.find(".xml 1"), std::string::npos) << checked;
}

} }  // namespace
}  // namespace dedodiv
