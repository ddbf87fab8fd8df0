#include "spreadsheet/objects/drawing_caches.h"

#include "spreadsheet/core/comparers.h"
#include "spreadsheet/core/convert.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/objects/anchor_records.h"
#include "spreadsheet/objects/drawing_group.h"
#include "spreadsheet/objects/shape_records.h"
#include "spreadsheet/recordbase/sheet_info.h"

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

// --- Object cache ---

void TEscherObjCache::Remove(const TEscherClientDataRecord* record) noexcept {
  if (!record) return;
  const auto it = std::find(FList.begin(), FList.end(), record);
  if (it == FList.end()) return;
  FList.erase(it);
  ListModified = true;
  std::lock_guard<std::mutex> lock(FObjsByIdLock);
  if (FObjsById) {
    const auto found = FObjsById->find(record->ObjId());
    if (found != FObjsById->end() && found->second == record) FObjsById->erase(found);
  }
  if (FObjIdCount > 0) --FObjIdCount;
}

TEscherClientDataRecord* TEscherObjCache::GetObj(int32_t objId) const {
  {
    std::lock_guard<std::mutex> lock(FObjsByIdLock);
    if (!FObjsById) FObjsById = std::make_unique<std::unordered_map<int32_t, TEscherClientDataRecord*>>();
    if (FObjIdCount > Count()) FObjIdCount = Count();
    for (int32_t p = Count() - 1; p >= FObjIdCount; --p) {
      TEscherClientDataRecord* r = FList[size_t(p)];
      (*FObjsById)[r->ObjId()] = r;
    }
    FObjIdCount = Count();
  }
  const auto it = FObjsById->find(objId);
  return it == FObjsById->end() ? nullptr : it->second;
}

TEscherClientDataRecord* TEscherObjCache::FindObjId(int32_t objId) const {
  TEscherClientDataRecord* r = GetObj(objId);
  if (r && r->ObjId() == objId && !r->IsTextBox()) return r;
  // A text box shares no id space with objects: look past it.
  for (TEscherClientDataRecord* each : FList)
    if (each && !each->IsTextBox() && each->ObjId() == objId) return each;
  return nullptr;
}

TEscherClientDataRecord* TEscherObjCache::FindObjId(
    int32_t objId, std::optional<std::unordered_map<int32_t, TEscherClientDataRecord*>>& objects) const {
  TEscherClientDataRecord* r = GetObj(objId);
  if (r && r->ObjId() == objId && !r->IsTextBox()) return r;
  if (!objects) {
    objects.emplace();
    for (TEscherClientDataRecord* each : FList)
      if (each && !each->IsTextBox()) objects->try_emplace(each->ObjId(), each);
  }
  const auto it = objects->find(objId);
  return it == objects->end() ? nullptr : it->second;
}

void TEscherObjCache::ClearBoundsToExternalSheets() {
  for (TEscherClientDataRecord* r : Snapshot())
    if (r->ClientData) r->ClientData->ClearBoundsToExternalSheets();
}

void TEscherObjCache::ArrangeCopySheet(TSheetInfo& sheetInfo) {
  for (TEscherClientDataRecord* r : Snapshot())
    if (r->ClientData) r->ClientData->ArrangeCopySheet(sheetInfo);
}

void TEscherObjCache::UpdateDeletedRanges(TDeletedRanges& deletedRanges) {
  for (TEscherClientDataRecord* r : Snapshot())
    if (r->ClientData) r->ClientData->UpdateDeletedRanges(deletedRanges);
}

void TEscherObjCache::ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount,
                                         TSheetInfo& sheetInfo, bool forced) {
  for (TEscherClientDataRecord* r : Snapshot()) r->ArrangeInsertRange(range, rowCount, colCount, sheetInfo, forced);
}

void TEscherObjCache::ArrangeMoveRange(const TXlsCellRange& range, int32_t newRow, int32_t newCol,
                                       TSheetInfo& sheetInfo) {
  for (TEscherClientDataRecord* r : Snapshot()) r->ArrangeMoveRange(range, newRow, newCol, sheetInfo);
}

void TEscherObjCache::ArrangeRenameTable(const std::u16string& oldName, const std::u16string& newName) {
  for (TEscherClientDataRecord* r : Snapshot()) r->ArrangeRenameTable(oldName, newName);
}

// --- Name index ---

TLinkedOpts::~TLinkedOpts() {
  // The rest of the chain is freed node by node, not by recursion.
  std::unique_ptr<TLinkedOpts> next = std::move(Next);
  while (next) next = std::move(next->Next);
}

size_t TEscherOptByNameCache::TNameHash::operator()(const std::u16string& s) const {
  return size_t(uint32_t(TCaseInsensitiveStringComparer::Instance()->GetHashCode(s)));
}

bool TEscherOptByNameCache::TNameEqual::operator()(const std::u16string& a, const std::u16string& b) const {
  return TCaseInsensitiveStringComparer::Instance()->Equals(a, b);
}

int64_t TEscherOptByNameCache::ShapeIdOf(const TEscherOPTRecord* record) {
  const TEscherSpContainerRecord* sp = record ? record->GetSP() : nullptr;
  return sp && sp->SP() ? int64_t(sp->SP()->ShapeId()) : -1;
}

void TEscherOptByNameCache::UpdateClusters(int64_t shapeId) {
  const int32_t cluster = int32_t(shapeId / 1024);
  const auto it = std::lower_bound(FUsedClusters.begin(), FUsedClusters.end(), cluster);
  if (it == FUsedClusters.end() || *it != cluster) FUsedClusters.insert(it, cluster);
}

void TEscherOptByNameCache::RemoveCluster(int32_t cluster) {
  // The last shape id of the sheet keeps its cluster listed.
  if (FOptsByShapeId.empty()) return;
  for (const auto& entry : FOptsByShapeId)
    if (int32_t(entry.first / 1024) == cluster) return;
  const auto it = std::lower_bound(FUsedClusters.begin(), FUsedClusters.end(), cluster);
  if (it != FUsedClusters.end() && *it == cluster) FUsedClusters.erase(it);
}

void TEscherOptByNameCache::FillNotLoaded() {
  for (TEscherOPTRecord* record : FNotLoadedOpt) {
    const int64_t id = ShapeIdOf(record);
    if (id == -1) TZozMessages::ThrowException(TZozErr::ErrInternal);
    FOptsByShapeId[id] = record;
    UpdateClusters(id);
  }
  FNotLoadedOpt.clear();
}

void TEscherOptByNameCache::AddShapeId(TEscherOPTRecord* record) {
  if (!record) return;
  const int64_t id = ShapeIdOf(record);
  if (id < 0) {
    FNotLoadedOpt.push_back(record);
    return;
  }
  UpdateClusters(id);
  FOptsByShapeId[id] = record;
}

void TEscherOptByNameCache::AddShapeName(TEscherOPTRecord* record) {
  if (!record) return;
  const std::u16string name = record->ShapeName();
  if (name.empty()) return;
  auto node = std::make_unique<TLinkedOpts>(record);
  const auto it = FOptsByName.find(name);
  if (it == FOptsByName.end()) {
    FOptsByName.emplace(name, std::move(node));
    return;
  }
  for (const TLinkedOpts* n = it->second.get(); n; n = n->Next.get())
    if (n->Opt == record) return;
  TLinkedOpts& head = *it->second;
  node->Next = std::move(head.Next);
  head.Next = std::move(node);
}

void TEscherOptByNameCache::RemoveByName(TEscherOPTRecord* record) {
  if (!record) return;
  const std::u16string name = record->ShapeName();
  if (name.empty()) return;
  const auto it = FOptsByName.find(name);
  if (it == FOptsByName.end()) return;
  TLinkedOpts* previous = nullptr;
  TLinkedOpts* node = it->second.get();
  while (node && node->Opt != record) {
    previous = node;
    node = node->Next.get();
  }
  if (!node) return;
  if (previous) {
    std::unique_ptr<TLinkedOpts> detached = std::move(previous->Next);
    previous->Next = std::move(detached->Next);
    return;
  }
  std::unique_ptr<TLinkedOpts> rest = std::move(node->Next);
  FOptsByName.erase(it);
  // The rest of the chain goes on under the name as this record holds it.
  if (rest) FOptsByName.emplace(name, std::move(rest));
}

void TEscherOptByNameCache::Remove(TEscherOPTRecord* record) {
  FillNotLoaded();
  RemoveByName(record);
}

void TEscherOptByNameCache::RemoveShapeId(int64_t shapeId) {
  FillNotLoaded();
  FOptsByShapeId.erase(shapeId);
  RemoveCluster(int32_t(shapeId / 1024));
}

const TLinkedOpts* TEscherOptByNameCache::Chain(const std::u16string& name) const {
  if (name.empty()) return nullptr;
  const auto it = FOptsByName.find(name);
  if (it == FOptsByName.end() || !it->second || it->second->Next) return nullptr;
  return it->second.get();
}

std::u16string TEscherOptByNameCache::Find(const std::u16string& name) const {
  return Chain(name) ? u"@" + name : std::u16string();
}

TEscherOPTRecord* TEscherOptByNameCache::FindObj(const std::u16string& name) const {
  const TLinkedOpts* chain = Chain(name);
  return chain ? chain->Opt : nullptr;
}

TEscherOPTRecord* TEscherOptByNameCache::FindObjByShapeId(const std::u16string& text) {
  FillNotLoaded();
  int64_t id = 0;
  if (!ZozMisc::TryParse(text, id)) return nullptr;
  return FindObjByShapeId(id);
}

TEscherOPTRecord* TEscherOptByNameCache::FindObjByShapeId(int64_t shapeId) {
  FillNotLoaded();
  const auto it = FOptsByShapeId.find(shapeId);
  return it == FOptsByShapeId.end() ? nullptr : it->second;
}

void TEscherOptByNameCache::Forget(TEscherOPTRecord* record) noexcept {
  if (!record) return;
  FNotLoadedOpt.erase(std::remove(FNotLoadedOpt.begin(), FNotLoadedOpt.end(), record), FNotLoadedOpt.end());
  for (auto it = FOptsByShapeId.begin(); it != FOptsByShapeId.end();)
    it = it->second == record ? FOptsByShapeId.erase(it) : std::next(it);
  try {
    RemoveByName(record);
  } catch (...) {
    // Reading the name cannot fail on a loaded table; freeing goes on.
  }
}

void TEscherOptByNameCache::ForgetShapeId(int64_t shapeId) noexcept {
  std::vector<TEscherOPTRecord*> waiting;
  for (TEscherOPTRecord* record : FNotLoadedOpt) {
    const int64_t id = ShapeIdOf(record);
    if (id < 0) {
      waiting.push_back(record);
      continue;
    }
    FOptsByShapeId[id] = record;
    UpdateClusters(id);
  }
  FNotLoadedOpt = std::move(waiting);
  FOptsByShapeId.erase(shapeId);
  RemoveCluster(int32_t(shapeId / 1024));
}

namespace TOptNameIndex {

namespace {
TEscherOptByNameCache* IndexOf(const TEscherRecord& record, bool whileFreeing) {
  auto* cache = dynamic_cast<TEscherDwgCache*>(record.DwgCache);
  if (!cache || (whileFreeing && cache->Destroying)) return nullptr;
  return cache->OptByName.get();
}
}  // namespace

void NameKnown(TEscherOPTRecord& record) {
  if (TEscherOptByNameCache* index = IndexOf(record, false)) index->AddShapeName(&record);
}

void ShapeKnown(TEscherOPTRecord& record) {
  if (TEscherOptByNameCache* index = IndexOf(record, false)) index->AddShapeId(&record);
}

void Rename(TEscherOPTRecord& record, const std::u16string& name) {
  if (name == record.ShapeName()) return;
  TEscherOptByNameCache* index = IndexOf(record, false);
  if (index) index->Remove(&record);
  record.SetStringProperty(896, name);
  if (index) index->AddShapeName(&record);
}

void Leave(TEscherOPTRecord& record) noexcept {
  if (TEscherOptByNameCache* index = IndexOf(record, true)) index->Forget(&record);
}

void ShapeLeave(TEscherSpRecord& record) noexcept {
  if (TEscherOptByNameCache* index = IndexOf(record, true)) index->ForgetShapeId(int64_t(record.ShapeId()));
}

}  // namespace TOptNameIndex

}  // namespace dedodiv
