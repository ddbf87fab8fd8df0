#pragma once
// Value types that drawings share beside lengths and rectangles: gradient
// stops, the alignment of a shadow, reflection or tile, flip modes and the
// hatch patterns of pattern fills.

#include <cstdint>

#include "spreadsheet/core/object_base.h"
#include "spreadsheet/values/drawing_color.h"
#include "spreadsheet/values/drawing_coordinate.h"

namespace dedodiv {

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
