// libFuzzer target for decoding picture bytes through the Qt graphics
// back-end, as the picture check on load does: the decoders (metafiles among
// them), the size cap that comes before any pixel memory, and the PNG and BMP
// encoders on what decoded.
// Only the library's exceptions are expected; anything else (a crash, a hang,
// a sanitizer report, an allocation beyond the cap) is a fault.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/drawing/image_utils.h"
#include "spreadsheet/drawing/ui_image.h"
#include "spreadsheet/render/qt_graphics_factory.h"

using namespace dedodiv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Qt's offscreen platform when there is no display.
  static const bool installed = (InitDedoDivGraphics(), true);
  (void)installed;
  const std::vector<uint8_t> bytes(data, data + size);
  try {
    auto in = TMemoryStream_Create(bytes);
    std::unique_ptr<TUIImage> image = TUIImage::FromStream(*in);
    TMemoryStream png, bmp;
    image->Save(png, TXlsImgType::Png);
    image->Save(bmp, TXlsImgType::Bmp);
  } catch (const EDedoDivException&) {
    // Bytes no decoder reads, pictures beyond the size cap.
  }
  try {
    std::vector<uint8_t> checked = bytes;
    TXlsImgType type = TImageUtils::GetImageType(checked);
    TImageUtils::CheckImgValid(checked, type, true);
  } catch (const EDedoDivException&) {
  }
  return 0;
}
