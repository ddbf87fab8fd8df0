#pragma once
// Process-wide slots through which the core of the library reaches services
// that other layers provide: the hyperlink and password-hash code of the
// BIFF8 file layer (the graphics back-end has its own slot, in
// drawing/graphics_factory.h). Each slot holds at most one installed object,
// which the slot owns. The installing layer registers it at start-up and
// releases it at shutdown; the slots are not written in between.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace dedodiv {

using UString = std::u16string;
using TBytes = std::vector<uint8_t>;

struct THyperLink;

class THLinkFactory {
 public:
  virtual ~THLinkFactory() = default;

  // The hyperlink that the bytes of a BIFF8 hyperlink record describe.
  virtual THyperLink GetHyperlinkProperties(const TBytes& data, const UString& text) = 0;
  // The body of a BIFF8 hyperlink record for the link, without the record's
  // leading 8-byte cell range (the screen tip is not part of it).
  virtual TBytes GetHyperlinkStream(const THyperLink& link) = 0;
  // The password hash of the XOR protection of the BIFF8 format.
  virtual uint16_t CalcHash(const UString& password) = 0;

  static void AssignFactory(std::unique_ptr<THLinkFactory> factory);
  static void ReleaseFactory();
  // Empties the slot without freeing its factory, which goes to the caller
  // (null when none was installed).
  static std::unique_ptr<THLinkFactory> TakeFactory();
  static THLinkFactory* Installed();
};

// The installed hyperlink factory; raises when none is installed.
THLinkFactory& HLinkFactory();

// Installs `factory` into `slot` (any slot of this kind); the previous
// occupant is freed after the new one is in place.
template <class T>
void ReplaceInSlot(std::unique_ptr<T>& slot, std::unique_ptr<T> factory) {
  std::unique_ptr<T> previous = std::move(slot);
  slot = std::move(factory);
  previous.reset();
}

// Raises the library's exception for a slot nobody filled.
[[noreturn]] void RaiseSlotNotInitialized(const UString& message);

}  // namespace dedodiv
