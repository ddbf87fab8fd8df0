// Finding the objects of a sheet drawing by index, path, name or shape id;
// their names, anchors (also the sheet place of a shape inside groups),
// single shape options, z-order and deletion.

#include <cmath>

#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/core/lists.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/objects/anchor_records.h"
#include "spreadsheet/objects/drawing_caches.h"
#include "spreadsheet/objects/drawing_group.h"
#include "spreadsheet/objects/shape_records.h"
#include "spreadsheet/objects/sheet_drawing.h"

namespace dedodiv {

namespace {

[[noreturn]] void AddressingLoadingEscher() { XlsMessages::ThrowException(TXlsErr::ErrLoadingEscher); }
[[noreturn]] void AddressingNotFound(const UString& path) {
  XlsMessages::ThrowException(TXlsErr::ErrObjectNotFound, {path});
}

// The coordinate space a shape container's child anchor is measured in: the
// group shape record of the enclosing group's own shape. A group's own shape
// is measured in the space of the group around its group.
std::optional<std::array<int64_t, 4>> EnclosingGroupBounds(const TEscherContainerRecord* shape) {
  const TEscherContainerRecord* group = shape ? shape->Parent() : nullptr;
  if (group && group->ContainedRecords().Count() > 0 && group->ContainedRecords().Item(0) == shape)
    group = group->Parent();
  if (!dynamic_cast<const TEscherSpgrContainerRecord*>(group) || group->ContainedRecords().Count() == 0)
    return std::nullopt;
  const auto* own = dynamic_cast<const TEscherContainerRecord*>(group->ContainedRecords().Item(0));
  const auto* space = own ? own->FindRec<TEscherSpgrRecord>() : nullptr;
  if (!space) return std::nullopt;
  return space->Bounds64();
}

}  // namespace

TClientAnchor TDrawing::AnchorInItsGroup(const TEscherOPTRecord& opt) {
  std::optional<std::array<int64_t, 4>> bounds = EnclosingGroupBounds(opt.Parent());
  return opt.GetAnchor(bounds);
}

TEscherContainerRecord* TDrawing::NavigateObject(int32_t objectIndex, const UString& path) {
  TEscherDwgCache* cache = FRecordCache.get();
  const auto objectAt = [cache](int32_t index) -> TEscherRecord* {
    if (!cache || !cache->AnchorList || index < 0 || index >= cache->AnchorList->Count()) return nullptr;
    return cache->AnchorList->Item(index)->FindRoot();
  };
  const auto byName = [cache](const UString& name) -> TEscherRecord* {
    TEscherOPTRecord* opt = cache && cache->OptByName ? cache->OptByName->FindObj(name) : nullptr;
    return opt ? opt->Parent() : nullptr;
  };
  const auto byShapeId = [cache](const UString& text) -> TEscherRecord* {
    TEscherOPTRecord* opt = cache && cache->OptByName ? cache->OptByName->FindObjByShapeId(text) : nullptr;
    return opt ? opt->Parent() : nullptr;
  };
  return TEscherNavigator::Navigate(objectIndex, path, objectAt, byName, byShapeId);
}

TEscherContainerRecord* TDrawing::GetRecFromIndexOrPath(int32_t index, const UString& path, bool usePath) {
  if (usePath) return NavigateObject(index, path);
  TEscherBlipCache* blips = FRecordCache ? FRecordCache->Blip.get() : nullptr;
  if (!blips || index < 0 || index >= blips->ImageCount()) XlsMessages::ThrowException(TXlsErr::ErrInternal);
  TEscherOPTRecord* opt = blips->Image(index);
  if (!opt || !opt->Parent()) XlsMessages::ThrowException(TXlsErr::ErrInternal);
  return opt->Parent();
}

TEscherOPTRecord* TDrawing::GetOptFromIndexOrPath(int32_t index, const UString& path, bool usePath) {
  if (!usePath) {
    TEscherBlipCache* blips = FRecordCache ? FRecordCache->Blip.get() : nullptr;
    if (!blips || index < 0 || index >= blips->ImageCount()) XlsMessages::ThrowException(TXlsErr::ErrInternal);
    return blips->Image(index);
  }
  const TEscherSpContainerRecord* shape = ShapeContainerOf(NavigateObject(index, path));
  if (!shape || !shape->Opt()) AddressingNotFound(path);
  return shape->Opt();
}

TEscherOPTRecord* TDrawing::FindOpt(int32_t index, const UString& path) {
  if (!FRecordCache || !FRecordCache->Patriarch) AddressingLoadingEscher();
  TEscherContainerRecord* container = NavigateObject(index, path);
  if (dynamic_cast<TEscherSpgrContainerRecord*>(container) && container->ContainedRecords().Count() > 0)
    container = dynamic_cast<TEscherContainerRecord*>(container->ContainedRecords().Item(0));
  const TEscherSpContainerRecord* shape = ShapeContainerOf(container);
  return shape ? shape->Opt() : nullptr;
}

int32_t TDrawing::FindRootObject(int32_t index, bool usePath, const UString& path, bool goToRoot) {
  TEscherRecord* container = GetRecFromIndexOrPath(index, path, usePath);
  if (goToRoot && container) container = container->FindRoot();
  if (!container || !FRecordCache || !FRecordCache->AnchorList) return -1;
  const TEscherAnchorCache& anchors = *FRecordCache->AnchorList;
  for (int32_t i = 0; i < anchors.Count(); ++i)
    if (anchors.Item(i)->FindRoot() == container) return i;
  return -1;
}

TEscherOPTRecord* TDrawing::GetOPT(int32_t objectIndex) const {
  if (!FRecordCache || !FRecordCache->Patriarch) AddressingLoadingEscher();
  if (objectIndex < 0 || objectIndex >= Get_ObjectCount()) ThrowIndexOutOfBounds();
  const TEscherSpContainerRecord* shape = ShapeContainerOf(FRecordCache->AnchorList->Item(objectIndex)->Parent());
  return shape ? shape->Opt() : nullptr;
}

TEscherClientDataRecord* TDrawing::GetDwg(int32_t objectIndex) const {
  if (!FRecordCache || !FRecordCache->Patriarch) AddressingLoadingEscher();
  if (objectIndex < 0 || objectIndex >= Get_ObjectCount()) ThrowIndexOutOfBounds();
  const TEscherContainerRecord* shape = FRecordCache->AnchorList->Item(objectIndex)->Parent();
  if (!shape) return nullptr;
  const TEscherRecordList& children = shape->ContainedRecords();
  for (int32_t i = 0; i < children.Count(); ++i)
    if (auto* record = dynamic_cast<TEscherClientDataRecord*>(children.Item(i)))
      if (!record->IsTextBox()) return record;
  return nullptr;
}

UString TDrawing::ObjectName(int32_t objectIndex) const {
  const TEscherOPTRecord* opt = GetOPT(objectIndex);
  return opt ? opt->ShapeName() : UString();
}

int64_t TDrawing::ShapeId(int32_t objectIndex) const {
  const TEscherOPTRecord* opt = GetOPT(objectIndex);
  return opt ? opt->ShapeId() : -1;
}

UString TDrawing::DrawingName(int32_t index, bool usePath, const UString& path) {
  return GetOptFromIndexOrPath(index, path, usePath)->ShapeName();
}

void TDrawing::SetObjectName(int32_t index, const UString& path, const UString& name) {
  if (TEscherOPTRecord* opt = FindOpt(index, path)) opt->SetShapeName(name);
}

UString TDrawing::FindPath(const UString& name) const {
  if (!FRecordCache || !FRecordCache->OptByName) return UString();
  return FRecordCache->OptByName->Find(name);
}

int32_t TDrawing::GetObjPath(const TEscherRecord* container) {
  const TEscherContainerRecord* parent = container ? container->Parent() : nullptr;
  const int32_t position = parent ? parent->ContainedRecords().IndexOf(container) : -1;
  if (position < 0) TZozMessages::ThrowException(TZozErr::ErrInternal);
  return position;
}

UString TDrawing::CalcObjPathAbsolute(const TEscherRecord* container) {
  UString path;
  for (const TEscherRecord* c = container; c && c->Parent() && c->Parent()->Parent(); c = c->Parent())
    path = u"\\" + IntToString(GetObjPath(c)) + path;
  return path;
}

TClientAnchor TDrawing::GetObjectAnchor(int32_t index, const UString& path) {
  const TEscherOPTRecord* opt = FindOpt(index, path);
  return opt ? AnchorInItsGroup(*opt) : TClientAnchor();
}

void TDrawing::SetObjectAnchor(int32_t index, const UString& path, const TClientAnchor& anchor, const IRecordSheet* sheet) {
  TEscherOPTRecord* opt = FindOpt(index, path);
  if (!opt) return;
  const std::unique_ptr<TAnchorSheetSizes> sizes = AnchorSheetSizesOf(sheet);
  opt->SetAnchor(anchor, sizes.get());
}

TClientAnchor TDrawing::GetObjectAnchorAbsolute(const TEscherOPTRecord* opt, IRowColSize* rowColSize) {
  if (!opt) return TClientAnchor();
  // The shape, then the own shape of every group around it, outwards.
  std::vector<const TEscherOPTRecord*> chain{opt};
  const TEscherSpgrContainerRecord* patriarch = opt->Patriarch();
  for (const TEscherContainerRecord* c = opt->Parent(); c && c->Parent() && c->Parent() != patriarch;
       c = c->Parent()) {
    const TEscherContainerRecord* group = c->Parent();
    if (!dynamic_cast<const TEscherSpgrContainerRecord*>(group) || group->ContainedRecords().Count() == 0) break;
    const TEscherSpContainerRecord* own = ShapeContainerOf(
        dynamic_cast<TEscherContainerRecord*>(group->ContainedRecords().Item(0)));
    if (own && own != c && own->Opt()) chain.push_back(own->Opt());
  }
  const TClientAnchor base = AnchorInItsGroup(*chain.back());
  if (chain.size() == 1 || !base.HasValue()) return base;
  double height = 0, width = 0;
  base.CalcImageCoords(height, width, rowColSize);
  double x = 0, y = 0;
  for (size_t i = chain.size() - 1; i-- > 0;) {
    const TChildAnchor child = AnchorInItsGroup(*chain[i]).ChildAnchor;
    if (!child.HasValue()) continue;
    x += width * child.Dx1;
    y += height * child.Dy1;
    width *= child.Dx2 - child.Dx1;
    height *= child.Dy2 - child.Dy1;
  }
  return TClientAnchor::Create(base.FAnchorType, base.FRow1, double(base.Dy1Pix(rowColSize)) + std::trunc(y),
                               base.FCol1, double(base.Dx1Pix(rowColSize)) + std::trunc(x), std::trunc(height),
                               std::trunc(width), rowColSize);
}

TClientAnchor TDrawing::DecAnchor(const TClientAnchor& anchor) {
  return anchor.HasValue() ? anchor.Dec() : anchor;
}

void TDrawing::SetObjectProperty(int32_t index, const UString& path, int32_t option, int64_t value) {
  if (TEscherOPTRecord* opt = FindOpt(index, path)) opt->SetLongProperty(option, value);
}

void TDrawing::SetObjectProperty(int32_t index, const UString& path, int32_t option, int32_t bit, bool value) {
  if (TEscherOPTRecord* opt = FindOpt(index, path)) SetOptionFlag(*opt, option, bit, value);
}

void TDrawing::SetOptionFlag(TEscherOPTRecord& opt, int32_t option, int32_t bit, bool value) {
  if (bit < 0 || bit > 15) return;
  const uint32_t mask = 1u << bit;
  if (!value) opt.SetBoolProperty(option, ~mask, true, false);
  opt.SetBoolProperty(option, (1u << (bit + 16)) | (value ? mask : 0u), false, true);
}

void TDrawing::SetObjectProperty(int32_t index, const UString& path, int32_t option, const UString& text) {
  if (TEscherOPTRecord* opt = FindOpt(index, path)) opt->SetStringProperty(option, text);
}

void TDrawing::SetObjectProperty(int32_t index, const UString& path, int32_t option,
                                 const TDrawingHyperlink& hyperlink, const TBytes& hlinkStream) {
  TEscherOPTRecord* opt = FindOpt(index, path);
  if (!opt) return;
  if (hyperlink.IsNull() || hlinkStream.empty()) {
    opt->SetHLinkProperty(option, hyperlink);
    return;
  }
  // A record body the caller made is stored as given.
  constexpr int32_t ClickHyperlink = 898;
  if (option == ClickHyperlink) opt->HLinkClick = hyperlink;
  opt->SetByteArrayProperty(option, hlinkStream);
  if (option == ClickHyperlink) opt->SetHint(hyperlink.Hint);
}

void TDrawing::SwapObjects(int32_t a, int32_t b) {
  if (!FRecordCache || !FRecordCache->AnchorList || !FRecordCache->Patriarch) return;
  TEscherAnchorCache& anchors = *FRecordCache->AnchorList;
  if (a < 0 || b < 0 || a >= anchors.Count() || b >= anchors.Count() || a == b) return;
  TEscherRecord* rootA = anchors.Item(a)->FindRoot();
  TEscherRecord* rootB = anchors.Item(b)->FindRoot();
  if (!rootA || !rootB) return;
  TEscherRecordList& children = FRecordCache->Patriarch->ContainedRecords();
  const int32_t posA = children.IndexOf(rootA);
  const int32_t posB = children.IndexOf(rootB);
  if (posA < 0 || posB < 0) return;
  anchors.Swap(a, b);
  children.Swap(posA, posB);
}

void TDrawing::SendToBack(int32_t objectIndex) {
  if (objectIndex < 0 || objectIndex >= Get_ObjectCount()) return;
  for (int32_t i = objectIndex; i > 0; --i) SwapObjects(i, i - 1);
}

void TDrawing::BringToFront(int32_t objectIndex) {
  const int32_t count = Get_ObjectCount();
  if (objectIndex < 0 || objectIndex > count - 2) return;
  for (int32_t i = objectIndex; i < count - 1; ++i) SwapObjects(i, i + 1);
}

void TDrawing::SendBack(int32_t objectIndex) { SwapObjects(objectIndex, objectIndex - 1); }

void TDrawing::SendForward(int32_t objectIndex) { SwapObjects(objectIndex, objectIndex + 1); }

void TDrawing::DeleteObject(int32_t objectIndex) {
  if (!FRecordCache || !FRecordCache->Patriarch) AddressingLoadingEscher();
  if (objectIndex < 0 || objectIndex >= Get_ObjectCount()) ThrowIndexOutOfBounds();
  DeleteObject(FRecordCache->AnchorList->Item(objectIndex));
}

void TDrawing::DeleteObject(int32_t objectIndex, const UString& path) {
  if (!FRecordCache || !FRecordCache->Patriarch) AddressingLoadingEscher();
  TEscherContainerRecord* container = NavigateObject(objectIndex, path);
  TEscherContainerRecord* parent = container->Parent();
  if (!parent || parent->ContainedRecords().Remove(container) < 0) AddressingNotFound(path);
}

}  // namespace dedodiv
