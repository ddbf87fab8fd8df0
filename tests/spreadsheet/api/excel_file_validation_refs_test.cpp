// Validation rules whose formulas refer to cells, read from an xlsx written
// by openpyxl (tests/fixtures/validations_with_references.xlsx, made by
// make_validations_with_references.py): they are read into the sheet's
// rules, move with a column inserted before the cells they name, and are
// written back so that openpyxl reads the moved formulas; a list over
// another sheet stays as it was. Rules whose formulas name a table
// (tests/fixtures/validations_naming_tables.xlsx) follow rows and columns
// inserted and deleted as well.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/excel_file_test_support.h"
#include "support/peer_script.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace api_test;

const std::string kPython = "/usr/bin/python3";

std::string Narrow(const UString& s) { return std::string(s.begin(), s.end()); }

TEST(ExcelFileValidationRefs, RulesOverCellsAreReadMoveWithAnInsertedColumnAndAreWrittenBack) {
  DAziZada xls;
  xls.Open(U16(Fixture("validations_with_references.xlsx")));
  ASSERT_EQ(xls.Get_DataValidationCount(), 4);
  std::vector<std::string> read;
  for (int32_t i = 1; i <= 4; ++i) {
    const TDataValidationInfo info = xls.GetDataValidationInfo(i);
    read.push_back(Narrow(info.FFirstFormula) + "|" + Narrow(info.FSecondFormula));
  }
  std::sort(read.begin(), read.end());
  EXPECT_EQ(read, (std::vector<std::string>{"=$H$2:$H$4|", "=$I$1|=$I$2", "=AND(G2>0,G2<$I$2)|",
                                             "=Lists!$A$1:$A$3|"}));

  // The workbench's write-back: column D moves right on the rows in use.
  xls.InsertAndCopyRange(TXlsCellRange::Create(1, 4, xls.RowCount(), 4), 1, 4, 1, TZozInsertMode::ShiftRangeRight,
                         TRangeCopyMode::None);
  TTempFolder folder;
  xls.Save(folder.File("moved.xlsx"));
  if (!::testing_support::PythonHasModule(kPython, "openpyxl")) GTEST_SKIP() << "python3-openpyxl missing";
  std::string out;
  ASSERT_TRUE(::testing_support::RunPeerScript(kPython, "openpyxl_validations", ReadBytes(folder.Path / "moved.xlsx"),
                                               out));
  // The list over another sheet is written in the sheet's extension list,
  // which openpyxl does not read; our own reader checks it below.
  EXPECT_EQ(SplitLines(out), (std::vector<std::string>{
                                 "Answers|F2:F6|list|between|$I$2:$I$4|None|False|False|True|True|stop|None|None|None|None",
                                 "Answers|G2:G6|whole|between|$J$1|$J$2|False|False|True|True|stop|None|None|None|None",
                                 "Answers|H2:H6|custom|between|AND(H2>0,H2<$J$2)|None|False|False|True|True|stop|None|None|None|None",
                             }))
      << out;

  DAziZada copy;
  copy.Open(folder.File("moved.xlsx"));
  ASSERT_EQ(copy.Get_DataValidationCount(), 4);
  TXlsCellRange where;
  const TDataValidationInfo other = copy.GetDataValidation(3, 2, where);
  EXPECT_EQ(Narrow(other.FFirstFormula), "=Lists!$A$1:$A$3");
  EXPECT_EQ(where, TXlsCellRange::Create(2, 2, 6, 2));
}

// The rules of the copy as openpyxl reads them, each up to its first
// formula; empty without openpyxl.
std::vector<std::string> PeerRules(const TBytes& xlsx) {
  std::vector<std::string> rules;
  if (!::testing_support::PythonHasModule(kPython, "openpyxl")) return rules;
  std::string out;
  EXPECT_TRUE(::testing_support::RunPeerScript(kPython, "openpyxl_validations", xlsx, out));
  for (const std::string& line : SplitLines(out)) {
    size_t end = 0;
    for (int field = 0; field < 5 && end != std::string::npos; ++field) end = line.find('|', end + 1);
    rules.push_back(line.substr(0, end));
  }
  return rules;
}

// Rules naming a table (a custom rule counting the cell among the table's
// names on D2:D6, a whole number below the table's largest score on E2:E6)
// follow rows and columns inserted and deleted before, inside and beside
// the table as cell formulas do: their cells move, the references to the
// cells with them, and the table stays named.
TEST(ExcelFileValidationRefs, RulesNamingATableFollowInsertedAndDeletedRowsAndColumns) {
  struct TCase {
    const char* What;
    std::function<void(DAziZada&)> Change;
    std::vector<std::string> Rules;
  };
  const auto cell = [](int32_t row, int32_t col) { return TXlsCellRange::Create(row, col, row, col); };
  const TCase cases[] = {
      {"a row inserted above the table",
       [&](DAziZada& x) { x.InsertAndCopyRange(cell(1, 1), 1, 1, 1, TZozInsertMode::ShiftRowDown, TRangeCopyMode::None); },
       {"Marks|D3:D7|custom|between|COUNTIF(Staff[Name],D3)>0", "Marks|E3:E7|whole|lessThan|MAX(Staff[Score])"}},
      {"a column inserted inside the table",
       [&](DAziZada& x) { x.InsertAndCopyRange(cell(1, 2), 1, 2, 1, TZozInsertMode::ShiftColRight, TRangeCopyMode::None); },
       {"Marks|E2:E6|custom|between|COUNTIF(Staff[Name],E2)>0", "Marks|F2:F6|whole|lessThan|MAX(Staff[Score])"}},
      {"a row of the table deleted", [&](DAziZada& x) { x.DeleteRange(cell(3, 1), TZozInsertMode::ShiftRowDown); },
       {"Marks|D2:D5|custom|between|COUNTIF(Staff[Name],D2)>0", "Marks|E2:E5|whole|lessThan|MAX(Staff[Score])"}},
      {"the first row of the rules deleted", [&](DAziZada& x) { x.DeleteRange(cell(2, 1), TZozInsertMode::ShiftRowDown); },
       {"Marks|D2:D5|custom|between|COUNTIF(Staff[Name],D2)>0", "Marks|E2:E5|whole|lessThan|MAX(Staff[Score])"}},
      {"the column beside the table deleted",
       [&](DAziZada& x) { x.DeleteRange(cell(1, 3), TZozInsertMode::ShiftColRight); },
       {"Marks|C2:C6|custom|between|COUNTIF(Staff[Name],C2)>0", "Marks|D2:D6|whole|lessThan|MAX(Staff[Score])"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    DAziZada xls;
    xls.Open(U16(Fixture("validations_naming_tables.xlsx")));
    c.Change(xls);
    TTempFolder folder;
    xls.Save(folder.File("moved.xlsx"));
    const std::vector<std::string> rules = PeerRules(ReadBytes(folder.Path / "moved.xlsx"));
    if (rules.empty()) GTEST_SKIP() << "python3-openpyxl missing";
    EXPECT_EQ(rules, c.Rules);
  }
}

} }  // namespace
}  // namespace dedodiv
