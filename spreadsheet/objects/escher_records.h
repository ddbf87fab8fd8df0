#pragma once
// The Office Drawing records of a drawing held as a tree: every record has an
// 8-byte header (version and instance, record type, body size); a record of
// version 0xF is a container whose body is a run of complete records, any
// other is an atom. Atoms of types without a class of their own keep their
// body as bytes and are written back unchanged.
//
// Ownership: a container owns its children (its record list); the parent
// link and the caches are plain pointers. Destructors that leave a cache
// never throw.
//
// In an xls file the bytes of a tree are cut into BIFF records of at most
// 8224 data bytes. TEscherLoader reads a tree across those records (a header
// or a body may straddle two of them); SplitRecords plans where a write
// starts a new BIFF record (TBreakList) and SaveToStream writes the tree with
// those record headers in place.
//
// Copies: DoCopyTo makes a record's copy for another place, drawing or
// workbook; the copy of a container copies its children, and every copy
// finds the copy of its parent through CopiedTo of the copy generation in
// force, so copied subtrees hang together. Record classes that hold
// identities (shape ids, drawing ids, cache entries) renew them there.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "spreadsheet/recordbase/base_record.h"
#include "spreadsheet/recordbase/copied_gen.h"

namespace dedodiv {

using UString = std::u16string;
class TCoreBaseRecordLoader;
class TSheetInfo;
class TDeletedRanges;
class TObjRecord;
struct TXlsCellRange;
class TEscherContainerRecord;
class TEscherSpgrContainerRecord;

// Which BIFF client record (TXO text or OBJ object) a record of the tree
// waits for while a sheet drawing loads.
enum class TClientType : int32_t { Null = 0, TTXO = 1, ZUzObj = 2 };

// The OBJ or TXO record that a client-data atom of a sheet drawing holds
// (ZUzObj and TTXO derive from it). RemainingData is the BIFF record its
// loader read beyond its own records, from which the drawing's load goes on.
class TBaseClientData {
 public:
  virtual ~TBaseClientData() = default;
  virtual int32_t GetId() const { return 0; }
  virtual void SetId(int32_t) {}
  virtual std::unique_ptr<TBaseClientData> DoCopyTo(TSheetInfo& sheetInfo) = 0;
  // Takes the next object id above maxId where the kind numbers its objects.
  virtual void ArrangeId(int32_t&) {}
  virtual void ArrangeCopyRange(int32_t, int32_t, TSheetInfo&) {}
  virtual void ArrangeInsertRange(const TXlsCellRange&, int32_t, int32_t, TSheetInfo&) {}
  virtual void ArrangeMoveRange(const TXlsCellRange&, int32_t, int32_t, TSheetInfo&) {}
  virtual void ArrangeRenameTable(const UString&, const UString&) {}
  virtual void ArrangeCopySheet(TSheetInfo&) {}
  virtual void UpdateDeletedRanges(TDeletedRanges&) {}
  virtual void ClearBoundsToExternalSheets() {}
  virtual bool HasExternRefs() const { return false; }
  // Which of the two kinds of client record this is.
  virtual TClientType ClientType() const { return TClientType::ZUzObj; }
  // The OBJ record of an object, none for a text object.
  virtual TObjRecord* ObjRecord() const { return nullptr; }
  virtual bool IsXlsxChart() const { return false; }
  // The BIFF records written right after the client-data atom, and their size.
  virtual void SaveToStream(IDataStream& dataStream, TSaveData& saveData) = 0;
  virtual int64_t TotalSize() const = 0;

  static std::unique_ptr<TBaseClientData> Clone(TBaseClientData* clientData, TSheetInfo& sheetInfo) {
    return clientData ? clientData->DoCopyTo(sheetInfo) : nullptr;
  }

  std::unique_ptr<TxBaseRecord> RemainingData;
};

// Office Drawing record types.
struct Msofbt {
  static constexpr int32_t DggContainer = 0xF000;
  static constexpr int32_t BstoreContainer = 0xF001;
  static constexpr int32_t DgContainer = 0xF002;
  static constexpr int32_t SpgrContainer = 0xF003;
  static constexpr int32_t SpContainer = 0xF004;
  static constexpr int32_t SolverContainer = 0xF005;
  static constexpr int32_t Dgg = 0xF006;
  static constexpr int32_t BSE = 0xF007;
  static constexpr int32_t Dg = 0xF008;
  static constexpr int32_t Spgr = 0xF009;
  static constexpr int32_t Sp = 0xF00A;
  static constexpr int32_t OPT = 0xF00B;
  static constexpr int32_t ClientTextbox = 0xF00D;
  static constexpr int32_t ChildAnchor = 0xF00F;
  static constexpr int32_t ClientAnchor = 0xF010;
  static constexpr int32_t ClientData = 0xF011;
  static constexpr int32_t SplitMenuColors = 0xF11E;
};

// The 8 bytes in front of every record.
struct TEscherRecordHeader {
  static constexpr int32_t Len = 8;
  int32_t Pre = 0;
  int32_t Id = 0;
  int64_t Size = 0;

  TEscherRecordHeader() = default;
  // Version and instance word and type in 16 unsigned bits, size in 32; a
  // value outside is a range error.
  TEscherRecordHeader(int64_t pre, int64_t id, int64_t size);
  // The three fields at offsets 0, 2 and 4 of 8 bytes.
  static TEscherRecordHeader FromBytes(std::span<const uint8_t> bytes);
  void ToBytes(uint8_t out[8]) const;
};

// What the records of a tree ask of the drawing they belong to.
class TCoreEscherDwgCache {
 public:
  virtual ~TCoreEscherDwgCache() = default;
  // The top group container of the drawing, or none.
  virtual TEscherSpgrContainerRecord* GetPatriarch() const = 0;
};

class TCoreEscherDwgGroupCache {
 public:
  virtual ~TCoreEscherDwgGroupCache() = default;
};

// One planned break: where a new BIFF record starts.
struct TRBreak {
  int32_t Id = 0;        // the BIFF record id that starts here (0 closes the plan)
  int32_t Size = 0;      // data size of the BIFF record that ends here
  int64_t AcumSize = 0;  // Size summed over this and every earlier entry
};

// The plan of one write: the breaks in order and the extra data that each
// BIFF record carries ahead of its drawing bytes.
class TBreakList {
 public:
  TBreakList(int64_t zeroPos, TBytes extraData);

  void Add(const TRBreak& entry) { FList.push_back(entry); }
  void Add(int32_t id, int32_t size);
  // The stream position of the next break.
  int64_t AcumSize() const;
  void AddToZeroPos(int64_t delta) { ZeroPos += delta; }
  void IncCurrent() { ++CurrentPos; }
  int32_t CurrentId() const;
  // The data size of the BIFF record that starts at the current break.
  int32_t CurrentSize() const;
  const TBytes& GetExtraData() const { return CurrentPos == 0 ? FExtraData : FExtraData2; }
  int32_t ExtraDataLen() const { return static_cast<int32_t>(FExtraData.size()); }
  int32_t Count() const { return static_cast<int32_t>(FList.size()); }
  const TRBreak& Item(int32_t index) const;

  int32_t CurrentPos = 0;
  int64_t ZeroPos = 0;

 private:
  TBytes FExtraData;
  TBytes FExtraData2;
  std::vector<TRBreak> FList;
};

// The split state threaded through SplitRecords.
struct TSplitState {
  int32_t NextPos = 0;     // drawing bytes already in the current BIFF record
  int64_t RealSize = 0;    // bytes of the whole write so far
  int32_t NextDwg = -1;    // when positive: a new BIFF record starts at the next header
  int32_t ContinueRecord = Xlr::CONTINUE;
  int32_t ExtraDataLen = 0;
};

class TEscherRecord {
 public:
  TEscherRecord(const TEscherRecordHeader& header, TCoreEscherDwgGroupCache* dwgGroupCache,
                TCoreEscherDwgCache* dwgCache, TEscherContainerRecord* parent);
  virtual ~TEscherRecord() = default;
  TEscherRecord& operator=(const TEscherRecord&) = delete;

  TEscherContainerRecord* Parent() const { return FParent; }
  void SetParent(TEscherContainerRecord* parent) { FParent = parent; }

  // A record of the same class with the fields copied; identities (cache
  // entries, slots, children) are not taken over.
  virtual std::unique_ptr<TEscherRecord> MemberwiseClone() const = 0;
  // The copy for another place: the copy's caches are the given ones and its
  // parent the copy of this record's parent made in the same copy
  // generation, else this record's own parent. The copy is not added to any
  // list. A failure frees the half-made copy.
  virtual std::unique_ptr<TEscherRecord> DoCopyTo(int32_t rowOffset, int32_t colOffset,
                                                  TCoreEscherDwgCache* newDwgCache,
                                                  TCoreEscherDwgGroupCache* newDwgGroupCache, TSheetInfo& sheetInfo);
  static std::unique_ptr<TEscherRecord> Clone(TEscherRecord* record, int32_t rowOffset, int32_t colOffset,
                                              TCoreEscherDwgCache* newDwgCache,
                                              TCoreEscherDwgGroupCache* newDwgGroupCache, TSheetInfo& sheetInfo);
  // The copy made of this record in that generation; none (and forgotten)
  // for another generation.
  TEscherRecord* CopiedTo(const TCopiedGen& generation);
  // The top-level object (the record right below the patriarch) that holds
  // this record; the record itself without a drawing cache, none when the
  // record is not below the patriarch.
  TEscherRecord* FindRoot();
  TEscherSpgrContainerRecord* Patriarch() const;
  // Copies the top-level object that holds this record, within its drawing,
  // appended to the patriarch; the copy of this record inside it.
  TEscherRecord* CopyDwg(int32_t rowOffset, int32_t colOffset, TSheetInfo& sheetInfo);

  // Rows or columns inserted (positive counts) or deleted (negative) at the
  // range, a range of cells moved, a table renamed. Records that say
  // something about cells act; containers pass the call to their children.
  virtual void ArrangeInsertRange(const TXlsCellRange&, int32_t, int32_t, TSheetInfo&, bool) {}
  virtual void ArrangeMoveRange(const TXlsCellRange&, int32_t, int32_t, TSheetInfo&) {}
  virtual void ArrangeRenameTable(const UString&, const UString&) {}

  // Called once by the loader when the record is complete.
  virtual void AfterCreate() {}
  virtual bool HasExternRefs() const { return false; }
  // The body read so far (the whole body for records that keep no buffer).
  virtual void LoadBiff8(std::span<const uint8_t> body) = 0;
  // The body buffer, or none when the record keeps none.
  virtual TBytes* GetData() { return nullptr; }
  virtual void SaveToStream(IDataStream& dataStream, TSaveData& saveData, TBreakList& breakList);
  virtual int64_t TotalSizeNoSplit() const { return TEscherRecordHeader::Len; }
  bool Loaded() const { return LoadedDataSize == TotalDataSize; }
  virtual bool WaitingClientData(TClientType& clientType) const;
  virtual void AssignClientData(std::unique_ptr<TBaseClientData> clientData, bool copied);
  virtual void SplitRecords(TSplitState& state, TBreakList* breakList) const;
  // -1, 0 or 1; none sorts after every record.
  virtual int32_t CompareRec(const TEscherRecord* other) const;
  virtual bool IsContainer() const { return false; }

  int32_t Instance() const { return (Pre >> 4) & 0xFFF; }
  int32_t Version() const { return Pre & 0xF; }
  // Adds loaded body bytes; more than the body holds is an internal error.
  void AddLoaded(int64_t count);

  // The BIFF writer's steps.
  static void IncNextPos(TSplitState& state, int64_t size, TBreakList* breakList);
  static void CheckSplit(IDataStream& dataStream, TSaveData& saveData, TBreakList& breakList);
  static void WriteNewRecord(IDataStream& dataStream, TSaveData& saveData, TBreakList& breakList);

  TCoreEscherDwgCache* DwgCache;
  TCoreEscherDwgGroupCache* DwgGroupCache;
  int32_t Pre;
  int32_t Id;
  int32_t TotalDataSize;
  int32_t LoadedDataSize = 0;

 protected:
  void SplitHeader(TSplitState& state, TBreakList* breakList) const;
  void SaveHeader(IDataStream& dataStream, TSaveData& saveData, TBreakList& breakList) const;
  // Writes a body after its header, cut where the plan starts new records.
  static void WriteBody(IDataStream& dataStream, TSaveData& saveData, TBreakList& breakList,
                        std::span<const uint8_t> body);
  // The memberwise copy: no parent's list holds it yet and it is nobody's
  // copy source.
  TEscherRecord(const TEscherRecord& other);
  // The copy's parent within a copy pass, set by DoCopyTo.
  void SetCopyParent(const TEscherRecord& source, TSheetInfo& sheetInfo);
  TEscherContainerRecord* FParent;
  TEscherRecord* FCopiedTo = nullptr;
  TCopiedGen CopiedToGen;

 private:
  friend class TEscherLoader;
  // The body gathered while it arrives, for records that keep no buffer.
  TBytes FLoadBuffer;
};

// The children of a container, in order; nil entries sort last.
class TEscherRecordList {
 public:
  void Add(std::unique_ptr<TEscherRecord> record);
  void Insert(int32_t index, std::unique_ptr<TEscherRecord> record);
  void Delete(int32_t index);
  // Frees the record when it is in the list; its former index or -1.
  int32_t Remove(const TEscherRecord* record);
  int32_t IndexOf(const TEscherRecord* record) const;
  int32_t Count() const { return static_cast<int32_t>(FList.size()); }
  // A negative index reads the first record; past the end is an index error.
  TEscherRecord* Item(int32_t index) const;
  void Swap(int32_t a, int32_t b);
  void Sort();
  // Sorts first when needed; the index found, or where the record would go.
  bool Find(const TEscherRecord* record, int32_t& index);
  void SaveToStream(IDataStream& dataStream, TSaveData& saveData, TBreakList& breakList);
  int64_t TotalSizeNoSplit() const;
  // Frees the records from the last one to the first.
  void Clear() noexcept;
  // Appends the copies of the source's records, in order. A source that is
  // this list is an internal error.
  void CopyFrom(int32_t rowOffset, int32_t colOffset, const TEscherRecordList* source,
                TCoreEscherDwgCache* newDwgCache, TCoreEscherDwgGroupCache* newDwgGroupCache,
                TSheetInfo& sheetInfo);
  bool Sorted() const { return FSorted; }

 private:
  std::vector<std::unique_ptr<TEscherRecord>> FList;
  bool FSorted = false;
};

class TEscherContainerRecord : public TEscherRecord {
 public:
  using TEscherRecord::TEscherRecord;
  ~TEscherContainerRecord() override;
  std::unique_ptr<TEscherRecord> MemberwiseClone() const override {
    return std::unique_ptr<TEscherRecord>(new TEscherContainerRecord(*this));
  }
  std::unique_ptr<TEscherRecord> DoCopyTo(int32_t rowOffset, int32_t colOffset, TCoreEscherDwgCache* newDwgCache,
                                          TCoreEscherDwgGroupCache* newDwgGroupCache,
                                          TSheetInfo& sheetInfo) override;
  void ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount, TSheetInfo& sheetInfo,
                          bool forced) override;
  void ArrangeMoveRange(const TXlsCellRange& range, int32_t newRow, int32_t newCol, TSheetInfo& sheetInfo) override;
  void ArrangeRenameTable(const UString& oldName, const UString& newName) override;

  TEscherRecordList& ContainedRecords() { return FContainedRecords; }
  const TEscherRecordList& ContainedRecords() const { return FContainedRecords; }
  // The last child; a container without children raises ErrLoadingEscher.
  TEscherRecord* LastRecord() const;
  // The first direct child of class T (or derived from it).
  template <typename T>
  T* FindRec() const {
    for (int32_t i = 0; i < FContainedRecords.Count(); ++i)
      if (auto* r = dynamic_cast<T*>(FContainedRecords.Item(i))) return r;
    return nullptr;
  }

  bool HasExternRefs() const override;
  void LoadBiff8(std::span<const uint8_t>) override {}
  void SaveToStream(IDataStream& dataStream, TSaveData& saveData, TBreakList& breakList) override;
  int64_t TotalSizeNoSplit() const override;
  bool WaitingClientData(TClientType& clientType) const override;
  void AssignClientData(std::unique_ptr<TBaseClientData> clientData, bool copied) override;
  void SplitRecords(TSplitState& state, TBreakList* breakList) const override;
  bool IsContainer() const override { return true; }

 protected:
  // A copy without children.
  TEscherContainerRecord(const TEscherContainerRecord& other) : TEscherRecord(other) {}
  TEscherRecordList FContainedRecords;
};

// An atom that keeps its body as bytes.
class TEscherDataRecord : public TEscherRecord {
 public:
  // Loader form: the body arrives piece by piece; the buffer grows with
  // the bytes read, never ahead of them.
  TEscherDataRecord(const TEscherRecordHeader& header, TCoreEscherDwgGroupCache* dwgGroupCache,
                    TCoreEscherDwgCache* dwgCache, TEscherContainerRecord* parent);
  // A complete record with the given body.
  TEscherDataRecord(const TEscherRecordHeader& header, TBytes body, TCoreEscherDwgGroupCache* dwgGroupCache,
                    TCoreEscherDwgCache* dwgCache, TEscherContainerRecord* parent);

  TBytes Data;
  void ClearData() { std::fill(Data.begin(), Data.end(), uint8_t(0)); }
  std::unique_ptr<TEscherRecord> MemberwiseClone() const override {
    return std::unique_ptr<TEscherRecord>(new TEscherDataRecord(*this));
  }

  void LoadBiff8(std::span<const uint8_t>) override {}
  TBytes* GetData() override { return &Data; }
  void SaveToStream(IDataStream& dataStream, TSaveData& saveData, TBreakList& breakList) override;
  int64_t TotalSizeNoSplit() const override { return TEscherRecordHeader::Len + int64_t(TotalDataSize); }
  void SplitRecords(TSplitState& state, TBreakList* breakList) const override;
  int32_t CompareRec(const TEscherRecord* other) const override;

 protected:
  TEscherDataRecord(const TEscherDataRecord& other) = default;
};

// Builds trees from the drawing bytes of BIFF records.
class TEscherLoader {
 public:
  static bool IsContainer(int32_t pre) { return (pre & 0xF) == 0xF; }
  // A new record of the class its header asks for, appended to container.
  static TEscherRecord* CreateRecord(const TEscherRecordHeader& header, TEscherContainerRecord& container,
                                     bool headerImage, bool chartCoords, TCoreEscherDwgGroupCache* dwgGroupCache,
                                     TCoreEscherDwgCache* dwgCache);
  // Loads records into the container until it is complete or the BIFF data
  // runs out; called again with the next BIFF record it goes on. A record
  // whose length runs past its container raises ErrLoadingEscher.
  static void LoadContainerRecord(TEscherContainerRecord& container, TxBaseRecord*& record, int32_t& pos,
                                  bool headerImage, bool chartCoords, TCoreBaseRecordLoader* recordLoader,
                                  TCoreEscherDwgGroupCache* dwgGroupCache, TCoreEscherDwgCache* dwgCache,
                                  int32_t depth = 0);
  // Loads as much of one atom's body as the BIFF data holds.
  static void LoadDataRecord(TEscherRecord& record, TxBaseRecord*& biffRecord, int32_t& pos,
                             TCoreBaseRecordLoader* recordLoader);

  // Containers nest no deeper than this.
  static constexpr int32_t MaxDepth = 64;
};

// The owner's protocol: the bytes a tree takes in the file, and its write.
struct TEscherWriter {
  // BIFF record headers, extra data and the drawing bytes.
  static int64_t TotalSize(const TEscherRecord& root, int32_t mainRecordId, const TBytes& extraData);
  static void SaveToStream(TEscherRecord& root, IDataStream& dataStream, TSaveData& saveData,
                           int32_t mainRecordId, const TBytes& extraData);
};

// The BIFF records that carry drawing bytes; they are loaded from and
// written by their owners.
class TXlsEscherRecord : public TxBaseRecord {
 public:
  using TxBaseRecord::TxBaseRecord;
};
class TBaseDrawingGroupRecord : public TXlsEscherRecord {
 public:
  using TXlsEscherRecord::TXlsEscherRecord;
};
class TDrawingGroupRecord : public TBaseDrawingGroupRecord {
 public:
  using TBaseDrawingGroupRecord::TBaseDrawingGroupRecord;
};
class THeaderImageGroupRecord : public TBaseDrawingGroupRecord {
 public:
  using TBaseDrawingGroupRecord::TBaseDrawingGroupRecord;
};
class TBaseDrawingRecord : public TXlsEscherRecord {
 public:
  using TXlsEscherRecord::TXlsEscherRecord;
};
class TDrawingRecord : public TBaseDrawingRecord {
 public:
  using TBaseDrawingRecord::TBaseDrawingRecord;
};
class THeaderImageRecord : public TBaseDrawingRecord {
 public:
  using TBaseDrawingRecord::TBaseDrawingRecord;
};

}  // namespace dedodiv
