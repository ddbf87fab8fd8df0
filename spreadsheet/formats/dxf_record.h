#pragma once
// Differential formats (DXF, record 0x088D): a change to a cell format in
// which only the flagged parts count. Conditional-format rules and table-style
// elements name them by position in the workbook's DXF list, which shares
// equal differential formats.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "spreadsheet/formats/cond_fmt_apply_fill.h"
#include "spreadsheet/recordbase/base_record.h"
#include "spreadsheet/recordbase/record_list.h"
#include "spreadsheet/recordbase/record_value_cache.h"
#include "spreadsheet/formats/apply_format.h"
#include "spreadsheet/values/zoz_format.h"
#include "spreadsheet/package/future_storage.h"

namespace dedodiv {

class TStyleWorkbook;
class TFormatRecord;

class TDXFRecord : public TBaseRecord {
 public:
  static constexpr uint16_t RecordId = 0x088D;
  // Longest font name and number-format text a record stores.
  static constexpr int32_t MaxFontNameLength = 32;
  static constexpr int32_t MaxFormatLength = 255;

  // Every apply flag off, null font and borders, no number format, bottom
  // alignment, locked.
  TDXFRecord();
  TDXFRecord(int32_t recordId, const TBytes& data);
  ~TDXFRecord() override;

  TZozFont Font;
  TZozApplyFont ApplyFont;
  std::unique_ptr<TFormatRecord> Format;
  TZozFillPattern Fill;
  TCondFmtApplyFill ApplyFill;
  TZozCellAlignment Align;
  TZozApplyCellAlignment ApplyAlign;
  TZozBorders Borders;
  TZozApplyBorders ApplyBorders;
  std::unique_ptr<TZozOutsideBorders> InsideBorders;
  TZozProtection Protection;
  // Locked and Hidden tell whether those members of Protection apply.
  TZozProtection ApplyProtection;
  std::unique_ptr<TFutureStorage> FutureStorage;

  // The colours an .xls rule record names by palette entry and its
  // extension gives in full: the entry goes back with the full colour while
  // the colour is the one read, as readers of the entry alone drew it. Not
  // part of what the format changes (Equals), and not carried to another
  // workbook, whose palette differs.
  enum class TColorSlot : uint8_t { Font, FillFg, FillBg, Left, Right, Top, Bottom };
  struct TEntryRead {
    TExcelColor Color;
    int32_t Biff8Index = -1;
  };
  std::array<TEntryRead, 7> EntriesRead;
  // Remembers the entry of `indexed` (when it names one) for `full`.
  void KeepEntryRead(TColorSlot slot, const TExcelColor& indexed, const TExcelColor& full);
  // The BIFF8 index read for color in slot, or -1.
  int32_t EntryReadFor(TColorSlot slot, const TExcelColor& color) const;
  // The colour the format holds in slot.
  const TExcelColor& ColorIn(TColorSlot slot) const;

  // Reads the property list of a DXF record body (the bytes after the header).
  void LoadBiff(const TBytes& data);

  void EnsureFont();
  void EnsureBorders();
  void EnsureAllBorders();
  void SetFormat(std::unique_ptr<TFormatRecord> record);
  void SetFill(const TZozFillPattern& fill, const TCondFmtApplyFill& applyFill);
  void AddFutureStorage(const TFutureStorageRecord* record) { TFutureStorage::Add(FutureStorage, record); }
  bool HasAnyFill() const { return ApplyFill.FPattern || ApplyFill.FFgColor || ApplyFill.FBgColor; }

  // An independent copy: number format, inside borders and kept fragments
  // are the copy's own.
  std::unique_ptr<TDXFRecord> Clone() const;

  // Comparison: equal DXFs change a format in the same way.
  bool Equals(const TBaseRecord* other) const;
  int32_t GetHashCode() const;
  bool FontApplyEquals(const TDXFRecord& other) const;
  bool FontEquals(const TDXFRecord& other) const;
  bool Font_EqualsWithApply(const TZozFont& other, const TZozApplyFont& mask) const;
  int32_t Font_GetHashCodeWithApply(const TZozApplyFont& mask) const;
  bool FillEquals(const TDXFRecord& other) const;
  bool Fill_EqualsWithApply(const TZozFillPattern& other, const TCondFmtApplyFill& mask) const;
  int32_t Fill_GetHashCodeWithApply(const TCondFmtApplyFill& mask) const;
  bool BordersApplyEquals(const TDXFRecord& other) const;
  bool BordersEquals(const TDXFRecord& other) const;
  bool Borders_EqualsWithApply(const TZozBorders& other, const TZozApplyBorders& mask) const;
  int32_t Borders_GetHashCodeWithApply(const TZozApplyBorders& mask) const;
  bool OutsideBordersEquals(const TDXFRecord& other) const;

  // Applying the DXF onto the parts of a cell format.
  void ModifyPattern(TZozFillPattern& fill) const;
  void ModifyBorders(TZozBorders& borders) const;
  void ModifyFont(TZozFont& font) const;

  // The value encodings of the record's properties.
  static uint8_t GetBool(bool value) { return value ? 1 : 0; }
  static uint16_t GetBold(bool bold) { return bold ? 700 : 400; }
  static uint16_t GetUnderline(TZozUnderline underline);
  static TZozUnderline UnderlineFromCode(int32_t code);
  static uint16_t GetScript(TZozFontStyleSet style);
  static uint8_t GetScheme(TFontScheme scheme);
  static uint8_t GetXPPropFillPattern(TZozPatternStyle pattern);
  static int32_t GetColorType(TColorType type);
  // The 8-byte colour value; without a workbook 8 zero bytes.
  static void GetXPPropColor(const TStyleWorkbook* workbook, const TExcelColor& color, TAutomaticColor automaticKind,
                             std::span<uint8_t, 8> out);
  static TExcelColor ColorFromXPProp(std::span<const uint8_t> value);
  // The UTF-16LE bytes of at most maxChars leading characters.
  static TBytes GetName(const UString& text, int32_t maxChars);
  static TBytes GetGradient(const IExcelGradient& gradient);
  static TBytes GetGradientStop(const TStyleWorkbook* workbook, const TGradientStop& stop, int32_t place);

  std::unique_ptr<TBaseRecord> DoCopyTo(TSheetInfo* sheetInfo) const override;
  int32_t Get_GetId() const override { return RecordId; }
  void SaveToStream(IDataStream& dataStream, TSaveData& saveData, int32_t row) override;
  int32_t TotalSize() const override { return TotalSizeNoHeaders() + TRecordHeader::Len; }
  int32_t TotalSizeNoHeaders() const override;

 private:
  class TPropWriter;
  // Writes the properties in their order; returns their count.
  int32_t SaveProps(TPropWriter& writer) const;
  void LoadProp(int32_t type, std::span<const uint8_t> value, TGradientStops& stops, UString& formatText,
                int32_t& formatId);
};

// A workbook's differential formats. Equal formats are kept once when added
// through AddIfNotExists; a value cache finds them.
class TDXFRecordList : public TBaseRecordList<TDXFRecord> {
 public:
  // The position of a DXF equal to record (Existed true; the caller keeps
  // record), or of record itself, now owned by the list.
  int32_t AddIfNotExists(std::unique_ptr<TDXFRecord>& record, bool& existed);
  void SaveToPxl(TPxlStream&, int32_t, TPxlSaveData&) override {}
  void Clear() override;
  // Empties a slot and hands its record to the caller.
  std::unique_ptr<TDXFRecord> NilRecord(int32_t index);
  // Changes the record at index in place (nothing for an empty slot). The
  // cache keys records by their value, so a record held in the list is
  // changed only through here: its entry leaves the cache before the
  // change and comes back after it, also when the change raises.
  void ChangeItem(int32_t index, const std::function<void(TDXFRecord&)>& change);

  // The cached position of a DXF equal to record, or -1.
  int32_t CachedPosition(const TDXFRecord& record) const;

 protected:
  void OnAdd(TDXFRecord* record, int32_t index) override;
  void OnDelete(TDXFRecord* record, int32_t index) override;

 private:
  struct DXFHash {
    size_t operator()(const TDXFRecord* dxf) const { return size_t(uint32_t(dxf->GetHashCode())); }
  };
  struct DXFEqual {
    bool operator()(const TDXFRecord* a, const TDXFRecord* b) const { return a->Equals(b); }
  };

  // TSortedDXFCache: DXF value to list position.
  TRecordValueCache<TDXFRecord, DXFHash, DXFEqual> FSortedDXFCache;
};

}  // namespace dedodiv
