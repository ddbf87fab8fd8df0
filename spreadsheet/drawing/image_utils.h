#pragma once
// Picture utilities over raw bytes: the picture format told from the first
// bytes, an OLE object header cut off, device-independent bitmaps made into
// BMP files and back into the core-header form, the EXIF orientation of a
// JPEG, and pictures the file formats cannot hold converted to PNG through
// the graphics back-end.
//
// Every byte is untrusted: reads are bounds-checked, short or malformed data
// gives Unknown, Normal or false rather than reading past the end.

#include <cstdint>
#include <span>
#include <vector>

#include "spreadsheet/values/xls_img_type.h"

namespace dedodiv {

class TStream;
using TBytes = std::vector<uint8_t>;

enum class TJpegOrientation : int32_t {
  Normal = 0, FlipHorizontal = 1, Rotate180 = 2, FlipVertical = 3, FlipHorizontalAndRotate270CW = 4,
  Rotate90CW = 5, FlipHorizontalAndRotate90CW = 6, Rotate270CW = 7
};

class TImageUtils {
 public:
  // The first signature that matches at the offset (" EMF" 40 bytes further
  // on); Unknown when none does. Never Pict or Svg.
  static TXlsImgType GetImageType(std::span<const uint8_t> data, int64_t offset = 0);
  // True when the data holds more bytes from the position on than the
  // signature has, and they start with it.
  static bool CompareHeader(std::span<const uint8_t> data, std::span<const uint8_t> signature, int64_t position);
  // The picture without its OLE object header; the data unchanged when it
  // has none (a header whose stored length is 0 is none) or when no picture
  // is found behind it.
  static TBytes StripOLEHeader(const TBytes& data);
  // The picture as PNG through the installed graphics back-end; the type is
  // set to what was written.
  static TBytes ImgConvert(const TBytes& data, TXlsImgType& picType);
  // Converts an unknown picture, and a bitmap (with `only32bits`, a 32-bit
  // one only), to PNG; raises ErrInvalidImage when the picture stays unknown.
  static void CheckImgValid(TBytes& data, TXlsImgType& picType, bool only32bits);
  static bool Is32BitBitmap(std::span<const uint8_t> data, int64_t offset);
  // The bits per pixel of the DIB whose header starts at the offset; 0 when
  // the header is cut short.
  static int32_t CalcBitsPerPixel(std::span<const uint8_t> data, int64_t offset);
  // The low 16 bits of the DIB header size; 0 when cut short.
  static int32_t CalcBitOfs(std::span<const uint8_t> data, int64_t offset);
  // A BMP file of the DIB that starts at the offset. The colour table is
  // sized from the used-colour count and the bit-field masks the header
  // gives. Raises ErrInvalidImage for a DIB whose header is cut short.
  static TBytes DibToBmp(std::span<const uint8_t> data, int64_t offset);
  // The DIB of a BMP file with a 12-byte core header; false, with nothing
  // written, for a bitmap a core header cannot describe.
  static bool BmpToDibCoreHeader(std::span<const uint8_t> data, TStream& output);
  static TJpegOrientation GetJPEGOrientation(std::span<const uint8_t> data);
  // EXIF orientation 2..8 gives 1..7; anything else Normal.
  static TJpegOrientation JpegOrientationFromInt(int32_t value);
};

}  // namespace dedodiv
