// The render engine's slot.

#include "spreadsheet/drawing/render_factory.h"

#include "spreadsheet/core/service_factories.h"

namespace dedodiv {

namespace {

std::unique_ptr<TRenderFactory>& RenderSlot() {
  static std::unique_ptr<TRenderFactory> slot;
  return slot;
}

}  // namespace

void TRenderFactory::AssignFactory(std::unique_ptr<TRenderFactory> factory) {
  ReplaceInSlot(RenderSlot(), std::move(factory));
}

void TRenderFactory::ReleaseFactory() { ReplaceInSlot(RenderSlot(), {}); }

TRenderFactory* TRenderFactory::Installed() { return RenderSlot().get(); }

TRenderFactory& RenderFactory() {
  TRenderFactory* factory = TRenderFactory::Installed();
  if (factory == nullptr)
    RaiseSlotNotInitialized(
        u"DedoDiv render engine has not been initialized for the current platform. Link a render engine into "
        u"the application and install it with TRenderFactory::AssignFactory to measure, lay out or draw sheets.");
  return *factory;
}

}  // namespace dedodiv
