// A validation rule's formulas are written at the rule's top-left cell. When
// that cell is no longer the rule's (part of the rule cleared or overwritten,
// its first row deleted, the rule moved or copied in part), each remaining
// cell must still refer to the same cells: in the checks, in the formula
// read back and in the saved xlsx file (as openpyxl reads it).

#include <gtest/gtest.h>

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

std::string Text(const UString& s) { return std::string(s.begin(), s.end()); }

std::vector<std::string> Cells(const std::vector<TCellAddress>& cells) {
  std::vector<std::string> out;
  for (const TCellAddress& a : cells) out.push_back(Text(a.CellRef()));
  return out;
}

TDataValidationInfo Custom(const UString& formula) {
  TDataValidationInfo info;
  info.FValidationType = TDataValidationDataType::Custom;
  info.FFirstFormula = formula;
  return info;
}

// B2:B6 hold 1..5, C2:C6 hold 2, 1, 4, 3, 6; the rule over C2:C6 asks each
// C cell to exceed the B cell beside it and to stay below $E$1 (10).
void MakeSheet(DAziZada& xls) {
  xls.NewFile(1);
  const double c[] = {2, 1, 4, 3, 6};
  for (int32_t i = 0; i < 5; ++i) {
    xls.SetCellValue(2 + i, 2, double(i + 1), -1);
    xls.SetCellValue(2 + i, 3, c[i], -1);
  }
  xls.SetCellValue(1, 5, 10.0, -1);
  xls.AddDataValidation(TXlsCellRange::Create(2, 3, 6, 3), Custom(u"=(C2>B2)*(C2<$E$1)"));
}

struct TBaseCase {
  const char* Name;
  std::function<void(DAziZada&)> Change;
  TXlsCellRange Range;  // of the rule afterwards, 1-based
  std::string Formula;  // as read back
  std::vector<std::string> Failing;
  std::string Saved;  // the rule as openpyxl reads it: range and formula
};

TEST(ExcelFileValidationBase, RelativeFormulasKeepTheirCellsWhenTheRuleLosesItsTopLeftCell) {
  const bool peer = ::testing_support::PythonHasModule(kPython, "openpyxl");
  const std::vector<TBaseCase> cases = {
      {"nothing changed", [](DAziZada&) {}, TXlsCellRange::Create(2, 3, 6, 3), "=(C2>B2)*(C2<$E$1)",
       {"Sheet1!C3", "Sheet1!C5"}, "C2:C6|(C2>B2)*(C2<$E$1)"},
      {"top cell cleared",
       [](DAziZada& xls) { xls.ClearDataValidation(TXlsCellRange::Create(2, 3, 2, 3)); },
       TXlsCellRange::Create(3, 3, 6, 3), "=(C3>B3)*(C3<$E$1)", {"Sheet1!C3", "Sheet1!C5"},
       "C3:C6|(C3>B3)*(C3<$E$1)"},
      {"top two cells taken by another rule",
       [](DAziZada& xls) { xls.AddDataValidation(TXlsCellRange::Create(1, 3, 3, 3), Custom(u"=TRUE")); },
       TXlsCellRange::Create(4, 3, 6, 3), "=(C4>B4)*(C4<$E$1)", {"Sheet1!C5"}, "C4:C6|(C4>B4)*(C4<$E$1)"},
      {"first row deleted",
       [](DAziZada& xls) { xls.DeleteRange(TXlsCellRange::Create(2, 1, 2, 16384), TZozInsertMode::ShiftRowDown); },
       TXlsCellRange::Create(2, 3, 5, 3), "=(C2>B2)*(C2<$E$1)", {"Sheet1!C2", "Sheet1!C4"},
       "C2:C5|(C2>B2)*(C2<$E$1)"},
      {"top cells moved away",
       [](DAziZada& xls) {
         xls.ClearDataValidation(TXlsCellRange::Create(4, 3, 4, 3));
         xls.MoveRange(TXlsCellRange::Create(2, 2, 3, 3), 20, 2, TZozInsertMode::NoneDown);
       },
       TXlsCellRange::Create(5, 3, 6, 3), "=(C5>B5)*(C5<$E$1)", {"Sheet1!C21", "Sheet1!C5"},
       "C20:C21 C5:C6|(C5>B5)*(C5<$E$1)"},
  };
  for (const TBaseCase& c : cases) {
    SCOPED_TRACE(c.Name);
    DAziZada xls;
    MakeSheet(xls);
    c.Change(xls);
    TXlsCellRange where;
    const TDataValidationInfo info = xls.GetDataValidation(c.Range.Top, c.Range.Left, where);
    EXPECT_EQ(Text(info.FFirstFormula), c.Formula);
    EXPECT_EQ(where, c.Range);
    EXPECT_EQ(Cells(xls.CheckDataValidation(1, 0)), c.Failing);
    if (!peer) continue;
    TTempFolder folder;
    xls.Save(folder.File("base.xlsx"));
    std::string out;
    ASSERT_TRUE(
        ::testing_support::RunPeerScript(kPython, "openpyxl_validations", ReadBytes(folder.Path / "base.xlsx"), out));
    // Sheet|range|type|operator|formula1|... of the rule under test.
    std::string line;
    for (const std::string& l : SplitLines(out))
      if (l.find("|custom|") != std::string::npos && l.find(")*(") != std::string::npos) line = l;
    std::vector<std::string> fields;
    for (size_t start = 0;;) {
      const size_t bar = line.find('|', start);
      fields.push_back(line.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
      if (bar == std::string::npos) break;
      start = bar + 1;
    }
    ASSERT_GE(fields.size(), 5u) << out;
    EXPECT_EQ(fields[1] + "|" + fields[4], c.Saved) << out;
  }
}

// Copies of part of a rule above its cells extend the rule; the copied
// cells refer to the cells beside them, like the cells they came from.
TEST(ExcelFileValidationBase, CopiesAboveTheRuleReferToTheCellsBesideThem) {
  DAziZada xls;
  MakeSheet(xls);
  // Row 4 copied into a new row 1: the rule now starts there.
  xls.InsertAndCopyRange(TXlsCellRange::Create(4, 1, 4, 16384), 1, 1, 1, TZozInsertMode::ShiftRowDown,
                         TRangeCopyMode::All);
  ASSERT_EQ(xls.Get_DataValidationCount(), 1);
  EXPECT_EQ(Text(xls.GetDataValidationInfo(1).FFirstFormula), "=(C1>B1)*(C1<$E$2)");
  // Row 1 holds the copy of row 4 (B 3, C 4): it passes. Below, as before.
  EXPECT_EQ(Cells(xls.CheckDataValidation(1, 0)), (std::vector<std::string>{"Sheet1!C4", "Sheet1!C6"}));
}

} }  // namespace
}  // namespace dedodiv
