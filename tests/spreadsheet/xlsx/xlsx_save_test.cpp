// A whole xlsx save: the parts in their order with their content types, the
// relationships the workbook part names before the parts exist, sheet parts
// named per kind, the workbook-wide numbering of related parts across two
// sheets, and the sheet body elements whose data the reader keeps. Every
// package is checked by python3's zipfile and xmllint.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/formats/xf_record.h"
#include "spreadsheet/formats/xf_record_list.h"
#include "spreadsheet/model/autofilter.h"
#include "spreadsheet/model/cell_list.h"
#include "spreadsheet/model/model_test_support.h"
#include "spreadsheet/model/notes.h"
#include "spreadsheet/sheetparts/page_setup.h"
#include "spreadsheet/model/sheet_globals.h"
#include "spreadsheet/model/sheet_kinds.h"
#include "spreadsheet/model/autofilter_names.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/package/future_storage.h"
#include "spreadsheet/package/open_xml_names.h"
#include "spreadsheet/package/open_xml_writer.h"
#include "spreadsheet/package/zip_test_support.h"
#include "spreadsheet/records/page_setup_records.h"
#include "spreadsheet/records/sheet_option_records.h"
#include "spreadsheet/records/sheet_view_records.h"
#include "spreadsheet/records/sst.h"
#include "spreadsheet/records/workbook_records.h"
#include "spreadsheet/condfmt/cond_fmt_store.h"
#include "spreadsheet/formula/literal_tokens.h"
#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/xlsx/xlsx_cond_fmt_reader.h"
#include "spreadsheet/xlsx/xlsx_record_writer.h"
#include "spreadsheet/model/excel_table.h"
#include "spreadsheet/xlsx/xlsx_test_support.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using xlsx_test::U16;
using xlsx_test::Utf8;

// A workbook of the sheets the factories make, named Sheet1, Sheet2 ...
struct Book {
  TWorkbook W{nullptr};
  TWorkbookGlobals& G() { return W.Globals(); }
  explicit Book(const std::vector<std::function<std::unique_ptr<TSheet>(TWorkbookGlobals*)>>& kinds) {
    G().EnsureRequiredRecords(true);
    G().InsertSheets(0, 0, u"Sheet", int32_t(kinds.size()));
    for (const auto& make : kinds) W.Sheets().Add(make(&G()));
  }
  explicit Book(int32_t worksheets = 2) : Book(Worksheets(worksheets)) {}
  TSheet& Sheet(int32_t i) { return W.Sheets().Item(i); }

  static std::vector<std::function<std::unique_ptr<TSheet>(TWorkbookGlobals*)>> Worksheets(int32_t n) {
    return std::vector<std::function<std::unique_ptr<TSheet>(TWorkbookGlobals*)>>(
        size_t(n), [](TWorkbookGlobals* g) { return std::make_unique<TWorkSheet>(g); });
  }
};

std::unique_ptr<TSheet> Macro(TWorkbookGlobals* g, bool international) {
  auto sheet = std::make_unique<TMacroSheet>(g);
  sheet->Set_International(international);
  return sheet;
}

struct Saved {
  std::vector<uint8_t> Bytes;
  std::map<std::string, std::string> Parts;  // empty elements as "<x/>"
  const std::string& operator[](const std::string& name) const {
    static const std::string none;
    const auto found = Parts.find(name);
    return found == Parts.end() ? none : found->second;
  }
};

// Saves the book; `settings` may change the save settings, `inspect` sees
// the part writer after the save and before the package is completed.
Saved Save(Book& b, bool rIds = true, const std::function<void(TOpenXmlWriter&)>& inspect = nullptr,
           const std::function<void(TXlsxWorkbookSaveSettings&)>& settings = nullptr) {
  TMemoryStream out;
  {
    TOpenXmlWriter w(&out, rIds, TOpenXmlNamespaces::GetNamespaces(false));
    TXlsxRecordWriter writer(w, nullptr, b.W, nullptr, false);
    if (settings) settings(writer.WorkbookSettings);
    writer.Save(false, false);
    if (inspect) inspect(w);
    w.Finish();
  }
  Saved saved{out.Data(), ziptest::CheckPackage(out.Data())};
  for (auto& [name, text] : saved.Parts) text = std::regex_replace(text, std::regex(" />"), "/>");
  return saved;
}

// The entry names in the order of the zip's central directory.
std::vector<std::string> EntryOrder(const std::vector<uint8_t>& zip) {
  using ziptest::Get16;
  using ziptest::Get32;
  size_t end = zip.size() - 22;
  while (Get32(zip, end) != 0x06054b50) --end;
  std::vector<std::string> names;
  size_t at = Get32(zip, end + 16);
  for (int i = 0, n = Get16(zip, end + 10); i < n; ++i) {
    const size_t nameLen = Get16(zip, at + 28);
    names.emplace_back(zip.begin() + long(at + 46), zip.begin() + long(at + 46 + nameLen));
    at += 46 + nameLen + Get16(zip, at + 30) + Get16(zip, at + 32);
  }
  return names;
}

// Attribute `att` of the first element `name` whose start tag holds `with`.
std::string Att(const std::string& xml, const std::string& name, const std::string& with, const std::string& att) {
  const std::regex tag("<" + name + "\\b[^>]*>");
  for (auto it = std::sregex_iterator(xml.begin(), xml.end(), tag); it != std::sregex_iterator(); ++it) {
    const std::string t = it->str();
    if (t.find(with) == std::string::npos) continue;
    std::smatch m;
    if (std::regex_search(t, m, std::regex("\\s" + att + "=\"([^\"]*)\""))) return m[1];
  }
  return "";
}

// Target of the relationship with the id in a relationship part.
std::string Target(const std::string& rels, const std::string& id) {
  return Att(rels, "Relationship", "Id=\"" + id + "\"", "Target");
}

// The sheet part's text from its first child on.
std::string Body(const std::string& xml) {
  const size_t root = xml.find("sheet", xml.find("?>"));
  return xml.substr(xml.find('>', root) + 1);
}

constexpr char WorksheetType[] = "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml";

TEST(XlsxSave, PartsInOrderWithTypesAndTheRelationshipsTheWorkbookNamed) {
  Book b(2);
  b.Sheet(0).Cells->SetValue(0, 0, UString(u"answer"), -1);
  b.Sheet(1).Cells->SetValue(0, 0, 2.5, -1);
  const Saved s = Save(b);
  EXPECT_EQ(EntryOrder(s.Bytes),
            (std::vector<std::string>{"xl/workbook.xml", "xl/sharedStrings.xml", "xl/worksheets/sheet1.xml",
                                      "xl/worksheets/sheet2.xml", "xl/styles.xml", "xl/theme/theme1.xml",
                                      "docProps/core.xml", "docProps/app.xml", "_rels/.rels",
                                      "xl/_rels/workbook.xml.rels", "[Content_Types].xml"}));
  const std::string& types = s["[Content_Types].xml"];
  for (const auto& [part, type] : std::map<std::string, std::string>{
           {"/xl/workbook.xml", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"},
           {"/xl/sharedStrings.xml", "application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"},
           {"/xl/worksheets/sheet1.xml", WorksheetType},
           {"/xl/worksheets/sheet2.xml", WorksheetType},
           {"/xl/styles.xml", "application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"},
           {"/xl/theme/theme1.xml", "application/vnd.openxmlformats-officedocument.theme+xml"}})
    EXPECT_NE(types.find("PartName=\"" + part + "\" ContentType=\"" + type + "\""), std::string::npos) << part;

  const std::string& workbook = s["xl/workbook.xml"];
  const std::string& rels = s["xl/_rels/workbook.xml.rels"];
  // The sheets' ids were reserved by the workbook part, in sheet order.
  EXPECT_EQ(Att(workbook, "sheet", "name=\"Sheet1\"", "r:id"), "rId1");
  EXPECT_EQ(Att(workbook, "sheet", "name=\"Sheet2\"", "r:id"), "rId2");
  EXPECT_EQ(Target(rels, "rId1"), "worksheets/sheet1.xml");
  EXPECT_EQ(Target(rels, "rId2"), "worksheets/sheet2.xml");
  const std::string base = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
  EXPECT_EQ(Att(rels, "Relationship", "Id=\"rId1\"", "Type"), base + "worksheet");
  EXPECT_EQ(Att(rels, "Relationship", "Target=\"sharedStrings.xml\"", "Type"), base + "sharedStrings");
  EXPECT_EQ(Att(rels, "Relationship", "Target=\"styles.xml\"", "Type"), base + "styles");
  EXPECT_EQ(Att(rels, "Relationship", "Target=\"theme/theme1.xml\"", "Type"), base + "theme");
  EXPECT_EQ(Att(s["_rels/.rels"], "Relationship", "Id=\"rId1\"", "Target"), "xl/workbook.xml");
  // A sheet without related parts has no relationship part.
  EXPECT_EQ(s.Parts.count("xl/worksheets/_rels/sheet1.xml.rels"), 0u);

  // Without the compatibility setting every id is "flId" and a number.
  const Saved f = Save(b, false);
  EXPECT_EQ(Att(f["xl/workbook.xml"], "sheet", "name=\"Sheet2\"", "r:id"), "flId2");
  const std::string& flRels = f["xl/_rels/workbook.xml.rels"];
  EXPECT_EQ(Target(flRels, "flId2"), "worksheets/sheet2.xml");
  EXPECT_EQ(flRels.find("rId"), std::string::npos) << flRels;
  EXPECT_EQ(Att(f["_rels/.rels"], "Relationship", "Target=\"xl/workbook.xml\"", "Id"), "flId1");
}

TEST(XlsxSave, SheetEntriesOutOfStepWithTheSheetsAreRefused) {
  Book b(1);
  b.G().InsertSheets(1, 0, u"Extra", 1);
  TMemoryStream out;
  TOpenXmlWriter w(&out, true, TOpenXmlNamespaces::GetNamespaces(false));
  TXlsxRecordWriter writer(w, nullptr, b.W, nullptr, false);
  EXPECT_THROW(writer.Save(false, false), EDedoDivException);
}

TEST(XlsxSave, SheetPartsNamedPerKindAndOtherSheetsLeftOut) {
  Book b({[](TWorkbookGlobals* g) { return Macro(g, false); },
          [](TWorkbookGlobals* g) { return std::make_unique<TWorkSheet>(g); },
          [](TWorkbookGlobals* g) { return std::make_unique<TZozUnsupportedSheet>(g); },
          [](TWorkbookGlobals* g) { return Macro(g, true); },
          [](TWorkbookGlobals* g) { return std::make_unique<TWorkSheet>(g); }});
  const Saved s = Save(b);
  const std::string& workbook = s["xl/workbook.xml"];
  const std::string& rels = s["xl/_rels/workbook.xml.rels"];
  EXPECT_EQ(workbook.find("name=\"Sheet3\""), std::string::npos) << "a sheet of kind Other is not written";
  const struct {
    const char* Name;
    const char* Part;
    const char* Type;
  } cases[] = {
      {"Sheet1", "macrosheets/sheet1.xml", "http://schemas.microsoft.com/office/2006/relationships/xlMacrosheet"},
      {"Sheet2", "worksheets/sheet1.xml",
       "http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet"},
      {"Sheet4", "macrosheets/intlsheet1.xml",
       "http://schemas.microsoft.com/office/2006/relationships/xlIntlMacrosheet"},
      {"Sheet5", "worksheets/sheet2.xml",
       "http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string id = Att(workbook, "sheet", std::string("name=\"") + c.Name + "\"", "r:id");
    EXPECT_EQ(Target(rels, id), c.Part);
    EXPECT_EQ(Att(rels, "Relationship", "Id=\"" + id + "\"", "Type"), c.Type);
    EXPECT_NE(s[std::string("xl/") + c.Part], "");
  }
  const std::string& types = s["[Content_Types].xml"];
  EXPECT_NE(types.find("PartName=\"/xl/macrosheets/sheet1.xml\" "
                       "ContentType=\"application/vnd.ms-excel.macrosheet+xml\""),
            std::string::npos);
  EXPECT_NE(types.find("PartName=\"/xl/macrosheets/intlsheet1.xml\" "
                       "ContentType=\"application/vnd.ms-excel.intlmacrosheet+xml\""),
            std::string::npos);
  const std::string& macro = s["xl/macrosheets/sheet1.xml"];
  const std::string root = macro.substr(macro.find("<xm:macrosheet "), macro.find("<dimension ref=\"A1\"/>") -
                                                                           macro.find("<xm:macrosheet "));
  for (const char* declaration : {"xmlns:xm=\"http://schemas.microsoft.com/office/excel/2006/main\"",
                                  "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"",
                                  "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\""})
    EXPECT_NE(root.find(declaration), std::string::npos) << declaration << ": " << macro;
}

TEST(XlsxSave, SharedStringsOnlyWhileAStringIsInUse) {
  Book b(1);
  b.Sheet(0).Cells->SetValue(0, 0, 1.0, -1);
  Saved s = Save(b);
  EXPECT_EQ(s.Parts.count("xl/sharedStrings.xml"), 0u);
  EXPECT_EQ(s["xl/_rels/workbook.xml.rels"].find("sharedStrings"), std::string::npos);
  EXPECT_NE(s["xl/styles.xml"], "");
  EXPECT_NE(s["xl/theme/theme1.xml"], "");

  // A string whose cell now holds a number is dropped before the save.
  b.Sheet(0).Cells->SetValue(1, 0, UString(u"gone"), -1);
  b.Sheet(0).Cells->SetValue(1, 0, 2.0, -1);
  s = Save(b);
  EXPECT_EQ(s.Parts.count("xl/sharedStrings.xml"), 0u);
  EXPECT_EQ(b.G().SST->Count(), 0);
}

// n tables of two columns side by side on the sheet, with their header cells.
std::unique_ptr<TXlsxTableList> Tables(TSheet& sheet, int32_t first, int32_t n) {
  auto list = std::make_unique<TXlsxTableList>();
  for (int32_t i = 0; i < n; ++i) {
    auto table = std::make_unique<TXlsxTable>();
    const std::string number = std::to_string(first + i);
    table->Name = table->DisplayName = u"Table" + UString(number.begin(), number.end());
    table->Id = first + i;
    table->SetRef(TXlsCellRange::Create(0, i * 2, 3, i * 2 + 1));
    for (int32_t k = 0; k < 2; ++k) {
      auto column = std::make_unique<TXlsxTableColumn>();
      column->Id = k + 1;
      column->Name = k == 0 ? u"Name" : u"Score";
      sheet.Cells->SetValue(0, i * 2 + k, column->Name, -1);
      table->AddColumn(std::move(column));
    }
    list->AddTable(std::move(table));
  }
  return list;
}

// The body of each sheet names its tables and VML drawing by numbers that run
// across the workbook; the ids it wrote are the ones reserved for those names.
TEST(XlsxSave, RelatedPartNumbersRunAcrossSheets) {
  Book b(3);
  b.Sheet(0).XlsxTables = Tables(b.Sheet(0), 1, 2);
  b.Sheet(1).XlsxTables = Tables(b.Sheet(1), 3, 1);
  for (int32_t i : {0, 1}) b.Sheet(i).Notes->AddRecord(1, 1, TNoteRecord::CreateNew(u"Teacher"));
  // Printer settings of the third sheet only; the part takes the sheet's
  // position, and the record's first two bytes are not part of the driver data.
  TBytes data(10), more(20);
  for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i);
  for (size_t i = 0; i < more.size(); ++i) more[i] = uint8_t(100 + i);
  auto pls = std::make_unique<TPlsRecord>(Xlr::PLS, data);
  pls->AddContinue(std::make_unique<TContinueRecord>(Xlr::CONTINUE, more));
  b.Sheet(2).PageSetup->Pls = std::move(pls);

  std::map<std::string, std::string> reserved;  // "sheet|target" -> id
  const std::vector<std::pair<std::string, std::string>> asked = {
      {"/xl/worksheets/sheet1.xml", "/xl/tables/table1.xml"},
      {"/xl/worksheets/sheet1.xml", "/xl/tables/table2.xml"},
      {"/xl/worksheets/sheet2.xml", "/xl/tables/table3.xml"},
      {"/xl/worksheets/sheet1.xml", "/xl/drawings/vmlDrawing1.vml"},
      {"/xl/worksheets/sheet2.xml", "/xl/drawings/vmlDrawing2.vml"},
  };
  const Saved s = Save(b, true, [&](TOpenXmlWriter& w) {
    for (const auto& [sheet, target] : asked)
      reserved[sheet + "|" + target] = Utf8(w.GetRId(U16(sheet), U16(target), false));
  });
  auto id = [&](const std::string& sheet, const std::string& target) {
    return reserved.at("/xl/worksheets/" + sheet + "|" + target);
  };
  const std::string& sheet1 = s["xl/worksheets/sheet1.xml"];
  const std::string& sheet2 = s["xl/worksheets/sheet2.xml"];
  EXPECT_NE(Body(sheet1).find("<legacyDrawing r:id=\"" + id("sheet1.xml", "/xl/drawings/vmlDrawing1.vml") +
                              "\"/><tableParts count=\"2\"><tablePart r:id=\"" +
                              id("sheet1.xml", "/xl/tables/table1.xml") + "\"/><tablePart r:id=\"" +
                              id("sheet1.xml", "/xl/tables/table2.xml") + "\"/></tableParts>"),
            std::string::npos)
      << sheet1;
  EXPECT_NE(Body(sheet2).find("<legacyDrawing r:id=\"" + id("sheet2.xml", "/xl/drawings/vmlDrawing2.vml") +
                              "\"/><tableParts count=\"1\"><tablePart r:id=\"" +
                              id("sheet2.xml", "/xl/tables/table3.xml") + "\"/></tableParts>"),
            std::string::npos)
      << sheet2;
  // Each id was given once per sheet part, so no two names share one.
  EXPECT_EQ(id("sheet1.xml", "/xl/drawings/vmlDrawing1.vml"), "rId1");
  EXPECT_EQ(id("sheet1.xml", "/xl/tables/table2.xml"), "rId3");
  EXPECT_EQ(id("sheet2.xml", "/xl/tables/table3.xml"), "rId2");

  const std::string& printer = s["xl/printerSettings/printerSettings3.bin"];
  ASSERT_EQ(printer.size(), 28u);
  EXPECT_EQ(uint8_t(printer[0]), 2);
  EXPECT_EQ(uint8_t(printer[8]), 100);
  EXPECT_EQ(s.Parts.count("xl/printerSettings/printerSettings1.bin"), 0u);
  const std::string& rels3 = s["xl/worksheets/_rels/sheet3.xml.rels"];
  EXPECT_EQ(Target(rels3, "rId1"), "../printerSettings/printerSettings3.bin") << rels3;
  EXPECT_NE(s["[Content_Types].xml"].find(
                "application/vnd.openxmlformats-officedocument.spreadsheetml.printerSettings"),
            std::string::npos);
}

TFutureStorageRecord ExtEntry(const std::string& uri, const std::string& inner) {
  TFutureStorageRecord r(U16("<ext xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" uri=\"" +
                             uri + "\">" + inner + "</ext>"));
  r.FParentTag.Name = u"extLst";
  r.FUri = U16(uri);
  return r;
}

TEST(XlsxSave, SheetPropertiesAutoFilterAndKeptExtensionsInBodyOrder) {
  Book b(3);
  TSheet& s = b.Sheet(0);
  s.Cells->SetValue(0, 0, 1.0, -1);
  s.CodeName = u"Answers";
  s.SortAndFilter->FilterMode = true;
  s.SheetGlobals->Sync = std::make_unique<TSyncRecord>(2, 1);
  s.SheetGlobals->WsBool.RowSumsBelow = false;
  s.SheetGlobals->WsBool.FitToPage = true;
  s.EnsureSheetExt().SheetColor = TExcelColor::FromArgb(int32_t(0xFF112233));
  s.EnsureSheetExt().NotPublished = true;
  s.SetAutoFilter(*AutoFilterNamesOf(b.G()), 0, 0, 0, 9, 2);
  TFutureStorage::Add(s.SortAndFilter->AutoFilter->FutureStorage,
                      TFutureStorageRecord(u"<filterColumn colId=\"1\"><filters><filter val=\"4\"/></filters>"
                                           u"</filterColumn>"));
  // A conditional format of the sheet, after the autofilter.
  {
    std::vector<std::unique_ptr<TConditionalFormatRuleDXF>> rules;
    rules.push_back(std::make_unique<TConditionalFormatRuleDXF>(TConditionalFormatKind::ContainsBlanks, UString(),
                                                                -1, 1, false));
    s.ConditionalFormats().Add(std::make_unique<TConditionalFormatDXF>(
        false, std::move(rules), TConditionalFormatDXF::RangeListOf({TXlsCellRange::Create(0, 0, 0, 0)}, false)));
  }
  // Kept sheet extension entries, the sparkline groups after another one;
  // elements no reader interpreted, which go back to their places, an
  // element the schema does not know last.
  TFutureStorage::Add(s.FutureStorage, ExtEntry("{11111111-0000-0000-0000-000000000000}", "<other/>"));
  TFutureStorage::Add(s.FutureStorage, ExtEntry("{05c60535-1f16-4fd2-b633-f4f36f0b64e0}", "<sparks/>"));
  TFutureStorage::Add(s.FutureStorage, TFutureStorageRecord(u"<futureElement/>"));
  TFutureStorage::Add(s.FutureStorage, TFutureStorageRecord(u"<webPublishItems count=\"0\"/>"));
  TFutureStorage::Add(s.FutureStorage, TFutureStorageRecord(u"<oleObjects><oleObject progId=\"P\" shapeId=\"1\"/>"
                                                            u"</oleObjects>"));

  b.Sheet(2).CodeNameRecord = std::make_unique<TCodeNameRecord>(u"Binary");

  const Saved saved = Save(b);
  const std::string body = Body(saved["xl/worksheets/sheet1.xml"]);
  EXPECT_EQ(body.substr(0, body.find("<dimension")),
            "<sheetPr syncRef=\"B3\" published=\"0\" codeName=\"Answers\" filterMode=\"1\"><tabColor rgb=\"FF112233\"/>"
            "<outlinePr summaryBelow=\"0\"/><pageSetUpPr fitToPage=\"1\"/></sheetPr>");
  const std::string tail = body.substr(body.find("</sheetData>"));
  EXPECT_EQ(tail,
            "</sheetData><autoFilter ref=\"A1:C10\"><filterColumn colId=\"1\"><filters><filter val=\"4\"/></filters>"
            "</filterColumn></autoFilter><conditionalFormatting sqref=\"A1\"><cfRule type=\"containsBlanks\" "
            "priority=\"1\"><formula>LEN(TRIM(A1))=0</formula></cfRule></conditionalFormatting>"
            "<pageSetup usePrinterDefaults=\"0\"/><headerFooter alignWithMargins=\"0\"/><oleObjects><oleObject progId=\"P\" shapeId=\"1\"/></oleObjects><webPublishItems count=\"0\"/><extLst>"
            "<ext xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
            "uri=\"{05c60535-1f16-4fd2-b633-f4f36f0b64e0}\"><sparks/></ext>"
            "<ext xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
            "uri=\"{11111111-0000-0000-0000-000000000000}\"><other/></ext></extLst>"
            "<futureElement/></worksheet>");

  // The code name of a sheet read from a binary file is in its record.
  const std::string third = Body(saved["xl/worksheets/sheet3.xml"]);
  EXPECT_EQ(third.substr(0, third.find("<dimension")), "<sheetPr codeName=\"Binary\"/>");

  // A new sheet has nothing of these.
  const std::string empty = Body(saved["xl/worksheets/sheet2.xml"]);
  for (const char* name : {"<sheetPr", "<autoFilter", "<extLst", "<tableParts", "<legacyDrawing"})
    EXPECT_EQ(empty.find(name), std::string::npos) << name << ": " << empty;
}

TEST(XlsxSave, AutoFilterOutsideTheSheetIsLeftOut) {
  const TXlsCellRange ranges[] = {TXlsCellRange::Create(3, 0, 1, 2), TXlsCellRange::Create(0, 2, 4, 1),
                                  TXlsCellRange::Create(0, 0, 1048576, 1), TXlsCellRange::Create(-1, 0, 2, 2),
                                  TXlsCellRange::Create(0, 0, 2, 16384)};
  for (const TXlsCellRange& range : ranges) {
    Book b(1);
    try {
      b.Sheet(0).SetAutoFilter(*AutoFilterNamesOf(b.G()), 0, range.Top, range.Left, range.Bottom, range.Right);
    } catch (const EDedoDivException&) {
      // refused before anything is set
    }
    EXPECT_EQ(Save(b)["xl/worksheets/sheet1.xml"].find("autoFilter"), std::string::npos)
        << range.Top << "," << range.Left << ":" << range.Bottom << "," << range.Right;
  }
}

// A sheet of the chart kind, which the model does not build yet.
class TChartDouble : public testing_support::TCellsOnlySheet {
 public:
  using TCellsOnlySheet::TCellsOnlySheet;
  TSheetType SheetType() const override { return TSheetType::Chart; }
};

TEST(XlsxSave, EachSheetKindTakesItsOwnElements) {
  Book b({[](TWorkbookGlobals* g) {
            auto sheet = std::make_unique<TWorkSheet>(g);
            sheet->SheetGlobals->WsBool.Dialog = true;
            return sheet;
          },
          [](TWorkbookGlobals* g) { return std::make_unique<TChartDouble>(g); }});
  for (int32_t i : {0, 1}) {
    b.Sheet(i).Cells->SetValue(0, 0, 1.0, -1);
    b.Sheet(i).CodeName = u"Code";
  }
  const Saved s = Save(b);
  // A dialog sheet has no cells, columns or dimension of its own and no code
  // name in its properties; it keeps its format defaults. Every sheet kind
  // has the page setup of a sheet never printed.
  const std::string neverPrinted = "<pageSetup usePrinterDefaults=\"0\"/><headerFooter alignWithMargins=\"0\"/>";
  EXPECT_EQ(Body(s["xl/dialogsheets/sheet1.xml"]),
            "<sheetViews><sheetView workbookViewId=\"0\"/></sheetViews>"
            "<sheetFormatPr defaultColWidth=\"9.140625\" defaultRowHeight=\"12.75\"/>" + neverPrinted +
                "</dialogsheet>");
  // A chart sheet has neither, but a code name and a view without a top-left
  // cell, and always a drawing.
  const std::string chart = Body(s["xl/chartsheets/sheet1.xml"]);
  EXPECT_EQ(chart.substr(0, chart.find("<drawing")),
            "<sheetPr codeName=\"Code\"/><sheetViews><sheetView workbookViewId=\"0\"/></sheetViews>" + neverPrinted)
      << chart;
  EXPECT_NE(chart.find("<drawing r:id=\"rId1\"/></chartsheet>"), std::string::npos) << chart;
}

TEST(XlsxSave, StrictPackagesReferToNoVmlDrawing) {
  for (const bool strict : {false, true}) {
    SCOPED_TRACE(strict ? "strict" : "transitional");
    Book b(1);
    b.Sheet(0).Notes->AddRecord(0, 0, TNoteRecord::CreateNew(u"Teacher"));
    const Saved s = Save(b, true, nullptr, [strict](TXlsxWorkbookSaveSettings& settings) {
      settings.StrictOpenXml = strict;
    });
    const std::string body = Body(s["xl/worksheets/sheet1.xml"]);
    EXPECT_EQ(body.find("<legacyDrawing") != std::string::npos, !strict) << body;
    // The shapes of the notes go into the drawing part instead.
    EXPECT_EQ(body.find("<drawing r:id") != std::string::npos, strict) << body;
  }
}

// Strict packages write numbers whose format shows a date as dates.
TEST(XlsxSave, StrictPackagesWriteDateCellsAsDates) {
  for (const bool strict : {false, true}) {
    SCOPED_TRACE(strict ? "strict" : "transitional");
    Book b(1);
    const int32_t dateXf = b.G().CellXF->Add(std::make_unique<TXFRecord>(
        0, 14, 0, 0, false, 0, THZozAlignment::general, TVZozAlignment::bottom, true, false, false, false, false, 0,
        0, 0, false, TLinkedStyle::Create()));
    b.Sheet(0).Cells->SetValue(0, 0, 45351.5, dateXf);
    b.Sheet(0).Cells->SetValue(0, 1, 45351.5, 0);
    // Serial 60, the 1900 system's 29 February, which other readers take for
    // no date, stays a number.
    b.Sheet(0).Cells->SetValue(0, 2, 60.0, dateXf);
    const Saved s = Save(b, true, nullptr, [strict](TXlsxWorkbookSaveSettings& settings) {
      settings.StrictOpenXml = strict;
    });
    const std::string& sheet = s["xl/worksheets/sheet1.xml"];
    const size_t at = sheet.find("<c r=\"A1\"");
    const std::string a1 = sheet.substr(at, sheet.find("<c r=\"B1\"") - at);
    EXPECT_EQ(a1.find("t=\"d\"><v>2024-02-29T12:00:00") != std::string::npos, strict) << a1;
    EXPECT_NE(sheet.find("<c r=\"B1\"><v>45351.5</v></c>"), std::string::npos) << sheet;
    EXPECT_NE(sheet.find("<c r=\"C1\" s=\"" + std::to_string(dateXf) + "\"><v>60</v></c>"), std::string::npos)
        << sheet;
  }
}

// ---- conditional formats as written ----

std::unique_ptr<TConditionalFormatRuleDXF> CfRule(TConditionalFormatKind kind, int32_t priority, int32_t dxf = -1) {
  return std::make_unique<TConditionalFormatRuleDXF>(kind, UString(), dxf, priority, false);
}

std::unique_ptr<TParsedTokenList> OneToken(TBaseParsedToken* token) {
  return std::make_unique<TParsedTokenList>(std::vector<TBaseParsedToken*>{token});
}

void AddCf(TSheet& sheet, const TXlsCellRange& range, std::unique_ptr<TConditionalFormatRuleDXF> rule) {
  std::vector<std::unique_ptr<TConditionalFormatRuleDXF>> rules;
  rules.push_back(std::move(rule));
  sheet.ConditionalFormats().Add(
      std::make_unique<TConditionalFormatDXF>(false, std::move(rules), TConditionalFormatDXF::RangeListOf({range}, false)));
}

// The sheet part written with GUIDs numbered from {G1}.
std::string SavedSheetWithGuids(Book& b) {
  TMemoryStream out;
  {
    TOpenXmlWriter w(&out, true, TOpenXmlNamespaces::GetNamespaces(false));
    TXlsxRecordWriter writer(w, nullptr, b.W, nullptr, false);
    int n = 0;
    writer.CondFmtGuids = [&n] { return u"{G" + UString(1, char16_t(u'0' + ++n)) + u"}"; };
    writer.Save(false, false);
    w.Finish();
  }
  std::string text = ziptest::CheckPackage(out.Data())["xl/worksheets/sheet1.xml"];
  return std::regex_replace(text, std::regex(" />"), "/>");
}

TEST(XlsxSave, ConditionalFormatsInBothForms) {
  Book b(1);
  TSheet& s = b.Sheet(0);
  auto greater = CfRule(TConditionalFormatKind::CellIs, 1, 0);
  greater->ConditionType = TConditionType::GreaterThan;
  greater->Formula1 = OneToken(new TNumDataToken(5));
  AddCf(s, TXlsCellRange::Create(1, 1, 9, 1), std::move(greater));
  auto text = CfRule(TConditionalFormatKind::ContainsText, 2);
  text->Formula1 = OneToken(new TStrDataToken(u"abc", UString(), false));
  AddCf(s, TXlsCellRange::Create(2, 2, 8, 2), std::move(text));
  AddCf(s, TXlsCellRange::Create(0, 0, 4, 0), CfRule(TConditionalFormatKind::ContainsBlanks, 0));
  auto bar = CfRule(TConditionalFormatKind::DataBar, 3);
  bar->DataBarFormat = std::make_unique<TConditionalFormatDefDataBarDXF>();
  bar->DataBarFormat->Values.Add(std::make_unique<TConditionalFormatValueObjectDXF>(true, TCfvoType::AutoMin,
                                                                                    nullptr, false));
  bar->DataBarFormat->Values.Add(std::make_unique<TConditionalFormatValueObjectDXF>(true, TCfvoType::AutoMax,
                                                                                    nullptr, false));
  bar->DataBarFormat->MinLength = 10;
  bar->DataBarFormat->MaxLength = 90;
  bar->DataBarFormat->ShowValues = true;
  bar->DataBarFormat->IsGradient = true;
  bar->DataBarFormat->IsNegativeBarBorderColorSameAsPositive = true;
  bar->DataBarFormat->Colors.FillColor = TExcelColor::FromArgb(int32_t(0xFF638EC6));
  bar->DataBarFormat->Colors.NegativeFillColor = TExcelColor::FromArgb(int32_t(0xFFFF0000));
  bar->DataBarFormat->Colors.AxisColor = TExcelColor::FromArgb(int32_t(0xFF000000));
  AddCf(s, TXlsCellRange::Create(1, 3, 5, 3), std::move(bar));
  auto icons = CfRule(TConditionalFormatKind::IconSet, 4);
  icons->IconSetFormat = std::make_unique<TConditionalFormatDefIconSetDXF>();
  icons->IconSetFormat->IconSet = TCondFmtIconSet::Set3TrafficLights1;
  icons->IconSetFormat->ShowValues = true;
  AddCf(s, TXlsCellRange::Create(1, 4, 5, 4), std::move(icons));

  const std::string body = SavedSheetWithGuids(b);
  const auto cf = [&](const std::string& sqref) {
    const size_t at = body.find("<conditionalFormatting sqref=\"" + sqref + "\"");
    return at == std::string::npos ? std::string() : body.substr(at, body.find("</conditionalFormatting>", at) - at);
  };
  // The save repairs the priorities first: 1, 2, 0, 3, 4 become 2, 3, 1, 4, 5.
  EXPECT_EQ(cf("B2:B10"), "<conditionalFormatting sqref=\"B2:B10\"><cfRule type=\"cellIs\" dxfId=\"0\" priority=\"2\" "
                          "operator=\"greaterThan\"><formula>5</formula></cfRule>");
  EXPECT_EQ(cf("C3:C9"), "<conditionalFormatting sqref=\"C3:C9\"><cfRule type=\"containsText\" priority=\"3\" "
                         "operator=\"containsText\" text=\"abc\"><formula>NOT(ISERROR(SEARCH(&quot;abc&quot;,C3)))"
                         "</formula>"
                         "</cfRule>");
  EXPECT_NE(cf("A1:A5").find("<cfRule type=\"containsBlanks\" priority=\"1\"><formula>LEN(TRIM(A1))=0</formula>"),
            std::string::npos)
      << cf("A1:A5");
  EXPECT_NE(cf("E2:E6").find("<iconSet/>"), std::string::npos) << "3 traffic lights (1) need no name: " << cf("E2:E6");
  // The data bar: both forms tied by one GUID, the 2010 copy without fill
  // colour or priority.
  EXPECT_NE(cf("D2:D6").find("<x14:id>{G1}</x14:id>"), std::string::npos) << cf("D2:D6");
  const size_t ext = body.find("<x14:conditionalFormattings>");
  ASSERT_NE(ext, std::string::npos);
  const std::string block = body.substr(ext, body.find("</x14:conditionalFormattings>") - ext);
  EXPECT_NE(block.find("<x14:cfRule type=\"dataBar\" id=\"{G1}\">"), std::string::npos) << block;
  EXPECT_EQ(block.find("fillColor"), std::string::npos) << block;
  EXPECT_NE(block.find("<x14:cfvo type=\"autoMin\"/><x14:cfvo type=\"autoMax\"/>"), std::string::npos) << block;
  EXPECT_NE(block.find("<xm:sqref>D2:D6</xm:sqref>"), std::string::npos) << block;
  EXPECT_EQ(cf("D2:D6").find("autoMin"), std::string::npos) << "the base form has min and max";
}

} }  // namespace
}  // namespace dedodiv
