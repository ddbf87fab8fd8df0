#include "spreadsheet/render/qt_canvas.h"

#include <gtest/gtest.h>

#include <QImage>
#include <functional>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/drawing/graphics_factory.h"
#include "spreadsheet/render/qt_graphics_factory.h"
#include "spreadsheet/render/geometry.h"
#include "spreadsheet/render/qt_fonts.h"
#include "spreadsheet/render/qt_images.h"
#include "spreadsheet/render/qt_surfaces.h"
#include "tests/spreadsheet/render/null_canvas.h"

namespace dedodiv {
namespace {

TUIColor Rgb(int r, int g, int b) { return TUIColor::FromArgb(r, g, b); }
const QRgb kNone = 0;

UString MessageOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const Exception& e) {
    return e.Message();
  }
  return u"";
}

TTextAndUnicodeInfo Text(const UString& s, TZozReadingOrder order = TZozReadingOrder::Context) {
  return TTextAndUnicodeInfo::Create(TRichString(s), order);
}

// A transparent image drawn on in device pixels through a canvas that
// borrows the surface's painting context.
struct Surface {
  QImage image;
  std::unique_ptr<TUIGraphics> graphics;
  std::shared_ptr<IZozGraphics> canvas;
  std::unique_ptr<TUISolidBrush> red = TUISolidBrush::CreateNew(Rgb(255, 0, 0));
  std::unique_ptr<TUISolidBrush> blue = TUISolidBrush::CreateNew(Rgb(0, 0, 255));

  explicit Surface(int width = 60, int height = 40) : image(width, height, QImage::Format_ARGB32) {
    image.fill(0);
    graphics = GraphicsFactory().CreateNativeGraphics(reinterpret_cast<intptr_t>(&image), 1);
    graphics->SetMode(TInterpolationMode::NearestNeighbor, TSmoothingMode::None);
    canvas = dynamic_cast<TGDIPlusGraphicsFactory&>(GraphicsFactory()).CreateGraphicsCreator(*graphics);
  }
  QRgb At(int x, int y) const { return image.pixel(x, y); }
  // The columns of row y whose pixel is `colour`, as [first, last].
  std::pair<int, int> Span(int y, QRgb colour) const {
    int first = -1, last = -1;
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) == colour) last = x, first = first < 0 ? x : first;
    return {first, last};
  }
  bool Blank() const {
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (image.pixel(x, y) != kNone) return false;
    return true;
  }
};

// --- What every canvas shares ---

// Records the device operations the shared line and curve code makes.
class ArrowCanvas : public render_test::NullCanvas {
 public:
  std::vector<std::vector<TUIPointF>> Lines, Curves, Polygons;
  void DrawLineWithoutArrows(TUIPen*, double x1, double y1, double x2, double y2) override {
    Lines.push_back({{x1, y1}, {x2, y2}});
  }
  void DrawAndFillBeziersWithoutArrows(TUIPen*, TUIBrush*, const std::vector<std::vector<TUIPointF>>& paths,
                                       const std::vector<bool>&, TClippingStyle) override {
    for (const auto& p : paths) Curves.push_back(p);
  }
  using NullCanvas::DrawAndFillPolygon;
  void DrawAndFillPolygon(TUIPen*, TUIBrush*, const std::vector<TUIPointF>& points, TClippingStyle) override {
    Polygons.push_back(points);
  }
};

TEST(BaseCanvas, TransformByMatrix) {
  render_test::NullCanvas canvas;
  struct Case {
    std::vector<double> matrix;
    TUIPointF expected;
  };
  for (const Case& c : {Case{{1, 0, 0, 1, 10, 20}, {12, 23}}, Case{{0, 1, -1, 0, 0, 0}, {-3, 2}},
                        Case{{2, 0, 0, 3, 0, 0, 99}, {4, 9}}}) {
    EXPECT_EQ(canvas.Transform(TUIPointF{2, 3}, c.matrix), c.expected);
  }
  EXPECT_THROW(canvas.Transform(TUIPointF{2, 3}, {1, 0, 0, 1, 10}), ERangeError);
}

TEST(BaseCanvas, BrushesLiveBetweenCreateAndDestroySFormat) {
  render_test::NullCanvas canvas;
  EXPECT_EQ(canvas.Get_BrushesBlack(), nullptr);
  EXPECT_EQ(canvas.Get_BrushesWhite(), nullptr);
  canvas.CreateSFormat();
  ASSERT_NE(canvas.Get_BrushesBlack(), nullptr);
  EXPECT_EQ(canvas.Get_BrushesBlack()->Get_Color().ToArgb(), int32_t(0xFF000000));
  EXPECT_EQ(canvas.Get_BrushesWhite()->Get_Color().ToArgb(), int32_t(0xFFFFFFFF));
  canvas.TagContentBegin(TTagType::Chart, u"c");
  canvas.TagCellBegin(1, 2);
  EXPECT_EQ(canvas.Get_CurrentTagId(), 0);
  canvas.DestroySFormat();
  EXPECT_EQ(canvas.Get_BrushesBlack(), nullptr);
  EXPECT_EQ(canvas.Get_BrushesWhite(), nullptr);
}

TEST(BaseCanvas, ArrowHeadsOnlyOnOneOpenCurveDrawnWithoutClipping) {
  std::unique_ptr<TUIPen> pen = TUIPen::CreateNew(Rgb(0, 0, 0), 1);
  pen->Set_HeadArrow(TLineArrow{TArrowStyle::Normal, TArrowLen::Medium, TArrowWidth::Medium});
  pen->Set_TailArrow(TLineArrow{TArrowStyle::Normal, TArrowLen::Medium, TArrowWidth::Medium});
  const std::vector<TUIPointF> curve{{0, 0}, {10, 0}, {20, 0}, {30, 0}};
  struct Case {
    const char* name;
    std::function<void(ArrowCanvas&)> draw;
    size_t heads;
  };
  const Case cases[] = {
      {"open", [&](ArrowCanvas& c) { c.DrawAndFillBeziers(pen.get(), nullptr, curve, false); }, 2},
      {"closed", [&](ArrowCanvas& c) { c.DrawAndFillBeziers(pen.get(), nullptr, curve, true); }, 0},
      {"two paths", [&](ArrowCanvas& c) { c.DrawAndFillBeziers(pen.get(), nullptr, {curve, curve}, {false, false},
                                                               TClippingStyle::None); }, 0},
      {"include", [&](ArrowCanvas& c) { c.DrawAndFillBeziers(pen.get(), nullptr, curve, false,
                                                             TClippingStyle::Include); }, 0},
      {"no pen", [&](ArrowCanvas& c) { c.DrawAndFillBeziers(nullptr, nullptr, curve, false); }, 0},
      {"polygon", [&](ArrowCanvas& c) { c.DrawAndFillPolygon(pen.get(), nullptr, curve); }, 1},
  };
  for (const Case& c : cases) {
    ArrowCanvas canvas;
    c.draw(canvas);
    // The polygon case draws the polygon itself and no heads.
    EXPECT_EQ(canvas.Polygons.size(), c.heads) << c.name;
    if (c.heads == 2) {
      ASSERT_EQ(canvas.Curves.size(), 1u);
      EXPECT_GT(canvas.Curves[0].front().FX, 0) << "shortened at its start";
      EXPECT_LT(canvas.Curves[0].back().FX, 30) << "shortened at its end";
    }
  }
}

TEST(BaseCanvas, LineWithoutArrowsIsDrawnAsGiven) {
  ArrowCanvas canvas;
  std::unique_ptr<TUIPen> pen = TUIPen::CreateNew(Rgb(0, 0, 0), 3);
  canvas.DrawLine(pen.get(), 1, 2, 30, 40);
  ASSERT_EQ(canvas.Lines.size(), 1u);
  EXPECT_EQ(canvas.Lines[0], (std::vector<TUIPointF>{{1, 2}, {30, 40}}));
  EXPECT_TRUE(canvas.Polygons.empty());
  canvas.DrawLine(nullptr, 1, 2, 30, 40);
  canvas.DrawLines(nullptr, {{1, 2}, {3, 4}});
  EXPECT_EQ(canvas.Lines.size(), 1u);
}

// --- The Qt canvas: state and transforms ---

TEST(QtCanvas, SavedStatesAndStringFormats) {
  Surface s;
  auto& canvas = dynamic_cast<GdiPlusGraphics&>(*s.canvas);
  EXPECT_EQ(MessageOf([&] { canvas.RestoreState(); }), u"Index out of bounds");
  canvas.CreateSFormat();
  canvas.CreateSFormat();
  EXPECT_EQ(canvas.Get_SavedStates(), 2);
  canvas.DestroySFormat();
  EXPECT_NE(canvas.Get_BrushesBlack(), nullptr);
  EXPECT_EQ(canvas.Get_SavedStates(), 2);
  canvas.Scale(2, 2);
  canvas.DestroySFormat();
  EXPECT_EQ(canvas.Get_BrushesBlack(), nullptr);
  EXPECT_EQ(canvas.Get_SavedStates(), 0);
  EXPECT_EQ(canvas.GetMatrix(), (std::vector<double>{1, 0, 0, 1, 0, 0})) << "the outer state is back";

  canvas.SaveTransform();
  canvas.SetClipReplace(TUIRectangle{0, 0, 10, 10});
  canvas.Scale(3, 3);
  canvas.ResetTransform();
  EXPECT_EQ(canvas.GetMatrix(), (std::vector<double>{1, 0, 0, 1, 0, 0}));
  canvas.FillRectangle(s.red.get(), 20, 20, 5, 5);
  EXPECT_EQ(s.At(22, 22), qRgb(255, 0, 0)) << "the clip was restored too";
}

TEST(QtCanvas, Transforms) {
  Surface s;
  IZozGraphics& canvas = *s.canvas;
  canvas.Scale(2, 3);
  EXPECT_EQ(canvas.GetMatrix(), (std::vector<double>{2, 0, 0, 3, 0, 0}));
  EXPECT_EQ(canvas.Transform(TUIPointF{1, 1}), (TUIPointF{2, 3}));
  canvas.Scale(2, 3, 0.5, 0.5);  // about (2, 3)
  const TUIPointF fixed = canvas.Transform(TUIPointF{2, 3});
  EXPECT_NEAR(fixed.FX, 4, 1e-5);
  EXPECT_NEAR(fixed.FY, 9, 1e-5);
  const TUIPointF moved = canvas.Transform(TUIPointF{4, 5});
  EXPECT_NEAR(moved.FX, 6, 1e-5);
  EXPECT_NEAR(moved.FY, 12, 1e-5);

  Surface r;
  r.canvas->Rotate(10, 20, 90);
  const TUIPointF p = r.canvas->Transform(TUIPointF{11, 20});
  EXPECT_NEAR(p.FX, 10, 1e-5);
  EXPECT_NEAR(p.FY, 19, 1e-5) << "one unit to the right becomes one unit above";
  r.canvas->Rotate(5e6, 0, 45);  // an anchor out of range changes nothing
  const TUIPointF q = r.canvas->Transform(TUIPointF{11, 20});
  EXPECT_NEAR(q.FY, 19, 1e-5);
}

// --- Text ---

TEST(QtCanvas, DrawStringAdvancesInItsReadingOrder) {
  std::unique_ptr<TUIFont> font = TUIFont::CreateNew(u"Liberation Sans", 20, TUIFontStyles());
  struct Case {
    UString text;
    bool rtl;
  };
  for (const Case& c : {Case{u"Hello", false}, Case{u"\u05E9\u05DC\u05D5\u05DD", true}}) {
    Surface s(400, 60);
    const double w = s.canvas->MeasureString(Text(c.text), *font, nullptr).FWidth;
    ASSERT_GT(w, 20);
    double x = 100;
    s.canvas->DrawString(Text(c.text), *font, TUITextDecoration{}, s.blue.get(), x, 40, true, 150, nullptr);
    EXPECT_DOUBLE_EQ(x, c.rtl ? 100 - w : 100 + w);
    // Ink lies right of 100 for the left-to-right text, left of 250 (x + width) for the other.
    int first = 400, last = -1;
    for (int y = 0; y < 60; ++y)
      for (int xx = 0; xx < 400; ++xx)
        if (qAlpha(s.At(xx, y)) != 0) first = std::min(first, xx), last = std::max(last, xx);
    ASSERT_GE(last, 0);
    if (c.rtl) {
      EXPECT_LE(last, 251);
      EXPECT_GE(first, int(250 - w) - 2);
    } else {
      EXPECT_GE(first, 99);
      EXPECT_LE(last, int(100 + w) + 2);
    }
  }
}

TEST(QtCanvas, TextOutlinedWithAPen) {
  Surface s(200, 60);
  std::unique_ptr<TUIFont> font = TUIFont::CreateNew(u"Liberation Sans", 30, TUIFontStyles());
  std::unique_ptr<TUIPen> pen = TUIPen::CreateNew(Rgb(0, 0, 255), 1);
  double x = 10;
  s.canvas->DrawString(Text(u"O"), *font, TUITextDecoration{}, pen.get(), nullptr, x, 50, false, 0, nullptr);
  // The letter's outline is drawn, its inside is not filled.
  const std::pair<int, int> row = s.Span(30, qRgb(0, 0, 255));
  ASSERT_GE(row.first, 10);
  EXPECT_GT(row.second - row.first, 10);
  EXPECT_EQ(s.At((row.first + row.second) / 2, 30), kNone);
}

TEST(QtCanvas, DrawStringOutOfRangeDrawsNothing) {
  Surface s;
  std::unique_ptr<TUIFont> font = TUIFont::CreateNew(u"Liberation Sans", 20, TUIFontStyles());
  double x = 5000000;
  s.canvas->DrawString(Text(u"abc"), *font, TUITextDecoration{}, s.red.get(), x, 20, true, 0, nullptr);
  EXPECT_EQ(x, 5000000);
  EXPECT_TRUE(s.Blank());
}

TEST(QtCanvas, MeasuringLongTextsLineFeedsAndEmptyText) {
  Surface s;
  std::unique_ptr<TUIFont> font = TUIFont::CreateNew(u"Liberation Sans", 10, TUIFontStyles());
  IZozGraphics& canvas = *s.canvas;
  const TUISize one = canvas.MeasureString(Text(u"word "), *font, nullptr);
  ASSERT_GT(one.FHeight, 0);

  UString longText;
  for (int i = 0; i < 4000; ++i) longText += u"word ";
  ASSERT_EQ(longText.size(), 20000u);
  double sum = 0;
  int pieces = 0;
  for (int32_t start = 0; start < int32_t(longText.size()); ++pieces) {
    const int32_t n = CharUtils::CutStringAtMaxLen(longText, start, int32_t(longText.size()), 8192);
    EXPECT_LE(n, 8192);
    sum += canvas.MeasureString(Text(longText.substr(size_t(start), size_t(n))), *font, nullptr).FWidth;
    start += n;
  }
  EXPECT_EQ(pieces, 3);
  const TUISize all = canvas.MeasureString(Text(longText), *font, nullptr);
  EXPECT_NEAR(all.FWidth, sum, 1e-6 * sum);
  EXPECT_EQ(all.FHeight, one.FHeight);

  const TUISize feed = canvas.MeasureString(Text(u"a\nb"), *font, nullptr);
  EXPECT_EQ(feed.FWidth, canvas.MeasureString(Text(UString(u"a\0b", 3)), *font, nullptr).FWidth);
  EXPECT_EQ(feed.FHeight, one.FHeight) << "one line";

  const TUISize empty = canvas.MeasureStringEmptyHasHeight(Text(u""), *font, nullptr);
  EXPECT_EQ(empty.FWidth, 0);
  EXPECT_EQ(empty.FHeight, canvas.MeasureString(TTextAndUnicodeInfo_Mg(), *font, nullptr).FHeight);
  EXPECT_EQ(canvas.IncX(3, TZozReadingOrder::RightToLeft), -3);
  EXPECT_EQ(canvas.IncX(3, TZozReadingOrder::Context), 3);
}

// --- Shapes and clipping ---

TEST(QtCanvas, RectanglesWithNegativeSizes) {
  Surface s;
  s.canvas->FillRectangle(s.red.get(), 20, 5, -10, 10);
  EXPECT_EQ(s.Span(10, qRgb(255, 0, 0)), (std::pair<int, int>{10, 19}));
  s.canvas->FillRectangle(s.blue.get(), TUIRectangle{40, 30, -10, -10});
  EXPECT_EQ(s.Span(25, qRgb(0, 0, 255)), (std::pair<int, int>{30, 39}));
  s.canvas->FillRectangle(nullptr, 0, 0, 60, 40);
  s.canvas->FillRectangle(s.red.get(), -9e6, 0, 10, 10);  // wholly out of range
  EXPECT_EQ(s.At(0, 0), kNone);
}

TEST(QtCanvas, ExcludeClipsPaintNothingAndCutTheArea) {
  Surface s;
  s.canvas->FillRectangle(s.red.get(), TUIRectangle{10, 10, 20, 20}, TClippingStyle::Exclude);
  EXPECT_TRUE(s.Blank());
  s.canvas->FillRectangle(nullptr, TUIRectangle{0, 0, 60, 5}, TClippingStyle::Exclude);  // no brush: no clip
  s.canvas->FillRectangle(s.blue.get(), 0, 0, 60, 40);
  EXPECT_EQ(s.At(5, 2), qRgb(0, 0, 255));
  EXPECT_EQ(s.At(15, 15), kNone);
  EXPECT_EQ(s.At(35, 15), qRgb(0, 0, 255));
  const TUIRectangle bounds = s.canvas->Get_ClipBounds();
  EXPECT_EQ(bounds.FWidth, 60);

  Surface t;
  t.canvas->SetClipIntersect(TUIRectangle{0, 0, 30, 40});
  t.canvas->FillRectangle(t.red.get(), TUIRectangle{0, 0, 20, 40}, TClippingStyle::Include);
  t.canvas->FillRectangle(t.blue.get(), 0, 0, 60, 40);
  EXPECT_EQ(t.Span(20, qRgb(0, 0, 255)), (std::pair<int, int>{0, 19}));
  t.canvas->ResetClip();
  t.canvas->FillRectangle(t.red.get(), 50, 0, 10, 40);
  EXPECT_EQ(t.At(55, 20), qRgb(255, 0, 0));
}

TEST(QtCanvas, BezierPaddingWorksOnACopy) {
  struct Case {
    size_t in, out;
  };
  for (const Case& c : {Case{1, 4}, Case{2, 4}, Case{3, 4}, Case{4, 4}, Case{5, 7}, Case{6, 7}, Case{7, 7},
                        Case{8, 10}, Case{9, 10}, Case{10, 10}, Case{11, 13}, Case{12, 13}}) {
    std::vector<TUIPointF> points;
    for (size_t i = 0; i < c.in; ++i) points.push_back({double(i), double(i * 2)});
    const std::vector<TUIPointF> before = points;
    const std::vector<TUIPointF> padded = GdiPlusGraphics::CalcPoints(points);
    ASSERT_EQ(padded.size(), c.out) << c.in;
    EXPECT_EQ(points, before) << "the caller's points stay as given";
    for (size_t i = 0; i < c.out; ++i) EXPECT_EQ(padded[i], points[std::min(i, c.in - 1)]);
  }
  EXPECT_TRUE(GdiPlusGraphics::CalcPoints({}).empty());
}

TEST(QtCanvas, BeziersFillClipAndOutline) {
  Surface s;
  std::unique_ptr<TUIPen> pen = TUIPen::CreateNew(Rgb(0, 0, 255), 1);
  // Two points make a straight segment: drawn as a curve whose last point repeats.
  s.canvas->DrawAndFillBeziersWithoutArrows(pen.get(), nullptr, {{{5, 10.5}, {50, 10.5}}}, {false},
                                            TClippingStyle::None);
  EXPECT_NEAR(s.Span(10, qRgb(0, 0, 255)).first, 5, 1);
  EXPECT_NEAR(s.Span(10, qRgb(0, 0, 255)).second, 50, 1);

  // With a brush and Include: the clip is set and no outline is drawn.
  s.canvas->DrawAndFillBeziersWithoutArrows(pen.get(), s.red.get(), {BezierUtil::GetOval(20, 20, 10, 10)}, {true},
                                            TClippingStyle::Include);
  EXPECT_EQ(s.At(30, 20), kNone);
  s.canvas->FillRectangle(s.red.get(), 0, 0, 60, 40);
  EXPECT_EQ(s.At(30, 30), qRgb(255, 0, 0)) << "inside the ellipse";
  EXPECT_EQ(s.At(21, 21), kNone) << "outside it";

  // A missing closed flag for a path with points.
  EXPECT_THROW(s.canvas->DrawAndFillBeziersWithoutArrows(nullptr, s.red.get(), {{{0, 0}, {1, 1}}}, {},
                                                         TClippingStyle::None),
               ERangeError);
}

TEST(QtCanvas, PolygonsAndLines) {
  Surface s;
  std::unique_ptr<TUIPen> pen = TUIPen::CreateNew(Rgb(0, 0, 255), 1);
  s.canvas->DrawLinesWithoutArrows(pen.get(), {{5, 5}});
  EXPECT_TRUE(s.Blank());
  // A square drawn twice over itself: even-odd leaves the inside unfilled.
  const std::vector<TUIPointF> twice{{10, 10}, {30, 10}, {30, 30}, {10, 30}, {10, 10},
                                     {30, 10}, {30, 30}, {10, 30}};
  s.canvas->DrawAndFillPolygon(nullptr, s.red.get(), {{10, 10}, {30, 10}, {30, 30}, {10, 30}});
  EXPECT_EQ(s.At(20, 20), qRgb(255, 0, 0));
  s.canvas->DrawAndFillPolygon(nullptr, s.blue.get(), twice, TClippingStyle::Exclude);
  s.canvas->FillRectangle(s.blue.get(), 0, 0, 60, 40);
  EXPECT_EQ(s.At(20, 20), qRgb(0, 0, 255)) << "an even-odd square of two turns cuts nothing";
  s.canvas->DrawLinesWithoutArrows(pen.get(), {{40.5, 0}, {40.5, 39}});
}

// --- Images ---

TEST(QtCanvas, ImagesDirectThroughAttributesAndClipped) {
  QImage picture(4, 4, QImage::Format_ARGB32);
  picture.fill(qRgb(0, 255, 0));
  picture.setPixel(0, 0, qRgb(10, 20, 30));
  TGdipUIImage image(picture, PixelFormat::ARGB32);
  const TUIColor none = TUIColor::Empty();
  struct Case {
    const char* name;
    int64_t key;
    int32_t gamma;
    TUIRectangle source;
    QRgb corner;  // the destination's top-left pixel
    QRgb middle;
  };
  const Case cases[] = {
      {"direct", -1, 0, {0, 0, 4, 4}, qRgb(10, 20, 30), qRgb(0, 255, 0)},
      {"colour key 0xBBGGRR", 0x1E140A, 0, {0, 0, 4, 4}, kNone, qRgb(0, 255, 0)},
      {"gamma 1 through attributes", -1, 65536, {0, 0, 4, 4}, qRgb(10, 20, 30), qRgb(0, 255, 0)},
      {"cropped", -1, 0, {2, 2, 2, 2}, qRgb(0, 255, 0), qRgb(0, 255, 0)},
  };
  for (const Case& c : cases) {
    Surface s;
    s.canvas->DrawImage(image, TUIRectangle{8, 8, 8, 8}, c.source, c.key, 0, 65536, c.gamma, none, nullptr, nullptr);
    EXPECT_EQ(s.At(8, 8), c.corner) << c.name;
    EXPECT_EQ(s.At(13, 13), c.middle) << c.name;
    EXPECT_EQ(s.At(16, 16), kNone) << c.name;
  }
  Surface clipped;
  clipped.canvas->SetClipReplace(TUIRectangle{10, 10, 2, 2});
  clipped.canvas->DrawImage(image, TUIRectangle{8, 8, 8, 8}, TUIRectangle{0, 0, 4, 4}, -1, 0, 65536, 0, none, nullptr,
                            nullptr);
  EXPECT_EQ(clipped.At(9, 9), kNone);
  EXPECT_EQ(clipped.At(11, 11), qRgb(0, 255, 0));
  EXPECT_EQ(clipped.At(12, 12), kNone);
}

// --- Back-end objects ---

TEST(QtCanvas, ObjectsOfAnotherBackEndAreRefused) {
  class OtherSurface : public TUIGraphics {
   public:
    void Clear(TUIColor) override {}
    void PushPageUnitAndSetPoints() override {}
    void RestorePageUnit() override {}
    void SetMode(TInterpolationMode, TSmoothingMode) override {}
  } other;
  auto& factory = dynamic_cast<TGDIPlusGraphicsFactory&>(GraphicsFactory());
  EXPECT_EQ(MessageOf([&] { factory.CreateGraphicsCreator(other); }), u"Invalid class typecast");
  class OtherBrush : public TUIBrush {} brush;
  Surface s;
  EXPECT_EQ(MessageOf([&] { s.canvas->FillRectangle(&brush, 0, 0, 5, 5); }), u"Invalid class typecast");
}

}  // namespace
}  // namespace dedodiv
