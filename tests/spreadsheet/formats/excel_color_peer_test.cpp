// Theme colours with tints against the colours an independent program shows
// for the same fills: tests/fixtures/theme_tints_libreoffice.txt, recorded
// once from LibreOffice by tests/fixtures/make_theme_tints_libreoffice.py.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "spreadsheet/drawing/theme.h"
#include "spreadsheet/values/excel_color.h"
#include "spreadsheet/formats/fake_color_workbook.h"
#include "spreadsheet/formats/theme_record.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using testing::FakeColorWorkbook;

uint32_t Rgb(TUIColor c) { return uint32_t(c.ToArgb()) & 0xFFFFFFu; }

// A workbook whose theme colours are those of the default 2010 theme part,
// the theme the peer's workbook carried.
class Theme2010Workbook : public FakeColorWorkbook {
 public:
  Theme2010Workbook() {
    std::unique_ptr<TThemeRecord> record;
    if (!TThemeRecord::TryGetTheme(TTheme::GetThemeVersion(TExcelFileFormat::v2010), record)) {
      throw std::runtime_error("no default 2010 theme");
    }
    const auto scheme = record->Theme->Get_Elements()->Get_ColorScheme();
    for (int32_t i = 0; i < TThemeColorScheme::ColorCount; ++i) {
      Scheme[size_t(i)] = scheme->Get_Item(TPrimaryThemeColor(i));
    }
  }
};

struct PeerRow {
  std::string line;
  int theme = 0;
  uint32_t base = 0;
  std::string tintText;
  double tint = 0;
  uint32_t observed = 0;
};

std::vector<PeerRow> LoadPeerTable() {
  std::ifstream in(std::string(MARKVANE_FIXTURES) + "/theme_tints_libreoffice.txt");
  if (!in) throw std::runtime_error("theme_tints_libreoffice.txt missing");
  std::vector<PeerRow> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream f(line);
    PeerRow r;
    std::string base, observed;
    if (!(f >> r.theme >> base >> r.tintText >> observed)) throw std::runtime_error("bad row: " + line);
    r.line = line;
    r.base = uint32_t(std::stoul(base, nullptr, 16));
    r.tint = std::stod(r.tintText);
    r.observed = uint32_t(std::stoul(observed, nullptr, 16));
    rows.push_back(r);
  }
  return rows;
}

// The table covers every theme colour of a cell fill but the links, and the
// long tints real files carry (0.799981688894314 and kin) as well as round ones.
TEST(ExcelColorPeer, TableCoversTheFillThemeColoursAndTints) {
  std::set<int> themes;
  std::set<std::string> tints;
  for (const PeerRow& r : LoadPeerTable()) {
    themes.insert(r.theme);
    tints.insert(r.tintText);
  }
  EXPECT_EQ(themes, (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(tints, (std::set<std::string>{"-0.9", "-0.5", "-0.499984740745262", "-0.25", "-0.249977111117893",
                                          "-0.1", "0", "0.25", "0.399975585192419", "0.4", "0.5",
                                          "0.599993896298105", "0.6", "0.799981688894314", "0.8", "0.99"}));
}

// The peer's workbook had our default 2010 theme colours: each untinted
// theme colour resolves to the base colour the table records for it.
TEST(ExcelColorPeer, BaseColoursAreThoseOfTheDefault2010Theme) {
  const Theme2010Workbook wb;
  for (const PeerRow& r : LoadPeerTable()) {
    EXPECT_EQ(Rgb(TExcelColor::FromTheme(TThemeColor(r.theme)).ToColor(&wb)), r.base) << r.line;
  }
}

// Tinted theme colours match what LibreOffice shows within one step per
// channel: both sides round after an HSL round trip, so a value near a half
// may land on either side of it.
TEST(ExcelColorPeer, TintedThemeColoursMatchLibreOfficeWithinRounding) {
  const Theme2010Workbook wb;
  for (const PeerRow& r : LoadPeerTable()) {
    const uint32_t got = Rgb(TExcelColor::FromTheme(TThemeColor(r.theme), r.tint).ToColor(&wb));
    for (int shift : {0, 8, 16}) {
      EXPECT_LE(std::abs(int((got >> shift) & 0xFF) - int((r.observed >> shift) & 0xFF)), 1)
          << r.line << " ours " << std::hex << got;
    }
  }
}

// Rows of the table where both sides land on the same colour: the long tints
// real files carry, and a tint close to 1.
TEST(ExcelColorPeer, PickerTintsOfTheAccentsAgreeExactly) {
  const Theme2010Workbook wb;
  struct Case {
    TThemeColor theme;
    double tint;
    uint32_t rgb;
  };
  const Case cases[] = {
      {TThemeColor::Light1, -0.499984740745262, 0x808080},
      {TThemeColor::Dark1, 0.799981688894314, 0xCCCCCC},
      {TThemeColor::Dark2, 0.399975585192419, 0x558ED5},
      {TThemeColor::Accent1, -0.249977111117893, 0x376092},
      {TThemeColor::Accent2, 0.599993896298105, 0xE6B9B8},
      {TThemeColor::Accent6, -0.499984740745262, 0x984807},
      {TThemeColor::Accent3, 0.99, 0xFEFEFD},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Rgb(TExcelColor::FromTheme(c.theme, c.tint).ToColor(&wb)), c.rgb) << int(c.theme) << " " << c.tint;
  }
}

} }  // namespace
}  // namespace dedodiv
