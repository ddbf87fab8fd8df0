#include "spreadsheet/core/service_factories.h"

#include "spreadsheet/core/dedodiv_exception.h"

namespace dedodiv {

namespace {

std::unique_ptr<THLinkFactory>& HLinkSlot() {
  static std::unique_ptr<THLinkFactory> slot;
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

void THLinkFactory::AssignFactory(std::unique_ptr<THLinkFactory> factory) {
  Replace(HLinkSlot(), std::move(factory));
}

void THLinkFactory::ReleaseFactory() { Replace(HLinkSlot(), {}); }

THLinkFactory* THLinkFactory::Installed() { return HLinkSlot().get(); }

THLinkFactory& HLinkFactory() {
  THLinkFactory* factory = THLinkFactory::Installed();
  if (factory == nullptr)
    RaiseNotInitialized(
        u"DedoDiv has not been initialized for the current platform. The workbook interface, which "
        u"provides the BIFF8 file layer, installs the hyperlink factory; create it before reading "
        u"hyperlinks of drawing objects.");
  return *factory;
}

}  // namespace dedodiv
