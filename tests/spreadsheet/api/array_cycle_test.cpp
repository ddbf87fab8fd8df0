// An array formula reading through a chain of cells that comes back to it:
// the read that closes the chain gives #VALUE!, and the array is calculated
// through it, each element that does not depend on that read with its value,
// as the spreadsheet program's files hold them. A cycle of plain formulas
// keeps giving #REF!.

#include <gtest/gtest.h>

#include <string>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/values/formula_contents.h"
#include "tests/spreadsheet/functions/function_test_support.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

std::string At(DAziZada& xls, int32_t row, int32_t col) {
  int32_t xf = -1;
  const TCellValue v = xls.GetCellValue(1, row, col, xf);
  return v.IsFormula() ? testing_support::Render(v.AsFormula().FormulaResult()) : "not a formula";
}

TEST(ArrayCycles, AChainBackToTheArrayReadsAsValueErrorAndTheArrayIsCalculatedThroughIt) {
  // {=E9:E16+E9:E16} in C9:C16; E9:E16 hold 1 to 8 but E15, which reads B9,
  // which reads the array. Both orders of entry, so that the recalculation
  // meets the chain from either end.
  for (bool arrayFirst : {true, false}) {
    SCOPED_TRACE(arrayFirst ? "array entered first" : "array entered last");
    DAziZada xls;
    xls.NewFile(1);
    for (int32_t row = 9; row <= 16; ++row)
      if (row != 15) xls.SetCellValue(1, row, 5, static_cast<double>(row - 8), -1);
    const auto array = [&xls] {
      xls.SetCellValue(1, 9, 3, TCellValue(TFormula::Create(u"{=E9:E16+E9:E16}", {}, TFormulaSpan::Create(8, 1, true))),
                       -1);
    };
    if (arrayFirst) array();
    xls.SetCellValue(1, 15, 5, TCellValue(TFormula::Create(u"=B9")), -1);
    xls.SetCellValue(1, 9, 2, TCellValue(TFormula::Create(u"=C9")), -1);
    if (!arrayFirst) array();
    xls.Recalc(true);
    for (int32_t row = 9; row <= 16; ++row) {
      SCOPED_TRACE(row);
      EXPECT_EQ(At(xls, row, 3), row == 15 ? "#VALUE!" : std::to_string(2 * (row - 8)));
    }
    EXPECT_EQ(At(xls, 15, 5), "#VALUE!");
    const std::string b9 = At(xls, 9, 2);
    EXPECT_TRUE(b9 == "#VALUE!" || b9 == "2") << b9;
  }
}

TEST(ArrayCycles, ACycleOfPlainFormulasStillGivesRefErrors) {
  DAziZada xls;
  xls.NewFile(1);
  xls.SetCellValue(1, 1, 1, TCellValue(TFormula::Create(u"=B1+1")), -1);
  xls.SetCellValue(1, 1, 2, TCellValue(TFormula::Create(u"=A1+1")), -1);
  xls.Recalc(true);
  EXPECT_EQ(At(xls, 1, 1), "#REF!");
  EXPECT_EQ(At(xls, 1, 2), "#REF!");
}

} }  // namespace
}  // namespace dedodiv
