#pragma once
// The process-wide slot of the graphics back-end: fonts, pens, brushes,
// images, drawing contexts and printers are made by the factory the back-end
// (dedodiv_render_qt) installs at start-up. The slot holds at most one
// factory, which it owns; it is released at shutdown and not written in
// between.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "spreadsheet/drawing/ui_graphics.h"
#include "spreadsheet/drawing/ui_image.h"

namespace dedodiv {

using UString = std::u16string;
using TBytes = std::vector<uint8_t>;

class TStream;

class TGraphicsFactory {
 public:
  virtual ~TGraphicsFactory() = default;

  virtual void DllInit() = 0;
  virtual void DllShutdown() = 0;
  virtual std::unique_ptr<TUIFont> CreateFont(const UString& name, double sizeInPoints, TUIFontStyles style) = 0;
  virtual std::unique_ptr<TUIFont> CreateFontFromMemory(const TBytes& data, double sizeInPoints,
                                                        TUIFontStyles style, int32_t faceIndex) = 0;
  virtual std::unique_ptr<TUIFont> CreateSimilarFont(const UString& name, double sizeInPoints,
                                                     TUIFontStyles style) = 0;
  virtual std::unique_ptr<TUIGraphics> CreateGraphics(TUIImage& image) = 0;
  // A surface on the toolkit's bitmap the handle points at.
  virtual std::unique_ptr<TUIGraphics> CreateNativeGraphics(intptr_t handle, float scale) = 0;
  virtual std::unique_ptr<TUIImage> CreateImage(TStream& stream) = 0;
  virtual std::unique_ptr<TUIImage> CreateBitmap(int32_t width, int32_t height, TImageColorDepth colorDepth,
                                                 double dpiX, double dpiY) = 0;
  virtual std::unique_ptr<TUIImageAttributes> CreateImageAttributes() = 0;
  virtual std::unique_ptr<TUIGraphicsCreator> CreateGraphicsCreator(double scale, TSmoothingMode smoothingMode,
                                                                    bool textAntiAlias,
                                                                    TInterpolationMode interpolationMode,
                                                                    const TUIColor& background, int32_t width,
                                                                    int32_t height) = 0;
  // (The rendering engine's factory also makes a canvas over a surface's
  // graphics: render/qt_graphics_factory.h.)
  virtual std::unique_ptr<TUIPen> CreatePen(const TUIColor& color, double width) = 0;
  virtual std::unique_ptr<TUISolidBrush> CreateSolidBrush(const TUIColor& color) = 0;
  virtual std::unique_ptr<TUIHatchBrush> CreateHatchBrush(TUIHatchStyle style, const TUIColor& foreground,
                                                          const TUIColor& background) = 0;
  virtual std::unique_ptr<TUITextureBrush> CreateTextureBrush(TUIImage& image, const std::vector<double>& a,
                                                              const std::vector<double>& b) = 0;
  virtual std::unique_ptr<TUILinearGradientBrush> CreateLinearGradientBrush(const TUIRectangle& rect,
                                                                            const TUIColor& color1,
                                                                            const TUIColor& color2, double angle,
                                                                            bool isAngleScalable) = 0;
  virtual std::unique_ptr<TUIPathGradientBrush> CreatePathGradientBrush(bool isRectangular,
                                                                        const TUIRectangle& rect,
                                                                        const TUIPointF& center) = 0;
  virtual std::unique_ptr<TUIPrinter> CreatePrinter(int32_t index) = 0;

  // Frees the factory installed so far and installs `factory`.
  static void AssignFactory(std::unique_ptr<TGraphicsFactory> factory);
  // Frees the installed factory and empties the slot.
  static void ReleaseFactory();
  // Empties the slot without freeing its factory, which goes to the caller
  // (null when none was installed).
  static std::unique_ptr<TGraphicsFactory> TakeFactory();
  // The installed factory, or null.
  static TGraphicsFactory* Installed();
};

// The installed graphics factory; raises when no back-end installed one.
TGraphicsFactory& GraphicsFactory();

}  // namespace dedodiv
