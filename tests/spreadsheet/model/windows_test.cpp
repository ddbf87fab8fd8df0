// Sheet windows: selections written and read back (with the 1367-range
// split and whole-column ranges), frozen and split panes, zoom and views.

#include "spreadsheet/model/windows.h"

#include <gtest/gtest.h>

#include "spreadsheet/core/core_enums.h"
#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/records/records_test_support.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using testing_support::SplitRecords;
using testing_support::TMemoryDataStream;
using testing_support::XlsErrorOf;

std::vector<std::pair<uint16_t, TBytes>> Saved(const TWindow& w, TSaveData saveData = {}) {
  TMemoryDataStream stream;
  const int32_t size = w.TotalSize(false, &saveData);
  w.SaveToStream(stream, saveData, false);
  EXPECT_EQ(size, int32_t(stream.Bytes.size()));
  return SplitRecords(stream.Bytes);
}

TSheetWindows OneWindow() {
  TSheetWindows sheet;
  sheet.FixWindows(1, false);
  return sheet;
}

TEST(Windows, SelectionWrittenAndReadBack) {
  TSheetWindows sheet = OneWindow();
  TWindow& w = *sheet.Window[0];
  std::vector<TXlsCellRange> ranges;
  for (int32_t i = 0; i < 1368; ++i) ranges.push_back(TXlsCellRange::Create(i, 1, i, 2));
  ranges[5] = TXlsCellRange::Create(0, 4, TZozConsts::Max_Rows(), 4);
  w.Selection->Select(int32_t(TPanePosition::UpperLeft), ranges, 3, 1, 2);
  auto recs = Saved(w);
  ASSERT_EQ(recs.size(), 3u);  // WINDOW2 and two SELECTION records
  EXPECT_EQ(recs[1].second.size(), size_t(9 + 6 * 1367));
  EXPECT_EQ(recs[2].second.size(), size_t(9 + 6));

  TSheetSelection back;
  back.AddBiff8Record(TBiff8SelectionRecord(0x001D, recs[1].second));
  back.AddBiff8Record(TBiff8SelectionRecord(0x001D, recs[2].second));
  auto got = back.GetSelection(int32_t(TPanePosition::UpperLeft));
  ASSERT_EQ(got.size(), 1368u);
  // A whole-column range goes out with the binary format's last row.
  EXPECT_EQ(got[5].Bottom, 65535);
  EXPECT_EQ(got[1367].Top, 1367);
  EXPECT_EQ(back.GetActiveCellBase1(int32_t(TPanePosition::UpperLeft)).Row(), 4);
  EXPECT_EQ(back.ActiveCellId(int32_t(TPanePosition::UpperLeft)), 2);

  TSaveData noSelection;
  noSelection.ExcludedRecords.Include(TExcludedRecords::CellSelection);
  EXPECT_EQ(Saved(w, noSelection).size(), 1u);
}

TEST(Windows, MalformedAndUnwritableSelections) {
  EXPECT_EQ(XlsErrorOf([] { TBiff8SelectionRecord(0x001D, TBytes{3, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0}); }),
            TXlsErr::ErrExcelInvalid);
  EXPECT_EQ(XlsErrorOf([] { TBiff8SelectionRecord(0x001D, TBytes(5)); }), TXlsErr::ErrExcelInvalid);
  TSheetSelection sel;
  sel.AddBiff8Record(TBiff8SelectionRecord(0x001D, TBytes{7, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(sel.CalcPane(7), nullptr);
  // An active cell past column IV (column 17739 in a damaged file) becomes
  // the first selected cell, so the copies can write it; one within the
  // sheet stays where the record put it.
  struct {
    uint8_t ColLo, ColHi;
    int32_t Row, Col;
  } active[] = {{0x4A, 0x45, 1, 1}, {0x00, 0x01, 1, 1}, {0xFF, 0x00, 3, 255}};
  for (const auto& c : active) {
    SCOPED_TRACE(int(c.ColHi) * 256 + c.ColLo);
    // Pane 3, active cell row 3, the column, range 0 of one: B2:C4.
    TSheetSelection damaged;
    damaged.AddBiff8Record(TBiff8SelectionRecord(
        0x001D, TBytes{3, 3, 0, c.ColLo, c.ColHi, 0, 0, 1, 0, 1, 0, 3, 0, 1, 2}));
    ASSERT_NE(damaged.CalcPane(3), nullptr);
    EXPECT_EQ(damaged.CalcPane(3)->ActiveRow, c.Row);
    EXPECT_EQ(damaged.CalcPane(3)->ActiveCol, c.Col);
    EXPECT_NO_THROW(damaged.CalcPane(3)->TotalSize(nullptr));
  }
  // An active cell beyond the binary format is refused by the size pass.
  TSheetWindows sheet = OneWindow();
  sheet.Window[0]->Selection->Select(3, {TXlsCellRange::Create(0, 0, 0, 0)}, 70000, 0, 0);
  EXPECT_EQ(XlsErrorOf([&] { sheet.Window[0]->TotalSize(false); }), TXlsErr::ErrTooManyRows);
}

TEST(Windows, FreezingMovesTheSelectionAndUnfreezingMovesItBack) {
  TSheetWindows sheet = OneWindow();
  TWindow& w = *sheet.Window[0];
  w.Selection->Select(int32_t(TPanePosition::UpperLeft), {TXlsCellRange::Create(5, 5, 5, 5)}, -1, -1, 0);
  sheet.FreezePanes(2, 1, 0);
  ASSERT_NE(w.Pane, nullptr);
  EXPECT_TRUE(w.Window2->Get_IsFrozen());
  EXPECT_EQ(sheet.GetFrozenPanes(0).Row(), 2);
  EXPECT_EQ(sheet.GetActivePaneForSelection(0), TPanePosition::LowerRight);
  EXPECT_EQ(w.Selection->CalcPane(int32_t(TPanePosition::UpperLeft)), nullptr);
  auto recs = Saved(w);
  ASSERT_EQ(recs.size(), 3u);
  EXPECT_EQ(recs[1].first, 0x0041);
  EXPECT_EQ(recs[2].second[0], uint8_t(TPanePosition::LowerRight));
  // Rows inserted above the split move it.
  sheet.ArrangeInsertRange(TXlsCellRange::Create(0, 0, 0, TZozConsts::Max_Columns()), 1, 0);
  EXPECT_EQ(w.Pane->RowSplit, 3);

  sheet.FreezePanes(0, 0, 0);
  EXPECT_EQ(w.Pane, nullptr);
  EXPECT_NE(w.Selection->CalcPane(int32_t(TPanePosition::UpperLeft)), nullptr);
  EXPECT_EQ(sheet.GetFrozenPanes(0).Row(), 0);

  sheet.SplitWindow(300, 200, 0);
  int32_t x = 0, y = 0;
  sheet.GetSplitWindow(0, x, y);
  EXPECT_EQ(x, 300);
  EXPECT_EQ(y, 200);
  EXPECT_FALSE(w.Window2->Get_IsFrozen());
}

TEST(Windows, ZoomViewsAndScroll) {
  TSheetWindows sheet = OneWindow();
  EXPECT_EQ(sheet.GetZoom(0), 100);
  sheet.SetSheetView(TSheetView::Create(TSheetViewType::PageBreakPreview, true, true, 0, 0, 0), 0);
  EXPECT_EQ(sheet.GetViewType(0), TSheetViewType::PageBreakPreview);
  EXPECT_EQ(sheet.GetZoom(0), 60);
  sheet.SetZoom(0, 5);
  EXPECT_EQ(sheet.GetSheetView(0).FZoomPageBreakPreview, 10);
  sheet.SetSheetView(TSheetView::Create(TSheetViewType::PageLayout, false, true, 0, 150, 0), 0);
  EXPECT_EQ(sheet.GetViewType(0), TSheetViewType::PageLayout);
  EXPECT_EQ(sheet.GetZoom(0), 150);
  EXPECT_FALSE(sheet.GetSheetView(0).FShowWhitespace);

  sheet.FreezePanes(1, 1, 0);
  sheet.ScrollWindow(TPanePosition::LowerRight, 40, 7, 0);
  EXPECT_EQ(sheet.GetWindowScroll(TPanePosition::LowerRight, 0).Row(), 40);
  EXPECT_EQ(sheet.GetWindowScroll(TPanePosition::UpperLeft, 0).Row(), 0);
  EXPECT_THROW(sheet.GetZoom(3), ERangeError);
}

TEST(Windows, WindowArrayAndClones) {
  TSheetWindows sheet;
  sheet.AddNewWindow(std::make_unique<TWindow>(), 2, 3);
  sheet.AddNewWindow(std::make_unique<TWindow>(), 5, 3);
  EXPECT_EQ(sheet.Window.size(), 3u);
  sheet.FixWindows(2, false);
  ASSERT_EQ(sheet.Window.size(), 2u);
  EXPECT_NE(sheet.Window[0]->Window2, nullptr);
  sheet.Window[1]->Selection->Select(3, {TXlsCellRange::Create(1, 1, 2, 2)}, 2, 2, 0);
  auto copy = sheet.Window[1]->Clone(nullptr);
  EXPECT_EQ(copy->Selection->GetSelection(3).size(), 1u);
  EXPECT_NE(copy->Window2.get(), sheet.Window[1]->Window2.get());
  sheet.DeleteWindow(0);
  EXPECT_EQ(sheet.Window.size(), 1u);
}

// A window added since the last repair has no WINDOW2: reading it gives a
// new window's answers, changing it makes the record (a chart sheet's when
// the windows are a chart sheet's), and deselecting it makes nothing.
TEST(Windows, AWindowWithoutItsWindow2RecordReadsAsNewAndGetsOneWhenChanged) {
  struct TChange {
    const char* Name;
    void (*Do)(TSheetWindows&);
  };
  const TChange changes[] = {
      {"select", [](TSheetWindows& s) { s.SetSelected(0, true); }},
      {"zoom", [](TSheetWindows& s) { s.SetZoom(0, 80); }},
      {"scroll", [](TSheetWindows& s) { s.ScrollWindow(TPanePosition::UpperLeft, 3, 2, 0); }},
      {"freeze", [](TSheetWindows& s) { s.FreezePanes(1, 0, 0); }},
      {"split", [](TSheetWindows& s) { s.SplitWindow(100, 0, 0); }},
      {"view", [](TSheetWindows& s) { s.SetSheetView(TSheetView::Create(TSheetViewType::Normal, true, true, 0, 0, 0), 0); }},
  };
  for (bool chart : {false, true}) {
    for (const TChange& c : changes) {
      TSheetWindows sheet;
      sheet.ForChart = chart;
      sheet.AddNewWindow();
      ASSERT_EQ(sheet.Window[0]->Window2, nullptr);
      EXPECT_FALSE(sheet.GetSelected(0));
      EXPECT_EQ(sheet.GetViewType(0), TSheetViewType::Normal);
      EXPECT_EQ(sheet.GetFrozenPanes(0).Row(), 0);
      EXPECT_EQ(sheet.GetWindowScroll(TPanePosition::UpperLeft, 0).Row(), 0);
      EXPECT_EQ(sheet.GetSheetView(0).FZoomNormal, 0);
      sheet.SetSelected(0, false);
      EXPECT_EQ(sheet.Window[0]->Window2, nullptr) << c.Name;
      c.Do(sheet);
      ASSERT_NE(sheet.Window[0]->Window2, nullptr) << c.Name;
      EXPECT_EQ(sheet.Window[0]->Window2->InChart, chart) << c.Name;
    }
  }
  TSheetWindows sheet;
  sheet.AddNewWindow();
  sheet.SetSelected(0, true);
  EXPECT_TRUE(sheet.GetSelected(0));
  sheet.ScrollWindow(TPanePosition::UpperLeft, 3, 2, 0);
  EXPECT_EQ(sheet.GetWindowScroll(TPanePosition::UpperLeft, 0).Col(), 2);
}

} }  // namespace
}  // namespace dedodiv
