// Coordinates, dash patterns, Bezier corners and arrow heads.

#include "spreadsheet/render/geometry.h"

#include <algorithm>
#include <cmath>

#include "spreadsheet/core/dedodiv_exception.h"

namespace dedodiv {

namespace {
constexpr double L = PointOutside::Limit;
}  // namespace

bool PointOutside::Check(double& x, double& y) {
  bool changed = false;
  if (x > L) x = L, changed = true;
  if (y > L) y = L, changed = true;
  if (x < -L) x = -L, changed = true;
  if (y < -L) y = -L, changed = true;
  return changed;
}

bool PointOutside::CheckOnly(double x, double y) { return x > L || y > L || x < -L || y < -L; }

bool PointOutside::Check(TUIRectangle& rect) {
  if (rect.Get_Right() < -L || rect.Get_Bottom() < -L || rect.FX > L || rect.FY > L) return true;
  const double left = rect.FX >= -L ? rect.FX : -L;
  const double right = std::min(rect.Get_Right(), L);
  const double top = rect.FY >= -L ? rect.FY : -L;
  const double bottom = std::min(rect.Get_Bottom(), L);
  rect = TUIRectangle::FromLTRB(left, top, right, bottom);
  return false;
}

bool PointOutside::Check(double& x, double& y, double& width, double& height) {
  const double r = x + width;
  const double b = y + height;
  if (r < -L || b < -L || x > L || y > L) return true;
  if (x < -L) x = -L, width = r + L;
  if (y < -L) y = -L, height = b + L;
  if (r > L) width = L - x;
  if (b > L) height = L - y;
  return false;
}

std::vector<double> DashCalculator::GetDashStyle(TUIDashStyle style, double width, TLineCap cap,
                                                 bool compensateCaps) {
  const double w = std::max(1.0, width);
  const double a = compensateCaps && cap != TLineCap::Flat ? -w : 0.0;
  switch (style) {
    case TUIDashStyle::Dot: return {w + a, w - a};
    case TUIDashStyle::SmallDash: return {3 * w + a, w - a};
    case TUIDashStyle::Dash: return {4 * w + a, 3 * w - a};
    case TUIDashStyle::DashDot: return {4 * w + a, 3 * w - a, w + a, 3 * w - a};
    case TUIDashStyle::LongDash: return {8 * w + a, 3 * w - a};
    case TUIDashStyle::LongDashDot: return {8 * w + a, 3 * w - a, w + a, 3 * w - a};
    case TUIDashStyle::LongDashDotDot: return {8 * w + a, 3 * w - a, w + a, 3 * w - a, w + a, 3 * w - a};
    default: return {};
  }
}

std::vector<float> DashCalculator::GetDashStyleFloat(TUIDashStyle style, double width, TLineCap cap,
                                                     bool compensateCaps) {
  return ToFloats(GetDashStyle(style, width, cap, compensateCaps));
}

std::vector<float> DashCalculator::ToFloats(const std::vector<double>& values) {
  return std::vector<float>(values.begin(), values.end());
}

void BezierUtil::AddCorner(std::vector<TUIPointF>& points, int32_t index, double rx, double ry, int32_t quadrant) {
  if (index < 1 || int64_t(index) + 2 >= int64_t(points.size())) throw ERangeError(u"Range check error");
  const TUIPointF p0 = points[size_t(index) - 1];
  const double sx = quadrant <= 1 ? 1 : -1;
  const double sy = quadrant == 0 || quadrant == 3 ? 1 : -1;
  const double h = quadrant == 1 || quadrant == 3 ? 0 : 1;
  const double cx = rx * K * (-sy);
  const double cy = ry * K * (-sx);
  const TUIPointF p3 = TUIPointF::Create(p0.FX + sx * rx, p0.FY - sy * ry);
  points[size_t(index) + 2] = p3;
  points[size_t(index)] = TUIPointF::Create(p0.FX + cx * (1 - h), p0.FY + cy * h);
  points[size_t(index) + 1] = TUIPointF::Create(p3.FX + cx * h, p3.FY + cy * (1 - h));
}

std::vector<TUIPointF> BezierUtil::GetOval(double x, double y, double rx, double ry) {
  std::vector<TUIPointF> points(13);
  points[0] = TUIPointF::Create(x + rx, y);
  AddCorner(points, 1, rx, ry, 1);
  AddCorner(points, 4, rx, ry, 2);
  AddCorner(points, 7, rx, ry, 3);
  AddCorner(points, 10, rx, ry, 0);
  return points;
}

namespace {
double ArrowFactor(int32_t v) {
  switch (v) {
    case 0: return 2;
    case 2: return 5;
    default: return 3;
  }
}
}  // namespace

double ArrowUtil::ArrowDimh(TArrowLen length) { return ArrowFactor(int32_t(length)); }
double ArrowUtil::ArrowDimw(TArrowWidth width) { return ArrowFactor(int32_t(width)); }

void ArrowUtil::CalcRadialCoords(double x1, double y1, double x2, double y2, double& cos, double& sin) {
  const double d = std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
  cos = x1 != x2 ? (x2 - x1) / d : 0;
  sin = y1 != y2 ? (y2 - y1) / d : 0;
}

bool ArrowUtil::GetPoints(const std::vector<TUIPointF>& points, int32_t& count, int32_t& first, int32_t& last) {
  count = int32_t(points.size());
  if (count < 2) {
    count = first = last = 0;
    return false;
  }
  first = 1;
  while (first < count - 1 && points[size_t(first)] == points[0]) ++first;
  last = count - 1;
  while (last >= 1) {
    if (!(points[size_t(last)] == points[size_t(count) - 1])) return true;
    --last;
  }
  return true;
}

void ArrowUtil::DrawArrow(IZozGraphics& canvas, TUIPen* pen, double xFrom, double yFrom, double xt, double yt,
                          TArrowStyle style, double f, double g, TClippingStyle clippingStyle) {
  if (style == TArrowStyle::None || pen == nullptr) return;
  double c = 0, s = 0;
  CalcRadialCoords(xFrom, yFrom, xt, yt, c, s);
  if (style == TArrowStyle::Oval) {
    DrawOvalArrow(canvas, pen, xt, yt, f, g);
    return;
  }
  std::vector<TUIPointF> points;
  if (style == TArrowStyle::Diamond) {
    points = {TUIPointF::Create(xt + g * s, yt - g * c), TUIPointF::Create(xt + f * c, yt + f * s),
              TUIPointF::Create(xt - g * s, yt + g * c), TUIPointF::Create(xt - f * c, yt - f * s)};
  } else {
    const double m = 2 * f;
    points = {TUIPointF::Create(xt - m * c + g * s, yt - m * s - g * c), TUIPointF::Create(xt, yt),
              TUIPointF::Create(xt - m * c - g * s, yt - m * s + g * c)};
    if (style == TArrowStyle::Stealth)
      points.push_back(TUIPointF::Create(xt - (4 * f / 3) * c, yt - (4 * f / 3) * s));
  }
  if (style != TArrowStyle::Open) {
    std::unique_ptr<TUISolidBrush> brush = TUISolidBrush::CreateNew(pen->Get_Color());
    canvas.DrawAndFillPolygon(nullptr, brush.get(), points, TClippingStyle::None);
    return;
  }
  if (clippingStyle != TClippingStyle::None) return;
  std::unique_ptr<TUIPen> open = TUIPen::CreateNew(pen->Get_Color(), pen->Get_Width());
  if (!open) return;
  open->Set_LineCap(TLineCap::Round);
  canvas.DrawLinesWithoutArrows(open.get(), points);
}

void ArrowUtil::DrawOvalArrow(IZozGraphics& canvas, TUIPen* pen, double x, double y, double rx, double ry) {
  std::vector<std::vector<TUIPointF>> paths{BezierUtil::GetOval(x - rx, y - ry, rx, ry)};
  if (pen == nullptr) return;
  std::unique_ptr<TUISolidBrush> brush = TUISolidBrush::CreateNew(pen->Get_Color());
  canvas.DrawAndFillBeziersWithoutArrows(nullptr, brush.get(), paths, {true}, TClippingStyle::None);
}

void ArrowUtil::DoArrows(IZozGraphics& canvas, TUIPen* pen, double x1, double y1, double x2, double y2, double x3,
                         double y3, double x4, double y4, TClippingStyle clippingStyle) {
  if (pen == nullptr) return;
  const double r = std::max(pen->Get_Zoom100(), pen->Get_Width() / 2);
  const TLineArrow head = pen->Get_HeadArrow();
  if (head.FStyle != TArrowStyle::None)
    DrawArrow(canvas, pen, x3, y3, x4, y4, head.FStyle, ArrowDimh(head.FLen) * r, ArrowDimw(head.FWidth) * r,
              clippingStyle);
  const TLineArrow tail = pen->Get_TailArrow();
  if (tail.FStyle != TArrowStyle::None)
    DrawArrow(canvas, pen, x1, y1, x2, y2, tail.FStyle, ArrowDimh(tail.FLen) * r, ArrowDimw(tail.FWidth) * r,
              clippingStyle);
}

void ArrowUtil::DoArrows(IZozGraphics& canvas, TUIPen* pen, double x1, double y1, double x2, double y2,
                         TClippingStyle clippingStyle) {
  DoArrows(canvas, pen, x1, y1, x2, y2, x2, y2, x1, y1, clippingStyle);
}

void ArrowUtil::DoArrows(IZozGraphics& canvas, TUIPen* pen, const std::vector<TUIPointF>& points,
                         TClippingStyle clippingStyle) {
  int32_t count = 0, first = 0, last = 0;
  if (!GetPoints(points, count, first, last)) return;
  const TUIPointF& pl = points[size_t(last)];
  const TUIPointF& pe = points[size_t(count) - 1];
  const TUIPointF& pf = points[size_t(first)];
  const TUIPointF& p0 = points[0];
  DoArrows(canvas, pen, pl.FX, pl.FY, pe.FX, pe.FY, pf.FX, pf.FY, p0.FX, p0.FY, clippingStyle);
}

void ArrowUtil::ShrinkArrow(TArrowStyle style, double& x, double& y, double hf, double pw, double wf, double c,
                            double s) {
  double d;
  if (style == TArrowStyle::Normal)
    d = hf * pw * (wf + 1) / (2 * wf);
  else if (style == TArrowStyle::Stealth)
    d = hf * pw * (2 * wf + 3) / (6 * wf);
  else
    return;
  x = x + d * c;
  y = y + d * s;
}

void ArrowUtil::ShrinkArrows(const TUIPen* pen, double x1, double y1, double x2, double y2, double x3, double y3,
                             double x4, double y4, TUIPointF& start, TUIPointF& end) {
  start = TUIPointF::Create(x1, y1);
  end = TUIPointF::Create(x4, y4);
  if (pen == nullptr) return;
  const TLineArrow head = pen->Get_HeadArrow();
  const TLineArrow tail = pen->Get_TailArrow();
  if (head.FStyle == TArrowStyle::None && tail.FStyle == TArrowStyle::None) return;
  const double pw = pen->Get_Width();
  double c1 = 0, s1 = 0;
  CalcRadialCoords(x1, y1, x2, y2, c1, s1);
  ShrinkArrow(head.FStyle, start.FX, start.FY, ArrowDimh(head.FLen), pw, ArrowDimw(head.FWidth), c1, s1);
  double c2 = 0, s2 = 0;
  CalcRadialCoords(x3, y3, x4, y4, c2, s2);
  ShrinkArrow(tail.FStyle, end.FX, end.FY, ArrowDimh(tail.FLen), pw, ArrowDimw(tail.FWidth), -c2, -s2);
}

std::vector<TUIPointF> ArrowUtil::ShrinkArrows(const TUIPen* pen, const std::vector<TUIPointF>& points) {
  if (pen == nullptr) return points;
  if (pen->Get_HeadArrow().FStyle == TArrowStyle::None && pen->Get_TailArrow().FStyle == TArrowStyle::None)
    return points;
  int32_t count = 0, first = 0, last = 0;
  if (!GetPoints(points, count, first, last)) return points;
  TUIPointF start, end;
  const TUIPointF &p0 = points[0], &pf = points[size_t(first)], &pl = points[size_t(last)],
                  &pe = points[size_t(count) - 1];
  ShrinkArrows(pen, p0.FX, p0.FY, pf.FX, pf.FY, pl.FX, pl.FY, pe.FX, pe.FY, start, end);
  std::vector<TUIPointF> result(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    if (i < first)
      result[size_t(i)] = start;
    else if (i <= last)
      result[size_t(i)] = points[size_t(i)];
    else
      result[size_t(i)] = end;
  }
  return result;
}

}  // namespace dedodiv
