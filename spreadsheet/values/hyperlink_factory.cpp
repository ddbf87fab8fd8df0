// The hyperlink factory's slot.

#include "spreadsheet/values/hyperlink_factory.h"

#include "spreadsheet/core/service_factories.h"

namespace dedodiv {

namespace {

std::unique_ptr<THLinkFactory>& HLinkSlot() {
  static std::unique_ptr<THLinkFactory> slot;
  return slot;
}

}  // namespace

void THLinkFactory::AssignFactory(std::unique_ptr<THLinkFactory> factory) {
  ReplaceInSlot(HLinkSlot(), std::move(factory));
}

void THLinkFactory::ReleaseFactory() { ReplaceInSlot(HLinkSlot(), {}); }

std::unique_ptr<THLinkFactory> THLinkFactory::TakeFactory() { return std::move(HLinkSlot()); }

THLinkFactory* THLinkFactory::Installed() { return HLinkSlot().get(); }

THLinkFactory& HLinkFactory() {
  THLinkFactory* factory = THLinkFactory::Installed();
  if (factory == nullptr)
    RaiseSlotNotInitialized(
        u"DedoDiv has not been initialized for the current platform. The workbook interface, which "
        u"provides the BIFF8 file layer, installs the hyperlink factory; create it before reading "
        u"hyperlinks of drawing objects.");
  return *factory;
}

}  // namespace dedodiv
