#pragma once
// Sheet-wide settings records: GUTS and DEFAULTROWHEIGHT (record objects
// changed in place), SHEETEXT (the tab colour, decoded), the class writers
// of WSBOOL, DEFCOLWIDTH and STANDARDWIDTH (whose values the sheet keeps
// itself) and the MERGECELLS reader.

#include <cstdint>
#include <memory>
#include <vector>

#include "spreadsheet/values/excel_color.h"
#include "spreadsheet/recordbase/parsed_record.h"
#include "spreadsheet/records/raw_records.h"
#include "spreadsheet/values/cell_range.h"

namespace dedodiv {

class TGutsRecord : public TParsedRecord<TGutsRecord> {
 public:
  static constexpr uint16_t RecordId = 0x0080;
  using TParsedRecord::TParsedRecord;
  TGutsRecord() : TParsedRecord(RecordId, TBytes(8, 0)), RecalcNeeded(true) {}

  // False for a record read from a file, true for a new one.
  bool RecalcNeeded = false;
  void CopyFieldsTo(TGutsRecord& copy) const { copy.RecalcNeeded = RecalcNeeded; }

  // The outline levels in use + 1; 0 without outlines.
  int32_t Get_RowLevel() const { return GetWord(4); }
  int32_t Get_ColLevel() const { return GetWord(6); }
  // Store the gutter width and level count for a maximum outline level.
  void Set_RowLevel(int32_t level) { SetLevel(0, 4, level); }
  void Set_ColLevel(int32_t level) { SetLevel(2, 6, level); }

 private:
  void SetLevel(int32_t widthPos, int32_t countPos, int32_t level);
};

class TDefaultRowHeightRecord : public TParsedRecord<TDefaultRowHeightRecord> {
 public:
  static constexpr uint16_t RecordId = 0x0225;
  using TParsedRecord::TParsedRecord;
  TDefaultRowHeightRecord();

  // Bit 1: rows are hidden by default; the other bits are kept as they are.
  int32_t Get_Flags() const { return GetWord(0); }
  void Set_Flags(int32_t flags) { SetWord(0, flags); }
  int32_t Get_Height() const { return GetWord(2); }
  // Clamped to 0..8190 twips; drops an exact height kept beside them.
  void Set_Height(int32_t height);
  // Keeps a height read in points beside the twips it was truncated to, so
  // that an xlsx save writes it back as read (14.4, not 14.35); up to six
  // decimals are kept. A height that is not within the twips is ignored.
  void SetExactHeight(double points);
  // The height in points: the exact one kept from the file, else the twips'.
  double HeightInPoints() const;
  void CopyFieldsTo(TDefaultRowHeightRecord& copy) const { copy.FExactHeight = FExactHeight; }
  void SaveToPxl(TPxlStream& pxlStream, int32_t pass, TPxlSaveData& saveData) override;

 private:
  // The height finer than the twip, in millionths of a point; 0 when the
  // twips are the height. The record's bytes never hold it.
  uint32_t FExactHeight = 0;
};

struct TWsBool {
  bool ShowAutoBreaks = false;
  bool Dialog = false;
  bool ApplyStyles = false;
  bool RowSumsBelow = false;
  bool ColSumsRight = false;
  bool FitToPage = false;
  bool DspGuts = false;
  bool SyncHoriz = false;
  bool SyncVert = false;
  bool AltExprEval = false;
  bool AltFormulaEntry = false;

  // The options of a new sheet.
  static TWsBool Init();
  friend bool operator==(const TWsBool&, const TWsBool&) = default;
};

struct TWsBoolRecord {
  static constexpr uint16_t RecordId = 0x0081;
  static TWsBool GetData(const TBytes& data);
  static int32_t StandardSize() { return 6; }
  static void SaveWsBool(IDataStream& dataStream, const TWsBool& value);
};

struct TDefColWidthRecord {
  static constexpr uint16_t RecordId = 0x0055;
  static int32_t StandardSize() { return 6; }
  // The width clamped to 0..255.
  static void SaveRecord(IDataStream& dataStream, int32_t width);
  static void SaveToPxl(TPxlStream& pxlStream, int32_t width);
};

struct TStandardWidthRecord {
  static constexpr uint16_t RecordId = 0x0099;
  static int32_t StandardSize() { return 6; }
};

// The sheet tab colour and two publishing flags (SHEETEXT).
class TSheetExtRecord : public TBaseRecord {
 public:
  static constexpr uint16_t RecordId = 0x0862;
  TSheetExtRecord(int32_t id, const TBytes& data);
  explicit TSheetExtRecord(const TExcelColor& color);

  int32_t Id = RecordId;
  TExcelColor SheetColor;
  bool CondFmtCalc = true;
  bool NotPublished = false;

  TExcelColor GetTabColor() const { return SheetColor; }
  void SetTabColor(const TExcelColor& color) { SheetColor = color; }

  std::unique_ptr<TBaseRecord> DoCopyTo(TSheetInfo* sheetInfo) const override;
  int32_t Get_GetId() const override { return Id; }
  void SaveToStream(IDataStream& dataStream, TSaveData& saveData, int32_t row) override;
  int32_t TotalSize() const override { return 44; }
  int32_t TotalSizeNoHeaders() const override { return 40; }
};

// A loaded MERGECELLS record.
class TCellMergingRecord : public TRecordWithCopy<TCellMergingRecord, TRangeRecord> {
 public:
  static constexpr uint16_t RecordId = 0x00E5;
  using TRecordWithCopy::TRecordWithCopy;
  // Appends the record's ranges (0-based) in file order, reading on into
  // its CONTINUE parts. A count larger than the chain holds is refused
  // before anything is added.
  static void LoadFromStream(const TxBaseRecord& record, std::vector<TXlsCellRange>& mergedCells);
};

}  // namespace dedodiv
