#include "spreadsheet/objects/drawing_caches.h"

#include "spreadsheet/objects/anchor_records.h"
#include "spreadsheet/objects/shape_records.h"
#include "spreadsheet/records/sheet_info.h"

namespace dedodiv {

namespace {
bool ShapeLess(const TEscherSpRecord* a, const TEscherSpRecord* b) {
  if (!a || !b) return !a && b;
  return int64_t(a->ShapeId()) < int64_t(b->ShapeId());
}
}  // namespace

void TEscherShapeCache::Sort() {
  std::sort(FList.begin(), FList.end(), ShapeLess);
  FSorted = true;
  ListModified = true;
}

bool TEscherShapeCache::Find(uint32_t shapeId, int32_t& index) {
  if (!FSorted) Sort();
  const auto it = std::lower_bound(FList.begin(), FList.end(), shapeId, [](const TEscherSpRecord* r, uint32_t id) {
    return !r || int64_t(r->ShapeId()) < int64_t(id);
  });
  index = int32_t(it - FList.begin());
  return it != FList.end() && *it && (*it)->ShapeId() == shapeId;
}

void TEscherShapeCache::RemoveShape(const TEscherSpRecord* record) noexcept {
  // The entry is this record itself; others may share its id.
  Remove(record);
}

void TEscherAnchorCache::Swap(int32_t a, int32_t b) {
  if (a < 0 || b < 0 || a >= Count() || b >= Count()) ThrowIndexOutOfBounds();
  std::swap(FList[size_t(a)], FList[size_t(b)]);
  FSorted = false;
}

void TEscherAnchorCache::ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount,
                                            TSheetInfo& sheetInfo, bool forced) {
  // The destination sheet's sizes are made once for every anchor.
  const std::unique_ptr<TAnchorSheetSizes> sizes = AnchorSheetSizesOf(sheetInfo.DestSheet);
  TAnchorSizesScope scope(sheetInfo.DestSheet, sizes.get());
  for (int32_t i = 0; i < Count(); ++i) Item(i)->ArrangeInsertRange(range, rowCount, colCount, sheetInfo, forced);
}

void TEscherAnchorCache::ArrangeMoveRange(const TXlsCellRange& range, int32_t newRow, int32_t newCol,
                                          TSheetInfo& sheetInfo) {
  for (int32_t i = 0; i < Count(); ++i) Item(i)->ArrangeMoveRange(range, newRow, newCol, sheetInfo);
}

void TEscherOPTCache::FixOPTPositions() {
  if (!ListModified) return;
  for (int32_t i = 0; i < Count(); ++i) FList[size_t(i)]->PosInList = i + 1;
  ListModified = false;
}

void TEscherBlipCache::Add(TEscherOPTRecord* record, bool isImage) {
  AllBlips.Add(record);
  if (isImage) ImgBlips.Add(record);
}

void TEscherBlipCache::Remove(TEscherOPTRecord* record) noexcept {
  AllBlips.Remove(record);
  if (record->HasImgBlip()) ImgBlips.Remove(record);
}

TEscherClientDataRecord* TEscherObjCache::FindObjId(int32_t objId) const {
  for (TEscherClientDataRecord* r : FList)
    if (r && !r->IsTextBox() && r->ObjId() == objId) return r;
  return nullptr;
}

}  // namespace dedodiv
