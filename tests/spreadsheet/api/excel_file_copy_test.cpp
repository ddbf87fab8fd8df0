// Copying cells and what lies on them between sheets and workbooks: values,
// formulas moved with the copy, formats mapped into the destination
// workbook, notes and hyperlinks; and copies that own everything they hold,
// so that the workbook they came from can go before they are saved.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/model/merged_cells.h"
#include "spreadsheet/model/autofilter_names.h"
#include "spreadsheet/model/hyperlinks.h"
#include "spreadsheet/model/notes.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/values/formula_contents.h"
#include "spreadsheet/values/hyperlink.h"
#include "spreadsheet/values/rich_string.h"
#include "support/peer_script.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace api_test;

// The formula text of a formula cell, else the text the cell shows.
std::u16string CellText(DAziZada& xls, int32_t sheet, int32_t row, int32_t col) {
  const std::u16string formula = FormulaText(xls, sheet, row, col);
  if (formula != u"(no formula)") return formula;
  TUIColor color;
  return xls.GetStringFromCell(sheet, row, col, color, false).Value();
}

TSheet& SheetOf(DAziZada& xls, int32_t sheet) { return xls.Workbook().Sheets().Item(sheet - 1); }

TXlsCellRange Block(int32_t top, int32_t left, int32_t bottom, int32_t right) {
  return TXlsCellRange::Create(top, left, bottom, right);
}

TNoteRecord* NoteAt(DAziZada& xls, int32_t sheet, int32_t row, int32_t col) {
  return SheetOf(xls, sheet).Notes->GetNote(row - 1, col - 1);
}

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

// Workbooks other programs wrote, with notes, tables, links, validations and
// styles: their sheets and their cells copied into a new workbook are saved
// and read again after the source is gone.
TEST(ExcelFileCopy, CopiesOfFilesFromOtherProgramsOutliveTheirSource) {
  for (const char* name : {"xlsx_comments/libreoffice.xlsx", "xlsx_comments/xlsxwriter.xlsx",
                           "xlsx_comments/openpyxl.xlsx", "workbook_api_xlsxwriter.xlsx",
                           "workbook_api_libreoffice.xlsx", "writeback_libreoffice.xlsx"}) {
    SCOPED_TRACE(name);
    TTempFolder folder;
    DAziZada xls;
    xls.NewFile(1);
    xls.Set_SheetName(u"Mine");
    std::vector<std::u16string> firstCells;
    {
      auto source = std::make_unique<DAziZada>();
      source->Open(U16(Fixture(name)));
      std::vector<int32_t> all;
      for (int32_t i = 1; i <= source->Get_SheetCount(); ++i) all.push_back(i);
      xls.InsertAndCopySheets(all, 2, source.get());
      source->Set_ActiveSheet(1);
      const int32_t rows = std::max(source->Get_RowCount(), 1);
      const int32_t cols = std::max(source->Get_ColCount(), 1);
      xls.Set_ActiveSheet(1);
      xls.CopyObjects(Block(1, 1, rows, cols), 2, 2, TZozInsertMode::NoneDown, TRangeCopyMode::All, *source, 1);
      for (int32_t c = 1; c <= cols; ++c) firstCells.push_back(CellText(*source, 1, 1, c));
    }
    for (size_t c = 0; c < firstCells.size(); ++c) {
      EXPECT_EQ(CellText(xls, 2, 1, int32_t(c) + 1), firstCells[c]);
      if (firstCells[c].empty() || firstCells[c][0] != u'=') {
        EXPECT_EQ(CellText(xls, 1, 2, int32_t(c) + 2), firstCells[c]);
      }
    }
    xls.Save(folder.File("copy.xlsx"));
    DAziZada back;
    back.Open(folder.File("copy.xlsx"));
    EXPECT_EQ(back.Get_SheetCount(), xls.Get_SheetCount());
    for (size_t c = 0; c < firstCells.size(); ++c) EXPECT_EQ(CellText(back, 2, 1, int32_t(c) + 1), firstCells[c]);
  }
}

TEST(ExcelFileCopy, ABlockCopiedWithinTheSheetKeepsValuesFormulasFormatsAndNotes) {
  std::unique_ptr<DAziZada> xls = SourceBook();
  // A note right of the block stays where it is.
  SheetOf(*xls, 1).Notes->AddNewComment(1, 3, TRichString(u"outside"), u"Teacher", IObjectProperties());
  xls->SetCellValue(1, 2, UString(u"merged"), -1);
  SheetOf(*xls, 1).MergedCells->MergeCells(0, 1, 0, 2, true);
  xls->Recalc(true);
  // Onto E5: nothing shifts, formulas move with the copy.
  xls->InsertAndCopyRange(Block(1, 1, 3, 3), 5, 5, 1, TZozInsertMode::NoneDown, TRangeCopyMode::All, xls.get(), 1);
  EXPECT_EQ(CellText(*xls, 1, 5, 5), u"Name of the student");
  EXPECT_EQ(CellText(*xls, 1, 6, 5), u"12%");
  EXPECT_EQ(CellText(*xls, 1, 6, 6), u"=E6*2");
  EXPECT_EQ(CellText(*xls, 1, 7, 6), u"last");
  int32_t sourceXf = -1, copyXf = -1;
  xls->GetCellValue(1, 2, 1, sourceXf);
  xls->GetCellValue(1, 6, 5, copyXf);
  EXPECT_EQ(copyXf, sourceXf);
  ASSERT_NE(NoteAt(*xls, 1, 6, 6), nullptr);
  EXPECT_EQ(NoteAt(*xls, 1, 6, 6)->Text.Value(), u"check this");
  EXPECT_EQ(NoteAt(*xls, 1, 6, 6)->Author, u"Teacher");
  EXPECT_EQ(NoteAt(*xls, 1, 6, 8), nullptr);
  EXPECT_NE(NoteAt(*xls, 1, 2, 4), nullptr);
  EXPECT_EQ(xls->Get_CellMergedListCount(), 2);
  EXPECT_EQ(SheetOf(*xls, 1).HLinks->Count(), 2);
  xls->Recalc(true);
  int32_t xf = -1;
  EXPECT_EQ(xls->GetCellValue(1, 6, 6, xf).AsFormula().FormulaResult().AsNumber(), 0.24);
}

TEST(ExcelFileCopy, ACopyIntoTheSameRowsFurtherLeftVisitsEachCellOnce) {
  DAziZada xls;
  xls.NewFile(1);
  for (int32_t c = 4; c <= 8; c += 2) xls.SetCellValue(1, c, double(c), -1);
  // D1, F1, H1 onto A1, C1, E1: every copy adds a cell before the ones still to read.
  xls.CopyObjects(Block(1, 4, 1, 8), 1, 1, TZozInsertMode::NoneRight, TRangeCopyMode::All, xls, 1);
  std::vector<double> row;
  for (int32_t c = 1; c <= 8; ++c) {
    int32_t xf = -1;
    const TCellValue v = xls.GetCellValue(1, c, xf);
    row.push_back(v.IsNumber() ? v.AsNumber() : 0);
  }
  EXPECT_EQ(row, (std::vector<double>{4, 0, 6, 4, 8, 6, 0, 8}));
}

TEST(ExcelFileCopy, ABlockCopiedToAnotherWorkbookIsItsOwnAfterTheSourceCloses) {
  TTempFolder folder;
  DAziZada xls;
  xls.NewFile(2);
  xls.SetCellFromString(1, 1, TRichString(u"1E3"));  // this workbook's own formats come first
  xls.Set_ActiveSheet(2);
  xls.SetCellValue(1, 1, UString(u"above"), -1);
  xls.SetCellValue(2, 1, Formula(u"=A1"), -1);
  {
    std::unique_ptr<DAziZada> source = SourceBook();
    SheetOf(*source, 1).MergedCells->MergeCells(2, 0, 2, 1, true);
    // Two copies of A1:B3 below row 1, the rows under it pushed down.
    xls.InsertAndCopyRange(Block(1, 1, 3, 2), 2, 1, 2, TZozInsertMode::ShiftRangeDown, TRangeCopyMode::All,
                           source.get(), 1);
    EXPECT_EQ(source->Get_ActiveSheet(), 1);
  }
  EXPECT_EQ(xls.Get_ActiveSheet(), 2);
  EXPECT_EQ(CellText(xls, 2, 8, 1), u"=A1");
  for (int32_t top : {2, 5}) {
    EXPECT_EQ(CellText(xls, 2, top, 1), u"Name of the student");
    EXPECT_EQ(CellText(xls, 2, top + 1, 1), u"12%");
    EXPECT_EQ(CellText(xls, 2, top + 1, 2), u"=A" + std::u16string(1, char16_t(u'0' + top + 1)) + u"*2");
    ASSERT_NE(NoteAt(xls, 2, top + 1, 2), nullptr);
    EXPECT_EQ(NoteAt(xls, 2, top + 1, 2)->Author, u"Teacher");
  }
  EXPECT_EQ(xls.Get_CellMergedListCount(), 2);
  EXPECT_EQ(SheetOf(xls, 2).HLinks->Count(), 2);
  xls.Save(folder.File("copied.xlsx"));

  DAziZada back;
  back.Open(folder.File("copied.xlsx"));
  back.Set_ActiveSheet(2);
  EXPECT_EQ(back.GetStringFromCell(6, 1).Value(), u"12%");
  EXPECT_EQ(CellText(back, 2, 6, 2), u"=A6*2");
  ASSERT_NE(NoteAt(back, 2, 6, 2), nullptr);
  EXPECT_EQ(NoteAt(back, 2, 6, 2)->Text.Value(), u"check this");
  if (::testing_support::PythonHasModule("/usr/bin/python3", "openpyxl")) {
    std::string out;
    ASSERT_TRUE(::testing_support::RunPeerScript("/usr/bin/python3", "openpyxl_sheet_cells",
                                                 ReadBytes(folder.Path / "copied.xlsx"), out));
    const std::vector<std::string> lines = SplitLines(out);
    for (const char* line : {"merged=A4:B4 A7:B7", "A2|s|Name of the student", "B3|f|=A3*2", "A6|n|0.12",
                             "B6|f|=A6*2", "A8|f|=A1"})
      EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line << "\n" << out;
  }
}

TEST(ExcelFileCopy, TheAutofilterComesAlongWhenTheBlockHoldsItsHeaderAndTheSheetHasNone) {
  struct TCase {
    TXlsCellRange Block;
    TRangeCopyMode Mode;
    bool DestHasOne;
    bool Copied;
  };
  const std::vector<TCase> cases = {
      {Block(1, 1, 9, 3), TRangeCopyMode::All, false, true},
      {Block(1, 1, 9, 3), TRangeCopyMode::OnlyFormulasAndNoObjects, false, false},
      {Block(1, 1, 9, 2), TRangeCopyMode::All, false, false},  // a header cell left out
      {Block(1, 1, 9, 3), TRangeCopyMode::All, true, false},
  };
  for (const TCase& c : cases) {
    std::unique_ptr<DAziZada> source = SourceBook();
    std::unique_ptr<TAutoFilterNames> names = AutoFilterNamesOf(source->Workbook().Globals());
    SheetOf(*source, 1).SetAutoFilter(*names, 0, 0, 0, 2, 2);
    DAziZada xls;
    xls.NewFile(1);
    std::unique_ptr<TAutoFilterNames> destNames = AutoFilterNamesOf(xls.Workbook().Globals());
    if (c.DestHasOne) SheetOf(xls, 1).SetAutoFilter(*destNames, 0, 20, 0, 22, 1);
    xls.CopyObjects(c.Block, 5, 2, TZozInsertMode::NoneDown, c.Mode, *source, 1);
    const TXlsCellRange filter = SheetOf(xls, 1).GetAutoFilterRange(*destNames, 0);
    if (!c.Copied && !c.DestHasOne) {
      EXPECT_TRUE(filter.IsNull());
      continue;
    }
    ASSERT_FALSE(filter.IsNull());
    EXPECT_EQ(filter.Top, c.Copied ? 4 : 20) << int(c.Mode);
    if (c.Copied) {
      EXPECT_EQ(filter.Left, 1);
      EXPECT_EQ(filter.Right, 3);
    }
  }
}

TEST(ExcelFileCopy, AWholeSheetFromAnotherWorkbookBringsItsSizesAndMergedCells) {
  std::unique_ptr<DAziZada> source = SourceBook();
  source->Set_DefaultColWidth(4000);
  SheetOf(*source, 1).MergedCells->MergeCells(4, 0, 5, 0, true);
  source->SetRowHeight(3, 600);
  DAziZada xls;
  xls.NewFile(1);
  SheetOf(xls, 1).MergedCells->MergeCells(9, 9, 9, 10, true);
  const TXlsCellRange all = Block(1, 1, TZozConsts::Max_Rows() + 1, TZozConsts::Max_Columns() + 1);
  xls.CopyObjects(all, 1, 1, TZozInsertMode::NoneDown, TRangeCopyMode::All, *source, 1);
  EXPECT_EQ(xls.Get_DefaultColWidth(), 4000);
  EXPECT_EQ(xls.GetRowHeight(3), 600);
  ASSERT_EQ(xls.Get_CellMergedListCount(), 1);
  EXPECT_EQ(SheetOf(xls, 1).MergedCells->CellMergedList(0).Top, 5);
  EXPECT_EQ(CellText(xls, 1, 2, 2), u"=A2*2");
}

TEST(ExcelFileCopy, TheFormatMapIsReadOnlyInsideItsCache) {
  std::unique_ptr<DAziZada> source = SourceBook();
  DAziZada xls;
  xls.NewFile(1);
  int32_t percent = -1;
  source->GetCellValue(1, 2, 1, percent);
  std::vector<int32_t> cache(3, -2);
  const int32_t mapped = DAziZada::ReadFormat(cache, percent, *source, xls);
  EXPECT_EQ(DAziZada::ReadFormat(cache, percent, *source, xls), mapped);
  xls.SetCellValue(1, 1, 0.5, mapped);
  EXPECT_EQ(xls.GetStringFromCell(1, 1).Value(), u"50%");
  // Formats past the cache, and none at all, are answered without touching it.
  EXPECT_GE(DAziZada::ReadFormat(cache, 100000, *source, xls), 0);
  EXPECT_EQ(DAziZada::ReadFormat(cache, -1, *source, xls), -1);
  EXPECT_EQ(DAziZada::ReadFormat(cache, -7, *source, xls), -7);
  EXPECT_EQ(cache[0], -1);
}

TEST(ExcelFileCopy, BlocksAreCheckedAndModesSayRowsOrColumns) {
  DAziZada xls;
  xls.NewFile(1);
  EXPECT_EQ(MessageOf([&] {
              xls.CopyObjects(Block(0, 1, 2, 2), 1, 1, TZozInsertMode::NoneDown, TRangeCopyMode::All, xls, 1);
            }),
            "Invalid row index: \"0\"");
  EXPECT_NE(MessageOf([&] {
              xls.CopyObjects(Block(1, 1, 2, 2), 1, 1, TZozInsertMode::NoneDown, TRangeCopyMode::All, xls, 2);
            }),
            "");
  for (auto [mode, byRows] : std::vector<std::pair<TZozInsertMode, bool>>{
           {TZozInsertMode::NoneDown, true}, {TZozInsertMode::NoneRight, false},
           {TZozInsertMode::ShiftRowDown, true}, {TZozInsertMode::ShiftColRight, false},
           {TZozInsertMode::ShiftRangeDown, true}, {TZozInsertMode::ShiftRangeRight, false}})
    EXPECT_EQ(DAziZada::IsByRows(mode), byRows) << int(mode);
}


// The A1 name of a 1-based column below AA.
std::u16string Col(int32_t col) { return std::u16string(1, char16_t(u'A' + col - 1)); }
std::u16string At(int32_t row, int32_t col) { return Col(col) + U16(std::to_string(row)); }

// One sheet: B2:E7 holding r*100+c, but B2 "12%" and E3 =B3+C3; A2 "left".
void FillBlock(DAziZada& xls) {
  xls.NewFile(1);
  for (int32_t r = 2; r <= 7; ++r)
    for (int32_t col = 2; col <= 5; ++col) xls.SetCellValue(1, r, col, double(r * 100 + col), -1);
  xls.SetCellFromString(2, 2, TRichString(u"12%"));
  xls.SetCellValue(1, 3, 5, Formula(u"=B3+C3"), -1);
  xls.SetCellValue(1, 2, 1, UString(u"left"), -1);
}

// B2:E7 of sheet 1 copied once inside the sheet in every insert mode: where
// the copy of B2 (text shown as a percentage, its format with it), of C3,
// D5 and of the formula in E3 (=B3+C3) land, where the block stands
// afterwards, and where A2 went.
TEST(ExcelFileCopy, EveryInsertModeLandsTheCopyWhereItWasAskedFor) {
  struct Case {
    const char* Name;
    TZozInsertMode Mode;
    int32_t DestRow, DestCol;
    int32_t CopyRow, CopyCol;  // the copy of B2
    int32_t OrigRow, OrigCol;  // B2 afterwards
    int32_t LeftRow, LeftCol;  // A2 afterwards
  };
  const Case cases[] = {
      // Whole rows: A2 is copied with its row.
      {"whole rows down", TZozInsertMode::ShiftRowDown, 1, 2, 1, 2, 8, 2, 8, 1},
      {"whole rows down, destination column ignored", TZozInsertMode::ShiftRowDown, 1, 5, 1, 2, 8, 2, 8, 1},
      {"cells down", TZozInsertMode::ShiftRangeDown, 1, 2, 1, 2, 8, 2, 2, 1},
      {"whole columns right", TZozInsertMode::ShiftColRight, 2, 1, 2, 1, 2, 6, 2, 5},
      {"whole columns right, destination row ignored", TZozInsertMode::ShiftColRight, 4, 1, 2, 1, 2, 6, 2, 5},
      {"cells right", TZozInsertMode::ShiftRangeRight, 2, 1, 2, 1, 2, 6, 2, 5},
      {"over, down", TZozInsertMode::NoneDown, 10, 2, 10, 2, 2, 2, 2, 1},
      {"over, right", TZozInsertMode::NoneRight, 2, 7, 2, 7, 2, 2, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    DAziZada xls;
    FillBlock(xls);
    int32_t sourceXf = -1;
    xls.GetCellValue(1, 2, 2, sourceXf);

    xls.InsertAndCopyRange(Block(2, 2, 7, 5), c.DestRow, c.DestCol, 1, c.Mode, TRangeCopyMode::All);

    for (const auto& [row, col, what] : {std::tuple{c.CopyRow, c.CopyCol, "copy"}, {c.OrigRow, c.OrigCol, "block"}}) {
      SCOPED_TRACE(what);
      int32_t xf = -1;
      EXPECT_EQ(CellText(xls, 1, row, col), u"12%");
      xls.GetCellValue(1, row, col, xf);
      EXPECT_EQ(xf, sourceXf);
      EXPECT_EQ(CellText(xls, 1, row + 1, col + 1), u"303");
      EXPECT_EQ(CellText(xls, 1, row + 3, col + 2), u"504");
      EXPECT_EQ(CellText(xls, 1, row + 1, col + 3),
                u"=" + At(row + 1, col) + u"+" + At(row + 1, col + 1));
    }
    // The copy starts where it should, not one column further.
    EXPECT_NE(CellText(xls, 1, c.CopyRow, c.CopyCol + 1), u"12%");
    EXPECT_EQ(CellText(xls, 1, c.LeftRow, c.LeftCol), u"left");
  }
}

// Whole rows inserted and copied above themselves, against LibreOffice
// inserting six rows at the top and copying rows 8:13 onto them (recorded
// by make_insert_copied_rows_peers.py). The destination column named here
// is not the first: whole rows land in their own columns all the same.
TEST(ExcelFileCopy, WholeRowsCopiedAboveThemselvesLandAsInLibreOffice) {
  DAziZada xls;
  FillBlock(xls);
  xls.InsertAndCopyRange(Block(2, 2, 7, 5), 1, 3, 1, TZozInsertMode::ShiftRowDown, TRangeCopyMode::All);
  std::ifstream in(Fixture("insert_copied_rows/libreoffice.txt"));
  ASSERT_TRUE(in.good());
  for (std::string line; std::getline(in, line);) {
    const size_t eq = line.find('=');
    ASSERT_NE(eq, std::string::npos) << line;
    const int32_t col = line[0] - 'A' + 1;
    const int32_t row = std::stoi(line.substr(1, eq - 1));
    EXPECT_EQ(CellText(xls, 1, row, col), U16(line.substr(eq + 1))) << line;
  }
}

// From another workbook too, whole rows are copied whole into their own
// columns: row 2 of the source (12% in A2, =A2*2 in B2) named by B2 alone.
TEST(ExcelFileCopy, WholeRowsFromAnotherWorkbookComeWhole) {
  std::unique_ptr<DAziZada> source = SourceBook();
  DAziZada xls;
  xls.NewFile(1);
  xls.SetCellValue(1, 1, UString(u"old"), -1);
  xls.InsertAndCopyRange(Block(2, 2, 2, 2), 1, 3, 1, TZozInsertMode::ShiftRowDown, TRangeCopyMode::All, source.get(),
                         1);
  EXPECT_EQ(CellText(xls, 1, 1, 1), u"12%");
  EXPECT_EQ(CellText(xls, 1, 1, 2), u"=A1*2");
  EXPECT_EQ(CellText(xls, 1, 1, 3), u"");
  EXPECT_EQ(CellText(xls, 1, 2, 1), u"old");
}

} }  // namespace
}  // namespace dedodiv
