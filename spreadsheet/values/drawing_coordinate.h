#pragma once
// Small value records of the DrawingML value model: lengths in EMU, their
// pairs and relative rectangles, copied by value.

#include <compare>
#include <cstdint>

#include "spreadsheet/core/nullable.h"

namespace dedodiv {

// A DrawingML length as a signed count of EMU (12700 per point).
struct TDrawingCoordinate {
  int64_t FEmu = 0;

  static TDrawingCoordinate Create(int64_t emu) { return TDrawingCoordinate{emu}; }
  int64_t Get_Emu() const { return FEmu; }
  friend bool operator==(const TDrawingCoordinate&, const TDrawingCoordinate&) = default;
  friend auto operator<=>(const TDrawingCoordinate&, const TDrawingCoordinate&) = default;
};

struct TDrawingPoint {
  TDrawingCoordinate Fx;
  TDrawingCoordinate Fy;
};

struct TDrawingRelativeRect {
  double FLeft = 0.0;
  double FTop = 0.0;
  double FRight = 0.0;
  double FBottom = 0.0;

  static TDrawingRelativeRect Create() { return TDrawingRelativeRect{}; }
  static TDrawingRelativeRect Create(double left, double top, double right, double bottom) {
    return TDrawingRelativeRect{left, top, right, bottom};
  }
  // All four equal by plain floating-point comparison.
  friend bool operator==(const TDrawingRelativeRect&, const TDrawingRelativeRect&) = default;
};

// A nullable form of each record above, as the public model uses them.
using NullableTDrawingCoordinate = TNullable<TDrawingCoordinate, u"NullableTDrawingCoordinate">;
using NullableTDrawingRelativeRect = TNullable<TDrawingRelativeRect, u"NullableTDrawingRelativeRect">;
using NullableTDrawingPoint = TNullable<TDrawingPoint, u"NullableTDrawingPoint">;

}  // namespace dedodiv
