#include "spreadsheet/render/geometry.h"

#include <gtest/gtest.h>

#include <cmath>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/render/qt_brushes.h"
#include "spreadsheet/render/qt_runtime.h"
#include "tests/spreadsheet/render/null_canvas.h"

namespace dedodiv {
namespace {

TEST(PointOutside, ClampsPointsAndRectangles) {
  double x = 5000000, y = -5000000;
  EXPECT_TRUE(PointOutside::Check(x, y));
  EXPECT_EQ(x, 4000000);
  EXPECT_EQ(y, -4000000);
  x = 1, y = 2;
  EXPECT_FALSE(PointOutside::Check(x, y));
  EXPECT_EQ(x, 1);
  double nan = std::nan(""), zero = 0;
  EXPECT_FALSE(PointOutside::Check(nan, zero));
  EXPECT_FALSE(PointOutside::CheckOnly(4000000, 0));
  EXPECT_TRUE(PointOutside::CheckOnly(4000000.5, 0));

  TUIRectangle outside = TUIRectangle::Create(-5000000, 0, 10, 10);
  EXPECT_TRUE(PointOutside::Check(outside));
  EXPECT_EQ(outside.FX, -5000000);
  TUIRectangle wide = TUIRectangle::Create(-5000000, 0, 6000000, 10);
  EXPECT_FALSE(PointOutside::Check(wide));
  EXPECT_EQ(wide.FX, -4000000);
  EXPECT_EQ(wide.FWidth, 5000000);

  double rx = 3999990, ry = 0, rw = 100, rh = 5;
  EXPECT_FALSE(PointOutside::Check(rx, ry, rw, rh));
  EXPECT_EQ(rw, 10);
  EXPECT_EQ(rh, 5);
  double lx = -5000000, ly = -4500000, lw = 6000000, lh = 9000000;
  EXPECT_FALSE(PointOutside::Check(lx, ly, lw, lh));
  EXPECT_EQ(lx, -4000000);
  EXPECT_EQ(lw, 5000000);
  EXPECT_EQ(ly, -4000000);
  EXPECT_EQ(lh, 8000000);  // bottom 4,500,000 clamped to the limit
}

TEST(DashCalculator, PatternsInPenWidths) {
  using D = TUIDashStyle;
  struct {
    D Style;
    double Width;
    TLineCap Cap;
    bool Compensate;
    std::vector<double> Expected;
  } cases[] = {
      {D::Dash, 0.5, TLineCap::Round, true, {3, 4}},
      {D::Dash, 0.5, TLineCap::Flat, true, {4, 3}},
      {D::Dash, 0.5, TLineCap::Round, false, {4, 3}},
      {D::Dot, 2, TLineCap::Square, true, {0, 4}},
      {D::SmallDash, 1, TLineCap::Flat, false, {3, 1}},
      {D::DashDot, 1, TLineCap::Flat, false, {4, 3, 1, 3}},
      {D::LongDash, 1, TLineCap::Flat, false, {8, 3}},
      {D::LongDashDot, 1, TLineCap::Flat, false, {8, 3, 1, 3}},
      {D::LongDashDotDot, 1, TLineCap::Flat, false, {8, 3, 1, 3, 1, 3}},
      {D::Solid, 3, TLineCap::Round, true, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DashCalculator::GetDashStyle(c.Style, c.Width, c.Cap, c.Compensate), c.Expected) << int(c.Style);
    EXPECT_EQ(DashCalculator::GetDashStyleFloat(c.Style, c.Width, c.Cap, c.Compensate).size(), c.Expected.size());
  }
  EXPECT_TRUE(DashCalculator::ToFloats({}).empty());
}

TEST(BezierUtil, OvalRunsClockwiseFromTheTop) {
  const std::vector<TUIPointF> oval = BezierUtil::GetOval(0, 0, 10, 5);
  ASSERT_EQ(oval.size(), 13u);
  EXPECT_EQ(oval[0], TUIPointF::Create(10, 0));
  EXPECT_EQ(oval[3], TUIPointF::Create(20, 5));
  EXPECT_EQ(oval[6], TUIPointF::Create(10, 10));
  EXPECT_EQ(oval[9], TUIPointF::Create(0, 5));
  EXPECT_EQ(oval[12], oval[0]);
  EXPECT_DOUBLE_EQ(oval[1].FX, 10 + 10 * 0.5541);
  EXPECT_EQ(oval[1].FY, 0);
  EXPECT_DOUBLE_EQ(oval[2].FY, 5 - 5 * 0.5541);  // vertical tangent at the right end
  std::vector<TUIPointF> shortArray(3);
  EXPECT_THROW(BezierUtil::AddCorner(shortArray, 1, 1, 1, 1), ERangeError);
}

TEST(ArrowUtil, EndPointsAndDirections) {
  const TUIPointF a = TUIPointF::Create(0, 0), b = TUIPointF::Create(10, 0);
  int32_t count = 0, first = 0, last = 0;
  EXPECT_TRUE(ArrowUtil::GetPoints({a, a, b, b}, count, first, last));
  EXPECT_EQ(first, 2);
  EXPECT_EQ(last, 1);
  EXPECT_FALSE(ArrowUtil::GetPoints({a}, count, first, last));
  EXPECT_EQ(count, 0);
  double c = 1, s = 1;
  ArrowUtil::CalcRadialCoords(3, 3, 3, 3, c, s);
  EXPECT_EQ(c, 0);
  EXPECT_EQ(s, 0);
  ArrowUtil::CalcRadialCoords(0, 0, 3, 4, c, s);
  EXPECT_DOUBLE_EQ(c, 0.6);
  EXPECT_DOUBLE_EQ(s, 0.8);
  EXPECT_EQ(ArrowUtil::ArrowDimh(TArrowLen::Small), 2);
  EXPECT_EQ(ArrowUtil::ArrowDimw(TArrowWidth::Large), 5);
  EXPECT_EQ(ArrowUtil::ArrowDimh(TArrowLen(7)), 3);
}

// A canvas that records what the arrow heads draw.
class RecordingCanvas : public render_test::NullCanvas {
 public:
  std::vector<std::vector<TUIPointF>> Polygons, Lines, Ovals;
  void DrawLinesWithoutArrows(TUIPen* pen, const std::vector<TUIPointF>& points) override {
    ASSERT_NE(pen, nullptr);
    EXPECT_EQ(pen->Get_LineCap(), TLineCap::Round);
    Lines.push_back(points);
  }
  void DrawAndFillBeziersWithoutArrows(TUIPen*, TUIBrush* brush, const std::vector<std::vector<TUIPointF>>& paths,
                                       const std::vector<bool>&, TClippingStyle) override {
    EXPECT_NE(brush, nullptr);
    Ovals.push_back(paths.at(0));
  }
  using NullCanvas::DrawAndFillPolygon;
  void DrawAndFillPolygon(TUIPen* pen, TUIBrush* brush, const std::vector<TUIPointF>& points,
                          TClippingStyle clip) override {
    EXPECT_EQ(pen, nullptr);
    EXPECT_NE(brush, nullptr);
    EXPECT_EQ(clip, TClippingStyle::None);
    Polygons.push_back(points);
  }
};

TEST(ArrowUtil, NormalArrowOnAWidthTwoPen) {
  TGdipUIPen pen(TUIColor::FromArgb(0, 0, 255), 2);
  pen.Set_TailArrow(TLineArrow::Create(TArrowStyle::Normal, TArrowLen::Medium, TArrowWidth::Medium));
  RecordingCanvas canvas;
  ArrowUtil::DoArrows(canvas, &pen, 0, 0, 100, 0, TClippingStyle::None);
  ASSERT_EQ(canvas.Polygons.size(), 1u);  // the tail only: the head has no arrow
  const std::vector<TUIPointF>& p = canvas.Polygons[0];
  ASSERT_EQ(p.size(), 3u);
  EXPECT_EQ(p[1], TUIPointF::Create(100, 0));
  EXPECT_DOUBLE_EQ(p[0].FX, 94);  // 6 behind the tip
  EXPECT_DOUBLE_EQ(std::fabs(p[0].FY), 3);
  EXPECT_DOUBLE_EQ(std::fabs(p[2].FY), 3);
  TUIPointF start, end;
  ArrowUtil::ShrinkArrows(&pen, 0, 0, 100, 0, 0, 0, 100, 0, start, end);
  EXPECT_EQ(start, TUIPointF::Create(0, 0));
  EXPECT_DOUBLE_EQ(end.FX, 96);  // the line ends 4 before the tip
}

TEST(ArrowUtil, StylesAndClipping) {
  TGdipUIPen pen(TUIColor::FromArgb(255, 0, 0), 1);
  RecordingCanvas canvas;
  ArrowUtil::DrawArrow(canvas, &pen, 0, 0, 10, 0, TArrowStyle::Open, 3, 3, TClippingStyle::Include);
  EXPECT_TRUE(canvas.Lines.empty());
  ArrowUtil::DrawArrow(canvas, &pen, 0, 0, 10, 0, TArrowStyle::Open, 3, 3, TClippingStyle::None);
  EXPECT_EQ(canvas.Lines.size(), 1u);
  ArrowUtil::DrawArrow(canvas, &pen, 0, 0, 10, 0, TArrowStyle::Stealth, 3, 3, TClippingStyle::None);
  ASSERT_EQ(canvas.Polygons.size(), 1u);
  EXPECT_EQ(canvas.Polygons[0].size(), 4u);
  EXPECT_DOUBLE_EQ(canvas.Polygons[0][3].FX, 6);  // the notch at 4f/3 behind the tip
  ArrowUtil::DrawArrow(canvas, &pen, 0, 0, 10, 0, TArrowStyle::Diamond, 3, 2, TClippingStyle::None);
  EXPECT_EQ(canvas.Polygons.back()[1], TUIPointF::Create(13, 0));
  ArrowUtil::DrawArrow(canvas, &pen, 0, 0, 10, 0, TArrowStyle::Oval, 3, 2, TClippingStyle::None);
  ASSERT_EQ(canvas.Ovals.size(), 1u);
  EXPECT_EQ(canvas.Ovals[0][0], TUIPointF::Create(10, -2));  // the top of an ellipse centred on the tip
  // A pen whose colour is empty leaves no visible heads: no brush to fill with.
  TGdipUIPen empty(TUIColor::Empty(), 1);
  RecordingCanvas none;
  ArrowUtil::DrawArrow(none, &empty, 0, 0, 10, 0, TArrowStyle::Open, 3, 3, TClippingStyle::None);
  EXPECT_TRUE(none.Lines.empty());
}

TEST(ArrowUtil, ShrinkingAPolylineKeepsTheCallersPoints) {
  TGdipUIPen pen(TUIColor::FromArgb(0, 0, 0), 2);
  pen.Set_HeadArrow(TLineArrow::Create(TArrowStyle::Stealth, TArrowLen::Medium, TArrowWidth::Medium));
  const TUIPointF a = TUIPointF::Create(0, 0), b = TUIPointF::Create(0, 30);
  const std::vector<TUIPointF> points{a, a, b};
  const std::vector<TUIPointF> shrunk = ArrowUtil::ShrinkArrows(&pen, points);
  ASSERT_EQ(shrunk.size(), 3u);
  // d = 3 * 2 * (2 * 3 + 3) / (6 * 3) = 3, towards the next point.
  EXPECT_EQ(shrunk[0], TUIPointF::Create(0, 3));
  EXPECT_EQ(shrunk[1], TUIPointF::Create(0, 3));
  EXPECT_EQ(shrunk[2], b);
  EXPECT_EQ(points[0], a);
  EXPECT_EQ(ArrowUtil::ShrinkArrows(nullptr, points), points);
}

TEST(GdipRuntime, StatusMessages) {
  EXPECT_NO_THROW(Check(0));
  struct {
    int32_t Status;
    const char16_t* Message;
  } cases[] = {
      {2, u"Error in GDI+: 2 (Invalid Parameter)"},
      {14, u"Error in GDI+: 14 (FontFamily Not Found)"},
      {17, u"Error in GDI+: 17 (Unsupported Gdiplus Version)"},
      {21, u"Error in GDI+: 21 (Unknown error)"},
      {-1, u"Error in GDI+: -1 (Unknown error)"},
  };
  for (const auto& c : cases) {
    try {
      Check(c.Status);
      ADD_FAILURE() << c.Status;
    } catch (const EDedoDivException& e) {
      EXPECT_EQ(e.Message(), c.Message);
    }
  }
}

TEST(GdipRuntime, PointsClampedOnACopy) {
  EXPECT_TRUE(GdipTransform::ToPointF({}).empty());
  const std::vector<TUIPointF> points{TUIPointF::Create(5000000, 0), TUIPointF::Create(10, 10)};
  const std::vector<TPointF32> converted = GdipTransform::ToPointF(points);
  ASSERT_EQ(converted.size(), 2u);
  EXPECT_EQ(converted[0].X, 4000000.0f);
  EXPECT_EQ(points[0].FX, 5000000);  // the caller's array is not changed
  EXPECT_TRUE(GdipTransform::ToPointF({TUIPointF::Create(0, -5e6), TUIPointF::Create(9e6, 1)}).empty());
}

TEST(GdipRuntime, TokensStartOnceAndStopOnce) {
  const int32_t before = StartedTokens();
  uint64_t token = 0;
  InitGDIPlus(token);
  const uint64_t first = token;
  EXPECT_NE(first, 0u);
  InitGDIPlus(token);
  EXPECT_EQ(token, first);
  EXPECT_EQ(StartedTokens(), before + 1);
  ShutdownGDIPlus(token);
  ShutdownGDIPlus(token);
  EXPECT_EQ(token, 0u);
  EXPECT_EQ(StartedTokens(), before);
}

}  // namespace
}  // namespace dedodiv
