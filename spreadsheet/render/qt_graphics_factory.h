#pragma once
// The graphics factory of the Qt back-end and its installation. The program
// and the test programs call InitDedoDivGraphics once at start-up (after their
// Qt application object, if they make one) and ShutdownDedoDivGraphics at the
// end; in between, every font, pen, brush, picture and set of image
// attributes the library asks for is made here.
//
// Drawing surfaces, canvases, graphics creators and printers are made here
// too, for renderers and print jobs built on the library; the program itself
// asks for none.

#include <cstdint>
#include <memory>

#include "spreadsheet/drawing/graphics_factory.h"
#include "spreadsheet/render/zoz_graphics.h"

namespace dedodiv {

class TGDIPlusGraphicsFactory : public TGraphicsFactory {
 public:
  // Starts the back-end (a Qt GUI application object on the offscreen
  // platform when there is no display and none exists yet).
  TGDIPlusGraphicsFactory();
  ~TGDIPlusGraphicsFactory() override;
  TGDIPlusGraphicsFactory(const TGDIPlusGraphicsFactory&) = delete;
  TGDIPlusGraphicsFactory& operator=(const TGDIPlusGraphicsFactory&) = delete;

  // Start and stop the back-end for this factory; a second call of either does nothing.
  void DllInit() override;
  void DllShutdown() override;
  std::unique_ptr<TUIFont> CreateFont(const UString& name, double sizeInPoints, TUIFontStyles style) override;
  std::unique_ptr<TUIFont> CreateFontFromMemory(const TBytes& data, double sizeInPoints, TUIFontStyles style,
                                                int32_t faceIndex) override;
  std::unique_ptr<TUIFont> CreateSimilarFont(const UString& name, double sizeInPoints,
                                             TUIFontStyles style) override;
  std::unique_ptr<TUIGraphics> CreateGraphics(TUIImage& image) override;
  // The handle is a QImage*; drawing goes straight into its pixels.
  std::unique_ptr<TUIGraphics> CreateNativeGraphics(intptr_t handle, float scale) override;
  std::unique_ptr<TUIImage> CreateImage(TStream& stream) override;
  std::unique_ptr<TUIImage> CreateBitmap(int32_t width, int32_t height, TImageColorDepth colorDepth, double dpiX,
                                         double dpiY) override;
  std::unique_ptr<TUIImageAttributes> CreateImageAttributes() override;
  std::unique_ptr<TUIGraphicsCreator> CreateGraphicsCreator(double scale, TSmoothingMode smoothingMode,
                                                            bool textAntiAlias, TInterpolationMode interpolationMode,
                                                            const TUIColor& background, int32_t width,
                                                            int32_t height) override;
  // A canvas over the surface's graphics, which it borrows; "Invalid class
  // typecast" for a surface of another back-end.
  std::shared_ptr<IZozGraphics> CreateGraphicsCreator(TUIGraphics& graphics);
  std::unique_ptr<TUIPen> CreatePen(const TUIColor& color, double width) override;
  std::unique_ptr<TUISolidBrush> CreateSolidBrush(const TUIColor& color) override;
  std::unique_ptr<TUIHatchBrush> CreateHatchBrush(TUIHatchStyle style, const TUIColor& foreground,
                                                  const TUIColor& background) override;
  std::unique_ptr<TUITextureBrush> CreateTextureBrush(TUIImage& image, const std::vector<double>& a,
                                                      const std::vector<double>& b) override;
  std::unique_ptr<TUILinearGradientBrush> CreateLinearGradientBrush(const TUIRectangle& rect,
                                                                    const TUIColor& color1, const TUIColor& color2,
                                                                    double angle, bool isAngleScalable) override;
  std::unique_ptr<TUIPathGradientBrush> CreatePathGradientBrush(bool isRectangular, const TUIRectangle& rect,
                                                                const TUIPointF& center) override;
  std::unique_ptr<TUIPrinter> CreatePrinter(int32_t index) override;

  // Non-zero while this factory has the back-end started.
  uint64_t Get_GdipToken() const { return GdipToken; }

 private:
  uint64_t GdipToken = 0;
};

// Makes a Qt factory and installs it in the library's graphics slot, freeing
// the one installed before.
void InitDedoDivGraphics();
// Frees the installed factory, whichever it is; nothing when none is.
void ShutdownDedoDivGraphics();

}  // namespace dedodiv
