// What a sheet keeps about cells without interpreting it, following the
// cells: the metadata indices of cells (TXlsxCellMetadataList) and the
// ranges named by kept elements (TXlsxKeptSheetElements::ShiftText), on
// insertions and deletions of rows and columns, moves, and the edges: the
// last row and column, deleted lines, text that is no range.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/model/cell_metadata.h"
#include "spreadsheet/model/kept_sheet_elements.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

// 0-based rows and columns.
TXlsCellRange Block(int32_t top, int32_t left, int32_t bottom, int32_t right) {
  return TXlsCellRange::Create(top, left, bottom, right);
}

std::string Where(const TXlsxCellMetadataList& list, int32_t row, int32_t col) {
  const TXlsxCellMetadataRef* ref = list.Find(row, col);
  return ref == nullptr ? "-" : std::to_string(ref->Cm) + "/" + std::to_string(ref->Vm);
}

TEST(KeptCellReferences, CellMetadataFollowsInsertedAndDeletedLines) {
  const int32_t lastCol = TZozConsts::Max_Columns(), lastRow = TZozConsts::Max_Rows();
  struct {
    const char* What;
    TXlsCellRange Block;
    int32_t Rows, Cols;
    int32_t FromRow, FromCol;  // where the cell was
    int32_t ToRow, ToCol;      // where it is after; -1: gone
  } cases[] = {
      {"column inserted before it, rows of the block", Block(0, 3, 5, 3), 0, 1, 1, 5, 1, 6},
      {"column inserted, the cell below the block stays", Block(0, 3, 5, 3), 0, 1, 8, 5, 8, 5},
      {"column inserted right of it", Block(0, 7, 5, 7), 0, 1, 1, 5, 1, 5},
      {"two columns of a two-wide block", Block(0, 2, 9, 3), 0, 2, 1, 5, 1, 9},
      {"rows inserted above it", Block(1, 0, 1, lastCol), 3, 0, 4, 2, 7, 2},
      {"its column deleted", Block(0, 5, 9, 5), 0, -1, 1, 5, -1, -1},
      {"a column left of it deleted", Block(0, 2, 9, 2), 0, -1, 1, 5, 1, 4},
      {"pushed off the last column", Block(0, 0, 9, 0), 0, 1, 1, lastCol, -1, -1},
      {"pushed off the last row", Block(0, 0, 0, lastCol), 1, 0, lastRow, 1, -1, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    TXlsxCellMetadataList list;
    list.Set(c.FromRow, c.FromCol, {1, 2});
    list.Set(0, 0, {0, 3});  // A1, which some of the blocks move
    list.ArrangeInsertRange(c.Block, c.Rows, c.Cols);
    if (c.ToRow < 0) {
      EXPECT_EQ(Where(list, c.FromRow, c.FromCol), "-");
      EXPECT_EQ(list.Count(), 1) << "the other cell stays in the list";
    } else {
      EXPECT_EQ(Where(list, c.ToRow, c.ToCol), "1/2");
    }
  }
}

TEST(KeptCellReferences, CellMetadataMovesWithMovedCellsAndGoesWithClearedOnes) {
  TXlsxCellMetadataList list;
  list.Set(1, 1, {1, 0});
  list.Set(4, 4, {0, 1});  // where the moved range lands: overwritten
  list.MoveRange(Block(1, 1, 2, 2), 4, 3);
  EXPECT_EQ(Where(list, 1, 1), "-");
  EXPECT_EQ(Where(list, 4, 3), "1/0");
  EXPECT_EQ(Where(list, 4, 4), "-");
  list.ClearRange(Block(4, 3, 4, 3));
  EXPECT_TRUE(list.Empty());
  list.Set(2, 2, {});  // an empty reference adds nothing
  EXPECT_TRUE(list.Empty());
}

TEST(KeptCellReferences, KeptElementsNameTheirCellsAfterTheChange) {
  const UString sort = u"<sortState xmlns=\"m\" ref=\"A2:F6\"><sortCondition descending=\"1\" ref=\"D2:D6\"/>"
                       u"<sortCondition ref='B2:B6'/></sortState>";
  const UString ignored = u"<ignoredErrors><ignoredError sqref=\"E2:E6 B3\" numberStoredAsText=\"1\"/>"
                          u"<ignoredError sqref=\"B9\" formula=\"1\"/></ignoredErrors>";
  struct {
    const char* What;
    const UString* Xml;
    TXlsCellRange Block;
    int32_t Rows, Cols;
    std::optional<UString> Expected;
  } cases[] = {
      {"column before D", &sort, Block(0, 3, 5, 3), 0, 1,
       u"<sortState xmlns=\"m\" ref=\"A2:G6\"><sortCondition descending=\"1\" ref=\"E2:E6\"/>"
       u"<sortCondition ref='B2:B6'/></sortState>"},
      {"row before 4: ranges across it grow", &sort, Block(3, 0, 3, 16383), 1, 0,
       u"<sortState xmlns=\"m\" ref=\"A2:F7\"><sortCondition descending=\"1\" ref=\"D2:D7\"/>"
       u"<sortCondition ref='B2:B7'/></sortState>"},
      {"a sort condition's column deleted: the condition goes", &sort, Block(0, 1, 9, 1), 0, -1,
       u"<sortState xmlns=\"m\" ref=\"A2:E6\"><sortCondition descending=\"1\" ref=\"C2:C6\"/></sortState>"},
      {"the sorted rows deleted: the sort goes", &sort, Block(1, 0, 5, 16383), -1, 0, std::nullopt},
      {"one cell of two deleted", &ignored, Block(0, 1, 9, 1), 0, -1,
       u"<ignoredErrors><ignoredError sqref=\"D2:D6\" numberStoredAsText=\"1\"/></ignoredErrors>"},
      {"every ignored cell deleted: the element goes", &ignored, Block(0, 1, 9, 4), 0, -1, std::nullopt},
      {"nothing named after the block", &ignored, Block(0, 9, 9, 9), 0, 1, ignored},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    EXPECT_EQ(TXlsxKeptSheetElements::ShiftText(*c.Xml, c.Block, c.Rows, c.Cols), c.Expected);
  }
  // Text that is no range, or that the scanner cannot follow, stays as read.
  for (const UString& odd : {UString(u"<sortState ref=\"not a range\"/>"), UString(u"<sortState ref=\"A1"),
                             UString(u"<phoneticPr fontId=\"1\"/>"), UString(u"no markup")})
    EXPECT_EQ(TXlsxKeptSheetElements::ShiftText(odd, Block(0, 0, 9, 0), 0, 1), odd);
}

} }  // namespace
}  // namespace dedodiv
