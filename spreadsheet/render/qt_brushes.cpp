// Pens, brushes and the reading back of gradients.

#include "spreadsheet/render/qt_brushes.h"

#include <QImage>
#include <QLinearGradient>
#include <QRadialGradient>
#include <QTransform>
#include <cmath>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/render/geometry.h"

namespace dedodiv {

namespace {

// The colour as it stands: the empty colour has no 32-bit form.
QColor RawColor(TUIColor color) {
  if (color.IsEmpty()) throw ERangeError(u"Range check error");
  return QColor::fromRgba(QRgb(uint32_t(color.Value)));
}

// The colour converted: the empty colour is transparent white.
QColor ConvertedColor(TUIColor color) { return QColor::fromRgba(QRgb(uint32_t(color.ToArgb()))); }

Qt::PenCapStyle CapOf(TLineCap cap) {
  switch (cap) {
    case TLineCap::Round: return Qt::RoundCap;
    case TLineCap::Square: return Qt::SquareCap;
    default: return Qt::FlatCap;
  }
}

Qt::PenJoinStyle JoinOf(TLineJoin join) {
  switch (join) {
    case TLineJoin::Bevel: return Qt::BevelJoin;
    case TLineJoin::Round: return Qt::RoundJoin;
    default: return Qt::MiterJoin;  // clipped at the miter limit
  }
}

std::vector<float> ElementsOf(const QTransform& t) {
  return {float(t.m11()), float(t.m12()), float(t.m21()), float(t.m22()), float(t.dx()), float(t.dy())};
}

}  // namespace

// --- Pen ---

const QPen& TGdipUIPen::Handle() {
  if (FPen) return *FPen;
  auto pen = std::make_unique<QPen>(RawColor(FColor), FWidth);
  if (Get_DashStyle() != TUIDashStyle::Solid) {
    const std::vector<float> pattern = DashCalculator::GetDashStyleFloat(Get_DashStyle(), 1.0, Get_LineCap(), false);
    pen->setDashPattern(QList<qreal>(pattern.begin(), pattern.end()));
  }
  pen->setCapStyle(CapOf(FLineCap));
  pen->setJoinStyle(JoinOf(FLineJoin));
  pen->setMiterLimit(FMiterLimit);
  FPen = std::move(pen);
  ++FPensMade;
  return *FPen;
}

// --- Solid ---

const QBrush& TGdipUISolidBrush::Handle() {
  if (!FBrush) FBrush = std::make_unique<QBrush>(RawColor(CachedColor));
  return *FBrush;
}

// --- Hatch ---

std::array<uint8_t, 8> TGdipUIHatchBrush::Pattern(TUIHatchStyle style) {
  using S = TUIHatchStyle;
  switch (style) {
    case S::Horizontal: return {0xFF, 0, 0, 0, 0, 0, 0, 0};
    case S::Vertical: return {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80};
    case S::ForwardDiagonal: return {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01};
    case S::BackwardDiagonal: return {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80};
    case S::Cross: return {0xFF, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80};
    case S::DiagonalCross: return {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81};
    case S::Percent05: return {0x80, 0, 0, 0, 0x08, 0, 0, 0};
    case S::Percent10: return {0x80, 0, 0x08, 0, 0x80, 0, 0x08, 0};
    case S::Percent20: return {0x88, 0, 0x22, 0, 0x88, 0, 0x22, 0};
    case S::Percent25: return {0x88, 0x22, 0x88, 0x22, 0x88, 0x22, 0x88, 0x22};
    case S::Percent30: return {0xAA, 0x44, 0xAA, 0x11, 0xAA, 0x44, 0xAA, 0x11};
    case S::Percent40: return {0xAA, 0x55, 0xAA, 0x51, 0xAA, 0x55, 0xAA, 0x15};
    case S::Percent50: return {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
    case S::Percent60: return {0xEE, 0x55, 0xBB, 0x55, 0xEE, 0x55, 0xBB, 0x55};
    case S::Percent70: return {0xEE, 0x77, 0xEE, 0x77, 0xEE, 0x77, 0xEE, 0x77};
    case S::Percent75: return {0xEE, 0xFF, 0xBB, 0xFF, 0xEE, 0xFF, 0xBB, 0xFF};
    case S::Percent80: return {0xF7, 0xFF, 0x7F, 0xFF, 0xF7, 0xFF, 0x7F, 0xFF};
    case S::Percent90: return {0xFF, 0xF7, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF};
    case S::LightHorizontal: return {0xFF, 0, 0, 0, 0xFF, 0, 0, 0};
    case S::LightVertical: return {0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88};
    case S::DarkHorizontal: return {0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0, 0};
    case S::DarkVertical: return {0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC};
    case S::SolidDiamond: return {0x10, 0x38, 0x7C, 0xFE, 0x7C, 0x38, 0x10, 0};
    default: return {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
  }
}

TGdipUIHatchBrush::TGdipUIHatchBrush(TUIHatchStyle style, TUIColor foreground, TUIColor background)
    : FStyle(style), FForeground(foreground), FBackground(background) {
  const QColor fore = RawColor(foreground), back = RawColor(background);
  QImage tile(8, 8, QImage::Format_ARGB32);
  const std::array<uint8_t, 8> rows = Pattern(style);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) tile.setPixelColor(x, y, (rows[size_t(y)] >> (7 - x)) & 1 ? fore : back);
  FBrush = QBrush(tile);
}

// --- Texture ---

TGdipUITextureBrush::TGdipUITextureBrush(TUIImage& image, const std::vector<double>& elements) {
  auto* native = dynamic_cast<TGdipUIImage*>(&image);
  if (native == nullptr) throw EDedoDivException(u"Invalid class typecast");
  FImage = native->Clone();
  FBrush = QBrush(native->Handle());
  if (elements.size() < 6) throw ERangeError(u"Range check error");
  FBrush.setTransform(QTransform(float(elements[0]), float(elements[1]), float(elements[2]), float(elements[3]),
                                 float(elements[4]), float(elements[5])));
}

std::vector<float> TGdipUITextureBrush::Get_TransformElements() const { return ElementsOf(FBrush.transform()); }

// --- Linear gradient ---

TGdipUILinearGradientBrush::TGdipUILinearGradientBrush(const TUIRectangle& rect, TUIColor color1, TUIColor color2,
                                                       double angle, bool)
    : FRect(rect) {
  const QColor c1 = RawColor(color1), c2 = RawColor(color2);
  // The gradient runs along the angle (degrees, clockwise on a y-down
  // device) over the whole rectangle: its ends are where the lines through
  // the outermost corners cross the direction.
  const double radians = angle * 3.141592653589793 / 180;
  const double dx = std::cos(radians), dy = std::sin(radians);
  const double half = (std::fabs(rect.FWidth * dx) + std::fabs(rect.FHeight * dy)) / 2;
  const double cx = rect.FX + rect.FWidth / 2, cy = rect.FY + rect.FHeight / 2;
  FGradient = QLinearGradient(cx - dx * half, cy - dy * half, cx + dx * half, cy + dy * half);
  FGradient.setSpread(QGradient::ReflectSpread);
  FGradient.setColorAt(0, c1);
  FGradient.setColorAt(1, c2);
  FBrush = QBrush(FGradient);
  FInterpolationColors = TUIColorBlend(2);
  FInterpolationColors.Stops[0] = TUIGradientStop::Create(0, color1);
  FInterpolationColors.Stops[1] = TUIGradientStop::Create(1, color2);
}

std::vector<float> TGdipUILinearGradientBrush::Get_TransformElements() const {
  return ElementsOf(FBrush.transform());
}

void TGdipUILinearGradientBrush::ApplyStops() {
  QGradientStops stops;
  for (const TUIGradientStop& s : FInterpolationColors.Stops) stops.push_back({s.FPosition, RawColor(s.FColor)});
  FGradient.setStops(stops);
  const QTransform transform = FBrush.transform();
  FBrush = QBrush(FGradient);
  FBrush.setTransform(transform);
}

void TGdipUILinearGradientBrush::Set_InterpolationColors(const TUIColorBlend& value) {
  // A copy: the brush never holds, nor frees, the caller's blend.
  FInterpolationColors.Stops = value.Stops;
  ApplyStops();
}

void TGdipUILinearGradientBrush::InvertBlend() {
  TUIColorBlend inverted(0);
  inverted.Stops = FInterpolationColors.Stops;
  inverted.InvertColorBlend();
  Set_InterpolationColors(inverted);
}

// --- Path gradient ---

TGdipUIPathGradientBrush::TGdipUIPathGradientBrush(bool isRectangular, const TUIRectangle& rect,
                                                   const TUIPointF& center)
    : FCenterPoint(center), FBounds(rect), FIsRectangular(isRectangular) {
  const double dx = std::fabs(rect.FX + rect.FWidth / 2 - center.FX) + rect.FWidth / 2;
  const double dy = std::fabs(rect.FY + rect.FHeight / 2 - center.FY) + rect.FHeight / 2;
  FRadius = std::sqrt(dx * dx + dy * dy);
}

std::vector<float> TGdipUIPathGradientBrush::Get_TransformElements() const {
  return FBrush ? ElementsOf(FBrush->transform()) : std::vector<float>{1, 0, 0, 1, 0, 0};
}

const TUIColorBlend* TGdipUIPathGradientBrush::Get_InterpolationColors() const {
  if (!FInterpolationColors) {
    if (FPreset) {
      FInterpolationColors = std::make_unique<TUIColorBlend>(0);
      FInterpolationColors->Stops = FPreset->Stops;
    } else {
      FInterpolationColors = TGdipGrad::GetColorBlendWithoutInterpolationColors({}, {}, 0, FSurroundColor,
                                                                                 FCenterColor);
    }
  }
  return FInterpolationColors.get();
}

void TGdipUIPathGradientBrush::Set_InterpolationColors(const TUIColorBlend& value) {
  FPreset = std::make_unique<TUIColorBlend>(0);
  FPreset->Stops = value.Stops;
  FInterpolationColors.reset();
  FBrush.reset();
}

void TGdipUIPathGradientBrush::Set_CenterColor(TUIColor value) {
  FCenterColor = TUIColor::Create(int64_t(uint32_t(value.ToArgb())));
  FInterpolationColors.reset();
  FBrush.reset();
}

void TGdipUIPathGradientBrush::Set_SurroundColor(const std::vector<TUIColor>& value) {
  if (value.empty()) return;
  FSurroundColor = TUIColor::Create(int64_t(uint32_t(value[0].ToArgb())));
  FInterpolationColors.reset();
  FBrush.reset();
}

void TGdipUIPathGradientBrush::InvertBlend() {
  TUIColorBlend inverted(0);
  inverted.Stops = Get_InterpolationColors()->Stops;
  inverted.InvertColorBlend();
  Set_InterpolationColors(inverted);
  if (inverted.Get_Count() > 0) {
    Set_CenterColor(inverted.Stops.front().FColor);
    Set_SurroundColor({inverted.Stops.back().FColor});
  }
}

const QBrush& TGdipUIPathGradientBrush::Handle() {
  if (FBrush) return *FBrush;
  QRadialGradient gradient(FCenterPoint.FX, FCenterPoint.FY, FRadius);
  // Blend positions run from the boundary (0) to the centre (1).
  QGradientStops stops;
  if (FPreset && FPreset->Get_Count() > 0) {
    for (auto it = FPreset->Stops.rbegin(); it != FPreset->Stops.rend(); ++it)
      stops.push_back({1 - it->FPosition, ConvertedColor(it->FColor)});
  } else {
    stops = {{0, ConvertedColor(FCenterColor)}, {1, ConvertedColor(FSurroundColor)}};
  }
  gradient.setStops(stops);
  gradient.setSpread(QGradient::PadSpread);
  FBrush = std::make_unique<QBrush>(gradient);
  return *FBrush;
}

// --- Gradients read back ---

TUIColor TGdipGrad::InterpolateColorRGB(TUIColor c1, TUIColor c2, double t) {
  auto mix = [t](int a, int b) { return int32_t(std::trunc(a + (b - a) * t)); };
  return TUIColor::FromArgb(mix(c1.Get_A(), c2.Get_A()), mix(c1.Get_R(), c2.Get_R()), mix(c1.Get_G(), c2.Get_G()),
                            mix(c1.Get_B(), c2.Get_B()));
}

std::unique_ptr<TUIColorBlend> TGdipGrad::GetColorBlendWithoutInterpolationColors(
    const std::vector<float>& positions, const std::vector<float>& factors, int32_t count, TUIColor c1,
    TUIColor c2) {
  const int32_t n = std::max(count, 2);
  auto blend = std::make_unique<TUIColorBlend>(n);
  double position = 0, factor = 0;
  for (int32_t i = 0; i < n; ++i) {
    if (count > 1 && i < count && size_t(i) < positions.size() && size_t(i) < factors.size())
      position = positions[size_t(i)], factor = factors[size_t(i)];
    blend->Stops[size_t(i)] = TUIGradientStop::Create(position, InterpolateColorRGB(c1, c2, factor));
    position = 1, factor = 1;
  }
  return blend;
}

}  // namespace dedodiv
