// What a workbook keeps of a file as read (conditional formats as written,
// validations waiting for their formulas) following range changes and
// copies, and validations and tables copied with cells, as openpyxl reads
// the saved workbooks. Fixtures: tests/fixtures/kept_cond_formats.xlsx,
// other_dxfs.xlsx and kept_cond_formulas.xlsx with what LibreOffice makes of
// it in kept_cond_formulas_libreoffice.txt (make_kept_cond_formats.py).

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/package/future_storage.h"
#include "spreadsheet/condfmt/cond_fmt_store.h"
#include "spreadsheet/model/excel_table.h"
#include "spreadsheet/xlsx/xlsx_validation_reader.h"
#include "support/peer_script.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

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
  // The formats' cells move and the rules' formulas with them: a reference
  // into the deleted column becomes #REF!.
  struct {
    bool Insert;
    std::vector<std::string> Expected;
  } cases[] = {
      {true,
       {"sheet=Answers", "cf=A2:F6|expression|$E2>8|FFFFFF00|-", "cf=E2:E6|cellIs|5|-|True", "cf=E2:E6|dataBar||-|-",
        "cf=F2:F6|colorScale||-|-", "dv=C2:C6|list|$I$1:$I$3", "dv=F2:F6|whole|1"}},
      {false,
       {"sheet=Answers", "cf=A2:D6|expression|#REF!>8|FFFFFF00|-", "cf=D2:D6|colorScale||-|-",
        "dv=C2:C6|list|$G$1:$G$3", "dv=D2:D6|whole|1"}},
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
  // D2:D6 (the cell rule and the data bar), A2:E6 and E2:E6.
  EXPECT_EQ(answers.XlsxConditionalFormats->Count(), 3);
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
  // Conditional formats come along: the row rule takes the copied cells, the
  // format with the data bar (over the values of its cells) gets a copy of
  // its own, in front of it.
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
      "sheet=Answers", "cf=A2:E6 J2:J6|expression|$D2>8|FFFFFF00|-", "cf=D2:D6|cellIs|5|-|True",
      "cf=D2:D6|dataBar||-|-", "cf=E2:E6|colorScale||-|-", "cf=J2:J6|cellIs|5|-|True", "cf=J2:J6|dataBar||-|-",
      "dv=C2:C6|list|$H$1:$H$3", "dv=E2:E6|whole|1", "sheet=Lists", "dv=A2:A6 D2:D4|whole|1",
      "dv=D5:D6|list|\"x,y\"", "x14=xl/worksheets/sheet1.xml|J2:J6", "x14=xl/worksheets/sheet1.xml|D2:D6"};
  EXPECT_EQ(PeerLines(*xls, folder, "within.xlsx"), expected);
}

// --- Formulas of kept rules (kept_cond_formulas.xlsx) ---

// Answers: =B2="x" on A2:C6, =COUNTIF(Lists!$A$2:$A$4,C2)>0 on C2:C6,
// =$B2="A&B" on B2:B6, a data bar on D2:D6 from =$G$1 to =$G$2 in both
// forms, =$C2>Limit on E2:E6 (a defined name no cell uses); Lists: =A2>>1
// on B2:B4, which the parser refuses.
const std::vector<std::string> kFormulasAsRead = {
    "sheet=Answers",
    "cf=A2:C6|expression|B2=\"x\"|FFFFFF00|-",
    "cf=B2:B6|expression|$B2=\"A&B\"|FFFFFF00|-",
    "cf=C2:C6|expression|COUNTIF(Lists!$A$2:$A$4,C2)>0|FFFFFF00|-",
    "cf=D2:D6|dataBar||-|-",
    "cf=E2:E6|expression|$C2>Limit|FFFFFF00|-",
    "cfvo=D2:D6|dataBar|$G$1;$G$2",
    "sheet=Lists",
    "cf=B2:B4|expression|A2>>1|FFFFFF00|-",
    "x14=xl/worksheets/sheet1.xml|D2:D6",
    "x14f=xl/worksheets/sheet1.xml|D2:D6|$G$1;$G$2"};

// The lines with the ones starting with each `from` replaced, each sheet's
// rules sorted again as the peer sorts them.
std::vector<std::string> Replaced(std::vector<std::string> lines,
                                  const std::vector<std::pair<std::string, std::string>>& changes) {
  for (const auto& [from, to] : changes) {
    const std::string& prefix = from;
    const auto at = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(prefix); });
    EXPECT_NE(at, lines.end()) << from;
    if (at != lines.end()) *at = to;
  }
  const auto isRule = [](const std::string& l) { return l.starts_with("cf"); };
  for (auto first = lines.begin(); first != lines.end();) {
    first = std::find_if(first, lines.end(), isRule);
    const auto last = std::find_if_not(first, lines.end(), isRule);
    std::sort(first, last);
    first = last;
  }
  return lines;
}

const TXlsCellRange kColumnD = TXlsCellRange::Create(1, 4, 1, 4);
const TXlsCellRange kColumnA = TXlsCellRange::Create(1, 1, 1, 1);
const TXlsCellRange kRow3 = TXlsCellRange::Create(3, 1, 3, 1);

void InsertColumnD(DAziZada& xls) {
  xls.InsertAndCopyRange(kColumnD, 1, 4, 1, TZozInsertMode::ShiftColRight, TRangeCopyMode::None);
}
void InsertRow3(DAziZada& xls) {
  xls.InsertAndCopyRange(kRow3, 3, 1, 1, TZozInsertMode::ShiftRowDown, TRangeCopyMode::None);
}

TEST(ExcelFileKeptParts, RuleFormulasFollowInsertionsAndDeletionsOnTheirSheetAndTheSheetsTheyRead) {
  if (!::testing_support::PythonHasModule(kPython, "openpyxl")) GTEST_SKIP() << "python3-openpyxl missing";
  TTempFolder folder;
  struct {
    const char* Name;
    int32_t Sheet;
    std::function<void(DAziZada&)> Change;
    std::vector<std::pair<std::string, std::string>> Lines;
  } cases[] = {
      {"a column inserted before D of Answers", 1, InsertColumnD,
       {{"cf=E2:E6", "cf=F2:F6|expression|$C2>Limit|FFFFFF00|-"},
        {"cf=D2:D6|dataBar", "cf=E2:E6|dataBar||-|-"},
        {"cfvo=", "cfvo=E2:E6|dataBar|$H$1;$H$2"},
        {"x14=", "x14=xl/worksheets/sheet1.xml|E2:E6"},
        {"x14f=", "x14f=xl/worksheets/sheet1.xml|E2:E6|$H$1;$H$2"}}},
      // Column A held the top-left cell of A2:C6: its rule still reads the
      // cell right of each of its cells, now from A2:B6.
      {"column A of Answers deleted", 1,
       [](DAziZada& xls) { xls.DeleteRange(kColumnA, TZozInsertMode::ShiftColRight); },
       {{"cf=E2:E6", "cf=D2:D6|expression|$B2>Limit|FFFFFF00|-"},
        {"cf=A2:C6", "cf=A2:B6|expression|B2=\"x\"|FFFFFF00|-"},
        {"cf=B2:B6", "cf=A2:A6|expression|$A2=\"A&B\"|FFFFFF00|-"},
        {"cf=C2:C6", "cf=B2:B6|expression|COUNTIF(Lists!$A$2:$A$4,B2)>0|FFFFFF00|-"},
        {"cf=D2:D6|dataBar", "cf=C2:C6|dataBar||-|-"},
        {"cfvo=", "cfvo=C2:C6|dataBar|$F$1;$F$2"},
        {"x14=", "x14=xl/worksheets/sheet1.xml|C2:C6"},
        {"x14f=", "x14f=xl/worksheets/sheet1.xml|C2:C6|$F$1;$F$2"}}},
      // Rows 2 and 3 held the top-left cells of every format, and the
      // data bar's upper limit.
      {"rows 2 and 3 of Answers deleted", 1,
       [](DAziZada& xls) { xls.DeleteRange(TXlsCellRange::Create(2, 1, 3, 1), TZozInsertMode::ShiftRowDown); },
       {{"cf=E2:E6", "cf=E2:E4|expression|$C2>Limit|FFFFFF00|-"},
        {"cf=A2:C6", "cf=A2:C4|expression|B2=\"x\"|FFFFFF00|-"},
        {"cf=B2:B6", "cf=B2:B4|expression|$B2=\"A&B\"|FFFFFF00|-"},
        {"cf=C2:C6", "cf=C2:C4|expression|COUNTIF(Lists!$A$2:$A$4,C2)>0|FFFFFF00|-"},
        {"cf=D2:D6|dataBar", "cf=D2:D4|dataBar||-|-"},
        {"cfvo=", "cfvo=D2:D4|dataBar|$G$1;#REF!"},
        {"x14=", "x14=xl/worksheets/sheet1.xml|D2:D4"},
        {"x14f=", "x14f=xl/worksheets/sheet1.xml|D2:D4|$G$1;#REF!"}}},
      // The refused formula keeps its text while its cells move.
      {"a row inserted before row 3 of Lists", 2, InsertRow3,
       {{"cf=C2:C6", "cf=C2:C6|expression|COUNTIF(Lists!$A$2:$A$5,C2)>0|FFFFFF00|-"},
        {"cf=B2:B4", "cf=B2:B5|expression|A2>>1|FFFFFF00|-"}}},
      {"column A of Lists deleted", 2,
       [](DAziZada& xls) { xls.DeleteRange(kColumnA, TZozInsertMode::ShiftColRight); },
       {{"cf=C2:C6", "cf=C2:C6|expression|COUNTIF(Lists!#REF!,C2)>0|FFFFFF00|-"},
        {"cf=B2:B4", "cf=A2:A4|expression|A2>>1|FFFFFF00|-"}}},
  };
  int32_t n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    std::unique_ptr<DAziZada> xls = Open("kept_cond_formulas.xlsx");
    xls->Set_ActiveSheet(c.Sheet);
    c.Change(*xls);
    EXPECT_EQ(PeerLines(*xls, folder, "changed" + std::to_string(++n) + ".xlsx"), Replaced(kFormulasAsRead, c.Lines));
  }
}

// The formulas of one sheet's rules and values in the peer's lines, without
// their cells (LibreOffice grows a range a column is inserted right after).
std::vector<std::string> FormulasOf(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const std::string& line : lines) {
    if (line.starts_with("sheet=") && line != "sheet=Answers") break;
    const size_t bar = line.find('|');
    if (line.starts_with("cf=") || line.starts_with("cfvo=")) out.push_back(line.substr(bar + 1));
  }
  for (const std::string& line : lines)
    if (line.starts_with("x14f=")) out.push_back(line.substr(line.find('|', line.find('|') + 1) + 1));
  std::sort(out.begin(), out.end());
  return out;
}

TEST(ExcelFileKeptParts, RuleFormulasMoveAsLibreOfficeMovesThem) {
  if (!::testing_support::PythonHasModule(kPython, "openpyxl")) GTEST_SKIP() << "python3-openpyxl missing";
  std::ifstream in(std::string(MARKVANE_FIXTURES) + "/kept_cond_formulas_libreoffice.txt");
  ASSERT_TRUE(in) << "kept_cond_formulas_libreoffice.txt missing";
  std::vector<std::string> recorded;
  for (std::string line; std::getline(in, line);) recorded.push_back(line);
  TTempFolder folder;
  struct {
    const char* Label;
    int32_t Sheet;
    void (*Change)(DAziZada&);
  } cases[] = {{"insert D", 1, InsertColumnD}, {"insert Lists 3", 2, InsertRow3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Label);
    const std::string prefix = std::string(c.Label) + "|";
    std::vector<std::string> theirs;
    for (const std::string& line : recorded)
      if (line.starts_with(prefix)) theirs.push_back(line.substr(prefix.size()));
    ASSERT_FALSE(theirs.empty());
    std::unique_ptr<DAziZada> xls = Open("kept_cond_formulas.xlsx");
    xls->Set_ActiveSheet(c.Sheet);
    c.Change(*xls);
    EXPECT_EQ(FormulasOf(PeerLines(*xls, folder, std::string(c.Label) + ".xlsx")), FormulasOf(theirs));
  }
}

TEST(ExcelFileKeptParts, ASheetCopysRuleFormulasFollowTheCopyAndTheSheetsItReads) {
  if (!::testing_support::PythonHasModule(kPython, "openpyxl")) GTEST_SKIP() << "python3-openpyxl missing";
  TTempFolder folder;
  std::unique_ptr<DAziZada> xls = Open("kept_cond_formulas.xlsx");
  xls->InsertAndCopySheets(1, 3, 1);
  // Lists gains a row: both sheets' rules follow it. The copy gains a
  // column: its rules alone move.
  xls->Set_ActiveSheet(2);
  InsertRow3(*xls);
  xls->Set_ActiveSheet(3);
  InsertColumnD(*xls);
  const std::vector<std::string> lines = PeerLines(*xls, folder, "copied.xlsx");
  const std::string countif = "cf=C2:C6|expression|COUNTIF(Lists!$A$2:$A$5,C2)>0|FFFFFF00|-";
  std::vector<std::string> expected = {"sheet=Answers",     kFormulasAsRead[1], kFormulasAsRead[2], countif,
                                       kFormulasAsRead[4], kFormulasAsRead[5], kFormulasAsRead[6], "sheet=Lists",
                                       "cf=B2:B5|expression|A2>>1|FFFFFF00|-"};
  ASSERT_GT(lines.size(), expected.size());
  expected.push_back(lines[expected.size()]);  // the copy's name
  expected = Join(expected, {kFormulasAsRead[1], kFormulasAsRead[2], countif, "cf=E2:E6|dataBar||-|-",
                             "cf=F2:F6|expression|$C2>Limit|FFFFFF00|-", "cfvo=E2:E6|dataBar|$H$1;$H$2",
                             "x14=xl/worksheets/sheet1.xml|D2:D6",
                             "x14f=xl/worksheets/sheet1.xml|D2:D6|$G$1;$G$2", "x14=xl/worksheets/sheet3.xml|E2:E6",
                             "x14f=xl/worksheets/sheet3.xml|E2:E6|$H$1;$H$2"});
  EXPECT_EQ(lines, expected);
}

TEST(ExcelFileKeptParts, ADefinedNameARuleReadsCountsAsUsed) {
  // Limit is used by the rule on E2:E6 alone: deleting it keeps its entry,
  // so that the rule's name and the places of later names stay right.
  std::unique_ptr<DAziZada> xls = Open("kept_cond_formulas.xlsx");
  ASSERT_EQ(xls->Get_NamedRangeCount(), 1);
  EXPECT_EQ(xls->GetUsedNamedRanges(), std::vector<bool>{true});
  xls->DeleteNamedRange(1);
  EXPECT_EQ(xls->Get_NamedRangeCount(), 1);
}

} }  // namespace
}  // namespace dedodiv
