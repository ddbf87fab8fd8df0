#pragma once
// Device-independent graphics types through which the library measures text,
// draws shapes and renders pictures without depending on one graphics
// platform. The graphics back-end implements the abstract classes and
// installs a factory for them (see graphics_factory.h).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "spreadsheet/core/nullable.h"
#include "spreadsheet/core/enum_set.h"
#include "spreadsheet/core/object_base.h"
#include "spreadsheet/drawing/drawing_enums.h"
#include "spreadsheet/drawing/line_arrow.h"
#include "spreadsheet/values/ui_color.h"

namespace dedodiv {

using UString = std::u16string;

enum class TUIDashStyle : uint8_t {
  Solid = 0, Dot = 1, SmallDash = 2, Dash = 3, DashDot = 4, LongDash = 5, LongDashDot = 6, LongDashDotDot = 7
};
enum class TUIUnderline : uint8_t { None = 0, Single = 1, Double = 2 };
enum class TUIStrikeout : uint8_t { None = 0, Single = 1 };
enum class TImageExportType : uint8_t { Png = 0, Gif = 12, Jpeg = 13, Tiff = 14, Fax = 15, Fax4 = 16 };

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
  static TUIRectangle Get_Empty() { return TUIRectangle{}; }
  // A negative width or height made positive, the corner moved to keep the area.
  void MakePositive() {
    if (FWidth < 0) FX += FWidth, FWidth = -FWidth;
    if (FHeight < 0) FY += FHeight, FHeight = -FHeight;
  }
  double Get_Right() const { return FX + FWidth; }
  double Get_Bottom() const { return FY + FHeight; }
};

struct TUIGradientStop {
  double FPosition = 0.0;  // 0 to 1 along the gradient
  TUIColor FColor;

  static TUIGradientStop Create(double position, TUIColor color) { return TUIGradientStop{position, color}; }
};

struct TUITextDecoration {
  TUIUnderline FUnderline = TUIUnderline::None;
  TUIStrikeout FStrikeout = TUIStrikeout::None;

  bool Get_IsEmpty() const { return FUnderline == TUIUnderline::None && FStrikeout == TUIStrikeout::None; }
};

// The colours of a gradient at their positions.
class TUIColorBlend : public TDedoDivObject {
 public:
  // `count` zeroed stops.
  explicit TUIColorBlend(int32_t count) : Stops(size_t(count > 0 ? count : 0)) {}
  int32_t Get_Count() const { return int32_t(Stops.size()); }
  // Raise the out-of-range error outside 0..Count-1.
  TUIGradientStop Get_Item(int32_t index) const;
  void Set_Item(int32_t index, const TUIGradientStop& stop);
  // The blend mirrored: stop i takes the colour of stop Count-1-i at 1 minus its position.
  void InvertColorBlend();
  std::vector<TUIGradientStop> Stops;
};

// The abstract graphics classes: the back-end implements their operations;
// the few that live above it are here.
class TUIPen : public TDedoDivObject {
 public:
  virtual TUIColor Get_Color() const = 0;
  virtual void Set_Color(TUIColor value) = 0;
  // Points.
  virtual double Get_Width() const = 0;
  virtual void Set_Width(double value) = 0;
  virtual TUIDashStyle Get_DashStyle() const = 0;
  virtual void Set_DashStyle(TUIDashStyle value) = 0;
  virtual TLineCap Get_LineCap() const = 0;
  virtual void Set_LineCap(TLineCap value) = 0;
  virtual TLineJoin Get_LineJoin() const = 0;
  virtual void Set_LineJoin(TLineJoin value) = 0;
  virtual double Get_MiterLimit() const = 0;
  virtual void Set_MiterLimit(double value) = 0;
  virtual TLineArrow Get_HeadArrow() const = 0;
  virtual void Set_HeadArrow(const TLineArrow& value) = 0;
  virtual TLineArrow Get_TailArrow() const = 0;
  virtual void Set_TailArrow(const TLineArrow& value) = 0;
  double Get_Zoom100() const { return FZoom100; }
  void Set_Zoom100(double value) { FZoom100 = value; }

  // None for an empty colour (no line to draw); else the back-end's pen at zoom 1.
  static std::unique_ptr<TUIPen> CreateNew(TUIColor color, double width);

 protected:
  double FZoom100 = 1.0;
};

class TUIBrush : public TDedoDivObject {};

class TUISolidBrush : public TUIBrush {
 public:
  virtual TUIColor Get_Color() const = 0;
  // None for an empty colour (no fill to paint).
  static std::unique_ptr<TUISolidBrush> CreateNew(TUIColor color);
};

class TUIHatchBrush : public TUIBrush {
 public:
  virtual TUIColor Get_ForegroundColor() const = 0;
  virtual TUIColor Get_BackgroundColor() const = 0;
  virtual TUIHatchStyle Get_HatchStyle() const = 0;
};

class TUIImage;  // a decoded picture (ui_image.h)

class TUITextureBrush : public TUIBrush {
 public:
  virtual TUIImage* Get_Image() const = 0;
  virtual std::vector<float> Get_TransformElements() const = 0;
};

class TUILinearGradientBrush : public TUIBrush {
 public:
  virtual TUIRectangle Get_Rectangle() const = 0;
  virtual std::vector<float> Get_TransformElements() const = 0;
  virtual const TUIColorBlend* Get_InterpolationColors() const = 0;
  virtual void Set_InterpolationColors(const TUIColorBlend& value) = 0;
  virtual void InvertBlend() = 0;
};

class TUIPathGradientBrush : public TUIBrush {
 public:
  virtual TUIRectangle Get_Rectangle() const = 0;
  virtual std::vector<float> Get_TransformElements() const = 0;
  virtual bool Get_IsRectangular() const = 0;
  virtual const TUIColorBlend* Get_InterpolationColors() const = 0;
  virtual void Set_InterpolationColors(const TUIColorBlend& value) = 0;
  virtual TUIPointF Get_CenterPoint() const = 0;
  virtual TUIColor Get_CenterColor() const = 0;
  virtual void Set_CenterColor(TUIColor value) = 0;
  virtual std::vector<TUIColor> Get_SurroundColor() const = 0;
  virtual void Set_SurroundColor(const std::vector<TUIColor>& value) = 0;
  virtual void InvertBlend() = 0;
};

// What a font is asked for; a FontCreating handler may change it.
class TFontCreationEventArgs : public TDedoDivObject {
 public:
  TFontCreationEventArgs(UString fontName, double fontSize, TUIFontStyles fontStyle)
      : FFontName(std::move(fontName)), FFontSize(fontSize), FFontStyle(fontStyle) {}
  const UString& Get_FontName() const { return FFontName; }
  void Set_FontName(const UString& value) { FFontName = value; }
  double Get_FontSize() const { return FFontSize; }
  void Set_FontSize(double value) { FFontSize = value; }
  TUIFontStyles Get_FontStyle() const { return FFontStyle; }
  void Set_FontStyle(TUIFontStyles value) { FFontStyle = value; }

 protected:
  UString FFontName;
  double FFontSize;
  TUIFontStyles FFontStyle;
};

class TFontCreatingEventArgs : public TFontCreationEventArgs {
 public:
  using TFontCreationEventArgs::TFontCreationEventArgs;
};

// What the back-end made; changing name, size or style asks for the font again.
class TFontCreatedEventArgs : public TFontCreationEventArgs {
 public:
  TFontCreatedEventArgs(UString substitutedFontName, UString originalFontName, double size, TUIFontStyles style)
      : TFontCreationEventArgs(substitutedFontName, size, style), FSubstitutedFontName(std::move(substitutedFontName)),
        FOriginalFontName(std::move(originalFontName)), OrigFontSize(size), OrigFontStyle(style) {}
  const UString& Get_SubstitutedFontName() const { return FSubstitutedFontName; }
  const UString& Get_OriginalFontName() const { return FOriginalFontName; }
  bool Get_IsModified() const {
    return FFontName != FSubstitutedFontName || FFontSize != OrigFontSize || FFontStyle != OrigFontStyle;
  }

 private:
  UString FSubstitutedFontName;
  UString FOriginalFontName;
  double OrigFontSize;
  TUIFontStyles OrigFontStyle;
};

using FontCreatingEventHandler = std::function<void(TFontCreatingEventArgs&)>;
using FontCreatedEventHandler = std::function<void(TFontCreatedEventArgs&)>;

class TUIFont : public TDedoDivObject {
 public:
  virtual UString Get_Name() const = 0;
  virtual double Get_SizeInPoints() const = 0;
  virtual TUIFontStyles Get_Style() const = 0;
  virtual double GetHeight(int32_t dpi) const = 0;
  virtual double GetWidth(const UString& text, int32_t dpi, int32_t readingOrder) const = 0;
  virtual double FontLinespacing() const = 0;
  virtual double FontDescent() const = 0;
  virtual bool SupportsTTFTables() const { return false; }
  virtual std::vector<uint8_t> GetTTFTable(int64_t /*tableTag*/) const { return {}; }
  // Name: "family", Size: points.
  UString ToString() const;
  // The family that was asked for.
  const UString& Get_OriginalFontName() const { return FOriginalFontName; }

  // The back-end's font, with the FontCreating and FontCreated events raised.
  // Raises ErrFontInvalid when the back-end makes a font without a name; a
  // substituted family is reported to the trace.
  static std::unique_ptr<TUIFont> CreateNew(const UString& familyName, double size, TUIFontStyles style);
  // The back-end's similar font after FontCreating; no check, no FontCreated.
  static std::unique_ptr<TUIFont> CreateSimilarFont(const UString& familyName, double size, TUIFontStyles style);
  // Process-wide handlers, empty by default.
  static FontCreatingEventHandler& FontCreating();
  static FontCreatedEventHandler& FontCreated();

 protected:
  UString FOriginalFontName;

 private:
  static std::unique_ptr<TUIFont> InternalCreate(const UString& familyName, double size, TUIFontStyles style,
                                                 bool raiseEvents);
};

class TUIImageAttributes : public TDedoDivObject {
 public:
  virtual void DoMakeTransparent(double opacity) = 0;
  virtual void DoColorImage(TUIColor bgColor, TUIColor fgColor) = 0;
  static std::unique_ptr<TUIImageAttributes> CreateNew();
  // Makes the attributes when there are none, then colours them.
  static void ColorImage(std::unique_ptr<TUIImageAttributes>& attributes, TUIColor bgColor, TUIColor fgColor);
};

class TUIGraphics : public TDedoDivObject {
 public:
  virtual void Clear(TUIColor color) = 0;
  virtual void PushPageUnitAndSetPoints() = 0;
  virtual void RestorePageUnit() = 0;
  virtual void SetMode(TInterpolationMode interpolation, TSmoothingMode smoothing) = 0;
};

class TUIGraphicsCreator : public TDedoDivObject {
 public:
  virtual TSmoothingMode Get_SmoothingMode() const = 0;
  virtual void Set_SmoothingMode(TSmoothingMode value) = 0;
  // The rendering engine's creators also hand out a canvas of its own
  // (render/qt_surfaces.h).
  virtual TUIGraphics* GetGraphics() = 0;
  virtual std::unique_ptr<TUIImage> UnlockImage() = 0;
};

class TUIPrinter : public TDedoDivObject {
 public:
  virtual UString GetTitle() const = 0;
  virtual void SetTitle(const UString& value) = 0;
  virtual bool GetLandscape() const = 0;
  virtual void SetLandscape(bool value) = 0;
  virtual void BeginDoc() = 0;
  virtual void EndDoc() = 0;
  virtual void NewPage() = 0;
  virtual TUIRectangle PagePrintableSize() const = 0;
  virtual TUIRectangle PagePhysicalSize() const = 0;
  // The rendering engine's printers also give the canvas of the current page
  // and take a printer adapter (render/qt_printing.h).
};

// Pages added one by one to a multi-page image file.
class TUIMultiPageSaver : public TDedoDivObject {
 public:
  virtual void SaveAdd(TDedoDivObject& page) = 0;
  virtual void SaveEnd() = 0;
};

// The library's rendering defaults, process-wide.
TInterpolationMode& TUIInterpolationMode_DedoDivDefault();
TSmoothingMode& TUISmoothingMode_DedoDivDefault();

// A nullable form of each record above, as the public model uses them.
using NullableTUISize = TNullable<TUISize, u"NullableTUISize">;
using NullableTUIPointF = TNullable<TUIPointF, u"NullableTUIPointF">;

}  // namespace dedodiv
