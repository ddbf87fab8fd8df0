// A sheet routes its range operations to every part that follows them:
// cells, merged cells, validations, notes, hyperlinks, frozen panes and page breaks move
// together, and page breaks only follow whole rows or columns. Copies of a
// sheet, whole or its settings only, own their parts and start unselected.

#include "spreadsheet/model/sheet.h"

#include <gtest/gtest.h>

#include "model_test_support.h"
#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/formats/font_record.h"
#include "spreadsheet/records/page_setup_records.h"
#include "spreadsheet/recordbase/sheet_info.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using testing_support::TCellsOnlySheet;

TXlsCellRange R(int32_t top, int32_t left, int32_t bottom, int32_t right) {
  return TXlsCellRange::Create(top, left, bottom, right);
}
TXlsCellRange Columns(int32_t left, int32_t right) { return R(0, left, TZozConsts::Max_Rows(), right); }

bool Same(const TXlsCellRange& a, const TXlsCellRange& b) {
  return a.Top == b.Top && a.Left == b.Left && a.Bottom == b.Bottom && a.Right == b.Right;
}

// A sheet with something in column E (index 4) of every part that follows
// range operations, and a frozen pane and page breaks right of column C.
class SheetParts : public ::testing::Test {
 protected:
  TWorkbookGlobals Globals{nullptr};
  TCellsOnlySheet Sheet{&Globals};
  TSheetInfo Info{0, 0, 0, &Globals, &Globals, nullptr, nullptr, false};

  void SetUp() override {
    Info.SourceSheet = Info.DestSheet = &Sheet;
    Sheet.Cells->SetValue(0, 4, 1.5, -1);
    Sheet.HLinks->Add(THLinkRecord::CreateNew(R(1, 4, 1, 4), THyperLink::Create(THyperLinkType::URL, u"http://x/",
                                                                                  u"", u"", u"", u"")));
    Sheet.Notes->AddRecord(2, 4, TNoteRecord::CreateNew(u"author"));
    auto dv = std::make_unique<TDataValidation>();
    dv->FValidationType = TDataValidationDataType::WholeNumber;
    dv->FirstFormula = TDvFormula{{0x1E, 1, 0}};
    dv->SecondFormula = TDvFormula{{0x1E, 9, 0}};
    Sheet.DataValidation->AddRange(R(3, 4, 4, 5), std::move(dv), true);
    Sheet.Windows->FixWindows(1, false);
    Sheet.Windows->FreezePanes(0, 4, 0);
    Sheet.SheetGlobals->VPageBreaks->AddBreak(4, false);
    Sheet.SheetGlobals->HPageBreaks->AddBreak(6, false);
  }

  // Where each part's item stands, as the column it starts in.
  void ExpectAtColumn(int32_t col) {
    EXPECT_EQ(Sheet.Cells->GetValue(0, col).AsNumber(), 1.5);
    ASSERT_EQ(Sheet.HLinks->Count(), 1);
    EXPECT_TRUE(Same(Sheet.HLinks->Item(0)->GetCellRange(), R(1, col, 1, col)));
    ASSERT_NE(Sheet.Notes->GetNote(2, col), nullptr);
    EXPECT_EQ(Sheet.Notes->GetNote(2, col)->Author, u"author");
    ASSERT_EQ(Sheet.DataValidation->Count(), 1);
    ASSERT_EQ(Sheet.DataValidation->Item(0)->Ranges().size(), 1u);
    EXPECT_TRUE(Same(Sheet.DataValidation->Item(0)->Ranges()[0], R(3, col, 4, col + 1)));
  }
};

TEST_F(SheetParts, InsertedColumnMovesEveryPart) {
  // One blank column inserted before D.
  Sheet.InsertAndCopyRange(Columns(3, 3), 0, 3, 0, 1, TRangeCopyMode::None, TZozInsertMode::ShiftColRight, &Info);
  ExpectAtColumn(5);
  EXPECT_EQ(Sheet.Notes->GetNote(2, 4), nullptr);
  EXPECT_EQ(Sheet.Windows->GetFrozenPanes(0).Col(), 5);
  EXPECT_EQ(Sheet.SheetGlobals->VPageBreaks->Item(0)->Get_Id(), 5);
  EXPECT_EQ(Sheet.SheetGlobals->HPageBreaks->Item(0)->Get_Id(), 6);

  // Deleting it again brings everything back.
  Sheet.DeleteRange(Columns(3, 3), 0, 1, &Info);
  ExpectAtColumn(4);
  EXPECT_EQ(Sheet.Windows->GetFrozenPanes(0).Col(), 4);
  EXPECT_EQ(Sheet.SheetGlobals->VPageBreaks->Item(0)->Get_Id(), 4);
}

TEST_F(SheetParts, PartialInsertsAndMovesLeavePanesAndBreaks) {
  // Cells shifted right in rows 0..4 only: the parts move, panes and
  // breaks (which belong to whole columns) stay.
  Sheet.InsertAndCopyRange(R(0, 3, 4, 3), 0, 3, 0, 2, TRangeCopyMode::None, TZozInsertMode::ShiftRangeRight, &Info);
  ExpectAtColumn(6);
  EXPECT_EQ(Sheet.Windows->GetFrozenPanes(0).Col(), 4);
  EXPECT_EQ(Sheet.SheetGlobals->VPageBreaks->Item(0)->Get_Id(), 4);

  // The block moved back two columns to the left.
  Sheet.MoveRange(R(0, 6, 4, 7), 0, 4, &Info, true);
  ExpectAtColumn(4);
  EXPECT_EQ(Sheet.Windows->GetFrozenPanes(0).Col(), 4);
  EXPECT_EQ(Sheet.SheetGlobals->VPageBreaks->Item(0)->Get_Id(), 4);
}

TEST_F(SheetParts, WholeRowsInsertedMoveRowBreaksByEveryCopy) {
  // Two copies of rows 5..6 inserted at row 5: the row break at 6 moves by 4.
  Sheet.InsertAndCopyRange(R(5, 0, 6, TZozConsts::Max_Columns()), 5, 0, 2, 0, TRangeCopyMode::None,
                           TZozInsertMode::ShiftRowDown, &Info);
  EXPECT_EQ(Sheet.SheetGlobals->HPageBreaks->Item(0)->Get_Id(), 10);
  EXPECT_EQ(Sheet.SheetGlobals->VPageBreaks->Item(0)->Get_Id(), 4);
  ExpectAtColumn(4);
}

TEST_F(SheetParts, ClearRangeDropsNotesAndLinksButKeepsValidations) {
  Sheet.ClearRange(Columns(4, 4));
  EXPECT_TRUE(Sheet.Cells->GetValue(0, 4).IsEmpty());
  EXPECT_EQ(Sheet.HLinks->Count(), 0);
  EXPECT_EQ(Sheet.Notes->GetNote(2, 4), nullptr);
  EXPECT_EQ(Sheet.DataValidation->Count(), 1);
}

TEST_F(SheetParts, RowsAndColumnsAtOnceAreRefused) {
  EXPECT_THROW(Sheet.InsertAndCopyRange(R(0, 0, 0, 0), 0, 0, 1, 1, TRangeCopyMode::None,
                                        TZozInsertMode::ShiftRowDown, &Info),
               EDedoDivException);
}

TEST_F(SheetParts, MergedCellsFollowRangeOperations) {
  // B2:E3, given with its corners swapped.
  Sheet.MergeCells(2, 4, 1, 1, false);
  ASSERT_EQ(Sheet.CellMergedListCount(), 1);
  EXPECT_TRUE(Same(Sheet.CellMergedBounds(2, 3), R(1, 1, 2, 4)));

  // A column inserted before D widens it to B2:F3; deleting C shrinks it back.
  Sheet.InsertAndCopyRange(Columns(3, 3), 0, 3, 0, 1, TRangeCopyMode::None, TZozInsertMode::ShiftColRight, &Info);
  EXPECT_TRUE(Same(Sheet.CellMergedBounds(1, 5), R(1, 1, 2, 5)));
  Sheet.DeleteRange(Columns(2, 2), 0, 1, &Info);
  EXPECT_TRUE(Same(Sheet.CellMergedBounds(1, 1), R(1, 1, 2, 4)));
  EXPECT_TRUE(Same(Sheet.CellMergedBounds(1, 5), R(1, 5, 1, 5)));

  // Rows inserted above move it down; a move carries it with the cells.
  Sheet.InsertAndCopyRange(R(0, 0, 0, TZozConsts::Max_Columns()), 0, 0, 2, 0, TRangeCopyMode::None,
                           TZozInsertMode::ShiftRowDown, &Info);
  EXPECT_TRUE(Same(Sheet.CellMergedBounds(3, 1), R(3, 1, 4, 4)));
  Sheet.MoveRange(R(3, 1, 4, 4), 10, 2, &Info, true);
  EXPECT_TRUE(Same(Sheet.CellMergedBounds(11, 5), R(10, 2, 11, 5)));
  EXPECT_TRUE(Same(Sheet.CellMergedBounds(3, 1), R(3, 1, 3, 1)));

  // Clearing leaves merged cells alone; unmerging takes the corners in any order.
  Sheet.ClearRange(R(10, 2, 11, 5));
  EXPECT_EQ(Sheet.CellMergedListCount(), 1);
  Sheet.UnMergeCells(11, 5, 10, 2);
  EXPECT_EQ(Sheet.CellMergedListCount(), 0);
}

TEST_F(SheetParts, MergedCellChangesRefuseNegativeCoordinates) {
  Sheet.MergeCells(0, 0, 1, 1, false);
  struct Case {
    int32_t r1, c1, r2, c2;
  };
  for (const Case& c : {Case{-1, 0, 2, 2}, Case{0, -1, 2, 2}, Case{0, 0, -1, 2}, Case{0, 0, 2, -5}}) {
    SCOPED_TRACE(::testing::Message() << c.r1 << "," << c.c1 << "," << c.r2 << "," << c.c2);
    EXPECT_THROW(Sheet.MergeCells(c.r1, c.c1, c.r2, c.c2, true), EDedoDivException);
    EXPECT_THROW(Sheet.UnMergeAllCellsInRange(c.r1, c.c1, c.r2, c.c2, false), EDedoDivException);
    EXPECT_THROW(Sheet.UnMergeCells(c.r1, c.c1, c.r2, c.c2), EDedoDivException);
    ASSERT_EQ(Sheet.CellMergedListCount(), 1);
    EXPECT_TRUE(Same(Sheet.CellMergedBounds(1, 1), R(0, 0, 1, 1)));
  }
  // With absorb a merge swallows the range it touches.
  Sheet.MergeCells(1, 1, 3, 3, true);
  ASSERT_EQ(Sheet.CellMergedListCount(), 1);
  EXPECT_TRUE(Same(Sheet.CellMergedBounds(0, 0), R(0, 0, 3, 3)));
}

TEST_F(SheetParts, CopiesOwnTheirMergedCellsAndProtection) {
  Sheet.MergeCells(1, 1, 2, 4, false);
  TSheetProtectionOptions options;
  options.Contents = true;
  options.InsertRows = true;
  Sheet.SheetProtection->SetSheetProtectionOptions(options);

  TSheetInfo info{0, 0, 0, &Globals, &Globals, &Sheet, nullptr, false};
  std::unique_ptr<TSheet> copy = TSheet::Clone(&Sheet, info);
  ASSERT_NE(copy->MergedCells, Sheet.MergedCells);
  EXPECT_TRUE(Same(copy->CellMergedBounds(2, 2), R(1, 1, 2, 4)));
  ASSERT_NE(copy->SheetProtection, Sheet.SheetProtection);
  EXPECT_EQ(copy->SheetProtection->GetSheetProtectionOptions(), options);

  // Changing the copy leaves the source as it was.
  copy->UnMergeCells(1, 1, 2, 4);
  copy->SheetProtection->SetSheetProtectionOptions(TSheetProtectionOptions{});
  EXPECT_EQ(Sheet.CellMergedListCount(), 1);
  EXPECT_EQ(Sheet.SheetProtection->GetSheetProtectionOptions(), options);

  // The settings copy keeps the protection but no merged cells.
  TSheetInfo miscInfo{0, 0, 0, &Globals, &Globals, &Sheet, nullptr, false};
  std::unique_ptr<TSheet> settings = Sheet.CopyMiscData(miscInfo);
  EXPECT_EQ(settings->CellMergedListCount(), 0);
  EXPECT_EQ(settings->SheetProtection->GetSheetProtectionOptions(), options);
}

TEST_F(SheetParts, FullCopyIsIndependentAndUnselected) {
  Sheet.PageSetup->LeftMargin = 1.25;
  Sheet.Windows->SetSelected(0, true);
  TWorkbookGlobals other(nullptr);
  for (TWorkbookGlobals* target : {&Globals, &other}) {
    TSheetInfo info{0, 0, 0, &Globals, target, &Sheet, nullptr, false};
    std::unique_ptr<TSheet> copy = TSheet::Clone(&Sheet, info);
    EXPECT_EQ(info.DestSheet, copy.get());
    EXPECT_EQ(copy->FWorkbookGlobals, target);
    EXPECT_EQ(copy->Cells->GetValue(0, 4).AsNumber(), 1.5);
    EXPECT_EQ(copy->HLinks->Count(), 1);
    ASSERT_NE(copy->Notes->GetNote(2, 4), nullptr);
    EXPECT_NE(copy->Notes->GetNote(2, 4), Sheet.Notes->GetNote(2, 4));
    EXPECT_EQ(copy->DataValidation->Count(), 1);
    EXPECT_EQ(copy->PageSetup->LeftMargin, 1.25);
    EXPECT_EQ(copy->SheetGlobals->VPageBreaks->RealCount(), 1);
    EXPECT_EQ(copy->Windows->GetFrozenPanes(0).Col(), 4);
    EXPECT_FALSE(copy->IsSelected(0));
    EXPECT_TRUE(Sheet.IsSelected(0));

    // Range operations on the copy leave the source alone.
    TSheetInfo onCopy{0, 0, 0, target, target, copy.get(), copy.get(), false};
    copy->InsertAndCopyRange(Columns(3, 3), 0, 3, 0, 1, TRangeCopyMode::None, TZozInsertMode::ShiftColRight, &onCopy);
    EXPECT_EQ(copy->SheetGlobals->VPageBreaks->Item(0)->Get_Id(), 5);
    ExpectAtColumn(4);
    EXPECT_EQ(Sheet.SheetGlobals->VPageBreaks->Item(0)->Get_Id(), 4);
    EXPECT_EQ(Sheet.Windows->GetFrozenPanes(0).Col(), 4);
  }
  EXPECT_EQ(TSheet::Clone(nullptr, Info), nullptr);
}

TEST_F(SheetParts, SettingsCopyHasNoContents) {
  Sheet.PageSetup->LeftMargin = 1.25;
  Sheet.Columns->DefColWidthChars = 12;
  Sheet.Columns->DefColWidthChars256 = 3100;
  TSheetInfo info{0, 0, 0, &Globals, &Globals, &Sheet, nullptr, false};
  std::unique_ptr<TSheet> copy = Sheet.CopyMiscData(info);
  EXPECT_EQ(info.DestSheet, copy.get());
  EXPECT_TRUE(copy->Cells->GetValue(0, 4).IsEmpty());
  EXPECT_EQ(copy->HLinks->Count(), 0);
  EXPECT_EQ(copy->Notes->GetNote(2, 4), nullptr);
  EXPECT_EQ(copy->DataValidation->Count(), 0);
  EXPECT_EQ(copy->PageSetup->LeftMargin, 1.25);
  EXPECT_EQ(copy->SheetGlobals->HPageBreaks->RealCount(), 1);
  EXPECT_EQ(copy->Windows->GetFrozenPanes(0).Col(), 4);
  EXPECT_EQ(copy->Columns->DefColWidthChars, 12);
  EXPECT_EQ(copy->Columns->DefColWidthChars256, 3100);
}

// A cleared sheet takes the place of the old one: same kind, id and code
// name, the required records, nothing of the contents.
TEST_F(SheetParts, ClearedSheetKeepsItsIdAndCodeNameOnly) {
  Sheet.CodeName = u"Answers";
  Sheet.CodeNameRecord = std::make_unique<TCodeNameRecord>(u"Answers");
  Sheet.SheetID = TGUID{7, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
  std::unique_ptr<TSheet> cleared = Sheet.ClearValues();
  ASSERT_NE(dynamic_cast<TCellsOnlySheet*>(cleared.get()), nullptr);
  EXPECT_EQ(cleared->SheetID.D1, 7u);
  EXPECT_EQ(cleared->SheetID.D4[7], 10);
  EXPECT_EQ(cleared->CodeName, u"Answers");
  ASSERT_NE(cleared->CodeNameRecord, nullptr);
  EXPECT_NE(cleared->CodeNameRecord.get(), Sheet.CodeNameRecord.get());
  EXPECT_EQ(cleared->CodeNameRecord->Get_SheetName(), u"Answers");
  EXPECT_NE(cleared->sBOF, nullptr);
  EXPECT_NE(cleared->Windows->Window[0]->Window2, nullptr);
  EXPECT_EQ(cleared->Cells->Count(), 0);
  EXPECT_EQ(cleared->HLinks->Count(), 0);
  EXPECT_EQ(cleared->DataValidation->Count(), 0);
  EXPECT_EQ(cleared->SheetGlobals->HPageBreaks->RealCount(), 0);
}

TEST_F(SheetParts, ResetSettingsForgetThePrinter) {
  Sheet.PageSetup->EnsureRequiredRecords(false);
  Sheet.PageSetup->Pls = std::make_unique<TPlsRecord>(Xlr::PLS, TBytes(40, 1));
  Sheet.PageSetup->Setup()->InitXlsx();
  Sheet.PageSetup->Setup()->SetPrintOptions(0);
  ASSERT_FALSE(Sheet.PageSetup->Setup()->Get_PrintOptionsNotInit());
  Sheet.ResetSheetSettings();
  EXPECT_EQ(Sheet.PageSetup->Pls, nullptr);
  EXPECT_TRUE(Sheet.PageSetup->Setup()->Get_PrintOptionsNotInit());
}

TEST(Sheet, DefaultRowHeightAsShown) {
  TWorkbookGlobals globals(nullptr);
  globals.EnsureRequiredRecords(true);
  globals.Fonts->Item(0)->FName = u"Arial";
  globals.Fonts->Item(0)->FSize20 = 200;
  globals.Fonts->Item(0)->FStyle = TZozFontStyleSet();
  struct {
    const char* Name;
    bool Record;
    int32_t Flags, Height;
    bool FromFont;
    int32_t Expected;
  } cases[] = {
      {"no record", false, 0, 0, true, 255},
      {"rows hidden by default", true, 0x0003, 400, true, 0},
      {"the stored height", true, 0, 400, false, 400},
      {"a height apart from the font's", true, 0x0001, 400, true, 400},
      {"the default font's row", true, 0, 400, true, 255},
  };
  for (const auto& c : cases) {
    TCellsOnlySheet sheet(&globals);
    if (c.Record) {
      sheet.SheetGlobals->EnsureRequiredRecords();
      sheet.SheetGlobals->DefRowHeight->Set_Flags(c.Flags);
      sheet.SheetGlobals->DefRowHeight->Set_Height(c.Height);
    } else {
      sheet.SheetGlobals->DefRowHeight.reset();
    }
    EXPECT_EQ(sheet.VisualDefRowHeight(c.FromFont), c.Expected) << c.Name;
  }
}

TEST(Sheet, TabColourLivesInTheSheetExtensionRecord) {
  TWorkbookGlobals globals(nullptr);
  TCellsOnlySheet sheet(&globals);
  EXPECT_TRUE(sheet.GetSheetTabColor().IsAutomatic());
  sheet.SetSheetTabColor(TExcelColor::Automatic());
  EXPECT_EQ(sheet.SheetExt, nullptr);
  const TExcelColor red = TExcelColor::FromArgb(int32_t(0xFFFF0000));
  sheet.SetSheetTabColor(red);
  ASSERT_NE(sheet.SheetExt, nullptr);
  EXPECT_EQ(sheet.GetSheetTabColor(), red);
  sheet.SetSheetTabColor(TExcelColor::Automatic());
  EXPECT_EQ(sheet.SheetExt, nullptr);
  // A record that says more than the colour stays, with the automatic colour.
  sheet.SetSheetTabColor(red);
  sheet.SheetExt->NotPublished = true;
  sheet.SetSheetTabColor(TExcelColor::Automatic());
  ASSERT_NE(sheet.SheetExt, nullptr);
  EXPECT_TRUE(sheet.GetSheetTabColor().IsAutomatic());
  EXPECT_TRUE(sheet.SheetExt->NotPublished);
}

TEST(Sheet, SelectedAsItsWindowSays) {
  TWorkbookGlobals globals(nullptr);
  TCellsOnlySheet sheet(&globals);
  // A new sheet has one window without a view yet: not selected anywhere.
  ASSERT_EQ(sheet.Windows->Window.size(), 1u);
  EXPECT_FALSE(sheet.IsSelected(0));
  sheet.Windows->FixWindows(2, false);
  sheet.Windows->SetSelected(1, true);
  EXPECT_FALSE(sheet.IsSelected(0));
  EXPECT_TRUE(sheet.IsSelected(1));
  // Windows the sheet has no view for.
  EXPECT_FALSE(sheet.IsSelected(2));
  EXPECT_FALSE(sheet.IsSelected(-1));
}

} }  // namespace
}  // namespace dedodiv
