// Cell addresses: A1 and R1C1 text both ways, sheet quoting, reserved names
// and the limits of the sheet in both file-format modes.

#include "spreadsheet/values/cell_address.h"

#include <gtest/gtest.h>

#include <string>

#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/core/excel_version_guard.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

std::string U8(const UString& s) { return std::string(s.begin(), s.end()); }

TEST(CellAddressText, EncodeColumnIsBijectiveBase26AndEmptyBelowOne) {
  const struct {
    int32_t column;
    const char16_t* letters;
  } cases[] = {{1, u"A"},    {26, u"Z"},     {27, u"AA"},    {52, u"AZ"},  {53, u"BA"},
               {702, u"ZZ"}, {703, u"AAA"}, {16384, u"XFD"}, {0, u""},     {-1, u""},
               {-27, u""}};
  for (const auto& c : cases) EXPECT_EQ(TCellAddress::EncodeColumn(c.column), c.letters) << c.column;
}

TEST(CellAddressText, QuoteSheetQuotesOnlyWhatCouldBeMisread) {
  for (const char16_t* kept : {u"Sheet1", u"[Book1.xlsx]Sheet1", u"[Book1]", u"_x.y?", u"a\\b", u""})
    EXPECT_EQ(TCellAddress::QuoteSheet(kept), kept) << U8(kept);
  for (const char16_t* quoted : {u"Sheet 1", u"2019", u"Sheet-1", u"[Book1", u"[Book1]1x", u"R1C1", u"rc", u"true",
                                 u"A1", u"1st", u"\u00e9t\u00e9"})
    EXPECT_EQ(TCellAddress::QuoteSheet(quoted), u"'" + UString(quoted) + u"'") << U8(quoted);
  EXPECT_EQ(TCellAddress::QuoteSheet(u"O'Neil"), u"'O''Neil'");
}

struct A1Case {
  const char16_t* text;
  bool ok;
  const char16_t* sheet = u"";
  int32_t row = 0, col = 0;
  bool rowAbs = false, colAbs = false;
};

TEST(CellAddressA1, ReadsCellsAndRefusesEverythingElse) {
  const A1Case cases[] = {
      {u"A1", true, u"", 1, 1, false, false},
      {u"a1", true, u"", 1, 1, false, false},
      {u"$A1", true, u"", 1, 1, false, true},
      {u"A$1", true, u"", 1, 1, true, false},
      {u"$XFD$1048576", true, u"", 1048576, 16384, true, true},
      {u"AA01", true, u"", 1, 27, false, false},
      {u"Sheet 1!A1", true, u"Sheet 1", 1, 1, false, false},
      {u"S!B2", true, u"S", 2, 2, false, false},
      {u"'It''s'!B2", true, u"It's", 2, 2, false, false},
      {u"'a!b'!C3", true, u"a!b", 3, 3, false, false},  // a quoted name may hold "!"
      {u"A1:B2", false},
      {u"A1 ", false},
      {u"A1x", false},
      {u"A0", false},
      {u"XFE1", false},
      {u"A1048577", false},
      {u"ABCD1", false},
      {u"1A", false},
      {u"A", false},
      {u"", false},
      {u"'ab'c!A1", false},  // text after the closing apostrophe
      {u"'ab!A1", false},    // the quote is never closed
      {u"'Sheet1'", false},
      {u"!A1", false},
      {u"''!A1", false},
  };
  for (const A1Case& c : cases) {
    TCellAddress a;
    ASSERT_EQ(a.TrySetCellRef(c.text), c.ok) << U8(c.text);
    if (!c.ok) continue;
    EXPECT_EQ(a.Sheet(), c.sheet) << U8(c.text);
    EXPECT_EQ(a.Row(), c.row) << U8(c.text);
    EXPECT_EQ(a.Col(), c.col) << U8(c.text);
    EXPECT_EQ(a.RowAbsolute(), c.rowAbs) << U8(c.text);
    EXPECT_EQ(a.ColAbsolute(), c.colAbs) << U8(c.text);
    EXPECT_TRUE(a.HasValue());
  }
}

TEST(CellAddressA1, TextWrittenReadsBackAsTheSameAddress) {
  for (const char16_t* sheet : {u"", u"Sheet1", u"My Sheet", u"O'Neil", u"A1", u"a!b", u"[Book1]1x", u"2019"}) {
    for (bool rowAbs : {false, true}) {
      for (bool colAbs : {false, true}) {
        const TCellAddress a = TCellAddress::Create(sheet, 1048576, 16384, rowAbs, colAbs);
        TCellAddress back;
        ASSERT_TRUE(back.TrySetCellRef(a.CellRef())) << U8(a.CellRef());
        EXPECT_EQ(back, a) << U8(a.CellRef());
      }
    }
  }
  EXPECT_EQ(TCellAddress::Create(u"My Sheet", 3, 2, true, true).CellRef(), u"'My Sheet'!$B$3");
}

TEST(CellAddressA1, SettersAndSetCellRefRaiseWithTheValue) {
  TCellAddress a = TCellAddress::Create(5, 5);
  a.Set_Row(0);
  a.Set_Row(1048576);
  EXPECT_THROW(a.Set_Row(1048577), EDedoDivCoreException);
  EXPECT_THROW(a.Set_Col(-1), EDedoDivCoreException);
  EXPECT_EQ(a.Row(), 1048576);  // unchanged by the failed set
  try {
    a.Set_CellRef(u"A1:B2");
    FAIL();
  } catch (const EDedoDivCoreException& e) {
    EXPECT_EQ(e.ErrorCode(), TZozErr::ErrInvalidRef);
    EXPECT_EQ(e.Message(), u"Invalid Cell: \"A1:B2\"");
  }
  EXPECT_THROW(TCellAddress::Create(u"R1C1x"), EDedoDivCoreException);
}

TEST(CellAddressA1, EqualityIgnoresTheValueMarkerAndHashesAgree) {
  TCellAddress parsed;
  ASSERT_TRUE(parsed.TrySetCellRef(u"$B3"));
  const TCellAddress made = TCellAddress::Create(3, 2, false, true);
  EXPECT_EQ(parsed, made);
  EXPECT_EQ(parsed.GetHashCode(), made.GetHashCode());
  EXPECT_NE(made, TCellAddress::Create(3, 2, true, true));
  EXPECT_NE(made, TCellAddress::Create(u"s", 3, 2, false, true));
  EXPECT_NE(TCellAddress::Create(u"s", 3, 2, false, false), TCellAddress::Create(u"S", 3, 2, false, false));
  TCellAddress zero = TCellAddress::Create(0, 0);
  EXPECT_TRUE(TCellAddress::Empty().IsNull());
  EXPECT_EQ(zero, TCellAddress::Empty());
}

struct R1C1Case {
  const char16_t* text;
  bool ok;
  int32_t row = 0, col = 0;
  bool rowAbs = false, colAbs = false;
};

// Current cell row 5, column 3.
TEST(CellAddressR1C1, ReadsRelativeAndAbsolutePartsAndWrapsAroundTheSheet) {
  const R1C1Case cases[] = {
      {u"R[1]C", true, 6, 3, false, false},
      {u"R1C1", true, 1, 1, true, true},
      {u"r2c2", true, 2, 2, true, true},
      {u"RC", true, 5, 3, false, false},
      {u"R[]C[]", true, 5, 3, false, false},
      {u"RC[-3]", true, 5, 16384, false, false},
      {u"R[-5]C", true, 1048576, 3, false, false},
      {u"R[1048576]C", true, 5, 3, false, false},
      {u"R2C2  ", true, 2, 2, true, true},
      {u"Sheet1!R2C[1]", true, 2, 4, true, false},
      {u"R1048576C16384", true, 1048576, 16384, true, true},
      {u"R[2", false},
      {u"R2C2x", false},
      {u"C1R1", false},
      {u"R1048577C1", false},  // one past the last row
      {u"R1C16385", false},
      {u"R0C1", false},
      {u"R3", false},  // a whole row is no cell
      {u"C3", false},
      {u"X1", false},
  };
  for (const R1C1Case& c : cases) {
    TCellAddress a;
    ASSERT_EQ(a.TrySetCellRef(c.text, TReferenceStyle::R1C1, 5, 3), c.ok) << U8(c.text);
    if (!c.ok) continue;
    EXPECT_EQ(a.Row(), c.row) << U8(c.text);
    EXPECT_EQ(a.Col(), c.col) << U8(c.text);
    EXPECT_EQ(a.RowAbsolute(), c.rowAbs) << U8(c.text);
    EXPECT_EQ(a.ColAbsolute(), c.colAbs) << U8(c.text);
  }
}

TEST(CellAddressR1C1, FullFormReportsWholeRowsColumnsAndLeftoverText) {
  TCellAddress a;
  bool fullRow = false, fullCol = false, fully = false;
  ASSERT_TRUE(a.TrySetCellRef(u"R3", TReferenceStyle::R1C1, 1, 1, false, fullRow, fullCol, fully));
  EXPECT_TRUE(fullRow);
  EXPECT_FALSE(fullCol);
  EXPECT_EQ(a.Row(), 3);
  ASSERT_TRUE(a.TrySetCellRef(u"C[2]", TReferenceStyle::R1C1, 1, 1, false, fullRow, fullCol, fully));
  EXPECT_TRUE(fullCol);
  EXPECT_EQ(a.Col(), 3);

  EXPECT_FALSE(a.TrySetCellRef(u"R2C2x", TReferenceStyle::R1C1, 1, 1, false, fullRow, fullCol, fully));
  ASSERT_TRUE(a.TrySetCellRef(u"R2C2x", TReferenceStyle::R1C1, 1, 1, true, fullRow, fullCol, fully));
  EXPECT_FALSE(fully);
  // Partial reads still refuse numbers off the sheet.
  EXPECT_FALSE(a.TrySetCellRef(u"R1048577C1", TReferenceStyle::R1C1, 1, 1, true, fullRow, fullCol, fully));
}

TEST(CellAddressR1C1, RawReaderKeepsNumbersPastTheSheetForItsCallers) {
  int32_t pos = 0, row = 0, col = 0;
  bool rowAbs = false, colAbs = false, fullRow = false, fullCol = false;
  ASSERT_TRUE(TCellAddress::ReadR1C1Ref(u"R1048577C1+1", pos, false, 0, 0, rowAbs, colAbs, row, col, fullRow, fullCol,
                                        8192));
  EXPECT_EQ(row, 1048577);
  EXPECT_EQ(col, 1);
  EXPECT_EQ(pos, 10);
  // forceAbs leaves the caller's flags alone.
  pos = 0;
  rowAbs = colAbs = false;
  ASSERT_TRUE(TCellAddress::ReadR1C1Ref(u"R2C2", pos, true, 0, 0, rowAbs, colAbs, row, col, fullRow, fullCol, 8192));
  EXPECT_FALSE(rowAbs);
  EXPECT_FALSE(colAbs);
}

TEST(CellAddressR1C1, ReadingPastTheFormulaLengthRaises) {
  TCellAddress a;
  const UString longRef = u"R" + UString(9000, u'0') + u"C1";
  EXPECT_THROW(a.TrySetCellRef(longRef, TReferenceStyle::R1C1, 1, 1), EDedoDivCoreException);
}

TEST(CellAddressR1C1, WritesOffsetsFromTheFormulaCell) {
  // The formula cell is row 5, column 3 (0-based 4 and 2).
  EXPECT_EQ(TCellAddress::Create(6, 3).CellRefR1C1(4, 2), u"R[1]C");
  EXPECT_EQ(TCellAddress::Create(1, 1).CellRefR1C1(4, 2), u"R[-4]C[-2]");
  EXPECT_EQ(TCellAddress::Create(u"My Sheet", 6, 3, true, true).CellRefR1C1(4, 2), u"'My Sheet'!R6C3");
  EXPECT_EQ(TCellAddress::GetR1SimpleRef(7, -1, false), u"[7]");  // ADDRESS prints plain offsets
}

TEST(CellAddressLimits, The97ModeEndsAtIV65536) {
  testsupport::ExcelVersionGuard guard(TExcelVersion::v97_2003);
  TCellAddress a;
  ASSERT_TRUE(a.TrySetCellRef(u"IV65536"));
  EXPECT_EQ(a.Row(), 65536);
  EXPECT_EQ(a.Col(), 256);
  for (const char16_t* bad : {u"IW1", u"A65537", u"AAA1"}) EXPECT_FALSE(a.TrySetCellRef(bad)) << U8(bad);
  EXPECT_FALSE(a.TrySetCellRef(u"R65537C1", TReferenceStyle::R1C1, 1, 1));
  ASSERT_TRUE(a.TrySetCellRef(u"R[-1]C", TReferenceStyle::R1C1, 1, 1));
  EXPECT_EQ(a.Row(), 65536);
  EXPECT_FALSE(TCellAddress::NameIsReserved(u"XFD1"));
}

TEST(CellAddressNames, ReservedNamesReadAsReferencesOrConstants) {
  for (const char16_t* reserved : {u"A1", u"XFD1", u"$A$1", u"R", u"r", u"c", u"RC", u"rc", u"R2D2", u"R1C1", u"C3",
                                   u"R[1]", u"TRUE", u"False", u"Sheet1!A1"})
    EXPECT_TRUE(TCellAddress::NameIsReserved(reserved)) << U8(reserved);
  for (const char16_t* free : {u"Rate", u"Sales", u"XFE1", u"ABCD1", u"", u"Sheet1", u"R0", u"Truth", u"_A1"})
    EXPECT_FALSE(TCellAddress::NameIsReserved(free)) << U8(free);
  // One notation only.
  EXPECT_FALSE(TCellAddress::NameIsReserved(u"R2C2", true, TReferenceStyle::A1));
  EXPECT_TRUE(TCellAddress::NameIsReserved(u"R2C2", true, TReferenceStyle::R1C1));
  EXPECT_FALSE(TCellAddress::NameIsReserved(u"B2", true, TReferenceStyle::R1C1));
}

} }  // namespace
}  // namespace dedodiv
