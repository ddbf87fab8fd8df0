#include "spreadsheet/values/client_anchor.h"

#include <algorithm>

#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/core/zoz_math.h"
#include "spreadsheet/formats/excel_metrics.h"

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

}  // namespace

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

  if (row2 > LastRow()) {
    // Moved up so that it ends at the last row.
    row1 = LastRow();
    double room = height;
    while (row1 > 0 && room > 0) {
      room -= Rh(wb, row1);
      row1--;
    }
    row1++;
    const double rh = Rh(wb, row1);
    dy1 = (rh == 0 || room > 0) ? 0 : RoundInt(-room * 255 / rh);
    row2 = LastRow();
    dy2 = 254;
  }
  if (col2 > LastCol()) {
    col1 = LastCol();
    double room = width;
    while (col1 > 0 && room > 0) {
      room -= Cw(wb, col1);
      col1--;
    }
    col1++;
    const double cw = Cw(wb, col1);
    dx1 = (cw == 0 || room > 0) ? 0 : RoundInt(-room * 1024 / cw);
    col2 = LastCol();
    dx2 = 1023;
  }
  a.FRow1 = std::max(row1, 1);
  a.FCol1 = std::max(col1, 1);
  a.FRow2 = row2;
  a.FCol2 = col2;
  a.Set_Dy1(dy1);
  a.Set_Dx1(dx1);
  a.Set_Dy2(dy2);
  a.Set_Dx2(dx2);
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
  a.FRow1 = std::max(row1, 1);
  a.FCol1 = std::max(col1, 1);
  a.FRow2 = row2;
  a.FCol2 = col2;
  a.Set_Dy1(dy1);
  a.Set_Dx1(dx1);
  a.Set_Dy2(dy2);
  a.Set_Dx2(dx2);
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
  if (spanCells) {
    while (pixDx > Cw(workbook, col) && col <= LastCol() + 1) {
      pixDx -= Cw(workbook, col);
      col++;
    }
  }
  while (col > 1 && pixDx < 0) {
    col--;
    pixDx += Cw(workbook, col);
  }
  if (spanCells) {
    while (pixDy > Rh(workbook, row) && row <= LastRow() + 1) {
      pixDy -= Rh(workbook, row);
      row++;
    }
  }
  while (row > 1 && pixDy < 0) {
    row--;
    pixDy += Rh(workbook, row);
  }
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
  const double cw = Cw(workbook, col);
  pixDx = std::min(pixDx, cw);
  dx = cw == 0 ? 0 : RoundInt(pixDx * 1024 / cw);
  const double rh = Rh(workbook, row);
  pixDy = std::min(pixDy, rh);
  dy = rh == 0 ? 0 : RoundInt(pixDy * 255 / rh);
}

void TClientAnchor::CalcRowsPix(IRowColSize& workbook, int32_t row1, double pixDy1, double height, int32_t& row2,
                                int32_t& dy2) {
  double room = Rh(workbook, row1) - pixDy1;
  row2 = row1;
  while (height > room && row2 <= LastRow() + 1) {
    row2++;
    room += Rh(workbook, row2);
  }
  const double rh = Rh(workbook, row2);
  dy2 = rh == 0 ? 0 : RoundInt((rh - (room - height)) / rh * 255);
}

void TClientAnchor::CalcColsPix(IRowColSize& workbook, int32_t col1, double pixDx1, double width, int32_t& col2,
                                int32_t& dx2) {
  double room = Cw(workbook, col1) - pixDx1;
  col2 = col1;
  while (width > room && col2 <= LastCol() + 1) {
    col2++;
    room += Cw(workbook, col2);
  }
  const double cw = Cw(workbook, col2);
  dx2 = cw == 0 ? 0 : RoundInt((cw - (room - width)) / cw * 1024);
}

void TClientAnchor::CalcImageCoordsInternal(double& height, double& width, IRowColSize& wb) const {
  height = 0;
  if (FRow2 >= FRow1) {
    for (int32_t r = FRow1 + 1; r < FRow2; ++r) height += Rh(wb, r);
    height += Rh(wb, FRow1) * (255 - Get_Dy1()) / 255;
    if (FRow2 != FRow1)
      height += Rh(wb, FRow2) * Get_Dy2() / 255;
    else
      height -= Rh(wb, FRow2) * (255 - Get_Dy2()) / 255;
  }
  width = 0;
  if (FCol2 >= FCol1) {
    for (int32_t c = FCol1 + 1; c < FCol2; ++c) width += Cw(wb, c);
    width += Cw(wb, FCol1) * (1024 - Get_Dx1()) / 1024;
    if (FCol2 != FCol1)
      width += Cw(wb, FCol2) * Get_Dx2() / 1024;
    else
      width -= Cw(wb, FCol2) * (1024 - Get_Dx2()) / 1024;
  }
}

void TClientAnchor::CalcImageCoords(double& top, double& left, double& height, double& width,
                                    IRowColSize* workbook) const {
  IRowColSize& wb = Connected(workbook);
  top = 0;
  for (int32_t r = 1; r < FRow1; ++r) top += Rh(wb, r);
  top += Rh(wb, FRow1) * Get_Dy1() / 255;
  left = 0;
  for (int32_t c = 1; c < FCol1; ++c) left += Cw(wb, c);
  left += Cw(wb, FCol1) * Get_Dx1() / 1024;
  CalcImageCoordsInternal(height, width, wb);
}

void TClientAnchor::CalcImageCoords(double& height, double& width, IRowColSize* workbook) const {
  CalcImageCoordsInternal(height, width, Connected(workbook));
}

double TClientAnchor::CalcImageHeightInternal(IRowColSize* workbook) const {
  IRowColSize& wb = Connected(workbook);
  double height = 0;
  for (int32_t r = FRow1 + 1; r < FRow2; ++r) height += Rhi(wb, r);
  height += Rhi(wb, FRow1) * (255 - Get_Dy1()) / 255;
  if (FRow2 != FRow1)
    height += Rhi(wb, FRow2) * Get_Dy2() / 255;
  else
    height -= Rhi(wb, FRow2) * (255 - Get_Dy2()) / 255;
  return height;
}

bool operator==(const TClientAnchor& a, const TClientAnchor& b) {
  return a.FHasValue == b.FHasValue && a.FChartCoords == b.FChartCoords && a.FAnchorType == b.FAnchorType &&
         a.FCol1 == b.FCol1 && a.FDx1 == b.FDx1 && a.FRow1 == b.FRow1 && a.FDy1 == b.FDy1 && a.FCol2 == b.FCol2 &&
         a.FDx2 == b.FDx2 && a.FRow2 == b.FRow2 && a.FDy2 == b.FDy2 && a.ChildAnchor == b.ChildAnchor;
}

}  // namespace dedodiv
