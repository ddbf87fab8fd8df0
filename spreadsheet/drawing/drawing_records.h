#pragma once
// The small value types of drawings: lengths in EMU, points, rectangles as
// fractions of a size, gradient stops, alignments, flips and hatch patterns.

#include <compare>
#include <cstdint>

#include "spreadsheet/core/object_base.h"
#include "spreadsheet/drawing/drawing_color.h"

namespace dedodiv {

// The unit of a length handed to TDrawingCoordinate::Create.
enum class TDrawingUnit : int32_t { emu = 0, cm = 1, mm = 2, inches = 3, pt = 4, pc = 5, pi = 6 };

// A DrawingML length: a signed count of EMU (914400 per inch, 12700 per point).
struct TDrawingCoordinate {
  int64_t FEmu = 0;

  static TDrawingCoordinate Create() { return TDrawingCoordinate{}; }
  static TDrawingCoordinate Create(int64_t emu) { return TDrawingCoordinate{emu}; }
  // The value in the unit, rounded to whole EMU with ties to even; raises
  // ErrInternal for a unit outside the enumeration.
  static TDrawingCoordinate Create(double value, TDrawingUnit unit);
  static TDrawingCoordinate FromCm(double value) { return Create(value, TDrawingUnit::cm); }
  static TDrawingCoordinate FromMm(double value) { return Create(value, TDrawingUnit::mm); }
  static TDrawingCoordinate FromInches(double value) { return Create(value, TDrawingUnit::inches); }
  static TDrawingCoordinate FromPoints(double value) { return Create(value, TDrawingUnit::pt); }
  static TDrawingCoordinate FromPi(double value) { return Create(value, TDrawingUnit::pi); }
  static TDrawingCoordinate FromPc(double value) { return Create(value, TDrawingUnit::pc); }
  // Pixels at 96 dots per inch.
  static TDrawingCoordinate FromPixels(double value) { return Create(value / 1.3333333333333333, TDrawingUnit::pt); }

  int64_t Get_Emu() const { return FEmu; }
  double Get_Points() const { return double(FEmu) / 12700; }
  double Get_Pixels() const { return double(FEmu) / 12700 * 1.3333333333333333; }
  double Get_Cm() const { return double(FEmu) / 360000; }
  double Get_Inches() const { return double(FEmu) / 914400; }

  int32_t CompareTo(const TDrawingCoordinate& other) const {
    return FEmu < other.FEmu ? -1 : (FEmu > other.FEmu ? 1 : 0);
  }
  // Of all 64 bits: lengths far down a sheet pass 2^31 EMU.
  int32_t GetHashCode() const;
  friend bool operator==(const TDrawingCoordinate&, const TDrawingCoordinate&) = default;
  friend auto operator<=>(const TDrawingCoordinate&, const TDrawingCoordinate&) = default;
};

struct TDrawingPoint {
  TDrawingCoordinate Fx;
  TDrawingCoordinate Fy;

  static TDrawingPoint Create() { return TDrawingPoint{}; }
  static TDrawingPoint Create(TDrawingCoordinate x, TDrawingCoordinate y) { return TDrawingPoint{x, y}; }
  TDrawingCoordinate Get_X() const { return Fx; }
  TDrawingCoordinate Get_Y() const { return Fy; }
  friend bool operator==(const TDrawingPoint&, const TDrawingPoint&) = default;
};

// A rectangle in fractions of a shape or picture size (1.0 is 100 percent).
struct TDrawingRelativeRect {
  double FLeft = 0.0;
  double FTop = 0.0;
  double FRight = 0.0;
  double FBottom = 0.0;

  static TDrawingRelativeRect Create() { return TDrawingRelativeRect{}; }
  static TDrawingRelativeRect Create(double left, double top, double right, double bottom) {
    return TDrawingRelativeRect{left, top, right, bottom};
  }
  double Get_Width() const { return FRight - FLeft; }
  double Get_Height() const { return FBottom - FTop; }
  // Left, top, right, bottom: the first that differs.
  int32_t CompareTo(const TDrawingRelativeRect& other) const;
  bool Equals(const TDrawingRelativeRect& other) const { return *this == other; }
  int32_t GetHashCode() const;
  // All four equal by plain floating-point comparison.
  friend bool operator==(const TDrawingRelativeRect&, const TDrawingRelativeRect&) = default;
};

// One colour of a gradient at a position from 0 to 1.
struct TDrawingGradientStop {
  double FPosition = 0;
  TDrawingColor FColor;

  // Raises ErrInvalidValue for a position outside 0..1.
  static TDrawingGradientStop Create(double position, const TDrawingColor& color);
  // Raises ErrInvalidValue for a position outside 0..1 and keeps the old one.
  void Set_Position(double value);
  double Get_Position() const { return FPosition; }
  const TDrawingColor& Get_Color() const { return FColor; }

  // The position, then the colour.
  int32_t CompareTo(const TDrawingGradientStop& other) const;
  bool Equals(const TDrawingGradientStop& other) const { return CompareTo(other) == 0; }
  int32_t GetHashCode() const;
  friend bool operator==(const TDrawingGradientStop& a, const TDrawingGradientStop& b) { return a.Equals(b); }
};

// The order and equality of gradient stops, as an object.
class TDrawingGradientStopComparer : public TRefCountObject {
 public:
  int32_t Compare(const TDrawingGradientStop& a, const TDrawingGradientStop& b) const { return a.CompareTo(b); }
  bool Equals(const TDrawingGradientStop& a, const TDrawingGradientStop& b) const { return a.Equals(b); }
  int32_t GetHashCode(const TDrawingGradientStop& a) const { return a.GetHashCode(); }
  using TRefCountObject::Equals;
  using TRefCountObject::GetHashCode;
  const char* ClassName() const noexcept override { return "TDrawingGradientStopComparer"; }
};

// The anchor of a shadow, reflection or tile within a rectangle.
enum class TDrawingRectAlign : int32_t {
  TopLeft = 0, Top = 1, TopRight = 2, Left = 3, Center = 4, Right = 5, BottomLeft = 6, Bottom = 7, BottomRight = 8
};

// How a tiled gradient or picture is mirrored from tile to tile.
enum class TFlipMode : int32_t { None = 0, X = 1, Y = 2, XY = 3 };

// The preset hatch patterns of a pattern fill, by their names in files.
enum class TDrawingPattern : int32_t {
  pct5, pct10, pct20, pct25, pct30, pct40, pct50, pct60, pct70, pct75, pct80, pct90, horz, vert, ltHorz, ltVert,
  dkHorz, dkVert, narHorz, narVert, dashHorz, dashVert, cross, dnDiag, upDiag, ltDnDiag, ltUpDiag, dkDnDiag,
  dkUpDiag, wdDnDiag, wdUpDiag, dashDnDiag, dashUpDiag, diagCross, smCheck, lgCheck, smGrid, lgGrid, dotGrid,
  smConfetti, lgConfetti, horzBrick, diagBrick, solidDmnd, openDmnd, dotDmnd, plaid, sphere, weave, divot, shingle,
  wave, trellis, zigZag
};

}  // namespace dedodiv
