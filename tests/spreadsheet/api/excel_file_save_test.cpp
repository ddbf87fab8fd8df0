// Saving through the workbook object: the workbench's write-back (open,
// insert the answer column, write the replies, save the copy) read back by
// openpyxl and by our own reader, new workbooks, and saves that fail or may
// not replace a file leaving the folder as it was.

#include <gtest/gtest.h>

#include <algorithm>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "platform/utf.h"
#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/values/zoz_format.h"
#include "spreadsheet/core/streams.h"
#include "support/trace_capture.h"
#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/package/zip_test_support.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/values/table_definition.h"
#include "spreadsheet/model/excel_table.h"
#include "support/peer_script.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

namespace fs = std::filesystem;
using namespace api_test;

const std::string kPython = "/usr/bin/python3";

// What openpyxl reads from a file, one line each (see tests/peers).
std::vector<std::string> OpenpyxlLines(const fs::path& file) {
  std::string out;
  EXPECT_TRUE(::testing_support::RunPeerScript(kPython, "openpyxl_sheet_cells", ReadBytes(file), out));
  return SplitLines(out);
}

void ExpectHasLine(const std::vector<std::string>& lines, const std::string& line) {
  EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << "missing: " << line;
}

class WriteBack : public ::testing::TestWithParam<const char*> {};

// The workbench's road: rows 1 to RowCount of column D move right, the
// replies go into the new column D, and the copy is saved next to the file.
TEST_P(WriteBack, TheCopyHoldsTheInsertedColumnAndTheReplies) {
  if (!::testing_support::PythonHasModule(kPython, "openpyxl")) GTEST_SKIP() << "python3-openpyxl missing";
  TTempFolder folder;
  DAziZada xls;
  xls.Open(U16(Fixture(std::string("workbook_api_") + GetParam() + ".xlsx")));
  xls.InsertAndCopyRange(TXlsCellRange::Create(1, 4, xls.RowCount(), 4), 1, 4, 1, TZozInsertMode::ShiftRangeRight,
                         TRangeCopyMode::None);
  const UString replies[] = {u"Good: mentions sugar.", u"\u826f\u3044\u3067\u3059", u"No Answer",
                             u"Partly right.\nMentions water."};
  xls.SetCellValue(1, 4, UString(u"reply"), -1);
  for (int32_t i = 0; i < 4; ++i) xls.SetCellValue(2 + i, 4, replies[i], -1);
  xls.SetCellValue(3, 6, 9.0, -1);  // a score the formulas read
  xls.Save(folder.File("answers2.xlsx"));
  // Every formula was calculated (LibreOffice's booleans are the formula
  // TRUE() too): the copy asks no recalculation of the reading program.
  EXPECT_FALSE(xls.Get_NeedsRecalc());
  EXPECT_EQ(xls.Get_ActiveFileName(), folder.File("answers2.xlsx"));
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"answers2.xlsx"});

  const std::vector<std::string> lines = OpenpyxlLines(folder.Path / "answers2.xlsx");
  for (const char* line :
       {"D1|s|reply", "D2|s|Good: mentions sugar.", "D3|s|\xe8\x89\xaf\xe3\x81\x84\xe3\x81\xa7\xe3\x81\x99",
        "D4|s|No Answer", "E1|s|answer", "E2|s|Photosynthesis makes sugar.", "F1|s|score", "F2|n|7.5",
        "F3|n|9", "G2|f|=F2*2", "H2|f|=G2+A2", "A7|f|=E2&\"!\"", "C1|s|question", "A2|n|1", "B1|f|=Answers!F2+A1"})
    ExpectHasLine(lines, line);
  ExpectHasLine(lines, "E5|s|It uses light.");  // the first line of a text with a line break
  ExpectHasLine(lines, "D5|s|Partly right.");

  // Our reader finds the same, with the results calculated before the save.
  DAziZada copy;
  copy.Open(folder.File("answers2.xlsx"));
  EXPECT_EQ(copy.GetCellValue(3, 4).AsString().ToString(), replies[1]);
  EXPECT_EQ(copy.GetCellValue(5, 4).AsString().ToString(), replies[3]);
  EXPECT_EQ(copy.GetCellValue(3, 7).AsFormula().FormulaResult().AsNumber(), 18);
  EXPECT_EQ(copy.GetCellValue(3, 8).AsFormula().FormulaResult().AsNumber(), 20);
  EXPECT_EQ(copy.ColCount(), 8);
  int32_t xf = -1;
  EXPECT_EQ(copy.GetCellValue(2, 1, 2, xf).AsFormula().FormulaResult().AsNumber(), 107.5);
}

INSTANTIATE_TEST_SUITE_P(Makers, WriteBack, ::testing::Values("xlsxwriter", "libreoffice"));

TEST(ExcelFileSave, ANewWorkbookSavesAsAValidPackage) {
  if (!::testing_support::PythonHasModule(kPython, "openpyxl")) GTEST_SKIP() << "python3-openpyxl missing";
  TTempFolder folder;
  DAziZada xls;
  xls.NewFile(1);
  xls.SetCellValue(1, 1, UString(u"id"), -1);
  xls.SetCellValue(2, 1, 42.0, -1);
  xls.SetCellValue(2, 2, TCellValue(TFormula::Create(u"=A2*2")), -1);
  // A name without extension is saved as a workbook of the format chosen.
  xls.Set_DefaultFileFormat(TFileFormats::Xlsx);
  xls.Save(folder.File("new.dat"));
  const std::vector<std::string> lines = OpenpyxlLines(folder.Path / "new.dat");
  ExpectHasLine(lines, "sheet=Sheet1|A1:B2");
  ExpectHasLine(lines, "A1|s|id");
  ExpectHasLine(lines, "A2|n|42");
  ExpectHasLine(lines, "B2|f|=A2*2");
  DAziZada copy;
  copy.Open(folder.File("new.dat"));
  EXPECT_EQ(copy.GetCellValue(2, 2).AsFormula().FormulaResult().AsNumber(), 84);
}

TEST(ExcelFileSave, AnExistingFileIsReplacedOnlyWhenAllowed) {
  TTempFolder folder;
  std::ofstream(folder.Path / "copy.xlsx") << "keep me";
  DAziZada xls;
  xls.Open(U16(Fixture("workbook_api_xlsxwriter.xlsx")));
  EXPECT_NE(MessageOf([&] { xls.Save(folder.File("copy.xlsx")); }).find("the file already exists"),
            std::string::npos);
  EXPECT_EQ(ReadBytes(folder.Path / "copy.xlsx").size(), 7u);
  xls.Set_AllowOverwritingFiles(true);
  xls.Save(folder.File("copy.xlsx"));
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"copy.xlsx"});
  DAziZada copy;
  copy.Open(folder.File("copy.xlsx"));
  EXPECT_EQ(copy.RowCount(), 11);
}

// A save that fails while the package is written leaves neither the target
// nor any temporary file, and the workbook can still be saved after.
TEST(ExcelFileSave, AFailedSaveLeavesNothingBehind) {
  TTempFolder folder;
  DAziZada xls;
  xls.NewFile(1);
  xls.SetCellValue(1, 1, UString(u"x"), -1);
  // A workbook whose only sheet is hidden cannot be written.
  xls.Workbook().Globals().SetSheetVisible(0, TXlsSheetVisible::Hidden);
  EXPECT_FALSE(MessageOf([&] { xls.Save(folder.File("broken.xlsx")); }).empty());
  EXPECT_TRUE(folder.Names().empty());
  EXPECT_TRUE(xls.Get_ActiveFileName().empty());
  // A folder that does not exist: nothing is created either.
  EXPECT_FALSE(MessageOf([&] { xls.Save(folder.File("missing/broken.xlsx")); }).empty());
  EXPECT_TRUE(folder.Names().empty());
  xls.Workbook().Globals().SetSheetVisible(0, TXlsSheetVisible::Visible);
  xls.Save(folder.File("fixed.xlsx"));
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"fixed.xlsx"});
}

// A Manual workbook saved with results it did not calculate asks the
// reading program to calculate on load.
TEST(ExcelFileSave, AManualWorkbookAsksForRecalculationOnLoad) {
  if (!::testing_support::PythonHasModule(kPython, "openpyxl")) GTEST_SKIP() << "python3-openpyxl missing";
  TTempFolder folder;
  DAziZada xls;
  xls.Set_RecalcMode(TRecalcMode::Manual);
  xls.NewFile(1);
  xls.SetCellValue(1, 1, 2.0, -1);
  xls.SetCellValue(1, 2, TCellValue(TFormula::Create(u"=A1*2")), -1);
  xls.Save(folder.File("manual.xlsx"));
  EXPECT_TRUE(xls.Get_NeedsRecalc());
  std::string out;
  ASSERT_TRUE(
      ::testing_support::RunPeerScript(kPython, "openpyxl_workbook", ReadBytes(folder.Path / "manual.xlsx"), out));
  EXPECT_NE(out.find("calc="), std::string::npos) << out;
  EXPECT_NE(out.find("|True|"), std::string::npos) << out;  // fullCalcOnLoad
}

TEST(ExcelFileSave, TextResultsOfBlanksComeBackAsBlanks) {
  // " " is the commonest text result of a lookup that found nothing; its
  // value element must say its blanks are kept, or a reader that drops
  // white space reads an empty result.
  TTempFolder folder;
  DAziZada xls;
  xls.NewFile(1);
  xls.SetCellValue(1, 1, Formula(u"=\" \""), -1);
  xls.SetCellValue(1, 2, Formula(u"=\" x \""), -1);
  xls.SetCellValue(1, 3, Formula(u"=\"x\""), -1);
  xls.Recalc();
  xls.Save(folder.File("blanks.xlsx"));
  const std::string sheet = ZipMember(folder.Path / "blanks.xlsx", "xl/worksheets/sheet1.xml");
  EXPECT_NE(sheet.find("<v xml:space=\"preserve\"> </v>"), std::string::npos) << sheet;
  EXPECT_NE(sheet.find("<v xml:space=\"preserve\"> x </v>"), std::string::npos) << sheet;
  EXPECT_NE(sheet.find("<v>x</v>"), std::string::npos) << sheet;
  DAziZada copy;
  copy.Open(U16((folder.Path / "blanks.xlsx").string()));
  const char16_t* results[] = {u" ", u" x ", u"x"};
  for (int32_t col = 1; col <= 3; ++col) {
    EXPECT_EQ(xls.GetCellValue(1, col).AsFormula().FormulaResult(), TSingleFormulaValue(UString(results[col - 1])));
    EXPECT_EQ(copy.GetCellValue(1, col).AsFormula().FormulaResult(), TSingleFormulaValue(UString(results[col - 1])))
        << "column " << col;
  }
  if (!::testing_support::PythonHasModule(kPython, "openpyxl")) GTEST_SKIP() << "python3-openpyxl missing";
  std::string out;
  ASSERT_TRUE(::testing_support::RunPeerScript(kPython, "openpyxl_array_formulas",
                                               ReadBytes(folder.Path / "blanks.xlsx"), out));
  EXPECT_NE(out.find("Sheet1!A1|\" \""), std::string::npos) << out;
  EXPECT_NE(out.find("Sheet1!B1|\" x \""), std::string::npos) << out;
}

TEST(ExcelFileSave, SavingToAStreamLeavesTheFileNameAlone) {
  DAziZada xls;
  xls.Open(U16(Fixture("workbook_api_libreoffice.xlsx")));
  TMemoryStream out;
  xls.Save(out, TFileFormats::Automatic);
  EXPECT_EQ(xls.Get_ActiveFileName(), U16(Fixture("workbook_api_libreoffice.xlsx")));
  out.SetPosition(0);
  DAziZada copy;
  copy.Open(out, TFileFormats::Xlsx);
  EXPECT_EQ(copy.GetCellValue(2, 4).AsString().ToString(), u"Photosynthesis makes sugar.");
}

} }  // namespace
}  // namespace dedodiv

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

// A macro workbook stays one through open, change and save: its macro
// project, document properties, custom XML, connections and unknown parts
// come back as they were read.
TEST(ExcelFileSave, AMacroWorkbookKeepsItsProjectPropertiesAndKeptParts) {
  TTempFolder folder;
  DAziZada xls;
  xls.Open(U16(Fixture("xlsx_doc_props.xlsm")));
  EXPECT_EQ(xls.Get_FileFormatWhenOpened(), TFileFormats::Xlsm);
  xls.InsertAndCopyRange(TXlsCellRange::Create(1, 2, 3, 2), 1, 2, 1, TZozInsertMode::ShiftRangeRight,
                         TRangeCopyMode::None);
  xls.SetCellValue(1, 2, UString(u"reply"), -1);
  xls.Save(folder.File("scores2.xlsm"));

  const auto read = [](const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return ziptest::CheckPackage(std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}));
  };
  std::map<std::string, std::string> original = read(Fixture("xlsx_doc_props.xlsm"));
  std::map<std::string, std::string> copy = read((folder.Path / "scores2.xlsm").string());
  for (const char* part : {"xl/vbaProject.bin", "customXml/item1.xml", "xl/connections.xml", "extra/note.xml"}) {
    ASSERT_EQ(copy.count(part), 1u) << part;
    EXPECT_EQ(copy[part], original[part]) << part;
  }
  EXPECT_NE(copy["[Content_Types].xml"].find("application/vnd.ms-excel.sheet.macroEnabled.main+xml"),
            std::string::npos);
  for (const char* text : {"Scores of class 3", "T. Teacher", "Essay marks"})
    EXPECT_NE(copy["docProps/core.xml"].find(text), std::string::npos) << text;
  for (const char* text : {"Checked by", "A. Second", "Weight"})
    EXPECT_NE(copy["docProps/custom.xml"].find(text), std::string::npos) << text;
  EXPECT_NE(copy["docProps/app.xml"].find("North School"), std::string::npos);
}

// A macro sheet stays one across the formats: the .xls copy of a package's
// macro sheet lists it as a macro sheet (xlrd reads the two worksheets and
// notes the macro sheet; listed as a worksheet, its macro-sheet BOF made
// xlrd refuse the file), and that .xls read back and saved as a package
// writes it as a macro sheet part again.
TEST(ExcelFileSave, AMacroSheetStaysAMacroSheetInEveryFormat) {
  DAziZada xlsm;
  xlsm.Open(U16(Fixture("../corpus/poi/64420.xlsm")));
  TMemoryStream xlsCopy;
  xlsm.Save(xlsCopy, TFileFormats::Xls);

  DAziZada xls;
  xlsCopy.Seek(0, TSeekOrigin::soBeginning);
  xls.Open(xlsCopy, TFileFormats::Xls);
  ASSERT_EQ(xls.Get_SheetCount(), 3);
  xls.Set_ActiveSheet(3);
  EXPECT_EQ(xls.Get_SheetType(), TSheetType::Macro);
  TMemoryStream package;
  xls.Save(package, TFileFormats::Xlsm);
  std::map<std::string, std::string> parts = ziptest::CheckPackage(package.Data());
  EXPECT_EQ(parts.count("xl/macrosheets/sheet1.xml"), 1u);
  EXPECT_EQ(parts.count("xl/worksheets/sheet3.xml"), 0u);
  EXPECT_NE(parts["[Content_Types].xml"].find("application/vnd.ms-excel.macrosheet+xml"), std::string::npos);

  if (!::testing_support::PythonHasModule("/usr/bin/python3", "xlrd")) GTEST_SKIP() << "python3-xlrd missing";
  std::string out;
  ASSERT_TRUE(::testing_support::RunPeerScript("/usr/bin/python3", "xlrd_sheet_kinds", xlsCopy.Data(), out));
  EXPECT_EQ(SplitLines(out), (std::vector<std::string>{"sheet Sheet A", "sheet Sheet B", "other Macro Sheet Macro sheet"}))
      << out;
}

} }  // namespace
}  // namespace dedodiv

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

// Formulas with structured references read the table through the workbook
// object, and are written back as they were read.
TEST(ExcelFileSave, StructuredReferencesComeBackThroughTheTables) {
  TTempFolder folder;
  DAziZada xls;
  xls.Open(U16(Fixture("xlsx_tables/xlsxwriter.xlsx")));
  EXPECT_TRUE(xls.HasTable(u"scores"));
  EXPECT_EQ(xls.GetTableSheet(u"Scores"), 1);
  EXPECT_EQ(xls.GetTableName(1, 7, 3), u"Scores");
  EXPECT_EQ(xls.GetTableName(1, 1, 1), u"");
  const ITableDefinition* table = xls.GetTable(u"Scores", false);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->ColumnFromPos(1).Name, u"Q1");
  EXPECT_EQ(xls.GetTable(u"Missing", false), nullptr);

  int32_t xf = -1;
  const UString before = xls.GetCellValue(1, 7, 3, xf).AsFormula().Text();
  EXPECT_NE(before.find(u"[Q1]"), UString::npos) << std::string(before.begin(), before.end());
  xls.SetCellValue(3, 3, 50.0, -1);
  xls.Save(folder.File("tables2.xlsx"));
  DAziZada copy;
  copy.Open(folder.File("tables2.xlsx"));
  EXPECT_EQ(copy.GetCellValue(1, 7, 3, xf).AsFormula().Text(), before);
  const std::vector<std::string> lines = OpenpyxlLines(folder.Path / "tables2.xlsx");
  ExpectHasLine(lines, "C7|f|=SUBTOTAL(109,Scores[Q1])");
}

// The definitions of a workbook's names, by name.
std::map<UString, UString> NameDefinitions(DAziZada& book) {
  std::map<UString, UString> out;
  for (int32_t i = 1; i <= book.NamedRangeCount(); ++i) {
    const TXlsNamedRange name = book.GetNamedRange(i);
    out[name.Name] = name.RangeFormula;
  }
  return out;
}

// The trace entries of an .xls save but those that name what the copy's
// table records leave out of its tables (once per kind and sheet).
std::vector<UString> TableReferenceEntries(std::vector<UString> traced) {
  std::erase_if(traced, [](const UString& message) { return message.rfind(u"Tables of sheet", 0) == 0; });
  return traced;
}

// An .xls has no table references: a name defined by one is written as the
// cells the reference covers when the copy is made, alone or inside a
// formula (as the peers write it; it came out #REF! before, and a list
// validation or chart series taking its values through the name lost them).
// A reference that covers no cells (a totals row the table lacks) stays
// #REF! and the trace names it. The workbook keeps its references: an xlsx
// copy made after the .xls one holds them still. xlrd reads the areas of
// the .xls copy.
TEST(ExcelFileSave, NamesDefinedByTableReferencesKeepTheirCellsInAnXlsCopy) {
  DAziZada book;
  book.Open(U16(Fixture("xlsx_table_names_openpyxl.xlsx")));
  const std::map<UString, UString> read = NameDefinitions(book);
  TMemoryStream xlsCopy;
  const std::vector<UString> traced =
      TableReferenceEntries(::testing_support::TracedMessages([&] { book.Save(xlsCopy, TFileFormats::Xls); }));
  ASSERT_EQ(traced.size(), 1u);
  EXPECT_NE(traced[0].find(u"\"totals\""), UString::npos);

  DAziZada xls;
  auto reread = TMemoryStream_Create(xlsCopy.Data());
  xls.Open(*reread, TFileFormats::Xls);
  const std::map<UString, UString> expected = {
      {u"pupils", u"Pupils!$B$4:$B$7"},
      {u"whole", u"Pupils!$B$3:$D$7"},
      {u"span", u"Pupils!$C$4:$D$7"},
      {u"heads", u"Pupils!$B$3:$D$3"},
      {u"pick", u"IF(Form!$A$1=1,Pupils!$B$4:$B$7,Pupils!$D$4:$D$7)"},
      {u"totals", u"#REF!"},
  };
  EXPECT_EQ(NameDefinitions(xls), expected);

  EXPECT_EQ(NameDefinitions(book), read);
  TMemoryStream xlsxCopy;
  book.Save(xlsxCopy, TFileFormats::Xlsx);
  DAziZada xlsx;
  auto rereadXlsx = TMemoryStream_Create(xlsxCopy.Data());
  xlsx.Open(*rereadXlsx, TFileFormats::Xlsx);
  EXPECT_EQ(NameDefinitions(xlsx), read);
  EXPECT_EQ(read.at(u"pupils"), u"Marks[Pupil]");

  if (!::testing_support::PythonHasModule(kPython, "xlrd")) GTEST_SKIP() << "no python3-xlrd";
  std::string out;
  ASSERT_TRUE(::testing_support::RunPeerScript(kPython, "xlrd_defined_names", xlsCopy.Data(), out));
  const std::vector<std::string> lines = SplitLines(out);
  for (const char* line : {"name pupils -1 ref 1:3:6:1:1", "name whole -1 ref 1:2:6:1:3",
                           "name span -1 ref 1:3:6:2:3", "name heads -1 ref 1:2:2:1:3"})
    ExpectHasLine(lines, line);
}

// The "<sheet>!<cell>" key of a peer line and the rest of it.
std::map<std::string, std::string> ByCell(const std::vector<std::string>& lines) {
  std::map<std::string, std::string> out;
  for (const std::string& line : lines) {
    const size_t space = line.find(' ');
    if (space != std::string::npos && line.find('!') < space) out[line.substr(0, space)] = line.substr(space + 1);
  }
  return out;
}

// Cell formulas over a table in an .xls copy: each table reference is
// written as the cells it covers when the copy is made (it came out #REF!):
// a plain area on the table's sheet, a 3-D one from another sheet, and for
// "this row" the cell of the formula's row in the column, beside the table
// too. The bytes are the ones the same formulas typed with those ranges
// give, operand classes included (a value under an operator, an array
// inside SUMPRODUCT). "This row" on a row outside the table gives #VALUE!
// there, in the workbook as in the copy, which holds that value in its
// place; a reference that covers no cells (a totals row the table lacks)
// stays #REF!. The trace names each once. The workbook keeps its references. xlrd decompiles the copy's formulas;
// LibreOffice computes the copy as it computes the xlsx where it can, and
// as the table gives where it cannot read the xlsx's references.
TEST(ExcelFileSave, CellFormulasOverATableKeepTheirCellsInAnXlsCopy) {
  DAziZada book;
  book.Open(U16(Fixture("xlsx_table_cell_formulas_openpyxl.xlsx")));
  int32_t xf = -1;
  const UString before = book.GetCellValue(2, 4, 5, xf).AsFormula().Text();
  TMemoryStream xlsCopy;
  const std::vector<UString> traced =
      TableReferenceEntries(::testing_support::TracedMessages([&] { book.Save(xlsCopy, TFileFormats::Xls); }));
  ASSERT_EQ(traced.size(), 2u);
  std::vector<UString> named(2);
  for (const UString& message : traced) {
    if (message.find(u"G9") != UString::npos && message.find(u"\"Pupils\"") != UString::npos) named[0] = message;
    if (message.find(u"B20") != UString::npos && message.find(u"\"Form\"") != UString::npos) named[1] = message;
  }
  EXPECT_FALSE(named[0].empty());
  EXPECT_FALSE(named[1].empty());
  EXPECT_EQ(book.GetCellValue(2, 4, 5, xf).AsFormula().Text(), before);
  EXPECT_NE(before.find(u"Marks["), UString::npos);

  // Sheet, row, column, the formula read back, and the one typed with ranges
  // that must give the same bytes (empty: no such formula).
  struct Case {
    int32_t Sheet, Row, Col;
    const char16_t* Read;
    const char16_t* Typed;
  };
  const Case cases[] = {
      {2, 4, 5, u"=$C$4*2", u"=$C$4*2"},
      {2, 7, 7, u"=$C$7+$D$7", u"=$C$7+$D$7"},
      {2, 10, 7, u"=SUM($C$4:$C$7)", u"=SUM($C$4:$C$7)"},
      {2, 11, 7, u"=COUNTA($B$3:$E$7)", u"=COUNTA($B$3:$E$7)"},
      {2, 12, 7, u"=ROWS($B$4:$E$7)", u"=ROWS($B$4:$E$7)"},
      {2, 13, 7, u"=INDEX($B$3:$E$3,1,2)", u"=INDEX($B$3:$E$3,1,2)"},
      {2, 14, 7, u"=SUM($C$4:$D$7)", u"=SUM($C$4:$D$7)"},
      {2, 15, 7, u"=SUMPRODUCT($C$4:$C$7*($D$4:$D$7>2))", u"=SUMPRODUCT($C$4:$C$7*($D$4:$D$7>2))"},
      {1, 10, 2, u"=SUM(Pupils!$C$4:$C$7)", u"=SUM(Pupils!$C$4:$C$7)"},
      {1, 15, 2, u"=SUMPRODUCT(Pupils!$C$4:$C$7*(Pupils!$D$4:$D$7>2))",
       u"=SUMPRODUCT(Pupils!$C$4:$C$7*(Pupils!$D$4:$D$7>2))"},
      {1, 16, 2, u"=INDEX(Pupils!$B$4:$B$7,2)", u"=INDEX(Pupils!$B$4:$B$7,2)"},
      {2, 9, 7, u"=#VALUE!", nullptr},
      {1, 20, 2, u"=SUM(#REF!)", nullptr},
  };
  DAziZada xls;
  auto reread = TMemoryStream_Create(xlsCopy.Data());
  xls.Open(*reread, TFileFormats::Xls);
  DAziZada typed;
  typed.Open(U16(Fixture("xlsx_table_cell_formulas_openpyxl.xlsx")));
  for (const Case& c : cases) {
    EXPECT_EQ(xls.GetCellValue(c.Sheet, c.Row, c.Col, xf).AsFormula().Text(), UString(c.Read))
        << c.Sheet << " " << c.Row << " " << c.Col;
    if (c.Typed != nullptr) typed.SetCellValue(c.Sheet, c.Row, c.Col, TCellValue(TFormula::Create(c.Typed)), -1);
  }
  TMemoryStream typedCopy;
  typed.Save(typedCopy, TFileFormats::Xls);

  // G9 gives the same error in the workbook and in the copy.
  book.Recalc();
  xls.Recalc();
  for (DAziZada* which : {&book, &xls}) {
    const TSingleFormulaValue g9 = which->GetCellValue(2, 9, 7, xf).AsFormula().FormulaResult();
    ASSERT_TRUE(g9.IsError());
    EXPECT_EQ(g9.AsError(), TZozFormulaErrorValue::ErrValue);
  }

  if (!::testing_support::PythonHasModule(kPython, "xlrd")) GTEST_SKIP() << "no python3-xlrd";
  std::string out, typedOut;
  ASSERT_TRUE(::testing_support::RunPeerScript(kPython, "xlrd_cell_formulas", xlsCopy.Data(), out));
  ASSERT_TRUE(::testing_support::RunPeerScript(kPython, "xlrd_cell_formulas", typedCopy.Data(), typedOut));
  const std::map<std::string, std::string> copied = ByCell(SplitLines(out)), plain = ByCell(SplitLines(typedOut));
  for (const char* cell : {"Pupils!E4", "Pupils!G7", "Pupils!G10", "Pupils!G11", "Pupils!G12", "Pupils!G13",
                           "Pupils!G14", "Pupils!G15", "Form!B10", "Form!B15", "Form!B16"}) {
    ASSERT_TRUE(copied.count(cell) && plain.count(cell)) << cell << "\n" << out;
    EXPECT_EQ(copied.at(cell), plain.at(cell)) << cell;
  }
  // A value-class cell under the operator; a reference-class 3-D area
  // through the first external-sheet entry.
  EXPECT_EQ(copied.at("Pupils!E4"), "44030002001e020005 $C$4*2.0");
  EXPECT_EQ(copied.at("Form!B10").substr(0, 18), "3b0000030006000200") << copied.at("Form!B10");

  if (!::testing_support::PythonHasModule(kPython, "uno")) GTEST_SKIP() << "no LibreOffice";
  std::string source, computed;
  ASSERT_TRUE(::testing_support::RunPeerScript(kPython, "libreoffice_formula_values",
                                               ReadBytes(Fixture("xlsx_table_cell_formulas_openpyxl.xlsx")), source));
  ASSERT_TRUE(::testing_support::RunPeerScript(kPython, "libreoffice_formula_values", xlsCopy.Data(), computed));
  const std::map<std::string, std::string> fromXlsx = ByCell(SplitLines(source)), fromXls = ByCell(SplitLines(computed));
  // LibreOffice reads #All, #Data and #Headers of the xlsx as errors (COUNTA
  // counts one); the copy gives what the table holds. The other cells come
  // out as LibreOffice computes the xlsx.
  const std::map<std::string, std::string> fromTable = {
      {"Pupils!G11", "20.0"}, {"Pupils!G12", "4.0"},   {"Pupils!G13", "text:Mark"}, {"Form!B11", "20.0"},
      {"Form!B12", "4.0"},    {"Form!B13", "text:Mark"}, {"Pupils!G9", "error"},      {"Form!B20", "error"}};
  EXPECT_EQ(fromXls.size(), fromXlsx.size()) << computed;
  for (const auto& [cell, value] : fromXlsx)
    if (!fromTable.count(cell)) EXPECT_EQ(fromXls.count(cell) ? fromXls.at(cell) : "", value) << cell;
  for (const auto& [cell, value] : fromTable)
    EXPECT_EQ(fromXls.count(cell) ? fromXls.at(cell) : "", value) << cell;
}

// "This row" of Tabelle1 (the program's table over B3:F7, data rows 4 to 6)
// from rows outside its data rows, the header and totals rows among them:
// #VALUE!, as the program gives, wherever it stands in the formula, in the
// workbook and in both copies; the .xlsx copy keeps the reference.
TEST(ExcelFileSave, ThisRowOutsideItsTableGivesOneErrorInTheWorkbookAndItsCopies) {
  struct Case {
    int32_t Row, Col;
    const char16_t* Text;
    const char* Result;  // "error" for #VALUE!, else the value's text
  };
  const Case cases[] = {
      {10, 3, u"=Tabelle1[@[Quantity]]", "error"},        {10, 4, u"=Tabelle1[@[Quantity]]*2", "error"},
      {10, 5, u"=SUM(Tabelle1[@[Quantity]])", "error"},   {11, 3, u"=ROWS(Tabelle1[@[Quantity]:[Amount]])", "error"},
      {11, 4, u"=ISERROR(Tabelle1[@[Amount]])", "TRUE"},  {3, 8, u"=Tabelle1[@[Quantity]]", "error"},
      {7, 8, u"=Tabelle1[@[Quantity]]+1", "error"},       {5, 8, u"=Tabelle1[@[Quantity]]+1", "4"},
  };
  DAziZada book;
  book.Open(U16(Fixture("real_books/bug66215.xlsx")));
  for (const Case& c : cases) book.SetCellValue(c.Row, c.Col, TCellValue(TFormula::Create(c.Text)), -1);
  book.Recalc();
  const auto check = [&](DAziZada& xls, const char* what, bool keepsReferences) {
    for (const Case& c : cases) {
      int32_t xf = -1;
      const TCellValue v = xls.GetCellValue(1, c.Row, c.Col, xf);
      ASSERT_TRUE(v.IsFormula()) << what << " " << c.Row << "," << c.Col;
      const TSingleFormulaValue r = v.AsFormula().FormulaResult();
      if (std::string(c.Result) == "error") {
        EXPECT_TRUE(r.IsError() && r.AsError() == TZozFormulaErrorValue::ErrValue)
            << what << " " << c.Row << "," << c.Col << ": " << platform::Utf16ToUtf8(TCellValue(r).ToSimpleString());
      } else {
        EXPECT_EQ(platform::Utf16ToUtf8(TCellValue(r).ToSimpleString()), c.Result) << what << " " << c.Row << "," << c.Col;
      }
      if (keepsReferences) EXPECT_EQ(v.AsFormula().Text(), c.Text) << what;
    }
  };
  check(book, "the workbook", true);
  for (const TFileFormats format : {TFileFormats::Xlsx, TFileFormats::Xls}) {
    const std::unique_ptr<DAziZada> copy = Reopened(book, format);
    copy->Recalc();
    check(*copy, format == TFileFormats::Xls ? ".xls" : ".xlsx", format == TFileFormats::Xlsx);
  }
}

} }  // namespace
}  // namespace dedodiv

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

// Validation rules whose formulas are constants come back beside the
// answers after the write-back, moved with the inserted column.
TEST(ExcelFileSave, ConstantValidationRulesMoveWithTheAnswerColumn) {
  TTempFolder folder;
  DAziZada xls;
  xls.Open(U16(Fixture("writeback_validations.xlsx")));
  xls.InsertAndCopyRange(TXlsCellRange::Create(1, 4, xls.RowCount(), 4), 1, 4, 1, TZozInsertMode::ShiftRangeRight,
                         TRangeCopyMode::None);
  xls.SetCellValue(2, 4, UString(u"reply"), -1);
  xls.Save(folder.File("validations2.xlsx"));
  std::string out;
  ASSERT_TRUE(::testing_support::RunPeerScript(kPython, "openpyxl_validations", ReadBytes(folder.Path / "validations2.xlsx"), out));
  const std::vector<std::string> lines = SplitLines(out);
  ExpectHasLine(lines, "Answers|F2:F6|list|between|\"Yes,No,Maybe\"|None|True|False|True|True|stop|None|None|None|None");
  ExpectHasLine(lines, "Answers|G2:G6|whole|between|1|10|True|False|True|True|stop|Out of range|Give a mark from 1 to 10|Mark|1 to 10");
}

} }  // namespace
}  // namespace dedodiv

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

// The tables of xlsx_table_formulas/: calculated-column and totals-row
// formulas read as tokens, moved with the cells they refer to, and printed
// into the table part at save. The column formulas of the copy are read back
// by openpyxl; for the openpyxl-made book, LibreOffice did the same two
// insertions (make_xlsx_table_formulas.py) and the formulas of its cells
// show where each reference must go (it writes no column formulas itself).
std::vector<std::string> Recorded(const std::string& name) {
  std::ifstream in(Fixture("xlsx_table_formulas/" + name + ".txt"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> TableFormulaLines(const fs::path& file) {
  std::string out;
  EXPECT_TRUE(::testing_support::RunPeerScript(kPython, "openpyxl_table_formulas", ReadBytes(file), out));
  return SplitLines(out);
}

// The column formula of the model as the table part gets it.
std::string ColumnFormula(DAziZada& xls, int32_t sheet, int32_t column, bool totals = false, int32_t table = 0) {
  const TSheet& s = xls.Workbook().Sheets().Item(sheet - 1);
  const TXlsxTableColumn& c = *s.XlsxTables->Item(table)->Columns.Item(column);
  const UString text = totals ? TableFormulaText(c.TotalsRowFormula.get(), c.TotalsRowFormulaTmp, s.Cells.get(), true)
                              : TableFormulaText(c.CalculatedColumnFormula.get(), c.CalculatedColumnFormulaTmp,
                                                 s.Cells.get(), true);
  return std::string(text.begin(), text.end());
}

// One column of blank cells over the used rows, shifted right: the
// workbench's own insertion.
void InsertColumn(DAziZada& xls, int32_t col) {
  xls.InsertAndCopyRange(TXlsCellRange::Create(1, col, xls.RowCount(), col), 1, col, 1,
                         TZozInsertMode::ShiftRangeRight, TRangeCopyMode::None);
}

TEST(ExcelFileSave, TableColumnFormulasFollowColumnsInsertedBeforeAndInsideTheTable) {
  if (!::testing_support::PythonHasModule(kPython, "openpyxl")) GTEST_SKIP() << "python3-openpyxl missing";
  struct Case {
    const char* Book;
    int32_t Inside;  // the column inserted inside the table, after the one at A
    std::vector<std::string> Expected;
  };
  const std::vector<Case> cases = {
      {"openpyxl", 5,
       {"Marks|Marks|C2:G7", "  Name||0||", "  Score||0|sum|", "  Column6||0|sum|",
        "  Double|D3*2|0|custom|SUM(Marks[Double])/$I$1",
        "  Weighted|Marks[[#This Row],[Score]]*Rates!$A$1+$I$1|0||"}},
      {"xlsxwriter", 5,
       {"Orders|Orders|C2:H7", "  Item||0||", "  Price||0||", "  Column6||0||", "  Qty||0|sum|",
        "  Total|Orders[[#This Row],[Price]]*Orders[[#This Row],[Qty]]|0|sum|",
        "  Tax|Orders[[#This Row],[Total]]*$J$1|0|average|"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Book);
    TTempFolder folder;
    DAziZada xls;
    xls.Open(U16(Fixture(std::string("xlsx_table_formulas/") + c.Book + ".xlsx")));
    InsertColumn(xls, 1);  // before the table
    InsertColumn(xls, c.Inside);
    xls.Save(folder.File("tables2.xlsx"));
    EXPECT_EQ(TableFormulaLines(folder.Path / "tables2.xlsx"), c.Expected);
  }

  // Where LibreOffice moved the same references in its cells.
  const std::vector<std::string> lo = Recorded("openpyxl_libreoffice");
  ASSERT_FALSE(lo.empty());
  EXPECT_EQ(lo[0], cases[0].Expected[0]) << "the same range";
  const std::vector<std::string> cells = Recorded("openpyxl_libreoffice_cells");
  for (const char* line : {"F3|=D3*2", "G3|=Marks[[#This Row],[Score]]*Rates!$A$1+$I$1", "F7|=SUM(Marks[Double])/$I$1"})
    ExpectHasLine(cells, line);
}

// A column formula the parser refuses keeps the workbook openable: it is
// written back as it was read, and the other formulas still move.
TEST(ExcelFileSave, AnUnreadableTableColumnFormulaIsWrittenBackAsRead) {
  if (!::testing_support::PythonHasModule(kPython, "openpyxl")) GTEST_SKIP() << "python3-openpyxl missing";
  TTempFolder folder;
  DAziZada xls;
  xls.Open(U16(Fixture("xlsx_table_formulas/unparsable.xlsx")));
  InsertColumn(xls, 1);
  xls.Save(folder.File("tables2.xlsx"));
  const std::vector<std::string> lines = TableFormulaLines(folder.Path / "tables2.xlsx");
  ExpectHasLine(lines, "  Weighted|Marks[[#This Row],[Score]]*(|0||");
  ExpectHasLine(lines, "  Double|D3*2|0|custom|SUM(Marks[Double])/$H$1");
}

// A defined name a table formula uses counts as used, and the formula keeps
// naming it when a name before it is deleted.
TEST(ExcelFileSave, TableColumnFormulasKeepTheirNamesWhenOthersAreDeleted) {
  DAziZada xls;
  xls.Open(U16(Fixture("xlsx_table_formulas/named.xlsx")));
  ASSERT_EQ(xls.NamedRangeCount(), 2);
  ASSERT_EQ(xls.GetNamedRange(2).Name, u"Rate");
  EXPECT_EQ(xls.GetUsedNamedRanges(), (std::vector<bool>{false, true})) << "Rate is used by the table alone";
  xls.DeleteNamedRange(1);
  ASSERT_EQ(xls.NamedRangeCount(), 1);
  EXPECT_EQ(ColumnFormula(xls, 1, 3), "Marks[[#This Row],[Score]]*Rate");
  xls.DeleteNamedRange(1);
  EXPECT_EQ(xls.NamedRangeCount(), 1) << "a name in use is emptied, not removed";
  EXPECT_EQ(ColumnFormula(xls, 1, 3), "Marks[[#This Row],[Score]]*Rate");
}

TEST(ExcelFileSave, TableColumnFormulasFollowDeletionsMovesAndSheetCopies) {
  DAziZada xls;
  xls.Open(U16(Fixture("xlsx_table_formulas/openpyxl.xlsx")));
  // Marks B2:E7: Double C3*2, Weighted ...Rates!$A$1+$G$1, totals of Double
  // SUM(Marks[Double])/$G$1.
  ASSERT_EQ(ColumnFormula(xls, 1, 2), "C3*2");

  // The rows of the table copied below it: the copy's relative references
  // move with it, the absolute ones stay.
  xls.InsertAndCopyRange(TXlsCellRange::Create(1, 1, 7, 8), 11, 1, 1, TZozInsertMode::ShiftRangeDown,
                         TRangeCopyMode::All);
  ASSERT_EQ(xls.Workbook().Sheets().Item(0).XlsxTables->Count(), 2);
  EXPECT_EQ(ColumnFormula(xls, 1, 2, false, 1), "C13*2");
  EXPECT_EQ(ColumnFormula(xls, 1, 2, true, 1), "SUM(Marks[Double])/$G$1");
  EXPECT_EQ(ColumnFormula(xls, 1, 2), "C3*2");

  // A block holding G1 moved to G10: the references follow it.
  xls.MoveRange(TXlsCellRange::Create(1, 7, 1, 7), 10, 7, TZozInsertMode::NoneDown);
  EXPECT_EQ(ColumnFormula(xls, 1, 3), "Marks[[#This Row],[Score]]*Rates!$A$1+$G$10");
  EXPECT_EQ(ColumnFormula(xls, 1, 2, true), "SUM(Marks[Double])/$G$10");

  // A column on another sheet inserted before A: only references to it move.
  xls.Set_ActiveSheet(2);
  xls.InsertAndCopyRange(TXlsCellRange::Create(1, 1, 5, 1), 1, 1, 1, TZozInsertMode::ShiftRangeRight,
                         TRangeCopyMode::None);
  EXPECT_EQ(ColumnFormula(xls, 1, 3), "Marks[[#This Row],[Score]]*Rates!$B$1+$G$10");
  EXPECT_EQ(ColumnFormula(xls, 1, 2), "C3*2");

  // The sheet copied after the last: the copy keeps its references to its
  // own cells and to Rates, and names the copy of its table.
  xls.InsertAndCopySheets(1, 3, 1);
  EXPECT_EQ(ColumnFormula(xls, 3, 2), "C3*2");
  EXPECT_EQ(ColumnFormula(xls, 3, 3), "Marks3[[#This Row],[Score]]*Rates!$B$1+$G$10");

  // Column G deleted on Marks (right of the table): G10 is gone.
  xls.Set_ActiveSheet(1);
  xls.DeleteRange(TXlsCellRange::Create(1, 7, 20, 7), TZozInsertMode::ShiftRangeRight);
  EXPECT_EQ(ColumnFormula(xls, 1, 3), "Marks[[#This Row],[Score]]*Rates!$B$1+#REF!");
  // Column A deleted: the table and its references move left.
  xls.DeleteRange(TXlsCellRange::Create(1, 1, 20, 1), TZozInsertMode::ShiftRangeRight);
  EXPECT_EQ(ColumnFormula(xls, 1, 2), "B3*2");
  EXPECT_EQ(ColumnFormula(xls, 3, 2), "C3*2") << "the copy's sheet did not change";

  // A column renamed in its header cell and the table renamed: the
  // structured references follow both.
  TSheet& marks = xls.Workbook().Sheets().Item(0);
  TXlsxTable& table = *marks.XlsxTables->Item(0);
  xls.SetCellValue(1, 2, 2, UString(u"Points"), -1);
  table.Columns.UpdateColumns(table, marks.Cells.get());
  EXPECT_EQ(ColumnFormula(xls, 1, 3), "Marks[[#This Row],[Points]]*Rates!$B$1+#REF!");
  UString newName = u"Grades";
  marks.XlsxTables->RenameTable(u"Marks", newName, xls.Workbook().Globals().TableCache.get(), {});
  for (int32_t i = 0; i < xls.Workbook().Sheets().Count(); ++i)
    if (TXlsxTableList* tables = xls.Workbook().Sheets().Item(i).XlsxTables.get())
      tables->ArrangeRenameTable(u"Marks", u"Grades");
  EXPECT_EQ(ColumnFormula(xls, 1, 3), "Grades[[#This Row],[Points]]*Rates!$B$1+#REF!");
  EXPECT_EQ(ColumnFormula(xls, 1, 2, true), "SUM(Grades[Double])/#REF!");
}

} }  // namespace
}  // namespace dedodiv

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

// A sheet copied into another workbook takes its tables with their
// formulas; a reference to a sheet that workbook lacks turns into one to a
// deleted sheet there (#REF!$A$1), as it does in the copied cells, and the
// package holds it in that text.
TEST(ExcelFileSave, TableColumnFormulasGoWithASheetCopiedIntoAnotherWorkbook) {
  DAziZada source;
  source.Open(U16(Fixture("xlsx_table_formulas/openpyxl.xlsx")));
  DAziZada dest;
  dest.NewFile(1);
  dest.InsertAndCopySheets(1, 2, 1, &source);
  ASSERT_EQ(dest.Workbook().Sheets().Count(), 2);
  EXPECT_EQ(ColumnFormula(dest, 2, 2), "C3*2");
  EXPECT_EQ(ColumnFormula(dest, 2, 2, true), "SUM(Marks[Double])/$G$1");
  EXPECT_EQ(ColumnFormula(dest, 2, 3), "Marks[[#This Row],[Score]]*#REF!$A$1+$G$1");
  int32_t xf = -1;
  EXPECT_EQ(dest.GetCellValue(2, 3, 5, xf).AsFormula().Text(), u"=Marks[@[Score]]*#REF!$A$1+$G$1");
  EXPECT_EQ(ColumnFormula(source, 1, 3), "Marks[[#This Row],[Score]]*Rates!$A$1+$G$1") << "the source is unchanged";
}

} }  // namespace
}  // namespace dedodiv

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

// A colour as far as a border tells it apart: its kind, and the automatic
// kind, RGB value, index or theme colour with the tint.
std::string BorderColorText(const TExcelColor& c) {
  std::string text = std::to_string(int(c.Get_ColorType())) + ":";
  switch (c.Get_ColorType()) {
    case TColorType::Automatic: text += std::to_string(int(c.Get_AutomaticFillType())); break;
    case TColorType::RGB: text += std::to_string(c.Get_RGB()); break;
    case TColorType::Indexed: text += std::to_string(c.Get_Index()); break;
    case TColorType::Theme: text += std::to_string(int(c.ThemeAsByte())); break;
  }
  return text + ":" + std::to_string(c.Get_Tint());
}

// The formats of a workbook are those of its copy: a save writes border
// colours as they read back, whether the side had no colour (LibreOffice),
// black with alpha 00 (openpyxl) or a system colour by its index.
TEST(ExcelFileSave, BorderColoursReadBackAsTheyWereRead) {
  for (const std::string& file : {Fixture("writeback_libreoffice.xlsx"), Fixture("writeback_columns_openpyxl.xlsx"),
                                 Fixture("../corpus/poi/WithChartSheet.xlsx")}) {
    SCOPED_TRACE(file);
    DAziZada original, copy;
    original.Open(U16(file));
    TMemoryStream out;
    original.Save(out, TFileFormats::Xlsx);
    out.SetPosition(0);
    copy.Open(out, TFileFormats::Xlsx);
    ASSERT_EQ(copy.Get_FormatCount(), original.Get_FormatCount());
    int32_t sides = 0;
    for (int32_t xf = 0; xf < original.Get_FormatCount(); ++xf) {
      const TZozFormat a = original.GetFormat(xf), b = copy.GetFormat(xf);
      EXPECT_TRUE(a == b) << xf;
      const std::pair<const TZozOneBorder*, const TZozOneBorder*> pairs[] = {
          {&a.Borders.Left, &b.Borders.Left}, {&a.Borders.Right, &b.Borders.Right},
          {&a.Borders.Top, &b.Borders.Top}, {&a.Borders.Bottom, &b.Borders.Bottom},
          {&a.Borders.Diagonal, &b.Borders.Diagonal}};
      for (const auto& [before, after] : pairs) {
        if (before->FStyle == TZozBorderStyle::None) continue;
        ++sides;
        EXPECT_EQ(BorderColorText(after->FColor), BorderColorText(before->FColor)) << xf;
      }
    }
    EXPECT_GT(sides, 0);
  }
}

} }  // namespace
}  // namespace dedodiv
