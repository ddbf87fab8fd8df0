#pragma once
// The canvas of the Qt back-end and the painting context it draws on.
//
// TNativeGraphics plays the back-end's native graphics object: a QPainter on
// a device (owned, or borrowed from a printer) with the state a canvas needs
// beside the painter's: the world transform, the page unit (pixels or
// points), the smoothing, interpolation and text modes, and the stack of
// saved states. What the painter draws with is the world transform followed
// by the page scale; fonts are sized in points at the device's resolution
// whatever the page unit, as on a printed page.
//
// GdiPlusGraphics carries out every operation of the canvas contract on one
// context: text anchored at the bottom of its line, drawn and measured in
// pieces of at most 8,192 characters; lines, rectangles, Bezier paths and
// polygons filled with the even-odd rule; images with colour keys, gamma and
// colour matrices; clip regions intersected, replaced or cut away.
// Coordinates beyond PointOutside's range are clamped or skipped. Point
// arrays are clamped and padded on copies; the caller's arrays stay as given.

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>
#include <cstdint>
#include <memory>
#include <vector>

#include "spreadsheet/render/base_graphics.h"

class QPaintDevice;

namespace dedodiv {

class TGdipUIFont;

enum class TGdipUnit : int32_t { World = 0, Display = 1, Pixel = 2, Point = 3, Inch = 4, Document = 5, Millimeter = 6 };
enum class TTextRenderingHint : int32_t {
  SystemDefault = 0, SingleBitPerPixelGridFit = 1, SingleBitPerPixel = 2, AntiAliasGridFit = 3, AntiAlias = 4,
  ClearTypeGridFit = 5
};

class TNativeGraphics {
 public:
  // Paints on the device from now until End or destruction.
  explicit TNativeGraphics(QPaintDevice& device);
  // Over a painter that is already painting (a printer's page): its state
  // is saved now and given back at destruction; the painter goes on.
  explicit TNativeGraphics(QPainter& painter);
  ~TNativeGraphics();
  TNativeGraphics(const TNativeGraphics&) = delete;
  TNativeGraphics& operator=(const TNativeGraphics&) = delete;

  QPainter& Painter() { return *FPainter; }
  // False after End: drawing operations then do nothing.
  bool Active() const { return FPainter->isActive(); }
  // Stops painting on an owned device, so that its pixels can be handed out.
  void End();

  const QTransform& WorldTransform() const { return FWorld; }
  void SetWorldTransform(const QTransform& world);
  TGdipUnit Get_PageUnit() const { return FPageUnit; }
  // Pixel, Display and World draw in device pixels, Point in 1/72 inch;
  // the other units raise the status InvalidParameter.
  void SetPageUnit(TGdipUnit unit);
  // Device pixels per unit of the page.
  double PageScaleX() const;
  double PageScaleY() const;
  double DpiX() const;
  double DpiY() const;

  TSmoothingMode Get_SmoothingMode() const { return FSmoothing; }
  void SetSmoothingMode(TSmoothingMode mode);
  TInterpolationMode Get_InterpolationMode() const { return FInterpolation; }
  void SetInterpolationMode(TInterpolationMode mode);
  TTextRenderingHint Get_TextRenderingHint() const { return FTextHint; }
  void SetTextRenderingHint(TTextRenderingHint hint);

  // The state now (transform, page unit, clip, modes) under a new
  // identifier; Restore gives back that state and drops those saved after it.
  uint32_t Save();
  void Restore(uint32_t state);

  // The Qt font of the back-end's font for this context: its size in points
  // becomes world units under the page unit.
  QFont FontFor(const TGdipUIFont& font) const;
  // The device's area in world units.
  QRectF DeviceBounds() const;

 private:
  struct TSaved {
    uint32_t Id;
    QTransform World;
    TGdipUnit PageUnit;
    TSmoothingMode Smoothing;
    TInterpolationMode Interpolation;
    TTextRenderingHint TextHint;
  };
  void Apply();

  std::unique_ptr<QPainter> FOwnPainter;
  QPainter* FPainter = nullptr;
  QTransform FWorld;
  TGdipUnit FPageUnit = TGdipUnit::Display;
  TSmoothingMode FSmoothing = TSmoothingMode::None;
  TInterpolationMode FInterpolation = TInterpolationMode::Bilinear;
  TTextRenderingHint FTextHint = TTextRenderingHint::SystemDefault;
  std::vector<TSaved> FSaved;
  uint32_t FNextId = 1;
};

class GdiPlusGraphics : public TBaseGraphics {
 public:
  // Draws on the context; owns it when dispose is true.
  GdiPlusGraphics(TNativeGraphics* graphics, bool dispose);
  ~GdiPlusGraphics() override;

  TUIRectangle Get_ClipBounds() override;
  // A text is drawn in one font, colour and decoration.
  bool Get_CanRenderRichText() override { return false; }
  void CreateSFormat() override;
  void DestroySFormat() override;
  void ReleaseGraphics() override;

  void Rotate(double x, double y, double angle) override;
  void Scale(double sx, double sy) override;
  void Scale(double x, double y, double sx, double sy) override;
  TUIPointF Transform(const TUIPointF& point) override;
  using TBaseGraphics::Transform;
  std::vector<double> GetMatrix() override;

  void DrawString(const TTextAndUnicodeInfo& text, TUIFont& font, const TUITextDecoration& decoration,
                  TUIBrush* brush, double& x, double y, bool advance, double width, TUIInfo* info) override;
  void DrawString(const TTextAndUnicodeInfo& text, TUIFont& font, const TUITextDecoration& decoration, TUIPen* pen,
                  TUIBrush* brush, double& x, double y, bool advance, double width, TUIInfo* info) override;
  TUISize MeasureString(const TTextAndUnicodeInfo& text, TUIFont& font, const TUIPointF& origin,
                        TUIInfo* info) override;
  TUISize MeasureString(const TTextAndUnicodeInfo& text, TUIFont& font, TUIInfo* info) override;
  TUISize MeasureStringEmptyHasHeight(const TTextAndUnicodeInfo& text, TUIFont& font, TUIInfo* info) override;
  double IncX(double delta, TZozReadingOrder readingOrder) override;
  double FontDescent(TUIFont& font) override;
  double FontLinespacing(TUIFont& font) override;

  void DrawLineWithoutArrows(TUIPen* pen, double x1, double y1, double x2, double y2) override;
  void DrawLinesWithoutArrows(TUIPen* pen, const std::vector<TUIPointF>& points) override;
  void FillRectangle(TUIBrush* brush, const TUIRectangle& rect) override;
  void FillRectangle(TUIBrush* brush, const TUIRectangle& rect, TClippingStyle clippingStyle) override;
  void FillRectangle(TUIBrush* brush, double x, double y, double width, double height) override;
  void DrawRectangle(TUIPen* pen, double x, double y, double width, double height) override;
  void DrawAndFillRectangle(TUIPen* pen, TUIBrush* brush, double x, double y, double width, double height) override;
  void DrawImage(TUIImage& image, const TUIRectangle& destRect, const TUIRectangle& srcRect, int64_t transparentColor,
                 int32_t brightness, int32_t contrast, int32_t gamma, TUIColor backgroundColor, TStream* imageData,
                 TStream* maskData) override;
  void DrawAndFillBeziersWithoutArrows(TUIPen* pen, TUIBrush* brush, const std::vector<std::vector<TUIPointF>>& paths,
                                       const std::vector<bool>& closed, TClippingStyle clippingStyle) override;
  void DrawAndFillPolygon(TUIPen* pen, TUIBrush* brush, const std::vector<TUIPointF>& points,
                          TClippingStyle clippingStyle) override;
  using TBaseGraphics::DrawAndFillPolygon;
  void SetClipIntersect(const TUIRectangle& rect) override;
  void SetClipReplace(const TUIRectangle& rect) override;
  void ResetClip() override;
  void SaveState() override;
  void RestoreState() override;

  // The size of the text in the font on the context from the origin, long
  // texts measured in pieces of at most 8,192 characters: the widths add up,
  // the height is the tallest piece's.
  static TUISize MeasureString32K(TNativeGraphics& graphics, const UString& text, const TGdipUIFont& font,
                                  const TUIPointF& origin, bool rightToLeft);
  // Points of a Bezier path: 3k + 1 of them (at least 4), the last point
  // repeated to fill a shorter last group. A copy: `points` is unchanged.
  static std::vector<TUIPointF> CalcPoints(const std::vector<TUIPointF>& points);

  TNativeGraphics* Canvas() const { return FCanvas; }
  // Nesting depth of CreateSFormat.
  int32_t Get_SFormatCount() const { return SFormatCount; }
  // How many states are saved.
  int32_t Get_SavedStates() const { return int32_t(GraphicsSave.size()); }

 private:
  void DrawBrushString(TGdipUIFont& font, const TUITextDecoration& decoration, TUIBrush* brush, double y,
                       const UString& text, bool rightToLeft, double x);
  double XForReadingOrder(const UString& text, TUIFont& font, double& x, double y, bool advance, double width,
                          TZozReadingOrder readingOrder, TUIInfo* info);
  // Intersects the clip with the path (Include) or cuts the path from it (Exclude).
  void Clip(const QPainterPath& path, TClippingStyle clippingStyle);
  QPainterPath GetPath(const std::vector<std::vector<TUIPointF>>& paths, const std::vector<bool>& closed) const;
  // The context; after ReleaseGraphics the status InvalidParameter.
  TNativeGraphics& Native() const;
  // Whether the context still paints (a creator's bitmap handed out ends it).
  bool Drawable() const { return Native().Active(); }

  TNativeGraphics* FCanvas = nullptr;
  std::vector<uint32_t> GraphicsSave;
  int32_t SFormatCount = 0;
  bool NeedsDisposeCanvas = false;
};

// The back-end's objects behind the abstract ones; "Invalid class typecast"
// for an object of another back-end.
TGdipUIFont& NativeFont(TUIFont& font);
const QPen& NativePen(TUIPen& pen);
const QBrush& NativeBrush(TUIBrush& brush);

}  // namespace dedodiv
