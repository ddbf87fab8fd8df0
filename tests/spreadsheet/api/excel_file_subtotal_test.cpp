// Subtotals through the workbook object: the rows inserted after each group
// with their formulas and bold labels, the grand total, the outline levels,
// the end at an empty grouping value, a null range from row 1, and the
// callbacks for labels and formats.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/excel_file_test_support.h"

namespace dedodiv {
namespace {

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

TEST(ExcelFileSubtotal, NullRangeStartsAtTheHeaderAndCallbacksApply) {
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
  // The header row is the first group of its own.
  EXPECT_EQ(Rows(xls, 4), (std::vector<std::string>{"Group|Amount|2", "<Group>Group|=SUBTOTAL(9, C1:C1)|0",
                                                    "A|1|2", "<A>A|=SUBTOTAL(9, C3:C3)|0"}));
  EXPECT_EQ(seen, (std::vector<std::string>{"1,1", "3,1"}));
  EXPECT_EQ(xls.GetCellVisibleFormatDef(2, 3).Format, u"0.00");
}

}  // namespace
}  // namespace dedodiv
