// Colour values and gradients of the shape property record, to and from
// DrawingML colours and gradient fills.

#include <algorithm>
#include <cmath>

#include "spreadsheet/core/zoz_math.h"
#include "spreadsheet/drawingrole/drawing_workbook.h"
#include "spreadsheet/objects/shape_records.h"

namespace dedodiv {

namespace {

constexpr int32_t kMaxColorLevel = 20;

TDrawingColor Rgb(int32_t r, int32_t g, int32_t b) {
  return TDrawingColor::FromRgb(uint8_t(std::clamp(r, 0, 255)), uint8_t(std::clamp(g, 0, 255)),
                                uint8_t(std::clamp(b, 0, 255)));
}

TDrawingColor Explicit(uint32_t value) { return Rgb(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF); }

void Components(const TDrawingWorkbook* workbook, const TDrawingColor& color, int32_t c[3]) {
  uint8_t r = 0, g = 0, b = 0;
  color.GetComponents(workbook, r, g, b);
  c[0] = r;
  c[1] = g;
  c[2] = b;
}

// The opacity of an Alpha transform, clamped to 0..1; 1 when there is none.
double AlphaOf(const TDrawingColor& color) {
  double alpha = 1;
  for (const TColorTransform& t : color.InternalColorTransform()) {
    if (t.FColorTransformType == TColorTransformType::Alpha) alpha = std::clamp(t.FValue, 0.0, 1.0);
  }
  return alpha;
}

}  // namespace

TDrawingColor TEscherOPTRecord::GetSystemColor(int32_t number) {
  static constexpr TSystemColor kSystem[20] = {
      TSystemColor::BtnFace,         TSystemColor::WindowText,          TSystemColor::Menu,
      TSystemColor::Highlight,       TSystemColor::HighlightText,       TSystemColor::CaptionText,
      TSystemColor::ActiveCaption,   TSystemColor::BtnHighlight,        TSystemColor::BtnShadow,
      TSystemColor::BtnText,         TSystemColor::GrayText,            TSystemColor::InactiveCaption,
      TSystemColor::InactiveCaptionText, TSystemColor::InfoBk,          TSystemColor::InfoText,
      TSystemColor::MenuText,        TSystemColor::ScrollBar,           TSystemColor::Window,
      TSystemColor::WindowFrame,     TSystemColor::Light3d};
  if (number >= 0 && number < 20) return TDrawingColor::FromSystem(kSystem[number]);
  if (number == 20) return TDrawingColor::Transparent();
  return TDrawingColor();
}

uint8_t TEscherOPTRecord::ChangeComponent(int32_t c, int32_t delta) { return uint8_t(std::clamp(c + delta, 0, 255)); }

uint8_t TEscherOPTRecord::Light(int32_t c, double factor) {
  return uint8_t(std::clamp<double>(std::trunc(c * factor), 0, 255));
}

TDrawingColor TEscherOPTRecord::ChangeColor(const TDrawingWorkbook* workbook, const TDrawingColor& color,
                                            int32_t delta) {
  return ChangeColor(workbook, color, delta, delta, delta);
}

TDrawingColor TEscherOPTRecord::ChangeColor(const TDrawingWorkbook* workbook, const TDrawingColor& color, int32_t dr,
                                            int32_t dg, int32_t db) {
  int32_t c[3];
  Components(workbook, color, c);
  return TDrawingColor::FromRgb(ChangeComponent(c[0], dr), ChangeComponent(c[1], dg), ChangeComponent(c[2], db));
}

TDrawingColor TEscherOPTRecord::DarkColor(const TDrawingWorkbook* workbook, const TDrawingColor& color,
                                          double factor) {
  int32_t c[3];
  Components(workbook, color, c);
  return TDrawingColor::FromRgb(Light(c[0], factor), Light(c[1], factor), Light(c[2], factor));
}

TDrawingColor TEscherOPTRecord::LightColor(const TDrawingWorkbook* workbook, const TDrawingColor& color,
                                           double factor) {
  int32_t c[3];
  Components(workbook, color, c);
  return Rgb(255 - Light(255 - c[0], factor), 255 - Light(255 - c[1], factor), 255 - Light(255 - c[2], factor));
}

TDrawingColor TEscherOPTRecord::InternalColorFromLong(uint32_t value, const TDrawingWorkbook* workbook,
                                                      bool whiteDefault, int32_t level) const {
  uint32_t flags = value >> 24;
  if (flags == 0xFF) flags = 0;
  if ((flags & 0x01) != 0) return Explicit(value);
  if ((flags & 0x08) != 0) {
    const int32_t index = int32_t(value & 0xFFFF);
    const int32_t paletteCount = workbook ? workbook->ColorPaletteCount() : 0;
    if (index <= 7) return TDrawingColor::IndexedSolidPalette(index);
    if (index <= 7 + paletteCount) return TDrawingColor::FromColor(workbook->GetColorPalette(index - 7));
    if (index <= 80) return TDrawingColor::SysColorFromBiff8(index);
    return whiteDefault ? TDrawingColor::FromRgb(255, 255, 255) : TDrawingColor::FromRgb(0, 0, 0);
  }
  if ((flags & 0x10) != 0) return GetSysIndexColor(workbook, value, level);
  return Explicit(value);
}

TDrawingColor TEscherOPTRecord::ColorFromLong(uint32_t value, double opacity, const TDrawingWorkbook* workbook,
                                              bool whiteDefault, int32_t level) const {
  TDrawingColor color = InternalColorFromLong(value, workbook, whiteDefault, level);
  if (opacity < 1) {
    color = TDrawingColor::AddTransform(color, {TColorTransform::Create(TColorTransformType::Alpha, opacity)});
  }
  return color;
}

TDrawingColor TEscherOPTRecord::ColorFromLong(int32_t id, uint32_t def, double opacity,
                                              const TDrawingWorkbook* workbook, bool whiteDefault,
                                              int32_t level) const {
  return ColorFromLong(GetUInt(id, def), opacity, workbook, whiteDefault, level);
}

TDrawingColor TEscherOPTRecord::GetSysIndexColor(const TDrawingWorkbook* workbook, uint32_t value,
                                                 int32_t level) const {
  if (level > kMaxColorLevel) return TDrawingColor::Transparent();
  const uint32_t low = value & 0xFF;
  TDrawingColor color = TDrawingColor::Transparent();
  if (low <= 20) color = GetSystemColor(int32_t(low));
  if ((value & 0x8000) != 0) color = TDrawingColor::FromRgb(128, 128, 128);

  auto referenced = [&](int32_t id, uint32_t def, int32_t opacityId) {
    const double opacity = opacityId > 0 ? Get1616(opacityId, 1) : 1;
    return ColorFromLong(id, def, opacity, workbook, true, level + 1);
  };
  switch (low) {
    case 0xF0: color = referenced(385, 0, 386); break;
    case 0xF1: color = HasLine() ? referenced(448, 0x808080, 449) : referenced(385, 0, 386); break;
    case 0xF2: color = referenced(448, 0, 449); break;
    case 0xF3: color = referenced(513, 0, 516); break;
    case 0xF5: color = referenced(387, 0, 388); break;
    case 0xF6: color = referenced(450, 0, 0); break;
    case 0xF7: color = referenced(385, 0, 386); break;
    case 0xFF: color = Rgb((value >> 8) & 0xFF, (value >> 16) & 0xFF, (value >> 24) & 0xFF); break;
    default:
      if (low > 20) color = TDrawingColor::Transparent();
      break;
  }

  const int32_t p = int32_t((value >> 16) & 0xFF);
  switch ((value >> 8) & 0x0F) {
    case 1: color = DarkColor(workbook, color, p / 255.0); break;
    case 2: color = LightColor(workbook, color, p / 255.0); break;
    case 3: color = ChangeColor(workbook, color, p); break;
    case 4: color = ChangeColor(workbook, color, -p); break;
    case 5: {
      int32_t c[3];
      Components(workbook, color, c);
      color = ChangeColor(workbook, TDrawingColor::FromRgb(uint8_t(p), uint8_t(p), uint8_t(p)), c[0], c[1], c[2]);
      break;
    }
    case 6: {
      int32_t c[3];
      Components(workbook, color, c);
      color = TDrawingColor::FromRgb(c[0] < p ? 0 : 255, c[1] < p ? 0 : 255, c[2] < p ? 0 : 255);
      break;
    }
    default: break;
  }
  if ((value & 0x6000) != 0) {
    int32_t c[3];
    Components(workbook, color, c);
    for (int32_t& x : c) {
      if ((value & 0x4000) != 0) x ^= 0x80;
      if ((value & 0x2000) != 0) x = 255 - x;
    }
    color = Rgb(c[0], c[1], c[2]);
  }
  return color;
}

uint32_t TEscherOPTRecord::GetBiff8Fill(const TDrawingWorkbook* workbook, TSystemColor defaultSystemColor,
                                        const TDrawingColor& color) {
  if (color.Get_ColorType() == TDrawingColorType::System) {
    int32_t index = TDrawingColor::SysColorToBiff8(color.Get_System());
    if (index < 0) index = TDrawingColor::SysColorToBiff8(defaultSystemColor);
    return 0x08000000u | uint32_t(std::max(index, 0));
  }
  const TUIColor c = color.ToColor(workbook);
  return uint32_t(c.Get_R()) | (uint32_t(c.Get_G()) << 8) | (uint32_t(c.Get_B()) << 16);
}

void TEscherOPTRecord::SetBiff8Fill(const TDrawingWorkbook* workbook, int32_t id, TSystemColor defaultSystemColor,
                                    const TDrawingColor& color) {
  SetLongProperty(id, GetBiff8Fill(workbook, defaultSystemColor, color));
}

void TEscherOPTRecord::SetBiff8Transform(const std::vector<TColorTransform>& transforms, bool back) {
  for (const TColorTransform& t : transforms) {
    if (t.FColorTransformType == TColorTransformType::Alpha) SetInt1616Property(back ? 388 : 386, t.FValue, 1.0);
  }
}

// --- Gradients ---

void TEscherOPTRecord::SetGradient(const TGradientFill& gradient, const TDrawingWorkbook* workbook,
                                   TSystemColor defaultSystemColor) {
  const std::vector<TDrawingGradientStop>& stops = gradient.Get_GradientStops();
  auto colors = [&] {
    if (!stops.empty()) {
      SetBiff8Fill(workbook, 385, defaultSystemColor, stops.front().Get_Color());
      SetBiff8Transform(stops.front().Get_Color().InternalColorTransform(), false);
      SetBiff8Fill(workbook, 387, defaultSystemColor, stops.back().Get_Color());
      SetBiff8Transform(stops.back().Get_Color().InternalColorTransform(), true);
    }
    if (stops.size() > 2) {
      SetByteArrayProperty(407, GetBiff8Blending(stops, workbook, defaultSystemColor, false));
      GradientBlendAlpha = GetBiff8AlphaBlending(stops);
    } else {
      // The colours of an earlier gradient would come back with this one.
      RemoveProperty(407);
    }
  };

  GradientBlendAlpha.clear();
  SetIntProperty(396, 100, std::nullopt);
  const TDrawingGradientDef* def = gradient.Get_GradientDef();
  if (const auto* path = dynamic_cast<const TDrawingPathGradient*>(def)) {
    const NullableTDrawingRelativeRect fillTo = path->Get_FillToRect();
    if (fillTo.HasValue()) {
      const TDrawingRelativeRect& r = fillTo.Value();
      SetInt1616Property(397, r.FLeft, 0.0);
      SetInt1616Property(399, r.FLeft, 0.0);
      SetInt1616Property(398, r.FTop, 0.0);
      SetInt1616Property(400, r.FTop, 0.0);
    }
    colors();
    SetIntProperty(384, int32_t(TFillType::ShadeCenter), std::nullopt);
    return;
  }
  const auto* linear = dynamic_cast<const TDrawingLinearGradient*>(def);
  const bool scaled = linear == nullptr || linear->Get_Scaled();
  SetIntProperty(384, int32_t(scaled ? TFillType::ShadeScale : TFillType::Shade), std::nullopt);
  colors();
  if (linear) {
    double angle = std::fmod(90 - linear->Get_Angle(), 360.0);
    if (angle < 0) angle += 360;
    SetInt1616Property(395, angle, 0.0);
  }
}

TBytes TEscherOPTRecord::GetBiff8Blending(const std::vector<TDrawingGradientStop>& stops,
                                          const TDrawingWorkbook* workbook, TSystemColor defaultSystemColor,
                                          bool invert) {
  const size_t n = std::min<size_t>(stops.size(), 0xFFFF);
  TBytes out;
  out.reserve(6 + 8 * n);
  auto put16 = [&](uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
  };
  auto put32 = [&](uint32_t v) {
    put16(v & 0xFFFF);
    put16(v >> 16);
  };
  put16(uint32_t(n));
  put16(uint32_t(n));
  put16(8);
  for (size_t g = 0; g < n; ++g) {
    const TDrawingGradientStop& stop = stops[invert ? n - 1 - g : g];
    put32(GetBiff8Fill(workbook, defaultSystemColor, stop.Get_Color()));
    put32(To1616(invert ? 1 - stop.Get_Position() : stop.Get_Position()));
  }
  return out;
}

TBytes TEscherOPTRecord::GetBiff8AlphaBlending(const std::vector<TDrawingGradientStop>& stops) {
  TBytes out;
  out.reserve(stops.size());
  for (const TDrawingGradientStop& stop : stops) {
    uint8_t alpha = 255;
    for (const TColorTransform& t : stop.Get_Color().InternalColorTransform()) {
      if (t.FColorTransformType == TColorTransformType::Alpha) {
        alpha = uint8_t(std::nearbyint(std::clamp(t.FValue, 0.0, 1.0) * 255));
      }
    }
    out.push_back(alpha);
  }
  return out;
}

TDrawingRelativeRect TEscherOPTRecord::CalcFillToRect() const {
  const double left = Get1616(397, 0);
  const double top = Get1616(398, 0);
  return TDrawingRelativeRect::Create(left, top, 1 - left, 1 - top);
}

void TEscherOPTRecord::SwapColors(double& opacity1, TDrawingColor& color1, double& opacity2, TDrawingColor& color2) {
  std::swap(opacity1, opacity2);
  std::swap(color1, color2);
}

void TEscherOPTRecord::EnsureMinimumAndMaximum(const TDrawingColor& firstColor, const TDrawingColor& lastColor,
                                               std::vector<TDrawingGradientStop>& stops) {
  if (stops.empty() || stops.front().Get_Position() != 0) {
    stops.insert(stops.begin(), TDrawingGradientStop::Create(0, firstColor));
  }
  if (stops.back().Get_Position() != 1) stops.push_back(TDrawingGradientStop::Create(1, lastColor));
}

void TEscherOPTRecord::InvertColorBlend(std::vector<TDrawingGradientStop>& stops) {
  std::reverse(stops.begin(), stops.end());
  for (TDrawingGradientStop& stop : stops) stop.Set_Position(1 - stop.Get_Position());
}

std::vector<TDrawingGradientStop> TEscherOPTRecord::ChangeFocus(const std::vector<TDrawingGradientStop>& stops,
                                                                double focus) {
  const size_t k = stops.size();
  if (k == 0) return {};
  std::vector<TDrawingGradientStop> out(2 * k - 1);
  for (size_t i = 0; i < k; ++i) {
    const TDrawingGradientStop& s = stops[k - 1 - i];
    out[i] = TDrawingGradientStop::Create(std::clamp((1 - s.Get_Position()) * focus, 0.0, 1.0), s.Get_Color());
    out[2 * k - 2 - i] =
        TDrawingGradientStop::Create(std::clamp(focus + s.Get_Position() * (1 - focus), 0.0, 1.0), s.Get_Color());
  }
  return out;
}

std::vector<TDrawingGradientStop> TEscherOPTRecord::GetBlending(
    const TDrawingWorkbook* workbook, const TBytes* colorArray, double firstOpacity, double lastOpacity,
    const TBytes& alphaBytes, double middle, bool swapped, bool negativeFocus, const TDrawingColor& firstColor,
    const TDrawingColor& lastColor, bool invert) const {
  const size_t n = colorArray && colorArray->size() >= 6 ? (colorArray->size() - 6) / 8 : 0;
  std::vector<TDrawingGradientStop> stops(n);
  for (size_t i = 0; i < n; ++i) {
    const uint8_t* e = colorArray->data() + 6 + 8 * i;
    double opacity = 1;
    if (alphaBytes.size() == n) {
      opacity = alphaBytes[i] / 255.0;
    } else if (n > 1) {
      opacity = firstOpacity + (lastOpacity - firstOpacity) * double(i) / double(n - 1);
    }
    const uint32_t value = uint32_t(e[0]) | (uint32_t(e[1]) << 8) | (uint32_t(e[2]) << 16) | (uint32_t(e[3]) << 24);
    // A position past 1 (only a damaged file has one) is read as 1.
    const double position = std::min(double(uint32_t(e[5]) | (uint32_t(e[6]) << 8)) / 256.0, 1.0);
    const TDrawingColor color = ColorFromLong(value, opacity, workbook, true, 0);
    if (invert) {
      stops[n - 1 - i] = TDrawingGradientStop::Create(1 - position, color);
    } else {
      stops[i] = TDrawingGradientStop::Create(position, color);
    }
  }
  EnsureMinimumAndMaximum(swapped ? lastColor : firstColor, swapped ? firstColor : lastColor, stops);
  if (swapped) InvertColorBlend(stops);
  if (middle > 0 && middle < 1) {
    const double m = (!swapped && negativeFocus) || (swapped && !negativeFocus) ? middle : 1 - middle;
    stops = ChangeFocus(stops, m);
  }
  return stops;
}

IShapeFill TEscherOPTRecord::GetGradientBrush(const TDrawingWorkbook* workbook, TFillType fillType,
                                              std::optional<bool> fillDefault) const {
  double o1 = Get1616(386, 1);
  double o2 = Get1616(388, 1);
  TDrawingColor c1 = ColorFromLong(385, 0xFFFFFF, o1, workbook, true, 0);
  TDrawingColor c2 = ColorFromLong(387, 0xFFFFFF, o2, workbook, true, 0);

  const bool path = fillType == TFillType::ShadeCenter || fillType == TFillType::ShadeShape;
  double angle = path ? 0 : Get1616(395, 0);
  if (!std::isfinite(angle)) angle = 0;
  angle = std::fmod(angle, 360.0);

  const int32_t focus = std::clamp(GetInt(396, 0), -100, 100);
  const bool negative = focus < 0;
  const int32_t f = negative ? focus + 100 : focus;
  double middle = 1 - f / 100.0;
  bool swap = !path;
  if (negative) swap = !swap;
  if (middle >= 1) {
    middle = 0;
    swap = !swap;
  }
  if (angle < 0) swap = !swap;
  if (swap) SwapColors(o1, c1, o2, c2);

  const TEscherSubRecordValue* shades = FindEntry(407);
  const TBytes* array =
      shades && shades->IsComplexData() && shades->AsComplexDataArray() ? shades->AsComplexDataArray().get() : nullptr;
  std::vector<TDrawingGradientStop> stops =
      GetBlending(workbook, array, o1, o2, GradientBlendAlpha, middle, swap, negative, c1, c2, false);

  std::unique_ptr<TDrawingGradientDef> def;
  if (path) {
    def = TDrawingPathGradient::Create(CalcFillToRect(), TPathShadeType::Rect);
  } else {
    def = TDrawingLinearGradient::Create(-90 - angle, fillType == TFillType::ShadeScale);
  }
  return TShapeFill_Create(HasFill(fillDefault), TGradientFill_Create(NullableTDrawingRelativeRect(), true,
                                                                      TFlipMode::XY, std::move(stops), std::move(def)));
}

}  // namespace dedodiv
