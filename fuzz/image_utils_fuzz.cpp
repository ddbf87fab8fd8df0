// libFuzzer target for the picture utilities over untrusted bytes: type
// detection at every small offset, the OLE header scan, the JPEG orientation
// walk, and the bitmap conversions both ways. Only the library's exceptions
// are expected; anything else (a crash, a hang, a sanitizer report) is a
// fault.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/drawing/image_utils.h"

using namespace dedodiv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);
  for (int64_t offset = -1; offset < 50; ++offset) (void)TImageUtils::GetImageType(bytes, offset);
  (void)TImageUtils::StripOLEHeader(bytes);
  (void)TImageUtils::GetJPEGOrientation(bytes);
  (void)TImageUtils::Is32BitBitmap(bytes, 0);
  try {
    (void)TImageUtils::DibToBmp(bytes, 0);
  } catch (const Exception&) {
    // A header cut short is refused.
  }
  try {
    (void)TImageUtils::DibToBmp(bytes, 8);
  } catch (const Exception&) {
  }
  TMemoryStream out;
  (void)TImageUtils::BmpToDibCoreHeader(bytes, out);
  return 0;
}
