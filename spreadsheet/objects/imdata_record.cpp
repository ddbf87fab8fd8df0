#include "spreadsheet/objects/imdata_record.h"

#include <algorithm>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/drawing/image_utils.h"
#include "spreadsheet/objects/obj95_record.h"

namespace dedodiv {

namespace {

constexpr int32_t ImDataHeader = 8;
constexpr int32_t MetafileHeader = 16;
constexpr int32_t BitmapFileHeader = 14;

uint32_t LittleEndian(const TBytes& data, size_t at, int32_t bytes) {
  uint32_t value = 0;
  for (int32_t i = bytes - 1; i >= 0; --i) value = (value << 8) | (at + size_t(i) < data.size() ? data[at + i] : 0);
  return value;
}

void PutCardinal(TBytes& data, size_t at, uint32_t value) {
  for (int32_t i = 0; i < 4; ++i) data[at + size_t(i)] = uint8_t(value >> (8 * i));
}

// Where the pixels start in a bitmap file whose info header begins at
// offset 14: behind the header and its colour table.
uint32_t PixelOffset(const TBytes& file) {
  const uint32_t headerSize = LittleEndian(file, BitmapFileHeader, 4);
  uint32_t table = 0;
  if (headerSize <= 12) {
    const uint32_t bits = LittleEndian(file, BitmapFileHeader + 10, 2);
    if (bits < 16) table = (1u << bits) * 3;
  } else {
    const uint32_t bits = LittleEndian(file, BitmapFileHeader + 14, 2);
    const uint32_t used = headerSize >= 36 ? LittleEndian(file, BitmapFileHeader + 32, 4) : 0;
    if (bits < 16) table = (used != 0 && used < (1u << bits) ? used : (1u << bits)) * 4;
  }
  const uint64_t offset = uint64_t(BitmapFileHeader) + headerSize + table;
  return uint32_t(std::min<uint64_t>(offset, file.size()));
}

}  // namespace

TImDataRecord::TImDataRecord(TBytes data, std::unique_ptr<TxBaseRecord> lastObj,
                             std::unique_ptr<TContinueRecord>& continueRec)
    : TxBaseRecord(RecordId, std::move(data), continueRec), LastObj(std::move(lastObj)) {}

TImDataRecord::~TImDataRecord() = default;

TXlsImgType TImDataRecord::ImgType() const {
  if (Format() == 2 && Environment() == 1) return TXlsImgType::Wmf;
  if (Format() == 9) return TXlsImgType::Png;
  return TXlsImgType::Unknown;
}

TBytes TImDataRecord::GetDataStream(bool asBitmap) const {
  TBytes out;
  if (asBitmap) out.assign(BitmapFileHeader, 0);
  const size_t from = size_t(asBitmap ? ImDataHeader : MetafileHeader);
  if (Data.size() > from) out.insert(out.end(), Data.begin() + std::ptrdiff_t(from), Data.end());
  for (const TContinueRecord* part = ContinueRec.get(); part; part = part->ContinueRec.get())
    out.insert(out.end(), part->Data.begin(), part->Data.end());
  if (asBitmap) {
    out[0] = 'B';
    out[1] = 'M';
    // Sizes from the bytes present, so that a length field that lies sends
    // no reader past the end.
    PutCardinal(out, 2, uint32_t(std::min<size_t>(out.size(), UINT32_MAX)));
    PutCardinal(out, 10, PixelOffset(out));
  }
  return out;
}

TBytes TImDataRecord::ImgData() const {
  switch (ImgType()) {
    case TXlsImgType::Wmf:
      return GetDataStream(false);
    case TXlsImgType::Png: {
      TXlsImgType type = TXlsImgType::Png;
      try {
        TBytes png = TImageUtils::ImgConvert(GetDataStream(true), type);
        return type == TXlsImgType::Png ? png : TBytes{};
      } catch (const Exception&) {
        return {};
      }
    }
    default:
      return {};
  }
}

IImageProperties TImDataRecord::GetImgProps(const TEncoding* encoding, bool isCamera, int32_t version) const {
  const auto* obj = dynamic_cast<const ZUzObj95*>(LastObj.get());
  if (!obj) return nullptr;
  IImageProperties props = TImageProperties_Create(obj->Anchor(), UString(), obj->ShapeName(encoding, version));
  props->FIsCameraObject = isCamera;
  return props;
}

std::unique_ptr<TImDataRecord> TImDataRecord::MemberwiseClone() const {
  std::unique_ptr<TContinueRecord> chain = CloneChain();
  std::unique_ptr<TxBaseRecord> obj;
  if (LastObj) {
    std::unique_ptr<TBaseRecord> copy = LastObj->DoCopyTo(nullptr);
    if (auto* record = dynamic_cast<TxBaseRecord*>(copy.get())) {
      copy.release();
      obj.reset(record);
    }
  }
  return std::make_unique<TImDataRecord>(Data, std::move(obj), chain);
}

std::unique_ptr<TBaseRecord> TImDataRecord::DoCopyTo(TSheetInfo*) const { return MemberwiseClone(); }

}  // namespace dedodiv
