// Validation rules whose formulas refer to cells, read from an xlsx written
// by openpyxl (tests/fixtures/validations_with_references.xlsx, made by
// make_validations_with_references.py): they are read into the sheet's
// rules, move with a column inserted before the cells they name, and are
// written back so that openpyxl reads the moved formulas; a list over
// another sheet stays as it was.

#include <gtest/gtest.h>

#include <algorithm>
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

} }  // namespace
}  // namespace dedodiv
