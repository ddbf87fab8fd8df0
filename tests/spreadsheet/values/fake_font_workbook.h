#pragma once
// A workbook that only keeps a font list, for the rich-text tests: AddFont
// finds an equal font or appends one, GetFont reads by index.

#include <cstdint>
#include <vector>

#include "spreadsheet/drawingrole/drawing_workbook.h"

namespace dedodiv::testing {

class FakeFontWorkbook : public TDrawingWorkbook {
 public:
  TUIColor GetColorPalette(int32_t) const override { return TUIColor(); }
  int32_t NearestColorIndex(TUIColor) const override { return 1; }
  int32_t GetColorPaletteVersion() const override { return 0; }
  TDrawingColor GetColorTheme(TThemeColor) const override { return TDrawingColor(); }

  TZozFont GetFont(int32_t index) const override { return Fonts.at(static_cast<size_t>(index)); }
  int32_t AddFont(const TZozFont& font) override {
    for (size_t i = 0; i < Fonts.size(); ++i)
      if (Fonts[i] == font) return static_cast<int32_t>(i);
    Fonts.push_back(font);
    return static_cast<int32_t>(Fonts.size() - 1);
  }

  std::vector<TZozFont> Fonts;
};

// Distinct fonts by name.
inline TZozFont NamedFont(const char16_t* name) {
  TZozFont f = TZozFont::Create();
  f.FName = name;
  return f;
}

}  // namespace dedodiv::testing
