// The Qt canvas: painting context, state, transforms, text, shapes, images
// and clipping.

#include "spreadsheet/render/qt_canvas.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPaintDevice>
#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>
#include <cmath>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/render/geometry.h"
#include "spreadsheet/render/qt_brushes.h"
#include "spreadsheet/render/qt_fonts.h"
#include "spreadsheet/render/qt_images.h"
#include "spreadsheet/render/qt_runtime.h"

namespace dedodiv {

namespace {

constexpr int32_t kMaxPiece = 8192;

// The text as it is drawn and measured: line feeds count as U+0000, and a
// right-to-left text sits in an embedding that is not itself measured.
QString TextOf(const UString& text, bool rightToLeft) {
  QString q = ToQ(text);
  if (rightToLeft) q.prepend(QChar(0x202B)).append(QChar(0x202C));
  return q;
}

UString WithoutLineFeeds(const UString& text) {
  UString result = text;
  std::replace(result.begin(), result.end(), u'\n', char16_t(0));
  return result;
}

// The order the text's format or, failing that, its first decisive
// character gives; the info itself is not touched.
TZozReadingOrder OrderOf(const TTextAndUnicodeInfo& info) {
  if (info.ContextReadingOrder != TZozReadingOrder::Context) return info.ContextReadingOrder;
  if (info.ActualReadingOrder != TZozReadingOrder::Context) return info.ActualReadingOrder;
  return TTextAndUnicodeInfo::IsTextRightToLeft(info.Text.Value(), false) ? TZozReadingOrder::RightToLeft
                                                                           : TZozReadingOrder::LeftToRight;
}

[[noreturn]] void InvalidCast() { throw EDedoDivException(u"Invalid class typecast"); }

QPointF P(double x, double y) { return QPointF(float(x), float(y)); }
QRectF R(double x, double y, double w, double h) { return QRectF(float(x), float(y), float(w), float(h)); }

QPolygonF Polygon(const std::vector<TPointF32>& points) {
  QPolygonF polygon;
  polygon.reserve(qsizetype(points.size()));
  for (const TPointF32& p : points) polygon.append(QPointF(p.X, p.Y));
  return polygon;
}

void FixRect(double& x, double& y, double& width, double& height) {
  if (width < 0) x += width, width = -width;
  if (height < 0) y += height, height = -height;
}

// Line metrics of a font in world units: the height of a line and the
// ascent, from the face's design metrics at the font's em size.
struct TLineMetrics {
  double LineSpacing = 0;
  double Ascent = 0;
};

TLineMetrics LineMetricsOf(const TGdipUIFont& font, const QFont& qfont, const QPaintDevice* device) {
  const TFontDesignMetrics m = font.DesignMetrics();
  const double dpi = device != nullptr ? device->logicalDpiY() : 96.0;
  const double em = qfont.pointSizeF() * dpi / 72.0;
  if (m.EmHeight <= 0) return {em, em};
  return {em * m.LineSpacing / m.EmHeight, em * m.CellAscent / m.EmHeight};
}

}  // namespace

// --- Native objects ---

TGdipUIFont& NativeFont(TUIFont& font) {
  auto* native = dynamic_cast<TGdipUIFont*>(&font);
  if (native == nullptr) InvalidCast();
  return *native;
}

const QPen& NativePen(TUIPen& pen) {
  auto* native = dynamic_cast<TGdipUIPen*>(&pen);
  if (native == nullptr) InvalidCast();
  return native->Handle();
}

const QBrush& NativeBrush(TUIBrush& brush) {
  auto* native = dynamic_cast<IGdipUIBrush*>(&brush);
  if (native == nullptr) InvalidCast();
  return native->Handle();
}

// --- Painting context ---

TNativeGraphics::TNativeGraphics(QPaintDevice& device) : FOwnPainter(std::make_unique<QPainter>()) {
  FPainter = FOwnPainter.get();
  if (!FPainter->begin(&device)) Check(TGdipStatus::InvalidParameter);
  Apply();
}

TNativeGraphics::TNativeGraphics(QPainter& painter) : FPainter(&painter) {
  if (!painter.isActive()) Check(TGdipStatus::InvalidParameter);
  painter.save();
  painter.setClipping(false);
  Apply();
}

TNativeGraphics::~TNativeGraphics() {
  if (FOwnPainter) {
    End();
  } else if (FPainter->isActive()) {
    while (!FSaved.empty()) FSaved.pop_back(), FPainter->restore();
    FPainter->restore();
  }
}

void TNativeGraphics::End() {
  if (FOwnPainter && FOwnPainter->isActive()) FOwnPainter->end();
}

double TNativeGraphics::DpiX() const {
  const QPaintDevice* device = FPainter->device();
  return device != nullptr ? device->logicalDpiX() : 96.0;
}

double TNativeGraphics::DpiY() const {
  const QPaintDevice* device = FPainter->device();
  return device != nullptr ? device->logicalDpiY() : 96.0;
}

double TNativeGraphics::PageScaleX() const { return FPageUnit == TGdipUnit::Point ? DpiX() / 72.0 : 1.0; }
double TNativeGraphics::PageScaleY() const { return FPageUnit == TGdipUnit::Point ? DpiY() / 72.0 : 1.0; }

void TNativeGraphics::SetWorldTransform(const QTransform& world) {
  FWorld = world;
  Apply();
}

void TNativeGraphics::SetPageUnit(TGdipUnit unit) {
  if (unit != TGdipUnit::World && unit != TGdipUnit::Display && unit != TGdipUnit::Pixel && unit != TGdipUnit::Point)
    Check(TGdipStatus::InvalidParameter);
  FPageUnit = unit;
  Apply();
}

void TNativeGraphics::SetSmoothingMode(TSmoothingMode mode) {
  if (mode == TSmoothingMode::Invalid) Check(TGdipStatus::InvalidParameter);
  FSmoothing = mode;
  Apply();
}

void TNativeGraphics::SetInterpolationMode(TInterpolationMode mode) {
  if (mode == TInterpolationMode::Invalid) Check(TGdipStatus::InvalidParameter);
  FInterpolation = mode;
  Apply();
}

void TNativeGraphics::SetTextRenderingHint(TTextRenderingHint hint) {
  FTextHint = hint;
  Apply();
}

void TNativeGraphics::Apply() {
  if (!FPainter->isActive()) return;
  FPainter->setWorldTransform(FWorld * QTransform::fromScale(PageScaleX(), PageScaleY()));
  FPainter->setRenderHint(QPainter::Antialiasing,
                          FSmoothing == TSmoothingMode::AntiAlias || FSmoothing == TSmoothingMode::HighQuality);
  FPainter->setRenderHint(QPainter::SmoothPixmapTransform, FInterpolation != TInterpolationMode::NearestNeighbor);
  FPainter->setRenderHint(QPainter::TextAntialiasing, FTextHint != TTextRenderingHint::SingleBitPerPixel &&
                                                          FTextHint != TTextRenderingHint::SingleBitPerPixelGridFit);
}

uint32_t TNativeGraphics::Save() {
  const uint32_t id = FNextId++;
  FSaved.push_back(TSaved{id, FWorld, FPageUnit, FSmoothing, FInterpolation, FTextHint});
  if (FPainter->isActive()) FPainter->save();
  return id;
}

void TNativeGraphics::Restore(uint32_t state) {
  auto it = std::find_if(FSaved.begin(), FSaved.end(), [state](const TSaved& s) { return s.Id == state; });
  if (it == FSaved.end()) Check(TGdipStatus::InvalidParameter);
  const TSaved saved = *it;
  while (FSaved.size() > size_t(it - FSaved.begin())) {
    FSaved.pop_back();
    if (FPainter->isActive()) FPainter->restore();
  }
  FWorld = saved.World;
  FPageUnit = saved.PageUnit;
  FSmoothing = saved.Smoothing;
  FInterpolation = saved.Interpolation;
  FTextHint = saved.TextHint;
  Apply();
}

QFont TNativeGraphics::FontFor(const TGdipUIFont& font) const {
  QFont f = font.Handle();
  f.setHintingPreference(QFont::PreferNoHinting);
  f.setPointSizeF(std::max(font.Get_SizeInPoints() / PageScaleY(), 1e-3));
  return f;
}

QRectF TNativeGraphics::DeviceBounds() const {
  const QPaintDevice* device = FPainter->device();
  if (device == nullptr) return QRectF();
  const QTransform full = FWorld * QTransform::fromScale(PageScaleX(), PageScaleY());
  return full.inverted().mapRect(QRectF(0, 0, device->width(), device->height()));
}

// --- Canvas: life cycle and state ---

GdiPlusGraphics::GdiPlusGraphics(TNativeGraphics* graphics, bool dispose)
    : FCanvas(graphics), NeedsDisposeCanvas(dispose) {}

GdiPlusGraphics::~GdiPlusGraphics() {
  ReleaseGraphics();
  try {
    DestroySFormat();
  } catch (...) {
    // With the surface gone no state is restored, so nothing can fail here.
  }
}

TNativeGraphics& GdiPlusGraphics::Native() const {
  if (FCanvas == nullptr) Check(TGdipStatus::InvalidParameter);
  return *FCanvas;
}

void GdiPlusGraphics::ReleaseGraphics() {
  if (FCanvas != nullptr && NeedsDisposeCanvas) delete FCanvas;
  FCanvas = nullptr;
}

void GdiPlusGraphics::CreateSFormat() {
  if (++SFormatCount > 1) return;
  SaveState();
  SaveState();
  TBaseGraphics::CreateSFormat();
}

void GdiPlusGraphics::DestroySFormat() {
  if (--SFormatCount > 0) return;
  TBaseGraphics::DestroySFormat();
  if (FCanvas != nullptr) {
    RestoreState();
    RestoreState();
  }
}

void GdiPlusGraphics::SaveState() { GraphicsSave.push_back(Native().Save()); }

void GdiPlusGraphics::RestoreState() {
  if (GraphicsSave.empty()) throw EArgumentOutOfRangeException(u"Index out of bounds");
  const uint32_t state = GraphicsSave.back();
  GraphicsSave.pop_back();
  Native().Restore(state);
}

// --- Transforms ---

void GdiPlusGraphics::Rotate(double x, double y, double angle) {
  if (PointOutside::CheckOnly(x, y)) return;
  QTransform rotation;
  rotation.rotate(-angle);
  Native().SetWorldTransform(QTransform::fromTranslate(-x, -y) * rotation * QTransform::fromTranslate(x, y) *
                             FCanvas->WorldTransform());
}

void GdiPlusGraphics::Scale(double sx, double sy) {
  Native().SetWorldTransform(QTransform::fromScale(sx, sy) * FCanvas->WorldTransform());
}

void GdiPlusGraphics::Scale(double x, double y, double sx, double sy) {
  Native().SetWorldTransform(QTransform::fromTranslate(-x, -y) * QTransform::fromScale(sx, sy) *
                             QTransform::fromTranslate(x, y) * FCanvas->WorldTransform());
}

TUIPointF GdiPlusGraphics::Transform(const TUIPointF& point) {
  TUIPointF p = point;
  PointOutside::Check(p);
  const std::vector<double> m = GetMatrix();
  return TUIPointF{m[0] * p.FX + m[2] * p.FY + m[4], m[1] * p.FX + m[3] * p.FY + m[5]};
}

std::vector<double> GdiPlusGraphics::GetMatrix() {
  const QTransform& w = Native().WorldTransform();
  return {float(w.m11()), float(w.m12()), float(w.m21()), float(w.m22()), float(w.dx()), float(w.dy())};
}

// --- Text ---

TUISize GdiPlusGraphics::MeasureString32K(TNativeGraphics& graphics, const UString& text, const TGdipUIFont& font,
                                          const TUIPointF&, bool rightToLeft) {
  const QFont qfont = graphics.FontFor(font);
  const QPaintDevice* device = graphics.Painter().device();
  const QFontMetricsF metrics(qfont, device);
  const double height = LineMetricsOf(font, qfont, device).LineSpacing;
  const int32_t length = int32_t(text.size());
  if (length <= kMaxPiece)
    return TUISize{text.empty() ? 0.0 : metrics.horizontalAdvance(TextOf(text, rightToLeft)), height};
  TUISize result;
  for (int32_t start = 0; start < length;) {
    const int32_t n = CharUtils::CutStringAtMaxLen(text, start, length, kMaxPiece);
    result.FWidth += metrics.horizontalAdvance(TextOf(text.substr(size_t(start), size_t(n)), rightToLeft));
    result.FHeight = std::max(result.FHeight, height);
    start += n;
  }
  return result;
}

TUISize GdiPlusGraphics::MeasureString(const TTextAndUnicodeInfo& text, TUIFont& font, const TUIPointF& origin,
                                       TUIInfo*) {
  TUIPointF o = origin;
  PointOutside::Check(o);
  return MeasureString32K(Native(), WithoutLineFeeds(text.Text.Value()), NativeFont(font), o,
                          OrderOf(text) == TZozReadingOrder::RightToLeft);
}

TUISize GdiPlusGraphics::MeasureString(const TTextAndUnicodeInfo& text, TUIFont& font, TUIInfo* info) {
  return MeasureString(text, font, TUIPointF{0, 0}, info);
}

TUISize GdiPlusGraphics::MeasureStringEmptyHasHeight(const TTextAndUnicodeInfo& text, TUIFont& font, TUIInfo* info) {
  if (text.Text.Value().empty()) return TUISize{0, MeasureString(TTextAndUnicodeInfo_Mg(), font, info).FHeight};
  return MeasureString(text, font, info);
}

double GdiPlusGraphics::IncX(double delta, TZozReadingOrder readingOrder) {
  return readingOrder == TZozReadingOrder::RightToLeft ? -delta : delta;
}

double GdiPlusGraphics::FontDescent(TUIFont& font) { return font.FontDescent(); }
double GdiPlusGraphics::FontLinespacing(TUIFont& font) { return font.FontLinespacing(); }

double GdiPlusGraphics::XForReadingOrder(const UString& text, TUIFont& font, double& x, double y, bool advance,
                                         double width, TZozReadingOrder readingOrder, TUIInfo* info) {
  const double x0 = x;
  if (advance) {
    const double w = MeasureString(TTextAndUnicodeInfo::Create(TRichString(text), readingOrder), font,
                                   TUIPointF{x, y}, info).FWidth;
    x = readingOrder == TZozReadingOrder::RightToLeft ? x - w : x + w;
  }
  return readingOrder == TZozReadingOrder::RightToLeft ? x0 + width : x0;
}

void GdiPlusGraphics::DrawBrushString(TGdipUIFont& font, const TUITextDecoration& decoration, TUIBrush* brush,
                                      double y, const UString& text, bool rightToLeft, double x) {
  if (brush == nullptr || !Drawable()) return;
  const QBrush& qbrush = NativeBrush(*brush);
  QFont f = FCanvas->FontFor(font);
  f.setUnderline(decoration.FUnderline != TUIUnderline::None);
  f.setStrikeOut(decoration.FStrikeout != TUIStrikeout::None);
  QPainter& painter = FCanvas->Painter();
  const QFontMetricsF metrics(f, painter.device());
  const TLineMetrics line = LineMetricsOf(font, f, painter.device());
  const bool solid = dynamic_cast<TUISolidBrush*>(brush) != nullptr;
  auto drawPiece = [&](const UString& piece, double at) {
    const QString q = TextOf(piece, rightToLeft);
    const double w = metrics.horizontalAdvance(q);
    const QPointF baseline = P(rightToLeft ? at - w : at, y - line.LineSpacing + line.Ascent);
    if (solid) {
      painter.setPen(QPen(qbrush.color()));
      painter.setFont(f);
      painter.drawText(baseline, q);
    } else {
      QPainterPath path;
      path.addText(baseline, f, q);
      painter.fillPath(path, qbrush);
    }
    return w;
  };
  const int32_t length = int32_t(text.size());
  if (length <= kMaxPiece) {
    drawPiece(text, x);
    return;
  }
  double advance = 0;
  for (int32_t start = 0; start < length;) {
    const int32_t n = CharUtils::CutStringAtMaxLen(text, start, length, kMaxPiece);
    advance += drawPiece(text.substr(size_t(start), size_t(n)), x + advance);
    start += n;
  }
}

void GdiPlusGraphics::DrawString(const TTextAndUnicodeInfo& text, TUIFont& font, const TUITextDecoration& decoration,
                                 TUIBrush* brush, double& x, double y, bool advance, double width, TUIInfo* info) {
  if (PointOutside::CheckOnly(x, y)) return;
  const UString s = WithoutLineFeeds(text.Text.Value());
  const TZozReadingOrder order = OrderOf(text);
  const double x1 = XForReadingOrder(s, font, x, y, advance, width, order, info);
  DrawBrushString(NativeFont(font), decoration, brush, y, s, order == TZozReadingOrder::RightToLeft, x1);
}

void GdiPlusGraphics::DrawString(const TTextAndUnicodeInfo& text, TUIFont& font, const TUITextDecoration& decoration,
                                 TUIPen* pen, TUIBrush* brush, double& x, double y, bool advance, double width,
                                 TUIInfo* info) {
  if (PointOutside::CheckOnly(x, y)) return;
  const UString s = WithoutLineFeeds(text.Text.Value());
  const TZozReadingOrder order = OrderOf(text);
  const bool rtl = order == TZozReadingOrder::RightToLeft;
  const double x1 = XForReadingOrder(s, font, x, y, advance, width, order, info);
  TGdipUIFont& native = NativeFont(font);
  if (brush != nullptr) DrawBrushString(native, decoration, brush, y, s, rtl, x1);
  if (pen == nullptr || !Drawable()) return;
  QFont f = FCanvas->FontFor(native);
  f.setUnderline(decoration.FUnderline != TUIUnderline::None);
  f.setStrikeOut(decoration.FStrikeout != TUIStrikeout::None);
  QPainter& painter = FCanvas->Painter();
  const QString q = TextOf(s, rtl);
  const double w = QFontMetricsF(f, painter.device()).horizontalAdvance(q);
  const TLineMetrics line = LineMetricsOf(native, f, painter.device());
  QPainterPath path;
  path.setFillRule(Qt::OddEvenFill);
  path.addText(P(rtl ? x1 - w : x1, y - line.LineSpacing + line.Ascent), f, q);
  painter.strokePath(path, NativePen(*pen));
}

// --- Lines and rectangles ---

void GdiPlusGraphics::DrawLineWithoutArrows(TUIPen* pen, double x1, double y1, double x2, double y2) {
  PointOutside::Check(x1, y1);
  PointOutside::Check(x2, y2);
  if (pen == nullptr || !Drawable()) return;
  QPainter& painter = FCanvas->Painter();
  painter.setPen(NativePen(*pen));
  painter.drawLine(QLineF(P(x1, y1), P(x2, y2)));
}

void GdiPlusGraphics::DrawLinesWithoutArrows(TUIPen* pen, const std::vector<TUIPointF>& points) {
  if (pen == nullptr || points.size() < 2 || !Drawable()) return;
  const std::vector<TPointF32> converted = GdipTransform::ToPointF(points);
  if (converted.empty()) return;
  QPainter& painter = FCanvas->Painter();
  painter.setPen(NativePen(*pen));
  painter.drawPolyline(Polygon(converted));
}

void GdiPlusGraphics::FillRectangle(TUIBrush* brush, const TUIRectangle& rect) {
  FillRectangle(brush, rect, TClippingStyle::None);
}

void GdiPlusGraphics::FillRectangle(TUIBrush* brush, const TUIRectangle& rect, TClippingStyle clippingStyle) {
  TUIRectangle r = rect;
  r.MakePositive();
  if (PointOutside::Check(r) || brush == nullptr || !Drawable()) return;
  const QRectF q = R(r.FX, r.FY, r.FWidth, r.FHeight);
  QPainter& painter = FCanvas->Painter();
  if (clippingStyle == TClippingStyle::None) {
    painter.fillRect(q, NativeBrush(*brush));
    return;
  }
  QPainterPath path;
  path.addRect(q);
  Clip(path, clippingStyle);
}

void GdiPlusGraphics::FillRectangle(TUIBrush* brush, double x, double y, double width, double height) {
  FixRect(x, y, width, height);
  if (PointOutside::Check(x, y, width, height) || brush == nullptr || !Drawable()) return;
  FCanvas->Painter().fillRect(R(x, y, width, height), NativeBrush(*brush));
}

void GdiPlusGraphics::DrawRectangle(TUIPen* pen, double x, double y, double width, double height) {
  FixRect(x, y, width, height);
  if (PointOutside::Check(x, y, width, height) || pen == nullptr || !Drawable()) return;
  QPainter& painter = FCanvas->Painter();
  painter.setPen(NativePen(*pen));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(R(x, y, width, height));
}

void GdiPlusGraphics::DrawAndFillRectangle(TUIPen* pen, TUIBrush* brush, double x, double y, double width,
                                           double height) {
  FixRect(x, y, width, height);
  if (PointOutside::Check(x, y, width, height) || !Drawable()) return;
  if (brush != nullptr) FCanvas->Painter().fillRect(R(x, y, width, height), NativeBrush(*brush));
  if (pen != nullptr) DrawRectangle(pen, x, y, width, height);
}

// --- Bezier paths and polygons ---

std::vector<TUIPointF> GdiPlusGraphics::CalcPoints(const std::vector<TUIPointF>& points) {
  const size_t n = points.size();
  if (n == 0) return {};
  if (n > 3 && (n - 4) % 3 == 0) return points;
  const size_t a = n < 5 ? 4 : ((n - 5) / 3) * 3 + 7;
  std::vector<TUIPointF> padded = points;
  padded.resize(a, points.back());
  return padded;
}

QPainterPath GdiPlusGraphics::GetPath(const std::vector<std::vector<TUIPointF>>& paths,
                                      const std::vector<bool>& closed) const {
  QPainterPath path;
  path.setFillRule(Qt::OddEvenFill);
  for (size_t i = 0; i < paths.size(); ++i) {
    const std::vector<TPointF32> pts = GdipTransform::ToPointF(CalcPoints(paths[i]));
    if (pts.empty()) continue;
    path.moveTo(pts[0].X, pts[0].Y);
    for (size_t k = 1; k + 2 < pts.size(); k += 3)
      path.cubicTo(pts[k].X, pts[k].Y, pts[k + 1].X, pts[k + 1].Y, pts[k + 2].X, pts[k + 2].Y);
    if (i >= closed.size()) throw ERangeError(u"Range check error");
    if (closed[i]) path.closeSubpath();
  }
  return path;
}

void GdiPlusGraphics::DrawAndFillBeziersWithoutArrows(TUIPen* pen, TUIBrush* brush,
                                                      const std::vector<std::vector<TUIPointF>>& paths,
                                                      const std::vector<bool>& closed, TClippingStyle clippingStyle) {
  if (paths.empty() || !Drawable()) return;
  QPainter& painter = FCanvas->Painter();
  if (brush != nullptr) {
    const QPainterPath path = GetPath(paths, closed);
    if (path.elementCount() == 0) return;
    if (clippingStyle == TClippingStyle::None)
      painter.fillPath(path, NativeBrush(*brush));
    else
      Clip(path, clippingStyle);
  }
  if (pen != nullptr && clippingStyle == TClippingStyle::None) {
    const QPainterPath path = GetPath(paths, closed);
    if (path.elementCount() > 0) painter.strokePath(path, NativePen(*pen));
  }
}

void GdiPlusGraphics::DrawAndFillPolygon(TUIPen* pen, TUIBrush* brush, const std::vector<TUIPointF>& points,
                                         TClippingStyle clippingStyle) {
  const std::vector<TPointF32> converted = GdipTransform::ToPointF(points);
  if (converted.empty() || !Drawable()) return;
  const QPolygonF polygon = Polygon(converted);
  QPainter& painter = FCanvas->Painter();
  if (brush != nullptr) {
    if (clippingStyle == TClippingStyle::None) {
      painter.setPen(Qt::NoPen);
      painter.setBrush(NativeBrush(*brush));
      painter.drawPolygon(polygon, Qt::OddEvenFill);
      painter.setBrush(Qt::NoBrush);
    } else {
      QPainterPath path;
      path.setFillRule(Qt::OddEvenFill);
      path.addPolygon(polygon);
      path.closeSubpath();
      Clip(path, clippingStyle);
    }
  }
  if (pen != nullptr && clippingStyle == TClippingStyle::None) {
    painter.setPen(NativePen(*pen));
    painter.setBrush(Qt::NoBrush);
    painter.drawPolygon(polygon, Qt::OddEvenFill);
  }
}

// --- Images ---

void GdiPlusGraphics::DrawImage(TUIImage& image, const TUIRectangle& destRect, const TUIRectangle& srcRect,
                                int64_t transparentColor, int32_t brightness, int32_t contrast, int32_t gamma,
                                TUIColor backgroundColor, TStream*, TStream*) {
  auto* native = dynamic_cast<TGdipUIImage*>(&image);
  if (native == nullptr) InvalidCast();
  TUIRectangle src = srcRect, dst = destRect;
  if (PointOutside::Check(src) || PointOutside::Check(dst)) return;
  if (image.Get_Height() <= 0 || image.Get_Width() <= 0 || !Drawable()) return;
  const bool adjust = !(brightness == 0 && contrast == 65536 && gamma == 0) || !backgroundColor.IsEmpty();
  std::unique_ptr<TImageAdjustments> atts;
  if (transparentColor != -1) {
    atts = std::make_unique<TImageAdjustments>();
    const uint32_t r = uint32_t(transparentColor & 0xFF), g = uint32_t((transparentColor >> 8) & 0xFF),
                   b = uint32_t((transparentColor >> 16) & 0xFF);
    atts->ColorKey = (r << 16) | (g << 8) | b;
  }
  if (gamma != 0) {
    if (!atts) atts = std::make_unique<TImageAdjustments>();
    atts->Gamma = float(gamma / 65536.0);
  }
  QPainter& painter = FCanvas->Painter();
  const QImage& pixels = native->Handle();
  const QRectF target = R(dst.FX, dst.FY, dst.FWidth, dst.FHeight);
  if (!adjust && !atts && src.FX == 0 && src.FY == 0 && src.FWidth == image.Get_Width() &&
      src.FHeight == image.Get_Height()) {
    painter.drawImage(target, pixels);
    return;
  }
  if (adjust) {
    if (!backgroundColor.IsEmpty())
      TGdipUIImage::MakeImageGray(atts, backgroundColor);
    else
      TGdipUIImage::AdjustImage(atts, brightness, contrast);
  }
  const QRectF source = R(src.FX, src.FY, src.FWidth, src.FHeight);
  const QRect region = source.toAlignedRect() & pixels.rect();
  if (region.isEmpty()) return;
  QImage part = pixels.copy(region).convertToFormat(QImage::Format_ARGB32);
  if (atts) {
    for (int yy = 0; yy < part.height(); ++yy) {
      auto* line = reinterpret_cast<QRgb*>(part.scanLine(yy));
      for (int xx = 0; xx < part.width(); ++xx) line[xx] = TGdipUIImage::Apply(*atts, line[xx]);
    }
  }
  painter.drawImage(target, part, source.translated(-region.topLeft()));
}

// --- Clipping ---

void GdiPlusGraphics::Clip(const QPainterPath& path, TClippingStyle clippingStyle) {
  QPainter& painter = FCanvas->Painter();
  if (clippingStyle == TClippingStyle::Include) {
    painter.setClipPath(path, Qt::IntersectClip);
    return;
  }
  // Without a clip the whole device is drawable: the shape is cut from that.
  QPainterPath base;
  if (painter.hasClipping())
    base = painter.clipPath();
  else
    base.addRect(FCanvas->DeviceBounds());
  painter.setClipPath(base.subtracted(path), Qt::ReplaceClip);
}

void GdiPlusGraphics::SetClipIntersect(const TUIRectangle& rect) {
  TUIRectangle r = rect;
  PointOutside::Check(r);
  if (Drawable()) FCanvas->Painter().setClipRect(R(r.FX, r.FY, r.FWidth, r.FHeight), Qt::IntersectClip);
}

void GdiPlusGraphics::SetClipReplace(const TUIRectangle& rect) {
  TUIRectangle r = rect;
  PointOutside::Check(r);
  if (Drawable()) FCanvas->Painter().setClipRect(R(r.FX, r.FY, r.FWidth, r.FHeight), Qt::ReplaceClip);
}

void GdiPlusGraphics::ResetClip() {
  if (Drawable()) FCanvas->Painter().setClipping(false);
}

TUIRectangle GdiPlusGraphics::Get_ClipBounds() {
  if (!Drawable()) return TUIRectangle{};
  QPainter& painter = FCanvas->Painter();
  const QRectF r = painter.hasClipping() ? painter.clipBoundingRect() : FCanvas->DeviceBounds();
  return TUIRectangle{r.x(), r.y(), r.width(), r.height()};
}

}  // namespace dedodiv
