// Picture utilities. Offsets from a file are 64-bit and checked against the
// data before every read; the OLE header scan is capped at 512 positions and
// the EXIF walk at the entry count the data can hold.

#include "spreadsheet/drawing/image_utils.h"

#include <algorithm>
#include <cstring>

#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/drawing/ui_image.h"

namespace dedodiv {

namespace {

constexpr uint8_t kEmf[] = {0x20, 0x45, 0x4D, 0x46};
constexpr uint8_t kPng[] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
constexpr uint8_t kJpeg[] = {0xFF, 0xD8, 0xFF};
constexpr uint8_t kWmf[] = {0xD7, 0xCD, 0xC6, 0x9A};
constexpr uint8_t kBmp[] = {0x42, 0x4D};
constexpr uint8_t kTiffMM[] = {0x4D, 0x4D, 0x00, 0x2A};
constexpr uint8_t kTiffII[] = {0x49, 0x49, 0x2A, 0x00};
constexpr uint8_t kGif[] = {0x47, 0x49, 0x46};

bool Has(std::span<const uint8_t> data, int64_t at, int64_t count) {
  return at >= 0 && count >= 0 && at <= int64_t(data.size()) && count <= int64_t(data.size()) - at;
}

uint16_t U16LE(std::span<const uint8_t> d, int64_t at) { return uint16_t(d[size_t(at)] | d[size_t(at) + 1] << 8); }

uint32_t U32LE(std::span<const uint8_t> d, int64_t at) {
  return uint32_t(d[size_t(at)]) | uint32_t(d[size_t(at) + 1]) << 8 | uint32_t(d[size_t(at) + 2]) << 16 |
         uint32_t(d[size_t(at) + 3]) << 24;
}

void PutU32LE(TBytes& d, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) d[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// Byte-order aware reads of a TIFF header.
struct TTiffReader {
  std::span<const uint8_t> Data;
  bool BigEndian = false;
  uint16_t Read16(int64_t at) const {
    return BigEndian ? uint16_t(Data[size_t(at)] << 8 | Data[size_t(at) + 1]) : U16LE(Data, at);
  }
  uint32_t ReadU32(int64_t at) const {
    if (!BigEndian) return U32LE(Data, at);
    return uint32_t(Data[size_t(at)]) << 24 | uint32_t(Data[size_t(at) + 1]) << 16 |
           uint32_t(Data[size_t(at) + 2]) << 8 | uint32_t(Data[size_t(at) + 3]);
  }
};

TJpegOrientation ReadExifOrientation(std::span<const uint8_t> data, int64_t t) {
  if (!Has(data, t, 9)) return TJpegOrientation::Normal;
  TTiffReader r{data};
  if (data[size_t(t)] == 'M' && data[size_t(t) + 1] == 'M') r.BigEndian = true;
  else if (!(data[size_t(t)] == 'I' && data[size_t(t) + 1] == 'I')) return TJpegOrientation::Normal;
  if (r.Read16(t + 2) != 42) return TJpegOrientation::Normal;
  const int64_t ifd = t + int64_t(r.ReadU32(t + 4));
  if (!Has(data, ifd, 5)) return TJpegOrientation::Normal;
  const int32_t count = r.Read16(ifd);
  int64_t entry = ifd + 2;
  for (int32_t i = 0; i < count; ++i, entry += 12) {
    if (!Has(data, entry, 13)) return TJpegOrientation::Normal;
    if (r.Read16(entry) != 274) continue;
    if (r.Read16(entry + 2) != 3 || r.ReadU32(entry + 4) != 1) return TJpegOrientation::Normal;
    return TImageUtils::JpegOrientationFromInt(r.Read16(entry + 8));
  }
  return TJpegOrientation::Normal;
}

}  // namespace

bool TImageUtils::CompareHeader(std::span<const uint8_t> data, std::span<const uint8_t> signature,
                                int64_t position) {
  if (position < 0 || position > int64_t(data.size())) return false;
  if (int64_t(data.size()) - position <= int64_t(signature.size())) return false;
  return std::memcmp(data.data() + position, signature.data(), signature.size()) == 0;
}

TXlsImgType TImageUtils::GetImageType(std::span<const uint8_t> data, int64_t offset) {
  if (offset < 0) return TXlsImgType::Unknown;
  if (CompareHeader(data, kEmf, offset + 40)) return TXlsImgType::Emf;
  if (CompareHeader(data, kPng, offset)) return TXlsImgType::Png;
  if (CompareHeader(data, kJpeg, offset)) return TXlsImgType::Jpeg;
  if (CompareHeader(data, kWmf, offset)) return TXlsImgType::Wmf;
  if (CompareHeader(data, kBmp, offset)) return TXlsImgType::Bmp;
  if (CompareHeader(data, kTiffMM, offset)) return TXlsImgType::Tiff;
  if (CompareHeader(data, kTiffII, offset)) return TXlsImgType::Tiff;
  if (CompareHeader(data, kGif, offset)) return TXlsImgType::Gif;
  return TXlsImgType::Unknown;
}

TBytes TImageUtils::StripOLEHeader(const TBytes& data) {
  if (data.size() < 4 || data[0] != 0x15 || data[1] != 0x1C) return data;
  const int64_t stored = U16LE(data, 2);
  // A stored length of 0 would start the search before the data.
  if (stored == 0) return data;
  const int64_t start = stored - 1;
  const int64_t tries = std::min<int64_t>(512, int64_t(data.size()) - start);
  for (int64_t i = 0; i < tries; ++i) {
    if (GetImageType(data, start + i) != TXlsImgType::Unknown)
      return TBytes(data.begin() + (start + i), data.end());
  }
  return data;
}

TBytes TImageUtils::ImgConvert(const TBytes& data, TXlsImgType& picType) {
  TMemoryStream in;
  if (!data.empty()) StreamWriteAll(in, data.data(), int64_t(data.size()));
  in.Seek(0, TSeekOrigin::soBeginning);
  std::unique_ptr<TUIImage> image = TUIImage::FromStream(in);
  if (!image) TZozMessages::ThrowException(TZozErr::ErrInvalidImage);
  TMemoryStream out;
  picType = image->Save(out, TXlsImgType::Png);
  return out.Data();
}

void TImageUtils::CheckImgValid(TBytes& data, TXlsImgType& picType, bool only32bits) {
  const bool convertBitmap = picType == TXlsImgType::Bmp && (!only32bits || Is32BitBitmap(data, 0));
  if (picType == TXlsImgType::Unknown || convertBitmap) data = ImgConvert(data, picType);
  if (picType == TXlsImgType::Unknown) TZozMessages::ThrowException(TZozErr::ErrInvalidImage);
}

bool TImageUtils::Is32BitBitmap(std::span<const uint8_t> data, int64_t offset) {
  if (CompareHeader(data, kBmp, offset)) offset += 14;
  return CalcBitsPerPixel(data, offset) > 24;
}

int32_t TImageUtils::CalcBitOfs(std::span<const uint8_t> data, int64_t offset) {
  return Has(data, offset, 2) ? U16LE(data, offset) : 0;
}

int32_t TImageUtils::CalcBitsPerPixel(std::span<const uint8_t> data, int64_t offset) {
  const int32_t headerSize = CalcBitOfs(data, offset);
  const int64_t at = offset + (headerSize > 12 ? 14 : 10);
  return Has(data, at, 2) ? U16LE(data, at) : 0;
}

TBytes TImageUtils::DibToBmp(std::span<const uint8_t> data, int64_t offset) {
  if (!Has(data, offset, 12)) TZozMessages::ThrowException(TZozErr::ErrInvalidImage);
  const int64_t headerSize = U32LE(data, offset);
  if (headerSize < 12 || !Has(data, offset, headerSize)) TZozMessages::ThrowException(TZozErr::ErrInvalidImage);
  const bool core = headerSize == 12;
  const int32_t bits = CalcBitsPerPixel(data, offset);
  int64_t colors = 0;
  int64_t masks = 0;
  if (core) {
    if (bits < 24) colors = int64_t(1) << std::clamp(bits, 0, 16);
  } else {
    const uint32_t compression = headerSize >= 20 ? U32LE(data, offset + 16) : 0;
    const uint32_t used = headerSize >= 36 ? U32LE(data, offset + 32) : 0;
    if (used != 0) colors = used;
    else if (bits <= 8) colors = int64_t(1) << std::clamp(bits, 0, 8);
    // Bit-field masks follow a 40-byte header; larger headers hold them.
    if (headerSize == 40 && compression == 3) masks = 12;
    else if (headerSize == 40 && compression == 6) masks = 16;
  }
  const int64_t bitsOffset = 14 + headerSize + masks + colors * (core ? 3 : 4);
  const int64_t dibSize = int64_t(data.size()) - offset;
  const int64_t total = 14 + dibSize;
  if (total > int64_t(UINT32_MAX)) TZozMessages::ThrowException(TZozErr::ErrInvalidImage);
  TBytes result(size_t(total), 0);
  result[0] = 'B';
  result[1] = 'M';
  PutU32LE(result, 2, uint32_t(total));
  PutU32LE(result, 10, uint32_t(std::min<int64_t>(bitsOffset, UINT32_MAX)));
  std::memcpy(result.data() + 14, data.data() + offset, size_t(dibSize));
  return result;
}

bool TImageUtils::BmpToDibCoreHeader(std::span<const uint8_t> data, TStream& output) {
  if (!Has(data, 14, 2)) return false;
  const int64_t headerSize = U16LE(data, 14);
  if (headerSize < 12) return false;
  if (headerSize == 12) {
    StreamWriteAll(output, data.data() + 14, int64_t(data.size()) - 14);
    return true;
  }
  // Everything is checked before the first byte goes out.
  if (!Has(data, 14, headerSize) || !Has(data, 26, 4)) return false;
  const uint32_t width = U32LE(data, 18), height = U32LE(data, 22);
  if (width > 32766 || height > 32766) return false;
  uint8_t header[12] = {12, 0, 0, 0};
  header[4] = uint8_t(width), header[5] = uint8_t(width >> 8);
  header[6] = uint8_t(height), header[7] = uint8_t(height >> 8);
  std::memcpy(header + 8, data.data() + 26, 4);
  StreamWriteAll(output, header, 12);
  const int64_t rest = 14 + headerSize;
  if (rest < int64_t(data.size())) StreamWriteAll(output, data.data() + rest, int64_t(data.size()) - rest);
  return true;
}

TJpegOrientation TImageUtils::JpegOrientationFromInt(int32_t value) {
  return value >= 2 && value <= 8 ? TJpegOrientation(value - 1) : TJpegOrientation::Normal;
}

TJpegOrientation TImageUtils::GetJPEGOrientation(std::span<const uint8_t> data) {
  if (!Has(data, 0, 3) || data[0] != 0xFF || data[1] != 0xD8 || data[2] != 0xFF) return TJpegOrientation::Normal;
  static constexpr uint8_t kExif[] = {'E', 'x', 'i', 'f', 0, 0};
  int64_t pos = 2;
  while (pos + 6 < int64_t(data.size()) && data[size_t(pos)] == 0xFF) {
    const uint8_t marker = data[size_t(pos) + 1];
    if (marker < 0xE0) return TJpegOrientation::Normal;
    if (marker == 0xE1 && Has(data, pos + 4, 6) && std::memcmp(data.data() + pos + 4, kExif, 6) == 0)
      return ReadExifOrientation(data, pos + 10);
    // The segment length counts itself, never less than 2: a shorter one
    // would never move on.
    const int64_t length = int64_t(data[size_t(pos) + 2]) << 8 | data[size_t(pos) + 3];
    pos += 2 + std::max<int64_t>(length, 2);
  }
  return TJpegOrientation::Normal;
}

}  // namespace dedodiv
