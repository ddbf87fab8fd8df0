#include "spreadsheet/values/drawing_coordinate.h"

#include "spreadsheet/core/hash_coder.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/zoz_math.h"

namespace dedodiv {

namespace {

int32_t CompareLengths(double a, double b) { return a < b ? -1 : (a > b ? 1 : 0); }

}  // namespace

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
  if (int32_t c = CompareLengths(FLeft, other.FLeft)) return c;
  if (int32_t c = CompareLengths(FTop, other.FTop)) return c;
  if (int32_t c = CompareLengths(FRight, other.FRight)) return c;
  return CompareLengths(FBottom, other.FBottom);
}

int32_t TDrawingRelativeRect::GetHashCode() const {
  return HashCoder::GetHash(HashCoder::Hash(FTop), HashCoder::Hash(FLeft), HashCoder::Hash(FBottom),
                            HashCoder::Hash(FRight));
}

}  // namespace dedodiv
