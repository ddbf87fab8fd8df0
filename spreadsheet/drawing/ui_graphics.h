#pragma once
// Device-independent graphics types through which the library measures text,
// draws shapes and renders pictures without depending on one graphics
// platform. The graphics back-end implements the abstract classes and
// installs a factory for them (see graphics_factory.h).

#include <cstdint>

#include "spreadsheet/core/nullable.h"
#include "spreadsheet/core/enum_set.h"
#include "spreadsheet/core/object_base.h"

namespace dedodiv {

struct TUIColor;  // ARGB colour with an empty state (drawing value model)

enum class TUIFontStyle : uint8_t { fsBold = 0, fsItalic = 1 };
using TUIFontStyles = TEnumSet<TUIFontStyle, uint8_t>;

enum class TImageColorDepth : uint8_t { TrueColor = 0, TrueColorAlpha = 1, Color256 = 5, BlackAndWhite = 10 };

enum class TInterpolationMode : int8_t {
  Invalid = -1, Default = 0, Low = 1, High = 2, Bilinear = 3, Bicubic = 4, NearestNeighbor = 5,
  HighQualityBilinear = 6, HighQualityBicubic = 7
};

enum class TSmoothingMode : int8_t { Invalid = -1, Default = 0, HighSpeed = 1, HighQuality = 2, None = 3, AntiAlias = 4 };

enum class TUIHatchStyle : uint8_t {
  Horizontal, Vertical, ForwardDiagonal, BackwardDiagonal, Cross, DiagonalCross, Percent05, Percent10,
  Percent20, Percent25, Percent30, Percent40, Percent50, Percent60, Percent70, Percent75, Percent80,
  Percent90, LightDownwardDiagonal, LightUpwardDiagonal, DarkDownwardDiagonal, DarkUpwardDiagonal,
  WideDownwardDiagonal, WideUpwardDiagonal, LightVertical, LightHorizontal, NarrowVertical,
  NarrowHorizontal, DarkVertical, DarkHorizontal, DashedDownwardDiagonal, DashedUpwardDiagonal,
  DashedHorizontal, DashedVertical, SmallConfetti, LargeConfetti, ZigZag, Wave, DiagonalBrick,
  HorizontalBrick, Weave, Plaid, Divot, DottedGrid, DottedDiamond, Shingle, Trellis, Sphere, SmallGrid,
  SmallCheckerBoard, LargeCheckerBoard, OutlinedDiamond, SolidDiamond
};

struct TUISize {
  double FWidth = 0.0;
  double FHeight = 0.0;

  static TUISize Create(double width, double height) { return TUISize{width, height}; }
};

struct TUIPointF {
  double FX = 0.0;
  double FY = 0.0;

  static TUIPointF Create(double x, double y) { return TUIPointF{x, y}; }
  // Both coordinates equal (a NaN never equals).
  friend bool operator==(const TUIPointF&, const TUIPointF&) = default;
};

struct TUIRectangle {
  double FX = 0.0;
  double FY = 0.0;
  double FWidth = 0.0;
  double FHeight = 0.0;

  static TUIRectangle Create(double x, double y, double width, double height) {
    return TUIRectangle{x, y, width, height};
  }
  static TUIRectangle FromLTRB(double left, double top, double right, double bottom) {
    return TUIRectangle{left, top, right - left, bottom - top};
  }
  double Get_Right() const { return FX + FWidth; }
  double Get_Bottom() const { return FY + FHeight; }
};

// The abstract graphics classes. Their operations belong to the drawing value
// model and the back-end; here they are the types the factory creates.
class TUIPen : public TDedoDivObject {};

class TUIBrush : public TDedoDivObject {};
class TUISolidBrush : public TUIBrush {};
class TUIHatchBrush : public TUIBrush {};
class TUITextureBrush : public TUIBrush {};
class TUILinearGradientBrush : public TUIBrush {};
class TUIPathGradientBrush : public TUIBrush {};

class TUIFont : public TDedoDivObject {};

class TUIImage;  // a decoded picture (ui_image.h)

class TUIImageAttributes : public TDedoDivObject {};

class TUIGraphics : public TDedoDivObject {};

class TUIGraphicsCreator : public TDedoDivObject {};

class TUIPrinter : public TDedoDivObject {};

// A nullable form of each record above, as the public model uses them.
using NullableTUISize = TNullable<TUISize, u"NullableTUISize">;
using NullableTUIPointF = TNullable<TUIPointF, u"NullableTUIPointF">;

}  // namespace dedodiv
