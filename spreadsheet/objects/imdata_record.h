#pragma once
// The picture of an object in a BIFF5 or older file: an IMDATA record right
// after the object's OBJ record. Its body holds the picture format (16
// bits), the environment (16 bits) and the length of the picture data (32
// bits), then the picture from offset 8, continued in CONTINUE records.
// Format 2 in environment 1 is a Windows metafile (behind 8 more bytes of
// its own header); format 9 a device-independent bitmap without its file
// header, which is handed out as PNG.

#include <cstdint>
#include <memory>

#include "spreadsheet/recordbase/base_record.h"
#include "spreadsheet/apivalues/image_properties.h"
#include "spreadsheet/values/xls_img_type.h"

namespace dedodiv {

class TEncoding;

class TImDataRecord : public TxBaseRecord {
 public:
  static constexpr int32_t RecordId = 0x007F;

  // Takes the chain of continuation records, and the OBJ record read just
  // before (none when the picture followed no object).
  TImDataRecord(TBytes data, std::unique_ptr<TxBaseRecord> lastObj, std::unique_ptr<TContinueRecord>& continueRec);
  ~TImDataRecord() override;

  // The object record the picture belongs to, as read.
  std::unique_ptr<TxBaseRecord> LastObj;

  int32_t Format() const { return DataSize() >= 2 ? GetWord(0) : 0; }
  int32_t Environment() const { return DataSize() >= 4 ? GetWord(2) : 0; }
  // Wmf for a metafile, Png for a bitmap, else Unknown.
  TXlsImgType ImgType() const;
  // The picture's bytes: with asBitmap a 14-byte bitmap file header (its
  // size and pixel offset counted from the bytes present) and the body from
  // offset 8, else the body from offset 16; then every continuation.
  TBytes GetDataStream(bool asBitmap) const;
  // A bitmap converted to PNG (empty when it cannot be decoded), a
  // metafile's bytes, else empty.
  TBytes ImgData() const;
  // The picture's properties: the anchor and name (read in the encoding,
  // for the file version) of the object it follows, a camera object when
  // asked (the object has a picture formula). None without an object.
  IImageProperties GetImgProps(const TEncoding* encoding, bool isCamera, int32_t version) const;

  std::unique_ptr<TBaseRecord> DoCopyTo(TSheetInfo* sheetInfo) const override;
  std::unique_ptr<TImDataRecord> MemberwiseClone() const;
};

}  // namespace dedodiv
