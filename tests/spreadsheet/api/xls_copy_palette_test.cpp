// The colours an .xls copy of an .xlsx shows to readers of the palette
// alone (tests/fixtures/make_palette_colours.py): the conditional formats'
// colours take free palette entries as the cells' do, so LibreOffice shows
// the copy's rules in the original's colours; once the palette is full, the
// colours named by most formats hold entries, every other colour is drawn
// in the entry nearest to it (as the eye tells colours apart) of the
// palette the copy holds, and the trace says how many colours that is and
// how far off the farthest one is. xlrd reads the cells' colours through
// the copy's palette, openpyxl the rules of LibreOffice's conversion.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/utf.h"
#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/values/ui_color.h"
#include "support/peer_script.h"
#include "support/trace_capture.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace api_test;

const std::string kPython = "/usr/bin/python3";

std::string Hex(TUIColor c) {
  char text[8];
  std::snprintf(text, sizeof text, "%02x%02x%02x", c.Get_R(), c.Get_G(), c.Get_B());
  return text;
}

TUIColor FromHex(const std::string& hex) {
  const uint32_t v = uint32_t(std::strtoul(hex.c_str(), nullptr, 16));
  return TUIColor::FromArgb(int32_t((v >> 16) & 0xFF), int32_t((v >> 8) & 0xFF), int32_t(v & 0xFF));
}

std::vector<std::u16string> SaveTraced(DAziZada& xls, TMemoryStream& copy) {
  return ::testing_support::TracedMessages([&] { xls.Save(copy, TFileFormats::Xls); });
}

// Seven rules, each filling its cells in a colour of xlsxwriter's standard
// row that the default palette lacks: LibreOffice reads from the copy the
// seven colours the original names.
TEST(XlsCopyPalette, TheConditionalFormatsColoursReachLibreOffice) {
  const std::set<std::string> colours = {"c00000", "00b050", "ffc000", "7030a0", "00b0f0", "92d050", "0070c0"};
  DAziZada xlsx;
  xlsx.Open(U16(Fixture("palette_colours/cond_fmt_colours.xlsx")));
  TMemoryStream copy;
  const std::vector<std::u16string> traced = SaveTraced(xlsx, copy);
  EXPECT_TRUE(traced.empty()) << platform::Utf16ToUtf8(traced.empty() ? u"" : traced[0]);
  // The workbook's own palette is as it was.
  EXPECT_EQ(xlsx.GetColorPalette(3).ToArgb(), TUIColor::FromArgb(255, 0, 0).ToArgb());

  if (access("/usr/bin/soffice", X_OK) != 0) GTEST_SKIP() << "LibreOffice missing";
  if (!::testing_support::PythonHasModule(kPython, "openpyxl")) GTEST_SKIP() << "python3-openpyxl missing";
  TTempFolder folder;
  const std::string path = (folder.Path / "rules.xls").string();
  {
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(copy.Data().data()), std::streamsize(copy.Data().size()));
  }
  const std::string profile = "-env:UserInstallation=file://" + (folder.Path / "profile").string();
  ASSERT_EQ(std::system(("/usr/bin/soffice " + profile + " --headless --convert-to xlsx --outdir " +
                         (folder.Path / "lo").string() + " " + path + " >/dev/null 2>&1")
                            .c_str()),
            0);
  std::string out;
  ASSERT_TRUE(::testing_support::RunPeerScript(kPython, "cond_formats_dump",
                                               ReadBytes((folder.Path / "lo" / "rules.xlsx").string()), out));
  // The fill of each rule: "fill:<pattern>/<foreground>/<background>".
  std::set<std::string> read;
  int32_t rules = 0;
  for (const std::string& line : SplitLines(out)) {
    const size_t fill = line.find("|fill:");
    if (fill == std::string::npos) continue;
    ++rules;
    const std::string part = line.substr(fill, line.find(';', fill) - fill);
    for (size_t at = part.find("rgb=FF"); at != std::string::npos; at = part.find("rgb=FF", at + 1)) {
      std::string rgb = part.substr(at + 6, 6);
      for (char& ch : rgb)
        if (ch >= 'A' && ch <= 'Z') ch = char(ch - 'A' + 'a');
      read.insert(rgb);
    }
  }
  EXPECT_EQ(rules, 7) << out;
  EXPECT_EQ(read, colours) << out;
}

// 120 cells, each filled in a colour of its own, the twelve of the first
// row named by ten formats each: the copy gives those twelve entries of
// their own, every cell's colour is that of the entry nearest to it in the
// palette the copy holds (no entry is nearer to its colour than the one it
// shows), and the trace names how many colours are approximated and the
// largest difference in a channel, as xlrd reads them.
TEST(XlsCopyPalette, ColoursPastTheFreeEntriesTakeTheNearestEntryOfThePalette) {
  if (!::testing_support::PythonHasModule(kPython, "xlrd")) GTEST_SKIP() << "python3-xlrd missing";
  DAziZada xlsx;
  xlsx.Open(U16(Fixture("palette_colours/many_fills.xlsx")));
  // The colour each cell of the original is filled in.
  std::map<std::pair<int32_t, int32_t>, TUIColor> wanted;
  for (int32_t row = 1; row <= 20; ++row)
    for (int32_t col = 1; col <= 12; ++col) {
      int32_t xf = -1;
      if (xlsx.GetCellValue(row, col, xf).IsEmpty()) continue;
      wanted[{row - 1, col - 1}] = xlsx.GetFormat(xf).FillPattern.FgColor.ToColor(&xlsx);
    }
  ASSERT_EQ(wanted.size(), 228u);
  TMemoryStream copy;
  const std::vector<std::u16string> traced = SaveTraced(xlsx, copy);
  std::string out;
  ASSERT_TRUE(::testing_support::RunPeerScript(kPython, "xlrd_palette", copy.Data(), out));
  std::map<int32_t, TUIColor> palette;
  for (const std::string& line : SplitLines(out)) {
    std::istringstream in(line);
    int32_t index = 0;
    std::string rgb;
    if (in >> index >> rgb) palette[index] = FromHex(rgb);
  }
  // sheet row column pattern pattern-colour background-colour font-colour rgb
  ASSERT_TRUE(::testing_support::RunPeerScript(kPython, "xlrd_cell_colours", copy.Data(), out));
  std::map<std::pair<int32_t, int32_t>, TUIColor> shown;
  for (const std::string& line : SplitLines(out)) {
    std::istringstream in(line);
    int32_t sheet = 0, row = 0, col = 0, pattern = 0, colour = 0;
    if (in >> sheet >> row >> col >> pattern >> colour && palette.count(colour)) shown[{row, col}] = palette[colour];
  }
  ASSERT_EQ(palette.size(), 56u) << out;
  ASSERT_EQ(shown.size(), wanted.size()) << out;
  std::set<std::string> exact, approximated;
  int32_t farthest = 0;
  for (const auto& [cell, colour] : wanted) {
    const TUIColor seen = shown[cell];
    if (seen.ToArgb() == colour.ToArgb()) {
      exact.insert(Hex(colour));
      continue;
    }
    approximated.insert(Hex(colour));
    const TLabColor lab = TLabColor::Create(colour);
    const double distance = lab.DeltaESquared(TLabColor::Create(seen));
    for (const auto& [index, entry] : palette)
      EXPECT_GE(lab.DeltaESquared(TLabColor::Create(entry)), distance)
          << Hex(colour) << " shown " << Hex(seen) << ", nearer " << Hex(entry);
    farthest = std::max({farthest, std::abs(int32_t(seen.Get_R()) - int32_t(colour.Get_R())),
                         std::abs(int32_t(seen.Get_G()) - int32_t(colour.Get_G())),
                         std::abs(int32_t(seen.Get_B()) - int32_t(colour.Get_B()))});
  }
  // The twelve colours of the first row, named most, hold entries.
  for (int32_t col = 0; col < 12; ++col) EXPECT_EQ(exact.count(Hex(wanted[{0, col}])), 1u) << col;
  EXPECT_GE(exact.size(), 50u);
  EXPECT_EQ(exact.size() + approximated.size(), 120u);
  size_t said = 0;
  for (const std::u16string& message : traced)
    if (message.find(u"colours of the cells' and conditional formats' formats") != std::u16string::npos) {
      ++said;
      const std::string text = platform::Utf16ToUtf8(message);
      EXPECT_EQ(text.rfind(std::to_string(approximated.size()) + " of the ", 0), 0u) << text;
      EXPECT_NE(text.find("the farthest off by " + std::to_string(farthest) + " of 255"), std::string::npos) << text;
    }
  EXPECT_EQ(said, 1u);
}

// New workbooks from the default empty workbook and from those of 2003,
// 2007 and 2019, their cells filled and lettered in colours no palette of
// theirs holds and a rule filling in another: the .xls save gives every
// colour an entry of its own, so that xlrd, reading the palette alone,
// reads each cell in its colour and the rule's record names an entry of
// its colour. The empty workbooks' entries hold the colours their styles
// give: those of 2007 on hold dozens, and give up the entries of styles no
// cell uses (named in the trace); the older ones leave room for all.
TEST(XlsCopyPalette, ANewWorkbooksColoursHaveEntriesOfTheirOwnInItsXlsSave) {
  if (!::testing_support::PythonHasModule(kPython, "xlrd")) GTEST_SKIP() << "python3-xlrd missing";
  const std::vector<std::string> fills = {"c00000", "ffc000", "d9e1f2", "70ad47", "4472c4", "ed7d31", "7030a0", "fce4d6"};
  const std::vector<std::string> letters = {"833c0b", "305496", "548235", "bf8f00", "c65911", "203764", "7b7b7b", "375623"};
  const std::string ruleFill = "f8cbad";
  for (const int32_t version : {-1, int32_t(TExcelFileFormat::v2003), int32_t(TExcelFileFormat::v2007),
                                int32_t(TExcelFileFormat::v2019)}) {
    SCOPED_TRACE(version);
    DAziZada xls;
    if (version < 0)
      xls.NewFile(1);
    else
      xls.NewFile(1, TExcelFileFormat(version));
    for (size_t i = 0; i < fills.size(); ++i) {
      TZozFormat filled = xls.GetFormat(0);
      filled.FillPattern.Pattern = TZozPatternStyle::Solid;
      filled.FillPattern.FgColor = TExcelColor::FromUIColor(FromHex(fills[i]));
      xls.SetCellValue(int32_t(i) + 1, 1, 1.0, xls.AddFormat(filled));
      TZozFormat lettered = xls.GetFormat(0);
      lettered.Font.FColor = TExcelColor::FromUIColor(FromHex(letters[i]));
      xls.SetCellValue(int32_t(i) + 1, 2, 2.0, xls.AddFormat(lettered));
    }
    auto rule = TConditionalCellIsRule_Create(1, false, TConditionType::GreaterThan, u"=0", UString());
    rule->Get_FormatDef()->ApplyFill = TCondFmtApplyFill::Create(true);
    rule->Get_FormatDef()->Fill.Pattern = TZozPatternStyle::Solid;
    rule->Get_FormatDef()->Fill.FgColor = TExcelColor::FromUIColor(FromHex(ruleFill));
    rule->Get_FormatDef()->Fill.BgColor = rule->Get_FormatDef()->Fill.FgColor;
    xls.AddConditionalFormat(TConditionalFormat::Create({TXlsCellRange::Create(1, 3, 8, 3)}, {rule}, false));
    TMemoryStream copy;
    const std::vector<std::u16string> traced = SaveTraced(xls, copy);
    if (version < int32_t(TExcelFileFormat::v2007))
      for (const std::u16string& message : traced)
        EXPECT_EQ(message.find(u"nearest entry"), std::u16string::npos) << platform::Utf16ToUtf8(message);

    std::string out;
    ASSERT_TRUE(::testing_support::RunPeerScript(kPython, "xlrd_palette", copy.Data(), out));
    std::map<int32_t, std::string> palette;
    for (const std::string& line : SplitLines(out)) {
      std::istringstream in(line);
      int32_t index = 0;
      std::string rgb;
      if (in >> index >> rgb) palette[index] = rgb;
    }
    ASSERT_TRUE(::testing_support::RunPeerScript(kPython, "xlrd_cell_colours", copy.Data(), out));
    std::vector<std::string> filledIn(fills.size()), letteredIn(letters.size());
    for (const std::string& line : SplitLines(out)) {
      std::istringstream in(line);
      int32_t sheet = 0, row = 0, col = 0, pattern = 0, fg = 0, bg = 0, font = 0;
      std::string fontRgb;
      if (!(in >> sheet >> row >> col >> pattern >> fg >> bg >> font >> fontRgb) || row >= int32_t(fills.size()))
        continue;
      if (col == 0) filledIn[size_t(row)] = palette[fg];
      if (col == 1) letteredIn[size_t(row)] = fontRgb;
    }
    EXPECT_EQ(filledIn, fills) << out;
    EXPECT_EQ(letteredIn, letters) << out;
    // The rule's CF record names the entry of its fill: the pattern block
    // ends the record's format, its background entry in bits 7 to 13.
    std::set<std::string> ruleEntries;
    for (const auto& [id, body] : WorkbookRecords(copy.Data()))
      if (id == 0x01B1 && body.size() >= 12) {
        const uint32_t flags = uint32_t(body[6] | body[7] << 8 | body[8] << 16) | uint32_t(body[9]) << 24;
        if (!(flags & 0x20000000)) continue;
        size_t pos = 12 + ((flags & 0x04000000) ? 118 : 0) + ((flags & 0x08000000) ? 8 : 0) +
                     ((flags & 0x10000000) ? 8 : 0);
        if (pos + 4 > body.size()) continue;
        const int32_t icv = body[pos + 2] | body[pos + 3] << 8;
        ruleEntries.insert(palette[(icv >> 7) & 0x7F]);
      }
    EXPECT_EQ(ruleEntries, std::set<std::string>{ruleFill});
  }
}

} }  // namespace
}  // namespace dedodiv
