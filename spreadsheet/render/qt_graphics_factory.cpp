// The Qt graphics factory.

#include "spreadsheet/render/qt_graphics_factory.h"

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/render/qt_brushes.h"
#include "spreadsheet/render/qt_canvas.h"
#include "spreadsheet/render/qt_fonts.h"
#include "spreadsheet/render/qt_images.h"
#include "spreadsheet/render/qt_printing.h"
#include "spreadsheet/render/qt_runtime.h"
#include "spreadsheet/render/qt_surfaces.h"

namespace dedodiv {

TGDIPlusGraphicsFactory::TGDIPlusGraphicsFactory() { InitGDIPlus(GdipToken); }

TGDIPlusGraphicsFactory::~TGDIPlusGraphicsFactory() { ShutdownGDIPlus(GdipToken); }

void TGDIPlusGraphicsFactory::DllInit() { InitGDIPlus(GdipToken); }

void TGDIPlusGraphicsFactory::DllShutdown() { ShutdownGDIPlus(GdipToken); }

std::unique_ptr<TUIFont> TGDIPlusGraphicsFactory::CreateFont(const UString& name, double sizeInPoints,
                                                             TUIFontStyles style) {
  return std::make_unique<TGdipUIFont>(name, sizeInPoints, style);
}

std::unique_ptr<TUIFont> TGDIPlusGraphicsFactory::CreateFontFromMemory(const TBytes& data, double sizeInPoints,
                                                                       TUIFontStyles style, int32_t faceIndex) {
  return std::make_unique<TGdipUIFont>(data, sizeInPoints, style, faceIndex);
}

std::unique_ptr<TUIFont> TGDIPlusGraphicsFactory::CreateSimilarFont(const UString& name, double sizeInPoints,
                                                                    TUIFontStyles style) {
  return TGdipUIFont::CreateSimilarFontInternal(name, sizeInPoints, style);
}

std::unique_ptr<TUIGraphics> TGDIPlusGraphicsFactory::CreateGraphics(TUIImage& image) {
  return std::make_unique<TGdipUIGraphics>(image);
}

std::unique_ptr<TUIGraphics> TGDIPlusGraphicsFactory::CreateNativeGraphics(intptr_t handle, float scale) {
  if (handle == 0) Check(TGdipStatus::InvalidParameter);
  return std::make_unique<TGdipUIGraphics>(*reinterpret_cast<QImage*>(handle), scale);
}

std::unique_ptr<TUIImage> TGDIPlusGraphicsFactory::CreateImage(TStream& stream) {
  return std::make_unique<TGdipUIImage>(stream);
}

std::unique_ptr<TUIImage> TGDIPlusGraphicsFactory::CreateBitmap(int32_t width, int32_t height,
                                                                TImageColorDepth colorDepth, double dpiX,
                                                                double dpiY) {
  return TGdipBitmapConstructor::CreateBitmap(width, height, TGdipUIImage::ConvertImageDepth(colorDepth), dpiX,
                                              dpiY);
}

std::unique_ptr<TUIImageAttributes> TGDIPlusGraphicsFactory::CreateImageAttributes() {
  return std::make_unique<TGdipUIImageAttributes>();
}

std::unique_ptr<TUIGraphicsCreator> TGDIPlusGraphicsFactory::CreateGraphicsCreator(
    double scale, TSmoothingMode smoothingMode, bool textAntiAlias, TInterpolationMode interpolationMode,
    const TUIColor& background, int32_t width, int32_t height) {
  return std::make_unique<TGdipUIGraphicsCreator>(scale, smoothingMode, textAntiAlias, interpolationMode, background,
                                                  width, height);
}

std::shared_ptr<IZozGraphics> TGDIPlusGraphicsFactory::CreateGraphicsCreator(TUIGraphics& graphics) {
  auto* native = dynamic_cast<TGdipUIGraphics*>(&graphics);
  if (native == nullptr) throw EDedoDivException(u"Invalid class typecast");
  return std::make_shared<GdiPlusGraphics>(native->Handle(), false);
}

std::unique_ptr<TUIPen> TGDIPlusGraphicsFactory::CreatePen(const TUIColor& color, double width) {
  return std::make_unique<TGdipUIPen>(color, width);
}

std::unique_ptr<TUISolidBrush> TGDIPlusGraphicsFactory::CreateSolidBrush(const TUIColor& color) {
  return std::make_unique<TGdipUISolidBrush>(color);
}

std::unique_ptr<TUIHatchBrush> TGDIPlusGraphicsFactory::CreateHatchBrush(TUIHatchStyle style,
                                                                         const TUIColor& foreground,
                                                                         const TUIColor& background) {
  return std::make_unique<TGdipUIHatchBrush>(style, foreground, background);
}

std::unique_ptr<TUITextureBrush> TGDIPlusGraphicsFactory::CreateTextureBrush(TUIImage& image,
                                                                             const std::vector<double>& a,
                                                                             const std::vector<double>&) {
  return std::make_unique<TGdipUITextureBrush>(image, a);
}

std::unique_ptr<TUILinearGradientBrush> TGDIPlusGraphicsFactory::CreateLinearGradientBrush(
    const TUIRectangle& rect, const TUIColor& color1, const TUIColor& color2, double angle, bool isAngleScalable) {
  return std::make_unique<TGdipUILinearGradientBrush>(rect, color1, color2, angle, isAngleScalable);
}

std::unique_ptr<TUIPathGradientBrush> TGDIPlusGraphicsFactory::CreatePathGradientBrush(bool isRectangular,
                                                                                       const TUIRectangle& rect,
                                                                                       const TUIPointF& center) {
  return std::make_unique<TGdipUIPathGradientBrush>(isRectangular, rect, center);
}

std::unique_ptr<TUIPrinter> TGDIPlusGraphicsFactory::CreatePrinter(int32_t index) {
  return std::make_unique<TGdipUIPrinter>(index);
}

void InitDedoDivGraphics() { TGraphicsFactory::AssignFactory(std::make_unique<TGDIPlusGraphicsFactory>()); }

void ShutdownDedoDivGraphics() { TGraphicsFactory::ReleaseFactory(); }

}  // namespace dedodiv
