#pragma once
// The workbook's drawing group: a tree of Office Drawing records shared by
// the sheets' drawings, holding the Dgg record (which hands out drawing ids
// and shape ids in clusters of 1024), the picture store, a default property
// record and the split-menu colours. The workbook globals hold two: the main
// one (MSODRAWINGGROUP) and the one of page header and footer pictures
// (HEADERIMG, whose records carry a 14-byte prefix).
//
// Also here: the Dg record of each sheet drawing, and the caches through
// which records find the group's and the drawing's key records.

#include <cstdint>
#include <memory>
#include <vector>

#include "spreadsheet/objects/drawing_caches.h"
#include "spreadsheet/objects/escher_records.h"

namespace dedodiv {

class TEscherDggRecord;
class TEscherBStoreRecord;
class TEscherDgRecord;
class TEscherSolverContainerRecord;
class TEscherSpgrContainerRecord;
class TEscherContainerRecord;
class TRadioButtonCache;

// The group's key records; neither is owned.
class TEscherDwgGroupCache : public TCoreEscherDwgGroupCache {
 public:
  TEscherBStoreRecord* BStore = nullptr;
  TEscherDggRecord* Dgg = nullptr;
};

// The key records of one drawing (none owned) and the indexes over its
// records (owned). The drawing cache of a drawing group has no indexes; a
// sheet drawing's has them (CreateCaches).
class TEscherDwgCache : public TCoreEscherDwgCache {
 public:
  TEscherDwgCache();
  ~TEscherDwgCache() override;
  TEscherDwgCache(const TEscherDwgCache&) = delete;
  TEscherDwgCache& operator=(const TEscherDwgCache&) = delete;
  TEscherSpgrContainerRecord* GetPatriarch() const override { return Patriarch; }
  // The indexes of a sheet drawing, empty.
  void CreateCaches();

  bool Destroying = false;
  // The drawing of a drawing group: anchors and client data have no place
  // there and are kept as bytes.
  bool GroupDrawing = false;
  int32_t MaxObjId = 0;
  TEscherDgRecord* Dg = nullptr;
  TEscherSolverContainerRecord* Solver = nullptr;
  TEscherSpgrContainerRecord* Patriarch = nullptr;
  std::unique_ptr<TEscherAnchorCache> AnchorList;
  std::unique_ptr<TEscherShapeCache> Shape;
  std::unique_ptr<TEscherBlipCache> Blip;
  std::unique_ptr<TEscherObjCache> Obj;
  std::unique_ptr<TEscherOptByNameCache> OptByName;
  std::unique_ptr<TRadioButtonCache> RadioButtons;
};

// The drawing group record: shape id clusters of the drawings.
class TEscherDggRecord : public TEscherDataRecord {
 public:
  // Loader form.
  TEscherDggRecord(const TEscherRecordHeader& header, TCoreEscherDwgGroupCache* dwgGroupCache,
                   TCoreEscherDwgCache* dwgCache, TEscherContainerRecord* parent);
  // A new group: next shape id 2, no cluster, no shapes, no drawings.
  TEscherDggRecord(TCoreEscherDwgGroupCache* dwgGroupCache, TCoreEscherDwgCache* dwgCache,
                   TEscherContainerRecord* parent);
  ~TEscherDggRecord() override;
  std::unique_ptr<TEscherRecord> MemberwiseClone() const override {
    return std::unique_ptr<TEscherRecord>(new TEscherDggRecord(*this));
  }
  std::unique_ptr<TEscherRecord> DoCopyTo(int32_t rowOffset, int32_t colOffset, TCoreEscherDwgCache* newDwgCache,
                                          TCoreEscherDwgGroupCache* newDwgGroupCache,
                                          TSheetInfo& sheetInfo) override;

  // A new drawing id (one above every owner) and its first shape id.
  void GetNewDgIdAndCluster(int32_t& dgId, int32_t& firstShapeId);
  void AddNewCluster(int32_t dgId, int32_t used, int32_t& firstShapeId);
  void DestroyClusters(int32_t dgId);
  // The next shape id of the drawing after lastShapeId.
  int32_t AddImage(int32_t dgId, int32_t lastShapeId);
  void RemoveImage(int32_t dgId);
  bool IsEmpty() const { return DwgSaved() == 0; }
  int32_t DwgSaved() const;
  void SetDwgSaved(int32_t value);

  int32_t ClusterCount() const;
  int32_t ClusterOwner(int32_t index) const;
  int32_t ClusterUsed(int32_t index) const;
  uint32_t NextShapeId() const;
  uint32_t ShapeCount() const;

 private:
  void Init();
  void GetNewCluster(int32_t& dgId, bool newDwg, int32_t used, int32_t& firstShapeId);
  uint32_t Field(int64_t pos) const;
  void SetField(int64_t pos, uint32_t value);
};

// A drawing's record: its id (the instance) and its shape counter.
class TEscherDgRecord : public TEscherDataRecord {
 public:
  TEscherDgRecord(const TEscherRecordHeader& header, TCoreEscherDwgGroupCache* dwgGroupCache,
                  TCoreEscherDwgCache* dwgCache, TEscherContainerRecord* parent);
  TEscherDgRecord(int32_t shapeCount, int32_t dgId, int32_t firstShapeId, TCoreEscherDwgGroupCache* dwgGroupCache,
                  TCoreEscherDwgCache* dwgCache, TEscherContainerRecord* parent);
  ~TEscherDgRecord() override;

  std::unique_ptr<TEscherRecord> MemberwiseClone() const override {
    return std::unique_ptr<TEscherRecord>(new TEscherDgRecord(*this));
  }
  // The copy belongs to the destination drawing: a new drawing id and
  // cluster from the destination group, no shapes yet.
  std::unique_ptr<TEscherRecord> DoCopyTo(int32_t rowOffset, int32_t colOffset, TCoreEscherDwgCache* newDwgCache,
                                          TCoreEscherDwgGroupCache* newDwgGroupCache,
                                          TSheetInfo& sheetInfo) override;

  int32_t IncMaxShapeId();
  void DecShapeCount();
  uint32_t ShapeCount() const;
  uint32_t LastShapeId() const;

 private:
  void Init();
};

// One of the two drawing groups of the workbook globals.
class TDrawingGroup {
 public:
  TDrawingGroup(int32_t mainRecordId, int32_t extraDataSize);
  ~TDrawingGroup();
  TDrawingGroup(const TDrawingGroup&) = delete;
  TDrawingGroup& operator=(const TDrawingGroup&) = delete;

  void Clear();
  void ClearIfEmpty();
  // Brings the group into the shape adding drawings needs: root, Dgg,
  // picture store, default property record and split-menu colours;
  // changes nothing that exists.
  void EnsureDwgGroup();
  // Numbers the picture store's entries for a save, so that the positions
  // written match the written order.
  void FixBSEPositions();
  // After a workbook loads: the reference count of every picture becomes
  // the number of property entries that point at it; an entry none points
  // at keeps the count its file gave, as something the library carries
  // unread may use it.
  void RecountReferences();
  void StartDestroying();
  // Loads the tree from the first record and the records of the same id
  // the loader hands after it; the first record stays the caller's.
  void LoadFromStream(TCoreBaseRecordLoader* recordLoader, TxBaseRecord& firstRecord, bool chartCoords);
  void SaveToStream(IDataStream& dataStream, TSaveData& saveData);
  int64_t TotalSize() const;
  void AddDwg() {}

  bool HeaderImage() const { return !ExtraData.empty(); }
  TEscherContainerRecord* Root() const { return FDggContainer.get(); }
  TEscherDwgGroupCache& RecordCache() { return *FRecordCache; }
  TEscherDwgCache* DwgCache() { return FDwgCache.get(); }

  const int32_t MainRecordId;
  TBytes ExtraData;

 private:
  std::unique_ptr<TEscherContainerRecord> FDggContainer;
  std::unique_ptr<TEscherDwgGroupCache> FRecordCache;
  std::unique_ptr<TEscherDwgCache> FDwgCache;
};

}  // namespace dedodiv
