#pragma once
// The rows of a sheet: the ROW record, the per-row lists of cell entries
// (sorted by strictly increasing column, owning their cells' records), the
// column shift of an insertion and the writers that join adjacent RK
// numbers and blanks into MULRK and MULBLANK records. The same walk sizes
// and writes a row, so sizes computed before a save match the bytes.
//
// A column shift checks every cell it would move before it moves any, so a
// refused shift leaves the row as it was.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <vector>

#include "spreadsheet/core/core_enums.h"
#include "spreadsheet/package/future_storage.h"
#include "spreadsheet/records/cell_records.h"
#include "spreadsheet/records/raw_records.h"
#include "spreadsheet/records/row_blocks.h"
#include "spreadsheet/values/cell_range.h"

namespace dedodiv {

class TFormulaCache;
class TBiff8XFMap;

// Masks of TRowRecord::BoolFlags.
enum class TRowRecordBoolFlags : uint8_t {
  ThickTopMask = 1,
  ThickBottomMask = 2,
  PhoneticMask = 4,
  MarkForAutofitMask = 8,
  HasMergedCellMask = 16,
};

class TRowRecord final : public TBaseRowColRecord {
 public:
  static constexpr uint16_t RecordId = 0x0208;
  static constexpr int32_t MaxRowHeight = 8190;

  // From a loaded ROW record; with an XF map the row's XF is mapped.
  TRowRecord(const TBytes& data, const TBiff8XFMap* xfMap);
  TRowRecord(int32_t xf, bool formatted, int32_t height, bool customHeight, bool collapsed, bool hidden,
             int32_t outlineLevel, bool phonetic, bool thickTop, bool thickBottom);
  TRowRecord(int32_t height, bool autoHeight);
  // Takes the fields of another record (its kept xlsx content included).
  TRowRecord(TRowRecord&& other) noexcept;

  // Ordered to pack tightly: a sheet holds a record for each row it
  // describes, up to a million of them.
  uint8_t OptionFlags1 = 0;
  uint8_t BoolFlags = 0;
  uint16_t FHeight = 0;
  int32_t FXF = 0;
  uint16_t Reserved = 0;
  // The height an xlsx file gave finer than the twip, in millionths of a
  // point; 0 when the twips are the height. Set_Height drops it.
  uint32_t FExactHeight = 0;
  std::unique_ptr<TFutureStorage> FutureStorage;
  double AutofitAdjustment = 0;
  int32_t AutofitAdjustmentFixed = 0;
  int32_t MinHeight = 0;
  int32_t MaxHeight = 0;
  int32_t KeepTogether = 0;

  bool GetBoolFlag(TRowRecordBoolFlags f) const { return (BoolFlags & uint8_t(f)) != 0; }
  void SetBoolFlag(TRowRecordBoolFlags f, bool v) {
    BoolFlags = v ? uint8_t(BoolFlags | uint8_t(f)) : uint8_t(BoolFlags & ~uint8_t(f));
  }
  bool ThickTop() const { return GetBoolFlag(TRowRecordBoolFlags::ThickTopMask); }
  bool ThickBottom() const { return GetBoolFlag(TRowRecordBoolFlags::ThickBottomMask); }
  bool Phonetic() const { return GetBoolFlag(TRowRecordBoolFlags::PhoneticMask); }

  // The row's XF when it is formatted, else 0; setting it formats the row.
  int32_t Get_XF() const { return IsFormatted() ? FXF : 0; }
  void Set_XF(int32_t xf) {
    OptionFlags1 |= 0x80;
    FXF = xf;
  }
  int32_t Get_Height() const { return FHeight; }
  void Set_Height(int32_t height);
  // Keeps a height read in points beside the twips it was truncated to, so
  // that an xlsx save writes it back as read (18.1322, not 18.1); up to six
  // decimals are kept. A height that is not within the twips is ignored.
  void SetExactHeight(double points);
  // The height in points: the exact one kept from the file, else the twips'.
  double HeightInPoints() const;
  bool HasExactHeight() const { return FExactHeight != 0; }

  void ManualHeight() { OptionFlags1 |= 0x40; }
  void AutoHeight() { OptionFlags1 &= uint8_t(~0x40); }
  bool IsAutoHeight() const { return (OptionFlags1 & 0x40) == 0; }
  void Hide(bool value) { OptionFlags1 = value ? uint8_t(OptionFlags1 | 0x20) : uint8_t(OptionFlags1 & ~0x20); }
  bool IsHidden() const { return (OptionFlags1 & 0x20) != 0; }
  bool IsCollapsed() const { return (OptionFlags1 & 0x10) != 0; }
  bool IsFormatted() const { return (OptionFlags1 & 0x80) != 0; }
  // The 16-bit option word as written.
  int32_t GetOptions() const { return OptionFlags1 + 0x100; }
  void SetOptions(int32_t value) { OptionFlags1 = uint8_t(value); }
  void SetRowOutlineLevel(int32_t level) { OptionFlags1 = uint8_t((OptionFlags1 & ~0x07) | (level & 0x07)); }
  int32_t GetRowOutlineLevel() const { return OptionFlags1 & 0x07; }
  void Collapse(int32_t level, TCollapseChildrenMode childrenMode, bool flag);
  // Whether the row differs from a default row of that height and hidden state.
  bool IsModified(int32_t defaultHeight, bool defaultHidden) const;
  void AddFutureStorage(const TFutureStorageRecord* record) { TFutureStorage::Add(FutureStorage, record); }

  // The ROW record for the columns of a saved range within rMinCol..rMaxCol.
  void SaveRangeToStream(IDataStream& dataStream, TSaveData& saveData, int32_t left, int32_t right, int32_t row,
                         int32_t rMinCol, int32_t rMaxCol) const;
  void SaveToStream(IDataStream& dataStream, TSaveData& saveData, int32_t row, int32_t firstCol,
                    int32_t lastColPlus1) const;
  // A row record needs its row's columns: this form is refused.
  void SaveToStream(IDataStream& dataStream, TSaveData& saveData, int32_t row) override;
  int32_t XFPlusFlags(int32_t xf) const;
  void SaveToPxl(TPxlStream& pxlStream, int32_t row, TPxlSaveData& saveData) const;

  std::unique_ptr<TBaseRecord> DoCopyTo(TSheetInfo* sheetInfo) const override;
  int32_t Get_GetId() const override { return RecordId; }
  uint8_t GetPxlId() const override { return 8; }
  int32_t TotalSizeNoHeaders() const override { return 16; }

 private:
  TRowRecord() = default;
  // Every field but the kept xlsx content.
  void CopyPlainFields(const TRowRecord& other);
};

// The ROW record of a row object, held in the object's own storage: a loaded
// sheet has a record for nearly every row, so a row costs one allocation
// instead of two. It reads like a pointer that owns its record; a record
// handed over is moved into the storage.
class TRowRecordSlot {
 public:
  TRowRecordSlot() = default;
  ~TRowRecordSlot() { reset(); }
  TRowRecordSlot(const TRowRecordSlot&) = delete;
  TRowRecordSlot& operator=(const TRowRecordSlot&) = delete;

  TRowRecord* get() const { return FRecord; }
  TRowRecord* operator->() const { return FRecord; }
  TRowRecord& operator*() const { return *FRecord; }
  explicit operator bool() const { return FRecord != nullptr; }
  friend bool operator==(const TRowRecordSlot& slot, std::nullptr_t) { return slot.FRecord == nullptr; }

  // Replaces the held record with one built from record's fields.
  TRowRecordSlot& operator=(TRowRecord&& record);
  // The same; a null record empties the slot.
  TRowRecordSlot& operator=(std::unique_ptr<TRowRecord> record);
  TRowRecordSlot& operator=(std::nullptr_t) {
    reset();
    return *this;
  }
  // Takes the other slot's record and leaves that slot empty.
  TRowRecordSlot& operator=(TRowRecordSlot&& other) noexcept;
  void reset();

 private:
  alignas(TRowRecord) unsigned char FStorage[sizeof(TRowRecord)];
  TRowRecord* FRecord = nullptr;  // the record built in FStorage, or null
};

// The cells of one row.
class TBaseRowColRecordList {
 public:
  TBaseRowColRecordList() = default;
  virtual ~TBaseRowColRecordList();
  TBaseRowColRecordList(const TBaseRowColRecordList&) = delete;
  TBaseRowColRecordList& operator=(const TBaseRowColRecordList&) = delete;

  int32_t Count() const { return int32_t(FList.size()); }
  // The cells in column order, for writers that walk a whole row.
  std::span<const TCell> Items() const { return FList; }
  // Index access without notifications; outside 0..Count-1 a range error.
  const TCell& Item(int32_t index) const;
  void SetItem(int32_t index, const TCell& cell);

  // True and the position of the column's cell, or false and the position
  // a cell of that column would take.
  bool Find(int32_t col, int32_t& index) const;
  // Replaces the column's cell (freeing its record) or inserts the cell.
  void Add(const TCell& cell);
  void Insert(int32_t index, const TCell& cell);
  void Replace(int32_t index, const TCell& cell);
  void RemoveAt(int32_t index);
  // Removes the entry without freeing its record (handed elsewhere).
  void DeleteAndNotDestroy(int32_t index);
  virtual void Clear();
  void SetXF(int32_t index, int32_t xf) { SetItem(index, Item(index).ChangeXF(xf)); }
  void SetCol(int32_t index, int32_t col) { SetItem(index, Item(index).ChangeCol(col)); }
  void DecCol(int32_t index) { SetItem(index, Item(index).IncCol(-1)); }

  virtual int32_t Get_SaveXF() const { return 1; }
  virtual bool HasData() const { return !FList.empty(); }
  virtual void CopyFrom(const TBaseRowColRecordList* source, TSheetInfo* sheetInfo);
  virtual void UpdateCopy(const TBaseRowColRecordList* /*source*/, TSheetInfo* /*sheetInfo*/, bool /*copyRowRecord*/) {}
  virtual void UpdateRow(TBaseRowColRecordList* /*source*/) {}

  // Refuses, without changing anything, a column insertion that would move
  // a cell of this row past the sheet's last column.
  void CheckInsertRangeCols(int32_t row, const TXlsCellRange& range, int32_t count, const TSheetInfo* sheetInfo) const;
  // Moves the cells at and right of range.Left by count × the range width,
  // after checking them all.
  void ArrangeInsertRangeCols(int32_t row, const TXlsCellRange& range, int32_t count, const TSheetInfo* sheetInfo);

  virtual int32_t Get_TotalSize() const;
  int32_t Get_TotalSizeNoHeaders() const;
  virtual int32_t TotalRangeSize(int32_t row, const TXlsCellRange& range) const;
  void SaveToStream(IDataStream& dataStream, TSaveData& saveData, int32_t row);
  void SaveRangeToStream(IDataStream& dataStream, TSaveData& saveData, int32_t row, const TXlsCellRange& range);
  // Every cell, column byte included; cells Pocket Excel cannot hold are
  // left out and reported.
  void SaveToPxl(TPxlStream& pxlStream, int32_t row, TPxlSaveData& saveData) const;

 protected:
  virtual void OnAdd(const TCell& /*cell*/, int32_t /*index*/) {}
  virtual void OnDelete(const TCell& /*cell*/, int32_t /*index*/) {}
  // The walk that writes (with a stream) or measures (without one) the
  // cells of a row within a range.
  virtual int32_t WalkRange(IDataStream* dataStream, TSaveData* saveData, int32_t row,
                            const TXlsCellRange& range) const;
  int32_t ShiftOf(int32_t row, const TXlsCellRange& range, int32_t count, const TSheetInfo* sheetInfo) const;

  TRowCells FList;
};

class TCellRecordList : public TBaseRowColRecordList {
 public:
  explicit TCellRecordList(TFormulaCache* formulaCache = nullptr, int32_t capacity = 0);
  TFormulaCache* FormulaCache;
  virtual bool Get_CanJoinRecords() const { return false; }
  // The bytes of the whole row as the joining walk writes them.
  int32_t Get_TotalSize() const override;
  // The next position of the joining walk from index.
  int32_t GoNext(int32_t index) const { return index + 1; }
  void TrimToSize() { FList.FitTo(FList.size()); }

 protected:
  void OnAdd(const TCell& cell, int32_t index) override;
  void OnDelete(const TCell& cell, int32_t index) override;
  int32_t WalkRange(IDataStream* dataStream, TSaveData* saveData, int32_t row,
                    const TXlsCellRange& range) const override;
};

// The cached values of a chart sheet: XF written as 0, never joined.
class TChartCellRecordList : public TCellRecordList {
 public:
  TChartCellRecordList() : TCellRecordList(nullptr) {}
  int32_t Get_SaveXF() const override { return -1; }
};

// A worksheet row: its cells and its ROW record.
class TCellAndRowRecordList : public TCellRecordList {
 public:
  using TCellRecordList::TCellRecordList;
  // A row with room for capacity cells: with blocks, built in them with its
  // cells right behind it (on the heap when the row is wider than a block
  // takes); without, on the heap.
  static std::unique_ptr<TCellAndRowRecordList> Create(TFormulaCache* formulaCache, int32_t capacity,
                                                       TRowBlocks* blocks);
  // Frees a row built in a block by giving its piece back to the block.
  static void operator delete(TCellAndRowRecordList* row, std::destroying_delete_t);
  // A heap row whose construction fails (delete expressions take the one above).
  static void operator delete(void* memory) { ::operator delete(memory); }

  TRowRecordSlot RowRecord;
  // rMinCol in bits 16-29, rMaxCol in bits 0-13.
  uint32_t MinMaxCol = 0;

  int32_t Get_rMinCol() const { return int32_t((MinMaxCol >> 16) & 0x3FFF); }
  int32_t Get_rMaxCol() const { return int32_t(MinMaxCol & 0x3FFF); }
  void Set_rMinCol(int32_t v) { MinMaxCol = (MinMaxCol & 0x3FFFu) | (uint32_t(v & 0x3FFF) << 16); }
  void Set_rMaxCol(int32_t v) { MinMaxCol = (MinMaxCol & (0x3FFFu << 16)) | uint32_t(v & 0x3FFF); }

  bool Get_CanJoinRecords() const override { return true; }
  bool HasData() const override { return !FList.empty() || RowRecord != nullptr; }
  void CopyFrom(const TBaseRowColRecordList* source, TSheetInfo* sheetInfo) override;
  void UpdateCopy(const TBaseRowColRecordList* source, TSheetInfo* sheetInfo, bool copyRowRecord) override;
  void UpdateRow(TBaseRowColRecordList* source) override;
  // The cells' bytes plus the ROW record's, which the sheet writes in its
  // block of rows.
  int32_t TotalRangeSize(int32_t row, const TXlsCellRange& range) const override;

 private:
  bool FInBlock = false;
};

// A loaded DIMENSIONS record (the sheet writes a fresh one).
class TDimensionsRecord : public TRecordWithCopy<TDimensionsRecord> {
 public:
  static constexpr uint16_t RecordId = 0x0200;
  using TRecordWithCopy::TRecordWithCopy;
  uint32_t FirstRow() const { return GetCardinal(0); }
  uint32_t LastRow() const { return GetCardinal(4); }
  int32_t FirstCol() const { return GetWord(8); }
  int32_t LastCol() const { return GetWord(10); }
};

}  // namespace dedodiv
