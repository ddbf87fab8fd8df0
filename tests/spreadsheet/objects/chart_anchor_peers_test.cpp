// An embedded chart of an .xls sheet moves with its cells as every other
// drawing object does, as its placement flags say: columns and rows
// inserted before it or inside it, a column deleted before it, a block
// moved with it inside, and a copy of the block holding it.
// tests/fixtures/xls_chart_anchor/answers.xls (make_xls_chart_anchor.py)
// holds points in B2:B6, a column chart of them over E2:L16 that moves and
// sizes with its cells (flags 0) and a picture over L2:L4 that moves but
// keeps its size (flags 2); answers_libreoffice.xls is the same workbook
// with the flags LibreOffice wrote (the chart 3, the picture 0). The copies
// are read by an olefile record walk (the client anchors as the file holds
// them) and by LibreOffice (its anchors and the series' ranges).

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/excel_file_test_support.h"
#include "support/peer_script.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace api_test;

constexpr const char* kPython = "/usr/bin/python3";

bool Has(const char* program) {
  return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

// What tests/peers/xls_objects.py prints of the file, "anchor" and (with
// "lo") "lo-anchor" and "lo-series" lines, each line's words.
std::string PeerText(const std::filesystem::path& file, const std::string& extra) {
  const std::string cmd = std::string(kPython) + " " + MARKVANE_FIXTURES + "/../peers/xls_objects.py " +
                          file.string() + " " + extra + " 2>&1";
  std::string out;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(cmd.c_str(), "r"), pclose);
  if (!pipe) return out;
  char buf[65536];
  while (size_t n = fread(buf, 1, sizeof buf, pipe.get())) out.append(buf, n);
  return out;
}

std::vector<std::string> Peers(const std::filesystem::path& file, bool lo) {
  std::vector<std::string> lines;
  std::istringstream in(PeerText(file, lo ? "lo" : ""));
  for (std::string line; std::getline(in, line);)
    if (line.rfind("anchor ", 0) == 0 || line.rfind("lo-anchor ", 0) == 0 || line.rfind("lo-series ", 0) == 0)
      lines.push_back(line);
  return lines;
}

std::string Anchor(int32_t flags, int32_t col1, int32_t row1, int32_t col2, int32_t row2) {
  return "anchor 0 " + std::to_string(flags) + " " + std::to_string(col1) + " " + std::to_string(row1) + " " +
         std::to_string(col2) + " " + std::to_string(row2);
}
std::string LoAnchor(int32_t col1, int32_t row1, int32_t col2, int32_t row2) {
  return "lo-anchor 0 twoCellAnchor " + std::to_string(col1) + " " + std::to_string(row1) + " " +
         std::to_string(col2) + " " + std::to_string(row2);
}

struct TCase {
  const char* Name;
  std::function<void(DAziZada&)> Change;
  std::vector<std::string> Read;  // the peers' lines of the copy
  bool Lo;                        // LibreOffice reads the copy too
};

TEST(ChartAnchorPeers, AnEmbeddedChartMovesWithItsCellsAsThePictureBesideIt) {
  if (!::testing_support::PythonHasModule(kPython, "olefile")) GTEST_SKIP() << "python3-olefile not available";
  const bool lo = Has("soffice") && ::testing_support::PythonHasModule(kPython, "openpyxl");
  const std::string values = "lo-series chart1.xml Answers!$B$2:$B$6";
  const std::string names = "lo-series chart1.xml Answers!$A$2:$A$6";
  const std::vector<TCase> cases{
      // The workbench's answer column: a whole column before B; the series
      // of B moves with it.
      {"column before B",
       [](DAziZada& x) {
         x.InsertAndCopyRange(TXlsCellRange::Create(1, 2, 65536, 2), 1, 2, 1, TZozInsertMode::ShiftColRight,
                              TRangeCopyMode::None);
       },
       {Anchor(2, 12, 1, 12, 3), Anchor(0, 5, 1, 12, 15), LoAnchor(12, 1, 12, 3), LoAnchor(5, 1, 12, 15), names,
        "lo-series chart1.xml Answers!$C$2:$C$6"},
       true},
      {"two rows above row 1",
       [](DAziZada& x) {
         x.InsertAndCopyRange(TXlsCellRange::Create(1, 1, 1, 256), 1, 1, 2, TZozInsertMode::ShiftRowDown,
                              TRangeCopyMode::None);
       },
       {Anchor(2, 11, 3, 11, 5), Anchor(0, 4, 3, 11, 17), LoAnchor(11, 3, 11, 5), LoAnchor(4, 3, 11, 17),
        "lo-series chart1.xml Answers!$A$4:$A$8", "lo-series chart1.xml Answers!$B$4:$B$8"},
       true},
      {"column C deleted",
       [](DAziZada& x) { x.DeleteRange(TXlsCellRange::Create(1, 3, 65536, 3), TZozInsertMode::ShiftColRight); },
       {Anchor(2, 10, 1, 10, 3), Anchor(0, 3, 1, 10, 15)},
       false},
      // A column inside the chart: it widens, the picture right of it moves.
      {"column before H",
       [](DAziZada& x) {
         x.InsertAndCopyRange(TXlsCellRange::Create(1, 8, 65536, 8), 1, 8, 1, TZozInsertMode::ShiftColRight,
                              TRangeCopyMode::None);
       },
       {Anchor(2, 12, 1, 12, 3), Anchor(0, 4, 1, 12, 15)},
       false},
      {"block D1:M20 moved one column right",
       [](DAziZada& x) { x.MoveRange(TXlsCellRange::Create(1, 4, 20, 13), 1, 5, TZozInsertMode::NoneRight); },
       {Anchor(2, 12, 1, 12, 3), Anchor(0, 5, 1, 12, 15)},
       false},
      // A copy of the block with its objects goes in below it: the copies
      // come after the originals, 20 rows down.
      {"block A1:M20 copied below",
       [](DAziZada& x) {
         x.InsertAndCopyRange(TXlsCellRange::Create(1, 1, 20, 13), 21, 1, 1, TZozInsertMode::ShiftRangeDown,
                              TRangeCopyMode::All);
       },
       {Anchor(2, 11, 1, 11, 3), Anchor(0, 4, 1, 11, 15), Anchor(2, 11, 21, 11, 23), Anchor(0, 4, 21, 11, 35)},
       false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TTempFolder folder;
    const std::filesystem::path copy = folder.Path / "answers2.xls";
    DAziZada xls;
    xls.Open(U16(Fixture("xls_chart_anchor/answers.xls")));
    xls.Set_ActiveSheet(1);
    c.Change(xls);
    xls.Save(U16(copy.string()), TFileFormats::Xls);
    std::vector<std::string> want;
    for (const std::string& line : c.Read)
      if ((c.Lo && lo) || line.rfind("lo-", 0) != 0) want.push_back(line);
    EXPECT_EQ(Peers(copy, c.Lo && lo), want);
  }
}

// gnumeric's sheet objects of the file: "<element> <anchor mode> <left
// offset in points>" each.
std::vector<std::string> GnumericObjects(const std::string& peerText) {
  std::vector<std::string> out;
  std::istringstream in(peerText);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string kind, sheet, element, mode, left;
    if (words >> kind >> sheet >> element >> mode >> left && kind == "gn-object")
      out.push_back(element + " " + mode + " " + left);
  }
  return out;
}

// LibreOffice writes its embedded charts with flags 3 (neither move nor
// size with cells; gnumeric reads them as anchored absolutely) and its
// pictures with 0: in the workbench's copy the picture moves with the new
// column C, inserted as the workbench inserts its answer column, and the
// chart keeps its place on the sheet, as the file asks. The
// new column C has the sheet's default width, wider than the columns
// around it, so the chart's left edge now lies near the end of D (its
// offset in the file is 970/1024 there), its right edge still in L.
TEST(ChartAnchorPeers, AChartWrittenToStayKeepsItsPlace) {
  if (!::testing_support::PythonHasModule(kPython, "olefile")) GTEST_SKIP() << "python3-olefile not available";
  std::ifstream recorded(Fixture("xls_chart_anchor/answers_libreoffice.txt"));
  std::stringstream text;
  text << recorded.rdbuf();
  EXPECT_NE(text.str().find("\nanchor 0 3 4 1 11 15\n"), std::string::npos);
  const std::vector<std::string> gnumericWas = GnumericObjects(text.str());
  ASSERT_EQ(gnumericWas.size(), 2u);
  EXPECT_EQ(gnumericWas[1], "SheetObjectGraph GNM_SO_ANCHOR_ABSOLUTE 229");

  TTempFolder folder;
  const std::filesystem::path copy = folder.Path / "answers2.xls";
  DAziZada xls;
  xls.Open(U16(Fixture("xls_chart_anchor/answers_libreoffice.xls")));
  xls.Set_ActiveSheet(1);
  xls.InsertAndCopyRange(TXlsCellRange::Create(1, 3, 65536, 3), 1, 3, 1, TZozInsertMode::ShiftColRight,
                         TRangeCopyMode::None);
  xls.Save(U16(copy.string()), TFileFormats::Xls);
  EXPECT_EQ(Peers(copy, false), (std::vector<std::string>{Anchor(0, 12, 1, 12, 3), Anchor(3, 3, 1, 11, 15)}));
  if (!Has("ssconvert")) return;
  // gnumeric finds the chart where it was, to the point it rounds to.
  const std::vector<std::string> gnumericNow = GnumericObjects(PeerText(copy, "gnumeric"));
  ASSERT_EQ(gnumericNow.size(), 2u);
  const std::string absolute = "SheetObjectGraph GNM_SO_ANCHOR_ABSOLUTE ";
  ASSERT_EQ(gnumericNow[1].rfind(absolute, 0), 0u) << gnumericNow[1];
  EXPECT_NEAR(std::stod(gnumericNow[1].substr(absolute.size())), 229.0, 1.0);
}

} }  // namespace
}  // namespace dedodiv
