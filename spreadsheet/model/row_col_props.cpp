// Row, column and print properties of a sheet over the records that hold them.

#include "spreadsheet/model/row_col_props.h"

#include <cmath>

#include "spreadsheet/core/messages.h"
#include "spreadsheet/model/cell_list.h"
#include "spreadsheet/model/column_info.h"
#include "spreadsheet/sheetparts/page_setup.h"
#include "spreadsheet/model/sheet_globals.h"

namespace dedodiv {

namespace {
constexpr double kDefaultSideMargin = TPageSetup::DefaultSideMargin;
constexpr double kDefaultTopBottomMargin = TPageSetup::DefaultTopBottomMargin;
constexpr int32_t kHiddenBit = 0x0001;
constexpr int32_t kCollapsedBit = 0x1000;

double MarginOr(double value, double fallback) { return value < 0 || std::isnan(value) ? fallback : value; }
}  // namespace

bool TSheetRowColProps::HasCol(int32_t col) const { return FColumns.HasCol(col); }
int32_t TSheetRowColProps::GetRowOptions(int32_t row) const { return FCells.RowOptions(row); }
void TSheetRowColProps::SetRowOptions(int32_t row, int32_t options) { FCells.SetRowOptions(row, options); }
int32_t TSheetRowColProps::GetColOptions(int32_t col) const { return FColumns.GetColOptions(col); }
void TSheetRowColProps::SetColOptions(int32_t col, int32_t options) { FColumns.SetColOptions(col, options); }

void TSheetRowColProps::CollapseRows(int32_t row, int32_t level, TCollapseChildrenMode mode, bool setFlag) {
  FCells.CollapseRows(row, level, mode, setFlag);
}

void TSheetRowColProps::CollapseCols(int32_t col, int32_t level, TCollapseChildrenMode mode, bool setFlag) {
  const int32_t old = GetColOptions(col);
  const int32_t o = (old >> 8) & 7;
  if (o == 0) return;
  int32_t options = old;
  if (o >= level) {
    options |= kHiddenBit;
    if (setFlag && mode == TCollapseChildrenMode::Collapsed) options |= kCollapsedBit;
    if (setFlag && mode == TCollapseChildrenMode::Expanded) options &= ~kCollapsedBit;
  } else if (setFlag && o == level - 1) {
    options = (options & ~kHiddenBit) | kCollapsedBit;
  } else {
    options &= ~(kHiddenBit | kCollapsedBit);
  }
  if (options != old) SetColOptions(col, options);
}

int32_t TSheetRowColProps::GetRowHeight(int32_t row, bool hiddenIsZero) const {
  const int32_t height = FCells.RowHeight(row, hiddenIsZero);
  return height < 0 ? FCells.DefRowHeightVisual() : height;
}

void TSheetRowColProps::SetRowHeight(int32_t row, int32_t height) { FCells.SetRowHeight(row, height); }

int64_t TSheetRowColProps::CalcHeight(int32_t row1, int32_t row2) const {
  int64_t sum = 0;
  const int32_t from = std::min(row1, row2), to = std::max(row1, row2);
  for (int32_t r = from; r < to; ++r) sum += int64_t(GetRowHeight(r, true)) * 255;
  return row1 <= row2 ? sum : -sum;
}

int32_t TSheetRowColProps::GetColWidth(int32_t col, bool hiddenIsZero) const {
  if (const TColInfo* ci = FColumns.ColumnAtCol(col)) {
    if (hiddenIsZero && ci->IsHidden()) return 0;
    if (!ci->IsDefW() && !(ci->Width() == 0 && ci->IsHidden())) return ci->Width();
  }
  return FColumns.Get_DefColWidth();
}

void TSheetRowColProps::SetColWidth(int32_t col, int32_t width) {
  const TColInfo* ci = FColumns.ColumnAtCol(col);
  if (ci && ci->Width() == width) return;
  FColumns.AddCol(std::make_unique<TColInfo>(col, col, width, ci ? ci->XF : 0, ci ? ci->Options() : 0, false));
}

void TSheetRowColProps::SetColWidth(int32_t col1, int32_t col2, int32_t width) {
  FColumns.SetColWidth(col1, col2, width);
}

bool TSheetRowColProps::GetRowHidden(int32_t row) const {
  const TCellAndRowRecordList* r = FCells.CellsAt(row);
  return r && r->RowRecord && r->RowRecord->IsHidden();
}

void TSheetRowColProps::SetRowHidden(int32_t row, bool hidden) {
  FCells.AddRow(row);
  FCells.Cells(row).RowRecord->Hide(hidden);
}

bool TSheetRowColProps::GetColHidden(int32_t col) const {
  const TColInfo* ci = FColumns.ColumnAtCol(col);
  return ci && ci->IsHidden();
}

void TSheetRowColProps::SetColHidden(int32_t col, bool hidden) {
  const TColInfo* ci = FColumns.ColumnAtCol(col);
  if (!ci) {
    if (hidden)
      FColumns.AddCol(std::make_unique<TColInfo>(col, col, FColumns.Get_DefColWidth(), 0, 3, true));
    return;
  }
  if (ci->IsHidden() == hidden) return;
  int32_t width = 0, bits = 0;
  if (hidden) {
    FColumns.CalcHiddenCiWidth(*ci, width, bits);
    FColumns.AddCol(std::make_unique<TColInfo>(col, col, width, ci->XF, ci->Options() | bits, true));
  } else {
    FColumns.CalcVisibleCiWidth(*ci, width, bits);
    FColumns.AddCol(std::make_unique<TColInfo>(col, col, width, ci->XF, ci->Options() & ~bits, true));
  }
}

void TSheetRowColProps::SetColHidden(int32_t col1, int32_t col2, bool hidden) {
  FColumns.SetColHidden(col1, col2, hidden);
}

int32_t TSheetRowColProps::GetRowFormat(int32_t row) const {
  const TCellAndRowRecordList* r = FCells.CellsAt(row);
  return r && r->RowRecord && r->RowRecord->IsFormatted() ? r->RowRecord->Get_XF() : -1;
}

void TSheetRowColProps::SetRowFormat(int32_t row, int32_t xf, bool resetCells) {
  const TCellAndRowRecordList* r = FCells.CellsAt(row);
  if (xf < 0 && !(r && r->RowRecord)) return;
  if (xf < 0) xf = 0;
  FCells.AddRow(row);
  FCells.Cells(row).RowRecord->Set_XF(xf);
  if (resetCells) DoResetRow(row, xf);
}

int32_t TSheetRowColProps::GetColFormat(int32_t col) const {
  const TColInfo* ci = FColumns.ColumnAtCol(col);
  return ci ? ci->XF : -1;
}

void TSheetRowColProps::SetColFormat(int32_t col, int32_t xf, bool resetCells) {
  const TColInfo* ci = FColumns.ColumnAtCol(col);
  if (ci) {
    const int32_t newXf = xf < 0 ? 0 : xf;
    if (ci->XF != newXf)
      FColumns.AddCol(std::make_unique<TColInfo>(col, col, ci->Width(), newXf, ci->Options(), true));
  } else if (xf >= 0) {
    FColumns.AddCol(std::make_unique<TColInfo>(col, col, FColumns.Get_DefColWidth(), xf, 0, true));
  }
  if (resetCells) ResetColumns(col, col, xf < 0 ? 0 : xf);
}

void TSheetRowColProps::SetColFormat(int32_t col1, int32_t col2, int32_t xf, bool resetCells) {
  FColumns.SetColFormat(col1, col2, xf);
  if (resetCells) ResetColumns(col1, col2, std::max(xf, 0));
}

void TSheetRowColProps::ResetColumns(int32_t col1, int32_t col2, int32_t xf) {
  for (int32_t row = 0; row < FCells.Count(); ++row) {
    TCellAndRowRecordList* r = FCells.CellsAt(row);
    if (!r) continue;
    int32_t index = 0;
    const bool found = r->Find(col1, index);
    if (found) r->SetXF(index++, xf);
    if (col2 == col1) continue;
    for (; index < r->Count() && r->Item(index).Get_Col() <= col2; ++index) r->SetXF(index, xf);
  }
}

void TSheetRowColProps::DoResetRow(int32_t row, int32_t xf) {
  if (row < 0 || row >= FCells.Count()) return;
  TCellAndRowRecordList* r = FCells.CellsAt(row);
  if (!r) return;
  for (int32_t i = r->Count() - 1; i >= 0; --i) {
    const TCell& cell = r->Item(i);
    if (cell.Get_IsBlank() && FColumns.GetXF(cell.Get_Col()) == xf)
      r->RemoveAt(i);
    else
      r->SetXF(i, xf);
  }
}

void TSheetRowColProps::EnsureGutsForRecalc() {
  if (!FSheetGlobals.Guts) FSheetGlobals.Guts = std::make_unique<TGutsRecord>();
  FSheetGlobals.Guts->RecalcNeeded = true;
}

void TSheetRowColProps::SetRowOutlineLevel(int32_t row, int32_t level) {
  const TCellAndRowRecordList* r = FCells.CellsAt(row);
  if (level <= 0 && !(r && r->RowRecord)) return;
  EnsureGutsForRecalc();
  FCells.AddRow(row);
  FCells.Cells(row).RowRecord->SetRowOutlineLevel(level);
}

void TSheetRowColProps::SetColOutlineLevel(int32_t col1, int32_t col2, int32_t level) {
  EnsureGutsForRecalc();
  FColumns.SetColOutlineLevel(col1, col2, level);
}

int32_t TSheetRowColProps::Get_DefRowHeight() const {
  return FSheetGlobals.DefRowHeight ? FSheetGlobals.DefRowHeight->Get_Height() : 255;
}

void TSheetRowColProps::Set_DefRowHeight(int32_t value) {
  if (!FSheetGlobals.DefRowHeight) FSheetGlobals.DefRowHeight = std::make_unique<TDefaultRowHeightRecord>();
  FSheetGlobals.DefRowHeight->Set_Height(value);
}

int32_t TSheetRowColProps::Get_DefRowFlags() const {
  return FSheetGlobals.DefRowHeight ? FSheetGlobals.DefRowHeight->Get_Flags() : 0;
}

void TSheetRowColProps::Set_DefRowFlags(int32_t value) {
  if (!FSheetGlobals.DefRowHeight) FSheetGlobals.DefRowHeight = std::make_unique<TDefaultRowHeightRecord>();
  FSheetGlobals.DefRowHeight->Set_Flags(value);
}

TXlsMargins TSheetRowColProps::Get_Margins() const {
  TXlsMargins m;
  m.Left = MarginOr(FPageSetup.LeftMargin, kDefaultSideMargin);
  m.Right = MarginOr(FPageSetup.RightMargin, kDefaultSideMargin);
  m.Top = MarginOr(FPageSetup.TopMargin, kDefaultTopBottomMargin);
  m.Bottom = MarginOr(FPageSetup.BottomMargin, kDefaultTopBottomMargin);
  if (const TSetupRecord* setup = FPageSetup.Setup()) {
    m.Header = setup->Get_HeaderMargin();
    m.Footer = setup->Get_FooterMargin();
  }
  return m;
}

void TSheetRowColProps::Set_Margins(const TXlsMargins& value) {
  FPageSetup.LeftMargin = value.Left;
  FPageSetup.RightMargin = value.Right;
  FPageSetup.TopMargin = value.Top;
  FPageSetup.BottomMargin = value.Bottom;
  FPageSetup.EnsureRequiredRecords(FIsChart);
  FPageSetup.Setup()->Set_HeaderMargin(value.Header);
  FPageSetup.Setup()->Set_FooterMargin(value.Footer);
}

TPrinterDriverSettings TSheetRowColProps::Get_PrinterDriverSettings() const {
  if (!FPageSetup.Pls) return TPrinterDriverSettings::Null();
  return TPrinterDriverSettings::Create(FPageSetup.Pls->Data);
}

void TSheetRowColProps::Set_PrinterDriverSettings(const TPrinterDriverSettings& value) {
  if (value.IsNull()) {
    FPageSetup.Pls.reset();
    return;
  }
  FPageSetup.Pls = std::make_unique<TPlsRecord>(Xlr::PLS, value.GetData());
  FPageSetup.EnsureRequiredRecords(FIsChart);
  TSetupRecord& setup = *FPageSetup.Setup();
  setup.SetPrintOptions(setup.GetWord(10) & ~0x0004);
}

int32_t TSheetRowColProps::Get_PrintOptions() const {
  return FPageSetup.Setup() ? FPageSetup.Setup()->GetPrintOptions(!FIsChart) : 0;
}

void TSheetRowColProps::Set_PrintOptions(int32_t value) {
  if (value < 0 || value > 65535)
    XlsMessages::ThrowException(TXlsErr::ErrXlsIndexOutBounds, {value, UString(u"PrintOptions"), 0, 65535});
  FPageSetup.EnsureRequiredRecords(FIsChart);
  FPageSetup.Setup()->SetPrintOptions(value);
}

bool TSheetRowColProps::Get_PrintLandscape() const {
  return FPageSetup.Setup() && FPageSetup.Setup()->GetPageLandscape(FIsChart);
}

void TSheetRowColProps::Set_PrintLandscape(bool value) {
  FPageSetup.EnsureRequiredRecords(FIsChart);
  FPageSetup.Setup()->SetPageLandscape(value);
}

}  // namespace dedodiv
