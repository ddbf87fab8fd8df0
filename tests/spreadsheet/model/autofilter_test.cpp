// A sheet's autofilter: drop-downs per header span (merged headers share
// one), the range kept in the hidden filter-range name and read back from
// it, buttons rebuilt over the moved range after a column insertion, and the
// sort and filter records written (and sized) in their order, copied with
// the sheet and kept unchanged.

#include "spreadsheet/model/autofilter.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>

#include "model_test_support.h"
#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/model/range_shift.h"
#include "spreadsheet/recordbase/sheet_info.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using testing_support::SplitRecords;
using testing_support::TCellsOnlySheet;
using testing_support::TMemoryDataStream;

TXlsCellRange R(int32_t top, int32_t left, int32_t bottom, int32_t right) {
  return TXlsCellRange::Create(top, left, bottom, right);
}

// The names and drawing of a workbook as far as the autofilter uses them.
// Names follow inserted rows and columns as the name list moves areas.
class TWorkbookDouble : public IAutoFilterWorkbook {
 public:
  std::map<std::pair<int32_t, UString>, TXlsNamedRange> Names;
  std::map<int32_t, std::vector<std::pair<int32_t, std::pair<int32_t, int32_t>>>> DropDowns;  // row, cols
  int32_t AddNameCalls = 0;

  void AddName(const TXlsNamedRange& range) override {
    ++AddNameCalls;
    Names[{range.NameSheetIndex, range.Name}] = range;
  }
  bool GetNameArea(int32_t sheet, const UString& name, int32_t& areaSheet, int32_t& row1, int32_t& col1,
                   int32_t& row2, int32_t& col2) override {
    auto it = Names.find({sheet, name});
    if (it == Names.end()) return false;
    const TXlsNamedRange& n = it->second;
    areaSheet = n.SheetIndex;
    row1 = n.Top, col1 = n.Left, row2 = n.Bottom, col2 = n.Right;
    return true;
  }
  void RemoveAutoFilterDropDowns(int32_t sheet) override { DropDowns[sheet].clear(); }
  void AddAutoFilterDropDown(int32_t sheet, int32_t row, int32_t col1, int32_t col2) override {
    DropDowns[sheet].push_back({row, {col1, col2}});
  }
  void ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount) {
    for (auto& [key, n] : Names) ShiftRectForInsert(n.Top, n.Bottom, n.Left, n.Right, range, rowCount, colCount);
  }
  std::vector<std::pair<int32_t, std::pair<int32_t, int32_t>>> Buttons(int32_t sheet) { return DropDowns[sheet]; }
};

template <class T>
std::unique_ptr<T> Typed(uint16_t id, TBytes data) {
  std::unique_ptr<TContinueRecord> none;
  return std::make_unique<T>(id, std::move(data), none);
}

class AutoFilterSheet : public ::testing::Test {
 protected:
  TWorkbookGlobals Globals{nullptr};
  TCellsOnlySheet Sheet{&Globals};
  TWorkbookDouble Book;
  const int32_t SheetIndex = 2;
};

TEST_F(AutoFilterSheet, NewSheetHasNoAutoFilterAndWritesNothing) {
  EXPECT_FALSE(Sheet.HasAutoFilter());
  EXPECT_TRUE(Sheet.GetAutoFilterRange(Book, SheetIndex).IsNull());
  TMemoryDataStream out;
  TSaveData saveData;
  Sheet.SortAndFilter->SaveToStream(out, saveData, false);
  EXPECT_TRUE(out.Bytes.empty());
  EXPECT_EQ(Sheet.SortAndFilter->TotalSize(false), 0);
}

TEST_F(AutoFilterSheet, MergedHeadersShareOneDropDownAndTheRangeGoesToTheName) {
  struct Case {
    const char* what;
    TXlsCellRange merged;  // null: none
    int32_t col1, col2;
    int32_t info;
    std::vector<std::pair<int32_t, int32_t>> buttons;
  };
  const Case cases[] = {
      {"plain header", TXlsCellRange::Null(), 1, 3, 3, {{1, 1}, {2, 2}, {3, 3}}},
      {"merged C1:D1 inside", R(0, 2, 0, 3), 2, 5, 4, {{2, 3}, {4, 4}, {5, 5}}},
      {"merged cell starts left of col1", R(0, 1, 0, 2), 2, 4, 3, {{3, 3}, {4, 4}}},
      {"merged over all columns", R(0, 0, 1, 4), 0, 4, 5, {{0, 4}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TCellsOnlySheet sheet{&Globals};
    TWorkbookDouble book;
    if (!c.merged.IsNull()) sheet.MergeCells(c.merged.Top, c.merged.Left, c.merged.Bottom, c.merged.Right, false);
    sheet.SetAutoFilter(book, SheetIndex, 0, c.col1, 9, c.col2);
    EXPECT_TRUE(sheet.HasAutoFilter());
    EXPECT_EQ(sheet.SortAndFilter->AutoFilter->AutoFilterInfo, c.info);
    std::vector<std::pair<int32_t, int32_t>> got;
    for (auto& [row, cols] : book.Buttons(SheetIndex)) {
      EXPECT_EQ(row, 0);
      got.push_back(cols);
    }
    EXPECT_EQ(got, c.buttons);
    const TXlsCellRange range = sheet.GetAutoFilterRange(book, SheetIndex);
    EXPECT_EQ(range, R(0, c.col1, 9, c.col2));
  }
  // The name is the built-in one, hidden, local to the sheet.
  Sheet.SetAutoFilter(Book, SheetIndex, 0, 1, 4, 2);
  ASSERT_EQ(Book.Names.size(), 1u);
  const TXlsNamedRange& name = Book.Names.begin()->second;
  EXPECT_EQ(name.Name, UString(1, char16_t(13)));
  EXPECT_EQ(name.OptionFlags, 0x21);
  EXPECT_EQ(name.SheetIndex, SheetIndex);
  EXPECT_EQ(name.NameSheetIndex, SheetIndex);
  // Setting again replaces the name and the buttons rather than adding.
  Sheet.SetAutoFilter(Book, SheetIndex, 1, 0, 5, 0);
  EXPECT_EQ(Book.Names.size(), 1u);
  EXPECT_EQ(Book.Buttons(SheetIndex).size(), 1u);
  EXPECT_EQ(Sheet.GetAutoFilterRange(Book, SheetIndex), R(1, 0, 5, 0));
}

TEST_F(AutoFilterSheet, NoColumnsOrABadCellLeavesNoAutoFilter) {
  Sheet.SetAutoFilter(Book, SheetIndex, 0, 1, 9, 3);
  Sheet.SetAutoFilter(Book, SheetIndex, 0, 5, 9, 2);  // col1 > col2
  EXPECT_FALSE(Sheet.HasAutoFilter());
  EXPECT_TRUE(Book.Buttons(SheetIndex).empty());
  EXPECT_THROW(Sheet.SetAutoFilter(Book, SheetIndex, -1, 0, 3, 2), EDedoDivZizAduzuviException);
  EXPECT_THROW(Sheet.SetAutoFilter(Book, SheetIndex, 0, 0, 3, TZozConsts::Max_Columns() + 1),
               EDedoDivZizAduzuviException);
}

TEST_F(AutoFilterSheet, RemovingDropsCriteriaAndButtonsAndTheNameNoLongerCounts) {
  Sheet.SetAutoFilter(Book, SheetIndex, 0, 1, 9, 3);
  auto& af = *Sheet.SortAndFilter->AutoFilter;
  af.Filters.Add(Typed<TAutoFilterRecord>(Xlr::AUTOFILTER, {1, 0, 0, 0}));
  af.AddSort12(Typed<TSortDataRecord>(XlrCalcOption::SORTDATA, TBytes(16, 0)), false);
  TFutureStorage::Add(af.FutureStorage, TFutureStorageRecord(u"<filterColumn colId=\"0\"/>"));
  Sheet.SortAndFilter->FilterMode = true;
  EXPECT_TRUE(Sheet.HasAutoFilter(Book, SheetIndex, 5, 2));

  Sheet.RemoveAutoFilter(Book, SheetIndex);
  EXPECT_FALSE(Sheet.HasAutoFilter());
  EXPECT_EQ(af.Filters.Count(), 0);
  EXPECT_EQ(af.Sort12.Count(), 0);
  EXPECT_EQ(af.FutureStorage, nullptr);
  EXPECT_FALSE(Sheet.SortAndFilter->FilterMode);
  EXPECT_TRUE(Book.Buttons(SheetIndex).empty());
  EXPECT_EQ(Book.Names.size(), 1u);
  for (auto [row, col] : {std::pair{0, 1}, {5, 2}, {9, 3}}) EXPECT_FALSE(Sheet.HasAutoFilter(Book, SheetIndex, row, col));
}

TEST_F(AutoFilterSheet, SettingTheRangeKeepsTheCriteria) {
  auto& af = *Sheet.SortAndFilter->AutoFilter;
  af.Filters.Add(Typed<TAutoFilterRecord>(Xlr::AUTOFILTER, {1, 0, 0, 0}));
  Sheet.SetAutoFilter(Book, SheetIndex, 0, 1, 9, 3);
  EXPECT_EQ(af.Filters.Count(), 1);
}

TEST_F(AutoFilterSheet, RangeAndButtonsFollowAnInsertedColumn) {
  Sheet.SetAutoFilter(Book, SheetIndex, 2, 1, 20, 3);  // B3:D21
  Sheet.SortAndFilter->AutoFilter->Filters.Add(Typed<TAutoFilterRecord>(Xlr::AUTOFILTER, {2, 0, 0, 0}));
  // One column inserted at C, inside the filter, as the workbook does it:
  // the sheet's parts, then the names, then the buttons.
  const TXlsCellRange source = R(0, 2, TZozConsts::Max_Rows(), 2);
  Sheet.InsertAndCopyRange(source, 0, 2, 0, 1, TRangeCopyMode::None, TZozInsertMode::ShiftColRight, nullptr);
  Book.ArrangeInsertRange(source, 0, 1);
  Sheet.AddNewAutoFilters(Book, SheetIndex, source.Top, source.Bottom, 2, 2, true);

  EXPECT_EQ(Sheet.GetAutoFilterRange(Book, SheetIndex), R(2, 1, 20, 4));
  EXPECT_EQ(Sheet.SortAndFilter->AutoFilter->AutoFilterInfo, 4);
  const std::vector<std::pair<int32_t, std::pair<int32_t, int32_t>>> moved = {
      {2, {1, 1}}, {2, {2, 2}}, {2, {3, 3}}, {2, {4, 4}}};
  EXPECT_EQ(Book.Buttons(SheetIndex), moved);
  EXPECT_EQ(Sheet.SortAndFilter->AutoFilter->Filters.Count(), 1);

  // A column inserted left of the filter moves the range; the buttons are
  // shapes that move with their cells, so they are not rebuilt.
  const TXlsCellRange left = R(0, 0, TZozConsts::Max_Rows(), 0);
  Book.ArrangeInsertRange(left, 0, 1);
  Sheet.AddNewAutoFilters(Book, SheetIndex, left.Top, left.Bottom, 0, 0, true);
  EXPECT_EQ(Sheet.GetAutoFilterRange(Book, SheetIndex), R(2, 2, 20, 5));
  EXPECT_EQ(Book.Buttons(SheetIndex), moved);

  // Rows inserted above move the range but leave the buttons to the drawing.
  const TXlsCellRange rows = R(0, 0, 0, TZozConsts::Max_Columns());
  Book.ArrangeInsertRange(rows, 1, 0);
  Sheet.AddNewAutoFilters(Book, SheetIndex, 0, 0, 0, TZozConsts::Max_Columns(), false);
  EXPECT_EQ(Sheet.GetAutoFilterRange(Book, SheetIndex), R(3, 2, 21, 5));
  EXPECT_EQ(Book.Buttons(SheetIndex), moved);

  // A name that no longer resolves ends the autofilter.
  Book.Names.clear();
  Sheet.AddNewAutoFilters(Book, SheetIndex, 0, 30, 0, 10, true);
  EXPECT_FALSE(Sheet.HasAutoFilter());
}

// Every sort and filter record, each with distinct bytes.
void FillAll(TSortAndFilter& sf) {
  sf.Sort = Typed<TSortRecord>(0x0090, {1, 2, 3, 4, 5});
  sf.SortData = Typed<TSortDataRecord>(XlrCalcOption::SORTDATA, TBytes(14, 0xA0));
  sf.FilterMode = true;
  sf.DropDownObjIds = Typed<TDropDownObjIdsRecord>(0x0874, {7, 7});
  sf.AutoFilter->AutoFilterInfo = 3;
  sf.AutoFilter->Filters.Add(Typed<TAutoFilterRecord>(Xlr::AUTOFILTER, {0, 0, 9, 9}));
  TBytes af12(48, 0);
  for (int i = 40; i < 44; ++i) af12[size_t(i)] = 0xFF;
  sf.AutoFilter->Filters.Add(Typed<TAutoFilter12Record>(XlrCalcOption::AutoFilter12, af12));
  sf.AutoFilter->AddSort12(Typed<TSortDataRecord>(XlrCalcOption::SORTDATA, TBytes(14, 0xB0)), false);
}

std::vector<std::pair<uint16_t, TBytes>> Written(TSortAndFilter& sf, bool isMacro) {
  TMemoryDataStream out;
  TSaveData saveData;
  sf.SaveToStream(out, saveData, isMacro);
  EXPECT_EQ(int64_t(out.Bytes.size()), sf.TotalSize(isMacro));
  return SplitRecords(out.Bytes);
}

TEST(SortAndFilter, WritesEveryRecordInOrderAsLoadedAndSizesThem) {
  TSortAndFilter sf;
  FillAll(sf);
  const std::vector<std::pair<uint16_t, TBytes>> expected = {
      {0x0090, {1, 2, 3, 4, 5}},
      {0x0895, TBytes(14, 0xA0)},
      {0x009B, {}},
      {0x0874, {7, 7}},
      {0x009D, {3, 0}},
      {0x009E, {0, 0, 9, 9}},
      {0x087E, static_cast<TxBaseRecord*>(sf.AutoFilter->Filters.Item(1))->Data},
      {0x0895, TBytes(14, 0xB0)},
  };
  EXPECT_EQ(Written(sf, false), expected);
  // A macro sheet leaves out FILTERMODE only.
  auto macro = expected;
  macro.erase(macro.begin() + 2);
  EXPECT_EQ(Written(sf, true), macro);
  // No column count: no AUTOFILTERINFO, the criteria still go out.
  sf.AutoFilter->AutoFilterInfo = 0;
  auto noInfo = expected;
  noInfo.erase(noInfo.begin() + 4);
  EXPECT_EQ(Written(sf, false), noInfo);
}

TEST(SortAndFilter, OnlyTheFirstAutoFilterSortOutsideViewsIsKept) {
  TAutoFilter af;
  EXPECT_FALSE(af.AddSort12(Typed<TSortDataRecord>(XlrCalcOption::SORTDATA, TBytes(14, 1)), true));
  EXPECT_TRUE(af.AddSort12(Typed<TSortDataRecord>(XlrCalcOption::SORTDATA, TBytes(14, 2)), false));
  EXPECT_FALSE(af.AddSort12(Typed<TSortDataRecord>(XlrCalcOption::SORTDATA, TBytes(14, 3)), false));
  ASSERT_EQ(af.Sort12.Count(), 1);
  EXPECT_EQ(static_cast<TxBaseRecord*>(af.Sort12.Item(0))->Data, TBytes(14, 2));
}

TEST(SortAndFilter, LoadedSortDataGoesByItsKind) {
  // The kind sits in bits 3 to 5 of the word at offset 12.
  auto sortData = [](int32_t kind, uint8_t tag) {
    TBytes data(16, tag);
    data[12] = uint8_t(kind << 3);
    data[13] = 0;
    return Typed<TSortDataRecord>(XlrCalcOption::SORTDATA, data);
  };
  TSortAndFilter sf;
  for (int32_t kind : {1, 3, 4, 7}) {
    auto r = sortData(kind, 1);
    EXPECT_FALSE(sf.LoadSortData(r, false)) << kind;
    EXPECT_TRUE(r) << "left with the caller";
  }
  auto sheet1 = sortData(0, 1), sheet2 = sortData(0, 2);
  EXPECT_TRUE(sf.LoadSortData(sheet1, false));
  EXPECT_TRUE(sf.LoadSortData(sheet2, true));
  ASSERT_TRUE(sf.SortData);
  EXPECT_EQ(sf.SortData->Data[0], 2) << "a later sheet sort replaces the first";
  auto inView = sortData(2, 3), first = sortData(2, 4), second = sortData(2, 5);
  EXPECT_TRUE(sf.LoadSortData(inView, true));
  EXPECT_TRUE(sf.LoadSortData(first, false));
  EXPECT_TRUE(sf.LoadSortData(second, false));
  ASSERT_EQ(sf.AutoFilter->Sort12.Count(), 1);
  EXPECT_EQ(static_cast<TxBaseRecord*>(sf.AutoFilter->Sort12.Item(0))->Data[0], 4);
}

TEST(SortAndFilter, CopiesAreWholeAndIndependentAndGoWithTheSheet) {
  TWorkbookGlobals globals{nullptr};
  TCellsOnlySheet sheet{&globals};
  FillAll(*sheet.SortAndFilter);
  TFutureStorage::Add(sheet.SortAndFilter->AutoFilter->FutureStorage, TFutureStorageRecord(u"<x/>"));
  const auto before = Written(*sheet.SortAndFilter, false);

  TSheetInfo info{0, 0, 0, &globals, &globals, nullptr, nullptr, false};
  info.SourceSheet = &sheet;
  std::unique_ptr<TSheet> copy = sheet.DoCopyTo(info);
  EXPECT_EQ(Written(*copy->SortAndFilter, false), before);
  ASSERT_NE(copy->SortAndFilter->AutoFilter->FutureStorage, nullptr);
  EXPECT_EQ(copy->SortAndFilter->AutoFilter->FutureStorage->Records[0].Xml, u"<x/>");

  TWorkbookDouble book;
  copy->RemoveAutoFilter(book, 0);
  copy->SortAndFilter->Sort.reset();
  EXPECT_EQ(Written(*sheet.SortAndFilter, false), before);
}

} }  // namespace
}  // namespace dedodiv
