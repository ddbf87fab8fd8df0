// TEXTJOIN and CONCAT over values, ranges (the gaps of sparse rows filled
// with delimiters) and arrays; TEXTBEFORE, TEXTAFTER and TEXTSPLIT; and
// BAHTTEXT. Each Part's edge cases are a table of formula and result.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/spreadsheet/functions/function_test_support.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using testing_support::TFunctionBook;

struct TCase {
  const char16_t* Formula;
  const char* Expected;
};

class TextJoin : public ::testing::Test {
 protected:
  TextJoin() {
    // A1 "x", C1 "z" (B1 empty); A2 1, B2 #DIV/0!; E1:F2 and G1:G1000 hold
    // nothing but G1:G3 ("a", "", "c").
    Book.Xls.SetCell(1, 1, 1, UString(u"x"));
    Book.Xls.SetCell(1, 1, 3, UString(u"z"));
    Book.Xls.SetCell(1, 2, 1, 1.0);
    Book.Xls.SetCell(1, 2, 2, TZozFormulaErrorValue::ErrDiv0);
    Book.Xls.SetCell(1, 1, 7, UString(u"a"));
    Book.Xls.SetCell(1, 2, 7, UString(u""));
    Book.Xls.SetCell(1, 3, 7, UString(u"c"));
  }
  void Check(const std::vector<TCase>& cases) {
    for (const TCase& c : cases) {
      SCOPED_TRACE(testing::Utf8(c.Formula));
      EXPECT_EQ(Book.Text(c.Formula), c.Expected);
    }
  }
  TFunctionBook Book;
};

TEST_F(TextJoin, JoinsValuesRangesAndArraysWithDelimitersInTurn) {
  Check({
      {u"=TEXTJOIN(\", \",TRUE,\"a\",\"\",\"b\")", "\"a, b\""},
      {u"=TEXTJOIN(\", \",FALSE,\"a\",\"\",\"b\")", "\"a, , b\""},
      {u"=TEXTJOIN(\",\",FALSE,\"\",\"b\")", "\"b\""},
      {u"=TEXTJOIN({\"-\",\"+\"},FALSE,\"a\",\"b\",\"c\",\"d\")", "\"a-b+c-d\""},
      {u"=TEXTJOIN(\",\",TRUE,{\"\",\"a\",\"\",\"b\"})", "\"a,b\""},
      {u"=TEXTJOIN(\",\",FALSE,A1:C1)", "\"x,,z\""},
      {u"=TEXTJOIN(\",\",TRUE,A1:C1)", "\"x,z\""},
      {u"=TEXTJOIN(\",\",FALSE,E1:F2)", "\",,,\""},
      {u"=TEXTJOIN(\",\",TRUE,G1:G1000)", "\"a,c\""},
      {u"=TEXTJOIN(\",\",FALSE,G1:G3)", "\"a,,c\""},
      {u"=TEXTJOIN(\",\",{TRUE,FALSE},\"a\",\"\",\"b\")", "{\"a,b\",\"a,,b\"}"},
      {u"=TEXTJOIN(\",\",NA(),\"a\")", "#N/A"},
      {u"=TEXTJOIN(\",\",\"yes\",\"a\")", "#VALUE!"},
      {u"=TEXTJOIN(\",\",,\"a\",\"\",\"b\")", "\"a,b\""},
      {u"=TEXTJOIN(\",\",TRUE,\"a\",,\"b\")", "\"a,b\""},
      {u"=TEXTJOIN(\",\",FALSE,\"a\",,\"b\")", "\"a,,b\""},
      {u"=TEXTJOIN(1/0,TRUE,\"a\")", "#DIV/0!"},
      {u"=TEXTJOIN(\",\",TRUE,A1:B2)", "#DIV/0!"},
      {u"=TEXTJOIN(A1:C1,FALSE,1,2,3,4)", "\"1x23z4\""},
      {u"=TEXTJOIN(\"-\",TRUE,(A1,C1))", "\"x-z\""},
      {u"=TEXTJOIN(\",\",TRUE,SORT({\"b\";\"a\"}),1.5,TRUE)", "\"a,b,1.5,TRUE\""},
      {u"=CONCAT(\"a\",1,TRUE)", "\"a1TRUE\""},
      {u"=CONCAT(A1:C2)", "#DIV/0!"},
      {u"=CONCAT(A1:C1,G1:G3)", "\"xzac\""},
      {u"=LEN(CONCAT(REPT(\"a\",32766),\"b\"))", "32767"},
      {u"=CONCAT(REPT(\"a\",32767),\"b\")", "#VALUE!"},
      {u"=TEXTJOIN(\",\",FALSE,REPT(\"a\",32767),\"\")", "#VALUE!"},
      // The read position is back before the arguments on every path.
      {u"=IFERROR(TEXTJOIN(\",\",TRUE,\"a\",1/0),\"e\")&\"|\"", "\"e|\""},
      {u"=IFERROR(TEXTJOIN(\",\",\"yes\",\"a\"),\"e\")&\"|\"", "\"e|\""},
      {u"=\"<\"&CONCAT(\"a\",\"b\")&\">\"", "\"<ab>\""},
  });
}

TEST_F(TextJoin, BeforeAndAfterCutAtTheNthDelimiter) {
  Check({
      {u"=TEXTBEFORE(\"a-b-c\",\"-\")", "\"a\""},
      {u"=TEXTBEFORE(\"a-b-c\",\"-\",2)", "\"a-b\""},
      {u"=TEXTBEFORE(\"a-b-c\",\"-\",-1)", "\"a-b\""},
      {u"=TEXTAFTER(\"a-b-c\",\"-\",-1)", "\"c\""},
      {u"=TEXTAFTER(\"a-b-c\",\"-\")", "\"b-c\""},
      {u"=TEXTBEFORE(\"a--b--c\",\"--\",-1)", "\"a--b\""},
      {u"=TEXTAFTER(\"a--b--c\",\"--\",-1)", "\"c\""},
      {u"=TEXTBEFORE(\"aXb\",\"x\")", "#N/A"},
      {u"=TEXTBEFORE(\"aXb\",\"x\",1,TRUE)", "\"a\""},
      {u"=TEXTBEFORE(\"a-b\",{\"-\",\"-b\"})", "\"a\""},
      {u"=TEXTAFTER(\"abc\",\"-\",1,FALSE,TRUE)", "\"\""},
      {u"=TEXTBEFORE(\"abc\",\"-\",1,FALSE,TRUE)", "\"abc\""},
      {u"=TEXTBEFORE(\"abc\",\"b\",4)", "#VALUE!"},
      {u"=TEXTBEFORE(\"abc\",\"b\",3)", "#N/A"},
      {u"=TEXTBEFORE(\"abc\",\"b\",0)", "#VALUE!"},
      {u"=TEXTBEFORE(\"abc\",\"x\",1,FALSE,FALSE,\"none\")", "\"none\""},
      {u"=TEXTBEFORE(\"abc\",\"x\",1,FALSE,FALSE,5)", "\"5\""},
      {u"=TEXTBEFORE(\"abc\",\"\")", "\"\""},
      {u"=TEXTAFTER(\"abc\",\"\")", "\"abc\""},
      {u"=TEXTBEFORE(\"abc\",\"\",-1)", "\"abc\""},
      {u"=TEXTBEFORE({\"a-b\",\"c-d\"},\"-\")", "{\"a\",\"c\"}"},
      {u"=TEXTBEFORE(\"a-b\",\"-\",NA())", "#N/A"},
  });
}

TEST_F(TextJoin, SplitCutsIntoRowsAndColumns) {
  Check({
      {u"=TEXTSPLIT(\"a,b,c\",\",\")", "{\"a\",\"b\",\"c\"}"},
      {u"=TEXTSPLIT(\"a;b\",,\";\")", "{\"a\";\"b\"}"},
      {u"=TEXTSPLIT(\"a,b;c\",\",\",\";\")", "{\"a\",\"b\";\"c\",#N/A}"},
      {u"=TEXTSPLIT(\"a,b;c\",\",\",\";\",,,\"-\")", "{\"a\",\"b\";\"c\",\"-\"}"},
      {u"=TEXTSPLIT(\"a,,b\",\",\")", "{\"a\",\"\",\"b\"}"},
      {u"=TEXTSPLIT(\"a,,b\",\",\",,TRUE)", "{\"a\",\"b\"}"},
      {u"=TEXTSPLIT(\"aXbxc\",\"x\",,,1)", "{\"a\",\"b\",\"c\"}"},
      {u"=TEXTSPLIT(\"aXbxc\",\"x\",,,0)", "{\"aXb\",\"c\"}"},
      {u"=TEXTSPLIT(\"abc\",\",\",,,2)", "#VALUE!"},
      {u"=TEXTSPLIT(\"\",\",\")", "#VALUE!"},
      {u"=TEXTSPLIT(\"abc\",\"\")", "#VALUE!"},
      {u"=TEXTSPLIT(\"abc\",\",\",\"\")", "#VALUE!"},
      {u"=TEXTSPLIT(\"a;;b\",,\";\")", "{\"a\";\"\";\"b\"}"},
      {u"=TEXTSPLIT(\"a;;b\",,\";\",TRUE)", "{\"a\";\"b\"}"},
      {u"=TEXTSPLIT(\"abc\",\",\")", "{\"abc\"}"},
      {u"=TEXTSPLIT(\",\",\",\",,TRUE)", "{#N/A}"},
      {u"=TEXTSPLIT(\"a, b\",{\",\",\", \"})", "{\"a\",\"b\"}"},
  });
}

TEST(BahtText, WritesThaiWords) {
  TFunctionBook book;
  const std::vector<std::pair<const char16_t*, const char16_t*>> cases = {
      {u"=BAHTTEXT(0)", u"ศูนย์บาทถ้วน"},
      {u"=BAHTTEXT(1)", u"หนึ่งบาทถ้วน"},
      {u"=BAHTTEXT(21)", u"ยี่สิบเอ็ดบาทถ้วน"},
      {u"=BAHTTEXT(111)", u"หนึ่งร้อยสิบเอ็ดบาทถ้วน"},
      {u"=BAHTTEXT(0.5)", u"ห้าสิบสตางค์"},
      {u"=BAHTTEXT(0.05)", u"ห้าสตางค์"},
      {u"=BAHTTEXT(0.01)", u"หนึ่งสตางค์"},
      {u"=BAHTTEXT(1.25)", u"หนึ่งบาทยี่สิบห้าสตางค์"},
      {u"=BAHTTEXT(-3)", u"ลบสามบาทถ้วน"},
      {u"=BAHTTEXT(-0.001)", u"ลบศูนย์บาทถ้วน"},
      {u"=BAHTTEXT(1000000)", u"หนึ่งล้านบาทถ้วน"},
      {u"=BAHTTEXT(1000001)", u"หนึ่งล้านเอ็ดบาทถ้วน"},
      {u"=BAHTTEXT(2000000000000)", u"สองล้านล้านบาทถ้วน"},
      {u"=BAHTTEXT(0.999)", u"หนึ่งบาทถ้วน"},
      {u"=BAHTTEXT(\"12\")", u"สิบสองบาทถ้วน"},
      {u"=BAHTTEXT(101)", u"หนึ่งร้อยเอ็ดบาทถ้วน"},
      {u"=BAHTTEXT(1234567.89)", u"หนึ่งล้านสองแสนสามหมื่นสี่พันห้าร้อยหกสิบเจ็ดบาทแปดสิบเก้าสตางค์"},
  };
  for (const auto& [formula, expected] : cases) {
    SCOPED_TRACE(testing::Utf8(formula));
    const TFormulaValue v = book.Eval(formula);
    ASSERT_TRUE(v.IsString());
    EXPECT_EQ(testing::Utf8(v.AsString()), testing::Utf8(expected));
  }
  EXPECT_EQ(book.Text(u"=BAHTTEXT(\"x\")"), "#VALUE!");
  EXPECT_EQ(book.Text(u"=BAHTTEXT(1/0)"), "#DIV/0!");
  EXPECT_EQ(book.Text(u"=ROWS(BAHTTEXT({1;2}))"), "2");
}

} }  // namespace
}  // namespace dedodiv
