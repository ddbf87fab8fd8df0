#pragma once
// A sheet's background picture. In an xls file it is a BITMAP record (a
// core-header bitmap behind an 8-byte header: format 9, environment 1, the
// byte count), cut into CONTINUE records when large; in an xlsx package an
// ordinary picture part. The record holds the picture either as the BITMAP
// payload read from a file (written back as read) or as a picture file
// given from outside, and converts between the two when asked.
//
// A picture that cannot take the BITMAP form is not written, and the trace
// says so; a 32-bit bitmap, which that form cannot hold, is flattened to 24
// bits first.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "spreadsheet/recordbase/base_record.h"
#include "spreadsheet/values/xls_img_type.h"

namespace dedodiv {

class TBgPicRecord : public TBaseRecord {
 public:
  static constexpr int32_t RecordId = 0x00E9;
  // Payload bytes of the BITMAP record itself and of each CONTINUE record.
  static constexpr int32_t FirstPart = 8220;
  static constexpr int32_t NextParts = 8212;

  // Loader form: the record's data and its CONTINUE chain. Parts holding
  // more or fewer bytes than the header announces raise ErrExcelInvalid
  // (the sheet then carries the records as read); the record never
  // allocates beyond the bytes present.
  TBgPicRecord(int32_t id, const TBytes& data, const TContinueRecord* continueRec);
  // A picture file.
  TBgPicRecord(TXlsImgType imageType, TBytes data);

  std::unique_ptr<TBaseRecord> DoCopyTo(TSheetInfo* sheetInfo) const override;
  int32_t Get_GetId() const override { return RecordId; }
  void SaveToStream(IDataStream& dataStream, TSaveData& saveData, int32_t row) override;
  int32_t TotalSize() const override;
  int32_t TotalSizeNoHeaders() const override;

  // The BITMAP payload; empty when the picture has none. A payload read
  // short of its announced size raises ErrExcelInvalid.
  TBytes ToBitmap() const;
  // The picture for a package, with its type; empty when it cannot be made.
  TBytes GetXlsxData(TXlsImgType& imageType) const;
  static void WriteBkHeader(TBytes& out, uint32_t size);
  // A 24-bit core-header bitmap from a 32-bit one (a BMP file or a DIB),
  // its alpha laid over white; none when the bitmap is no 32-bit one this
  // can read.
  static std::optional<TBytes> FlattenToCoreDib(const TBytes& bitmap);

  TBytes Data;
  bool HasHeaders = false;
  int32_t LoadedSize = 0;
  TXlsImgType ImageType = TXlsImgType::Unknown;
  // The content type a package gave the picture, for a kind the library
  // does not know.
  std::u16string ContentType;

 private:
  const TBytes& BmpData() const;
  mutable std::optional<TBytes> FBmpData;
  // The payload size the BITMAP header announced.
  int64_t FExpectedSize = 0;
};

}  // namespace dedodiv
