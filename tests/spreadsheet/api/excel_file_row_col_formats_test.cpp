// Row and column formats given as a description (merged into the line's
// format under an apply mask, and with a reset into its cells), and column
// formats copied from a sheet of another workbook.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/excel_file_test_support.h"
#include "support/peer_script.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace api_test;

const std::string kPython = "/usr/bin/python3";

TZozApplyFormat BoldMask() {
  TZozApplyFormat mask;
  mask.Font.FHasValue = true;
  mask.Font.StyleEx.Include(TZozFontStyles::Bold);
  return mask;
}

TZozFormat WithStyle(TZozFormat format, TZozFontStyles style) {
  format.Font.FStyle.Include(style);
  return format;
}

bool Has(const TZozFormat& format, TZozFontStyles style) { return format.Font.FStyle.Contains(style); }

TEST(ExcelFileRowColFormats, ADescriptionMergesIntoTheLineAndWithResetIntoItsCells) {
  struct {
    bool Row;
    bool Reset;
  } cases[] = {{true, false}, {true, true}, {false, false}, {false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Row ? "row" : "column") + (c.Reset ? " with reset" : ""));
    DAziZada xls;
    xls.NewFile(1);
    TZozFormat twoPlaces = xls.GetFormat(0);
    twoPlaces.Format = u"0.00";
    const int32_t places = xls.AddFormat(twoPlaces);
    const int32_t italic = xls.AddFormat(WithStyle(xls.GetFormat(0), TZozFontStyles::Italic));
    // The line under test is row 2 or column B; it starts italic. Two cells
    // in it (one with two decimals, one plain), one cell outside it.
    xls.SetCellValue(2, 2, 1.5, places);
    xls.SetCellValue(c.Row ? 2 : 4, c.Row ? 4 : 2, 2.0, 0);
    xls.SetCellValue(5, 5, 3.0, places);
    if (c.Row)
      xls.SetRowFormat(2, italic, false);
    else
      xls.SetColFormat(2, italic, false);

    const TZozFormat bold = WithStyle(xls.GetFormat(0), TZozFontStyles::Bold);
    if (c.Row)
      xls.SetRowFormat(2, bold, BoldMask(), c.Reset);
    else
      xls.SetColFormat(2, bold, BoldMask(), c.Reset);

    const TZozFormat line = xls.GetFormat(c.Row ? xls.GetRowFormat(2) : xls.GetColFormat(2));
    EXPECT_TRUE(Has(line, TZozFontStyles::Bold));
    EXPECT_TRUE(Has(line, TZozFontStyles::Italic)) << "the line keeps what the mask does not name";
    const TZozFormat first = xls.GetFormat(xls.GetCellFormat(2, 2));
    const TZozFormat second = xls.GetFormat(xls.GetCellFormat(c.Row ? 2 : 4, c.Row ? 4 : 2));
    EXPECT_EQ(Has(first, TZozFontStyles::Bold), c.Reset);
    EXPECT_EQ(Has(second, TZozFontStyles::Bold), c.Reset);
    EXPECT_EQ(first.Format, u"0.00") << "a cell keeps the rest of its own format";
    EXPECT_FALSE(Has(first, TZozFontStyles::Italic)) << "the cell's own format, not the line's, is the base";
    EXPECT_EQ(xls.GetCellFormat(5, 5), places) << "a cell outside the line is left alone";
    // The reset touches only stored cells.
    EXPECT_EQ(xls.GetCellFormat(c.Row ? 2 : 3, c.Row ? 3 : 2), -1);
  }
}

TEST(ExcelFileRowColFormats, ALineWithoutFormatGetsOneEvenWhenTheMaskChangesNothing) {
  DAziZada xls;
  xls.NewFile(1);
  const int32_t count = xls.Get_FormatCount();
  xls.SetRowFormat(3, xls.GetFormat(0), TZozApplyFormat(), false);
  xls.SetColFormat(3, xls.GetFormat(0), TZozApplyFormat(), true);
  EXPECT_EQ(xls.GetRowFormat(3), 0);
  EXPECT_EQ(xls.GetColFormat(3), 0);
  EXPECT_EQ(xls.Get_FormatCount(), count) << "format 0 is reused";

  // Bad lines are refused before anything changes.
  const TZozFormat bold = WithStyle(xls.GetFormat(0), TZozFontStyles::Bold);
  EXPECT_EQ(MessageOf([&] { xls.SetRowFormat(0, bold, BoldMask(), true); }),
            MessageOf([] { TExcelFile::CheckRow(0); }));
  EXPECT_EQ(MessageOf([&] { xls.SetColFormat(16386, bold, BoldMask(), true); }),
            MessageOf([] { TExcelFile::CheckCol(16386); }));
  EXPECT_EQ(xls.Get_FormatCount(), count);
  DAziZada closed;
  EXPECT_EQ(MessageOf([&] { closed.SetRowFormat(1, bold, BoldMask(), false); }), "There is no open file.");
}

// The source: column B wide and bold in the style "Marks" (a style the
// destination lacks), C hidden, D untouched, E narrow.
std::unique_ptr<DAziZada> ColumnSource() {
  auto xls = std::make_unique<DAziZada>();
  xls->NewFile(2);
  TZozFormat marks = WithStyle(xls->GetFormat(0), TZozFontStyles::Bold);
  marks.IsStyle = true;
  xls->SetStyle(u"Marks", marks);
  TZozFormat boldMarks = xls->GetStyle(u"Marks", true);
  boldMarks.Format = u"0.0";
  xls->Set_ActiveSheet(2);
  xls->SetColWidth(2, 20 * 256);
  xls->SetColFormat(2, xls->AddFormat(boldMarks), false);
  xls->SetColHidden(3, true);
  xls->SetColWidth(5, 4 * 256);
  return xls;
}

TEST(ExcelFileRowColFormats, ColumnFormatsComeFromAnotherWorkbookWithTheirStyle) {
  if (!::testing_support::PythonHasModule(kPython, "openpyxl")) GTEST_SKIP() << "python3-openpyxl missing";
  TTempFolder folder;
  std::unique_ptr<DAziZada> source = ColumnSource();
  DAziZada xls;
  xls.NewFile(1);
  // Column I is wide here; D of the source has nothing, so its copy there
  // becomes a default column again.
  xls.SetColWidth(9, 30 * 256);
  ASSERT_EQ(source->GetFormat(source->GetColFormat(2, 2)).ParentStyle, u"Marks");
  xls.CopyColFormats(*source, 2, 2, 7, 4);

  EXPECT_EQ(xls.GetColWidth(7), 20 * 256);
  const TZozFormat g = xls.GetFormat(xls.GetColFormat(7));
  EXPECT_TRUE(Has(g, TZozFontStyles::Bold));
  EXPECT_EQ(g.Format, u"0.0");
  EXPECT_EQ(g.ParentStyle, u"Marks");
  EXPECT_FALSE(xls.GetStyle(u"Marks").IsNull()) << "the style came along";
  EXPECT_TRUE(xls.GetColHidden(8));
  EXPECT_TRUE(xls.IsNotFormattedCol(9));
  EXPECT_EQ(xls.GetColWidth(9), xls.Get_DefaultColWidth());
  EXPECT_EQ(xls.GetColWidth(10), 4 * 256);
  EXPECT_TRUE(xls.IsNotFormattedCol(11)) << "only colCount columns";

  xls.Save(folder.File("columns.xlsx"));
  std::string out;
  ASSERT_TRUE(
      ::testing_support::RunPeerScript(kPython, "openpyxl_row_col", ReadBytes(folder.Path / "columns.xlsx"), out));
  const std::vector<std::string> expected = {"sheet=Sheet1", "col=7-7|20.0|False|0", "col=8-8|11.43|True|0",
                                             "col=10-10|4.0|False|0"};
  EXPECT_EQ(SplitLines(out), expected) << out;
  DAziZada back;
  back.Open(folder.File("columns.xlsx"));
  EXPECT_EQ(back.GetFormat(back.GetColFormat(7)).ParentStyle, u"Marks");
}

TEST(ExcelFileRowColFormats, CopyColFormatsChecksBeforeItCopies) {
  std::unique_ptr<DAziZada> source = ColumnSource();
  DAziZada xls;
  xls.NewFile(1);
  EXPECT_EQ(MessageOf([&] { xls.CopyColFormats(*source, 2, 0, 1, 3); }), MessageOf([] { TExcelFile::CheckCol(0); }));
  EXPECT_EQ(MessageOf([&] { xls.CopyColFormats(*source, 2, 1, 16386, 3); }),
            MessageOf([] { TExcelFile::CheckCol(16386); }));
  EXPECT_NE(MessageOf([&] { xls.CopyColFormats(*source, 3, 1, 1, 3); }), "");
  xls.CopyColFormats(*source, 2, 2, 2, 0);
  for (int32_t col = 1; col <= 5; ++col) EXPECT_TRUE(xls.IsNotFormattedCol(col)) << col;
  // Within one workbook the formats stay what they are.
  source->CopyColFormats(*source, 2, 2, 12, 1);
  EXPECT_EQ(source->GetColFormat(12), source->GetColFormat(2));
}

} }  // namespace
}  // namespace dedodiv
