// Merged cells through the workbook object: corners in any order, merging
// that absorbs what it meets, exact and area unmerging, the list by
// position and the iteration, and the checks with their messages.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/excel_file_test_support.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace api_test;

std::vector<std::u16string> MergedRefs(DAziZada& xls) {
  std::vector<std::u16string> refs;
  TCellMergedState state;
  for (TXlsCellRange r = xls.CellMergedNext(state); r.HasValue; r = xls.CellMergedNext(state))
    refs.push_back(r.CellRef());
  return refs;
}

TEST(ExcelFileMerged, MergeUnmergeAndAreaUnmerge) {
  struct TStep {
    const char* What;
    std::function<void(DAziZada&)> Do;
    std::vector<std::u16string> After;
  };
  const std::vector<TStep> steps = {
      {"corners in any order", [](DAziZada& x) { x.MergeCells(3, 3, 1, 1); }, {u"A1:C3"}},
      {"exact unmerge of a range inside", [](DAziZada& x) { x.UnMergeCells(1, 1, 2, 2); }, {u"A1:C3"}},
      {"fully inside keeps a range reaching out", [](DAziZada& x) { x.UnMergeAllCellsInRange(1, 1, 2, 2, true); },
       {u"A1:C3"}},
      {"meeting it removes it", [](DAziZada& x) { x.UnMergeAllCellsInRange(1, 1, 2, 2, false); }, {}},
      {"a chain of absorbed ranges",
       [](DAziZada& x) {
         x.MergeCells(1, 1, 2, 2);
         x.MergeCells(3, 1, 6, 1);
         x.MergeCells(9, 9, 10, 10);
         x.MergeCells(2, 2, 4, 4);  // meets A1:B2; grown to A1:D4 it meets A3:A6
       },
       {u"I9:J10", u"A1:D6"}},
      {"exact unmerge with corners swapped", [](DAziZada& x) { x.UnMergeCells(6, 4, 1, 1); }, {u"I9:J10"}},
  };
  DAziZada xls;
  xls.NewFile(1);
  xls.SetCellValue(1, 1, 5.0, -1);
  for (const TStep& s : steps) {
    SCOPED_TRACE(s.What);
    s.Do(xls);
    EXPECT_EQ(MergedRefs(xls), s.After);
    EXPECT_EQ(xls.Get_CellMergedListCount(), int32_t(s.After.size()));
  }
  EXPECT_EQ(xls.GetCellValue(1, 1).AsNumber(), 5.0);  // cells are never touched
}

TEST(ExcelFileMerged, BoundsListAndIteration) {
  DAziZada xls;
  xls.NewFile(1);
  xls.MergeCells(1, 1, 2, 2);
  xls.MergeCells(4, 2, 4, 3);
  EXPECT_EQ(xls.CellMergedBounds(2, 2).CellRef(), u"A1:B2");
  EXPECT_EQ(xls.CellMergedBounds(5, 5).CellRef(), u"E5");
  EXPECT_EQ(xls.CellMergedList(2).CellRef(), u"B4:C4");
  TCellMergedState state;
  EXPECT_EQ(xls.CellMergedNext(state).CellRef(), u"A1:B2");
  EXPECT_EQ(xls.CellMergedNext(state).CellRef(), u"B4:C4");
  EXPECT_FALSE(xls.CellMergedNext(state).HasValue);
  EXPECT_EQ(state.Position, 2);  // the end does not move it further
  EXPECT_FALSE(xls.CellMergedNext(state).HasValue);
  EXPECT_EQ(state.Position, 2);
}

TEST(ExcelFileMerged, ChecksRaiseBeforeAnythingChanges) {
  DAziZada closed;
  EXPECT_EQ(MessageOf([&] { closed.MergeCells(1, 1, 2, 2); }), "There is no open file.");
  DAziZada xls;
  xls.NewFile(1);
  xls.MergeCells(1, 1, 2, 2);
  const struct {
    std::function<void()> Call;
    std::string Message;
  } cases[] = {
      {[&] { xls.MergeCells(0, 0, 2, 2); }, "Invalid row index: \"0\""},
      {[&] { xls.MergeCells(1, 0, 2, 2); }, "Invalid column index: \"0\""},
      {[&] { xls.UnMergeCells(1, 1, 1048577, 1); }, "Invalid row index: \"1048577\""},
      {[&] { xls.UnMergeAllCellsInRange(1, 1, 1, 16385, false); }, "Invalid column index: \"16385\""},
      {[&] { xls.CellMergedBounds(1, 0); }, "Invalid column index: \"0\""},
      {[&] { xls.CellMergedList(0); }, "Invalid value for parameter \"CellMergedIndex\": 0 is not on the range 1 - 1"},
      {[&] { xls.CellMergedList(2); }, "Invalid value for parameter \"CellMergedIndex\": 2 is not on the range 1 - 1"},
  };
  for (const auto& c : cases) EXPECT_EQ(MessageOf(c.Call), c.Message);
  EXPECT_EQ(MergedRefs(xls), std::vector<std::u16string>{u"A1:B2"});
}

} }  // namespace
}  // namespace dedodiv
