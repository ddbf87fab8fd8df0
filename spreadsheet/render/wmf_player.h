#pragma once
// Windows metafiles (WMF) played by libwmf into pixels. Kept apart from Qt:
// libwmf's headers define macros that break Qt's.
//
// libwmf paints on an opaque white page, without anti-aliasing (text is
// smoothed), as the system's own metafile player does. It runs in a child
// process (child_process.h): a picture it crashes on, or takes longer than
// kUntrustedWorkSeconds over, cannot be read.

#include <cstdint>
#include <span>
#include <vector>

namespace dedodiv {

struct TWmfPlayer {
  // The picture's size in pixels at 96 dots per inch (from the placeable
  // header's bounds and units per inch, or from the records' extent at 1,440
  // units per inch); false when libwmf cannot read the picture.
  static bool Measure(std::span<const uint8_t> data, int32_t& width, int32_t& height);
  // The picture stretched over width x height pixels, as a PNG file; empty
  // when libwmf cannot play it.
  static std::vector<uint8_t> Play(std::span<const uint8_t> data, int32_t width, int32_t height);
};

}  // namespace dedodiv
