// The shared strings and styles parts as written: each package is checked by
// python3's zipfile and xmllint, the styles part is read back by our own
// styles reader, and the edge cases of the attributes are looked at in the
// XML text.

#include "spreadsheet/xlsx/xlsx_record_writer.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>

#include "platform/utf.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/formats/cond_fmt_apply_fill.h"
#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/formats/border_fill_lists.h"
#include "spreadsheet/formats/dxf_record.h"
#include "spreadsheet/formats/font_record.h"
#include "spreadsheet/formats/format_record.h"
#include "spreadsheet/formats/palette_record.h"
#include "spreadsheet/formats/style_record.h"
#include "spreadsheet/formats/table_style_records.h"
#include "spreadsheet/formats/xf_record.h"
#include "spreadsheet/formats/xf_record_list.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/package/future_storage.h"
#include "spreadsheet/package/open_xml_names.h"
#include "spreadsheet/package/open_xml_reader.h"
#include "spreadsheet/package/open_xml_writer.h"
#include "spreadsheet/package/zip_test_support.h"
#include "spreadsheet/records/sst.h"
#include "spreadsheet/values/fake_font_workbook.h"
#include "support/peer_script.h"
#include "spreadsheet/xlsx/xlsx_styles_reader.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using ziptest::CheckPackage;

// The parts of a package into which `write` put its parts; empty elements
// as "<x/>".
std::map<std::string, std::string> Save(TWorkbook& book, const std::function<void(TXlsxRecordWriter&)>& write,
                                        const TDrawingWorkbook* xls = nullptr) {
  TMemoryStream out;
  {
    TOpenXmlWriter w(&out, true, TOpenXmlNamespaces::GetNamespaces(false));
    TXlsxRecordWriter writer(w, xls, book, nullptr, false);
    write(writer);
    w.Finish();
  }
  std::map<std::string, std::string> parts = CheckPackage(out.Data());
  for (auto& [name, text] : parts) text = std::regex_replace(text, std::regex(" />"), "/>");
  return parts;
}

std::string Styles(TWorkbook& book) {
  return Save(book, [](TXlsxRecordWriter& w) { w.WriteStyles(); })["xl/styles.xml"];
}

int Occurrences(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The n-th (0-based) element of the given name with its attributes.
std::string Element(const std::string& xml, const std::string& name, int n) {
  size_t at = 0;
  for (int i = 0; i <= n; ++i) {
    at = xml.find("<" + name + " ", i == 0 ? 0 : at + 1);
    if (at == std::string::npos) return "";
  }
  return xml.substr(at, xml.find('>', at) - at + 1);
}

// A workbook with the formats every workbook has.
struct Book {
  TWorkbook W{nullptr};
  TWorkbookGlobals& G() { return W.Globals(); }
  Book() {
    TZozFont font = TZozFont::Create();
    for (int i = 0; i < 6; ++i) {  // fonts 0..5, font 4 of the binary table included
      font.FSize20 = int32_t(200 + 20 * i);
      G().Fonts->Add(std::make_unique<TFontRecord>(font, false));
    }
    G().Patterns->EnsureRequiredFills();
    G().Borders->Add(TZozBorders::Create());
    G().StyleXF->Add(Xf(0, true, TLinkedStyle::Create()));
    G().Styles->Add(TStyleRecord::CreateBuiltIn(0, 0, -1));
  }
  static std::unique_ptr<TXFRecord> Xf(int32_t font, bool isStyle, const TLinkedStyle& linked) {
    return std::make_unique<TXFRecord>(font, 0, 0, 0, isStyle, 0, THZozAlignment::general, TVZozAlignment::bottom,
                                       true, false, false, false, false, 0, 0, 0, false, linked);
  }
};

TEST(XlsxStylesWriter, ApplyFlagsAndFontIndexes) {
  Book b;
  TLinkedStyle all = TLinkedStyle::Create();
  TLinkedStyle ownFont = all;
  ownFont.FLinkedFont = false;
  TLinkedStyle styleWithoutFont = all;
  styleWithoutFont.FLinkedFont = false;
  b.G().StyleXF->Add(Book::Xf(0, true, styleWithoutFont));
  b.G().CellXF->Add(Book::Xf(0, false, all));      // everything from the style
  b.G().CellXF->Add(Book::Xf(5, false, ownFont));  // its own font
  b.G().CellXF->Add(Book::Xf(4, false, all));
  b.G().CellXF->Add(Book::Xf(40, false, all));     // past the fonts
  const std::string xml = Styles(b.W);

  const std::string style1 = Element(xml, "xf", 1);
  EXPECT_NE(style1.find("applyFont=\"0\""), std::string::npos) << style1;
  EXPECT_EQ(Occurrences(style1, "apply"), 1) << style1;
  EXPECT_EQ(Element(xml, "xf", 0).find("apply"), std::string::npos);

  const std::string inherits = Element(xml, "xf", 2);
  EXPECT_EQ(inherits.find("apply"), std::string::npos) << inherits;
  EXPECT_NE(inherits.find("xfId=\"0\""), std::string::npos);
  const std::string own = Element(xml, "xf", 3);
  EXPECT_NE(own.find("applyFont=\"1\""), std::string::npos) << own;
  EXPECT_EQ(Occurrences(own, "apply"), 1) << own;
  EXPECT_NE(own.find("fontId=\"4\""), std::string::npos) << own;
  EXPECT_NE(Element(xml, "xf", 4).find("fontId=\"3\""), std::string::npos);
  EXPECT_NE(Element(xml, "xf", 5).find("fontId=\"0\""), std::string::npos);
  EXPECT_NE(xml.find("<fonts count=\"6\">"), std::string::npos);
  EXPECT_EQ(Element(xml, "xf", 0).find("xfId"), std::string::npos);  // style formats have no parent
}

TEST(XlsxStylesWriter, ListsAlwaysPresentAndListsThatVanish) {
  Book b;
  std::string xml = Styles(b.W);
  EXPECT_NE(xml.find("<dxfs count=\"0\"/>"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<cellStyles count=\"1\">"), std::string::npos);
  EXPECT_EQ(xml.find("<numFmts"), std::string::npos);
  EXPECT_EQ(xml.find("<cellXfs"), std::string::npos);
  EXPECT_EQ(xml.find("<tableStyles"), std::string::npos);
  EXPECT_EQ(xml.find("<colors"), std::string::npos);  // standard palette, no recent colours

  b.G().XlsxTableStyles->DefaultTableStyle = u"TableStyleMedium9";
  xml = Styles(b.W);
  EXPECT_NE(xml.find("<tableStyles count=\"0\" defaultTableStyle=\"TableStyleMedium9\"/>"), std::string::npos)
      << xml;

  // A number format whose code is empty still has its required code.
  b.G().Formats->SetBucket(std::make_unique<TFormatRecord>(u"", 165, false, u""));
  xml = Styles(b.W);
  EXPECT_NE(xml.find("<numFmt numFmtId=\"165\" formatCode=\"\"/>"), std::string::npos) << xml;
}

TEST(XlsxStylesWriter, AlignmentProtectionAndDifferentialFormats) {
  Book b;
  auto xf = Book::Xf(0, false, TLinkedStyle::Create());
  xf->FAlignment.RelativeIndent = 2;
  b.G().CellXF->Add(std::move(xf));
  auto hidden = Book::Xf(0, false, TLinkedStyle::Create());
  hidden->FProtection.Hidden = true;
  hidden->FAlignment.HAlignment = THZozAlignment::center_across_selection;
  b.G().CellXF->Add(std::move(hidden));

  auto fillOnly = std::make_unique<TDXFRecord>();
  TZozFillPattern red = TZozFillPattern::Create();
  red.Pattern = TZozPatternStyle::Solid;
  red.BgColor = TExcelColor::FromArgb(uint8_t(0xFF), 0, 0, 0);
  fillOnly->SetFill(red, TCondFmtApplyFill::Create(false, false, true));
  b.G().DXF->Add(std::move(fillOnly));

  const std::string xml = Styles(b.W);
  EXPECT_NE(xml.find("<alignment relativeIndent=\"2\"/>"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<alignment horizontal=\"centerContinuous\"/><protection hidden=\"1\"/>"), std::string::npos)
      << xml;
  const size_t dxf = xml.find("<dxf>");
  ASSERT_NE(dxf, std::string::npos) << xml;
  const std::string body = xml.substr(dxf, xml.find("</dxf>", dxf) - dxf);
  EXPECT_EQ(body.rfind("<dxf><fill>", 0), 0u) << body;
  EXPECT_EQ(body.find("<font"), std::string::npos);
  EXPECT_EQ(body.find("<border"), std::string::npos);
  EXPECT_EQ(body.find("<alignment"), std::string::npos);
}

TEST(XlsxStylesWriter, PaletteWritesTheFixedColoursAsThemselves) {
  Book b;
  b.G().Palette = TPaletteRecord::CreateStandard();
  b.G().Palette->SetColor(0, TUIColor::FromArgb(0x12, 0x34, 0x56));  // colour index 8
  const std::string xml = Styles(b.W);
  EXPECT_EQ(Occurrences(xml, "<rgbColor "), 64);
  const std::string first = xml.substr(xml.find("<indexedColors>"));
  // No entry carries an alpha, as the spreadsheet program writes them.
  EXPECT_EQ(first.find("<indexedColors><rgbColor rgb=\"00000000\"/><rgbColor rgb=\"00FFFFFF\"/>"
                       "<rgbColor rgb=\"00FF0000\"/>"),
            0u)
      << first.substr(0, 200);
  EXPECT_EQ(Element(xml, "rgbColor", 8), "<rgbColor rgb=\"00123456\"/>");
}

TEST(XlsxStylesWriter, WhatIsWrittenReadsBackIntoTheSameLists) {
  Book b;
  b.G().Formats->SetBucket(std::make_unique<TFormatRecord>(u"0.000", 164, false, u""));
  TLinkedStyle own = TLinkedStyle::Create();
  own.FLinkedNumericFormat = false;
  auto xf = Book::Xf(5, false, own);
  xf->NumberFormat = 164;
  xf->FAlignment.WrapText = true;
  xf->F123Prefix = true;
  b.G().CellXF->Add(std::move(xf));
  TZozFillPattern fill = TZozFillPattern::Create();
  fill.Pattern = TZozPatternStyle::Solid;
  fill.FgColor = TExcelColor::FromArgb(uint8_t(0), 0x80, 0, 0);
  const int32_t fillIndex = b.G().Patterns->Add(fill);

  const std::string xml = Styles(b.W);
  TFormatRecordList formats;
  TFontRecordList fonts;
  TPatternList patterns;
  TBorderList borders;
  TXFRecordList styleXF, cellXF;
  TStyleRecordList styles;
  TDXFRecordList dxf;
  TXlsxTableStyleRecordList tableStyles;
  TXlsxStyleLists lists;
  lists.Formats = &formats;
  lists.Fonts = &fonts;
  lists.Patterns = &patterns;
  lists.Borders = &borders;
  lists.StyleXF = &styleXF;
  lists.CellXF = &cellXF;
  lists.Styles = &styles;
  lists.DXF = &dxf;
  lists.TableStyles = &tableStyles;
  auto stream = TMemoryStream_Create(std::vector<uint8_t>(xml.begin(), xml.end()));
  auto reader = TOpenXmlReader::CreateFromSimpleStream(*stream, false);
  reader->NextTag();
  reader->DefaultNamespace = u"http://schemas.openxmlformats.org/spreadsheetml/2006/main";
  TXlsxStylesReader::ReadStyleSheet(*reader, lists);

  EXPECT_EQ(fonts.Count(), b.G().Fonts->Count());
  EXPECT_EQ(patterns.Count(), b.G().Patterns->Count());
  EXPECT_EQ(patterns.ItemRef(fillIndex).FgColor, fill.FgColor);
  ASSERT_EQ(cellXF.Count(), 1);
  const TXFRecord& back = *cellXF.Item(0);
  EXPECT_EQ(back.NumberFormat, 164);
  EXPECT_EQ(back.FFontIndex, 5);
  EXPECT_TRUE(back.FAlignment.WrapText);
  EXPECT_TRUE(back.F123Prefix);
  EXPECT_FALSE(back.FLinkedStyle.FLinkedNumericFormat);
  EXPECT_TRUE(back.FLinkedStyle.FLinkedFont);
  ASSERT_NE(formats.Item(164), nullptr);
  EXPECT_EQ(formats.Item(164)->FormatDef(), u"0.000");
  ASSERT_EQ(styles.Count(), 1);
  EXPECT_EQ(styles.Item(0)->BuiltinId, 0);
}

// A package of one sheet whose cells A1.. use the cell formats 1.. of the
// workbook, with our styles part, read by openpyxl through the peer script.
std::vector<std::string> OpenpyxlCellFormats(Book& b, int32_t cells, const char* script = "openpyxl_cell_styles") {
  TMemoryStream out;
  {
    TOpenXmlWriter w(&out, true, TOpenXmlNamespaces::GetNamespaces(false));
    const TOpenXmlNamespaces& ns = *w.OpenXmlNamespaces;
    const UString workbook = TOpenXmlNamespaces::WorkbookURI().ToString();
    w.CreatePart(workbook, u"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml");
    w.CreateRelationshipFromUri(u"", ns.documentRelationshipType);
    w.WriteStartDocument(u"workbook", true);
    w.WriteStartElement(u"sheets");
    w.WriteStartElement(u"sheet", false);
    w.WriteAtt(u"name", u"S");
    w.WriteAtt(u"sheetId", int32_t(1));
    w.WriteRelationship(u"id", workbook, u"/xl/worksheets/sheet1.xml");
    w.WriteEndElement();
    w.WriteEndElement();
    w.WriteEndDocument();
    w.CreatePart(u"/xl/worksheets/sheet1.xml",
                 u"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml");
    w.CreateRelationshipFromUri(workbook, ns.WorksheetRelationshipType);
    w.WriteStartDocument(u"worksheet", false);
    w.WriteStartElement(u"sheetData");
    w.WriteStartElement(u"row", false);
    w.WriteAtt(u"r", int32_t(1));
    for (int32_t i = 0; i < cells; ++i) {
      w.WriteStartElement(u"c", false);
      w.WriteAtt(u"r", UString(1, char16_t(u'A' + i)) + u"1");
      w.WriteAtt(u"s", i + 1);
      w.WriteElement(u"v", int32_t(i));
      w.WriteEndElement();
    }
    w.WriteEndElement();
    w.WriteEndElement();
    w.WriteEndDocument();
    TXlsxRecordWriter writer(w, nullptr, b.W, nullptr, false);
    writer.WriteStyles();
    w.Finish();
  }
  std::string output;
  EXPECT_TRUE(::testing_support::RunPeerScript(ziptest::Python(), script, out.Data(), output));
  EXPECT_EQ(output.find("Traceback"), std::string::npos) << output;
  std::vector<std::string> lines;
  for (size_t at = 0; at < output.size();) {
    const size_t end = output.find('\n', at);
    lines.push_back(output.substr(at, end == std::string::npos ? std::string::npos : end - at));
    at = end == std::string::npos ? output.size() : end + 1;
  }
  return lines;
}

TEST(XlsxStylesWriter, OpenpyxlReadsTheCellFormats) {
  Book b;
  b.G().CellXF->Add(Book::Xf(0, false, TLinkedStyle::Create()));  // the default cell format
  b.G().Formats->SetBucket(std::make_unique<TFormatRecord>(u"0.000%", 170, false, u""));
  TZozFont bold = TZozFont::Create();
  bold.FName = u"Courier New";
  bold.FSize20 = 280;
  bold.FStyle.Include(TZozFontStyles::Bold);
  b.G().Fonts->Add(std::make_unique<TFontRecord>(bold, false));  // list entry 6: font index 7
  TZozFillPattern fill = TZozFillPattern::Create();
  fill.Pattern = TZozPatternStyle::Solid;
  fill.FgColor = TExcelColor::FromArgb(uint8_t(0x12), 0x34, 0x56, 0);
  const int32_t fillId = b.G().Patterns->Add(fill);
  const TLinkedStyle own{false, false, false, false, false, false, false};  // sets everything itself
  auto a = Book::Xf(7, false, own);
  a->NumberFormat = 170;
  a->FFillPattern = fillId;
  a->FAlignment.HAlignment = THZozAlignment::right;
  a->FAlignment.Indent = 2;
  a->FProtection.Locked = false;
  b.G().CellXF->Add(std::move(a));
  auto c = Book::Xf(0, false, own);
  c->NumberFormat = 14;
  c->FAlignment.WrapText = true;
  c->FProtection.Hidden = true;
  c->F123Prefix = true;
  b.G().CellXF->Add(std::move(c));

  const std::vector<std::string> lines = OpenpyxlCellFormats(b, 2);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "A1|0.000%|Courier New|14.0|True|False|solid|FF123456|right|False|2|False|False|False");
  EXPECT_EQ(lines[1], "B1|mm-dd-yy|Arial|10.0|False|False|None|00000000|None|True|0|True|True|True");
}

// Readers take a package's first fill as no fill and its second as the
// 12.5% grey pattern whatever they hold: a workbook whose fills stand
// otherwise (one made from an .xls keeps its fills in the order its
// formats met them) has those two written first, its own after them, and
// its formats name them there; one read from a package goes out as it is.
TEST(XlsxStylesWriter, TheFirstTwoFillsAreNoFillAndTheGreyPattern) {
  TZozFillPattern none = TZozFillPattern::Create(), grey = TZozFillPattern::Create(),
                  red = TZozFillPattern::Create(), greenGrey = TZozFillPattern::Create();
  none.Pattern = TZozPatternStyle::None;
  grey.Pattern = TZozPatternStyle::Gray16;
  red.Pattern = TZozPatternStyle::Solid;
  red.FgColor = TExcelColor::FromArgb(uint8_t(0xFF), 0, 0, 0);
  greenGrey.Pattern = TZozPatternStyle::Gray16;
  greenGrey.FgColor = TExcelColor::FromArgb(uint8_t(0), 0x80, 0, 0);
  struct TCase {
    std::vector<const TZozFillPattern*> Fills;
    std::string Written;  // pattern types, then the fillId of each fill
  };
  const std::vector<TCase> cases = {
      {{&none, &grey, &red}, "none gray125 solid | 0 1 2"},
      {{&none, &red}, "none gray125 solid | 0 2"},
      {{&none, &greenGrey, &red}, "none gray125 gray125 solid | 0 2 3"},
      {{&red, &none}, "none gray125 solid none | 2 3"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Written);
    Book b;
    b.G().Patterns = std::make_unique<TPatternList>();
    for (const TZozFillPattern* fill : c.Fills) b.G().Patterns->Add(*fill);
    for (int32_t i = 0; i < int32_t(c.Fills.size()); ++i) {
      auto xf = Book::Xf(0, false, TLinkedStyle::Create());
      xf->FFillPattern = i;
      b.G().CellXF->Add(std::move(xf));
    }
    const std::string xml = Styles(b.W);
    std::string written;
    const std::string fills = xml.substr(xml.find("<fills"), xml.find("</fills>") - xml.find("<fills"));
    const std::regex type("patternType=\"([a-z0-9]+)\"");
    for (auto it = std::sregex_iterator(fills.begin(), fills.end(), type); it != std::sregex_iterator(); ++it)
      written += (*it)[1].str() + " ";
    written += "|";
    const std::string cells = xml.substr(xml.find("<cellXfs"));
    const std::regex id("fillId=\"([0-9]+)\"");
    for (auto it = std::sregex_iterator(cells.begin(), cells.end(), id); it != std::sregex_iterator(); ++it)
      written += " " + (*it)[1].str();
    EXPECT_EQ(written, c.Written) << fills;
  }
}

TEST(XlsxStylesWriter, EveryNamedStyleHasAStyleFormatOfItsOwn) {
  // A binary file may give two named styles one style format, or name a
  // format it does not have; readers of a package take one format per style.
  Book b;
  b.G().StyleXF->Add(Book::Xf(5, true, TLinkedStyle::Create()));  // style format 1: the 14-point font
  b.G().CellXF->Add(Book::Xf(0, false, TLinkedStyle::Create()));
  auto heading = Book::Xf(5, false, TLinkedStyle::Create());
  heading->FParent = 1;
  b.G().CellXF->Add(std::move(heading));
  b.G().Styles->Add(TStyleRecord::CreateUserDefined(u"Odd", 0, false));       // shares Normal's
  b.G().Styles->Add(TStyleRecord::CreateUserDefined(u"Heading", 1, false));
  b.G().Styles->Add(TStyleRecord::CreateBuiltIn(1, 7, 0));                     // RowLevel_1: no format 7
  // A user style of a binary file with no name (count 0): left out.
  b.G().Styles->Add(std::make_unique<TStyleRecord>(0x0293, TBytes{0x01, 0x00, 0x00, 0x00, 0x00}));
  ASSERT_TRUE(b.G().Styles->Item(4)->Name().empty());
  b.G().Styles->Add(TStyleRecord::CreateUserDefined(u"Heading copy", 1, false));

  const std::string xml = Styles(b.W);
  EXPECT_NE(xml.find("<cellStyleXfs count=\"5\">"), std::string::npos) << xml;
  // The copies follow the workbook's formats: Normal's twice, then the heading's.
  for (int n : {2, 3}) EXPECT_EQ(Element(xml, "xf", n), Element(xml, "xf", 0)) << n;
  EXPECT_EQ(Element(xml, "xf", 4), Element(xml, "xf", 1));
  EXPECT_NE(Element(xml, "xf", 1).find("fontId=\"4\""), std::string::npos) << xml;
  EXPECT_NE(xml.find("<cellStyles count=\"5\">"), std::string::npos) << xml;
  for (const char* style : {"<cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/>",
                            "<cellStyle name=\"Odd\" xfId=\"2\"/>", "<cellStyle name=\"Heading\" xfId=\"1\"/>",
                            "<cellStyle name=\"RowLevel_1\" xfId=\"3\" builtinId=\"1\" iLevel=\"0\"/>",
                            "<cellStyle name=\"Heading copy\" xfId=\"4\"/>"})
    EXPECT_NE(xml.find(style), std::string::npos) << style << "\n" << xml;
  // The cell formats keep their styles.
  EXPECT_NE(Element(xml, "xf", 6).find("xfId=\"1\""), std::string::npos) << xml;

  EXPECT_EQ(OpenpyxlCellFormats(b, 1, "openpyxl_named_styles"),
            (std::vector<std::string>{"Normal|0|10.0", "Heading|None|14.0", "Odd|None|10.0", "RowLevel_1|1|10.0",
                                      "Heading copy|None|14.0", "A1|Heading"}));
}

TEST(XlsxSharedStringsWriter, NoStringsNoPart) {
  Book b;
  const auto parts = Save(b.W, [](TXlsxRecordWriter& w) { w.WriteSST(); });
  EXPECT_EQ(parts.count("xl/sharedStrings.xml"), 0u);
  for (const auto& [name, text] : parts) EXPECT_EQ(text.find("sharedStrings"), std::string::npos) << name;
}

TEST(XlsxSharedStringsWriter, SharedEntriesRichRunsAndTheRelationship) {
  Book b;
  testing::FakeFontWorkbook fonts;
  fonts.Fonts = {TZozFont::Create(), testing::NamedFont(u"Courier")};
  TSST& sst = *b.G().SST;
  sst.AddString(&fonts, u"same", {});
  sst.AddString(&fonts, u"same", {});
  const TRTFRun runs[] = {TRTFRun::Create(3, testing::NamedFont(u"Courier"))};
  sst.AddString(&fonts, u"abcdef", runs);
  sst.AddString(&fonts, u" lead", {});
  auto parts = Save(b.W, [](TXlsxRecordWriter& w) { w.WriteSST(); }, &fonts);
  const std::string xml = parts["xl/sharedStrings.xml"];
  EXPECT_NE(xml.find("<sst count=\"4\" uniqueCount=\"3\""), std::string::npos) << xml;
  EXPECT_NE(xml.find("<si><t>same</t></si>"), std::string::npos);
  EXPECT_NE(xml.find("<si><r><t>abc</t></r><r><rPr>"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<rFont val=\"Courier\"/>"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<t>def</t></r></si>"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<t xml:space=\"preserve\"> lead</t>"), std::string::npos);
  EXPECT_NE(parts["xl/_rels/workbook.xml.rels"].find("relationships/sharedStrings\" Target=\"sharedStrings.xml\""),
            std::string::npos)
      << parts["xl/_rels/workbook.xml.rels"];
  EXPECT_NE(parts["[Content_Types].xml"].find("sharedStrings+xml"), std::string::npos);
}

TEST(XlsxSharedStringsWriter, LongestStringIsWrittenALongerOneIsCutToIt) {
  Book b;
  b.G().SST->LoadXml(nullptr, UString(32767, u'x'), {});
  EXPECT_NE(Save(b.W, [](TXlsxRecordWriter& w) { w.WriteSST(); })["xl/sharedStrings.xml"].find(
                std::string(32767, 'x') + "</t>"),
            std::string::npos);
  // A longer text is cut to what a cell holds when it enters the table, so
  // the part never holds more.
  Book c;
  c.G().SST->LoadXml(nullptr, UString(32768, u'y'), {});
  const std::string xml = Save(c.W, [](TXlsxRecordWriter& w) { w.WriteSST(); })["xl/sharedStrings.xml"];
  EXPECT_NE(xml.find(">" + std::string(32767, 'y') + "</t>"), std::string::npos);
  EXPECT_EQ(xml.find(std::string(32768, 'y')), std::string::npos);
}

} }  // namespace
}  // namespace dedodiv
