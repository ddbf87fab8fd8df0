// The cell store: how each kind of value is stored and read back, formats
// and their defaults, row records, loading, and a sheet of 10^5 rows filled,
// read, replaced and saved.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/model/model_test_support.h"
#include "spreadsheet/recordbase/base_record_test_support.h"
#include "spreadsheet/records/records_test_support.h"
#include "spreadsheet/recordbase/save_data.h"
#include "spreadsheet/recordbase/sheet_info.h"
#include "spreadsheet/values/rich_string.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using testing_support::TFormulaBuilderGuard;
using testing_support::TFormulaDouble;
using testing_support::TMemoryDataStream;
using testing_support::TSheetCells;
using testing_support::XlsErrorOf;

class CellList : public ::testing::Test {
 protected:
  TSheetCells S;
  TCellList& Cells = S.Cells;
};

TEST_F(CellList, NumbersAreKeptInTheEntryAsRKOrDoubleAndNonFiniteBecomesNumError) {
  struct Case {
    double Value;
    bool RK;
  };
  const Case cases[] = {{1, true},     {0.5, true},          {0.1, true},  {-0.0, true},
                        {536870911, true}, {0.123456789, false}, {1e10, false}, {1e301, false},
                        {0.09999999999999999, false}};
  int32_t col = 0;
  for (const Case& c : cases) {
    Cells.SetValue(0, col, c.Value, -1);
    const TCell cell = Cells.GetCell(0, col);
    EXPECT_EQ(cell.IsRK(), c.RK) << c.Value;
    EXPECT_TRUE(cell.IsInline()) << c.Value;
    EXPECT_EQ(cell.Get_AsRecord(), nullptr) << c.Value;
    EXPECT_EQ(Cells.GetValue(0, col), TCellValue(c.Value)) << c.Value;
    // The same through a value, and over a text cell of format 5, whose
    // string is released and whose format stays.
    Cells.SetValue(2, col, UString(u"before"), 5);
    Cells.SetValue(2, col, TCellValue(c.Value), -1);
    EXPECT_EQ(Cells.GetCell(2, col).IsRK(), c.RK) << c.Value;
    EXPECT_TRUE(Cells.GetCell(2, col).IsInline()) << c.Value;
    EXPECT_EQ(Cells.GetXFFormat(2, col, -1), 5);
    EXPECT_EQ(std::signbit(Cells.GetValue(2, col).AsNumber()), false) << c.Value;
    EXPECT_EQ(Cells.GetValue(2, col), TCellValue(c.Value)) << c.Value;
    ++col;
  }
  S.Globals.SST->FixRefs();
  EXPECT_EQ(S.Globals.SST->Count(), 0);
  for (double bad : {std::nan(""), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()}) {
    Cells.SetValue(1, 0, bad, -1);
    EXPECT_EQ(Cells.GetValue(1, 0), TCellValue(TZozFormulaErrorValue::ErrNum));
    Cells.SetValue(1, 1, TCellValue(bad), -1);
    EXPECT_EQ(Cells.GetValue(1, 1), TCellValue(TZozFormulaErrorValue::ErrNum));
  }
}

TEST_F(CellList, EveryValueKindComesBack) {
  TFormulaBuilderGuard formulas;
  Cells.SetValue(2, 0, TCellValue(true), -1);
  Cells.SetValue(2, 1, TCellValue(TZozFormulaErrorValue::ErrDiv0), -1);
  Cells.SetValue(2, 2, TCellValue(u"text"), -1);
  Cells.SetValue(2, 3, TCellValue::CreateDateTime(45000.25), -1);
  Cells.SetValue(2, 4, TCellValue(TFormula::Create(u"=A1+1")), -1);
  EXPECT_EQ(Cells.GetValue(2, 0), TCellValue(true));
  EXPECT_EQ(Cells.GetValue(2, 1), TCellValue(TZozFormulaErrorValue::ErrDiv0));
  EXPECT_EQ(Cells.GetValue(2, 2), TCellValue(u"text"));
  EXPECT_EQ(Cells.GetValue(2, 3), TCellValue(45000.25));  // dates are stored as serial numbers
  EXPECT_EQ(Cells.GetValue(2, 4).AsFormula().Text(), u"=A1+1");

  S.Globals.Dates1904 = true;
  Cells.SetValue(2, 5, TCellValue::CreateDateTime(45000), -1);
  EXPECT_EQ(Cells.GetValue(2, 5), TCellValue(45000.0 - 1462));
}

TEST_F(CellList, DateOutsideTheSerialRangeRaisesAndLeavesTheCell) {
  Cells.SetValue(0, 0, 7.0, -1);
  try {
    Cells.SetValue(0, 0, TCellValue::CreateDateTime(-700000), -1);
    FAIL() << "no error";
  } catch (const EDedoDivCoreException& e) {
    EXPECT_EQ(e.ErrorCode(), TZozErr::ErrInvalidValue);
    EXPECT_NE(e.Message().find(u"Date"), UString::npos);
  }
  EXPECT_EQ(Cells.GetValue(0, 0), TCellValue(7.0));
  EXPECT_THROW(Cells.SetValue(5, 0, TCellValue::CreateDateTime(1e7), -1), EDedoDivCoreException);
  EXPECT_FALSE(Cells.HasRow(5));  // no row was made for the refused value
}

TEST_F(CellList, EqualTextsShareOneStringAndReplacingReleasesIt) {
  Cells.SetValue(0, 0, UString(u"same"), -1);
  Cells.SetValue(1, 0, UString(u"same"), -1);
  const TSSTEntry* entry = Cells.GetCell(0, 0).Get_AsLabel();
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry, Cells.GetCell(1, 0).Get_AsLabel());
  EXPECT_EQ(entry->Refs(), 2);
  Cells.SetValue(0, 0, 3.0, -1);
  Cells.ClearCell(1, 0);
  EXPECT_EQ(entry->Refs(), 0);
  S.Globals.SST->FixRefs();
  EXPECT_EQ(S.Globals.SST->Count(), 0);
}

// A text handed over as a view is stored as SetValue stores the same
// text: one shared entry, the replaced cell's format kept unless one is
// given, an empty text no cell (a blank where the format differs) unless
// the workbook allows empty texts.
TEST_F(CellList, TextsByViewAreStoredAsTextValues) {
  Cells.SetValue(0, 0, UString(u"north"), -1);
  Cells.SetText(1, 0, u"north", -1);
  Cells.SetValue(2, 0, 7.0, 9);
  Cells.SetText(2, 0, u"north", -1);
  const TSSTEntry* entry = Cells.GetCell(0, 0).Get_AsLabel();
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(Cells.GetCell(1, 0).Get_AsLabel(), entry);
  EXPECT_EQ(Cells.GetCell(2, 0).Get_AsLabel(), entry);
  EXPECT_EQ(entry->Refs(), 3);
  EXPECT_EQ(Cells.GetXFFormat(2, 0, -1), 9);
  Cells.SetText(2, 0, u"south", 4);
  EXPECT_EQ(Cells.GetValue(2, 0), TCellValue(u"south"));
  EXPECT_EQ(Cells.GetXFFormat(2, 0, -1), 4);
  EXPECT_EQ(entry->Refs(), 2);

  Cells.SetText(0, 0, u"", -1);
  EXPECT_FALSE(Cells.GetCell(0, 0).Get_HasValue());
  Cells.SetText(2, 0, u"", -1);
  EXPECT_TRUE(Cells.GetCell(2, 0).Get_IsBlank());
  EXPECT_EQ(Cells.GetXFFormat(2, 0, -1), 4);
  S.Globals.AllowEnteringEmptyStrings = true;
  Cells.SetText(3, 0, u"", -1);
  EXPECT_EQ(Cells.GetValue(3, 0), TCellValue(u""));
}

TEST_F(CellList, EmptyValuesRemoveOrLeaveBlanksByFormat) {
  Cells.SetValue(0, 0, 5.0, -1);
  Cells.SetValue(0, 0, TCellValue(), 0);  // the default XF: no cell at all
  EXPECT_FALSE(Cells.GetCell(0, 0).Get_HasValue());

  Cells.SetValue(0, 1, TCellValue(), 7);
  EXPECT_TRUE(Cells.GetCell(0, 1).Get_IsBlank());
  EXPECT_EQ(Cells.GetXFFormat(0, 1, -1), 7);

  Cells.SetValue(0, 2, UString(), -1);
  EXPECT_FALSE(Cells.GetCell(0, 2).Get_HasValue());
  S.Globals.AllowEnteringEmptyStrings = true;
  Cells.SetValue(0, 2, UString(), -1);
  EXPECT_EQ(Cells.GetValue(0, 2), TCellValue(u""));
}

TEST_F(CellList, FormatsComeFromTheCellThenTheRowThenTheColumn) {
  S.Columns.SetColFormat(3, 3, 11);
  Cells.SetValue(0, 3, 1.0, -1);
  EXPECT_EQ(Cells.GetXFFormat(0, 3, -1), 11);  // empty cell: the column's format

  Cells.AddRow(1);
  Cells.Cells(1).RowRecord->Set_XF(22);
  Cells.SetValue(1, 3, 1.0, -1);
  EXPECT_EQ(Cells.GetXFFormat(1, 3, -1), 22);  // a formatted row wins when storing
  EXPECT_EQ(Cells.CalcFormatForCell(1, 3), 11);  // but an empty cell shows the column's
  EXPECT_EQ(Cells.CalcFormatForCell(1, 4), 22);
  EXPECT_EQ(Cells.GetXFFormat(1, 4, -1), -1);  // no cell: -1 even in a formatted row

  Cells.SetValue(1, 3, 4, 33);
  Cells.SetValue(1, 3, UString(u"x"), -1);  // a new value keeps the replaced cell's XF
  EXPECT_EQ(Cells.GetXFFormat(1, 3, -1), 33);

  Cells.SetFormat(1, 3, -5);
  EXPECT_EQ(Cells.GetXFFormat(1, 3, -1), 0);
  EXPECT_EQ(Cells.GetValue(1, 3), TCellValue(u"x"));

  Cells.ClearFormats(TXlsCellRange::Create(0, 0, 1, 5));
  EXPECT_EQ(Cells.GetXFFormat(0, 3, -1), 11);
  EXPECT_EQ(Cells.GetXFFormat(1, 3, -1), 11);
}

TEST_F(CellList, InvalidRowsAndColumnsAreRefusedWithTheirNumbers) {
  const struct {
    int32_t Row, Col;
    TXlsErr Error;
    const char16_t* Text;
  } cases[] = {{-1, 0, TXlsErr::ErrInvalidRow, u"-1"},
               {1048576, 0, TXlsErr::ErrInvalidRow, u"1048576"},
               {0, -2, TXlsErr::ErrInvalidCol, u"-2"},
               {0, 16384, TXlsErr::ErrInvalidCol, u"16384"}};
  for (const auto& c : cases) {
    try {
      Cells.GetValue(c.Row, c.Col);
      ADD_FAILURE() << c.Row << "," << c.Col;
    } catch (const EDedoDivZizAduzuviException& e) {
      EXPECT_EQ(e.ErrorCode(), c.Error);
      EXPECT_NE(e.Message().find(c.Text), UString::npos);
    }
    EXPECT_EQ(XlsErrorOf([&] { Cells.SetValue(c.Row, c.Col, 1.0, -1); }), c.Error);
    EXPECT_EQ(XlsErrorOf([&] { Cells.SetValue(c.Row, c.Col, 0.123456789, -1); }), c.Error);
    EXPECT_EQ(XlsErrorOf([&] { Cells.SetText(c.Row, c.Col, u"x", -1); }), c.Error);
  }
  EXPECT_EQ(S.Globals.SST->Count(), 0);
  EXPECT_EQ(Cells.Count(), 0);  // nothing was created by the refused calls
}

TEST_F(CellList, RowRecords) {
  EXPECT_EQ(Cells.RowHeight(4, false), -1);
  EXPECT_TRUE(Cells.IsAutoRowHeight(4));
  Cells.AutoRowHeight(4, true);
  EXPECT_FALSE(Cells.HasRow(4));

  Cells.AddRowRecord(4, TRowRecord(400, false));
  Cells.AddRowRecord(4, TRowRecord(600, false));  // the first one stays
  EXPECT_EQ(Cells.RowHeight(4, false), 400);

  Cells.SetRowHeight(6, 500);
  EXPECT_FALSE(Cells.IsAutoRowHeight(6));
  Cells.Cells(6).RowRecord->Hide(true);
  EXPECT_EQ(Cells.RowHeight(6, true), 0);
  EXPECT_EQ(Cells.RowHeight(6, false), 500);

  // New rows take the sheet's default height and automatic flag.
  S.SheetGlobals.DefRowHeight = std::make_unique<TDefaultRowHeightRecord>();
  S.SheetGlobals.DefRowHeight->Set_Height(300);
  S.SheetGlobals.DefRowHeight->Set_Flags(0);
  Cells.SetValue(9, 0, 1.0, -1);
  EXPECT_EQ(Cells.RowHeight(9, false), 300);
  EXPECT_TRUE(Cells.IsAutoRowHeight(9));

  Cells.KeepRowsTogeher(8, 11, 2, false);
  Cells.KeepRowsTogeher(9, 10, 1, false);  // lower levels do not replace
  EXPECT_EQ(Cells.GetKeepRowsTogeher(9), 2);
  EXPECT_EQ(Cells.GetKeepRowsTogeher(10), 2);
  EXPECT_TRUE(Cells.HasKeepRowsTogether());

  // Before a save, default records of empty rows go, trailing empty rows too.
  Cells.DeleteEmptyRowRecords(300, 0, nullptr);
  EXPECT_FALSE(Cells.HasRow(4) && Cells.RowHeight(4, false) == 300);
  EXPECT_TRUE(Cells.HasRow(6));  // a custom height stays
  EXPECT_TRUE(Cells.HasRow(9));  // it has a cell
  EXPECT_EQ(Cells.Count(), 10);  // row 10 had only a default record
}

TEST_F(CellList, LoadedValueForAFormulaBecomesItsCachedResult) {
  auto* formula = new TFormulaDouble(u"=SUM(A1:A2)");
  Cells.AddRecord(TCell::Create(1, 5, formula), 3);
  Cells.AddRecord(TCell::Create(1, 8, new TNumberRecord(42.5)), 3, true);
  EXPECT_EQ(formula->Cached, TCellValue(42.5));
  EXPECT_EQ(Cells.GetXFFormat(3, 1, -1), 8);
  EXPECT_EQ(Cells.GetValue(3, 1).AsFormula().Text(), u"=SUM(A1:A2)");

  // An inline text cell is turned into a shared string.
  TBytes label = {0, 0, 0, 0, 0, 0, 2, 0, 0, 'h', 'i'};
  Cells.AddRecord(TCell::Create(2, 0, new TLabelRecord(label)), 5, false, S.Globals.SST.get());
  EXPECT_NE(Cells.GetCell(5, 2).Get_AsLabel(), nullptr);
  EXPECT_EQ(Cells.GetValue(5, 2), TCellValue(u"hi"));
}

TEST_F(CellList, LoadedMulRKRecordsBecomeInlineCells) {
  // Row 2, columns 3..4: the float form of 1.0 with XF 7, then the integer
  // form of 50 divided by 100 (0.5) with XF 8.
  const TBytes data = {2, 0, 3, 0, 7, 0, 0x00, 0x00, 0xF0, 0x3F, 8, 0, 0xCB, 0x00, 0x00, 0x00, 4, 0};
  std::unique_ptr<TContinueRecord> none;
  Cells.AddMultipleCells(std::make_unique<TMulRKRecord>(TMulRKRecord::RecordId, data, nullptr, none));
  EXPECT_EQ(Cells.GetValue(2, 3), TCellValue(1.0));
  EXPECT_EQ(Cells.GetValue(2, 4), TCellValue(0.5));
  EXPECT_EQ(Cells.GetXFFormat(2, 4, -1), 8);
  EXPECT_TRUE(Cells.GetCell(2, 3).IsRK());
  EXPECT_EQ(Cells.Count(), 3);
}

TEST_F(CellList, WhatIfTableTexts) {
  const struct {
    const char16_t* Text;
    bool IsTable;
    const char16_t* Row;  // null: no input
    const char16_t* Col;
  } cases[] = {
      {u"{=TABLE(A1,B2)}", true, u"A1", u"B2"},
      {u"{=table( $C$3 , )}", true, u"$C$3", nullptr},
      {u"{=TABLE(,D4)}", true, nullptr, u"D4"},
      {u"{=TABLE(A1,B2,C3)}", false, nullptr, nullptr},
      {u"{=TABLE(A1)}", false, nullptr, nullptr},
      {u"{=TABLE(A1,B2)", false, nullptr, nullptr},
      {u"=TABLE(A1,B2)}", false, nullptr, nullptr},
      {u"{=TABLE(x!!,B2)}", true, nullptr, u"B2"},
  };
  for (const auto& c : cases) {
    TCellAddress row, col;
    EXPECT_EQ(Cells.IsWhatIf(c.Text, row, col), c.IsTable) << std::string(c.Text, c.Text + 5);
    EXPECT_EQ(row.IsNull(), c.Row == nullptr);
    EXPECT_EQ(col.IsNull(), c.Col == nullptr);
    if (c.Row) {
      EXPECT_EQ(row.Get_CellRef(), c.Row);
    }
    if (c.Col) {
      EXPECT_EQ(col.Get_CellRef(), c.Col);
    }
  }
}

// The main job's shape: 10^5 rows written, read back, replaced and saved.
TEST_F(CellList, HundredThousandRowsFilledReadReplacedAndSaved) {
  constexpr int32_t Rows = 100000;
  for (int32_t r = 0; r < Rows; ++r) {
    Cells.SetValue(r, 0, double(r), -1);
    Cells.SetValue(r, 1, u"answer " + UString(1, char16_t(u'a' + r % 26)), -1);
    Cells.SetValue(r, 2, r * 0.001 + 0.0001, -1);
  }
  EXPECT_EQ(Cells.Count(), Rows);
  EXPECT_EQ(S.Globals.SST->Count(), 26);
  for (int32_t r = 0; r < Rows; r += 997) {
    EXPECT_EQ(Cells.GetValue(r, 0), TCellValue(double(r)));
    EXPECT_EQ(Cells.GetValue(r, 1), TCellValue(u"answer " + UString(1, char16_t(u'a' + r % 26))));
    EXPECT_EQ(Cells.GetValue(r, 2), TCellValue(r * 0.001 + 0.0001));
  }
  for (int32_t r = 0; r < Rows; ++r) Cells.SetValue(r, 1, UString(u"score"), -1);
  S.Globals.SST->FixRefs();
  EXPECT_EQ(S.Globals.SST->Count(), 1);
  EXPECT_EQ(Cells.GetValue(Rows - 1, 1), TCellValue(u"score"));
  EXPECT_EQ(Cells.ColCount(), 3);

  // The binary format holds 65536 rows: the size told before a save is the
  // size written, and the rows past it are refused.
  const TXlsCellRange xlsRows = TXlsCellRange::Create(0, 0, 65535, 255);
  TMemoryDataStream stream;
  TSaveData saveData;
  Cells.SaveToStream(stream, saveData, xlsRows);
  // DIMENSIONS, the ROW records and the cells.
  EXPECT_EQ(int64_t(stream.Bytes.size()), Cells.TotalRangeSize(xlsRows));
  EXPECT_EQ(Cells.TotalRangeSize(TXlsCellRange::Create(0, 0, Rows - 1, 16383)), Cells.TotalSizeAll());
  TMemoryDataStream all;
  EXPECT_EQ(XlsErrorOf([&] { Cells.SaveToStream(all, saveData, TXlsCellRange::Null()); }), TXlsErr::ErrTooManyRows);
}

// Rows read one after another are built in the list's blocks; they read,
// change and move as any row, and live on in the list they are handed to
// after the list that built them is gone.
TEST_F(CellList, RowsBuiltOneAfterAnotherStaySoundThroughEditsAndHandOvers) {
  constexpr int32_t Rows = 5000;
  auto loaded = std::make_unique<TSheetCells>();
  TCellList& built = loaded->Cells;
  for (int32_t r = 0; r < Rows; ++r) {
    built.AddRowRecord(r, TRowRecord(300 + r % 7, false));
    for (int32_t c = 0; c < 4; ++c) built.AddRecord(TCell::CreateNumber(c, 0, r * 10.0 + c), r);
  }
  built.SetValue(Rows, 2, 7.25, -1);  // a row made by a write at the end
  // A column inserted before B: every loaded row has the room for it.
  TSheetInfo info(0, 0, 0, &loaded->Globals, &loaded->Globals, nullptr, nullptr, false);
  built.InsertAndCopyRange(TXlsCellRange::Create(0, 1, TZozConsts::Max_Rows(), 1), TZozInsertMode::ShiftColRight, 0,
                           1, 0, 1, TRangeCopyMode::None, &info);
  for (int32_t r = 0; r < Rows; r += 499) built.SetValue(r, 1, r + 0.5, -1);
  // A row grown past its room, and rows deleted between others.
  for (int32_t c = 5; c < 40; ++c) built.SetValue(17, c, double(c), -1);
  built.DeleteRange(TXlsCellRange::Create(100, 0, 199, TZozConsts::Max_Columns()), 1, 0, &info);
  const int32_t left = Rows - 100;
  auto expectRows = [&](const TCellList& cells) {
    for (int32_t r = 0; r < left; r += 37) {
      const int32_t was = r < 100 ? r : r + 100;
      EXPECT_EQ(cells.GetValue(r, 0), TCellValue(was * 10.0)) << r;
      EXPECT_EQ(cells.GetValue(r, 4), TCellValue(was * 10.0 + 3)) << r;
      EXPECT_EQ(cells.RowHeight(r, false), 300 + was % 7) << r;
    }
    EXPECT_EQ(cells.GetValue(17, 39), TCellValue(39.0));
    EXPECT_EQ(cells.GetValue(17, 4), TCellValue(173.0));
    EXPECT_EQ(cells.GetValue(0, 1), TCellValue(0.5));
    EXPECT_EQ(cells.GetValue(898, 1), TCellValue(998.5));
    EXPECT_EQ(cells.GetValue(left, 3), TCellValue(7.25));
  };
  expectRows(built);
  // Every row changes hands, and the list that built them goes.
  Cells.MergeFromPxlCells(built);
  loaded.reset();
  expectRows(Cells);
  Cells.SetValue(left + 1, 0, 1.5, -1);
  EXPECT_EQ(Cells.GetValue(left + 1, 0), TCellValue(1.5));
}

} }  // namespace
}  // namespace dedodiv
