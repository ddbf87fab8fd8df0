// The sheet drawing: its record tree loaded from and written to the sheet's
// drawing records, copies, range moves; the legacy objects and
// header/footer pictures of xlsx files, and the picture kinds told from
// their first bytes.

#include "spreadsheet/objects/sheet_drawing.h"

#include <algorithm>
#include <cstring>

#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/objects/anchor_records.h"
#include "spreadsheet/objects/client_data.h"
#include "spreadsheet/objects/drawing_group.h"
#include "spreadsheet/objects/rule_records.h"
#include "spreadsheet/objects/shape_records.h"
#include "spreadsheet/recordbase/core_base_record_loader.h"
#include "spreadsheet/records/record_workbook.h"
#include "spreadsheet/recordbase/sheet_info.h"
#include "spreadsheet/values/cell_range.h"
#include "spreadsheet/apivalues/legacy_info.h"

namespace dedodiv {

namespace {

bool StartsWithBytes(const std::vector<uint8_t>& data, size_t at, const char* bytes, size_t n) {
  return data.size() >= at + n && std::memcmp(data.data() + at, bytes, n) == 0;
}

struct TImageKindName {
  TXlsImgType Type;
  const char16_t* ContentType;
  const char16_t* Extension;
};

constexpr TImageKindName ImageKinds[] = {
    {TXlsImgType::Emf, u"image/x-emf", u"emf"},   {TXlsImgType::Wmf, u"image/x-wmf", u"wmf"},
    {TXlsImgType::Jpeg, u"image/jpeg", u"jpeg"},  {TXlsImgType::Png, u"image/png", u"png"},
    {TXlsImgType::Bmp, u"image/bmp", u"bmp"},     {TXlsImgType::Pict, u"image/pict", u"pict"},
    {TXlsImgType::Tiff, u"image/tiff", u"tiff"},  {TXlsImgType::Gif, u"image/gif", u"gif"},
    {TXlsImgType::Svg, u"image/svg+xml", u"svg"},
};

}  // namespace

TXlsImgType TDrawing::GetImageType(const std::vector<uint8_t>& data, const UString& contentType) {
  if (StartsWithBytes(data, 0, "\x89PNG", 4)) return TXlsImgType::Png;
  if (StartsWithBytes(data, 0, "\xFF\xD8\xFF", 3)) return TXlsImgType::Jpeg;
  if (StartsWithBytes(data, 0, "GIF8", 4)) return TXlsImgType::Gif;
  if (StartsWithBytes(data, 0, "II*\0", 4) || StartsWithBytes(data, 0, "MM\0*", 4)) return TXlsImgType::Tiff;
  if (StartsWithBytes(data, 40, " EMF", 4)) return TXlsImgType::Emf;
  if (StartsWithBytes(data, 0, "\xD7\xCD\xC6\x9A", 4) || StartsWithBytes(data, 0, "\x01\x00\x09\x00", 4))
    return TXlsImgType::Wmf;
  if (StartsWithBytes(data, 0, "BM", 2)) return TXlsImgType::Bmp;
  const UString lower = String_ToLowerInvariant(contentType);
  for (const TImageKindName& kind : ImageKinds)
    if (lower == kind.ContentType) return kind.Type;
  if (lower == u"image/jpg" || lower == u"image/pjpeg") return TXlsImgType::Jpeg;
  if (lower == u"image/emf") return TXlsImgType::Emf;
  if (lower == u"image/wmf") return TXlsImgType::Wmf;
  return TXlsImgType::Unknown;
}

UString TDrawing::ContentTypeOf(TXlsImgType type) {
  for (const TImageKindName& kind : ImageKinds)
    if (kind.Type == type) return kind.ContentType;
  return UString();
}

UString TDrawing::ExtensionOf(TXlsImgType type) {
  for (const TImageKindName& kind : ImageKinds)
    if (kind.Type == type) return kind.Extension;
  return u"bin";
}

void TDrawing::AddLegacyObject(IObjectProperties props) {
  if (props) FLegacyObjects.push_back(std::move(props));
}

void TDrawing::AssignHeaderOrFooterDrawing(THeaderAndFooterKind kind, THeaderAndFooterPos pos,
                                           std::vector<uint8_t> data, TXlsImgType imageType,
                                           IHeaderOrFooterImageProperties properties) {
  THeaderOrFooterPicture picture{kind, pos, std::move(data), imageType, std::move(properties)};
  auto same = std::find_if(FHeaderPictures.begin(), FHeaderPictures.end(),
                           [&](const THeaderOrFooterPicture& p) { return p.Kind == kind && p.Pos == pos; });
  if (same != FHeaderPictures.end())
    *same = std::move(picture);
  else
    FHeaderPictures.push_back(std::move(picture));
}

void TDrawing::CopyLegacyFrom(const TDrawing& source) {
  FLegacyObjects.clear();
  for (const IObjectProperties& p : source.FLegacyObjects)
    FLegacyObjects.push_back(std::static_pointer_cast<TObjectProperties>(p->Clone()));
  FHeaderPictures = source.FHeaderPictures;
  for (THeaderOrFooterPicture& p : FHeaderPictures)
    if (p.Properties) p.Properties = std::static_pointer_cast<THeaderOrFooterImageProperties>(p.Properties->Clone());
}

std::unique_ptr<TDrawing> TDrawing::Clone() const {
  auto copy = std::make_unique<TDrawing>();
  copy->CopyLegacyFrom(*this);
  return copy;
}

// --- The record tree ---

namespace {

[[noreturn]] void InvalidDrawing() { XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid); }
[[noreturn]] void LoadingEscher() { XlsMessages::ThrowException(TXlsErr::ErrLoadingEscher); }

constexpr int32_t HeaderImageRecordId = 0x866;

// The record's bytes are all read.
bool UsedUp(const TxBaseRecord* record, int32_t pos) {
  return record && !record->ContinueRec && pos >= record->DataSize();
}

}  // namespace

TDrawing::TDrawing() : TDrawing(nullptr, Xlr::MSODRAWING, 0) {}

TDrawing::TDrawing(TDrawingGroup* drawingGroup, int32_t mainRecordId, int32_t extraDataLength)
    : MainRecordId(mainRecordId), FRecordCache(std::make_unique<TEscherDwgCache>()), FDrawingGroup(drawingGroup) {
  ExtraData.assign(size_t(std::max(extraDataLength, 0)), 0);
  if (extraDataLength > 12) {
    ExtraData[0] = 0x66;
    ExtraData[1] = 0x08;
    ExtraData[12] = 0x01;
  }
}

TDrawing::~TDrawing() {
  StartDestroying();
  FDgContainer.reset();
}

void TDrawing::StartDestroying() {
  if (FRecordCache) FRecordCache->Destroying = true;
}

void TDrawing::Clear() {
  // The records leave the caches that go with them: the whole tree goes.
  StartDestroying();
  FDgContainer.reset();
  FRecordCache = std::make_unique<TEscherDwgCache>();
}

void TDrawing::ResetCaches() {
  // A fresh cache: the records of a tree being replaced are gone already.
  FRecordCache = std::make_unique<TEscherDwgCache>();
  FRecordCache->CreateCaches();
}

TEscherDwgGroupCache* TDrawing::DwgGroupCache() const {
  return FDrawingGroup ? &FDrawingGroup->RecordCache() : nullptr;
}

int32_t TDrawing::Get_DrawingCount() const {
  return FRecordCache && FRecordCache->Blip ? FRecordCache->Blip->ImageCount() : 0;
}

int32_t TDrawing::Get_BlipCount() const {
  return FRecordCache && FRecordCache->Blip ? FRecordCache->Blip->AllCount() : 0;
}

int32_t TDrawing::Get_ObjectCount() const {
  return FRecordCache && FRecordCache->AnchorList ? FRecordCache->AnchorList->VisibleCount() : 0;
}

void TDrawing::LoadFromStream(TCoreBaseRecordLoader* loader, IRecordGlobals* globals,
                              std::unique_ptr<TxBaseRecord> firstRecord, bool isChartSheet) {
  if (!FDrawingGroup) XlsMessages::ThrowException(TXlsErr::ErrInternal);
  if (FDgContainer) InvalidDrawing();
  if (!firstRecord) InvalidDrawing();
  ResetCaches();
  TEscherDwgGroupCache* groupCache = DwgGroupCache();
  TEscherDwgCache* cache = FRecordCache.get();

  // The records read after the first one; the current one is the last.
  std::unique_ptr<TxBaseRecord> held = std::move(firstRecord);
  TxBaseRecord* record = held.get();
  int32_t pos = 0;
  {
    TBytes skipped(ExtraData.size());
    if (!skipped.empty()) BitOpsXls::ReadMem(record, pos, skipped, 0, int32_t(skipped.size()), nullptr);
    TBytes head(TEscherRecordHeader::Len);
    BitOpsXls::ReadMem(record, pos, head, 0, TEscherRecordHeader::Len, nullptr);
    TEscherRecordHeader first = TEscherRecordHeader::FromBytes(head);
    // Plain records ahead of the container hold nothing of the drawing (a
    // drawing is its container); when the container follows them in the
    // same record they are left out, and the drawing is read from there.
    int32_t strays = 0;
    const int32_t start = pos;
    while (!TEscherLoader::IsContainer(first.Pre) && first.Id != Msofbt::DgContainer &&
           first.Size <= int64_t(record->DataSize()) - pos - TEscherRecordHeader::Len) {
      pos += int32_t(first.Size);
      BitOpsXls::ReadMem(record, pos, head, 0, TEscherRecordHeader::Len, nullptr);
      first = TEscherRecordHeader::FromBytes(head);
      ++strays;
    }
    if (strays > 0 && first.Id != Msofbt::DgContainer) LoadingEscher();
    if (strays > 0 && TDedoDivTrace::Get_HasListeners())
      TDedoDivTrace::Write(std::make_unique<TDedoDivErrorInfo>(
          TDedoDivError::RecoveryInvalidFormat,
          u"The drawing of a sheet starts with " + IntToString(strays) +
              (strays == 1 ? u" record" : u" records") + u" outside its container (" +
              IntToString(pos - start) + u" bytes): left out."));
    FDgContainer = std::make_unique<TEscherContainerRecord>(first, groupCache, cache, nullptr);
    // Some writers give the drawing's container the version of a plain
    // record; its type says it is the container, and other programs read
    // it as one, so it is taken as one (and written back as one).
    if (!TEscherLoader::IsContainer(FDgContainer->Pre) && FDgContainer->Id == Msofbt::DgContainer) {
      FDgContainer->Pre |= 0xF;
      if (TDedoDivTrace::Get_HasListeners())
        TDedoDivTrace::Write(std::make_unique<TDedoDivErrorInfo>(
            TDedoDivError::RecoveryInvalidFormat,
            u"The drawing of a sheet does not mark its container as one: it was read as a container."));
    }
    if (!TEscherLoader::IsContainer(FDgContainer->Pre)) LoadingEscher();
  }

  TClientLoadContext context;
  context.Loader = loader;
  context.Globals = globals;
  context.Names = globals ? RecordWorkbook().NamesOf(*globals) : nullptr;

  const int32_t expectedId = MainRecordId == HeaderImageRecordId ? HeaderImageRecordId : Xlr::MSODRAWING;
  const bool headerImage = Get_HeaderImage();
  TClientType clientType = TClientType::Null;
  // Every pass reads records, so the loop ends with the stream at the
  // latest.
  for (;;) {
    const bool waiting = FDgContainer->WaitingClientData(clientType);
    if (FDgContainer->Loaded() && !waiting) break;
    if (waiting) {
      if (!UsedUp(record, pos)) InvalidDrawing();
      if (!loader) InvalidDrawing();
      // A record that cannot be the client data is left to the sheet.
      const int32_t coming = loader->PeekRecordId();
      const int32_t wanted = clientType == TClientType::ZUzObj ? Xlr::OBJ : Xlr::TXO;
      if (coming >= 0 && coming != wanted) XlsMessages::ThrowException(TXlsErr::ErrInvalidDrawing);
      std::unique_ptr<TxBaseRecord> next = loader->LoadxBaseRecord();
      if (!next) InvalidDrawing();
      std::unique_ptr<TBaseClientData> client;
      if (next->Id == Xlr::OBJ && clientType == TClientType::ZUzObj)
        client = ZUzObj::Load(context, std::move(next));
      else if (next->Id == Xlr::TXO && clientType == TClientType::TTXO)
        client = TTXO::Load(context, std::move(next));
      else
        XlsMessages::ThrowException(TXlsErr::ErrInvalidDrawing);
      std::unique_ptr<TxBaseRecord> remaining = std::move(client->RemainingData);
      FDgContainer->AssignClientData(std::move(client), false);
      if (remaining) {
        held = std::move(remaining);
        record = held.get();
        pos = 0;
        TEscherLoader::LoadContainerRecord(*FDgContainer, record, pos, headerImage, isChartSheet, loader,
                                           groupCache, cache);
      }
      continue;
    }
    if (UsedUp(record, pos)) {
      if (!loader) InvalidDrawing();
      const int32_t coming = loader->PeekRecordId();
      if (coming >= 0 && coming != expectedId) InvalidDrawing();
      std::unique_ptr<TxBaseRecord> next = loader->LoadxBaseRecord();
      if (!next || next->Id != expectedId) InvalidDrawing();
      held = std::move(next);
      record = held.get();
      pos = 0;
      // A later header-image record carries the prefix again.
      if (headerImage) {
        TBytes skipped(ExtraData.size());
        BitOpsXls::ReadMem(record, pos, skipped, 0, int32_t(skipped.size()), nullptr);
      }
    }
    const int32_t before = pos;
    const TxBaseRecord* beforeRecord = record;
    TEscherLoader::LoadContainerRecord(*FDgContainer, record, pos, headerImage, isChartSheet, loader, groupCache,
                                       cache);
    // A pass that reads nothing and leaves the tree waiting for nothing
    // means the bytes do not make records.
    if (record == beforeRecord && pos == before && !FDgContainer->Loaded() &&
        !FDgContainer->WaitingClientData(clientType) && !UsedUp(record, pos))
      LoadingEscher();
  }
  if (cache->Shape) cache->Shape->Sort();
  if (cache->Solver) TSolverRules::FixPointers(*cache->Solver);
}

void TDrawing::SaveToStream(IDataStream& dataStream, TSaveData& saveData) {
  if (!FDgContainer) return;
  TEscherWriter::SaveToStream(*FDgContainer, dataStream, saveData, MainRecordId, ExtraData);
}

int64_t TDrawing::TotalSize() const {
  if (!FDgContainer) return 0;
  return TEscherWriter::TotalSize(*FDgContainer, MainRecordId, ExtraData);
}

void TDrawing::CopyFrom(int32_t rowOffset, int32_t colOffset, const TDrawing* source, TSheetInfo& sheetInfo) {
  Clear();
  if (!source) return;
  if (source->FRecordCache && source->FRecordCache->AnchorList) ResetCaches();
  if (source->FDgContainer) {
    if (!FRecordCache->AnchorList) ResetCaches();
    // The copy takes its drawing id and shape ids from this workbook's group.
    if (FDrawingGroup) FDrawingGroup->EnsureDwgGroup();
    sheetInfo.IncCopiedGen();
    std::unique_ptr<TEscherRecord> copy = TEscherRecord::Clone(source->FDgContainer.get(), rowOffset, colOffset,
                                                               FRecordCache.get(), DwgGroupCache(), sheetInfo);
    FDgContainer.reset(static_cast<TEscherContainerRecord*>(copy.release()));
    if (FRecordCache->Shape) FRecordCache->Shape->Sort();
    if (FRecordCache->Solver && source->FRecordCache->Solver)
      FRecordCache->Solver->CheckMax(source->FRecordCache->Solver->MaxRuleId);
  }
  if (source->ExtraData.size() == ExtraData.size()) ExtraData = source->ExtraData;
}

void TDrawing::CreateBasicDrawingInfo() {
  if (!FDrawingGroup) XlsMessages::ThrowException(TXlsErr::ErrInternal);
  FDrawingGroup->EnsureDwgGroup();
  TEscherDwgGroupCache* group = DwgGroupCache();
  if (!group || !group->Dgg) LoadingEscher();
  StartDestroying();
  FDgContainer.reset();
  ResetCaches();
  TEscherDwgCache* cache = FRecordCache.get();
  FDgContainer =
      std::make_unique<TEscherContainerRecord>(TEscherRecordHeader(0xF, Msofbt::DgContainer, 0), group, cache, nullptr);
  int32_t dgId = 0, firstShapeId = 0;
  group->Dgg->GetNewDgIdAndCluster(dgId, firstShapeId);
  auto dg = std::make_unique<TEscherDgRecord>(0, dgId, firstShapeId, group, cache, FDgContainer.get());
  TEscherDgRecord* dgRecord = dg.get();
  FDgContainer->ContainedRecords().Add(std::move(dg));
  auto patriarch = std::make_unique<TEscherSpgrContainerRecord>(TEscherRecordHeader(0xF, Msofbt::SpgrContainer, 0),
                                                                group, cache, FDgContainer.get());
  TEscherSpgrContainerRecord* patriarchRecord = patriarch.get();
  FDgContainer->ContainedRecords().Add(std::move(patriarch));
  auto own = std::make_unique<TEscherSpContainerRecord>(TEscherRecordHeader(0xF, Msofbt::SpContainer, 0), group,
                                                        cache, patriarchRecord);
  TEscherSpContainerRecord* ownRecord = own.get();
  patriarchRecord->ContainedRecords().Add(std::move(own));
  ownRecord->ContainedRecords().Add(
      std::make_unique<TEscherDataRecord>(TEscherRecordHeader(1, Msofbt::Spgr, 16), TBytes(16), group, cache, ownRecord));
  const int32_t shapeId = dgRecord->IncMaxShapeId();
  ownRecord->ContainedRecords().Add(TEscherSpRecord::CreateNew(2, uint32_t(shapeId), group, cache, ownRecord, true,
                                                               false, true, false, false, false));
}

void TDrawing::CopyObjectsFrom(bool includeDontMoveAndResize, int32_t rowOffset, int32_t colOffset,
                               const TDrawing* source, const TXlsCellRange& range, TSheetInfo& sheetInfo) {
  if (!source || !source->FRecordCache || !source->FRecordCache->AnchorList) return;
  if (FDrawingGroup) FDrawingGroup->EnsureDwgGroup();
  if (!FDgContainer || !FRecordCache->AnchorList) CreateBasicDrawingInfo();
  TEscherSpgrContainerRecord* patriarch = FRecordCache->Patriarch;
  if (!patriarch) LoadingEscher();
  sheetInfo.IncCopiedGen();
  const TEscherAnchorCache& anchors = *source->FRecordCache->AnchorList;
  // The anchors to copy, taken before any copy joins a cache.
  std::vector<TEscherRecord*> roots;
  for (int32_t i = 0; i < anchors.Count(); ++i) {
    bool inRange = false;
    TEscherBaseClientAnchorRecord* anchor = anchors.Item(i);
    if (!anchor->AllowCopy(includeDontMoveAndResize, range.Top, range.Bottom, range.Left, range.Right, inRange))
      continue;
    if (TEscherRecord* root = anchor->FindRoot()) roots.push_back(root);
  }
  for (TEscherRecord* root : roots) {
    std::unique_ptr<TEscherRecord> copy =
        TEscherRecord::Clone(root, rowOffset, colOffset, FRecordCache.get(), DwgGroupCache(), sheetInfo);
    copy->SetParent(patriarch);
    patriarch->ContainedRecords().Add(std::move(copy));
  }
  if (FRecordCache->Shape) FRecordCache->Shape->Sort();
  if (FRecordCache->Solver) TSolverRules::ArrangeCopyRange(*FRecordCache->Solver, rowOffset, colOffset, sheetInfo);
}

bool TDrawing::HasExternRefs() const {
  if (!FRecordCache || !FRecordCache->Obj) return false;
  for (TEscherClientDataRecord* r : FRecordCache->Obj->Snapshot())
    if (r->ClientData && r->ClientData->HasExternRefs()) return true;
  return false;
}

void TDrawing::ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount,
                                  TSheetInfo& sheetInfo) {
  if (!FRecordCache || !FRecordCache->AnchorList) return;
  if (sheetInfo.GetSourceFormulaSheet() == sheetInfo.GetInsSheet()) {
    const std::unique_ptr<TAnchorSheetSizes> sizes = AnchorSheetSizesOf(FSheet ? FSheet : sheetInfo.DestSheet);
    TAnchorWalks::ArrangeInsertRange(*FRecordCache->AnchorList, range, rowCount, colCount, sheetInfo, sizes.get());
  }
  if (FRecordCache->Obj)
    for (TEscherClientDataRecord* r : FRecordCache->Obj->Snapshot())
      r->ArrangeInsertRange(range, rowCount, colCount, sheetInfo, false);
}

void TDrawing::ArrangeMoveRange(const TXlsCellRange& range, int32_t newRow, int32_t newCol, TSheetInfo& sheetInfo) {
  if (!FRecordCache || !FRecordCache->Obj) return;
  for (TEscherClientDataRecord* r : FRecordCache->Obj->Snapshot()) r->ArrangeMoveRange(range, newRow, newCol, sheetInfo);
}

void TDrawing::ArrangeRenameTable(const UString& oldName, const UString& newName) {
  if (!FRecordCache || !FRecordCache->Obj) return;
  for (TEscherClientDataRecord* r : FRecordCache->Obj->Snapshot()) r->ArrangeRenameTable(oldName, newName);
}

void TDrawing::ArrangeCopySheet(TSheetInfo& sheetInfo) {
  if (!FRecordCache || !FRecordCache->Obj) return;
  for (TEscherClientDataRecord* r : FRecordCache->Obj->Snapshot())
    if (r->ClientData) r->ClientData->ArrangeCopySheet(sheetInfo);
}

void TDrawing::ClearBoundsToExternalSheets() {
  if (!FRecordCache || !FRecordCache->Obj) return;
  for (TEscherClientDataRecord* r : FRecordCache->Obj->Snapshot())
    if (r->ClientData) r->ClientData->ClearBoundsToExternalSheets();
}

void TDrawing::UpdateDeletedRanges(TDeletedRanges& deletedRanges) {
  if (!FRecordCache || !FRecordCache->Obj) return;
  for (TEscherClientDataRecord* r : FRecordCache->Obj->Snapshot())
    if (r->ClientData) r->ClientData->UpdateDeletedRanges(deletedRanges);
}

void TDrawing::DeleteObject(TEscherBaseClientAnchorRecord* anchor) {
  TEscherSpgrContainerRecord* patriarch = FRecordCache->Patriarch;
  if (!patriarch) LoadingEscher();
  TEscherRecord* root = anchor->FindRoot();
  if (root) patriarch->ContainedRecords().Remove(root);
}

void TDrawing::InsertAndCopyRange(bool includeDontMoveAndResize, const TXlsCellRange& sourceRange,
                                  TZozInsertMode insertMode, int32_t destRow, int32_t destCol, int32_t rowCount,
                                  int32_t colCount, TRangeCopyMode copyMode, TSheetInfo& sheetInfo) {
  if (!FDgContainer || !FRecordCache->AnchorList) return;
  int32_t copyTop = sourceRange.Top, copyBottom = sourceRange.Bottom;
  if (destRow <= sourceRange.Top) {
    copyTop += rowCount * sourceRange.RowCount();
    copyBottom += rowCount * sourceRange.RowCount();
  }
  int32_t copyLeft = sourceRange.Left, copyRight = sourceRange.Right;
  if (destCol <= sourceRange.Left) {
    copyLeft += colCount * sourceRange.ColCount();
    copyRight += colCount * sourceRange.ColCount();
  }
  // Copies over cells that do not shift insert nothing to move over.
  if (insertMode != TZozInsertMode::NoneDown && insertMode != TZozInsertMode::NoneRight)
    ArrangeInsertRange(sourceRange.OffsetForIns(destRow, destCol, insertMode), rowCount, colCount, sheetInfo);
  if (copyMode == TRangeCopyMode::None || copyMode == TRangeCopyMode::OnlyFormulasAndNoObjects) return;
  if (rowCount <= 0 && colCount <= 0) return;
  std::vector<int32_t> indexes;
  GetObjectsInRange(includeDontMoveAndResize, copyTop, copyBottom, copyLeft, copyRight,
                    static_cast<TExcelObjectList*>(sheetInfo.ObjectsInRange), &indexes);
  if (indexes.empty()) return;
  // Ascending object index: the copies keep the z-order.
  std::reverse(indexes.begin(), indexes.end());
  std::vector<TEscherBaseClientAnchorRecord*> anchors;
  for (int32_t i : indexes) anchors.push_back(FRecordCache->AnchorList->Item(i));
  if (rowCount > 0) {
    int32_t row = destRow;
    for (int32_t k = 0; k < rowCount; ++k) {
      sheetInfo.IncCopiedGen();
      for (TEscherBaseClientAnchorRecord* a : anchors) {
        TEscherRecord* copy = a->CopyDwg(row - copyTop, destCol - sourceRange.Left, sheetInfo);
        AddCopyToCache(sheetInfo, k, copy);
      }
      CopyRules(destRow - sourceRange.Top, destCol - sourceRange.Left, sheetInfo);
      row += sourceRange.RowCount();
    }
  } else {
    int32_t col = destCol;
    for (int32_t k = 0; k < colCount; ++k) {
      sheetInfo.IncCopiedGen();
      for (TEscherBaseClientAnchorRecord* a : anchors) {
        TEscherRecord* copy = a->CopyDwg(destRow - sourceRange.Top, col - copyLeft, sheetInfo);
        AddCopyToCache(sheetInfo, k, copy);
      }
      CopyRules(destRow - sourceRange.Top, destCol - sourceRange.Left, sheetInfo);
      col += sourceRange.ColCount();
    }
  }
  if (FRecordCache->Shape) FRecordCache->Shape->Sort();
}

void TDrawing::DeleteRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount, TSheetInfo& sheetInfo) {
  if (!FRecordCache || !FRecordCache->AnchorList) return;
  TEscherAnchorCache& anchors = *FRecordCache->AnchorList;
  for (int32_t i = anchors.Count() - 1; i >= 0; --i) {
    if (i >= anchors.Count()) continue;
    TEscherBaseClientAnchorRecord* a = anchors.Item(i);
    if (a->AllowDelete(range.Top, range.Bottom, range.Left, range.Right)) DeleteObject(a);
  }
  ArrangeInsertRange(range, -rowCount, -colCount, sheetInfo);
}

void TDrawing::MoveRange(const TXlsCellRange& range, int32_t newRow, int32_t newCol, TSheetInfo& sheetInfo) {
  if (!FRecordCache || !FRecordCache->AnchorList) return;
  TEscherAnchorCache& anchors = *FRecordCache->AnchorList;
  for (int32_t i = anchors.Count() - 1; i >= 0; --i) {
    if (i >= anchors.Count()) continue;
    TEscherBaseClientAnchorRecord* a = anchors.Item(i);
    bool inRange = false;
    if (a->AllowCopy(false, range.Top, range.Bottom, range.Left, range.Right, inRange)) {
      if (!FRecordCache->Patriarch) LoadingEscher();
      if (auto* image = dynamic_cast<TEscherImageAnchorRecord*>(a))
        image->ArrangeMoveRange(newRow - range.Top, newCol - range.Left, sheetInfo);
    } else if (a->AllowDelete(newRow, newRow + range.RowCount() - 1, newCol, newCol + range.ColCount() - 1)) {
      DeleteObject(a);
    }
  }
  ArrangeMoveRange(range, newRow, newCol, sheetInfo);
}

void TDrawing::ClearRange(const TXlsCellRange& range) {
  if (!FRecordCache || !FRecordCache->AnchorList) return;
  TEscherAnchorCache& anchors = *FRecordCache->AnchorList;
  for (int32_t i = anchors.Count() - 1; i >= 0; --i) {
    if (i >= anchors.Count()) continue;
    TEscherBaseClientAnchorRecord* a = anchors.Item(i);
    if (a->AllowDelete(range.Top, range.Bottom, range.Left, range.Right)) DeleteObject(a);
  }
}

namespace {
const TEscherSpRecord* ShapeRecordOf(const TEscherRecord* anchor) {
  const TEscherSpContainerRecord* shape = anchor ? ShapeContainerOf(anchor->Parent()) : nullptr;
  return shape ? shape->SP() : nullptr;
}
}  // namespace

void TDrawing::GetObjectsInRange(bool includeDontMoveAndResize, int32_t firstRow, int32_t lastRow, int32_t firstCol,
                                 int32_t lastCol, TExcelObjectList* objectList,
                                 std::vector<int32_t>* indexList) const {
  if (!FRecordCache || !FRecordCache->AnchorList) return;
  const TEscherAnchorCache& anchors = *FRecordCache->AnchorList;
  bool any = false;
  for (int32_t n = anchors.Count() - 1; n >= 0; --n) {
    const TEscherBaseClientAnchorRecord* a = anchors.Item(n);
    bool inRange = false;
    const bool allowed = a->AllowCopy(includeDontMoveAndResize, firstRow, lastRow, firstCol, lastCol, inRange);
    if (allowed && indexList) indexList->push_back(n);
    const TEscherSpRecord* sp = ShapeRecordOf(a);
    if (!sp) TZozMessages::ThrowException(TZozErr::ErrInternal);
    if (inRange && objectList) {
      objectList->Add(n + 1, int64_t(sp->ShapeId()));
      any = true;
    }
  }
  if (any) objectList->Reverse();
}

void TDrawing::AddCopyToCache(TSheetInfo& sheetInfo, int32_t copyNumber, TEscherRecord* copiedAnchor) const {
  auto* list = static_cast<TExcelObjectList*>(sheetInfo.ObjectsInRange);
  if (!list || !list->Get_IncludeCopies()) return;
  const TEscherSpRecord* sp = ShapeRecordOf(copiedAnchor);
  if (sp) list->AddCopy(copyNumber, int64_t(sp->ShapeId()));
}

int32_t TDrawing::FindShapeIdIndex(int64_t shapeId) const {
  if (!FRecordCache || !FRecordCache->AnchorList) return -2;
  const TEscherAnchorCache& anchors = *FRecordCache->AnchorList;
  for (int32_t i = 0; i < anchors.Count(); ++i) {
    const TEscherSpRecord* sp = ShapeRecordOf(anchors.Item(i));
    if (sp && int64_t(sp->ShapeId()) == shapeId) return i;
  }
  return -2;
}

TEscherClientDataRecord* TDrawing::FindObjId(int32_t objId) const {
  return FRecordCache && FRecordCache->Obj ? FRecordCache->Obj->FindObjId(objId) : nullptr;
}

TEscherClientDataRecord* TDrawing::FindObjId(
    int32_t objId, std::optional<std::unordered_map<int32_t, TEscherClientDataRecord*>>& objects) const {
  return FRecordCache && FRecordCache->Obj ? FRecordCache->Obj->FindObjId(objId, objects) : nullptr;
}

void TDrawing::SaveObjectCoords(const IRecordSheet* sheet) {
  if (!FRecordCache || !FRecordCache->Patriarch || !FRecordCache->AnchorList) return;
  const std::unique_ptr<TAnchorSheetSizes> sizes = AnchorSheetSizesOf(sheet);
  if (sizes) TAnchorWalks::SaveObjectCoords(*FRecordCache->AnchorList, *sizes);
}

void TDrawing::RestoreObjectCoords(const IRecordSheet* sheet) {
  if (!FRecordCache || !FRecordCache->Patriarch || !FRecordCache->AnchorList) return;
  const std::unique_ptr<TAnchorSheetSizes> sizes = AnchorSheetSizesOf(sheet);
  if (sizes) TAnchorWalks::RestoreObjectCoords(*FRecordCache->AnchorList, *sizes);
}

}  // namespace dedodiv
