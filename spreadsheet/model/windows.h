#pragma once
// How a sheet looks in each workbook window: the WINDOW2, PLV, SCL and
// PANE records and the cell selection of each of the four panes, and the
// sheet's window operations (selection, zoom, scrolling, frozen and split
// panes, views) over its array of windows.
//
// Selections are written as SELECTION records of at most 1367 ranges.
// Loaded SELECTION records are checked against their stated range count,
// and a selection that cannot be written is refused by the size pass.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "spreadsheet/package/future_storage.h"
#include "spreadsheet/records/sheet_view_records.h"
#include "spreadsheet/values/cell_address.h"
#include "spreadsheet/values/sheet_options.h"

namespace dedodiv {

class TWindow;

// A loaded SELECTION record.
class TBiff8SelectionRecord : public TxBaseRecord {
 public:
  static constexpr uint16_t RecordId = 0x001D;
  // Data shorter than its stated ranges is refused.
  TBiff8SelectionRecord(int32_t id, TBytes data);
  int32_t PanePosition() const { return byte_fields::GetByte(Data, 0); }
  int32_t ActiveCellRow() const { return GetWord(1); }
  int32_t ActiveCellCol() const { return GetWord(3); }
  int32_t ActiveCellRef() const { return GetWord(5); }
  std::vector<TXlsCellRange> SelectedCells() const;
};

class TPaneSelection {
 public:
  static constexpr int32_t MaxRangesPerRecord = 1367;

  int32_t ActiveRow = 0;
  int32_t ActiveCol = 0;
  int32_t ActiveSel = 0;
  std::vector<TXlsCellRange> SelectedCells;

  static std::unique_ptr<TPaneSelection> Clone(const TPaneSelection* source);
  void AddRecord(const TBiff8SelectionRecord& record);
  void Select(const std::vector<TXlsCellRange>& cellRange, int32_t activeRow, int32_t activeCol, int32_t activeCellId);
  TCellAddress GetActiveCellBase1() const { return TCellAddress::Create(ActiveRow + 1, ActiveCol + 1); }
  int32_t GetActiveCellId() const;

  int32_t TotalSize(const TSaveData* saveData) const;
  void SaveToStream(IDataStream& dataStream, TSaveData& saveData, TPanePosition pane) const;
};

class TSheetSelection {
 public:
  // The order panes are written in.
  static constexpr std::array<TPanePosition, 4> RecordOrder = {TPanePosition::UpperLeft, TPanePosition::UpperRight,
                                                               TPanePosition::LowerLeft, TPanePosition::LowerRight};
  std::array<std::unique_ptr<TPaneSelection>, 4> Panes;

  static std::unique_ptr<TSheetSelection> Clone(const TSheetSelection* source);
  // A record for a pane outside 0..3 is ignored.
  void AddBiff8Record(const TBiff8SelectionRecord& record);
  void Select(int32_t pane, const std::vector<TXlsCellRange>& cellRange, int32_t activeRow, int32_t activeCol,
              int32_t activeCellId);
  TPaneSelection* CalcPane(int32_t pos) const;
  std::vector<TXlsCellRange> GetSelection(int32_t pos) const;
  TCellAddress GetActiveCellBase1(int32_t pos) const;
  int32_t ActiveCellId(int32_t pos) const;
  bool MustSavePane(TPanePosition pos, const TWindow* win) const;
  int32_t TotalSize(const TWindow* win, const TSaveData* saveData) const;
  void SaveToStream(IDataStream& dataStream, TSaveData& saveData, const TWindow* win) const;
  // The Pocket Excel form: the upper-left pane alone, as one range (its
  // first range when the format holds it, else the active cell), and only
  // when the format holds the active cell.
  void SaveToPxl(TPxlStream& pxlStream) const;
  // Freezing moves the upper-left selection to the lower-right pane;
  // unfreezing moves it back. The two other panes are dropped.
  void SwitchPanes(bool freezing);
};

class TWindow {
 public:
  TWindow();
  ~TWindow();
  TWindow(const TWindow&) = delete;
  TWindow& operator=(const TWindow&) = delete;

  std::unique_ptr<TWindow2Record> Window2;
  std::unique_ptr<TPlvRecord> Plv;
  std::unique_ptr<TSCLRecord> Scl;
  std::unique_ptr<TPaneRecord> Pane;
  std::unique_ptr<TSheetSelection> Selection;
  bool ChartZoomToFit = false;
  std::unique_ptr<TFutureStorage> FutureStorage;

  std::unique_ptr<TWindow> Clone(TSheetInfo* sheetInfo) const;
  void EnsureRequiredRecords(bool isChart);
  void SaveToStream(IDataStream& dataStream, TSaveData& saveData, bool isDialogSheet) const;
  int32_t TotalSize(bool isDialogSheet, const TSaveData* saveData = nullptr) const;
  // WINDOW2 and PANE in the Pocket Excel form (the selection is the sheet's
  // to write after them).
  void SaveToPxl(TPxlStream& pxlStream, TPxlSaveData& saveData) const;
  // Takes over other's WINDOW2 and PANE (other is left without them).
  void MergeFromPxl(TWindow& other);
  void AddFutureStorage(const TFutureStorageRecord* record) { TFutureStorage::Add(FutureStorage, record); }
};

// The windows of one sheet and the sheet's operations on them; activeWindow
// is an index into Window (outside it: a range error). A window added since
// the last FixWindows may have no WINDOW2 yet: readers see it as a new
// window's, and the first change makes the record.
class TSheetWindows {
 public:
  // Slots may be empty between loading and FixWindows.
  std::vector<std::unique_ptr<TWindow>> Window;
  // The WINDOW2 records made here are a chart sheet's.
  bool ForChart = false;

  void EnsureWindow(bool isChart);
  TWindow& LastWindow(bool isChart);
  void AddNewWindow() { Window.push_back(std::make_unique<TWindow>()); }
  // window1Count: the workbook's WINDOW1 entries; an id outside them drops the window.
  void AddNewWindow(std::unique_ptr<TWindow> window, int32_t id, int32_t window1Count);
  void DeleteWindow(int32_t windowIndex);
  void FreeExcessWindows(int32_t len);
  void FixWindows(int32_t window1Count, bool isChart);

  bool GetSelected(int32_t activeWindow) const;
  void SetSelected(int32_t activeWindow, bool value);
  int32_t GetZoom(int32_t activeWindow) const;
  void SetZoom(int32_t activeWindow, int32_t value);
  void ScrollWindow(TPanePosition pane, int32_t row, int32_t col, int32_t activeWindow);
  TCellAddress GetWindowScroll(TPanePosition pane, int32_t activeWindow) const;
  void FreezePanes(int32_t row, int32_t col, int32_t activeWindow);
  void SplitWindow(int32_t xOffset, int32_t yOffset, int32_t activeWindow);
  TCellAddress GetFrozenPanes(int32_t activeWindow) const;
  // x is the column split, y the row split.
  void GetSplitWindow(int32_t activeWindow, int32_t& x, int32_t& y) const;
  TPanePosition GetActivePaneForSelection(int32_t activeWindow) const;
  void AddOrRemovePane(bool add, int32_t activeWindow);
  TSheetViewType GetViewType(int32_t activeWindow) const;
  TSheetView GetSheetView(int32_t activeWindow) const;
  void SetSheetView(const TSheetView& value, int32_t activeWindow);
  static int32_t ZoomNot0(int32_t value, int32_t defval) { return value == 0 ? defval : value; }

  // Frozen panes follow whole rows or columns inserted (positive counts) or deleted.
  void ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount);

 private:
  TWindow& At(int32_t activeWindow) const;
  // The window with its WINDOW2, made when missing.
  TWindow& Ensured(int32_t activeWindow);
};

}  // namespace dedodiv
