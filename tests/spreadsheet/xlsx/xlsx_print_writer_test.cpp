// Hyperlinks, print options, margins, page setup, header/footer and page
// breaks as written into a sheet part: a workbook openpyxl wrote is read by
// the library and written again, and openpyxl reads from the copy what it
// read from the original (recorded by tests/fixtures/make_xlsx_print_links.py);
// the rules for what is left out are checked on the XML itself.

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <vector>
#include <string>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/model/hyperlinks.h"
#include "spreadsheet/model/page_breaks.h"
#include "spreadsheet/sheetparts/page_setup.h"
#include "spreadsheet/model/sheet_globals.h"
#include "spreadsheet/records/page_setup_records.h"
#include "spreadsheet/values/hyperlink.h"
#include "spreadsheet/model/model_test_support.h"
#include "spreadsheet/package/open_xml_reader.h"
#include "spreadsheet/xlsx/xlsx_package_support.h"
#include "spreadsheet/xlsx/xlsx_record_loader.h"
#include "spreadsheet/xlsx/xlsx_test_support.h"
#include "spreadsheet/xlsx/xlsx_writer_test_support.h"
#include "support/peer_script.h"
#include "support/trace_capture.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace xlsx_test;

bool Has(const std::string& text, const std::string& piece) { return text.find(piece) != std::string::npos; }

std::string Fixture(const std::string& name) {
  const std::vector<uint8_t> bytes = ReadFileBytes(std::string(MARKVANE_FIXTURES) + "/" + name);
  return std::string(bytes.begin(), bytes.end());
}

TEST(XlsxPrintWriter, OpenpyxlReadsFromTheCopyWhatItReadFromTheOriginal) {
  TWorkbook book{nullptr};
  LoadBytes(ReadFileBytes(std::string(MARKVANE_FIXTURES) + "/xlsx_print_links.xlsx"), book);
  ASSERT_EQ(book.Sheets().Count(), 2);
  std::map<std::string, std::string> parts;
  const std::vector<uint8_t> copy = SavePackage(book, parts);
  std::string output;
  ASSERT_TRUE(::testing_support::RunPeerScript(ziptest::Python(), "openpyxl_print_links", copy, output));
  EXPECT_EQ(output, Fixture("xlsx_print_links.txt"));
  // A server share gets its "file:///" back; a place in the workbook has
  // no relationship.
  const std::string& rels = parts["xl/worksheets/_rels/sheet1.xml.rels"];
  EXPECT_TRUE(Has(rels, "Target=\"file:///\\\\server\\share\\book one.xlsx\" TargetMode=\"External\"")) << rels;
  EXPECT_TRUE(Has(SheetBody(parts), "<hyperlink ref=\"A3\" location=\"'Second'!B2\" display=\"second sheet\"/>"));
}

// openpyxl's reading with every value equal to its schema default shown as
// "-", as if the attribute were left out.
std::string WithoutDefaults(const std::string& reading) {
  static const std::map<std::string, std::vector<const char*>> defaults{
      {"printOptions", {"0", "0", "0", "0", "1"}},
      {"pageSetup",
       {"", "1", "100", "1", "1", "", "0", "600", "600", "1", "none", "displayed", "downThenOver", "0", "0", "1"}},
      {"headerFooter", {"0", "0", "1", "1"}},
  };
  std::istringstream in(reading);
  std::string line, out;
  while (std::getline(in, line)) {
    std::vector<std::string> fields;
    std::istringstream f(line);
    for (std::string field; std::getline(f, field, '\t');) fields.push_back(field);
    const auto found = fields.empty() ? defaults.end() : defaults.find(fields[0]);
    if (found != defaults.end())
      for (size_t i = 1; i < fields.size() && i - 1 < found->second.size(); ++i)
        if (fields[i] == found->second[i - 1]) fields[i] = "-";
    for (size_t i = 0; i < fields.size(); ++i) out += (i ? "\t" : "") + fields[i];
    out += "\n";
  }
  return out;
}

// A workbook LibreOffice wrote, with the defaults it spells out: what
// openpyxl reads from the copy is what it read from the original.
TEST(XlsxPrintWriter, ACopyOfALibreOfficeWorkbookReadsTheSame) {
  TWorkbook book{nullptr};
  LoadBytes(ReadFileBytes(std::string(MARKVANE_FIXTURES) + "/xlsx_print_links_libreoffice.xlsx"), book);
  std::map<std::string, std::string> parts;
  const std::vector<uint8_t> copy = SavePackage(book, parts);
  std::string output;
  ASSERT_TRUE(::testing_support::RunPeerScript(ziptest::Python(), "openpyxl_print_links", copy, output));
  EXPECT_EQ(WithoutDefaults(output), WithoutDefaults(Fixture("xlsx_print_links_libreoffice.txt")));
}

// The element order of the schema, whatever the model holds.
TEST(XlsxPrintWriter, ElementsFollowTheSchemaOrder) {
  TWriterBook b;
  TSheet& s = b.Sheet();
  s.MergeCells(5, 0, 5, 1, false);
  s.HLinks->Add(THLinkRecord::CreateNew(TXlsCellRange::Create(0, 0, 1, 1),
                                        THyperLink::Create(THyperLinkType::URL, u"https://example.org/", u"", u"",
                                                           u"", u"", u"")));
  s.SheetGlobals->PrintGridLines = true;
  s.PageSetup->LeftMargin = s.PageSetup->RightMargin = s.PageSetup->TopMargin = s.PageSetup->BottomMargin = 1;
  s.PageSetup->HeaderAndFooter.FDefaultHeader = u"&CTitle";
  s.SheetGlobals->HPageBreaks->AddBreak(3, 0, 16383, false);
  s.SheetGlobals->VPageBreaks->AddBreak(2, 0, 0, false);
  std::map<std::string, std::string> parts;
  SavePackage(b.W, parts);
  const std::string body = SheetBody(parts);
  size_t last = 0;
  for (const char* element : {"<mergeCells>", "<hyperlinks>", "<printOptions ", "<pageMargins ", "<pageSetup ",
                              "<headerFooter", "<rowBreaks ", "<colBreaks "}) {
    const size_t at = body.find(element);
    ASSERT_NE(at, std::string::npos) << element << " in " << body;
    EXPECT_GT(at, last) << element;
    last = at;
  }
  EXPECT_TRUE(Has(body, "<hyperlink ref=\"A1:B2\" r:id=\"rId1\"/>")) << body;
  EXPECT_TRUE(Has(body, "<rowBreaks count=\"1\" manualBreakCount=\"1\"><brk man=\"1\" id=\"3\" max=\"16383\"/>"
                        "</rowBreaks><colBreaks count=\"1\" manualBreakCount=\"1\"><brk man=\"1\" id=\"2\"/>"))
      << body;
}

// A link to a place in the workbook is written as a location, whatever of
// its text and text mark holds the place, and never as a file to open.
TEST(XlsxPrintWriter, LinksIntoTheWorkbookAreLocationsWithoutRelationships) {
  struct {
    const char16_t* Text;
    const char16_t* TextMark;
    const char* Expected;
  } cases[] = {
      {u"Second!B2", u"", "<hyperlink ref=\"A1\" location=\"Second!B2\"/>"},
      {u"#Second!B2", u"", "<hyperlink ref=\"A1\" location=\"Second!B2\"/>"},
      {u"", u"Second!C3", "<hyperlink ref=\"A1\" location=\"Second!C3\"/>"},
      {u"Second!B2", u"Second!C3", "<hyperlink ref=\"A1\" location=\"Second!C3\"/>"},
  };
  for (const auto& c : cases) {
    TWriterBook b;
    // Straight into the model, as a copy or a loader puts it there.
    auto link = THLinkRecord::CreateNew(TXlsCellRange::Create(0, 0, 0, 0),
                                        THyperLink::Create(THyperLinkType::URL, u"x", u"", u"", u"", u"", u""));
    link->SetProperties(THyperLink::Create(THyperLinkType::CurrentWorkbook, c.Text, u"", u"", u"", c.TextMark, u""));
    b.Sheet().HLinks->Add(std::move(link));
    std::map<std::string, std::string> parts;
    SavePackage(b.W, parts);
    EXPECT_TRUE(Has(SheetBody(parts), c.Expected)) << c.Expected << " in " << SheetBody(parts);
    EXPECT_EQ(parts.count("xl/worksheets/_rels/sheet1.xml.rels"), 0u) << c.Expected;
  }
}

struct TPageCase {
  const char* Name;
  void (*Set)(TPageSetup&);
  const char* Expected;  // the page setup's elements, printOptions to headerFooter
};

const TPageCase PageCases[] = {
    {"never set: no margins, printer defaults off, only the flags that differ",
     [](TPageSetup& p) { p.HeaderAndFooter.FAlignMargins = true; }, "<pageSetup usePrinterDefaults=\"0\"/>"},
    {"one margin not set: no margins at all",
     [](TPageSetup& p) {
       p.HeaderAndFooter.FAlignMargins = true;
       p.LeftMargin = p.RightMargin = p.TopMargin = 0.5;
     },
     "<pageSetup usePrinterDefaults=\"0\"/>"},
    {"margins of 0 are written",
     [](TPageSetup& p) {
       p.HeaderAndFooter.FAlignMargins = true;
       p.LeftMargin = p.RightMargin = p.TopMargin = p.BottomMargin = 0;
       p.Setup()->Set_HeaderMargin(0.25);
     },
     "<pageMargins left=\"0\" right=\"0\" top=\"0\" bottom=\"0\" header=\"0.25\" footer=\"0.5\"/>"
     "<pageSetup usePrinterDefaults=\"0\"/>"},
    {"printer values set: orientation always, the rest when not default",
     [](TPageSetup& p) {
       p.HeaderAndFooter.FAlignMargins = true;
       p.Setup()->Set_PaperSize(TPaperSize(9));
       p.Setup()->SetPageLandscape(true);
       p.Setup()->Set_Copies(3);
       p.Setup()->Set_PrintComments(TPrintComments::AtEndOfSheet);
       p.Setup()->Set_PrintErrors(TPrintErrors::AsBlanks);
       p.Setup()->Set_PageStart(NullableInt32(-1));
     },
     "<pageSetup paperSize=\"9\" firstPageNumber=\"65535\" orientation=\"landscape\" useFirstPageNumber=\"1\" "
     "cellComments=\"atEnd\" errors=\"blank\" copies=\"3\"/>"},
    {"even pages differ: both even texts written, also when empty",
     [](TPageSetup& p) {
       p.HeaderAndFooter.FAlignMargins = true;
       p.HeaderAndFooter.FDiffEvenPages = true;
       p.HeaderAndFooter.FEvenHeader = u"&LEven";
       p.HeaderAndFooter.FDefaultFooter = u"&P";
     },
     "<pageSetup usePrinterDefaults=\"0\"/><headerFooter differentOddEven=\"1\"><oddFooter>&amp;P</oddFooter>"
     "<evenHeader>&amp;LEven</evenHeader><evenFooter/></headerFooter>"},
    {"a printer's quality codes in the resolutions: their unsigned 32-bit form",
     [](TPageSetup& p) {
       p.HeaderAndFooter.FAlignMargins = true;
       p.Setup()->Set_PaperSize(TPaperSize(9));
       p.Setup()->Set_HPrintRes(0xFFFC);
       p.Setup()->Set_VPrintRes(1200);
     },
     "<pageSetup paperSize=\"9\" orientation=\"portrait\" horizontalDpi=\"4294967292\" verticalDpi=\"1200\"/>"},
    {"centred on the page",
     [](TPageSetup& p) {
       p.HeaderAndFooter.FAlignMargins = true;
       p.VCenter = true;
     },
     "<printOptions verticalCentered=\"1\"/><pageSetup usePrinterDefaults=\"0\"/>"},
};

TEST(XlsxPrintWriter, WhatThePageSetupWritesAndLeavesOut) {
  for (const TPageCase& c : PageCases) {
    TWriterBook b;
    c.Set(*b.Sheet().PageSetup);
    std::map<std::string, std::string> parts;
    SavePackage(b.W, parts);
    const std::string body = SheetBody(parts);
    const size_t start = body.find("<sheetData/>") + 12;
    EXPECT_EQ(body.substr(start), std::string(c.Expected) + "</worksheet>") << c.Name;
  }
}

// A printer's data of 10000 bytes goes into its own part, split over a
// record and a continuation in the model, and comes back whole on reading.
TEST(XlsxPrintWriter, PrinterSettingsPartKeepsTheDriverData) {
  TWriterBook b(2);
  std::vector<uint8_t> driver(10000);
  for (size_t i = 0; i < driver.size(); ++i) driver[i] = uint8_t(i * 7);
  TBytes withWord(2, 0);
  withWord.insert(withWord.end(), driver.begin(), driver.end());
  b.Sheet(1).PageSetup->Pls = TPlsRecord::FromLongData(withWord);
  std::map<std::string, std::string> parts;
  const std::vector<uint8_t> bytes = SavePackage(b.W, parts);
  EXPECT_EQ(parts.count("xl/printerSettings/printerSettings1.bin"), 0u);
  const std::string& part = parts["xl/printerSettings/printerSettings2.bin"];
  EXPECT_EQ(std::vector<uint8_t>(part.begin(), part.end()), driver);
  const std::string body = SheetBody(parts, 2);
  EXPECT_TRUE(Has(body, "<pageSetup usePrinterDefaults=\"0\" r:id=\"rId1\"/>")) << body;
  EXPECT_TRUE(Has(parts["xl/worksheets/_rels/sheet2.xml.rels"],
                  "Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/printerSettings\" "
                  "Target=\"../printerSettings/printerSettings2.bin\""))
      << parts["xl/worksheets/_rels/sheet2.xml.rels"];

  TWorkbook again{nullptr};
  LoadBytes(bytes, again);
  ASSERT_EQ(again.Sheets().Count(), 2);
  ASSERT_TRUE(again.Sheets().Item(1).PageSetup->Pls);
  EXPECT_EQ(TXlsxRecordWriter::GetPrinterSettings(*again.Sheets().Item(1).PageSetup->Pls), driver);
}

// The workbook object's error actions, as the writer asks for them.
class TErrorActionsFile : public TLoadingWorkbookFile {
 public:
  TErrorActionsFile(const TWorkbook& w, TExcelFileErrorActionsSet actions) : TLoadingWorkbookFile(w), Actions(actions) {}
  TExcelFileErrorActionsSet Get_ErrorActions() const override { return Actions; }
  TExcelFileErrorActionsSet Actions;
};

TEST(XlsxPrintWriter, TooManyBreaksAreAllWrittenAndTracedUnlessTheWorkbookAsksForAnError) {
  TWriterBook b;
  for (int32_t row = 1; row <= 1100; ++row) b.Sheet().SheetGlobals->HPageBreaks->AddBreak(row, 0, 0, false);
  std::vector<UString> traced;
  ::testing_support::TTraceCapture capture([&](TDedoDivErrorInfo& e) { traced.push_back(e.Get_Message()); });
  std::map<std::string, std::string> parts;
  TErrorActionsFile quiet(b.W, {});
  TSaveOptions options;
  options.Xls = &quiet;
  SavePackage(b.W, parts, options);
  capture.Stop();
  const std::string body = SheetBody(parts);
  EXPECT_TRUE(Has(body, "<rowBreaks count=\"1100\" manualBreakCount=\"1100\">"));
  EXPECT_TRUE(Has(body, "<brk man=\"1\" id=\"1100\"/></rowBreaks>"));
  ASSERT_EQ(traced.size(), 1u);
  EXPECT_TRUE(traced[0].starts_with(u"Too many manual Page breaks"));

  TErrorActionsFile strict(b.W, TExcelFileErrorActionsSet{TExcelFileErrorActions::ErrorOnTooManyPageBreaks});
  TMemoryStream out;
  TOpenXmlWriter w(&out, true, TOpenXmlNamespaces::GetNamespaces(false));
  TXlsxRecordWriter writer(w, &strict, b.W, nullptr, false);
  w.CreatePart(u"/xl/worksheets/sheet1.xml", u"application/xml");
  w.WriteStartDocument(u"worksheet", true);
  try {
    xlsx_test::WriteSheetBody(writer, b.Sheet(), 1);
    FAIL() << "no error";
  } catch (const EDedoDivException& e) {
    EXPECT_TRUE(std::string(e.what()).starts_with("Too many manual Page breaks")) << e.what();
  }
}

// A chart sheet's page: no print options and none of the page setup's
// worksheet-only attributes, which its schema has no place for.
class TChartLikeSheet : public testing_support::TCellsOnlySheet {
 public:
  using TCellsOnlySheet::TCellsOnlySheet;
  TSheetType SheetType() const override { return TSheetType::Chart; }
};

TEST(XlsxPrintWriter, ChartSheetsWriteOnlyWhatTheirSchemaHolds) {
  TWriterBook b;
  TChartLikeSheet chart(&b.G());
  chart.PageSetup->HCenter = true;
  TSetupRecord& setup = *chart.PageSetup->Setup();
  setup.Set_PaperSize(TPaperSize(9));
  setup.Set_Scale(50);
  setup.Set_FitWidth(2);
  setup.Set_PrintComments(TPrintComments::AtEndOfSheet);
  setup.Set_PrintErrors(TPrintErrors::AsNA);
  TMemoryStream out;
  {
    TOpenXmlWriter w(&out, true, TOpenXmlNamespaces::GetNamespaces(false));
    TXlsxRecordWriter writer(w, nullptr, b.W, nullptr, false);
    w.CreatePart(u"/xl/chartsheets/sheet1.xml", u"application/xml");
    w.WriteStartDocument(u"chartsheet", true);
    xlsx_test::WriteSheetBody(writer, chart, 1);
    w.WriteEndDocument();
    w.Finish();
  }
  const std::string xml = ziptest::CheckPackage(out.Data())["xl/chartsheets/sheet1.xml"];
  EXPECT_FALSE(Has(xml, "printOptions")) << xml;
  EXPECT_TRUE(Has(xml, "<pageSetup paperSize=\"9\" orientation=\"portrait\" />")) << xml;
}

// A chart's print settings: header/footer first, margins named l, r, t, b;
// the page setup of a chart part has no printer-defaults flag.
TEST(XlsxPrintWriter, ChartPrintSettingsUseTheShortMarginNames) {
  TWriterBook b;
  TPageSetup setup;
  setup.LeftMargin = 0.7;
  setup.RightMargin = 0.8;
  setup.TopMargin = 0.9;
  setup.BottomMargin = 1;
  setup.Setup()->Set_HeaderMargin(0.3);
  setup.Setup()->Set_FooterMargin(0.35);
  setup.HeaderAndFooter.FDefaultHeader = u"&A";
  TMemoryStream out;
  {
    TOpenXmlWriter w(&out, true, TOpenXmlNamespaces::GetNamespaces(false));
    TXlsxRecordWriter writer(w, nullptr, b.W, nullptr, false);
    w.CreatePart(u"/xl/charts/chart1.xml", u"application/xml");
    w.WriteStartDocument(u"printSettings", true);
    writer.WriteChartPrintSettings(true, &setup, 1);
    w.WriteEndDocument();
    w.Finish();
  }
  const std::string xml = ziptest::CheckPackage(out.Data())["xl/charts/chart1.xml"];
  // Read back as a chart's print settings.
  {
    auto stream = TMemoryStream_Create(out.Data());
    bool strict = false;
    TOpenXmlReader reader(*stream, false, u"chart.xlsx", {}, false, false, strict);
    TXlsxRecordLoader loader(reader, TXlsxLoadSettings{}, nullptr);
    reader.SelectMasterPartFromUri(u"/xl/charts/chart1.xml", reader.OpenXmlNamespaces->MainNamespace);
    ASSERT_TRUE(reader.NextTag());
    std::unique_ptr<TPageSetup> read = loader.ReadChartPrintSettings();
    EXPECT_EQ(read->LeftMargin, 0.7);
    EXPECT_EQ(read->TopMargin, 0.9);
    EXPECT_EQ(read->Setup()->Get_FooterMargin(), 0.35);
    EXPECT_EQ(read->HeaderAndFooter.FDefaultHeader, u"&A");
  }
  EXPECT_TRUE(Has(xml, "<headerFooter alignWithMargins=\"0\"><oddHeader>&amp;A</oddHeader></headerFooter>"
                       "<pageMargins l=\"0.7\" r=\"0.8\" t=\"0.9\" b=\"1\" header=\"0.3\" footer=\"0.35\" />"
                       "<pageSetup />"))
      << xml;
}

} }  // namespace
}  // namespace dedodiv
