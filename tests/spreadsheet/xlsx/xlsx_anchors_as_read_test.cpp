// Anchors of objects read from an xlsx drawing go back with the markers the
// file wrote (EMU offsets the model's anchor units round) while the object
// stays where it was read; a moved object's markers are measured again.

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/package/zip_test_support.h"
#include "spreadsheet/values/cell_range.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

// The from/to markers of a part in order, prefixes and blanks taken out:
// "col,colOff,row,rowOff" each.
std::vector<std::string> Markers(const std::string& xml) {
  std::vector<std::string> found;
  static const std::regex marker(
      "<(?:xdr:)?(from|to)>\\s*<xdr:col>(\\d+)</xdr:col>\\s*<xdr:colOff>(-?\\d+)</xdr:colOff>\\s*"
      "<xdr:row>(\\d+)</xdr:row>\\s*<xdr:rowOff>(-?\\d+)</xdr:rowOff>");
  for (std::sregex_iterator it(xml.begin(), xml.end(), marker), end; it != end; ++it)
    found.push_back((*it)[1].str() + " " + (*it)[2].str() + "," + (*it)[3].str() + "," + (*it)[4].str() + "," +
                    (*it)[5].str());
  return found;
}

// Two embedded objects whose drawing shapes and sheet entries place them
// with offsets of 384810 and 156210 EMU (40.4 and 16.4 pixels): both the
// drawing part and the sheet's object entries keep them on an unchanged
// copy. A column inserted before the objects moves them one column right,
// offsets measured from the model's anchor.
TEST(XlsxAnchorsAsRead, EmbeddedObjectsKeepTheirMarkers) {
  const std::string file =
      (std::filesystem::path(MARKVANE_FIXTURES) / ".." / "corpus" / "poi" / "bug64512_embed.xlsx").string();
  const std::map<std::string, std::string> source = ziptest::CheckPackage(api_test::ReadBytes(file));
  const std::vector<std::string> parts = {"xl/drawings/drawing1.xml", "xl/worksheets/sheet1.xml"};
  const std::vector<std::string> expected = {"from 1,0,1,0", "to 4,384810,3,156210", "from 1,0,5,0",
                                             "to 4,384810,7,156210"};
  for (const std::string& part : parts) EXPECT_EQ(Markers(source.at(part)), expected) << part;

  api_test::TTempFolder folder;
  DAziZada xls;
  xls.Open(api_test::U16(file));
  xls.Save(folder.File("copy.xlsx"));
  const std::map<std::string, std::string> copy = ziptest::CheckPackage(api_test::ReadBytes(folder.Path / "copy.xlsx"));
  for (const std::string& part : parts) EXPECT_EQ(Markers(copy.at(part)), expected) << part;

  xls.InsertAndCopyRange(TXlsCellRange::Create(1, 1, 1, 1), 1, 1, 1,
                         TZozInsertMode::ShiftColRight, TRangeCopyMode::None);
  xls.Save(folder.File("moved.xlsx"));
  const std::map<std::string, std::string> moved =
      ziptest::CheckPackage(api_test::ReadBytes(folder.Path / "moved.xlsx"));
  for (const std::string& part : parts) {
    SCOPED_TRACE(part);
    const std::vector<std::string> markers = Markers(moved.at(part));
    ASSERT_EQ(markers.size(), 4u);
    EXPECT_EQ(markers[0], "from 2,0,1,0");
    EXPECT_EQ(markers[1].rfind("to 5,", 0), 0u) << markers[1];
    EXPECT_EQ(markers[2], "from 2,0,5,0");
    EXPECT_EQ(markers[3].rfind("to 5,", 0), 0u) << markers[3];
  }
}

} }  // namespace
}  // namespace dedodiv
