// Sheet parts selected from a package by their relationship id: the kind of
// sheet each root element makes, a part without root, an empty id, and
// hyperlinks whose targets come from the part's relationships.

#include <gtest/gtest.h>

#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/model/hyperlinks.h"
#include "spreadsheet/package/zip_test_support.h"
#include "spreadsheet/values/hyperlink.h"
#include "spreadsheet/xlsx/xlsx_sheet_test_support.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace xlsx_test;
using ziptest::Bytes;

const std::string RelsHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
const std::string RelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

std::string Rel(const std::string& id, const std::string& target, const std::string& type, bool external = false) {
  return "<Relationship Id=\"" + id + "\" Type=\"" + type + "\" Target=\"" + target + "\"" +
         (external ? " TargetMode=\"External\"" : "") + "/>";
}

// A workbook whose only sheet part has the given text and relationships.
Bytes Book(const std::string& sheet, const std::string& sheetRels = "") {
  std::vector<ziptest::RawEntry> raw;
  auto add = [&](const std::string& name, const std::string& text) { raw.emplace_back(name, text, 8); };
  add("[Content_Types].xml",
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
      "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
      "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
      "<Override PartName=\"/xl/workbook.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/></Types>");
  add("_rels/.rels", RelsHead + Rel("rId1", "xl/workbook.xml", RelNs + "/officeDocument") + "</Relationships>");
  add("xl/workbook.xml", std::string("<workbook xmlns=\"") + MainNs + "\"/>");
  add("xl/_rels/workbook.xml.rels", RelsHead + Rel("rId1", "worksheets/sheet1.xml", RelNs + "/worksheet") +
                                        "</Relationships>");
  add("xl/worksheets/sheet1.xml", sheet);
  if (!sheetRels.empty()) add("xl/worksheets/_rels/sheet1.xml.rels", RelsHead + sheetRels + "</Relationships>");
  return ziptest::BuildRawZip(raw);
}

struct Opened {
  std::unique_ptr<TMemoryStream> Stream;
  std::unique_ptr<TOpenXmlReader> Reader;
  std::vector<TSheetType> Made;

  explicit Opened(const Bytes& bytes) {
    Stream = ziptest::MemoryOf(bytes);
    bool strict = false;
    Reader = std::make_unique<TOpenXmlReader>(*Stream, false, u"book.xlsx", TExcelFileErrorActionsSet{}, false, true,
                                              strict);
    bool macro = false, tmpl = false;
    Reader->SelectWorkbook(macro, tmpl);
  }
  TSheet& Read(SheetRead& s, const UString& relId, TXlsxSheetReadOptions o) {
    o.AddSheet = [&](TSheetType kind, int32_t& number) -> TSheet& {
      Made.push_back(kind);
      number = 1;
      return s.Sheet;
    };
    TXlsxSheetReader reader(*Reader, std::move(o));
    return reader.ReadSheet(relId, s.Legacy);
  }
};

TEST(XlsxSheetPart, RootElementsMakeTheirKindOfSheet) {
  const struct {
    std::string root;
    TSheetType kind;
    bool cellsRead;
  } cases[] = {
      {std::string("<worksheet xmlns=\"") + MainNs + "\"><sheetData><row><c><v>1</v></c></row></sheetData></worksheet>",
       TSheetType::Worksheet, true},
      {"<xm:macrosheet xmlns:xm=\"http://schemas.microsoft.com/office/excel/2006/main\" xmlns=\"" +
           std::string(MainNs) + "\"><sheetData><row><c><v>1</v></c></row></sheetData></xm:macrosheet>",
       TSheetType::Macro, true},
      {std::string("<macrosheet xmlns=\"") + MainNs + "\"><sheetData><row><c><v>1</v></c></row></sheetData></macrosheet>",
       TSheetType::Macro, true},
      {std::string("<dialogsheet xmlns=\"") + MainNs + "\"/>", TSheetType::Dialog, false},
      {"<worksheet xmlns=\"urn:other\"><sheetData><row><c><v>1</v></c></row></sheetData></worksheet>",
       TSheetType::Other, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.root);
    SheetRead s;
    Opened o(Book(c.root));
    o.Read(s, u" rId1 ", s.Options());
    ASSERT_EQ(o.Made, std::vector<TSheetType>{c.kind});
    EXPECT_EQ(s.Value(0, 0).IsNumber(), c.cellsRead);
    if (c.kind == TSheetType::Other) {
      ASSERT_TRUE(s.Sheet.FutureStorage) << "an unknown sheet is kept whole";
      EXPECT_NE(Utf8(s.Sheet.FutureStorage->Item(0).Xml).find("urn:other"), std::string::npos);
    }
    if (c.kind == TSheetType::Dialog) {
      EXPECT_TRUE(s.Sheet.SheetGlobals->WsBool.Dialog);
      EXPECT_TRUE(s.Sheet.Columns->IsDialog);
      EXPECT_FALSE(s.Sheet.Columns->AllowStandardWidth);
    }
  }
}

TEST(XlsxSheetPart, APartWithoutRootIsRefusedAndAnEmptyIdGivesAnEmptySheet) {
  SheetRead s;
  Opened o(Book("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
  try {
    o.Read(s, u"rId1", s.Options());
    ADD_FAILURE() << "a part without root was read";
  } catch (const EDedoDivZizAduzuviException& e) {
    EXPECT_EQ(e.ErrorCode(), TXlsErr::ErrExcelInvalid);
  }
  EXPECT_TRUE(o.Made.empty()) << "no sheet is made from nothing";

  SheetRead e;
  Opened none(Book("<worksheet/>"));
  none.Read(e, u"  ", e.Options());
  EXPECT_EQ(none.Made, std::vector<TSheetType>{TSheetType::Worksheet});
  EXPECT_EQ(e.Sheet.Cells->Count(), 0);
}

TEST(XlsxSheetPart, HyperlinkTargetsFromTheRelationships) {
  const std::string link = RelNs + "/hyperlink";
  SheetRead s;
  Opened o(Book(std::string("<worksheet xmlns=\"") + MainNs + "\" xmlns:r=\"" + RelNs +
                    "\"><hyperlinks><hyperlink ref=\"A1\" r:id=\"rId1\"/><hyperlink ref=\"A2\" r:id=\"rId2\" "
                    "location=\"part\"/><hyperlink ref=\"A3:B4\" r:id=\"rId3\"/></hyperlinks></worksheet>",
                Rel("rId1", "file:///C:/docs/a.xlsx", link, true) + Rel("rId2", "page.html", link, true) +
                    Rel("rId3", "https://example.com/", link, true)));
  TXlsxSheetReadOptions opts = s.Options();
  opts.HyperlinkBase = u"http://base.example/dir/";
  o.Read(s, u"rId1", std::move(opts));
  ASSERT_EQ(s.Sheet.HLinks->Count(), 3);
  const struct {
    THyperLinkType type;
    const char* text;
    const char* mark;
  } want[] = {{THyperLinkType::UNC, "C:/docs/a.xlsx", ""},
              {THyperLinkType::URL, "page.html", "part"},  // absolute once joined with the base
              {THyperLinkType::URL, "https://example.com/", ""}};
  for (int i = 0; i < 3; ++i) {
    const THyperLink l = s.Sheet.HLinks->Item(i)->GetProperties(u"");
    EXPECT_EQ(l.FLinkType, want[i].type) << i;
    EXPECT_EQ(Utf8(l.FText), want[i].text) << i;
    EXPECT_EQ(Utf8(l.FTextMark), want[i].mark) << i;
  }
  EXPECT_EQ(s.Sheet.HLinks->Item(2)->GetCellRange().Bottom, 3);

  SheetRead noBase;
  Opened o2(Book(std::string("<worksheet xmlns=\"") + MainNs + "\" xmlns:r=\"" + RelNs +
                     "\"><hyperlinks><hyperlink ref=\"A1\" r:id=\"rId2\"/></hyperlinks></worksheet>",
                 Rel("rId2", "page.html", link, true)));
  o2.Read(noBase, u"rId1", noBase.Options());
  EXPECT_EQ(noBase.Sheet.HLinks->Item(0)->GetProperties(u"").FLinkType, THyperLinkType::LocalFile);
}

} }  // namespace
}  // namespace dedodiv
