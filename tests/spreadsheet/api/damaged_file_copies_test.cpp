// What the library writes from a damaged or hostile workbook it opens, it
// opens again, or it refuses the save with a clear message: no part of a
// package takes a document type declaration on into a copy (it is refused
// in every part as in a sheet), a sheet id no reader takes is numbered
// afresh, an infinite page margin goes out as the default one, a sheet of
// a kind an .xls file cannot hold goes out as an empty sheet, a workbook
// without a worksheet is not written as Pocket Excel, a chart naming
// millions of cells is copied without walking them, and an array formula or
// data table whose range does not start at its cell is refused, naming the
// cell (kept at the cell alone in recovery mode), as is a block the file
// leaves to be filled past the workbook's budget of such cells, or a block
// entered over a dynamic array's range. Of real .xls
// files with one record damaged: a formula pointing at a block the file
// does not hold for it keeps its value (named in the trace), an array that
// ends before it starts or a user-function call without the function's
// name is refused at open, a validation past the last column ends at it, a
// validation over earlier ones takes their cells at open, an external book
// whose names run past its record is refused at open, a pointer among other
// tokens of a formula keeps the cell's value, and a name too long for a
// binary file refuses the Pocket Excel save as it does the .xls one. A
// validation's formula keeps the name it names in every copy.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "platform/utf.h"
#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/chart/chart_series.h"
#include "spreadsheet/chart/excel_chart_interface.h"
#include "spreadsheet/core/core_enums.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/package/zip_test_support.h"
#include "spreadsheet/xls/ole2_file.h"
#include "spreadsheet/xlsx/xlsx_cell_reader.h"
#include "spreadsheet/xlsx/xlsx_package_support.h"
#include "support/trace_capture.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using api_test::MessageOf;
using api_test::OpenBytes;
using api_test::Saved;
using api_test::Reopened;
using xlsx_test::MainNsText;
using xlsx_test::RelNsText;
using xlsx_test::TMiniPackage;

TCellValue Cell(DAziZada& xls, int32_t sheet, int32_t row, int32_t col) {
  int32_t xf = -1;
  return xls.GetCellValue(sheet, row, col, xf);
}

UString NameOf(DAziZada& xls, int32_t sheet) {
  xls.Set_ActiveSheet(sheet);
  return xls.Get_SheetName();
}

size_t CountWith(const std::vector<std::u16string>& messages, std::u16string_view part) {
  size_t n = 0;
  for (const std::u16string& m : messages) n += m.find(part) != std::u16string::npos;
  return n;
}

const std::string kRelsHead =
    R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)";
const std::string kWorksheetType = "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml";

std::string Sheet(const std::string& children) {
  return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet xmlns=\"") + MainNsText + "\" xmlns:r=\"" +
         RelNsText + "\">" + children + "</worksheet>";
}

// A package of one sheet "S" of the children given.
TMiniPackage OneSheet(const std::string& children) {
  TMiniPackage p;
  p.WorkbookXml = TMiniPackage::Workbook(R"(<sheets><sheet name="S" sheetId="1" r:id="rId1"/></sheets>)");
  p.WorkbookRels["rId1"] = {"worksheet", "worksheets/sheet1.xml"};
  p.Parts["xl/worksheets/sheet1.xml"] = {kWorksheetType, Sheet(children)};
  return p;
}

// A workbook of one sheet "S" whose A1 holds 1, relating the part given
// (from the sheet, or from a drawing of the sheet), its prolog the one
// given.
struct TCarriedPart {
  const char* What;
  bool FromDrawing;
  std::string Type, Name, ContentType, Root;
};

std::vector<uint8_t> PackageWith(const TCarriedPart& part, const std::string& prolog) {
  TMiniPackage p;
  p.WorkbookXml = TMiniPackage::Workbook(R"(<sheets><sheet name="S" sheetId="1" r:id="rId1"/></sheets>)");
  p.WorkbookRels["rId1"] = {"worksheet", "worksheets/sheet1.xml"};
  const std::string target = "../" + part.Name.substr(3);
  const std::string rel = "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                          "relationships/" + part.Type + "\" Target=\"" + target + "\"/>";
  if (part.FromDrawing) {
    p.Parts["xl/worksheets/sheet1.xml"] = {
        kWorksheetType, Sheet(R"(<sheetData><row r="1"><c r="A1"><v>1</v></c></row></sheetData><drawing r:id="rId1"/>)")};
    p.OtherRels["xl/worksheets/_rels/sheet1.xml.rels"] =
        kRelsHead + R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/drawing" Target="../drawings/drawing1.xml"/></Relationships>)";
    p.Parts["xl/drawings/drawing1.xml"] = {
        "application/vnd.openxmlformats-officedocument.drawing+xml",
        R"(<?xml version="1.0" encoding="UTF-8"?><xdr:wsDr xmlns:xdr="http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing"/>)"};
    p.OtherRels["xl/drawings/_rels/drawing1.xml.rels"] = kRelsHead + rel + "</Relationships>";
  } else {
    p.Parts["xl/worksheets/sheet1.xml"] = {kWorksheetType,
                                           Sheet(R"(<sheetData><row r="1"><c r="A1"><v>1</v></c></row></sheetData>)")};
    p.OtherRels["xl/worksheets/_rels/sheet1.xml.rels"] = kRelsHead + rel + "</Relationships>";
  }
  p.Parts[part.Name] = {part.ContentType, prolog + part.Root};
  return p.Bytes();
}

// Entities that grow a thousand times at every level.
const std::string kLaughs =
    R"(<!DOCTYPE lolz [<!ENTITY lol "lol"><!ENTITY lol2 "&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;">)"
    R"(<!ENTITY lol3 "&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;">]>)";

// A chart part and a query-table part are carried as read, a sheet part is
// read: a document type declaration in any of them refuses the file as the
// XML reader refuses one in a sheet, behind a comment and a processing
// instruction too, in UTF-16 as well; the same parts without one open and
// go into an .xlsx copy that opens again.
TEST(DamagedFileCopies, NoPartTakesADocumentTypeDeclarationIntoACopy) {
  const TCarriedPart parts[] = {
      {"a chart part", true, "chart", "xl/charts/chart1.xml",
       "application/vnd.openxmlformats-officedocument.drawingml.chart+xml",
       R"(<c:chartSpace xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart"><c:chart><c:plotArea><c:layout/></c:plotArea></c:chart></c:chartSpace>)"},
      {"a query-table part", false, "queryTable", "xl/queryTables/queryTable1.xml",
       "application/vnd.openxmlformats-officedocument.spreadsheetml.queryTable+xml",
       std::string("<queryTable xmlns=\"") + MainNsText + R"(" name="Q" connectionId="1" autoFormatId="16"/>)"},
  };
  const std::string declaration = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)";
  for (const TCarriedPart& part : parts) {
    SCOPED_TRACE(part.What);
    DAziZada xls;
    OpenBytes(xls, PackageWith(part, declaration + "\r\n"), TFileFormats::Xlsx);
    DAziZada copy;
    OpenBytes(copy, Saved(xls, TFileFormats::Xlsx), TFileFormats::Xlsx);
    EXPECT_EQ(Cell(copy, 1, 1, 1), TCellValue(1.0));
    for (const std::string& prolog :
         {declaration + kLaughs, declaration + "<!-- <b> --><?pi x?>\n<!DOCTYPE c:chartSpace>", kLaughs}) {
      DAziZada hostile;
      EXPECT_EQ(MessageOf([&] { OpenBytes(hostile, PackageWith(part, prolog), TFileFormats::Xlsx); }),
                "Invalid XML file.")
          << prolog;
    }
    // The same declaration in UTF-16, byte-order mark first.
    std::string utf16 = "\xFF\xFE";
    for (char c : "<!DOCTYPE x>" + part.Root) utf16 += std::string{c, '\0'};
    TCarriedPart wide = part;
    wide.Root = utf16;
    DAziZada hostile;
    EXPECT_EQ(MessageOf([&] { OpenBytes(hostile, PackageWith(wide, ""), TFileFormats::Xlsx); }), "Invalid XML file.");
  }
  // A sheet part refuses one as it always has.
  TMiniPackage p;
  p.WorkbookXml = TMiniPackage::Workbook(R"(<sheets><sheet name="S" sheetId="1" r:id="rId1"/></sheets>)");
  p.WorkbookRels["rId1"] = {"worksheet", "worksheets/sheet1.xml"};
  p.Parts["xl/worksheets/sheet1.xml"] = {kWorksheetType, kLaughs + "<worksheet xmlns=\"" + MainNsText + "\"><sheetData/></worksheet>"};
  DAziZada xls;
  EXPECT_EQ(MessageOf([&] { OpenBytes(xls, p.Bytes(), TFileFormats::Xlsx); }), "Invalid XML file.");
}

// A validation whose second formula is a sum of 1,001 numbers (about 5,000
// characters, past the 255 a validation's formula may have): the .xls save
// made one DV record larger than any record may be, and our reader refused
// the copy. The rule now waits with the sheet as the rules the list cannot
// take do: the .xls copy opens, without it and with a trace entry naming
// it, and the .xlsx copy keeps it whole. A formula of 255 characters is
// written to the .xls copy.
TEST(DamagedFileCopies, AValidationFormulaLongerThanAValidationMayHaveStaysOutOfTheXlsCopy) {
  std::string longest = "1";
  while (longest.size() < 253) longest += "+1";
  longest += "11";
  std::string tooLong = "4.99";
  for (int32_t i = 0; i < 1000; ++i) tooLong += "+4.99";
  for (const std::string& formula : {longest, tooLong}) {
    const bool fits = formula.size() <= 255;
    SCOPED_TRACE(fits ? "255 characters" : "5,000 characters");
    TMiniPackage p;
    p.WorkbookXml = TMiniPackage::Workbook(R"(<sheets><sheet name="S" sheetId="1" r:id="rId1"/></sheets>)");
    p.WorkbookRels["rId1"] = {"worksheet", "worksheets/sheet1.xml"};
    p.Parts["xl/worksheets/sheet1.xml"] = {
        kWorksheetType,
        Sheet(R"(<sheetData><row r="2"><c r="B2"><v>2</v></c></row></sheetData><dataValidations count="1">)"
              R"(<dataValidation type="textLength" operator="between" allowBlank="1" sqref="B2"><formula1>1</formula1>)"
              "<formula2>" + formula + "</formula2></dataValidation></dataValidations>")};
    DAziZada xls;
    OpenBytes(xls, p.Bytes(), TFileFormats::Xlsx);
    std::vector<uint8_t> binary;
    const std::vector<std::u16string> traced =
        ::testing_support::TracedMessages([&] { binary = Saved(xls, TFileFormats::Xls); });
    DAziZada copy;
    ASSERT_NO_THROW(OpenBytes(copy, binary, TFileFormats::Xls));
    EXPECT_EQ(copy.Get_DataValidationCount(), fits ? 1 : 0);
    EXPECT_EQ(CountWith(traced, u"A validation rule of sheet 1 at B2 has a formula an .xls file cannot hold"),
              fits ? 0u : 1u);
    // The .xlsx copy, and the .xlsx copy of that copy, hold the rule with its formula.
    DAziZada package;
    OpenBytes(package, Saved(xls, TFileFormats::Xlsx), TFileFormats::Xlsx);
    const std::string sheet = ziptest::CheckPackage(Saved(package, TFileFormats::Xlsx))["xl/worksheets/sheet1.xml"];
    EXPECT_NE(sheet.find("<formula2>" + formula + "</formula2>"), std::string::npos) << sheet.substr(0, 600);
  }
}

// A sheet id that no reader takes (sheetId="-1", which reads back as
// 4294967295) is written as the id after the largest; the other ids stay.
TEST(DamagedFileCopies, SheetIdsPastTheIntRangeAreNumberedAfresh) {
  TMiniPackage p;
  p.WorkbookXml = TMiniPackage::Workbook(
      R"(<sheets><sheet name="A" sheetId="-1" r:id="rId1"/><sheet name="B" sheetId="7" r:id="rId2"/></sheets>)");
  p.WorkbookRels["rId1"] = {"worksheet", "worksheets/sheet1.xml"};
  p.WorkbookRels["rId2"] = {"worksheet", "worksheets/sheet2.xml"};
  p.Parts["xl/worksheets/sheet1.xml"] = {kWorksheetType, Sheet("<sheetData/>")};
  p.Parts["xl/worksheets/sheet2.xml"] = {kWorksheetType,
                                         Sheet(R"(<sheetData><row r="2"><c r="B2"><v>5</v></c></row></sheetData>)")};
  DAziZada xls;
  OpenBytes(xls, p.Bytes(), TFileFormats::Xlsx);
  const std::vector<uint8_t> first = Saved(xls, TFileFormats::Xlsx);
  DAziZada copy;
  OpenBytes(copy, first, TFileFormats::Xlsx);
  ASSERT_EQ(copy.Get_SheetCount(), 2);
  EXPECT_EQ(NameOf(copy, 1), u"A");
  EXPECT_EQ(Cell(copy, 2, 2, 2), TCellValue(5.0));
  // The ids written are 8 and 7: a copy of the copy writes the same part.
  DAziZada again;
  OpenBytes(again, Saved(copy, TFileFormats::Xlsx), TFileFormats::Xlsx);
  EXPECT_EQ(again.Get_SheetCount(), 2);
}

// An infinite margin (a damaged record's) has no number an .xlsx file can
// hold: the default margin goes in its place, with a trace entry; the other
// margins stay.
TEST(DamagedFileCopies, AnInfiniteMarginGoesIntoAnXlsxCopyAsTheDefaultMargin) {
  DAziZada xls;
  xls.NewFile(1);
  const double inf = std::numeric_limits<double>::infinity();
  xls.SetPrintMargins(TXlsMargins::Create(0.5, inf, 0.6, 0.7, inf, 0.2));
  std::vector<uint8_t> copy;
  const auto traced = ::testing_support::TracedMessages([&] { copy = Saved(xls, TFileFormats::Xlsx); });
  EXPECT_EQ(CountWith(traced, u"A page margin (\"top\") is infinite"), 1u);
  EXPECT_EQ(CountWith(traced, u"A page margin (\"header\") is infinite"), 1u);
  DAziZada back;
  OpenBytes(back, copy, TFileFormats::Xlsx);
  EXPECT_EQ(back.GetPrintMargins(), TXlsMargins::Create(0.5, 0.984251968503937, 0.6, 0.7, 0.5, 0.2));
}

// The filter and sort records of the tables in an .xls file's workbook
// stream (the sort's conditions in the continuations after it), id and
// body, in file order.
std::vector<std::pair<uint16_t, std::vector<uint8_t>>> FilterAndSortRecords(const std::vector<uint8_t>& file) {
  auto in = TMemoryStream_Create(file);
  TOle2File ole(*in);
  EXPECT_TRUE(ole.SelectStream(u"Workbook"));
  std::vector<uint8_t> stream(size_t(ole.Length()));
  if (!stream.empty()) ole.Read(stream.data(), int64_t(stream.size()));
  std::vector<std::pair<uint16_t, std::vector<uint8_t>>> out;
  for (size_t at = 0; at + 4 <= stream.size();) {
    const uint16_t id = uint16_t(stream[at] | stream[at + 1] << 8);
    const size_t size = size_t(stream[at + 2] | stream[at + 3] << 8);
    if (at + 4 + size > stream.size()) break;
    if ((id >= 0x0871 && id <= 0x0878) || id == 0x087E || id == 0x087F || id == 0x0895)
      out.emplace_back(id, std::vector<uint8_t>(stream.begin() + ptrdiff_t(at + 4),
                                                stream.begin() + ptrdiff_t(at + 4 + size)));
    at += 4 + size;
  }
  return out;
}

// A table's filter value and sort list go into its .xls records as the
// texts they stand for, control characters included, and from there into
// an .xlsx copy in the form the XML writer gives them ("_x0000_"): the copy
// opens, and its own .xls copy holds the same records.
TEST(DamagedFileCopies, ControlCharactersOfTableFiltersAndSortsGoBothWays) {
  TMiniPackage p;
  p.WorkbookXml = TMiniPackage::Workbook(R"(<sheets><sheet name="S" sheetId="1" r:id="rId1"/></sheets>)");
  p.WorkbookRels["rId1"] = {"worksheet", "worksheets/sheet1.xml"};
  p.Parts["xl/worksheets/sheet1.xml"] = {
      kWorksheetType,
      Sheet(R"(<sheetData><row r="1"><c r="A1" t="inlineStr"><is><t>Item</t></is></c><c r="B1" t="inlineStr"><is><t>Count</t></is></c></row>)"
            R"(<row r="2"><c r="A2" t="inlineStr"><is><t>a</t></is></c><c r="B2"><v>1</v></c></row></sheetData>)"
            R"(<tableParts count="1"><tablePart r:id="rId1"/></tableParts>)")};
  p.OtherRels["xl/worksheets/_rels/sheet1.xml.rels"] =
      kRelsHead + R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/table" Target="../tables/table1.xml"/></Relationships>)";
  p.Parts["xl/tables/table1.xml"] = {
      "application/vnd.openxmlformats-officedocument.spreadsheetml.table+xml",
      std::string("<table xmlns=\"") + MainNsText + R"(" id="1" name="T" displayName="T" ref="A1:B2">)"
          R"(<autoFilter ref="A1:B2"><filterColumn colId="0"><filters><filter val="a_x0000_b"/></filters></filterColumn></autoFilter>)"
          R"(<sortState ref="A2:B2"><sortCondition ref="A2:A2" customList="x_x0001_y,z"/></sortState>)"
          R"(<tableColumns count="2"><tableColumn id="1" name="Item"/><tableColumn id="2" name="Count"/></tableColumns>)"
          R"(<tableStyleInfo name="TableStyleMedium2" showFirstColumn="0" showLastColumn="0" showRowStripes="1" showColumnStripes="0"/></table>)"};
  DAziZada xls;
  OpenBytes(xls, p.Bytes(), TFileFormats::Xlsx);
  const std::vector<uint8_t> first = Saved(xls, TFileFormats::Xls);
  const auto records = FilterAndSortRecords(first);
  ASSERT_FALSE(records.empty());
  // The value as three characters, a NUL between two letters.
  const std::vector<uint8_t> value = {'a', 0, 'b'};
  bool found = false;
  for (const auto& [id, body] : records)
    found = found || std::search(body.begin(), body.end(), value.begin(), value.end()) != body.end();
  EXPECT_TRUE(found);

  DAziZada fromXls;
  OpenBytes(fromXls, first, TFileFormats::Xls);
  const std::vector<uint8_t> xlsx = Saved(fromXls, TFileFormats::Xlsx);
  DAziZada back;
  OpenBytes(back, xlsx, TFileFormats::Xlsx);
  EXPECT_EQ(FilterAndSortRecords(Saved(back, TFileFormats::Xls)), records);
}

// A workbook none of whose sheets is a worksheet has nothing a Pocket Excel
// file holds: the save is refused and says why.
TEST(DamagedFileCopies, AWorkbookWithoutAWorksheetIsNotSavedAsPocketExcel) {
  DAziZada xls;
  xls.Open(api_test::U16(api_test::Fixture("chartsheet_xlsxwriter.xlsx")));
  ASSERT_EQ(xls.Get_SheetCount(), 3);
  xls.DeleteSheet(3, 1);
  xls.DeleteSheet(1, 1);
  ASSERT_EQ(xls.Get_SheetCount(), 1);
  const std::string message = MessageOf([&] { Saved(xls, TFileFormats::Pxl); });
  EXPECT_NE(message.find("The workbook has no worksheet, and a Pocket Excel file holds worksheets only"),
            std::string::npos)
      << message;
}

// A sheet part whose root is in another namespace is carried for an .xlsx
// copy; an .xls copy, which cannot hold it, gets an empty sheet of its name
// (and the trace says so), and the sheets after it keep their cells.
TEST(DamagedFileCopies, ASheetOfAKindAnXlsFileCannotHoldGoesIntoItAsAnEmptySheet) {
  TMiniPackage p;
  p.WorkbookXml = TMiniPackage::Workbook(
      R"(<sheets><sheet name="Odd" sheetId="1" r:id="rId1"/><sheet name="Data" sheetId="2" r:id="rId2"/></sheets>)");
  p.WorkbookRels["rId1"] = {"worksheet", "worksheets/sheet1.xml"};
  p.WorkbookRels["rId2"] = {"worksheet", "worksheets/sheet2.xml"};
  p.Parts["xl/worksheets/sheet1.xml"] = {
      kWorksheetType,
      R"(<worksheet xmlns="http://example.com/x"><sheetData><row r="1"><c r="A1"><v>9</v></c></row></sheetData></worksheet>)"};
  p.Parts["xl/worksheets/sheet2.xml"] = {kWorksheetType,
                                         Sheet(R"(<sheetData><row r="1"><c r="B1"><v>3</v></c></row></sheetData>)")};
  DAziZada xls;
  OpenBytes(xls, p.Bytes(), TFileFormats::Xlsx);
  std::vector<uint8_t> copy;
  const auto traced = ::testing_support::TracedMessages([&] { copy = Saved(xls, TFileFormats::Xls); });
  EXPECT_EQ(CountWith(traced, u"The sheet \"Odd\" is of a kind an .xls file cannot hold"), 1u);
  DAziZada back;
  OpenBytes(back, copy, TFileFormats::Xls);
  ASSERT_EQ(back.Get_SheetCount(), 2);
  EXPECT_EQ(NameOf(back, 1), u"Odd");
  EXPECT_EQ(NameOf(back, 2), u"Data");
  EXPECT_EQ(Cell(back, 2, 1, 2), TCellValue(3.0));
}

// A chart sheet whose one series, named by the text "Squares", reads
// B1:EA32773 of a data sheet (4.26 million cells, from a package of 8 KB;
// the fuzz input behind its selector byte): the series keeps its reference
// and its values reach only as far as the sheet's used range, and the .xls
// copy keeps the chart, its reference and, as the automatic title, the
// name's text.
TEST(DamagedFileCopies, AChartSeriesOverMillionsOfCellsKeepsItsReferenceWithoutValues) {
  std::vector<uint8_t> bytes =
      api_test::ReadBytes(api_test::Fixture("../../fuzz/crashes/workbook_open/bomb_chart_series_area_4m.bin"));
  ASSERT_GT(bytes.size(), 1u);
  bytes.erase(bytes.begin());
  const auto check = [](DAziZada& book) {
    book.Set_ActiveSheet(2);
    ASSERT_EQ(book.Get_SheetType(), TSheetType::Chart);
    std::shared_ptr<IExcelChart> chart = book.GetChart(1, u"");
    ASSERT_TRUE(chart);
    ASSERT_EQ(chart->Get_SeriesCount(), 1);
    IChartSeries s = chart->GetSeries(1, true, true, false);
    EXPECT_EQ(s->Get_DataDefinition(), u"=Data!$B$1:$EA$32773");
    EXPECT_LT(s->Get_DataValues().size(), size_t(1) << 16);
  };
  DAziZada xls;
  OpenBytes(xls, bytes, TFileFormats::Xlsx);
  check(xls);
  std::vector<uint8_t> copy;
  const auto traced = ::testing_support::TracedMessages([&] { copy = Saved(xls, TFileFormats::Xls); });
  EXPECT_EQ(CountWith(traced, u"left out of the copy"), 0u);
  DAziZada back;
  OpenBytes(back, copy, TFileFormats::Xls);
  SCOPED_TRACE("the .xls copy");
  check(back);
  const IDataLabel title = back.GetChart(1, u"")->GetTitle();
  ASSERT_TRUE(title);
  EXPECT_EQ(title->Get_LabelDefinition(), u"");
  ASSERT_EQ(title->Get_LabelValues().size(), 1u);
  EXPECT_EQ(title->Get_LabelValues()[0].GetCellValue().ToSimpleString(), u"Squares");
}

// An array formula whose range does not start at its cell: refused, naming
// the cell; in recovery mode kept as an array of its cell alone, with a
// trace entry, and every copy opens again holding it.
TEST(DamagedFileCopies, AnArrayRangeNotStartingAtItsCellIsRefusedOrKeptAtTheCell) {
  const struct {
    const char* cell;
    const char* range;
    int row, col;  // 1-based
  } cases[] = {{"B2", "A1:C3", 2, 2}, {"B1", "A1:B1", 1, 2}, {"E3", "A1:XFD1", 3, 5}};
  for (const auto& c : cases) {
    TMiniPackage p;
    p.WorkbookXml = TMiniPackage::Workbook(R"(<sheets><sheet name="S" sheetId="1" r:id="rId1"/></sheets>)");
    p.WorkbookRels["rId1"] = {"worksheet", "worksheets/sheet1.xml"};
    p.Parts["xl/worksheets/sheet1.xml"] = {
        kWorksheetType, Sheet("<sheetData><row r=\"" + std::to_string(c.row) + "\"><c r=\"" + c.cell +
                              "\"><f t=\"array\" ref=\"" + c.range + "\">1+1</f><v>2</v></c></row></sheetData>")};
    const std::vector<uint8_t> bytes = p.Bytes();
    DAziZada refused;
    EXPECT_EQ(MessageOf([&] { OpenBytes(refused, bytes, TFileFormats::Xlsx); }),
              std::string("Error reading Excel records. File invalid: the array formula of cell ") + c.cell +
                  " (sheet 1) names the range " + c.range + ", which does not start at that cell.");

    DAziZada xls;
    xls.Set_RecoveryMode(true);
    const std::vector<std::u16string> traced =
        ::testing_support::TracedMessages([&] { OpenBytes(xls, bytes, TFileFormats::Xlsx); });
    EXPECT_EQ(CountWith(traced, u"of cell " + platform::Utf8ToUtf16(c.cell)), 1u) << c.cell;
    for (TFileFormats format : {TFileFormats::Xlsx, TFileFormats::Xls}) {
      DAziZada copy;
      OpenBytes(copy, Saved(xls, format), format);
      ASSERT_EQ(copy.Get_SheetCount(), 1);
      for (int32_t row = 1; row <= 3; ++row)
        for (int32_t col = 1; col <= 5; ++col) {
          const TCellValue v = Cell(copy, 1, row, col);
          if (row != c.row || col != c.col) {
            EXPECT_TRUE(v.IsEmpty()) << c.cell << " " << row << "," << col;
            continue;
          }
          ASSERT_TRUE(v.IsFormula()) << c.cell;
          EXPECT_EQ(v.AsFormula().Text(), u"{=1+1}") << c.cell;
          EXPECT_TRUE(v.AsFormula().Span.Get_IsOneCell());
        }
    }
  }
}

// A block the file does not list is filled by the library, within a budget
// of such cells for the whole workbook; past it the file is refused at
// once, naming the block, where it made a million formula records from a
// few bytes (the two shapes a round of mutants found, 20 s and 1.5 GB to
// open and copy in the sanitizer build). Blocks of several sheets share the
// budget.
TEST(DamagedFileCopies, BlocksTheFileLeavesToBeFilledStayWithinTheWorkbooksBudget) {
  const struct {
    const char* fixture;
    const char* message;
  } fixtures[] = {
      {"unlisted_blocks/array_over_a_column.xlsx", "the array formula of cell A1 (sheet 2) names the range A1:A1048576"},
      {"unlisted_blocks/data_table_over_a_sheet.xlsx", "the data table of cell B2 (sheet 1) names the range B2:XE1004"},
  };
  for (const auto& f : fixtures) {
    const std::vector<uint8_t> bytes = api_test::ReadBytes(api_test::Fixture(f.fixture));
    for (const bool recovery : {false, true}) {
      DAziZada xls;
      xls.Set_RecoveryMode(recovery);
      EXPECT_EQ(MessageOf([&] { OpenBytes(xls, bytes, TFileFormats::Xlsx); }),
                std::string("Error reading Excel records. File invalid: ") + f.message +
                    ", whose cells the file does not list; the arrays and data tables of a workbook may leave at "
                    "most " + std::to_string(MaxUnlistedBlockCells) + " cells to be filled.");
    }
  }

  // Each sheet's block leaves half the budget to be filled, but for its top-left cell.
  constexpr int kHalf = int(MaxUnlistedBlockCells / 2);
  const auto twoSheets = [](int secondRows) {
    TMiniPackage p;
    p.WorkbookXml = TMiniPackage::Workbook(
        R"(<sheets><sheet name="S" sheetId="1" r:id="rId1"/><sheet name="T" sheetId="2" r:id="rId2"/></sheets>)");
    p.WorkbookRels["rId1"] = {"worksheet", "worksheets/sheet1.xml"};
    p.WorkbookRels["rId2"] = {"worksheet", "worksheets/sheet2.xml"};
    const auto block = [](int rows) {
      return Sheet("<sheetData><row r=\"1\"><c r=\"A1\"><f t=\"array\" ref=\"A1:A" + std::to_string(rows) +
                   "\">ROW()</f><v>1</v></c></row></sheetData>");
    };
    p.Parts["xl/worksheets/sheet1.xml"] = {kWorksheetType, block(kHalf)};
    p.Parts["xl/worksheets/sheet2.xml"] = {kWorksheetType, block(secondRows)};
    return p.Bytes();
  };
  DAziZada refused;
  EXPECT_NE(MessageOf([&] { OpenBytes(refused, twoSheets(kHalf + 4), TFileFormats::Xlsx); })
                .find("the array formula of cell A1 (sheet 2) names the range A1:A" + std::to_string(kHalf + 4) +
                      ", whose cells"),
            std::string::npos);
  // Within the budget the workbook opens, the last cell of each block its array's.
  DAziZada xls;
  OpenBytes(xls, twoSheets(kHalf + 1), TFileFormats::Xlsx);
  for (const int32_t sheet : {1, 2}) {
    const TCellValue last = Cell(xls, sheet, kHalf - 1 + sheet, 1);
    ASSERT_TRUE(last.IsFormula()) << sheet;
    EXPECT_EQ(last.AsFormula().Text(), u"{=ROW()}");
  }
}

// What openpyxl writes for an array formula lists its top-left cell alone:
// B1 <f t="array" ref="B1:B300000">A1:A300000*2</f> below the numbers 1 to
// 5 in A1:A5 (tests/fixtures/make_unlisted_blocks.py). LibreOffice opens it
// with B1:B5 2 to 10 and the rest 0; so does the library, within its budget
// of unlisted cells.
TEST(DamagedFileCopies, AnArrayOpenpyxlListsByItsFirstCellAloneOpens) {
  DAziZada xls;
  xls.Open(api_test::U16(api_test::Fixture("unlisted_blocks/array_over_300000_rows_openpyxl.xlsx")));
  xls.Recalc(true);
  for (const auto& [row, value] : std::vector<std::pair<int32_t, double>>{{1, 2}, {5, 10}, {6, 0}, {300000, 0}}) {
    const TCellValue cell = Cell(xls, 1, row, 2);
    ASSERT_TRUE(cell.IsFormula()) << row;
    EXPECT_EQ(cell.AsFormula().FormulaResult(), TSingleFormulaValue(value)) << row;
  }
  EXPECT_TRUE(Cell(xls, 1, 300001, 2).IsEmpty());
}

// The .xls form: an ARRAY or TABLE record follows the formula of its block's
// first cell, and one whose range starts elsewhere is refused the same way
// (a copy would move the block to the cell, or put the range on a cell that
// is not its start).
TEST(DamagedFileCopies, AnXlsBlockNotStartingAtItsFormulasCellIsRefused) {
  DAziZada xls;
  xls.NewFile(1);
  for (int32_t row = 1; row <= 3; ++row)
    for (int32_t col = 1; col <= 2; ++col) xls.SetCellValue(row, col, TCellValue(double(row * col)), -1);
  xls.SetCellValue(1, 3, TCellValue(TFormula::Create(u"{=A1:B2*2}", TSingleFormulaValue(), TFormulaSpan::Create(2, 2, true))),
                   -1);
  xls.SetWhatIfTable(TXlsCellRange::Create(6, 2, 7, 3), TCellAddress::Create(1, 1), TCellAddress());
  const std::vector<uint8_t> saved = Saved(xls, TFileFormats::Xls);
  const struct {
    std::vector<uint8_t> Record;  // the record's id
    const char* Message;
  } cases[] = {
      {{0x21, 0x02}, "the array formula of cell C1 (sheet 1) names the range B1:D2, which does not start at that cell."},
      {{0x36, 0x02}, "the data table of cell B6 (sheet 1) names the range A6:C7, which does not start at that cell."},
  };
  for (const auto& c : cases) {
    // The record's id, size, first and last row, first and last column: the
    // first column one to the left.
    std::vector<uint8_t> bytes = saved;
    size_t found = 0, at = 0;
    for (size_t i = 0; i + 10 <= bytes.size(); ++i)
      if (bytes[i] == c.Record[0] && bytes[i + 1] == c.Record[1] && bytes[i + 3] == 0) {
        const uint16_t firstRow = uint16_t(bytes[i + 4] | (bytes[i + 5] << 8));
        const uint16_t lastRow = uint16_t(bytes[i + 6] | (bytes[i + 7] << 8));
        if (lastRow >= firstRow && lastRow - firstRow == 1 && bytes[i + 9] == bytes[i + 8] + 1) {
          ++found;
          at = i + 8;
        }
      }
    ASSERT_EQ(found, 1u) << c.Message;
    bytes[at] = uint8_t(bytes[at] - 1);
    DAziZada refused;
    EXPECT_EQ(MessageOf([&] { OpenBytes(refused, bytes, TFileFormats::Xls); }),
              std::string("Error reading Excel records. File invalid: ") + c.Message);
  }
  DAziZada sound;
  OpenBytes(sound, saved, TFileFormats::Xls);
  EXPECT_TRUE(Cell(sound, 1, 2, 4).IsFormula()) << "the sound file opens with its blocks";
}

// A damaged .xls file of tests/fixtures/damaged_blocks (make_damaged_blocks.py
// made each from a real file of tests/corpus, one record changed).
UString Damaged(const char* name) { return api_test::U16(api_test::Fixture(std::string("damaged_blocks/") + name)); }

// Every formula of the workbook, as "sheet!row,col text".
std::vector<std::u16string> Formulas(DAziZada& xls) {
  std::vector<std::u16string> out;
  for (int32_t sheet = 1; sheet <= xls.Get_SheetCount(); ++sheet)
    for (int32_t row = 1; row <= xls.GetRowCount(sheet); ++row)
      for (int32_t i = 1; i <= xls.ColCountInRow(sheet, row); ++i) {
        const int32_t col = xls.ColFromIndex(sheet, row, i);
        const TCellValue v = Cell(xls, sheet, row, col);
        if (v.IsFormula())
          out.push_back(IntToString(sheet) + u"!" + IntToString(row) + u"," + IntToString(col) + u" " +
                        v.AsFormula().Text());
      }
  return out;
}

// A cell of a shared formula whose pointer token became a data-table token
// (no TABLE record), or whose pointer names a cell that holds no block: the
// cell keeps the value it shows, the trace names it, and every copy holds
// the same formulas as the workbook and that value.
TEST(DamagedFileCopies, APointerToABlockTheFileDoesNotHoldKeepsItsValue) {
  for (const char* name : {"ptg_table_without_table_record.xls", "pointer_to_a_cell_without_block.xls"}) {
    SCOPED_TRACE(name);
    DAziZada xls;
    const std::vector<std::u16string> traced =
        ::testing_support::TracedMessages([&] { xls.Open(Damaged(name), TFileFormats::Automatic); });
    // B19 of the second sheet; B18 above it, the block's first cell, is whole.
    EXPECT_EQ(Cell(xls, 2, 19, 2), TCellValue(4.0));
    EXPECT_TRUE(Cell(xls, 2, 18, 2).IsFormula());
    ASSERT_EQ(traced.size(), 1u);
    EXPECT_NE(traced[0].find(u"cells B19 (sheet 2)"), std::u16string::npos) << platform::Utf16ToUtf8(traced[0]);
    const std::vector<std::u16string> formulas = Formulas(xls);
    for (const TFileFormats format : {TFileFormats::Xls, TFileFormats::Xlsx, TFileFormats::Xlsm}) {
      SCOPED_TRACE(int(format));
      const std::unique_ptr<DAziZada> copy = Reopened(xls, format);
      EXPECT_EQ(Formulas(*copy), formulas);
      EXPECT_EQ(Cell(*copy, 2, 19, 2), TCellValue(4.0));
    }
    EXPECT_EQ(Cell(*Reopened(xls, TFileFormats::Pxl), 2, 19, 2), TCellValue(4.0));
  }
}

// The first cell of an array over B35:B39 whose pointer names a cell far
// below instead of its own (the ARRAY record behind it): the other four cells
// point at a cell that keeps its value, so they are left without a block as
// well. All five keep the values they show (FALSE, FALSE, FALSE, 4, 5),
// one trace entry names them all, and no copy holds a formula the workbook
// does not (the .xlsx copy held none of the four, untold).
TEST(DamagedFileCopies, CellsPointingAtAFirstCellThatKeptItsValueKeepTheirsToo) {
  DAziZada xls;
  const std::vector<std::u16string> traced = ::testing_support::TracedMessages(
      [&] { xls.Open(Damaged("array_first_cell_pointing_elsewhere.xls"), TFileFormats::Automatic); });
  const TCellValue shown[] = {TCellValue(false), TCellValue(false), TCellValue(false), TCellValue(4.0),
                              TCellValue(5.0)};
  for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(Cell(xls, 2, 35 + i, 2), shown[i]) << "B" << 35 + i;
  ASSERT_EQ(traced.size(), 1u);
  EXPECT_NE(traced[0].find(u"cells B35, B36, B37, B38, B39 (sheet 2)"), std::u16string::npos)
      << platform::Utf16ToUtf8(traced[0]);
  const std::vector<std::u16string> formulas = Formulas(xls);
  for (const TFileFormats format : {TFileFormats::Xls, TFileFormats::Xlsx, TFileFormats::Xlsm}) {
    SCOPED_TRACE(int(format));
    const std::unique_ptr<DAziZada> copy = Reopened(xls, format);
    EXPECT_EQ(Formulas(*copy), formulas);
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(Cell(*copy, 2, 35 + i, 2), shown[i]) << "B" << 35 + i;
  }
}

// A formula whose length became 0 (B19 of the second sheet, a cell of a
// shared formula) has nothing to show or write: the .xlsx copy held no
// formula there and no value, untold. It keeps the value it shows, with a
// trace entry; and an error token whose code names no error (TRUE of
// =AND(,TRUE) made an error of code 1) reads as #N/A, as a BOOLERR cell's
// does: the .xlsx copy wrote an error of no text that our reader refused.
TEST(DamagedFileCopies, AFormulaOfNoTokensKeepsItsValueAndAnErrorOfNoCodeIsNA) {
  {
    DAziZada xls;
    const std::vector<std::u16string> traced = ::testing_support::TracedMessages(
        [&] { xls.Open(Damaged("formula_of_no_tokens.xls"), TFileFormats::Automatic); });
    EXPECT_EQ(Cell(xls, 2, 19, 2), TCellValue(4.0));
    ASSERT_EQ(traced.size(), 1u);
    EXPECT_EQ(traced[0], u"The formulas of cells B19 (sheet 2) hold no tokens: the cells keep the values they show.");
    const std::vector<std::u16string> formulas = Formulas(xls);
    for (const TFileFormats format : {TFileFormats::Xls, TFileFormats::Xlsx}) {
      const std::unique_ptr<DAziZada> copy = Reopened(xls, format);
      EXPECT_EQ(Formulas(*copy), formulas) << int(format);
      EXPECT_EQ(Cell(*copy, 2, 19, 2), TCellValue(4.0)) << int(format);
    }
  }
  DAziZada xls;
  xls.Open(Damaged("error_token_of_no_error.xls"), TFileFormats::Automatic);
  const TCellValue cell = Cell(xls, 2, 19, 2);
  ASSERT_TRUE(cell.IsFormula());
  EXPECT_EQ(cell.AsFormula().Get_Text(), u"=AND(,#N/A)");
  for (const TFileFormats format : {TFileFormats::Xls, TFileFormats::Xlsx}) {
    const TCellValue copied = Cell(*Reopened(xls, format), 2, 19, 2);
    ASSERT_TRUE(copied.IsFormula()) << int(format);
    EXPECT_EQ(copied.AsFormula().Get_Text(), u"=AND(,#N/A)") << int(format);
  }
}

// Records no sound writer makes, refused when the file opens, naming what
// is wrong: a user-function call of a shared formula without the function's
// name (argument count 0x80), and an array whose last column comes before
// its first (B5:A10).
TEST(DamagedFileCopies, RecordsThatCannotBeWrittenBackAreRefusedAtOpen) {
  const struct {
    const char* File;
    const char* Message;
  } cases[] = {
      {"user_function_without_arguments.xls", "is not supported. Token Id: 0x42"},
      {"array_range_ending_before_it_starts.xls",
       "the array formula of cell B5 (sheet 2) names the range B5:A10, which ends before it starts"},
      // An EXTERNSHEET entry naming book 5 of one, and a 3-D reference naming
      // entry 254 of 3: every formula through them stopped at a range check
      // (the recalculation, the names' reading, a row inserted).
      {"externsheet_naming_a_book_past_the_list.xls", "File invalid"},
      {"reference_past_the_externsheet_list.xls", "File invalid"},
      // A name whose user-function call lacks an argument: every copy's
      // check of the names, and a print of it, stopped at a range check.
      {"name_short_of_an_operand.xls", "the defined name \"sales_1\" holds tokens that do not make one value"},
      // A name of no text, which a formula names: the .xlsx copy held no
      // formula there.
      {"name_of_no_text.xls", "the defined name 1 has no text"},
      // An array widened over the first cell of another: the .xlsx copy
      // held the second block's formulas no more.
      {"array_range_over_another_array.xls",
       "the array formula of cell I16 (sheet 2) names the range I16:I257, which covers the formula of cell I21, not "
       "one of its own"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.File);
    DAziZada xls;
    const std::string message = MessageOf([&] { xls.Open(Damaged(c.File), TFileFormats::Automatic); });
    EXPECT_NE(message.find(c.Message), std::string::npos) << message;
  }
}

// Tokens that do not make one value: =AND(,TRUE) whose argument count
// became 3 threw "Index out of bounds" when printed and the .xlsx copy held
// no formula there, untold. The cell keeps the value it shows (FALSE), with
// a trace entry, and every copy holds what the workbook does. In recovery
// mode a name of such tokens is kept, defined as nothing, and named in the
// trace.
TEST(DamagedFileCopies, TokensThatDoNotMakeOneValueKeepTheCellsValue) {
  {
    DAziZada xls;
    const std::vector<std::u16string> traced = ::testing_support::TracedMessages(
        [&] { xls.Open(Damaged("formula_short_of_an_operand.xls"), TFileFormats::Automatic); });
    EXPECT_EQ(Cell(xls, 2, 19, 2), TCellValue(false));
    ASSERT_EQ(traced.size(), 1u);
    EXPECT_EQ(traced[0], u"The formulas of cells B19 (sheet 2) hold tokens that do not make one value (an operator or "
                         u"function short of an operand, or values left over): the cells keep the values they show.");
    const std::vector<std::u16string> formulas = Formulas(xls);
    for (const TFileFormats format : {TFileFormats::Xls, TFileFormats::Xlsx, TFileFormats::Xlsm}) {
      SCOPED_TRACE(int(format));
      const std::unique_ptr<DAziZada> copy = Reopened(xls, format);
      EXPECT_EQ(Formulas(*copy), formulas);
      EXPECT_EQ(Cell(*copy, 2, 19, 2), TCellValue(false));
    }
  }
  DAziZada xls;
  xls.Set_RecoveryMode(true);
  const std::vector<std::u16string> traced = ::testing_support::TracedMessages(
      [&] { xls.Open(Damaged("name_short_of_an_operand.xls"), TFileFormats::Automatic); });
  EXPECT_NE(std::find(traced.begin(), traced.end(),
                      u"The defined name \"sales_1\" holds tokens that do not make one value: it is kept defined as "
                      u"nothing."),
            traced.end());
  int32_t found = 0;
  for (int32_t i = 1; i <= xls.Get_NamedRangeCount(); ++i) {
    const TXlsNamedRange name = xls.GetNamedRange(i);
    if (name.Name != u"sales_1") continue;
    ++found;
    EXPECT_EQ(name.RangeFormula, u"");
  }
  EXPECT_EQ(found, 1);
  for (const TFileFormats format : {TFileFormats::Xls, TFileFormats::Xlsx}) {
    const std::unique_ptr<DAziZada> copy = Reopened(xls, format);
    EXPECT_EQ(copy->Get_NamedRangeCount(), xls.Get_NamedRangeCount()) << int(format);
  }
}

// A cell typed as a formula's text that holds no formula (t="str" beside
// no <f>, as an array's cells are left when the array is gone) opens as its
// text: the Pocket Excel copy wrote a text cell without its text, and read
// back the records behind it as that text ("End of stream reached").
TEST(DamagedFileCopies, AFormulasTextTypeWithoutAFormulaIsAText) {
  const TMiniPackage p =
      OneSheet(R"(<sheetData><row r="1"><c r="D1"><f t="array" ref="D1:E2">1</f><v>1</v></c></row>)"
               R"(<row r="2"><c r="C2" t="str"><v>B</v></c></row><row r="3"><c r="C3" t="str"><v>C</v></c></row>)"
               R"(</sheetData>)");
  DAziZada xls;
  OpenBytes(xls, p.Bytes(), TFileFormats::Xlsx);
  EXPECT_EQ(Cell(xls, 1, 2, 3), TCellValue(u"B"));
  for (const TFileFormats format : {TFileFormats::Xls, TFileFormats::Xlsx, TFileFormats::Pxl}) {
    SCOPED_TRACE(int(format));
    const std::unique_ptr<DAziZada> copy = Reopened(xls, format);
    EXPECT_EQ(Cell(*copy, 1, 2, 3), TCellValue(u"B"));
    EXPECT_EQ(Cell(*copy, 1, 3, 3), TCellValue(u"C"));
    // A Pocket Excel file holds no arrays: the copy keeps their values.
    if (format != TFileFormats::Pxl) EXPECT_TRUE(Cell(*copy, 1, 1, 4).IsFormula());
  }
}

// A call with a missing argument where only a reference may stand
// (SUMIF(,1)) prints as #N/A, so a package holds #N/A for the call and the
// names only it used are not in the copy: the save says so, naming the cell.
TEST(DamagedFileCopies, ACallAPackageHoldsAsNAIsNamedInTheTrace) {
  const TMiniPackage p = OneSheet(
      R"(<sheetData><row r="2"><c r="B2"><f>1&lt;SUMIF(,NOSUCHFUNCTION())</f><v>0</v></c></row></sheetData>)");
  DAziZada xls;
  OpenBytes(xls, p.Bytes(), TFileFormats::Xlsx);
  const std::vector<std::u16string> traced =
      ::testing_support::TracedMessages([&] { (void)Saved(xls, TFileFormats::Xlsx); });
  EXPECT_NE(std::find(traced.begin(), traced.end(),
                      u"A call of SUMIF in the formula of cell B2 has a missing or #N/A argument where only a "
                      u"reference may stand: the file holds #N/A for the call."),
            traced.end());
}

// A 3-D reference through the EXTERNSHEET entry of the add-in book, given
// sheets 0 to 2 (a damaged entry): the book names functions, not sheets, so
// the reference names none (#REF!) where reading a sheet name from the book's
// four bytes threw "Error reading record" out of GetNamedRange.
TEST(DamagedFileCopies, AReferenceThroughTheAddinBookNamesNoSheet) {
  DAziZada xls;
  xls.Open(Damaged("reference_through_the_addin_book.xls"), TFileFormats::Automatic);
  bool found = false;
  for (int32_t i = 1; i <= xls.Get_NamedRangeCount(); ++i) {
    const TXlsNamedRange name = xls.GetNamedRange(i);
    if (name.Name != u"oneByOne") continue;
    found = true;
    EXPECT_NE(name.RangeFormula.find(u"#REF!"), UString::npos) << platform::Utf16ToUtf8(name.RangeFormula);
  }
  EXPECT_TRUE(found);
  // Every copy opens and keeps the names (a package adds those of the
  // add-in functions the formulas call).
  for (const TFileFormats format : {TFileFormats::Xls, TFileFormats::Xlsx})
    EXPECT_GE(Reopened(xls, format)->Get_NamedRangeCount(), xls.Get_NamedRangeCount()) << int(format);
}

// A sheet followed by nothing (`=S!`, a mutant's cut reference) named a
// name of no text, which the parser made: the .xls copy held it, and our
// reader refused the copy. The text names nothing; the workbook gains no
// name and its .xls copy opens.
TEST(DamagedFileCopies, ASheetFollowedByNothingMakesNoName) {
  const TMiniPackage p =
      OneSheet(R"(<sheetData><row r="1"><c r="A1"><v>1</v></c><c r="B1"><f>S!</f><v>1</v></c></row></sheetData>)");
  DAziZada xls;
  xls.Set_RecoveryMode(true);
  OpenBytes(xls, p.Bytes(), TFileFormats::Xlsx);
  EXPECT_EQ(xls.Get_NamedRangeCount(), 0);
  EXPECT_EQ(Cell(*Reopened(xls, TFileFormats::Xls), 1, 1, 1), TCellValue(1.0));
}

// A list validation names a defined name whose text holds NUL and U+0001
// (a damaged NAME record of a real file). The .xlsx copy writes both as the
// package's escapes; its reader takes the name but not the validation's
// formula, so the rule waits with the sheet: kept and written back to the
// next package, with a trace entry each time, where the copy had one rule
// fewer, untold.
TEST(DamagedFileCopies, AValidationOfAFormulaTheRuleListCannotTakeIsKeptWithATraceEntry) {
  DAziZada xls;
  xls.Open(Damaged("name_of_control_characters.xls"), TFileFormats::Automatic);
  ASSERT_EQ(xls.Get_DataValidationCount(), 26);
  const UString waits = u"A validation rule of sheet 1 at D18 has a formula the sheet's rule list cannot take; it is "
                        u"kept as the file has it and written back to packages, but is not among the sheet's rules.";
  std::unique_ptr<DAziZada> copy;
  std::vector<std::u16string> traced =
      ::testing_support::TracedMessages([&] { copy = Reopened(xls, TFileFormats::Xlsx); });
  EXPECT_EQ(copy->Get_DataValidationCount(), 25);
  EXPECT_NE(std::find(traced.begin(), traced.end(), waits), traced.end());
  traced = ::testing_support::TracedMessages([&] { copy = Reopened(*copy, TFileFormats::Xlsx); });
  EXPECT_EQ(copy->Get_DataValidationCount(), 25);
  EXPECT_NE(std::find(traced.begin(), traced.end(), waits), traced.end()) << "the second copy holds the rule again";
}

// A cell entered over the stored range of a dynamic array (A1:A4) whose own
// formula is an array or a data table of several cells: the cells of its
// range are the dynamic array's, so the block was never filled, and the
// .xlsx copy named a range its cells did not hold (A39:A1048576 of a mutant,
// which our reader refused past its budget of unlisted cells). Refused,
// naming both cells; in recovery mode kept as a block of its cell alone,
// with a trace entry, and every copy opens again holding it.
TEST(DamagedFileCopies, ABlockOverADynamicArraysRangeIsRefusedOrKeptAtTheCell) {
  const struct {
    const char* Formula;
    const char* Message;
  } cases[] = {
      {R"(<f t="array" ref="A3:B1048576">7</f>)", "the array formula of cell A3 (sheet 1) names the range A3:B1048576"},
      {R"(<f t="array" ref="A3:A4">7</f>)", "the array formula of cell A3 (sheet 1) names the range A3:A4"},
      {R"(<f t="dataTable" ref="A3:A1048576" r1="C1"/>)", "the data table of cell A3 (sheet 1) names the range A3:A1048576"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Formula);
    TMiniPackage p;
    p.WorkbookXml = TMiniPackage::Workbook(R"(<sheets><sheet name="S" sheetId="1" r:id="rId1"/></sheets>)");
    p.WorkbookRels["rId1"] = {"worksheet", "worksheets/sheet1.xml"};
    p.Parts["xl/worksheets/sheet1.xml"] = {
        kWorksheetType,
        Sheet(std::string(R"(<sheetData><row r="1"><c r="A1" cm="1"><f t="array" ref="A1:A4">_xlfn.SEQUENCE(4)</f>)"
                          R"(<v>1</v></c><c r="C1"><v>3</v></c></row><row r="2"><c r="A2"><v>2</v></c></row>)"
                          R"(<row r="3"><c r="A3">)") +
              c.Formula + R"(<v>7</v></c></row><row r="4"><c r="A4"><v>4</v></c></row></sheetData>)")};
    const std::vector<uint8_t> bytes = p.Bytes();
    DAziZada refused;
    EXPECT_EQ(MessageOf([&] { OpenBytes(refused, bytes, TFileFormats::Xlsx); }),
              std::string("Error reading Excel records. File invalid: ") + c.Message +
                  ", which lies over the range of the dynamic array of cell A1.");

    DAziZada xls;
    xls.Set_RecoveryMode(true);
    const std::vector<std::u16string> traced =
        ::testing_support::TracedMessages([&] { OpenBytes(xls, bytes, TFileFormats::Xlsx); });
    EXPECT_EQ(CountWith(traced, u"it was kept for that cell alone"), 1u);
    ASSERT_TRUE(Cell(xls, 1, 3, 1).IsFormula());
    const std::vector<std::u16string> formulas = Formulas(xls);
    for (const TFileFormats format : {TFileFormats::Xlsx, TFileFormats::Xls}) {
      SCOPED_TRACE(int(format));
      const std::unique_ptr<DAziZada> copy = Reopened(xls, format);
      EXPECT_EQ(Formulas(*copy), formulas);
      EXPECT_TRUE(Cell(*copy, 1, 3, 2).IsEmpty());
      EXPECT_TRUE(Cell(*copy, 1, 5, 1).IsEmpty());
    }
  }
}

// A book of another file whose sheet count names more sheets than its
// SUPBOOK record holds (the names run past the record): every formula and
// name through it read the record again and stopped at "Error reading
// record", out of GetNamedRange after the file had opened. Refused at open;
// in recovery mode it opens. The sound file opens with its reference.
TEST(DamagedFileCopies, AnExternalBookWhoseNamesRunPastItsRecordIsRefusedAtOpen) {
  DAziZada made;
  made.NewFile(1);
  made.SetCellValue(1, 1, TCellValue(TFormula::Create(u"=[Other.xls]Data!B2")), -1);
  const std::vector<uint8_t> saved = Saved(made, TFileFormats::Xls);
  std::vector<uint8_t> bytes = saved;
  size_t found = 0;
  for (size_t i = 0; i + 6 <= bytes.size(); ++i)
    if (bytes[i] == 0xAE && bytes[i + 1] == 0x01 && (bytes[i + 2] | (bytes[i + 3] << 8)) > 4 && bytes[i + 4] == 1 &&
        bytes[i + 5] == 0) {
      bytes[i + 4] = 6;  // six sheets, of which the record names one
      ++found;
    }
  ASSERT_EQ(found, 1u);
  DAziZada refused;
  EXPECT_NE(MessageOf([&] { OpenBytes(refused, bytes, TFileFormats::Xls); }).find("File invalid"), std::string::npos);
  DAziZada recovered;
  recovered.Set_RecoveryMode(true);
  OpenBytes(recovered, bytes, TFileFormats::Xls);
  EXPECT_TRUE(Cell(recovered, 1, 1, 1).IsFormula());

  DAziZada sound;
  OpenBytes(sound, saved, TFileFormats::Xls);
  const TCellValue cell = Cell(sound, 1, 1, 1);
  ASSERT_TRUE(cell.IsFormula());
  EXPECT_EQ(cell.AsFormula().Get_Text(), u"=[Other.xls]Data!B2");
}

// A pointer token (an array's or a shared formula's) among other tokens of
// a cell's formula (=1/SQRT(B7) with its reference made a pointer), which no
// writer makes: a row inserted above it was refused as an edit through part
// of an array after other cells' pointers had moved, and the .xlsx copy of
// what was left was refused. The cell keeps the value it shows, with a trace
// entry; the row insert then moves everything and every copy opens.
TEST(DamagedFileCopies, APointerAmongOtherTokensKeepsTheCellsValue) {
  DAziZada made;
  made.NewFile(1);
  made.SetCellValue(7, 2, TCellValue(4.0), -1);
  made.SetCellValue(3, 3, TCellValue(TFormula::Create(u"=1/SQRT(B7)")), -1);
  made.SetCellValue(5, 4, TCellValue(TFormula::Create(u"{=B7:B8*2}", TSingleFormulaValue(), TFormulaSpan::Create(2, 1, true))),
                    -1);
  made.Recalc(true);
  std::vector<uint8_t> bytes = Saved(made, TFileFormats::Xls);
  // ptgInt 1, the reference to B7 (of either form), SQRT: the reference made
  // ptgExp B7 (row 6, column 1), of the same length.
  size_t found = 0;
  for (size_t i = 0; i + 11 <= bytes.size(); ++i)
    if (bytes[i] == 0x1E && bytes[i + 1] == 1 && bytes[i + 2] == 0 &&
        ((bytes[i + 3] & 0x1F) == 0x04 || (bytes[i + 3] & 0x1F) == 0x0C) && (bytes[i + 8] & 0x1F) == 0x01 &&
        bytes[i + 9] == 20 && bytes[i + 10] == 0) {
      const uint8_t pointer[] = {0x01, 6, 0, 1, 0};
      std::copy(std::begin(pointer), std::end(pointer), bytes.begin() + std::ptrdiff_t(i + 3));
      ++found;
    }
  ASSERT_EQ(found, 1u);
  DAziZada xls;
  const std::vector<std::u16string> traced =
      ::testing_support::TracedMessages([&] { OpenBytes(xls, bytes, TFileFormats::Xls); });
  ASSERT_EQ(traced.size(), 1u);
  EXPECT_EQ(traced[0], u"The formulas of cells C3 (sheet 1) hold a pointer to an array formula, shared formula or data "
                       u"table among other tokens: the cells keep the values they show.");
  EXPECT_EQ(Cell(xls, 1, 3, 3), TCellValue(0.5));
  xls.InsertAndCopyRange(TXlsCellRange::Create(2, 1, 2, 1), 2, 1, 1, TZozInsertMode::ShiftRowDown, TRangeCopyMode::All);
  EXPECT_EQ(Cell(xls, 1, 4, 3), TCellValue(0.5));
  const TCellValue array = Cell(xls, 1, 7, 4);
  ASSERT_TRUE(array.IsFormula());
  EXPECT_EQ(array.AsFormula().Text(), u"{=B8:B9*2}");
  const std::vector<std::u16string> formulas = Formulas(xls);
  for (const TFileFormats format : {TFileFormats::Xls, TFileFormats::Xlsx}) {
    SCOPED_TRACE(int(format));
    const std::unique_ptr<DAziZada> copy = Reopened(xls, format);
    EXPECT_EQ(Formulas(*copy), formulas);
    EXPECT_EQ(Cell(*copy, 1, 4, 3), TCellValue(0.5));
  }
}

// A validation whose range ends in column 0x010D (its high byte set) runs
// to the sheet's last column, as a merged range or a link of the same file
// does; every copy opens with that range.
TEST(DamagedFileCopies, AValidationPastTheLastColumnEndsAtIt) {
  DAziZada xls;
  xls.Open(Damaged("validation_past_the_last_column.xls"), TFileFormats::Automatic);
  xls.Set_ActiveSheet(1);
  ASSERT_EQ(xls.Get_DataValidationCount(), 1);
  const std::vector<TXlsCellRange> ranges = xls.GetDataValidationRanges(1);
  ASSERT_EQ(ranges.size(), 1u);
  EXPECT_EQ(ranges[0].Left, 14);
  EXPECT_EQ(ranges[0].Right, 16384);
  for (const TFileFormats format : {TFileFormats::Xls, TFileFormats::Xlsx, TFileFormats::Xlsm}) {
    SCOPED_TRACE(int(format));
    const std::unique_ptr<DAziZada> copy = Reopened(xls, format);
    copy->Set_ActiveSheet(1);
    ASSERT_EQ(copy->Get_DataValidationCount(), 1);
    EXPECT_EQ(copy->GetDataValidationRanges(1)[0].Right, 16384);
  }
  EXPECT_EQ(Reopened(xls, TFileFormats::Pxl)->Get_SheetCount(), xls.Get_SheetCount());
}

// A defined name of 300 characters (an .xlsx file) opens; a binary copy has
// one byte for a name's length, so the .xls and Pocket Excel saves are both
// refused, saying so, where the Pocket Excel one wrote a file our reader
// refused.
TEST(DamagedFileCopies, ANameTooLongForABinaryCopyIsRefusedOnThatSave) {
  DAziZada xls;
  xls.Open(Damaged("name_of_300_characters.xlsx"), TFileFormats::Automatic);
  for (const TFileFormats format : {TFileFormats::Xls, TFileFormats::Pxl}) {
    SCOPED_TRACE(int(format));
    TMemoryStream out;
    EXPECT_EQ(MessageOf([&] { xls.Save(out, format); }), "The name cannot have more than 255 characters.");
  }
  EXPECT_EQ(Reopened(xls, TFileFormats::Xlsx)->Get_SheetCount(), xls.Get_SheetCount());
}

// A cell's validation rule, as "first formula|second formula|type".
std::u16string RuleAt(DAziZada& xls, int32_t row, int32_t col) {
  TXlsCellRange range;
  const TDataValidationInfo info = xls.GetDataValidation(row, col, range);
  return info.FFirstFormula + u"|" + info.FSecondFormula + u"|" + IntToString(int32_t(info.FValidationType));
}

// A DV record whose range became B2:F234 (it was F2:F234) over the rules of
// columns B to E before it: the cells a later rule covers take it, as a
// sheet part's reader does with its rules, and the earlier rules it covers
// whole go, named in the trace. Kept overlapping, the .xlsx copy read back
// fewer rules than the workbook and its .xls copy held, with no trace. Every
// copy now holds the workbook's rules, and each cell the same rule.
TEST(DamagedFileCopies, AValidationOverEarlierOnesTakesTheirCellsAtOpen) {
  DAziZada xls;
  const std::vector<std::u16string> traced = ::testing_support::TracedMessages(
      [&] { xls.Open(Damaged("validation_over_earlier_ones.xls"), TFileFormats::Automatic); });
  ASSERT_EQ(CountWith(traced, u"A data validation of sheet 1 at B2 covers cells an earlier one holds"), 1u);
  xls.Set_ActiveSheet(1);
  const int32_t rules = xls.Get_DataValidationCount();
  ASSERT_GT(rules, 0);
  const std::u16string widened = RuleAt(xls, 2, 6);
  for (int32_t col = 2; col <= 5; ++col) EXPECT_EQ(RuleAt(xls, 2, col), widened) << col;
  for (const TFileFormats format : {TFileFormats::Xls, TFileFormats::Xlsx, TFileFormats::Xlsm}) {
    SCOPED_TRACE(int(format));
    const std::unique_ptr<DAziZada> copy = Reopened(xls, format);
    copy->Set_ActiveSheet(1);
    EXPECT_EQ(copy->Get_DataValidationCount(), rules);
    for (const auto& [row, col] : std::vector<std::pair<int32_t, int32_t>>{{2, 2}, {2, 6}, {234, 3}, {235, 3}, {2, 7}})
      EXPECT_EQ(RuleAt(*copy, row, col), RuleAt(xls, row, col)) << row << "," << col;
  }
}

// A validation formula naming a name the workbook does not define, or a
// defined name after one of no definition that nothing else uses: the save
// drops the unused name, and the rule's name token was not counted as a use
// nor renumbered, so it named no name ("#NAME?" in a package, which its
// reader does not take: the .xlsx copy lost the rule) or the wrong one. The
// copies now keep every rule with the name its formula names.
TEST(DamagedFileCopies, AValidationKeepsTheNameItsFormulaNames) {
  struct TCase {
    const char* What;
    std::string Names, Formula;
  };
  const std::vector<TCase> cases = {
      {"a name the workbook does not define", "", "Choices"},
      {"a name after an unused one of no definition",
       R"(<definedNames><definedName name="Spare"/>)"
       R"(<definedName name="Choices">S!$A$1:$A$3</definedName></definedNames>)",
       "Choices"},
      {"a range through an undefined name", "", "A0:$A$6"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TMiniPackage p;
    p.WorkbookXml =
        TMiniPackage::Workbook(R"(<sheets><sheet name="S" sheetId="1" r:id="rId1"/></sheets>)" + c.Names);
    p.WorkbookRels["rId1"] = {"worksheet", "worksheets/sheet1.xml"};
    p.Parts["xl/worksheets/sheet1.xml"] = {
        kWorksheetType,
        Sheet(R"(<sheetData><row r="1"><c r="A1"><v>1</v></c></row></sheetData><dataValidations count="2">)"
              R"(<dataValidation type="whole" sqref="B2"><formula1>1</formula1><formula2>9</formula2></dataValidation>)"
              R"(<dataValidation type="list" sqref="G2:G6"><formula1>)" + c.Formula +
              "</formula1></dataValidation></dataValidations>")};
    DAziZada xls;
    OpenBytes(xls, p.Bytes(), TFileFormats::Xlsx);
    xls.Set_ActiveSheet(1);
    ASSERT_EQ(xls.Get_DataValidationCount(), 2);
    const UString formula = u"=" + platform::Utf8ToUtf16(c.Formula);
    ASSERT_EQ(xls.GetDataValidationInfo(2).FFirstFormula, formula);
    // Saved twice as .xlsx: the first save dropped the unused name.
    for (const TFileFormats format : {TFileFormats::Xlsx, TFileFormats::Xls, TFileFormats::Xlsx}) {
      SCOPED_TRACE(int(format));
      const std::unique_ptr<DAziZada> copy = Reopened(xls, format);
      copy->Set_ActiveSheet(1);
      ASSERT_EQ(copy->Get_DataValidationCount(), 2);
      EXPECT_EQ(copy->GetDataValidationInfo(2).FFirstFormula, formula);
      EXPECT_EQ(copy->GetDataValidationInfo(1).FSecondFormula, u"=9");
    }
  }
}

} }  // namespace
}  // namespace dedodiv
