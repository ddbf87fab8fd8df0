// Cell formulas entered with references to other sheets: a saved .xls holds
// the cells they stand for, wherever the formula sits, and edits of the
// formula's own sheet move the formula, never the cells of the other sheet,
// in the model as in a reopened copy given the same edit.

#include <gtest/gtest.h>

#include <functional>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/core/streams.h"
#include "tests/spreadsheet/api/edit_differential.h"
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

TEST(ThreeDReferencesSave, EditsOfTheFormulasSheetLeaveReferencesToAnotherSheetWhereTheyStood) {
  struct TFormulaCase {
    const char16_t* Text;
    double Value;
  };
  // In B5:E5 of Main; Other holds 1 in A1, 2 in A2, ... 10 in A10.
  const TFormulaCase formulas[] = {
      {u"=Other!A5", 5}, {u"=Other!A2*2", 4}, {u"=SUM(Other!A1:A3)", 6}, {u"=Other!$A$4+Other!A$6", 10}};
  struct TEdit {
    const char* Name;
    std::function<void(DAziZada&)> Apply;
    int32_t Row, Col;  // where B5 stands afterwards
  };
  const TEdit edits[] = {
      {"rows 2 to 4 deleted",
       [](DAziZada& x) { x.DeleteRange(TXlsCellRange::Create(2, 1, 4, 1), TZozInsertMode::ShiftRowDown); }, 2, 2},
      {"two rows inserted at 1",
       [](DAziZada& x) {
         x.InsertAndCopyRange(TXlsCellRange::Create(1, 1, 1, 1), 1, 1, 2, TZozInsertMode::ShiftRowDown,
                              TRangeCopyMode::None);
       },
       7, 2},
      {"a column inserted at A",
       [](DAziZada& x) {
         x.InsertAndCopyRange(TXlsCellRange::Create(1, 1, 1, 1), 1, 1, 1, TZozInsertMode::ShiftColRight,
                              TRangeCopyMode::None);
       },
       5, 3},
      {"column A deleted",
       [](DAziZada& x) { x.DeleteRange(TXlsCellRange::Create(1, 1, 1, 1), TZozInsertMode::ShiftColRight); }, 5, 1},
      {"the formulas moved to C9",
       [](DAziZada& x) { x.MoveRange(TXlsCellRange::Create(5, 2, 5, 5), 9, 3, TZozInsertMode::NoneDown); }, 9, 3},
  };
  for (const TEdit& edit : edits) {
    DAziZada xls;
    xls.NewFile(2);
    xls.Set_ActiveSheet(2);
    xls.Set_SheetName(u"Other");
    for (int32_t row = 1; row <= 10; ++row) xls.SetCellValue(row, 1, double(row), -1);
    xls.Set_ActiveSheet(1);
    xls.Set_SheetName(u"Main");
    for (int32_t k = 0; k < 4; ++k) xls.SetCellValue(5, 2 + k, api_test::Formula(formulas[k].Text), -1);
    // The same edit to a copy whose formulas were read from a file.
    std::unique_ptr<DAziZada> copy = api_test::Reopened(xls, TFileFormats::Xlsx);
    copy->Set_ActiveSheet(1);
    edit.Apply(xls);
    edit.Apply(*copy);
    xls.Recalc();
    copy->Recalc();
    std::map<std::string, std::string> expected = edit_test::Cells(*copy, true);
    for (auto i = expected.begin(); i != expected.end();) i = i->first.rfind("Main!", 0) == 0 ? expected.erase(i) : ++i;
    expected["Main!"] = "(sheet)";
    for (int32_t k = 0; k < 4; ++k)
      expected["Main!" + edit_test::Utf8(TCellAddress::Create(edit.Row, edit.Col + k).CellRef())] =
          edit_test::Utf8(formulas[k].Text) + " -> n" + edit_test::NumberText(formulas[k].Value);
    EXPECT_EQ(edit_test::FirstDifference(expected, edit_test::Cells(xls, true)), "") << edit.Name << ", the model";
    EXPECT_EQ(edit_test::FirstDifference(expected, edit_test::Cells(*copy, true)), "") << edit.Name << ", the copy";
    std::unique_ptr<DAziZada> xlsCopy = api_test::Reopened(xls, TFileFormats::Xls);
    xlsCopy->Recalc();
    EXPECT_EQ(edit_test::FirstDifference(expected, edit_test::Cells(*xlsCopy, true)), "") << edit.Name << ", .xls";
  }
}

} }  // namespace
}  // namespace dedodiv
