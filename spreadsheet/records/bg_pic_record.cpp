// The background picture record: its BITMAP payload read, converted and
// written in pieces.

#include "spreadsheet/records/bg_pic_record.h"

#include <algorithm>

#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/drawing/image_utils.h"
#include "spreadsheet/drawing/ui_image.h"
#include "spreadsheet/recordbase/data_stream.h"

namespace dedodiv {

namespace {

[[noreturn]] void Invalid() { XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid); }

uint32_t Get32(const TBytes& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
uint16_t Get16(const TBytes& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }

void PutPicU16(TBytes& out, uint16_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}

// The 8-bit value a mask selects.
uint8_t Channel(uint32_t pixel, uint32_t mask) {
  if (mask == 0) return 0;
  int shift = 0;
  while (((mask >> shift) & 1) == 0) ++shift;
  const uint32_t max = mask >> shift;
  return uint8_t(uint64_t((pixel & mask) >> shift) * 255 / max);
}

void NotSaved() {
  if (!TDedoDivTrace::Get_HasListeners()) return;
  TDedoDivTrace::Write(std::make_unique<TXlsxPartNotSavedError>(
      u"The sheet background picture cannot be written as a bitmap and is left out.", UString(), UString()));
}

}  // namespace

TBgPicRecord::TBgPicRecord(int32_t, const TBytes& data, const TContinueRecord* continueRec)
    : HasHeaders(true), ImageType(TXlsImgType::Bmp) {
  if (data.size() < 8) Invalid();
  FExpectedSize = int64_t(Get32(data, 4)) + 8;
  int64_t present = int64_t(data.size());
  for (const TxBaseRecord* part = continueRec; part; part = part->ContinueRec.get()) present += part->DataSize();
  if (present != FExpectedSize) Invalid();
  Data.reserve(size_t(present));
  Data = data;
  for (const TxBaseRecord* part = continueRec; part; part = part->ContinueRec.get())
    Data.insert(Data.end(), part->Data.begin(), part->Data.end());
  LoadedSize = int32_t(Data.size());
}

TBgPicRecord::TBgPicRecord(TXlsImgType imageType, TBytes data)
    : Data(std::move(data)), HasHeaders(false), ImageType(imageType) {
  if (Data.size() > 0x7FFFFFF0u) Invalid();
  LoadedSize = int32_t(Data.size());
  FExpectedSize = LoadedSize;
}

std::unique_ptr<TBaseRecord> TBgPicRecord::DoCopyTo(TSheetInfo*) const {
  auto copy = std::make_unique<TBgPicRecord>(ImageType, Data);
  copy->HasHeaders = HasHeaders;
  copy->FExpectedSize = FExpectedSize;
  copy->ContentType = ContentType;
  return copy;
}

void TBgPicRecord::WriteBkHeader(TBytes& out, uint32_t size) {
  PutPicU16(out, 9);
  PutPicU16(out, 1);
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(size >> (8 * i)));
}

std::optional<TBytes> TBgPicRecord::FlattenToCoreDib(const TBytes& bitmap) {
  const bool file = bitmap.size() >= 14 && bitmap[0] == 'B' && bitmap[1] == 'M';
  const size_t h0 = file ? 14 : 0;
  if (bitmap.size() < h0 + 16) return std::nullopt;
  const uint32_t headerSize = Get32(bitmap, h0);
  if (headerSize < 40 || bitmap.size() < h0 + headerSize) return std::nullopt;
  const int32_t width = int32_t(Get32(bitmap, h0 + 4));
  const int32_t height = int32_t(Get32(bitmap, h0 + 8));
  const uint16_t bits = Get16(bitmap, h0 + 14);
  const uint32_t compression = Get32(bitmap, h0 + 16);
  if (bits != 32 || (compression != 0 && compression != 3 && compression != 6)) return std::nullopt;
  const int64_t rows = height < 0 ? -int64_t(height) : height;
  if (width <= 0 || width > 0xFFFF || rows == 0 || rows > 0xFFFF) return std::nullopt;
  uint32_t red = 0x00FF0000, green = 0x0000FF00, blue = 0x000000FF, alpha = 0;
  size_t pixels = h0 + headerSize;
  if (compression != 0) {
    // The masks follow a 40-byte header, else they are part of it.
    const size_t at = h0 + 40;
    const size_t count = compression == 6 ? 4 : 3;
    if (bitmap.size() < at + 4 * count) return std::nullopt;
    red = Get32(bitmap, at);
    green = Get32(bitmap, at + 4);
    blue = Get32(bitmap, at + 8);
    if (count == 4 || headerSize >= 56) alpha = Get32(bitmap, at + 12);
    if (headerSize == 40) pixels += 4 * count;
  } else if (headerSize >= 56) {
    alpha = 0;
  }
  if (file) pixels = Get32(bitmap, 10);
  const int64_t rowBytes = int64_t(width) * 4;
  if (pixels > bitmap.size() || int64_t(bitmap.size() - pixels) < rowBytes * rows) return std::nullopt;
  // A plain 32-bit bitmap keeps its fourth byte unused, unless some pixel
  // sets it: then it is alpha.
  if (compression == 0) {
    for (int64_t i = 3; i < rowBytes * rows; i += 4)
      if (bitmap[size_t(int64_t(pixels) + i)] != 0) {
        alpha = 0xFF000000;
        break;
      }
  }
  TBytes out;
  const int64_t outRow = (int64_t(width) * 3 + 3) / 4 * 4;
  out.reserve(size_t(12 + outRow * rows));
  for (uint32_t v : {12u}) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
  }
  PutPicU16(out, uint16_t(width));
  PutPicU16(out, uint16_t(rows));
  PutPicU16(out, 1);
  PutPicU16(out, 24);
  for (int64_t r = 0; r < rows; ++r) {
    // Core bitmaps run from the bottom row up.
    const int64_t source = height < 0 ? rows - 1 - r : r;
    const size_t base = size_t(int64_t(pixels) + source * rowBytes);
    for (int64_t x = 0; x < width; ++x) {
      const uint32_t p = Get32(bitmap, base + size_t(x * 4));
      const uint8_t a = alpha ? Channel(p, alpha) : 255;
      for (uint32_t mask : {blue, green, red}) {
        const uint32_t c = Channel(p, mask);
        out.push_back(uint8_t((c * a + 255u * (255u - a) + 127) / 255));
      }
    }
    for (int64_t pad = int64_t(width) * 3; pad < outRow; ++pad) out.push_back(0);
  }
  return out;
}

TBytes TBgPicRecord::ToBitmap() const {
  if (int64_t(Data.size()) != FExpectedSize || int64_t(Data.size()) != LoadedSize) Invalid();
  if (HasHeaders && ImageType == TXlsImgType::Bmp) return Data;
  TBytes out;
  auto withDib = [&out](const TBytes& dib) {
    out.clear();
    WriteBkHeader(out, uint32_t(dib.size()));
    out.insert(out.end(), dib.begin(), dib.end());
  };
  const bool is32 = ImageType == TXlsImgType::Bmp && TImageUtils::Is32BitBitmap(Data, 0);
  if (ImageType != TXlsImgType::Bmp || is32) {
    TBytes bmp;
    if (is32) {
      bmp = Data;
    } else {
      try {
        TMemoryStream in;
        StreamWriteAll(in, Data.data(), int64_t(Data.size()));
        in.Seek(0, TSeekOrigin::soBeginning);
        std::unique_ptr<TUIImage> image = TUIImage::FromStream(in);
        if (!image) return {};
        TMemoryStream saved;
        if (image->Save(saved, TXlsImgType::Bmp) != TXlsImgType::Bmp) return {};
        bmp = saved.Data();
      } catch (const Exception&) {
        return {};
      }
    }
    if (TImageUtils::Is32BitBitmap(bmp, 0)) {
      std::optional<TBytes> flat = FlattenToCoreDib(bmp);
      if (!flat) return {};
      withDib(*flat);
      return out;
    }
    TMemoryStream dib;
    if (!TImageUtils::BmpToDibCoreHeader(bmp, dib)) return {};
    withDib(dib.Data());
  } else if (Data.size() >= 2 && Data[0] == 'B' && Data[1] == 'M') {
    // A bitmap file: the record holds the bitmap without the file header.
    TMemoryStream dib;
    if (!TImageUtils::BmpToDibCoreHeader(Data, dib)) return {};
    withDib(dib.Data());
  } else {
    withDib(Data);
  }
  if (out.size() > 8 && TImageUtils::Is32BitBitmap(out, 8)) return {};
  return out;
}

const TBytes& TBgPicRecord::BmpData() const {
  if (!FBmpData) {
    FBmpData = ToBitmap();
    if (FBmpData->empty() && !Data.empty()) NotSaved();
  }
  return *FBmpData;
}

int32_t TBgPicRecord::TotalSizeNoHeaders() const { return int32_t(BmpData().size()); }

int32_t TBgPicRecord::TotalSize() const {
  const int64_t size = TotalSizeNoHeaders();
  if (size == 0) return 0;
  const int64_t continues = size <= FirstPart ? 0 : (size - FirstPart - 1) / NextParts + 1;
  const int64_t total = size + 4 * (1 + continues);
  if (total > 0x7FFFFFFF) Invalid();
  return int32_t(total);
}

void TBgPicRecord::SaveToStream(IDataStream& dataStream, TSaveData&, int32_t) {
  const TBytes& bytes = BmpData();
  if (bytes.empty()) return;
  size_t pos = 0;
  size_t part = std::min<size_t>(bytes.size(), FirstPart);
  int32_t id = RecordId;
  while (pos < bytes.size()) {
    dataStream.WriteHeader(uint16_t(id), uint16_t(part));
    dataStream.Write(bytes.data() + pos, part);
    pos += part;
    id = Xlr::CONTINUE;
    part = std::min<size_t>(bytes.size() - pos, NextParts);
  }
}

TBytes TBgPicRecord::GetXlsxData(TXlsImgType& imageType) const {
  imageType = ImageType;
  if (!HasHeaders && ImageType != TXlsImgType::Bmp) return Data;
  try {
    TBytes bmp = HasHeaders ? TImageUtils::DibToBmp(Data, 8) : Data;
    imageType = TXlsImgType::Unknown;
    TBytes converted = TImageUtils::ImgConvert(bmp, imageType);
    if (imageType == TXlsImgType::Unknown) return {};
    return converted;
  } catch (const Exception&) {
    imageType = TXlsImgType::Unknown;
    return {};
  }
}

}  // namespace dedodiv
