// Formulas with structured references copied together with their table:
// the copies name the table's copy, the originals keep theirs.

#include <gtest/gtest.h>

#include <string>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/excel_file_test_support.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using api_test::Fixture;
using api_test::FormulaText;
using api_test::U16;

std::string Utf8(const std::u16string& s) { return std::string(s.begin(), s.end()); }

// "Scores" lies at B2:E7 of Sheet1 with its totals row in row 7
// (=SUBTOTAL(109,Scores[Q1]) in C7).
TEST(StructuredReferenceCopy, FormulasCopiedWithTheirTableNameTheCopy) {
  struct Case {
    const char* Name;
    int32_t DestRow;
    int32_t DestCol;
    TZozInsertMode Mode;
    int32_t CopyRow;  // where the copy of C7 lands
    int32_t CopyCol;
    int32_t OriginalRow;  // where C7 stands afterwards
    int32_t OriginalCol = 3;
  };
  const Case cases[] = {
      {"below, shifting cells down", 12, 2, TZozInsertMode::ShiftRangeDown, 17, 3, 7},
      {"to the right, shifting cells right", 2, 7, TZozInsertMode::ShiftRangeRight, 7, 8, 7},
      // The table and its formulas move down before the copy lands.
      {"above, shifting cells down", 1, 2, TZozInsertMode::ShiftRangeDown, 6, 3, 13},
      {"below and further right, shifting cells down", 12, 7, TZozInsertMode::ShiftRangeDown, 17, 8, 7},
      {"right and further down, shifting cells right", 9, 7, TZozInsertMode::ShiftRangeRight, 14, 8, 7},
      {"above, shifting whole rows down", 1, 2, TZozInsertMode::ShiftRowDown, 6, 3, 13},
      {"left, shifting whole columns right", 2, 1, TZozInsertMode::ShiftColRight, 7, 2, 7, 7},
      // Nothing shifts: the copy is laid over the cells.
      {"below, over the cells", 12, 2, TZozInsertMode::NoneDown, 17, 3, 7},
      {"to the right, over the cells", 2, 7, TZozInsertMode::NoneRight, 7, 8, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    DAziZada xls;
    xls.Open(U16(Fixture("xlsx_tables/xlsxwriter.xlsx")));
    xls.InsertAndCopyRange(TXlsCellRange::Create(2, 2, 7, 5), c.DestRow, c.DestCol, 1, c.Mode, TRangeCopyMode::All);
    EXPECT_EQ(Utf8(xls.GetTableName(1, c.CopyRow, c.CopyCol)), "Scores2");
    EXPECT_EQ(Utf8(FormulaText(xls, 1, c.CopyRow, c.CopyCol)), "=SUBTOTAL(109,Scores2[Q1])");
    EXPECT_EQ(Utf8(FormulaText(xls, 1, c.CopyRow, c.CopyCol + 1)), "=SUBTOTAL(110,Scores2[Q2])");
    EXPECT_EQ(Utf8(xls.GetTableName(1, c.CopyRow, c.CopyCol + 2)), "Scores2");
    EXPECT_EQ(Utf8(xls.GetTableName(1, c.OriginalRow, c.OriginalCol)), "Scores");
    EXPECT_EQ(Utf8(FormulaText(xls, 1, c.OriginalRow, c.OriginalCol)), "=SUBTOTAL(109,Scores[Q1])");
  }
}

} }  // namespace
}  // namespace dedodiv

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

// A copied sheet takes copies of its tables under free names; its
// formulas name those copies. From another workbook where the name is
// free, the table keeps it.
TEST(StructuredReferenceCopy, ACopiedSheetNamesItsOwnTables) {
  DAziZada xls;
  xls.Open(api_test::U16(api_test::Fixture("xlsx_tables/xlsxwriter.xlsx")));
  xls.InsertAndCopySheets(1, 3, 1);
  EXPECT_EQ(Utf8(xls.GetTableName(3, 7, 3)), "Scores2");
  EXPECT_EQ(Utf8(api_test::FormulaText(xls, 3, 7, 3)), "=SUBTOTAL(109,Scores2[Q1])");
  EXPECT_EQ(Utf8(api_test::FormulaText(xls, 1, 7, 3)), "=SUBTOTAL(109,Scores[Q1])");
  // Into a workbook that has a "Scores" of its own.
  DAziZada other;
  other.Open(api_test::U16(api_test::Fixture("xlsx_tables/xlsxwriter.xlsx")));
  other.InsertAndCopySheets(1, 3, 1, &xls);
  EXPECT_EQ(Utf8(other.GetTableName(3, 7, 3)), "Scores2");
  EXPECT_EQ(Utf8(api_test::FormulaText(other, 3, 7, 3)), "=SUBTOTAL(109,Scores2[Q1])");
  // Into one without.
  DAziZada fresh;
  fresh.NewFile(1);
  fresh.InsertAndCopySheets(1, 2, 1, &xls);
  EXPECT_EQ(Utf8(fresh.GetTableName(2, 7, 3)), "Scores");
  EXPECT_EQ(Utf8(api_test::FormulaText(fresh, 2, 7, 3)), "=SUBTOTAL(109,Scores[Q1])");
}

} }  // namespace
}  // namespace dedodiv

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

// A block copied above itself moves down first; offsets and the
// semi-absolute test count from where it then stands.
TEST(StructuredReferenceCopy, ABlockCopiedAboveItselfKeepsItsReferencesInside) {
  struct Case {
    bool Semi;
    const char* Copy;
  };
  const Case cases[] = {{false, "=$A$2*2+A1"}, {true, "=$A$1*2+A1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Semi ? "semi-absolute" : "absolute");
    DAziZada xls;
    xls.NewFile(1);
    xls.Set_SemiAbsoluteReferences(c.Semi);
    xls.SetCellValue(1, 1, 1, 3.0, -1);
    xls.SetCellValue(1, 1, 2, api_test::Formula(u"=$A$1*2+A1"), -1);
    xls.InsertAndCopyRange(TXlsCellRange::Create(1, 1, 1, 2), 1, 1, 1, TZozInsertMode::ShiftRangeDown,
                           TRangeCopyMode::All);
    EXPECT_EQ(Utf8(FormulaText(xls, 1, 2, 2)), "=$A$2*2+A2");
    EXPECT_EQ(Utf8(FormulaText(xls, 1, 1, 2)), c.Copy);
  }
}

} }  // namespace
}  // namespace dedodiv
