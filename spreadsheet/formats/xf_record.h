#pragma once
// XF records (0x00E0): one complete cell or style format as a workbook
// stores it, with its font, number format, border set and fill held by
// index into the workbook's lists. Read from BIFF8 and BIFF5/7, written as
// BIFF8 and Pocket Excel, and converted to and from the public TZozFormat.
// The extension records (XFEXT) and the checksum (XFCRC) live in xf_ext.h.

#include <cstdint>
#include <memory>
#include <vector>

#include "spreadsheet/recordbase/base_record.h"
#include "spreadsheet/formats/apply_format.h"
#include "spreadsheet/values/zoz_format.h"
#include "spreadsheet/package/future_storage.h"

namespace dedodiv {

class TBorderList;
class TPatternList;
class TBiff8XFMap;
class TStyleStore;
class TFontRecordList;
class TFormatRecordList;
class TStyleRecordList;
class TXFExtRecord;
class TUsedColorDictionary;
struct TCondFmtApplyFill;

// Typed fields of the raw bytes of one XF record; every read is bounds-checked.
class TXFDat {
 public:
  explicit TXFDat(const TBytes& data) : Data(data) {}
  const TBytes& Data;

  uint16_t W(int32_t pos) const { return byte_fields::GetWord(Data, pos); }
  uint32_t D(int32_t pos) const { return byte_fields::GetCardinal(Data, pos); }
  uint16_t Font() const { return W(0); }
  uint16_t Format() const { return W(2); }
  uint16_t Options4() const { return W(4); }
  uint16_t Options6() const { return W(6); }
  uint16_t Options8() const { return W(8); }
  uint16_t Options10() const { return W(10); }
  uint32_t Options14() const { return D(14); }
  uint16_t Options18() const { return W(18); }
  bool IsStyle() const { return (Options4() & 0x4) != 0; }
  int32_t Parent() const { return Options4() >> 4; }
  int32_t HAlign() const { return Options6() & 0x7; }
  int32_t VAlign() const { return (Options6() >> 4) & 0x7; }
  int32_t CellPattern() const { return int32_t(Options14() >> 26); }
  int32_t CellFgColorIndex() const { return Options18() & 0x7F; }
  int32_t CellBgColorIndex() const { return (Options18() >> 7) & 0x7F; }
  int32_t CellPattern95() const { return Options10() & 0x3F; }
  int32_t CellFgColorIndex95() const { return Options8() & 0x7F; }
  int32_t CellBgColorIndex95() const { return (Options8() >> 7) & 0x7F; }
  int32_t DiagonalStyle() const { return (W(12) >> 14) & 0x3; }
  int32_t GetBorderStyle(int32_t pos, int32_t shift) const {
    return (byte_fields::GetByte(Data, pos) >> shift) & 0x0F;
  }
  int32_t GetBorderStyle95(int32_t pos, int32_t shift) const { return (W(pos) >> shift) & 0x07; }
  int32_t GetBorderColorIndex(int32_t pos, int32_t shift) const { return (W(pos) >> shift) & 0x7F; }
  int32_t GetBorderStyleExt(int32_t pos, int32_t shift) const { return int32_t(D(pos) >> shift) & 0x0F; }
  int32_t GetBorderColorIndexExt(int32_t pos, int32_t shift) const { return int32_t(D(pos) >> shift) & 0x7F; }
};

class TXFRecord : public TBaseRecord {
 public:
  static constexpr int32_t StyleParent = 0xFFF;
  static constexpr int32_t DataSize = 20;

  // BIFF8 loader form.
  TXFRecord(int32_t id, const TBytes& data, TBorderList& borders, TPatternList& patterns, TBiff8XFMap* xfMap);
  // BIFF5/7 loader form.
  static std::unique_ptr<TXFRecord> CreateBiff5(int32_t id, const TBytes& data, TBorderList& borders,
                                                TPatternList& patterns, TBiff8XFMap* xfMap);
  // From the public format, adding its parts to the workbook's lists.
  TXFRecord(const TZozFormat& format, bool firstFont, TStyleStore& globals, bool createParent);
  // From plain values (the Open XML reader).
  TXFRecord(int32_t fontIndex, int32_t numberFormat, int32_t fillPattern, int32_t borders, bool isStyle,
            int32_t parent, THZozAlignment hAlign, TVZozAlignment vAlign, bool locked, bool hidden, bool wrap,
            bool shrink, bool lotusPrefix, uint8_t rotation, uint8_t readingOrder, uint8_t indent, bool sxButton,
            const TLinkedStyle& linkedStyle);

  int32_t Id = 0x00E0;
  int32_t FFontIndex = 0;
  int32_t FBorders = 0;
  int32_t FFillPattern = 0;
  int32_t NumberFormat = 0;
  bool F123Prefix = false;
  bool FMergeCell = false;
  bool FSxButton = false;
  TLinkedStyle FLinkedStyle;
  bool FIsStyle = false;
  int32_t FParent = 0;
  mutable int32_t CachedHashCode = 0;
  TColorIndexCache FgColor, BgColor, BLeft, BTop, BRight, BBottom, BDiag;
  TZozCellAlignment FAlignment;
  TZozProtection FProtection;
  std::unique_ptr<TFutureStorage> FutureStorage;

  // Conversion and output.
  TZozFormat ZozFormat(const TStyleRecordList& styles, const TFontRecordList& fonts,
                       const TFormatRecordList& formats, const TBorderList& borders,
                       const TPatternList& patterns) const;
  // xfMap maps a style-list index to its BIFF8 position, or is absent.
  TBytes SaveToBiff8(const TSaveData& saveData, const std::vector<int32_t>* xfMap);
  void SaveToStream(IDataStream& dataStream, TSaveData& saveData, const std::vector<int32_t>* xfMap,
                    uint32_t& crc);
  static void SaveDefaultOutline(IDataStream& dataStream, uint32_t& crc);

  // Comparison and copying.
  bool Equals(const TXFRecord& other) const;
  int32_t GetHashCode() const;
  void InvalidateCachedHashCode() { CachedHashCode = 0; }
  std::unique_ptr<TXFRecord> Clone() const;

  // Other operations.
  int32_t GetActualFontIndex(const TFontRecordList& fonts) const;
  void MergeWithParentStyle(const TXFRecord& parent);
  void MoveBordersAndPatternsToOtherFile(const TBorderList& sourceBorders, TBorderList& targetBorders,
                                         const TPatternList& sourcePatterns, TPatternList& targetPatterns);
  static int32_t AddBuiltIntStyle(const UString& name, TStyleStore& globals);
  void AddFutureStorage(const TFutureStorageRecord* record) { TFutureStorage::Add(FutureStorage, record); }
  bool WillWrap() const;
  bool Wraps(THZozAlignment alignment) const;
  static TAutomaticColor GetDefaultFgAutoColor(TZozPatternStyle pattern);
  static TAutomaticColor GetDefaultBgAutoColor(TZozPatternStyle pattern);

  // Extensions (xf_ext.cpp).
  void AddExt(const TXFExtRecord& ext, TStyleStore& globals);
  bool NeedsXFExt(const TStyleStore& globals) const;
  int32_t XFExtLen(const TStyleStore& globals) const;
  void SaveXFExt(int32_t position, IDataStream& dataStream, const TSaveData& saveData) const;
  // The cell-format lists a save writes the XFs with; ErrInternal when the
  // save data names none.
  static const TStyleStore& StylesOf(const TSaveData& saveData);
  static bool SpecialColor(const TExcelColor& color);
  // Size of the property list (and the record's fixed part) for these
  // values; count receives the number of properties.
  static int32_t XFExtLen(const TZozFillPattern& fill, const TZozBorders& borders, const TExcelColor& fontColor,
                          TFontScheme scheme, int32_t indent, const TCondFmtApplyFill& fillMask,
                          const TZozApplyBorders& borderMask, bool hasFontColor, bool hasScheme, bool hasIndent,
                          int32_t& count);
  static void SaveXFExt(int32_t position, IDataStream& dataStream, const TZozFillPattern& fill,
                        const TZozBorders& borders, const TExcelColor& fontColor, TFontScheme scheme,
                        int32_t indent, bool writeHeader, const TCondFmtApplyFill& fillMask,
                        const TZozApplyBorders& borderMask, bool hasFontColor, bool hasScheme, bool hasIndent);
  static int32_t CalcGradientLength(const IExcelGradient* gradient);
  static void WriteGradient(IDataStream& dataStream, const IExcelGradient& gradient);
  static void WriteSpecialColor(IDataStream& dataStream, int32_t type, const TExcelColor& color);
  static void WriteNTint(IDataStream& dataStream, double tint);
  static void WriteSpecialFont(IDataStream& dataStream, TFontScheme scheme);
  static void WriteSpecialIdent(IDataStream& dataStream, int32_t indent);

  // Colours used (xf_record_list.cpp): marks usedColors[i] for every palette
  // entry i (1-based) that a border, the fill or the font refers to by index,
  // and with a dictionary adds every colour resolved against the workbook.
  void FillUsedColors(std::vector<bool>& usedColors, const TFontRecordList& fonts, const TBorderList& borders,
                      const TPatternList& patterns, TUsedColorDictionary* colors,
                      const TStyleWorkbook* workbook) const;

  // Record slots.
  std::unique_ptr<TBaseRecord> DoCopyTo(TSheetInfo* sheetInfo) const override;
  int32_t Get_GetId() const override { return Id; }
  // XFs are written only through their list.
  void SaveToStream(IDataStream& dataStream, TSaveData& saveData, int32_t row) override;
  void SaveToPxl(TPxlStream& pxlStream, int32_t pass, TPxlSaveData& saveData) override;
  int32_t TotalSize() const override { return DataSize + TRecordHeader::Len; }
  int32_t TotalSizeNoHeaders() const override { return DataSize; }

 private:
  TXFRecord() = default;
  void Init(int32_t id);
  void LoadFromBiff8(const TBytes& data, TBorderList& borders, TPatternList& patterns, TBiff8XFMap* xfMap);
  void LoadFromBiff5(const TBytes& data, TBorderList& borders, TPatternList& patterns);
  class TFontRecord* FontRecordOf(const TStyleStore& globals) const;
};

}  // namespace dedodiv
