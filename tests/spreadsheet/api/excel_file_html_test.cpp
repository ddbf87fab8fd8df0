// Cells to and from HTML through the workbook object: a cell set from HTML is
// saved so that openpyxl reads its runs with the fonts the tags set, and a
// cell read as HTML is accepted by xmllint.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/values/rich_string.h"
#include "support/peer_script.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace api_test;

const std::string kPython = "/usr/bin/python3";

std::string Utf8(const UString& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    uint32_t c = s[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < s.size()) c = 0x10000 + ((c - 0xD800) << 10) + (s[++i] - 0xDC00);
    if (c < 0x80) {
      out += char(c);
    } else if (c < 0x800) {
      out += char(0xC0 | (c >> 6));
      out += char(0x80 | (c & 63));
    } else if (c < 0x10000) {
      out += char(0xE0 | (c >> 12));
      out += char(0x80 | ((c >> 6) & 63));
      out += char(0x80 | (c & 63));
    } else {
      out += char(0xF0 | (c >> 18));
      out += char(0x80 | ((c >> 12) & 63));
      out += char(0x80 | ((c >> 6) & 63));
      out += char(0x80 | (c & 63));
    }
  }
  return out;
}

TEST(ExcelFileHtml, CellFromHtmlKeepsRunsThroughTheSave) {
  TTempFolder folder;
  {
    DAziZada xls;
    xls.NewFile(1);
    xls.SetCellFromHtml(1, 1, u"Plain <b>bold</b> <i>it</i> <u>un</u> <s>st</s> <font color='red' size=5 "
                              u"face='Arial'>big</font> <font style='font-size:14pt;font-family:Courier New;"
                              u"color:#0000ff'>css</font>");
    xls.SetCellFromHtml(2, 1, u"a<br>b<p>c</p><ol type=\"I\" start=\"3\"><li>x</li><li>y</li></ol>");
    const TCellValue v = xls.GetCellValue(2, 1);
    ASSERT_TRUE(v.IsString());
    EXPECT_EQ(v.AsString().Value(), u"a\nb\n\nc\n\n    III. x\n    IV. y");
    xls.Save(folder.File("html.xlsx"));
  }
  using ::testing_support::Utf16Hex;
  const std::vector<uint8_t> bytes = ReadBytes(folder.Path / "html.xlsx");
  if (::testing_support::PythonHasModule(kPython, "uno") && access("/usr/bin/soffice", X_OK) == 0) {
    std::string lo;
    ASSERT_TRUE(::testing_support::RunPeerScript(kPython, "libreoffice_cell_texts", bytes, lo));
    EXPECT_NE(lo.find("A1\t" + Utf16Hex(u"Plain bold it un st big css")), std::string::npos) << lo;
    EXPECT_NE(lo.find("\ndone"), std::string::npos) << lo;
  }
  if (!::testing_support::PythonHasModule(kPython, "openpyxl")) GTEST_SKIP() << "python3-openpyxl is not installed";
  std::string out;
  // openpyxl opens the file and sees the texts; the runs are read from the
  // shared strings (see the script).
  ASSERT_TRUE(::testing_support::RunPeerScript(kPython, "openpyxl_rich_runs", bytes, out));
  // Font names read from HTML keep their case.
  // cell, text, bold, italic, underline, strike, vertAlign, colour, size, font
  const std::string fields[][10] = {
      {"A1", Utf16Hex(u"bold"), "True", "False", "", "False", "", "", "", ""},
      {"A1", Utf16Hex(u"it"), "False", "True", "", "False", "", "", "", ""},
      {"A1", Utf16Hex(u"un"), "False", "False", "single", "False", "", "", "", ""},
      {"A1", Utf16Hex(u"st"), "False", "False", "", "True", "", "", "", ""},
      {"A1", Utf16Hex(u"big"), "False", "False", "", "False", "", "FFFF0000", "18", "Arial"},
      {"A1", Utf16Hex(u"css"), "False", "False", "", "False", "", "FF0000FF", "14", "Courier New"},
  };
  for (const auto& f : fields) {
    // Only the fields the tag sets are compared (colour, size and font when given).
    std::string prefix = f[0] + "\t" + f[1] + "\t" + f[2] + "\t" + f[3] + "\t" + f[4] + "\t" + f[5] + "\t" + f[6];
    const size_t at = out.find(prefix);
    ASSERT_NE(at, std::string::npos) << prefix << "\n" << out;
    const std::string line = out.substr(at, out.find('\n', at) - at);
    for (int k = 7; k < 10; ++k) {
      if (!f[k].empty()) {
        EXPECT_NE(line.find("\t" + f[k]), std::string::npos) << line;
      }
    }
  }
  EXPECT_NE(out.find("A2\t" + Utf16Hex(u"a\nb\n\nc\n\n    III. x\n    IV. y")), std::string::npos) << out;
}

bool XmllintAccepts(const std::string& document, bool html) {
  if (std::system("command -v xmllint >/dev/null 2>&1") != 0) return true;
  const auto path = ::testing_support::UniqueTempPath("html_cell", html ? ".html" : ".xhtml");
  {
    std::ofstream f(path, std::ios::binary);
    f << document;
  }
  const std::string cmd = std::string("xmllint ") + (html ? "--html " : "") + "--noout --nonet " + path.string() +
                          " >/dev/null 2>&1";
  const bool ok = std::system(cmd.c_str()) == 0;
  std::filesystem::remove(path);
  return ok;
}

TEST(ExcelFileHtml, CellAsHtmlIsWellFormed) {
  DAziZada xls;
  xls.NewFile(1);
  TZozFont bold = xls.GetDefaultFont();
  bold.FStyle.Include(TZozFontStyles::Bold);
  TZozFont odd = xls.GetDefaultFont();
  odd.FName = u"Evil' face=\"x\" <b>";
  odd.FColor = TExcelColor::FromArgb(0x12, 0x34, 0x56, 0);
  odd.FUnderline = TZozUnderline::Double;
  const std::vector<TRTFRun> runs{TRTFRun::Create(2, bold), TRTFRun::Create(5, odd), TRTFRun::Create(8, bold)};
  xls.SetCellValue(1, 1, TRichString(u"a<b & c\nd  e'\"f", runs), -1);
  xls.SetCellValue(2, 1, 1234.5, -1);

  for (THtmlStyle style : {THtmlStyle::Simple, THtmlStyle::Css}) {
    for (bool include : {false, true}) {
      const UString html = xls.GetHtmlFromCell(1, 1, THtmlVersion::Html_401, style, 0, include);
      EXPECT_TRUE(XmllintAccepts("<!DOCTYPE html><html><head><title>t</title></head><body><p>" + Utf8(html) +
                                     "</p></body></html>",
                                 true))
          << Utf8(html);
      const UString xhtml = xls.GetHtmlFromCell(1, 1, THtmlVersion::XHTML_10, style, 0, include);
      // Named references other than XML's need the XHTML DTD; declare the one used here.
      EXPECT_TRUE(XmllintAccepts("<!DOCTYPE html [<!ENTITY nbsp \"&#160;\">]><html "
                                 "xmlns=\"http://www.w3.org/1999/xhtml\"><body><p>" +
                                     Utf8(xhtml) + "</p></body></html>",
                                 false))
          << Utf8(xhtml);
    }
  }
  const UString simple = xls.GetHtmlFromCell(1, 1, THtmlVersion::Html_401, THtmlStyle::Simple, 0, false);
  EXPECT_EQ(simple.substr(0, 15), u"a&lt;<b>b &amp;");
  EXPECT_EQ(xls.GetHtmlFromCell(2, 1, THtmlVersion::Html_401, THtmlStyle::Simple, 0, false), u"1234.5");
  EXPECT_EQ(xls.GetHtmlFromCell(3, 1, THtmlVersion::Html_401, THtmlStyle::Simple, 0, false), u"");
}

// The workbook reads back the HTML it writes with CSS: the same text with
// the same runs.
TEST(ExcelFileHtml, CellAsHtmlReadsBackAsTheSameRichText) {
  DAziZada xls;
  xls.NewFile(1);
  const TZozFont base = xls.GetDefaultFont();
  std::vector<TZozFont> fonts(6, base);
  fonts[0].FStyle.Include(TZozFontStyles::Bold);
  fonts[1].FSize20 = 290;
  fonts[1].FColor = TExcelColor::FromArgb(0xC0, 0x10, 0x20, 0);
  fonts[2].FName = u"Times New Roman";
  fonts[2].FScheme = TFontScheme::None;
  fonts[2].FStyle.Include(TZozFontStyles::Italic);
  fonts[3].FUnderline = TZozUnderline::Double;
  fonts[4].FStyle.Include(TZozFontStyles::StrikeOut);
  fonts[4].FStyle.Include(TZozFontStyles::Superscript);
  fonts[5].FSize20 = 360;
  std::vector<TRTFRun> runs;
  for (size_t i = 0; i < fonts.size(); ++i) runs.push_back(TRTFRun::Create(int32_t(2 * i + 1), fonts[i]));
  runs.push_back(TRTFRun::Create(13, base));
  xls.SetCellValue(1, 1, TRichString(u"a1b2c3d4e5f6gh", runs), -1);
  const TRichString written = xls.GetCellValue(1, 1).AsString();
  ASSERT_EQ(written.RTFRunCount(), 7);

  const UString html = xls.GetHtmlFromCell(1, 1, THtmlVersion::Html_401, THtmlStyle::Css, 0, false);
  xls.SetCellFromHtml(2, 1, html);
  const TRichString read = xls.GetCellValue(2, 1).AsString();
  EXPECT_EQ(read.Value(), written.Value()) << Utf8(html);
  ASSERT_EQ(read.RTFRunCount(), written.RTFRunCount()) << Utf8(html);
  for (int32_t i = 0; i < read.RTFRunCount(); ++i) {
    EXPECT_EQ(read.RTFRun(i).FirstChar, written.RTFRun(i).FirstChar);
    EXPECT_EQ(read.RTFRun(i).Font, written.RTFRun(i).Font) << i << " " << Utf8(html);
  }
}

// A page LibreOffice exported (tests/fixtures/make_html_style_libreoffice.py)
// holds a style sheet in its head: its rules show nowhere in the cell, which
// reads as LibreOffice reads the page back, the text with its tags' font.
TEST(ExcelFileHtml, AStyleSheetShowsNowhereInTheCell) {
  std::ifstream page(Fixture("html_style_libreoffice.html"), std::ios::binary);
  const std::string html((std::istreambuf_iterator<char>(page)), std::istreambuf_iterator<char>());
  ASSERT_NE(html.find("<style"), std::string::npos);
  std::ifstream answer(Fixture("html_style_libreoffice.txt"));
  std::string line;
  ASSERT_TRUE(std::getline(answer, line));
  std::vector<std::string> fields;
  for (size_t start = 0;;) {
    const size_t bar = line.find('|', start);
    fields.push_back(line.substr(start, bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  ASSERT_EQ(fields.size(), 4u);
  DAziZada xls;
  xls.NewFile(1);
  xls.SetCellFromHtml(1, 1, UString(html.begin(), html.end()));
  const TRichString read = xls.GetCellValue(1, 1).AsString();
  EXPECT_EQ(Utf8(read.Value()), fields[0]);
  ASSERT_GE(read.RTFRunCount(), 1);
  EXPECT_EQ(read.RTFRun(0).FirstChar, 0);
  const TZozFont& font = read.RTFRun(0).Font;
  EXPECT_EQ(font.FStyle.Contains(TZozFontStyles::Bold), fields[1] == "1");
  const uint32_t rgb = std::stoul(fields[2], nullptr, 16);
  EXPECT_EQ(font.FColor, TExcelColor::FromArgb((rgb >> 16) & 255, (rgb >> 8) & 255, rgb & 255, 0));
  EXPECT_EQ(Utf8(font.FName), fields[3]);
}

} }  // namespace
}  // namespace dedodiv
