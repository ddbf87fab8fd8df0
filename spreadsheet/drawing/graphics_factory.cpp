// The graphics back-end's slot.

#include "spreadsheet/drawing/graphics_factory.h"

#include "spreadsheet/core/dedodiv_exception.h"

namespace dedodiv {

namespace {

std::unique_ptr<TGraphicsFactory>& GraphicsSlot() {
  static std::unique_ptr<TGraphicsFactory> slot;
  return slot;
}

[[noreturn]] void RaiseNotInitialized(const UString& message) {
  throw Exception(message);
}

// Installs `factory` into `slot`; the previous occupant is freed after the
// new one is in place.
template <class T>
void Replace(std::unique_ptr<T>& slot, std::unique_ptr<T> factory) {
  std::unique_ptr<T> previous = std::move(slot);
  slot = std::move(factory);
  previous.reset();
}

}  // namespace

void TGraphicsFactory::AssignFactory(std::unique_ptr<TGraphicsFactory> factory) {
  Replace(GraphicsSlot(), std::move(factory));
}

void TGraphicsFactory::ReleaseFactory() { Replace(GraphicsSlot(), {}); }

TGraphicsFactory* TGraphicsFactory::Installed() { return GraphicsSlot().get(); }

TGraphicsFactory& GraphicsFactory() {
  TGraphicsFactory* factory = TGraphicsFactory::Installed();
  if (factory == nullptr)
    RaiseNotInitialized(
        u"DedoDiv has not been initialized for the current platform. Link the graphics back-end "
        u"(dedodiv_render_qt) into the application and call InitDedoDivGraphics at start-up.");
  return *factory;
}

}  // namespace dedodiv
