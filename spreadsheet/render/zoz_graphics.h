#pragma once
// The drawing canvas of the rendering engine, as far as the back-end's own
// helpers draw on it: the arrow heads of lines fill polygons and ellipses and
// stroke open polylines. No canvas is made in this program; a renderer that
// draws sheets would implement the rest of the canvas here.

#include <memory>
#include <vector>

#include "spreadsheet/drawing/ui_graphics.h"

namespace dedodiv {

// What a fill operation that can also clip does: draw the shape, or
// intersect the clip region with it, or remove it from the clip region.
enum class TClippingStyle : uint8_t { None = 0, Include = 1, Exclude = 2 };

class IZozGraphics {
 public:
  virtual ~IZozGraphics() = default;
  // Pen or brush may be null (no outline, no fill).
  virtual void DrawLinesWithoutArrows(TUIPen* pen, const std::vector<TUIPointF>& points) = 0;
  virtual void DrawAndFillBeziersWithoutArrows(TUIPen* pen, TUIBrush* brush,
                                               const std::vector<std::vector<TUIPointF>>& paths,
                                               const std::vector<bool>& closed, TClippingStyle clippingStyle) = 0;
  virtual void DrawAndFillPolygon(TUIPen* pen, TUIBrush* brush, const std::vector<TUIPointF>& points,
                                  TClippingStyle clippingStyle) = 0;
};

}  // namespace dedodiv
