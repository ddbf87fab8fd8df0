// Theme part read and written back: a workbook theme edited by
// tests/fixtures/make_theme_custom.py (name, colours, fonts as python reads
// them in theme_custom.txt) survives read, write and read; kept XML goes back
// where it was read; written packages pass zipfile and xmllint; the theme
// parts of workbooks from other programs come back equal after canonical
// XML, their style lists written from the model.

#include "spreadsheet/drawingml/theme_part.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/utf.h"
#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/package/open_xml_names.h"
#include "spreadsheet/package/open_xml_writer.h"
#include "spreadsheet/package/zip_test_support.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using ziptest::Bytes;

std::string Utf8(std::u16string_view s) { return platform::Utf16ToUtf8(s); }

std::string Hex6(int64_t v) {
  static const char digits[] = "0123456789ABCDEF";
  std::string s(6, '0');
  for (int i = 5; i >= 0; --i, v >>= 4) s[size_t(i)] = digits[v & 15];
  return s;
}

std::string SystemName(TSystemColor c) {
  switch (c) {
    case TSystemColor::Window: return "window";
    case TSystemColor::WindowText: return "windowText";
    case TSystemColor::Highlight: return "highlight";
    default: return "?";
  }
}

// The theme in the form make_theme_custom.py writes theme_custom.txt.
std::string Describe(const ITheme& theme) {
  static const char* const slots[] = {"dk1", "lt1", "dk2", "lt2", "accent1", "accent2", "accent3", "accent4",
                                      "accent5", "accent6", "hlink", "folHlink"};
  static const TPrimaryThemeColor order[] = {
      TPrimaryThemeColor::Dark1,   TPrimaryThemeColor::Light1,  TPrimaryThemeColor::Dark2,
      TPrimaryThemeColor::Light2,  TPrimaryThemeColor::Accent1, TPrimaryThemeColor::Accent2,
      TPrimaryThemeColor::Accent3, TPrimaryThemeColor::Accent4, TPrimaryThemeColor::Accent5,
      TPrimaryThemeColor::Accent6, TPrimaryThemeColor::HyperLink, TPrimaryThemeColor::FollowedHyperLink};
  std::ostringstream out;
  out << "theme " << Utf8(theme.Get_Name()) << "\n";
  const auto colors = theme.Get_Elements()->Get_ColorScheme();
  out << "clrScheme " << Utf8(colors->Get_Name()) << "\n";
  for (size_t i = 0; i < 12; ++i) {
    const TDrawingColor c = colors->Get_Item(order[i]);
    out << slots[i];
    if (c.Get_ColorType() == TDrawingColorType::System) out << " sysClr " << SystemName(c.Get_System());
    else if (c.Get_ColorType() == TDrawingColorType::RGB) out << " srgbClr " << Hex6(c.Get_RGB());
    else out << " kind" << int(c.Get_ColorType());
    for (const TColorTransform& t : c.InternalColorTransform())
      out << (t.FColorTransformType == TColorTransformType::LumMod ? " lumMod=" : " other=")
          << std::llround(t.FValue * 100000);
    out << "\n";
  }
  const auto fonts = theme.Get_Elements()->Get_FontScheme();
  out << "fontScheme " << Utf8(fonts->Get_Name()) << "\n";
  for (const char* which : {"majorFont", "minorFont"}) {
    const TThemeFont& f = std::string(which) == "majorFont" ? *fonts->Get_MajorFont() : *fonts->Get_MinorFont();
    out << which << ".latin " << Utf8(f.Latin.FTypeface) << "|" << Utf8(f.Latin.FPanose) << "|"
        << int(f.Latin.FPitch) << "|" << int(f.Latin.FCharSet) << "\n";
    const std::vector<UString> scripts = f.GetFontScripts();
    out << which << ".scripts " << scripts.size() << "\n";
    out << which << ".last " << Utf8(scripts.back()) << "=" << Utf8(f.GetFont(scripts.back())) << "\n";
  }
  return out.str();
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(path + " missing");
  return std::string(std::istreambuf_iterator<char>(in), {});
}

Bytes ToBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

// A record read from a plain theme part over the default theme.
std::unique_ptr<TThemeRecord> FromPart(const std::string& xml) {
  auto record = std::make_unique<TThemeRecord>();
  const Bytes bytes = ToBytes(xml);
  TXlsxThemeLoader().ReadTheme(*record, bytes, false);
  return record;
}

// The theme part of a record's THEME package, checked by zipfile and xmllint.
std::string WrittenPart(const TThemeRecord& record) {
  const Bytes package = TXlsxThemeWriter().WriteThemePackage(record, nullptr);
  const auto parts = ziptest::CheckPackage(package);
  EXPECT_TRUE(parts.count("theme/theme/themeManager.xml"));
  const auto it = parts.find("theme/theme/theme1.xml");
  return it == parts.end() ? std::string() : it->second;
}

TEST(ThemePart, CustomWorkbookThemeSurvivesReadWriteRead) {
  const std::string expected = ReadText(std::string(MARKVANE_FIXTURES) + "/theme_custom.txt");
  const Bytes xlsx = ziptest::ReadFile(std::string(MARKVANE_FIXTURES) + "/theme_custom.xlsx");

  TThemeRecord first;
  TXlsxThemeLoader().ReadTheme(first, xlsx, true);
  EXPECT_EQ(Describe(*first.Theme), expected);

  const Bytes package = TXlsxThemeWriter().WriteThemePackage(first, nullptr);
  const auto parts = ziptest::CheckPackage(package);
  ASSERT_TRUE(parts.count("theme/theme/theme1.xml"));
  const std::string& part = parts.at("theme/theme/theme1.xml");
  // The colour scheme's extension list is back at the end of the scheme;
  // the theme-level lists follow the theme elements.
  EXPECT_NE(part.find("<a:keep/></a:ext></a:extLst></a:clrScheme>"), std::string::npos) << part;
  EXPECT_LT(part.find("</a:themeElements>"), part.find("<a:objectDefaults"));
  EXPECT_NE(part.find("<a:latin typeface=\"Symbol\" charset=\"2\" />"), std::string::npos);

  TThemeRecord second;
  TXlsxThemeLoader().ReadTheme(second, package, true);
  EXPECT_EQ(Describe(*second.Theme), expected);
  EXPECT_EQ(WrittenPart(second), part);

  // The same theme through the THEME record of an xls file and back.
  TThemeRecord::SetPackageWriter(nullptr);
  first.InvalidateData();
  first.CalcData(nullptr);
  std::unique_ptr<TContinueRecord> noChain;
  TXlsxThemeLoader loader;
  const auto biff8 = TThemeRecord::GetBiff8Theme(*first.Data, noChain, &loader);
  EXPECT_EQ(Describe(*biff8->Theme), expected);
}

// The canonical form of an XML text (xmllint --c14n), without the white
// space between tags.
std::string Canonical(const ziptest::TempDir& dir, const std::string& name, const std::string& xml) {
  ziptest::WriteFile(dir.File(name), ziptest::Bytes(xml.begin(), xml.end()));
  const ziptest::ToolResult r = ziptest::RunTool("xmllint --c14n '" + dir.File(name) + "'");
  EXPECT_EQ(r.Status, 0) << r.Output;
  std::string out;
  for (size_t i = 0; i < r.Output.size(); ++i) {
    if (r.Output[i] == '>') {
      out += '>';
      size_t j = i + 1;
      while (j < r.Output.size() && (r.Output[j] == ' ' || r.Output[j] == '\n' || r.Output[j] == '\r' ||
                                     r.Output[j] == '\t'))
        ++j;
      if (j < r.Output.size() && r.Output[j] == '<') i = j - 1;
      continue;
    }
    out += r.Output[i];
  }
  return out;
}

TEST(ThemePart, PeerThemesComeBackEqualAfterCanonicalXml) {
  if (!ziptest::HasTool("xmllint") || !ziptest::HasTool("unzip")) GTEST_SKIP() << "xmllint or unzip missing";
  const std::string fixtures = MARKVANE_FIXTURES;
  // python3-xlsxwriter's theme, and workbooks of other programs with themes
  // of their own (names, fonts per script, 3-D effect styles).
  for (const std::string& file : {fixtures + "/drawings_xlsxwriter.xlsx", fixtures + "/../corpus/poi/50096.xlsx",
                                 fixtures + "/../corpus/poi/50784-font_theme_colours.xlsx",
                                 fixtures + "/../corpus/poi/55406_Conditional_formatting_sample.xlsx"}) {
    const ziptest::ToolResult original = ziptest::RunTool("unzip -p '" + file + "' xl/theme/theme1.xml");
    ASSERT_EQ(original.Status, 0) << file;
    TThemeRecord record;
    TXlsxThemeLoader().ReadTheme(record, ziptest::ReadFile(file), true);
    const std::string written = WrittenPart(record);
    ziptest::TempDir dir;
    const std::string expected = Canonical(dir, "a.xml", original.Output);
    EXPECT_GT(expected.size(), 2000u) << file;
    EXPECT_EQ(Canonical(dir, "b.xml", written), expected) << file;
  }
  // Opened and saved as a workbook, a workbook that names a stock theme
  // version keeps its own theme.
  ziptest::TempDir dir;
  DAziZada xls;
  xls.Open(platform::Utf8ToUtf16(fixtures + "/../corpus/poi/50096.xlsx"));
  xls.Save(platform::Utf8ToUtf16(dir.File("saved.xlsx")));
  const ziptest::ToolResult saved = ziptest::RunTool("unzip -p '" + dir.File("saved.xlsx") + "' xl/theme/theme1.xml");
  EXPECT_NE(saved.Output.find("name=\"Larissa-Design\""), std::string::npos) << saved.Output.substr(0, 300);
  EXPECT_NE(saved.Output.find("<a:fmtScheme name=\"Larissa\">"), std::string::npos);
}

// LibreOffice writes xlsx packages without a theme part (its export drops
// even a theme it read), so a workbook it wrote takes the default theme
// through the scoring cycle: well formed, whole, and written back equal when
// the copy goes through the cycle again.
TEST(ThemePart, AWorkbookLibreOfficeWroteTakesTheDefaultThemeThroughTheCycle) {
  if (!ziptest::HasTool("xmllint") || !ziptest::HasTool("unzip")) GTEST_SKIP() << "xmllint or unzip missing";
  const std::string source = std::string(MARKVANE_FIXTURES) + "/functions/class_summary_libreoffice.xlsx";
  ASSERT_NE(ziptest::RunTool("unzip -p '" + source + "' xl/theme/theme1.xml").Status, 0) << "no theme part expected";
  ziptest::TempDir dir;
  std::string themes[2];
  std::string from = source;
  for (int round = 0; round < 2; ++round) {
    DAziZada xls;
    xls.Open(platform::Utf8ToUtf16(from));
    for (int32_t row = 2; row <= 9; ++row) xls.SetCellValue(row, 6, TCellValue(u"Reply"), -1);
    const std::string copy = dir.File("cycle" + std::to_string(round) + ".xlsx");
    xls.Save(platform::Utf8ToUtf16(copy));
    const ziptest::ToolResult theme = ziptest::RunTool("unzip -p '" + copy + "' xl/theme/theme1.xml");
    ASSERT_EQ(theme.Status, 0);
    ziptest::WriteFile(dir.File("theme.xml"), ziptest::Bytes(theme.Output.begin(), theme.Output.end()));
    EXPECT_EQ(ziptest::RunTool("xmllint --noout '" + dir.File("theme.xml") + "'").Status, 0);
    themes[round] = Canonical(dir, "c" + std::to_string(round) + ".xml", theme.Output);
    from = copy;
  }
  for (const char* part : {"<a:clrScheme ", "<a:fontScheme ", "<a:fmtScheme ", "<a:bgFillStyleLst>"})
    EXPECT_NE(themes[0].find(part), std::string::npos) << part;
  EXPECT_EQ(themes[1], themes[0]);
}

TEST(ThemePart, KeptXmlOrderAndFontsAsWritten) {
  const std::string ns = "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"";
  const std::string xml =
      "<?xml version=\"1.0\"?><a:theme " + ns + " name=\"T\"><a:themeElements>"
      "<a:clrScheme name=\"Colours\"><a:lt1><a:srgbClr val=\"80FF0000\"/></a:lt1>"
      "<a:dk1><a:schemeClr val=\"tx1\"/></a:dk1>"
      "<a:accent1><a:hslClr hue=\"7200000\" sat=\"50%\" lum=\"25000\"><a:hueOff val=\"-5400000\"/>"
      "<a:comp/><a:unknown/></a:hslClr></a:accent1>"
      "<a:accent2><a:scrgbClr r=\"100000\" g=\"0\" b=\"0\"/></a:accent2></a:clrScheme>"
      "<a:fontScheme name=\"Fonts\"><a:majorFont><a:latin typeface=\"M\"/><a:ea typeface=\"\"/><a:cs typeface=\"\"/>"
      "<a:font script=\"Jpan\" typeface=\"J\"/><a:font script=\"Arab\" typeface=\"A\"/>"
      "<a:font script=\"Hang\" typeface=\"H\"/><a:extLst><a:ext uri=\"{M}\"/></a:extLst></a:majorFont>"
      "<a:minorFont/><a:extLst><a:ext uri=\"{F}\"/></a:extLst></a:fontScheme>"
      "<a:fmtScheme name=\"Formats\"><a:bgFillStyleLst><a:solidFill><a:srgbClr val=\"123456\"/></a:solidFill>"
      "</a:bgFillStyleLst><a:extLst><a:ext uri=\"{DROP}\"/></a:extLst></a:fmtScheme>"
      "<a:extLst><a:ext uri=\"{E}\"/></a:extLst></a:themeElements>"
      "<a:objectDefaults/><a:extraClrSchemeLst/></a:theme>";
  auto record = FromPart(xml);
  const auto colors = record->Theme->Get_Elements()->Get_ColorScheme();
  EXPECT_EQ(colors->Get_Item(TPrimaryThemeColor::Light1).Get_RGB(), 0xFFFF0000);
  // A scheme slot that names the scheme itself keeps the colour it had.
  EXPECT_EQ(colors->Get_Item(TPrimaryThemeColor::Dark1), TThemeColorScheme::StandardColors(1));
  const TDrawingColor accent = colors->Get_Item(TPrimaryThemeColor::Accent1);
  ASSERT_EQ(accent.Get_ColorType(), TDrawingColorType::HSL);
  EXPECT_DOUBLE_EQ(accent.Get_HSL().FHue, 120);
  EXPECT_DOUBLE_EQ(accent.Get_HSL().FSat, 0.5);
  ASSERT_EQ(accent.InternalColorTransform().size(), 2u);
  EXPECT_DOUBLE_EQ(accent.InternalColorTransform()[0].FValue, -90);

  const std::string part = WrittenPart(*record);
  struct Case {
    const char* before;
    const char* after;
  } order[] = {
      {"<a:dk1>", "<a:lt1>"},                                  // dk1 first, whatever the order read
      {"<a:lt1><a:srgbClr val=\"FF0000\" /></a:lt1>", "<a:accent1>"},
      {"<a:hueOff val=\"-5400000\" /><a:comp />", "</a:hslClr>"},  // offsets keep their sign
      {"<a:accent2><a:scrgbClr r=\"100000\" g=\"0\" b=\"0\" /></a:accent2>", "<a:accent3>"},  // kind kept
      {"<a:ea typeface=\"\" /><a:cs typeface=\"\" />", "script=\"Jpan\""},
      {"script=\"Jpan\"", "script=\"Arab\""},
      {"script=\"Arab\"", "script=\"Hang\""},
      {"script=\"Hang\"", "uri=\"{M}\""},
      {"uri=\"{M}\"", "</a:majorFont>"},
      {"</a:minorFont>", "uri=\"{F}\""},
      {"<a:bgFillStyleLst>", "uri=\"{E}\""},
      {"uri=\"{E}\"", "</a:themeElements>"},
      {"</a:themeElements>", "<a:objectDefaults />"},
      {"<a:objectDefaults />", "<a:extraClrSchemeLst />"},
  };
  for (const Case& c : order) {
    const size_t b = part.find(c.before), a = part.find(c.after, b == std::string::npos ? 0 : b);
    EXPECT_NE(b, std::string::npos) << c.before;
    EXPECT_NE(a, std::string::npos) << c.before << " then " << c.after;
  }
  EXPECT_EQ(part.find("{DROP}"), std::string::npos);
  EXPECT_EQ(part.find("<a:unknown"), std::string::npos);
  // The empty minor font became the built-in one; a format scheme without
  // style lists is written with the built-in lists.
  EXPECT_NE(part.find("<a:minorFont><a:latin typeface=\"Calibri\""), std::string::npos) << part;
  for (const char* list : {"<a:fillStyleLst>", "<a:lnStyleLst>", "<a:effectStyleLst>", "<a:bgFillStyleLst>"})
    EXPECT_NE(part.find(list), std::string::npos) << list;
  // The one background fill read is followed by two built-in ones.
  const size_t bgStart = part.find("<a:bgFillStyleLst>"), bgEnd = part.find("</a:bgFillStyleLst>");
  ASSERT_LT(bgStart, bgEnd);
  const std::string bg = part.substr(bgStart, bgEnd - bgStart);
  EXPECT_EQ(bg.find("<a:bgFillStyleLst><a:solidFill><a:srgbClr val=\"123456\" /></a:solidFill><a:gradFill"), 0u)
      << bg;
  EXPECT_EQ(bg.rfind("<a:solidFill>"), bg.find("<a:solidFill>"));
  size_t fills = 0;
  for (size_t at = bg.find("<a:gradFill"); at != std::string::npos; at = bg.find("<a:gradFill", at + 1)) ++fills;
  EXPECT_EQ(fills, 2u);

  // Read again, the same XML comes out.
  TThemeRecord again;
  TXlsxThemeLoader().ReadTheme(again, TXlsxThemeWriter().WriteThemePackage(*record, nullptr), true);
  EXPECT_EQ(WrittenPart(again), part);
}

TEST(ThemePart, PackagesWithoutThemeOrThemeElementsAndBadInput) {
  // A workbook package without a theme part leaves the default theme.
  const Bytes xlsx = ziptest::ReadFile(std::string(MARKVANE_FIXTURES) + "/theme_custom.xlsx");
  TThemeRecord defaults;
  const std::string before = Describe(*defaults.Theme);
  TMemoryStream empty;
  {
    TOpenXmlWriter w(&empty, false, TOpenXmlNamespaces::GetNamespaces(false));
    TXlsxThemeWriter::WriteThemeManager(w);
    w.Finish();
  }
  TXlsxThemeLoader().ReadTheme(defaults, empty.Data(), true);
  EXPECT_EQ(Describe(*defaults.Theme), before);

  // A theme without theme elements changes the name only.
  const std::string ns = "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"";
  auto named = FromPart("<a:theme " + ns + " name=\"Only\"/>");
  EXPECT_EQ(Utf8(named->Theme->Get_Name()), "Only");
  EXPECT_EQ(Describe(*named->Theme).substr(Describe(*named->Theme).find('\n')), before.substr(before.find('\n')));

  // A default theme saved writes a whole part; the writer's prefix is put back.
  TMemoryStream out;
  TOpenXmlWriter w(&out, false, TOpenXmlNamespaces::GetNamespaces(false));
  w.DefaultNamespacePrefix = u"x";
  TXlsxThemeWriter::WriteTheme(w, TThemeRecord(), false);
  EXPECT_EQ(Utf8(w.DefaultNamespacePrefix), "x");
  w.Finish();
  const auto parts = ziptest::CheckPackage(out.Data());
  ASSERT_TRUE(parts.count("xl/theme/theme1.xml"));
  EXPECT_NE(parts.at("xl/theme/theme1.xml").find("<a:dk1><a:sysClr val=\"windowText\""), std::string::npos);

  // Malformed numbers are errors, not silently dropped.
  for (const char* bad : {"<a:latin typeface=\"x\" pitchFamily=\"x\"/>", "<a:latin typeface=\"x\" charset=\"300\"/>"}) {
    const std::string xml = "<a:theme " + ns + "><a:themeElements><a:fontScheme><a:majorFont>" + bad +
                            "</a:majorFont></a:fontScheme></a:themeElements></a:theme>";
    EXPECT_ANY_THROW(FromPart(xml)) << bad;
  }
}

// Character set and pitch are signed bytes in the schema: -128 is the
// character set 128 (as Japanese themes write it), and is written back so.
TEST(ThemePart, SignedCharacterSetsAndPitchesReadAndWrittenBack) {
  const std::string ns = "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"";
  auto record = FromPart("<a:theme " + ns + " name=\"J\"><a:themeElements><a:fontScheme name=\"F\"><a:majorFont>"
                         "<a:latin typeface=\"MS Gothic\" pitchFamily=\"-126\" charset=\"-128\"/><a:ea typeface=\"\"/>"
                         "<a:cs typeface=\"\"/></a:majorFont><a:minorFont><a:latin typeface=\"Arial\" charset=\"128\"/>"
                         "<a:ea typeface=\"\"/><a:cs typeface=\"\"/></a:minorFont></a:fontScheme></a:themeElements></a:theme>");
  const TThemeTextFont major = record->Theme->Get_Elements()->Get_FontScheme()->Get_MajorFont()->Latin;
  EXPECT_EQ(int32_t(major.FCharSet), 128);
  EXPECT_EQ(int32_t(major.FPitch), 130);
  const std::string part = WrittenPart(*record);
  EXPECT_NE(part.find("<a:latin typeface=\"MS Gothic\" pitchFamily=\"-126\" charset=\"-128\" />"), std::string::npos)
      << part;
  EXPECT_NE(part.find("<a:latin typeface=\"Arial\" charset=\"-128\" />"), std::string::npos) << part;
}

} }  // namespace
}  // namespace dedodiv
