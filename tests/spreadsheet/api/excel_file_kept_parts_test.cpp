// What a workbook keeps of a file as read (conditional formats as written,
// validations waiting for their formulas) following range changes and
// copies, and validations and tables copied with cells, as openpyxl reads
// the saved workbooks. Fixtures: tests/fixtures/kept_cond_formats.xlsx and
// other_dxfs.xlsx (make_kept_cond_formats.py).

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/package/future_storage.h"
#include "spreadsheet/xlsx/xlsx_cond_fmt_reader.h"
#include "spreadsheet/xlsx/xlsx_table.h"
#include "spreadsheet/xlsx/xlsx_validation_reader.h"
#include "support/peer_script.h"

namespace dedodiv {
namespace {

using namespace api_test;

const std::string kPython = "/usr/bin/python3";

TSheet& SheetOf(DAziZada& xls, int32_t sheet) { return xls.Workbook().Sheets().Item(sheet - 1); }

// What openpyxl reads of the saved workbook's conditional formats and validations.
std::vector<std::string> PeerLines(DAziZada& xls, TTempFolder& folder, const std::string& name) {
  xls.Save(folder.File(name));
  std::string out;
  EXPECT_TRUE(::testing_support::RunPeerScript(kPython, "openpyxl_cond_formats", ReadBytes(folder.Path / name), out));
  return SplitLines(out);
}

std::unique_ptr<DAziZada> Open(const std::string& fixture) {
  auto xls = std::make_unique<DAziZada>();
  xls->Open(U16(Fixture(fixture)));
  return xls;
}

const std::vector<std::string> kListsAsRead = {"sheet=Lists", "dv=A2:A4|whole|1", "dv=D3:D6|list|\"x,y\""};

std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(ExcelFileKeptParts, ConditionalFormatsFollowTheAnswerColumnAndDeletedColumns) {
  if (!::testing_support::PythonHasModule(kPython, "openpyxl")) GTEST_SKIP() << "python3-openpyxl missing";
  TTempFolder folder;
  // The formats' cells move; the rules' formulas stay as written.
  struct {
    bool Insert;
    std::vector<std::string> Expected;
  } cases[] = {
      {true,
       {"sheet=Answers", "cf=A2:F6|expression|$D2>8|FFFFFF00|-", "cf=E2:E6|cellIs|5|-|True", "cf=E2:E6|dataBar||-|-",
        "cf=F2:F6|colorScale||-|-", "dv=C2:C6|list|$I$1:$I$3", "dv=F2:F6|whole|1"}},
      {false,
       {"sheet=Answers", "cf=A2:D6|expression|$D2>8|FFFFFF00|-", "cf=D2:D6|colorScale||-|-", "dv=C2:C6|list|$G$1:$G$3",
        "dv=D2:D6|whole|1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Insert ? "insert before D" : "delete D");
    std::unique_ptr<DAziZada> xls = Open("kept_cond_formats.xlsx");
    const int32_t rows = xls->Get_RowCount();
    const TXlsCellRange columnD = TXlsCellRange::Create(1, 4, rows, 4);
    if (c.Insert)
      xls->InsertAndCopyRange(columnD, 1, 4, 1, TZozInsertMode::ShiftRangeRight, TRangeCopyMode::None);
    else
      xls->DeleteRange(columnD, TZozInsertMode::ShiftRangeRight);
    std::vector<std::string> expected = Join(c.Expected, kListsAsRead);
    // The 2010 block of the data bar moves with its twin, or goes with it.
    if (c.Insert) expected.push_back("x14=xl/worksheets/sheet1.xml|E2:E6");
    EXPECT_EQ(PeerLines(*xls, folder, c.Insert ? "inserted.xlsx" : "deleted.xlsx"), expected);
  }
}

TEST(ExcelFileKeptParts, ASheetCopyKeepsItsConditionalFormatsAndValidations) {
  if (!::testing_support::PythonHasModule(kPython, "openpyxl")) GTEST_SKIP() << "python3-openpyxl missing";
  TTempFolder folder;
  std::unique_ptr<DAziZada> xls = Open("kept_cond_formats.xlsx");
  xls->InsertAndCopySheets(1, 3, 1);
  const TSheet& copy = SheetOf(*xls, 3);
  EXPECT_NE(copy.XlsxConditionalFormats.get(), SheetOf(*xls, 1).XlsxConditionalFormats.get());

  const std::vector<std::string> lines = PeerLines(*xls, folder, "copied.xlsx");
  const std::vector<std::string> answers = {"cf=A2:E6|expression|$D2>8|FFFFFF00|-", "cf=D2:D6|cellIs|5|-|True",
                                            "cf=D2:D6|dataBar||-|-", "cf=E2:E6|colorScale||-|-",
                                            "dv=C2:C6|list|$H$1:$H$3", "dv=E2:E6|whole|1"};
  std::vector<std::string> expected = Join(Join({"sheet=Answers"}, answers), kListsAsRead);
  expected.push_back("sheet=" + lines.at(expected.size()).substr(6));
  expected = Join(expected, answers);
  expected.push_back("x14=xl/worksheets/sheet1.xml|D2:D6");
  expected.push_back("x14=xl/worksheets/sheet3.xml|D2:D6");
  EXPECT_EQ(lines, expected);
}

TEST(ExcelFileKeptParts, ACopyIntoAnotherWorkbookTakesItsDifferentialFormatsAlong) {
  if (!::testing_support::PythonHasModule(kPython, "openpyxl")) GTEST_SKIP() << "python3-openpyxl missing";
  TTempFolder folder;
  // A whole sheet inserted as a copy, and a whole sheet copied over an
  // existing one; the source is gone before the save either way.
  for (const bool overExisting : {false, true}) {
    SCOPED_TRACE(overExisting ? "copied over Sheet1" : "inserted as a sheet");
    std::unique_ptr<DAziZada> xls = Open("other_dxfs.xlsx");
    {
      std::unique_ptr<DAziZada> source = Open("kept_cond_formats.xlsx");
      if (overExisting)
        xls->InsertAndCopyRange(TXlsCellRange::Create(1, 1, 1048576, 16384), 1, 1, 1, TZozInsertMode::NoneDown,
                                TRangeCopyMode::All, source.get(), 1);
      else
        xls->InsertAndCopySheets(1, 2, 1, source.get());
    }
    const int32_t copied = overExisting ? 1 : 2;
    // Format 0 of this workbook is its green fill: the copied rules point at
    // copies of their own red bold and yellow formats.
    const std::vector<std::string> answers = {"cf=A2:E6|expression|$D2>8|FFFFFF00|-", "cf=D2:D6|cellIs|5|-|True",
                                              "cf=D2:D6|dataBar||-|-", "cf=E2:E6|colorScale||-|-",
                                              "dv=C2:C6|list|$H$1:$H$3", "dv=E2:E6|whole|1"};
    std::vector<std::string> expected = {"sheet=Sheet1"};
    if (!overExisting) expected = {"sheet=Sheet1", "cf=A1:A3|cellIs|1|FF00B050|-", "sheet=Sheet2"};
    expected = Join(expected, answers);
    expected.push_back("x14=xl/worksheets/sheet" + std::to_string(copied) + ".xml|D2:D6");
    EXPECT_EQ(PeerLines(*xls, folder, overExisting ? "over.xlsx" : "inserted.xlsx"), expected);
  }
}

TEST(ExcelFileKeptParts, AWholeSheetCopiedOntoItselfKeepsItsTablesValidationsAndFormats) {
  std::unique_ptr<DAziZada> xls = Open("kept_cond_formats.xlsx");
  for (const int32_t sheet : {1, 2}) {
    xls->Set_ActiveSheet(sheet);
    xls->InsertAndCopyRange(TXlsCellRange::Create(1, 1, 1048576, 16384), 1, 1, 1, TZozInsertMode::NoneDown,
                            TRangeCopyMode::All, xls.get(), sheet);
  }
  const TSheet& lists = SheetOf(*xls, 2);
  ASSERT_TRUE(lists.XlsxTables);
  ASSERT_EQ(lists.XlsxTables->Count(), 1);
  EXPECT_EQ(lists.XlsxTables->Item(0)->DisplayName, u"Marks");
  EXPECT_EQ(lists.DataValidation->Count(), 2);
  const TSheet& answers = SheetOf(*xls, 1);
  ASSERT_TRUE(answers.XlsxConditionalFormats);
  EXPECT_EQ(answers.XlsxConditionalFormats->FutureStorage->Count(), 4);
  EXPECT_EQ(answers.DataValidation->Count(), 2);
}

TEST(ExcelFileKeptParts, ValidationsAndTablesComeWithCellsCopiedWithinASheet) {
  if (!::testing_support::PythonHasModule(kPython, "openpyxl")) GTEST_SKIP() << "python3-openpyxl missing";
  TTempFolder folder;
  std::unique_ptr<DAziZada> xls = Open("kept_cond_formats.xlsx");
  xls->Set_ActiveSheet(2);
  // A1:B4 (the table and the whole-number rule) over D1:E4: the cells
  // there lose the list "x,y" and take the rule; the table gets a copy.
  xls->InsertAndCopyRange(TXlsCellRange::Create(1, 1, 4, 2), 1, 4, 1, TZozInsertMode::NoneRight, TRangeCopyMode::All);
  // Once more two rows down: the rule comes, the table cannot (its copy
  // would share cells with the table itself).
  xls->InsertAndCopyRange(TXlsCellRange::Create(1, 1, 4, 2), 3, 1, 1, TZozInsertMode::NoneDown, TRangeCopyMode::All);
  // Conditional formats are not copied: their formulas would have to move.
  xls->Set_ActiveSheet(1);
  xls->InsertAndCopyRange(TXlsCellRange::Create(1, 4, 6, 4), 1, 10, 1, TZozInsertMode::NoneRight, TRangeCopyMode::All);

  const TXlsxTableList& tables = *SheetOf(*xls, 2).XlsxTables;
  ASSERT_EQ(tables.Count(), 2);
  const TXlsxTable& copy = *tables.Item(1);
  EXPECT_EQ(copy.R1, 0);
  EXPECT_EQ(copy.C1, 3);
  EXPECT_EQ(copy.R2, 3);
  EXPECT_EQ(copy.C2, 4);
  EXPECT_NE(copy.DisplayName, tables.Item(0)->DisplayName);

  const std::vector<std::string> expected = {
      "sheet=Answers", "cf=A2:E6|expression|$D2>8|FFFFFF00|-", "cf=D2:D6|cellIs|5|-|True", "cf=D2:D6|dataBar||-|-",
      "cf=E2:E6|colorScale||-|-", "dv=C2:C6|list|$H$1:$H$3", "dv=E2:E6|whole|1", "sheet=Lists",
      "dv=A2:A6 D2:D4|whole|1", "dv=D5:D6|list|\"x,y\"",
      "x14=xl/worksheets/sheet1.xml|D2:D6"};
  EXPECT_EQ(PeerLines(*xls, folder, "within.xlsx"), expected);
}

}  // namespace
}  // namespace dedodiv
