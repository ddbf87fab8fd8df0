#pragma once
// A workbook as colours see it, for tests: the standard palette read from the
// committed copy of the published table, the colour scheme of the default
// theme, and a nearest-colour search in Lab space.

#include <cstdint>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "spreadsheet/drawingrole/drawing_workbook.h"

namespace dedodiv::testing {

inline std::vector<TUIColor> LoadStandardPalette() {
  std::ifstream in(std::string(MARKVANE_FIXTURES) + "/default_palette.txt");
  if (!in) throw std::runtime_error("default_palette.txt missing");
  std::vector<TUIColor> palette;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    int index = 0;
    std::string rgb;
    fields >> index >> rgb;
    palette.push_back(TUIColor::FromArgb(int32_t(0xFF000000u | std::stoul(rgb, nullptr, 16))));
  }
  if (palette.size() != 56) throw std::runtime_error("palette must have 56 entries");
  return palette;
}

class FakeColorWorkbook : public TDrawingWorkbook {
 public:
  FakeColorWorkbook() : Palette(LoadStandardPalette()) {
    const uint32_t scheme[12] = {0,        0,        0xE7E6E6, 0x44546A, 0x5B9BD5, 0xED7D31,
                                 0xA5A5A5, 0xFFC000, 0x4472C4, 0x70AD47, 0x0563C1, 0x954F72};
    Scheme.push_back(TDrawingColor::FromSystem(TSystemColor::Window));
    Scheme.push_back(TDrawingColor::FromSystem(TSystemColor::WindowText));
    for (int i = 2; i < 12; ++i) {
      Scheme.push_back(TDrawingColor::FromRgb(uint8_t(scheme[i] >> 16), uint8_t(scheme[i] >> 8), uint8_t(scheme[i])));
    }
  }

  TUIColor GetColorPalette(int32_t index) const override { return Palette.at(size_t(index - 1)); }

  int32_t NearestColorIndex(TUIColor color) const override {
    ++NearestCalls;
    const TLabColor lab = TLabColor::Create(color);
    int32_t best = 1;
    double bestDistance = 0;
    for (int32_t i = 0; i < 56; ++i) {
      const double d = lab.DistanceSquared(TLabColor::Create(Palette[size_t(i)]));
      if (d == 0) return i + 1;
      if (i == 0 || d < bestDistance) {
        best = i + 1;
        bestDistance = d;
      }
    }
    return best;
  }

  int32_t GetColorPaletteVersion() const override { return Version; }

  TDrawingColor GetColorTheme(TThemeColor themeColor) const override {
    return Scheme.at(size_t(int32_t(ResolveThemeAlias(themeColor))));
  }

  std::vector<TUIColor> Palette;
  std::vector<TDrawingColor> Scheme;
  int32_t Version = 1;
  mutable int32_t NearestCalls = 0;
};

}  // namespace dedodiv::testing
