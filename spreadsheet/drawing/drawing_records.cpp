#include "spreadsheet/drawing/drawing_records.h"

#include "spreadsheet/core/hash_coder.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/zoz_math.h"
#include "spreadsheet/values/zoz_utils.h"

namespace dedodiv {

using ZozUtils::Compare3;

TDrawingCoordinate TDrawingCoordinate::Create(double value, TDrawingUnit unit) {
  double emu;
  switch (unit) {
    case TDrawingUnit::emu: emu = value; break;
    case TDrawingUnit::cm: emu = value * 360000; break;
    case TDrawingUnit::mm: emu = value * 360000 / 10; break;
    case TDrawingUnit::inches: emu = value * 914400; break;
    case TDrawingUnit::pt: emu = value * 12700; break;
    case TDrawingUnit::pc:
    case TDrawingUnit::pi: emu = value * 152400; break;
    default: TZozMessages::ThrowException(TZozErr::ErrInternal);
  }
  return TDrawingCoordinate{int64_t(ZozMath::Round(emu))};
}

int32_t TDrawingCoordinate::GetHashCode() const { return HashCoder::Hash(FEmu); }

int32_t TDrawingRelativeRect::CompareTo(const TDrawingRelativeRect& other) const {
  if (int32_t c = Compare3(FLeft, other.FLeft)) return c;
  if (int32_t c = Compare3(FTop, other.FTop)) return c;
  if (int32_t c = Compare3(FRight, other.FRight)) return c;
  return Compare3(FBottom, other.FBottom);
}

int32_t TDrawingRelativeRect::GetHashCode() const {
  return HashCoder::GetHash(HashCoder::Hash(FTop), HashCoder::Hash(FLeft), HashCoder::Hash(FBottom),
                            HashCoder::Hash(FRight));
}

TDrawingGradientStop TDrawingGradientStop::Create(double position, const TDrawingColor& color) {
  TDrawingGradientStop stop;
  stop.Set_Position(position);
  stop.FColor = color;
  return stop;
}

void TDrawingGradientStop::Set_Position(double value) {
  if (!(value >= 0 && value <= 1))
    TZozMessages::ThrowException(TZozErr::ErrInvalidValue, {u"Position", value, 0, 1});
  FPosition = value;
}

// Positions compare exactly, so that equal stops hash alike and the order
// stays transitive.
int32_t TDrawingGradientStop::CompareTo(const TDrawingGradientStop& other) const {
  if (int32_t c = Compare3(FPosition, other.FPosition)) return c;
  return FColor.CompareTo(other.FColor);
}

int32_t TDrawingGradientStop::GetHashCode() const {
  return HashCoder::GetHash(int32_t(ZozMath::Round(FPosition)), FColor.GetHashCode());
}

}  // namespace dedodiv
