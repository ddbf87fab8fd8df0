#pragma once
// Windows metafiles (WMF) played by libwmf into pixels. Kept apart from Qt:
// libwmf's headers define macros that break Qt's.
//
// libwmf paints on an opaque white page, without anti-aliasing (text is
// smoothed), as the system's own metafile player does. It runs in a child
// process (child_process.h): a picture it crashes on, or is still playing at
// the deadline, cannot be read.

#include <cstdint>
#include <span>
#include <vector>

#include "spreadsheet/render/child_process.h"

namespace dedodiv {

struct TWmfPlayer {
  // In one child: the picture's size in pixels at 96 dots per inch (from the
  // placeable header's bounds and units per inch, or from the records'
  // extent at 1,440 units per inch) and, when it has at most `maxPixels`
  // pixels, the picture played at that size as a PNG file (`png` stays empty
  // beyond). Done only when libwmf read the picture, and played it if asked.
  static TChildEnd Open(std::span<const uint8_t> data, int64_t maxPixels, TWorkDeadline deadline, int32_t& width,
                        int32_t& height, std::vector<uint8_t>& png);
  // The picture stretched over width x height pixels, as a PNG file.
  static TChildEnd Play(std::span<const uint8_t> data, int32_t width, int32_t height, TWorkDeadline deadline,
                        std::vector<uint8_t>& png);
};

}  // namespace dedodiv
