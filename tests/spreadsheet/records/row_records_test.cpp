#include "spreadsheet/records/row_records.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "spreadsheet/core/trace.h"
#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/records/formula_cache.h"
#include "spreadsheet/records/records_test_support.h"
#include "spreadsheet/recordbase/save_data.h"
#include "spreadsheet/recordbase/sheet_info.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using testing_support::RecordBytes;
using testing_support::SplitRecords;
using testing_support::TPositionStream;
using testing_support::XlsErrorOf;

// A formula record as the formula subsystem will have them: counted, so a
// test sees it freed.
class TFakeFormula : public TCellRecord {
 public:
  explicit TFakeFormula(int32_t* alive) : FAlive(alive) { ++*FAlive; }
  ~TFakeFormula() override { --*FAlive; }
  bool IsFormula() const override { return true; }
  std::unique_ptr<TBaseRecord> DoCopyTo(TSheetInfo*) const override { return std::make_unique<TFakeFormula>(FAlive); }
  int32_t Get_GetId() const override { return 0x0006; }
  uint8_t GetPxlId() const override { return 6; }
  double GetNumericValue(TCellValueType& kind, TZozFormulaErrorValue& error) const override {
    kind = TCellValueType::Formula;
    error = NoZozError();
    return 0;
  }
  void SaveToStream(IDataStream& s, TSaveData&, int32_t) override { s.Write32(0xF0F0F0F0); }
  int32_t TotalSizeNoHeaders() const override { return 10; }

 private:
  int32_t* FAlive;
};

class TFakeCache : public TFormulaCache {
 public:
  std::vector<TCellRecord*> Items;
  void Add(TCellRecord* f) override { Items.push_back(f); }
  void Remove(TCellRecord* f) override { Items.erase(std::find(Items.begin(), Items.end(), f)); }
};

void FillColumns(TBaseRowColRecordList& row, std::initializer_list<int32_t> cols) {
  for (int32_t c : cols) row.Add(TCell::CreateRK(c, 0, 2 + 4 * c));
}

TEST(RowList, FindStartsFromTheColumnAsPosition) {
  TCellRecordList dense;
  for (int32_t c = 0; c < 10; ++c) dense.Add(TCell::CreateRK(c, 0, 2));
  int32_t pos = -1;
  EXPECT_TRUE(dense.Find(7, pos));
  EXPECT_EQ(pos, 7);
  EXPECT_FALSE(dense.Find(12, pos));
  EXPECT_EQ(pos, 10);

  TCellRecordList sparse;
  FillColumns(sparse, {9, 2, 5});
  struct Case {
    int32_t col;
    bool found;
    int32_t pos;
  } cases[] = {{5, true, 1}, {4, false, 1}, {0, false, 0}, {9, true, 2}, {100, false, 3}, {3, false, 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(sparse.Find(c.col, pos), c.found) << c.col;
    EXPECT_EQ(pos, c.pos) << c.col;
  }
  TCellRecordList empty;
  EXPECT_FALSE(empty.Find(3, pos));
  EXPECT_EQ(pos, 0);
}

TEST(RowList, ReplacingAFormulaFreesItAndLeavesTheCache) {
  int32_t alive = 0;
  TFakeCache cache;
  {
    TCellRecordList row(&cache);
    row.Add(TCell::Create(3, 0, new TFakeFormula(&alive)));
    EXPECT_EQ(cache.Items.size(), 1u);
    row.Add(TCell::CreateRK(3, 0, 6));
    EXPECT_EQ(alive, 0);
    EXPECT_TRUE(cache.Items.empty());
    row.Add(TCell::Create(4, 0, new TFakeFormula(&alive)));
    TCellRecordList copy(&cache);
    copy.CopyFrom(&row, nullptr);
    EXPECT_EQ(alive, 2);
    EXPECT_EQ(cache.Items.size(), 2u);
    EXPECT_EQ(XlsErrorOf([&] { copy.CopyFrom(&copy, nullptr); }), TXlsErr::ErrInternal);
    copy.Clear();
    EXPECT_EQ(alive, 1);
    row.RemoveAt(1);
    EXPECT_EQ(alive, 0);
    EXPECT_TRUE(cache.Items.empty());
    row.Add(TCell::Create(5, 0, new TFakeFormula(&alive)));
  }
  EXPECT_EQ(alive, 0);  // the list frees its records
}

TEST(RowList, InsertingColumnsShiftsOnlyWhenEveryCellFits) {
  TSheetInfo info(0, 0, 0, nullptr, nullptr, nullptr, nullptr, false);
  auto cols = [](const TBaseRowColRecordList& row) {
    std::vector<int32_t> out;
    for (int32_t i = 0; i < row.Count(); ++i) out.push_back(row.Item(i).Get_Col());
    return out;
  };
  TCellRecordList row;
  FillColumns(row, {0, 1, 2, 3, 7});
  row.ArrangeInsertRangeCols(4, TXlsCellRange::Create(0, 3, 10, 3), 1, &info);
  EXPECT_EQ(cols(row), std::vector<int32_t>({0, 1, 2, 4, 8}));
  row.ArrangeInsertRangeCols(4, TXlsCellRange::Create(0, 2, 10, 4), 2, &info);
  EXPECT_EQ(cols(row), std::vector<int32_t>({0, 1, 8, 10, 14}));
  row.ArrangeInsertRangeCols(40, TXlsCellRange::Create(0, 0, 10, 0), 1, &info);  // another row
  TSheetInfo elsewhere(1, 0, 0, nullptr, nullptr, nullptr, nullptr, false);
  row.ArrangeInsertRangeCols(4, TXlsCellRange::Create(0, 0, 10, 0), 1, &elsewhere);  // another sheet
  EXPECT_EQ(cols(row), std::vector<int32_t>({0, 1, 8, 10, 14}));
  EXPECT_EQ(row.Item(4).GetValue(nullptr), TCellValue(7.0));  // the values move with their cells

  const int32_t last = TZozConsts::Max_Columns();
  TCellRecordList edge;
  FillColumns(edge, {1, 5, last});
  try {
    edge.ArrangeInsertRangeCols(0, TXlsCellRange::Create(0, 1, 10, 1), 1, &info);
    ADD_FAILURE();
  } catch (const EDedoDivZizAduzuviException& e) {
    EXPECT_EQ(e.ErrorCode(), TXlsErr::ErrTooManyColumns);
    EXPECT_NE(e.Message().find(u"(" + std::u16string(u"16385") + u")"), UString::npos);
    EXPECT_NE(e.Message().find(u"16384"), UString::npos);
  }
  EXPECT_EQ(cols(edge), std::vector<int32_t>({1, 5, last}));  // nothing moved
}

// Rows built in blocks: the cells stand behind the row object until they
// outgrow that room, each row keeps its block alive, and a row wider than a
// block takes goes to the heap.
TEST(RowBlocks, RowsKeepTheirCellsAndTheirBlocks) {
  int32_t alive = 0;
  TFakeCache cache;
  auto cols = [](const TBaseRowColRecordList& row) {
    std::vector<int32_t> out;
    for (int32_t i = 0; i < row.Count(); ++i) out.push_back(row.Item(i).Get_Col());
    return out;
  };
  std::unique_ptr<TCellAndRowRecordList> survivor;
  {
    TRowBlocks blocks;
    std::vector<std::unique_ptr<TCellAndRowRecordList>> rows;
    // Enough rows of 3 cells for several blocks.
    const int32_t count = int32_t(3 * TRowBlocks::BlockSize / (sizeof(TCellAndRowRecordList) + 3 * sizeof(TCell)));
    for (int32_t r = 0; r < count; ++r) {
      rows.push_back(TCellAndRowRecordList::Create(&cache, 3, &blocks));
      FillColumns(*rows.back(), {4, 0, 2});
    }
    EXPECT_EQ(cols(*rows[0]), std::vector<int32_t>({0, 2, 4}));
    EXPECT_EQ(cols(*rows[size_t(count) - 1]), std::vector<int32_t>({0, 2, 4}));
    // Neighbours in a block do not overlap: growing one row past its room
    // moves its cells and leaves the next row's as they were.
    TCellAndRowRecordList& grown = *rows[7];
    grown.Add(TCell::Create(1, 0, new TFakeFormula(&alive)));
    FillColumns(grown, {3, 9, 8});
    grown.RowRecord = TRowRecord(300, false);
    EXPECT_EQ(cols(grown), std::vector<int32_t>({0, 1, 2, 3, 4, 8, 9}));
    EXPECT_EQ(grown.Item(6).GetValue(nullptr), TCellValue(9.0));
    EXPECT_EQ(cols(*rows[8]), std::vector<int32_t>({0, 2, 4}));
    EXPECT_EQ(rows[8]->Item(2).GetValue(nullptr), TCellValue(4.0));
    grown.RemoveAt(0);
    grown.TrimToSize();
    EXPECT_EQ(cols(grown), std::vector<int32_t>({1, 2, 3, 4, 8, 9}));
    EXPECT_EQ(cache.Items.size(), 1u);
    // A row wider than a block takes, and a row without blocks.
    const int32_t wide = int32_t(TRowBlocks::LargestPiece / sizeof(TCell));
    auto wideRow = TCellAndRowRecordList::Create(&cache, wide, &blocks);
    for (int32_t c = 0; c < wide; ++c) wideRow->Add(TCell::CreateRK(c, 0, 2));
    EXPECT_EQ(wideRow->Count(), wide);
    auto heapRow = TCellAndRowRecordList::Create(&cache, 2, nullptr);
    FillColumns(*heapRow, {1, 0});
    EXPECT_EQ(cols(*heapRow), std::vector<int32_t>({0, 1}));
    // Rows go in any order; one outlives the blocks that built it.
    survivor = std::move(rows[7]);
    for (size_t i = 0; i < rows.size(); i += 2) rows[i].reset();
  }
  EXPECT_EQ(alive, 1);
  EXPECT_EQ(cols(*survivor), std::vector<int32_t>({1, 2, 3, 4, 8, 9}));
  EXPECT_EQ(survivor->RowRecord->Get_Height(), 300);
  survivor.reset();
  EXPECT_EQ(alive, 0);
}

TEST(RowBlocks, CellArraysLentOrOwned) {
  std::vector<TCell> room(4);
  TRowCells lent;
  lent.Lend(room.data(), room.size());
  for (int32_t c : {5, 1, 3}) lent.insert(lent.size(), TCell::CreateRK(c, 0, 2));
  lent.insert(0, TCell::CreateRK(0, 0, 2));
  EXPECT_TRUE(lent.IsLent());
  EXPECT_EQ(lent.data(), room.data());
  lent.FitTo(0);  // lent room is never given back
  EXPECT_EQ(lent.capacity(), 4u);
  lent.push_back(TCell::CreateRK(9, 0, 2));  // the fifth cell moves them all
  EXPECT_FALSE(lent.IsLent());
  std::vector<int32_t> got;
  for (const TCell& c : lent) got.push_back(c.Get_Col());
  EXPECT_EQ(got, std::vector<int32_t>({0, 5, 1, 3, 9}));
  lent.erase(1);
  lent.FitTo(0);
  EXPECT_EQ(lent.capacity(), 4u);  // never below the cells held
  lent.clear();
  lent.FitTo(0);
  EXPECT_EQ(lent.capacity(), 0u);
  EXPECT_EQ(lent.data(), nullptr);
  lent.Lend(room.data(), 2);  // an array with nothing of its own may take room again
  EXPECT_TRUE(lent.IsLent());
}

TEST(RowRecord, LoadedHeightsFlagsAndXF) {
  TBytes data = {3, 0, 0, 0, 5, 0, 0x00, 0x80, 0, 0, 0x34, 0x12, 0x80, 0x01, 0x05, 0x30};
  TRowRecord autoRow(data, nullptr);
  EXPECT_EQ(autoRow.Get_Height(), 285);
  EXPECT_EQ(autoRow.Reserved, 0x1234);
  EXPECT_TRUE(autoRow.ThickTop());
  EXPECT_TRUE(autoRow.ThickBottom());
  EXPECT_FALSE(autoRow.Phonetic());
  EXPECT_EQ(autoRow.Get_XF(), 5);
  data[12] = 0xC0;  // custom height
  EXPECT_EQ(TRowRecord(data, nullptr).Get_Height(), 0);
  data[6] = 0xFF;
  data[7] = 0x3F;
  EXPECT_EQ(TRowRecord(data, nullptr).Get_Height(), 8190);
}

TEST(RowRecord, WritesTheColumnWindowAndTheMappedXF) {
  TSaveData save;
  save.AddedRecords = {21};
  TRowRecord formatted(7, true, 300, true, false, false, 2, false, false, true);
  TPositionStream out;
  formatted.SaveRangeToStream(out, save, 10, 20, 4, 2, 8);  // range left of rMaxCol: first = last + 1 = 8
  EXPECT_EQ(out.Bytes, RecordBytes(0x0208, {4, 0, 8, 0, 8, 0, 0x2C, 0x01, 0, 0, 0, 0, 0xC2, 0x01, 28, 0x20}));
  EXPECT_EQ(int32_t(out.Bytes.size()), formatted.TotalSize());

  TRowRecord plain(255, true);
  TPositionStream out2;
  plain.SaveToStream(out2, save, 1, 0, 3);
  EXPECT_EQ(byte_fields::GetWord(out2.Bytes, 4 + 14), 15);
  EXPECT_THROW(plain.SaveToStream(out2, save, 0), EDedoDivCoreException);

  TRowRecord tooMany(4040, true, 300, false, false, false, 0, false, false, false);
  TPositionStream none;
  EXPECT_EQ(XlsErrorOf([&] { tooMany.SaveToStream(none, save, 1, 0, 3); }), TXlsErr::ErrTooManyXFDefs);
  EXPECT_EQ(XlsErrorOf([&] { plain.SaveToStream(none, save, 65536, 0, 3); }), TXlsErr::ErrTooManyRows);
  EXPECT_TRUE(none.Bytes.empty());
}

TEST(RowRecord, CollapseAndDefaults) {
  struct Case {
    int32_t outline, level;
    TCollapseChildrenMode mode;
    bool flag, hidden, collapsed;
  } cases[] = {
      {0, 1, TCollapseChildrenMode::Collapsed, true, false, false},
      {2, 1, TCollapseChildrenMode::Collapsed, true, true, true},
      {2, 2, TCollapseChildrenMode::DontModify, true, true, false},
      {1, 2, TCollapseChildrenMode::Collapsed, true, false, true},
      {1, 3, TCollapseChildrenMode::Collapsed, true, false, false},
  };
  for (const Case& c : cases) {
    TRowRecord r(255, true);
    r.SetRowOutlineLevel(c.outline);
    r.Collapse(c.level, c.mode, c.flag);
    EXPECT_EQ(r.IsHidden(), c.hidden) << c.outline << "/" << c.level;
    EXPECT_EQ(r.IsCollapsed(), c.collapsed) << c.outline << "/" << c.level;
  }
  TRowRecord r(255, true);
  EXPECT_FALSE(r.IsModified(255, false));
  EXPECT_TRUE(r.IsModified(300, false));
  r.Hide(true);
  EXPECT_FALSE(r.IsModified(255, true));
  r.SetRowOutlineLevel(1);
  EXPECT_TRUE(r.IsModified(255, true));
}

TEST(RowRecord, CopiesOwnTheirXlsxContent) {
  auto row = std::make_unique<TRowRecord>(255, false);
  TFutureStorageRecord item{u"<extLst/>", {}};
  row->AddFutureStorage(&item);
  auto copy = row->DoCopyTo(nullptr);
  row.reset();
  auto& c = dynamic_cast<TRowRecord&>(*copy);
  ASSERT_NE(c.FutureStorage, nullptr);
  EXPECT_EQ(c.FutureStorage->Records[0].Xml, u"<extLst/>");
  EXPECT_FALSE(c.IsAutoHeight());
}

// A row object holds its record in its own storage: a record handed to it,
// taken from another row or copied from one keeps every field and its kept
// xlsx content, and the row it came from is left without one.
TEST(RowRecord, HeldByTheRowObjectWithEveryField) {
  auto filled = [] {
    TRowRecord r(0x4F, true, 362, true, true, true, 3, true, true, false);
    r.SetExactHeight(18.1322);
    r.Reserved = 7;
    r.AutofitAdjustment = 1.5;
    r.AutofitAdjustmentFixed = 2;
    r.MinHeight = 100;
    r.MaxHeight = 400;
    r.KeepTogether = 2;
    TFutureStorageRecord item{u"<extLst/>", {}};
    r.AddFutureStorage(&item);
    return r;
  };
  auto expectFilled = [](const TRowRecord* r) {
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->GetOptions(), 0x100 + 0xF3);
    EXPECT_EQ(r->Get_XF(), 0x4F);
    EXPECT_EQ(r->Get_Height(), 362);
    EXPECT_EQ(r->HeightInPoints(), 18.1322);
    EXPECT_TRUE(r->Phonetic());
    EXPECT_TRUE(r->ThickTop());
    EXPECT_FALSE(r->ThickBottom());
    EXPECT_EQ(r->Reserved, 7);
    EXPECT_EQ(r->AutofitAdjustment, 1.5);
    EXPECT_EQ(r->AutofitAdjustmentFixed, 2);
    EXPECT_EQ(r->MinHeight, 100);
    EXPECT_EQ(r->MaxHeight, 400);
    EXPECT_EQ(r->KeepTogether, 2);
    ASSERT_NE(r->FutureStorage, nullptr);
    ASSERT_EQ(r->FutureStorage->Records.size(), 1u);
    EXPECT_EQ(r->FutureStorage->Records[0].Xml, u"<extLst/>");
  };

  TCellAndRowRecordList first;
  first.RowRecord = filled();
  expectFilled(first.RowRecord.get());
  TCellAndRowRecordList taken;
  taken.RowRecord = TRowRecord(100, true);  // replaced by the one taken
  taken.UpdateRow(&first);
  EXPECT_EQ(first.RowRecord, nullptr);
  expectFilled(taken.RowRecord.get());
  taken.UpdateRow(&taken);  // onto itself: nothing lost
  expectFilled(taken.RowRecord.get());

  TCellAndRowRecordList copied;
  copied.CopyFrom(&taken, nullptr);
  expectFilled(copied.RowRecord.get());
  EXPECT_NE(copied.RowRecord->FutureStorage.get(), taken.RowRecord->FutureStorage.get());
  taken.RowRecord = nullptr;
  expectFilled(copied.RowRecord.get());

  // A record made on the heap is taken over the same way.
  TCellAndRowRecordList fromHeap;
  fromHeap.RowRecord = std::make_unique<TRowRecord>(filled());
  expectFilled(fromHeap.RowRecord.get());
  fromHeap.RowRecord = std::unique_ptr<TRowRecord>();
  EXPECT_EQ(fromHeap.RowRecord, nullptr);
}

// A height finer than the twip is kept beside the truncated twips, copied
// with the record and dropped by a new height; one outside the twips, or no
// finer than them, is not kept.
TEST(RowRecord, ExactHeightsBesideTheTwips) {
  const struct {
    double Points;
    int32_t Twips;
    bool Kept;
    double Answer;
  } cases[] = {
      {18.1322, 362, true, 18.1322},   {18.1, 362, false, 18.1},      {25.7142857, 514, true, 25.714286},
      {0.01, 0, true, 0.01},           {18.1322, 363, false, 18.15},  {-1, 0, false, 0},
      {409.51, 8190, false, 409.5},    {15.0000000001, 300, false, 15},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Points);
    TRowRecord row(c.Twips, false);
    row.SetExactHeight(c.Points);
    EXPECT_EQ(row.HasExactHeight(), c.Kept);
    EXPECT_EQ(row.Get_Height(), c.Twips);
    EXPECT_EQ(row.HeightInPoints(), c.Answer);
  }
  TRowRecord row(362, false);
  row.SetExactHeight(18.1322);
  auto copy = row.DoCopyTo(nullptr);
  EXPECT_EQ(dynamic_cast<TRowRecord&>(*copy).HeightInPoints(), 18.1322);
  row.Set_Height(362);
  EXPECT_FALSE(row.HasExactHeight());
  EXPECT_EQ(row.HeightInPoints(), 18.1);
}

// Writes a row and checks its size query.
std::vector<std::pair<uint16_t, TBytes>> WriteRow(TCellRecordList& row, int32_t r, const TXlsCellRange& range) {
  TPositionStream out;
  TSaveData save;
  row.SaveRangeToStream(out, save, r, range);
  EXPECT_EQ(int32_t(out.Bytes.size()), row.TotalRangeSize(r, range));
  return SplitRecords(out.Bytes);
}

std::vector<uint16_t> Ids(const std::vector<std::pair<uint16_t, TBytes>>& recs) {
  std::vector<uint16_t> ids;
  for (auto& r : recs) ids.push_back(r.first);
  return ids;
}

TEST(RowWriting, JoinsRunsOfRKAndOfBlanks) {
  const TXlsCellRange all = TXlsCellRange::Create(0, 0, 65535, 255);
  struct Case {
    const char* what;
    std::vector<TCell> cells;
    TXlsCellRange range;
    std::vector<uint16_t> ids;
    std::vector<size_t> sizes;
  };
  const Case cases[] = {
      {"two blanks", {TCell::CreateBlank(1, 0), TCell::CreateBlank(2, 0)}, all, {0x00BE}, {10}},
      {"blanks with a gap", {TCell::CreateBlank(1, 0), TCell::CreateBlank(3, 0)}, all, {0x0201, 0x0201}, {6, 6}},
      {"rk then blank", {TCell::CreateRK(1, 0, 6), TCell::CreateBlank(2, 0)}, all, {0x027E, 0x0201}, {10, 6}},
      {"three rk, third outside", {TCell::CreateRK(1, 0, 6), TCell::CreateRK(2, 0, 6), TCell::CreateRK(3, 0, 6)},
       TXlsCellRange::Create(0, 0, 10, 2), {0x00BD}, {18}},
      {"run, number, run",
       {TCell::CreateRK(0, 0, 6), TCell::CreateRK(1, 0, 6), TCell::CreateRK(2, 0, 6),
        TCell::Create(3, 0, std::make_unique<TNumberRecord>(0.1)), TCell::CreateBlank(4, 0), TCell::CreateBlank(5, 0),
        TCell::CreateBlank(6, 0)},
       all, {0x00BD, 0x0203, 0x00BE}, {24, 14, 12}},
      {"row outside the range", {TCell::CreateRK(1, 0, 6)}, TXlsCellRange::Create(3, 0, 10, 10), {}, {}},
  };
  for (const Case& c : cases) {
    TCellAndRowRecordList row;
    for (const TCell& cell : c.cells) row.Add(cell);
    auto recs = WriteRow(row, 2, c.range);
    EXPECT_EQ(Ids(recs), c.ids) << c.what;
    std::vector<size_t> sizes;
    for (auto& r : recs) sizes.push_back(r.second.size());
    EXPECT_EQ(sizes, c.sizes) << c.what;
  }
}

TEST(RowWriting, ChartCachesWriteXFZeroAndNeverJoin) {
  TChartCellRecordList chart;
  chart.Add(TCell::CreateRK(0, 9, 6));
  chart.Add(TCell::CreateRK(1, 9, 6));
  auto recs = WriteRow(chart, 0, TXlsCellRange::Create(0, 0, 65535, 255));
  ASSERT_EQ(Ids(recs), std::vector<uint16_t>({0x027E, 0x027E}));
  EXPECT_EQ(byte_fields::GetWord(recs[0].second, 4), 0);
  EXPECT_EQ(chart.Get_TotalSize(), 28);
}

TEST(RowWriting, RowListSizeCountsItsRowRecord) {
  TCellAndRowRecordList row;
  row.Add(TCell::CreateRK(0, 0, 6));
  row.Add(TCell::CreateRK(1, 0, 6));
  EXPECT_EQ(row.Get_TotalSize(), 22);
  row.RowRecord = std::make_unique<TRowRecord>(300, false);
  EXPECT_EQ(row.Get_TotalSize(), 42);
  EXPECT_TRUE(TCellAndRowRecordList().HasData() == false);
  TCellAndRowRecordList only;
  only.UpdateCopy(&row, nullptr, true);
  EXPECT_TRUE(only.HasData());
  EXPECT_NE(only.RowRecord.get(), row.RowRecord.get());
  TCellAndRowRecordList moved;
  moved.UpdateRow(&row);
  EXPECT_EQ(row.RowRecord, nullptr);
  EXPECT_NE(moved.RowRecord, nullptr);
  row.Set_rMinCol(3);
  row.Set_rMaxCol(16383);
  row.Set_rMinCol(5);
  EXPECT_EQ(row.Get_rMinCol(), 5);
  EXPECT_EQ(row.Get_rMaxCol(), 16383);
}

TEST(RowWriting, PocketExcelLeavesOutRowsItCannotHold) {
  TPxlSaveData save;
  TRowRecord r(300, false);
  testing_support::TMemoryPxlStream out;
  r.SaveToPxl(out, 2, save);
  EXPECT_EQ(out.Bytes, TBytes({8, 2, 0, 0x2C, 0x01, 0, 0, 0, 0}));
  int reported = 0;
  TDedoDivTrace::Set_OnError([&](TDedoDivErrorInfo& info) { reported += info.Get_Error() == TDedoDivError::PxlDataDropped; });
  testing_support::TMemoryPxlStream none;
  r.SaveToPxl(none, 16384, save);
  TDedoDivTrace::Set_OnError(nullptr);
  EXPECT_TRUE(none.Bytes.empty());
  EXPECT_EQ(reported, 1);
}

} }  // namespace
}  // namespace dedodiv
