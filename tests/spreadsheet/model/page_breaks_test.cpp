// Manual page breaks: adding, shifting with inserted and deleted lines,
// the 1023-break cap, and the records written and read back.

#include "spreadsheet/model/page_breaks.h"

#include <gtest/gtest.h>

#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/records/records_test_support.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using testing_support::SplitRecords;
using testing_support::TMemoryDataStream;
using testing_support::XlsErrorOf;

std::vector<int32_t> Rows(const TPageBreakList& list) {
  std::vector<int32_t> out;
  for (int32_t i = 0; i < list.RealCount(); ++i) out.push_back(list.GetItem(i)->Get_Id());
  return out;
}

TEST(PageBreaks, AddingTwiceKeepsTheFirstBreak) {
  THPageBreakList list;
  list.AddBreak(10, true);
  list.AddBreak(10, false);
  list.AddBreak(4, false);
  ASSERT_EQ(Rows(list), (std::vector<int32_t>{4, 10}));
  EXPECT_TRUE(list.GetItem(1)->GoesAfter);
  EXPECT_EQ(list.GetItem(0)->Get_Max(), TZozConsts::Max_Columns());
  EXPECT_TRUE(list.HasPageBreak(4));
  list.DeleteBreak(4);
  EXPECT_FALSE(list.HasPageBreak(4));
}

TEST(PageBreaks, InsertAndDeleteRowsShiftBreaks) {
  struct Case {
    bool goesAfter;
    bool insert;
    std::vector<int32_t> expected;
  };
  // Breaks at 5, 10 and 20; rows inserted (3 at row 10) or deleted (rows 10..14).
  const Case cases[] = {
      {false, true, {5, 13, 23}},
      {true, true, {5, 10, 23}},
      {false, false, {5, 15}},
      {true, false, {5, 10, 15}},
  };
  for (const Case& c : cases) {
    THPageBreakList list;
    list.AddBreak(5, false);
    list.AddBreak(10, c.goesAfter);
    list.AddBreak(12, false);
    list.AddBreak(20, false);
    list.DeleteBreak(12);
    if (c.insert)
      list.InsertRows(10, 3);
    else
      list.DeleteRows(10, 5);
    EXPECT_EQ(Rows(list), c.expected) << "goesAfter " << c.goesAfter << " insert " << c.insert;
  }
}

TEST(PageBreaks, ShiftBeyondTheLastColumnRaises) {
  TVPageBreakList list;
  list.AddBreak(TZozConsts::Max_Columns() - 1, false);
  EXPECT_EQ(XlsErrorOf([&] { list.InsertCols(0, 2); }), TXlsErr::ErrTooManyColumns);
}

// A vertical break's column has 16 bits: one read past the sheet's last
// column (65535) is written back as read, and stays there when columns are
// inserted or deleted before it; one past the 16 bits cannot be written.
TEST(PageBreaks, VerticalBreaksPastTheSheetStayAsRead) {
  const TBytes read{2, 0, 3, 0, 0, 0, 255, 255, 255, 255, 0, 0, 255, 255};
  TVPageBreakList list;
  list.AddRecord(TxBaseRecord(0x001A, read));
  list.InsertCols(0, 2);
  list.DeleteCols(0, 1);
  ASSERT_EQ(Rows(list), (std::vector<int32_t>{4, 65535}));
  TMemoryDataStream stream;
  TSaveData saveData;
  list.SaveToStream(stream, saveData, TXlsCellRange::Null());
  auto recs = SplitRecords(stream.Bytes);
  ASSERT_EQ(recs.size(), 1u);
  EXPECT_EQ(recs[0].second, (TBytes{2, 0, 4, 0, 0, 0, 255, 255, 255, 255, 0, 0, 255, 255}));

  TVPageBreakList wide;
  wide.AddBreak(0x10000, false);
  TMemoryDataStream refused;
  EXPECT_EQ(XlsErrorOf([&] { wide.SaveToStream(refused, saveData, TXlsCellRange::Null()); }),
            TXlsErr::ErrTooManyColumns);
  EXPECT_TRUE(refused.Bytes.empty());
}

TEST(PageBreaks, WrittenAndReadBack) {
  THPageBreakList h;
  h.AddBreak(3, 0, TZozConsts::Max_Columns(), false);
  h.AddBreak(1, 2, 7, false);
  TVPageBreakList v;
  v.AddBreak(4, false);
  TMemoryDataStream stream;
  TSaveData saveData;
  const int32_t size = h.TotalSize(TXlsCellRange::Null()) + v.TotalSize(TXlsCellRange::Null());
  h.SaveToStream(stream, saveData, TXlsCellRange::Null());
  v.SaveToStream(stream, saveData, TXlsCellRange::Null());
  EXPECT_EQ(size, static_cast<int32_t>(stream.Bytes.size()));
  auto recs = SplitRecords(stream.Bytes);
  ASSERT_EQ(recs.size(), 2u);
  EXPECT_EQ(recs[0].first, 0x001B);
  // Sorted on save; the last column of the full-width break is clipped to 255.
  EXPECT_EQ(recs[0].second, (TBytes{2, 0, 1, 0, 2, 0, 7, 0, 3, 0, 0, 0, 255, 0}));
  EXPECT_EQ(recs[1].second, (TBytes{1, 0, 4, 0, 0, 0, 255, 255}));

  THPageBreakList h2;
  h2.AddRecord(TxBaseRecord(0x001B, recs[0].second));
  ASSERT_EQ(Rows(h2), (std::vector<int32_t>{1, 3}));
  EXPECT_EQ(h2.GetItem(1)->Get_Max(), TZozConsts::Max_Columns());
  TVPageBreakList v2;
  v2.AddRecord(TxBaseRecord(0x001A, recs[1].second));
  EXPECT_EQ(v2.GetItem(0)->Get_Max(), TZozConsts::Max_Rows());
}

TEST(PageBreaks, LoadedDuplicatesAndShortRecords) {
  THPageBreakList list;
  list.AddRecord(TxBaseRecord(0x001B, TBytes{2, 0, 7, 0, 1, 0, 5, 0, 7, 0, 0, 0, 9, 0}));
  ASSERT_EQ(list.RealCount(), 1);
  EXPECT_EQ(list.GetItem(0)->Get_Min(), 1);
  // A count that claims more entries than the data holds is refused.
  for (const TBytes& bad : {TBytes{}, TBytes{1}, TBytes{2, 0, 7, 0, 1, 0, 5, 0}}) {
    THPageBreakList l;
    EXPECT_EQ(XlsErrorOf([&] { l.AddRecord(TxBaseRecord(0x001B, bad)); }), TXlsErr::ErrExcelInvalid);
  }
}

TEST(PageBreaks, MoreThanTheCapSaveTheFirstOrRaise) {
  THPageBreakList list;
  for (int32_t r = 1500; r > 0; --r) list.AddBreak(r, false);
  EXPECT_TRUE(list.TooManyPageBreaks());
  EXPECT_EQ(list.TotalSize(TXlsCellRange::Null()), 6 * 1023 + 6);
  TMemoryDataStream stream;
  TSaveData saveData;
  list.SaveToStream(stream, saveData, TXlsCellRange::Null());
  EXPECT_EQ(stream.Bytes.size(), size_t(6 * 1023 + 6));
  saveData.ErrorActions.Include(TExcelFileErrorActions::ErrorOnTooManyPageBreaks);
  TMemoryDataStream stream2;
  EXPECT_EQ(XlsErrorOf([&] { list.SaveToStream(stream2, saveData, TXlsCellRange::Null()); }),
            TXlsErr::ErrTooManyPageBreaks);
  EXPECT_TRUE(stream2.Bytes.empty());
}

TEST(PageBreaks, RangeSaveAndLimits) {
  THPageBreakList list;
  list.AddBreak(2, false);
  list.AddBreak(5, false);
  list.AddBreak(9, false);
  int32_t first = -1, count = -1;
  list.CalcIncludedRangeRecords(TXlsCellRange::Create(3, 0, 9, 5), first, count);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(list.TotalSize(TXlsCellRange::Create(10, 0, 20, 5)), 0);
  // A vertical break ending between the two formats' last rows cannot be written.
  TVPageBreakList v;
  v.AddBreak(1, 0, 70000, false);
  TMemoryDataStream stream;
  TSaveData saveData;
  EXPECT_EQ(XlsErrorOf([&] { v.SaveToStream(stream, saveData, TXlsCellRange::Null()); }), TXlsErr::ErrTooManyRows);
  EXPECT_TRUE(stream.Bytes.empty());
  THPageBreakList copy;
  copy.CopyFrom(&list);
  EXPECT_EQ(Rows(copy), Rows(list));
  EXPECT_EQ(XlsErrorOf([&] { copy.CopyFrom(&copy); }), TXlsErr::ErrInternal);
}

} }  // namespace
}  // namespace dedodiv
