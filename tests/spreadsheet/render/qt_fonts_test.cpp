#include "spreadsheet/render/qt_fonts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/utf.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/drawing/graphics_factory.h"
#include "spreadsheet/drawing/excel_metrics.h"

namespace dedodiv {
namespace {

constexpr TUIFontStyles kRegular{};
const int32_t kLtr = 1;

std::string Fixture(const std::string& name) { return std::string(MARKVANE_FIXTURES) + "/" + name; }

TBytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return TBytes(std::istreambuf_iterator<char>(in), {});
}

// The column-width unit: "0" of Carlito 11 (Calibri's metric twin) rounds to
// the 7 pixels the fixed table gives Calibri 11, at 96 dpi and scaled.
TEST(QtFonts, ZeroDigitOfCarlitoIsSevenPixels) {
  TGdipUIFont carlito(u"Carlito", 11, kRegular);
  EXPECT_EQ(carlito.Get_Name(), u"Carlito");
  EXPECT_EQ(std::lround(carlito.GetWidth(u"0", 96, kLtr)), 7);
  EXPECT_NEAR(carlito.GetWidth(u"0", 192, kLtr), 2 * carlito.GetWidth(u"0", 96, kLtr), 1e-6);
  TZozFont font = TZozFont::Create();
  font.FName = u"Carlito";
  font.FSize20 = 220;
  EXPECT_EQ(TExcelMetrics::Font0WidthOf(font, 100), 7);
  EXPECT_EQ(TExcelMetrics::Font0WidthOf(font, 200), 15);  // 14.87 at 192 dpi
  font.FName = u"DejaVu Sans";
  EXPECT_EQ(TExcelMetrics::Font0WidthOf(font, 100), 9);
}

// Advances as HarfBuzz shapes the texts (tests/fixtures/render/font_advances_hb.txt).
TEST(QtFonts, WidthsAgreeWithHarfBuzz) {
  std::ifstream in(Fixture("render/font_advances_hb.txt"));
  ASSERT_TRUE(in) << "font_advances_hb.txt";
  std::string line;
  int cases = 0;
  while (std::getline(in, line)) {
    std::stringstream fields(line);
    std::string family, size, pixels, text;
    std::getline(fields, family, '\t');
    std::getline(fields, size, '\t');
    std::getline(fields, pixels, '\t');
    std::getline(fields, text);
    TGdipUIFont font(platform::Utf8ToUtf16(family), std::stod(size), kRegular);
    ASSERT_EQ(font.Get_Name(), platform::Utf8ToUtf16(family)) << "the font is not installed";
    EXPECT_NEAR(font.GetWidth(platform::Utf8ToUtf16(text), 96, kLtr), std::stod(pixels), 1.0) << line;
    ++cases;
  }
  EXPECT_GE(cases, 8);
}

TEST(QtFonts, TrailingSpacesLineFeedsAndReadingOrder) {
  TGdipUIFont font(u"DejaVu Sans", 11, kRegular);
  const double ab = font.GetWidth(u"ab", 96, kLtr);
  const double abSpace = font.GetWidth(u"ab ", 96, kLtr);
  const double space = font.GetWidth(u" ", 96, kLtr);
  EXPECT_GT(space, 2);
  EXPECT_NEAR(abSpace, ab + space, 0.01);
  EXPECT_EQ(font.GetWidth(u"", 96, kLtr), 0);
  // A line feed is measured as U+0000, which has no width: the two lines
  // measure as their characters side by side.
  EXPECT_NEAR(font.GetWidth(u"ab\ncd", 96, kLtr), font.GetWidth(u"abcd", 96, kLtr), 0.01);
  // Reading order changes the direction of one call, not the advances.
  const UString hebrew = u"\u05E9\u05DC\u05D5\u05DD abc";
  EXPECT_NEAR(font.GetWidth(hebrew, 96, 2), font.GetWidth(hebrew, 96, kLtr), 0.01);
  EXPECT_NEAR(font.GetWidth(u"abc", 96, kLtr), font.GetWidth(u"abc", 96, 0), 1e-9);
}

TEST(QtFonts, NamesStylesAndFallback) {
  TGdipUIFont missing(u"No Such Family 4711", 10, kRegular);
  EXPECT_FALSE(missing.Get_Name().empty());
  EXPECT_NE(missing.Get_Name(), u"No Such Family 4711");  // the substitution shows in the name
  EXPECT_GT(missing.GetWidth(u"0", 96, kLtr), 0);
  TGdipUIFont bold(u"Carlito", 12.5, TUIFontStyles{TUIFontStyle::fsBold, TUIFontStyle::fsItalic});
  EXPECT_TRUE(bold.Get_Style().Contains(TUIFontStyle::fsBold));
  EXPECT_TRUE(bold.Get_Style().Contains(TUIFontStyle::fsItalic));
  EXPECT_EQ(bold.Get_NativeStyle(), 3);
  EXPECT_EQ(bold.Get_SizeInPoints(), 12.5);
  EXPECT_EQ(TGdipUIFont::GetStyle(7).ToBits(), 3);
  // Through the abstract layer, with the installed factory.
  std::unique_ptr<TUIFont> font = TUIFont::CreateNew(u"Carlito", 11, kRegular);
  EXPECT_EQ(font->Get_Name(), u"Carlito");
  EXPECT_EQ(font->Get_OriginalFontName(), u"Carlito");
  // A family that is not installed is looked for as Arial.
  std::unique_ptr<TUIFont> similar = TUIFont::CreateSimilarFont(u"No Such Family 4711", 11, kRegular);
  ASSERT_TRUE(similar);
  EXPECT_EQ(similar->Get_Name(), TGdipUIFont(u"Arial", 11, kRegular).Get_Name());
}

// Heights, descent and extra leading are the design metrics scaled to the
// size: whatever the font's numbers, they must combine this way.
TEST(QtFonts, DesignMetricsCombineAsLineSpacing) {
  TGdipUIFont font(u"Carlito", 11, kRegular);
  const TFontDesignMetrics m = font.DesignMetrics();
  EXPECT_EQ(m.EmHeight, 2048);
  EXPECT_GE(m.LineSpacing, m.CellAscent + m.CellDescent);
  EXPECT_NEAR(font.GetHeight(72), 11.0 * m.LineSpacing / m.EmHeight, 1e-4);
  EXPECT_NEAR(font.GetHeight(96), font.GetHeight(72) * 96 / 72, 1e-4);
  EXPECT_NEAR(font.FontDescent(), 11.0 * m.CellDescent / m.EmHeight, 1e-9);
  EXPECT_NEAR(font.FontLinespacing(), 11.0 * (m.LineSpacing - m.CellAscent - m.CellDescent) / m.EmHeight, 1e-9);
  // The default row height of the font follows from the line spacing at 75 dpi.
  TZozFont zoz = TZozFont::Create();
  zoz.FName = u"Carlito";
  zoz.FSize20 = 220;
  EXPECT_EQ(TExcelMetrics::FullGetRowHeight(zoz), int32_t(std::trunc(font.GetHeight(75) * 20.87 + 5)));
}

TEST(QtFonts, FontsFromBytesShareOneRegistration) {
  const TBytes bytes = ReadFile("/usr/share/fonts/truetype/crosextra/Carlito-Bold.ttf");
  ASSERT_FALSE(bytes.empty());
  const size_t before = TGdipUIFontCollection::Count();
  TGdipUIFont first(bytes, 11, kRegular, 0);
  TBytes copy = bytes;  // another array, the same content
  TGdipUIFont second(copy, 14, kRegular, 0);
  EXPECT_EQ(TGdipUIFontCollection::Count(), before + 1);
  EXPECT_EQ(first.Get_Name(), u"Carlito");
  EXPECT_GT(second.GetWidth(u"0", 96, kLtr), first.GetWidth(u"0", 96, kLtr));
  try {
    TGdipUIFont beyond(bytes, 11, kRegular, 1);
    ADD_FAILURE();
  } catch (const EDedoDivException& e) {
    EXPECT_EQ(e.Message(), u"DedoDiv: Internal Error.");
  }
  EXPECT_THROW(TGdipUIFont(TBytes{1, 2, 3, 4}, 11, kRegular, 0), EDedoDivException);
  EXPECT_THROW(TGdipUIFont(TBytes{}, 11, kRegular, 0), ERangeError);
  EXPECT_EQ(TGdipUIFontCollection::Count(), before + 2);  // the bytes that are no font are remembered too
}

// Workbooks are written back on a worker thread: fonts made and measured
// there give what the main thread gets.
TEST(QtFonts, MeasuredOnWorkerThreads) {
  const double expected = TGdipUIFont(u"DejaVu Sans", 11, kRegular).GetWidth(u"Worker 0123", 96, kLtr);
  std::vector<double> widths(4, 0);
  std::vector<std::thread> workers;
  for (size_t i = 0; i < widths.size(); ++i)
    workers.emplace_back([&widths, i] {
      for (int n = 0; n < 20; ++n)
        widths[i] = TUIFont::CreateNew(u"DejaVu Sans", 11, {})->GetWidth(u"Worker 0123", 96, 1);
    });
  for (std::thread& t : workers) t.join();
  for (double w : widths) EXPECT_DOUBLE_EQ(w, expected);
}

TEST(QtFonts, FactoryMakesTheFonts) {
  TGraphicsFactory& factory = GraphicsFactory();
  std::unique_ptr<TUIFont> font = factory.CreateFont(u"Carlito", 11, kRegular);
  ASSERT_TRUE(dynamic_cast<TGdipUIFont*>(font.get()));
  EXPECT_EQ(font->ToString(), u"Name: \"Carlito\", Size: 11");
}

}  // namespace
}  // namespace dedodiv
