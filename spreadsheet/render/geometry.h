#pragma once
// Stateless geometry of the back-end: coordinates kept inside the range the
// drawing layer handles safely, dash patterns, Bezier corners and ellipses,
// and the arrow heads at the ends of lines.

#include <cstdint>
#include <vector>

#include "spreadsheet/drawing/drawing_enums.h"
#include "spreadsheet/drawing/line_arrow.h"
#include "spreadsheet/drawing/ui_graphics.h"
#include "spreadsheet/render/zoz_graphics.h"

namespace dedodiv {

struct PointOutside {
  // The largest coordinate, in either direction, the drawing layer is given.
  static constexpr double Limit = 4000000.0;

  // Clamps each coordinate into -Limit..Limit; true when one was changed. NaN stays.
  static bool Check(double& x, double& y);
  // True when a coordinate lies outside the range; changes nothing.
  static bool CheckOnly(double x, double y);
  static bool Check(TUIPointF& point) { return Check(point.FX, point.FY); }
  // True, with the rectangle unchanged, when it lies wholly outside the
  // range; otherwise clamps it to the range and returns false.
  static bool Check(TUIRectangle& rect);
  static bool Check(double& x, double& y, double& width, double& height);
};

struct DashCalculator {
  // Dash and gap lengths in the units of the width; a width below 1 counts
  // as 1. With compensateCaps and a cap that is not Flat, each dash is
  // shortened and each gap lengthened by the width. Solid gives none.
  static std::vector<double> GetDashStyle(TUIDashStyle style, double width, TLineCap cap, bool compensateCaps);
  static std::vector<float> GetDashStyleFloat(TUIDashStyle style, double width, TLineCap cap, bool compensateCaps);
  static std::vector<float> ToFloats(const std::vector<double>& values);
};

struct BezierUtil {
  // The corner factor of the quarter ellipses.
  static constexpr double K = 0.5541;
  // Writes the three points of a quarter ellipse at index..index+2,
  // continuing from the point at index-1; quadrant 1 goes from the top of
  // an ellipse to its right end, 2 on to the bottom, 3 to the left end and
  // 0 back to the top. Indices outside the array raise ERangeError.
  static void AddCorner(std::vector<TUIPointF>& points, int32_t index, double rx, double ry, int32_t quadrant);
  // The 13 points of a closed ellipse with centre (x + rx, y + ry), from
  // the top clockwise (y down); the last point is the first.
  static std::vector<TUIPointF> GetOval(double x, double y, double rx, double ry);
};

struct ArrowUtil {
  static double ArrowDimh(TArrowLen length);
  static double ArrowDimw(TArrowWidth width);
  // The unit vector from (x1, y1) towards (x2, y2); a component whose two
  // coordinates are equal is 0.
  static void CalcRadialCoords(double x1, double y1, double x2, double y2, double& cos, double& sin);
  // The points that give the direction at each end of a polyline: first is
  // the first point that differs from the start, last the last point that
  // differs from the end. False for fewer than two points.
  static bool GetPoints(const std::vector<TUIPointF>& points, int32_t& count, int32_t& first, int32_t& last);
  // One arrow head with its tip at (xTip, yTip), pointing away from (xFrom, yFrom).
  static void DrawArrow(IZozGraphics& canvas, TUIPen* pen, double xFrom, double yFrom, double xTip, double yTip,
                        TArrowStyle style, double length, double width, TClippingStyle clippingStyle);
  static void DrawOvalArrow(IZozGraphics& canvas, TUIPen* pen, double x, double y, double rx, double ry);
  // Head arrow at (x4, y4) pointing away from (x3, y3); tail arrow at (x2, y2) away from (x1, y1).
  static void DoArrows(IZozGraphics& canvas, TUIPen* pen, double x1, double y1, double x2, double y2, double x3,
                       double y3, double x4, double y4, TClippingStyle clippingStyle);
  static void DoArrows(IZozGraphics& canvas, TUIPen* pen, double x1, double y1, double x2, double y2,
                       TClippingStyle clippingStyle);
  static void DoArrows(IZozGraphics& canvas, TUIPen* pen, const std::vector<TUIPointF>& points,
                       TClippingStyle clippingStyle);
  // Moves (x, y) along (cos, sin) by how far the arrow head reaches back from its tip.
  static void ShrinkArrow(TArrowStyle style, double& x, double& y, double lengthFactor, double penWidth,
                          double widthFactor, double cos, double sin);
  // The ends of a line moved back so that it ends where its arrow heads begin.
  static void ShrinkArrows(const TUIPen* pen, double x1, double y1, double x2, double y2, double x3, double y3,
                           double x4, double y4, TUIPointF& start, TUIPointF& end);
  // A copy of the polyline with its end points moved back for the arrow heads.
  static std::vector<TUIPointF> ShrinkArrows(const TUIPen* pen, const std::vector<TUIPointF>& points);
};

}  // namespace dedodiv
