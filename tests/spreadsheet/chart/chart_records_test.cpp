// The chart record tree of a BIFF8 chart, built from hand-made record
// streams: how the stream becomes a tree and comes back byte for byte, the
// cache of series and series links, the series links following inserted,
// deleted, moved and copied cells, and the failures a malformed chart or
// formula gives.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "spreadsheet/chart/chart_ai_record.h"
#include "spreadsheet/chart/chart_layout_records.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/formats/format_record.h"
#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/model/biff_stream_builder.h"
#include "spreadsheet/model/chart_sheet.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/records/formula_records.h"
#include "spreadsheet/recordbase/sheet_info.h"
#include "spreadsheet/records/token_manipulator.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace testing_support;  // the stream builders
using testing_support::TStream;

using TRecords = std::vector<std::pair<uint16_t, TBytes>>;

// An absolute Area3d token (reference class) on EXTERNSHEET entry ixti.
TBytes Area3d(uint16_t ixti, uint16_t row1, uint16_t row2, uint16_t col1, uint16_t col2) {
  return Cat({TBytes{0x3B}, Word(ixti), Word(row1), Word(row2), Word(col1), Word(col2)});
}

TBytes AI(uint8_t linkId, uint8_t refType, const TBytes& formula, uint16_t format = 0, uint16_t flags = 0) {
  return Cat({TBytes{linkId, refType}, Word(flags), Word(format), Word(uint16_t(formula.size())), formula});
}

// A series with its four links: title (literal text), values over column E,
// categories over column B and no bubble sizes.
TStream Series(uint16_t valuesCol = 4, const TBytes& extra = {}) {
  TStream st;
  st.Rec(0x1003, TBytes(12, 0x33)).Rec(0x1033);
  st.Rec(0x1051, AI(0, 1, {})).Rec(0x100D, TBytes{0, 0, 1, 0, 'T'});
  st.Rec(0x1051, AI(1, 2, Area3d(0, 1, 4, valuesCol, valuesCol)));
  st.Rec(0x1051, AI(2, 2, Area3d(0, 1, 4, 1, 1)));
  st.Rec(0x1051, AI(3, 1, {}));
  if (!extra.empty()) st.Rec(0x104A, extra);
  st.Rec(0x1034);
  return st;
}

TStream Chart(const std::vector<TStream>& series) {
  TStream st;
  st.Rec(0x1001, Word(0)).Rec(0x1002, TBytes(16, 0x11)).Rec(0x1033);
  for (const TStream& s : series) st.Append(s);
  return st.Rec(0x1034);
}

// A workbook with the sheets Data (cells in B2:E5), Chart1 (a chart sheet
// holding the part) and Other; one EXTERNSHEET entry names Data.
TStream Book(const TStream& chartPart) {
  TStream st;
  st.Rec(Xlr::BOF, Bof(0x0005));
  for (int i = 0; i < 5; ++i)
    st.Rec(Xlr::FONT, TBytes{200, 0, 0, 0, 0xFF, 0x7F, 0x90, 1, 0, 0, 0, 0, 0, 0, 1, 0, 'A'});
  st.Rec(Xlr::BOUNDSHEET, BoundSheet("Data")).Rec(Xlr::BOUNDSHEET, BoundSheet("Chart1", 0, 2));
  st.Rec(Xlr::BOUNDSHEET, BoundSheet("Other"));
  st.Rec(Xlr::SUPBOOK, TBytes{3, 0, 1, 4});
  st.Rec(Xlr::EXTERNSHEET, Cat({Word(1), Word(0), Word(0), Word(0)}));
  st.Rec(Xlr::EOF_);
  st.Rec(Xlr::BOF, Bof(0x0010));
  for (uint16_t r = 1; r <= 4; ++r)
    for (uint16_t c = 1; c <= 4; ++c)
      st.Rec(Xlr::NUMBER, Cat({CellHead(r, c, 0), TBytes{0, 0, 0, 0, 0, 0, 0xF0, 0x3F}}));
  st.Rec(Xlr::EOF_);
  st.Rec(Xlr::BOF, Bof(0x0020)).Append(chartPart).Rec(Xlr::EOF_);
  st.Rec(Xlr::BOF, Bof(0x0010)).Rec(Xlr::EOF_);
  return st;
}

TZozChart& ChartSheet(TWorkbook& book) { return dynamic_cast<TZozChart&>(book.Sheets().Item(1)); }

// The chart's records as the chart sheet writes them, UNITS to the last END.
TRecords SavedChart(TWorkbook& book) {
  TPositionStream out;
  TSaveData saveData;
  saveData.Globals = &book.Globals();
  ChartSheet(book).SaveToStream(out, saveData);
  const TRecords all = SplitRecords(out.Bytes);
  auto from = std::find_if(all.begin(), all.end(), [](const auto& r) { return r.first == 0x1001; });
  auto to = std::find_if(from, all.end(), [](const auto& r) { return r.first == 0x0200; });
  return TRecords(from, to);
}

// The data of the n-th AI record (0-based) of the records.
TBytes AIData(const TRecords& records, int n) {
  for (const auto& [id, data] : records)
    if (id == 0x1051 && n-- == 0) return data;
  ADD_FAILURE() << "no such AI record";
  return {};
}

TSheetInfo InfoFor(TWorkbook& book, int32_t changedSheet, int32_t formulaSheet) {
  TSheet* sheet = &book.Sheets().Item(formulaSheet);
  return TSheetInfo(changedSheet, formulaSheet, formulaSheet, &book.Globals(), &book.Globals(), sheet, sheet, false);
}

void InsertColumnBeforeD(TWorkbook& book, int32_t sheet) {
  book.InsertAndCopyRange(sheet, TXlsCellRange::Create(0, 3, TZozConsts::Max_Rows(), 3), 0, 3, 0, 1,
                          TRangeCopyMode::None, TZozInsertMode::ShiftColRight, false);
}

TEST(ChartRecordTree, StreamsBecomeTreesAndComeBackByteForByte) {
  // CHART, BEGIN, SERIES, BEGIN, AI x4, END, END.
  TStream ten;
  ten.Rec(0x1001, Word(0)).Rec(0x1002, TBytes(16, 0)).Rec(0x1033).Rec(0x1003, TBytes(12, 1)).Rec(0x1033);
  for (uint8_t link = 0; link < 4; ++link) ten.Rec(0x1051, AI(link, 2, Area3d(0, 1, 4, 4, 4)));
  ten.Rec(0x1034).Rec(0x1034);
  std::unique_ptr<TWorkbook> book = Load(Book(ten).Bytes);
  TChartDef& def = *ChartSheet(*book).Chart;
  ASSERT_EQ(def.ChartRecords.Count(), 1);
  const TChartRecordList& top = *def.ChartCache->FChildren;
  ASSERT_EQ(top.Count(), 3);
  EXPECT_EQ(top.IdAt(0), 0x1033);
  EXPECT_EQ(top.IdAt(2), 0x1034);
  const TChartRecordList& series = *top.ChartAt(1)->FChildren;
  ASSERT_EQ(series.Count(), 6);
  EXPECT_NE(dynamic_cast<TChartAIRecord*>(series.Item(1)), nullptr);
  EXPECT_NE(dynamic_cast<TBeginRecord*>(series.Item(0)), nullptr);
  EXPECT_NE(dynamic_cast<TEndRecord*>(series.Item(5)), nullptr);
  EXPECT_EQ(def.Get_Cache()->AI->Get_Count(), 4);
  EXPECT_EQ(def.Get_Cache()->Series->Get_Count(), 1);
  EXPECT_EQ(SavedChart(*book), SplitRecords(ten.Bytes));
  EXPECT_EQ(def.TotalSize(), int64_t(ten.Bytes.size()) - 6) << "the tree without UNITS";

  // A record the table does not name, followed by BEGIN, owns the block;
  // two BEGINs in a row nest; a second block right behind the first stays
  // with the same record, in order.
  TStream odd;
  odd.Rec(0x1001, Word(0)).Rec(0x1002, TBytes(16, 0)).Rec(0x1033);
  odd.Rec(0x1234, {9}).Rec(0x1033).Rec(0x1033).Rec(0x1035).Rec(0x1034).Rec(0x1034);
  odd.Rec(0x1033).Rec(0x1027, TBytes(6, 2)).Rec(0x1034);
  odd.Rec(0x1034);
  book = Load(Book(odd).Bytes);
  const TChartRecordList& oddTop = *ChartSheet(*book).Chart->ChartCache->FChildren;
  const TChartBaseRecord* unnamed = oddTop.ChartAt(1);
  ASSERT_TRUE(unnamed->FChildren);
  EXPECT_EQ(unnamed->FChildren->Count(), 5);
  const TChartBaseRecord* outerBegin = unnamed->FChildren->ChartAt(0);
  ASSERT_TRUE(outerBegin->FChildren) << "the first BEGIN owns the level the second opens";
  EXPECT_EQ(outerBegin->FChildren->IdAt(0), 0x1033);
  EXPECT_EQ(SavedChart(*book), SplitRecords(odd.Bytes));
}

TEST(ChartRecordTree, MalformedTreesAreRefused) {
  struct TCase {
    const char* What;
    std::function<void(TStream&)> Body;
    TXlsErr Error;
  };
  const TCase cases[] = {
      {"CHART followed directly by END", [](TStream& s) { s.Rec(0x1034); }, TXlsErr::ErrExcelInvalid},
      {"BEGIN behind a plain record",
       [](TStream& s) { s.Rec(0x1033).Rec(0x0900, {1}).Rec(0x1033).Rec(0x1034).Rec(0x1034); },
       TXlsErr::ErrInvalidChart},
      {"BEGIN behind CRTMLFRT",
       [](TStream& s) { s.Rec(0x1033).Rec(0x089E, TBytes(20, 0)).Rec(0x1033).Rec(0x1034).Rec(0x1034); },
       TXlsErr::ErrInvalidChart},
      {"BEGIN behind a series link",
       [](TStream& s) { s.Rec(0x1033).Rec(0x1051, AI(0, 0, {})).Rec(0x1033).Rec(0x1034).Rec(0x1034); },
       TXlsErr::ErrInvalidChart},
      {"a series link shorter than its fixed part",
       [](TStream& s) { s.Rec(0x1033).Rec(0x1051, {1, 2, 0}).Rec(0x1034); }, TXlsErr::ErrExcelInvalid},
      {"a formula length past the link's data",
       [](TStream& s) { s.Rec(0x1033).Rec(0x1051, Cat({TBytes{1, 2, 0, 0, 0, 0}, Word(40), TBytes{0x3B}})).Rec(0x1034); },
       TXlsErr::ErrExcelInvalid},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TStream part;
    part.Rec(0x1001, Word(0)).Rec(0x1002, TBytes(16, 0));
    c.Body(part);
    const std::vector<uint8_t> bytes = Book(part).Bytes;
    EXPECT_EQ(XlsErrorOf([&] { Load(bytes); }), c.Error);
  }
}

TEST(ChartRecordTree, ContinuationsCopiesAndLookups) {
  // A record with two CONTINUE parts keeps them, counts three headers and
  // writes three records.
  std::unique_ptr<TContinueRecord> none;
  TChartBaseRecord plain(0x1027, TBytes{1, 2});
  std::unique_ptr<TContinueRecord> chain = std::make_unique<TContinueRecord>(Xlr::CONTINUE, TBytes{3});
  chain->AddContinue(std::make_unique<TContinueRecord>(Xlr::CONTINUE, TBytes{4, 5}));
  TxChartBaseRecord continued(0x1027, TBytes{1, 2}, chain);
  EXPECT_EQ(continued.TotalSize(), 3 * 4 + 5);
  EXPECT_EQ(continued.TotalSizeNoHeaders(), 5);
  TPositionStream out;
  TSaveData saveData;
  continued.SaveToStream(out, saveData, 0);
  EXPECT_EQ(SplitRecords(out.Bytes).size(), 3u);
  std::unique_ptr<TBaseRecord> copy = continued.DoCopyTo(nullptr);
  EXPECT_EQ(copy->TotalSize(), continued.TotalSize());

  // A record with children is copied only into a chart (with a cache).
  TChartRecordList top;
  auto owner = std::make_unique<TxChartBaseRecord>(0x1003, TBytes(12, 0));
  owner->CreateChildren(top.CreateNewInstance(top.GetCache()));
  owner->FChildren->Add(std::make_unique<TBeginRecord>(0x1033, TBytes()));
  owner->FChildren->Add(std::make_unique<TChartAIRecord>());
  owner->FChildren->Add(std::make_unique<TEndRecord>(0x1034, TBytes()));
  EXPECT_EQ(XlsErrorOf([&] { owner->DoCopyTo(nullptr); }), TXlsErr::ErrInternal);
  TChartRecordList other;
  std::unique_ptr<TChartBaseRecord> copied = owner->CopyTo(other.GetCache(), nullptr);
  EXPECT_EQ(other.GetCache()->AI->Get_Count(), 1) << "the copied link registers in the destination's cache";
  EXPECT_EQ(top.GetCache()->AI->Get_Count(), 1);

  // The last POS of a list wins.
  TChartRecordList list;
  list.Add(std::make_unique<TxChartBaseRecord>(0x104F, TBytes{1}));
  list.Add(std::make_unique<TxChartBaseRecord>(0x1027, TBytes{2}));
  list.Add(std::make_unique<TxChartBaseRecord>(0x104F, TBytes{3}));
  ASSERT_NE(list.FindRec<TxChartBaseRecord>(), nullptr);
  EXPECT_EQ(list.FindRec<TxChartBaseRecord>()->Data, TBytes{3});
  EXPECT_EQ(list.FindRec<TChartAIRecord>(), nullptr);

  // LongRGB: red, green and blue from the low bytes; the top byte is ignored.
  const TUIColor color = TChartBaseRecord::ColorFromLong(0x12FF8040);
  EXPECT_EQ(color, TUIColor::FromArgb(255, 0x40, 0x80, 0xFF));
}

TEST(ChartCache, SeriesAndLinksAreRegisteredAtEveryDepth) {
  // The third series is a trendline of series 1; a fourth names a series
  // that does not exist and stays a series of its own.
  std::unique_ptr<TWorkbook> book =
      Load(Book(Chart({Series(), Series(3), Series(4, Word(1)), Series(2, Word(9))})).Bytes);
  TChartDef& def = *ChartSheet(*book).Chart;
  TChartCache& cache = *def.Get_Cache();
  EXPECT_EQ(cache.AI->Get_Count(), 16);
  ASSERT_EQ(cache.Series->Get_Count(), 3);
  ASSERT_EQ(cache.Series->Get_Item(0)->Related().size(), 1u);
  EXPECT_EQ(cache.Series->Get_Item(0)->Related()[0]->ParentSeries(), 0);
  EXPECT_EQ(cache.Series->Get_Item(2)->ParentSeries(), 8);
  EXPECT_THROW(cache.Series->Get_Item(3), ERangeError);
  EXPECT_FALSE(TChartRecordList().HasExternRefs());
  EXPECT_TRUE(def.HasExternRefs());

  // A copy of the definition has its own cache with as many links and,
  // grouped again, the same series.
  TSheetInfo info = InfoFor(*book, 1, 1);
  std::unique_ptr<TChartDef> copy = def.Clone(&info);
  EXPECT_NE(copy->Get_Cache(), def.Get_Cache());
  EXPECT_EQ(copy->Get_Cache()->AI->Get_Count(), 16);
  EXPECT_EQ(copy->Get_Cache()->Series->Get_Count(), 3);
  EXPECT_EQ(copy->ChartCache, copy->ChartRecords.ChartAt(0));

  // Deleting a series takes its four links out of the cache; deleting a
  // link only that link.
  TChartRecordList& top = *def.ChartCache->FChildren;
  top.Delete(2);  // the second series
  EXPECT_EQ(cache.AI->Get_Count(), 12);
  EXPECT_EQ(cache.Series->Get_Count(), 2);
  TChartRecordList& first = *top.ChartAt(1)->FChildren;
  first.Delete(3);
  EXPECT_EQ(cache.AI->Get_Count(), 11);
  // The trendline goes with its parent's attachment.
  top.Delete(2);
  EXPECT_TRUE(cache.Series->Get_Item(0)->Related().empty());
  EXPECT_EQ(copy->Get_Cache()->AI->Get_Count(), 16) << "the copy is independent";
}

TEST(ChartSeriesLinks, FollowAColumnInsertedBeforeD) {
  std::unique_ptr<TWorkbook> book = Load(Book(Chart({Series(), Series(2)})).Bytes);
  const TRecords before = SavedChart(*book);
  InsertColumnBeforeD(*book, 0);
  const TRecords after = SavedChart(*book);
  ASSERT_EQ(after.size(), before.size());
  // Values over E move to F; values over C and categories over B stay;
  // every other record is as it was.
  EXPECT_EQ(AIData(after, 1), AI(1, 2, Area3d(0, 1, 4, 5, 5)));
  EXPECT_EQ(AIData(after, 2), AI(2, 2, Area3d(0, 1, 4, 1, 1)));
  EXPECT_EQ(AIData(after, 5), AI(1, 2, Area3d(0, 1, 4, 2, 2)));
  EXPECT_EQ(AIData(after, 0), AI(0, 1, {}));
  for (size_t i = 0; i < after.size(); ++i) {
    if (after[i].first == 0x1051) continue;
    EXPECT_EQ(after[i], before[i]) << i;
  }

  // Changes on another sheet leave the links alone; deleting the column
  // brings them back.
  InsertColumnBeforeD(*book, 2);
  EXPECT_EQ(AIData(SavedChart(*book), 1), AI(1, 2, Area3d(0, 1, 4, 5, 5)));
  book->DeleteRange(0, TXlsCellRange::Create(0, 3, TZozConsts::Max_Rows(), 3), TZozInsertMode::ShiftColRight, false);
  EXPECT_EQ(SavedChart(*book), before);

  // Moving the values moves the link that refers to them; the whole
  // workbook saves and loads again with the moved link.
  book->MoveRange(0, TXlsCellRange::Create(1, 4, 4, 4), 10, 7, true);
  EXPECT_EQ(AIData(SavedChart(*book), 1), AI(1, 2, Area3d(0, 10, 13, 7, 7)));
  std::unique_ptr<TWorkbook> again = Load(Save(*book));
  EXPECT_EQ(AIData(SavedChart(*again), 1), AI(1, 2, Area3d(0, 10, 13, 7, 7)));
}

TEST(ChartSeriesLinks, ACopiedChartSheetKeepsItsLinksAndOwnsThem) {
  std::unique_ptr<TWorkbook> book = Load(Book(Chart({Series(), Series(2)})).Bytes);
  const TRecords before = SavedChart(*book);
  book->InsertSheets(1, 3, 1, nullptr, nullptr, false);
  ASSERT_EQ(book->Sheets().Count(), 4);
  auto& copy = dynamic_cast<TZozChart&>(book->Sheets().Item(3));
  EXPECT_EQ(copy.Chart->Get_Cache()->AI->Get_Count(), 8);
  EXPECT_NE(copy.Chart->Get_Cache(), ChartSheet(*book).Chart->Get_Cache());
  // Both charts follow the data sheet, each on its own.
  InsertColumnBeforeD(*book, 0);
  EXPECT_EQ(AIData(SavedChart(*book), 1), AI(1, 2, Area3d(0, 1, 4, 5, 5)));
  EXPECT_EQ(copy.Chart->Get_Cache()->AI->Get_Item(1)->RecordData(nullptr), AI(1, 2, Area3d(0, 1, 4, 5, 5)));
  EXPECT_EQ(AIData(before, 5), copy.Chart->Get_Cache()->AI->Get_Item(5)->RecordData(nullptr));
  std::unique_ptr<TWorkbook> again = Load(Save(*book));
  EXPECT_EQ(again->Sheets().Count(), 4);
}

TEST(ChartSeriesLinks, BoundsSkipChangesThatCannotReachThem) {
  std::unique_ptr<TWorkbook> book = Load(Book(Chart({Series()})).Bytes);
  TChartAIRecord& values = *ChartSheet(*book).Chart->Get_Cache()->AI->Get_Item(1);
  EXPECT_FALSE(values.Bounds);
  // Two rows inserted above the values move them down and record where
  // they are.
  book->InsertAndCopyRange(0, TXlsCellRange::Create(0, 0, 0, TZozConsts::Max_Columns()), 0, 0, 2, 0,
                           TRangeCopyMode::None, TZozInsertMode::ShiftRowDown, false);
  EXPECT_EQ(values.RecordData(nullptr), AI(1, 2, Area3d(0, 3, 6, 4, 4)));
  ASSERT_TRUE(values.Bounds);
  EXPECT_EQ(values.Bounds->Row1, 3);
  EXPECT_EQ(values.Bounds->Col2, 4);
  // Rows inserted below them cannot touch them: the bounds stay as they were.
  book->InsertAndCopyRange(0, TXlsCellRange::Create(20, 0, 20, TZozConsts::Max_Columns()), 20, 0, 1, 0,
                           TRangeCopyMode::None, TZozInsertMode::ShiftRowDown, false);
  EXPECT_EQ(values.RecordData(nullptr), AI(1, 2, Area3d(0, 3, 6, 4, 4)));
  // A copy offset always walks the tokens.
  TSheetInfo info = InfoFor(*book, 0, 0);
  values.ArrangeCopyRange(1, 1, info);
  EXPECT_EQ(values.RecordData(nullptr), AI(1, 2, Area3d(0, 4, 7, 5, 5)));
  // Bounds that name sheets are dropped by ClearBoundsToExternalSheets.
  ChartSheet(*book).ClearBoundsToExternalSheets();
  EXPECT_FALSE(values.Bounds);
}

TEST(ChartSeriesLinks, AFormulaThatCannotFollowKeepsItsTokensAndTheOthersStillMove) {
  // The first series' values hold an array anchor that cannot leave the
  // sheet; the second series is plain.
  TStream bad;
  bad.Rec(0x1003, TBytes(12, 0)).Rec(0x1033);
  bad.Rec(0x1051, AI(1, 2, Cat({Area3d(0, 1, 4, 4, 4), TBytes{0x01}, Word(65000), Word(1)})));
  bad.Rec(0x1034);
  std::unique_ptr<TWorkbook> book = Load(Book(Chart({bad, Series()})).Bytes);
  TChartCache& cache = *ChartSheet(*book).Chart->Get_Cache();
  const TBytes badBefore = cache.AI->Get_Item(0)->RecordData(nullptr);

  std::vector<UString> reports;
  TDedoDivTrace::Set_OnError([&](const TDedoDivErrorInfo& info) { reports.push_back(info.Get_Message()); });
  TSheetInfo info = InfoFor(*book, 1, 1);
  ChartSheet(*book).Chart->ArrangeCopyRange(TZozConsts::Max_Rows(), 0, info);
  TDedoDivTrace::Set_OnError(nullptr);

  EXPECT_EQ(cache.AI->Get_Item(0)->RecordData(nullptr), badBefore);
  EXPECT_FALSE(cache.AI->Get_Item(0)->Bounds);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].find(u"Error in Chart formula"), UString::npos);
  EXPECT_NE(cache.AI->Get_Item(2)->RecordData(nullptr), AI(1, 2, Area3d(0, 1, 4, 4, 4)))
      << "the next link still followed";
}

TEST(ChartSeriesLinks, SavingRebuildsTheBytesAndRefusesWhatDoesNotFit) {
  // An empty literal link writes back its 8 bytes.
  TChartAIRecord empty(nullptr, 0x1051, AI(3, 1, {}, 7, 1), nullptr);
  EXPECT_EQ(empty.Tokens->Count(), 0);
  EXPECT_EQ(empty.RecordData(nullptr), AI(3, 1, {}, 7, 1));
  EXPECT_EQ(empty.TotalSize(), 12);

  // A union of more areas than one record holds is refused, not wrapped.
  TBytes many;
  for (int i = 0; i < 800; ++i) {
    const TBytes area = Area3d(0, uint16_t(i), uint16_t(i), 1, 1);
    many.insert(many.end(), area.begin(), area.end());
    if (i > 0) many.push_back(0x10);
  }
  TChartAIRecord huge(nullptr, 0x1051, Cat({TBytes{1, 2, 0, 0, 0, 0}, Word(0), TBytes{}}), nullptr);
  bool hasSubtotal = false, hasAggregate = false;
  huge.Tokens = TTokenManipulator::CreateFromBiff8(nullptr, -1, -1, many, 0, int32_t(many.size()), false, nullptr,
                                                   hasSubtotal, hasAggregate);
  EXPECT_EQ(XlsErrorOf([&] { huge.RecordData(nullptr); }), TXlsErr::ErrBadChartFormula);
}

TEST(ChartSeriesLinks, CopiesIntoAnotherWorkbookTakeTheirNumberFormat) {
  std::unique_ptr<TWorkbook> source = Load(Book(Chart({Series()})).Bytes);
  std::unique_ptr<TWorkbook> dest = Load(Book(Chart({Series()})).Bytes);
  TChartAIRecord& values = *ChartSheet(*source).Chart->Get_Cache()->AI->Get_Item(1);
  values.FormatIndex = source->Globals().Formats->AddFormat(u"0.000\"pts\"");
  TSheetInfo info(1, 1, 1, &source->Globals(), &dest->Globals(), nullptr, nullptr, false);
  TChartRecordList list;
  std::unique_ptr<TChartBaseRecord> copied = values.CopyTo(list.GetCache(), &info);
  auto& copy = dynamic_cast<TChartAIRecord&>(*copied);
  EXPECT_EQ(dest->Globals().Formats->Format(copy.FormatIndex), u"0.000\"pts\"");
  EXPECT_FALSE(copy.Bounds);
  EXPECT_EQ(copy.Tokens->Count(), values.Tokens->Count());
}

// What the drawing object of an embedded chart sees of its substream.
TEST(ChartSubstream, TheInterfaceOfEmbeddedCharts) {
  std::unique_ptr<TWorkbook> book = Load(Book(Chart({Series()})).Bytes);
  IChartSubstream& chart = ChartSheet(*book);
  TSaveData saveData;
  saveData.Globals = &book->Globals();
  TPositionStream whole;
  chart.SaveChartSubstream(whole, saveData);
  EXPECT_EQ(chart.ChartSubstreamSize(saveData), int64_t(whole.Bytes.size()));
  const TRecords records = SplitRecords(whole.Bytes);
  EXPECT_EQ(records.front().first, Xlr::BOF);
  EXPECT_EQ(records.back().first, Xlr::EOF_);

  TSheetInfo info = InfoFor(*book, 1, 1);
  std::unique_ptr<IChartSubstream> copy = chart.CloneChartSubstream(info);
  TSheetInfo onData = InfoFor(*book, 0, 1);
  chart.ChartInsertRange(TXlsCellRange::Create(0, 3, TZozConsts::Max_Rows(), 3), 0, 1, onData);
  EXPECT_EQ(AIData(SavedChart(*book), 1), AI(1, 2, Area3d(0, 1, 4, 5, 5)));
  TPositionStream copied;
  copy->SaveChartSubstream(copied, saveData);
  EXPECT_EQ(copied.Bytes, whole.Bytes) << "the copy did not move";
  chart.ChartMoveRange(TXlsCellRange::Create(1, 5, 4, 5), 1, 4, onData);
  EXPECT_EQ(AIData(SavedChart(*book), 1), AI(1, 2, Area3d(0, 1, 4, 4, 4)));
  chart.ChartCopyRange(0, 2, onData);
  EXPECT_EQ(AIData(SavedChart(*book), 1), AI(1, 2, Area3d(0, 1, 4, 6, 6)));
  EXPECT_TRUE(chart.ChartHasExternRefs());
  EXPECT_FALSE(chart.TakeRemainingData());
}

TEST(ChartSeriesText, LiteralTexts) {
  std::unique_ptr<TChartSeriesTextRecord> made = TChartSeriesTextRecord::CreateFromData(u"Score \u00e9");
  EXPECT_EQ(made->Data, (TBytes{0, 0, 7, 1, 'S', 0, 'c', 0, 'o', 0, 'r', 0, 'e', 0, ' ', 0, 0xE9, 0}));
  EXPECT_EQ(made->Get_Text(), u"Score \u00e9");
  TChartSeriesTextRecord narrow(0x100D, TBytes{5, 0, 2, 0, 'O', 'K'});
  EXPECT_EQ(narrow.Get_Text(), u"OK");
  EXPECT_EQ(XlsErrorOf([] { TChartSeriesTextRecord::CreateFromData(UString(256, u'x')); }),
            TXlsErr::ErrInvalidStringRecord);
  EXPECT_NO_THROW(TChartSeriesTextRecord::CreateFromData(UString(255, u'x')));
}

} }  // namespace
}  // namespace dedodiv
