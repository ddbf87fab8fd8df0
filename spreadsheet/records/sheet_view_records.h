#pragma once
// The records of a sheet window: WINDOW2 (display options, first visible
// cell, grid line colour, cached zooms), PLV, SCL, PANE (with the repairs
// of its active pane and the shift of frozen panes), SYNC and the custom
// view brackets. WINDOW2 on a chart sheet keeps only its selection bit.

#include <cstdint>
#include <memory>

#include "spreadsheet/core/base64_uri.h"
#include "spreadsheet/values/excel_color.h"
#include "spreadsheet/recordbase/parsed_record.h"
#include "spreadsheet/values/cell_range.h"
#include "spreadsheet/values/sheet_options.h"

namespace dedodiv {

class TStyleWorkbook;

class TWindow2Record : public TBaseRecord {
 public:
  static constexpr uint16_t RecordId = 0x023E;
  static constexpr int32_t OptionsMask = 0x08F7;

  // A record for a new sheet: 10 bytes on chart sheets, 18 otherwise.
  explicit TWindow2Record(bool shortVersion);
  // Loader form; data of any length but 10 or 18 is refused.
  TWindow2Record(int32_t id, const TBytes& data);

  int32_t FFlags = 0x00B6;
  TExcelColor FGridLinesColor;
  int32_t Id = RecordId;
  int32_t FirstRow = 0;
  int32_t FirstCol = 0;
  int32_t ScaleInPageBreakPreview = 0;
  int32_t ScaleInNormalView = 0;
  int32_t Reserved = 0;
  int32_t Len = 18;
  bool InChart = false;

  // The options as they apply: on a chart sheet only the selection bit
  // survives, and zero values always show.
  int32_t Get_Flags() const { return InChart ? ((FFlags & 0x0200) | 0x0010) : FFlags; }
  int32_t Get_Options() const { return Get_Flags() & OptionsMask; }
  void Set_Options(int32_t value) { FFlags = (value & OptionsMask) | (Get_Flags() & ~OptionsMask); }
  int32_t RawOptions() const { return FFlags; }

  bool Get_ShowFormulaText() const { return Bit(0x0001); }
  void Set_ShowFormulaText(bool v) { SetBit(0x0001, v); }
  bool Get_ShowGridLines() const { return Bit(0x0002); }
  void Set_ShowGridLines(bool v) { SetBit(0x0002, v); }
  bool Get_ShowGridHeadings() const { return Bit(0x0004); }
  void Set_ShowGridHeadings(bool v) { SetBit(0x0004, v); }
  bool Get_IsFrozen() const { return Bit(0x0008); }
  void Set_IsFrozen(bool v) { SetBit(0x0008, v); }
  bool Get_HideZeroValues() const { return !Bit(0x0010); }
  void Set_HideZeroValues(bool v) { SetBit(0x0010, !v); }
  bool Get_IsFrozenButNoSplit() const { return Bit(0x0100); }
  void Set_IsFrozenButNoSplit(bool v) { SetBit(0x0100, v); }
  bool Get_Selected() const { return Bit(0x0200); }
  // Sets or clears the selected and shown bits together.
  void Set_Selected(bool v) { FFlags = v ? (FFlags | 0x0600) : (FFlags & ~0x0600); }

  int32_t Get_SheetZoomNormalView() const { return ScaleInNormalView; }
  void Set_SheetZoomNormalView(int32_t v) { ScaleInNormalView = ClampZoom(v); }
  int32_t Get_SheetZoomPageBreakPreview() const { return ScaleInPageBreakPreview; }
  void Set_SheetZoomPageBreakPreview(int32_t v) { ScaleInPageBreakPreview = ClampZoom(v); }
  // 0 stays 0 (the default zoom); otherwise 10..400.
  static int32_t ClampZoom(int32_t v) { return v == 0 ? 0 : v < 10 ? 10 : v > 400 ? 400 : v; }

  TExcelColor GetGridLinesColor(const TStyleWorkbook* workbook) const;
  void SetGridLinesColor(const TExcelColor& color);

  std::unique_ptr<TBaseRecord> DoCopyTo(TSheetInfo* sheetInfo) const override;
  int32_t Get_GetId() const override { return Id; }
  void SaveToStream(IDataStream& dataStream, TSaveData& saveData, int32_t row) override;
  void SaveToPxl(TPxlStream& pxlStream, int32_t pass, TPxlSaveData& saveData) override;
  int32_t TotalSize() const override { return Len + TRecordHeader::Len; }
  int32_t TotalSizeNoHeaders() const override { return Len; }

 private:
  bool Bit(int32_t mask) const { return (Get_Flags() & mask) != 0; }
  void SetBit(int32_t mask, bool v) { FFlags = v ? (Get_Flags() | mask) : (Get_Flags() & ~mask); }
  std::unique_ptr<TWindow2Record> Copy() const;
};

class TPlvRecord : public TParsedRecord<TPlvRecord> {
 public:
  static constexpr uint16_t RecordId = 0x088B;
  using TParsedRecord::TParsedRecord;
  TPlvRecord(int32_t zoom, bool pageLayoutView, bool showRuler, bool whiteSpaceHidden);

  int32_t Get_ZoomPageLayout() const { return GetWord(12); }
  void Set_ZoomPageLayout(int32_t v) { SetWord(12, TWindow2Record::ClampZoom(v)); }
  bool Get_PageLayoutPreview() const { return Flag(0); }
  void Set_PageLayoutPreview(bool v) { SetFlag(0, v); }
  bool Get_ShowRuler() const { return Flag(1); }
  void Set_ShowRuler(bool v) { SetFlag(1, v); }
  bool Get_ShowWhitespace() const { return !Flag(2); }
  void Set_ShowWhitespace(bool v) { SetFlag(2, !v); }

 private:
  bool Flag(int n) const { return (byte_fields::GetByte(Data, 14) & (1u << n)) != 0; }
  void SetFlag(int n, bool v);
};

class TSCLRecord : public TParsedRecord<TSCLRecord> {
 public:
  static constexpr uint16_t RecordId = 0x00A0;
  using TParsedRecord::TParsedRecord;
  explicit TSCLRecord(int32_t zoom);

  // Numerator × 100 / denominator to the nearest integer, halves to even;
  // 100 for a zero denominator.
  int32_t Get_Zoom() const;
  // Stored as value/100 with the value clamped to 10..400.
  void Set_Zoom(int32_t value);
};


class TPaneRecord : public TBaseRecord {
 public:
  static constexpr uint16_t RecordId = 0x0041;
  TPaneRecord() = default;
  TPaneRecord(int32_t id, const TBytes& data);

  int32_t Id = RecordId;
  int32_t RowSplit = 0;
  int32_t ColSplit = 0;
  int32_t FirstVisibleRow = 0;
  int32_t FirstVisibleCol = 0;
  int32_t ActivePane = 0;

  // Moves the active pane to one that exists with the current splits.
  void EnsureSelectedVisible();
  TPanePosition ActivePaneForSelection() const;
  bool IncludesPaneForSelection(TPanePosition pane) const;
  // Keeps frozen panes in place when whole rows or columns are inserted
  // (counts positive) or deleted (negative) before the split.
  void ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount, bool isFrozen);

  std::unique_ptr<TBaseRecord> DoCopyTo(TSheetInfo* sheetInfo) const override;
  int32_t Get_GetId() const override { return Id; }
  void SaveToStream(IDataStream& dataStream, TSaveData& saveData, int32_t row) override;
  void SaveToPxl(TPxlStream& pxlStream, int32_t pass, TPxlSaveData& saveData) override;
  int32_t TotalSize() const override { return 14; }
  int32_t TotalSizeNoHeaders() const override { return 10; }
};

class TSyncRecord : public TBaseRecord {
 public:
  static constexpr uint16_t RecordId = 0x0097;
  TSyncRecord(int32_t id, const TBytes& data);
  TSyncRecord(int32_t row, int32_t col) : Row(row), Col(col) {}

  int32_t Row = 0;
  int32_t Col = 0;

  std::unique_ptr<TBaseRecord> DoCopyTo(TSheetInfo*) const override { return std::make_unique<TSyncRecord>(Row, Col); }
  int32_t Get_GetId() const override { return RecordId; }
  // The row and column are checked before anything is written.
  void SaveToStream(IDataStream& dataStream, TSaveData& saveData, int32_t row) override;
  int32_t TotalSize() const override { return 8; }
  int32_t TotalSizeNoHeaders() const override { return 4; }
};

class TUserSViewBeginRecord : public TParsedRecord<TUserSViewBeginRecord> {
 public:
  static constexpr uint16_t RecordId = 0x01AA;
  using TParsedRecord::TParsedRecord;
  // The GUID of the custom view, from data bytes 0 to 15.
  TGUID Get_CustomView() const;
};

// Marks the end of a custom view for the record dispatcher; never written.
class TUserSViewEndRecord : public TNotStorableRecord {
 public:
  static constexpr uint16_t RecordId = 0x01AB;
  TUserSViewEndRecord() = default;
  TUserSViewEndRecord(int32_t, const TBytes&) {}
  static void SaveRecord(IDataStream& dataStream);
  static int32_t StandardSize() { return 6; }
};

}  // namespace dedodiv
