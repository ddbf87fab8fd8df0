#pragma once
// The drawing canvas: the device-independent surface on which renderers of
// sheets, shapes, charts and print pages draw text, lines, rectangles, Bezier
// paths, polygons and images, measure text, clip, transform and tag what they
// draw. IZozGraphics is the contract, TBaseGraphics (base_graphics.h) what
// every back-end shares, and GdiPlusGraphics (qt_canvas.h) the Qt canvas.
//
// Canvases are reference counted: they are handed out as
// std::shared_ptr<IZozGraphics>. Coordinates are in the canvas's world units;
// a null pen draws no outline and a null brush fills nothing.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "spreadsheet/core/object_base.h"
#include "spreadsheet/drawing/ui_graphics.h"
#include "spreadsheet/values/text_reading_order.h"

namespace dedodiv {

class TUIImage;
class TStream;
using UString = std::u16string;

// What a fill operation that can also clip does: draw the shape, or
// intersect the clip region with it, or remove it from the clip region.
enum class TClippingStyle : uint8_t { None = 0, Include = 1, Exclude = 2 };

// The kind of content a renderer announces with TagContentBegin.
enum class TTagType : uint8_t {
  Figure = 0, Header = 1, Footer = 2, ShapeText = 3, Chart = 4, HeaderRows = 5, HeaderCols = 6,
  HeaderRowsAndCols = 7
};

// What a renderer passes along with a text, so that a canvas that draws rich
// text can ask for the font, decoration, vertical position and colour of the
// piece at a text position. The canvases here pass it on unread.
class TUIInfo : public TDedoDivObject {
 public:
  std::function<TUIFont*(int32_t position)> GetUIFont;
  std::function<TUITextDecoration(int32_t position)> GetUITextDecoration;
  std::function<double(int32_t position)> GetY;
  std::function<TUIColor(int32_t position)> GetUIColor;
};

class IZozGraphics {
 public:
  virtual ~IZozGraphics() = default;

  // Bracket the text work: between them BrushesBlack and BrushesWhite exist.
  virtual void CreateSFormat() = 0;
  virtual void DestroySFormat() = 0;
  // Gives the device surface back; nothing may be drawn afterwards.
  virtual void ReleaseGraphics() = 0;

  // Rotation by -angle degrees about (x, y), applied before the current transform.
  virtual void Rotate(double x, double y, double angle) = 0;
  virtual void Scale(double sx, double sy) = 0;
  virtual void Scale(double x, double y, double sx, double sy) = 0;
  // The point under the current world transform.
  virtual TUIPointF Transform(const TUIPointF& point) = 0;
  // The point under the matrix m11, m12, m21, m22, dx, dy; ERangeError for
  // fewer than six elements.
  virtual TUIPointF Transform(const TUIPointF& point, const std::vector<double>& matrix) = 0;
  // The current world transform as m11, m12, m21, m22, dx, dy.
  virtual std::vector<double> GetMatrix() = 0;
  virtual void SaveTransform() = 0;
  virtual void ResetTransform() = 0;

  // Draws the text with its left edge (right edge when it reads right to
  // left) at x and the bottom of its line at y. With advance, x moves past
  // the text in its reading order; a right-to-left text is anchored at
  // x + width.
  virtual void DrawString(const TTextAndUnicodeInfo& text, TUIFont& font, const TUITextDecoration& decoration,
                          TUIBrush* brush, double& x, double y, bool advance, double width, TUIInfo* info) = 0;
  // The same, the text filled with the brush and outlined with the pen.
  virtual void DrawString(const TTextAndUnicodeInfo& text, TUIFont& font, const TUITextDecoration& decoration,
                          TUIPen* pen, TUIBrush* brush, double& x, double y, bool advance, double width,
                          TUIInfo* info) = 0;
  virtual TUISize MeasureString(const TTextAndUnicodeInfo& text, TUIFont& font, const TUIPointF& origin,
                                TUIInfo* info) = 0;
  virtual TUISize MeasureString(const TTextAndUnicodeInfo& text, TUIFont& font, TUIInfo* info) = 0;
  // An empty text measures as wide as nothing and as high as "Mg".
  virtual TUISize MeasureStringEmptyHasHeight(const TTextAndUnicodeInfo& text, TUIFont& font, TUIInfo* info) = 0;
  // The step in x for the reading order: -delta right to left.
  virtual double IncX(double delta, TZozReadingOrder readingOrder) = 0;
  virtual double FontDescent(TUIFont& font) = 0;
  virtual double FontLinespacing(TUIFont& font) = 0;

  // The lines with the pen's arrow heads at their ends.
  virtual void DrawLines(TUIPen* pen, const std::vector<TUIPointF>& points) = 0;
  virtual void DrawLinesWithoutArrows(TUIPen* pen, const std::vector<TUIPointF>& points) = 0;
  virtual void DrawLine(TUIPen* pen, double x1, double y1, double x2, double y2) = 0;
  virtual void DrawLineWithoutArrows(TUIPen* pen, double x1, double y1, double x2, double y2) = 0;

  virtual void FillRectangle(TUIBrush* brush, const TUIRectangle& rect) = 0;
  virtual void FillRectangle(TUIBrush* brush, const TUIRectangle& rect, TClippingStyle clippingStyle) = 0;
  virtual void FillRectangle(TUIBrush* brush, double x, double y, double width, double height) = 0;
  virtual void DrawRectangle(TUIPen* pen, double x, double y, double width, double height) = 0;
  virtual void DrawAndFillRectangle(TUIPen* pen, TUIBrush* brush, double x, double y, double width,
                                    double height) = 0;
  // Brightness, contrast and gamma are 16.16 fixed point (65536 = 1); a
  // transparent colour of -1 is none, else 0xBBGGRR; the two streams are the
  // picture's bytes for canvases that embed them, unused here.
  virtual void DrawImage(TUIImage& image, const TUIRectangle& destRect, const TUIRectangle& srcRect,
                         int64_t transparentColor, int32_t brightness, int32_t contrast, int32_t gamma,
                         TUIColor backgroundColor, TStream* imageData, TStream* maskData) = 0;

  // A path is a start point and groups of two control points and an end point.
  virtual void DrawAndFillBeziersWithoutArrows(TUIPen* pen, TUIBrush* brush,
                                               const std::vector<std::vector<TUIPointF>>& paths,
                                               const std::vector<bool>& closed, TClippingStyle clippingStyle) = 0;
  virtual void DrawAndFillBeziers(TUIPen* pen, TUIBrush* brush, const std::vector<std::vector<TUIPointF>>& paths,
                                  const std::vector<bool>& closed, TClippingStyle clippingStyle) = 0;
  virtual void DrawAndFillBeziers(TUIPen* pen, TUIBrush* brush, const std::vector<TUIPointF>& points, bool closed,
                                  TClippingStyle clippingStyle) = 0;
  virtual void DrawAndFillBeziers(TUIPen* pen, TUIBrush* brush, const std::vector<TUIPointF>& points,
                                  bool closed) = 0;
  virtual void DrawAndFillPolygon(TUIPen* pen, TUIBrush* brush, const std::vector<TUIPointF>& points,
                                  TClippingStyle clippingStyle) = 0;
  virtual void DrawAndFillPolygon(TUIPen* pen, TUIBrush* brush, const std::vector<TUIPointF>& points) = 0;

  virtual void SetClipIntersect(const TUIRectangle& rect) = 0;
  virtual void SetClipReplace(const TUIRectangle& rect) = 0;
  virtual void ResetClip() = 0;
  // Saved states are restored last first; RestoreState without one raises
  // "Index out of bounds".
  virtual void SaveState() = 0;
  virtual void RestoreState() = 0;

  virtual void AddHyperlink(double x, double y, double width, double height, const UString& url,
                            const UString& description) = 0;
  virtual void AddHyperlinkLocal(double x, double y, double width, double height, int32_t page, double targetX,
                                 double targetY) = 0;
  virtual void AddComment(double x, double y, double width, double height, const UString& comment) = 0;
  virtual void TagContentBegin(TTagType tagType, const UString& text) = 0;
  virtual void TagCellBegin(int32_t row, int32_t col) = 0;
  virtual void TagContentEnd() = 0;
  virtual void ResetCurrentTag() = 0;
  virtual void TagRow(int32_t firstRow, int32_t lastRow) = 0;

  virtual TUIRectangle Get_ClipBounds() = 0;
  virtual int32_t Get_CurrentTagId() = 0;
  virtual TUISolidBrush* Get_BrushesWhite() = 0;
  virtual TUISolidBrush* Get_BrushesBlack() = 0;
  virtual bool Get_CanRenderRichText() = 0;
};

}  // namespace dedodiv
