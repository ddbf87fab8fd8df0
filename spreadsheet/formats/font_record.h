#pragma once
// FONT records (id 0x0031) and the workbook's font list. Cell formats, rich
// text runs and chart texts refer to fonts by an external index in which 4
// is skipped: indexes 0..3 are positions 0..3, an index n above 4 is
// position n - 1.

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "spreadsheet/core/object_base.h"
#include "spreadsheet/recordbase/base_record.h"
#include "spreadsheet/recordbase/record_list.h"
#include "spreadsheet/values/excel_color.h"
#include "spreadsheet/values/zoz_format.h"

namespace dedodiv {

class TEncoding;
class TFontRecordList;

// Typed access to the fixed 14-byte part of FONT record data.
class TFontDat : public TDedoDivObject {
 public:
  static constexpr int32_t StaticLength = 14;
  explicit TFontDat(TBytes& data) : FData(data) {}

  uint16_t Height() const { return byte_fields::GetWord(FData, 0); }
  uint16_t GrBit() const { return byte_fields::GetWord(FData, 2); }
  uint16_t ColorIndex() const { return byte_fields::GetWord(FData, 4); }
  uint16_t BoldStyle() const { return byte_fields::GetWord(FData, 6); }
  uint16_t SuperSub() const { return byte_fields::GetWord(FData, 8); }
  uint8_t Underline() const { return byte_fields::GetByte(FData, 10); }
  uint8_t Family() const { return byte_fields::GetByte(FData, 11); }
  uint8_t CharSet() const { return byte_fields::GetByte(FData, 12); }
  uint8_t Reserved() const { return byte_fields::GetByte(FData, 13); }
  bool Reserved1() const { return (GrBit() & 1) != 0; }

  TZozFontStyleSet GetStyle() const;
  TZozUnderline GetUnderline() const;
  // The name at offset 14: with an encoding (files of BIFF5 and earlier)
  // an 8-bit count and 8-bit characters in that code page, else a BIFF8
  // string with an 8-bit count.
  UString GetName(const TEncoding* encoding = nullptr) const;

  const char* ClassName() const noexcept override { return "TFontDat"; }

 private:
  TBytes& FData;
};

class TFontRecord : public TBaseRecord {
 public:
  // Loader form: reads the record data; the encoding is the workbook's code
  // page for files of BIFF5 and earlier, none for BIFF8.
  TFontRecord(int32_t recordId, TBytes data, const TEncoding* encoding = nullptr);
  explicit TFontRecord(const TZozFont& font, bool reuse = true);

  int32_t Id = Xlr::FONT;
  UString FName;
  int32_t FSize20 = 0;
  TExcelColor FColor;
  TZozFontStyleSet FStyle;
  TZozUnderline FUnderline = TZozUnderline::None;
  uint8_t FFamily = 0;
  uint8_t FCharSet = 0;
  TFontScheme FScheme = TFontScheme::None;
  bool Reserved1 = false;
  uint8_t Reserved = 0;
  bool Reuse = true;
  int32_t CopiedTo = -1;
  // The palette index the record was read with when an XFEXT gave the font
  // a finer colour: written back while that colour and the palette stand.
  TColorIndexCache ColorCache;

  const UString& Name() const { return FName; }
  TFontScheme Scheme() const { return FScheme; }
  const TExcelColor& Color() const { return FColor; }
  TZozFont ZozFont() const;

  // Identity changes go through the list, which keeps its reuse cache right.
  void SetColor(TFontRecordList& list, const TExcelColor& color);
  void SetScheme(TFontRecordList& list, TFontScheme scheme);

  bool SameFont(const TFontRecord& other) const;
  bool Equals(const TBaseRecord* other) const;
  int32_t GetHashCode() const;

  TBytes SaveToBiff8(const TStyleWorkbook* workbook);

  std::unique_ptr<TBaseRecord> DoCopyTo(TSheetInfo* sheetInfo) const override;
  int32_t Get_GetId() const override { return Id; }
  void SaveToStream(IDataStream& dataStream, TSaveData& saveData, int32_t row) override;
  void SaveToPxl(TPxlStream& pxlStream, int32_t pass, TPxlSaveData& saveData) override;
  int32_t TotalSize() const override { return TotalSizeNoHeaders() + TRecordHeader::Len; }
  int32_t TotalSizeNoHeaders() const override;

 private:
  void Init(int32_t id);
};

class TFontRecordList : public TBaseRecordList<TFontRecord> {
 public:
  TFontRecordList() = default;

  // Index of an equal reusable font, or of a new reusable record.
  int32_t AddFont(const TZozFont& font);
  int32_t AddNotReusableFont(std::unique_ptr<TFontRecord> record);
  TZozFont GetFont(int32_t index) const;
  // Raises the internal error for an empty list.
  TFontRecord* GetFontRecord(int32_t index) const;
  void SetFont(int32_t index, const TZozFont& font);
  void MergeFromPxlFont(TFontRecordList& other);
  void InvalidateCache() { FCachedFonts.reset(); }

  static int32_t PositionOf(int32_t externalIndex, int32_t count);
  static int32_t ExternalIndex(int32_t position) { return position < 4 ? position : position + 1; }

 protected:
  void OnAdd(TFontRecord* record, int32_t index) override;
  void OnDelete(TFontRecord* record, int32_t index) override;

 private:
  struct FontHash {
    size_t operator()(const TZozFont& f) const;
  };
  using TCache = std::unordered_map<TZozFont, int32_t, FontHash>;
  void CacheFonts();
  std::unique_ptr<TCache> FCachedFonts;
};

}  // namespace dedodiv
