#pragma once
// Where a drawing object sits on a sheet: two cell corners, each with an
// offset into its cell in 1/1024 of the column's width and 1/255 of the
// row's height (255 and 1024 are the full row and column), and the
// conversions between anchors and pixel positions through the sheet's row
// heights and column widths (IRowColSize, rows and columns counted from 1).
//
// Offsets are clamped when read and when set, never refused. Every rounding
// goes to the nearest integer with halves to even.

#include <cstdint>
#include <memory>

#include "spreadsheet/core/object_base.h"

namespace dedodiv {

class IRowColSize;

enum class TZozAnchorType : int32_t { MoveAndResize = 0, MoveAndDontResize = 2, DontMoveAndDontResize = 3 };
enum class TCellAnchorType : int32_t { Absolute = 0, OneCell = 1, TwoCell = 2 };

// A shape's rectangle inside its group, as fractions of the group's size.
struct TChildAnchor {
  bool FHasValue = false;
  double Dx1 = 0;
  double Dy1 = 0;
  double Dx2 = 0;
  double Dy2 = 0;

  static TChildAnchor Create(double dx1, double dy1, double dx2, double dy2) {
    return TChildAnchor{true, dx1, dy1, dx2, dy2};
  }
  static TChildAnchor Null() { return TChildAnchor{}; }
  bool IsNull() const { return !FHasValue; }
  bool HasValue() const { return FHasValue; }
  friend bool operator==(const TChildAnchor&, const TChildAnchor&) = default;
};

struct TClientAnchor {
  static constexpr int32_t Biff8Length = 18;

  bool FChartCoords = false;  // the corners are chart coordinates, not cells
  TZozAnchorType FAnchorType = TZozAnchorType::MoveAndResize;
  int32_t FCol1 = 0;
  int32_t FDx1 = 0;
  int32_t FRow1 = 0;
  int32_t FDy1 = 0;
  int32_t FCol2 = 0;
  int32_t FDx2 = 0;
  int32_t FRow2 = 0;
  int32_t FDy2 = 0;
  bool FHasValue = false;
  TCellAnchorType CellAnchorType = TCellAnchorType::TwoCell;
  TChildAnchor ChildAnchor;

  // Every field zero, with a value.
  static TClientAnchor Create();
  // Offsets in anchor units. Unless chart coordinates, rows must lie in
  // 0..Max_Rows + 1 and columns in 0..Max_Columns + 1.
  static TClientAnchor Create(TZozAnchorType anchorType, int32_t row1, int32_t dy1, int32_t col1, int32_t dx1,
                              int32_t row2, int32_t dy2, int32_t col2, int32_t dx2);
  static TClientAnchor Create(bool chartCoords, TZozAnchorType anchorType, int32_t row1, int32_t dy1, int32_t col1,
                              int32_t dx1, int32_t row2, int32_t dy2, int32_t col2, int32_t dx2);
  // The top-left corner pixDy1/pixDx1 pixels into its cell, and a size in
  // pixels. An object that would pass the sheet's end is moved back inside.
  static TClientAnchor Create(TZozAnchorType anchorType, int32_t row1, double pixDy1, int32_t col1, double pixDx1,
                              double height, double width, IRowColSize* workbook);
  // Two corners given as cells and pixel offsets; with spanCellsForward an
  // offset larger than its cell carries into the following cells.
  static TClientAnchor Create(TZozAnchorType anchorType, int32_t row1, double pixDy1, int32_t col1, double pixDx1,
                              int32_t row2, double pixDy2, int32_t col2, double pixDx2, IRowColSize* workbook,
                              bool spanCellsForward);
  // No value; rows and columns -1.
  static TClientAnchor Null();
  bool IsNull() const { return !FHasValue; }
  bool HasValue() const { return FHasValue; }

  int32_t Get_Row1() const { return FRow1; }
  int32_t Get_Col1() const { return FCol1; }
  int32_t Get_Row2() const { return FRow2; }
  int32_t Get_Col2() const { return FCol2; }
  int32_t Get_Dx1() const;
  int32_t Get_Dy1() const;
  int32_t Get_Dx2() const;
  int32_t Get_Dy2() const;
  void Set_Dx1(int32_t value);
  void Set_Dy1(int32_t value);
  void Set_Dx2(int32_t value);
  void Set_Dy2(int32_t value);

  TClientAnchor Clone() const { return *this; }
  // Rows and columns one higher (counted from 0 to counted from 1), or lower.
  TClientAnchor Inc() const;
  TClientAnchor Dec() const;
  // The target lies inside this anchor.
  bool Contains(const TClientAnchor& target) const;

  int32_t Dx1Pix(IRowColSize* workbook) const;
  int32_t Dy1Pix(IRowColSize* workbook) const;
  int32_t Dx2Pix(IRowColSize* workbook) const;
  int32_t Dy2Pix(IRowColSize* workbook) const;
  // Top and left edges, height and width, in pixels.
  void CalcImageCoords(double& top, double& left, double& height, double& width, IRowColSize* workbook) const;
  void CalcImageCoords(double& height, double& width, IRowColSize* workbook) const;
  // The height in twips.
  double CalcImageHeightInternal(IRowColSize* workbook) const;

  // Height of a row in pixels and in twips; width of a column in pixels.
  static double Rh(IRowColSize& workbook, int32_t row);
  static double Rhi(IRowColSize& workbook, int32_t row);
  static double Cw(IRowColSize& workbook, int32_t col);
  // One corner from pixels: moves it across cells when spanning is asked for
  // or an offset is negative, then gives the offsets in anchor units.
  static void CalcFromPixels(IRowColSize& workbook, int32_t& row, double& pixDy, int32_t& col, double& pixDx,
                             bool spanCells, int32_t& dy, int32_t& dx);
  static void SpanCellsToNext(IRowColSize& workbook, int32_t& row, double& pixDy, int32_t& col, double& pixDx,
                              bool spanCells);
  static void CalcRowsPix(IRowColSize& workbook, int32_t row1, double pixDy1, double height, int32_t& row2,
                          int32_t& dy2);
  static void CalcColsPix(IRowColSize& workbook, int32_t col1, double pixDx1, double width, int32_t& col2,
                          int32_t& dx2);
  void CalcImageCoordsInternal(double& height, double& width, IRowColSize& workbook) const;

  // Corners, offsets as stored, value state, chart flag, type and child
  // anchor; the xlsx anchor kind is not compared.
  friend bool operator==(const TClientAnchor& a, const TClientAnchor& b);

 private:
  // Stores corners from the pixel conversions: first row and column at least 1, offsets clamped.
  void SetCorners(int32_t row1, int32_t dy1, int32_t col1, int32_t dx1, int32_t row2, int32_t dy2, int32_t col2,
                  int32_t dx2);
};

// An object's place in absolute coordinates, kept while rows and columns
// move; the unit is the drawing model's.
class TAbsoluteAnchorRect : public TDedoDivObject {
 public:
  TAbsoluteAnchorRect() = default;
  TAbsoluteAnchorRect(TZozAnchorType anchorType, int64_t x1, int64_t y1, int64_t x2, int64_t y2)
      : FAnchorType(anchorType), Fx1(x1), Fx2(x2), Fy1(y1), Fy2(y2) {}

  TZozAnchorType FAnchorType = TZozAnchorType::MoveAndResize;
  int64_t Fx1 = 0;
  int64_t Fx2 = 0;
  int64_t Fy1 = 0;
  int64_t Fy2 = 0;

  virtual std::unique_ptr<TAbsoluteAnchorRect> MemberwiseClone() const {
    return std::make_unique<TAbsoluteAnchorRect>(FAnchorType, Fx1, Fy1, Fx2, Fy2);
  }
  std::unique_ptr<TAbsoluteAnchorRect> Clone() const { return MemberwiseClone(); }
  const char* ClassName() const noexcept override { return "TAbsoluteAnchorRect"; }
};

}  // namespace dedodiv
