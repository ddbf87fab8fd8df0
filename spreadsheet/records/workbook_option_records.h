#pragma once
// Workbook-wide settings records of the globals: WINDOW1, RECALCID,
// BOOKEXT, BOOKBOOL, MTRSETTINGS, FORCEFULLCALCULATION, COMPRESSPICTURES and
// COMPAT12. Each keeps its data bytes as the storage of its settings and is
// written back as a raw record, so bytes it does not know survive a round
// trip. Five of them open with the 12-byte future-record header.

#include <cstdint>
#include <memory>

#include "spreadsheet/core/core_enums.h"
#include "spreadsheet/package/future_storage.h"
#include "spreadsheet/records/calc_option_records.h"
#include "spreadsheet/recordbase/parsed_record.h"

namespace dedodiv {

// Record data that starts with the future-record header (the id again,
// flags 0, 8 reserved bytes) and is size bytes long in all.
TBytes FutureRecordData(uint16_t id, size_t size);

class TWindow1Record : public TParsedRecord<TWindow1Record> {
 public:
  static constexpr uint16_t RecordId = 0x003D;
  using TParsedRecord::TParsedRecord;
  TWindow1Record();

  // xlsx elements of the workbook view kept for the xlsx writer; a copy
  // holds its own copy of them.
  std::unique_ptr<TFutureStorage> FutureStorage;
  void AddFutureStorage(const TFutureStorageRecord* item) { TFutureStorage::Add(FutureStorage, item); }
  void CopyFieldsTo(TWindow1Record& copy) const { copy.FutureStorage = TFutureStorage::Clone(FutureStorage.get()); }

  int16_t Get_xWin() const { return GetInt16(0); }
  void Set_xWin(int32_t v) { SetWord(0, v); }
  int16_t Get_yWin() const { return GetInt16(2); }
  void Set_yWin(int32_t v) { SetWord(2, v); }
  // A stored 0 reads as 1.
  int32_t Get_dxWin() const { return GetWord(4) == 0 ? 1 : GetWord(4); }
  void Set_dxWin(int32_t v) { SetWord(4, v); }
  int32_t Get_dyWin() const { return GetWord(6) == 0 ? 1 : GetWord(6); }
  void Set_dyWin(int32_t v) { SetWord(6, v); }
  int32_t Get_Options() const { return GetWord(8); }
  void Set_Options(int32_t v) { SetWord(8, v); }
  int32_t Get_ActiveSheet() const { return GetWord(10); }
  // Also makes it the first visible tab's sheet and the only selected one.
  void Set_ActiveSheet(int32_t sheet);
  int32_t Get_FirstSheetVisible() const { return GetWord(12); }
  void Set_FirstSheetVisible(int32_t v) { SetWord(12, v); }
  int32_t Get_TabsSelected() const { return GetWord(14); }
  void Set_TabsSelected(int32_t v) { SetWord(14, v); }
  int32_t Get_TabRatio() const { return GetWord(16); }
  void Set_TabRatio(int32_t v) { SetWord(16, v); }

  void SaveToStream(IDataStream& dataStream, TSaveData& saveData, int32_t row) override;
  void SaveToPxl(TPxlStream& pxlStream, int32_t pass, TPxlSaveData& saveData) override;

 private:
  void FixSize();
};

class TRecalcIdRecord : public TParsedRecord<TRecalcIdRecord> {
 public:
  static constexpr uint16_t RecordId = 0x01C1;
  using TParsedRecord::TParsedRecord;
  explicit TRecalcIdRecord(uint32_t build);

  uint32_t Get_RecalcId() const { return DataSize() < 8 ? 0 : GetCardinal(4); }
  void Set_RecalcId(uint32_t value);
  // The calculation-engine build of a version; AlwaysRecalc and
  // SameAsInputFile name none.
  static uint32_t GetBuildId(TRecalcVersion version);
  using TxBaseRecord::SaveToStream;
  // Writes a fresh RECALCID for the version.
  static void SaveToStream(IDataStream& dataStream, TSaveData& saveData, TRecalcVersion version);
};

class TBookExtRecord : public TParsedRecord<TBookExtRecord> {
 public:
  static constexpr uint16_t RecordId = 0x0863;
  using TParsedRecord::TParsedRecord;
  TBookExtRecord();

  bool Get_HidePivotList() const { return bit(1); }
  void Set_HidePivotList(bool v) { sbit(1, v); }
  bool Get_FilterPrivacy() const { return bit(2); }
  void Set_FilterPrivacy(bool v) { sbit(2, v); }
  bool Get_BuggedUserAboutSolution() const { return bitex(20, 0); }
  void Set_BuggedUserAboutSolution(bool v) { sbitex(20, 0, v); }
  bool Get_ShowInkAnnotation() const { return bitex(20, 1); }
  void Set_ShowInkAnnotation(bool v) { sbitex(20, 1, v); }
  bool Get_PublishedBookItems() const { return bitex(21, 1); }
  void Set_PublishedBookItems(bool v) { sbitex(21, 1, v); }
  bool Get_ShowPivotChartFilter() const { return bitex(21, 2); }
  void Set_ShowPivotChartFilter(bool v) { sbitex(21, 2, v); }

 private:
  bool bit(int n) const { return (GetWord(16) & (1u << n)) != 0; }
  void sbit(int n, bool v) { SetWord(16, v ? (GetWord(16) | (1 << n)) : (GetWord(16) & ~(1 << n))); }
  // A byte past the end of a short loaded record reads false and is not written.
  bool bitex(int32_t pos, int n) const { return pos < DataSize() && (Data[size_t(pos)] & (1u << n)) != 0; }
  void sbitex(int32_t pos, int n, bool v);
};

// The options of BOOKBOOL as bit masks of its flag word.
enum class TBookBoolOption : int32_t {
  None = 0,
  NoSaveExtValues = 1,
  HasEnvelope = 4,
  EnvelopeVisible = 8,
  EnvelopeInitDone = 16,
  HideBorderUnselLists = 256,
};

class TBookBoolRecord : public TParsedRecord<TBookBoolRecord> {
 public:
  static constexpr uint16_t RecordId = 0x00DA;
  using TParsedRecord::TParsedRecord;
  TBookBoolRecord() : TParsedRecord(RecordId, TBytes(2, 0)) {}

  bool Get_SaveExternalLinkValues() const { return (GetWord(0) & 1) == 0; }
  void Set_SaveExternalLinkValues(bool v) { SetFlag(TBookBoolOption::NoSaveExtValues, !v); }
  TUpdateLinkOption Get_UpdateLinks() const { return TUpdateLinkOption((GetWord(0) >> 5) & 3); }
  // A value outside the three options is ignored.
  void Set_UpdateLinks(TUpdateLinkOption v);
  bool GetFlag(TBookBoolOption option) const { return (GetWord(0) & int32_t(option)) != 0; }
  void SetFlag(TBookBoolOption option, bool v) {
    SetWord(0, v ? (GetWord(0) | int32_t(option)) : (GetWord(0) & ~int32_t(option)));
  }
};

class TMTRSettingsRecord : public TParsedRecord<TMTRSettingsRecord> {
 public:
  static constexpr uint16_t RecordId = 0x089A;
  // A loaded thread count of 0 is stored as 1.
  TMTRSettingsRecord(int32_t id, TBytes data, std::unique_ptr<TContinueRecord>& continueRec);
  TMTRSettingsRecord(int32_t id, TBytes data) : TParsedRecord(id, std::move(data)) {}
  TMTRSettingsRecord();

  // 0: multi-threaded calculation off; -1: all processors; else the count.
  int32_t Get_NumberOfThreads() const;
  // Counts are limited to 1024; any negative count means all processors.
  void Set_NumberOfThreads(int32_t count);
};

class TForceFullCalculationRecord : public TParsedRecord<TForceFullCalculationRecord> {
 public:
  static constexpr uint16_t RecordId = 0x08A3;
  using TParsedRecord::TParsedRecord;
  TForceFullCalculationRecord() : TParsedRecord(RecordId, FutureRecordData(RecordId, 16)) {}
  bool Get_FullRecalc() const { return GetCardinal(12) == 1; }
  void Set_FullRecalc(bool v) { SetCardinal(12, v ? 1 : 0); }
};

class TCompressPicturesRecord : public TParsedRecord<TCompressPicturesRecord> {
 public:
  static constexpr uint16_t RecordId = 0x089B;
  using TParsedRecord::TParsedRecord;
  TCompressPicturesRecord();
  bool Get_Compression() const { return GetCardinal(12) == 1; }
  void Set_Compression(bool v) { SetCardinal(12, v ? 1 : 0); }
};

class TCompat12Record : public TParsedRecord<TCompat12Record> {
 public:
  static constexpr uint16_t RecordId = 0x088C;
  using TParsedRecord::TParsedRecord;
  TCompat12Record() : TParsedRecord(RecordId, FutureRecordData(RecordId, 16)) {}
  // A stored 1 means no compatibility check runs.
  bool Get_CompatCheck() const { return GetCardinal(12) == 0; }
  void Set_CompatCheck(bool v) { SetCardinal(12, v ? 0 : 1); }
};

}  // namespace dedodiv
