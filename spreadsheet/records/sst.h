#pragma once
// The shared string table of a workbook. Every text cell refers to one
// TSSTEntry, which is also that cell's record (written as LABELSST); equal
// strings share one entry, which counts the cells that use it. Entries
// whose count fell to 0 stay until FixRefs drops them before a save, so a
// text written again in the meantime revives its entry.
//
// The entries stand in one array in the order of their first use (the order
// of a loaded table, then the texts added since), which is also the order
// they are written in unless a repeatable save sorts them; an open-addressing
// index of hash and position finds an equal string without allocating. The
// entries live in blocks of slots, and a plain text added (no runs, no
// far-east bytes) is copied once into the table's text blocks: a new entry
// costs no allocation of its own.
//
// The SST writer packs the strings into records of at most 8223 data bytes:
// a string never starts in the last 31 bytes of a record, characters run on
// into CONTINUE records that open with their own option byte (each part in
// whichever of the 8-bit and 16-bit forms holds more characters), and run
// and far-east bytes continue in multiples of 4.

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "spreadsheet/package/future_storage.h"
#include "spreadsheet/recordbase/biff_string.h"
#include "spreadsheet/records/cell_records.h"
#include "spreadsheet/values/rich_string.h"

namespace dedodiv {

class TStyleWorkbook;

class TSSTEntry : public TCellRecord {
 public:
  static constexpr uint16_t RecordId = 0x00FD;  // LABELSST
  // Reads one string of an SST record, runs and far-east bytes included.
  TSSTEntry(TxBaseRecord*& record, int32_t& pos);
  // A string to store; runs need the workbook whose fonts they name.
  TSSTEntry(TStyleWorkbook* file, const UString& text, std::span<const TRTFRun> runs, bool forceWide);
  // A plain text whose option flags and hash the table worked out already;
  // its characters stay in the table's text blocks, where pooled points.
  TSSTEntry(std::u16string_view pooled, uint8_t optionFlags, int32_t hash);

  int64_t AbsStreamPos = 0;
  uint16_t RecordStreamPos = 0;
  uint32_t PosInTable = 0;

  int32_t Refs() const { return FRefs; }
  // The characters of the string.
  std::u16string_view Text() const {
    return FChars ? std::u16string_view(FChars, FLength) : FData ? std::u16string_view(FData->Data) : std::u16string_view();
  }
  // The option flags of the string (bit 0 wide, bit 2 far-east bytes, bit 3 runs).
  uint8_t OptionFlags() const { return FOptionFlags; }
  bool HasRichText() const { return (FOptionFlags & 0x08) != 0; }
  bool HasFarInfo() const { return (FOptionFlags & 0x04) != 0; }
  // The string with its runs and far-east bytes, for an entry that holds
  // its own; a plain text added keeps only its characters (Text(), in the
  // table's text blocks) and answers an empty string without runs here.
  const TExcelString& StringData() const { return FData ? *FData : NoData(); }
  void AddRef() { ++FRefs; }
  void ReleaseRef() { --FRefs; }

  bool Equals(const TSSTEntry& other) const;
  int32_t GetHashCode() const { return FHash; }
  int32_t CompareTo(const TBaseRecord* other) const override;

  // A copied cell shares the entry: one more reference, the same object.
  std::unique_ptr<TBaseRecord> DoCopyTo(TSheetInfo* sheetInfo) const override;
  // Drops one reference; the table frees the entry later.
  void ReleaseRecVirt() override { ReleaseRef(); }
  int32_t Get_GetId() const override { return RecordId; }
  uint8_t GetPxlId() const override { return 4; }
  TCellValue GetValue(const IRecordCells* cells) const override;
  double GetNumericValue(TCellValueType& kind, TZozFormulaErrorValue& error) const override;
  // The 4-byte index of the string in the table, behind the cell header.
  void SaveToStream(IDataStream& dataStream, TSaveData& saveData, int32_t row) override;
  // The text cut to 255 characters (a cut is reported through the trace).
  void SavePxlValue(TPxlStream& pxlStream) const override;
  int32_t TotalSizeNoHeaders() const override { return 10; }

 private:
  static const TExcelString& NoData();
  // A string of the entry's own made the entry's: its flags and hash are
  // kept beside it.
  void Own(TExcelString data);

  int32_t FRefs = 0;
  uint32_t FLength = 0;
  int32_t FHash = 0;
  uint8_t FOptionFlags = 0;
  // The characters in the table's text blocks, or null when FData holds
  // them.
  const char16_t* FChars = nullptr;
  // The string of an entry that holds its own (read from a file, with runs,
  // or cut); null for a plain text in the text blocks, which is most of a
  // large table, so that such an entry costs no string object.
  std::unique_ptr<TExcelString> FData;
  friend class TSST;
};

// The loaded SST record with its chain.
class TSSTRecord : public TxBaseRecord {
 public:
  static constexpr uint16_t RecordId = 0x00FC;
  using TxBaseRecord::TxBaseRecord;
  uint32_t Count() const { return GetCardinal(4); }
};

class TSST {
 public:
  static constexpr uint16_t ExtSSTId = 0x00FF;
  static constexpr int32_t RecordBufferSize = 8227;  // header and 8223 data bytes
  static constexpr int32_t MaxStringLength = 32767;

  TSST();
  ~TSST();
  TSST(const TSST&) = delete;
  TSST& operator=(const TSST&) = delete;

  int32_t Count() const { return int32_t(FData.size()); }
  // Room for this many entries in all, before a load of that many strings.
  void Reserve(int64_t count);
  // Room for the different strings a text of this many bytes may hold, read
  // as cells: one for every 64 bytes, so that the index does not double
  // over and over through a long import. The index then takes at most half
  // the text's size (a text of numbers alone leaves it unused).
  void ReserveForText(int64_t bytes);
  // Elements of the xlsx shared-strings part kept for the xlsx writer.
  std::unique_ptr<TFutureStorage> FutureStorage;
  void AddFutureStorage(const TFutureStorageRecord* item) { TFutureStorage::Add(FutureStorage, item); }

  // Reads the strings of a loaded SST record and its CONTINUE parts. Equal
  // strings share one entry; the loaded positions stay known to
  // AttachToSST until ClearIndexData.
  void Load(TxBaseRecord& sst);
  // One item of an xlsx shared-strings part.
  void LoadXml(TStyleWorkbook* file, const UString& text, std::span<const TRTFRun> runs);
  // The entry at a loaded position, with one reference added.
  TSSTEntry* AttachToSST(int64_t index);
  void ClearIndexData() { FIndexData = std::vector<TSSTEntry*>(); }

  // The entry for a text, with one more reference; the caller stores it as
  // the cell's record.
  TSSTEntry* AddString(TStyleWorkbook* file, const UString& text, std::span<const TRTFRun> runs);
  TSSTEntry* AddString(const TRichString& text, TStyleWorkbook* file) {
    return AddString(file, text.Value(), text.GetRuns());
  }
  // The same for a plain text (no runs), copied only into a new entry.
  TSSTEntry* AddString(std::u16string_view text);
  static TSSTEntry* CreateEntryFromOtherString(TSST& sst, TStyleWorkbook* file, const TCellValue& value);

  // Drops and frees every entry no cell uses.
  void FixRefs();
  // Numbers the entries in writing order: sorted with repeatable, else in
  // the table's own order.
  std::vector<TSSTEntry*> PrepareToSave(bool repeatable, int64_t& totalRefs);

  // SST, CONTINUE and EXTSST records.
  void SaveToStream(IDataStream& dataStream, TSaveData& saveData);
  int32_t TotalSize(bool repeatable);

 private:
  // A new entry in a free slot of the blocks.
  template <class... TArgs>
  TSSTEntry* NewEntry(TArgs&&... args);
  // Destroys the entry and frees its slot (its pooled characters count as
  // dead until the text blocks are compacted).
  void FreeEntry(TSSTEntry* entry);
  // A copy of the text in the text blocks.
  std::u16string_view PoolText(std::u16string_view text);
  // A plain text read into an entry of its own moves into the text blocks.
  void PoolOwnText(TSSTEntry& entry);
  // The live entries' pooled characters copied into one block, the old
  // blocks freed, when most of the blocks' characters are dead.
  void CompactText();
  // Puts a new entry (from NewEntry) into the table, or frees it and
  // answers the equal one.
  TSSTEntry* Intern(TSSTEntry* entry);
  // The entry equal to the text and runs, added when there is none.
  TSSTEntry* FindOrAdd(TStyleWorkbook* file, const UString& text, std::span<const TRTFRun> runs);
  TSSTEntry* FindOrAddPlain(std::u16string_view text);
  // Append, freeing the new entry when that fails.
  void AppendNew(TSSTEntry* entry);
  // The entry of a plain text (no runs, no far-east data) of the given
  // option flags and hash, or null.
  TSSTEntry* FindPlain(std::u16string_view text, uint8_t optionFlags, int32_t hash) const;
  // Appends an entry no other equals and indexes it.
  void Append(TSSTEntry* entry);
  // Room for count entries in all, count already bounded by the caller.
  void ReserveEntries(size_t count);
  // A fresh index of slotCount slots over the entries.
  void Rehash(size_t slotCount);
  // The index widened to slotCount slots; it must index every entry.
  void Grow(size_t slotCount);
  // Puts a slot value (hash and position + 1) into its first free slot.
  void Place(uint64_t slotValue);
  size_t FirstSlot(int32_t hash) const;
  int64_t Write(IDataStream* dataStream, const std::vector<TSSTEntry*>& entries, int64_t totalRefs);
  static void WriteExtSST(IDataStream& dataStream, const std::vector<TSSTEntry*>& entries);
  static int32_t ExtSSTSize(int32_t count);

  // Room for one entry; a free one links to the next free one.
  union TSlot {
    TSlot* NextFree;
    alignas(TSSTEntry) unsigned char Bytes[sizeof(TSSTEntry)];
  };
  // The blocks of slots, each twice the one before up to a bound; the
  // last one fills from FBlockUsed on.
  std::vector<std::unique_ptr<TSlot[]>> FBlocks;
  size_t FBlockSize = 0;
  size_t FBlockUsed = 0;
  TSlot* FFreeSlots = nullptr;

  // The characters of plain entries, one text after another; the last
  // block fills from FTextUsed on. Blocks double up to a bound; a text
  // longer than that has a block of its own.
  std::vector<std::unique_ptr<char16_t[]>> FTextBlocks;
  size_t FTextBlockSize = 0;
  size_t FTextUsed = 0;
  // Characters pooled in all, and those of freed entries among them.
  size_t FPooledChars = 0;
  size_t FDeadChars = 0;

  // The entries, owned, in first-use order.
  std::vector<TSSTEntry*> FData;
  // Linear probing over a power-of-two count of slots, at most half full:
  // the entry's hash in the high 32 bits, its position + 1 in the low ones;
  // 0 is a free slot.
  std::vector<uint64_t> FSlots;
  int32_t FSlotShift = 64;
  std::vector<TSSTEntry*> FIndexData;
};

// LABEL and RSTRING records as loaded: the record dispatcher turns them into
// shared strings at once; these objects serve only one that was not.
class TLabelRecord : public TCellRecord {
 public:
  static constexpr uint16_t RecordId = 0x0204;
  explicit TLabelRecord(TBytes data) : Data(std::move(data)) {}
  TBytes Data;

  std::unique_ptr<TBaseRecord> DoCopyTo(TSheetInfo*) const override { return std::make_unique<TLabelRecord>(Data); }
  int32_t Get_GetId() const override { return RecordId; }
  uint8_t GetPxlId() const override { return 4; }
  TCellValue GetValue(const IRecordCells* cells) const override;
  double GetNumericValue(TCellValueType& kind, TZozFormulaErrorValue& error) const override;
  void SaveToStream(IDataStream& dataStream, TSaveData& saveData, int32_t row) override;
  int32_t TotalSizeNoHeaders() const override { return int32_t(std::max<size_t>(Data.size(), 6)); }
};

class TRStringRecord : public TLabelRecord {
 public:
  static constexpr uint16_t RecordId = 0x00D6;
  using TLabelRecord::TLabelRecord;
  std::unique_ptr<TBaseRecord> DoCopyTo(TSheetInfo*) const override { return std::make_unique<TRStringRecord>(Data); }
  int32_t Get_GetId() const override { return RecordId; }
  // The text with its runs, whose fonts come from the cell list's workbook.
  TCellValue GetValue(const IRecordCells* cells) const override;
};

// A text cell that keeps its text outside the table (cached values of
// external references read from xlsx); it is never written.
class TxLabelRecord : public TCellRecord {
 public:
  static constexpr uint16_t RecordId = 0x0204;
  explicit TxLabelRecord(UString value) : Value(std::move(value)) {}
  UString Value;

  std::unique_ptr<TBaseRecord> DoCopyTo(TSheetInfo*) const override { return std::make_unique<TxLabelRecord>(Value); }
  int32_t Get_GetId() const override { return RecordId; }
  uint8_t GetPxlId() const override { return 4; }
  TCellValue GetValue(const IRecordCells*) const override { return TCellValue(Value); }
  double GetNumericValue(TCellValueType& kind, TZozFormulaErrorValue& error) const override;
  void SaveToStream(IDataStream& dataStream, TSaveData& saveData, int32_t row) override;
};

}  // namespace dedodiv
