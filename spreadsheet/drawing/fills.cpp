#include "spreadsheet/drawing/fills.h"

#include <algorithm>

#include "spreadsheet/core/hash_coder.h"
#include "spreadsheet/values/zoz_utils.h"

namespace dedodiv {

using ZozUtils::Compare3;

namespace {

// Absent sorts before present.
int32_t CompareRect(const NullableTDrawingRelativeRect& a, const NullableTDrawingRelativeRect& b) {
  if (a.HasValue() != b.HasValue()) return a.HasValue() ? 1 : -1;
  return a.HasValue() ? a.Value().CompareTo(b.Value()) : 0;
}

int32_t HashRect(const NullableTDrawingRelativeRect& r) { return r.GetValueOrDefault().GetHashCode(); }

}  // namespace

bool EqualsRef(const TRefCountObject* a, const TRefCountObject* b) {
  if (!a || !b) return a == b;
  return a == b || a->Equals(b);
}

int32_t IFillStyle::CompareTo(const TRefCountObject* other) const {
  auto* o = dynamic_cast<const IFillStyle*>(other);
  if (!o) return -1;
  if (o == this) return 0;
  if (int32_t c = Compare3(int64_t(Get_FillStyleType()), int64_t(o->Get_FillStyleType()))) return c;
  return CompareFields(*o);
}

int32_t IFillStyle::CompareFields(const IFillStyle&) const { return 0; }

bool IFillStyle::Equals(const TRefCountObject* other) const { return CompareTo(other) == 0; }

int32_t IFillStyle::GetHashCode() const { return HashCoder::GetHash(int32_t(Get_FillStyleType()), HashFields()); }

IFillStylePtr TNoFill_Create() { return std::make_shared<TNoFill>(); }
IFillStylePtr TGroupFill_Create() { return std::make_shared<TGroupFill>(); }

// ---------------------------------------------------------------------------

std::shared_ptr<IFillStyle> TSolidFill::ReplacePhClr(const TDrawingColor& color) const {
  return std::make_shared<TSolidFill>(FColor.ReplacePhClr(color));
}

int32_t TSolidFill::CompareFields(const IFillStyle& other) const {
  return FColor.CompareTo(static_cast<const TSolidFill&>(other).FColor);
}

int32_t TSolidFill::HashFields() const { return FColor.GetHashCode(); }

IFillStylePtr TSolidFill_Create(const TDrawingColor& color) { return std::make_shared<TSolidFill>(color); }

// ---------------------------------------------------------------------------

std::shared_ptr<IFillStyle> TPatternFill::ReplacePhClr(const TDrawingColor& color) const {
  return std::make_shared<TPatternFill>(FFgColor.ReplacePhClr(color), FBgColor.ReplacePhClr(color), FPattern);
}

int32_t TPatternFill::CompareFields(const IFillStyle& other) const {
  const auto& o = static_cast<const TPatternFill&>(other);
  if (int32_t c = FFgColor.CompareTo(o.FFgColor)) return c;
  if (int32_t c = FBgColor.CompareTo(o.FBgColor)) return c;
  return Compare3(int64_t(FPattern), int64_t(o.FPattern));
}

int32_t TPatternFill::HashFields() const {
  return HashCoder::GetHash(FFgColor.GetHashCode(), FBgColor.GetHashCode(), int32_t(FPattern));
}

IFillStylePtr TPatternFill_Create(const TDrawingColor& fgColor, const TDrawingColor& bgColor,
                                  TDrawingPattern pattern) {
  return std::make_shared<TPatternFill>(fgColor, bgColor, pattern);
}

// ---------------------------------------------------------------------------

int32_t TDrawingLinearGradient::CompareTo(const TDrawingGradientDef& other) const {
  if (int32_t c = Compare3(int64_t(Kind()), int64_t(other.Kind()))) return c;
  const auto& o = static_cast<const TDrawingLinearGradient&>(other);
  if (int32_t c = Compare3(FAngle, o.FAngle)) return c;
  return Compare3(int64_t(FScaled), int64_t(o.FScaled));
}

int32_t TDrawingLinearGradient::GetHashCode() const {
  return HashCoder::GetHash(HashCoder::Hash(FAngle), HashCoder::Hash(FScaled));
}

int32_t TDrawingPathGradient::CompareTo(const TDrawingGradientDef& other) const {
  if (int32_t c = Compare3(int64_t(Kind()), int64_t(other.Kind()))) return c;
  const auto& o = static_cast<const TDrawingPathGradient&>(other);
  if (int32_t c = CompareRect(FFillToRect, o.FFillToRect)) return c;
  return Compare3(int64_t(FPath), int64_t(o.FPath));
}

int32_t TDrawingPathGradient::GetHashCode() const {
  return HashCoder::GetHash(HashRect(FFillToRect), int32_t(FPath));
}

// ---------------------------------------------------------------------------

TGradientFill::TGradientFill(NullableTDrawingRelativeRect tileRect, bool rotateWithShape, TFlipMode flip,
                             std::vector<TDrawingGradientStop> stops,
                             std::unique_ptr<TDrawingGradientDef> gradientDef)
    : FTileRect(tileRect),
      FRotateWithShape(rotateWithShape),
      FFlip(flip),
      FGradientStops(std::move(stops)),
      FGradientDef(std::move(gradientDef)) {
  std::stable_sort(FGradientStops.begin(), FGradientStops.end(),
                   [](const TDrawingGradientStop& a, const TDrawingGradientStop& b) { return a.CompareTo(b) < 0; });
}

std::shared_ptr<IFillStyle> TGradientFill::Clone() const {
  return std::make_shared<TGradientFill>(FTileRect, FRotateWithShape, FFlip, FGradientStops,
                                         FGradientDef ? FGradientDef->Clone() : nullptr);
}

std::shared_ptr<IFillStyle> TGradientFill::ReplacePhClr(const TDrawingColor& color) const {
  std::vector<TDrawingGradientStop> stops = FGradientStops;
  for (TDrawingGradientStop& stop : stops) stop.FColor = stop.FColor.ReplacePhClr(color);
  return std::make_shared<TGradientFill>(FTileRect, FRotateWithShape, FFlip, std::move(stops),
                                         FGradientDef ? FGradientDef->Clone() : nullptr);
}

int32_t TGradientFill::CompareFields(const IFillStyle& other) const {
  const auto& o = static_cast<const TGradientFill&>(other);
  if (int32_t c = CompareRect(FTileRect, o.FTileRect)) return c;
  if (int32_t c = Compare3(int64_t(FRotateWithShape), int64_t(o.FRotateWithShape))) return c;
  if (int32_t c = Compare3(int64_t(FFlip), int64_t(o.FFlip))) return c;
  if (int32_t c = Compare3(int64_t(FGradientStops.size()), int64_t(o.FGradientStops.size()))) return c;
  for (size_t i = 0; i < FGradientStops.size(); ++i)
    if (int32_t c = FGradientStops[i].CompareTo(o.FGradientStops[i])) return c;
  if (!FGradientDef || !o.FGradientDef) {
    if (FGradientDef == nullptr && o.FGradientDef == nullptr) return 0;
    return FGradientDef ? 1 : -1;
  }
  return FGradientDef->CompareTo(*o.FGradientDef);
}

int32_t TGradientFill::HashFields() const {
  int32_t stops = 0;
  for (const TDrawingGradientStop& stop : FGradientStops) stops ^= stop.GetHashCode();
  return HashCoder::GetHash(HashRect(FTileRect), HashCoder::Hash(FRotateWithShape), int32_t(FFlip), stops,
                            FGradientDef ? FGradientDef->GetHashCode() : 0);
}

IFillStylePtr TGradientFill_Create(NullableTDrawingRelativeRect tileRect, bool rotateWithShape, TFlipMode flip,
                                   std::vector<TDrawingGradientStop> stops,
                                   std::unique_ptr<TDrawingGradientDef> gradientDef) {
  return std::make_shared<TGradientFill>(tileRect, rotateWithShape, flip, std::move(stops), std::move(gradientDef));
}

}  // namespace dedodiv
