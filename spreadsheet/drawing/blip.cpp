// Pictures, their transforms and picture fills: construction (every picture
// keeps its own copy of what it is given), order, equality and hash.

#include "spreadsheet/drawing/blip.h"

#include <algorithm>
#include <cstring>
#include <typeinfo>

#include "spreadsheet/core/hash_coder.h"
#include "spreadsheet/core/lists.h"
#include "spreadsheet/package/parts_left_in_package.h"
#include "spreadsheet/values/zoz_utils.h"

namespace dedodiv {

using ZozUtils::Compare3;

namespace {

// An empty array first, then the shorter, then byte by byte.
int32_t CompareBytes(const TBytes& a, const TBytes& b) {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  const auto diff = std::mismatch(a.begin(), a.end(), b.begin());
  if (diff.first == a.end()) return 0;
  return *diff.first < *diff.second ? -1 : 1;
}

int32_t CompareText(const UString& a, const UString& b) {
  const int c = a.compare(b);
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// An empty text sorts after a non-empty one.
int32_t CompareTextEmptyLast(const UString& a, const UString& b) {
  if (a.empty() != b.empty()) return a.empty() ? 1 : -1;
  return CompareText(a, b);
}

int32_t HashText(const UString& s) {
  uint32_t h = 2166136261u;
  for (char16_t c : s) h = (h ^ c) * 16777619u;
  return int32_t(h);
}

int32_t HashBytes(const TBytes& bytes) {
  uint32_t h = 2166136261u;
  for (uint8_t b : bytes) h = (h ^ b) * 16777619u;
  return int32_t(h);
}

int32_t HashDouble(double d) {
  if (d == 0) d = 0;  // -0 and 0 are equal
  uint64_t bits = 0;
  std::memcpy(&bits, &d, sizeof bits);
  return int32_t(bits ^ (bits >> 32));
}

}  // namespace

// --- transforms ------------------------------------------------------------

int32_t TBlipTransform::CompareTo(const TBlipTransform* other) const {
  if (!other) return 1;
  if (other == this) return 0;
  if (int32_t c = Compare3(int64_t(FTransformType), int64_t(other->FTransformType))) return c;
  if (typeid(*this) != typeid(*other)) return 1;
  return CompareFields(*other);
}

bool TBlipTransform::Equals(const TDedoDivObject* other) const {
  auto* o = dynamic_cast<const TBlipTransform*>(other);
  return o && CompareTo(o) == 0;
}

int32_t TBlipTransform::GetHashCode() const { return HashCoder::GetHash(int32_t(FTransformType), HashFields()); }

int32_t TAlphaModFixBlipTransform::CompareFields(const TBlipTransform& other) const {
  return Compare3(FAlpha, static_cast<const TAlphaModFixBlipTransform&>(other).FAlpha);
}

int32_t TAlphaModFixBlipTransform::HashFields() const { return HashDouble(FAlpha); }

int32_t TColorChangeBlipTransform::CompareFields(const TBlipTransform& other) const {
  const auto& o = static_cast<const TColorChangeBlipTransform&>(other);
  if (int32_t c = FColorFrom.CompareTo(o.FColorFrom)) return c;
  if (int32_t c = FColorTo.CompareTo(o.FColorTo)) return c;
  return Compare3(int64_t(FUseAlpha), int64_t(o.FUseAlpha));
}

int32_t TColorChangeBlipTransform::HashFields() const {
  return HashCoder::GetHash(FColorFrom.GetHashCode(), FColorTo.GetHashCode(), int32_t(FUseAlpha));
}

int32_t TUnknownBlipTransform::CompareFields(const TBlipTransform& other) const {
  const auto& o = static_cast<const TUnknownBlipTransform&>(other);
  if (int32_t c = CompareTextEmptyLast(FTransformName, o.FTransformName)) return c;
  return CompareTextEmptyLast(FTransformDef, o.FTransformDef);
}

int32_t TUnknownBlipTransform::HashFields() const {
  return HashCoder::GetHash(HashText(FTransformName), HashText(FTransformDef));
}

std::unique_ptr<TBlipTransformList> TBlipTransformList::Create(int32_t count) {
  auto list = std::make_unique<TBlipTransformList>();
  list->FList.resize(size_t(std::max(count, 0)));
  return list;
}

std::unique_ptr<TBlipTransformList> TBlipTransformList::Create(std::vector<std::unique_ptr<TBlipTransform>> list) {
  auto result = std::make_unique<TBlipTransformList>();
  result->FList = std::move(list);
  return result;
}

std::unique_ptr<TBlipTransformList> TBlipTransformList::Clone() const {
  auto copy = std::make_unique<TBlipTransformList>();
  copy->FList.reserve(FList.size());
  for (const auto& t : FList) copy->FList.push_back(t ? t->Clone() : nullptr);
  return copy;
}

std::unique_ptr<TBlipTransformList> TBlipTransformList::WithTransform(std::unique_ptr<TBlipTransformList> list,
                                                                      std::unique_ptr<TBlipTransform> transform) {
  if (!list) list = std::make_unique<TBlipTransformList>();
  list->FList.push_back(std::move(transform));
  return list;
}

const TBlipTransform* TBlipTransformList::Item(int32_t index) const {
  if (index < 0 || index >= Length()) ThrowIndexOutOfBounds();
  return FList[size_t(index)].get();
}

int32_t TBlipTransformList::Compare(const TBlipTransformList* a, const TBlipTransformList* b) {
  if (!a || !b) return a ? 1 : b ? -1 : 0;
  if (int32_t c = Compare3(int64_t(a->Length()), int64_t(b->Length()))) return c;
  for (size_t i = 0; i < a->FList.size(); ++i) {
    const TBlipTransform* x = a->FList[i].get();
    const TBlipTransform* y = b->FList[i].get();
    if (!x && !y) continue;
    if (!x) return -1;
    if (int32_t c = x->CompareTo(y)) return c;
  }
  return 0;
}

int32_t TBlipTransformList::Hash(const TBlipTransformList* list) {
  if (!list) return 0;
  int32_t h = list->Length();
  for (const auto& t : list->FList) h = HashCoder::GetHash(h, t ? t->GetHashCode() : 0);
  return h;
}

std::unique_ptr<TBlipPhotoLayer> TBlipPhotoLayer::Clone() const {
  return std::make_unique<TBlipPhotoLayer>(PictureData, ImageFileName, ContentType,
                                           BlipTransforms ? BlipTransforms->Clone() : nullptr);
}

// --- pictures --------------------------------------------------------------

TBlip::TBlip(TBlipCompression compression, const TBytes& data, const UString& fileName, const UString& contentType,
             const TBlipTransformList* transforms, int32_t bStorePos, const TBlipPhotoLayer* photoLayer,
             const std::vector<UString>& futureStorage, const TSVGBlip& svg, const UString& link,
             TPictureSource source)
    : FCompressionState(compression), FPictureData(data), FPictureSource(std::move(source)),
      FImageFileName(fileName), FContentType(contentType),
      FBlipTransforms(transforms ? transforms->Clone() : nullptr),
      FPhotoLayer(photoLayer ? photoLayer->Clone() : nullptr), FSVGBlip(svg.Clone()), FBStorePos(bStorePos),
      FFutureStorage(futureStorage), FLink(link) {}

std::shared_ptr<IBlip> TBlip::Clone() const {
  return std::make_shared<TBlip>(FCompressionState, FPictureData, FImageFileName, FContentType, FBlipTransforms.get(),
                                 FBStorePos, FPhotoLayer.get(), FFutureStorage, FSVGBlip, FLink, FPictureSource);
}

TBytes TBlip::Get_PictureData() const {
  if (FPictureSource && FPictureData.empty()) return FPictureSource->ReadAll();
  return FPictureData;
}

int32_t TBlip::CompareTo(const TRefCountObject* other) const {
  auto* o = dynamic_cast<const IBlip*>(other);
  if (!o) return -1;
  if (o == this) return 0;
  if (int32_t c = Compare3(int64_t(FCompressionState), int64_t(o->Get_CompressionState()))) return c;
  // Held bytes compare in place, two pictures left in the same part are
  // equal; other bytes left in the package are read for the comparison.
  const auto* blip = dynamic_cast<const TBlip*>(o);
  int32_t bytes = 0;
  if (blip && HoldsBytes() && blip->HoldsBytes()) bytes = CompareBytes(FPictureData, blip->FPictureData);
  else if (!blip || FPictureSource != blip->FPictureSource || HoldsBytes() || blip->HoldsBytes())
    bytes = CompareBytes(Get_PictureData(), o->Get_PictureData());
  if (bytes != 0) return bytes;
  if (int32_t c = CompareText(FImageFileName, o->Get_ImageFileName())) return c;
  if (int32_t c = CompareText(FContentType, o->Get_ContentType())) return c;
  if (int32_t c = TBlipTransformList::Compare(FBlipTransforms.get(), o->Get_BlipTransforms())) return c;
  return CompareText(FLink, o->Get_Link());
}

bool TBlip::Equals(const TRefCountObject* other) const { return CompareTo(other) == 0; }

int32_t TBlip::GetHashCode() const {
  return HashCoder::GetHash(int32_t(FCompressionState), HashBytes(HoldsBytes() ? FPictureData : Get_PictureData()), HashText(FImageFileName),
                            HashText(FContentType), TBlipTransformList::Hash(FBlipTransforms.get()));
}

IBlipPtr TBlip_Create(TBlipCompression compression, const TBytes& data, const UString& fileName,
                      const UString& contentType) {
  return TBlip_Create(compression, data, fileName, contentType, nullptr, -1, nullptr, {}, TSVGBlip::Get_Empty());
}

IBlipPtr TBlip_Create(TBlipCompression compression, const TBytes& data, const UString& fileName,
                      const UString& contentType, const TBlipTransformList* transforms,
                      const TBlipPhotoLayer* photoLayer, const std::vector<UString>& futureStorage,
                      const TSVGBlip& svg) {
  return TBlip_Create(compression, data, fileName, contentType, transforms, -1, photoLayer, futureStorage, svg);
}

IBlipPtr TBlip_Create(TBlipCompression compression, const TBytes& data, const UString& fileName,
                      const UString& contentType, const TBlipTransformList* transforms, int32_t bStorePos,
                      const TBlipPhotoLayer* photoLayer, const std::vector<UString>& futureStorage,
                      const TSVGBlip& svg, const UString& link, TPictureSource source) {
  return std::make_shared<TBlip>(compression, data, fileName, contentType, transforms, bStorePos, photoLayer,
                                 futureStorage, svg, link, std::move(source));
}

// --- fill modes ------------------------------------------------------------

bool TBlipFillMode::Equals(const TDedoDivObject* other) const {
  auto* o = dynamic_cast<const TBlipFillMode*>(other);
  return o && typeid(*this) == typeid(*o) && CompareTo(o) == 0;
}

int32_t TBlipFillMode::Compare(const TBlipFillMode* a, const TBlipFillMode* b) {
  if (a) return a->CompareTo(b);
  return b ? 1 : 0;
}

int32_t TBlipFillStretch::CompareTo(const TBlipFillMode* other) const {
  auto* o = dynamic_cast<const TBlipFillStretch*>(other);
  if (!o) return -1;
  return FFillRect.CompareTo(o->FFillRect);
}

int32_t TBlipFillTile::CompareTo(const TBlipFillMode* other) const {
  auto* o = dynamic_cast<const TBlipFillTile*>(other);
  if (!o) return -1;
  if (int32_t c = Compare3(int64_t(FAlign), int64_t(o->FAlign))) return c;
  if (int32_t c = Compare3(int64_t(FFlip), int64_t(o->FFlip))) return c;
  if (int32_t c = Compare3(FTx.FEmu, o->FTx.FEmu)) return c;
  if (int32_t c = Compare3(FTy.FEmu, o->FTy.FEmu)) return c;
  if (int32_t c = Compare3(FScaleX, o->FScaleX)) return c;
  return Compare3(FScaleY, o->FScaleY);
}

int32_t TBlipFillTile::GetHashCode() const {
  return HashCoder::GetHash(int32_t(FAlign), int32_t(FFlip), int32_t(FTx.FEmu ^ (FTx.FEmu >> 32)),
                            int32_t(FTy.FEmu ^ (FTy.FEmu >> 32)), HashDouble(FScaleX), HashDouble(FScaleY));
}

// --- picture fills ---------------------------------------------------------

TBlipFill::TBlipFill(int32_t dpi, bool rotateWithShape, const IBlip* blip, NullableTDrawingRelativeRect sourceRect,
                     std::unique_ptr<TBlipFillMode> fillMode)
    : FDpi(dpi), FRotateWithShape(rotateWithShape), FBlip(blip ? blip->Clone() : nullptr),
      FSourceRect(sourceRect), FFillMode(std::move(fillMode)) {}

std::shared_ptr<IFillStyle> TBlipFill::Clone() const {
  std::shared_ptr<TBlipFill> copy(new TBlipFill());
  copy->FDpi = FDpi;
  copy->FRotateWithShape = FRotateWithShape;
  copy->FBlip = FBlip;
  copy->FSourceRect = FSourceRect;
  copy->FFillMode = FFillMode ? FFillMode->Clone() : nullptr;
  return copy;
}

int32_t TBlipFill::CompareFields(const IFillStyle& other) const {
  auto* o = dynamic_cast<const TBlipFill*>(&other);
  if (!o) return -1;
  if (int32_t c = Compare3(int64_t(FDpi), int64_t(o->FDpi))) return c;
  if (int32_t c = Compare3(int64_t(FRotateWithShape), int64_t(o->FRotateWithShape))) return c;
  if (FBlip) {
    if (int32_t c = FBlip->CompareTo(o->FBlip.get())) return c;
  } else if (o->FBlip) {
    return 1;
  }
  if (FSourceRect.HasValue() != o->FSourceRect.HasValue()) return FSourceRect.HasValue() ? 1 : -1;
  if (FSourceRect.HasValue())
    if (int32_t c = FSourceRect.Value().CompareTo(o->FSourceRect.Value())) return c;
  return TBlipFillMode::Compare(FFillMode.get(), o->FFillMode.get());
}

int32_t TBlipFill::HashFields() const {
  return HashCoder::GetHash(FDpi, int32_t(FRotateWithShape), 0, FSourceRect.GetValueOrDefault().GetHashCode(),
                            FFillMode ? FFillMode->GetHashCode() : 0);
}

std::shared_ptr<TBlipFill> TBlipFill_Create(int32_t dpi, bool rotateWithShape, const IBlip* blip,
                                            NullableTDrawingRelativeRect sourceRect,
                                            std::unique_ptr<TBlipFillMode> fillMode) {
  return std::make_shared<TBlipFill>(dpi, rotateWithShape, blip, sourceRect, std::move(fillMode));
}

}  // namespace dedodiv
