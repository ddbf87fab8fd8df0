// What the active sheet shows in the active window: the selection of the
// pane that takes selections, the scroll position of each pane, frozen and
// split panes. The window keeps everything 0-based; the API counts from 1.

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/windows.h"

namespace dedodiv {

void DAziZada::SelectCells(std::span<const TXlsCellRange> cellRange) {
  CheckConnected();
  std::vector<TXlsCellRange> ranges;
  if (cellRange.empty()) ranges.push_back(TXlsCellRange::Create(0, 0, 0, 0));
  for (const TXlsCellRange& r : cellRange) {
    if (!r.HasValue) TZozMessages::ThrowException(TZozErr::ErrInvalidRange, {UString()});
    CheckRow(r.Top);
    CheckCol(r.Left);
    CheckRow(r.Bottom);
    CheckCol(r.Right);
    ranges.push_back(TXlsCellRange::Create(r.Top - 1, r.Left - 1, r.Bottom - 1, r.Right - 1));
  }
  TWindow& window = CurrentWindow();
  const TPanePosition pane = ActiveSheetObject().Windows->GetActivePaneForSelection(FActiveWindow - 1);
  window.Selection->Select(int32_t(pane), ranges, -1, -1, 0);
}

std::vector<TXlsCellRange> DAziZada::GetSelectedCells() const {
  CheckConnected();
  const TWindow& window = CurrentWindow();
  const TPanePosition pane = ActiveSheetObject().Windows->GetActivePaneForSelection(FActiveWindow - 1);
  const std::vector<TXlsCellRange> stored = window.Selection->GetSelection(int32_t(pane));
  if (stored.empty()) return {TXlsCellRange::Create(1, 1, 1, 1)};
  std::vector<TXlsCellRange> result;
  for (const TXlsCellRange& r : stored) {
    if (!r.HasValue) TZozMessages::ThrowException(TZozErr::ErrInvalidRange, {UString()});
    result.push_back(TXlsCellRange::Create(r.Top + 1, r.Left + 1, r.Bottom + 1, r.Right + 1));
  }
  return result;
}

void DAziZada::ScrollWindow(TPanePosition panePosition, int32_t row, int32_t col) {
  CheckConnected();
  CheckRow(row);
  CheckCol(col);
  CurrentWindow();
  ActiveSheetObject().Windows->ScrollWindow(panePosition, row - 1, col - 1, FActiveWindow - 1);
}

TCellAddress DAziZada::GetWindowScroll(TPanePosition panePosition) const {
  CheckConnected();
  CurrentWindow();
  const TCellAddress a = ActiveSheetObject().Windows->GetWindowScroll(panePosition, FActiveWindow - 1);
  return TCellAddress::Create(a.Row() + 1, a.Col() + 1);
}

void DAziZada::FreezePanes(const TCellAddress& cell) {
  CheckConnected();
  int32_t row = 0, col = 0;
  if (cell.HasValue()) {
    CheckRow(cell.Row());
    CheckCol(cell.Col());
    row = cell.Row() - 1;
    col = cell.Col() - 1;
  }
  CurrentWindow();
  ActiveSheetObject().Windows->FreezePanes(row, col, FActiveWindow - 1);
}

TCellAddress DAziZada::GetFrozenPanes() const {
  CheckConnected();
  CurrentWindow();
  const TCellAddress a = ActiveSheetObject().Windows->GetFrozenPanes(FActiveWindow - 1);
  return TCellAddress::Create(a.Row() + 1, a.Col() + 1);
}

void DAziZada::SplitWindow(int32_t xOffset, int32_t yOffset) {
  CheckConnected();
  CurrentWindow();
  ActiveSheetObject().Windows->SplitWindow(xOffset, yOffset, FActiveWindow - 1);
}

TPoint DAziZada::GetSplitWindow() const {
  CheckConnected();
  CurrentWindow();
  TPoint p;
  ActiveSheetObject().Windows->GetSplitWindow(FActiveWindow - 1, p.X, p.Y);
  return p;
}

}  // namespace dedodiv
