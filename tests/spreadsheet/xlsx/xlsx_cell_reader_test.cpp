// Rows, cells and formulas of a sheet part's "sheetData": where rows and
// cells land, every value type, the errors of bad values, rows and columns
// outside the sheet, and normal, shared, array and data-table formulas with
// their cached results. Formulas go through a builder that keeps their texts
// (xlsx_formula_double.h).

#include "spreadsheet/xlsx/xlsx_cell_reader.h"

#include <gtest/gtest.h>

#include <functional>

#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/records/row_records.h"
#include "spreadsheet/records/sst.h"
#include "spreadsheet/xlsx/xlsx_sheet_test_support.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace xlsx_test;

template <class F>
TXlsErr XlsCode(F&& f) {
  try {
    f();
  } catch (const EDedoDivZizAduzuviException& e) {
    return e.ErrorCode();
  }
  return TXlsErr(-1);
}

template <class F>
TZozErr ZozCode(F&& f) {
  try {
    f();
  } catch (const EDedoDivCoreException& e) {
    return e.ErrorCode();
  }
  return TZozErr(-1);
}

TEST(XlsxCellReader, RowsAndColumnsFollowTheCountersUnlessTold) {
  SheetRead s;
  s.ReadData(
      "<row><c><v>1</v></c><c><v>2</v></c><c><v>3</v></c></row>"  // no r anywhere: row 1, columns A to C
      "<row r=\"4\"><c r=\"D5\"><v>4</v></c><c><v>5</v></c><c r=\"$b9\"><v>6</v></c></row>"
      "<row><c r=\" \"><v>7</v></c><c r=\"9\"><v>8</v></c></row>");
  EXPECT_EQ(s.Value(0, 0).AsNumber(), 1);
  EXPECT_EQ(s.Value(0, 2).AsNumber(), 3);
  EXPECT_EQ(s.Value(3, 3).AsNumber(), 4) << "a cell lands in its row element's row, whatever its r says";
  EXPECT_EQ(s.Value(3, 4).AsNumber(), 5);
  EXPECT_EQ(s.Value(3, 1).AsNumber(), 6) << "column letters in any case, after a $";
  EXPECT_EQ(s.Value(4, 0).AsNumber(), 7) << "a row without r follows the previous one; a blank r is no column";
  EXPECT_EQ(s.Value(4, 1).AsNumber(), 8) << "an r without letters takes the next column";
  EXPECT_EQ(s.Sheet.Cells->Count(), 5);
}

TEST(XlsxCellReader, ValuesOfEveryType) {
  SheetRead s;
  s.Globals.SST->LoadXml(nullptr, u"zero", {});
  s.Globals.SST->LoadXml(nullptr, u"one", {});
  s.ReadData(
      "<row r=\"1\">"
      "<c r=\"A1\"><v>2.5</v></c><c r=\"B1\" t=\"n\"><v>1e300</v></c><c r=\"C1\"><v>abc</v></c>"
      "<c r=\"D1\" t=\"b\"><v>1</v></c><c r=\"E1\" t=\"b\"><v>false</v></c><c r=\"F1\" t=\"e\"><v>#N/A</v></c>"
      "<c r=\"G1\" t=\"s\"><v>1</v></c><c r=\"H1\" t=\"str\"><v>abc</v></c>"
      "<c r=\"I1\" t=\"inlineStr\"><is><t>inline</t></is></c><c r=\"J1\" t=\"inlineStr\"></c>"
      "<c r=\"K1\" t=\"d\"><v>2024-02-29T12:00:00</v></c><c r=\"L1\" s=\"3\" t=\"s\"/>"
      "<c r=\"M1\" t=\"n\"><v></v></c><c r=\"N1\"><f></f><v>7</v></c><c r=\"O1\" t=\"x\"><v>-3</v></c>"
      "</row>");
  EXPECT_EQ(s.Value(0, 0).AsNumber(), 2.5);
  EXPECT_EQ(s.Value(0, 1).AsNumber(), 1e300) << "a number RK cannot hold";
  EXPECT_EQ(s.Value(0, 2).AsError(), TZozFormulaErrorValue::ErrNull) << "an untyped value that is no number";
  EXPECT_TRUE(s.Value(0, 3).AsBoolean());
  EXPECT_FALSE(s.Value(0, 4).AsBoolean());
  EXPECT_EQ(s.Value(0, 5).AsError(), TZozFormulaErrorValue::ErrNA);
  EXPECT_EQ(Utf8(s.Value(0, 6).ToSimpleString()), "one") << "a shared string by its index";
  EXPECT_EQ(Utf8(s.Value(0, 7).ToSimpleString()), "abc");
  EXPECT_NE(s.Cell(0, 7).Get_AsLabel(), nullptr) << "a \"str\" text ends in the string table";
  EXPECT_EQ(Utf8(s.Value(0, 8).ToSimpleString()), "inline");
  EXPECT_TRUE(s.Value(0, 9).IsString()) << "an inline string without content is an empty string";
  EXPECT_EQ(Utf8(s.Value(0, 9).ToSimpleString()), "");
  EXPECT_DOUBLE_EQ(s.Value(0, 10).AsNumber(), 45351.5) << "dates are kept as serial numbers";
  EXPECT_TRUE(s.Cell(0, 11).Get_IsBlank());
  EXPECT_EQ(s.Cell(0, 11).Get_XF(), 3) << "an empty cell keeps its format whatever its type";
  EXPECT_TRUE(s.Cell(0, 12).Get_IsBlank()) << "an empty v is a blank";
  EXPECT_EQ(s.Value(0, 13).AsNumber(), 7) << "an empty formula leaves a value cell";
  EXPECT_EQ(s.Value(0, 14).AsNumber(), -3) << "an unknown type reads as a number";
}

// An inline text is handed to the string table as read: equal texts, inline
// or shared, end in one entry that counts every cell using it.
TEST(XlsxCellReader, InlineTextsShareTheirEntry) {
  SheetRead s;
  s.Globals.SST->LoadXml(nullptr, u"a text past the short-string room", {});
  s.ReadData(
      "<row r=\"1\">"
      "<c r=\"A1\" t=\"inlineStr\"><is><t>a text past the short-string room</t></is></c>"
      "<c r=\"B1\" t=\"inlineStr\"><is><t>a text past </t><t>the short-string room</t></is></c>"
      "<c r=\"C1\" t=\"s\"><v>0</v></c><c r=\"D1\" t=\"inlineStr\"><is><t>another</t></is></c>"
      "</row>");
  ASSERT_EQ(s.Globals.SST->Count(), 2);
  const TSSTEntry* shared = s.Cell(0, 0).Get_AsLabel();
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(s.Cell(0, 1).Get_AsLabel(), shared);
  EXPECT_EQ(s.Cell(0, 2).Get_AsLabel(), shared);
  EXPECT_EQ(shared->Refs(), 3);
  EXPECT_EQ(Utf8(s.Value(0, 3).ToSimpleString()), "another");
}

// The texts of a cell are read into strings reused from cell to cell: a
// cell must see nothing of the one before.
TEST(XlsxCellReader, EveryCellReadsItsTextsAfresh) {
  SheetRead s;
  s.ReadData(
      "<row r=\"1\">"
      "<c t=\"inlineStr\"><is><t>first</t><t> then more, past the short room</t></is></c>"
      "<c t=\"inlineStr\"><is><t>next</t></is></c>"
      "<c t=\"inlineStr\"></c>"
      "<c><v>123456.789012345</v></c><c><v>2</v></c>"
      "<c t=\"str\"><v>a text result past the short room</v></c><c t=\"str\"><v>ab</v></c>"
      "<c t=\"inlineStr\"><f>B9</f><is><t>in is</t></is></c><c t=\"inlineStr\"><f>B9</f><v>in v</v></c>"
      "<c t=\"e\"><v>#N/A</v></c><c><v>3</v></c>"
      "</row>");
  EXPECT_EQ(Utf8(s.Value(0, 0).ToSimpleString()), "first then more, past the short room");
  EXPECT_EQ(Utf8(s.Value(0, 1).ToSimpleString()), "next") << "nothing of the string before";
  EXPECT_TRUE(s.Value(0, 2).IsString());
  EXPECT_EQ(Utf8(s.Value(0, 2).ToSimpleString()), "") << "an inline string without content";
  EXPECT_EQ(s.Value(0, 3).AsNumber(), 123456.789012345);
  EXPECT_EQ(s.Value(0, 4).AsNumber(), 2);
  EXPECT_EQ(Utf8(s.Value(0, 5).ToSimpleString()), "a text result past the short room");
  EXPECT_EQ(Utf8(s.Value(0, 6).ToSimpleString()), "ab");
  EXPECT_EQ(Utf8(s.Formula(0, 7)->Value.AsString()), "in is");
  EXPECT_EQ(Utf8(s.Formula(0, 8)->Value.AsString()), "in v");
  EXPECT_EQ(s.Value(0, 9).AsError(), TZozFormulaErrorValue::ErrNA);
  EXPECT_EQ(s.Value(0, 10).AsNumber(), 3);
}

// Numbers are read straight into the cell, in the entry when RK holds them;
// with and without t="n" the value is the nearest double to the text, the
// blanks around it passed over, whatever the length of the text.
TEST(XlsxCellReader, NumbersReadAsTheirNearestDouble) {
  const std::string longDigits = std::string(70, '9') + ".5";
  const struct {
    std::string text;
    double value;
  } cases[] = {
      {"0", 0}, {"-0", 0}, {"42", 42}, {"-12858", -12858}, {"712.343", 712.343}, {"194095.48", 194095.48},
      {"0.1826", 0.1826}, {"+3", 3}, {" 12 ", 12}, {"007", 7}, {"1E5", 1e5}, {"2.5e-3", 2.5e-3},
      {"1e300", 1e300}, {"-1e-400", 0}, {"536870912", 536870912}, {"-536870913", -536870913},
      {"123456789012345678", 123456789012345678.0}, {longDigits, 1e70}, {"0.1000000000000000055511151231257827", 0.1},
      // Whole numbers of up to 15 digits take a short road; 16 digits and
      // more the general one, which rounds 2^53 + 1 to even.
      {"999999999999999", 999999999999999.0}, {"-000000000000001", -1}, {"9007199254740993", 9007199254740992.0},
      {"-9007199254740993", -9007199254740992.0}, {"0000000000000000000042", 42},
  };
  for (const char* typed : {"", " t=\"n\""}) {
    std::string row = "<row>";
    for (const auto& c : cases) row += std::string("<c") + typed + "><v>" + c.text + "</v></c>";
    SheetRead s;
    s.ReadData(row + "</row>");
    int32_t col = 0;
    for (const auto& c : cases) {
      SCOPED_TRACE(c.text + typed);
      const TCellValue v = s.Value(0, col++);
      ASSERT_TRUE(v.IsNumber());
      EXPECT_EQ(v.AsNumber(), c.value);
    }
  }
  // Texts that only look like whole numbers are no numbers.
  SheetRead s;
  s.ReadData("<row><c><v>-</v></c><c><v>--1</v></c><c><v>1-</v></c><c><v>1 2</v></c><c><v>\xd9\xa3</v></c></row>");
  for (int32_t col = 0; col < 5; ++col) EXPECT_EQ(s.Value(0, col).AsError(), TZozFormulaErrorValue::ErrNull) << col;
}

TEST(XlsxCellReader, DatesFollowTheWorkbookDateSystem) {
  SheetRead s;
  TXlsxSheetReadOptions o = s.Options();
  o.Cells.Dates1904 = true;
  s.ReadWith("<sheetData><row><c t=\"d\"><v>2024-02-29T12:00:00</v></c></row></sheetData>", std::move(o));
  EXPECT_DOUBLE_EQ(s.Sheet.Cells->GetCell(0, 0).GetValue(nullptr).AsNumber(), 45351.5 - 1462);
}

TEST(XlsxCellReader, BadValuesRaise) {
  const struct {
    const char* cell;
    TZozErr zoz;
    TXlsErr xls;
  } cases[] = {
      {"<c t=\"b\"><v>yes</v></c>", TZozErr::ErrInvalidCellValue, TXlsErr(-1)},
      {"<c t=\"e\"><v>#OOPS!</v></c>", TZozErr::ErrInvalidErrorCode, TXlsErr(-1)},
      {"<c t=\"s\"><v>5</v></c>", TZozErr(-1), TXlsErr::ErrExcelInvalid},  // no such shared string
      {"<c t=\"s\"><v>-1</v></c>", TZozErr(-1), TXlsErr::ErrExcelInvalid},
      {"<c s=\"70000\"><v>1.5</v></c>", TZozErr(-1), TXlsErr::ErrExcelInvalid},  // no such format index
      {"<c s=\"-1\"><f>A1</f></c>", TZozErr(-1), TXlsErr::ErrExcelInvalid},
  };
  for (const auto& c : cases) {
    SheetRead s;
    const std::string xml = std::string("<row>") + c.cell + "</row>";
    if (c.zoz != TZozErr(-1))
      EXPECT_EQ(ZozCode([&] { s.ReadData(xml); }), c.zoz) << c.cell;
    else
      EXPECT_EQ(XlsCode([&] { s.ReadData(xml); }), c.xls) << c.cell;
  }
  SheetRead n;
  EXPECT_ANY_THROW(n.ReadData("<row><c t=\"n\"><v>abc</v></c></row>")) << "a typed number must be a number";
}

TEST(XlsxCellReader, RowPropertiesAndTheDefaultHeight) {
  SheetRead s;
  s.Sheet.SheetGlobals->DefRowHeight = std::make_unique<TDefaultRowHeightRecord>();
  s.Sheet.SheetGlobals->DefRowHeight->Set_Height(400);
  s.ReadData(
      "<row r=\"1\" s=\"5\" customFormat=\"1\" ht=\"30.5\" customHeight=\"1\" hidden=\"1\" outlineLevel=\"2\" "
      "thickBot=\"1\"><c><v>1</v></c><x:extra xmlns:x=\"urn:x\"/></row>"
      "<row r=\"2\"/><row r=\"3\" ht=\"99999\"/><row r=\"4\" s=\"6\"/>");
  const TRowRecord& r1 = *s.Sheet.Cells->Cells(0).RowRecord;
  EXPECT_EQ(r1.Get_XF(), 5);
  EXPECT_EQ(r1.Get_Height(), 610);
  EXPECT_TRUE(r1.IsHidden());
  EXPECT_FALSE(r1.IsAutoHeight());
  EXPECT_EQ(r1.GetRowOutlineLevel(), 2);
  EXPECT_TRUE(r1.ThickBottom());
  ASSERT_TRUE(r1.FutureStorage) << "an unknown child of a row is kept with the row";
  EXPECT_EQ(r1.FutureStorage->Count(), 1);
  EXPECT_EQ(s.Sheet.Cells->Cells(1).RowRecord->Get_Height(), 400) << "a row without ht has the sheet's default";
  EXPECT_EQ(s.Sheet.Cells->Cells(2).RowRecord->Get_Height(), TRowRecord::MaxRowHeight);
  EXPECT_EQ(s.Sheet.Cells->Cells(3).RowRecord->Get_XF(), 0) << "a format without customFormat is not the row's";
}

TEST(XlsxCellReader, RowsAndColumnsOutsideTheSheetAreRefusedNotWrapped) {
  const char* rows[] = {
      "<row r=\"0\"><c><v>1</v></c></row>",
      "<row r=\"-5\"/>",
      "<row r=\"1048577\"><c><v>1</v></c></row>",
      "<row r=\"2147483647\"/>",
      "<row><c r=\"XFD1\"><v>1</v></c><c><v>2</v></c></row>",  // the implied column after the last
  };
  for (const char* row : rows) {
    SheetRead s;
    EXPECT_EQ(XlsCode([&] { s.ReadData(row); }), TXlsErr::ErrExcelInvalid) << row;
  }
  // In recovery mode they are dropped with a trace entry and reading goes on.
  std::vector<std::string> traced;
  TDedoDivTrace::Set_OnError([&](TDedoDivErrorInfo& e) {
    EXPECT_EQ(e.Get_Error(), TDedoDivError::RecoveryInvalidCell);
    traced.push_back(Utf8(e.Get_Message()));
  });
  SheetRead s;
  s.ReadData(std::string(rows[0]) + rows[4] + "<row r=\"7\"><c><v>3</v></c><c><v>x1</v></c></row>", true);
  TDedoDivTrace::Set_OnError(nullptr);
  ASSERT_EQ(traced.size(), 3u);
  EXPECT_NE(traced[0].find("row 0 is outside"), std::string::npos) << traced[0];
  EXPECT_NE(traced[2].find("\"x1\""), std::string::npos) << "a value read as #NULL! is reported too";
  EXPECT_EQ(s.Value(0, 16383).AsNumber(), 1);
  EXPECT_TRUE(s.Value(0, 0).IsEmpty()) << "the column after the last never lands on column A";
  EXPECT_EQ(s.Value(6, 0).AsNumber(), 3);
}

TEST(XlsxCellReader, FormulasWithTheirCachedResults) {
  SheetRead s;
  s.ReadData(
      "<row>"
      "<c><f>A2*2</f><v>4</v></c><c><f ca=\"1\" bx=\"1\">=A2*2</f></c>"
      "<c t=\"e\"><f>1/0</f><v>#DIV/0!</v></c><c t=\"str\"><f>\"a\"&amp;\"b\"</f><v>ab</v></c>"
      "<c t=\"b\"><f>TRUE</f><v>1</v></c><c><f>X</f><v></v></c>"
      "<c t=\"inlineStr\"><f>B9</f><v>POI rocks!</v></c><c t=\"inlineStr\"><f>B9</f><is><t>in is</t></is></c>"
      "</row>");
  TFormulaTextRecord* a = s.Formula(0, 0);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(Utf8(a->Text), "=A2*2");
  EXPECT_EQ(Utf8(a->Origin), "A1");
  EXPECT_EQ(a->Value.AsNumber(), 4);
  TFormulaTextRecord* b = s.Formula(0, 1);
  EXPECT_EQ(b->Text, a->Text) << "one leading = is the same formula";
  EXPECT_TRUE(b->Value.IsEmpty()) << "no v: nothing cached";
  EXPECT_EQ(b->Options, 1);
  EXPECT_TRUE(b->Bx);
  EXPECT_EQ(s.Formula(0, 2)->Value.AsError(), TZozFormulaErrorValue::ErrDiv0);
  EXPECT_EQ(Utf8(s.Formula(0, 3)->Value.AsString()), "ab");
  EXPECT_TRUE(s.Formula(0, 4)->Value.AsBoolean());
  EXPECT_TRUE(s.Formula(0, 5)->Value.IsEmpty()) << "an empty v of a formula is no result (the record then holds 0)";
  // A text result written as an inline string, in "v" (as LibreOffice does) or in "is".
  EXPECT_EQ(Utf8(s.Formula(0, 6)->Value.AsString()), "POI rocks!");
  EXPECT_EQ(Utf8(s.Formula(0, 7)->Value.AsString()), "in is");
  EXPECT_EQ(s.Builder.RelativeParses, 0);

}

// Blanks of a text value are its own whether or not the element says so,
// and the mark (or any other attribute of "v") takes nothing away.
TEST(XlsxCellReader, TextValuesKeepTheirBlanks) {
  SheetRead s;
  s.ReadData(
      "<row>"
      "<c t=\"str\"><f>\" \"</f><v xml:space=\"preserve\"> </v></c>"
      "<c t=\"str\"><f>\" \"</f><v> </v></c>"
      "<c t=\"str\"><f>\" a \"</f><v xml:space=\"preserve\" x:other=\"1\" xmlns:x=\"urn:x\"> a </v></c>"
      "<c t=\"str\"><v xml:space=\"preserve\">  </v></c>"
      "<c t=\"str\"><v xml:space=\"preserve\">b </v></c>"
      "</row>");
  EXPECT_EQ(Utf8(s.Formula(0, 0)->Value.AsString()), " ");
  EXPECT_EQ(Utf8(s.Formula(0, 1)->Value.AsString()), " ");
  EXPECT_EQ(Utf8(s.Formula(0, 2)->Value.AsString()), " a ");
  EXPECT_EQ(Utf8(s.Value(0, 3).ToSimpleString()), "  ");
  EXPECT_EQ(Utf8(s.Value(0, 4).ToSimpleString()), "b ");
}

// gnumeric gives a formula's text result as an index into the shared strings
// (t="s"); the file opened to nothing but an error before.
TEST(XlsxCellReader, AFormulaResultMayBeASharedString) {
  SheetRead s;
  s.Globals.SST->LoadXml(nullptr, u"zero", {});
  s.Globals.SST->LoadXml(nullptr, u"high", {});
  s.ReadData(
      "<row><c t=\"s\"><f>IF(B1&gt;50,\"high\",\"low\")</f><v>1</v></c><c t=\"s\"><f>A1</f><v>0</v></c>"
      "<c t=\"s\"><f>A1</f><v>7</v></c><c t=\"s\"><f>A1</f><v>x</v></c><c t=\"s\"><f>A1</f></c></row>");
  ASSERT_NE(s.Formula(0, 0), nullptr);
  EXPECT_EQ(Utf8(s.Formula(0, 0)->Value.AsString()), "high");
  EXPECT_EQ(Utf8(s.Formula(0, 1)->Value.AsString()), "zero");
  for (int32_t col : {2, 3, 4}) {
    ASSERT_NE(s.Formula(0, col), nullptr) << col;
    EXPECT_TRUE(s.Formula(0, col)->Value.IsEmpty()) << col << ": an index that names no string is no result";
  }
  EXPECT_EQ(s.Globals.SST->AttachToSST(1)->Refs(), 1) << "only this look-up's own: the results hold none";
}

TEST(XlsxCellReader, RefusedFormulaTextFailsOrBecomesRefInRecovery) {
  // Refused only when the workbook asks for it and is not in recovery
  // mode; otherwise the formula is #REF! with the result as read.
  SheetRead strict;
  TXlsxSheetReadOptions raising = strict.Options();
  raising.Cells.ErrorOnInvalidFormula = true;
  EXPECT_EQ(XlsCode([&] { strict.ReadWith("<sheetData><row><c><f>#BAD</f></c></row></sheetData>", raising); }),
            TXlsErr::ErrExcelInvalid);
  for (bool recovery : {false, true}) {
    SheetRead s;
    TXlsxSheetReadOptions o = s.Options(recovery);
    o.Cells.ErrorOnInvalidFormula = true;
    if (recovery)
      s.ReadWith("<sheetData><row><c><f>#BAD</f><v>1</v></c></row></sheetData>", o);
    else
      s.ReadData("<row><c><f>#BAD</f><v>1</v></c></row>");
    ASSERT_NE(s.Formula(0, 0), nullptr) << recovery;
    EXPECT_EQ(Utf8(s.Formula(0, 0)->Text), "#REF!");
    EXPECT_EQ(s.Formula(0, 0)->Value.AsNumber(), 1);
  }
}

TEST(XlsxCellReader, SharedFormulaGroups) {
  SheetRead s;
  s.ReadData(
      "<row r=\"1\"><c r=\"B1\"><f t=\"shared\" si=\"0\" ref=\"B1:B9\">A1*2</f></c>"
      "<c r=\"C1\"><f t=\"shared\" si=\"4\"/><v>9</v></c></row>"  // no master yet: a value cell
      "<row r=\"2\"><c r=\"B2\"><f t=\"shared\" si=\"0\">IGNORED</f></c>"
      "<c r=\"C2\"><f t=\"shared\" si=\"4\">A2+1</f></c></row>"  // text: the group's master
      "<row r=\"3\"><c r=\"B3\"><f t=\"shared\" si=\"0\"/></c><c r=\"C3\"><f t=\"shared\" si=\"4\"/></c>"
      "<c r=\"D3\"><f t=\"shared\" si=\"-1\">A3</f></c></row>");
  for (int row : {0, 1, 2}) {
    TFormulaTextRecord* f = s.Formula(row, 1);
    ASSERT_NE(f, nullptr) << row;
    EXPECT_EQ(Utf8(f->Text), "=A1*2");
    EXPECT_EQ(Utf8(f->Origin), "B1") << "every cell of the group gets the master's formula, moved";
    EXPECT_TRUE(f->Shared);
  }
  EXPECT_EQ(s.Value(0, 2).AsNumber(), 9);
  EXPECT_EQ(Utf8(s.Formula(2, 2)->Origin), "C2");
  EXPECT_FALSE(s.Formula(2, 3)->Shared) << "a negative si is a normal formula";
  EXPECT_EQ(s.Builder.RelativeParses, 2) << "masters are parsed with relative references";

  // A second sheetData starts with no groups.
  SheetRead two;
  two.Read("<sheetData><row><c><f t=\"shared\" si=\"0\">A1</f></c></row></sheetData>"
           "<sheetData><row r=\"5\"><c><f t=\"shared\" si=\"0\"/><v>3</v></c></row></sheetData>");
  EXPECT_EQ(two.Value(4, 0).AsNumber(), 3);
}

TEST(XlsxCellReader, ArrayFormulasFillTheirRange) {
  SheetRead s;
  s.ReadData(
      "<row r=\"1\"><c r=\"A1\" s=\"2\"><f t=\"array\" ref=\"A1:B2\" aca=\"1\">C1:D2*2</f><v>1</v></c>"
      "<c r=\"B1\" s=\"3\"><v>2</v></c></row>"
      "<row r=\"2\"><c r=\"A2\"><v>3</v></c></row>");
  TFormulaTextRecord* top = s.Formula(0, 0);
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(Utf8(top->ArrayText), "=C1:D2*2");
  EXPECT_EQ(Utf8(top->PointsAt), "A1");
  EXPECT_EQ(top->ArrayRange.Bottom, 1);
  EXPECT_EQ(top->ArrayRange.Right, 1);
  EXPECT_EQ(top->ArrayOptions, 1);
  EXPECT_EQ(top->Value.AsNumber(), 1);
  const struct {
    int row, col, xf;
    double cached;
  } cells[] = {{0, 1, 3, 2}, {1, 0, 0, 3}, {1, 1, 2, -1}};
  for (const auto& c : cells) {
    TFormulaTextRecord* f = s.Formula(c.row, c.col);
    ASSERT_NE(f, nullptr) << c.row << "," << c.col;
    EXPECT_EQ(Utf8(f->PointsAt), "A1");
    EXPECT_EQ(s.Cell(c.row, c.col).Get_XF(), c.xf) << "the file's own cell gives its format";
    if (c.cached >= 0) {
      ASSERT_TRUE(f->Cached);
      EXPECT_EQ(f->Cached->AsNumber(), c.cached) << "the file's own cell gives the cached result";
    } else {
      EXPECT_FALSE(f->Cached);
    }
  }
}

TEST(XlsxCellReader, AnArrayInsideAnEarlierArrayKeepsTheEarlierOne) {
  // A3 lies in A1's array and brings an array (then a data table) of its
  // own over A3:A5: A3 keeps A1's formula, given the result read for it,
  // and the second range is not filled (its formula went with the cell).
  for (const char* inner : {"<f t=\"array\" ref=\"A3:A5\">B3:B5</f>",
                            "<f t=\"dataTable\" ref=\"A3:A5\" r1=\"B1\"/>"}) {
    SheetRead s;
    s.ReadData(std::string("<row r=\"1\"><c r=\"A1\"><f t=\"array\" ref=\"A1:A3\">C1:C3</f><v>1</v></c></row>"
                           "<row r=\"3\"><c r=\"A3\">") +
               inner + "<v>7</v></c></row>");
    TFormulaTextRecord* kept = s.Formula(2, 0);
    ASSERT_NE(kept, nullptr) << inner;
    EXPECT_EQ(Utf8(kept->PointsAt), "A1") << inner;
    EXPECT_TRUE(kept->Cached) << inner;
    EXPECT_TRUE(s.Value(3, 0).IsEmpty()) << inner;
    EXPECT_TRUE(s.Value(4, 0).IsEmpty()) << inner;
  }
}

TEST(XlsxCellReader, ArrayAndTableRangesAreChecked) {
  // A top-left cell whose formula is empty stays a value cell and fills nothing.
  SheetRead empty;
  empty.ReadData("<row><c><f t=\"array\" ref=\"A1:C3\"/><v>5</v></c></row>");
  EXPECT_EQ(empty.Value(0, 0).AsNumber(), 5);
  EXPECT_TRUE(empty.Value(2, 2).IsEmpty());

  const struct {
    const char* ref;
    int code;  // 0 ErrExcelInvalid, 1 ErrInvalidRef
  } bad[] = {{"Sheet2!A1:B2", 0}, {"nonsense", 1}, {"A1:XFD1048576", 0}};
  for (const auto& b : bad) {
    SheetRead s;
    const std::string xml = std::string("<row><c><f t=\"array\" ref=\"") + b.ref + "\">1</f></c></row>";
    if (b.code == 0)
      EXPECT_EQ(XlsCode([&] { s.ReadData(xml); }), TXlsErr::ErrExcelInvalid) << b.ref;
    else
      EXPECT_EQ(ZozCode([&] { s.ReadData(xml); }), TZozErr::ErrInvalidRef) << b.ref;
  }
}

TEST(XlsxCellReader, ABlockNotStartingAtItsFormulasCellIsRefusedNamingTheCell) {
  // The formula of an array or data table is written on the block's
  // top-left cell. A block around its cell, ending at it or elsewhere was
  // filled from its top-left, where no formula was, over the cell itself.
  const struct {
    const char* xml;
    int row, col;
    const char* cell;
    const char* range;
  } cases[] = {
      {"<row r=\"2\"><c r=\"B2\"><f t=\"array\" ref=\"A1:C3\">1</f><v>1</v></c></row>", 1, 1, "B2", "A1:C3"},
      {"<row r=\"1\"><c r=\"B1\"><f t=\"array\" ref=\"A1:B1\">1</f></c></row>", 0, 1, "B1", "A1:B1"},
      {"<row r=\"3\"><c r=\"E3\"><f t=\"array\" ref=\"A1:XFD1\">1</f></c></row>", 2, 4, "E3", "A1:XFD1"},
      {"<row r=\"2\"><c r=\"B2\"><f t=\"dataTable\" ref=\"A1:C3\" r1=\"E1\"/></c></row>", 1, 1, "B2", "A1:C3"},
  };
  for (const auto& c : cases) {
    SheetRead s;
    std::string message;
    try {
      s.ReadData(c.xml);
      ADD_FAILURE() << c.xml;
    } catch (const EDedoDivZizAduzuviException& e) {
      EXPECT_EQ(e.ErrorCode(), TXlsErr::ErrExcelInvalid);
      message = Utf8(e.Message());
    }
    EXPECT_NE(message.find(std::string("of cell ") + c.cell), std::string::npos) << message;
    EXPECT_NE(message.find(std::string("range ") + c.range + ","), std::string::npos) << message;

    // In recovery mode the formula stays with its cell, as a block of that
    // cell alone, and a trace entry says so.
    std::vector<std::string> traced;
    TDedoDivTrace::Set_OnError([&](TDedoDivErrorInfo& e) { traced.push_back(Utf8(e.Get_Message())); });
    SheetRead kept;
    kept.ReadData(c.xml, true);
    TDedoDivTrace::Set_OnError(nullptr);
    ASSERT_EQ(traced.size(), 1u) << c.xml;
    EXPECT_NE(traced[0].find(std::string("cell ") + c.cell), std::string::npos) << traced[0];
    TFormulaTextRecord* f = kept.Formula(c.row, c.col);
    ASSERT_NE(f, nullptr) << c.xml;
    EXPECT_EQ(Utf8(f->PointsAt), c.cell);
    const TXlsCellRange block = f->Table ? TXlsCellRange::Create(f->Table->FirstRow, f->Table->FirstCol,
                                                                 f->Table->LastRow, f->Table->LastCol)
                                         : f->ArrayRange;
    EXPECT_TRUE(block.Top == c.row && block.Left == c.col && block.Bottom == c.row && block.Right == c.col) << c.xml;
    for (int row = 0; row < 4; ++row)
      for (int col = 0; col < 6; ++col)
        if (row != c.row || col != c.col) EXPECT_TRUE(kept.Value(row, col).IsEmpty()) << "nothing else is filled";
  }
}

// A block's cells that the file lists cost the bytes that list them; those
// it leaves to be filled are counted for the whole workbook and refused past
// the budget, naming the block. The count starts 100 cells short of the
// budget here, as after blocks read before.
TEST(XlsxCellReader, BlockCellsTheFileDoesNotListStayWithinTheWorkbooksBudget) {
  const auto listed = [](int first, int last) {
    std::string rows;
    for (int r = first; r <= last; ++r)
      rows += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) + "\"><v>" + std::to_string(r) +
              "</v></c></row>";
    return rows;
  };
  const std::string column = "<row r=\"1\"><c r=\"A1\"><f t=\"array\" ref=\"A1:A300\">ROW()</f><v>1</v></c></row>";
  const struct {
    std::string xml;
    int64_t unlisted;  // the count after the sheet, -1 when refused
    const char* refused;
  } cases[] = {
      {"<row r=\"1\"><c r=\"A1\"><f t=\"array\" ref=\"A1:A100\">1</f></c></row>", 99, nullptr},
      {"<row r=\"1\"><c r=\"A1\"><f t=\"array\" ref=\"A1:A102\">1</f></c></row>", -1, "array formula of cell A1 "
                                                                                       "(sheet 1) names the range "
                                                                                       "A1:A102,"},
      {"<row r=\"2\"><c r=\"B2\"><f t=\"dataTable\" ref=\"B2:K12\" r1=\"A1\"/></c></row>", -1,
       "data table of cell B2 (sheet 1) names the range B2:K12,"},
      {"<row r=\"1\"><c r=\"A1\"><f t=\"array\" ref=\"A1:J10\">1</f></c></row>", 99, nullptr},
      // Listed cells land on the block's formulas and are not counted.
      {column + listed(2, 300), 0, nullptr},
      {column + listed(2, 250), 50, nullptr},
      {column + listed(2, 150), -1, "range A1:A300,"},
      // Rows the file passes over are counted as they are passed.
      {column + listed(2, 100) + listed(299, 300), -1, "range A1:A300,"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.xml.substr(0, 120));
    int64_t unlisted = MaxUnlistedBlockCells - 100;
    SheetRead s;
    TXlsxSheetReadOptions options = s.Options();
    options.Cells.UnlistedBlockCells = &unlisted;
    std::string message;
    try {
      s.ReadWith("<sheetData>" + c.xml + "</sheetData>", options);
    } catch (const EDedoDivZizAduzuviException& e) {
      EXPECT_EQ(e.ErrorCode(), TXlsErr::ErrExcelInvalid);
      message = Utf8(e.Message());
    }
    if (c.refused != nullptr) {
      EXPECT_NE(message.find(c.refused), std::string::npos) << message;
      EXPECT_NE(message.find("does not list"), std::string::npos) << message;
      continue;
    }
    ASSERT_EQ(message, "");
    EXPECT_EQ(unlisted, MaxUnlistedBlockCells - 100 + c.unlisted);
  }

  // Every cell of a block listed or not is the block's formula, with the
  // value the file lists as its result.
  SheetRead s;
  s.ReadData(column + listed(2, 200) + "<row r=\"250\"><c r=\"B250\"><v>7</v></c></row>");
  for (const int row : {1, 2, 199, 200, 201, 249, 250, 299}) {
    TFormulaTextRecord* f = s.Formula(row, 0);
    ASSERT_NE(f, nullptr) << row;
    EXPECT_EQ(Utf8(f->PointsAt), "A1") << row;
    if (row == 0) continue;
    EXPECT_EQ(f->Cached.has_value(), row < 200) << row;
    if (f->Cached) EXPECT_EQ(f->Cached->AsNumber(), row + 1);
  }
  EXPECT_EQ(s.Cell(300, 0).Get_AsCell(), nullptr);
  EXPECT_EQ(s.Value(249, 1).AsNumber(), 7);
}

TEST(XlsxCellReader, DataTables) {
  SheetRead s;
  s.ReadData(
      "<row r=\"3\"><c r=\"C3\"><f t=\"dataTable\" ref=\"C3:E5\" dt2D=\"1\" r1=\"A1\" r2=\"B1\">ignored</f>"
      "<v>8</v></c></row><row r=\"5\"><c r=\"E5\"><v>9</v></c></row>"
      "<row r=\"7\"><c r=\"C7\"><f t=\"dataTable\" ref=\"C7:C8\" dtr=\"1\" del1=\"1\" r1=\"#REF!\" r2=\"B1\"/></c></row>");
  TFormulaTextRecord* t = s.Formula(2, 2);
  ASSERT_NE(t, nullptr);
  ASSERT_TRUE(t->Table);
  EXPECT_EQ(t->Table->OptionFlags, 0x08);
  EXPECT_EQ(t->Table->FirstRow, 2);
  EXPECT_EQ(t->Table->LastCol, 4);
  EXPECT_EQ(t->Table->RwInpRw, 0);
  EXPECT_EQ(t->Table->ColInpRw, 0);
  EXPECT_EQ(t->Table->RwInpCol, 0);
  EXPECT_EQ(t->Table->ColInpCol, 1);
  EXPECT_EQ(Utf8(t->PointsAt), "C3");
  EXPECT_EQ(t->Value.AsNumber(), 8);
  EXPECT_EQ(Utf8(s.Formula(4, 4)->PointsAt), "C3");
  EXPECT_EQ(s.Formula(4, 4)->Cached->AsNumber(), 9);
  TFormulaTextRecord* d = s.Formula(6, 2);
  ASSERT_TRUE(d->Table);
  EXPECT_EQ(d->Table->OptionFlags, 0x04 | 0x10);
  EXPECT_EQ(d->Table->RwInpRw, -1) << "a deleted input cell";
  EXPECT_EQ(d->Table->ColInpRw, -1);
  EXPECT_NE(s.Formula(7, 2), nullptr);

  SheetRead bad;
  EXPECT_ANY_THROW(bad.ReadData("<row><c><f t=\"dataTable\" ref=\"A1:B2\" r1=\"#REF!\"/></c></row>"))
      << "an input cell that is no reference and not deleted";
}

} }  // namespace
}  // namespace dedodiv
