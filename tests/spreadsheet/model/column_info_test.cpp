// Column runs: setters and their defaults, range operations, and widths,
// formats and options written as COLINFO records and read back.

#include <gtest/gtest.h>

#include <tuple>

#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/model/column_info.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/recordbase/base_record_test_support.h"
#include "spreadsheet/records/records_test_support.h"
#include "spreadsheet/recordbase/save_data.h"
#include "spreadsheet/recordbase/sheet_info.h"
#include "spreadsheet/records/sheet_option_records.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using testing_support::SplitRecords;
using testing_support::TMemoryDataStream;
using testing_support::XlsErrorOf;

TBytes ColInfoBytes(int32_t first, int32_t last, int32_t width, int32_t xf, int32_t options) {
  TBytes d;
  for (int32_t v : {first, last, width, xf, options, 0}) {
    d.push_back(uint8_t(v));
    d.push_back(uint8_t(v >> 8));
  }
  return d;
}

void Load(TColInfoList& list, const TBytes& data) {
  std::unique_ptr<TContinueRecord> none;
  list.AddBiff8Record(TColInfoRecord(TColInfoRecord::RecordId, data, nullptr, none));
}

class ColumnInfo : public ::testing::Test {
 protected:
  TWorkbookGlobals Globals{nullptr};
  TColInfoList Cols{&Globals, false};
  const int32_t Max = TZozConsts::Max_Columns();
};

TEST_F(ColumnInfo, WidthsFormatsAndOptionsRoundTripThroughColInfo) {
  Cols.SetColWidth(1, 3, 4000);
  Cols.SetColFormat(2, 2, 17);
  Cols.SetColHidden(5, 5, true);
  Cols.SetColOutlineLevel(7, 8, 3);
  Cols.SetColFormat(200, Max + 1, 4);  // to the end of the sheet

  TMemoryDataStream s;
  TSaveData saveData;
  Cols.SaveToStream(s, saveData, TXlsCellRange::Null());
  EXPECT_EQ(int32_t(s.Bytes.size()), Cols.TotalSizeNoStdWidth(TXlsCellRange::Null()));

  TColInfoList back(&Globals, false);
  int32_t colInfos = 0;
  for (const auto& [id, data] : SplitRecords(s.Bytes)) {
    if (id == TDefColWidthRecord::RecordId) back.LoadDefColWidth(data);
    if (id != TColInfoRecord::RecordId) continue;
    ++colInfos;
    Load(back, data);
  }
  EXPECT_EQ(colInfos, Cols.Count());
  // The run to the end of the sheet is written as 200..256 and read back whole.
  for (int32_t col : {0, 1, 2, 3, 4, 5, 7, 8, 9, 200, 255, Max}) {
    EXPECT_EQ(back.GetColOptions(col), Cols.GetColOptions(col)) << col;
    const TColInfo* a = Cols.ColumnAtCol(col);
    const TColInfo* b = back.ColumnAtCol(col);
    ASSERT_EQ(a == nullptr, b == nullptr) << col;
    if (!a) continue;
    EXPECT_EQ(a->Width(), b->Width()) << col;
    // Written as the binary XF index; a load maps it back through its XF map.
    EXPECT_EQ(b->XF, saveData.GetBiff8FromCellXF(a->XF)) << col;
  }
  EXPECT_EQ(back.ColumnAtCol(Max)->LastCol, Max + 1);
}

TEST_F(ColumnInfo, LoadedRecordsFollowTheStandardWidthAndGCW) {
  Load(Cols, ColInfoBytes(0, 0, 3000, 0, 0));
  Cols.LoadStandardWidth({0x00, 0x09});
  Load(Cols, ColInfoBytes(2, 2, 3000, 0, 0));
  EXPECT_EQ(Cols.GetColOptions(0) & 2, 0);  // read before STANDARDWIDTH
  EXPECT_EQ(Cols.GetColOptions(2) & 2, 2);  // read after it: custom width

  // Bad runs are dropped.
  Load(Cols, ColInfoBytes(9, 8, 3000, 0, 0));
  EXPECT_FALSE(Cols.HasCol(9));
  Load(Cols, {0, 0, 0, 0});  // a short record reads as zeros past its end
  EXPECT_EQ(Cols.ColumnAtCol(0)->Width(), 0);

  TBytes gcw(34, 0);
  gcw[0] = 32;
  gcw[2] = 0x04;  // column 2 follows the standard width
  Cols.ApplyGCW(TBytes(33, 0xFF));  // ignored: wrong length
  EXPECT_EQ(Cols.GetColOptions(2) & 2, 2);
  Cols.ApplyGCW(gcw);
  EXPECT_EQ(Cols.GetColOptions(2) & 2, 0);
}

TEST_F(ColumnInfo, SettersCreateRunsOnlyWhenNeeded) {
  const int32_t def = Cols.Get_DefColWidth();
  EXPECT_EQ(def, 2340);
  Cols.SetColWidth(0, 0, def);
  EXPECT_FALSE(Cols.HasCol(0));
  Cols.SetColFormat(0, 3, -1);
  EXPECT_EQ(Cols.Count(), 0);

  Cols.SetColFormat(1, 1, 5);
  Cols.SetColWidth(1, 1, def);  // an existing run takes the width and the custom bit
  EXPECT_EQ(Cols.GetColOptions(1), 2);
  Cols.SetColFormat(1, 1, -3);
  EXPECT_EQ(Cols.GetXF(1), 0);

  // A hidden column stored with width 0 comes back with the default width.
  Cols.AddCol(std::make_unique<TColInfo>(4, 4, 0, 0, 1, true));
  Cols.SetColHidden(4, 4, false);
  EXPECT_EQ(Cols.ColumnAtCol(4)->Width(), def);
  EXPECT_EQ(Cols.GetColOptions(4) & 3, 0);

  // Equal neighbours merge.
  Cols.SetColWidth(10, 12, 3000);
  Cols.SetColWidth(13, 15, 3000);
  EXPECT_EQ(Cols.ColumnAtCol(10), Cols.ColumnAtCol(15));
}

TEST_F(ColumnInfo, CountsAndFormattedBounds) {
  Cols.SetColFormat(3, Max + 1, 6);
  EXPECT_EQ(Cols.ColCount(), 0);  // the only run reaches the end
  EXPECT_EQ(Cols.CalcLastXF(), 6);
  EXPECT_EQ(Cols.MaxFormattedCol(), 2);
  Cols.SetColFormat(0, 0, 9);
  EXPECT_EQ(Cols.ColCount(), 1);
  EXPECT_EQ(Cols.MinFormattedCol(), 0);

  const auto blocks = Cols.GetColumnBlocks(1, 10);
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0].FirstCol, 4);
  EXPECT_EQ(blocks[0].LastCol, Max + 1);
}

TEST_F(ColumnInfo, InsertingAndDeletingColumns) {
  TSheetInfo here(0, 0, 0, nullptr, nullptr, nullptr, nullptr, false);
  Cols.SetColWidth(2, Max + 1, 3000);
  Cols.ArrangeInsertCols(TXlsCellRange::Create(0, 1, 0, 2), 1, &here);
  EXPECT_EQ(Cols.ColumnAtPos(0)->FirstCol, 4);
  EXPECT_GT(Cols.ColumnAtPos(0)->LastCol, Max + 1);  // a run to the end is not cut
  Cols.ArrangeInsertCols(TXlsCellRange::Create(0, 0, 0, 0), -1, &here);
  EXPECT_EQ(Cols.ColumnAtPos(0)->FirstCol, 3);

  EXPECT_EQ(XlsErrorOf([&] { Cols.ArrangeInsertCols(TXlsCellRange::Create(0, Max, 0, Max), 1, &here); }),
            TXlsErr::ErrTooManyColumns);

  TColInfoList moved(&Globals, false);
  moved.SetColFormat(1, 1, 7);
  moved.SetColFormat(2, 2, 8);
  moved.ArrangeMoveCols(TXlsCellRange::Create(0, 1, 0, 2), 2, &here);  // right, over itself
  EXPECT_EQ(moved.GetXF(1), 0);
  EXPECT_EQ(moved.GetXF(2), 7);
  EXPECT_EQ(moved.GetXF(3), 8);
}

TEST_F(ColumnInfo, AutofitAndKeepTogether) {
  EXPECT_TRUE(Cols.ColNeedsAutofit(3));
  EXPECT_FALSE(Cols.IsColMarkedForAutofit(3));
  Cols.MarkColForAutofit(3, true, 1.5, 10, 0, 9000, true);
  EXPECT_FALSE(Cols.IsColMarkedForAutofit(3));
  EXPECT_TRUE(Cols.MarkedOrMerged(3));

  Cols.KeepColsTogether(0, 5, 2, false);
  Cols.KeepColsTogether(2, 3, 1, false);
  EXPECT_EQ(Cols.GetKeepColsTogether(2), 2);
  Cols.KeepColsTogether(2, 3, 0, true);
  EXPECT_EQ(Cols.GetKeepColsTogether(2), 0);
  EXPECT_TRUE(Cols.HasKeepColsTogether());

  TColInfoList copy(&Globals, false);
  Cols.SetColWidth(1, 1, 5000);
  copy.CopyFrom(Cols);
  EXPECT_EQ(copy.ColumnAtCol(1)->Width(), 5000);
  EXPECT_EQ(copy.GetKeepColsTogether(0), 2);
  EXPECT_EQ(XlsErrorOf([&] { copy.CopyFrom(copy); }), TXlsErr::ErrInternal);
}

TEST_F(ColumnInfo, StandardWidthChangesFollowingRuns) {
  TColInfoList std256(&Globals, true);
  std256.AddCol(std::make_unique<TColInfo>(0, 0, 2340, 0, 0, true));
  std256.Set_DefColWidth(3000);
  EXPECT_EQ(std256.Get_DefColWidth(), 3000);
  EXPECT_EQ(std256.ColumnAtCol(0)->Options() & 2, 2);  // before it was not 256-based: keeps its width
  std256.AddCol(std::make_unique<TColInfo>(1, 1, 3000, 0, 0, true));
  std256.Set_DefColWidth(3200);
  EXPECT_EQ(std256.ColumnAtCol(1)->Width(), 3200);
  TMemoryDataStream s;
  std256.SaveStandardWidth(s);
  EXPECT_EQ(s.Bytes, (TBytes{0x99, 0, 2, 0, 0x80, 0x0C}));
}

} }  // namespace
}  // namespace dedodiv

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

// (first, last, width, xf) of every run, 0-based.
std::vector<std::tuple<int32_t, int32_t, int32_t, int32_t>> RunsOf(const TColInfoList& cols) {
  std::vector<std::tuple<int32_t, int32_t, int32_t, int32_t>> runs;
  for (int32_t i = 0; i < cols.Count(); ++i) {
    const TColInfo* ci = cols.ColumnAtPos(i);
    runs.emplace_back(ci->FirstCol, ci->LastCol, ci->FWidth, ci->XF);
  }
  return runs;
}

TEST_F(ColumnInfo, ColumnBlocksCopiedFromAnotherSheet) {
  TColInfoList source(&Globals, false);
  source.SetColWidth(1, 2, 4000);  // B:C
  source.SetColFormat(4, 4, 7);    // E, default width
  Cols.SetColWidth(10, 16, 3000);  // K:Q, partly overwritten, partly emptied

  // B:F of the source onto L:P: the gap at D and the empty F empty their
  // destinations; formats go through the map.
  Cols.CopyColBlock(source, 1, 11, 5, [](int32_t xf) { return xf + 100; });
  using R = std::tuple<int32_t, int32_t, int32_t, int32_t>;
  const int32_t def = Cols.Get_DefColWidth();
  EXPECT_EQ(RunsOf(Cols), (std::vector<R>{{10, 10, 3000, 0}, {11, 12, 4000, 100}, {14, 14, def, 107},
                                          {16, 16, 3000, 0}}));
  EXPECT_NE(Cols.GetColOptions(11) & 2, 0) << "a width of its own is custom";
  EXPECT_EQ(Cols.GetColOptions(14) & 2, 0) << "the default width stays automatic";

  // A run to the end of the sheet copied to the right stops at the last column.
  TColInfoList wide(&Globals, false);
  wide.SetColFormat(Max - 1, Max + 1, 3);
  TColInfoList dest(&Globals, false);
  dest.CopyColBlock(wide, Max - 1, Max, 3, nullptr);
  ASSERT_EQ(dest.Count(), 1);
  EXPECT_EQ(dest.ColumnAtPos(0)->FirstCol, Max);
  EXPECT_EQ(dest.ColumnAtPos(0)->LastCol, Max + 1);
  EXPECT_EQ(testing_support::XlsErrorOf([&] { dest.CopyColBlock(wide, -1, 0, 1, nullptr); }), TXlsErr::ErrInvalidCol);
}

} }  // namespace
}  // namespace dedodiv
