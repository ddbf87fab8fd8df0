#include "spreadsheet/drawing/client_anchor.h"

#include <algorithm>

#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/core/zoz_math.h"
#include "spreadsheet/drawing/excel_metrics.h"

namespace dedodiv {

namespace {

int32_t Clamp(int32_t v, int32_t high) { return std::clamp(v, 0, high); }
int32_t RoundInt(double v) { return static_cast<int32_t>(ZozMath::Round(v)); }

IRowColSize& Connected(IRowColSize* workbook) {
  if (!workbook) TZozMessages::ThrowException(TZozErr::ErrNotConnected);
  return *workbook;
}

int32_t LastRow() { return TZozConsts::Max_Rows() + 1; }
int32_t LastCol() { return TZozConsts::Max_Columns() + 1; }

// Rows and columns go through the same steps with their own sizes, last
// cell and offset units.
struct TAxis {
  double (*Size)(IRowColSize&, int32_t);
  int32_t Last;   // the last cell, counted from 1
  int32_t Units;  // offset units of a whole cell
};
TAxis Rows() { return {&TClientAnchor::Rh, LastRow(), 255}; }
TAxis Cols() { return {&TClientAnchor::Cw, LastCol(), 1024}; }

// With span, an offset larger than its cell carries into the next cells; a
// negative offset moves back into the cells before.
void SpanAxis(IRowColSize& wb, const TAxis& ax, int32_t& cell, double& pix, bool span) {
  if (span) {
    while (pix > ax.Size(wb, cell) && cell <= ax.Last + 1) {
      pix -= ax.Size(wb, cell);
      cell++;
    }
  }
  while (cell > 1 && pix < 0) {
    cell--;
    pix += ax.Size(wb, cell);
  }
}

// The cell and offset where a run of `length` pixels ends that starts `pix`
// pixels into `start`.
void FarEdge(IRowColSize& wb, const TAxis& ax, int32_t start, double pix, double length, int32_t& cell,
             int32_t& offset) {
  double room = ax.Size(wb, start) - pix;
  cell = start;
  while (length > room && cell <= ax.Last + 1) {
    cell++;
    room += ax.Size(wb, cell);
  }
  const double size = ax.Size(wb, cell);
  offset = size == 0 ? 0 : RoundInt((size - (room - length)) / size * ax.Units);
}

// The cell and offset where a run of `length` pixels starts that ends with
// the sheet's last cell.
void StartBeforeEnd(IRowColSize& wb, const TAxis& ax, double length, int32_t& cell, int32_t& offset) {
  cell = ax.Last;
  double room = length;
  while (cell > 0 && room > 0) {
    room -= ax.Size(wb, cell);
    cell--;
  }
  cell++;
  const double size = ax.Size(wb, cell);
  offset = (size == 0 || room > 0) ? 0 : RoundInt(-room * ax.Units / size);
}

// The pixel offset, cut to its cell, in anchor units; 0 in a cell without size.
int32_t OffsetIn(IRowColSize& wb, const TAxis& ax, int32_t cell, double& pix) {
  const double size = ax.Size(wb, cell);
  pix = std::min(pix, size);
  return size == 0 ? 0 : RoundInt(pix * ax.Units / size);
}

// Pixels from offset1 in cell1 to offset2 in cell2.
double Extent(IRowColSize& wb, const TAxis& ax, int32_t cell1, int32_t offset1, int32_t cell2, int32_t offset2) {
  double length = 0;
  for (int32_t c = cell1 + 1; c < cell2; ++c) length += ax.Size(wb, c);
  length += ax.Size(wb, cell1) * (ax.Units - offset1) / ax.Units;
  if (cell2 != cell1)
    length += ax.Size(wb, cell2) * offset2 / ax.Units;
  else
    length -= ax.Size(wb, cell2) * (ax.Units - offset2) / ax.Units;
  return length;
}

// Pixels from the sheet's edge to the offset in the cell.
double Position(IRowColSize& wb, const TAxis& ax, int32_t cell, int32_t offset) {
  double pos = 0;
  for (int32_t c = 1; c < cell; ++c) pos += ax.Size(wb, c);
  return pos + ax.Size(wb, cell) * offset / ax.Units;
}

}  // namespace

void TClientAnchor::SetCorners(int32_t row1, int32_t dy1, int32_t col1, int32_t dx1, int32_t row2, int32_t dy2,
                               int32_t col2, int32_t dx2) {
  FRow1 = std::max(row1, 1);
  FCol1 = std::max(col1, 1);
  FRow2 = row2;
  FCol2 = col2;
  Set_Dy1(dy1);
  Set_Dx1(dx1);
  Set_Dy2(dy2);
  Set_Dx2(dx2);
}

TClientAnchor TClientAnchor::Create() {
  TClientAnchor a;
  a.FHasValue = true;
  return a;
}

TClientAnchor TClientAnchor::Create(TZozAnchorType anchorType, int32_t row1, int32_t dy1, int32_t col1, int32_t dx1,
                                    int32_t row2, int32_t dy2, int32_t col2, int32_t dx2) {
  return Create(false, anchorType, row1, dy1, col1, dx1, row2, dy2, col2, dx2);
}

TClientAnchor TClientAnchor::Create(bool chartCoords, TZozAnchorType anchorType, int32_t row1, int32_t dy1,
                                    int32_t col1, int32_t dx1, int32_t row2, int32_t dy2, int32_t col2, int32_t dx2) {
  TClientAnchor a = Create();
  if (!chartCoords) {
    for (int32_t row : {row1, row2})
      if (row < 0 || row > LastRow()) TZozMessages::ThrowException(TZozErr::ErrInvalidRow, {row});
    for (int32_t col : {col1, col2})
      if (col < 0 || col > LastCol()) TZozMessages::ThrowException(TZozErr::ErrInvalidColumn, {col});
  }
  a.FChartCoords = chartCoords;
  a.FAnchorType = anchorType;
  a.FRow1 = row1;
  a.FCol1 = col1;
  a.FRow2 = row2;
  a.FCol2 = col2;
  a.Set_Dy1(dy1);
  a.Set_Dx1(dx1);
  a.Set_Dy2(dy2);
  a.Set_Dx2(dx2);
  return a;
}

TClientAnchor TClientAnchor::Create(TZozAnchorType anchorType, int32_t row1, double pixDy1, int32_t col1,
                                    double pixDx1, double height, double width, IRowColSize* workbook) {
  IRowColSize& wb = Connected(workbook);
  TClientAnchor a = Create();
  a.FAnchorType = anchorType;
  int32_t dy1 = 0, dx1 = 0;
  CalcFromPixels(wb, row1, pixDy1, col1, pixDx1, true, dy1, dx1);
  int32_t row2 = 0, dy2 = 0, col2 = 0, dx2 = 0;
  CalcRowsPix(wb, row1, pixDy1, height, row2, dy2);
  CalcColsPix(wb, col1, pixDx1, width, col2, dx2);

  // An object that would pass the sheet's end is moved back to end there.
  if (row2 > LastRow()) {
    StartBeforeEnd(wb, Rows(), height, row1, dy1);
    row2 = LastRow();
    dy2 = 254;
  }
  if (col2 > LastCol()) {
    StartBeforeEnd(wb, Cols(), width, col1, dx1);
    col2 = LastCol();
    dx2 = 1023;
  }
  a.SetCorners(row1, dy1, col1, dx1, row2, dy2, col2, dx2);
  return a;
}

TClientAnchor TClientAnchor::Create(TZozAnchorType anchorType, int32_t row1, double pixDy1, int32_t col1,
                                    double pixDx1, int32_t row2, double pixDy2, int32_t col2, double pixDx2,
                                    IRowColSize* workbook, bool spanCellsForward) {
  IRowColSize& wb = Connected(workbook);
  TClientAnchor a = Create();
  a.FAnchorType = anchorType;
  int32_t dy1 = 0, dx1 = 0, dy2 = 0, dx2 = 0;
  CalcFromPixels(wb, row1, pixDy1, col1, pixDx1, spanCellsForward, dy1, dx1);
  CalcFromPixels(wb, row2, pixDy2, col2, pixDx2, spanCellsForward, dy2, dx2);
  if (row2 > LastRow()) {
    row2 = LastRow();
    dy2 = 254;
  }
  if (col2 > LastCol()) {
    col2 = LastCol();
    dx2 = 1023;
  }
  a.SetCorners(row1, dy1, col1, dx1, row2, dy2, col2, dx2);
  return a;
}

TClientAnchor TClientAnchor::Null() {
  TClientAnchor a;
  a.FRow1 = a.FCol1 = a.FRow2 = a.FCol2 = -1;
  return a;
}

int32_t TClientAnchor::Get_Dx1() const { return Clamp(FDx1, 1024); }
int32_t TClientAnchor::Get_Dy1() const { return Clamp(FDy1, 255); }
int32_t TClientAnchor::Get_Dx2() const { return Clamp(FDx2, 1024); }
int32_t TClientAnchor::Get_Dy2() const { return Clamp(FDy2, 255); }
void TClientAnchor::Set_Dx1(int32_t value) { FDx1 = Clamp(value, 1024); }
void TClientAnchor::Set_Dy1(int32_t value) { FDy1 = Clamp(value, 255); }
void TClientAnchor::Set_Dx2(int32_t value) { FDx2 = Clamp(value, 1024); }
void TClientAnchor::Set_Dy2(int32_t value) { FDy2 = Clamp(value, 255); }

TClientAnchor TClientAnchor::Inc() const {
  TClientAnchor a = *this;
  a.FRow1++;
  a.FCol1++;
  a.FRow2++;
  a.FCol2++;
  return a;
}

TClientAnchor TClientAnchor::Dec() const {
  TClientAnchor a = *this;
  a.FRow1--;
  a.FCol1--;
  a.FRow2--;
  a.FCol2--;
  return a;
}

bool TClientAnchor::Contains(const TClientAnchor& t) const {
  if (t.FRow1 < FRow1 || t.FCol1 < FCol1 || t.FRow2 > FRow2 || t.FCol2 > FCol2) return false;
  if (t.FRow1 == FRow1 && t.Get_Dy1() < Get_Dy1()) return false;
  if (t.FCol1 == FCol1 && t.Get_Dx1() < Get_Dx1()) return false;
  if (t.FRow2 == FRow2 && t.Get_Dy2() > Get_Dy2()) return false;
  if (t.FCol2 == FCol2 && t.Get_Dx2() > Get_Dx2()) return false;
  return true;
}

int32_t TClientAnchor::Dx1Pix(IRowColSize* workbook) const {
  return RoundInt(Get_Dx1() * Cw(Connected(workbook), FCol1) / 1024);
}
int32_t TClientAnchor::Dy1Pix(IRowColSize* workbook) const {
  return RoundInt(Get_Dy1() * Rh(Connected(workbook), FRow1) / 255);
}
int32_t TClientAnchor::Dx2Pix(IRowColSize* workbook) const {
  return RoundInt(Get_Dx2() * Cw(Connected(workbook), FCol2) / 1024);
}
int32_t TClientAnchor::Dy2Pix(IRowColSize* workbook) const {
  return RoundInt(Get_Dy2() * Rh(Connected(workbook), FRow2) / 255);
}

double TClientAnchor::Rhi(IRowColSize& workbook, int32_t row) {
  if (row >= 1 && row <= LastRow() && !workbook.IsEmptyRow(row)) return workbook.GetRowHeight(row, true);
  return workbook.DefaultRowHeightVisual(false);
}

double TClientAnchor::Rh(IRowColSize& workbook, int32_t row) { return Rhi(workbook, row) / 15.0; }

double TClientAnchor::Cw(IRowColSize& workbook, int32_t col) {
  const double width =
      (col >= 1 && col <= LastCol()) ? workbook.GetColWidth(col, true) : workbook.DefaultColWidth();
  return width / TExcelMetrics::ColMult(workbook);
}

void TClientAnchor::SpanCellsToNext(IRowColSize& workbook, int32_t& row, double& pixDy, int32_t& col,
                                    double& pixDx, bool spanCells) {
  SpanAxis(workbook, Cols(), col, pixDx, spanCells);
  SpanAxis(workbook, Rows(), row, pixDy, spanCells);
}

void TClientAnchor::CalcFromPixels(IRowColSize& workbook, int32_t& row, double& pixDy, int32_t& col, double& pixDx,
                                   bool spanCells, int32_t& dy, int32_t& dx) {
  if (spanCells || pixDx < 0 || pixDy < 0) SpanCellsToNext(workbook, row, pixDy, col, pixDx, spanCells);
  if (row < 1 || pixDy < 0) {
    row = 1;
    pixDy = 0;
  }
  if (col < 1 || pixDx < 0) {
    col = 1;
    pixDx = 0;
  }
  dx = OffsetIn(workbook, Cols(), col, pixDx);
  dy = OffsetIn(workbook, Rows(), row, pixDy);
}

void TClientAnchor::CalcRowsPix(IRowColSize& workbook, int32_t row1, double pixDy1, double height, int32_t& row2,
                                int32_t& dy2) {
  FarEdge(workbook, Rows(), row1, pixDy1, height, row2, dy2);
}

void TClientAnchor::CalcColsPix(IRowColSize& workbook, int32_t col1, double pixDx1, double width, int32_t& col2,
                                int32_t& dx2) {
  FarEdge(workbook, Cols(), col1, pixDx1, width, col2, dx2);
}

void TClientAnchor::CalcImageCoordsInternal(double& height, double& width, IRowColSize& wb) const {
  height = FRow2 < FRow1 ? 0 : Extent(wb, Rows(), FRow1, Get_Dy1(), FRow2, Get_Dy2());
  width = FCol2 < FCol1 ? 0 : Extent(wb, Cols(), FCol1, Get_Dx1(), FCol2, Get_Dx2());
}

void TClientAnchor::CalcImageCoords(double& top, double& left, double& height, double& width,
                                    IRowColSize* workbook) const {
  IRowColSize& wb = Connected(workbook);
  top = Position(wb, Rows(), FRow1, Get_Dy1());
  left = Position(wb, Cols(), FCol1, Get_Dx1());
  CalcImageCoordsInternal(height, width, wb);
}

void TClientAnchor::CalcImageCoords(double& height, double& width, IRowColSize* workbook) const {
  CalcImageCoordsInternal(height, width, Connected(workbook));
}

double TClientAnchor::CalcImageHeightInternal(IRowColSize* workbook) const {
  return Extent(Connected(workbook), TAxis{&TClientAnchor::Rhi, LastRow(), 255}, FRow1, Get_Dy1(), FRow2, Get_Dy2());
}

bool operator==(const TClientAnchor& a, const TClientAnchor& b) {
  return a.FHasValue == b.FHasValue && a.FChartCoords == b.FChartCoords && a.FAnchorType == b.FAnchorType &&
         a.FCol1 == b.FCol1 && a.FDx1 == b.FDx1 && a.FRow1 == b.FRow1 && a.FDy1 == b.FDy1 && a.FCol2 == b.FCol2 &&
         a.FDx2 == b.FDx2 && a.FRow2 == b.FRow2 && a.FDy2 == b.FDy2 && a.ChildAnchor == b.ChildAnchor;
}

}  // namespace dedodiv
