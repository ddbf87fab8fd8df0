// Sheet windows: pane selections and their SELECTION records, the window
// records, and the sheet's window operations.

#include "spreadsheet/model/windows.h"

#include <algorithm>

#include "spreadsheet/core/core_enums.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/sheetparts/record_clone.h"

namespace dedodiv {

// ---- TBiff8SelectionRecord ----

TBiff8SelectionRecord::TBiff8SelectionRecord(int32_t id, TBytes data) : TxBaseRecord(id, std::move(data)) {
  if (DataSize() < 9 || 9 + 6 * int64_t(GetWord(7)) > DataSize()) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
}

std::vector<TXlsCellRange> TBiff8SelectionRecord::SelectedCells() const {
  std::vector<TXlsCellRange> ranges;
  const int32_t n = GetWord(7);
  for (int32_t i = 0; i < n; ++i) {
    const int32_t p = 9 + 6 * i;
    ranges.push_back(TXlsCellRange::Create(GetWord(p), byte_fields::GetByte(Data, p + 4), GetWord(p + 2),
                                           byte_fields::GetByte(Data, p + 5)));
  }
  return ranges;
}

// ---- TPaneSelection ----

std::unique_ptr<TPaneSelection> TPaneSelection::Clone(const TPaneSelection* source) {
  if (!source) return nullptr;
  auto copy = std::make_unique<TPaneSelection>();
  copy->ActiveRow = source->ActiveRow;
  copy->ActiveCol = source->ActiveCol;
  copy->SelectedCells = source->SelectedCells;
  return copy;
}

void TPaneSelection::AddRecord(const TBiff8SelectionRecord& record) {
  ActiveRow = record.ActiveCellRow();
  ActiveCol = record.ActiveCellCol();
  for (const TXlsCellRange& r : record.SelectedCells()) SelectedCells.push_back(r);
  ActiveSel = record.ActiveCellRef();
  // A binary sheet has 256 columns; an active cell past them is damage, and
  // would make every copy refuse it or name a cell no sheet has. It becomes
  // the first selected cell, as a selection made here would have it.
  constexpr int32_t LastBinaryCol = 255;
  if (ActiveCol > LastBinaryCol) {
    ActiveRow = SelectedCells.empty() ? 0 : SelectedCells[0].Top;
    ActiveCol = SelectedCells.empty() ? 0 : SelectedCells[0].Left;
  }
}

void TPaneSelection::Select(const std::vector<TXlsCellRange>& cellRange, int32_t activeRow, int32_t activeCol,
                            int32_t activeCellId) {
  if (cellRange.empty()) return;
  ActiveRow = activeRow >= 0 ? activeRow : cellRange[0].Top;
  ActiveCol = activeCol >= 0 ? activeCol : cellRange[0].Left;
  ActiveSel = activeCellId;
  SelectedCells = cellRange;
}

int32_t TPaneSelection::GetActiveCellId() const {
  return !SelectedCells.empty() && ActiveSel >= 0 && ActiveSel < int32_t(SelectedCells.size()) ? ActiveSel : 0;
}

namespace {
bool SkipsSelections(const TSaveData* saveData) {
  return saveData && saveData->ExcludedRecords.Contains(TExcludedRecords::CellSelection);
}
}  // namespace

int32_t TPaneSelection::TotalSize(const TSaveData* saveData) const {
  if (SelectedCells.empty() || SkipsSelections(saveData)) return 0;
  // What the writer would refuse is refused here, before anything is written.
  Biff8Utils::CheckRow(ActiveRow);
  Biff8Utils::CheckCol(ActiveCol);
  for (const TXlsCellRange& r : SelectedCells) {
    Biff8Utils::CheckRow(r.Top);
    Biff8Utils::CheckAndContractBiff8Row(r.Bottom);
    Biff8Utils::CheckCol(r.Left);
    Biff8Utils::CheckAndContractBiff8Col(r.Right);
  }
  const int32_t n = int32_t(SelectedCells.size());
  const int32_t records = (n + MaxRangesPerRecord - 1) / MaxRangesPerRecord;
  return records * (4 + 9) + 6 * n;
}

void TPaneSelection::SaveToStream(IDataStream& dataStream, TSaveData& saveData, TPanePosition pane) const {
  if (SelectedCells.empty() || SkipsSelections(&saveData)) return;
  const size_t n = SelectedCells.size();
  for (size_t first = 0; first < n; first += MaxRangesPerRecord) {
    const size_t count = std::min(n - first, size_t(MaxRangesPerRecord));
    dataStream.WriteHeader(TBiff8SelectionRecord::RecordId, uint16_t(9 + 6 * count));
    dataStream.WriteByte(uint8_t(pane));
    dataStream.WriteRow(ActiveRow);
    dataStream.WriteCol(ActiveCol);
    dataStream.Write16(uint16_t(ActiveSel));
    dataStream.Write16(uint16_t(count));
    for (size_t i = first; i < first + count; ++i) {
      const TXlsCellRange& r = SelectedCells[i];
      dataStream.WriteRow(r.Top);
      dataStream.WriteRow(Biff8Utils::CheckAndContractBiff8Row(r.Bottom));
      Biff8Utils::CheckCol(r.Left);
      dataStream.WriteByte(uint8_t(r.Left));
      dataStream.WriteByte(uint8_t(Biff8Utils::CheckAndContractBiff8Col(r.Right)));
    }
  }
}

// ---- TSheetSelection ----

std::unique_ptr<TSheetSelection> TSheetSelection::Clone(const TSheetSelection* source) {
  if (!source) return nullptr;
  auto copy = std::make_unique<TSheetSelection>();
  for (size_t i = 0; i < 4; ++i) copy->Panes[i] = TPaneSelection::Clone(source->Panes[i].get());
  return copy;
}

void TSheetSelection::AddBiff8Record(const TBiff8SelectionRecord& record) {
  const int32_t pos = record.PanePosition();
  if (pos < 0 || pos > 3) return;
  if (!Panes[size_t(pos)]) Panes[size_t(pos)] = std::make_unique<TPaneSelection>();
  Panes[size_t(pos)]->AddRecord(record);
}

void TSheetSelection::Select(int32_t pane, const std::vector<TXlsCellRange>& cellRange, int32_t activeRow,
                             int32_t activeCol, int32_t activeCellId) {
  if (pane < 0 || pane > 3) return;
  if (!Panes[size_t(pane)]) Panes[size_t(pane)] = std::make_unique<TPaneSelection>();
  Panes[size_t(pane)]->Select(cellRange, activeRow, activeCol, activeCellId);
}

TPaneSelection* TSheetSelection::CalcPane(int32_t pos) const {
  return pos < 0 || pos > 3 ? nullptr : Panes[size_t(pos)].get();
}

std::vector<TXlsCellRange> TSheetSelection::GetSelection(int32_t pos) const {
  const TPaneSelection* p = CalcPane(pos);
  return p ? p->SelectedCells : std::vector<TXlsCellRange>();
}

TCellAddress TSheetSelection::GetActiveCellBase1(int32_t pos) const {
  const TPaneSelection* p = CalcPane(pos);
  return p ? p->GetActiveCellBase1() : TCellAddress::Empty();
}

int32_t TSheetSelection::ActiveCellId(int32_t pos) const {
  const TPaneSelection* p = CalcPane(pos);
  return p ? p->GetActiveCellId() : 0;
}

bool TSheetSelection::MustSavePane(TPanePosition pos, const TWindow* win) const {
  if (!CalcPane(int32_t(pos)) || !win) return false;
  const TPaneRecord* pane = win->Pane.get();
  if (win->Window2 && win->Window2->Get_IsFrozen()) return pane && pane->ActivePaneForSelection() == pos;
  if (!pane) return pos == TPanePosition::UpperLeft;
  return pane->IncludesPaneForSelection(pos);
}

int32_t TSheetSelection::TotalSize(const TWindow* win, const TSaveData* saveData) const {
  int32_t total = 0;
  for (TPanePosition pos : RecordOrder)
    if (MustSavePane(pos, win)) total += CalcPane(int32_t(pos))->TotalSize(saveData);
  return total;
}

void TSheetSelection::SaveToStream(IDataStream& dataStream, TSaveData& saveData, const TWindow* win) const {
  for (TPanePosition pos : RecordOrder)
    if (MustSavePane(pos, win)) CalcPane(int32_t(pos))->SaveToStream(dataStream, saveData, pos);
}

namespace {
// The rows and columns a Pocket Excel file holds.
constexpr int32_t PxlLastRow = 16383;
constexpr int32_t PxlLastCol = 255;
}  // namespace

void TSheetSelection::SaveToPxl(TPxlStream& pxlStream) const {
  const TPaneSelection* p = CalcPane(int32_t(TPanePosition::UpperLeft));
  if (!p || p->ActiveRow < 0 || p->ActiveRow > PxlLastRow || p->ActiveCol < 0 || p->ActiveCol > PxlLastCol) return;
  TXlsCellRange r = TXlsCellRange::Create(p->ActiveRow, p->ActiveCol, p->ActiveRow, p->ActiveCol);
  if (!p->SelectedCells.empty()) {
    const TXlsCellRange& first = p->SelectedCells[0];
    if (first.Top >= 0 && first.Top <= first.Bottom && first.Bottom <= PxlLastRow && first.Left >= 0 &&
        first.Left <= first.Right && first.Right <= PxlLastCol)
      r = first;
  }
  pxlStream.WriteByte(uint8_t(TBiff8SelectionRecord::RecordId));
  pxlStream.Write16(uint16_t(r.Top));
  pxlStream.WriteByte(uint8_t(r.Left));
  pxlStream.Write16(uint16_t(r.Bottom));
  pxlStream.WriteByte(uint8_t(r.Right));
  pxlStream.Write16(uint16_t(p->ActiveRow));
  pxlStream.WriteByte(uint8_t(p->ActiveCol));
}

void TSheetSelection::SwitchPanes(bool freezing) {
  auto& ul = Panes[size_t(TPanePosition::UpperLeft)];
  auto& lr = Panes[size_t(TPanePosition::LowerRight)];
  if (freezing)
    lr = std::move(ul);
  else
    ul = std::move(lr);
  Panes[size_t(TPanePosition::UpperRight)].reset();
  Panes[size_t(TPanePosition::LowerLeft)].reset();
}

// ---- TWindow ----

TWindow::TWindow() : Selection(std::make_unique<TSheetSelection>()) {}
TWindow::~TWindow() = default;

std::unique_ptr<TWindow> TWindow::Clone(TSheetInfo* sheetInfo) const {
  auto copy = std::make_unique<TWindow>();
  copy->Window2 = CloneRecordAs(Window2.get(), sheetInfo);
  copy->Plv = CloneRecordAs(Plv.get(), sheetInfo);
  copy->Scl = CloneRecordAs(Scl.get(), sheetInfo);
  copy->Pane = CloneRecordAs(Pane.get(), sheetInfo);
  copy->Selection = TSheetSelection::Clone(Selection.get());
  copy->ChartZoomToFit = ChartZoomToFit;
  copy->FutureStorage = TFutureStorage::Clone(FutureStorage.get());
  return copy;
}

void TWindow::EnsureRequiredRecords(bool isChart) {
  if (Window2) return;
  Window2 = std::make_unique<TWindow2Record>(isChart);
  Window2->InChart = isChart;
}

void TWindow::SaveToStream(IDataStream& dataStream, TSaveData& saveData, bool isDialogSheet) const {
  if (Window2) Window2->SaveToStream(dataStream, saveData, 0);
  if (!isDialogSheet) {
    if (Plv) Plv->SaveToStream(dataStream, saveData, 0);
    if (Scl) Scl->SaveToStream(dataStream, saveData, 0);
  }
  if (Pane) Pane->SaveToStream(dataStream, saveData, 0);
  Selection->SaveToStream(dataStream, saveData, this);
}

int32_t TWindow::TotalSize(bool isDialogSheet, const TSaveData* saveData) const {
  int32_t total = Window2 ? Window2->TotalSize() : 0;
  if (!isDialogSheet) total += (Plv ? Plv->TotalSize() : 0) + (Scl ? Scl->TotalSize() : 0);
  total += Pane ? Pane->TotalSize() : 0;
  return total + Selection->TotalSize(this, saveData);
}

void TWindow::SaveToPxl(TPxlStream& pxlStream, TPxlSaveData& saveData) const {
  if (Window2) Window2->SaveToPxl(pxlStream, 0, saveData);
  if (Pane) Pane->SaveToPxl(pxlStream, 0, saveData);
}

void TWindow::MergeFromPxl(TWindow& other) {
  Window2 = std::move(other.Window2);
  Pane = std::move(other.Pane);
}

// ---- TSheetWindows ----

TWindow& TSheetWindows::At(int32_t activeWindow) const {
  if (activeWindow < 0 || activeWindow >= int32_t(Window.size()) || !Window[size_t(activeWindow)])
    throw ERangeError(u"Range check error");
  return *Window[size_t(activeWindow)];
}

TWindow& TSheetWindows::Ensured(int32_t activeWindow) {
  TWindow& w = At(activeWindow);
  w.EnsureRequiredRecords(ForChart);
  return w;
}

namespace {
// What a window without WINDOW2 reads as.
const TWindow2Record& Window2Of(const TWindow& w) {
  static const TWindow2Record none(false);
  return w.Window2 ? *w.Window2 : none;
}
}  // namespace

void TSheetWindows::EnsureWindow(bool isChart) {
  if (!Window.empty()) return;
  AddNewWindow();
  Window[0]->EnsureRequiredRecords(isChart);
}

TWindow& TSheetWindows::LastWindow(bool isChart) {
  EnsureWindow(isChart);
  return At(int32_t(Window.size()) - 1);
}

void TSheetWindows::AddNewWindow(std::unique_ptr<TWindow> window, int32_t id, int32_t window1Count) {
  if (id < 0 || id >= window1Count) return;
  if (int32_t(Window.size()) <= id) Window.resize(size_t(id) + 1);
  Window[size_t(id)] = std::move(window);
}

void TSheetWindows::DeleteWindow(int32_t windowIndex) {
  if (windowIndex < 0 || windowIndex >= int32_t(Window.size())) return;
  Window.erase(Window.begin() + windowIndex);
}

void TSheetWindows::FreeExcessWindows(int32_t len) {
  for (size_t i = size_t(std::max(len, 0)); i < Window.size(); ++i) Window[i].reset();
}

void TSheetWindows::FixWindows(int32_t window1Count, bool isChart) {
  const int32_t n = window1Count > 0 ? window1Count : 1;
  FreeExcessWindows(n);
  Window.resize(size_t(n));
  for (auto& w : Window) {
    if (!w) w = std::make_unique<TWindow>();
    w->EnsureRequiredRecords(isChart);
  }
}

bool TSheetWindows::GetSelected(int32_t activeWindow) const { return Window2Of(At(activeWindow)).Get_Selected(); }

void TSheetWindows::SetSelected(int32_t activeWindow, bool value) {
  // A window without WINDOW2 is not selected: nothing to clear.
  if (!value && !At(activeWindow).Window2) return;
  Ensured(activeWindow).Window2->Set_Selected(value);
}

int32_t TSheetWindows::GetZoom(int32_t activeWindow) const {
  const TWindow& w = At(activeWindow);
  return w.Scl ? w.Scl->Get_Zoom() : 100;
}

void TSheetWindows::SetZoom(int32_t activeWindow, int32_t value) {
  TWindow& w = Ensured(activeWindow);
  if (!w.Scl) w.Scl = std::make_unique<TSCLRecord>(100);
  w.Scl->Set_Zoom(value);
  switch (GetViewType(activeWindow)) {
    case TSheetViewType::Normal:
      w.Window2->Set_SheetZoomNormalView(value);
      break;
    case TSheetViewType::PageLayout:
      if (w.Plv) w.Plv->Set_ZoomPageLayout(value);
      break;
    case TSheetViewType::PageBreakPreview:
      w.Window2->Set_SheetZoomPageBreakPreview(value);
      break;
  }
}

namespace {
bool IsUpper(TPanePosition p) { return p == TPanePosition::UpperLeft || p == TPanePosition::UpperRight; }
bool IsLeft(TPanePosition p) { return p == TPanePosition::UpperLeft || p == TPanePosition::LowerLeft; }
}  // namespace

void TSheetWindows::ScrollWindow(TPanePosition pane, int32_t row, int32_t col, int32_t activeWindow) {
  TWindow& w = Ensured(activeWindow);
  if (IsUpper(pane)) w.Window2->FirstRow = row;
  if (IsLeft(pane)) w.Window2->FirstCol = col;
  if (w.Pane) {
    if (!IsUpper(pane)) w.Pane->FirstVisibleRow = row;
    if (!IsLeft(pane)) w.Pane->FirstVisibleCol = col;
  }
}

TCellAddress TSheetWindows::GetWindowScroll(TPanePosition pane, int32_t activeWindow) const {
  const TWindow& w = At(activeWindow);
  const int32_t row = IsUpper(pane) ? Window2Of(w).FirstRow : (w.Pane ? w.Pane->FirstVisibleRow : 0);
  const int32_t col = IsLeft(pane) ? Window2Of(w).FirstCol : (w.Pane ? w.Pane->FirstVisibleCol : 0);
  return TCellAddress::Create(row, col);
}

void TSheetWindows::AddOrRemovePane(bool add, int32_t activeWindow) {
  TWindow& w = At(activeWindow);
  if (!add)
    w.Pane.reset();
  else if (!w.Pane)
    w.Pane = std::make_unique<TPaneRecord>(TPaneRecord::RecordId, TBytes(10));
}

void TSheetWindows::FreezePanes(int32_t row, int32_t col, int32_t activeWindow) {
  TWindow& w = Ensured(activeWindow);
  const bool frost = row > 0 || col > 0;
  w.Window2->Set_IsFrozen(frost);
  w.Window2->Set_IsFrozenButNoSplit(frost);
  if (frost && !w.Pane) w.Selection->SwitchPanes(true);
  if (!frost && w.Pane) w.Selection->SwitchPanes(false);
  AddOrRemovePane(frost, activeWindow);
  if (w.Pane) {
    w.Pane->RowSplit = row;
    w.Pane->FirstVisibleRow = std::max(w.Pane->FirstVisibleRow, std::max(row, 1));
    w.Pane->ColSplit = col;
    w.Pane->FirstVisibleCol = std::max(w.Pane->FirstVisibleCol, std::max(col, 1));
    w.Pane->EnsureSelectedVisible();
  }
}

void TSheetWindows::SplitWindow(int32_t xOffset, int32_t yOffset, int32_t activeWindow) {
  TWindow& w = Ensured(activeWindow);
  const bool frost = xOffset > 0 || yOffset > 0;
  w.Window2->Set_IsFrozen(false);
  w.Window2->Set_IsFrozenButNoSplit(false);
  AddOrRemovePane(frost, activeWindow);
  if (w.Pane) {
    w.Pane->RowSplit = yOffset;
    w.Pane->ColSplit = xOffset;
    if (w.Pane->FirstVisibleRow <= 0) w.Pane->FirstVisibleRow = 1;
    if (w.Pane->FirstVisibleCol <= 0) w.Pane->FirstVisibleCol = 1;
    w.Pane->EnsureSelectedVisible();
  }
}

TCellAddress TSheetWindows::GetFrozenPanes(int32_t activeWindow) const {
  const TWindow& w = At(activeWindow);
  if (w.Pane && Window2Of(w).Get_IsFrozen()) return TCellAddress::Create(w.Pane->RowSplit, w.Pane->ColSplit);
  return TCellAddress::Create(0, 0);
}

void TSheetWindows::GetSplitWindow(int32_t activeWindow, int32_t& x, int32_t& y) const {
  const TWindow& w = At(activeWindow);
  x = y = 0;
  if (!w.Pane || Window2Of(w).Get_IsFrozen()) return;
  x = w.Pane->ColSplit;
  y = w.Pane->RowSplit;
}

TPanePosition TSheetWindows::GetActivePaneForSelection(int32_t activeWindow) const {
  const TWindow& w = At(activeWindow);
  if (!w.Pane || !Window2Of(w).Get_IsFrozen()) return TPanePosition::UpperLeft;
  return w.Pane->ActivePaneForSelection();
}

TSheetViewType TSheetWindows::GetViewType(int32_t activeWindow) const {
  const TWindow& w = At(activeWindow);
  if (Window2Of(w).Get_Flags() & 0x0800) return TSheetViewType::PageBreakPreview;
  if (w.Plv && w.Plv->Get_PageLayoutPreview()) return TSheetViewType::PageLayout;
  return TSheetViewType::Normal;
}

TSheetView TSheetWindows::GetSheetView(int32_t activeWindow) const {
  const TWindow& w = At(activeWindow);
  return TSheetView::Create(GetViewType(activeWindow), w.Plv ? w.Plv->Get_ShowWhitespace() : true,
                            w.Plv ? w.Plv->Get_ShowRuler() : true, Window2Of(w).ScaleInNormalView,
                            w.Plv ? w.Plv->Get_ZoomPageLayout() : 0, Window2Of(w).ScaleInPageBreakPreview);
}

void TSheetWindows::SetSheetView(const TSheetView& value, int32_t activeWindow) {
  TWindow& w = Ensured(activeWindow);
  const bool pageLayout = value.FViewType == TSheetViewType::PageLayout;
  if (!w.Plv)
    w.Plv = std::make_unique<TPlvRecord>(value.FZoomPageLayout, pageLayout, value.FShowRulers, !value.FShowWhitespace);
  w.Plv->Set_ZoomPageLayout(value.FZoomPageLayout);
  w.Plv->Set_PageLayoutPreview(pageLayout);
  w.Plv->Set_ShowRuler(value.FShowRulers);
  w.Plv->Set_ShowWhitespace(value.FShowWhitespace);
  w.Window2->Set_SheetZoomNormalView(value.FZoomNormal);
  w.Window2->Set_SheetZoomPageBreakPreview(value.FZoomPageBreakPreview);
  if (!w.Scl) w.Scl = std::make_unique<TSCLRecord>(100);
  const int32_t flags = w.Window2->Get_Flags();
  switch (value.FViewType) {
    case TSheetViewType::Normal:
      w.Window2->FFlags = flags & ~0x0800;
      w.Scl->Set_Zoom(ZoomNot0(value.FZoomNormal, 100));
      break;
    case TSheetViewType::PageLayout:
      w.Window2->FFlags = flags & ~0x0800;
      w.Scl->Set_Zoom(ZoomNot0(value.FZoomPageLayout, 100));
      break;
    case TSheetViewType::PageBreakPreview:
      w.Window2->FFlags = flags | 0x0800;
      w.Scl->Set_Zoom(ZoomNot0(value.FZoomPageBreakPreview, 60));
      break;
  }
}

void TSheetWindows::ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount) {
  for (auto& w : Window)
    if (w && w->Pane && w->Window2) w->Pane->ArrangeInsertRange(range, rowCount, colCount, w->Window2->Get_IsFrozen());
}

}  // namespace dedodiv
