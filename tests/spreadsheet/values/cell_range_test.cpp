// Cell ranges, 3-D ranges, the small cell records and the reader of range
// text with workbook files and sheet spans (against a stub workbook).

#include "spreadsheet/values/cell_range.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "spreadsheet/core/dictionary.h"
#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/formula/cell_address_helper.h"
#include "spreadsheet/values/stub_workbook.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using testing_support::TStubWorkbook;

std::string U8(const UString& s) { return std::string(s.begin(), s.end()); }

TEST(XlsCellRange, PlacesTransposesAndShiftsWithoutNormalising) {
  const TXlsCellRange r = TXlsCellRange::Create(2, 1, 4, 2);
  EXPECT_EQ(r.Offset(10, 3), TXlsCellRange::Create(10, 3, 12, 4));
  EXPECT_EQ(r.OffsetForIns(10, 3, TZozInsertMode::ShiftColRight), TXlsCellRange::Create(0, 3, 2, 4));
  EXPECT_EQ(r.OffsetForIns(10, 3, TZozInsertMode::ShiftRowDown), TXlsCellRange::Create(10, 0, 12, 1));
  EXPECT_EQ(r.OffsetForIns(10, 3, TZozInsertMode::ShiftRangeDown), r.Offset(10, 3));
  EXPECT_EQ(TXlsCellRange::Create(1, 5, 3, 6).Transpose(), TXlsCellRange::Create(5, 1, 6, 3));
  EXPECT_EQ(r.Inc().Dec(), r);
  EXPECT_EQ(TXlsCellRange::Null().Inc().HasValue, false);
  EXPECT_EQ(TXlsCellRange::Null().RowCount(), 1);
  EXPECT_EQ(TXlsCellRange::Null().Top, -1);
  EXPECT_EQ(TXlsCellRange::Create().RowCount(), 1);
  EXPECT_EQ(TXlsCellRange::FullRange(), TXlsCellRange::Create(1, 1, 1048576, 16384));
  EXPECT_EQ(r.RowCount(), 3);
  EXPECT_EQ(r.ColCount(), 2);
  EXPECT_TRUE(r.Contains(4, 1));
  EXPECT_FALSE(r.Contains(5, 1));
  EXPECT_FALSE(r.HasCol(3));
  EXPECT_TRUE(TXlsCellRange::Create(3, 3, 3, 3).IsOneCell());
  EXPECT_FALSE(TXlsCellRange::Null().IsOneCell());
}

TEST(XlsCellRange, EqualityCoversEveryFieldAndHashesAgree) {
  const TXlsCellRange a = TXlsCellRange::Create(1, 2, 3, 4);
  TXlsCellRange noValue = a;
  noValue.HasValue = false;
  for (const TXlsCellRange& other : {TXlsCellRange::Create(0, 2, 3, 4), TXlsCellRange::Create(1, 0, 3, 4),
                                     TXlsCellRange::Create(1, 2, 0, 4), TXlsCellRange::Create(1, 2, 3, 0), noValue})
    EXPECT_NE(a, other);
  EXPECT_EQ(a.GetHashCode(), TXlsCellRange::Create(1, 2, 3, 4).GetHashCode());
  EXPECT_NE(a.GetHashCode(), noValue.GetHashCode());
}

TEST(XlsCellRange, TopCellOfAListOfRanges) {
  const std::vector<TXlsCellRange> ranges = {TXlsCellRange::Create(4, 2, 5, 9), TXlsCellRange::Create(2, 7, 3, 8)};
  EXPECT_EQ(TXlsCellRange::CalcTopCell(ranges, false), TCellAddress::Create(2, 2));
  EXPECT_EQ(TXlsCellRange::CalcTopCell(ranges, true), TCellAddress::Create(3, 3));
  EXPECT_EQ(TXlsCellRange::CalcTopCell({}, true), TCellAddress::Create(1, 1));
  EXPECT_EQ(TXlsCellRange::CalcTopCell({}, false), TCellAddress::Create(0, 0));
}

TEST(XlsCellRange, CellRefReadsRangeTextAndWritesItBack) {
  const struct {
    const char16_t* text;
    int32_t top, left, bottom, right;
  } cases[] = {
      {u"A1:C3", 1, 1, 3, 3},         {u"$B$2", 2, 2, 2, 2},         {u"A:B", 1, 1, 1048576, 2},
      {u"3:1", 1, 1, 3, 16384},       {u"B2:A1", 2, 2, 1, 1},        {u"  a1:b2\t", 1, 1, 2, 2},
      {u"$C:$A", 1, 1, 1048576, 3},
  };
  for (const auto& c : cases) {
    const TXlsCellRange r = TXlsCellRange::Create(c.text);
    EXPECT_EQ(r, TXlsCellRange::Create(c.top, c.left, c.bottom, c.right)) << U8(c.text);
    EXPECT_EQ(TXlsCellRange::Create(r.CellRef()), r) << U8(c.text);
  }
  EXPECT_EQ(TXlsCellRange::Create(2, 2, 5, 3).CellRef(), u"B2:C5");
  EXPECT_EQ(TXlsCellRange::Create(2, 2, 2, 2).CellRef(), u"B2");
}

TEST(XlsCellRange, BadRangeTextRaisesAndKeepsTheRange) {
  TXlsCellRange r = TXlsCellRange::Create(7, 7, 8, 8);
  const TXlsCellRange before = r;
  for (const char16_t* bad : {u"Sheet1!A1", u"A1:B2:C3", u"A1:", u"A:1", u"A1:B", u"R1C1", u"A1048577", u"   "}) {
    try {
      r.Set_CellRef(bad);
      ADD_FAILURE() << U8(bad);
    } catch (const EDedoDivCoreException& e) {
      EXPECT_EQ(e.ErrorCode(), TZozErr::ErrInvalidRef) << U8(bad);
    }
    EXPECT_EQ(r, before) << U8(bad);
  }
  try {
    r.Set_CellRef(u"Sheet1!A1");
  } catch (const EDedoDivCoreException& e) {
    EXPECT_EQ(e.Message(), u"Invalid Cell: \"Sheet1!A1\"");
  }
  try {
    r.Set_CellRef(u"");
    FAIL();
  } catch (const EDedoDivCoreException& e) {
    EXPECT_EQ(e.ErrorCode(), TZozErr::ErrInvalidRange);
    EXPECT_EQ(e.Message(), u"Invalid range: \"null\". A valid range is for example A1:A2");
  }
}

TEST(Xls3DRange, OneCellMeansOneSheetAndEqualityTakesTheFileName) {
  EXPECT_TRUE(TXls3DRange::Create(2, 2, 5, 5, 5, 5).IsOneCell());
  EXPECT_FALSE(TXls3DRange::Create(1, 2, 5, 5, 5, 5).IsOneCell());
  EXPECT_FALSE(TXls3DRange::Null().IsOneCell());
  const TXls3DRange a = TXls3DRange::Create(u"Book.xlsx", 1, 2, 3, 4, 5, 6);
  EXPECT_EQ(a, TXls3DRange::Create(u"Book.xlsx", 1, 2, 3, 4, 5, 6));
  EXPECT_EQ(a.GetHashCode(), TXls3DRange::Create(u"Book.xlsx", 1, 2, 3, 4, 5, 6).GetHashCode());
  EXPECT_NE(a, TXls3DRange::Create(u"book.xlsx", 1, 2, 3, 4, 5, 6));
  EXPECT_NE(a, TXls3DRange::Create(u"Book.xlsx", 1, 3, 3, 4, 5, 6));
  EXPECT_NE(TXls3DRange::Create(0, 0, 0, 0, 0, 0), TXls3DRange::Null());
}

TEST(CellAddressRange, RefusesNullCornersAndChecksItsCorners) {
  TCellAddressRange r;
  EXPECT_TRUE(r.IsNull());
  try {
    r.Set_TopLeft(TCellAddress::Empty());
    FAIL();
  } catch (const EDedoDivCoreException& e) {
    EXPECT_EQ(e.ErrorCode(), TZozErr::ErrNullParameter);
    EXPECT_EQ(e.Message(), u"The parameter \"TopLeft\" cannot be null.");
  }
  EXPECT_THROW(TCellAddressRange::Create(TCellAddress::Create(1, 1), TCellAddress()), EDedoDivCoreException);
  EXPECT_TRUE(r.IsNull());

  auto valid = [](int32_t r1, int32_t c1, int32_t r2, int32_t c2) {
    return TCellAddressRange::Create(TCellAddress::Create(r1, c1), TCellAddress::Create(r2, c2)).HasValidAddress();
  };
  EXPECT_TRUE(valid(1, 1, 2, 2));
  EXPECT_TRUE(valid(1, 1, 1048576, 16384));
  EXPECT_FALSE(valid(2, 2, 1, 1));
  EXPECT_FALSE(valid(1, 1, 1048577, 1));
  EXPECT_FALSE(valid(1, 1, 1, 16385));
  EXPECT_FALSE(valid(0, 1, 1, 1));
}

TEST(CellRecords, KeysWorkInTheLibraryDictionary) {
  TuDictionary<TCellRowAndCol, int32_t> d(TCellRowAndColComparer::Instance());
  for (int32_t row = 1; row <= 50; ++row)
    for (int32_t col = 1; col <= 20; ++col) d.Add(TCellRowAndCol::Create(row, col), row * 100 + col);
  int32_t v = 0;
  ASSERT_TRUE(d.TryGetValue(TCellRowAndCol::Create(37, 12), v));
  EXPECT_EQ(v, 3712);
  EXPECT_FALSE(d.TryGetValue(TCellRowAndCol::Create(12, 37), v));

  const auto a = TCellAddressWithFileName::Create(u"a.xlsx", TCellAddress::Create(1, 2));
  EXPECT_EQ(a, TCellAddressWithFileName::Create(u"a.xlsx", TCellAddress::Create(1, 2)));
  EXPECT_NE(a, TCellAddressWithFileName::Create(u"A.xlsx", TCellAddress::Create(1, 2)));
  EXPECT_NE(a, TCellAddressWithFileName::Create(u"a.xlsx", TCellAddress::Create(1, 2, true, false)));

  EXPECT_TRUE(TColumnBlock::Create(1, 3, 2560, 0x0001, 15).Hidden());
  EXPECT_FALSE(TColumnBlock::Create(1, 3, 2560, 0x0700, 15).Hidden());
}

struct Parsed {
  bool ok = false;
  TFormulaWorkbook* xls = nullptr;
  UString fileName;
  int32_t sheet1 = 0, sheet2 = 0, row1 = 0, col1 = 0, row2 = 0, col2 = 0;
};

Parsed Parse(TDrawingWorkbook* xls, const UString& text, TReferenceStyle style = TReferenceStyle::A1,
             int32_t currentRow = 1, int32_t currentCol = 1) {
  Parsed p;
  p.ok = TCellAddressHelper::TryParseAddress(xls, text, 7, p.xls, p.fileName, p.sheet1, p.sheet2, p.row1, p.col1,
                                             p.row2, p.col2, style, currentRow, currentCol);
  return p;
}

class RangeTextWithWorkbook : public ::testing::Test {
 protected:
  TStubWorkbook book{{u"Sheet1", u"My Sheet", u"Sheet3", u"It's"}};
  TStubWorkbook other{{u"Data", u"Sheet1"}};
  void SetUp() override { book.Workspace[u"Other.xlsx"] = &other; }
};

TEST_F(RangeTextWithWorkbook, FindsSheetsSpansAndLinkedWorkbooks) {
  Parsed p = Parse(&book, u"'My Sheet'!B2");
  ASSERT_TRUE(p.ok);
  EXPECT_EQ(p.xls, &book);
  EXPECT_EQ(p.sheet1, 2);
  EXPECT_EQ(p.sheet2, 2);
  EXPECT_EQ(p.row1, 2);
  EXPECT_EQ(p.col2, 2);

  p = Parse(&book, u"Sheet1:Sheet3!A1:$C$4");
  ASSERT_TRUE(p.ok);
  EXPECT_EQ(p.sheet1, 1);
  EXPECT_EQ(p.sheet2, 3);
  EXPECT_EQ(p.row2, 4);
  EXPECT_EQ(p.col2, 3);

  p = Parse(&book, u"'It''s'!A1");
  ASSERT_TRUE(p.ok);
  EXPECT_EQ(p.sheet1, 4);

  for (const char16_t* linked : {u"[Other.xlsx]Sheet1!A1", u"'C:\\data\\[Other.xlsx]Sheet1'!A1"}) {
    p = Parse(&book, linked);
    ASSERT_TRUE(p.ok) << U8(linked);
    EXPECT_EQ(p.xls, &other);
    EXPECT_EQ(p.fileName, u"Other.xlsx");
    EXPECT_EQ(p.sheet1, 2);
  }

  p = Parse(&book, u"B3");
  ASSERT_TRUE(p.ok);
  EXPECT_EQ(p.sheet1, 7);  // the active sheet
  EXPECT_EQ(p.sheet2, 7);
}

TEST_F(RangeTextWithWorkbook, RefusesMissingSheetsAndMalformedText) {
  for (const char16_t* bad : {u"Nope!A1", u"[Missing.xlsx]Sheet1!A1", u"[Other.xlsx]Nope!A1", u"Sheet1:Nope!A1",
                              u"Sheet1:Sheet3:Sheet1!A1", u"Sheet1!", u"'My Sheet'x!B2", u"'My Sheet!B2",
                              u"Sheet1!A1:B2:C3", u"Sheet1!A0"})
    EXPECT_FALSE(Parse(&book, bad).ok) << U8(bad);
  EXPECT_FALSE(Parse(nullptr, u"Sheet1!A1").ok);
  TFormulaWorkbook* xls = nullptr;
  UString fileName;
  int32_t s1, s2, r1, c1, r2, c2;
  EXPECT_THROW(TCellAddressHelper::ParseAddress(&book, u"Nope!A1", 1, xls, fileName, s1, s2, r1, c1, r2, c2),
               EDedoDivCoreException);
}

TEST_F(RangeTextWithWorkbook, WholeRowsAndColumnsInBothNotations) {
  const struct {
    const char16_t* text;
    TReferenceStyle style;
    int32_t row1, col1, row2, col2;
  } cases[] = {
      {u"C:A", TReferenceStyle::A1, 1, 1, 1048576, 3},
      {u"5:2", TReferenceStyle::A1, 2, 1, 5, 16384},
      {u"Sheet1!$B:$B", TReferenceStyle::A1, 1, 2, 1048576, 2},
      {u"R2:R4", TReferenceStyle::R1C1, 2, 1, 4, 16384},
      {u"C3", TReferenceStyle::R1C1, 1, 3, 1048576, 3},
      {u"R[1]", TReferenceStyle::R1C1, 6, 1, 6, 16384},
      {u"R1C1:R[1]C[1]", TReferenceStyle::R1C1, 1, 1, 6, 4},
  };
  for (const auto& c : cases) {
    const Parsed p = Parse(&book, c.text, c.style, 5, 3);
    ASSERT_TRUE(p.ok) << U8(c.text);
    EXPECT_EQ(p.row1, c.row1) << U8(c.text);
    EXPECT_EQ(p.col1, c.col1) << U8(c.text);
    EXPECT_EQ(p.row2, c.row2) << U8(c.text);
    EXPECT_EQ(p.col2, c.col2) << U8(c.text);
  }
  // A whole row joined to a whole column or a cell is no range.
  for (const char16_t* bad : {u"R2:C3", u"R2:R3C3", u"R1048577"})
    EXPECT_FALSE(Parse(&book, bad, TReferenceStyle::R1C1, 5, 3).ok) << U8(bad);
}

TEST(CellAddressHelperText, SplitsFileNamesAndUnquotes) {
  const struct {
    const char16_t* text;
    const char16_t* file;
    const char16_t* rest;
  } splits[] = {
      {u"'[Book 1.xlsx]My Sheet'", u"Book 1.xlsx", u"My Sheet"},
      {u"C:\\data\\[Book2.xlsx]Sheet1", u"Book2.xlsx", u"Sheet1"},
      {u"[Book1]", u"", u"[Book1]"},
      {u"Sheet1", u"", u"Sheet1"},
      {u"]x", u"", u"]x"},
  };
  for (const auto& s : splits) {
    UString file, rest;
    TCellAddressHelper::SplitFileName(s.text, file, rest);
    EXPECT_EQ(file, s.file) << U8(s.text);
    EXPECT_EQ(rest, s.rest) << U8(s.text);
  }
  const struct {
    const char16_t* text;
    const char16_t* result;
  } unquotes[] = {{u"'It''s'", u"It's"}, {u"'ab'cd", u"abcd"}, {u"'abc", u"'abc"},
                  {u"x'y'", u"x'y'"},   {u"'", u"'"},         {u"''", u""}};
  for (const auto& u : unquotes) EXPECT_EQ(TCellAddressHelper::UnQuote(u.text), u.result) << U8(u.text);
}

} }  // namespace
}  // namespace dedodiv
