// Row and column outlines through the workbook object: which lines are
// nodes in both summary directions, collapsing and expanding single nodes
// (nested ones keep their state), collapsing the whole outline to a level,
// and the checks.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/excel_file_test_support.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace api_test;

// "h" for a hidden row, "." for a shown one, rows 1..n.
std::string Hidden(DAziZada& xls, int32_t n) {
  std::string s;
  for (int32_t r = 1; r <= n; ++r) s += xls.GetRowHidden(r) ? 'h' : '.';
  return s;
}

std::string HiddenCols(DAziZada& xls, int32_t n) {
  std::string s;
  for (int32_t c = 1; c <= n; ++c) s += xls.GetColHidden(c) ? 'h' : '.';
  return s;
}

// Rows 1..8 with values; levels given per row.
void Levels(DAziZada& xls, std::initializer_list<int32_t> levels) {
  int32_t row = 1;
  for (int32_t level : levels) {
    xls.SetCellValue(row, 1, double(row), -1);
    xls.SetRowOutlineLevel(row, level);
    ++row;
  }
}

TEST(ExcelFileOutline, NodesInBothDirections) {
  DAziZada xls;
  xls.NewFile(1);
  Levels(xls, {1, 1, 1, 1, 0, 0});
  // Summary rows below the detail (the default): row 5 closes the group.
  ASSERT_TRUE(xls.Get_OutlineSummaryRowsBelowDetail());
  std::string nodes;
  for (int32_t r = 1; r <= 6; ++r) nodes += xls.IsOutlineNodeRow(r) ? 'n' : '.';
  EXPECT_EQ(nodes, "....n.");
  // Summary rows above: a row before a deeper one is the node, never row 1.
  xls.Set_OutlineSummaryRowsBelowDetail(false);
  nodes.clear();
  for (int32_t r = 1; r <= 6; ++r) nodes += xls.IsOutlineNodeRow(r) ? 'n' : '.';
  EXPECT_EQ(nodes, "......");
  xls.CollapseOutlineNodeRow(1, true);
  EXPECT_EQ(Hidden(xls, 6), "......");
}

TEST(ExcelFileOutline, CollapseAndExpandOneNode) {
  DAziZada xls;
  xls.NewFile(1);
  Levels(xls, {0, 1, 1, 1, 0});
  xls.CollapseOutlineNodeRow(5, true);
  EXPECT_EQ(Hidden(xls, 5), ".hhh.");
  EXPECT_TRUE(xls.IsOutlineNodeCollapsedRow(5));
  EXPECT_EQ(xls.GetRowOutlineLevel(5), 0);
  xls.CollapseOutlineNodeRow(5, false);
  EXPECT_EQ(Hidden(xls, 5), ".....");
  EXPECT_FALSE(xls.IsOutlineNodeCollapsedRow(5));
  EXPECT_EQ(xls.GetRowOptions(5) & 0x10, 0);
  // Not a node: nothing happens.
  xls.CollapseOutlineNodeRow(3, true);
  EXPECT_EQ(Hidden(xls, 5), ".....");
}

TEST(ExcelFileOutline, NestedNodesKeepTheirState) {
  DAziZada xls;
  xls.NewFile(1);
  // Rows 2-3 form an inner group closed by row 4; rows 2-4 and 5 an outer
  // group closed by row 6.
  Levels(xls, {0, 2, 2, 1, 1, 0});
  xls.CollapseOutlineNodeRow(4, true);
  EXPECT_EQ(Hidden(xls, 6), ".hh...");
  EXPECT_TRUE(xls.IsOutlineNodeCollapsedRow(4));
  xls.CollapseOutlineNodeRow(6, true);
  EXPECT_EQ(Hidden(xls, 6), ".hhhh.");
  // Expanding the outer node shows the inner node, not its detail.
  xls.CollapseOutlineNodeRow(6, false);
  EXPECT_EQ(Hidden(xls, 6), ".hh...");
  xls.CollapseOutlineNodeRow(4, false);
  EXPECT_EQ(Hidden(xls, 6), "......");
}

TEST(ExcelFileOutline, CollapseToALevel) {
  DAziZada xls;
  xls.NewFile(1);
  Levels(xls, {0, 2, 2, 1, 1, 0, 7, 7, 0});
  struct TCase {
    int32_t Level;
    std::string Hidden;
  } cases[] = {{1, ".hhhh.hh."}, {2, ".hh...hh."}, {8, "........."}, {0, ".hhhh.hh."}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Level);
    xls.CollapseOutlineRows(c.Level, TCollapseChildrenMode::Collapsed, 1, 100);
    EXPECT_EQ(Hidden(xls, 9), c.Hidden);
  }
  // The nodes one level above the one shown are marked collapsed.
  xls.CollapseOutlineRows(2, TCollapseChildrenMode::DontModify, 1, 9);
  EXPECT_NE(xls.GetRowOptions(4) & 0x10, 0);
  EXPECT_TRUE(xls.IsOutlineNodeCollapsedRow(4));
  EXPECT_FALSE(xls.IsOutlineNodeCollapsedRow(6));
}

TEST(ExcelFileOutline, ColumnsAndChecks) {
  DAziZada xls;
  xls.NewFile(1);
  xls.SetColOutlineLevel(2, 3, 1);
  xls.CollapseOutlineNodeCol(4, true);
  EXPECT_EQ(HiddenCols(xls, 4), ".hh.");
  EXPECT_TRUE(xls.IsOutlineNodeCollapsedCol(4));
  xls.CollapseOutlineCols(8, TCollapseChildrenMode::DontModify, 1, 4);
  EXPECT_EQ(HiddenCols(xls, 4), "....");
  xls.SetRowOutlineLevel(5, 3, 1);  // first after last: nothing
  EXPECT_EQ(xls.GetRowOutlineLevel(4), 0);
  const struct {
    std::function<void()> Call;
    std::string Message;
  } cases[] = {
      {[&] { xls.SetRowOutlineLevel(1, 8); },
       "Invalid value for parameter \"OutlineLevel\": 8 is not on the range 0 - 7"},
      {[&] { xls.IsOutlineNodeRow(0); }, "Invalid row index: \"0\""},
      {[&] { xls.CollapseOutlineCols(1, TCollapseChildrenMode::DontModify, 1, 16385); },
       "Invalid column index: \"16385\""},
  };
  for (const auto& c : cases) EXPECT_EQ(MessageOf(c.Call), c.Message);
  DAziZada closed;
  EXPECT_EQ(MessageOf([&] { closed.IsOutlineNodeRow(1); }), "There is no open file.");
}

} }  // namespace
}  // namespace dedodiv
