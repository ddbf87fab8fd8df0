#pragma once
// A graphics back-end that creates nothing: every factory method answers
// null. Tests derive from it and override what their case needs.

#include <cstdint>
#include <memory>
#include <vector>

#include "spreadsheet/drawing/graphics_factory.h"

namespace dedodiv {

class TNullGraphicsFactory : public TGraphicsFactory {
 public:
  void DllInit() override {}
  void DllShutdown() override {}
  std::unique_ptr<TUIFont> CreateFont(const UString&, double, TUIFontStyles) override { return nullptr; }
  std::unique_ptr<TUIFont> CreateFontFromMemory(const TBytes&, double, TUIFontStyles, int32_t) override {
    return nullptr;
  }
  std::unique_ptr<TUIFont> CreateSimilarFont(const UString&, double, TUIFontStyles) override { return nullptr; }
  std::unique_ptr<TUIGraphics> CreateGraphics(TUIImage&) override { return nullptr; }
  std::unique_ptr<TUIGraphics> CreateNativeGraphics(intptr_t, float) override { return nullptr; }
  std::unique_ptr<TUIImage> CreateImage(TStream&) override { return nullptr; }
  std::unique_ptr<TUIImage> CreateBitmap(int32_t, int32_t, TImageColorDepth, double, double) override {
    return nullptr;
  }
  std::unique_ptr<TUIImageAttributes> CreateImageAttributes() override { return nullptr; }
  std::unique_ptr<TUIGraphicsCreator> CreateGraphicsCreator(double, TSmoothingMode, bool, TInterpolationMode,
                                                            const TUIColor&, int32_t, int32_t) override {
    return nullptr;
  }
  std::unique_ptr<TUIPen> CreatePen(const TUIColor&, double) override { return nullptr; }
  std::unique_ptr<TUISolidBrush> CreateSolidBrush(const TUIColor&) override { return nullptr; }
  std::unique_ptr<TUIHatchBrush> CreateHatchBrush(TUIHatchStyle, const TUIColor&, const TUIColor&) override {
    return nullptr;
  }
  std::unique_ptr<TUITextureBrush> CreateTextureBrush(TUIImage&, const std::vector<double>&,
                                                      const std::vector<double>&) override {
    return nullptr;
  }
  std::unique_ptr<TUILinearGradientBrush> CreateLinearGradientBrush(const TUIRectangle&, const TUIColor&,
                                                                    const TUIColor&, double, bool) override {
    return nullptr;
  }
  std::unique_ptr<TUIPathGradientBrush> CreatePathGradientBrush(bool, const TUIRectangle&,
                                                                const TUIPointF&) override {
    return nullptr;
  }
  std::unique_ptr<TUIPrinter> CreatePrinter(int32_t) override { return nullptr; }
};

}  // namespace dedodiv
