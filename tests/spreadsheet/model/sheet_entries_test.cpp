// Sheet entries: valid and unique names, renames, inserts and deletes that
// keep the name index in step with the entries, tab ids, and the records.

#include <gtest/gtest.h>

#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/recordbase/base_record_test_support.h"
#include "spreadsheet/records/records_test_support.h"
#include "spreadsheet/recordbase/save_data.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using testing_support::SplitRecords;
using testing_support::TMemoryDataStream;
using testing_support::XlsErrorOf;

// Every entry's name maps to its own position, and nothing else is indexed.
void ExpectConsistent(const TWorkbookGlobals& g) {
  const TBoundSheetList& list = *g.BoundSheets;
  EXPECT_EQ(list.SheetNames().Count(), list.Count());
  for (int32_t i = 0; i < list.Count(); ++i) EXPECT_EQ(list.SheetNames().Item(g.GetSheetName(i)), i) << i;
}

TEST(SheetNames, MakeValidSheetName) {
  const struct {
    UString In, Out;
  } cases[] = {
      {u"a/b:c", u"a_b.c"},
      {u"x\\y?z[1]*", u"x_y_z_1__"},
      {u"'x'", u"_x_"},
      {u"", u" "},
      {u"'", u"_"},
      {UString(40, u'n'), UString(31, u'n')},
      // A cut at 31 would split the pair that starts at position 30.
      {UString(30, u'n') + u"\U0001F600z", UString(30, u'n')},
      {UString(29, u'n') + u"\U0001F600z", UString(29, u'n') + u"\U0001F600"},
  };
  for (const auto& c : cases) EXPECT_EQ(TSheetNameList::MakeValidSheetName(c.In), c.Out);
}

TEST(SheetEntries, InsertRenameAndDeleteKeepTheIndexInStep) {
  TWorkbookGlobals g(nullptr);
  TBoundSheetList& list = *g.BoundSheets;
  EXPECT_EQ(list.InsertSheet(0, 0, u"Sheet"), u"Sheet1");
  EXPECT_EQ(list.InsertSheet(1, 0, u"Sheet"), u"Sheet2");
  g.SetSheetName(1, u"Data");
  g.SetSheetName(0, u"sheet3");
  // Two names: the candidate Sheet3 is taken ignoring case, so Sheet4.
  EXPECT_EQ(list.InsertSheet(0, 0, u"Sheet"), u"Sheet4");
  EXPECT_EQ(list.SheetNames().Item(u"SHEET4"), 0);
  EXPECT_EQ(list.SheetNames().Item(u"sheet3"), 1);
  EXPECT_EQ(list.SheetNames().Item(u"data"), 2);
  ExpectConsistent(g);

  g.SetSheetName(1, u"SHEET3");  // only the case changes: accepted
  EXPECT_EQ(g.GetSheetName(1), u"SHEET3");
  try {
    g.SetSheetName(1, u"data");
    FAIL();
  } catch (const EDedoDivZizAduzuviException& e) {
    EXPECT_EQ(e.ErrorCode(), TXlsErr::ErrDuplicatedSheetName);
    EXPECT_NE(e.Message().find(u"data"), UString::npos);
  }
  EXPECT_EQ(g.GetSheetName(1), u"SHEET3");
  g.SetSheetName(2, u"a/b");
  EXPECT_EQ(g.GetSheetName(2), u"a_b");

  list.DeleteSheet(0);
  EXPECT_EQ(list.SheetNames().Item(u"Sheet4"), -1);
  EXPECT_EQ(list.SheetNames().GetSheet(u"a_b"), 1);
  ExpectConsistent(g);
  try {
    list.SheetNames().GetSheet(u"Sheet4");
    FAIL();
  } catch (const EDedoDivCoreException& e) {
    EXPECT_EQ(e.ErrorCode(), TZozErr::ErrInvalidSheet);
  }

  g.SetSheetVisible(1, TXlsSheetVisible::VeryHidden);
  EXPECT_EQ(g.GetSheetVisible(1), TXlsSheetVisible::VeryHidden);
  EXPECT_EQ(g.SheetOptionFlags(1) & 3, 2);
}

TEST(SheetEntries, LoadedDuplicateNamesAreRefused) {
  TWorkbookGlobals g(nullptr);
  g.AddBoundSheetFromFile(1, std::make_unique<TBoundSheetRecord>(0, 0, u"Answers"));
  EXPECT_EQ(XlsErrorOf([&] { g.AddBoundSheetFromFile(2, std::make_unique<TBoundSheetRecord>(0, 0, u"ANSWERS")); }),
            TXlsErr::ErrDuplicatedSheetName);
  EXPECT_EQ(g.Get_SheetCount(), 1);
  ExpectConsistent(g);
}

TEST(SheetEntries, TabIdsSurviveInsertsAndDeletesOrAreDropped) {
  TWorkbookGlobals g(nullptr);
  TBoundSheetList& list = *g.BoundSheets;
  for (uint32_t id : {1u, 5u, 7u})
    g.AddBoundSheetFromFile(id, std::make_unique<TBoundSheetRecord>(0, 0, u"S" + UString(1, char16_t(u'0' + id))));
  list.InsertSheet(3, 0, u"Sheet");
  EXPECT_EQ(list.GetTabId(3), 8u);
  list.DeleteSheet(0);
  EXPECT_EQ(list.GetTabId(0), 5u);  // not renumbered
  EXPECT_EQ(list.GetTabId(2), 8u);

  TMemoryDataStream s;
  list.SaveTabIds(s);
  EXPECT_EQ(int32_t(s.Bytes.size()), list.TabIdsTotalSize());
  EXPECT_EQ(s.Bytes, (TBytes{0x3D, 0x01, 6, 0, 5, 0, 7, 0, 8, 0}));

  // A TABID with a 0 leaves no ids: positions + 1 are answered, nothing is written.
  list.AddTabIdFromFile(TBytes{2, 0, 0, 0, 3, 0});
  EXPECT_EQ(list.GetTabId(1), 2u);
  EXPECT_EQ(list.TabIdsTotalSize(), 0);
  TMemoryDataStream none;
  list.SaveTabIds(none);
  EXPECT_TRUE(none.Bytes.empty());
}

TEST(SheetEntries, BoundSheetRecordsAndTheirSizes) {
  TWorkbookGlobals g(nullptr);
  TBoundSheetList& list = *g.BoundSheets;
  list.InsertSheet(0, 0, u"Sheet");
  list.InsertSheet(1, 0x0100, u"Sheet");
  g.SetSheetName(1, u"Macros");
  g.SheetSetOffset(1, 0x1234);

  TMemoryDataStream s;
  TSaveData saveData;
  list.SaveToStream(s, saveData);
  EXPECT_EQ(int64_t(s.Bytes.size()), list.TotalSize());
  const auto records = SplitRecords(s.Bytes);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1].second, (TBytes{0x34, 0x12, 0, 0, 0x00, 0x01, 6, 0, 'M', 'a', 'c', 'r', 'o', 's'}));

  TMemoryDataStream one;
  list.SaveRangeToStream(one, saveData, 0);
  EXPECT_EQ(int32_t(one.Bytes.size()), list.TotalRangeSize(0));
  EXPECT_EQ(XlsErrorOf([&] { list.TotalRangeSize(2); }), TXlsErr::ErrInvalidSheetNo);
}

} }  // namespace
}  // namespace dedodiv
