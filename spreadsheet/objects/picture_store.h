#pragma once
// The workbook's picture store: a container of BSE records, one per
// distinct picture, shared by every sheet's drawings. A BSE body is a
// 36-byte header (picture type, the MD5 digest of the picture as given,
// sizes, reference count), an optional name and the picture as an embedded
// blip record. Shape property records point at the entries in memory and
// by 1-based position in the file.
//
// Lifetime: an entry counts the property entries that point at it
// (Holders) apart from the reference count the file keeps (cRef). Only an
// entry that nothing points at leaves the store, so a file whose counts are
// wrong never leaves a property record pointing at a freed entry. After a
// workbook loads, cRef is recounted from the drawings that point at it.
//
// Pictures go in through EscherGraphToBSE (metafiles are deflated, the BMP
// file header dropped) and come out through SaveGraphicToStream (the BMP
// file header and the placeable header of a WMF rebuilt, metafiles
// inflated). GIF and TIFF pictures are written as PNG entries: the backup
// image, made once and kept, while the entry in memory keeps the original.
//
// A bitmap picture (JPEG, PNG, GIF, TIFF) of a workbook opened from a file
// may stay in the package it was read from: the entry then holds its header
// and the head of its blip record, and names the picture's bytes by their
// source, read when a save writes them or a caller asks for them. The open
// reads such a picture through once, to check it is whole (its length and
// CRC-32), and takes no digest of it: its MD5 digest (the header's id) and a
// SHA-256 digest are taken together, once, the first time a comparison with
// an entry of the same size or a save needs them. Such entries are told
// apart by size, MD5 digest and SHA-256 digest, so that no two copies are
// held to compare them.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "spreadsheet/drawing/blip.h"
#include "spreadsheet/objects/escher_records.h"
#include "spreadsheet/values/cell_range.h"
#include "spreadsheet/values/xls_img_type.h"

namespace dedodiv {

class TStream;

// Offsets of the BSE header fields.
enum class TBSEHeader : int32_t {
  btWin32 = 0, btMacOS = 1, rgbUid = 2, tag = 18, size = 20, cRef = 24, foDelay = 28, usage = 32, cbName = 33,
  unused2 = 34, unused3 = 35, length = 36
};

// The picture as it is written when it differs from the stored one.
struct TBackupImage {
  TBytes Data;
  TXlsImgType ImgType = TXlsImgType::Unknown;
  static TBackupImage Create() { return TBackupImage(); }
  TBackupImage Clone() const { return *this; }
  bool IsEmpty() const { return Data.empty(); }
};

// What only DrawingML says of a picture: transforms, photo layer, SVG
// picture, the compression state it was saved for and kept-aside XML.
struct TBlipExtra {
  TBlipExtra() = default;
  TBlipExtra(const TBlipExtra& other) { *this = other; }
  TBlipExtra& operator=(const TBlipExtra& other);
  TBlipExtra(TBlipExtra&&) = default;
  TBlipExtra& operator=(TBlipExtra&&) = default;
  static TBlipExtra Create() { return TBlipExtra(); }
  TBlipExtra Clone() const { return *this; }
  void Clean() {
    Transforms.reset();
    PhotoLayer.reset();
  }

  std::unique_ptr<TBlipTransformList> Transforms;
  std::unique_ptr<TBlipPhotoLayer> PhotoLayer;
  TSVGBlip SVGBlip;
  std::vector<UString> FutureStorage;
  // What the picture was compressed for ("cstate": email, screen, print).
  TBlipCompression Compression = TBlipCompression::None;
  // The address of a linked picture; LinkOnly when the file held no bytes
  // for it (the stored picture then only stands in for the linked one).
  UString Link;
  bool LinkOnly = false;
};

class TEscherBSERecord;

// The store (BstoreContainer). It registers itself as its group's store.
class TEscherBStoreRecord : public TEscherContainerRecord {
 public:
  TEscherBStoreRecord(const TEscherRecordHeader& header, TCoreEscherDwgGroupCache* dwgGroupCache,
                      TCoreEscherDwgCache* dwgCache, TEscherContainerRecord* parent);
  ~TEscherBStoreRecord() override;
  std::unique_ptr<TEscherRecord> MemberwiseClone() const override {
    return std::unique_ptr<TEscherRecord>(new TEscherBStoreRecord(*this));
  }
  std::unique_ptr<TEscherRecord> DoCopyTo(int32_t rowOffset, int32_t colOffset, TCoreEscherDwgCache* newDwgCache,
                                          TCoreEscherDwgGroupCache* newDwgGroupCache,
                                          TSheetInfo& sheetInfo) override;
  // The loaded entries know their places.
  void AfterCreate() override { FixBSEPositions(); }

  int32_t Get_Count() const { return FContainedRecords.Count(); }
  // The entry at a 0-based position; a child that is no BSE raises
  // ErrLoadingEscher.
  TEscherBSERecord* Entry(int32_t index) const;
  // Numbers the entries 1, 2, 3... in list order.
  void FixBSEPositions();
  // Takes the entry in: an equal entry already here is used and the new one
  // freed. The 0-based position of the entry kept.
  int32_t AddEntry(std::unique_ptr<TEscherBSERecord> entry);
  // The 0-based position of the entry whose picture was left in source, or
  // -1: the same part of a package named twice is read for the store once.
  int32_t FindLeftPicture(const TPictureSource& source) const;

 protected:
  TEscherBStoreRecord(const TEscherBStoreRecord& other);

 private:
  void Register();
};

class TEscherBSERecord : public TEscherDataRecord {
 public:
  using TEscherDataRecord::TEscherDataRecord;
  std::unique_ptr<TEscherRecord> MemberwiseClone() const override {
    return std::unique_ptr<TEscherRecord>(new TEscherBSERecord(*this));
  }
  // A copy for another workbook: body and backup, no references.
  std::unique_ptr<TEscherRecord> DoCopyTo(int32_t rowOffset, int32_t colOffset, TCoreEscherDwgCache* newDwgCache,
                                          TCoreEscherDwgGroupCache* newDwgGroupCache,
                                          TSheetInfo& sheetInfo) override;

  // One more property entry points here.
  void AddRef();
  // A property entry of a loaded file points here: the file's count
  // already holds it.
  void AddHolder();
  // One property entry points here no more; the entry leaves the store and
  // is freed once nothing points at it and its count is 0. The entry may be
  // gone when this returns.
  void Release();
  uint32_t Get_References() const;
  void SetReferences(uint32_t value);
  int32_t Holders() const { return FHolders; }

  TXlsImgType ImageType() const { return GetImageType(Data); }
  static TXlsImgType GetImageType(const TBytes& body);
  static int32_t NameSize(const TBytes& body);
  // The picture in its own format. A null stream writes nothing.
  void SaveGraphicToStream(TStream* stream, TXlsImgType& imgType) const;
  static void SaveGraphicToStream(const TBytes& body, TStream* stream, TXlsImgType& imgType);
  static void SaveGraphicToStream(const TBytes& body, int64_t blipPos, TStream* stream, TXlsImgType imgType);
  // The picture's bytes in its own format.
  TBytes GraphicBytes(TXlsImgType& imgType) const;
  // The SHA-256 digest and length of those bytes. A picture left in the
  // package answers from its digest, taken the first time it is asked for.
  std::array<uint8_t, 32> GraphicDigest(int64_t& size) const;
  // Fills a new entry from its parts; sizes that do not add up raise
  // ErrInternal.
  void CopyFromData(const TBytes& header, const TEscherRecordHeader& blipHeader, const TBytes& blipBody);
  // GIF and TIFF pictures get their PNG form, once.
  void EnsureBackupImage() const;

  void SaveToStream(IDataStream& dataStream, TSaveData& saveData, TBreakList& breakList) override;
  int64_t TotalSizeNoSplit() const override;
  // Size, then digest, then the picture bytes (the name tells no two
  // entries apart); none sorts last.
  int32_t CompareRec(const TEscherRecord* other) const override;
  static int32_t CompareFullData(const TBytes& a, const TBytes& b);

  // Whether the picture's bytes stay in the package it was read from.
  bool PictureLeftInPackage() const { return FPicture != nullptr; }
  const TPictureSource& LeftPicture() const { return FPicture; }
  // Makes the entry one whose picture stays in source: head is the BSE
  // header, the blip record's header and the blip's head (id and tag), its
  // two ids still zero; the picture's digests are taken when first needed.
  void SetLeftPicture(const TBytes& head, TPictureSource source);
  // Whether the digests of a picture left in its package were taken (always
  // true for any other entry).
  bool PictureDigestsTaken() const { return !FPicture || FDigestsTaken; }

  mutable TBackupImage BackupImage;
  int32_t BStorePos = 0;
  // The cells the picture is to show: while it holds a valid address, the
  // picture is a PNG drawn from them when an xlsx file is written (when the
  // workbook can draw them), else the stored picture.
  TCellAddressRange TmpImageLink;
  bool HasImageLink() const { return TmpImageLink.HasValue() && TmpImageLink.Get_TopLeft().HasValue(); }

 protected:
  TEscherBSERecord(const TEscherBSERecord& other)
      : TEscherDataRecord(other), BackupImage(other.BackupImage), BStorePos(other.BStorePos),
        TmpImageLink(other.TmpImageLink), FPicture(other.FPicture), FPictureDigest(other.FPictureDigest),
        FDigestsTaken(other.FDigestsTaken) {}

 private:
  // The entry written in place of this one, when it has a backup; made
  // once.
  TEscherBSERecord* BackupEntry() const;
  // The blip record (from its header on) when the picture stays in the
  // package: the head held in Data, then the picture's digest.
  int64_t BlipStart() const;
  std::array<uint8_t, 32> PictureDigest() const;
  int32_t CompareLeftPictures(const TEscherBSERecord& other) const;
  // Takes the digests of a picture left in its package, once, and puts its
  // MD5 digest in the head's two ids: from held when the caller holds the
  // picture's bytes there, else read through from the source (checked as
  // every read is).
  void TakePictureDigests(const uint8_t* held = nullptr) const;
  int32_t FHolders = 0;
  mutable std::unique_ptr<TEscherBSERecord> FBackupEntry;
  TPictureSource FPicture;
  mutable std::array<uint8_t, 32> FPictureDigest{};
  mutable bool FDigestsTaken = false;
};

// Pictures into store entries.
struct EscherGraphToBSE {
  // A new, complete entry whose parent is the group's store; not yet in
  // the store's list. Pict and Svg pictures, which have no stored form
  // here, raise core error 47.
  static std::unique_ptr<TEscherBSERecord> Convert(const TBytes& data, TXlsImgType imgType,
                                                   TCoreEscherDwgGroupCache* dwgGroupCache,
                                                   TCoreEscherDwgCache* dwgCache);
  // The same for a picture left in its package, read through once to check
  // it is whole (its digests wait until they are needed); only the bitmap
  // kinds a store entry keeps as they are (JPEG, PNG, GIF, TIFF) may stay
  // there, others raise ErrInternal.
  static bool CanLeaveInPackage(TXlsImgType imgType);
  static std::unique_ptr<TEscherBSERecord> Convert(const TPictureSource& source, TXlsImgType imgType,
                                                   TCoreEscherDwgGroupCache* dwgGroupCache,
                                                   TCoreEscherDwgCache* dwgCache);
  // A zeroed header of the length with the MD5 digest of the bytes at idPos.
  static TBytes GetBSEHeader(const TBytes& data, int32_t headerLen, int32_t idPos);
  static void LoadDataBitmap(const TBytes& data, TBytes& out);
  static void LoadDataBmp(const TBytes& data, TBytes& out);
  static void LoadDataWMF(const TBytes& data, TXlsImgType imgType, TBytes& out);
};

// The 22-byte placeable header of a WMF.
class WmfHeader {
 public:
  WmfHeader();
  const TBytes& Data() const { return FData; }
  void SetKey(uint32_t value);
  void SetLeft(int16_t value) { SetInt16(6, value); }
  void SetTop(int16_t value) { SetInt16(8, value); }
  void SetRight(int16_t value) { SetInt16(10, value); }
  void SetBottom(int16_t value) { SetInt16(12, value); }
  void SetInch(uint16_t value) { SetInt16(14, int16_t(value)); }
  void SetCheckSum(uint16_t value) { SetInt16(20, int16_t(value)); }

 private:
  void SetInt16(int32_t pos, int16_t value);
  TBytes FData;
};

struct XlsMetafiles {
  // The metafile as a zlib stream; a WMF loses its placeable header.
  static void ToXls(const TBytes& data, TBytes& out, bool isEMF);
  // The metafile back from the blip body at the metafile header q; a WMF
  // gets a fresh placeable header.
  static void ToWMF(const TBytes& body, int64_t q, TStream& out, bool isEMF);
  // XOR of the 16-bit words before the last one.
  static uint16_t ComputeAldusCheckSum(const TBytes& header);
};

}  // namespace dedodiv
