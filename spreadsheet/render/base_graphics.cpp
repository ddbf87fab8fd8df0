// The shared part of every canvas.

#include "spreadsheet/render/base_graphics.h"

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/render/geometry.h"

namespace dedodiv {

TBaseGraphics::~TBaseGraphics() = default;

void TBaseGraphics::CreateSFormat() {
  FBrushesBlack = TUISolidBrush::CreateNew(Colors::Black);
  FBrushesWhite = TUISolidBrush::CreateNew(Colors::White);
}

void TBaseGraphics::DestroySFormat() {
  FBrushesBlack.reset();
  FBrushesWhite.reset();
}

TUIPointF TBaseGraphics::Transform(const TUIPointF& point, const std::vector<double>& m) {
  if (m.size() < 6) throw ERangeError(u"Range check error");
  return TUIPointF{m[0] * point.FX + m[2] * point.FY + m[4], m[1] * point.FX + m[3] * point.FY + m[5]};
}

void TBaseGraphics::DrawLine(TUIPen* pen, double x1, double y1, double x2, double y2) {
  if (pen == nullptr) return;
  TUIPointF start, end;
  ArrowUtil::ShrinkArrows(pen, x1, y1, x2, y2, x1, y1, x2, y2, start, end);
  DrawLineWithoutArrows(pen, start.FX, start.FY, end.FX, end.FY);
  ArrowUtil::DoArrows(*this, pen, x1, y1, x2, y2, TClippingStyle::None);
}

void TBaseGraphics::DrawLines(TUIPen* pen, const std::vector<TUIPointF>& points) {
  if (pen == nullptr) return;
  DrawLinesWithoutArrows(pen, ArrowUtil::ShrinkArrows(pen, points));
  ArrowUtil::DoArrows(*this, pen, points, TClippingStyle::None);
}

void TBaseGraphics::DrawAndFillBeziers(TUIPen* pen, TUIBrush* brush, const std::vector<std::vector<TUIPointF>>& paths,
                                       const std::vector<bool>& closed, TClippingStyle clippingStyle) {
  const bool arrows = clippingStyle == TClippingStyle::None && pen != nullptr && paths.size() == 1 &&
                      closed.size() == 1 && !closed[0];
  if (!arrows) {
    DrawAndFillBeziersWithoutArrows(pen, brush, paths, closed, clippingStyle);
    return;
  }
  DrawAndFillBeziersWithoutArrows(pen, brush, {ArrowUtil::ShrinkArrows(pen, paths[0])}, closed, clippingStyle);
  ArrowUtil::DoArrows(*this, pen, paths[0], clippingStyle);
}

void TBaseGraphics::DrawAndFillBeziers(TUIPen* pen, TUIBrush* brush, const std::vector<TUIPointF>& points,
                                       bool closed, TClippingStyle clippingStyle) {
  DrawAndFillBeziers(pen, brush, std::vector<std::vector<TUIPointF>>{points}, std::vector<bool>{closed},
                     clippingStyle);
}

void TBaseGraphics::DrawAndFillBeziers(TUIPen* pen, TUIBrush* brush, const std::vector<TUIPointF>& points,
                                       bool closed) {
  DrawAndFillBeziers(pen, brush, points, closed, TClippingStyle::None);
}

void TBaseGraphics::DrawAndFillPolygon(TUIPen* pen, TUIBrush* brush, const std::vector<TUIPointF>& points) {
  DrawAndFillPolygon(pen, brush, points, TClippingStyle::None);
}

}  // namespace dedodiv
