#include "spreadsheet/drawing/line_style.h"

#include <span>

#include "spreadsheet/core/hash_coder.h"
#include "spreadsheet/values/zoz_utils.h"

namespace dedodiv {

namespace {

template <class N>
int32_t HashNullable(const N& n) {
  return n.HasValue() ? HashCoder::GetHash(int32_t(n.Value())) : 0;
}

int32_t HashArrow(const NullableTLineArrow& a) {
  if (!a.HasValue()) return 0;
  const TLineArrow v = a.Value();
  return HashCoder::GetHash(int32_t(v.FStyle), int32_t(v.FLen), int32_t(v.FWidth)) | 1;
}

int32_t HashMiter(const NullableRealNumber& n) { return n.HasValue() ? HashCoder::Hash(n.Value()) : 0; }

}  // namespace

TLineStyle::TLineStyle(IFillStylePtr fill, NullableInt32 width, NullableTPenAlignment penAlign,
                       NullableTLineCap lineCap, NullableTCompoundLineType compoundLineType,
                       NullableTLineDashing dashing, NullableTLineJoin join, NullableRealNumber miterLim,
                       NullableTLineArrow headArrow, NullableTLineArrow tailArrow, std::vector<UString> extra)
    : FFill(std::move(fill)),
      FWidth(width),
      FPenAlign(penAlign),
      FLineCap(lineCap),
      FCompoundLineType(compoundLineType),
      FDashing(dashing),
      FJoin(join),
      FMiterLim(miterLim),
      FHeadArrow(headArrow),
      FTailArrow(tailArrow),
      FExtra(std::move(extra)) {}

std::shared_ptr<ILineStyle> TLineStyle::Clone() const {
  return std::make_shared<TLineStyle>(FFill ? FFill->Clone() : nullptr, FWidth, FPenAlign, FLineCap,
                                      FCompoundLineType, FDashing, FJoin, FMiterLim, FHeadArrow, FTailArrow, FExtra);
}

IFillStylePtr TLineStyle::ReplacePhClr(const TDrawingColor& color) const {
  return FFill ? FFill->ReplacePhClr(color) : nullptr;
}

int32_t TLineStyle::CompareTo(const TRefCountObject* other) const {
  auto* o = dynamic_cast<const TLineStyle*>(other);
  if (!o) return -1;
  if (o == this) return 0;
  if (int32_t c = NullableInt32::Compare(FWidth, o->FWidth)) return c;
  if (int32_t c = NullableTPenAlignment::Compare(FPenAlign, o->FPenAlign)) return c;
  if (int32_t c = NullableTLineCap::Compare(FLineCap, o->FLineCap)) return c;
  if (int32_t c = NullableTCompoundLineType::Compare(FCompoundLineType, o->FCompoundLineType)) return c;
  if (int32_t c = NullableTLineDashing::Compare(FDashing, o->FDashing)) return c;
  if (int32_t c = NullableTLineJoin::Compare(FJoin, o->FJoin)) return c;
  if (int32_t c = NullableRealNumber::Compare(FMiterLim, o->FMiterLim)) return c;
  if (int32_t c = NullableTLineArrow::Compare(FHeadArrow, o->FHeadArrow)) return c;
  if (int32_t c = NullableTLineArrow::Compare(FTailArrow, o->FTailArrow)) return c;
  if (FFill) {
    if (int32_t c = FFill->CompareTo(o->FFill.get())) return c;
  } else if (o->FFill) {
    return 1;
  }
  return ZozUtils::CompareArray(std::span<const UString>(FExtra), std::span<const UString>(o->FExtra));
}

bool TLineStyle::Equals(const TRefCountObject* other) const { return CompareTo(other) == 0; }

int32_t TLineStyle::GetHashCode() const {
  return HashCoder::GetHash(HashNullable(FWidth), HashNullable(FPenAlign), HashNullable(FLineCap),
                            HashNullable(FCompoundLineType), HashNullable(FDashing), HashNullable(FJoin),
                            HashMiter(FMiterLim), HashArrow(FHeadArrow), HashArrow(FTailArrow), 0);
}

ILineStylePtr TLineStyle_Create(IFillStylePtr fill) {
  return std::make_shared<TLineStyle>(std::move(fill), NullableInt32::Null());
}

ILineStylePtr TLineStyle_Create(IFillStylePtr fill, NullableInt32 width) {
  return std::make_shared<TLineStyle>(std::move(fill), width);
}

ILineStylePtr TLineStyle_Create(IFillStylePtr fill, NullableInt32 width, NullableTPenAlignment penAlign,
                                NullableTLineCap lineCap, NullableTCompoundLineType compoundLineType,
                                NullableTLineDashing dashing, NullableTLineJoin join, NullableRealNumber miterLim,
                                NullableTLineArrow headArrow, NullableTLineArrow tailArrow,
                                std::vector<UString> extra) {
  return std::make_shared<TLineStyle>(std::move(fill), width, penAlign, lineCap, compoundLineType, dashing, join,
                                      miterLim, headArrow, tailArrow, std::move(extra));
}

std::vector<UString> TLineStyle_FExtra(const ILineStyle& line) {
  auto* l = dynamic_cast<const TLineStyle*>(&line);
  return l ? l->Extra() : std::vector<UString>{};
}

}  // namespace dedodiv
