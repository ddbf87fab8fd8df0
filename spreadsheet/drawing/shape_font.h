#pragma once
// A shape's reference to the theme fonts (the DrawingML font reference):
// which theme font, major or minor, and the text colour that goes with it.
// Shared between shapes behind a pointer and copied only by Clone.

#include <cstdint>
#include <memory>

#include "spreadsheet/core/object_base.h"
#include "spreadsheet/values/drawing_color.h"
#include "spreadsheet/values/zoz_format.h"

namespace dedodiv {

class TShapeFont : public TRefCountObject {
 public:
  TShapeFont() = default;
  TShapeFont(TFontScheme themeScheme, const TDrawingColor& themeColor)
      : FThemeScheme(themeScheme), FThemeColor(themeColor) {}

  static std::shared_ptr<TShapeFont> Create(TFontScheme themeScheme, const TDrawingColor& themeColor) {
    return std::make_shared<TShapeFont>(themeScheme, themeColor);
  }
  std::shared_ptr<TShapeFont> Clone() const { return Create(FThemeScheme, FThemeColor); }

  TFontScheme Get_ThemeScheme() const { return FThemeScheme; }
  void Set_ThemeScheme(TFontScheme value) { FThemeScheme = value; }
  TDrawingColor Get_ThemeColor() const { return FThemeColor; }
  void Set_ThemeColor(const TDrawingColor& value) { FThemeColor = value; }

  // Another shape font with the same scheme and an equal colour.
  bool Equals(const TRefCountObject* other) const override;
  int32_t GetHashCode() const override;
  const char* ClassName() const noexcept override { return "TShapeFont"; }

 private:
  TFontScheme FThemeScheme = TFontScheme::None;
  TDrawingColor FThemeColor;
};

inline std::shared_ptr<TShapeFont> TShapeFont_Create(TFontScheme themeScheme, const TDrawingColor& themeColor) {
  return TShapeFont::Create(themeScheme, themeColor);
}

// One end of a connector: the connected shape's id and the index of the
// connection site on it. Both are stored one higher, so that a zeroed
// record reads as shape -1 and site -1, not connected.
struct TShapeConnector {
  int32_t FShapeId = 0;
  int32_t FAnchorPoint = 0;

  // -1 for a missing id or site gives the not-connected record.
  static TShapeConnector Create(int32_t shapeId, int32_t anchorPoint) {
    return TShapeConnector{int32_t(int64_t(shapeId) + 1), int32_t(int64_t(anchorPoint) + 1)};
  }
  int32_t Get_ShapeId() const { return int32_t(int64_t(FShapeId) - 1); }
  int32_t Get_AnchorPoint() const { return int32_t(int64_t(FAnchorPoint) - 1); }
  friend bool operator==(const TShapeConnector&, const TShapeConnector&) = default;
};

}  // namespace dedodiv
