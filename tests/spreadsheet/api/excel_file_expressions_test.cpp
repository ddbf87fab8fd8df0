// Expressions evaluated at a cell, workbooks recalculated together in a
// workspace, and the repeatable save.

#include <gtest/gtest.h>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/values/formula_contents.h"
#include "tests/spreadsheet/api/excel_file_test_support.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using api_test::MessageOf;

double Number(const TCellValue& v) {
  EXPECT_TRUE(v.IsNumber()) << int(v.ValueType());
  return v.IsNumber() ? v.AsNumber() : -1;
}

TCellValue Formula(const char16_t* text) { return TCellValue(TFormula::Create(text)); }

// Sheet 1: A1..A4 = 1..4, B1 = A1*10. Sheet 2: A1 = 100.
void MakeTwoSheets(DAziZada& xls) {
  xls.NewFile(2);
  xls.Set_ActiveSheet(1);
  for (int r = 1; r <= 4; ++r) xls.SetCellValue(r, 1, TCellValue::Create(double(r)), -1);
  xls.SetCellValue(1, 2, Formula(u"=A1*10"), -1);
  xls.SetCellValue(2, 1, 1, TCellValue::Create(100.0), -1);
  xls.Recalc();
}

TEST(ExcelFileExpressions, AnExpressionIsEvaluatedAtA1OfTheActiveSheet) {
  DAziZada xls;
  MakeTwoSheets(xls);
  EXPECT_EQ(Number(xls.RecalcExpression(u"=A1+A2+A3+A4+B1", false)), 20);
  EXPECT_EQ(Number(xls.RecalcExpression(u"=Sheet2!A1/4", false)), 25);
  EXPECT_TRUE(xls.RecalcExpression(u"", false).IsEmpty());
  // A pending change is seen through the formulas the expression reads.
  xls.SetCellValue(1, 1, TCellValue::Create(5.0), -1);
  EXPECT_EQ(Number(xls.RecalcExpression(u"=B1", false)), 50);
  // Nothing the expression reads is stored.
  EXPECT_TRUE(xls.Get_NeedsRecalc());
  xls.Set_ActiveSheet(2);
  EXPECT_EQ(Number(xls.RecalcExpression(u"=A1+1", false)), 101);
}

// A formula written for A1 moves with the cell; absolute parts stay.
TEST(ExcelFileExpressions, RelativeFormulasMoveWithTheCell) {
  DAziZada xls;
  MakeTwoSheets(xls);
  struct TCase {
    int Row, Col;
    const char16_t* Text;
    const char16_t* Moved;
    double Value;
  } cases[] = {
      {1, 1, u"=A1*2", u"=A1*2", 2},
      {3, 1, u"=A1*2", u"=A3*2", 6},
      {2, 1, u"=A1+$A$1", u"=A2+$A$1", 3},
      {2, 2, u"=A1+$A$1", u"=B2+$A$1", 1},
      {1, 3, u"=$A1*10+A1", u"=$A1*10+C1", 10},
      {4, 2, u"=A$1+$A1", u"=B$1+$A4", 14},
      {1, 4, u"=Sheet2!A1+B1", u"=Sheet2!D1+E1", 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.Row) + "," + std::to_string(c.Col));
    EXPECT_EQ(xls.OffsetRelativeFormula(1, c.Row, c.Col, c.Text), c.Moved);
    EXPECT_EQ(Number(xls.RecalcRelativeFormula(1, c.Row, c.Col, c.Text)), c.Value);
  }
  EXPECT_EQ(xls.OffsetRelativeFormula(1, 5, 5, u""), u"");
  EXPECT_TRUE(xls.RecalcRelativeFormula(1, 5, 5, u"").IsEmpty());
}

TEST(ExcelFileExpressions, AReferenceExpressionGivesItsRanges) {
  DAziZada xls;
  MakeTwoSheets(xls);
  auto ranges = xls.RecalcRange(1, 1, 1, 0, 0, u"=A2:B3", false, false);
  ASSERT_EQ(ranges.size(), 1u);
  EXPECT_EQ(ranges[0].TopLeft().Row(), 2);
  EXPECT_EQ(ranges[0].BottomRight().Col(), 2);
  EXPECT_EQ(ranges[0].TopLeft().Sheet(), u"Sheet1");
  // Written for A1 and read at C3: two rows down, two columns right.
  ranges = xls.RecalcRange(1, 3, 3, 0, 0, u"=A1", false, true);
  ASSERT_EQ(ranges.size(), 1u);
  EXPECT_EQ(ranges[0].TopLeft().Row(), 3);
  EXPECT_EQ(ranges[0].TopLeft().Col(), 3);
  // On another sheet, and moved on by the offsets as well.
  ranges = xls.RecalcRange(2, 1, 1, 0, 0, u"=B2:C3", true, false);
  ASSERT_EQ(ranges.size(), 1u);
  EXPECT_EQ(ranges[0].TopLeft().Sheet(), u"Sheet2");
  EXPECT_EQ(ranges[0].BottomRight().Row(), 3);
  ranges = xls.RecalcRange(1, 2, 2, 1, 2, u"=A1", false, true);
  ASSERT_EQ(ranges.size(), 1u);
  EXPECT_EQ(ranges[0].TopLeft().Row(), 3);
  EXPECT_EQ(ranges[0].TopLeft().Col(), 4);
  EXPECT_TRUE(xls.RecalcRange(1, 1, 1, 0, 0, u"=1+1", false, false).empty());
  EXPECT_TRUE(xls.RecalcRange(1, 1, 1, 0, 0, u"", false, false).empty());
}

TEST(ExcelFileExpressions, BadArgumentsAreRefused) {
  DAziZada none;
  EXPECT_EQ(MessageOf([&] { none.RecalcExpression(u"=1", true); }), "There is no open file.");
  EXPECT_EQ(MessageOf([&] { none.OffsetRelativeFormula(1, 1, 1, u"=A1"); }), "There is no open file.");
  DAziZada xls;
  MakeTwoSheets(xls);
  const std::string badSheet = "Sheet number \"3\" is invalid. Must be between 1 and 2";
  EXPECT_EQ(MessageOf([&] { xls.RecalcRange(3, 1, 1, 0, 0, u"=A1", false, false); }), badSheet);
  EXPECT_EQ(MessageOf([&] { xls.OffsetRelativeFormula(3, 1, 1, u"=A1"); }), badSheet);
  EXPECT_EQ(MessageOf([&] { xls.RecalcRelativeFormula(3, 1, 1, u"=A1"); }), badSheet);
  EXPECT_EQ(MessageOf([&] { xls.RecalcRelativeFormula(1, 0, 1, u"=A1"); }), "Invalid row index: \"0\"");
  EXPECT_EQ(MessageOf([&] { xls.OffsetRelativeFormula(1, 1, 0, u"=A1"); }), "Invalid column index: \"0\"");
  EXPECT_EQ(MessageOf([&] { xls.RecalcRange(1, 0, 1, 0, 0, u"=A1", false, false); }), "Invalid row index: \"0\"");
  EXPECT_FALSE(MessageOf([&] { xls.RecalcExpression(u"=SUM(", false); }).empty());
}

} }  // namespace
}  // namespace dedodiv
