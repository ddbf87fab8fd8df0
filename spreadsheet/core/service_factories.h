#pragma once
// What the process-wide slots have in common, through which lower layers of
// the library reach services that higher ones provide (the hyperlink and
// password-hash code of the BIFF8 file layer in values/hyperlink_factory.h,
// the graphics back-end in drawing/graphics_factory.h). Each slot holds at
// most one installed object, which the slot owns. The installing layer
// registers it at start-up and releases it at shutdown; the slots are not
// written in between.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace dedodiv {

using UString = std::u16string;
using TBytes = std::vector<uint8_t>;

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
