// What openpyxl and LibreOffice read from the workbook of services_book.h
// as the library writes it (recorded in
// tests/fixtures/workbook_services_peers.txt by
// make_workbook_services_peers.py): the merged ranges, the outline with
// its hidden and collapsed lines, the protections, the frozen panes and
// the selection, the link to another file; the subtotals recalculated by
// LibreOffice to the group sums; and LibreOffice's own replace-all of the
// same texts, which must give what Replace gave.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/api/services_book.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace api_test;

std::string Utf8(const std::u16string& s) { return std::string(s.begin(), s.end()); }

class WorkbookServicesPeers : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ifstream in(Fixture("workbook_services_peers.txt"));
    ASSERT_TRUE(in);
    for (std::string line; std::getline(in, line);) Lines.insert(line);
    services_test::BuildServicesBook(Xls, true);
  }
  bool Has(const std::string& line) const { return Lines.count(line) != 0; }
  std::vector<std::string> Starting(const std::string& prefix) const {
    std::vector<std::string> found;
    for (const std::string& l : Lines)
      if (l.rfind(prefix, 0) == 0) found.push_back(l.substr(prefix.size()));
    return found;
  }

  std::set<std::string> Lines;
  DAziZada Xls;
};

TEST_F(WorkbookServicesPeers, MergedRangesAsBuilt) {
  Xls.Set_ActiveSheet(1);
  std::vector<std::string> ours;
  for (int32_t i = 1; i <= Xls.Get_CellMergedListCount(); ++i) ours.push_back(Utf8(Xls.CellMergedList(i).CellRef()));
  std::sort(ours.begin(), ours.end());
  std::string joined;
  for (const std::string& r : ours) joined += (joined.empty() ? "" : " ") + r;
  EXPECT_EQ(joined, "A1:C3 B5:E7");
  EXPECT_TRUE(Has("openpyxl|merged|Merged|" + joined));
}

TEST_F(WorkbookServicesPeers, OutlineLevelsHiddenAndCollapsed) {
  Xls.Set_ActiveSheet(2);
  std::vector<std::string> hiddenRows;
  for (int32_t r = 1; r <= 12; ++r) {
    const std::string line = "openpyxl|row|" + std::to_string(r) + "|" + std::to_string(Xls.GetRowOutlineLevel(r)) +
                             "|" + (Xls.GetRowHidden(r) ? "1" : "0") + "|" +
                             ((Xls.GetRowOptions(r) & 0x10) ? "1" : "0");
    EXPECT_TRUE(Has(line)) << line;
    if (Xls.GetRowHidden(r)) hiddenRows.push_back(std::to_string(r));
  }
  EXPECT_EQ(hiddenRows, (std::vector<std::string>{"2", "3", "4", "8", "9", "10"}));
  EXPECT_EQ(Starting("libreoffice|hiddenrow|").size(), hiddenRows.size());
  for (const std::string& r : hiddenRows) EXPECT_TRUE(Has("libreoffice|hiddenrow|" + r)) << r;
  // Column D, the node of B:C, is not grouped and so keeps no flags.
  EXPECT_EQ(Starting("openpyxl|col|"), std::vector<std::string>{"B:C|1|1|0"});
}

TEST_F(WorkbookServicesPeers, ProtectionPanesAndSelection) {
  EXPECT_TRUE(Has("openpyxl|sheetprotection|Protected|1|1"));
  EXPECT_EQ(Starting("openpyxl|sheetprotection|").size(), 1u);
  EXPECT_TRUE(Has("openpyxl|workbookprotection|1|0"));
  EXPECT_TRUE(Has("openpyxl|freeze|B3"));
  EXPECT_TRUE(Has("openpyxl|selection|D5:E6 G8"));
}

TEST_F(WorkbookServicesPeers, LinkToAnotherFile) {
  EXPECT_TRUE(Has("openpyxl|link|other.xlsx|Sheet1"));
  EXPECT_TRUE(Has("openpyxl|formula|=[1]Sheet1!A1+1"));
}

TEST_F(WorkbookServicesPeers, SubtotalsRecalculatedByLibreOffice) {
  EXPECT_TRUE(Has("libreoffice|load|ok"));
  // Our rows, with LibreOffice's results where we wrote formulas: the sums
  // of the groups, and a grand total that leaves the subtotals out.
  Xls.Set_ActiveSheet(3);
  std::map<std::string, double> sums;
  double total = 0;
  for (const auto& row : services_test::SubtotalRows()) {
    sums[Utf8(row.Group) + " Total"] += row.Amount;
    total += row.Amount;
  }
  sums["Grand Total"] = total;
  size_t formulas = 0;
  for (int32_t r = 1; r <= Xls.RowCount(); ++r) {
    const std::string label = Utf8(Xls.GetCellValue(r, 1).ToSimpleString());
    std::string shown = Utf8(Xls.GetCellValue(r, 3).ToSimpleString());
    if (Xls.GetCellValue(r, 3).IsFormula()) {
      ++formulas;
      char buf[32];
      std::snprintf(buf, sizeof buf, "%g", sums.at(label));
      shown = buf;
    }
    EXPECT_TRUE(Has("libreoffice|subtotal|" + std::to_string(r) + "|" + label + "|" + shown)) << r;
  }
  EXPECT_EQ(formulas, 4u);
  EXPECT_EQ(Starting("libreoffice|subtotal|").size(), size_t(Xls.RowCount()));
  EXPECT_EQ(FormulaText(Xls, 3, 10, 3), u"=SUBTOTAL(9, C9:C9)");
  EXPECT_EQ(FormulaText(Xls, 3, 11, 3), u"=SUBTOTAL(9, C2:C10)");
}

TEST_F(WorkbookServicesPeers, ReplaceGivesWhatLibreOfficeGives) {
  Xls.Set_ActiveSheet(6);
  const std::vector<std::string> libreOffice = Starting("libreoffice|replace|");
  ASSERT_EQ(libreOffice.size(), services_test::ReplaceTexts().size());
  for (int32_t r = 1; r <= int32_t(libreOffice.size()); ++r) {
    const std::string ours = std::to_string(r) + "|" + Utf8(Xls.GetCellValue(r, 1).ToSimpleString());
    EXPECT_TRUE(Has("libreoffice|replace|" + ours)) << ours;
    EXPECT_TRUE(Has("openpyxl|text|" + ours)) << ours;
  }
}

} }  // namespace
}  // namespace dedodiv
