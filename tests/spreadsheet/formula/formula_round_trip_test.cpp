// Formula text read into tokens and printed back: the text comes back as
// typed (blanks, line breaks, parentheses, names in their stored case) in A1
// and R1C1, and reading the printed text again gives the same tokens.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/formula/formula_printer.h"
#include "spreadsheet/formula/text_to_tokens.h"
#include "spreadsheet/values/cell_address.h"
#include "tests/spreadsheet/formula/fake_workbook.h"

namespace dedodiv {
namespace {

// The printer's view of the fake workbook: sheets through its extern-sheet
// table and the names this test defined.
class TFakePrintGlobals : public IFormulaPrintGlobals {
 public:
  explicit TFakePrintGlobals(testing_support::TFakeWorkbook& book) : Book(book) {}
  testing_support::TFakeWorkbook& Book;
  std::vector<UString> Names;

  int32_t ExternRefsCount() const override { return 100; }
  void GetSheetsFromExternSheet(int32_t externSheet, int32_t& first, int32_t& last) const override {
    bool external = false;
    UString book, s1, s2;
    Book.GetSheetsFromExternSheet(externSheet, external, book, s1, s2);
    first = Book.GetSheetIndex(s1, false) - 1;
    last = Book.GetSheetIndex(s2, false) - 1;
  }
  UString GetSheetName(int32_t externSheet, bool, bool, bool) const override {
    bool external = false;
    UString book, s1, s2;
    Book.GetSheetsFromExternSheet(externSheet, external, book, s1, s2);
    const UString span = s1 == s2 ? s1 : s1 + u":" + s2;
    return TCellAddress::QuoteSheet(span) + u"!";
  }
  UString GetName(int32_t, int32_t nameIndex, bool) const override {
    return nameIndex >= 0 && static_cast<size_t>(nameIndex) < Names.size() ? Names[size_t(nameIndex)] : u"?";
  }
  UString GetNameXPrefix(int32_t, int32_t, bool) const override { return UString(); }
  UString GetBookPrefix(int32_t, bool) const override { return UString(); }
  UString StructRefText(const TStructRefToken&, bool) const override { return UString(); }
  bool GetUserDefinedFunctionName(const UString&, UString&) const override { return false; }
};

// A sheet without arrays or tables; R1C1 text is printed only for a sheet.
class TPlainCells : public IFormulaPrintCells {
 public:
  explicit TPlainCells(IFormulaPrintGlobals* globals) : Globals(globals) {}
  IFormulaPrintGlobals* Globals;
  IFormulaPrintGlobals* PrintGlobals() const override { return Globals; }
  TParsedTokenList* ArrayFormula(int32_t, int32_t) const override { return nullptr; }
  bool TableFormula(int32_t, int32_t, TTableFormulaInputs&) const override { return false; }
};

class FormulaRoundTripTest : public ::testing::Test {
 protected:
  FormulaRoundTripTest() {
    for (const char16_t* n : {u"Rate", u"Tax_2"}) {
      Book.AddName(n, 0, nullptr);
      Globals.Names.push_back(n);
    }
  }

  std::unique_ptr<TParsedTokenList> Parse(const UString& text) {
    TFormulaConvertTextToInternal parser(&Book, 1, true, text, true);
    parser.Parse();
    return parser.GetTokens();
  }

  UString Print(TParsedTokenList& tokens, bool r1c1) {
    TWState state;
    state.FormulaReferenceStyle = r1c1 ? TReferenceStyle::R1C1 : TReferenceStyle::A1;
    return TFormulaConvertInternalToText::AsString(tokens, 4, 2, &Cells, &Globals, 0, false, state);
  }

  // The text prints back as it is and reads again to the same tokens.
  void ExpectRoundTrip(const char16_t* text) {
    SCOPED_TRACE(std::string(text, text + std::char_traits<char16_t>::length(text)));
    try {
      std::unique_ptr<TParsedTokenList> tokens = Parse(text);
      ASSERT_NE(tokens, nullptr);
      const UString printed = Print(*tokens, false);
      EXPECT_EQ(printed, text);
      std::unique_ptr<TParsedTokenList> again = Parse(printed);
      ASSERT_NE(again, nullptr);
      EXPECT_TRUE(tokens->SameTokens(again.get()));
    } catch (const EDedoDivException& e) {
      ADD_FAILURE() << e.what();
    }
  }

  testing_support::TFakeWorkbook Book{{u"Sheet1", u"Sheet2", u"My Sheet"}};
  TFakePrintGlobals Globals{Book};
  TPlainCells Cells{&Globals};
};

TEST_F(FormulaRoundTripTest, TextComesBackAsTypedAndReadsAgainToTheSameTokens) {
  const char16_t* corpus[] = {
      u"=1+2",
      u"= 1 +  2",
      u"=1\n+ 2",
      u"=(A1+B2)*3",
      u"=((1))",
      u"=-A1%",
      u"=$A$1+A$2+$B3",
      u"=A1:B3",
      u"=A:A",
      u"=2:3",
      u"=SUM( A1:B3, 2 )",
      u"=SUM(\nA1)",
      u"=IF(A1>0,\"yes\",\"no\")",
      u"=\"a\"\"b\"&\" x\"",
      u"={1,2;3,4}",
      u"=TRUE<>FALSE",
      u"=#N/A",
      u"=0.5+1E+20",
      u"=Rate*2+Tax_2",
      u"=Sheet2!A1+'My Sheet'!B2:C3",
      u"=ROUND(PI(),2)",
      u"=A1<=B1",
  };
  for (const char16_t* text : corpus) ExpectRoundTrip(text);
}

// Whitespace at the places the binary form has no kind for: before the
// comma that ends an argument, and after the last token.
TEST_F(FormulaRoundTripTest, BlanksBeforeCommasAndAtTheEndComeBack) {
  const char16_t* corpus[] = {
      u"= 1 +  2 ",
      u"=1+2\n",
      u"=1+2 \n  ",
      u"=A1 ",
      u"=SUM(A1) ",
      u"=SUM( A1:B3 , 2 )",
      u"=SUM(A1 ,B1)",
      u"=SUM(A1  ,\n B1 ,C1 )",
      u"=SUM(A1 , )",
      u"=SUM(A1 ,PI())",
      u"=SUM(A1 ,PI( ))",
      u"=SUM(A1,PI( ))",
      u"=SUM(A1 ,-B1)",
      u"=SUM(A1 ,(B1))",
      u"=IF(A1>0 ,ROUND(A1 , 2) , \"no\" ) ",
      u"=(A1 ,B1)",
      u"=LET(a, 1 , a+1 ) ",
      u"=LET(a , 1 , a+1 ) ",
      u"=LAMBDA( x ,x*2)(3 )",
  };
  for (const char16_t* text : corpus) ExpectRoundTrip(text);
}

TEST_F(FormulaRoundTripTest, R1C1TextReadsBackToTheSameTokens) {
  Book.ReferenceStyle = TReferenceStyle::R1C1;
  const char16_t* corpus[] = {u"=R1C1+RC[1]", u"=SUM(R[-1]C:R[2]C[3])", u"=Sheet2!R2C2*Rate"};
  for (const char16_t* text : corpus) {
    SCOPED_TRACE(std::string(text, text + std::char_traits<char16_t>::length(text)));
    TFormulaConvertTextToInternal parser(&Book, 1, true, text, true);
    parser.SetStartForRelativeRefs(4, 2);
    parser.Parse();
    std::unique_ptr<TParsedTokenList> tokens = parser.GetTokens();
    ASSERT_NE(tokens, nullptr);
    EXPECT_EQ(Print(*tokens, true), text);
  }
}

}  // namespace
}  // namespace dedodiv
