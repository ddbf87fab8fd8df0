// Copying cells and what lies on them between sheets and workbooks: values,
// formulas moved with the copy, formats mapped into the destination
// workbook, notes and hyperlinks; and copies that own everything they hold,
// so that the workbook they came from can go before they are saved.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/model/hyperlinks.h"
#include "spreadsheet/model/notes.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/values/formula_contents.h"
#include "spreadsheet/values/hyperlink.h"
#include "spreadsheet/values/rich_string.h"

namespace dedodiv {
namespace {

using namespace api_test;

TCellValue Formula(const char16_t* text) { return TCellValue(TFormula::Create(text)); }

std::u16string CellText(DAziZada& xls, int32_t sheet, int32_t row, int32_t col) {
  int32_t xf = -1;
  const TCellValue v = xls.GetCellValue(sheet, row, col, xf);
  if (v.IsFormula()) return v.AsFormula().Text();
  TUIColor color;
  return xls.GetStringFromCell(sheet, row, col, color, false).Value();
}

TSheet& SheetOf(DAziZada& xls, int32_t sheet) { return xls.Workbook().Sheets().Item(sheet - 1); }

// Sheet 1: text, a number shown as a percentage, a formula, a note on B2
// and a link on A1.
std::unique_ptr<DAziZada> SourceBook() {
  auto xls = std::make_unique<DAziZada>();
  xls->NewFile(1);
  xls->SetCellValue(1, 1, UString(u"Name of the student"), -1);
  xls->SetCellFromString(2, 1, TRichString(u"12%"));
  xls->SetCellValue(2, 2, Formula(u"=A2*2"), -1);
  xls->SetCellValue(3, 2, UString(u"last"), -1);
  SheetOf(*xls, 1).Notes->AddNewComment(1, 1, TRichString(u"check this"), u"Teacher", IObjectProperties());
  SheetOf(*xls, 1).HLinks->Add(THLinkRecord::CreateNew(
      TXlsCellRange::Create(0, 0, 0, 0),
      THyperLink::Create(THyperLinkType::URL, u"http://example.com/", u"", u"", u"")));
  return xls;
}

TEST(ExcelFileCopy, ASheetCopiedFromAnotherWorkbookOutlivesIt) {
  TTempFolder folder;
  DAziZada xls;
  xls.NewFile(1);
  {
    std::unique_ptr<DAziZada> source = SourceBook();
    xls.InsertAndCopySheets(1, 2, 1, source.get());
  }
  // The source is gone: everything the copy shows and saves is its own.
  EXPECT_EQ(CellText(xls, 2, 1, 1), u"Name of the student");
  EXPECT_EQ(CellText(xls, 2, 2, 2), u"=A2*2");
  xls.Save(folder.File("copy.xlsx"));
  DAziZada back;
  back.Open(folder.File("copy.xlsx"));
  back.Set_ActiveSheet(2);
  EXPECT_EQ(CellText(back, 2, 1, 1), u"Name of the student");
  EXPECT_EQ(back.GetStringFromCell(2, 1).Value(), u"12%");
  ASSERT_NE(SheetOf(back, 2).Notes->GetNote(1, 1), nullptr);
  EXPECT_EQ(SheetOf(back, 2).Notes->GetNote(1, 1)->Text.Value(), u"check this");
  EXPECT_EQ(SheetOf(back, 2).HLinks->Count(), 1);
}

}  // namespace
}  // namespace dedodiv
