#include "spreadsheet/drawing/client_anchor.h"

#include <gtest/gtest.h>

#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/values/row_col_size_stub.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using testing_support::TRowColSizeStub;
constexpr auto Move = TZozAnchorType::MoveAndResize;

class ClientAnchorTest : public ::testing::Test {
 protected:
  void SetUp() override { TZozConsts::Set_ExcelVersion(TExcelVersion::v2007); }
  TRowColSizeStub sheet;
  const int32_t lastRow = 1048576;
  const int32_t lastCol = 16384;
};

TEST_F(ClientAnchorTest, OffsetsClampAndCellsAreChecked) {
  TClientAnchor a = TClientAnchor::Create();
  EXPECT_TRUE(a.HasValue());
  EXPECT_EQ(a.CellAnchorType, TCellAnchorType::TwoCell);
  a.Set_Dy1(300);
  a.Set_Dx2(-5);
  a.Set_Dx1(5000);
  EXPECT_EQ(a.FDy1, 255);
  EXPECT_EQ(a.FDx2, 0);
  EXPECT_EQ(a.Get_Dx1(), 1024);
  a.FDy2 = 999;  // a stored value out of range reads clamped
  EXPECT_EQ(a.Get_Dy2(), 255);

  TClientAnchor n = TClientAnchor::Null();
  EXPECT_FALSE(n.HasValue());
  EXPECT_EQ(n.FRow1, -1);
  EXPECT_EQ(n.FCol2, -1);

  TClientAnchor b = TClientAnchor::Create(Move, 0, 300, lastCol, -1, lastRow, 10, 1, 2000);
  EXPECT_EQ(b.FDy1, 255);
  EXPECT_EQ(b.FDx1, 0);
  EXPECT_EQ(b.FDx2, 1024);
  try {
    TClientAnchor::Create(Move, 1, 0, 1, 0, lastRow + 1, 0, 1, 0);
    ADD_FAILURE();
  } catch (const EDedoDivCoreException& e) {
    EXPECT_EQ(e.ErrorCode(), TZozErr::ErrInvalidRow);
    EXPECT_EQ(e.Message(), u"Invalid row index: \"1048577\"");
  }
  try {
    TClientAnchor::Create(Move, 1, 0, -1, 0, 1, 0, 1, 0);
    ADD_FAILURE();
  } catch (const EDedoDivCoreException& e) {
    EXPECT_EQ(e.ErrorCode(), TZozErr::ErrInvalidColumn);
    EXPECT_EQ(e.Message(), u"Invalid column index: \"-1\"");
  }
  // Chart coordinates are not cells and are not checked.
  EXPECT_NO_THROW(TClientAnchor::Create(true, Move, 4000, 0, 4000, 0, 90000, 0, 90000, 0));
  EXPECT_THROW(TClientAnchor::Create(Move, 1, 5, 1, 5, 10, 10, nullptr), EDedoDivCoreException);
}

TEST_F(ClientAnchorTest, FullOffsetsEndAtTheCellEdges) {
  sheet.RowHeights[3] = 450;  // 30 px
  TClientAnchor a = TClientAnchor::Create(Move, 3, 0, 2, 0, 3, 255, 2, 1024);
  double h = 0, w = 0;
  a.CalcImageCoords(h, w, &sheet);
  EXPECT_DOUBLE_EQ(h, 30);
  EXPECT_DOUBLE_EQ(w, 56);
  double top = 0, left = 0;
  a.CalcImageCoords(top, left, h, w, &sheet);
  EXPECT_DOUBLE_EQ(top, 40);
  EXPECT_DOUBLE_EQ(left, 56);
  EXPECT_DOUBLE_EQ(a.CalcImageHeightInternal(&sheet), 450);

  TClientAnchor backwards = TClientAnchor::Create(Move, 5, 0, 1, 0, 4, 0, 1, 0);
  backwards.CalcImageCoords(h, w, &sheet);
  EXPECT_EQ(h, 0);
}

TEST_F(ClientAnchorTest, SizeInPixelsCarriesIntoTheNextRow) {
  TClientAnchor a = TClientAnchor::Create(Move, 4, 5, 2, 0, 20, 56, &sheet);
  EXPECT_EQ(a.FRow1, 4);
  EXPECT_EQ(a.FDy1, 64);  // 5 of 20 pixels
  EXPECT_EQ(a.FRow2, 5);
  EXPECT_EQ(a.FDy2, 64);  // 5 * 255 / 20 = 63.75
  EXPECT_EQ(a.FCol2, 2);
  EXPECT_EQ(a.FDx2, 1024);
  double top, left, h, w;
  a.CalcImageCoords(top, left, h, w, &sheet);
  EXPECT_NEAR(top, 65, 0.1);
  EXPECT_NEAR(h, 20, 0.1);
  EXPECT_DOUBLE_EQ(w, 56);
  EXPECT_EQ(a.Dy1Pix(&sheet), 5);
  EXPECT_EQ(a.Dy2Pix(&sheet), 5);
}

TEST_F(ClientAnchorTest, HiddenColumnsAreSkippedAtBorders) {
  sheet.HiddenCols = {3};
  // 60 pixels into column 2 (56 wide) passes the hidden column 3 and lands 4 pixels into column 4.
  TClientAnchor a = TClientAnchor::Create(Move, 1, 0, 2, 60, 10, 100, &sheet);
  EXPECT_EQ(a.FCol1, 4);
  EXPECT_EQ(a.FDx1, 73);  // 4 * 1024 / 56 = 73.14
  EXPECT_EQ(a.FCol2, 5);
  EXPECT_EQ(a.FDx2, 878);  // 48 px into column 5: 877.71
  // A width that ends exactly at column 2's right edge stays in column 2;
  // a little more skips the hidden column.
  TClientAnchor edge = TClientAnchor::Create(Move, 1, 0, 1, 0, 10, 112, &sheet);
  EXPECT_EQ(edge.FCol2, 2);
  EXPECT_EQ(edge.FDx2, 1024);
  TClientAnchor past = TClientAnchor::Create(Move, 1, 0, 1, 0, 10, 113, &sheet);
  EXPECT_EQ(past.FCol2, 4);
  EXPECT_EQ(past.FDx2, 18);  // 1 * 1024 / 56 = 18.29
  double h, w;
  past.CalcImageCoords(h, w, &sheet);
  EXPECT_NEAR(w, 113, 0.1);

  // An offset into a hidden column gives offset 0, and its pixels are 0.
  TClientAnchor inHidden = TClientAnchor::Create(Move, 1, 0, 3, 0, 1, 0, 3, 512);
  EXPECT_EQ(inHidden.Dx2Pix(&sheet), 0);
  int32_t row = 1, col = 3, dy = 0, dx = 0;
  double pixDy = 0, pixDx = 10;
  TClientAnchor::CalcFromPixels(sheet, row, pixDy, col, pixDx, false, dy, dx);
  EXPECT_EQ(col, 3);
  EXPECT_EQ(dx, 0);
}

TEST_F(ClientAnchorTest, NegativeOffsetsMoveBackAndStopAtTheFirstCell) {
  TClientAnchor a = TClientAnchor::Create(Move, 3, -5, 3, -10, 3, 10, 3, 28, &sheet, false);
  EXPECT_EQ(a.FRow1, 2);
  EXPECT_EQ(a.FDy1, 191);  // 15 of 20 pixels: 191.25
  EXPECT_EQ(a.FCol1, 2);
  EXPECT_EQ(a.FDx1, 841);  // 46 of 56: 841.14
  EXPECT_EQ(a.FDx2, 512);
  TClientAnchor b = TClientAnchor::Create(Move, 1, -50, 1, -50, 1, 500, 1, 500, &sheet, false);
  EXPECT_EQ(b.FRow1, 1);
  EXPECT_EQ(b.FDy1, 0);
  EXPECT_EQ(b.FCol1, 1);
  EXPECT_EQ(b.FDy2, 255);  // not spanned: cut to its cell
  EXPECT_EQ(b.FRow2, 1);
  TClientAnchor c = TClientAnchor::Create(Move, 1, 0, 1, 0, 1, 50, 1, 0, &sheet, true);
  EXPECT_EQ(c.FRow2, 3);
  EXPECT_EQ(c.FDy2, 128);  // 10 of 20 pixels: 127.5, halves to even
}

TEST_F(ClientAnchorTest, ObjectsPastTheSheetEndAreMovedInside) {
  TClientAnchor a = TClientAnchor::Create(Move, lastRow - 1, 0, 1, 0, 90, 10, &sheet);
  EXPECT_EQ(a.FRow2, lastRow);
  EXPECT_EQ(a.FDy2, 254);
  EXPECT_EQ(a.FRow1, lastRow - 4);
  EXPECT_EQ(a.FDy1, 128);  // 90 px above the end of the last row: 10 of the 20 pixels of row lastRow - 4
  TClientAnchor b = TClientAnchor::Create(Move, 1, 0, lastCol, 10, 10, 120, &sheet);
  EXPECT_EQ(b.FCol2, lastCol);
  EXPECT_EQ(b.FDx2, 1023);
  EXPECT_EQ(b.FCol1, lastCol - 2);
  EXPECT_EQ(b.FDx1, 878);  // 120 - 112 = 8 px from the right of lastCol - 2: 48 px in
  TClientAnchor c = TClientAnchor::Create(Move, lastRow, 0, lastCol, 0, lastRow + 5, 0, lastCol + 5, 0, &sheet,
                                          false);
  EXPECT_EQ(c.FRow2, lastRow);
  EXPECT_EQ(c.FDy2, 254);
  EXPECT_EQ(c.FCol2, lastCol);
  EXPECT_EQ(c.FDx2, 1023);
}

TEST_F(ClientAnchorTest, ContainmentEqualityAndShifts) {
  TClientAnchor outer = TClientAnchor::Create(Move, 2, 100, 2, 100, 6, 100, 6, 100);
  EXPECT_TRUE(outer.Contains(outer));
  TClientAnchor t = outer;
  t.FDy1 = 99;
  EXPECT_FALSE(outer.Contains(t));
  t = outer;
  t.FDx2 = 101;
  EXPECT_FALSE(outer.Contains(t));
  t = TClientAnchor::Create(Move, 3, 0, 3, 0, 5, 255, 5, 1024);
  EXPECT_TRUE(outer.Contains(t));
  t.FCol2 = 7;
  EXPECT_FALSE(outer.Contains(t));

  TClientAnchor other = outer;
  other.CellAnchorType = TCellAnchorType::OneCell;
  EXPECT_TRUE(other == outer);
  other.ChildAnchor = TChildAnchor::Create(0, 0, 0.5, 0.5);
  EXPECT_FALSE(other == outer);
  EXPECT_FALSE(TClientAnchor::Null() == TClientAnchor::Create());
  TClientAnchor up = outer.Inc();
  EXPECT_EQ(up.FRow1, 3);
  EXPECT_EQ(up.FCol2, 7);
  EXPECT_EQ(outer.FRow1, 2);
  EXPECT_TRUE(up.Dec() == outer);

  TAbsoluteAnchorRect r(TZozAnchorType::DontMoveAndDontResize, 1, 2, 3, 4);
  auto copy = r.Clone();
  EXPECT_EQ(copy->Fy1, 2);
  EXPECT_EQ(copy->Fx2, 3);
  EXPECT_EQ(copy->FAnchorType, TZozAnchorType::DontMoveAndDontResize);
}

} }  // namespace
}  // namespace dedodiv
