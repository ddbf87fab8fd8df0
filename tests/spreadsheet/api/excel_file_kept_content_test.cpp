// What a workbook keeps from open to save that no reader interprets, and
// what of it follows the cells: sheet elements (sortState, ignoredErrors,
// phoneticPr, sheetCalcPr, customProperties with their parts), workbook
// elements (the code name, functionGroups, customWorkbookViews,
// webPublishing), the document thumbnail and printer settings, cells that
// point into the metadata part (dynamic arrays, pictures in cells) with the
// parts behind them, formulas no parser takes, packages whose part names
// differ only in letter case, the filter database names, form controls, a
// chart whose part no reader here takes (its setters are refused), page
// setup and workbook words beside settings of their own, pictures in WMF
// and the parts a chart sheet relates beside its chart.
// Each goes through a plain re-save and through the answer-column cycle (a
// column inserted before D, a reply written, the copy saved); the copies are
// read back as XML, by this library and by openpyxl. Fixtures: tests/fixtures/kept_content (make_kept_content.py,
// make_form_controls.py).

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "platform/utf.h"
#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/chart/chart_fill_line.h"
#include "spreadsheet/chart/chart_layout.h"
#include "spreadsheet/chart/chart_plot_options.h"
#include "spreadsheet/chart/chart_series.h"
#include "spreadsheet/chart/excel_chart_interface.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/md5_stream.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/apivalues/image_properties.h"
#include "spreadsheet/drawing/client_anchor.h"
#include "spreadsheet/objects/drawing_group.h"
#include "spreadsheet/objects/kept_drawings.h"
#include "spreadsheet/objects/picture_store.h"
#include "spreadsheet/values/cell_address.h"
#include "spreadsheet/package/zip_reader.h"
#include "spreadsheet/package/parts_left_in_package.h"
#include "support/peer_script.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace api_test;

const std::string kPython = "/usr/bin/python3";

std::string Kept(const std::string& name) { return Fixture("kept_content/" + name); }

// Every member of a zip file: name -> bytes.
std::map<std::string, std::string> Members(const std::filesystem::path& path) {
  const std::vector<uint8_t> bytes = ReadBytes(path);
  TZippyReader zip(false);
  zip.Open(TMemoryStream_Create(bytes));
  std::map<std::string, std::string> members;
  for (int32_t i = 0; i < zip.FileList().Count(); ++i) {
    const TZipFileInfo& info = zip.FileList().ItemsByIndex(i);
    std::unique_ptr<TStream> stream = zip.GetFile(info);
    std::string data;
    char buffer[4096];
    for (int64_t n; (n = stream->Read(buffer, sizeof buffer)) > 0;) data.append(buffer, size_t(n));
    members[std::string(info.FileName.begin(), info.FileName.end())] = data;
  }
  return members;
}

// The first match of the pattern in the text, or "(none)"; with a group,
// the group's text.
std::string Find(const std::string& text, const std::string& pattern) {
  std::smatch m;
  if (!std::regex_search(text, m, std::regex(pattern))) return "(none)";
  return m.size() > 1 ? m[1].str() : m[0].str();
}

std::unique_ptr<DAziZada> OpenKept(const std::string& name) {
  auto xls = std::make_unique<DAziZada>();
  xls->Open(U16(Kept(name)));
  return xls;
}

// The workbench's job: a column before D over the used rows, a reply in D1.
void InsertAnswerColumn(DAziZada& xls) {
  const int32_t rows = xls.Get_RowCount();
  xls.InsertAndCopyRange(TXlsCellRange::Create(1, 4, rows, 4), 1, 4, 1, TZozInsertMode::ShiftRangeRight,
                         TRangeCopyMode::None);
  xls.SetCellValue(1, 4, TCellValue(UString(u"Reply")), -1);
}

// The lines openpyxl prints for the saved copy.
std::vector<std::string> PeerLines(const std::filesystem::path& copy) {
  std::string out;
  EXPECT_TRUE(::testing_support::RunPeerScript(kPython, "openpyxl_kept_content", ReadBytes(copy), out));
  return SplitLines(out);
}

bool Has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// openpyxl opens the copy and xmllint finds every XML part well formed.
void ExpectPeersRead(const std::filesystem::path& copy) {
  if (!::testing_support::PythonHasModule(kPython, "openpyxl")) return;
  std::string out;
  ASSERT_TRUE(::testing_support::RunPeerScript(kPython, "openpyxl_xmllint_parts", ReadBytes(copy), out));
  const std::vector<std::string> lines = SplitLines(out);
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(lines[0].starts_with("sheets=")) << out;
  for (const std::string& line : lines)
    if (line.starts_with("xmllint ")) EXPECT_TRUE(line.ends_with(" 0")) << line;
}

// --- Sheet and workbook elements, thumbnail, printer settings ---

TEST(ExcelFileKeptContent, SheetAndWorkbookElementsComeBackAtTheirPlace) {
  TTempFolder folder;
  OpenKept("sheet_settings.xlsx")->Save(folder.File("copy.xlsx"));
  const auto parts = Members(folder.Path / "copy.xlsx");
  const std::string& sheet = parts.at("xl/worksheets/sheet1.xml");
  // Each element at its place among the children, so the part stays valid.
  EXPECT_NE(Find(sheet, "</sheetData><sheetCalcPr[^>]* fullCalcOnLoad=\"1\""), "(none)") << sheet;
  EXPECT_EQ(Find(sheet, "<sortState[^>]* ref=\"([^\"]*)\""), "A2:F6");
  EXPECT_EQ(Find(sheet, "<sortCondition descending=\"1\" ref=\"([^\"]*)\""), "D2:D6");
  EXPECT_NE(Find(sheet, "<phoneticPr[^>]* fontId=\"1\" type=\"noConversion\""), "(none)");
  EXPECT_EQ(Find(sheet, "<ignoredError sqref=\"([^\"]*)\" numberStoredAsText=\"1\"/>"), "E2:E6 B3");
  EXPECT_NE(Find(sheet, "<pageMargins[^>]*/><pageSetup[^>]*/>.*<customProperties[^>]*>.*</customProperties>"
                        "<ignoredErrors[^>]*>"),
            "(none)")
      << sheet;
  EXPECT_LT(sheet.find("<sortState"), sheet.find("<phoneticPr"));
  EXPECT_LT(sheet.find("<phoneticPr"), sheet.find("<pageMargins"));
  // The custom property's part comes along under the id the element names.
  const std::string rid = Find(sheet, "<customPr name=\"Grader\" r:id=\"([^\"]*)\"");
  const std::string& rels = parts.at("xl/worksheets/_rels/sheet1.xml.rels");
  const std::string target = Find(rels, "Id=\"" + rid + "\"[^>]*Target=\"([^\"]*)\"");
  ASSERT_NE(target, "(none)") << rels;
  const std::string property = target.substr(target.find_last_of('/') + 1);
  const std::string expected = Members(Kept("sheet_settings.xlsx")).at("xl/customProperty1.bin");
  int32_t same = 0;
  for (const auto& [name, data] : parts)
    if (name.ends_with("/" + property) && data == expected) ++same;
  EXPECT_EQ(same, 1) << target;

  const std::string& workbook = parts.at("xl/workbook.xml");
  EXPECT_EQ(Find(workbook, "<workbookPr[^>]* codeName=\"([^\"]*)\""), "ThisWorkbook") << workbook;
  EXPECT_NE(Find(workbook, "</sheets><functionGroups[^>]* builtInGroupCount=\"18\"><functionGroup name=\"Grading\"/>"
                           "</functionGroups>"),
            "(none)")
      << workbook;
  EXPECT_NE(Find(workbook, "<calcPr[^>]*/><customWorkbookViews[^>]*><customWorkbookView name=\"Marking\""), "(none)");
  EXPECT_NE(Find(workbook, "<webPublishing[^>]* codePage=\"1252\""), "(none)");

  // The thumbnail, with the package's relationship to it.
  EXPECT_NE(Find(parts.at("_rels/.rels"), "relationships/metadata/thumbnail\" Target=\"/?docProps/thumbnail.jpeg\""),
            "(none)")
      << parts.at("_rels/.rels");
  ASSERT_TRUE(parts.count("docProps/thumbnail.jpeg"));
  EXPECT_EQ(parts.at("docProps/thumbnail.jpeg").substr(0, 2), "\xFF\xD8");
  // The page setup, as openpyxl reads it.
  if (!::testing_support::PythonHasModule(kPython, "openpyxl")) GTEST_SKIP() << "python3-openpyxl missing";
  const std::vector<std::string> lines = PeerLines(folder.Path / "copy.xlsx");
  EXPECT_TRUE(Has(lines, "codeName=ThisWorkbook"));
  EXPECT_TRUE(Has(lines, "sheet=Answers|9|landscape|300"));
}

TEST(ExcelFileKeptContent, CellsNamedByKeptElementsFollowInsertedAndDeletedColumns) {
  struct {
    const char* What;
    bool Insert;
    const char* Sort;
    const char* SortBy;
    const char* Ignored;
  } cases[] = {
      // The answer column before D: what stood at D or right of it moves on.
      {"insert before D", true, "A2:G6", "E2:E6", "F2:F6 B3"},
      // Column B deleted: the ignored error on B3 goes, the rest moves back.
      {"delete B", false, "A2:E6", "C2:C6", "D2:D6"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    TTempFolder folder;
    std::unique_ptr<DAziZada> xls = OpenKept("sheet_settings.xlsx");
    if (c.Insert)
      InsertAnswerColumn(*xls);
    else
      xls->DeleteRange(TXlsCellRange::Create(1, 2, xls->Get_RowCount(), 2), TZozInsertMode::ShiftRangeRight);
    xls->Save(folder.File("copy.xlsx"));
    const std::string sheet = Members(folder.Path / "copy.xlsx").at("xl/worksheets/sheet1.xml");
    EXPECT_EQ(Find(sheet, "<sortState[^>]* ref=\"([^\"]*)\""), c.Sort);
    EXPECT_EQ(Find(sheet, "<sortCondition descending=\"1\" ref=\"([^\"]*)\""), c.SortBy);
    EXPECT_EQ(Find(sheet, "<ignoredError sqref=\"([^\"]*)\""), c.Ignored);
    EXPECT_NE(Find(sheet, "<phoneticPr"), "(none)");
    EXPECT_NE(Find(sheet, "<customProperties"), "(none)");
  }
}

// --- Cell metadata: dynamic arrays and pictures in cells ---

TEST(ExcelFileKeptContent, CellMetadataAndTheRichValuesComeBackOnTheirCells) {
  struct {
    const char* What;
    bool Insert;
    const char* Picture;  // the cell with vm="1"
    const char* Sorted;   // the dynamic array's first cell
    const char* Unique;
    const char* SortFormula;
    const char* SortedLast;  // the array's last cell
  } cases[] = {
      {"plain re-save", false, "F2", "G2", "H2", "_xlfn._xlws.SORT(D2:D6)", "G6"},
      {"answer column before D", true, "G2", "H2", "I2", "_xlfn._xlws.SORT(E2:E6)", "H6"},
  };
  const auto source = Members(Kept("cell_metadata.xlsx"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    TTempFolder folder;
    std::unique_ptr<DAziZada> xls = OpenKept("cell_metadata.xlsx");
    if (c.Insert) InsertAnswerColumn(*xls);
    xls->Save(folder.File("copy.xlsx"));
    const auto parts = Members(folder.Path / "copy.xlsx");
    const std::string& sheet = parts.at("xl/worksheets/sheet1.xml");
    EXPECT_EQ(Find(sheet, "<c r=\"([A-Z]+[0-9]+)\"[^>]* vm=\"1\""), c.Picture) << sheet;
    EXPECT_EQ(Find(sheet, "<c r=\"([A-Z]+[0-9]+)\"[^>]* cm=\"1\"[^>]*><f t=\"array\" ref=\"[^\"]*\">_xlfn._xlws"),
              c.Sorted);
    EXPECT_EQ(Find(sheet, "<c r=\"([A-Z]+[0-9]+)\"[^>]* cm=\"1\"[^>]*><f t=\"array\" ref=\"[^\"]*\">_xlfn.UNIQUE"),
              c.Unique);
    EXPECT_NE(sheet.find(c.SortFormula), std::string::npos);
    // The workbook asked for a full calculation on load, so the copy is
    // calculated: the sorted array ends with the largest score, also where
    // the insertion moved it.
    EXPECT_EQ(Find(sheet, std::string("<c r=\"") + c.SortedLast + "\"[^>]*><v>([^<]*)</v>"), "10") << sheet;
    // The picture's cell keeps its cached error, which the value metadata
    // turns into the picture.
    EXPECT_NE(Find(sheet, std::string("<c r=\"") + c.Picture + "\"[^>]*t=\"e\"[^>]*><v>#VALUE!</v>"), "(none)");
    // The metadata and the rich values, byte for byte, reached from the workbook.
    const std::string& rels = parts.at("xl/_rels/workbook.xml.rels");
    for (const char* type : {"relationships/sheetMetadata", "relationships/rdRichValue\"",
                             "relationships/rdRichValueStructure", "relationships/rdRichValueTypes",
                             "relationships/richValueRel"})
      EXPECT_NE(rels.find(type), std::string::npos) << type << "\n" << rels;
    for (const char* name : {"xl/metadata.xml", "xl/richData/rdrichvalue.xml", "xl/richData/richValueRel.xml",
                             "xl/media/image1.png"}) {
      ASSERT_TRUE(parts.count(name)) << name;
      EXPECT_EQ(parts.at(name), source.at(name)) << name;
    }
    EXPECT_NE(Find(parts.at("xl/richData/_rels/richValueRel.xml.rels"), "Target=\"[^\"]*image1.png\""), "(none)");
  }
}

TEST(ExcelFileKeptContent, CellMetadataFollowsDeletedAndMovedCells) {
  TTempFolder folder;
  std::unique_ptr<DAziZada> xls = OpenKept("cell_metadata.xlsx");
  // Column F (the picture) deleted: its metadata goes with it; the arrays
  // move back one column.
  xls->DeleteRange(TXlsCellRange::Create(1, 6, xls->Get_RowCount(), 6), TZozInsertMode::ShiftRangeRight);
  xls->Save(folder.File("copy.xlsx"));
  const std::string sheet = Members(folder.Path / "copy.xlsx").at("xl/worksheets/sheet1.xml");
  EXPECT_EQ(Find(sheet, "vm=\"1\""), "(none)");
  EXPECT_EQ(Find(sheet, "<c r=\"([A-Z]+[0-9]+)\"[^>]* cm=\"1\""), "F2");
}

TEST(ExcelFileKeptContent, NoMetadataPartNoMetadataIndices) {
  // A copy into a new workbook has no metadata part: its cells point nowhere.
  TTempFolder folder;
  std::unique_ptr<DAziZada> source = OpenKept("cell_metadata.xlsx");
  DAziZada target;
  target.NewFile(1);
  target.InsertAndCopySheets(1, 1, 1, source.get());
  target.Save(folder.File("copy.xlsx"));
  const std::string sheet = Members(folder.Path / "copy.xlsx").at("xl/worksheets/sheet1.xml");
  EXPECT_EQ(Find(sheet, " (cm|vm)=\""), "(none)") << sheet;
}

// --- Formulas that do not parse ---

TEST(ExcelFileKeptContent, FormulasThatDoNotParseBecomeRefErrorsWithTheDefaultErrorActions) {
  TTempFolder folder;
  std::unique_ptr<DAziZada> xls = OpenKept("bad_formulas.xlsx");
  for (int32_t row : {2, 3, 4}) EXPECT_EQ(FormulaText(*xls, 1, row, 5), u"=#REF!") << row;
  // The table column named "Col[" is read with its escaped bracket.
  EXPECT_EQ(FormulaText(*xls, 1, 2, 10), u"=SUBTOTAL(109,Points[Col'[])");
  // The cycle writes the copy, which opens again with the table's formula.
  InsertAnswerColumn(*xls);
  xls->Save(folder.File("copy.xlsx"));
  DAziZada again;
  again.Open(folder.File("copy.xlsx"));
  EXPECT_EQ(FormulaText(again, 1, 2, 11), u"=SUBTOTAL(109,Points[Col'[])");
  // The formulas that did not parse keep the results they were read with,
  // though the insertion made the workbook recalculate; a formula that is
  // #REF! as written is one, and gives #REF!.
  for (int32_t row : {2, 3, 4}) EXPECT_EQ(FormulaText(again, 1, row, 6), u"=#REF!") << row;
  EXPECT_EQ(FormulaNumber(again, 1, 2, 6), 18);
  EXPECT_EQ(FormulaNumber(again, 1, 3, 6), 8);
  int32_t xf = -1;
  const TCellValue written = again.GetCellValue(1, 4, 6, xf);
  ASSERT_TRUE(written.IsFormula());
  EXPECT_TRUE(written.AsFormula().FormulaResult().IsError());
}

TEST(ExcelFileKeptContent, FormulasThatDoNotParseStopTheLoadWhenAskedTo) {
  for (TExcelFileErrorActions action :
       {TExcelFileErrorActions::ErrorOnXlsxInvalidName, TExcelFileErrorActions::ErrorOnXlsxInvalidFormula}) {
    DAziZada xls;
    xls.Set_ErrorActions(TEnumSet<TExcelFileErrorActions>{action});
    EXPECT_NE(MessageOf([&] { xls.Open(U16(Kept("bad_formulas.xlsx"))); }), "");
  }
  // In recovery mode nothing stops it.
  DAziZada recovering;
  recovering.Set_ErrorActions(TEnumSet<TExcelFileErrorActions>{TExcelFileErrorActions::ErrorOnXlsxInvalidFormula});
  recovering.Set_RecoveryMode(true);
  EXPECT_EQ(MessageOf([&] { recovering.Open(U16(Kept("bad_formulas.xlsx"))); }), "");
}

// --- Part names that differ only in letter case ---

TEST(ExcelFileKeptContent, PartsWhoseNamesDifferOnlyInCaseAreBothRead) {
  TTempFolder folder;
  std::unique_ptr<DAziZada> xls = OpenKept("case_parts.xlsx");
  ASSERT_EQ(xls->Get_SheetCount(), 2);
  int32_t xf = -1;
  xls->Set_ActiveSheet(2);
  EXPECT_EQ(xls->GetCellValue(1, 1, xf).ToSimpleString(), u"only here");
  xls->Set_ActiveSheet(1);
  EXPECT_EQ(xls->GetCellValue(2, 1, xf).ToSimpleString(), u"Aiko");
  InsertAnswerColumn(*xls);
  xls->Save(folder.File("copy.xlsx"));
  if (!::testing_support::PythonHasModule(kPython, "openpyxl")) GTEST_SKIP() << "python3-openpyxl missing";
  const std::vector<std::string> lines = PeerLines(folder.Path / "copy.xlsx");
  EXPECT_TRUE(Has(lines, "sheet=Second|None|None|None"));
  EXPECT_TRUE(Has(lines, "A1=only here"));
  EXPECT_TRUE(Has(lines, "A2=Aiko"));
  EXPECT_TRUE(Has(lines, "D1=Reply"));
}

// --- The built-in filter database name ---

// A sheet keeps its filter database name without an autofilter, and the
// range moves with the cells as other names do. The file (from the corpus)
// names A1:Y1 of its first sheet and A1:AL68 of its second, neither with an
// autofilter.
TEST(ExcelFileKeptContent, FilterDatabaseNamesStayAndFollowTheCells) {
  struct {
    const char* What;
    int32_t Sheet;  // 0: plain re-save
    bool Insert;
    const char* First;
    const char* Second;
  } cases[] = {
      {"re-save", 0, false, "'Node Master'!$A$1:$Y$1", "'Attribute Master'!$A$1:$AL$68"},
      {"insert before D on the first sheet", 1, true, "'Node Master'!$A$1:$Z$1", "'Attribute Master'!$A$1:$AL$68"},
      {"delete B on the second sheet", 2, false, "'Node Master'!$A$1:$Y$1", "'Attribute Master'!$A$1:$AK$68"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    TTempFolder folder;
    DAziZada xls;
    xls.Open(U16(Fixture("../corpus/poi/57523.xlsx")));
    if (c.Sheet > 0) {
      xls.Set_ActiveSheet(c.Sheet);
      if (c.Insert)
        InsertAnswerColumn(xls);
      else
        xls.DeleteRange(TXlsCellRange::Create(1, 2, xls.Get_RowCount(), 2), TZozInsertMode::ShiftRangeRight);
    }
    xls.Save(folder.File("copy.xlsx"));
    const std::string workbook = Members(folder.Path / "copy.xlsx").at("xl/workbook.xml");
    const std::string name = "<definedName name=\"_xlnm._FilterDatabase\" hidden=\"1\" localSheetId=\"";
    EXPECT_EQ(Find(workbook, name + "0\">([^<]*)<"), c.First) << workbook;
    EXPECT_EQ(Find(workbook, name + "1\">([^<]*)<"), c.Second) << workbook;
  }
}

// --- Form controls ---

// The check box (E2:G4, linked to $B$2) and the button (E5:G7) of the
// fixture, each a VML shape, a control inside mc:AlternateContent with its
// anchor in cells, and a control-property part (make_form_controls.py).
TEST(ExcelFileKeptContent, FormControlsComeBackWithTheirPartsAndFollowTheCells) {
  struct {
    const char* What;
    int32_t Change;  // 0 none, 1 the answer column before D, 2 column B deleted over the used rows
    const char* CheckBox;  // from and to columns of the control's anchor
    const char* Button;
    const char* CheckBoxVml;
  } cases[] = {
      {"re-save", 0, "4 6", "4 6", "4, 0, 1, 0, 6, 0, 3, 0"},
      // The insert covers rows 1 to 4: the check box moves, the button below stays.
      {"insert before D", 1, "5 7", "4 6", "5, 0, 1, 0, 7, 0, 3, 0"},
      {"delete B", 2, "3 5", "4 6", "3, 0, 1, 0, 5, 0, 3, 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    TTempFolder folder;
    std::unique_ptr<DAziZada> xls = OpenKept("form_controls.xlsx");
    if (c.Change == 1) InsertAnswerColumn(*xls);
    if (c.Change == 2)
      xls->DeleteRange(TXlsCellRange::Create(1, 2, xls->Get_RowCount(), 2), TZozInsertMode::ShiftRangeRight);
    xls->Save(folder.File("copy.xlsx"));
    const auto parts = Members(folder.Path / "copy.xlsx");
    const std::string& sheet = parts.at("xl/worksheets/sheet1.xml");
    const auto columns = [&](const std::string& shape) {
      return Find(sheet, "<control shapeId=\"" + shape + "\"[^>]*>[\\s\\S]*?<from><xdr:col>(\\d+)</xdr:col>") + " " +
             Find(sheet, "<control shapeId=\"" + shape + "\"[^>]*>[\\s\\S]*?<to><xdr:col>(\\d+)</xdr:col>");
    };
    EXPECT_EQ(columns("1025"), c.CheckBox) << sheet;
    EXPECT_EQ(columns("1026"), c.Button) << sheet;
    // Form controls alone are an extension: the list stands inside its
    // alternate content, as read.
    EXPECT_NE(Find(sheet, "<mc:AlternateContent[^>]*><mc:Choice [^>]*Requires=\"x14\"[^>]*><controls[ >]"), "(none)") << sheet;
    ExpectPeersRead(folder.Path / "copy.xlsx");
    // The VML shape the control stands on says the same.
    const std::string vml = Find(sheet, "<legacyDrawing r:id=\"([^\"]*)\"");
    const std::string& rels = parts.at("xl/worksheets/_rels/sheet1.xml.rels");
    const std::string vmlTarget = Find(rels, "Id=\"" + vml + "\"[^>]*Target=\"\\.\\./([^\"]*)\"");
    ASSERT_TRUE(parts.count("xl/" + vmlTarget)) << rels;
    EXPECT_EQ(Find(parts.at("xl/" + vmlTarget), "_x0000_s1025[\\s\\S]*?<x:Anchor>([^<]*)<"), c.CheckBoxVml);
    // Each control reaches its property part.
    const std::string rid = Find(sheet, "<control shapeId=\"1025\" r:id=\"([^\"]*)\"");
    const std::string target = Find(rels, "Id=\"" + rid + "\"[^>]*Target=\"\\.\\./([^\"]*)\"");
    ASSERT_TRUE(parts.count("xl/" + target)) << rels;
    const std::string& prop = parts.at("xl/" + target);
    EXPECT_NE(Find(prop, "objectType=\"CheckBox\""), "(none)") << prop;
    EXPECT_NE(Find(prop, "checked=\"Checked\""), "(none)") << prop;
    EXPECT_NE(Find(parts.at("[Content_Types].xml"), "controlproperties\\+xml"), "(none)");
  }
}

// --- Custom sheet views and publishing items ---

TEST(ExcelFileKeptContent, CustomSheetViewsAndPublishingItemsComeBack) {
  TTempFolder folder;
  OpenKept("sheet_views.xlsx")->Save(folder.File("copy.xlsx"));
  const auto parts = Members(folder.Path / "copy.xlsx");
  const std::string& sheet = parts.at("xl/worksheets/sheet1.xml");
  EXPECT_NE(Find(sheet, "<customSheetViews[^>]*><customSheetView guid=\"\\{6F1E2A3B-1111-4C2D-9E8F-0123456789AB\\}\"[^>]*>"
                        "<pane [^>]*topLeftCell=\"C2\""),
            "(none)")
      << sheet;
  EXPECT_EQ(Find(sheet, "<webPublishItem [^>]*sourceRef=\"([^\"]*)\""), "A1:F6");
  // Each at its place among the children.
  EXPECT_LT(sheet.find("</sheetData>"), sheet.find("<customSheetViews"));
  const size_t margins = sheet.find("<pageMargins", sheet.find("</customSheetViews>"));
  EXPECT_NE(margins, std::string::npos);
  EXPECT_LT(margins, sheet.find("<webPublishItems"));
  // The view's page setup reaches its own printer settings.
  const std::string rid = Find(sheet, "<customSheetView [\\s\\S]*<pageSetup [^>]*r:id=\"([^\"]*)\"");
  const std::string& rels = parts.at("xl/worksheets/_rels/sheet1.xml.rels");
  const std::string target = Find(rels, "Id=\"" + rid + "\"[^>]*Target=\"\\.\\./([^\"]*)\"");
  ASSERT_TRUE(parts.count("xl/" + target)) << rels;
  EXPECT_EQ(parts.at("xl/" + target), Members(Kept("sheet_views.xlsx")).at("xl/printerSettings/printerSettings2.bin"));
  ExpectPeersRead(folder.Path / "copy.xlsx");
  if (!::testing_support::PythonHasModule(kPython, "openpyxl")) GTEST_SKIP() << "python3-openpyxl missing";
  EXPECT_TRUE(Has(PeerLines(folder.Path / "copy.xlsx"), "A2=Aiko"));
}

// --- A table's totals row and the rules that name the table ---

// The totals functions stand in the table part alone (the totals cells are
// left out); a rename reaches the rules of the conditional format and the
// validation that name the table.
TEST(ExcelFileKeptContent, TableTotalsAndRulesNamingTheTableComeBack) {
  struct {
    const char* What;
    const char16_t* Rename;  // none: plain re-save
    const char* Table;
  } cases[] = {{"re-save", nullptr, "Points"}, {"rename", u"Marks", "Marks"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    TTempFolder folder;
    std::unique_ptr<DAziZada> xls = OpenKept("table_totals.xlsx");
    if (c.Rename) EXPECT_EQ(xls->RenameTable(u"Points", c.Rename), c.Rename);
    xls->Save(folder.File("copy.xlsx"));
    const auto parts = Members(folder.Path / "copy.xlsx");
    const std::string& table = parts.at("xl/tables/table1.xml");
    EXPECT_EQ(Find(table, "<tableColumn [^>]*name=\"Student\"[^>]* totalsRowLabel=\"([^\"]*)\""), "Total") << table;
    EXPECT_EQ(Find(table, "<tableColumn [^>]*name=\"Points\"[^>]* totalsRowFunction=\"([^\"]*)\""), "sum") << table;
    EXPECT_EQ(Find(table, "<tableColumn [^>]*name=\"Total\"[^>]* totalsRowFunction=\"([^\"]*)\""), "average");
    const std::string& sheet = parts.at("xl/worksheets/sheet1.xml");
    EXPECT_EQ(Find(sheet, "<cfRule [^>]*><formula>([^<]*)</formula>"), std::string("D2&gt;AVERAGE(") + c.Table + "[Points])")
        << sheet;
    EXPECT_EQ(Find(sheet, "<formula1>([^<]*)</formula1>"), std::string("COUNTIF(") + c.Table + "[Answer],C2)&lt;2");
    ExpectPeersRead(folder.Path / "copy.xlsx");
    if (!::testing_support::PythonHasModule(kPython, "openpyxl")) continue;
    EXPECT_TRUE(Has(PeerLines(folder.Path / "copy.xlsx"), "A7=Total"));
  }
}

// --- A chart kept as read ---

// The chart part could not be read, so the chart is kept as read and
// written back unchanged: a change through the chart interface would be lost
// at the save, so each setter refuses it rather than reporting success, and
// the copy holds the part as it came.
TEST(ExcelFileKeptContent, AChartKeptAsReadRefusesChanges) {
  std::unique_ptr<DAziZada> xls = OpenKept("kept_chart.xlsx");
  std::shared_ptr<IExcelChart> chart = xls->GetChart(1, u"");
  ASSERT_TRUE(chart && chart->Get_IsXlsxChart());
  EXPECT_EQ(chart->Get_SeriesCount(), 0);
  const struct {
    const char* What;
    std::function<void(IExcelChart&)> Change;
  } changes[] = {
      {"style", [](IExcelChart& c) { c.Set_Style(TChartStyle::Create(3)); }},
      {"empty cells", [](IExcelChart& c) { c.Set_PlotEmptyCells(TPlotEmptyCells::Zero); }},
      {"hidden cells", [](IExcelChart& c) { c.Set_ShowDataInHiddenRowsAndCols(true); }},
      {"subchart", [](IExcelChart& c) { c.AddSubchart(TChartType::Bar, 0); }},
      {"series", [](IExcelChart& c) { c.DeleteSeries(1); }},
      {"axes", [](IExcelChart& c) { c.SetChartAxis(nullptr); }},
      {"title", [](IExcelChart& c) { c.SetTitle(nullptr); }},
      {"legend", [](IExcelChart& c) { c.RemoveChartLegend(); }},
      {"background", [](IExcelChart& c) { c.Set_Background(nullptr); }},
      {"font", [](IExcelChart& c) { c.Set_DefaultFont(TZozChartFont()); }},
      {"shape", [](IExcelChart& c) { c.AddAutoShape(nullptr); }},
      {"group options", [](IExcelChart& c) { c.SetChartOptions(1, nullptr); }},
      {"series set", [](IExcelChart& c) { c.SetSeries(1, TChartSeries_Create()); }},
      {"series set in a group", [](IExcelChart& c) { c.SetSeriesInSubchart(1, 1, TChartSeries_Create()); }},
      {"series added", [](IExcelChart& c) { c.AddSeries(TChartSeries_Create()); }},
      {"bubble sizes", [](IExcelChart& c) { c.SetBubbleSeries(1, TChartBubbleSeries_Create()); }},
      {"trendline", [](IExcelChart& c) { c.SetTrendline(1, 1, TChartTrendline_Create()); }},
      {"data labels", [](IExcelChart& c) { c.SetDataLabels({}); }},
      {"legend set", [](IExcelChart& c) { c.SetChartLegend(nullptr); }},
      {"plot area", [](IExcelChart& c) { c.Set_PlotArea(nullptr); }},
      {"object text", [](IExcelChart& c) { c.SetObjectText(1, u"", std::u16string(u"text")); }},
      {"object deleted", [](IExcelChart& c) { c.DeleteObject(1); }},
      {"picture", [](IExcelChart& c) { c.AddImage(std::vector<uint8_t>(), TXlsImgType::Png, nullptr); }},
      {"picture deleted", [](IExcelChart& c) { c.DeleteImage(1); }},
      {"picture cleared", [](IExcelChart& c) { c.ClearImage(1); }},
      {"linked cell", [](IExcelChart& c) { c.SetShapeLinkedCell(1, u"", TCellAddress::Create(1, 1)); }},
  };
  for (const auto& c : changes) {
    SCOPED_TRACE(c.What);
    try {
      c.Change(*chart);
      ADD_FAILURE() << "the change was taken";
    } catch (const Exception& e) {
      EXPECT_NE(platform::Utf16ToUtf8(e.Message()).find("kept as it was read"), std::string::npos)
          << platform::Utf16ToUtf8(e.Message());
    }
  }
  TTempFolder folder;
  xls->Save(folder.File("copy.xlsx"));
  const auto parts = Members(folder.Path / "copy.xlsx");
  const std::string chartPart = Members(Kept("kept_chart.xlsx")).at("xl/charts/chart1.xml");
  int32_t same = 0;
  for (const auto& [name, data] : parts)
    if (name.starts_with("xl/charts/") && data == chartPart) ++same;
  EXPECT_EQ(same, 1);
  ExpectPeersRead(folder.Path / "copy.xlsx");
}

// --- Page setup and workbook words beside settings of their own ---

// The page setup of sheet_settings.xlsx gives paper, orientation and
// resolutions beside usePrinterDefaults="false"; sheet_views.xlsx says
// dateCompatibility="0". Both words come back, beside what they stand with.
TEST(ExcelFileKeptContent, PrinterDefaultsAndDateCompatibilityComeBack) {
  for (bool cycle : {false, true}) {
    SCOPED_TRACE(cycle ? "answer column" : "re-save");
    TTempFolder folder;
    std::unique_ptr<DAziZada> settings = OpenKept("sheet_settings.xlsx");
    if (cycle) InsertAnswerColumn(*settings);
    settings->Save(folder.File("settings.xlsx"));
    const std::string sheet = Members(folder.Path / "settings.xlsx").at("xl/worksheets/sheet1.xml");
    const std::string pageSetup = Find(sheet, "<pageSetup [^>]*/>");
    EXPECT_NE(Find(pageSetup, "usePrinterDefaults=\"(0|false)\""), "(none)") << pageSetup;
    EXPECT_EQ(Find(pageSetup, "paperSize=\"([^\"]*)\""), "9") << pageSetup;
    EXPECT_EQ(Find(pageSetup, "orientation=\"([^\"]*)\""), "landscape") << pageSetup;
    EXPECT_EQ(Find(pageSetup, "horizontalDpi=\"([^\"]*)\""), "300") << pageSetup;
    ExpectPeersRead(folder.Path / "settings.xlsx");

    std::unique_ptr<DAziZada> views = OpenKept("sheet_views.xlsx");
    if (cycle) InsertAnswerColumn(*views);
    views->Save(folder.File("views.xlsx"));
    const std::string workbook = Members(folder.Path / "views.xlsx").at("xl/workbook.xml");
    EXPECT_EQ(Find(workbook, "<workbookPr [^>]*dateCompatibility=\"([^\"]*)\""), "0") << workbook;
    ExpectPeersRead(folder.Path / "views.xlsx");
    if (!::testing_support::PythonHasModule(kPython, "openpyxl")) continue;
    const std::vector<std::string> lines = PeerLines(folder.Path / "settings.xlsx");
    EXPECT_TRUE(Has(lines, "sheet=Answers|9|landscape|300"));
    EXPECT_TRUE(Has(lines, "printerDefaults=False"));
  }
  // A workbook that never said writes no date word.
  TTempFolder folder;
  OpenKept("table_totals.xlsx")->Save(folder.File("plain.xlsx"));
  EXPECT_EQ(Find(Members(folder.Path / "plain.xlsx").at("xl/workbook.xml"), "dateCompatibility"), "(none)");
}

// --- Pictures in WMF ---

// The pictures of wmf_picture.xlsx: a placeable metafile and one without the
// placeable header, which comes back without one (it gave no bounds).
TEST(ExcelFileKeptContent, WmfPicturesTravelWithTheirBytes) {
  const auto source = Members(Kept("wmf_picture.xlsx"));
  const std::vector<std::string> metafiles = {source.at("xl/media/image1.wmf"), source.at("xl/media/image2.wmf")};
  for (bool cycle : {false, true}) {
    SCOPED_TRACE(cycle ? "answer column" : "re-save");
    TTempFolder folder;
    std::unique_ptr<DAziZada> xls = OpenKept("wmf_picture.xlsx");
    if (cycle) InsertAnswerColumn(*xls);
    xls->Save(folder.File("copy.xlsx"));
    const auto parts = Members(folder.Path / "copy.xlsx");
    // Each picture's relationship names a part holding its metafile's
    // bytes, of the metafile's content type.
    const std::string& drawing = parts.at("xl/drawings/drawing1.xml");
    const std::string& rels = parts.at("xl/drawings/_rels/drawing1.xml.rels");
    const std::regex blip("<a:blip [^>]*r:embed=\"([^\"]*)\"");
    std::vector<std::string> written;
    for (auto it = std::sregex_iterator(drawing.begin(), drawing.end(), blip); it != std::sregex_iterator(); ++it) {
      const std::string target = Find(rels, "Id=\"" + (*it)[1].str() + "\"[^>]*Target=\"\\.\\./([^\"]*)\"");
      ASSERT_TRUE(parts.count("xl/" + target)) << rels;
      written.push_back(parts.at("xl/" + target));
      const std::string extension = target.substr(target.rfind('.') + 1);
      EXPECT_NE(Find(parts.at("[Content_Types].xml"), "Extension=\"" + extension + "\" ContentType=\"image/x-wmf\""),
                "(none)")
          << parts.at("[Content_Types].xml");
    }
    EXPECT_EQ(written, metafiles);
    ExpectPeersRead(folder.Path / "copy.xlsx");
    // PIL names both parts' content type beside their bytes.
    std::string media;
    ASSERT_TRUE(::testing_support::RunPeerScript(kPython, "pil_media_parts", ReadBytes(folder.Path / "copy.xlsx"),
                                                 media));
    EXPECT_EQ(SplitLines(media).size(), 2u) << media;
    for (const std::string& line : SplitLines(media)) EXPECT_NE(line.find(" image/x-wmf "), std::string::npos) << media;
  }
}

// --- Parts a chart sheet relates beside its chart ---

// The chart sheet of chart_sheet_parts.xlsx relates the printer settings of
// its custom view's page setup and, through drawingHF, a drawing with the
// header's picture.
TEST(ExcelFileKeptContent, AChartSheetKeepsItsViewsPrinterSettingsAndHeaderDrawing) {
  const auto source = Members(Kept("chart_sheet_parts.xlsx"));
  TTempFolder folder;
  std::unique_ptr<DAziZada> xls = OpenKept("chart_sheet_parts.xlsx");
  ASSERT_EQ(xls->Get_SheetCount(), 2);
  xls->Save(folder.File("copy.xlsx"));
  const auto parts = Members(folder.Path / "copy.xlsx");
  ASSERT_TRUE(parts.count("xl/chartsheets/sheet2.xml") || parts.count("xl/chartsheets/sheet1.xml"));
  const std::string sheetName = parts.count("xl/chartsheets/sheet1.xml") ? "sheet1.xml" : "sheet2.xml";
  const std::string& sheet = parts.at("xl/chartsheets/" + sheetName);
  const std::string& rels = parts.at("xl/chartsheets/_rels/" + sheetName + ".rels");
  const auto targetOf = [&](const std::string& rid) {
    return Find(rels, "Id=\"" + rid + "\"[^>]*Target=\"\\.\\./([^\"]*)\"");
  };
  const std::string view = Find(sheet, "<customSheetView [\\s\\S]*<pageSetup [^>]*r:id=\"([^\"]*)\"");
  ASSERT_TRUE(parts.count("xl/" + targetOf(view))) << sheet << "\n" << rels;
  EXPECT_EQ(parts.at("xl/" + targetOf(view)), source.at("xl/printerSettings/printerSettings3.bin"));
  const std::string hf = Find(sheet, "<drawingHF [^>]*r:id=\"([^\"]*)\"");
  ASSERT_TRUE(parts.count("xl/" + targetOf(hf))) << sheet << "\n" << rels;
  const std::string hfPart = "xl/" + targetOf(hf);
  EXPECT_NE(Find(parts.at(hfPart), "name=\"Header logo\""), "(none)");
  // The drawing reaches its picture.
  const std::string hfRels = hfPart.substr(0, hfPart.rfind('/')) + "/_rels" + hfPart.substr(hfPart.rfind('/')) + ".rels";
  ASSERT_TRUE(parts.count(hfRels)) << hfRels;
  const std::string image = Find(parts.at(hfRels), "Target=\"\\.\\./([^\"]*)\"");
  ASSERT_TRUE(parts.count("xl/" + image));
  EXPECT_EQ(parts.at("xl/" + image), source.at("xl/media/image1.png"));
  // The chart stays the sheet's chart, and not the header's drawing.
  const std::string chart = Find(sheet, "<drawing r:id=\"([^\"]*)\"");
  EXPECT_NE(targetOf(chart), targetOf(hf));
  ExpectPeersRead(folder.Path / "copy.xlsx");
  if (!::testing_support::PythonHasModule(kPython, "openpyxl")) return;
  EXPECT_TRUE(Has(PeerLines(folder.Path / "copy.xlsx"), "A2=Aiko"));
}

// --- Large kept parts left in the file ---

// A workbook opened from a file leaves the large parts of the drawings it
// keeps as read (here a picture of 775,702 bytes) in the file and reads them
// when a save writes them: the copy holds the parts of the copy of the same
// workbook opened from memory, on both roads a drawing takes (written from
// the objects, or as read), while the file is there and after it is gone.
// Written over in place, the file no longer holds them: a save that needs
// them fails and says why (the picture stays in the file on both roads).

bool LeavesAPart(const TPartsAndRelationships& part) {
  if (KeptPartLeftInPackage(part)) return true;
  for (const auto& child : part.RelatedParts)
    if (child && LeavesAPart(*child)) return true;
  return false;
}

bool LeavesKeptParts(DAziZada& xls) {
  for (int32_t i = 0; i < xls.Workbook().Sheets().Count(); ++i)
    if (const auto& drawings = xls.Workbook().Sheets().Item(i).KeptDrawings)
      for (const auto& drawing : drawings->Items)
        if (drawing->Parts && LeavesAPart(*drawing->Parts)) return true;
  return false;
}

// The drawings go out as read (kept) or from the objects.
void SaveDrawings(DAziZada& xls, const std::u16string& path, bool kept) {
  if (kept)
    for (int32_t i = 0; i < xls.Workbook().Sheets().Count(); ++i)
      if (auto& drawings = xls.Workbook().Sheets().Item(i).KeptDrawings) drawings->ObjectsIncomplete = true;
  xls.Save(path);
}

TEST(ExcelFileKeptContent, LargeKeptPartsAreReadFromTheFileTheWorkbookWasOpenedFrom) {
  const std::string fixture = Fixture("model_drawings/drawings_xls.xlsx");
  TTempFolder folder;
  for (const bool kept : {false, true}) {
    SCOPED_TRACE(kept ? "drawings written as read" : "drawings written from the objects");
    const std::string road = kept ? "kept" : "objects";
    DAziZada fromMemory;
    fromMemory.Open(*TMemoryStream_Create(ReadBytes(fixture)), TFileFormats::Automatic);
    EXPECT_FALSE(LeavesKeptParts(fromMemory));
    SaveDrawings(fromMemory, folder.File(road + "_memory.xlsx"), kept);
    const auto expected = Members(folder.Path / (road + "_memory.xlsx"));
    if (kept) EXPECT_EQ(expected.count("xl/media/image2.jpeg"), 1u);

    for (const bool removed : {false, true}) {
      SCOPED_TRACE(removed ? "the file is gone" : "the file is there");
      const std::filesystem::path source = folder.Path / "source.xlsx";
      std::filesystem::copy_file(fixture, source, std::filesystem::copy_options::overwrite_existing);
      DAziZada fromFile;
      fromFile.Open(U16(source.string()));
      EXPECT_TRUE(LeavesKeptParts(fromFile));
      if (removed) std::filesystem::remove(source);
      const std::string copy = road + (removed ? "_gone.xlsx" : "_there.xlsx");
      SaveDrawings(fromFile, folder.File(copy), kept);
      EXPECT_EQ(Members(folder.Path / copy), expected);
    }

    const std::filesystem::path source = folder.Path / "changed.xlsx";
    std::filesystem::copy_file(fixture, source, std::filesystem::copy_options::overwrite_existing);
    DAziZada changed;
    changed.Open(U16(source.string()));
    std::filesystem::last_write_time(source, std::filesystem::last_write_time(source) + std::chrono::seconds(10));
    std::string message = "(saved)";
    try {
      SaveDrawings(changed, folder.File(road + "_changed.xlsx"), kept);
    } catch (const Exception& e) {
      message = e.what();
    }
    EXPECT_NE(message.find("was changed after the workbook was opened"), std::string::npos) << message;
    EXPECT_FALSE(std::filesystem::exists(folder.Path / (road + "_changed.xlsx")));
  }
}

void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  ASSERT_TRUE(out.good()) << path;
}

// A damaged large part of a workbook opened from a file: a part whose
// CRC-32 is wrong, whose compressed data is cut short or has a byte
// changed, or whose local header points its data at the wrong place. The
// open reads each such part once: a chart part it refuses with the archive's
// error; a picture it leaves in the file, and an .xlsx save, which needs it,
// then fails with that error (the drawing is kept as read, but its objects
// are not among the sheet's, with a trace entry, so an .xls save goes on
// without them). A file damaged in place after the open, at its size and
// modification time (so that only the part's own checks can tell), fails
// every save that reads the picture, while the chart, held since the open,
// is saved whole. The error names the part, and a failed save leaves
// nothing behind. Fixtures: kept_content/damaged
// (make_damaged_large_parts.py); each damaged package has the size of the
// intact one.
TEST(ExcelFileKeptContent, ADamagedLargePartFailsTheOpenOrTheSaveWithTheArchivesError) {
  enum class TFails { Open, Save, XlsxSave, Nothing };
  struct TCase {
    std::string Damaged;  // the fixture, written over the intact one in place after the open with `InPlace`
    bool InPlace;
    TFails Fails;
    std::string Problem;
  };
  const std::string crc = "does not match its CRC-32", cut = "is cut short",
                    corrupt = "holds corrupt compressed data", entry = "Invalid zip file. The entry";
  const std::vector<TCase> cases = {
      {"chart_crc", false, TFails::Open, crc},
      {"chart_truncated", false, TFails::Open, cut},
      {"chart_local_header", false, TFails::Open, entry},
      {"chart_data", false, TFails::Open, entry},
      {"chart_data", true, TFails::Nothing, ""},
      {"chart_local_header", true, TFails::Nothing, ""},
      {"picture_crc", false, TFails::XlsxSave, crc},
      {"picture_truncated", false, TFails::XlsxSave, cut},
      // Its damaged local header puts the picture's data over the next
      // entry's: the open refuses the archive.
      {"picture_local_header", false, TFails::Open, entry},
      {"picture_data", false, TFails::XlsxSave, entry},
      {"picture_data", true, TFails::Save, entry},
      {"picture_local_header", true, TFails::Save, entry},
  };
  TTempFolder folder;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Damaged + (c.InPlace ? ", in place after the open" : ", before the open"));
    const std::string stem = c.Damaged.substr(0, c.Damaged.find('_'));
    const std::string part = stem == "chart" ? "xl/charts/chart1.xml" : "xl/media/image1.png";
    const std::vector<uint8_t> intact = ReadBytes(Kept("damaged/" + stem + ".xlsx"));
    const std::vector<uint8_t> damaged = ReadBytes(Kept("damaged/" + c.Damaged + ".xlsx"));
    ASSERT_EQ(damaged.size(), intact.size());
    const std::filesystem::path source = folder.Path / "source.xlsx";
    WriteBytes(source, c.InPlace ? intact : damaged);

    DAziZada xls;
    std::string message = "(opened)";
    try {
      xls.Open(U16(source.string()));
    } catch (const Exception& e) {
      message = e.what();
    }
    if (c.Fails == TFails::Open) {
      EXPECT_NE(message.find(c.Problem), std::string::npos) << message;
      EXPECT_NE(message.find(part), std::string::npos) << message;
      std::filesystem::remove(source);
      continue;
    }
    ASSERT_EQ(message, "(opened)");
    if (c.InPlace) {
      const auto opened = std::filesystem::last_write_time(source);
      {
        std::ofstream over(source, std::ios::binary | std::ios::in | std::ios::out);
        over.write(reinterpret_cast<const char*>(damaged.data()), std::streamsize(damaged.size()));
      }
      std::filesystem::last_write_time(source, opened);
    }
    for (const std::string extension : {".xlsx", ".xls"}) {
      message = "(saved)";
      try {
        xls.Save(folder.File("copy" + extension));
      } catch (const Exception& e) {
        message = e.what();
      }
      if (c.Fails == TFails::Nothing || (c.Fails == TFails::XlsxSave && extension == ".xls")) {
        EXPECT_EQ(message, "(saved)") << extension;
        // The part as it was when the workbook was opened.
        if (extension == ".xlsx")
          EXPECT_EQ(Members(folder.Path / "copy.xlsx").at(part), Members(Kept("damaged/" + stem + ".xlsx")).at(part));
        std::filesystem::remove(folder.Path / ("copy" + extension));
        continue;
      }
      EXPECT_NE(message.find(c.Problem), std::string::npos) << extension << ": " << message;
      EXPECT_NE(message.find(part), std::string::npos) << extension << ": " << message;
    }
    // No copy of a failed save, and no temporary file of one, is left.
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"source.xlsx"});
    std::filesystem::remove(source);
  }
}

// The pictures of the objects stay in the file as well: the picture store
// names a large one by where it lies, tells two equal pictures from two that
// differ in one byte by their digests without holding either, and reads them
// when a save writes them or a caller asks for them. Small pictures are held.
// The digests are taken only when needed: to tell apart two pictures of one
// size, or for an .xls save, whose store entries carry the MD5 digest as
// their id (a save that only copies the pictures takes none).

struct TStoreCount {
  int32_t Entries = 0;
  int32_t Left = 0;
};

TStoreCount CountStore(DAziZada& xls) {
  TStoreCount count;
  TDrawingGroup* group = xls.Workbook().Globals().DrawingGroup.get();
  const TEscherBStoreRecord* store = group ? group->RecordCache().BStore : nullptr;
  if (!store) return count;
  count.Entries = store->Get_Count();
  for (int32_t i = 0; i < count.Entries; ++i) count.Left += store->Entry(i)->PictureLeftInPackage() ? 1 : 0;
  return count;
}

// The store's entries left in their package that hold the picture, and how
// many of them took their digests; the entry's id in the header must be the
// picture's MD5 digest once they are taken, and zero before.
struct TLeftDigests {
  int32_t Found = 0;
  int32_t Taken = 0;
};

TLeftDigests LeftDigests(DAziZada& xls, const TBytes& picture) {
  TLeftDigests result;
  const TEscherBStoreRecord* store = xls.Workbook().Globals().DrawingGroup->RecordCache().BStore;
  const std::array<uint8_t, 16> md5 = TMd5Stream::Md5(picture);
  for (int32_t i = 0; i < store->Get_Count(); ++i) {
    const TEscherBSERecord* entry = store->Entry(i);
    TXlsImgType type = TXlsImgType::Unknown;
    if (!entry->PictureLeftInPackage() || entry->GraphicBytes(type) != picture) continue;
    ++result.Found;
    result.Taken += entry->PictureDigestsTaken() ? 1 : 0;
    const TBytes id(entry->Data.begin() + int32_t(TBSEHeader::rgbUid), entry->Data.begin() + int32_t(TBSEHeader::tag));
    EXPECT_EQ(id, entry->PictureDigestsTaken() ? TBytes(md5.begin(), md5.end()) : TBytes(16, 0));
  }
  return result;
}

TEST(ExcelFileKeptContent, PicturesOfAWorkbookOpenedFromAFileAreReadFromIt) {
  const auto media = Members(Fixture("model_drawings/drawings_xls.xlsx"));
  const std::string& jpegText = media.at("xl/media/image2.jpeg");
  const std::string& pngText = media.at("xl/media/image3.png");
  const TBytes jpeg(jpegText.begin(), jpegText.end()), png(pngText.begin(), pngText.end());
  TBytes changed = jpeg;
  changed[changed.size() - 1000] ^= 1;
  // The only picture of its length (bytes after the end of a JPEG are no
  // part of its image).
  TBytes longer = jpeg;
  longer.resize(longer.size() + 100, 0);
  const std::vector<std::pair<TBytes, TXlsImgType>> pictures = {{jpeg, TXlsImgType::Jpeg},
                                                                {png, TXlsImgType::Png},
                                                                {jpeg, TXlsImgType::Jpeg},
                                                                {changed, TXlsImgType::Jpeg},
                                                                {longer, TXlsImgType::Jpeg}};

  TTempFolder folder;
  const std::filesystem::path source = folder.Path / "pictures.xlsx";
  {
    DAziZada made;
    made.NewFile(1);
    for (size_t i = 0; i < pictures.size(); ++i)
      made.AddImage(pictures[i].first, pictures[i].second,
                    std::make_shared<TImageProperties>(
                        TClientAnchor::Create(TZozAnchorType::MoveAndResize, int32_t(2 + 6 * i), 0, 2, 0,
                                              int32_t(6 + 6 * i), 0, 5, 0),
                        UString(), u"Picture " + U16(std::to_string(i + 1))));
    made.Save(U16(source.string()));
  }
  DAziZada fromMemory;
  fromMemory.Open(*TMemoryStream_Create(ReadBytes(source)), TFileFormats::Automatic);
  EXPECT_EQ(CountStore(fromMemory).Left, 0);
  fromMemory.Save(folder.File("memory.xlsx"));
  fromMemory.Save(folder.File("memory.xls"));

  DAziZada fromFile;
  fromFile.Open(U16(source.string()));
  const TStoreCount count = CountStore(fromFile);
  EXPECT_EQ(count.Entries, 4);
  EXPECT_EQ(count.Left, 3);
  // The two JPEGs of one length were told apart by their digests; the
  // longer one was not digested.
  EXPECT_EQ(LeftDigests(fromFile, jpeg).Taken, 1);
  EXPECT_EQ(LeftDigests(fromFile, changed).Taken, 1);
  const TLeftDigests longerDigests = LeftDigests(fromFile, longer);
  EXPECT_EQ(longerDigests.Found, 1);
  EXPECT_EQ(longerDigests.Taken, 0);
  for (int32_t i = 0; i < int32_t(pictures.size()); ++i) {
    TXlsImgType type = TXlsImgType::Unknown;
    EXPECT_EQ(fromFile.GetImage(i + 1, type), pictures[size_t(i)].first) << "picture " << i + 1;
    EXPECT_EQ(type, pictures[size_t(i)].second);
  }
  fromFile.Save(folder.File("file.xlsx"));
  EXPECT_EQ(Members(folder.Path / "file.xlsx"), Members(folder.Path / "memory.xlsx"));
  EXPECT_EQ(LeftDigests(fromFile, longer).Taken, 0);
  fromFile.Save(folder.File("file.xls"));
  EXPECT_EQ(LeftDigests(fromFile, longer).Taken, 1);
  EXPECT_EQ(ReadBytes(folder.Path / "file.xls"), ReadBytes(folder.Path / "memory.xls"));
  DAziZada xlsCopy;
  xlsCopy.Open(folder.File("file.xls"));
  for (int32_t i = 0; i < int32_t(pictures.size()); ++i) {
    TXlsImgType type = TXlsImgType::Unknown;
    EXPECT_EQ(xlsCopy.GetImage(i + 1, type), pictures[size_t(i)].first) << "picture " << i + 1;
  }

  // A header picture equal to a stored one shares its media part: the
  // stored pictures of its length are digested to find it.
  DAziZada headed;
  headed.Open(U16(source.string()));
  EXPECT_EQ(LeftDigests(headed, longer).Taken, 0);
  headed.SetHeaderOrFooterImage(THeaderAndFooterKind::Default, THeaderAndFooterPos::HeaderCenter, longer,
                                TXlsImgType::Jpeg, nullptr);
  headed.Save(folder.File("headed.xlsx"));
  EXPECT_EQ(LeftDigests(headed, longer).Taken, 1);
  std::vector<std::string> fileMedia, headedMedia;
  for (const auto& [name, bytes] : Members(folder.Path / "file.xlsx"))
    if (name.starts_with("xl/media/")) fileMedia.push_back(bytes);
  for (const auto& [name, bytes] : Members(folder.Path / "headed.xlsx"))
    if (name.starts_with("xl/media/")) headedMedia.push_back(bytes);
  EXPECT_EQ(headedMedia, fileMedia);

  // Changed in place after the open: the save that needs the pictures stops
  // and leaves no copy; one of a workbook that no longer needs them goes on.
  DAziZada changedFile;
  changedFile.Open(U16(source.string()));
  std::filesystem::last_write_time(source, std::filesystem::last_write_time(source) + std::chrono::seconds(10));
  std::string message = "(saved)";
  try {
    changedFile.Save(folder.File("changed.xlsx"));
  } catch (const Exception& e) {
    message = e.what();
  }
  EXPECT_NE(message.find("was changed after the workbook was opened"), std::string::npos) << message;
  EXPECT_FALSE(std::filesystem::exists(folder.Path / "changed.xlsx"));
  for (int32_t i = int32_t(pictures.size()); i >= 1; --i)
    if (i != 2) changedFile.DeleteImage(i);
  changedFile.Save(folder.File("small.xlsx"));
  std::vector<std::string> copied;
  for (const auto& [name, bytes] : Members(folder.Path / "small.xlsx"))
    if (name.starts_with("xl/media/")) copied.push_back(bytes);
  EXPECT_EQ(copied, std::vector<std::string>{pngText});
}

} }  // namespace
}  // namespace dedodiv
