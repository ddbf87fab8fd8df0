#include "spreadsheet/objects/drawing_group.h"

#include "spreadsheet/core/messages.h"
#include "spreadsheet/objects/anchor_records.h"
#include "spreadsheet/objects/radio_button_cache.h"
#include "spreadsheet/objects/shape_records.h"
#include "spreadsheet/recordbase/sheet_info.h"
#include "spreadsheet/recordbase/core_base_record_loader.h"

namespace dedodiv {

namespace {
constexpr int32_t ClusterSize = 1024;
constexpr int64_t FirstCluster = 16;
}  // namespace

// --- Drawing cache ---

TEscherDwgCache::TEscherDwgCache() = default;

TEscherDwgCache::~TEscherDwgCache() = default;

void TEscherDwgCache::CreateCaches() {
  AnchorList = std::make_unique<TEscherAnchorCache>();
  Shape = std::make_unique<TEscherShapeCache>();
  Blip = std::make_unique<TEscherBlipCache>();
  Obj = std::make_unique<TEscherObjCache>();
  OptByName = std::make_unique<TEscherOptByNameCache>();
  RadioButtons = std::make_unique<TRadioButtonCache>();
}

// --- Dgg ---

TEscherDggRecord::TEscherDggRecord(const TEscherRecordHeader& header, TCoreEscherDwgGroupCache* g,
                                   TCoreEscherDwgCache* d, TEscherContainerRecord* parent)
    : TEscherDataRecord(header, g, d, parent) {
  Init();
}

TEscherDggRecord::TEscherDggRecord(TCoreEscherDwgGroupCache* g, TCoreEscherDwgCache* d,
                                   TEscherContainerRecord* parent)
    : TEscherDataRecord(TEscherRecordHeader(0, Msofbt::Dgg, 16), TBytes{2, 0, 0, 0, 1, 0, 0, 0}, g, d, parent) {
  Init();
}

void TEscherDggRecord::Init() {
  auto* cache = dynamic_cast<TEscherDwgGroupCache*>(DwgGroupCache);
  if (!cache) return;
  if (cache->Dgg) XlsMessages::ThrowException(TXlsErr::ErrDggDuplicated);
  cache->Dgg = this;
}

TEscherDggRecord::~TEscherDggRecord() {
  auto* cache = dynamic_cast<TEscherDwgGroupCache*>(DwgGroupCache);
  if (cache && cache->Dgg == this) cache->Dgg = nullptr;
}

std::unique_ptr<TEscherRecord> TEscherDggRecord::DoCopyTo(int32_t rowOffset, int32_t colOffset,
                                                          TCoreEscherDwgCache* newDwgCache,
                                                          TCoreEscherDwgGroupCache* newDwgGroupCache,
                                                          TSheetInfo& sheetInfo) {
  std::unique_ptr<TEscherRecord> copy =
      TEscherDataRecord::DoCopyTo(rowOffset, colOffset, newDwgCache, newDwgGroupCache, sheetInfo);
  static_cast<TEscherDggRecord&>(*copy).Init();
  return copy;
}

uint32_t TEscherDggRecord::Field(int64_t pos) const {
  if (pos < 0 || pos + 4 > int64_t(Data.size())) XlsMessages::ThrowException(TXlsErr::ErrLoadingEscher);
  return byte_fields::GetCardinal(Data, pos);
}

void TEscherDggRecord::SetField(int64_t pos, uint32_t value) {
  if (pos < 0 || pos + 4 > int64_t(Data.size())) XlsMessages::ThrowException(TXlsErr::ErrLoadingEscher);
  byte_fields::SetCardinal(Data, pos, value);
}

int32_t TEscherDggRecord::ClusterCount() const {
  return Data.size() < size_t(FirstCluster) ? 0 : int32_t((int64_t(Data.size()) - FirstCluster) / 8);
}
int32_t TEscherDggRecord::ClusterOwner(int32_t i) const { return int32_t(Field(FirstCluster + 8 * int64_t(i))); }
int32_t TEscherDggRecord::ClusterUsed(int32_t i) const { return int32_t(Field(FirstCluster + 8 * int64_t(i) + 4)); }
uint32_t TEscherDggRecord::NextShapeId() const { return Field(0); }
uint32_t TEscherDggRecord::ShapeCount() const { return Field(8); }
int32_t TEscherDggRecord::DwgSaved() const { return int32_t(Field(12)); }
void TEscherDggRecord::SetDwgSaved(int32_t value) { SetField(12, uint32_t(value)); }

void TEscherDggRecord::GetNewCluster(int32_t& dgId, bool newDwg, int32_t used, int32_t& firstShapeId) {
  const int32_t count = ClusterCount();
  int32_t chosen = -1;
  if (newDwg) {
    dgId = 1;
    for (int32_t i = 0; i < count; ++i) {
      const int32_t owner = ClusterOwner(i);
      if (owner == 0 && chosen < 0) chosen = i;
      if (owner + 1 > dgId) dgId = owner + 1;
    }
  } else {
    for (int32_t i = count - 1; i >= 0; --i) {
      const int32_t owner = ClusterOwner(i);
      if (owner == dgId) break;
      if (owner == 0 && chosen < 0) chosen = i;
    }
  }
  if (chosen < 0) {
    if (TotalDataSize > 0x7FFFFFFF - 8) XlsMessages::ThrowException(TXlsErr::ErrInternal);
    Data.resize(Data.size() + 8, 0);
    TotalDataSize += 8;
    LoadedDataSize += 8;
    chosen = ClusterCount() - 1;
    SetField(4, Field(4) + 1);
  }
  SetField(FirstCluster + 8 * int64_t(chosen), uint32_t(dgId));
  SetField(FirstCluster + 8 * int64_t(chosen) + 4, uint32_t(used));
  firstShapeId = (chosen + 1) * ClusterSize;
}

void TEscherDggRecord::GetNewDgIdAndCluster(int32_t& dgId, int32_t& firstShapeId) {
  dgId = -1;
  GetNewCluster(dgId, true, 0, firstShapeId);
  SetDwgSaved(DwgSaved() + 1);
}

void TEscherDggRecord::AddNewCluster(int32_t dgId, int32_t used, int32_t& firstShapeId) {
  GetNewCluster(dgId, false, used, firstShapeId);
}

void TEscherDggRecord::DestroyClusters(int32_t dgId) {
  for (int32_t i = 0; i < ClusterCount(); ++i)
    if (ClusterOwner(i) == dgId) SetField(FirstCluster + 8 * int64_t(i), 0);
  SetDwgSaved(DwgSaved() - 1);
}

int32_t TEscherDggRecord::AddImage(int32_t dgId, int32_t lastShapeId) {
  const int32_t index = lastShapeId / ClusterSize - 1;
  int32_t newId = 0;
  if (index >= 0 && index < ClusterCount() && ClusterOwner(index) == dgId && ClusterUsed(index) < ClusterSize) {
    const int32_t used = ClusterUsed(index);
    newId = (index + 1) * ClusterSize + used;
    SetField(FirstCluster + 8 * int64_t(index) + 4, uint32_t(used + 1));
  } else {
    AddNewCluster(dgId, 1, newId);
  }
  SetField(8, ShapeCount() + 1);
  if (uint32_t(newId) + 1 > NextShapeId()) SetField(0, uint32_t(newId) + 1);
  return newId;
}

void TEscherDggRecord::RemoveImage(int32_t) { SetField(8, ShapeCount() - 1); }

// --- Dg ---

TEscherDgRecord::TEscherDgRecord(const TEscherRecordHeader& header, TCoreEscherDwgGroupCache* g,
                                 TCoreEscherDwgCache* d, TEscherContainerRecord* parent)
    : TEscherDataRecord(header, g, d, parent) {
  Init();
}

namespace {
TBytes DgBody(int32_t shapeCount, int32_t lastShapeId) {
  TBytes body(8);
  byte_fields::SetCardinal(body, 0, uint32_t(shapeCount));
  byte_fields::SetCardinal(body, 4, uint32_t(lastShapeId));
  return body;
}
}  // namespace

TEscherDgRecord::TEscherDgRecord(int32_t shapeCount, int32_t dgId, int32_t firstShapeId,
                                 TCoreEscherDwgGroupCache* g, TCoreEscherDwgCache* d, TEscherContainerRecord* parent)
    : TEscherDataRecord(TEscherRecordHeader((int64_t(dgId) & 0xFFF) << 4, Msofbt::Dg, 8),
                        DgBody(shapeCount, firstShapeId + 1), g, d, parent) {
  Init();
}

void TEscherDgRecord::Init() {
  auto* cache = dynamic_cast<TEscherDwgCache*>(DwgCache);
  if (!cache) return;
  if (cache->Dg) XlsMessages::ThrowException(TXlsErr::ErrDgDuplicated);
  cache->Dg = this;
}

TEscherDgRecord::~TEscherDgRecord() {
  auto* cache = dynamic_cast<TEscherDwgCache*>(DwgCache);
  if (cache && cache->Destroying) return;
  auto* group = dynamic_cast<TEscherDwgGroupCache*>(DwgGroupCache);
  try {
    if (group && group->Dgg && Loaded() && Instance() > 0) group->Dgg->DestroyClusters(Instance());
  } catch (...) {
    // A malformed Dgg keeps its clusters; freeing goes on.
  }
  if (cache && cache->Dg == this) cache->Dg = nullptr;
}

std::unique_ptr<TEscherRecord> TEscherDgRecord::DoCopyTo(int32_t rowOffset, int32_t colOffset,
                                                         TCoreEscherDwgCache* newDwgCache,
                                                         TCoreEscherDwgGroupCache* newDwgGroupCache,
                                                         TSheetInfo& sheetInfo) {
  std::unique_ptr<TEscherRecord> copy =
      TEscherDataRecord::DoCopyTo(rowOffset, colOffset, newDwgCache, newDwgGroupCache, sheetInfo);
  auto& dg = static_cast<TEscherDgRecord&>(*copy);
  // Registered first: an error after this frees the copy, whose destructor
  // gives back what it took.
  // Until the new id is in place the copy owns no cluster.
  dg.Pre = 0;
  dg.Init();
  if (dg.Data.size() < 8) XlsMessages::ThrowException(TXlsErr::ErrLoadingEscher);
  auto* group = dynamic_cast<TEscherDwgGroupCache*>(newDwgGroupCache);
  if (!group || !group->Dgg) XlsMessages::ThrowException(TXlsErr::ErrInternal);
  int32_t dgId = 0, firstShapeId = 0;
  group->Dgg->GetNewDgIdAndCluster(dgId, firstShapeId);
  dg.Pre = (dgId & 0xFFF) << 4;
  byte_fields::SetCardinal(dg.Data, 0, 0);
  byte_fields::SetCardinal(dg.Data, 4, uint32_t(firstShapeId + 1));
  return copy;
}

uint32_t TEscherDgRecord::ShapeCount() const {
  if (Data.size() < 8) XlsMessages::ThrowException(TXlsErr::ErrLoadingEscher);
  return byte_fields::GetCardinal(Data, 0);
}

uint32_t TEscherDgRecord::LastShapeId() const {
  if (Data.size() < 8) XlsMessages::ThrowException(TXlsErr::ErrLoadingEscher);
  return byte_fields::GetCardinal(Data, 4);
}

int32_t TEscherDgRecord::IncMaxShapeId() {
  auto* group = dynamic_cast<TEscherDwgGroupCache*>(DwgGroupCache);
  if (!group || !group->Dgg) XlsMessages::ThrowException(TXlsErr::ErrInternal);
  const uint32_t count = ShapeCount();
  const int32_t newId = group->Dgg->AddImage(Instance(), int32_t(LastShapeId()));
  byte_fields::SetCardinal(Data, 0, count + 1);
  byte_fields::SetCardinal(Data, 4, uint32_t(newId));
  return newId;
}

void TEscherDgRecord::DecShapeCount() {
  byte_fields::SetCardinal(Data, 0, ShapeCount() - 1);
  auto* group = dynamic_cast<TEscherDwgGroupCache*>(DwgGroupCache);
  if (group && group->Dgg) group->Dgg->RemoveImage(Instance());
}

// --- Drawing group ---

namespace {
std::unique_ptr<TEscherDwgCache> GroupDwgCache() {
  auto cache = std::make_unique<TEscherDwgCache>();
  cache->GroupDrawing = true;
  return cache;
}
}  // namespace

TDrawingGroup::TDrawingGroup(int32_t mainRecordId, int32_t extraDataSize)
    : MainRecordId(mainRecordId), ExtraData(size_t(std::max(0, extraDataSize)), 0),
      FRecordCache(std::make_unique<TEscherDwgGroupCache>()), FDwgCache(GroupDwgCache()) {
  if (ExtraData.size() > 12) {
    ExtraData[0] = 0x66;
    ExtraData[1] = 0x08;
    ExtraData[12] = 2;
  }
}

TDrawingGroup::~TDrawingGroup() {
  StartDestroying();
  FDggContainer.reset();
  FRecordCache.reset();
  FDwgCache.reset();
}

void TDrawingGroup::Clear() {
  StartDestroying();
  FDggContainer.reset();
  FRecordCache.reset();
  FDwgCache.reset();
  FRecordCache = std::make_unique<TEscherDwgGroupCache>();
}

void TDrawingGroup::ClearIfEmpty() {
  if (FDggContainer && FRecordCache->Dgg && FRecordCache->Dgg->IsEmpty()) Clear();
}

void TDrawingGroup::EnsureDwgGroup() {
  if (!FDwgCache) FDwgCache = GroupDwgCache();
  if (!FDggContainer) {
    FDggContainer = std::make_unique<TEscherContainerRecord>(TEscherRecordHeader(0xF, Msofbt::DggContainer, 0),
                                                             FRecordCache.get(), FDwgCache.get(), nullptr);
  }
  TEscherContainerRecord& root = *FDggContainer;
  TEscherRecordList& children = root.ContainedRecords();
  auto insert = [&](int32_t index, std::unique_ptr<TEscherRecord> record) {
    children.Insert(std::min(index, children.Count()), std::move(record));
  };
  if (!root.FindRec<TEscherDggRecord>())
    insert(0, std::make_unique<TEscherDggRecord>(FRecordCache.get(), FDwgCache.get(), &root));
  if (!FRecordCache->BStore)
    insert(1, std::make_unique<TEscherBStoreRecord>(TEscherRecordHeader(0x2F, Msofbt::BstoreContainer, 0),
                                                    FRecordCache.get(), FDwgCache.get(), &root));
  if (!root.FindRec<TEscherOPTRecord>())
    insert(2, TEscherOPTRecord::CreateFromDataGlobalGroup(FRecordCache.get(), FDwgCache.get(), &root));
  if (!root.FindRec<TEscherSplitMenuRecord>())
    children.Add(TEscherSplitMenuRecord::CreateDefault(FRecordCache.get(), FDwgCache.get(), &root));
  // The container's size follows what it holds.
  root.TotalDataSize = int32_t(root.TotalSizeNoSplit() - TEscherRecordHeader::Len);
  root.LoadedDataSize = root.TotalDataSize;
}

void TDrawingGroup::FixBSEPositions() {
  if (FRecordCache && FRecordCache->BStore) FRecordCache->BStore->FixBSEPositions();
}

void TDrawingGroup::RecountReferences() {
  TEscherBStoreRecord* store = FRecordCache ? FRecordCache->BStore : nullptr;
  if (!store) return;
  for (int32_t i = 0; i < store->Get_Count(); ++i) {
    TEscherBSERecord* entry = store->Entry(i);
    if (entry->Holders() > 0) entry->SetReferences(uint32_t(entry->Holders()));
  }
}

void TDrawingGroup::StartDestroying() {
  if (FDwgCache) FDwgCache->Destroying = true;
}

void TDrawingGroup::LoadFromStream(TCoreBaseRecordLoader* recordLoader, TxBaseRecord& firstRecord, bool chartCoords) {
  if (!FDwgCache) FDwgCache = GroupDwgCache();
  if (FDggContainer) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
  const int32_t expectedId = MainRecordId == Xlr::HFPICTURE ? Xlr::HFPICTURE : Xlr::MSODRAWINGGROUP;
  std::unique_ptr<TxBaseRecord> fetched;
  TxBaseRecord* record = &firstRecord;
  int32_t pos = 0;
  try {
    BitOpsXls::ReadMem(record, pos, std::span<uint8_t>(), 0, int32_t(ExtraData.size()), recordLoader);
    TBytes head(TEscherRecordHeader::Len);
    BitOpsXls::ReadMem(record, pos, head, 0, TEscherRecordHeader::Len, recordLoader);
    FDggContainer = std::make_unique<TEscherContainerRecord>(TEscherRecordHeader::FromBytes(head),
                                                             FRecordCache.get(), FDwgCache.get(), nullptr);
    while (!FDggContainer->Loaded()) {
      if (!record->ContinueRec && pos >= record->DataSize()) {
        std::unique_ptr<TxBaseRecord> next = recordLoader ? recordLoader->LoadxBaseRecord() : nullptr;
        if (!next || next->Id != expectedId) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
        fetched = std::move(next);
        record = fetched.get();
        pos = int32_t(ExtraData.size());
      }
      TEscherLoader::LoadContainerRecord(*FDggContainer, record, pos, HeaderImage(), chartCoords, recordLoader,
                                         FRecordCache.get(), FDwgCache.get());
    }
  } catch (...) {
    // Nothing half-read stays: the group is as before the load.
    FDggContainer.reset();
    throw;
  }
}

int64_t TDrawingGroup::TotalSize() const {
  if (!FDggContainer) return 0;
  return TEscherWriter::TotalSize(*FDggContainer, MainRecordId, ExtraData);
}

void TDrawingGroup::SaveToStream(IDataStream& dataStream, TSaveData& saveData) {
  if (!FDggContainer) return;
  TEscherWriter::SaveToStream(*FDggContainer, dataStream, saveData, MainRecordId, ExtraData);
}

}  // namespace dedodiv
