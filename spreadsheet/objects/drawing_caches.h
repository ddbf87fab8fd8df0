#pragma once
// The indexes a sheet drawing keeps over the records of its tree, so that it
// answers by position, by shape id or by picture without walking the tree:
// the shape records by shape id, the anchors of the top-level objects in
// object order (the object index of the drawing API is a position there),
// and the shape property records that hold pictures.
//
// No cache owns its records: a record enters its cache when it is created,
// loaded or copied and leaves it when it is freed (unless the whole drawing
// is going), always by its own identity. Leaving never throws.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "spreadsheet/core/lists.h"

namespace dedodiv {

class TEscherSpRecord;
class TEscherBaseClientAnchorRecord;
class TEscherOPTRecord;
class TEscherClientDataRecord;
class TSheetInfo;
class TDeletedRanges;
struct TXlsCellRange;

template <typename T>
class TEscherRecordCache {
 public:
  TEscherRecordCache() { FList.reserve(4); }
  virtual ~TEscherRecordCache() = default;
  TEscherRecordCache(const TEscherRecordCache&) = delete;
  TEscherRecordCache& operator=(const TEscherRecordCache&) = delete;

  int32_t Count() const { return static_cast<int32_t>(FList.size()); }
  T* Item(int32_t index) const {
    if (index < 0 || index >= Count()) ThrowIndexOutOfBounds();
    return FList[size_t(index)];
  }
  void Add(T* record) {
    FList.push_back(record);
    FSorted = false;
    ListModified = true;
  }
  // Takes out the first entry that is this very record; nothing when the
  // record is not here.
  void Remove(const T* record) noexcept {
    const auto it = std::find(FList.begin(), FList.end(), record);
    if (it == FList.end()) return;
    FList.erase(it);
    ListModified = true;
  }
  void Delete(int32_t index) {
    if (index < 0 || index >= Count()) ThrowIndexOutOfBounds();
    FList.erase(FList.begin() + index);
    ListModified = true;
  }
  bool Sorted() const { return FSorted; }

  bool ListModified = false;

 protected:
  std::vector<T*> FList;
  bool FSorted = false;
};

// The shape records, sorted by shape id on demand.
class TEscherShapeCache : public TEscherRecordCache<TEscherSpRecord> {
 public:
  // Orders by shape id; entries of equal ids may end in any order.
  void Sort();
  // Sorts first when needed. The first entry with the id (true), or where
  // one would go (false).
  bool Find(uint32_t shapeId, int32_t& index);
  // Takes out this very record among the entries of its id (a loaded file
  // may repeat an id): found by identity, never another record's entry.
  void RemoveShape(const TEscherSpRecord* record) noexcept;
};

// The anchors of the top-level objects in drawing order.
class TEscherAnchorCache : public TEscherRecordCache<TEscherBaseClientAnchorRecord> {
 public:
  void Swap(int32_t a, int32_t b);
  int32_t VisibleCount() const { return Count(); }
  TEscherBaseClientAnchorRecord* VisibleItem(int32_t index) const { return Item(index); }
  static int32_t VisibleIndex(int32_t index) { return index; }

  // Every anchor in order, with the same arguments.
  void ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount, TSheetInfo& sheetInfo,
                          bool forced);
  void ArrangeMoveRange(const TXlsCellRange& range, int32_t newRow, int32_t newCol, TSheetInfo& sheetInfo);
};

// The client-data records of the drawing (OBJ and TXO holders), through
// which range changes reach the formulas of the objects, and which finds an
// object by its OBJ id. The id index is filled lazily: a lookup enters only
// the records registered since the previous one, under a lock of its own.
class TEscherObjCache : public TEscherRecordCache<TEscherClientDataRecord> {
 public:
  // Takes the record out of the list and of the id index (only its own
  // entry there, never another record's of the same id); nothing for a
  // record not here. Never throws.
  void Remove(const TEscherClientDataRecord* record) noexcept;
  // The record of the object id, none when no record has it. Among records
  // entered in one pass with equal ids the one registered first wins.
  TEscherClientDataRecord* GetObj(int32_t objId) const;
  // As GetObj, but never a text box.
  TEscherClientDataRecord* FindObjId(int32_t objId) const;
  // As FindObjId, for many ids while the list stays as it is: `objects`,
  // empty at the first call, indexes the objects past the text boxes the
  // first time an id is not found at once (a load's notes naming ids no
  // object has looked through the whole list for each).
  TEscherClientDataRecord* FindObjId(int32_t objId,
                                     std::optional<std::unordered_map<int32_t, TEscherClientDataRecord*>>& objects) const;
  // Each record in turn, the list copied first: an operation may free one.
  std::vector<TEscherClientDataRecord*> Snapshot() const { return FList; }

  // Sheet-wide reference fixes, passed to each record's client data.
  void ClearBoundsToExternalSheets();
  void ArrangeCopySheet(TSheetInfo& sheetInfo);
  void UpdateDeletedRanges(TDeletedRanges& deletedRanges);
  void ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount, TSheetInfo& sheetInfo,
                          bool forced);
  void ArrangeMoveRange(const TXlsCellRange& range, int32_t newRow, int32_t newCol, TSheetInfo& sheetInfo);
  void ArrangeRenameTable(const std::u16string& oldName, const std::u16string& newName);

 private:
  mutable std::unique_ptr<std::unordered_map<int32_t, TEscherClientDataRecord*>> FObjsById;
  mutable std::mutex FObjsByIdLock;
  mutable int32_t FObjIdCount = 0;
};

// One object of a name, and the next object of the same name. Freeing a
// node frees the nodes after it, walking the chain.
class TLinkedOpts {
 public:
  explicit TLinkedOpts(TEscherOPTRecord* opt) : Opt(opt) {}
  ~TLinkedOpts();
  TLinkedOpts(const TLinkedOpts&) = delete;
  TLinkedOpts& operator=(const TLinkedOpts&) = delete;

  TEscherOPTRecord* Opt;
  std::unique_ptr<TLinkedOpts> Next;
};

// Finds shape property records by object name (letter case ignored; a
// name finds an object only when no other object of the sheet has it) and
// by shape id, and knows which blocks of 1024 shape ids the sheet uses.
// Records registered before their shape has an id wait in a pending list
// and are entered at the next lookup or removal.
class TEscherOptByNameCache {
 public:
  TEscherOptByNameCache() = default;
  TEscherOptByNameCache(const TEscherOptByNameCache&) = delete;
  TEscherOptByNameCache& operator=(const TEscherOptByNameCache&) = delete;

  void AddShapeId(TEscherOPTRecord* record);
  // A record already in the chain of its name is not entered twice.
  void AddShapeName(TEscherOPTRecord* record);
  // Removal by name. Pending records are entered first: one still without
  // a shape raises the internal error.
  void Remove(TEscherOPTRecord* record);
  void RemoveShapeId(int64_t shapeId);
  // "@" and the name when exactly one object has it, else empty.
  std::u16string Find(const std::u16string& name) const;
  TEscherOPTRecord* FindObj(const std::u16string& name) const;
  TEscherOPTRecord* FindObjByShapeId(const std::u16string& text);
  TEscherOPTRecord* FindObjByShapeId(int64_t shapeId);
  std::vector<int32_t> GetUsedClusters() const { return FUsedClusters; }

  // What a record being freed does instead of Remove: it leaves the name
  // chain, the pending list and the shape-id entries that are its own.
  // Never throws.
  void Forget(TEscherOPTRecord* record) noexcept;
  // What a shape record being freed does instead of RemoveShapeId: pending
  // records that cannot be entered yet stay pending. Never throws.
  void ForgetShapeId(int64_t shapeId) noexcept;

  // The shape id of a record's shape, -1 without a shape record.
  static int64_t ShapeIdOf(const TEscherOPTRecord* record);

 private:
  struct TNameHash {
    size_t operator()(const std::u16string& s) const;
  };
  struct TNameEqual {
    bool operator()(const std::u16string& a, const std::u16string& b) const;
  };
  void FillNotLoaded();
  void UpdateClusters(int64_t shapeId);
  void RemoveCluster(int32_t cluster);
  void RemoveByName(TEscherOPTRecord* record);
  const TLinkedOpts* Chain(const std::u16string& name) const;

  std::unordered_map<std::u16string, std::unique_ptr<TLinkedOpts>, TNameHash, TNameEqual> FOptsByName;
  std::unordered_map<int64_t, TEscherOPTRecord*> FOptsByShapeId;
  std::vector<int32_t> FUsedClusters;
  std::vector<TEscherOPTRecord*> FNotLoadedOpt;
};

// How the records of a drawing keep its name index current. Each does
// nothing when the record's drawing has no index.
namespace TOptNameIndex {
// A record whose properties were loaded, or a copy made into a drawing.
void NameKnown(TEscherOPTRecord& record);
// A record whose shape (and so its shape id) is in place.
void ShapeKnown(TEscherOPTRecord& record);
// Renames the object: the index follows when the name differs.
void Rename(TEscherOPTRecord& record, const std::u16string& name);
// A record or a shape record being freed (unless the drawing goes).
void Leave(TEscherOPTRecord& record) noexcept;
void ShapeLeave(TEscherSpRecord& record) noexcept;
}  // namespace TOptNameIndex

// Shape property records in the order they were added; each knows its
// 1-based position once the positions are fixed.
class TEscherOPTCache : public TEscherRecordCache<TEscherOPTRecord> {
 public:
  void FixOPTPositions();
};

// The shape property records that hold pictures of the picture store, and
// the images among them.
class TEscherBlipCache {
 public:
  void Add(TEscherOPTRecord* record, bool isImage);
  void Remove(TEscherOPTRecord* record) noexcept;
  TEscherOPTRecord* Image(int32_t index) const { return ImgBlips.Item(index); }
  TEscherOPTRecord* All(int32_t index) const { return AllBlips.Item(index); }
  int32_t AllCount() const { return AllBlips.Count(); }
  int32_t ImageCount() const { return ImgBlips.Count(); }
  void FixOPTPositions() { AllBlips.FixOPTPositions(); }

  TEscherOPTCache AllBlips;
  TEscherOPTCache ImgBlips;
};

}  // namespace dedodiv
