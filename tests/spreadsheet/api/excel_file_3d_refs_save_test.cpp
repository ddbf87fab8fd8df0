// Cell formulas entered with references to other sheets keep those
// references as offsets from their cell; a saved .xls must hold the cells
// they stand for, wherever the formula sits.

#include <gtest/gtest.h>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/core/streams.h"
#include "tests/spreadsheet/api/excel_file_test_support.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

TEST(ThreeDReferencesSave, CellFormulasReadBackFromXlsAsEntered) {
  struct TCase {
    int32_t Row, Col;
    const char16_t* Formula;
    double Value;
  };
  // Sheet1 holds 1 in A1, 2 in A2, ... 9 in A9 and 10 in B1 .. B9.
  const TCase cases[] = {
      {3, 1, u"=Sheet1!A1+1", 2},             // a row above the formula's own
      {1, 5, u"=Sheet1!A9", 9},               // below and to the left
      {10, 4, u"=SUM(Sheet1!A1:B3)", 36},     // an area
      {2, 2, u"=Sheet1!$A$4", 4},             // absolute
      {7, 3, u"=Sheet1!A$5+Sheet1!$B2", 15},  // mixed
      {4, 2, u"=SUM(Sheet1:Sheet2!A1)", 1},   // across sheets (Sheet2!A1 is empty)
  };
  DAziZada xls;
  xls.NewFile(2);
  for (int32_t row = 1; row <= 9; ++row) {
    xls.SetCellValue(1, row, 1, TCellValue(double(row)), -1);
    xls.SetCellValue(1, row, 2, TCellValue(10.0), -1);
  }
  xls.Set_ActiveSheet(2);
  for (const TCase& c : cases) xls.SetCellValue(c.Row, c.Col, api_test::Formula(c.Formula), -1);
  xls.Recalc();
  TMemoryStream saved;
  xls.Save(saved, TFileFormats::Xls);
  saved.SetPosition(0);
  DAziZada back;
  back.Open(saved, TFileFormats::Xls);
  for (const TCase& c : cases) {
    EXPECT_EQ(api_test::FormulaText(back, 2, c.Row, c.Col), api_test::FormulaText(xls, 2, c.Row, c.Col))
        << c.Row << "," << c.Col;
    EXPECT_EQ(api_test::FormulaNumber(xls, 2, c.Row, c.Col), c.Value) << c.Row << "," << c.Col;
    back.Recalc();
    EXPECT_EQ(api_test::FormulaNumber(back, 2, c.Row, c.Col), c.Value) << c.Row << "," << c.Col;
  }
}

} }  // namespace
}  // namespace dedodiv
