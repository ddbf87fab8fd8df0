#include "spreadsheet/objects/escher_records.h"

#include <algorithm>

#include "spreadsheet/core/lists.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/objects/anchor_records.h"
#include "spreadsheet/objects/drawing_group.h"
#include "spreadsheet/objects/rule_records.h"
#include "spreadsheet/objects/shape_records.h"
#include "spreadsheet/objects/xlsx_shape_record.h"
#include "spreadsheet/recordbase/core_base_record_loader.h"
#include "spreadsheet/recordbase/sheet_info.h"
#include "spreadsheet/values/cell_range.h"

namespace dedodiv {

namespace {

[[noreturn]] void LoadingError() { XlsMessages::ThrowException(TXlsErr::ErrLoadingEscher); }
[[noreturn]] void InternalError() { XlsMessages::ThrowException(TXlsErr::ErrInternal); }

constexpr int32_t PieceLimit = 8224;

// The bytes of the record's parts from pos on, counted no further than
// `need`: long chains are not walked to their end for every record.
int64_t AvailableUpTo(const TxBaseRecord* record, int64_t pos, int64_t need) {
  int64_t total = -pos;
  for (const TxBaseRecord* r = record; r && total < need; r = r->ContinueRec.get()) total += r->DataSize();
  return total;
}

}  // namespace

// --- Header ---

TEscherRecordHeader::TEscherRecordHeader(int64_t pre, int64_t id, int64_t size) : Pre(0), Id(0), Size(0) {
  if (pre < 0 || pre > 0xFFFF || id < 0 || id > 0xFFFF || size < 0 || size > 0xFFFFFFFFLL) ThrowIndexOutOfBounds();
  Pre = int32_t(pre);
  Id = int32_t(id);
  Size = size;
}

TEscherRecordHeader TEscherRecordHeader::FromBytes(std::span<const uint8_t> b) {
  if (b.size() < size_t(Len)) ThrowIndexOutOfBounds();
  TEscherRecordHeader h;
  h.Pre = b[0] | (b[1] << 8);
  h.Id = b[2] | (b[3] << 8);
  h.Size = int64_t(uint32_t(b[4]) | (uint32_t(b[5]) << 8) | (uint32_t(b[6]) << 16) | (uint32_t(b[7]) << 24));
  return h;
}

void TEscherRecordHeader::ToBytes(uint8_t out[8]) const {
  out[0] = uint8_t(Pre);
  out[1] = uint8_t(Pre >> 8);
  out[2] = uint8_t(Id);
  out[3] = uint8_t(Id >> 8);
  const uint32_t size = uint32_t(Size);
  for (int i = 0; i < 4; ++i) out[4 + i] = uint8_t(size >> (8 * i));
}

// --- Break list ---

TBreakList::TBreakList(int64_t zeroPos, TBytes extraData) : ZeroPos(zeroPos), FExtraData(std::move(extraData)) {
  FExtraData2 = FExtraData;
  if (FExtraData2.size() > 12) FExtraData2[12] = 6;
  FList.reserve(4);
}

void TBreakList::Add(int32_t id, int32_t size) {
  TRBreak entry;
  entry.Id = id;
  entry.Size = size + (FList.empty() ? 0 : ExtraDataLen());
  entry.AcumSize = entry.Size + (FList.empty() ? 0 : FList.back().AcumSize);
  FList.push_back(entry);
}

const TRBreak& TBreakList::Item(int32_t index) const {
  if (index < 0 || index >= Count()) InternalError();
  return FList[size_t(index)];
}

int64_t TBreakList::AcumSize() const { return Item(CurrentPos).AcumSize + ZeroPos + 4 * int64_t(CurrentPos); }

int32_t TBreakList::CurrentId() const { return Item(CurrentPos).Id; }

int32_t TBreakList::CurrentSize() const { return Item(CurrentPos + 1).Size; }

// --- Record ---

TEscherRecord::TEscherRecord(const TEscherRecordHeader& header, TCoreEscherDwgGroupCache* dwgGroupCache,
                             TCoreEscherDwgCache* dwgCache, TEscherContainerRecord* parent)
    : DwgCache(dwgCache), DwgGroupCache(dwgGroupCache), Pre(header.Pre), Id(header.Id), TotalDataSize(0),
      FParent(parent) {
  // Bodies over 2 GiB exist in no drawing; such a header is malformed.
  if (header.Size < 0 || header.Size > 0x7FFFFFFF) LoadingError();
  TotalDataSize = int32_t(header.Size);
}

TEscherRecord::TEscherRecord(const TEscherRecord& other)
    : DwgCache(other.DwgCache), DwgGroupCache(other.DwgGroupCache), Pre(other.Pre), Id(other.Id),
      TotalDataSize(other.TotalDataSize), LoadedDataSize(other.LoadedDataSize), FParent(nullptr),
      FLoadBuffer(other.FLoadBuffer) {}

void TEscherRecord::SetCopyParent(const TEscherRecord& source, TSheetInfo& sheetInfo) {
  FParent = nullptr;
  if (!source.FParent) return;
  TEscherRecord* parentCopy = source.FParent->CopiedTo(sheetInfo.CopiedGen());
  if (parentCopy) {
    auto* container = dynamic_cast<TEscherContainerRecord*>(parentCopy);
    if (!container) InternalError();
    FParent = container;
  } else {
    FParent = source.FParent;
  }
}

std::unique_ptr<TEscherRecord> TEscherRecord::DoCopyTo(int32_t, int32_t, TCoreEscherDwgCache* newDwgCache,
                                                       TCoreEscherDwgGroupCache* newDwgGroupCache,
                                                       TSheetInfo& sheetInfo) {
  std::unique_ptr<TEscherRecord> copy = MemberwiseClone();
  copy->DwgGroupCache = newDwgGroupCache;
  copy->DwgCache = newDwgCache;
  copy->SetCopyParent(*this, sheetInfo);
  FCopiedTo = copy.get();
  CopiedToGen = sheetInfo.CopiedGen();
  return copy;
}

std::unique_ptr<TEscherRecord> TEscherRecord::Clone(TEscherRecord* record, int32_t rowOffset, int32_t colOffset,
                                                    TCoreEscherDwgCache* newDwgCache,
                                                    TCoreEscherDwgGroupCache* newDwgGroupCache,
                                                    TSheetInfo& sheetInfo) {
  if (!record) return nullptr;
  return record->DoCopyTo(rowOffset, colOffset, newDwgCache, newDwgGroupCache, sheetInfo);
}

TEscherRecord* TEscherRecord::CopiedTo(const TCopiedGen& generation) {
  if (CopiedToGen == generation) return FCopiedTo;
  FCopiedTo = nullptr;
  return nullptr;
}

TEscherSpgrContainerRecord* TEscherRecord::Patriarch() const { return DwgCache ? DwgCache->GetPatriarch() : nullptr; }

TEscherRecord* TEscherRecord::FindRoot() {
  if (!DwgCache) return this;
  const TEscherRecord* patriarch = DwgCache->GetPatriarch();
  TEscherRecord* at = this;
  // The depth of a tree is capped when it loads; the walk is bounded by it.
  while (at) {
    if (at->FParent && at->FParent == patriarch) return at;
    at = at->FParent;
  }
  return nullptr;
}

TEscherRecord* TEscherRecord::CopyDwg(int32_t rowOffset, int32_t colOffset, TSheetInfo& sheetInfo) {
  TEscherSpgrContainerRecord* patriarch = Patriarch();
  TEscherRecord* root = FindRoot();
  if (!patriarch || !root) LoadingError();
  std::unique_ptr<TEscherRecord> copy = Clone(root, rowOffset, colOffset, DwgCache, DwgGroupCache, sheetInfo);
  TEscherContainerRecord* container = patriarch;
  copy->SetParent(container);
  container->ContainedRecords().Add(std::move(copy));
  return CopiedTo(sheetInfo.CopiedGen());
}

void TEscherRecord::AddLoaded(int64_t count) {
  if (count < 0 || LoadedDataSize + count > TotalDataSize) InternalError();
  LoadedDataSize += int32_t(count);
}

bool TEscherRecord::WaitingClientData(TClientType& clientType) const {
  clientType = TClientType::Null;
  return false;
}

void TEscherRecord::AssignClientData(std::unique_ptr<TBaseClientData>, bool) { LoadingError(); }

int32_t TEscherRecord::CompareRec(const TEscherRecord* other) const {
  if (!other) return -1;
  if (Id != other->Id) return Id < other->Id ? -1 : 1;
  if (Pre != other->Pre) return Pre < other->Pre ? -1 : 1;
  if (TotalDataSize != other->TotalDataSize) return TotalDataSize < other->TotalDataSize ? -1 : 1;
  return 0;
}

void TEscherRecord::SplitHeader(TSplitState& state, TBreakList* breakList) const {
  if (state.NextDwg > 0) {
    if (breakList) breakList->Add(state.NextDwg, state.NextPos);
    state.RealSize += 4;
    state.NextPos = 0;
    state.NextDwg = -1;
  }
  IncNextPos(state, TEscherRecordHeader::Len, breakList);
}

void TEscherRecord::SplitRecords(TSplitState& state, TBreakList* breakList) const { SplitHeader(state, breakList); }

void TEscherRecord::IncNextPos(TSplitState& state, int64_t size, TBreakList* breakList) {
  const int32_t limit = PieceLimit - state.ExtraDataLen;
  if (state.NextPos > limit) InternalError();
  int64_t next = int64_t(state.NextPos) + size;
  state.RealSize += size;
  // A whole number of pieces at once: a body of many megabytes is planned
  // without a loop per byte count of the limit beyond what it needs.
  while (next > limit) {
    next -= limit;
    state.RealSize += state.ExtraDataLen + 4;
    if (breakList) breakList->Add(state.ContinueRecord, limit);
  }
  state.NextPos = int32_t(next);
}

void TEscherRecord::CheckSplit(IDataStream& dataStream, TSaveData& saveData, TBreakList& breakList) {
  if (breakList.CurrentPos >= breakList.Count() - 1) return;  // the closing entry starts no record
  const int64_t at = breakList.AcumSize();
  const int64_t pos = dataStream.Position();
  if (pos > at) InternalError();
  if (pos == at) {
    WriteNewRecord(dataStream, saveData, breakList);
    breakList.IncCurrent();
  }
}

void TEscherRecord::WriteNewRecord(IDataStream& dataStream, TSaveData&, TBreakList& breakList) {
  const int32_t size = breakList.CurrentSize();
  if (size < 0 || size > PieceLimit) InternalError();
  dataStream.WriteHeader(uint16_t(breakList.CurrentId()), uint16_t(size));
  const TBytes& extra = breakList.GetExtraData();
  if (!extra.empty()) dataStream.Write(extra.data(), extra.size());
}

void TEscherRecord::SaveHeader(IDataStream& dataStream, TSaveData& saveData, TBreakList& breakList) const {
  if (!Loaded()) XlsMessages::ThrowException(TXlsErr::ErrEscherNotLoaded);
  const int64_t size = TotalSizeNoSplit() - TEscherRecordHeader::Len;
  if (size > 0xFFFFFFFFLL) InternalError();
  TEscherRecordHeader header;
  header.Pre = Pre;
  header.Id = Id;
  header.Size = size;
  uint8_t bytes[8];
  header.ToBytes(bytes);
  CheckSplit(dataStream, saveData, breakList);
  const int64_t room = breakList.CurrentPos < breakList.Count() ? breakList.AcumSize() - dataStream.Position() : 8;
  if (room >= 8 || room <= 0) {
    dataStream.Write(bytes, 8);
  } else {
    dataStream.Write(bytes, size_t(room));
    CheckSplit(dataStream, saveData, breakList);
    dataStream.Write(bytes + room, size_t(8 - room));
  }
}

void TEscherRecord::SaveToStream(IDataStream& dataStream, TSaveData& saveData, TBreakList& breakList) {
  SaveHeader(dataStream, saveData, breakList);
}

// --- Record list ---

void TEscherRecordList::Add(std::unique_ptr<TEscherRecord> record) {
  FList.push_back(std::move(record));
  FSorted = false;
}

void TEscherRecordList::Insert(int32_t index, std::unique_ptr<TEscherRecord> record) {
  if (index < 0 || index > Count()) ThrowIndexOutOfBounds();
  FList.insert(FList.begin() + index, std::move(record));
}

void TEscherRecordList::Delete(int32_t index) {
  if (index < 0 || index >= Count()) ThrowIndexOutOfBounds();
  std::unique_ptr<TEscherRecord> gone = std::move(FList[size_t(index)]);
  FList.erase(FList.begin() + index);
}

int32_t TEscherRecordList::Remove(const TEscherRecord* record) {
  const int32_t index = IndexOf(record);
  if (index >= 0) Delete(index);
  return index;
}

int32_t TEscherRecordList::IndexOf(const TEscherRecord* record) const {
  for (size_t i = 0; i < FList.size(); ++i)
    if (FList[i].get() == record) return int32_t(i);
  return -1;
}

TEscherRecord* TEscherRecordList::Item(int32_t index) const {
  if (index < 0) index = 0;
  if (index >= Count()) ThrowIndexOutOfBounds();
  return FList[size_t(index)].get();
}

void TEscherRecordList::Swap(int32_t a, int32_t b) {
  if (a < 0 || b < 0 || a >= Count() || b >= Count()) ThrowIndexOutOfBounds();
  std::swap(FList[size_t(a)], FList[size_t(b)]);
  FSorted = false;
}

namespace {
int32_t CompareEntries(const TEscherRecord* a, const TEscherRecord* b) {
  if (a && b) return a->CompareRec(b);
  if (a) return -1;
  if (b) return 1;
  return 0;
}
}  // namespace

void TEscherRecordList::Sort() {
  std::stable_sort(FList.begin(), FList.end(), [](const auto& a, const auto& b) {
    return CompareEntries(a.get(), b.get()) < 0;
  });
  FSorted = true;
}

bool TEscherRecordList::Find(const TEscherRecord* record, int32_t& index) {
  if (!FSorted) Sort();
  int32_t lo = 0, hi = Count() - 1;
  while (lo <= hi) {
    const int32_t mid = lo + (hi - lo) / 2;
    const int32_t c = CompareEntries(FList[size_t(mid)].get(), record);
    if (c == 0) {
      index = mid;
      return true;
    }
    if (c < 0)
      lo = mid + 1;
    else
      hi = mid - 1;
  }
  index = lo;
  return false;
}

void TEscherRecordList::SaveToStream(IDataStream& dataStream, TSaveData& saveData, TBreakList& breakList) {
  for (auto& r : FList)
    if (r) r->SaveToStream(dataStream, saveData, breakList);
}

int64_t TEscherRecordList::TotalSizeNoSplit() const {
  int64_t total = 0;
  for (const auto& r : FList)
    if (r) total += r->TotalSizeNoSplit();
  return total;
}

void TEscherRecordList::Clear() noexcept {
  while (!FList.empty()) FList.pop_back();
}

void TEscherRecordList::CopyFrom(int32_t rowOffset, int32_t colOffset, const TEscherRecordList* source,
                                 TCoreEscherDwgCache* newDwgCache, TCoreEscherDwgGroupCache* newDwgGroupCache,
                                 TSheetInfo& sheetInfo) {
  if (!source) return;
  if (source == this) InternalError();
  for (const auto& r : source->FList)
    FList.push_back(TEscherRecord::Clone(r.get(), rowOffset, colOffset, newDwgCache, newDwgGroupCache, sheetInfo));
  FSorted = false;
}

// --- Container ---

TEscherContainerRecord::~TEscherContainerRecord() {
  // The children go while this container is still whole, so those that
  // leave a slot of it find it.
  FContainedRecords.Clear();
}

std::unique_ptr<TEscherRecord> TEscherContainerRecord::DoCopyTo(int32_t rowOffset, int32_t colOffset,
                                                                TCoreEscherDwgCache* newDwgCache,
                                                                TCoreEscherDwgGroupCache* newDwgGroupCache,
                                                                TSheetInfo& sheetInfo) {
  std::unique_ptr<TEscherRecord> copy =
      TEscherRecord::DoCopyTo(rowOffset, colOffset, newDwgCache, newDwgGroupCache, sheetInfo);
  auto& container = static_cast<TEscherContainerRecord&>(*copy);
  container.FContainedRecords.CopyFrom(rowOffset, colOffset, &FContainedRecords, newDwgCache, newDwgGroupCache,
                                       sheetInfo);
  return copy;
}

void TEscherContainerRecord::ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount,
                                                TSheetInfo& sheetInfo, bool forced) {
  for (int32_t i = 0; i < FContainedRecords.Count(); ++i)
    if (TEscherRecord* r = FContainedRecords.Item(i)) r->ArrangeInsertRange(range, rowCount, colCount, sheetInfo, forced);
}

void TEscherContainerRecord::ArrangeMoveRange(const TXlsCellRange& range, int32_t newRow, int32_t newCol,
                                              TSheetInfo& sheetInfo) {
  for (int32_t i = 0; i < FContainedRecords.Count(); ++i)
    if (TEscherRecord* r = FContainedRecords.Item(i)) r->ArrangeMoveRange(range, newRow, newCol, sheetInfo);
}

void TEscherContainerRecord::ArrangeRenameTable(const UString& oldName, const UString& newName) {
  for (int32_t i = 0; i < FContainedRecords.Count(); ++i)
    if (TEscherRecord* r = FContainedRecords.Item(i)) r->ArrangeRenameTable(oldName, newName);
}

TEscherRecord* TEscherContainerRecord::LastRecord() const {
  if (FContainedRecords.Count() == 0) LoadingError();
  return FContainedRecords.Item(FContainedRecords.Count() - 1);
}

bool TEscherContainerRecord::HasExternRefs() const {
  for (int32_t i = 0; i < FContainedRecords.Count(); ++i) {
    const TEscherRecord* r = FContainedRecords.Item(i);
    if (r && r->HasExternRefs()) return true;
  }
  return false;
}

void TEscherContainerRecord::SaveToStream(IDataStream& dataStream, TSaveData& saveData, TBreakList& breakList) {
  SaveHeader(dataStream, saveData, breakList);
  FContainedRecords.SaveToStream(dataStream, saveData, breakList);
}

int64_t TEscherContainerRecord::TotalSizeNoSplit() const {
  return TEscherRecordHeader::Len + FContainedRecords.TotalSizeNoSplit();
}

bool TEscherContainerRecord::WaitingClientData(TClientType& clientType) const {
  if (FContainedRecords.Count() == 0) return false;
  const TEscherRecord* last = FContainedRecords.Item(FContainedRecords.Count() - 1);
  return last && last->WaitingClientData(clientType);
}

void TEscherContainerRecord::AssignClientData(std::unique_ptr<TBaseClientData> clientData, bool copied) {
  LastRecord()->AssignClientData(std::move(clientData), copied);
}

void TEscherContainerRecord::SplitRecords(TSplitState& state, TBreakList* breakList) const {
  SplitHeader(state, breakList);
  for (int32_t i = 0; i < FContainedRecords.Count(); ++i) {
    const TEscherRecord* r = FContainedRecords.Item(i);
    if (r) r->SplitRecords(state, breakList);
  }
}

// --- Data record ---

TEscherDataRecord::TEscherDataRecord(const TEscherRecordHeader& header, TCoreEscherDwgGroupCache* dwgGroupCache,
                                     TCoreEscherDwgCache* dwgCache, TEscherContainerRecord* parent)
    : TEscherRecord(header, dwgGroupCache, dwgCache, parent) {}

TEscherDataRecord::TEscherDataRecord(const TEscherRecordHeader& header, TBytes body,
                                     TCoreEscherDwgGroupCache* dwgGroupCache, TCoreEscherDwgCache* dwgCache,
                                     TEscherContainerRecord* parent)
    : TEscherRecord(header, dwgGroupCache, dwgCache, parent), Data(std::move(body)) {
  Data.resize(size_t(TotalDataSize));
  LoadedDataSize = TotalDataSize;
}

void TEscherRecord::WriteBody(IDataStream& dataStream, TSaveData& saveData, TBreakList& breakList,
                              std::span<const uint8_t> body) {
  const int64_t total = int64_t(body.size());
  int64_t remaining = total;
  while (breakList.CurrentPos < breakList.Count() - 1 && remaining > breakList.AcumSize() - dataStream.Position()) {
    const int64_t room = breakList.AcumSize() - dataStream.Position();
    CheckSplit(dataStream, saveData, breakList);
    if (room > 0) dataStream.Write(body.data() + (total - remaining), size_t(room));
    remaining -= room;
  }
  // Nothing left: the next record starts where the next header says, after
  // whatever client records this one writes behind its bytes.
  if (remaining <= 0) return;
  CheckSplit(dataStream, saveData, breakList);
  dataStream.Write(body.data() + (total - remaining), size_t(remaining));
}

void TEscherDataRecord::SaveToStream(IDataStream& dataStream, TSaveData& saveData, TBreakList& breakList) {
  SaveHeader(dataStream, saveData, breakList);
  if (Data.size() != size_t(TotalDataSize)) InternalError();
  WriteBody(dataStream, saveData, breakList, Data);
}

void TEscherDataRecord::SplitRecords(TSplitState& state, TBreakList* breakList) const {
  SplitHeader(state, breakList);
  IncNextPos(state, TotalSizeNoSplit() - TEscherRecordHeader::Len, breakList);
}

int32_t TEscherDataRecord::CompareRec(const TEscherRecord* other) const {
  const int32_t inherited = TEscherRecord::CompareRec(other);
  if (inherited != 0) return inherited;
  const auto* data = dynamic_cast<const TEscherDataRecord*>(other);
  if (!data) InternalError();
  const size_t n = std::min({Data.size(), data->Data.size(), size_t(TotalDataSize)});
  for (size_t i = 0; i < n; ++i)
    if (Data[i] != data->Data[i]) return Data[i] < data->Data[i] ? -1 : 1;
  return 0;
}

// --- Loader ---

TEscherRecord* TEscherLoader::CreateRecord(const TEscherRecordHeader& header, TEscherContainerRecord& container,
                                           bool headerImage, bool chartCoords, TCoreEscherDwgGroupCache* g,
                                           TCoreEscherDwgCache* d) {
  std::unique_ptr<TEscherRecord> r;
  const auto* cache = dynamic_cast<const TEscherDwgCache*>(d);
  const bool groupDrawing = cache && cache->GroupDrawing;
  if (IsContainer(header.Pre)) {
    switch (header.Id) {
      case Msofbt::SpgrContainer:
        r = std::make_unique<TEscherSpgrContainerRecord>(header, g, d, &container);
        break;
      case Msofbt::SpContainer:
        r = std::make_unique<TEscherSpContainerRecord>(header, g, d, &container);
        break;
      case Msofbt::SolverContainer:
        r = std::make_unique<TEscherSolverContainerRecord>(header, g, d, &container);
        break;
      case Msofbt::BstoreContainer:
        // Only a drawing group holds the workbook's picture store.
        if (groupDrawing)
          r = std::make_unique<TEscherBStoreRecord>(header, g, d, &container);
        else
          r = std::make_unique<TEscherContainerRecord>(header, g, d, &container);
        break;
      default:
        r = std::make_unique<TEscherContainerRecord>(header, g, d, &container);
        break;
    }
  } else {
    switch (header.Id) {
      case Msofbt::Dgg:
        r = std::make_unique<TEscherDggRecord>(header, g, d, &container);
        break;
      case Msofbt::Dg:
        r = std::make_unique<TEscherDgRecord>(header, g, d, &container);
        break;
      case Msofbt::Sp:
        r = std::make_unique<TEscherSpRecord>(header, g, d, &container);
        break;
      case Msofbt::SplitMenuColors:
        r = std::make_unique<TEscherSplitMenuRecord>(header, g, d, &container);
        break;
      case Msofbt::OPT:
        r = std::make_unique<TEscherOPTRecord>(header, g, d, &container);
        break;
      case Msofbt::BSE:
        if (dynamic_cast<TEscherBStoreRecord*>(&container))
          r = std::make_unique<TEscherBSERecord>(header, g, d, &container);
        else
          r = std::make_unique<TEscherDataRecord>(header, g, d, &container);
        break;
      case Msofbt::Spgr:
        r = std::make_unique<TEscherSpgrRecord>(header, g, d, &container);
        break;
      case Msofbt::ChildAnchor:
        r = std::make_unique<TEscherChildAnchorRecord>(header, g, d, &container);
        break;
      case Msofbt::ClientAnchor:
        // The anchors of header and footer pictures hold sizes, not cells;
        // a drawing group keeps its anchors as bytes.
        if (groupDrawing)
          r = std::make_unique<TEscherDataRecord>(header, g, d, &container);
        else if (headerImage)
          r = std::make_unique<TEscherHeaderAnchorRecord>(header, g, d, &container);
        else
          r = std::make_unique<TEscherImageAnchorRecord>(header, g, d, &container, chartCoords);
        break;
      case Msofbt::ClientData:
      case Msofbt::ClientTextbox:
        if (groupDrawing)
          r = std::make_unique<TEscherDataRecord>(header, g, d, &container);
        else
          r = std::make_unique<TEscherClientDataRecord>(header, g, d, &container);
        break;
      case TEscherXlsxShapeRecord::RecordType:
        if (groupDrawing) {
          r = std::make_unique<TEscherDataRecord>(header, g, d, &container);
        } else {
          // The property record right before it learns what the shape's
          // DrawingML says.
          const TEscherRecordList& siblings = container.ContainedRecords();
          TEscherOPTRecord* opt =
              siblings.Count() > 0 ? dynamic_cast<TEscherOPTRecord*>(siblings.Item(siblings.Count() - 1)) : nullptr;
          r = std::make_unique<TEscherXlsxShapeRecord>(header, g, d, &container, opt);
        }
        break;
      default:
        // Rules have classes of their own; every other atom is kept as its
        // bytes.
        r = TSolverRules::CreateRule(header, g, d, &container);
        if (!r) r = std::make_unique<TEscherDataRecord>(header, g, d, &container);
        break;
    }
  }
  TEscherRecord* raw = r.get();
  container.ContainedRecords().Add(std::move(r));
  if (auto* opt = dynamic_cast<TEscherOPTRecord*>(raw)) TOptNameIndex::ShapeKnown(*opt);
  return raw;
}

void TEscherLoader::LoadContainerRecord(TEscherContainerRecord& container, TxBaseRecord*& record, int32_t& pos,
                                        bool headerImage, bool chartCoords, TCoreBaseRecordLoader* recordLoader,
                                        TCoreEscherDwgGroupCache* dwgGroupCache, TCoreEscherDwgCache* dwgCache,
                                        int32_t depth) {
  if (depth > MaxDepth) LoadingError();
  if (!record) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
  if (pos < 0 || AvailableUpTo(record, pos, 0) < 0) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
  while (!container.Loaded()) {
    // Past the end of this record's parts: the caller supplies the next.
    if (!record->ContinueRec && pos >= record->DataSize()) return;
    TEscherRecord* child = nullptr;
    const int32_t count = container.ContainedRecords().Count();
    if (count > 0 && !container.ContainedRecords().Item(count - 1)->Loaded()) {
      child = container.ContainedRecords().Item(count - 1);
    } else {
      TBytes head(TEscherRecordHeader::Len);
      BitOpsXls::ReadMem(record, pos, head, 0, TEscherRecordHeader::Len, recordLoader);
      const TEscherRecordHeader header = TEscherRecordHeader::FromBytes(head);
      // A record must fit in what its container has left.
      const int64_t left = int64_t(container.TotalDataSize) - container.LoadedDataSize - TEscherRecordHeader::Len;
      if (header.Size > left) LoadingError();
      child = CreateRecord(header, container, headerImage, chartCoords, dwgGroupCache, dwgCache);
    }
    if (child->IsContainer())
      LoadContainerRecord(static_cast<TEscherContainerRecord&>(*child), record, pos, headerImage, chartCoords,
                          recordLoader, dwgGroupCache, dwgCache, depth + 1);
    else
      LoadDataRecord(*child, record, pos, recordLoader);
    if (child->Loaded()) {
      // The size read counts, even where reading the body settles another.
      const int64_t loadedSize = child->TotalDataSize;
      child->AfterCreate();
      container.AddLoaded(loadedSize + TEscherRecordHeader::Len);
    } else if (!child->IsContainer()) {
      // An atom stops only where the BIFF data ends.
      return;
    } else if (!record->ContinueRec && pos >= record->DataSize()) {
      return;
    }
  }
}

void TEscherLoader::LoadDataRecord(TEscherRecord& record, TxBaseRecord*& biffRecord, int32_t& pos,
                                   TCoreBaseRecordLoader* recordLoader) {
  if (record.TotalDataSize == 0) return;
  const int64_t wanted = int64_t(record.TotalDataSize) - record.LoadedDataSize;
  const int64_t available = AvailableUpTo(biffRecord, pos, wanted);
  if (available <= 0) LoadingError();
  const int64_t count = std::min<int64_t>(available, wanted);
  TBytes* own = record.GetData();
  // Records without a body of their own get theirs whole, once: a body that
  // straddles two BIFF records is gathered before it is parsed.
  TBytes& buffer = own ? *own : record.FLoadBuffer;
  const size_t at = buffer.size();
  buffer.resize(at + size_t(count));
  BitOpsXls::ReadMem(biffRecord, pos, buffer, int32_t(at), int32_t(count), recordLoader);
  record.AddLoaded(count);
  if (own) {
    record.LoadBiff8(*own);
  } else if (record.Loaded()) {
    record.LoadBiff8(buffer);
    TBytes().swap(record.FLoadBuffer);
  }
}

// --- Owner protocol ---

int64_t TEscherWriter::TotalSize(const TEscherRecord& root, int32_t mainRecordId, const TBytes& extraData) {
  TSplitState state;
  state.NextPos = 0;
  state.RealSize = int64_t(extraData.size());
  state.NextDwg = mainRecordId;
  state.ContinueRecord = Xlr::CONTINUE;
  state.ExtraDataLen = int32_t(extraData.size());
  root.SplitRecords(state, nullptr);
  return state.RealSize;
}

void TEscherWriter::SaveToStream(TEscherRecord& root, IDataStream& dataStream, TSaveData& saveData,
                                 int32_t mainRecordId, const TBytes& extraData) {
  TBreakList breaks(dataStream.Position(), extraData);
  TSplitState state;
  state.NextPos = 0;
  state.RealSize = int64_t(extraData.size());
  state.NextDwg = mainRecordId;
  state.ContinueRecord = mainRecordId == Xlr::HFPICTURE ? Xlr::HFPICTURE : Xlr::CONTINUE;
  state.ExtraDataLen = int32_t(extraData.size());
  root.SplitRecords(state, &breaks);
  breaks.Add(0, state.NextPos);
  root.SaveToStream(dataStream, saveData, breaks);
}

}  // namespace dedodiv
