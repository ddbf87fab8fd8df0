#pragma once
// Small value records of the DrawingML value model: lengths in EMU, their
// pairs and relative rectangles, copied by value.

#include <compare>
#include <cstdint>

#include "spreadsheet/core/nullable.h"

namespace dedodiv {

// The unit of a length handed to TDrawingCoordinate::Create.
enum class TDrawingUnit : int32_t { emu = 0, cm = 1, mm = 2, inches = 3, pt = 4, pc = 5, pi = 6 };

// A DrawingML length as a signed count of EMU (12700 per point).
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

// A nullable form of each record above, as the public model uses them.
using NullableTDrawingCoordinate = TNullable<TDrawingCoordinate, u"NullableTDrawingCoordinate">;
using NullableTDrawingRelativeRect = TNullable<TDrawingRelativeRect, u"NullableTDrawingRelativeRect">;
using NullableTDrawingPoint = TNullable<TDrawingPoint, u"NullableTDrawingPoint">;

}  // namespace dedodiv
