#pragma once
// Pens and brushes of the Qt back-end. Each keeps the library's own values
// and makes its Qt pen or brush from them on demand, made again after a
// change. Colours reach Qt as 32-bit ARGB: the empty colour is refused with
// ERangeError where a colour is taken as it stands (pens, solid, hatch and
// linear brushes) and becomes transparent white where it is converted (the
// path gradient's colours).
//
// Qt has no path gradient: the path brush paints a radial gradient from its
// centre to the circle (or the rectangle's farthest corner) it was made for.
// A gradient brush owns a copy of its blend; the caller's blend stays the
// caller's.

#include <QBrush>
#include <QPen>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "spreadsheet/drawing/ui_graphics.h"
#include "spreadsheet/render/qt_images.h"

namespace dedodiv {

class TGdipUIPen : public TUIPen {
 public:
  TGdipUIPen(TUIColor color, double width) : FColor(color), FWidth(width) {}

  TUIColor Get_Color() const override { return FColor; }
  void Set_Color(TUIColor value) override { FColor = value, FreePen(); }
  double Get_Width() const override { return FWidth; }
  void Set_Width(double value) override { FWidth = value, FreePen(); }
  TUIDashStyle Get_DashStyle() const override { return FDashStyle; }
  void Set_DashStyle(TUIDashStyle value) override { FDashStyle = value, FreePen(); }
  TLineCap Get_LineCap() const override { return FLineCap; }
  void Set_LineCap(TLineCap value) override { FLineCap = value, FreePen(); }
  TLineJoin Get_LineJoin() const override { return FLineJoin; }
  void Set_LineJoin(TLineJoin value) override { FLineJoin = value, FreePen(); }
  double Get_MiterLimit() const override { return FMiterLimit; }
  void Set_MiterLimit(double value) override { FMiterLimit = value, FreePen(); }
  // Arrow heads are drawn by the canvas, not by the pen: setting them keeps the pen.
  TLineArrow Get_HeadArrow() const override { return FHeadArrow; }
  void Set_HeadArrow(const TLineArrow& value) override { FHeadArrow = value; }
  TLineArrow Get_TailArrow() const override { return FTailArrow; }
  void Set_TailArrow(const TLineArrow& value) override { FTailArrow = value; }

  // The Qt pen of the current values; ERangeError for the empty colour.
  const QPen& Handle();
  void FreePen() { FPen.reset(); }
  // How many Qt pens this pen has made (a new one after each change).
  int32_t PensMade() const { return FPensMade; }

 private:
  std::unique_ptr<QPen> FPen;
  TUIColor FColor;
  double FWidth;
  TUIDashStyle FDashStyle = TUIDashStyle::Solid;
  TLineCap FLineCap = TLineCap::Flat;
  TLineJoin FLineJoin = TLineJoin::Miter;
  double FMiterLimit = -1.0;
  TLineArrow FHeadArrow;
  TLineArrow FTailArrow;
  int32_t FPensMade = 0;
};

// What the canvas asks of every brush of this back-end.
class IGdipUIBrush {
 public:
  virtual ~IGdipUIBrush() = default;
  virtual const QBrush& Handle() = 0;
};

class TGdipUISolidBrush : public TUISolidBrush, public IGdipUIBrush {
 public:
  explicit TGdipUISolidBrush(TUIColor color) : CachedColor(color) {}
  TUIColor Get_Color() const override { return CachedColor; }
  const QBrush& Handle() override;

 private:
  std::unique_ptr<QBrush> FBrush;
  TUIColor CachedColor;
};

class TGdipUIHatchBrush : public TUIHatchBrush, public IGdipUIBrush {
 public:
  TGdipUIHatchBrush(TUIHatchStyle style, TUIColor foreground, TUIColor background);
  TUIColor Get_ForegroundColor() const override { return FForeground; }
  TUIColor Get_BackgroundColor() const override { return FBackground; }
  TUIHatchStyle Get_HatchStyle() const override { return FStyle; }
  const QBrush& Handle() override { return FBrush; }
  // The 8 x 8 pattern of a style, one byte a row, the high bit leftmost.
  static std::array<uint8_t, 8> Pattern(TUIHatchStyle style);

 private:
  QBrush FBrush;
  TUIHatchStyle FStyle;
  TUIColor FForeground;
  TUIColor FBackground;
};

class TGdipUITextureBrush : public TUITextureBrush, public IGdipUIBrush {
 public:
  // The image must be one of this back-end's (else "Invalid class typecast");
  // the transform needs six elements m11, m12, m21, m22, dx, dy (else ERangeError).
  TGdipUITextureBrush(TUIImage& image, const std::vector<double>& transformElements);
  TUIImage* Get_Image() const override { return FImage.get(); }
  std::vector<float> Get_TransformElements() const override;
  const QBrush& Handle() override { return FBrush; }

 private:
  QBrush FBrush;
  std::unique_ptr<TGdipUIImage> FImage;
};

class TGdipUILinearGradientBrush : public TUILinearGradientBrush, public IGdipUIBrush {
 public:
  TGdipUILinearGradientBrush(const TUIRectangle& rect, TUIColor color1, TUIColor color2, double angle,
                             bool isAngleScalable);
  TUIRectangle Get_Rectangle() const override { return FRect; }
  std::vector<float> Get_TransformElements() const override;
  const TUIColorBlend* Get_InterpolationColors() const override { return &FInterpolationColors; }
  void Set_InterpolationColors(const TUIColorBlend& value) override;
  void InvertBlend() override;
  const QBrush& Handle() override { return FBrush; }

 private:
  void ApplyStops();

  QBrush FBrush;
  QLinearGradient FGradient;
  TUIRectangle FRect;
  TUIColorBlend FInterpolationColors{0};
};

class TGdipUIPathGradientBrush : public TUIPathGradientBrush, public IGdipUIBrush {
 public:
  TGdipUIPathGradientBrush(bool isRectangular, const TUIRectangle& rect, const TUIPointF& center);
  TUIRectangle Get_Rectangle() const override { return FBounds; }
  std::vector<float> Get_TransformElements() const override;
  bool Get_IsRectangular() const override { return FIsRectangular; }
  // The preset blend when one was set, else the two stops from the surround
  // colour (position 0) to the centre colour (position 1).
  const TUIColorBlend* Get_InterpolationColors() const override;
  void Set_InterpolationColors(const TUIColorBlend& value) override;
  TUIPointF Get_CenterPoint() const override { return FCenterPoint; }
  TUIColor Get_CenterColor() const override { return FCenterColor; }
  void Set_CenterColor(TUIColor value) override;
  std::vector<TUIColor> Get_SurroundColor() const override { return {FSurroundColor}; }
  void Set_SurroundColor(const std::vector<TUIColor>& value) override;
  void InvertBlend() override;
  const QBrush& Handle() override;
  // The radius of the circle the gradient runs to.
  double Get_Radius() const { return FRadius; }

 private:
  TUIPointF FCenterPoint;
  TUIRectangle FBounds;
  bool FIsRectangular;
  double FRadius = 0;
  TUIColor FCenterColor = TUIColor::FromArgb(255, 0, 0, 0);
  TUIColor FSurroundColor = TUIColor::FromArgb(255, 255, 255, 255);
  std::unique_ptr<TUIColorBlend> FPreset;
  mutable std::unique_ptr<TUIColorBlend> FInterpolationColors;
  std::unique_ptr<QBrush> FBrush;
};

struct TGdipGrad {
  // Each channel truncated from c1 + (c2 - c1) * t.
  static TUIColor InterpolateColorRGB(TUIColor c1, TUIColor c2, double t);
  // At least two stops: stop i at positions[i] with the colour factors[i]
  // gives between c1 and c2; fewer than two entries give (0, c1) and (1, c2).
  static std::unique_ptr<TUIColorBlend> GetColorBlendWithoutInterpolationColors(
      const std::vector<float>& positions, const std::vector<float>& factors, int32_t count, TUIColor c1,
      TUIColor c2);
};

}  // namespace dedodiv
