// External link parts as written: numbered by the book's place in the
// reference table (the workbook part names the same numbers), the path
// turned into a relationship target, sheet and defined names, DDE and OLE
// items; read back by the library's reader and opened by openpyxl.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>

#include "spreadsheet/model/external_books.h"
#include "spreadsheet/model/references.h"
#include "spreadsheet/records/cell_records.h"
#include "spreadsheet/records/sst.h"
#include "spreadsheet/xlsx/xlsx_package_support.h"
#include "spreadsheet/xlsx/xlsx_test_support.h"
#include "spreadsheet/xlsx/xlsx_writer_test_support.h"
#include "support/peer_script.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace xlsx_test;

bool Has(const std::string& text, const std::string& piece) { return text.find(piece) != std::string::npos; }

TEST(XlsxExternalLinkWriter, TargetsOfPaths) {
  struct Case {
    const char16_t* Path;
    const char16_t* Target;
  } cases[] = {
      {u"\\\\server\\share\\my book.xlsx", u"file:///\\\\server\\share\\my%20book.xlsx"},
      {u"C:\\Marks\\{a}^b`c%d#e.xlsx", u"file:///C:\\Marks\\%7ba%7d%5eb%60c%25d%23e.xlsx"},
      {u"sub\\rates.xlsx", u"sub/rates.xlsx"},
      {u"rates.xlsx", u"rates.xlsx"},
  };
  for (const Case& c : cases) EXPECT_EQ(TXlsxRecordWriter::ExternalLinkTarget(c.Path), c.Target) << Utf8(c.Path);
}

// A workbook whose reference table holds, after its own entry: a book on a
// server share, an add-in (no part), a book in a sub-folder, a book whose
// path is lost, a DDE link (unless left out) and an OLE link.
struct TLinkedBook : TWriterBook {
  explicit TLinkedBook(bool withDde = true) {
    TReferences& refs = *G().References;
    refs.EnsureLocalSupBook(1);
    auto share = TSupBookRecord::CreateExternalRef(u"\\\\server\\share\\my book.xlsx", u"Data");
    share->AddExternName(TExternNameRecord::CreateExternName(0, u"Rate"));
    share->AddExternName(TExternNameRecord::CreateExternName(1, u"Local"));
    refs.AddSupBook(std::move(share));
    refs.AddSupBook(TSupBookRecord::CreateAddin());
    refs.AddSupBook(TSupBookRecord::CreateExternalRef(u"sub\\rates.xlsx", u""));
    refs.AddSupBook(TSupBookRecord::CreateExternalRef(u"#REF!", u""));
    if (withDde) {
      auto dde = TSupBookRecord::CreateOleOrDdeLink(u"", u"topic only");
      dde->AddExternName(TExternNameRecord::CreateDdeLink(u"R1C1", false, true, false));
      refs.AddSupBook(std::move(dde));
    }
    auto ole = TSupBookRecord::CreateOleOrDdeLink(u"Package", u"C:\\docs\\report.docx");
    ole->AddExternName(TExternNameRecord::CreateOleLink(u"'", true, false, true));
    refs.AddSupBook(std::move(ole));
  }
  std::vector<uint8_t> Save(std::map<std::string, std::string>& parts) {
    TSaveOptions options;
    options.More = [](TXlsxRecordWriter& w, bool before) {
      if (!before) w.WriteExternalLinks();
    };
    return SavePackage(W, parts, options);
  }
};

TEST(XlsxExternalLinkWriter, PartsFollowTheBooksPlacesAndTheirLinks) {
  TLinkedBook b;
  std::map<std::string, std::string> parts;
  b.Save(parts);
  // Positions 1..6 after the workbook's own entry: the add-in leaves a gap.
  for (const char* n : {"2", "4", "5", "6", "7"})
    EXPECT_EQ(parts.count(std::string("xl/externalLinks/externalLink") + n + ".xml"), 1u) << n;
  EXPECT_EQ(parts.count("xl/externalLinks/externalLink3.xml"), 0u);
  const std::string& workbookRels = parts["xl/_rels/workbook.xml.rels"];
  for (const char* n : {"2", "4", "5", "6", "7"})
    EXPECT_TRUE(Has(workbookRels, std::string("Target=\"externalLinks/externalLink") + n + ".xml\"")) << n;
  const std::string& workbook = parts["xl/workbook.xml"];
  size_t references = 0;
  for (size_t at = workbook.find("<externalReference "); at != std::string::npos;
       at = workbook.find("<externalReference ", at + 1))
    ++references;
  EXPECT_EQ(references, 5u) << workbook;

  const std::string& share = parts["xl/externalLinks/externalLink2.xml"];
  EXPECT_TRUE(Has(share, "<sheetNames><sheetName val=\"Data\"/></sheetNames><definedNames>"
                         "<definedName name=\"Rate\"/><definedName name=\"Local\" sheetId=\"0\"/></definedNames>"))
      << share;
  EXPECT_TRUE(Has(parts["xl/externalLinks/_rels/externalLink2.xml.rels"],
                  "Target=\"file:///\\\\server\\share\\my%20book.xlsx\" TargetMode=\"External\""))
      << parts["xl/externalLinks/_rels/externalLink2.xml.rels"];
  EXPECT_TRUE(Has(parts["xl/externalLinks/_rels/externalLink4.xml.rels"], "Target=\"sub/rates.xlsx\""));
  EXPECT_TRUE(Has(parts["xl/externalLinks/_rels/externalLink5.xml.rels"],
                  "Type=\"http://schemas.microsoft.com/office/2006/relationships/xlExternalLinkPath/xlPathMissing\" "
                  "Target=\"#REF!\""))
      << parts["xl/externalLinks/_rels/externalLink5.xml.rels"];
  EXPECT_TRUE(Has(parts["xl/externalLinks/externalLink6.xml"],
                  "<ddeLink ddeTopic=\"topic only\"><ddeItems><ddeItem name=\"R1C1\" advise=\"1\"/></ddeItems>"
                  "</ddeLink>"))
      << parts["xl/externalLinks/externalLink6.xml"];
  EXPECT_TRUE(Has(parts["xl/externalLinks/externalLink7.xml"], "progId=\"Package\""));
  EXPECT_TRUE(Has(parts["xl/externalLinks/externalLink7.xml"],
                  "<oleItems><oleItem name=\"'\" icon=\"1\" preferPic=\"1\"/></oleItems></oleLink>"))
      << parts["xl/externalLinks/externalLink7.xml"];
  EXPECT_TRUE(Has(parts["xl/externalLinks/_rels/externalLink7.xml.rels"],
                  "relationships/oleObject\" Target=\"file:///C:\\docs\\report.docx\" TargetMode=\"External\""))
      << parts["xl/externalLinks/_rels/externalLink7.xml.rels"];
}

// openpyxl wants a relationship part for every link, which a DDE link has
// no use for: the workbook it reads has none.
TEST(XlsxExternalLinkWriter, OpenpyxlKeepsTheLinks) {
  TLinkedBook b(false);
  std::map<std::string, std::string> parts;
  const std::vector<uint8_t> bytes = b.Save(parts);
  std::string output;
  ASSERT_TRUE(::testing_support::RunPeerScript(ziptest::Python(), "openpyxl_external_links", bytes, output));
  EXPECT_EQ(output,
            "link|file:///\\\\server\\share\\my%20book.xlsx|Data\n"
            "link|sub/rates.xlsx|\n"
            "link|#REF!|\n"
            "link|file:///C:\\docs\\report.docx|\n");
}

// An .xls link without items (a SUPBOOK with no sheets and no names after
// it, as in real files) says neither DDE nor OLE: it goes as a book by its
// text. Its part was written empty, which the schema forbids and openpyxl
// refuses.
TEST(XlsxExternalLinkWriter, ALinkWithoutItemsIsWrittenAsABook) {
  TWriterBook b;
  TReferences& refs = *b.G().References;
  refs.EnsureLocalSupBook(1);
  // No sheets, an 11-character compressed path without markers, no EXTERNNAME records after it.
  TBytes bytes = {0, 0, 11, 0, 0};
  for (char c : std::string("Budget 2024")) bytes.push_back(uint8_t(c));
  refs.AddSupBook(std::make_unique<TSupBookRecord>(TSupBookRecord::RecordId, bytes));
  ASSERT_EQ(refs.Supbooks()[1]->OleOrDdeLink(), u"Budget 2024") << "read as a link, as the reader takes it";
  std::map<std::string, std::string> parts;
  TSaveOptions options;
  options.More = [](TXlsxRecordWriter& w, bool before) {
    if (!before) w.WriteExternalLinks();
  };
  const std::vector<uint8_t> package = SavePackage(b.W, parts, options);
  const std::string& link = parts["xl/externalLinks/externalLink2.xml"];
  EXPECT_TRUE(Has(link, "<externalBook ")) << link;
  EXPECT_FALSE(Has(link, "<sheetNames")) << "a list of sheet names holds one at least: " << link;
  EXPECT_TRUE(Has(parts["xl/externalLinks/_rels/externalLink2.xml.rels"], "Target=\"Budget%202024\""))
      << parts["xl/externalLinks/_rels/externalLink2.xml.rels"];
  std::string output;
  ASSERT_TRUE(::testing_support::RunPeerScript(ziptest::Python(), "openpyxl_external_links", package, output));
  EXPECT_EQ(output, "link|Budget%202024|\n");
}

TEST(XlsxExternalLinkWriter, TheReaderGetsTheSameBooksBack) {
  TLinkedBook b;
  std::map<std::string, std::string> parts;
  const std::vector<uint8_t> bytes = b.Save(parts);
  TWorkbook again{nullptr};
  LoadBytes(bytes, again);
  const TSupBookRecordList& books = again.Globals().References->Supbooks();
  const TSupBookRecordList& written = b.G().References->Supbooks();
  // The workbook's own entry, then the five written books in order.
  ASSERT_EQ(books.Count(), 6);
  const int32_t from[] = {1, 3, 4, 5, 6};
  for (int32_t i = 0; i < 5; ++i) {
    const TSupBookRecord& before = *written[from[i]];
    const TSupBookRecord& after = *books[i + 1];
    EXPECT_EQ(after.BookName(), before.BookName()) << i;
    EXPECT_EQ(after.OleOrDdeLink(), before.OleOrDdeLink()) << i;
    ASSERT_EQ(after.SheetCount(), before.SheetCount()) << i;
    for (int32_t s = 0; s < before.SheetCount(); ++s) EXPECT_EQ(after.SheetName(s, nullptr), before.SheetName(s, nullptr));
    ASSERT_EQ(after.ExternNames().Count(), before.ExternNames().Count()) << i;
    for (int32_t n = 0; n < before.ExternNames().Count(); ++n) {
      EXPECT_EQ(after.ExternNames()[n]->Name(), before.ExternNames()[n]->Name());
      EXPECT_EQ(after.ExternNames()[n]->SheetIndexInOtherFile(), before.ExternNames()[n]->SheetIndexInOtherFile());
    }
  }
  EXPECT_EQ(books[1]->BookName(), u"\\\\server\\share\\my book.xlsx");
}

// The values of the other book's cells, as last read, go back into the
// part, so that other programs show the same results for the formulas that
// read them; the reader gets every kind back.
TEST(XlsxExternalLinkWriter, CachedValuesAreWrittenBack) {
  TWriterBook b;
  TReferences& refs = *b.G().References;
  refs.EnsureLocalSupBook(1);
  auto book = TSupBookRecord::CreateExternalRef(u"other.xlsx", u"Data");
  book->EnsureExternalSheet(u"Empty");
  book->EnsureExternalSheet(u"More");
  using THolder = TExternalSheetData::TCellHolder;
  TExternalSheetData& data = *book->GetSheet(0);
  data.Add(0, 0, THolder(new TNumberRecord(2.5)));
  data.Add(0, 2, THolder(new TxLabelRecord(u"a<b")));
  data.Add(3, 1, THolder(new TBoolErrRecord(true)));
  data.Add(3, 2, THolder(new TBoolErrRecord(TZozFormulaErrorValue::ErrNA)));
  data.Add(4, 0, THolder(TBlankRecord::Instance()));
  book->GetSheet(1);                                        // an empty cache writes nothing
  book->GetSheet(2)->Add(9, 9, THolder(new TNumberRecord(-1)));
  refs.AddSupBook(std::move(book));
  std::map<std::string, std::string> parts;
  TSaveOptions options;
  options.More = [](TXlsxRecordWriter& w, bool before) {
    if (!before) w.WriteExternalLinks();
  };
  const std::vector<uint8_t> bytes = SavePackage(b.W, parts, options);
  EXPECT_TRUE(Has(parts["xl/externalLinks/externalLink2.xml"],
                  "<sheetDataSet><sheetData sheetId=\"0\"><row r=\"1\"><cell r=\"A1\"><v>2.5</v></cell>"
                  "<cell r=\"C1\" t=\"str\"><v>a&lt;b</v></cell></row><row r=\"4\"><cell r=\"B4\" t=\"b\">"
                  "<v>1</v></cell><cell r=\"C4\" t=\"e\"><v>#N/A</v></cell></row><row r=\"5\"><cell r=\"A5\">"))
      << parts["xl/externalLinks/externalLink2.xml"];
  EXPECT_TRUE(Has(parts["xl/externalLinks/externalLink2.xml"],
                  "</row></sheetData><sheetData sheetId=\"2\"><row r=\"10\"><cell r=\"J10\"><v>-1</v></cell></row>"
                  "</sheetData></sheetDataSet></externalBook>"))
      << parts["xl/externalLinks/externalLink2.xml"];
  TWorkbook again{nullptr};
  LoadBytes(bytes, again);
  const TSupBookRecord& read = *again.Globals().References->Supbooks()[1];
  const TExternalSheetData* first = read.SheetData(0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Count(), 5);
  EXPECT_EQ(dynamic_cast<const TCellRecord*>(first->Item(0, 2))->GetValue(nullptr).ToSimpleString(), u"a<b");
  EXPECT_EQ(dynamic_cast<const TCellRecord*>(first->Item(3, 2))->GetValue(nullptr).AsError(),
            TZozFormulaErrorValue::ErrNA);
  ASSERT_NE(read.SheetData(2), nullptr);
  EXPECT_EQ(read.SheetData(2)->Count(), 1);
}

// A cached sheet whose last refresh failed keeps that mark, empty or not;
// an empty cache without it writes nothing. The library's reader and
// openpyxl read the marks back.
TEST(XlsxExternalLinkWriter, ACacheWhoseRefreshFailedKeepsItsMark) {
  TWriterBook b;
  TReferences& refs = *b.G().References;
  refs.EnsureLocalSupBook(1);
  auto book = TSupBookRecord::CreateExternalRef(u"other.xlsx", u"Data");
  book->EnsureExternalSheet(u"Failed");
  book->EnsureExternalSheet(u"Plain");
  book->EnsureExternalSheet(u"FailedWithCells");
  using THolder = TExternalSheetData::TCellHolder;
  book->GetSheet(0)->Add(0, 0, THolder(new TNumberRecord(1)));
  book->GetSheet(1)->RefreshError = true;
  book->GetSheet(2);
  book->GetSheet(3)->RefreshError = true;
  book->GetSheet(3)->Add(1, 1, THolder(new TNumberRecord(2)));
  refs.AddSupBook(std::move(book));
  std::map<std::string, std::string> parts;
  TSaveOptions options;
  options.More = [](TXlsxRecordWriter& w, bool before) {
    if (!before) w.WriteExternalLinks();
  };
  const std::vector<uint8_t> bytes = SavePackage(b.W, parts, options);
  const std::string& link = parts["xl/externalLinks/externalLink2.xml"];
  EXPECT_TRUE(Has(link, "<sheetData sheetId=\"1\" refreshError=\"1\"/>")) << link;
  EXPECT_FALSE(Has(link, "sheetId=\"2\"")) << link;
  EXPECT_TRUE(Has(link, "<sheetData sheetId=\"3\" refreshError=\"1\"><row r=\"2\">")) << link;
  EXPECT_FALSE(Has(link, "<sheetData sheetId=\"0\" refreshError")) << link;

  TWorkbook again{nullptr};
  LoadBytes(bytes, again);
  const TSupBookRecord& read = *again.Globals().References->Supbooks()[1];
  for (const auto& [sheet, failed, cells] :
       std::initializer_list<std::tuple<int, bool, int>>{{0, false, 1}, {1, true, 0}, {2, false, 0}, {3, true, 1}}) {
    SCOPED_TRACE(sheet);
    const TExternalSheetData* data = read.SheetData(sheet);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->RefreshError, failed);
    EXPECT_EQ(data->Count(), cells);
  }

  if (::testing_support::PythonHasModule(ziptest::Python(), "openpyxl")) {
    std::string output;
    ASSERT_TRUE(::testing_support::RunPeerScript(ziptest::Python(), "openpyxl_external_caches", bytes, output));
    EXPECT_EQ(output, "cache|1|0|0|1\ncache|1|1|1|0\ncache|1|3|1|1\n");
  }
}

// Caches the file lists come back, empty ones too (a book whose sheets
// were read empty); a sheet the file lists no cache for gets none. openpyxl
// reads the same caches from the file and from the copy.
TEST(XlsxExternalLinkWriter, ListedCachesComeBackEmptyOnesToo) {
  TMiniPackage p;
  p.WorkbookXml = TMiniPackage::Workbook(
      "<sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets><externalReferences>"
      "<externalReference r:id=\"rId3\"/></externalReferences>");
  p.WorkbookRels["rId1"] = {"worksheet", "worksheets/sheet1.xml"};
  p.Parts["xl/worksheets/sheet1.xml"] = {
      "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml",
      std::string("<worksheet xmlns=\"") + MainNsText + "\"><sheetData/></worksheet>"};
  p.WorkbookRels["rId3"] = {"externalLink", "externalLinks/externalLink1.xml"};
  p.Parts["xl/externalLinks/externalLink1.xml"] = {
      "application/vnd.openxmlformats-officedocument.spreadsheetml.externalLink+xml",
      std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><externalLink xmlns=\"") + MainNsText +
          "\"><externalBook xmlns:r=\"" + RelNsText + "\" r:id=\"rId1\"><sheetNames><sheetName val=\"A\"/>"
          "<sheetName val=\"B\"/><sheetName val=\"C\"/></sheetNames><sheetDataSet><sheetData sheetId=\"0\">"
          "</sheetData><sheetData sheetId=\"2\"/></sheetDataSet></externalBook></externalLink>"};
  p.OtherRels["xl/externalLinks/_rels/externalLink1.xml.rels"] =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
      "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" "
      "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/externalLinkPath\" "
      "Target=\"other.xlsx\" TargetMode=\"External\"/></Relationships>";
  TWorkbook book{nullptr};
  LoadBytes(p.Bytes(), book);
  std::map<std::string, std::string> parts;
  TSaveOptions options;
  options.More = [](TXlsxRecordWriter& w, bool before) {
    if (!before) w.WriteExternalLinks();
  };
  const std::vector<uint8_t> bytes = SavePackage(book, parts, options);
  std::string link;
  for (const auto& [name, text] : parts)
    if (name.starts_with("xl/externalLinks/externalLink") && name.ends_with(".xml")) link = text;
  EXPECT_TRUE(Has(link, "<sheetDataSet><sheetData sheetId=\"0\"/><sheetData sheetId=\"2\"/></sheetDataSet>"))
      << link;
  if (::testing_support::PythonHasModule(ziptest::Python(), "openpyxl")) {
    std::string original, copy;
    ASSERT_TRUE(::testing_support::RunPeerScript(ziptest::Python(), "openpyxl_external_caches", p.Bytes(), original));
    ASSERT_TRUE(::testing_support::RunPeerScript(ziptest::Python(), "openpyxl_external_caches", bytes, copy));
    EXPECT_EQ(original, "cache|1|0|0|0\ncache|1|2|0|0\n");
    EXPECT_EQ(copy, original);
  }
}

} }  // namespace
}  // namespace dedodiv
