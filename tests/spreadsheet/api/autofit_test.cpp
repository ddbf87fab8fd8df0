// Fitting rows and columns to their text: the passes over the cell store
// driven by a measurer with fixed sizes, and the calculators driven by a
// test render engine with a fixed-pitch font.

#include "spreadsheet/api/autofit_calc.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <utility>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/model/autofit.h"
#include "spreadsheet/model/cell_list.h"
#include "spreadsheet/model/column_info.h"
#include "spreadsheet/model/row_col_props.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/notes.h"
#include "spreadsheet/objects/anchor_records.h"
#include "spreadsheet/objects/drawing_caches.h"
#include "spreadsheet/objects/drawing_group.h"
#include "spreadsheet/objects/sheet_drawing.h"
#include "spreadsheet/records/row_records.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

// Sizes set per cell; an empty text needs 255 twips; a cell inside a merged
// range of the sheet reports the range with its size instead.
class TFixedMeasurer : public IAutofitMeasurer {
 public:
  explicit TFixedMeasurer(DAziZada& xls) : FXls(xls) {}
  std::map<std::pair<int32_t, int32_t>, int32_t> Sizes;

  double RowMultDisplay() override { return 15; }
  double ColMultDisplay() override { return 32; }
  TRichString DisplayedText(int32_t row, int32_t col, int32_t& xf) override {
    xf = FXls.GetCellFormat(row + 1, col + 1);
    return FXls.GetStringFromCell(row + 1, col + 1);
  }
  bool IsTextValue(int32_t row, int32_t col) override { return FXls.GetCellValue(row + 1, col + 1).IsString(); }
  int32_t CalcCellHeight(int32_t row, int32_t col, const TRichString& text, int32_t, double, double,
                         TMultipleCellAutofitList* multiple) override {
    if (text.Length() == 0) return 255;
    return Measure(row, col, multiple, true);
  }
  int32_t CalcCellWidth(int32_t row, int32_t col, const TRichString&, int32_t, double, double,
                        TMultipleCellAutofitList* multiple) override {
    return Measure(row, col, multiple, false);
  }

 private:
  int32_t Measure(int32_t row, int32_t col, TMultipleCellAutofitList* multiple, bool rows) {
    const int32_t size = Sizes.count({row, col}) ? Sizes[{row, col}] : 0;
    const TXlsCellRange b = FXls.Workbook().Sheets().Item(0).CellMergedBounds(row, col);
    if ((rows ? b.RowCount() : b.ColCount()) >= 2) {
      if (multiple)
        multiple->Add(TMultipleCellAutofit(TXlsCellRange::Create(b.Top + 1, b.Left + 1, b.Bottom + 1, b.Right + 1),
                                           size));
      return rows ? 255 : 0;
    }
    return size;
  }
  DAziZada& FXls;
};

struct AutofitPasses : ::testing::Test {
  AutofitPasses() {
    Xls.NewFile(1);
    for (int32_t row = 1; row <= 8; ++row) Xls.SetCellValue(row, 1, TCellValue(u"text"), -1);
  }
  TSheet& Sheet() { return Xls.Workbook().Sheets().Item(0); }
  int32_t Height(int32_t row) { return Sheet().RowColProps().GetRowHeight(row, false); }
  int32_t Width(int32_t col) { return Sheet().RowColProps().GetColWidth(col, false); }
  void Rows(int32_t first, int32_t last, bool allRows, bool onlyMarked, TAutofitLimits limits,
            TAutofitMerged merged = TAutofitMerged::None) {
    RecalcRowHeights(Sheet(), M, 0, -1, first, last, allRows, false, onlyMarked, limits, merged);
  }
  DAziZada Xls;
  TFixedMeasurer M{Xls};
};

TEST_F(AutofitPasses, RowsAreAdjustedLimitedAndOnlyAutomaticOnesFitted) {
  M.Sizes = {{{0, 0}, 300}, {{1, 0}, 300}, {{2, 0}, 100}, {{3, 0}, 9000}, {{4, 0}, 300}, {{5, 0}, 300}};
  Sheet().RowColProps().SetRowHeight(1, 600);  // set by hand
  Sheet().Cells->CellsAt(1)->RowRecord->ManualHeight();
  Rows(0, 0, false, false, {1.1, 0, 0, 0});
  EXPECT_EQ(Height(0), 330);
  Rows(1, 3, false, false, {1, 0, 0, 0});
  EXPECT_EQ(Height(1), 600) << "a row sized by hand is fitted only with allRows";
  EXPECT_EQ(Height(2), 255) << "an empty text's height is the floor";
  EXPECT_EQ(Height(3), TRowRecord::MaxRowHeight);
  EXPECT_FALSE(Sheet().Cells->IsAutoRowHeight(0));
  Rows(1, 1, true, false, {1, 0, 0, 0});
  EXPECT_EQ(Height(1), 300);

  // Fixed amount, then the largest, then the smallest; a negative limit is
  // the current height.
  Rows(4, 4, true, false, {1, 50, 0, 320});
  EXPECT_EQ(Height(4), 320);
  Rows(4, 4, true, false, {1, 0, 500, 320});
  EXPECT_EQ(Height(4), 500);
  Sheet().RowColProps().SetRowHeight(5, 700);
  Rows(5, 5, true, false, {1, 0, -1, 0});
  EXPECT_EQ(Height(5), 700);

  // keepAutomatic leaves the row automatic.
  RecalcRowHeights(Sheet(), M, 0, -1, 6, 6, false, true, false, {1, 0, 0, 0}, TAutofitMerged::None);
  EXPECT_TRUE(Sheet().Cells->IsAutoRowHeight(6));
}

TEST_F(AutofitPasses, OnlyMarkedRowsUseTheirOwnSettings) {
  M.Sizes = {{{0, 0}, 300}, {{1, 0}, 300}};
  MarkRowForAutofit(Sheet(), 0, true, {2, 0, 0, 0}, false);
  MarkRowForAutofit(Sheet(), 30, true, {2, 0, 0, 0}, false);  // no record: nothing kept
  EXPECT_TRUE(IsRowMarkedForAutofit(Sheet(), 0));
  EXPECT_FALSE(IsRowMarkedForAutofit(Sheet(), 30));
  const int32_t before = Height(1);
  Rows(0, 7, true, true, {1, 0, 0, 0});
  EXPECT_EQ(Height(0), 600);
  EXPECT_EQ(Height(1), before) << "an unmarked row is left alone";
}

TEST_F(AutofitPasses, MergedRowsGetTheMissingHeight) {
  struct Case {
    TAutofitMerged Mode;
    int32_t Row3, Row4, Row5;
  };
  // Rows 3-5 (2..4 from 0) of 255 twips each; the merged text needs 900.
  for (const Case& c : {Case{TAutofitMerged::OnLastCell, 255, 255, 390}, Case{TAutofitMerged::Balanced, 300, 300, 300},
                        Case{TAutofitMerged::OnFirstCell, 390, 255, 255},
                        Case{TAutofitMerged::OnLastCellMinusOne, 255, 390, 255},
                        Case{TAutofitMerged::OnFifthCell, 255, 255, 390}}) {
    DAziZada xls;
    xls.NewFile(1);
    for (int32_t row = 3; row <= 5; ++row) xls.SetCellValue(row, 1, TCellValue(u"x"), -1);
    TSheet& sheet = xls.Workbook().Sheets().Item(0);
    sheet.MergeCells(2, 0, 4, 0, true);
    TFixedMeasurer m(xls);
    m.Sizes = {{{2, 0}, 900}};
    RecalcRowHeights(sheet, m, 0, -1, 0, 10, true, false, false, {1, 0, 0, 0}, c.Mode);
    TSheetRowColProps props = sheet.RowColProps();
    EXPECT_EQ(props.GetRowHeight(2, false), c.Row3) << int(c.Mode);
    EXPECT_EQ(props.GetRowHeight(3, false), c.Row4) << int(c.Mode);
    EXPECT_EQ(props.GetRowHeight(4, false), c.Row5) << int(c.Mode);
  }
}

TEST_F(AutofitPasses, CellToGrow) {
  EXPECT_EQ(GetCellToGrow(3, 3, TAutofitMerged::OnSecondCell), 3);
  EXPECT_EQ(GetCellToGrow(3, 9, TAutofitMerged::OnSecondCell), 4);
  EXPECT_EQ(GetCellToGrow(3, 4, TAutofitMerged::OnLastCellMinusFour), 3);
  EXPECT_EQ(GetCellToGrow(3, 9, TAutofitMerged::OnLastCellMinusTwo), 7);
  EXPECT_EQ(GetCellToGrow(3, 5, TAutofitMerged::OnFourthCell), 5);
  EXPECT_THROW(GetCellToGrow(3, 5, TAutofitMerged::None), EDedoDivException);
  EXPECT_THROW(GetCellToGrow(3, 5, TAutofitMerged::Balanced), EDedoDivException);
  TMultipleCellAutofitList list;
  EXPECT_THROW(list[0], EArgumentOutOfRangeException);
}

TEST_F(AutofitPasses, ColumnsTakeTheWidestTextAndIgnoreStringsWhenAsked) {
  Xls.SetCellValue(2, 2, 12345.0, -1);
  Xls.SetCellValue(3, 2, TCellValue(u"longer text"), -1);
  Xls.SetCellValue(1, 3, TCellValue(u"only text"), -1);
  M.Sizes = {{{1, 1}, 1500}, {{2, 1}, 4000}, {{0, 2}, 5000}};
  const int32_t before = Width(2);
  RecalcColWidths(Sheet(), M, 0, -1, 1, 2, true, false, {1, 0, 0, 0}, TAutofitMerged::None);
  EXPECT_EQ(Width(1), 1500);
  EXPECT_EQ(Width(2), before) << "a column of texts keeps its width when strings are ignored";
  RecalcColWidths(Sheet(), M, 0, -1, 1, 2, false, false, {1, 0, 0, 3000}, TAutofitMerged::None);
  EXPECT_EQ(Width(1), 3000);
  EXPECT_EQ(Width(2), 3000);
  // Only the rows asked for are measured.
  RecalcColWidths(Sheet(), M, 0, 1, 1, 1, false, false, {1, 0, 0, 0}, TAutofitMerged::None);
  EXPECT_EQ(Width(1), 1500);

  // Marked columns only, with their own settings; columns of a merged cell
  // share what it misses.
  Sheet().Columns->MarkColForAutofit(1, true, 2, 0, 0, 0, false);
  RecalcColWidths(Sheet(), M, 0, -1, 0, 5, false, true, {1, 0, 0, 0}, TAutofitMerged::None);
  EXPECT_EQ(Width(1), 8000);
  EXPECT_EQ(Width(2), 3000);
}

// A fixed-pitch engine: every character is 6 points wide and every line 15
// points high; words wrap at spaces, and a word longer than the width
// stands alone on its line.
class TFixedPitchEngine : public TRenderFactory {
 public:
  std::unique_ptr<TRenderGraphics> CreateGraphics() override { return std::make_unique<TRenderGraphics>(); }
  std::unique_ptr<TRenderFont> CreateFont(TRenderGraphics&, const TZozFont&, double) override {
    return std::make_unique<TRenderFont>();
  }
  std::vector<TRenderTextLine> LayoutText(TRenderGraphics&, TRenderFont&, TTextAndUnicodeInfo& text,
                                          double maxWidth) override {
    std::vector<TRenderTextLine> lines;
    const UString& s = text.Text.Value();
    size_t start = 0;
    while (start <= s.size()) {
      size_t end = s.find(u'\n', start);
      if (end == UString::npos) end = s.size();
      double width = 0;
      for (size_t i = start; i < end;) {
        size_t space = s.find(u' ', i);
        if (space == UString::npos || space > end) space = end;
        const double word = double(space - i) * 6;
        if (width > 0 && width + 6 + word > maxWidth) {
          lines.push_back({width, 15});
          width = word;
        } else {
          width += (width > 0 ? 6 : 0) + word;
        }
        i = space + 1;
      }
      lines.push_back({width, 15});
      start = end + 1;
    }
    return lines;
  }
};

struct AutofitCalculators : ::testing::Test {
  AutofitCalculators() {
    TRenderFactory::AssignFactory(std::make_unique<TFixedPitchEngine>());
    Xls.NewFile(1);
    TZozFormat wrap = Xls.GetFormat(Xls.GetCellFormat(1, 1));
    wrap.WrapText = true;
    WrapXF = Xls.AddFormat(wrap);
  }
  ~AutofitCalculators() override { TRenderFactory::ReleaseFactory(); }
  DAziZada Xls;
  int32_t WrapXF = 0;
};

TEST_F(AutofitCalculators, WrappedTextGrowsItsRowAndLongTextItsColumn) {
  Xls.SetColWidth(1, 1, 20 * 256);
  Xls.SetCellValue(1, 1, TCellValue(u"word word word word word word word word word word"), WrapXF);
  Xls.SetCellValue(2, 1, TCellValue(u"short"), WrapXF);
  Xls.SetCellValue(3, 1, TCellValue(u"a long text that does not wrap at all"), -1);
  const int32_t oneLine = TRowHeightCalc(Xls).XFHeight[size_t(Xls.GetCellFormat(3, 1))];
  Xls.AutofitRow(1, 3, false, false, 1.0);
  const int32_t h1 = Xls.GetRowHeight(1), h2 = Xls.GetRowHeight(2);
  EXPECT_GT(h1, 3 * h2) << h1 << " " << h2;
  EXPECT_EQ(Xls.GetRowHeight(3), oneLine) << "unwrapped horizontal text keeps one line's height";

  Xls.AutofitCol(1, 1, false, 1.0);
  const int32_t fitted = Xls.GetColWidth(1);
  Xls.SetCellValue(4, 1, TCellValue(u"a much much much much much much much longer text in the first column"), -1);
  Xls.AutofitCol(1, 1, false, 1.0);
  EXPECT_GT(Xls.GetColWidth(1), fitted);
  Xls.AutofitCol(1, 1, 1, 3, false, 1.0, 0, 0, 0, TAutofitMerged::None);
  EXPECT_EQ(Xls.GetColWidth(1), fitted) << "rows 1 to 3 only";
}

TEST_F(AutofitCalculators, MergedCellsAddTheirNeedToTheList) {
  TSheet& sheet = Xls.Workbook().Sheets().Item(0);
  Xls.SetCellValue(1, 1, TCellValue(u"a text over two columns"), -1);
  Xls.SetCellValue(3, 1, TCellValue(u"word word word word word word"), WrapXF);
  sheet.MergeCells(0, 0, 0, 1, true);
  sheet.MergeCells(2, 0, 3, 0, true);
  TColWidthCalc cols(Xls);
  TRowHeightCalc rows(Xls);
  TMultipleCellAutofitList list;
  EXPECT_EQ(cols.CalcCellWidth(0, 0, Xls.GetStringFromCell(1, 1), 0, Xls, 20, 40, &list), 0);
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list[0].Cell.Right, 2);
  EXPECT_GT(list[0].NeededSize, 0);
  const int32_t base = rows.XFHeight[size_t(WrapXF)];
  EXPECT_EQ(rows.CalcCellHeight(2, 0, Xls.GetStringFromCell(3, 1), WrapXF, Xls, 20, 40, &list), base);
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list[1].Cell.Top, 3);
  EXPECT_EQ(list[1].Cell.Bottom, 4);
  EXPECT_EQ(rows.CalcCellHeight(0, 0, u"x", -1, Xls, 20, 40, nullptr), 255);
  EXPECT_EQ(rows.CalcCellHeight(0, 0, u"", WrapXF, Xls, 20, 40, nullptr), base);
}

TEST_F(AutofitCalculators, CommentBoxesFitTheirText) {
  const TClientAnchor anchor =
      TClientAnchor::Create(TZozAnchorType::MoveAndResize, 2, 0.0, 2, 0.0, 40.0, 200.0, Xls.Get_RowColSize());
  const UString text = u"one two three four five six seven eight nine ten eleven twelve thirteen fourteen";
  const TClientAnchor tall = Xls.AutofitComment(text, 0, false, 1, 0, anchor);
  double h = 0, w = 0, h0 = 0, w0 = 0;
  tall.CalcImageCoords(h, w, Xls.Get_RowColSize());
  anchor.CalcImageCoords(h0, w0, Xls.Get_RowColSize());
  EXPECT_NEAR(w, w0, 1);
  EXPECT_GT(h, h0);
  EXPECT_EQ(tall.FRow1, anchor.FRow1);
  EXPECT_EQ(tall.FCol1, anchor.FCol1);
  // Reshaped towards twice as wide as high.
  const TClientAnchor shaped = Xls.AutofitComment(text, 2, false, 1, 0, anchor);
  shaped.CalcImageCoords(h, w, Xls.Get_RowColSize());
  EXPECT_GT(w / h, 1.2);
}

// A picture that moves but keeps its size keeps it when the rows and
// columns under it change size; one that resizes stretches with them.
TEST(ObjectCoords, PicturesThatKeepTheirSizeKeepItWhenRowsAndColumnsChange) {
  DAziZada xls;
  const std::filesystem::path file = std::filesystem::path(MARKVANE_FIXTURES) / ".." / "corpus" / "poi" / "SimpleWithImages.xls";
  xls.Open(file.u16string());
  TSheet& sheet = xls.Workbook().Sheets().Item(xls.Get_ActiveSheet() - 1);
  ASSERT_TRUE(sheet.Notes && sheet.Notes->Drawing && sheet.Notes->Drawing->DwgCache());
  const TEscherAnchorCache& anchors = *sheet.Notes->Drawing->DwgCache()->AnchorList;
  ASSERT_GE(anchors.Count(), 2);
  auto* kept = dynamic_cast<TEscherImageAnchorRecord*>(anchors.Item(0));
  auto* stretched = dynamic_cast<TEscherImageAnchorRecord*>(anchors.Item(1));
  ASSERT_TRUE(kept && stretched);
  kept->Flag = 2;
  stretched->Flag = 0;
  sheet.Notes->Drawing->SaveObjectCoords(&sheet);
  auto size = [&](const TEscherImageAnchorRecord* a) {
    double h = 0, w = 0;
    a->GetAnchor().Inc().CalcImageCoords(h, w, xls.Get_RowColSize());
    return std::make_pair(h, w);
  };
  const auto keptBefore = size(kept), stretchedBefore = size(stretched);
  xls.SetRowHeight(kept->Row1 + 1, 3000);
  xls.SetColWidth(kept->Col1 + 1, 9000);
  xls.SetRowHeight(stretched->Row1 + 1, 3000);
  xls.SetColWidth(stretched->Col1 + 1, 9000);
  EXPECT_NEAR(size(kept).first, keptBefore.first, 1.5);
  EXPECT_NEAR(size(kept).second, keptBefore.second, 1.5);
  EXPECT_GT(size(stretched).first + size(stretched).second, stretchedBefore.first + stretchedBefore.second + 10);
}

TEST(AutofitWithoutEngine, TheCalculatorsRaiseBeforeAnySizeChanges) {
  DAziZada xls;
  xls.NewFile(1);
  xls.SetCellValue(1, 1, TCellValue(u"text"), -1);
  xls.SetRowHeight(1, 500);
  EXPECT_THROW(TColWidthCalc calc(xls), Exception);
  EXPECT_THROW(TRowHeightCalc calc(xls), Exception);
  EXPECT_THROW(xls.AutofitRow(1, 1, true, false, 1.0), Exception);
  EXPECT_EQ(xls.GetRowHeight(1), 500);
  EXPECT_THROW(xls.AutofitComment(u"x", 0, false, 1, 0, TClientAnchor::Create()), Exception);
}

} }  // namespace
}  // namespace dedodiv
