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
#include "tests/spreadsheet/formula/fake_print_globals.h"
#include "tests/spreadsheet/formula/fake_workbook.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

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
  testing_support::TFakePrintGlobals Globals{Book};
  testing_support::TPlainCells Cells{&Globals};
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

} }  // namespace
}  // namespace dedodiv
