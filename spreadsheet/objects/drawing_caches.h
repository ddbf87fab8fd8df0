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
#include <vector>

#include "spreadsheet/core/lists.h"

namespace dedodiv {

class TEscherSpRecord;
class TEscherBaseClientAnchorRecord;
class TEscherOPTRecord;
class TEscherClientDataRecord;
class TSheetInfo;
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
// which range changes reach the formulas of the objects.
class TEscherObjCache : public TEscherRecordCache<TEscherClientDataRecord> {
 public:
  // The record whose object has the OBJ id, none when no object has it.
  TEscherClientDataRecord* FindObjId(int32_t objId) const;
  // Each record in turn, the list copied first: an operation may free one.
  std::vector<TEscherClientDataRecord*> Snapshot() const { return FList; }
};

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
