// Chart sheets read from a BIFF8 stream: the chart's records come back as a
// tree and are written back byte for byte, in the chart substream's order,
// with the series data cache and the records no part reads; copies are
// independent; malformed chart trees are refused.

#include <gtest/gtest.h>

#include <algorithm>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/formats/font_record.h"
#include "spreadsheet/model/biff_stream_builder.h"
#include "spreadsheet/model/chart_sheet.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/recordbase/sheet_info.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace testing_support;  // the stream builders
using testing_support::TStream;

using TRecords = std::vector<std::pair<uint16_t, TBytes>>;

// A FONT record with a one-letter name.
TBytes Font() { return {200, 0, 0, 0, 0xFF, 0x7F, 0x90, 1, 0, 0, 0, 0, 0, 0, 1, 0, 'A'}; }

TBytes Number(uint16_t row, uint16_t col, uint8_t tag) {
  return Cat({CellHead(row, col, 0), TBytes{0, 0, 0, 0, 0, 0, 0xF0, tag}});
}

// The chart part of a chart substream, from UNITS to the last cached cell:
// a chart with two series (the first with a data format under it), a font
// basis naming font 5, and the series cache with kind 2 first.
TStream ChartPart() {
  TStream st;
  st.Rec(0x1001, Word(0));
  st.Rec(0x1002, TBytes(16, 0x11));
  st.Rec(0x1033);
  st.Rec(0x1060, Cat({TBytes(8, 0), Word(5)}));
  st.Rec(0x1003, TBytes(12, 0x33));
  st.Rec(0x1033).Rec(0x1006, TBytes(8, 0x66)).Rec(0x1034);
  st.Rec(0x1003, TBytes(12, 0x44));
  st.Rec(0x1033).Rec(0x1034);
  st.Rec(0x1034);
  st.Rec(0x0200, Cat({TBytes{0, 0, 0, 0, 2, 0, 0, 0}, Word(0), Word(2), Word(0)}));
  st.Rec(0x1065, Word(2)).Rec(0x0204, Cat({CellHead(0, 0, 0), Word(1), TBytes{0, 'a'}}));
  st.Rec(0x1065, Word(1)).Rec(0x0203, Number(0, 0, 1)).Rec(0x0203, Number(1, 0, 2)).Rec(0x0203, Number(0, 1, 3));
  st.Rec(0x1065, Word(3));
  return st;
}

TStream ChartBook(const TStream& chartPart) {
  TStream st;
  st.Rec(Xlr::BOF, Bof(0x0005));
  for (int i = 0; i < 6; ++i) st.Rec(Xlr::FONT, Font());
  st.Rec(Xlr::BOUNDSHEET, BoundSheet("Chart1", 0, 2));
  st.Rec(Xlr::EOF_);
  st.Rec(Xlr::BOF, Bof(0x0020)).Append(chartPart).Rec(0x0999, {7}).Rec(Xlr::EOF_);
  return st;
}

// The records of the chart part inside a saved section: from UNITS up to
// the record before the first window record.
TRecords ChartRecordsOf(const TRecords& section) {
  auto from = std::find_if(section.begin(), section.end(), [](const auto& r) { return r.first == 0x1001; });
  auto to = std::find_if(from, section.end(), [](const auto& r) { return r.first == Xlr::WINDOW2; });
  return TRecords(from, to);
}

TEST(ChartSheet, LoadsAsRecordTreeAndSavesItsChartByteForByte) {
  std::unique_ptr<TWorkbook> book = Load(ChartBook(ChartPart()).Bytes);
  ASSERT_EQ(book->Sheets().Count(), 1);
  ASSERT_EQ(book->SheetType(0), TSheetType::Chart);
  auto& chart = dynamic_cast<TZozChart&>(book->Sheets().Item(0));

  // The tree: CHART holds BEGIN, FBI, two SERIES (each with its block) and END.
  ASSERT_EQ(chart.Chart->ChartRecords.Count(), 1);
  ASSERT_NE(chart.Chart->ChartCache, nullptr);
  EXPECT_EQ(chart.Chart->ChartCache->Id, 0x1002);
  ASSERT_TRUE(chart.Chart->ChartCache->FChildren);
  const TChartRecordList& top = *chart.Chart->ChartCache->FChildren;
  ASSERT_EQ(top.Count(), 5);
  EXPECT_EQ(top.IdAt(0), 0x1033);
  EXPECT_EQ(top.IdAt(2), 0x1003);
  ASSERT_TRUE(top.ChartAt(2)->FChildren);
  EXPECT_EQ(top.ChartAt(2)->FChildren->Count(), 3);
  EXPECT_EQ(top.IdAt(4), 0x1034);
  // Font 5 is the workbook's font 4 (there is no font 4); it stays the chart's.
  EXPECT_FALSE(book->Globals().Fonts->Item(4)->Reuse);
  EXPECT_TRUE(book->Globals().Fonts->Item(3)->Reuse);

  // The series cache keeps its cells under their SIINDEX.
  ASSERT_EQ(chart.SeriesData->SIIndex.Count(), 3);
  EXPECT_EQ(chart.SeriesData->SIIndex.Item(0)->NumIndex(), 2);
  EXPECT_EQ(chart.SeriesData->SIIndex.Item(1)->Cells.Count(), 3);
  EXPECT_EQ(chart.SeriesData->Dimensions.Bottom, 1);
  EXPECT_EQ(chart.SeriesData->Dimensions.Right, 1);
  EXPECT_TRUE(chart.Cells->Count() == 0);

  // Saved: the chart part comes back record for record, the carried record
  // before EOF, and the size agrees with the bytes.
  TPositionStream out;
  TSaveData saveData;
  saveData.Globals = &book->Globals();
  chart.SaveToStream(out, saveData);
  EXPECT_EQ(chart.TotalSize(saveData), int64_t(out.Bytes.size()));
  const TRecords saved = SplitRecords(out.Bytes);
  EXPECT_EQ(ChartRecordsOf(saved), SplitRecords(ChartPart().Bytes));
  ASSERT_GE(saved.size(), 2u);
  EXPECT_EQ(saved[saved.size() - 2], (std::pair<uint16_t, TBytes>{0x0999, {7}}));
  EXPECT_NE(std::find_if(saved.begin(), saved.end(), [](const auto& r) { return r.first == 0x0033; }), saved.end())
      << "a chart sheet's print size is written";

  // The whole workbook saves to a fixed point (the first save settles the
  // style records of the hand-made globals).
  const std::vector<uint8_t> twice = Save(*Load(Save(*book)));
  std::unique_ptr<TWorkbook> again = Load(twice);
  ASSERT_EQ(again->SheetType(0), TSheetType::Chart);
  EXPECT_EQ(Save(*again), twice);
}

TEST(ChartSheet, MissingSeriesKindsAreAddedInOrder) {
  TStream part;
  part.Rec(0x1001, Word(0)).Rec(0x1002, TBytes(16, 0)).Rec(0x1065, Word(2));
  std::unique_ptr<TWorkbook> book = Load(ChartBook(part).Bytes);
  auto& chart = dynamic_cast<TZozChart&>(book->Sheets().Item(0));
  // A CHART without BEGIN has no children; the SIINDEX behind it is the cache's.
  EXPECT_FALSE(chart.Chart->ChartCache->FChildren);
  ASSERT_EQ(chart.SeriesData->SIIndex.Count(), 3);
  EXPECT_EQ(chart.SeriesData->SIIndex.Item(0)->NumIndex(), 2);
  EXPECT_EQ(chart.SeriesData->SIIndex.Item(1)->NumIndex(), 1);
  EXPECT_EQ(chart.SeriesData->SIIndex.Item(2)->NumIndex(), 3);
  EXPECT_EQ(chart.PageSetup->ChartPrintSize, TChartPrintSize::DefinedInChart);
}

TEST(ChartSheet, CopiesAreIndependentAndDeletingASeriesMovesTheCachedColumns) {
  std::unique_ptr<TWorkbook> book = Load(ChartBook(ChartPart()).Bytes);
  auto& chart = dynamic_cast<TZozChart&>(book->Sheets().Item(0));
  TSheetInfo info(0, 0, 0, &book->Globals(), &book->Globals(), nullptr, nullptr, false);
  std::unique_ptr<TSheet> copied = chart.DoCopyTo(info);
  auto& copy = dynamic_cast<TZozChart&>(*copied);

  TSaveData saveData;
  saveData.Globals = &book->Globals();
  TPositionStream a, b;
  chart.SaveToStream(a, saveData);
  copy.SaveToStream(b, saveData);
  // The copy's chart font (FBI) is a font of its own, equal to the
  // original's; every other record is the same.
  TRecords original = ChartRecordsOf(SplitRecords(a.Bytes));
  TRecords copiedRecords = ChartRecordsOf(SplitRecords(b.Bytes));
  ASSERT_EQ(copiedRecords.size(), original.size());
  for (size_t i = 0; i < copiedRecords.size(); ++i) {
    if (copiedRecords[i].first != 0x1060) continue;
    const int32_t font = copiedRecords[i].second[8] | copiedRecords[i].second[9] << 8;
    EXPECT_EQ(font, TFontRecordList::ExternalIndex(book->Globals().Fonts->Count() - 1));
    EXPECT_EQ(book->Globals().Fonts->GetFont(font), book->Globals().Fonts->GetFont(5));
    copiedRecords[i].second = original[i].second;
  }
  EXPECT_EQ(copiedRecords, original);
  EXPECT_NE(copy.Chart->ChartCache, chart.Chart->ChartCache);
  EXPECT_EQ(copy.Chart->ChartCache, copy.Chart->ChartRecords.Item(0));

  // Series 1 (1-based) goes from the copy's cache: column 1 becomes column 0.
  copy.SeriesData->DeleteSeries(1);
  const TChartCellList& cells = copy.SeriesData->SIIndex.Item(1)->Cells;
  ASSERT_EQ(cells.Count(), 1);
  EXPECT_EQ(cells.Item(0).GetWord(2), 0);
  EXPECT_EQ(cells.Item(0).Data.back(), 3);
  EXPECT_EQ(chart.SeriesData->SIIndex.Item(1)->Cells.Count(), 3);
}

TEST(ChartSheet, MalformedChartTreesAreRefused) {
  struct TCase {
    const char* What;
    TStream Part;
  };
  TStream eofInside;
  eofInside.Rec(0x1002, TBytes(16, 0)).Rec(0x1033).Rec(0x1003, TBytes(12, 0));
  TStream bofInside;
  bofInside.Rec(0x1002, TBytes(16, 0)).Rec(0x1033).Rec(Xlr::BOF, Bof(0x0020));
  const TCase cases[] = {{"the section's EOF inside the tree", eofInside},
                         {"a substream inside the tree", bofInside}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    const std::vector<uint8_t> bytes = ChartBook(c.Part).Bytes;
    EXPECT_EQ(XlsErrorOf([&] { Load(bytes); }), TXlsErr::ErrExcelInvalid);
  }
  // Nesting deeper than any chart is refused as an invalid chart, before
  // any walk of the tree could run out of stack.
  TStream tooDeep;
  tooDeep.Rec(0x1002, TBytes(16, 0));
  for (int i = 0; i <= TChartDef::MaxNesting; ++i) tooDeep.Rec(0x1033).Rec(0x1003, TBytes(12, 0));
  EXPECT_EQ(XlsErrorOf([&] { Load(ChartBook(tooDeep).Bytes); }), TXlsErr::ErrInvalidChart);
  // The stream ends inside the tree.
  TStream cut;
  cut.Rec(Xlr::BOF, Bof(0x0005)).Rec(Xlr::BOUNDSHEET, BoundSheet("C", 0, 2)).Rec(Xlr::EOF_);
  cut.Rec(Xlr::BOF, Bof(0x0020)).Rec(0x1002, TBytes(16, 0)).Rec(0x1033);
  EXPECT_EQ(XlsErrorOf([&] { Load(cut.Bytes); }), TXlsErr::ErrExcelInvalid);
}

} }  // namespace
}  // namespace dedodiv
