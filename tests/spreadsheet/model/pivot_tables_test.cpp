// Pivot caches and pivot tables from load to save, on a workbook with a
// pivot table made by LibreOffice (tests/fixtures/xlsx_pivot_libreoffice.*,
// recorded by tests/fixtures/make_xlsx_pivot_libreoffice.py): a column
// inserted left of the source shifts the cache's source and the pivot
// table's location as LibreOffice shifts them; every saved cache is marked
// for refresh and keeps its records part as read; unused caches and pivot tables
// without a cache are left out; a pivot table copied into another workbook
// uses a cache of that workbook.

#include "spreadsheet/model/pivot_tables.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "spreadsheet/core/streams.h"
#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/records/token_manipulator.h"
#include "spreadsheet/model/model_test_support.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/package/open_xml_names.h"
#include "spreadsheet/package/open_xml_writer.h"
#include "spreadsheet/package/zip_test_support.h"
#include "spreadsheet/records/name_list.h"
#include "spreadsheet/xlsx/xlsx_package_support.h"
#include "spreadsheet/xlsx/xlsx_record_writer.h"
#include "spreadsheet/xlsx/xlsx_save_support.h"
#include "spreadsheet/xlsx/xlsx_sheet_test_support.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace xlsx_test;

struct TPivotBook {
  TTextFormulaBuilder Builder;
  TWorkbook W{nullptr};

  TPivotBook() {
    TXlsxReaderEntries entries = DefaultXlsxReaderEntries();
    entries.CreateSheet = [](TSheetType, TWorkbookGlobals& globals) -> std::unique_ptr<TSheet> {
      return std::make_unique<testing_support::TCellsOnlySheet>(&globals);
    };
    entries.Formulas = &Builder;
    const std::vector<uint8_t> bytes = ReadFileBytes(std::string(MARKVANE_FIXTURES) + "/xlsx_pivot_libreoffice.xlsx");
    EXPECT_FALSE(bytes.empty());
    LoadBytes(bytes, W, &entries);
  }
  TXlsxPivotCacheList& Caches() { return *W.Globals().XlsxPivotCache; }
  TXlsxPivotTableList* Tables(int32_t sheet = 0) { return W.Sheets().Item(sheet).XlsxPivotTables.get(); }
  void InsertColumn(int32_t sheet, int32_t col) {
    W.InsertAndCopyRange(sheet, TXlsCellRange::Create(0, col, TZozConsts::Max_Rows(), col), 0, col, 0, 1,
                         TRangeCopyMode::None, TZozInsertMode::ShiftColRight, false);
  }
};

// The workbook part, the cache parts and the sheets with their pivot table
// parts, as the save writes them (checked by zipfile and xmllint); the
// parts' texts by name.
std::map<std::string, std::string> SavePivots(TWorkbook& w) {
  PreparePivotsToSave(w);
  TMemoryStream out;
  {
    TOpenXmlWriter x(&out, true, TOpenXmlNamespaces::GetNamespaces(false));
    TXlsxRecordWriter writer(x, nullptr, w, nullptr, false);
    writer.WriteWorkbook(false, false);
    writer.WriteSST();
    writer.WritePivotCacheParts();
    int32_t pivots = 0;
    WriteSheetParts(x, writer, w, [&](int32_t i, const UString& uri) {
      writer.WritePivotTableParts(w.Sheets().Item(i), uri, pivots);
    });
    writer.WriteStyles();
    x.Finish();
  }
  return ziptest::CheckPackage(out.Data());
}

std::vector<std::string> Recorded(const std::string& label) {
  std::ifstream in(std::string(MARKVANE_FIXTURES) + "/xlsx_pivot_libreoffice.txt");
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> fields;
    std::stringstream ss(line);
    std::string f;
    while (std::getline(ss, f, '\t')) fields.push_back(f);
    if (!fields.empty() && fields[0] == label) return fields;
  }
  ADD_FAILURE() << "no line " << label;
  return std::vector<std::string>(5);
}

std::string Attribute(const std::string& xml, const std::string& element, const std::string& name) {
  std::smatch m;
  const std::regex re("<" + element + "\\b[^>]*\\s" + name + "=\"([^\"]*)\"");
  return std::regex_search(xml, m, re) ? m[1].str() : "(none)";
}

TEST(XlsxPivot, LoadsTheCacheSourceTheLocationAndTheLink) {
  TPivotBook b;
  const std::vector<std::string> before = Recorded("before");
  ASSERT_TRUE(b.W.Globals().XlsxPivotCache);
  ASSERT_EQ(b.Caches().Get_Count(), 1);
  const TXlsxPivotCache& cache = *b.Caches().FList[0];
  EXPECT_EQ(std::to_string(cache.FCacheId), before[4]);
  EXPECT_TRUE(cache.IsPivotTable);
  const auto* source = dynamic_cast<const TCacheSourceRecord*>(cache.FRecords[0].get());
  ASSERT_NE(source, nullptr);
  ASSERT_TRUE(source->WorksheetSource);
  EXPECT_EQ(Utf8(source->WorksheetSource->Sheet), before[1]);
  EXPECT_EQ(Utf8(TOpenXmlWriter::GetOneWriteRangeAtt(source->WorksheetSource->Refe, false)), before[2]);
  ASSERT_NE(b.Tables(), nullptr);
  ASSERT_EQ(b.Tables()->Count(), 1);
  EXPECT_EQ(b.Tables()->FList[0]->FCache, &cache);
  EXPECT_EQ(b.Tables(1), nullptr);
}

TEST(XlsxPivot, AnInsertedColumnShiftsSourceAndLocationAsLibreOfficeDoes) {
  TPivotBook b;
  b.InsertColumn(0, 1);
  const std::map<std::string, std::string> parts = SavePivots(b.W);
  const std::vector<std::string> after = Recorded("after");
  ASSERT_TRUE(parts.count("xl/pivotCache/pivotCacheDefinition1.xml"));
  ASSERT_TRUE(parts.count("xl/pivotTables/pivotTable1.xml"));
  const std::string& cache = parts.at("xl/pivotCache/pivotCacheDefinition1.xml");
  const std::string& table = parts.at("xl/pivotTables/pivotTable1.xml");
  EXPECT_EQ(Attribute(cache, "worksheetSource", "ref"), after[2]) << cache;
  EXPECT_EQ(Attribute(cache, "worksheetSource", "sheet"), after[1]);
  EXPECT_EQ(Attribute(table, "location", "ref"), after[3]) << table;
  EXPECT_EQ(Attribute(table, "pivotTableDefinition", "cacheId"), after[4]);
  // Marked for refresh, with its records part as read beside it.
  EXPECT_EQ(Attribute(cache, "pivotCacheDefinition", "invalid"), "true");
  EXPECT_EQ(Attribute(cache, "pivotCacheDefinition", "refreshOnLoad"), "1");
  EXPECT_EQ(Attribute(cache, "pivotCacheDefinition", "upgradeOnRefresh"), "1");
  const std::string recordsId = Attribute(cache, "pivotCacheDefinition", "r:id");
  EXPECT_NE(recordsId, "(none)");
  ASSERT_EQ(parts.count("xl/pivotCache/pivotCacheRecords1.xml"), 1u);
  EXPECT_NE(parts.at("xl/pivotCache/pivotCacheRecords1.xml").find("<pivotCacheRecords"), std::string::npos);
  ASSERT_EQ(parts.count("xl/pivotCache/_rels/pivotCacheDefinition1.xml.rels"), 1u);
  const std::string& cacheRels = parts.at("xl/pivotCache/_rels/pivotCacheDefinition1.xml.rels");
  EXPECT_NE(cacheRels.find("Id=\"" + recordsId + "\""), std::string::npos) << cacheRels;
  EXPECT_NE(cacheRels.find("pivotCacheRecords1.xml"), std::string::npos) << cacheRels;
  EXPECT_EQ(Attribute(table, "pivotTableDefinition", "refreshOnLoad"), "(none)");
  // The workbook part lists the cache, and the relationships join the parts.
  EXPECT_EQ(Attribute(parts.at("xl/workbook.xml"), "pivotCache", "cacheId"), after[4]);
  EXPECT_NE(parts.at("xl/_rels/workbook.xml.rels").find("pivotCache/pivotCacheDefinition1.xml"), std::string::npos);
  EXPECT_NE(parts.at("xl/worksheets/_rels/sheet1.xml.rels").find("pivotTables/pivotTable1.xml"), std::string::npos);
  EXPECT_NE(parts.at("xl/pivotTables/_rels/pivotTable1.xml.rels").find("pivotCache/pivotCacheDefinition1.xml"),
            std::string::npos);
}

TEST(XlsxPivot, AColumnInsertedElsewhereOrRightOfThemChangesNothing) {
  TPivotBook b;
  const std::vector<std::string> before = Recorded("before");
  b.InsertColumn(1, 0);   // another sheet
  b.InsertColumn(0, 20);  // right of source and location
  const std::map<std::string, std::string> parts = SavePivots(b.W);
  EXPECT_EQ(Attribute(parts.at("xl/pivotCache/pivotCacheDefinition1.xml"), "worksheetSource", "ref"), before[2]);
  EXPECT_EQ(Attribute(parts.at("xl/pivotTables/pivotTable1.xml"), "location", "ref"), before[3]);
}

TEST(XlsxPivot, CachesWithoutPivotTableAndPivotTablesWithoutCacheAreLeftOut) {
  TPivotBook b;
  std::vector<std::string> traced;
  TDedoDivTrace::Set_OnError([&](TDedoDivErrorInfo& info) { traced.push_back(Utf8(info.Get_Message())); });
  b.Tables()->FList[0]->FCache = nullptr;  // as when its cacheId named no cache
  const std::map<std::string, std::string> parts = SavePivots(b.W);
  TDedoDivTrace::Set_OnError({});
  EXPECT_EQ(b.Tables()->Count(), 0);
  EXPECT_EQ(b.Caches().Get_Count(), 0);
  EXPECT_EQ(parts.count("xl/pivotCache/pivotCacheDefinition1.xml"), 0u);
  EXPECT_EQ(parts.count("xl/pivotTables/pivotTable1.xml"), 0u);
  EXPECT_EQ(parts.at("xl/workbook.xml").find("pivotCache"), std::string::npos);
  ASSERT_EQ(traced.size(), 1u);
}

TEST(XlsxPivot, ASheetCopiedIntoAnotherWorkbookTakesACopyOfTheCache) {
  auto source = std::make_unique<TPivotBook>();
  TPivotBook dest;
  const TXlsxPivotCache* sourceCache = source->Caches().FList[0].get();
  dest.W.InsertSheets(0, 2, 1, &source->W, nullptr);
  TXlsxPivotTableList* copied = dest.Tables(2);
  ASSERT_NE(copied, nullptr);
  ASSERT_EQ(copied->Count(), 1);
  const TXlsxPivotCache* cache = copied->FList[0]->FCache;
  ASSERT_NE(cache, nullptr);
  EXPECT_NE(cache, sourceCache);
  ASSERT_EQ(dest.Caches().Get_Count(), 2);
  EXPECT_EQ(cache, dest.Caches().FList[1].get());
  EXPECT_NE(cache->FCacheId, dest.Caches().FList[0]->FCacheId);
  // Within one workbook a copy shares the cache.
  dest.W.InsertSheets(0, 3, 1, nullptr, nullptr);
  EXPECT_EQ(dest.Tables(3)->FList[0]->FCache, dest.Tables(0)->FList[0]->FCache);
  // The source can go: the destination's pivots hold nothing of it. (The
  // copied cells are cleared first: they are not the subject here.)
  dest.W.Sheets().Item(2).ClearRange(TXlsCellRange::Create(0, 0, TZozConsts::Max_Rows(), TZozConsts::Max_Columns()));
  source.reset();
  const std::map<std::string, std::string> parts = SavePivots(dest.W);
  EXPECT_TRUE(parts.count("xl/pivotCache/pivotCacheDefinition2.xml"));
  EXPECT_TRUE(parts.count("xl/pivotTables/pivotTable3.xml"));
  EXPECT_EQ(Attribute(parts.at("xl/pivotTables/pivotTable2.xml"), "pivotTableDefinition", "cacheId"),
            std::to_string(cache->FCacheId));
}

TEST(XlsxPivot, ACopiedCacheSourceOwnsItsParts) {
  TCacheSourceRecord source(u"worksheet", -1);
  source.WorksheetSource = std::make_unique<TWorksheetSource>();
  source.WorksheetSource->Refe = TXlsCellRange::Create(0, 0, 4, 2);
  source.WorksheetSource->Sheet = u"Sheet1";
  source.Consolidation = std::make_unique<TConsolidation>();
  source.Consolidation->RangeSets.emplace_back();
  std::unique_ptr<TXlsxPivotRecord> copy = source.MemberwiseClone();
  auto& c = dynamic_cast<TCacheSourceRecord&>(*copy);
  ASSERT_TRUE(c.WorksheetSource);
  EXPECT_NE(c.WorksheetSource.get(), source.WorksheetSource.get());
  EXPECT_NE(c.Consolidation.get(), source.Consolidation.get());
  source.WorksheetSource.reset();
  EXPECT_EQ(c.WorksheetSource->Sheet, u"Sheet1");
}

// A hand-made package: a cache of an external source with a records part,
// a pivot table using it and one whose cacheId names no cache.
TEST(XlsxPivot, AnExternalSourceIsKeptAsReadAndAnUnknownCacheIdLoadsWithoutCache) {
  TMiniPackage p;
  p.WorkbookXml = TMiniPackage::Workbook(
      "<sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets>"
      "<pivotCaches><pivotCache cacheId=\"5\" r:id=\"rId3\"/></pivotCaches>");
  p.WorkbookRels["rId1"] = {"worksheet", "worksheets/sheet1.xml"};
  p.WorkbookRels["rId3"] = {"pivotCacheDefinition", "pivotCache/pivotCacheDefinition1.xml"};
  const std::string main = std::string(" xmlns=\"") + MainNsText + "\" xmlns:r=\"" + RelNsText + "\"";
  const std::string external =
      "<cacheSource type=\"external\" connectionId=\"4\"><extLst><ext uri=\"{X}\"/></extLst></cacheSource>";
  p.Parts["xl/pivotCache/pivotCacheDefinition1.xml"] = {
      "application/vnd.openxmlformats-officedocument.spreadsheetml.pivotCacheDefinition+xml",
      "<pivotCacheDefinition" + main +
          " xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" mc:Ignorable=\"xr\" "
          "xmlns:xr=\"http://schemas.microsoft.com/office/spreadsheetml/2014/revision\" r:id=\"rId1\" "
          "refreshOnLoad=\"0\" recordCount=\"2\" xr:uid=\"{A}\">" +
          external + "<cacheFields count=\"0\"/></pivotCacheDefinition>"};
  p.Parts["xl/pivotCache/pivotCacheRecords1.xml"] = {
      "application/vnd.openxmlformats-officedocument.spreadsheetml.pivotCacheRecords+xml",
      "<pivotCacheRecords" + main + " count=\"0\"/>"};
  p.OtherRels["xl/pivotCache/_rels/pivotCacheDefinition1.xml.rels"] =
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
      "Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/pivotCacheRecords\" "
      "Target=\"pivotCacheRecords1.xml\"/></Relationships>";
  p.Parts["xl/worksheets/sheet1.xml"] = {"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml",
                                         "<worksheet" + main + "><sheetData/></worksheet>"};
  p.OtherRels["xl/worksheets/_rels/sheet1.xml.rels"] =
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
      "pivotTable\" Target=\"../pivotTables/pivotTable1.xml\"/>"
      "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
      "pivotTable\" Target=\"../pivotTables/pivotTable2.xml\"/></Relationships>";
  for (const std::string n : {"1", "2"})
    p.Parts["xl/pivotTables/pivotTable" + n + ".xml"] = {
        "application/vnd.openxmlformats-officedocument.spreadsheetml.pivotTable+xml",
        "<pivotTableDefinition" + main + " name=\"P" + n + "\" cacheId=\"" + (n == "1" ? "5" : "9") +
            "\"><location ref=\"B2:C4\" firstHeaderRow=\"1\" firstDataRow=\"1\" firstDataCol=\"1\"/>"
            "</pivotTableDefinition>"};

  TTextFormulaBuilder builder;
  TXlsxReaderEntries entries = DefaultXlsxReaderEntries();
  entries.CreateSheet = [](TSheetType, TWorkbookGlobals& globals) -> std::unique_ptr<TSheet> {
    return std::make_unique<testing_support::TCellsOnlySheet>(&globals);
  };
  entries.Formulas = &builder;
  TWorkbook w(nullptr);
  LoadBytes(p.Bytes(), w, &entries);
  TXlsxPivotTableList* tables = w.Sheets().Item(0).XlsxPivotTables.get();
  ASSERT_NE(tables, nullptr);
  ASSERT_EQ(tables->Count(), 2);
  EXPECT_NE(tables->FList[0]->FCache, nullptr);
  EXPECT_EQ(tables->FList[1]->FCache, nullptr);

  const std::map<std::string, std::string> parts = SavePivots(w);
  EXPECT_EQ(tables->Count(), 1);
  const std::string& cache = parts.at("xl/pivotCache/pivotCacheDefinition1.xml");
  // As read (the kept element carries its own namespace declaration).
  EXPECT_NE(cache.find(" type=\"external\" connectionId=\"4\"><extLst><ext uri=\"{X}\"/></extLst></cacheSource>"),
            std::string::npos)
      << cache;
  EXPECT_EQ(cache.find("Ignorable"), std::string::npos) << "its prefixes are not declared again";
  EXPECT_NE(cache.find("xr:uid=\"{A}\""), std::string::npos) << cache;
  EXPECT_EQ(Attribute(cache, "pivotCacheDefinition", "refreshOnLoad"), "1");
  // The records part comes back as read, under the definition's new id.
  ASSERT_EQ(parts.count("xl/pivotCache/pivotCacheRecords1.xml"), 1u);
  EXPECT_NE(parts.at("xl/pivotCache/pivotCacheRecords1.xml").find("count=\"0\""), std::string::npos);
  EXPECT_NE(Attribute(cache, "pivotCacheDefinition", "r:id"), "(none)");
  EXPECT_EQ(Attribute(parts.at("xl/pivotTables/pivotTable1.xml"), "pivotTableDefinition", "cacheId"), "5");
  EXPECT_EQ(parts.count("xl/pivotTables/pivotTable2.xml"), 0u);
}

// The workbook's names as the search for unused names sees them: "Other"
// at 0, "Scores" at 1 (whose formula uses no name).
class TTwoNames : public IDeletedRangesNames {
 public:
  TParsedTokenList* NameFormula(int32_t) override { return nullptr; }
  int32_t GlobalNamePos(const UString& name) override {
    return name == u"Other" ? 0 : StringComparer::OrdinalIgnoreCase()->Equals(name, u"Scores") ? 1 : -1;
  }
  bool TableExists(const UString&) override { return false; }
  bool IsLocalExternSheet(int32_t) override { return true; }
};

TEST(XlsxPivot, ANameACacheReadsFromIsInUse) {
  TXlsxPivotCacheList caches;
  caches.FList.push_back(std::make_unique<TXlsxPivotCache>());
  auto source = std::make_unique<TCacheSourceRecord>(u"worksheet", -1);
  source->WorksheetSource = std::make_unique<TWorksheetSource>();
  source->WorksheetSource->Name = u"SCORES";
  caches.FList[0]->FRecords.push_back(std::move(source));
  TTwoNames names;
  TDeletedRanges deleted(2);
  caches.UpdateDeletedRanges(deleted, names);
  EXPECT_FALSE(deleted.Referenced(0));
  EXPECT_TRUE(deleted.Referenced(1));
  // The pass that renumbers names leaves the marks alone.
  TDeletedRanges update(2);
  update.Update = true;
  caches.UpdateDeletedRanges(update, names);
  EXPECT_FALSE(update.Referenced(1));
}

} }  // namespace
}  // namespace dedodiv
