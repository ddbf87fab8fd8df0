// SUBTOTAL and AGGREGATE: function numbers and options as a table on the
// fake workbook, and nested subtotals and hidden rows in a real workbook,
// whose cells know which formulas call SUBTOTAL or AGGREGATE.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/utf.h"
#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/values/formula_contents.h"
#include "tests/spreadsheet/functions/function_test_support.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using testing_support::TFunctionBook;
using E = TZozFormulaErrorValue;

struct TCase {
  const char16_t* Formula;
  const char* Expected;
};

TEST(SubTotalFunctions, FunctionNumbersOptionsAndTheReadPosition) {
  TFunctionBook book;
  // A: 1, #DIV/0!, 3, 4   B: 2, 4, 4, 4, 5, 5, 7, 9
  book.Xls.SetCell(1, 1, 1, 1.0);
  book.Xls.SetCell(1, 2, 1, TCellValue(E::ErrDiv0));
  book.Xls.SetCell(1, 3, 1, 3.0);
  book.Xls.SetCell(1, 4, 1, 4.0);
  const double b[] = {2, 4, 4, 4, 5, 5, 7, 9};
  for (int32_t r = 1; r <= 8; ++r) book.Xls.SetCell(1, r, 2, b[r - 1]);
  const std::vector<TCase> cases = {
      {u"=SUBTOTAL(9,B1:B8)", "40"},
      {u"=SUBTOTAL(9.7,B1:B8)", "40"},
      {u"=SUBTOTAL(1,B1:B8)", "5"},
      {u"=SUBTOTAL(2,B1:B8,A1:A4)", "11"},
      {u"=SUBTOTAL(3,A1:A4)", "4"},
      {u"=SUBTOTAL(4,B1:B8)", "9"},
      {u"=SUBTOTAL(5,B1:B8)", "2"},
      {u"=SUBTOTAL(6,B1:B3)", "32"},
      {u"=SUBTOTAL(7,B1:B8)", "2.138089935299395"},
      {u"=SUBTOTAL(8,B1:B8)", "2"},
      {u"=SUBTOTAL(10,B1:B4)", "1"},
      {u"=SUBTOTAL(11,B1:B4)", "0.75"},
      {u"=SUBTOTAL(9,A1:A4)", "#DIV/0!"},
      {u"=SUBTOTAL(0,B1)", "#VALUE!"},
      {u"=SUBTOTAL(12,B1)", "#VALUE!"},
      {u"=SUBTOTAL(-1,B1)", "#VALUE!"},
      {u"=1+SUBTOTAL(12,A1)", "#VALUE!"},
      {u"=1+SUBTOTAL(#N/A,A1)", "#N/A"},
      {u"=SUBTOTAL(9,B1:B2)+SUBTOTAL(109,B3:B4)*10", "86"},
      {u"=AGGREGATE(9,6,A1:A4)", "8"},
      {u"=AGGREGATE(9,4,A1:A4)", "#DIV/0!"},
      {u"=AGGREGATE(9,8,A1:A4)", "#VALUE!"},
      {u"=AGGREGATE(12,6,A1:A4)", "3"},
      {u"=AGGREGATE(13,6,B1:B8)", "4"},
      {u"=AGGREGATE(14,6,A1:A4,2)", "3"},
      {u"=AGGREGATE(15,6,A1:A4,1)", "1"},
      {u"=AGGREGATE(14,6,A1:A4)", "#VALUE!"},
      {u"=AGGREGATE(16,6,B1:B4,0.5)", "4"},
      {u"=AGGREGATE(17,6,B1:B4,1)", "3.5"},
      {u"=AGGREGATE(18,6,B1:B4,0.5)", "4"},
      {u"=AGGREGATE(19,6,B1:B4,1)", "2.5"},
      // k is a reference argument of AGGREGATE: a range gives each of its
      // cells' k, also in an ordinary formula far from the range's rows.
      {u"=AGGREGATE(14,6,B1:B8,B1:B2)", "{7;5}"},
      {u"=SUM(AGGREGATE(15,6,B1:B8,B1:B2))", "8"},
      {u"=AGGREGATE(16,6,B1:B8,{0,1})", "{2,9}"},
      {u"=MAX(AGGREGATE(19,6,B1:B8,B7:B8))", "#NUM!"},
      {u"=AGGREGATE(7,6,A1:A4)", "1.5275252316519465"},
      {u"=AGGREGATE(20,6,A1:A4)", "#VALUE!"},
      {u"=2*AGGREGATE(9,8,A1:A4)+AGGREGATE(9,6,A1)", "#VALUE!"},
      {u"=AGGREGATE(9,6,A1:A4)+AGGREGATE(4,6,A1:A4)", "12"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Utf8(c.Formula));
    EXPECT_EQ(book.Text(c.Formula), c.Expected);
  }
}

// The forms that take an array (LARGE, SMALL, the percentiles and
// quartiles) read an expression as an array in a plain formula too (the
// formulas stand in row 100, far from A1:A5), and the options that ignore
// errors leave its error elements out, as they leave out error cells: the
// "nth match" of A1:A5 = 1..5 with C1:C5 their squares. Results as
// LibreOffice gives them, plain and array-entered.
TEST(SubTotalFunctions, TheArrayFormsLeaveErrorElementsOutUnderTheirOptions) {
  TFunctionBook book;
  for (int32_t r = 1; r <= 5; ++r) {
    book.Xls.SetCell(1, r, 1, static_cast<double>(r));
    book.Xls.SetCell(1, r, 3, static_cast<double>(r * r));
  }
  const std::vector<TCase> cases = {
      {u"AGGREGATE(15,6,A1:A5/(C1:C5>4),1)", "3"},
      {u"AGGREGATE(14,6,A1:A5/(C1:C5<10),1)", "3"},
      {u"INDEX(A1:A5,AGGREGATE(15,6,ROW(A1:A5)/(C1:C5>4),2))", "4"},
      {u"AGGREGATE(15,7,A1:A5/(C1:C5>4),3)", "5"},
      {u"AGGREGATE(15,3,A1:A5/(C1:C5>4),1)", "3"},
      {u"AGGREGATE(14,6,A1:A5/(C1:C5>4),{1,2})", "{5,4}"},
      {u"SUM(AGGREGATE(14,6,A1:A5/(C1:C5>4),{1,2,3}))", "12"},
      {u"AGGREGATE(16,6,A1:A5/(C1:C5>4),0.5)", "4"},
      {u"AGGREGATE(17,6,1/(A1:A5-3),3)", "0.625"},
      {u"AGGREGATE(18,6,A1:A5/(C1:C5>4),0.5)", "4"},
      {u"AGGREGATE(19,6,1/(A1:A5-3),1)", "-0.875"},
      {u"AGGREGATE(14,6,A1:A5,2)", "4"},
      // Options that keep errors give the first error element.
      {u"AGGREGATE(14,0,A1:A5/(C1:C5>4),1)", "#DIV/0!"},
      {u"AGGREGATE(15,4,A1:A5/(C1:C5>4),1)", "#DIV/0!"},
      {u"AGGREGATE(16,5,A1:A5/(C1:C5>4),0.5)", "#DIV/0!"},
      // A single error is no element of an array: it is the result.
      {u"AGGREGATE(15,6,1/0,1)", "#DIV/0!"},
      // Nothing left: k past the count, as for LARGE (LibreOffice: #VALUE!).
      {u"AGGREGATE(14,6,A1:A5/(C1:C5>100),1)", "#NUM!"},
  };
  for (const TCase& c : cases) {
    for (const char16_t* entry : {u"=", u"{="}) {
      const UString formula = UString(entry) + c.Formula + (entry[0] == u'{' ? u"}" : u"");
      SCOPED_TRACE(testing::Utf8(formula));
      EXPECT_EQ(book.Text(formula), c.Expected);
    }
  }
}

// A function number of 0 names no function: the result is #VALUE! and the
// workbook hears of a formula it cannot calculate; a number past the table
// is only a wrong argument.
TEST(SubTotalFunctions, NumberZeroIsReportedAsUnsupported) {
  TFunctionBook book;
  book.Xls.SetCell(1, 1, 1, 1.0);
  for (const char16_t* formula : {u"=SUBTOTAL(0,A1)", u"=AGGREGATE(0,6,A1)", u"=SUBTOTAL(0.7,A1)"}) {
    book.Xls.Unsupported.clear();
    EXPECT_EQ(book.Text(formula), "#VALUE!") << testing::Utf8(formula);
    ASSERT_EQ(book.Xls.Unsupported.size(), 1u) << testing::Utf8(formula);
    EXPECT_EQ(book.Xls.Unsupported[0].first, TUnsupportedFormulaErrorType::FunctionalityNotImplemented);
    EXPECT_FALSE(book.Xls.Unsupported[0].second.empty());
  }
  for (const char16_t* formula :
       {u"=SUBTOTAL(12,A1)", u"=SUBTOTAL(-1,A1)", u"=AGGREGATE(20,6,A1)", u"=SUBTOTAL(100,A1)"}) {
    book.Xls.Unsupported.clear();
    EXPECT_EQ(book.Text(formula), "#VALUE!") << testing::Utf8(formula);
    EXPECT_TRUE(book.Xls.Unsupported.empty()) << testing::Utf8(formula);
  }
}

// A1:A4 = 1, 2, 3, 4; A5 = SUBTOTAL(9,A1:A4); A6 = 2*SUBTOTAL(9,A1:A2);
// A7 = AGGREGATE(9,0,A1:A2); row 3 hidden.
class SubTotalWorkbook : public ::testing::Test {
 protected:
  SubTotalWorkbook() {
    Xls.NewFile(1);
    for (int32_t r = 1; r <= 4; ++r) Xls.SetCellValue(r, 1, static_cast<double>(r), -1);
    Formula(5, 1, u"=SUBTOTAL(9,A1:A4)");
    Formula(6, 1, u"=2*SUBTOTAL(9,A1:A2)");
    Formula(7, 1, u"=AGGREGATE(9,0,A1:A2)");
    Xls.SetRowHidden(3, true);
  }
  void Formula(int32_t row, int32_t col, const char16_t* text) {
    Xls.SetCellValue(row, col, TCellValue(TFormula::Create(text)), -1);
  }
  std::string At(int32_t row, int32_t col) {
    Xls.Recalc();
    const TCellValue v = Xls.GetCellValue(row, col);
    if (!v.IsFormula()) return "not a formula";
    return testing_support::Render(v.AsFormula().FormulaResult());
  }
  DAziZada Xls;
};

TEST_F(SubTotalWorkbook, NestedSubtotalsCountOnceAndHiddenRowsFollowTheNumber) {
  Formula(1, 2, u"=SUBTOTAL(9,A1:A7)");
  Formula(2, 2, u"=SUM(A1:A7)");
  Formula(3, 2, u"=SUBTOTAL(109,A1:A7)");
  Formula(4, 2, u"=AGGREGATE(9,4,A1:A7)");
  Formula(5, 2, u"=AGGREGATE(9,5,A1:A7)");
  Formula(6, 2, u"=SUBTOTAL(2,A1:A7)");
  EXPECT_EQ(At(1, 2), "10");
  EXPECT_EQ(At(2, 2), "29");
  EXPECT_EQ(At(3, 2), "7");
  EXPECT_EQ(At(4, 2), "29");
  EXPECT_EQ(At(5, 2), "26");
  EXPECT_EQ(At(6, 2), "4");
}

// tests/fixtures/functions/make_subtotal_filters.py: rows a table's or the
// sheet's filter hides are left out by every function number, rows hidden by
// hand only by 101 to 111, and a filter without criteria filters nothing.
// Each formula must give the result the file saved (LibreOffice gives them
// too, but for the hidden row of the filter without criteria).
TEST(SubTotalFilters, FilteredRowsAreLeftOutByEveryNumberAndRowsHiddenByHandFrom101On) {
  DAziZada xls;
  xls.Open(platform::Utf8ToUtf16(std::string(MARKVANE_FIXTURES) + "/functions/subtotal_filters.xlsx"));
  struct TSaved {
    int32_t Sheet, Row;
    double Value;
  };
  std::vector<TSaved> saved;
  for (int32_t sheet = 1; sheet <= xls.Get_SheetCount(); ++sheet)
    for (int32_t row = 1; row <= xls.GetRowCount(sheet); ++row) {
      int32_t xf = -1;
      const TCellValue v = xls.GetCellValue(sheet, row, 4, xf);
      if (v.IsFormula()) saved.push_back({sheet, row, v.AsFormula().FormulaResult().AsNumber()});
    }
  ASSERT_EQ(saved.size(), 13u);
  xls.Recalc(true);
  for (const TSaved& s : saved) {
    int32_t xf = -1;
    const TCellValue v = xls.GetCellValue(s.Sheet, s.Row, 4, xf);
    SCOPED_TRACE(platform::Utf16ToUtf8(v.AsFormula().Text()));
    EXPECT_EQ(v.AsFormula().FormulaResult().AsNumber(), s.Value);
  }
  // A row hidden by hand inside the filtered table is a filtered row too.
  xls.Set_ActiveSheet(1);
  xls.SetRowHidden(2, true);
  xls.Recalc(true);
  EXPECT_EQ(testing_support::Render(xls.GetCellValue(1, 4).AsFormula().FormulaResult()), "140");
  EXPECT_EQ(testing_support::Render(xls.GetCellValue(3, 4).AsFormula().FormulaResult()), "1140");
}

} }  // namespace
}  // namespace dedodiv
