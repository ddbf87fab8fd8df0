// Light clones: a second object over the same workbook with an active sheet
// of its own. What it writes, the workbook object it was made from reads
// (and recalculates); it never outlives the model it shows: when the
// source goes away or replaces its workbook the clone is left not
// connected, and a clone that makes or opens a workbook gets its own.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/records/workbook_option_records.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace api_test;

// Two sheets; A1 of the first is 2 and B1 = A1*10.
void NewTwoSheets(DAziZada& xls) {
  xls.NewFile(2);
  xls.SetCellValue(1, 1, 2.0, -1);
  xls.SetCellValue(1, 2, Formula(u"=A1*10"), -1);
  xls.Recalc();
}

TEST(ExcelFileLightClone, AClonesChangesAreChangesOfTheWorkbook) {
  DAziZada xls;
  NewTwoSheets(xls);
  xls.Set_AllowOverwritingFiles(true);
  std::unique_ptr<DAziZada> clone = xls.LightClone();
  EXPECT_TRUE(clone->Get_IsLightClone());
  EXPECT_FALSE(xls.Get_IsLightClone());
  EXPECT_TRUE(clone->Get_AllowOverwritingFiles());
  EXPECT_EQ(clone->Get_ActiveSheet(), 1);
  EXPECT_EQ(FormulaNumber(*clone, 1, 1, 2), 20);

  // Its active sheet is its own: the workbook's stays where it was.
  clone->Set_ActiveSheet(2);
  EXPECT_EQ(xls.Get_ActiveSheet(), 1);
  EXPECT_EQ(xls.Workbook().Globals().Window1[0]->Get_ActiveSheet(), 0);
  clone->SetCellValue(3, 3, u"from the clone", -1);
  int32_t xf = -1;
  EXPECT_EQ(xls.GetCellValue(2, 3, 3, xf).AsString(), u"from the clone");
  // Formulas written through it are of its active sheet.
  clone->SetCellValue(1, 2, 4.0, -1);
  clone->SetCellValue(1, 1, Formula(u"=B1*Sheet1!A1"), -1);
  clone->Recalc();
  EXPECT_EQ(FormulaText(xls, 2, 1, 1), u"=B1*Sheet1!A1");
  EXPECT_EQ(FormulaNumber(xls, 2, 1, 1), 8);

  // A change through the clone is owed by the workbook, whichever object
  // recalculates.
  clone->SetCellValue(1, 1, 1, 5, -1);
  EXPECT_TRUE(xls.Get_NeedsRecalc());
  xls.Recalc(false);
  EXPECT_EQ(FormulaNumber(*clone, 1, 1, 2), 50);
  clone->SetCellValue(1, 1, 1, 7, -1);
  clone->Recalc(false);
  EXPECT_FALSE(xls.Get_NeedsRecalc());
  EXPECT_EQ(FormulaNumber(xls, 1, 1, 2), 70);
  EXPECT_EQ(&clone->Workbook(), &xls.Workbook());
}

TEST(ExcelFileLightClone, NoCloneOutlivesTheModelItShows) {
  // The clone goes first: the workbook stays whole.
  {
    DAziZada xls;
    NewTwoSheets(xls);
    xls.LightClone()->Set_ActiveSheet(2);
    EXPECT_EQ(FormulaNumber(xls, 1, 1, 2), 20);
  }
  // The source goes first: the clone (and a clone of it) are left not
  // connected, and can start a workbook of their own.
  {
    auto xls = std::make_unique<DAziZada>();
    NewTwoSheets(*xls);
    std::unique_ptr<DAziZada> clone = xls->LightClone();
    std::unique_ptr<DAziZada> second = clone->LightClone();
    xls.reset();
    for (DAziZada* c : {clone.get(), second.get()}) {
      EXPECT_FALSE(c->Get_IsLightClone());
      EXPECT_EQ(MessageOf([&] { c->GetCellValue(1, 2); }), "There is no open file.");
      EXPECT_EQ(MessageOf([&] { c->Recalc(); }), "There is no open file.");
    }
    clone->NewFile(1);
    clone->SetCellValue(1, 1, 1.0, -1);
    EXPECT_EQ(clone->Get_SheetCount(), 1);
  }
  // The source makes another workbook: the clone showed the one that went.
  {
    DAziZada xls;
    NewTwoSheets(xls);
    std::unique_ptr<DAziZada> clone = xls.LightClone();
    xls.NewFile(1);
    EXPECT_EQ(MessageOf([&] { clone->GetCellValue(1, 2); }), "There is no open file.");
  }
  // The clone makes a workbook: it is its own, and the source keeps its.
  {
    DAziZada xls;
    NewTwoSheets(xls);
    std::unique_ptr<DAziZada> clone = xls.LightClone();
    clone->NewFile(3);
    EXPECT_FALSE(clone->Get_IsLightClone());
    clone->SetCellValue(1, 2, 1.0, -1);
    EXPECT_EQ(clone->Get_SheetCount(), 3);
    EXPECT_EQ(xls.Get_SheetCount(), 2);
    EXPECT_EQ(FormulaNumber(xls, 1, 1, 2), 20);
    // A failed open of the clone leaves the source alone as well.
    std::unique_ptr<DAziZada> other = xls.LightClone();
    EXPECT_NE(MessageOf([&] { other->Open(U16(Fixture("no such file.xlsx"))); }), "");
    EXPECT_EQ(MessageOf([&] { other->GetCellValue(1, 2); }), "There is no open file.");
    EXPECT_EQ(FormulaNumber(xls, 1, 1, 2), 20);
  }
}

} }  // namespace
}  // namespace dedodiv
