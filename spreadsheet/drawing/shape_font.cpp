// Equality and hash of shape font references.

#include "spreadsheet/drawing/shape_font.h"

#include "spreadsheet/core/hash_coder.h"

namespace dedodiv {

bool TShapeFont::Equals(const TRefCountObject* other) const {
  const auto* o = dynamic_cast<const TShapeFont*>(other);
  return o != nullptr && FThemeScheme == o->FThemeScheme && FThemeColor == o->FThemeColor;
}

int32_t TShapeFont::GetHashCode() const {
  const HashCoder::TValue values[] = {int32_t(FThemeScheme), FThemeColor.GetHashCode()};
  return HashCoder::GetHashObj(values);
}

}  // namespace dedodiv
