// The TABLE record: body read back equal, deleted inputs, and the range
// changes, including moves that miss the table.

#include "spreadsheet/records/table_record.h"

#include <gtest/gtest.h>

#include <vector>

#include "spreadsheet/core/dedodiv_exception.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

// C3:D5 (0-based rows 2..4, columns 2..3) with inputs B8 and B9.
TTableRecord TwoInputTable() {
  return TTableRecord::Create(TTableRecord::Has2EntriesBit, 2, 2, 4, 3, 7, 1, 8, 1);
}

TEST(TableRecordTest, BodyReadsBackEqual) {
  const TTableRecord t = TwoInputTable();
  const std::vector<uint8_t> body = t.SaveBody();
  ASSERT_EQ(body.size(), 16u);
  const TTableRecord back = TTableRecord::CreateFromBiff8(body);
  EXPECT_EQ(back.SaveBody(), body);
  EXPECT_EQ(back.FirstRow, 2);
  EXPECT_EQ(back.LastCol, 3);
  EXPECT_EQ(back.RwInpCol, 8);
  EXPECT_TRUE(back.Has2Entries());
  EXPECT_FALSE(back.IsDeleted1());
  EXPECT_THROW(TTableRecord::CreateFromBiff8(std::span<const uint8_t>(body.data(), 15)), EDedoDivException);
}

TEST(TableRecordTest, InputsOutsideTheSheetReadAndSaveAsDeleted) {
  std::vector<uint8_t> body = TwoInputTable().SaveBody();
  body[6] |= 0x02;  // calculate bit, cleared on read
  body[14] = 0x00;
  body[15] = 0x01;  // second input column 0x0100
  const TTableRecord t = TTableRecord::CreateFromBiff8(body);
  EXPECT_TRUE(t.IsDeleted2());
  EXPECT_EQ(t.RwInpCol, -1);
  EXPECT_EQ(t.OptionFlags & 0x02, 0);
  EXPECT_NE(t.OptionFlags & TTableRecord::Deleted2Bit, 0);
  const std::vector<uint8_t> saved = t.SaveBody();
  EXPECT_EQ(std::vector<uint8_t>(saved.begin() + 12, saved.end()), std::vector<uint8_t>(4, 0xFF));
}

TEST(TableRecordTest, InsertingRowsAndColumns) {
  TTableRecord t = TwoInputTable();
  // Two copies of rows 1..3 (0-based 0..2) across all columns inserted above.
  t.ArrangeInsertRange(TXlsCellRange::Create(0, 0, 2, 16383), 2, 0);
  EXPECT_EQ(t.FirstRow, 8);
  EXPECT_EQ(t.LastRow, 10);
  EXPECT_EQ(t.RwInpRw, 13);

  // Columns inserted left of an input cell in the same rows move it right.
  TTableRecord u = TwoInputTable();
  u.ArrangeInsertRange(TXlsCellRange::Create(0, 0, 1048575, 0), 0, 3);
  EXPECT_EQ(u.ColInpRw, 4);
  EXPECT_EQ(u.FirstCol, 5);
}

TEST(TableRecordTest, MovesRefuseOnlyATableTheyCutThrough) {
  TTableRecord t = TwoInputTable();
  // Rows 3..5 but columns far away: the same rows, no overlap.
  t.ArrangeMoveRange(TXlsCellRange::Create(2, 10, 4, 12), 20, 10);
  EXPECT_EQ(t.FirstRow, 2);
  EXPECT_EQ(t.FirstCol, 2);
  EXPECT_THROW(t.ArrangeMoveRange(TXlsCellRange::Create(3, 0, 10, 10), 20, 0), EDedoDivException);
  EXPECT_EQ(t.FirstRow, 2);
  // The whole table and its inputs move together.
  t.ArrangeMoveRange(TXlsCellRange::Create(0, 0, 9, 5), 10, 1);
  EXPECT_EQ(t.FirstRow, 12);
  EXPECT_EQ(t.LastCol, 4);
  EXPECT_EQ(t.RwInpRw, 17);
  EXPECT_EQ(t.ColInpCol, 2);
}

TEST(TableRecordTest, CopiesMoveTheRangeAndDropInputsThatLeaveTheSheet) {
  TTableRecord t = TwoInputTable();
  t.ArrangeCopyRange(1, -1);
  EXPECT_EQ(t.FirstRow, 3);
  EXPECT_EQ(t.FirstCol, 1);
  EXPECT_EQ(t.ColInpRw, 0);
  TTableRecord u = TTableRecord::Create(0, 2, 2, 4, 3, 7, 0, 0, 0);
  u.ArrangeCopyRange(0, -1);
  EXPECT_TRUE(u.IsDeleted1());
  EXPECT_THROW(u.ArrangeCopyRange(0, -5), EDedoDivException);
}

TEST(TableRecordTest, PrintsAsItsTableFormula) {
  const TTableFormulaInputs in = TwoInputTable().PrintInputs();
  EXPECT_EQ(in.RwInpRw, 7);
  EXPECT_EQ(in.ColInpCol, 1);
  EXPECT_EQ(in.OptionFlags, TTableRecord::Has2EntriesBit);
}

} }  // namespace
}  // namespace dedodiv
