// OFFSET, INDEX, ADDRESS, INDIRECT, CHOOSE, SINGLE, TRANSPOSE and HYPERLINK,
// and CELL, SHEET, SHEETS, ISFORMULA and FORMULATEXT, on a small grid: the
// edge cases as tables of formula and result, references handed to
// aggregates and to functions that ask for a reference, and array formulas.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "spreadsheet/core/format_settings.h"
#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/values/zoz_format.h"
#include "tests/spreadsheet/functions/function_test_support.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using testing_support::TFunctionBook;

struct TCase {
  const char16_t* Formula;
  const char* Expected;
};

class ReferenceFunctions : public ::testing::Test {
 protected:
  ReferenceFunctions() {
    // A1:C3 holds 1..9 row by row; D1:E2 holds 10..13; A5 the text "C3".
    for (int32_t r = 1; r <= 3; ++r)
      for (int32_t c = 1; c <= 3; ++c) Book.Xls.SetCell(1, r, c, static_cast<double>((r - 1) * 3 + c));
    Book.Xls.SetCell(1, 1, 4, 10.0);
    Book.Xls.SetCell(1, 1, 5, 11.0);
    Book.Xls.SetCell(1, 2, 4, 12.0);
    Book.Xls.SetCell(1, 2, 5, 13.0);
    Book.Xls.SetCell(1, 5, 1, UString(u"C3"));
    Book.Xls.SetCell(2, 1, 1, 100.0);
    Book.Xls.SetCell(2, 2, 2, 200.0);
  }

  void Check(const std::vector<TCase>& cases) {
    for (const TCase& c : cases) {
      SCOPED_TRACE(testing::Utf8(c.Formula));
      EXPECT_EQ(Book.Text(c.Formula), c.Expected);
    }
  }

  // The formula evaluated as an array formula of one cell at Z100.
  std::string ArrayFormula(const UString& text) {
    auto list = Book.Parse(text);
    TWorkbookInfo info(&Book.Xls, Book.Sheet, Book.Row - 1, Book.Col - 1, 1, 1, 0, 0, true);
    return testing_support::Render(list->EvaluateAll(info, Book.State, TCalcStack::Create()));
  }

  TFunctionBook Book;
};

TEST_F(ReferenceFunctions, OffsetMovesAndResizes) {
  Check({
      {u"=OFFSET(A1,2,1)", "8"},
      {u"=SUM(OFFSET(A1:B2,1,1))", "28"},
      {u"=SUM(OFFSET(A1,0,0,2,3))", "21"},
      {u"=SUM(OFFSET(C3,0,0,-2,-2))", "28"},
      {u"=ROWS(OFFSET(A1,0,0,5,2))", "5"},
      {u"=COLUMNS(OFFSET(A1,0,0,5,2))", "2"},
      {u"=ROW(OFFSET(C5,0,0,-2,-2))", "4"},
      {u"=OFFSET(A1,0,0,0,1)", "#REF!"},
      {u"=OFFSET(A1,0,0,1,0)", "#REF!"},
      {u"=OFFSET(A1,-1,0)", "#REF!"},
      {u"=OFFSET(A1,1048576,0)", "#REF!"},
      {u"=OFFSET(A1,1048575,0)", ""},
      {u"=OFFSET(A1,{2,0},{1,0})", "8"},
      {u"=OFFSET((A1,B2),1,1)", "#REF!"},
      {u"=OFFSET(5,1,1)", "#N/A"},
      {u"=OFFSET(A1,1/0,1)", "#DIV/0!"},
      {u"=OFFSET(A1,\"x\",1)", "#VALUE!"},
      {u"=1+OFFSET(A1,0,0,1/0,1)", "#DIV/0!"},
      {u"=OFFSET(A1,0,0,{1,2},1)", "#VALUE!"},
  });
  EXPECT_EQ(ArrayFormula(u"=OFFSET(A1,1,1,2,2)"), "{5,6;8,9}");
  EXPECT_EQ(ArrayFormula(u"=SUM(OFFSET(A1,1,1,2,2))"), "28");
  // Reading the whole sheet into an array is refused, not attempted.
  EXPECT_EQ(ArrayFormula(u"=OFFSET(A1,0,0,1048576,16384)"), "#NUM!");
  EXPECT_EQ(ArrayFormula(u"=TRANSPOSE(A:XFD)"), "#NUM!");
}

// A reference written as such is read straight from its token; in
// parentheses it goes through the general reading of a range. Both give the
// same rectangle, on the formula's sheet, on another or on a span of sheets.
TEST_F(ReferenceFunctions, OffsetReadsAWrittenReferenceAsAnyOther) {
  const std::vector<std::u16string> references = {u"A1",          u"$B$2",          u"B2:C3",
                                                  u"Sheet2!A1",   u"Sheet2!$A$1:B2", u"Sheet1:Sheet2!A1",
                                                  u"Sheet1!C3:A1"};
  const std::vector<std::u16string> calls = {u"=SUM(OFFSET(@,0,0,2,2))", u"=OFFSET(@,1,1)",
                                              u"=SUM(OFFSET(@,1,0,-2,1))", u"=ROWS(OFFSET(@,0,0))",
                                              u"=COLUMNS(OFFSET(@,0,1,,3))", u"=OFFSET(@,-1,0)"};
  for (const std::u16string& reference : references)
    for (const std::u16string& call : calls) {
      std::u16string plain = call, bracketed = call;
      plain.replace(plain.find(u'@'), 1, reference);
      bracketed.replace(bracketed.find(u'@'), 1, u"(" + reference + u")");
      SCOPED_TRACE(testing::Utf8(plain.c_str()));
      EXPECT_EQ(Book.Text(plain.c_str()), Book.Text(bracketed.c_str()));
    }
  Check({
      {u"=SUM(OFFSET(Sheet2!A1,0,0,2,2))", "300"},
      {u"=OFFSET(Sheet2!A1,1,1)", "200"},
      {u"=SUM(OFFSET(Sheet1:Sheet2!A1,0,0,2,2))", "312"},
      {u"=SUM(OFFSET(C3:A1,1,1))", "40"},
      {u"=OFFSET(Sheet2!A1,-1,0)", "#REF!"},
      // A whole number of any kind, and the whole part of a fraction.
      {u"=OFFSET(A1,1.9,-0)", "4"},
      {u"=OFFSET(C3,-1.5,-1)", "2"},
      {u"=OFFSET(A1,TRUE,\"1\")", "5"},
      {u"=OFFSET(A1,0,0,2.5,1)", "#VALUE!"},
      {u"=SUM(OFFSET(A1,0,0,2.5,1))", "5"},
      {u"=OFFSET(A1,4294967296,0)", "#NUM!"},
  });
}

TEST_F(ReferenceFunctions, IndexOfReferencesAndArrays) {
  Check({
      {u"=INDEX(A1:C3,2,3)", "6"},
      {u"=SUM(INDEX(A1:C3,0,2))", "15"},
      {u"=ROWS(INDEX(A1:C3,0,2))", "3"},
      {u"=SUM(INDEX(A1:C3,2,0))", "15"},
      {u"=SUM(INDEX(A1:C3,0,0))", "45"},
      {u"=INDEX(A1:C3,2)", "#REF!"},
      {u"=INDEX(A1:A3,3)", "7"},
      {u"=INDEX(A1:C1,3)", "3"},
      {u"=INDEX(A1:C3,4,1)", "#REF!"},
      {u"=INDEX(A1:C3,1,4)", "#REF!"},
      {u"=INDEX((A1:B2,D1:E2),1,1,2)", "10"},
      {u"=INDEX((A1:B2,D1:E2),2,2,1)", "5"},
      {u"=INDEX((A1:B2,D1:E2),1,1,3)", "#REF!"},
      {u"=INDEX({1,2;3,4},2,1)", "3"},
      {u"=INDEX({1,2,3},2)", "2"},
      {u"=INDEX({1;2;3},2)", "2"},
      {u"=INDEX({1,2;3,4},1,1,2)", "#REF!"},
      {u"=INDEX({1,2;3,4},3,1)", "#REF!"},
      {u"=INDEX(A1:C3,-1,1)", "#VALUE!"},
      {u"=INDEX(A1:C3,1/0,1)", "#DIV/0!"},
      {u"=ROW(INDEX(A1:C3,2,3))&COLUMN(INDEX(A1:C3,2,3))", "\"23\""},
      {u"=SUM(B1:INDEX(A1:C3,3,3))", "33"},
  });
  EXPECT_EQ(ArrayFormula(u"=INDEX({1,2;3,4},0,2)"), "{2;4}");
  EXPECT_EQ(ArrayFormula(u"=INDEX(A1:C3,{1,2},1)"), "{1,4}");
  EXPECT_EQ(ArrayFormula(u"=INDEX(A1:C3,{1;3},{0,3})"), "{1,3;7,9}");
  EXPECT_EQ(ArrayFormula(u"=INDEX(A1:C3,{1,2,3},{1,2})"), "{1,5,#N/A}");
}

TEST_F(ReferenceFunctions, AddressText) {
  Check({
      {u"=ADDRESS(5,3)", "\"$C$5\""},
      {u"=ADDRESS(5,3,4)", "\"C5\""},
      {u"=ADDRESS(5,3,2)", "\"C$5\""},
      {u"=ADDRESS(5,3,3)", "\"$C5\""},
      {u"=ADDRESS(5,3,4,FALSE)", "\"R[5]C[3]\""},
      {u"=ADDRESS(5,3,1,FALSE)", "\"R5C3\""},
      {u"=ADDRESS(1,1,1,TRUE,\"My Sheet\")", "\"'My Sheet'!$A$1\""},
      {u"=ADDRESS(1,1,1,TRUE,\"Data\")", "\"Data!$A$1\""},
      {u"=ADDRESS(0,1)", "#VALUE!"},
      {u"=ADDRESS(1,16385)", "#VALUE!"},
      {u"=ADDRESS(1048576,16384)", "\"$XFD$1048576\""},
      {u"=ADDRESS(1,1,5)", "#VALUE!"},
      {u"=ADDRESS({1,2},1)", "{\"$A$1\",\"$A$2\"}"},
  });
}

TEST_F(ReferenceFunctions, IndirectReadsReferenceText) {
  Book.Xls.NamedRanges[{0, u"TOTAL"}] = TXlsNamedRange::Create(u"Total", 1, 1, 1, 1, 3, 0, UString());
  Book.Xls.NamedRanges[{1, u"TOTAL"}] = TXlsNamedRange::Create(u"Total", 1, 1, 2, 2, 2, 0, UString());
  Book.Xls.NamedRanges[{2, u"LOCAL"}] = TXlsNamedRange::Create(u"Local", 2, 1, 1, 1, 1, 0, UString());
  Check({
      {u"=INDIRECT(\"B3\")", "8"},
      {u"=INDIRECT(A5)", "9"},
      {u"=SUM(INDIRECT(\"Sheet2!A1:B2\"))", "300"},
      {u"=INDIRECT(\"R2C3\",FALSE)", "6"},
      {u"=SUM(INDIRECT(\"A:A\"))", "12"},
      {u"=SUM(INDIRECT(\"2:3\"))", "64"},
      {u"=ROWS(INDIRECT(\"A1:A10\"))", "10"},
      {u"=INDIRECT(\"A0\")", "#REF!"},
      {u"=INDIRECT(\"nowhere\")", "#REF!"},
      {u"=INDIRECT(\"B3\",\"maybe\")", "#VALUE!"},
      {u"=INDIRECT(1/0,\"maybe\")", "#VALUE!"},
      {u"=INDIRECT(1/0)", "#DIV/0!"},
      {u"=INDIRECT(\"R2C3\",)", "6"},
      {u"=INDIRECT(\"B3\",Z1)", "#VALUE!"},
      // The formula's sheet's name wins over the workbook's.
      {u"=SUM(INDIRECT(\"Total\"))", "7"},
      {u"=SUM(INDIRECT(\"Sheet2!Local\"))", "100"},
      {u"=INDIRECT(\"Sheet1!Local\")", "#REF!"},
      // Cells and ranges in A1 as any case, anchors and leading zeros write them.
      {u"=INDIRECT(\"b3\")", "8"},
      {u"=INDIRECT(\"$B$3\")", "8"},
      {u"=INDIRECT(\"b$3\")", "8"},
      {u"=INDIRECT(\"$B03\")", "8"},
      {u"=SUM(INDIRECT(\"a1:B2\"))", "12"},
      {u"=SUM(INDIRECT(\"C3:A1\"))", "45"},
      {u"=SUM(INDIRECT(\"$A$1:$A$3\"))", "12"},
      {u"=INDIRECT(\"XFD1048576\")", ""},
      {u"=INDIRECT(\"XFE1\")", "#REF!"},
      {u"=INDIRECT(\"A1048577\")", "#REF!"},
      {u"=INDIRECT(\"AAAA1\")", "#REF!"},
      {u"=INDIRECT(\"B3:\")", "#REF!"},
      {u"=INDIRECT(\":B3\")", "#REF!"},
      {u"=INDIRECT(\"A1:B2:C3\")", "#REF!"},
      {u"=INDIRECT(\"B 3\")", "#REF!"},
      {u"=INDIRECT(\"B$$3\")", "#REF!"},
      {u"=INDIRECT(\"R2C3\")", "#REF!"},
      {u"=SUM(INDIRECT(\"A:B\"))", "27"},
      {u"=SUM(INDIRECT(\"1:1\"))", "27"},
      // Sheets by name in any case, quoted, in a span, or missing.
      {u"=INDIRECT(\"sheet2!b2\")", "200"},
      {u"=INDIRECT(\"'Sheet2'!A1\")", "100"},
      {u"=SUM(INDIRECT(\"Sheet1:Sheet2!A1:B2\"))", "312"},
      {u"=INDIRECT(\"Sheet9!A1\")", "#REF!"},
      {u"=INDIRECT(\"!A1\")", "#REF!"},
  });
  // R1C1 offsets count from the formula's cell.
  Book.Row = 5;
  Book.Col = 3;
  EXPECT_EQ(Book.Text(u"=INDIRECT(\"R[-2]C[-1]\",FALSE)"), "8");
  // The whole-workbook name once no sheet name exists.
  Book.Sheet = 3;
  EXPECT_EQ(Book.Text(u"=SUM(INDIRECT(\"Total\"))"), "6");
}

TEST_F(ReferenceFunctions, IndirectOfAnArrayFeedsTheAggregateOneReferenceAtATime) {
  EXPECT_EQ(ArrayFormula(u"=SUM(INDIRECT({\"A1:B1\";\"A2:B2\"}))"), "{3;9}");
  EXPECT_EQ(ArrayFormula(u"=SUM(INDIRECT({\"A1\",\"B2\"}))"), "{1,5}");
  EXPECT_EQ(ArrayFormula(u"=N(INDIRECT({\"A1\",\"B2\",\"A5\"}))"), "{1,5,0}");
  // Outside the argument of an aggregate the first text is read.
  EXPECT_EQ(Book.Text(u"=INDIRECT({\"B2\",\"A1\"})"), "5");
}

TEST_F(ReferenceFunctions, IndirectOfATable) {
  Book.Xls.AddTable(u"Tbl", 1, TXlsCellRange::Create(9, 0, 12, 1), {u"Name", u"Score"});
  Book.Xls.SetCell(1, 11, 2, 4.0);
  Book.Xls.SetCell(1, 12, 2, 6.0);
  Book.Xls.SetCell(1, 13, 2, 5.0);
  Check({
      {u"=SUM(INDIRECT(\"Tbl[Score]\"))", "15"},
      {u"=ROWS(INDIRECT(\"Tbl\"))", "3"},
  });
}

TEST_F(ReferenceFunctions, ChooseSingleTransposeHyperlink) {
  Check({
      {u"=CHOOSE(2.9,\"x\",\"y\",\"z\")", "\"y\""},
      {u"=CHOOSE(0,\"x\",\"y\")", "#VALUE!"},
      {u"=CHOOSE(4,\"x\",\"y\",\"z\")", "#VALUE!"},
      {u"=CHOOSE(-1,\"x\",\"y\")", "#VALUE!"},
      {u"=CHOOSE(1/0,\"x\",\"y\")", "#DIV/0!"},
      {u"=CHOOSE(#REF!,1)", "#REF!"},
      {u"=CHOOSE(1,\"x\",1/0)", "\"x\""},
      {u"=CHOOSE(2,\"x\",1/0)", "#DIV/0!"},
      {u"=CHOOSE({1,2},\"x\",\"y\")", "{\"x\",\"y\"}"},
      {u"=ROW(CHOOSE(1,A5))", "#N/A"},
      {u"=TRANSPOSE(A1:C1)", "#VALUE!"},
      {u"=TRANSPOSE({1,2,3})", "{1;2;3}"},
      {u"=HYPERLINK(\"http://x\",1/0)", "#DIV/0!"},
      {u"=HYPERLINK(\"http://x\")", "\"http://x\""},
      {u"=HYPERLINK(\"http://x\",\"go\")", "\"go\""},
  });
  EXPECT_EQ(ArrayFormula(u"=TRANSPOSE(A1:C2)"), "{1,4;2,5;3,6}");
  EXPECT_EQ(ArrayFormula(u"=TRANSPOSE(B2)"), "5");
}

TEST_F(ReferenceFunctions, SingleIntersectsWithTheFormulaCell) {
  const auto single = [&](const UString& text, int32_t row, int32_t col) {
    Book.Row = row;
    Book.Col = col;
    return Book.Text(text);
  };
  EXPECT_EQ(single(u"=SINGLE(A1:A3)", 2, 7), "4");
  EXPECT_EQ(single(u"=SINGLE(A1:A3)", 12, 7), "#VALUE!");
  EXPECT_EQ(single(u"=SINGLE(A1:C1)", 9, 3), "3");
  EXPECT_EQ(single(u"=SINGLE(A1:C3)", 2, 2), "#VALUE!");
  EXPECT_EQ(single(u"=SINGLE({7,8})", 2, 2), "7");
  EXPECT_EQ(single(u"=ROW(SINGLE(A1:A3))", 3, 9), "3");
}

TEST_F(ReferenceFunctions, CellReportsOnTheFirstCellOfTheReference) {
  TZozFormat centred;
  centred.HAlignment = THZozAlignment::center;
  centred.Locked = true;
  Book.Xls.Formats = {TZozFormat(), centred};
  Book.Xls.CellFormats[{1, 5, 1}] = 1;
  Book.Xls.SetCell(1, 6, 1, UString(u"left"));
  Book.Xls.ColWidths[{1, 2}] = 512;
  Book.Xls.HiddenCols.insert({1, 3});
  Book.Xls.ActiveFileName = u"/tmp/answers/book.xlsx";
  Check({
      {u"=CELL(\"row\",C5:D9)", "5"},
      {u"=CELL(\"col\",C5)", "3"},
      {u"=CELL(\"ROW\",C5)", "5"},
      {u"=CELL(\"zeile\",C5)", "5"},
      {u"=CELL(\"строка\",C5)", "5"},
      {u"=CELL(\"color\",C5)", "#VALUE!"},
      {u"=CELL(\"\",C5)", "#VALUE!"},
      {u"=CELL(\"row\")", "#N/A"},
      {u"=CELL(\"row\",5)", "#N/A"},
      {u"=CELL(\"row\",(A1,B2))", "#REF!"},
      {u"=CELL(1/0,A1)", "#DIV/0!"},
      {u"=CELL(\"address\",C5)", "\"$C$5\""},
      {u"=CELL(\"address\",Sheet2!B2)", "\"Sheet2!$B$2\""},
      {u"=CELL(\"contents\",B2)", "5"},
      {u"=CELL(\"type\",C5)", "\"b\""},
      {u"=CELL(\"type\",A5)", "\"l\""},
      {u"=CELL(\"type\",A1)", "\"v\""},
      {u"=CELL(\"prefix\",A5)", "\"^\""},
      {u"=CELL(\"prefix\",A6)", "\"'\""},
      {u"=CELL(\"prefix\",A1)", "\"\""},
      {u"=CELL(\"protect\",A5)", "1"},
      {u"=CELL(\"protect\",A6)", "0"},
      {u"=CELL(\"width\",B1)", "1"},
      {u"=CELL(\"width\",C1)", "0"},
      {u"=CELL(\"width\",A1)", "8"},
      {u"=CELL(\"filename\",A1)", "\"[book.xlsx]Sheet1\""},
  });
  Book.Xls.R1C1 = true;
  EXPECT_EQ(Book.Text(u"=CELL(\"address\",C5)"), "\"R5C3\"");
}

TEST_F(ReferenceFunctions, SheetsAndFormulas) {
  Book.SetFormula(1, 7, 1, u"=A1+1");
  Book.Xls.FormulaTexts[{1, 7, 1}] = u"=A1+1";
  Book.Sheet = 3;
  Check({
      {u"=SHEET()", "3"},
      {u"=SHEET(Sheet2!A1)", "2"},
      {u"=SHEET(\"Sheet2\")", "2"},
      {u"=SHEET(\"Nope\")", "#N/A"},
      {u"=SHEET(1/0)", "#N/A"},
      {u"=SHEET(Sheet2:Sheet3!A1)", "2"},
      {u"=SHEETS()", "3"},
      {u"=SHEETS(Sheet1:Sheet3!A1)", "3"},
      {u"=SHEETS(A1:B2)", "1"},
      {u"=SHEETS(5)", "#N/A"},
      {u"=SHEETS(\"x\")", "#VALUE!"},
      {u"=SHEET((Sheet1!A1,Sheet1!B2))", "#NAME?"},
      {u"=ISFORMULA(Sheet1!A7)", "TRUE"},
      {u"=ISFORMULA(Sheet1!A6:B7)", "{FALSE,FALSE;TRUE,FALSE}"},
      {u"=ISFORMULA(5)", "#NAME?"},
      {u"=FORMULATEXT(Sheet1!A7)", "\"=A1+1\""},
      {u"=FORMULATEXT(Sheet1!A1)", "#N/A"},
      {u"=FORMULATEXT(\"A1\")", "#NAME?"},
  });
}

TEST_F(ReferenceFunctions, DatedifOverArraysInArrayFormulas) {
  // 1 Jan 2024, 1 Mar 2024, 1 Jan 2025.
  Book.Xls.SetCell(3, 1, 1, 45292.0);
  Book.Xls.SetCell(3, 2, 1, 45352.0);
  Book.Xls.SetCell(3, 3, 1, 45658.0);
  EXPECT_EQ(ArrayFormula(u"=DATEDIF(Sheet3!A1,Sheet3!A2:A3,\"m\")"), "{2;12}");
  EXPECT_EQ(ArrayFormula(u"=DATEDIF(Sheet3!A1,Sheet3!A3,{\"y\",\"d\",\"x\"})"), "{1,366,#NUM!}");
  // The smallest size other than 1 wins.
  EXPECT_EQ(ArrayFormula(u"=DATEDIF(Sheet3!A1,{45352;45658;45700},{\"m\";\"y\"})"), "{2;1}");
  EXPECT_EQ(ArrayFormula(u"=DATEDIF(Sheet3!A1,{45352,\"x\"},\"d\")"), "{60,#VALUE!}");
  // Outside array formulas an array takes no part.
  EXPECT_EQ(Book.Text(u"=DATEDIF(0,{45352,45658},\"d\")"), "0");
  EXPECT_EQ(Book.Text(u"=DATEDIF(0,1,{\"d\",\"m\"})"), "#NUM!");
}

// DOLLAR, FIXED and ROMAN over an array give each element the text the
// function gives that element alone, in the culture of the evaluation:
// negative numbers, halves at the digit rounded, numbers past fifteen
// digits, decimals from -2 to 17, every form of ROMAN.
TEST_F(ReferenceFunctions, DollarFixedAndRomanOverArraysGiveEachElementsTextAlone) {
  struct TRestore {
    ~TRestore() { TDedoDivFormatSettings::SetThreadFormat(nullptr); }
  } restore;
  const std::vector<std::u16string> numbers = {
      u"0",     u"-0.004", u"0.5",      u"2.5",    u"-2.5",       u"1234.5678",          u"-1234.5678",
      u"0.125", u"1E+15",  u"1.5E-7",   u"4999.5", u"999999.995", u"123456789012345678", u"-9.87654321E+20"};
  const auto join = [](const std::vector<std::string>& items) {
    std::string out = "{";
    for (size_t k = 0; k < items.size(); ++k) out += (k > 0 ? "," : "") + items[k];
    return out + "}";
  };
  std::u16string array = u"{";
  for (size_t k = 0; k < numbers.size(); ++k) array += (k > 0 ? u"," : u"") + numbers[k];
  array += u"}";
  for (const char16_t* locale : {u"en-US", u"de-DE", u"ja-JP"}) {
    SCOPED_TRACE(testing::Utf8(locale));
    TDedoDivFormatSettings::SetThreadFormat(TDedoDivFormatSettings::CreateForLocale(locale));
    for (const std::u16string call : {u"FIXED(#)", u"FIXED(#,0)", u"FIXED(#,2)", u"FIXED(#,-2)", u"FIXED(#,5,TRUE)",
                                      u"FIXED(#,17)", u"DOLLAR(#)", u"DOLLAR(#,0)", u"DOLLAR(#,-2)", u"DOLLAR(#,4)"}) {
      const size_t at = call.find(u'#');
      std::vector<std::string> alone;
      for (const std::u16string& n : numbers)
        alone.push_back(Book.Text(u"=" + call.substr(0, at) + n + call.substr(at + 1)));
      EXPECT_EQ(ArrayFormula(u"=" + call.substr(0, at) + array + call.substr(at + 1)), join(alone))
          << testing::Utf8(call);
    }
  }
  EXPECT_EQ(Book.Text(u"=FIXED(-1234.5678,2)"), "\"-1,234.57\"");  // en-US again
  TDedoDivFormatSettings::SetThreadFormat(TDedoDivFormatSettings::CreateForLocale(u"de-DE"));
  EXPECT_EQ(Book.Text(u"=FIXED(-1234.5678,2)"), "\"-1.234,57\"");
  TDedoDivFormatSettings::SetThreadFormat(nullptr);

  const std::vector<std::u16string> forms = {u"0", u"1", u"2", u"3", u"4", u"TRUE", u"FALSE"};
  const std::vector<std::u16string> romans = {u"0",   u"1",   u"4",   u"45",  u"49",   u"99",   u"490",
                                              u"499", u"999", u"1994", u"3999", u"3999.9", u"4000", u"-1"};
  for (const std::u16string& form : forms) {
    SCOPED_TRACE(testing::Utf8(form));
    std::vector<std::string> alone;
    std::u16string list = u"{";
    for (size_t k = 0; k < romans.size(); ++k) {
      alone.push_back(Book.Text(u"=ROMAN(" + romans[k] + u"," + form + u")"));
      list += (k > 0 ? u"," : u"") + romans[k];
    }
    EXPECT_EQ(ArrayFormula(u"=ROMAN(" + list + u"}," + form + u")"), join(alone));
    // Every number of every form reads back.
    EXPECT_EQ(Book.Text(u"=SUMPRODUCT(--(ARABIC(ROMAN(ROW(1:3999)," + form + u"))=ROW(1:3999)))"), "3999");
  }
}

TEST_F(ReferenceFunctions, DollarFixedNumberValueAndTheTextsOfValues) {
  TDedoDivFormatSettings::SetThreadFormat(TDedoDivFormatSettings::CreateForLocale(u"en-US"));
  struct TRestore {
    ~TRestore() {
      TDedoDivFormatSettings::SetThreadFormat(nullptr);
      TZozConsts::Set_ExcelVersion(TExcelVersion::v2007);
    }
  } restore;
  Check({
      {u"=DOLLAR(1234.567)", "\"$1,234.57\""},
      {u"=DOLLAR(1234.567,-2)", "\"$1,200\""},
      {u"=DOLLAR(-1234.567,1)", "\"-$1,234.6\""},
      {u"=DOLLAR(1,128)", "#VALUE!"},
      {u"=DOLLAR(1/0,128)", "#VALUE!"},
      {u"=DOLLAR(\"x\")", "#VALUE!"},
      {u"=FIXED(1234.567,1)", "\"1,234.6\""},
      {u"=FIXED(1234.567,1,TRUE)", "\"1234.6\""},
      {u"=FIXED(1234.567)", "\"1,234.57\""},
      {u"=FIXED(-0.4,0)", "\"0\""},
      {u"=FIXED(-0.001,2)", "\"0.00\""},
      {u"=FIXED(2.5,0)", "\"3\""},
      {u"=FIXED(-2.5,0)", "\"-3\""},
      {u"=FIXED(1,17)", "\"1.00000000000000000\""},
      {u"=FIXED(123456789.123456789,10)", "\"123,456,789.1234570000\""},
      {u"=FIXED(1E+16,0)", "\"10,000,000,000,000,000\""},
      {u"=FIXED(1,2,Z1)", "#VALUE!"},
      {u"=FIXED(1,2,\"true\")", "\"1.00\""},
      // One text per element of an array given for a value, an error at its place.
      {u"=FIXED({1.25,1234},{1;0})", "{\"1.3\",\"1,234.0\";\"1\",\"1,234\"}"},
      {u"=DOLLAR({1,\"x\"})", "{\"$1.00\",#VALUE!}"},
      {u"=REPT({\"a\",\"bc\"},{2;0})", "{\"aa\",\"bcbc\";\"\",\"\"}"},
      {u"=REPT(\"a\",{1,-1})", "{\"a\",#VALUE!}"},
      {u"=ROMAN({1,4,4000},{0,4,0})", "{\"I\",\"IV\",#VALUE!}"},
      {u"=NUMBERVALUE(\"1.234,5\",\",\",\".\")", "1234.5"},
      {u"=NUMBERVALUE(\"12%\")", "0.12"},
      {u"=NUMBERVALUE(\"12%%\")", "0.0012"},
      {u"=NUMBERVALUE(\"1,5.3\",\".\",\",\")", "15.3"},
      {u"=NUMBERVALUE(\"1.5,3\",\".\",\",\")", "#VALUE!"},
      {u"=NUMBERVALUE(\"\")", "0"},
      {u"=NUMBERVALUE(\"-\")", "#VALUE!"},
      {u"=NUMBERVALUE(\"1\",\".\",\".\")", "#VALUE!"},
      {u"=NUMBERVALUE(\" -1 234 \")", "-1234"},
      {u"=NUMBERVALUE({\"1\",\"2%\"})", "{1,0.02}"},
      {u"=NUMBERVALUE(TRUE)", "#VALUE!"},
      {u"=NUMBERVALUE(1/0,1/0)", "#DIV/0!"},
      {u"=VALUETOTEXT(NA())", "\"#N/A\""},
      {u"=VALUETOTEXT(1,2)", "#VALUE!"},
      {u"=VALUETOTEXT(1,0.5)", "#VALUE!"},
      {u"=VALUETOTEXT(\"a\",1)", "\"\"a\"\""},
      {u"=VALUETOTEXT(\"a\"\"b\",1)", "\"\"a\"\"b\"\""},
      {u"=VALUETOTEXT(1/3)", "\"0.333333333333333\""},
      {u"=VALUETOTEXT(TRUE)", "\"TRUE\""},
      {u"=VALUETOTEXT({1,\"x\"},1)", "{\"1\",\"\"x\"\"}"},
      {u"=ARRAYTOTEXT({1,2;3,4})", "\"1, 2, 3, 4\""},
      {u"=ARRAYTOTEXT({1,2;3,4},1)", "\"{1,2;3,4}\""},
      {u"=ARRAYTOTEXT({\"a\"},1)", "\"{\"a\"}\""},
      {u"=ARRAYTOTEXT(A1:B2)", "\"1, 2, 4, 5\""},
      {u"=ARRAYTOTEXT(,1)", "#VALUE!"},
      {u"=ARRAYTOTEXT(5)", "\"5\""},
      {u"=ARRAYTOTEXT(REPT(\"x\",20000)&{1,2})", "#VALUE!"},
  });
  // Excel 97's negative currency pattern: symbol, space, minus, number.
  TZozConsts::Set_ExcelVersion(TExcelVersion::v97_2003);
  EXPECT_EQ(Book.Text(u"=DOLLAR(-1234.567,1)"), "\"$ -1,234.6\"");
  // A culture with a comma for decimals and points for groups.
  TDedoDivFormatSettings::SetThreadFormat(TDedoDivFormatSettings::CreateForLocale(u"de-DE"));
  EXPECT_EQ(Book.Text(u"=FIXED(1234.567,1)"), "\"1.234,6\"");
  EXPECT_EQ(Book.Text(u"=NUMBERVALUE(\"1.234,5\")"), "1234.5");
  EXPECT_EQ(Book.Text(u"=ARRAYTOTEXT({1,2;3,4})"), "\"1; 2; 3; 4\"");
  EXPECT_EQ(Book.Text(u"=ARRAYTOTEXT({1,2;3,4},1)"), "\"{1\\2;3\\4}\"");
  // TEXT writes with the invariant culture whatever the current one.
  EXPECT_EQ(Book.Text(u"=TEXT(1234.5,\"#,##0.00\")"), "\"1,234.50\"");
}

// TEXT as the files' program writes these formats: the letters of A/P as
// written, fractions of a second beside AM/PM and after elapsed seconds, an
// "@" inside quotes as text, m after s as minutes, plain hours and seconds
// beside elapsed ones as elapsed, the exponent's sign before its digits, its
// digit always shown, "#" decimals without trailing zeros, blank "?" group
// separators as spaces, zero in scientific notation, General within eleven
// characters, a Boolean through the text section, the text between a blank
// whole part and its fraction left out, a scaling comma before the decimal
// point, and General for a number no section takes.
TEST_F(ReferenceFunctions, TextWritesTheFormatsAsTheFilesProgramDoes) {
  Check({
      {u"=TEXT(TIME(14,35,27),\"hh:mm:ss a/p\")", "\"02:35:27 p\""},
      {u"=TEXT(TIME(14,35,27),\"h:m:s.000 A/P\")", "\"2:35:27.000 P\""},
      {u"=TEXT(TIME(4,5,6)+0.009/86400,\"hh:mm:ss.000 am/pm\")", "\"04:05:06.009 AM\""},
      {u"=TEXT(3.14159,\"[s].000\")", "\"271433.376\""},
      {u"=TEXT(-3.14159,\"[ss].000\")", "\"-271433.376\""},
      {u"=TEXT(0,\"[ss].000\")", "\"00.000\""},
      {u"=TEXT(3.14159,\"s:m\"\" @ hour \"\"[hh]\")", "\"53:23 @ hour 75\""},
      {u"=TEXT(3.14159,\"[s]\"\" [yes, \"\"ss\"\"]\"\"\")", "\"271433 [yes, 271433]\""},
      {u"=TEXT(3.14159,\"[h]\"\" or \"\"h\")", "\"75 or 75\""},
      {u"=TEXT(123456.789,\"|#|e+|#|\")", "\"|1|e|+5|\""},
      {u"=TEXT(123456.789,\"#######.####e+#\")", "\"123456.789e+0\""},
      {u"=TEXT(0.0000123456789,\"0.0E-0\")", "\"1.2E-5\""},
      {u"=TEXT(0,\"#.#E-#\")", "\"0.E0\""},
      {u"=TEXT(0,\"0.00E+00\")", "\"0.00E+00\""},
      {u"=TEXT(0.0000123456789,\"?,??????.????e-?\")", "\"      123.4568e-7\""},
      {u"=TEXT(12000,\"0.##E+00\")", "\"1.2E+04\""},
      {u"=TEXT(1.123459E-10,\"General\")", "\"1.12346E-10\""},
      {u"=TEXT(1234.5,\"#,##0.00\")", "\"1,234.50\""},
      {u"=TEXT(\"12\",\"0.0\")", "\"12.0\""},
      {u"=TEXT(TRUE,\"0\")", "\"TRUE\""},
      {u"=TEXT(TRUE,\";;;\"\"hi\"\"\")", "\"hi\""},
      {u"=TEXT(0.75,\"|#\\:#/#|\")", "\"|3/4|\""},
      {u"=TEXT(1234567,\"#,.#,\")", "\"1.2\""},
      {u"=TEXT(10,\"[<10]#\"\" Wow\"\"\")", "\"10\""},
      {u"=TEXT(1/3,\"General\")", "\"0.333333333\""},
      {u"=TEXT(1E-9,\"General\")", "\"0.000000001\""},
      {u"=TEXT(5,\"\")", "\"\""},
  });
}

} }  // namespace
}  // namespace dedodiv
