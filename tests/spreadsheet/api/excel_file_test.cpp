// The workbook object on the workbench's road: opening workbooks written by
// python3-xlsxwriter and by LibreOffice and reading what openpyxl reads
// from them, inserting the answer column before D, writing and
// recalculating, and the refusals (no workbook, bad arguments, files that
// are not workbooks, binary workbooks, files that exist).

#include "spreadsheet/api/excel_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/utf.h"
#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/formula/ptg.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/values/unsupported_formula.h"
#include "support/peer_script.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

namespace fs = std::filesystem;
using namespace api_test;

// Column letters to a 1-based number.
void ParseCell(const std::string& ref, int32_t& row, int32_t& col) {
  col = 0;
  size_t i = 0;
  for (; i < ref.size() && ref[i] >= 'A' && ref[i] <= 'Z'; ++i) col = col * 26 + (ref[i] - 'A' + 1);
  row = std::stoi(ref.substr(i));
}

// A new one-sheet workbook with A1 = 2 and B1 = A1*10.
void NewTimesTen(DAziZada& xls) {
  xls.NewFile(1);
  xls.SetCellValue(1, 1, 2.0, -1);
  xls.SetCellValue(1, 2, TCellValue(TFormula::Create(u"=A1*10")), -1);
}

double FormulaNumber(const TCellValue& v) {
  EXPECT_TRUE(v.IsFormula());
  return v.AsFormula().FormulaResult().AsNumber();
}

// Every cell openpyxl recorded for a fixture reads the same through the
// workbook object: texts, numbers, booleans, dates (as their serials) and
// formula texts.
void ExpectRecordedCells(DAziZada& xls, const std::string& recorded) {
  std::ifstream in(Fixture(recorded));
  ASSERT_TRUE(in) << recorded;
  std::string line;
  int32_t sheet = 0;
  while (std::getline(in, line)) {
    if (line.rfind("sheet=", 0) == 0) {
      ++sheet;
      const std::string hex = line.substr(6, line.find('|') - 6);
      EXPECT_EQ(::testing_support::Utf16Hex(xls.GetSheetName(sheet)), hex);
      continue;
    }
    if (line.rfind("merged=", 0) == 0) continue;
    const size_t a = line.find('|'), b = line.find('|', a + 1);
    const std::string ref = line.substr(0, a), type = line.substr(a + 1, b - a - 1), text = line.substr(b + 1);
    int32_t row = 0, col = 0, xf = -1;
    ParseCell(ref, row, col);
    const TCellValue v = xls.GetCellValue(sheet, row, col, xf);
    SCOPED_TRACE(recorded + " sheet " + std::to_string(sheet) + " " + ref);
    if (type == "s") {
      ASSERT_TRUE(v.IsString());
      EXPECT_EQ(::testing_support::Utf16Hex(v.AsString().ToString()), text);
    } else if (type == "n" || type == "d") {
      ASSERT_TRUE(v.IsNumber() || v.IsDateTime());
      EXPECT_EQ(v.IsNumber() ? v.AsNumber() : v.AsDateTime(), std::stod(text));
    } else if (type == "b") {
      ASSERT_TRUE(v.IsBoolean());
      EXPECT_EQ(v.AsBoolean(), text == "1");
    } else if (type == "f") {
      ASSERT_TRUE(v.IsFormula());
      EXPECT_EQ(::testing_support::Utf16Hex(v.AsFormula().Text()), text);
    } else {
      ADD_FAILURE() << "type " << type;
    }
  }
  EXPECT_EQ(sheet, xls.Get_SheetCount());
}

class ExcelFileFixtures : public ::testing::TestWithParam<const char*> {};

TEST_P(ExcelFileFixtures, ReadsWhatOpenpyxlReads) {
  DAziZada xls;
  xls.Open(U16(Fixture(std::string("workbook_api_") + GetParam() + ".xlsx")));
  EXPECT_EQ(xls.Get_ActiveSheet(), 1);
  EXPECT_EQ(xls.Get_FileFormatWhenOpened(), TFileFormats::Xlsx);
  // LibreOffice writes the rows that only the merged range C11:E12 covers.
  EXPECT_EQ(xls.RowCount(), std::string(GetParam()) == "xlsxwriter" ? 11 : 12);
  EXPECT_EQ(xls.ColCount(), 7);
  // xlsxwriter asks for a full recalculation on load.
  EXPECT_EQ(xls.Get_NeedsRecalc(), std::string(GetParam()) == "xlsxwriter");
  ExpectRecordedCells(xls, std::string("workbook_api_") + GetParam() + ".txt");
  // A cell that does not exist: empty, without format.
  int32_t xf = 0;
  EXPECT_TRUE(xls.GetCellValue(1, 100, xf).IsEmpty());
  EXPECT_EQ(xf, -1);
}

// The workbench's insertion: the rows in use, one column before D, shifted
// right, nothing copied.
TEST_P(ExcelFileFixtures, InsertingTheAnswerColumnMovesCellsFormulasAndMergedCells) {
  DAziZada xls;
  xls.Open(U16(Fixture(std::string("workbook_api_") + GetParam() + ".xlsx")));
  const int32_t rows = xls.RowCount();
  xls.InsertAndCopyRange(TXlsCellRange::Create(1, 4, rows, 4), 1, 4, 1, TZozInsertMode::ShiftRangeRight,
                         TRangeCopyMode::None);
  EXPECT_TRUE(xls.Get_NeedsRecalc());
  for (int32_t row = 1; row <= rows; ++row) EXPECT_TRUE(xls.GetCellValue(row, 4).IsEmpty()) << row;
  EXPECT_EQ(xls.GetCellValue(1, 5).AsString().ToString(), u"answer");
  EXPECT_EQ(xls.GetCellValue(2, 5).AsString().ToString(), u"Photosynthesis makes sugar.");
  EXPECT_EQ(xls.GetCellValue(1, 3).AsString().ToString(), u"question");
  EXPECT_EQ(xls.GetCellValue(2, 7).AsFormula().Text(), u"=F2*2");
  EXPECT_EQ(xls.GetCellValue(2, 8).AsFormula().Text(), u"=G2+A2");
  EXPECT_EQ(xls.GetCellValue(7, 1).AsFormula().Text(), u"=E2&\"!\"");
  int32_t xf = -1;
  EXPECT_EQ(xls.GetCellValue(2, 1, 2, xf).AsFormula().Text(), u"=Answers!F2+A1");
  TSheet& sheet = xls.Workbook().Sheets().Item(0);
  const TXlsCellRange left = sheet.CellMergedBounds(8, 1);  // B9:C9 stays
  EXPECT_EQ(left.Left, 1);
  EXPECT_EQ(left.Right, 2);
  const TXlsCellRange across = sheet.CellMergedBounds(10, 2);  // C11:E12 grows to C11:F12
  EXPECT_EQ(across.Left, 2);
  EXPECT_EQ(across.Right, 5);

  // The replies, then the formulas that follow the moved scores.
  xls.SetCellValue(2, 4, UString(u"good"), -1);
  xls.SetCellValue(2, 6, 20.0, -1);
  xls.Recalc(false);
  // LibreOffice writes a boolean as the formula TRUE(), which the engine
  // calculates like the rest: nothing is owed.
  EXPECT_FALSE(xls.Get_NeedsRecalc());
  EXPECT_EQ(xls.GetCellValue(2, 4).AsString().ToString(), u"good");
  EXPECT_EQ(FormulaNumber(xls.GetCellValue(2, 7)), 40);
  EXPECT_EQ(FormulaNumber(xls.GetCellValue(2, 8)), 41);
  EXPECT_EQ(FormulaNumber(xls.GetCellValue(2, 1, 2, xf)), 120);
}

INSTANTIATE_TEST_SUITE_P(Makers, ExcelFileFixtures, ::testing::Values("xlsxwriter", "libreoffice"));

TEST(ExcelFile, NothingAnswersBeforeAWorkbookIsOpen) {
  DAziZada xls;
  const std::string none = "There is no open file.";
  EXPECT_EQ(MessageOf([&] { xls.RowCount(); }), none);
  EXPECT_EQ(MessageOf([&] { xls.GetCellValue(1, 1); }), none);
  EXPECT_EQ(MessageOf([&] { xls.SetCellValue(1, 1, UString(u"x"), -1); }), none);
  EXPECT_EQ(MessageOf([&] { xls.Recalc(); }), none);
  EXPECT_EQ(MessageOf([&] { xls.Save(u"/tmp/never-written.xlsx"); }), none);
  EXPECT_EQ(MessageOf([&] {
              xls.InsertAndCopyRange(TXlsCellRange::Create(1, 1, 1, 1), 1, 1, 1, TZozInsertMode::ShiftRangeRight,
                                     TRangeCopyMode::None);
            }),
            none);
  EXPECT_FALSE(fs::exists("/tmp/never-written.xlsx"));
}

TEST(ExcelFile, NewFileGivesEmptySheetsToWriteInto) {
  DAziZada xls;
  EXPECT_EQ(MessageOf([&] { xls.NewFile(0); }),
            "Invalid value for parameter \"SheetCount\": 0 is not on the range 1 - 65531");
  xls.NewFile(2);
  EXPECT_EQ(xls.Get_SheetCount(), 2);
  EXPECT_EQ(xls.GetSheetName(1), u"Sheet1");
  EXPECT_EQ(xls.GetSheetName(2), u"Sheet2");
  EXPECT_EQ(xls.Get_ActiveSheet(), 1);
  EXPECT_EQ(xls.RowCount(), 0);
  EXPECT_EQ(xls.ColCount(), 0);
  xls.SetCellValue(3, 2, UString(u"reply"), -1);
  xls.SetCellValue(2, 4, 1.5, -1);
  EXPECT_EQ(xls.RowCount(), 3);
  EXPECT_EQ(xls.ColCount(), 4);
  EXPECT_EQ(xls.GetCellValue(3, 2).AsString().ToString(), u"reply");
}

TEST(ExcelFile, CellArgumentsAreCheckedBeforeAnythingChanges) {
  DAziZada xls;
  xls.NewFile(1);
  struct Case {
    int32_t Row, Col;
    const char* Message;
  };
  for (const Case& c : {Case{0, 1, "Invalid row index: \"0\""}, Case{1048577, 1, "Invalid row index: \"1048577\""},
                        Case{1, 0, "Invalid column index: \"0\""},
                        Case{1, 16385, "Invalid column index: \"16385\""}, Case{0, 0, "Invalid row index: \"0\""}}) {
    EXPECT_EQ(MessageOf([&] { xls.GetCellValue(c.Row, c.Col); }), c.Message);
    EXPECT_EQ(MessageOf([&] { xls.SetCellValue(c.Row, c.Col, 1.0, -1); }), c.Message);
  }
  int32_t xf = -1;
  EXPECT_EQ(MessageOf([&] { xls.GetCellValue(2, 1, 1, xf); }), "Sheet number \"2\" is invalid. Must be between 1 and 1");
  EXPECT_FALSE(xls.Get_NeedsRecalc());
  xls.GetCellValue(1048576, 16384);  // the last cell is valid
}

// A text longer than a cell holds is refused when it is written, naming
// the cell, instead of failing the save that comes later.
TEST(ExcelFile, AnOverlongTextIsRefusedNamingTheCell) {
  DAziZada xls;
  xls.NewFile(1);
  xls.SetCellValue(2, 3, UString(32767, u'a'), -1);
  EXPECT_EQ(xls.GetCellValue(2, 3).AsString().ToString().size(), 32767u);
  xls.Recalc();
  const std::string message = MessageOf([&] { xls.SetCellValue(4, 3, UString(32768, u'b'), -1); });
  EXPECT_EQ(message, "The text for cell Sheet1!C4 has 32768 characters; a cell holds at most 32767.");
  EXPECT_TRUE(xls.GetCellValue(4, 3).IsEmpty());
  EXPECT_FALSE(xls.Get_NeedsRecalc());
}

TEST(ExcelFile, RecalculationFollowsTheModes) {
  // The mode is chosen before a workbook exists; C1 = B1 + A1, B1 = A1 * 10.
  auto newBook = [](DAziZada& xls, TRecalcMode mode) {
    xls.Set_RecalcMode(mode);
    NewTimesTen(xls);
    xls.SetCellValue(1, 3, TCellValue(TFormula::Create(u"=B1+A1")), -1);
    xls.Recalc(true);
    EXPECT_EQ(FormulaNumber(xls.GetCellValue(1, 3)), 22);
  };

  // Smart: a change leaves a recalculation pending, which Recalc(false) runs.
  DAziZada xls;
  newBook(xls, TRecalcMode::Smart);
  xls.SetCellValue(1, 1, 3.0, -1);
  EXPECT_TRUE(xls.Get_NeedsRecalc());
  EXPECT_EQ(FormulaNumber(xls.GetCellValue(1, 3)), 22);
  xls.Recalc(false);
  EXPECT_EQ(FormulaNumber(xls.GetCellValue(1, 3)), 33);
  EXPECT_FALSE(xls.Get_NeedsRecalc());

  // Manual: nothing is calculated unless forced, and the workbook keeps
  // owing the recalculation.
  DAziZada manual;
  newBook(manual, TRecalcMode::Manual);
  manual.SetCellValue(1, 1, 4.0, -1);
  manual.Recalc(false);
  EXPECT_EQ(FormulaNumber(manual.GetCellValue(1, 3)), 22);
  EXPECT_TRUE(manual.Get_NeedsRecalc());
  manual.Recalc(true);
  EXPECT_EQ(FormulaNumber(manual.GetCellValue(1, 3)), 44);
  EXPECT_FALSE(manual.Get_NeedsRecalc());

  // OnEveryChange: the change itself is calculated before the call returns.
  DAziZada everyChange;
  newBook(everyChange, TRecalcMode::OnEveryChange);
  everyChange.SetCellValue(1, 1, 5.0, -1);
  EXPECT_EQ(FormulaNumber(everyChange.GetCellValue(1, 3)), 55);
  EXPECT_EQ(everyChange.RecalcCell(1, 1, 2, false).AsNumber(), 50);
  EXPECT_TRUE(everyChange.RecalcCell(1, 1, 1, true).IsEmpty());
}

TEST(ExcelFile, FormulasCallingFunctionsTheEngineLacksKeepTheirResultsAndTheWorkbookOwesTheRecalculation) {
  // INFO is not evaluated by the engine: calculating C1 would give #NAME?,
  // and so would D1, which reads it. C1 comes with a result, as a file
  // gives it (a formula without one is calculated: UnknownFunctions).
  DAziZada xls;
  NewTimesTen(xls);
  xls.SetCellValue(1, 3, TCellValue(TFormula::Create(u"=INFO(\"system\")", TSingleFormulaValue(0.0))), -1);
  xls.SetCellValue(1, 4, TCellValue(TFormula::Create(u"=C1+B1")), -1);
  for (bool forced : {false, true}) {
    xls.SetCellValue(1, 1, forced ? 4.0 : 3.0, -1);
    xls.Recalc(forced);
    EXPECT_TRUE(xls.Get_NeedsRecalc()) << forced;
    EXPECT_EQ(FormulaNumber(xls.GetCellValue(1, 2)), forced ? 40 : 30);  // the rest is calculated
    EXPECT_FALSE(xls.GetCellValue(1, 3).AsFormula().FormulaResult().IsError()) << forced;
    EXPECT_EQ(FormulaNumber(xls.GetCellValue(1, 4)), forced ? 40 : 30);  // read C1 as it stood (0)
  }
  // Nor does recalculating the one cell, alone or in a batch.
  EXPECT_FALSE(xls.RecalcCell(1, 1, 3, true).IsError());
  xls.StartBatchRecalcCells();
  EXPECT_FALSE(xls.RecalcCell(1, 1, 3, true).IsError());
  xls.EndBatchRecalcCells();
  // A verifying recalculation holds nothing, and says what is missing.
  const std::unique_ptr<TUnsupportedFormulaList> missing = xls.RecalcAndVerify();
  ASSERT_EQ(missing->Count(), 1);
  EXPECT_EQ(missing->Item(0).FunctionName(), u"INFO");
  // Once no formula calls it, nothing is owed after a recalculation.
  xls.SetCellValue(1, 3, 1.0, -1);
  xls.Recalc(false);
  EXPECT_EQ(FormulaNumber(xls.GetCellValue(1, 4)), 41);
  EXPECT_FALSE(xls.Get_NeedsRecalc());
}

// Formulas that read another workbook keep the results their file carries
// when that workbook is not open beside this one: a copy saved after a change
// must not turn them into #N/A. (The workbook is from the corpus: A6 reads
// [1]Sheet1!A1 of another file and carries 0.)
TEST(ExcelFile, FormulasReadingAClosedWorkbookKeepTheirResultsThroughTheCopy) {
  TTempFolder folder;
  for (TRecalcMode mode : {TRecalcMode::Smart, TRecalcMode::Forced}) {
    SCOPED_TRACE(static_cast<int>(mode));
    DAziZada xls;
    xls.Set_RecalcMode(mode);
    xls.Open(U16(Fixture("../corpus/poi/bug67784.xlsx")));
    ASSERT_TRUE(xls.GetCellValue(6, 1).IsFormula());
    xls.InsertAndCopyRange(TXlsCellRange::Create(1, 2, 1, 2), 1, 2, 1, TZozInsertMode::ShiftColRight,
                           TRangeCopyMode::None);
    xls.SetCellValue(1, 2, TCellValue(UString(u"reply")), -1);
    const UString file = folder.File(mode == TRecalcMode::Smart ? "smart.xlsx" : "forced.xlsx");
    xls.Save(file);
    EXPECT_TRUE(xls.Get_NeedsRecalc());
    DAziZada copy;
    copy.Open(file);
    const TSingleFormulaValue result = copy.GetCellValue(6, 1).AsFormula().FormulaResult();
    EXPECT_FALSE(result.IsError()) << platform::Utf16ToUtf8(result.ToString());
    EXPECT_EQ(FormulaNumber(copy.GetCellValue(6, 1)), 0);
  }
}

TEST(ExcelFile, ABatchOfCellRecalculationsReusesWhatItCalculated) {
  DAziZada xls;
  NewTimesTen(xls);
  xls.StartBatchRecalcCells();
  EXPECT_EQ(xls.RecalcCell(1, 1, 2, false).AsNumber(), 20);
  xls.SetCellValue(1, 1, 3.0, -1);
  EXPECT_EQ(xls.RecalcCell(1, 1, 2, false).AsNumber(), 20);
  xls.EndBatchRecalcCells();
  EXPECT_EQ(xls.RecalcCell(1, 1, 2, false).AsNumber(), 30);
}

// A circle is reported once, at the cell where it was met, with the chain of
// cells that formed it; the workbook's recalculation flag is left alone.
TEST(ExcelFile, AVerifyingRecalculationReportsACircleWithItsCells) {
  DAziZada xls;
  xls.NewFile(1);
  xls.SetCellValue(1, 1, TCellValue(TFormula::Create(u"=B1+1")), -1);
  xls.SetCellValue(1, 2, TCellValue(TFormula::Create(u"=A1+1")), -1);
  xls.SetCellValue(2, 1, 5.0, -1);
  EXPECT_TRUE(xls.Get_NeedsRecalc());
  const std::unique_ptr<TUnsupportedFormulaList> list = xls.RecalcAndVerify();
  EXPECT_FALSE(xls.Get_DoingRecalcVerify());
  EXPECT_TRUE(xls.Get_NeedsRecalc());
  ASSERT_EQ(list->Count(), 1);
  const TUnsupportedFormula& entry = list->Item(0);
  EXPECT_EQ(entry.ErrorType(), TUnsupportedFormulaErrorType::CircularReference);
  EXPECT_EQ(entry.Cell().CellRef(), u"Sheet1!A1");
  std::vector<UString> chain;
  for (const TCellAddressWithFileName& cell : entry.StackTrace()) chain.push_back(cell.Address.CellRef());
  // A1 is calculated from the formula list; it reads B1, which reads A1 again.
  EXPECT_EQ(chain, (std::vector<UString>{u"Sheet1!B1", u"Sheet1!A1"}));
  // Outside a verification nothing is collected.
  xls.Recalc();
  EXPECT_EQ(xls.RecalcAndVerify()->Count(), 1);
}

// A one-input data table: each result cell recalculates B1 with its row's
// value in place of A1.
TEST(ExcelFile, WhatIfTablesAreCalculatedThroughTheWorkbook) {
  DAziZada xls;
  NewTimesTen(xls);
  xls.SetCellValue(3, 2, TCellValue(TFormula::Create(u"=B1")), -1);
  xls.SetCellValue(4, 1, 3.0, -1);
  xls.SetCellValue(5, 1, 4.0, -1);
  xls.Workbook().Sheets().Item(0).Cells->AddWhatIfTable(TXlsCellRange::Create(3, 1, 4, 1), TCellAddress(),
                                                        TCellAddress::Create(1, 1), -1);
  xls.Recalc();
  int32_t xf = -1;
  EXPECT_EQ(FormulaNumber(xls.GetCellValue(4, 2)), 30);
  EXPECT_EQ(FormulaNumber(xls.GetCellValue(5, 2)), 40);
  EXPECT_EQ(FormulaNumber(xls.GetCellValue(1, 2)), 20);
  xls.SetCellValue(1, 1, 5.0, -1);
  xls.SetCellValue(5, 1, 6.0, -1);
  xls.Recalc();
  EXPECT_EQ(FormulaNumber(xls.GetCellValue(1, 2)), 50);
  EXPECT_EQ(FormulaNumber(xls.GetCellValue(3, 2)), 50);
  EXPECT_EQ(FormulaNumber(xls.GetCellValue(5, 2)), 60);
  // The table's formula written after the table: the table is calculated
  // first and the formula's own result must not be the one of a what-if row.
  xls.SetCellValue(3, 2, TCellValue(TFormula::Create(u"=B1+1")), -1);
  xls.Recalc();
  EXPECT_EQ(FormulaNumber(xls.GetCellValue(3, 2)), 51);
  EXPECT_EQ(FormulaNumber(xls.GetCellValue(4, 2)), 31);
  EXPECT_EQ(FormulaNumber(xls.GetCellValue(5, 2)), 61);
  TCellAddress rowInput, colInput;
  const TXlsCellRange table = xls.GetWhatIfTable(1, 4, 2, rowInput, colInput);  // the anchor
  EXPECT_EQ(table.Top, 4);
  EXPECT_EQ(table.Bottom, 5);
  EXPECT_EQ(colInput.CellRef(), u"A1");
  // Walking row 4 by position: A4, then B4.
  EXPECT_EQ(xls.GetCellValueIndexed(1, 4, 1, xf).AsNumber(), 3);
  EXPECT_TRUE(xls.GetCellValueIndexed(1, 4, 2, xf).IsFormula());
  EXPECT_FALSE(MessageOf([&] { xls.GetCellValueIndexed(1, 4, 3, xf); }).empty());
}

// Columns of another sheet read at once by the formula engine: a data sheet
// holding every kind of value and formulas not calculated yet, two of them
// reading the calculation sheet back (a cycle through a column read).
void MakeColumnReads(DAziZada& xls) {
  xls.NewFile(2);
  xls.Set_ActiveSheet(2);
  xls.SetCellValue(1, 1, 1.0, -1);
  xls.SetCellValue(2, 1, UString(u"x"), -1);
  xls.SetCellValue(3, 1, TCellValue(true), -1);
  xls.SetCellValue(4, 1, TCellValue(TZozFormulaErrorValue::ErrNA), -1);
  xls.SetCellValue(6, 1, Formula(u"=A1*2"), -1);
  xls.SetCellValue(7, 1, Formula(u"=UPPER(A2)&A9"), -1);
  xls.SetCellValue(8, 1, Formula(u"=1/0"), -1);
  xls.SetCellValue(9, 1, Formula(u"=A6+A10"), -1);
  xls.SetCellValue(10, 1, 4.0, -1);
  xls.SetCellValue(11, 1, Formula(u"=Sheet1!A1"), -1);
  xls.SetCellValue(12, 1, Formula(u"=\"\""), -1);
  for (int32_t r = 1; r <= 12; ++r) {
    const UString text = u"=A" + U16(std::to_string(r)) + u"=1";
    xls.SetCellValue(r, 2, Formula(text.c_str()), -1);
  }
  xls.Set_ActiveSheet(1);
  xls.SetCellValue(1, 1, Formula(u"=SUMPRODUCT((Sheet2!A1:A12>1)*1)"), -1);
  xls.SetCellValue(2, 1, Formula(u"=SUMPRODUCT((Sheet2!A1:A10<3)*Sheet2!A1:A10)"), -1);
  xls.SetCellValue(3, 1, Formula(u"=SUMPRODUCT((Sheet2!A1:A3=1)*Sheet2!A1:A3,Sheet2!B1:B3*1)"), -1);
  xls.SetCellValue(4, 1, Formula(u"=MATCH(TRUE,Sheet2!A5:A12=\"\",0)"), -1);
  xls.SetCellValue(5, 1, Formula(u"=SUMPRODUCT((Sheet2!A5:B10=TRUE)+0)"), -1);
  xls.SetCellValue(6, 1, Formula(u"=SUMPRODUCT((Sheet2!A9:A10>0)*Sheet2!A9:A10)+A1"), -1);
  xls.SetCellValue(7, 1, Formula(u"=Sheet2!A7&Sheet2!A9"), -1);
}

std::vector<std::string> FormulaResults(DAziZada& xls, int32_t rows = 12) {
  std::vector<std::string> results;
  for (int32_t sheet = 1; sheet <= 2; ++sheet)
    for (int32_t row = 1; row <= rows; ++row)
      for (int32_t col = 1; col <= 2; ++col) {
        int32_t xf = -1;
        const TCellValue v = xls.GetCellValue(sheet, row, col, xf);
        if (v.IsFormula())
          results.push_back(std::to_string(sheet) + "!" + std::to_string(row) + "," + std::to_string(col) + " " +
                            platform::Utf16ToUtf8(v.AsFormula().FormulaResult().ToString()));
      }
  return results;
}

// The column reads give what reading each cell through the workbook gives (a
// verifying recalculation reads that way), dirty formulas in the column and
// the cycle through it included, and again once every formula is current.
TEST(ExcelFileRecalcReads, ColumnsOfAnotherSheetReadAsCellByCell) {
  DAziZada columns, cells;
  MakeColumnReads(columns);
  MakeColumnReads(cells);
  columns.Recalc(true);
  cells.RecalcAndVerify();
  const std::vector<std::string> read = FormulaResults(columns);
  EXPECT_EQ(read, FormulaResults(cells));
  EXPECT_EQ(api_test::FormulaNumber(columns, 2, 6, 1), 2);
  columns.Recalc(true);
  EXPECT_EQ(FormulaResults(columns), read);
  // A value changed below a column read is seen by the next recalculation.
  columns.Set_ActiveSheet(2);
  columns.SetCellValue(10, 1, 1.0, -1);
  cells.Set_ActiveSheet(2);
  cells.SetCellValue(10, 1, 1.0, -1);
  columns.Recalc(true);
  cells.RecalcAndVerify();
  EXPECT_EQ(FormulaResults(columns), FormulaResults(cells));
}

// Columns of 40 rows read by several formulas of one pass (a pass keeps such
// blocks once read): formulas in them not yet calculated when the first
// formula reads them, a block of two columns beside one of its columns, and
// with a cycle through the block, which leaves later reads to the cells.
void MakeSharedColumns(DAziZada& xls, bool cycle) {
  xls.NewFile(2);
  xls.Set_ActiveSheet(2);
  for (int32_t r = 1; r <= 40; ++r) {
    const UString n = U16(std::to_string(r - 1));
    if (r % 2 == 1) xls.SetCellValue(r, 1, double(r), -1);
    else xls.SetCellValue(r, 1, Formula((u"=A" + n + u"*2+Sheet1!B1").c_str()), -1);
    if (r % 3 == 0) xls.SetCellValue(r, 2, UString(u"x"), -1);
    else if (r % 5 == 0) xls.SetCellValue(r, 2, Formula(u"=A1>2"), -1);
  }
  if (cycle) xls.SetCellValue(40, 1, Formula(u"=Sheet1!A6+1"), -1);
  xls.Set_ActiveSheet(1);
  xls.SetCellValue(1, 2, 1.0, -1);
  xls.SetCellValue(1, 1, Formula(u"=SUMPRODUCT((Sheet2!A1:A40>10)*Sheet2!A1:A40)"), -1);
  xls.SetCellValue(2, 1, Formula(u"=SUMPRODUCT((Sheet2!A1:A40>B1)*1)"), -1);
  xls.SetCellValue(3, 1, Formula(u"=SUMPRODUCT((Sheet2!A1:B40=\"x\")+(Sheet2!A1:B40=TRUE))"), -1);
  xls.SetCellValue(4, 1, Formula(u"=SUMPRODUCT((Sheet2!B1:B40=TRUE)*Sheet2!A1:A40)"), -1);
  xls.SetCellValue(5, 1, Formula(u"=SUMPRODUCT((Sheet2!A1:A50<40)*Sheet2!A1:A50)"), -1);
  xls.SetCellValue(6, 1, Formula(u"=SUMPRODUCT(Sheet2!A1:A40*1)"), -1);
  xls.SetCellValue(7, 1, Formula(u"=SUMPRODUCT((Sheet2!A1:A40>0)*Sheet2!A1:A40)"), -1);
}

TEST(ExcelFileRecalcReads, ColumnsReadByManyFormulasOfAPassGiveWhatEachCellGives) {
  for (const bool cycle : {false, true}) {
    SCOPED_TRACE(cycle ? "cycle" : "no cycle");
    DAziZada blocks, cells;
    MakeSharedColumns(blocks, cycle);
    MakeSharedColumns(cells, cycle);
    blocks.Recalc(true);
    cells.RecalcAndVerify();
    EXPECT_EQ(FormulaResults(blocks, 40), FormulaResults(cells, 40));
    if (!cycle) EXPECT_EQ(api_test::FormulaNumber(blocks, 1, 6, 1), 1220);
    // A value the columns' formulas read, changed between two recalculations.
    blocks.SetCellValue(1, 2, 5.0, -1);
    cells.SetCellValue(1, 2, 5.0, -1);
    blocks.Recalc(true);
    cells.RecalcAndVerify();
    EXPECT_EQ(FormulaResults(blocks, 40), FormulaResults(cells, 40));
  }
}

// A data table whose formula reads a column holding its input cell: the
// column is read with the substituted value, as one cell at a time reads it.
TEST(ExcelFileRecalcReads, AWhatIfInputCellInsideAColumnReadsItsSubstitute) {
  DAziZada xls;
  xls.NewFile(1);
  xls.SetCellValue(1, 1, 2.0, -1);
  xls.SetCellValue(2, 1, 3.0, -1);
  xls.SetCellValue(1, 2, Formula(u"=SUMPRODUCT((A1:A2>0)*A1:A2)"), -1);
  xls.SetCellValue(3, 2, Formula(u"=B1"), -1);
  xls.SetCellValue(4, 1, 10.0, -1);
  xls.SetCellValue(5, 1, 20.0, -1);
  xls.Workbook().Sheets().Item(0).Cells->AddWhatIfTable(TXlsCellRange::Create(3, 1, 4, 1), TCellAddress(),
                                                        TCellAddress::Create(1, 1), -1);
  xls.Recalc();
  EXPECT_EQ(api_test::FormulaNumber(xls, 1, 1, 2), 5);
  EXPECT_EQ(api_test::FormulaNumber(xls, 1, 4, 2), 13);
  EXPECT_EQ(api_test::FormulaNumber(xls, 1, 5, 2), 23);
}

// The sheets a reference to another sheet names are looked up once a pass:
// a sheet inserted between two recalculations moves them.
TEST(ExcelFileRecalcReads, ReferencesFollowTheirSheetAcrossAnInsertedSheet) {
  DAziZada xls;
  xls.NewFile(2);
  xls.Set_ActiveSheet(2);
  xls.SetCellValue(1, 1, 7.0, -1);
  xls.Set_ActiveSheet(1);
  xls.SetCellValue(1, 1, Formula(u"=Sheet2!A1*2"), -1);
  xls.SetCellValue(2, 1, Formula(u"=SUMPRODUCT((Sheet2!A1:A3>0)*Sheet2!A1:A3)"), -1);
  xls.Recalc(true);
  EXPECT_EQ(api_test::FormulaNumber(xls, 1, 1, 1), 14);
  xls.InsertAndCopySheets(0, 1, 1);
  xls.Set_ActiveSheet(1);
  xls.SetCellValue(1, 1, 100.0, -1);
  xls.Set_ActiveSheet(3);
  xls.SetCellValue(1, 1, 8.0, -1);
  xls.Recalc(true);
  EXPECT_EQ(api_test::FormulaNumber(xls, 2, 1, 1), 16);
  EXPECT_EQ(api_test::FormulaNumber(xls, 2, 2, 1), 8);
}

TEST(ExcelFile, TheCellTraceKeepsItsNewestEntries) {
  TDropoutStack<int32_t> stack(4);
  for (int32_t i = 1; i <= 6; ++i) stack.Push(i);
  EXPECT_EQ(stack.StoredSize(), 3);
  EXPECT_EQ(stack.ToArray(), (std::vector<int32_t>{4, 5, 6}));
  // The kept entries, then empty records for the dropped ones, then an error.
  for (int32_t expected : {6, 5, 4, 0, 0, 0}) EXPECT_EQ(stack.Pop(), expected);
  EXPECT_EQ(MessageOf([&] { stack.Pop(); }), "The stack is empty.");
  TDropoutStack<int32_t> one(1);
  one.Push(7);
  EXPECT_TRUE(one.ToArray().empty());
}

TEST(ExcelFile, ManualModeOpensWithoutResultsAndOwesARecalculation) {
  DAziZada xls;
  xls.Set_RecalcMode(TRecalcMode::Manual);
  xls.Open(U16(Fixture("workbook_api_xlsxwriter.xlsx")));
  EXPECT_TRUE(xls.Get_NeedsRecalc());
  EXPECT_TRUE(xls.GetCellValue(2, 6).AsFormula().FormulaResult().IsEmpty());
  xls.Recalc(true);
  EXPECT_EQ(FormulaNumber(xls.GetCellValue(2, 6)), 15);
  EXPECT_EQ(FormulaNumber(xls.GetCellValue(2, 7)), 16);
}

TEST(ExcelFile, FilesThatAreNotWorkbooksAreRefusedAndLeaveNoWorkbook) {
  TTempFolder folder;
  std::ofstream(folder.Path / "empty.xlsx").close();
  // Neither a workbook nor text (text opens as a one-sheet workbook).
  std::ofstream(folder.Path / "notes.dat", std::ios::binary) << std::string("id\x02name\x00\x01", 9);
  struct Case {
    UString File;
    std::string Message;
  };
  const Case cases[] = {
      {folder.File("empty.xlsx"), "The file has zero bytes."},
      {folder.File("notes.dat"),
       "The file is not on any on the formats supported by DedoDiv (Excel 2 or newer, pxl, text or xlsx).\" "},
      {folder.File("cut.xlsx"), "Invalid zip file."},
      {folder.File("sub"), "Cannot open file \"" + (folder.Path / "sub").string() + "\": it is a folder, not a file."},
      // Encrypted, and no password given.
      {U16(Fixture("encrypted/excel_cryptoapi_freedom.xls")), "Invalid password to open or create a file."},
  };
  {
    fs::create_directory(folder.Path / "sub");
    // A package cut short: the loader fails part-way.
    const std::vector<uint8_t> bytes = ReadBytes(Fixture("workbook_api_xlsxwriter.xlsx"));
    std::ofstream(folder.Path / "cut.xlsx", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), 3000);
  }
  for (const Case& c : cases) {
    DAziZada xls;
    xls.Open(U16(Fixture("workbook_api_xlsxwriter.xlsx")));
    EXPECT_EQ(MessageOf([&] { xls.Open(c.File); }), c.Message);
    EXPECT_TRUE(xls.Get_ActiveFileName().empty());
    // After a failed open the object is as new: nothing of the earlier
    // workbook answers, and a workbook can be opened or made again.
    if (c.Message != "The file has zero bytes.") {
      EXPECT_EQ(MessageOf([&] { xls.RowCount(); }), "There is no open file.");
    }
    xls.NewFile(1);
    EXPECT_EQ(xls.RowCount(), 0);
    xls.Open(U16(Fixture("workbook_api_libreoffice.xlsx")));
    EXPECT_EQ(xls.RowCount(), 12);
  }
}

TEST(ExcelFile, AStreamIsReadFromItsPosition) {
  std::ifstream in(Fixture("workbook_api_xlsxwriter.xlsx"), std::ios::binary);
  std::vector<uint8_t> bytes(4, 0xEE);
  bytes.insert(bytes.end(), std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  auto stream = TMemoryStream_Create(bytes);
  DAziZada xls;
  stream->SetPosition(int64_t(bytes.size()));
  EXPECT_EQ(MessageOf([&] { xls.Open(*stream, TFileFormats::Automatic); }),
            "The stream you are trying to open is at the end, with no bytes left to read. Try setting "
            "Stream.Position = 0 before opening the stream.");
  stream->SetPosition(4);
  xls.Open(*stream, TFileFormats::Automatic);
  EXPECT_EQ(xls.GetSheetName(2), u"Other");
}

TEST(ExcelFile, RangeArgumentsAreCheckedBeforeAnythingChanges) {
  DAziZada xls;
  xls.NewFile(2);
  xls.SetCellValue(1, 1, UString(u"first"), -1);
  xls.SetCellValue(1, 2, UString(u"second"), -1);
  xls.Recalc();
  const TXlsCellRange a1 = TXlsCellRange::Create(1, 1, 1, 1);
  struct Case {
    std::function<void()> Call;
    const char* Message;
  };
  const Case cases[] = {
      {[&] { xls.InsertAndCopyRange(TXlsCellRange::Create(1, 1, 1, 16385), 1, 1, 1, TZozInsertMode::ShiftRangeRight,
                                    TRangeCopyMode::None); },
       "Invalid column index: \"16385\""},
      {[&] { xls.InsertAndCopyRange(a1, 0, 1, 1, TZozInsertMode::ShiftRangeRight, TRangeCopyMode::None); },
       "Invalid row index: \"0\""},
      {[&] { xls.InsertAndCopyRange(a1, 1, 1, -1, TZozInsertMode::ShiftRangeRight, TRangeCopyMode::None); },
       "Invalid value for parameter \"destCount\": -1 is not on the range 0 - 16384"},
      {[&] { xls.InsertAndCopyRange(a1, 1, 1, 1, TZozInsertMode::ShiftRangeRight, TRangeCopyMode::None, &xls, 3); },
       "Invalid value for parameter \"SourceSheet\": 3 is not on the range 1 - 2"},
      // Sheet 3 does not exist: sheet 1 must not lose its cell first.
      {[&] { xls.DeleteRange(1, 3, a1, TZozInsertMode::ShiftRangeRight); },
       "Sheet number \"3\" is invalid. Must be between 1 and 2"},
      {[&] { xls.MoveRange(TXlsCellRange::Create(1, 1, 1, 3), 1, 16383, TZozInsertMode::NoneRight); },
       "Cannot move a range outside the spreadsheet.\" "},
      {[&] { xls.MoveRange(TXlsCellRange::Create(1, 1, 1, 3), 1, 2, TZozInsertMode::ShiftRangeRight); },
       "When TZozInsertMode is not NoneDown or NoneRight, dest row and dest col cannot be inside the original "
       "range.\" "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MessageOf(c.Call), c.Message);
    EXPECT_EQ(xls.GetCellValue(1, 1).AsString().ToString(), u"first");
    EXPECT_EQ(xls.GetCellValue(1, 2).AsString().ToString(), u"second");
    EXPECT_FALSE(xls.Get_NeedsRecalc());
  }
}

TEST(ExcelFile, DeleteAndMoveHandOverToTheModel) {
  DAziZada xls;
  xls.NewFile(2);
  for (int32_t col = 1; col <= 5; ++col) xls.SetCellValue(1, col, double(col), -1);
  // Formula text is read on the active sheet.
  xls.Set_ActiveSheet(2);
  xls.SetCellValue(1, 1, TCellValue(TFormula::Create(u"=Sheet1!E1*10")), -1);
  xls.Set_ActiveSheet(1);
  xls.DeleteRange(TXlsCellRange::Create(1, 2, 1, 2), TZozInsertMode::ShiftRangeRight);
  const double afterDelete[] = {1, 3, 4, 5};
  for (int32_t col = 1; col <= 4; ++col) EXPECT_EQ(xls.GetCellValue(1, col).AsNumber(), afterDelete[col - 1]) << col;
  EXPECT_TRUE(xls.GetCellValue(1, 5).IsEmpty());
  xls.Recalc();
  int32_t xf = -1;
  EXPECT_EQ(FormulaNumber(xls.GetCellValue(2, 1, 1, xf)), 50);
  // C1:D1 (4 and 5) to the front, the rest shifted right.
  xls.MoveRange(TXlsCellRange::Create(1, 3, 1, 4), 1, 1, TZozInsertMode::ShiftRangeRight);
  const double afterMove[] = {4, 5, 1, 3};
  for (int32_t col = 1; col <= 4; ++col) EXPECT_EQ(xls.GetCellValue(1, col).AsNumber(), afterMove[col - 1]) << col;
  EXPECT_TRUE(xls.GetCellValue(1, 5).IsEmpty());
  EXPECT_TRUE(xls.Get_NeedsRecalc());
}

// Whole rows or columns go whole, whatever column or row the move names:
// 3x3 numbers r*10+c, one row or column moved, then rows 1 to 3 read.
TEST(ExcelFile, WholeRowsAndColumnsMoveWholeWhateverTheDestinationNames) {
  struct Case {
    const char* Name;
    TXlsCellRange Range;
    int32_t NewRow, NewCol;
    TZozInsertMode Mode;
    double After[3][3];
  };
  const Case cases[] = {
      {"row 3 to the top", TXlsCellRange::Create(3, 2, 3, 3), 1, 2, TZozInsertMode::ShiftRowDown,
       {{31, 32, 33}, {11, 12, 13}, {21, 22, 23}}},
      {"column C to the front", TXlsCellRange::Create(2, 3, 3, 3), 3, 1, TZozInsertMode::ShiftColRight,
       {{13, 11, 12}, {23, 21, 22}, {33, 31, 32}}},
      {"row 3 onto itself", TXlsCellRange::Create(3, 2, 3, 3), 3, 1, TZozInsertMode::ShiftRowDown,
       {{11, 12, 13}, {21, 22, 23}, {31, 32, 33}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    DAziZada xls;
    xls.NewFile(1);
    for (int32_t row = 1; row <= 3; ++row)
      for (int32_t col = 1; col <= 3; ++col) xls.SetCellValue(row, col, double(row * 10 + col), -1);
    xls.MoveRange(c.Range, c.NewRow, c.NewCol, c.Mode);
    for (int32_t row = 1; row <= 3; ++row)
      for (int32_t col = 1; col <= 3; ++col) {
        const TCellValue v = xls.GetCellValue(row, col);
        EXPECT_EQ(v.IsNumber() ? v.AsNumber() : -1, c.After[row - 1][col - 1]) << row << "," << col;
      }
  }
}

TEST(ExcelFile, SavesThatCannotBeWrittenOrWouldReplaceAFileAreRefused) {
  TTempFolder folder;
  std::ofstream(folder.Path / "copy.xlsx") << "keep me";
  DAziZada xls;
  xls.Open(U16(Fixture("workbook_api_xlsxwriter.xlsx")));
  EXPECT_EQ(MessageOf([&] { xls.Save(folder.File("copy.xlsx")); }),
            "Cannot save \"" + (folder.Path / "copy.xlsx").string() +
                "\": the file already exists. Allow overwriting files to replace it.");
  xls.Set_StrictOpenXml(true);
  EXPECT_EQ(MessageOf([&] { xls.Save(folder.File("copy.xlsm")); }),
            "Strict xlsx files don't support macros. You must save the file as xlsx (not xlsm), or set "
            "ExcelFile.StrictXml = false.");
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"copy.xlsx"});
  std::ifstream kept(folder.Path / "copy.xlsx");
  std::string text;
  std::getline(kept, text);
  EXPECT_EQ(text, "keep me");
  EXPECT_EQ(xls.Get_ActiveFileName(), U16(Fixture("workbook_api_xlsxwriter.xlsx")));
}

// A strict package writes the numbers of date cells as dates where a date
// names them: each reopens with the number it was saved with, the 1900
// system's 29 February (serial 60) as its number, and a formula's result
// past the last date or before the first no longer fails the save.
TEST(ExcelFile, StrictPackagesKeepTheNumbersOfDateCells) {
  DAziZada xls;
  xls.NewFile(1);
  xls.SetCellFromString(1, 1, TRichString(u"1900-02-28"));
  const int32_t dateXf = xls.GetCellFormat(1, 1);
  const struct {
    const char16_t* Typed;
    double Number;
  } cells[] = {
      {u"1900-02-28", 59}, {u"1900-02-29", 60},          {u"1900-03-01", 61},        {u"=A2+0.5", 60.5},
      {u"=A1+0.75", 59.75}, {u"=A1*0+3000000", 3000000}, {u"=A1-65", -6},            {u"2024-02-29", 45351},
  };
  for (int32_t i = 0; i < int32_t(std::size(cells)); ++i)
    xls.SetCellFromString(i + 1, 1, TRichString(cells[i].Typed), dateXf);
  xls.Recalc(true);
  xls.Set_StrictOpenXml(true);
  TMemoryStream saved;
  xls.Save(saved, TFileFormats::Xlsx);
  saved.SetPosition(0);
  DAziZada copy;
  copy.Open(saved, TFileFormats::Automatic);
  for (int32_t i = 0; i < int32_t(std::size(cells)); ++i) {
    SCOPED_TRACE(platform::Utf16ToUtf8(cells[i].Typed));
    const TCellValue v = copy.GetCellValue(i + 1, 1);
    const TSingleFormulaValue result = v.IsFormula() ? v.AsFormula().FormulaResult() : TSingleFormulaValue();
    if (v.IsFormula()) {
      ASSERT_TRUE(result.IsNumber()) << platform::Utf16ToUtf8(result.ToString());
      EXPECT_NEAR(result.AsNumber(), cells[i].Number, 1e-9);
    } else {
      ASSERT_TRUE(v.IsNumber()) << platform::Utf16ToUtf8(v.ToString().Value());
      EXPECT_NEAR(v.AsNumber(), cells[i].Number, 1e-9);
    }
  }
}

TEST(ExcelFile, ColourQueriesAnswerFromTheGlobals) {
  DAziZada xls;
  xls.NewFile(1);
  EXPECT_EQ(xls.GetColorPaletteVersion(), 0);
  const TUIColor red = xls.GetColorPalette(3);
  EXPECT_EQ(xls.NearestColorIndex(red), 3);
  EXPECT_EQ(MessageOf([&] { xls.GetColorPalette(57); }),
            "The index \"56\" of the property \"Palette Color Index\" is not in the range 0-55");
  EXPECT_EQ(xls.GetColorTheme(TThemeColor::Background1), xls.GetColorTheme(TThemeColor::Light1));
}

} }  // namespace
}  // namespace dedodiv

namespace dedodiv::api_test {
namespace { namespace MARKVANE_UNITY_ID {

// Formulas on another sheet follow the cells they read whatever row or
// column they stand in themselves: rows and columns inserted at the top or
// left of Sheet1 move the references of Sheet2's formulas in rows 1 and 2.
TEST(ExcelFile, FormulasOnOtherSheetsFollowInsertedRowsAndColumns) {
  struct {
    TZozInsertMode Mode;
    TXlsCellRange Range;
    int32_t DestRow, DestCol;
    std::u16string A1, B1, A2;
  } cases[] = {
      {TZozInsertMode::ShiftRangeRight, TXlsCellRange::Create(1, 4, 5, 4), 1, 4, u"=Sheet1!F1*10", u"=Sheet1!F1+1",
       u"=Sheet1!G1+Sheet1!F1"},
      {TZozInsertMode::ShiftRangeDown, TXlsCellRange::Create(1, 1, 1, 10), 1, 1, u"=Sheet1!E2*10", u"=Sheet1!E2+1",
       u"=Sheet1!F2+Sheet1!E2"},
      {TZozInsertMode::ShiftRowDown, TXlsCellRange::Create(1, 1, 1, 10), 1, 1, u"=Sheet1!E2*10", u"=Sheet1!E2+1",
       u"=Sheet1!F2+Sheet1!E2"},
      {TZozInsertMode::ShiftColRight, TXlsCellRange::Create(1, 4, 5, 4), 1, 4, u"=Sheet1!F1*10", u"=Sheet1!F1+1",
       u"=Sheet1!G1+Sheet1!F1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.Mode));
    DAziZada xls;
    xls.NewFile(2);
    xls.SetCellValue(1, 1, 5, TCellValue(5.0), -1);
    xls.SetCellValue(1, 1, 6, TCellValue(6.0), -1);
    xls.SetCellValue(2, 1, 1, Formula(u"=Sheet1!E1*10"), -1);
    xls.SetCellValue(2, 1, 2, Formula(u"=Sheet1!E1+1"), -1);
    xls.SetCellValue(2, 2, 1, Formula(u"=Sheet1!F1+Sheet1!E1"), -1);
    xls.Set_ActiveSheet(1);
    xls.InsertAndCopyRange(c.Range, c.DestRow, c.DestCol, 1, c.Mode, TRangeCopyMode::None);
    EXPECT_EQ(FormulaText(xls, 2, 1, 1), c.A1);
    EXPECT_EQ(FormulaText(xls, 2, 1, 2), c.B1);
    EXPECT_EQ(FormulaText(xls, 2, 2, 1), c.A2);
    xls.Recalc();
    EXPECT_EQ(FormulaNumber(xls, 2, 1, 1), 50);
    EXPECT_EQ(FormulaNumber(xls, 2, 2, 1), 11);
  }
}

} }  // namespace
}  // namespace dedodiv::api_test
