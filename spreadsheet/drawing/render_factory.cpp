// The render engine's slot.

#include "spreadsheet/drawing/render_factory.h"

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/service_factories.h"

namespace dedodiv {

namespace {

std::unique_ptr<TRenderFactory>& RenderSlot() {
  static std::unique_ptr<TRenderFactory> slot;
  return slot;
}

[[noreturn]] void NoTextMeasuring() {
  throw Exception(u"The installed render engine does not measure text.");
}

}  // namespace

void TRenderFactory::AssignFactory(std::unique_ptr<TRenderFactory> factory) {
  ReplaceInSlot(RenderSlot(), std::move(factory));
}

void TRenderFactory::ReleaseFactory() { ReplaceInSlot(RenderSlot(), {}); }

TRenderFactory* TRenderFactory::Installed() { return RenderSlot().get(); }

std::unique_ptr<TRenderGraphics> TRenderFactory::CreateGraphics() { NoTextMeasuring(); }

std::unique_ptr<TRenderFont> TRenderFactory::CreateFont(TRenderGraphics&, const TZozFont&, double) {
  NoTextMeasuring();
}

void TRenderFactory::RotationAngle(int32_t rotation, bool rightToLeft, double& angle, bool& stacked) {
  stacked = rotation == 255;
  if (stacked || rotation < 0 || rotation > 180)
    angle = 0;
  else if (rotation <= 90)
    angle = rotation;
  else
    angle = 90 - rotation;
  if (rightToLeft) angle = -angle;
}

std::vector<TRenderTextLine> TRenderFactory::LayoutText(TRenderGraphics&, TRenderFont&, TTextAndUnicodeInfo&,
                                                        double) {
  NoTextMeasuring();
}

TRenderFactory& RenderFactory() {
  TRenderFactory* factory = TRenderFactory::Installed();
  if (factory == nullptr)
    RaiseSlotNotInitialized(
        u"DedoDiv render engine has not been initialized for the current platform. Link a render engine into "
        u"the application and install it with TRenderFactory::AssignFactory to measure, lay out or draw sheets.");
  return *factory;
}

}  // namespace dedodiv
