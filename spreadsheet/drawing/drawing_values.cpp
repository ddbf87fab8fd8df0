#include "spreadsheet/drawing/drawing_values.h"

#include "spreadsheet/core/hash_coder.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/zoz_math.h"
#include "spreadsheet/values/zoz_utils.h"

namespace dedodiv {

using ZozUtils::Compare3;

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
