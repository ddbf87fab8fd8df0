// The picture store and its entries: loading, sharing and counting, and the
// conversions of pictures into entries and back.

#include "spreadsheet/objects/picture_store.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/crypto.h"

#include "spreadsheet/core/md5_stream.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/drawing/image_utils.h"
#include "spreadsheet/objects/drawing_group.h"
#include "spreadsheet/package/compressor.h"
#include "spreadsheet/package/parts_left_in_package.h"
#include "spreadsheet/recordbase/base_record.h"

namespace dedodiv {

namespace {

constexpr int32_t HeaderLen = int32_t(TBSEHeader::length);
// The blip record's header, the picture's MD5 digest and the tag byte that
// come before a bitmap picture in a store entry.
constexpr int32_t BitmapBlipHead = TEscherRecordHeader::Len + 17;
constexpr uint32_t WmfKey = 0x9AC6CDD7;

[[noreturn]] void BadPicture() { XlsMessages::ThrowException(TXlsErr::ErrLoadingEscher); }

int32_t GetInt32(const TBytes& data, int64_t pos) { return int32_t(byte_fields::GetCardinal(data, pos)); }

void Append32(TBytes& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(value >> (8 * i)));
}

void Append(TBytes& out, const TBytes& data, size_t from = 0) {
  if (from < data.size()) out.insert(out.end(), data.begin() + int64_t(from), data.end());
}

void Write(TStream* stream, const uint8_t* data, int64_t count) {
  if (stream && count > 0) StreamWriteAll(*stream, data, count);
}

// Blip instances that carry a second 16-byte id after the first.
bool HasSecondId(TXlsImgType type, int32_t instance) {
  switch (type) {
    case TXlsImgType::Emf: return instance == 0x3D5;
    case TXlsImgType::Wmf: return instance == 0x217;
    case TXlsImgType::Jpeg: return instance == 0x46B || instance == 0x6E3;
    case TXlsImgType::Png: return instance == 0x6E1;
    case TXlsImgType::Bmp: return instance == 0x7A9;
    case TXlsImgType::Tiff: return instance == 0x6E5;
    case TXlsImgType::Pict: return instance == 0x543;
    default: return false;
  }
}

bool IsBitmapType(TXlsImgType type) {
  return type == TXlsImgType::Jpeg || type == TXlsImgType::Png || type == TXlsImgType::Bmp ||
         type == TXlsImgType::Gif || type == TXlsImgType::Tiff;
}

TEscherBStoreRecord* PictureStoreOf(TCoreEscherDwgGroupCache* groupCache) {
  auto* group = dynamic_cast<TEscherDwgGroupCache*>(groupCache);
  return group ? group->BStore : nullptr;
}

}  // namespace

// --- Extras ---

TBlipExtra& TBlipExtra::operator=(const TBlipExtra& other) {
  if (this == &other) return *this;
  Transforms = other.Transforms ? other.Transforms->Clone() : nullptr;
  PhotoLayer = other.PhotoLayer ? other.PhotoLayer->Clone() : nullptr;
  SVGBlip = other.SVGBlip.Clone();
  FutureStorage = other.FutureStorage;
  Compression = other.Compression;
  Link = other.Link;
  LinkOnly = other.LinkOnly;
  return *this;
}

// --- Store ---

TEscherBStoreRecord::TEscherBStoreRecord(const TEscherRecordHeader& header, TCoreEscherDwgGroupCache* g,
                                         TCoreEscherDwgCache* d, TEscherContainerRecord* parent)
    : TEscherContainerRecord(header, g, d, parent) {
  Register();
}

TEscherBStoreRecord::TEscherBStoreRecord(const TEscherBStoreRecord& other) : TEscherContainerRecord(other) {}

void TEscherBStoreRecord::Register() {
  auto* group = dynamic_cast<TEscherDwgGroupCache*>(DwgGroupCache);
  if (!group) return;
  if (group->BStore) XlsMessages::ThrowException(TXlsErr::ErrBStoreDuplicated);
  group->BStore = this;
}

TEscherBStoreRecord::~TEscherBStoreRecord() {
  // The entries go first, while the store is still whole.
  FContainedRecords.Clear();
  auto* group = dynamic_cast<TEscherDwgGroupCache*>(DwgGroupCache);
  if (group && group->BStore == this) group->BStore = nullptr;
}

std::unique_ptr<TEscherRecord> TEscherBStoreRecord::DoCopyTo(int32_t rowOffset, int32_t colOffset,
                                                             TCoreEscherDwgCache* newDwgCache,
                                                             TCoreEscherDwgGroupCache* newDwgGroupCache,
                                                             TSheetInfo& sheetInfo) {
  // The copy is the destination's store before its entries arrive.
  std::unique_ptr<TEscherRecord> copy = MemberwiseClone();
  copy->DwgCache = newDwgCache;
  copy->DwgGroupCache = newDwgGroupCache;
  auto& store = static_cast<TEscherBStoreRecord&>(*copy);
  store.Register();
  store.SetCopyParent(*this, sheetInfo);
  store.FContainedRecords.CopyFrom(rowOffset, colOffset, &FContainedRecords, newDwgCache, newDwgGroupCache,
                                   sheetInfo);
  for (int32_t i = 0; i < store.FContainedRecords.Count(); ++i)
    if (TEscherRecord* r = store.FContainedRecords.Item(i)) r->SetParent(&store);
  store.FixBSEPositions();
  return copy;
}

TEscherBSERecord* TEscherBStoreRecord::Entry(int32_t index) const {
  auto* entry = dynamic_cast<TEscherBSERecord*>(FContainedRecords.Item(index));
  if (!entry) XlsMessages::ThrowException(TXlsErr::ErrLoadingEscher);
  return entry;
}

void TEscherBStoreRecord::FixBSEPositions() {
  for (int32_t i = 0; i < FContainedRecords.Count(); ++i)
    if (auto* entry = dynamic_cast<TEscherBSERecord*>(FContainedRecords.Item(i))) entry->BStorePos = i + 1;
}

int32_t TEscherBStoreRecord::AddEntry(std::unique_ptr<TEscherBSERecord> entry) {
  int32_t index = 0;
  if (FContainedRecords.Find(entry.get(), index)) return index;
  entry->SetParent(this);
  FContainedRecords.Insert(index, std::move(entry));
  return index;
}

int32_t TEscherBStoreRecord::FindLeftPicture(const TPictureSource& source) const {
  if (!source) return -1;
  for (int32_t i = 0; i < FContainedRecords.Count(); ++i)
    if (const auto* entry = dynamic_cast<const TEscherBSERecord*>(FContainedRecords.Item(i)))
      if (entry->LeftPicture() == source) return i;
  return -1;
}

// --- Entries ---

std::unique_ptr<TEscherRecord> TEscherBSERecord::DoCopyTo(int32_t rowOffset, int32_t colOffset,
                                                          TCoreEscherDwgCache* newDwgCache,
                                                          TCoreEscherDwgGroupCache* newDwgGroupCache,
                                                          TSheetInfo& sheetInfo) {
  std::unique_ptr<TEscherRecord> copy =
      TEscherDataRecord::DoCopyTo(rowOffset, colOffset, newDwgCache, newDwgGroupCache, sheetInfo);
  auto& entry = static_cast<TEscherBSERecord&>(*copy);
  entry.FHolders = 0;
  entry.SetReferences(0);
  return copy;
}

uint32_t TEscherBSERecord::Get_References() const {
  return Data.size() >= size_t(HeaderLen) ? byte_fields::GetCardinal(Data, int64_t(TBSEHeader::cRef)) : 0;
}

void TEscherBSERecord::SetReferences(uint32_t value) {
  if (Data.size() >= size_t(HeaderLen)) byte_fields::SetCardinal(Data, int64_t(TBSEHeader::cRef), value);
}

void TEscherBSERecord::AddRef() {
  ++FHolders;
  SetReferences(Get_References() + 1);
}

void TEscherBSERecord::AddHolder() { ++FHolders; }

void TEscherBSERecord::Release() {
  if (FHolders > 0) --FHolders;
  const uint32_t refs = Get_References();
  if (refs > 0) SetReferences(refs - 1);
  if (FHolders > 0 || Get_References() > 0) return;
  TEscherBStoreRecord* store = PictureStoreOf(DwgGroupCache);
  if (store && FParent == store) store->ContainedRecords().Remove(this);
}

TXlsImgType TEscherBSERecord::GetImageType(const TBytes& body) {
  if (body.empty()) return TXlsImgType::Unknown;
  // A Mac PICT picture says so in its own record, whatever type for
  // Windows the entry names beside it.
  constexpr uint16_t PictBlip = 0xF01C;
  const int64_t blip = int64_t(HeaderLen) + NameSize(body);
  if (blip + 4 <= int64_t(body.size()) && byte_fields::GetWord(body, blip + 2) == PictBlip) return TXlsImgType::Pict;
  switch (body[0]) {
    case 2: return TXlsImgType::Emf;
    case 3: return TXlsImgType::Wmf;
    case 5: return TXlsImgType::Jpeg;
    case 6: return TXlsImgType::Png;
    case 7: return TXlsImgType::Bmp;
    case 0x10: return TXlsImgType::Gif;
    case 0x11: return TXlsImgType::Tiff;
    default: return TXlsImgType::Unknown;
  }
}

int32_t TEscherBSERecord::NameSize(const TBytes& body) {
  return body.size() > size_t(TBSEHeader::cbName) ? body[size_t(TBSEHeader::cbName)] : 0;
}

void TEscherBSERecord::SaveGraphicToStream(TStream* stream, TXlsImgType& imgType) const {
  if (FPicture) {
    // A bitmap is stored as it is: the picture is the source's bytes.
    imgType = GetImageType(Data);
    if (stream) FPicture->CopyTo(*stream);
    return;
  }
  SaveGraphicToStream(Data, stream, imgType);
}

void TEscherBSERecord::SaveGraphicToStream(const TBytes& body, TStream* stream, TXlsImgType& imgType) {
  imgType = GetImageType(body);
  SaveGraphicToStream(body, int64_t(HeaderLen) + NameSize(body), stream, imgType);
}

TBytes TEscherBSERecord::GraphicBytes(TXlsImgType& imgType) const {
  TMemoryStream out;
  SaveGraphicToStream(&out, imgType);
  return out.Data();
}

std::array<uint8_t, 32> TEscherBSERecord::GraphicDigest(int64_t& size) const {
  if (FPicture) {
    TakePictureDigests();
    size = FPicture->Size();
    return FPictureDigest;
  }
  TXlsImgType type = TXlsImgType::Unknown;
  const TBytes bytes = GraphicBytes(type);
  size = int64_t(bytes.size());
  std::array<uint8_t, 32> digest{};
  platform::ShaHasher sha(256);
  sha.Update(bytes);
  sha.Final(digest);
  return digest;
}

void TEscherBSERecord::SaveGraphicToStream(const TBytes& body, int64_t blipPos, TStream* stream,
                                           TXlsImgType imgType) {
  if (!stream) return;
  const int64_t size = int64_t(body.size());
  if (blipPos < 0 || blipPos + 8 > size) BadPicture();
  const int32_t instance = byte_fields::GetWord(body, blipPos) >> 4;
  int64_t pos = blipPos + 8 + (IsBitmapType(imgType) ? 17 : 16);
  if (HasSecondId(imgType, instance)) pos += 16;
  if (pos > size) BadPicture();

  if (imgType == TXlsImgType::Bmp) {
    // The file header the store leaves out: "BM", the file's length and
    // where its pixels start, past the info header and the colour table.
    if (pos + 4 > size) BadPicture();
    const int64_t infoSize = byte_fields::GetCardinal(body, pos);
    if (infoSize < 12 || pos + infoSize > size) BadPicture();
    int64_t table = 0;
    if (infoSize <= 12) {
      const int32_t bits = byte_fields::GetWord(body, pos + 10);
      if (bits < 16) table = (int64_t(1) << bits) * 3;
    } else {
      if (infoSize < 16) BadPicture();
      const int32_t bits = byte_fields::GetWord(body, pos + 14);
      const uint32_t compression = infoSize >= 20 ? byte_fields::GetCardinal(body, pos + 16) : 0;
      const uint32_t used = infoSize >= 36 ? byte_fields::GetCardinal(body, pos + 32) : 0;
      int64_t entries = used != 0 ? int64_t(used) : (bits <= 8 ? int64_t(1) << bits : 0);
      table = entries * 4;
      // Three colour masks follow a 40-byte header of a bit-field bitmap.
      if (compression == 3 && infoSize == 40) table += 12;
    }
    // A table cannot reach past the pixels the entry holds.
    table = std::min(table, size - pos - infoSize);
    TBytes fileHeader(14, 0);
    fileHeader[0] = 'B';
    fileHeader[1] = 'M';
    byte_fields::SetCardinal(fileHeader, 2, uint32_t(size - pos + 14));
    byte_fields::SetCardinal(fileHeader, 10, uint32_t(14 + infoSize + table));
    Write(stream, fileHeader.data(), 14);
  } else if (imgType == TXlsImgType::Wmf || imgType == TXlsImgType::Emf) {
    XlsMetafiles::ToWMF(body, pos, *stream, imgType == TXlsImgType::Emf);
    return;
  } else if (imgType == TXlsImgType::Pict) {
    // A PICT is stored as a metafile is: its bytes, inflated, without the
    // header a WMF file gets.
    XlsMetafiles::ToWMF(body, pos, *stream, true);
    return;
  }
  Write(stream, body.data() + pos, size - pos);
}

void TEscherBSERecord::CopyFromData(const TBytes& header, const TEscherRecordHeader& blipHeader,
                                    const TBytes& blipBody) {
  const int32_t nameSize = NameSize(header);
  if (header.size() != size_t(HeaderLen) ||
      int64_t(HeaderLen) + nameSize + int64_t(blipBody.size()) + TEscherRecordHeader::Len != TotalDataSize)
    XlsMessages::ThrowException(TXlsErr::ErrInternal);
  FPicture.reset();
  Data.assign(size_t(TotalDataSize), 0);
  std::copy(header.begin(), header.end(), Data.begin());
  uint8_t blip[8];
  blipHeader.ToBytes(blip);
  std::copy(blip, blip + 8, Data.begin() + HeaderLen + nameSize);
  std::copy(blipBody.begin(), blipBody.end(), Data.begin() + HeaderLen + nameSize + 8);
  LoadedDataSize = TotalDataSize;
}

void TEscherBSERecord::SetLeftPicture(const TBytes& head, TPictureSource source) {
  if (!source || head.size() != size_t(HeaderLen + BitmapBlipHead) || NameSize(head) != 0 ||
      int64_t(head.size()) + source->Size() != TotalDataSize)
    XlsMessages::ThrowException(TXlsErr::ErrInternal);
  Data = head;
  LoadedDataSize = TotalDataSize;
  FPicture = std::move(source);
  FPictureDigest = {};
  FDigestsTaken = false;
}

void TEscherBSERecord::TakePictureDigests(const uint8_t* held) const {
  if (!FPicture || FDigestsTaken) return;
  // Both digests in one pass over the picture, a block at a time.
  TMd5Stream md5;
  platform::ShaHasher sha(256);
  const int64_t size = FPicture->Size();
  if (held) {
    md5.Write(held, size);
    sha.Update(std::span<const uint8_t>(held, size_t(size)));
  } else {
    const std::unique_ptr<TStream> in = FPicture->Open();
    std::vector<uint8_t> block(size_t(std::clamp<int64_t>(size, 1, int64_t(1) << 20)));
    int64_t read = 0;
    for (int64_t n; (n = in->Read(block.data(), int64_t(block.size()))) > 0; read += n) {
      md5.Write(block.data(), n);
      sha.Update(std::span<const uint8_t>(block.data(), size_t(n)));
    }
    if (read != size) BadPicture();
  }
  const std::array<uint8_t, 16> uid = md5.GetDigest();
  sha.Final(FPictureDigest);
  // The entry's id in the header and the blip's id after the blip record's
  // header: the head stands for the picture's bytes, which no caller reads
  // through Data, so filling it in late changes nothing another caller saw.
  auto& head = const_cast<TBytes&>(Data);
  const int64_t blipId = BlipStart() + TEscherRecordHeader::Len;
  if (blipId + 16 > int64_t(head.size())) XlsMessages::ThrowException(TXlsErr::ErrInternal);
  std::copy(uid.begin(), uid.end(), head.begin() + int32_t(TBSEHeader::rgbUid));
  std::copy(uid.begin(), uid.end(), head.begin() + blipId);
  FDigestsTaken = true;
}

int64_t TEscherBSERecord::BlipStart() const { return int64_t(HeaderLen) + NameSize(Data); }

std::array<uint8_t, 32> TEscherBSERecord::PictureDigest() const {
  if (FPicture) {
    TakePictureDigests();
    return FPictureDigest;
  }
  std::array<uint8_t, 32> digest{};
  platform::ShaHasher sha(256);
  const int64_t from = BlipStart() + BitmapBlipHead;
  if (from < int64_t(Data.size())) sha.Update(std::span<const uint8_t>(Data).subspan(size_t(from)));
  sha.Final(digest);
  return digest;
}

int32_t TEscherBSERecord::CompareLeftPictures(const TEscherBSERecord& other) const {
  // The heads of the blip records byte by byte, as whole entries compare;
  // then the pictures by their digests.
  TakePictureDigests();
  other.TakePictureDigests();
  const int64_t a = BlipStart(), b = other.BlipStart();
  for (int64_t i = 0; i < BitmapBlipHead; ++i) {
    const uint8_t x = a + i < int64_t(Data.size()) ? Data[size_t(a + i)] : 0;
    const uint8_t y = b + i < int64_t(other.Data.size()) ? other.Data[size_t(b + i)] : 0;
    if (x != y) return x < y ? -1 : 1;
  }
  const std::array<uint8_t, 32> da = PictureDigest(), db = other.PictureDigest();
  const int c = std::memcmp(da.data(), db.data(), da.size());
  return c == 0 ? 0 : c < 0 ? -1 : 1;
}

void TEscherBSERecord::EnsureBackupImage() const {
  if (!BackupImage.IsEmpty()) return;
  const TXlsImgType type = ImageType();
  if (type != TXlsImgType::Tiff && type != TXlsImgType::Gif) return;
  TXlsImgType picType = type;
  TBytes png;
  try {
    png = TImageUtils::ImgConvert(GraphicBytes(picType), picType);
  } catch (const Exception&) {
    // Without a decoder the picture is written as it is stored.
    return;
  }
  if (png.empty() || picType != TXlsImgType::Png) return;
  BackupImage.Data = std::move(png);
  BackupImage.ImgType = picType;
  FBackupEntry.reset();
}

TEscherBSERecord* TEscherBSERecord::BackupEntry() const {
  EnsureBackupImage();
  if (BackupImage.IsEmpty()) return nullptr;
  if (!FBackupEntry)
    FBackupEntry = EscherGraphToBSE::Convert(BackupImage.Data, BackupImage.ImgType, DwgGroupCache, DwgCache);
  FBackupEntry->SetReferences(Get_References());
  return FBackupEntry.get();
}

void TEscherBSERecord::SaveToStream(IDataStream& dataStream, TSaveData& saveData, TBreakList& breakList) {
  if (TEscherBSERecord* backup = BackupEntry()) {
    backup->SaveToStream(dataStream, saveData, breakList);
    return;
  }
  if (!FPicture) {
    TEscherDataRecord::SaveToStream(dataStream, saveData, breakList);
    return;
  }
  // A picture left in its package joins the head for as long as the entry
  // is written; the ids of the head are its digest, taken from the bytes
  // read here when they were not taken before.
  TMemoryStream whole;
  StreamWriteAll(whole, Data.data(), int64_t(Data.size()));
  FPicture->CopyTo(whole);
  TakePictureDigests(whole.Data().data() + Data.size());
  TBytes head = Data;
  Data = whole.Data();
  std::copy(head.begin(), head.end(), Data.begin());
  try {
    TEscherDataRecord::SaveToStream(dataStream, saveData, breakList);
  } catch (...) {
    Data = std::move(head);
    throw;
  }
  Data = std::move(head);
}

int64_t TEscherBSERecord::TotalSizeNoSplit() const {
  if (const TEscherBSERecord* backup = BackupEntry()) return backup->TotalSizeNoSplit();
  return TEscherDataRecord::TotalSizeNoSplit();
}

int32_t TEscherBSERecord::CompareRec(const TEscherRecord* other) const {
  if (!other) return -1;
  const auto* entry = dynamic_cast<const TEscherBSERecord*>(other);
  if (!entry) return TEscherDataRecord::CompareRec(other);
  if (TotalDataSize != entry->TotalDataSize) return TotalDataSize < entry->TotalDataSize ? -1 : 1;
  // Entries of one size are told apart by their ids: a picture left in its
  // package takes its digests now.
  TakePictureDigests();
  entry->TakePictureDigests();
  for (int32_t i = 0; i < 16; ++i) {
    const size_t at = size_t(int32_t(TBSEHeader::rgbUid) + i);
    const uint8_t a = at < Data.size() ? Data[at] : 0;
    const uint8_t b = at < entry->Data.size() ? entry->Data[at] : 0;
    if (a != b) return a < b ? -1 : 1;
  }
  if (FPicture || entry->FPicture) return CompareLeftPictures(*entry);
  return CompareFullData(Data, entry->Data);
}

int32_t TEscherBSERecord::CompareFullData(const TBytes& a, const TBytes& b) {
  if (a.size() <= size_t(HeaderLen) || b.size() <= size_t(HeaderLen)) return 0;
  if (std::equal(a.begin() + HeaderLen, a.end(), b.begin() + HeaderLen, b.end())) return 0;
  const size_t from = size_t(HeaderLen + NameSize(a));
  const size_t fromB = size_t(HeaderLen + NameSize(b));
  for (size_t i = from, j = fromB; i < a.size() && j < b.size(); ++i, ++j)
    if (a[i] != b[j]) return a[i] < b[j] ? -1 : 1;
  return 0;
}

// --- Pictures into entries ---

TBytes EscherGraphToBSE::GetBSEHeader(const TBytes& data, int32_t headerLen, int32_t idPos) {
  TBytes header(size_t(headerLen), 0);
  TMd5Stream md5;
  if (!data.empty()) md5.Write(data.data(), int64_t(data.size()));
  const std::array<uint8_t, 16> digest = md5.GetDigest();
  if (idPos < 0 || size_t(idPos) + 16 > header.size()) XlsMessages::ThrowException(TXlsErr::ErrInternal);
  std::copy(digest.begin(), digest.end(), header.begin() + idPos);
  return header;
}

void EscherGraphToBSE::LoadDataBitmap(const TBytes& data, TBytes& out) {
  out.push_back(0xFF);
  Append(out, data);
}

void EscherGraphToBSE::LoadDataBmp(const TBytes& data, TBytes& out) {
  out.push_back(0xFF);
  const bool hasFileHeader = data.size() >= 2 && data[0] == 'B' && data[1] == 'M';
  Append(out, data, hasFileHeader ? 14 : 0);
}

namespace {

constexpr int64_t EmuPerInch = 914400;

int64_t WmfExtentInEmu(int64_t extent, int64_t inch) { return (extent * EmuPerInch + inch / 2) / inch; }

// The units per inch of a WMF's placeable header from the bounds and the
// size in EMU of its blip: those the size was made from, or 96 where the
// size is none of a placeable header's (the fixed value of a metafile
// stored without one, or a size that no units per inch give back from the
// bounds to within one unit).
int32_t WmfUnitsPerInch(const TBytes& body, int64_t q) {
  for (int64_t at : {4, 8}) {
    const int64_t extent = std::abs(int64_t(int32_t(byte_fields::GetCardinal(body, q + at + 8))) -
                                    int64_t(int32_t(byte_fields::GetCardinal(body, q + at))));
    const int64_t emu = int32_t(byte_fields::GetCardinal(body, q + 16 + at));
    if (extent <= 0 || extent > 0xFFFF || emu <= 0 || emu == 0x00FFF018) continue;
    const int64_t inch = (extent * EmuPerInch + emu / 2) / emu;
    if (inch >= 1 && inch <= 0xFFFF && std::abs(WmfExtentInEmu(extent, inch) - emu) * inch < EmuPerInch)
      return int32_t(inch);
  }
  return 96;
}

}  // namespace

void EscherGraphToBSE::LoadDataWMF(const TBytes& data, TXlsImgType imgType, TBytes& out) {
  const bool isWmf = imgType == TXlsImgType::Wmf;
  if (data.size() < (isWmf ? 14u : 40u)) TZozMessages::ThrowException(TZozErr::ErrInvalidImage);
  Append32(out, uint32_t(data.size()));
  if (isWmf) {
    // The bounds of a placeable metafile; one without the placeable header
    // gives none, and its bounds stay zero.
    const bool placeable = byte_fields::GetCardinal(data, 0) == WmfKey;
    for (int64_t at : {6, 8, 10, 12})
      Append32(out, placeable ? uint32_t(int32_t(int16_t(byte_fields::GetWord(data, at)))) : 0u);
    // The size in EMU, from the units per inch of the placeable header, so
    // that the header comes back with them (a size past what the field
    // holds is left unknown).
    const int32_t inch = placeable && data.size() >= 22 ? byte_fields::GetWord(data, 14) : 0;
    for (int64_t from : {6, 8}) {
      const int64_t extent = std::abs(int64_t(int16_t(byte_fields::GetWord(data, from + 4))) -
                                      int16_t(byte_fields::GetWord(data, from)));
      const int64_t emu = inch > 0 && extent > 0 ? WmfExtentInEmu(extent, inch) : 0;
      if (emu > 0 && emu <= INT32_MAX && emu != 0x00FFF018)
        Append32(out, uint32_t(emu));
      else
        out.insert(out.end(), {0x18, 0xF0, 0xFF, 0x00});
    }
  } else {
    out.insert(out.end(), data.begin() + 8, data.begin() + 24);
    Append32(out, uint32_t(int64_t(GetInt32(data, 32) - int64_t(GetInt32(data, 24))) * 360));
    Append32(out, uint32_t(int64_t(GetInt32(data, 36) - int64_t(GetInt32(data, 28))) * 360));
  }
  const size_t sizeAt = out.size();
  Append32(out, 0);
  out.push_back(0);     // compressed
  out.push_back(0xFE);  // no filter
  XlsMetafiles::ToXls(data, out, !isWmf);
  const uint64_t compressed = out.size() - sizeAt - 6;
  if (compressed > 0xFFFFFFFFu) XlsMessages::ThrowException(TXlsErr::ErrInternal);
  byte_fields::SetCardinal(out, int64_t(sizeAt), uint32_t(compressed));
}

namespace {

// A new entry for a blip body of blipSize bytes: the header (its digest
// already in place) gets the picture's kind and sizes, blipHeader the blip
// record's header.
std::unique_ptr<TEscherBSERecord> NewStoreEntry(TBytes& header, int64_t blipSize, TXlsImgType imgType,
                                                TCoreEscherDwgGroupCache* dwgGroupCache,
                                                TCoreEscherDwgCache* dwgCache, TEscherRecordHeader& blipHeader) {
  if (blipSize > int64_t(0x7FFFFFFFu - 100)) XlsMessages::ThrowException(TXlsErr::ErrInternal);
  const int32_t code = XlsEscherConsts::XlsImgConv(imgType);
  header[size_t(TBSEHeader::btWin32)] = uint8_t(code);
  header[size_t(TBSEHeader::btMacOS)] = 4;
  byte_fields::SetWord(header, int64_t(TBSEHeader::tag), 0x00FF);
  byte_fields::SetCardinal(header, int64_t(TBSEHeader::size), uint32_t(blipSize + 8));
  const TEscherRecordHeader bseHeader((code << 4) | 2, Msofbt::BSE, blipSize + 8 + HeaderLen);
  blipHeader = TEscherRecordHeader(XlsEscherConsts::XlsBlipSignConv(imgType) << 4,
                                   XlsEscherConsts::XlsBlipHeaderConv(imgType), blipSize);
  return std::make_unique<TEscherBSERecord>(bseHeader, dwgGroupCache, dwgCache, PictureStoreOf(dwgGroupCache));
}

}  // namespace

std::unique_ptr<TEscherBSERecord> EscherGraphToBSE::Convert(const TBytes& data, TXlsImgType imgType,
                                                            TCoreEscherDwgGroupCache* dwgGroupCache,
                                                            TCoreEscherDwgCache* dwgCache) {
  // A PICT, an SVG or an unknown picture has no stored form here.
  if (imgType == TXlsImgType::Pict || imgType == TXlsImgType::Svg || imgType == TXlsImgType::Unknown)
    TZozMessages::ThrowException(TZozErr::ErrInvalidImage);
  TBytes header = GetBSEHeader(data, HeaderLen, int32_t(TBSEHeader::rgbUid));
  TBytes blip(header.begin() + int32_t(TBSEHeader::rgbUid), header.begin() + int32_t(TBSEHeader::rgbUid) + 16);
  switch (imgType) {
    case TXlsImgType::Jpeg:
    case TXlsImgType::Png:
    case TXlsImgType::Tiff:
    case TXlsImgType::Gif: LoadDataBitmap(data, blip); break;
    case TXlsImgType::Bmp: LoadDataBmp(data, blip); break;
    default: LoadDataWMF(data, imgType, blip); break;
  }
  TEscherRecordHeader blipHeader;
  auto entry = NewStoreEntry(header, int64_t(blip.size()), imgType, dwgGroupCache, dwgCache, blipHeader);
  entry->CopyFromData(header, blipHeader, blip);
  return entry;
}

bool EscherGraphToBSE::CanLeaveInPackage(TXlsImgType imgType) {
  return imgType == TXlsImgType::Jpeg || imgType == TXlsImgType::Png || imgType == TXlsImgType::Tiff ||
         imgType == TXlsImgType::Gif;
}

std::unique_ptr<TEscherBSERecord> EscherGraphToBSE::Convert(const TPictureSource& source, TXlsImgType imgType,
                                                            TCoreEscherDwgGroupCache* dwgGroupCache,
                                                            TCoreEscherDwgCache* dwgCache) {
  if (!source || !CanLeaveInPackage(imgType)) XlsMessages::ThrowException(TXlsErr::ErrInternal);
  // Read through once, so that a picture that is not whole (its length or
  // CRC-32 wrong, its data cut short) is refused now, not at a save.
  const std::unique_ptr<TStream> in = source->Open();
  std::vector<uint8_t> block(size_t(std::clamp<int64_t>(source->Size(), 1, int64_t(1) << 20)));
  int64_t size = 0;
  for (int64_t n; (n = in->Read(block.data(), int64_t(block.size()))) > 0;) size += n;
  if (size != source->Size()) BadPicture();

  // The two ids wait for the digests.
  TBytes header(size_t(HeaderLen), 0);
  TEscherRecordHeader blipHeader;
  auto entry = NewStoreEntry(header, int64_t(BitmapBlipHead) - TEscherRecordHeader::Len + size, imgType,
                             dwgGroupCache, dwgCache, blipHeader);
  TBytes head = header;
  head.resize(size_t(HeaderLen + TEscherRecordHeader::Len + 16));
  blipHeader.ToBytes(head.data() + HeaderLen);
  head.push_back(0xFF);
  entry->SetLeftPicture(head, source);
  return entry;
}

// --- Metafiles ---

WmfHeader::WmfHeader() : FData(22, 0) { SetKey(WmfKey); }

void WmfHeader::SetKey(uint32_t value) { byte_fields::SetCardinal(FData, 0, value); }

void WmfHeader::SetInt16(int32_t pos, int16_t value) { byte_fields::SetWord(FData, pos, uint16_t(value)); }

uint16_t XlsMetafiles::ComputeAldusCheckSum(const TBytes& header) {
  uint16_t sum = 0;
  for (size_t i = 0; i + 2 < header.size(); i += 2)
    sum ^= uint16_t(header[i] | (header[i + 1] << 8));
  return sum;
}

void XlsMetafiles::ToXls(const TBytes& data, TBytes& out, bool isEMF) {
  const bool placeable = !isEMF && data.size() > 4 && byte_fields::GetCardinal(data, 0) == WmfKey;
  const size_t from = placeable ? std::min<size_t>(22, data.size()) : 0;
  TMemoryStream deflated;
  TCompressor().Deflate(data, int32_t(from), deflated);
  Append(out, deflated.Data());
}

void XlsMetafiles::ToWMF(const TBytes& body, int64_t q, TStream& out, bool isEMF) {
  if (q < 0 || q + 34 > int64_t(body.size())) BadPicture();
  // A metafile stored without bounds came without the placeable header,
  // and goes out as it came.
  const bool bounded = byte_fields::GetCardinal(body, q + 4) != 0 || byte_fields::GetCardinal(body, q + 8) != 0 ||
                       byte_fields::GetCardinal(body, q + 12) != 0 || byte_fields::GetCardinal(body, q + 16) != 0;
  // Compressed data that does not inflate (a damaged file) is written as
  // the entry stores it: the picture is then no metafile a reader draws,
  // but nothing of it is lost and the save goes on.
  const int64_t stored = int64_t(body.size()) - q - 34;
  TMemoryStream inflated;
  if (body[size_t(q + 32)] == 0) {
    try {
      TCompressor().Inflate(body, int32_t(q + 34), inflated);
    } catch (const EZDecompressionError& e) {
      if (TDedoDivTrace::Get_HasListeners())
        TDedoDivTrace::Write(std::make_unique<TDedoDivErrorInfo>(
            TDedoDivError::RecoveryInvalidFormat,
            UString(isEMF ? u"An EMF" : u"A WMF") + u" picture of the picture store holds compressed data that " +
                u"cannot be inflated (" + e.Message() + u"): its " + IntToString(int32_t(stored)) +
                u" stored bytes are written as they are."));
      Write(&out, body.data() + q + 34, stored);
      return;
    }
  }
  if (!isEMF && bounded) {
    WmfHeader header;
    header.SetLeft(int16_t(byte_fields::GetCardinal(body, q + 4)));
    header.SetTop(int16_t(byte_fields::GetCardinal(body, q + 8)));
    header.SetRight(int16_t(byte_fields::GetCardinal(body, q + 12)));
    header.SetBottom(int16_t(byte_fields::GetCardinal(body, q + 16)));
    header.SetInch(uint16_t(WmfUnitsPerInch(body, q)));
    header.SetCheckSum(ComputeAldusCheckSum(header.Data()));
    StreamWriteAll(out, header.Data().data(), int64_t(header.Data().size()));
  }
  if (body[size_t(q + 32)] == 0) {
    StreamWriteAll(out, inflated.Data().data(), int64_t(inflated.Data().size()));
  } else {
    Write(&out, body.data() + q + 34, stored);
  }
}

}  // namespace dedodiv
