// Subtotals through the workbook object: the rows inserted after each group
// with their formulas and bold labels, the grand total, the outline levels,
// the end at an empty grouping value, a first row of column labels kept out
// of the groups (as LibreOffice's subtotals keep it,
// tests/fixtures/make_text_search_peers.py), and the callbacks for labels
// and formats.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/excel_file_test_support.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace api_test;

// Header in row 1, then (group, amount) rows from row 2.
void Data(DAziZada& xls, const std::vector<std::pair<const char16_t*, double>>& rows) {
  xls.NewFile(1);
  xls.SetCellValue(1, 1, u"Group", -1);
  xls.SetCellValue(1, 3, u"Amount", -1);
  int32_t r = 2;
  for (const auto& [group, amount] : rows) {
    if (group) xls.SetCellValue(r, 1, group, -1);
    xls.SetCellValue(r, 3, amount, -1);
    ++r;
  }
}

// Column A's text or column C's formula, one line per row, with the level
// (formulas read back as the workbook prints them).
std::vector<std::string> Rows(DAziZada& xls, int32_t n) {
  std::vector<std::string> out;
  for (int32_t r = 1; r <= n; ++r) {
    std::u16string line = xls.GetCellValue(r, 1).ToSimpleString() + u"|";
    line += xls.GetCellValue(r, 3).IsFormula() ? FormulaText(xls, 1, r, 3) : xls.GetCellValue(r, 3).ToSimpleString();
    out.push_back(std::string(line.begin(), line.end()) + "|" + std::to_string(xls.GetRowOutlineLevel(r)));
  }
  return out;
}

const int32_t kColC[] = {3};

TEST(ExcelFileSubtotal, GroupsGrandTotalAndLevels) {
  DAziZada xls;
  Data(xls, {{u"A", 1}, {u"A", 2}, {u"B", 3}, {u"B", 4}});
  xls.Subtotal(TXlsCellRange::Create(2, 1, 5, 3), 1, 9, kColC, nullptr, u"Grand Total");
  EXPECT_EQ(Rows(xls, 9), (std::vector<std::string>{
                              "Group|Amount|0",
                              "A|1|2",
                              "A|2|2",
                              "A Total|=SUBTOTAL(9, C2:C3)|1",
                              "B|3|2",
                              "B|4|2",
                              "B Total|=SUBTOTAL(9, C5:C6)|1",
                              "Grand Total|=SUBTOTAL(9, C2:C7)|0",
                              "||0",
                          }));
  for (int32_t r : {4, 7, 8}) EXPECT_TRUE(xls.GetCellVisibleFormatDef(r, 1).Font.FStyle.Contains(TZozFontStyles::Bold)) << r;
  EXPECT_FALSE(xls.GetCellVisibleFormatDef(4, 3).Font.FStyle.Contains(TZozFontStyles::Bold));
}

TEST(ExcelFileSubtotal, EmptyValueEndsAndSuffixes) {
  DAziZada xls;
  Data(xls, {{u"A", 1}, {nullptr, 2}, {u"C", 3}});
  xls.Subtotal(TXlsCellRange::Create(2, 1, 4, 3), 1, 109, kColC);
  EXPECT_EQ(Rows(xls, 6), (std::vector<std::string>{
                              "Group|Amount|0",
                              "A|1|2",
                              "A Total|=SUBTOTAL(109, C2:C2)|0",
                              "|2|0",
                              "C|3|0",
                              "||0",
                          }));
  EXPECT_EQ(DAziZada::SubtotalDefaultEnglishString(101), u"Average");
  EXPECT_EQ(DAziZada::SubtotalDefaultEnglishString(3), u"Count");
  EXPECT_EQ(DAziZada::SubtotalDefaultEnglishString(12), u"Total");
}

TEST(ExcelFileSubtotal, NullRangeLeavesTheHeaderOutAndCallbacksApply) {
  DAziZada xls;
  Data(xls, {{u"A", 1}});
  std::vector<std::string> seen;
  xls.Subtotal(
      TXlsCellRange::Null(), 1, 9, kColC,
      [&](int32_t row, int32_t col, const TCellValue& v, const UString& text) {
        seen.push_back(std::to_string(row) + "," + std::to_string(col));
        return u"<" + text + u">" + v.ToSimpleString();
      },
      UString(), nullptr, nullptr,
      [](const TZozFormat& f, const TCellValue&) {
        TZozFormat changed = f;
        changed.Format = u"0.00";
        return changed;
      });
  EXPECT_EQ(Rows(xls, 4), (std::vector<std::string>{"Group|Amount|0", "A|1|2", "<A>A|=SUBTOTAL(9, C2:C2)|0", "||0"}));
  EXPECT_EQ(seen, (std::vector<std::string>{"2,1"}));
  EXPECT_EQ(xls.GetCellVisibleFormatDef(3, 3).Format, u"0.00");
}

TEST(ExcelFileSubtotal, AHeaderRowStaysOutOfTheGroupsAsInLibreOffice) {
  // row -> (A, C formula or value) after LibreOffice's subtotals over A1:C5.
  std::map<int32_t, std::pair<std::string, std::string>> libreoffice;
  {
    std::ifstream in(Fixture("text_search_peers.txt"));
    std::string line;
    while (std::getline(in, line)) {
      if (!line.starts_with("subtotal|")) continue;
      std::vector<std::string> f;
      for (size_t start = 0, bar; start != std::string::npos; start = bar == std::string::npos ? bar : bar + 1) {
        bar = line.find('|', start);
        f.push_back(line.substr(start, bar == std::string::npos ? bar : bar - start));
      }
      libreoffice[std::stoi(f[1])] = {f[2], f[3]};
    }
  }
  ASSERT_EQ(libreoffice.size(), 9u);
  // The rows before the subtotals: those without a formula, in order.
  DAziZada xls;
  xls.NewFile(1);
  int32_t row = 0;
  for (const auto& [r, cells] : libreoffice) {
    const auto& [a, c] = cells;
    if (c.starts_with("=")) continue;
    xls.SetCellValue(++row, 1, U16(a), -1);
    if (row == 1) xls.SetCellValue(row, 3, U16(c), -1);
    else xls.SetCellValue(row, 3, std::stod(c), -1);
  }
  ASSERT_EQ(row, 5);
  xls.Subtotal(TXlsCellRange::Create(1, 1, 5, 3), 1, 9, kColC, nullptr, u"Grand Total");
  xls.Recalc(true);
  EXPECT_EQ(xls.RowCount(), 9);
  for (const auto& [r, cells] : libreoffice) {
    SCOPED_TRACE(r);
    const auto& [a, c] = cells;
    const std::u16string label = xls.GetCellValue(r, 1).ToSimpleString();
    if (!c.starts_with("=")) {
      EXPECT_EQ(label, U16(a));
      EXPECT_EQ(xls.GetCellValue(r, 3).ToSimpleString(), U16(c));
      continue;
    }
    // The label: the group's value and the function's name in other words.
    EXPECT_EQ(label.substr(0, label.find(u' ')), U16(a.substr(0, a.find(' '))));
    std::string range = c.substr(c.find(';') + 1);
    std::erase(range, '$');
    range.pop_back();
    const std::u16string formula = FormulaText(xls, 1, r, 3);
    if (r < 9) {
      EXPECT_EQ(formula, u"=SUBTOTAL(9, " + U16(range) + u")");
    } else {
      // The grand total starts below the header too; it also spans the
      // last subtotal row, which SUBTOTAL leaves out.
      EXPECT_EQ(formula.substr(0, 15), u"=SUBTOTAL(9, " + U16(range.substr(0, 2)));
      EXPECT_EQ(FormulaNumber(xls, 1, r, 3), 137.5);
    }
  }
  EXPECT_EQ(xls.GetRowOutlineLevel(1), 0);
}

} }  // namespace
}  // namespace dedodiv
