// External link parts read into the reference table: one entry per link
// after the workbook's own, in the order the workbook lists them, with the
// other book's file name, sheet names, defined names and cached values typed
// by their type attribute; cells without a reference count on from the
// previous one.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/model/references.h"
#include "spreadsheet/package/open_xml_names.h"
#include "spreadsheet/records/cell_records.h"
#include "spreadsheet/records/sst.h"
#include "spreadsheet/xlsx/xlsx_package_support.h"
#include "spreadsheet/xlsx/xlsx_test_support.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace xlsx_test;

const char LinkType[] = "application/vnd.openxmlformats-officedocument.spreadsheetml.externalLink+xml";

std::string LinkPart(const std::string& children) {
  return std::string("<?xml version=\"1.0\"?><externalLink xmlns=\"") + MainNsText + "\" xmlns:r=\"" + RelNsText +
         "\">" + children + "</externalLink>";
}

std::string LinkRels(const std::string& target) {
  return "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
         "relationships\"><Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
         "relationships/externalLinkPath\" Target=\"" +
         target + "\" TargetMode=\"External\"/></Relationships>";
}

// A workbook of one sheet whose links are the given parts, listed in order.
TMiniPackage WithLinks(const std::vector<std::pair<std::string, std::string>>& links) {
  TMiniPackage p;
  std::string refs;
  for (size_t i = 0; i < links.size(); ++i) {
    const std::string n = std::to_string(i + 1);
    const std::string id = "rIdL" + n;
    refs += "<externalReference r:id=\"" + id + "\"/>";
    p.WorkbookRels[id] = {"externalLink", "externalLinks/externalLink" + n + ".xml"};
    p.Parts["xl/externalLinks/externalLink" + n + ".xml"] = {LinkType, LinkPart(links[i].first)};
    p.OtherRels["xl/externalLinks/_rels/externalLink" + n + ".xml.rels"] = LinkRels(links[i].second);
  }
  p.WorkbookXml = TMiniPackage::Workbook("<sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets>"
                                         "<externalReferences>" + refs + "</externalReferences>");
  return p;
}

struct Loaded : TLoadedPackage {
  using TLoadedPackage::TLoadedPackage;
  TSupBookRecord& Link(int32_t i) { return *G().References->Supbooks()[i]; }
  int32_t Count() { return G().References->Supbooks().Count(); }
};

std::string ErrorOf(const TMiniPackage& package) { return LoadError(package); }

TEST(XlsxExternalLinkReader, BooksFollowTheWorkbookEntryInListOrder) {
  Loaded wb(WithLinks({
      {"<externalBook r:id=\"rId1\"><sheetNames><sheetName val=\"First\"/><sheetName val=\"Sec/ond\"/>"
       "</sheetNames><definedNames><definedName name=\"Rate\" refersTo=\"=First!$A$1\"/>"
       "<definedName name=\"Local\" sheetId=\"0\"/></definedNames></externalBook>"
       "<extLst><ext uri=\"{X}\"/></extLst>",
       "file:///C:/My%20Dir/rates.xlsx"},
      {"<extLst/><externalBook r:id=\"rId1\"/>", "FILE:///other%20book.xlsx"},
      {"<externalBook r:id=\"rId1\"/>", "plain.xlsx"},
  }));
  ASSERT_EQ(wb.Count(), 4);
  EXPECT_TRUE(wb.Link(0).IsLocal());
  TSupBookRecord& first = wb.Link(1);
  // The book's name in the table's own form.
  EXPECT_EQ(first.BookName(), u"C:\\My Dir\\rates.xlsx");
  ASSERT_EQ(first.SheetCount(), 2);
  EXPECT_EQ(first.SheetName(0, nullptr), u"First");
  EXPECT_EQ(first.SheetName(1, nullptr), u"Sec_ond");
  ASSERT_EQ(first.ExternNames().Count(), 2);
  EXPECT_EQ(first.ExternNames()[0]->Name(), u"Rate");
  EXPECT_EQ(first.ExternNames()[0]->SheetIndexInOtherFile(), 0);
  EXPECT_EQ(first.ExternNames()[1]->SheetIndexInOtherFile(), 1);
  // What follows a link is kept with it; before any link it is dropped.
  ASSERT_TRUE(first.FutureStorage);
  EXPECT_EQ(first.FutureStorage->Count(), 1);
  EXPECT_FALSE(wb.Link(2).FutureStorage);
  EXPECT_EQ(wb.Link(3).BookName(), u"plain.xlsx");
}

TEST(XlsxExternalLinkReader, FileNamesOfLinkTargets) {
  struct Case {
    const char* Target;
    const char16_t* Name;
  } cases[] = {
      {"file:///C:/My%20Dir/rates.xlsx", u"C:/My Dir/rates.xlsx"},
      // Only the exact lower-case prefix is taken off.
      {"FILE:///other%20book.xlsx", u"FILE:///other book.xlsx"},
      {"plain.xlsx", u"plain.xlsx"},
      {"../up/x%41.xlsx", u"../up/xA.xlsx"},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> bytes = WithLinks({{"<externalBook r:id=\"rId1\"/>", c.Target}}).Bytes();
    auto stream = TMemoryStream_Create(bytes);
    bool strict = false;
    TOpenXmlReader reader(*stream, false, u"t.xlsx", {}, false, true, strict);
    TXlsxRecordLoader loader(reader, {}, nullptr);
    reader.SelectPart(u"rIdL1", reader.OpenXmlNamespaces->MainNamespace);
    EXPECT_EQ(loader.GetExternalFilename(u"rId1"), c.Name) << c.Target;
  }
}

TEST(XlsxExternalLinkReader, CachedValuesAreTypedAndPlacedByRowAndColumn) {
  Loaded wb(WithLinks({{
      "<externalBook r:id=\"rId1\"><sheetNames><sheetName val=\"A\"/></sheetNames><sheetDataSet>"
      "<sheetData sheetId=\"0\"><row r=\"5\">"
      "<cell><v>2.5</v></cell><cell t=\"b\"><v>1</v></cell><cell r=\"E5\" t=\"e\"><v>#DIV/0!</v></cell>"
      "<cell t=\"str\"><v>abc</v></cell><cell t=\"s\"><v>0</v></cell><cell t=\"n\"><v></v></cell>"
      "<cell t=\"d\"><v>2024-01-31T00:00:00</v></cell><cell/><cell r=\"$c5\" t=\"n\"><v>7</v></cell>"
      "</row></sheetData>"
      "<sheetData><row r=\"1\"><cell r=\"A1\"><v>1</v></cell></row></sheetData>"
      "<sheetData sheetId=\"3\"><row r=\"2\"><cell r=\"A2\"><v>0.1</v></cell></row></sheetData>"
      "</sheetDataSet></externalBook>",
      "book.xlsx"}}));
  TSupBookRecord& link = wb.Link(1);
  // The sheet without id is skipped; the one past the sheet names is kept.
  ASSERT_EQ(link.ExternalSheetDataCount(), 4);
  const TExternalSheetData& data = *link.GetSheet(0);
  auto number = [&](int32_t col) {
    const TBaseRecord* r = data.Item(4, col);
    if (auto* rk = dynamic_cast<const TRKRecord*>(r)) return TRKRecord::GetValue(rk->RK);
    if (auto* n = dynamic_cast<const TNumberRecord*>(r)) return n->NumValue;
    ADD_FAILURE() << "no number at column " << col;
    return std::nan("");
  };
  EXPECT_EQ(number(0), 2.5);
  auto* boolean = dynamic_cast<const TBoolErrRecord*>(data.Item(4, 1));
  ASSERT_NE(boolean, nullptr);
  EXPECT_EQ(boolean->ErrFlag, 0);
  EXPECT_EQ(boolean->BoolErr, 1);
  auto* error = dynamic_cast<const TBoolErrRecord*>(data.Item(4, 4));
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->ErrFlag, 1);
  EXPECT_EQ(error->BoolErr, 7);  // #DIV/0!
  auto* text = dynamic_cast<const TxLabelRecord*>(data.Item(4, 5));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->Value, u"abc");
  // A shared string index is not read: stored as none.
  EXPECT_TRUE(data.Contains(4, 6));
  EXPECT_EQ(data.Item(4, 6), nullptr);
  EXPECT_EQ(data.Item(4, 7), TBlankRecord::Instance());
  EXPECT_EQ(number(8), 45322);
  // An empty cell stores nothing but still takes its column.
  EXPECT_FALSE(data.Contains(4, 9));
  // "$c5" sets the column back to C: letters of either case, "$" allowed.
  EXPECT_EQ(number(2), 7);
  EXPECT_EQ(link.GetSheet(3)->Count(), 1);
  EXPECT_EQ(link.GetSheet(1)->Count(), 0);

  // A copy of the link has its own copies of the values.
  auto copy = std::unique_ptr<TSupBookRecord>(static_cast<TSupBookRecord*>(link.DoCopyTo(nullptr).release()));
  ASSERT_EQ(copy->ExternalSheetDataCount(), 4);
  auto* copied = dynamic_cast<const TxLabelRecord*>(copy->GetSheet(0)->Item(4, 5));
  ASSERT_NE(copied, nullptr);
  EXPECT_NE(copied, text);
  EXPECT_EQ(copied->Value, u"abc");
  EXPECT_EQ(copy->GetSheet(0)->Item(4, 7), TBlankRecord::Instance());
}

TEST(XlsxExternalLinkReader, OleAndDdeLinks) {
  Loaded wb(WithLinks({
      {"<oleLink r:id=\"rId1\" progId=\"Word.Document.12\"><oleItems><oleItem name=\"Item1\" advise=\"1\"/>"
       "<other/></oleItems></oleLink>",
       "file:///C:/doc.docx"},
      {"<ddeLink ddeService=\"Excel\" ddeTopic=\"Sheet1\"><ddeItems><ddeItem name=\"R1C1\" ole=\"0\">"
       "<values><value><val>1</val></value></values></ddeItem></ddeItems></ddeLink>",
       "x"},
  }));
  ASSERT_EQ(wb.Count(), 3);
  EXPECT_NE(wb.Link(1).OleOrDdeLink().find(u"Word.Document.12"), UString::npos);
  ASSERT_EQ(wb.Link(1).ExternNames().Count(), 1);
  EXPECT_EQ(wb.Link(1).ExternNames()[0]->Name(), u"Item1");
  EXPECT_NE(wb.Link(2).OleOrDdeLink().find(u"Excel"), UString::npos);
  ASSERT_EQ(wb.Link(2).ExternNames().Count(), 1);
  EXPECT_EQ(wb.Link(2).ExternNames()[0]->Name(), u"R1C1");
}

TEST(XlsxExternalLinkReader, BadLinksAreRefused) {
  auto cells = [](const std::string& row) {
    return "<externalBook r:id=\"rId1\"><sheetDataSet><sheetData sheetId=\"0\">" + row +
           "</sheetData></sheetDataSet></externalBook>";
  };
  struct Case {
    std::string Link;
    std::string Message;
  } cases[] = {
      {cells("<row r=\"1\"><cell r=\"12\"><v>1</v></cell></row>"), "Invalid Cell: \"12\""},
      {cells("<row r=\"1\"><cell r=\"XFE1\"><v>1</v></cell></row>"), "Invalid Cell: \"XFE1\""},
      {cells("<row r=\"1\"><cell><v>one</v></cell></row>"), "one"},
      {cells("<row r=\"1\"><cell t=\"e\"><v>#OOPS</v></cell></row>"), ""},
      {cells("<row r=\"1\"><cell t=\"b\"><v>yes</v></cell></row>"), ""},
      // A row outside the sheet, or none.
      {cells("<row r=\"1048577\"><cell><v>1</v></cell></row>"), "File invalid"},
      {cells("<row><cell><v>1</v></cell></row>"), "File invalid"},
      // A link without relationship id.
      {"<externalBook/>", ""},
      // A sheet number the name record cannot hold.
      {"<externalBook r:id=\"rId1\"><definedNames><definedName name=\"N\" sheetId=\"65535\"/></definedNames>"
       "</externalBook>",
       "File invalid"},
  };
  for (const Case& c : cases) {
    const std::string message = ErrorOf(WithLinks({{c.Link, "b.xlsx"}}));
    EXPECT_NE(message, "(no exception)") << c.Link;
    EXPECT_NE(message.find(c.Message), std::string::npos) << c.Link << " gave " << message;
  }
  // A reference whose relationship the workbook part lacks.
  TMiniPackage p = WithLinks({{"<externalBook r:id=\"rId1\"/>", "b.xlsx"}});
  p.WorkbookRels.erase("rIdL1");
  p.WorkbookRels["rIdX"] = {"externalLink", "externalLinks/externalLink1.xml"};
  EXPECT_NE(ErrorOf(p), "(no exception)");
}

} }  // namespace
}  // namespace dedodiv
