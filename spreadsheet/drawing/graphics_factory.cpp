// The graphics back-end's slot.

#include "spreadsheet/drawing/graphics_factory.h"

#include "spreadsheet/core/service_factories.h"

namespace dedodiv {

namespace {

std::unique_ptr<TGraphicsFactory>& GraphicsSlot() {
  static std::unique_ptr<TGraphicsFactory> slot;
  return slot;
}

}  // namespace

void TGraphicsFactory::AssignFactory(std::unique_ptr<TGraphicsFactory> factory) {
  ReplaceInSlot(GraphicsSlot(), std::move(factory));
}

void TGraphicsFactory::ReleaseFactory() { ReplaceInSlot(GraphicsSlot(), {}); }

std::unique_ptr<TGraphicsFactory> TGraphicsFactory::TakeFactory() { return std::move(GraphicsSlot()); }

TGraphicsFactory* TGraphicsFactory::Installed() { return GraphicsSlot().get(); }

TGraphicsFactory& GraphicsFactory() {
  TGraphicsFactory* factory = TGraphicsFactory::Installed();
  if (factory == nullptr)
    RaiseSlotNotInitialized(
        u"DedoDiv has not been initialized for the current platform. Link the graphics back-end "
        u"(dedodiv_render_qt) into the application and call InitDedoDivGraphics at start-up.");
  return *factory;
}

}  // namespace dedodiv
