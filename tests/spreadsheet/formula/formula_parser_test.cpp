// Formula text reader: the callback stream for operators, operands,
// functions, arrays, LAMBDA parameters, whitespace and references, and the
// errors of malformed text.

#include <gtest/gtest.h>

#include <string>

#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/core/zoz_consts.h"
#include "tests/spreadsheet/formula/recording_parser.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using testing::TRecordingParser;
using testing::Utf8;


std::string Parse(const UString& text, bool xlsx = false) {
  TRecordingParser p(text, xlsx);
  p.Workbook = true;
  p.Names[u"MYNAME"] = 3;
  p.Names[u"ADDER"] = 4;
  p.Go();
  return p.Events();
}

// The code of the error a text raises, or -1 when it parses.
int ErrorOf(const UString& text, bool xlsx = false) {
  try {
    Parse(text, xlsx);
  } catch (const EDedoDivCoreException& e) {
    return static_cast<int>(e.ErrorCode());
  }
  return -1;
}

struct Case {
  const char16_t* text;
  const char* events;
};

void CheckTable(std::initializer_list<Case> cases, bool xlsx = false) {
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf8(c.text));
    try {
      EXPECT_EQ(Parse(c.text, xlsx), c.events);
    } catch (const EDedoDivException& e) {
      ADD_FAILURE() << "raised " << Utf8(e.Message());
    }
  }
}

TEST(FormulaParser, OperatorsInPrecedenceOrder) {
  CheckTable({
      {u"=1+2*3", "1 2 3 * +"},
      {u"=(1+2)*3", "1 2 + () 3 *"},
      {u"=1-2-3", "1 2 - 3 -"},
      {u"=2^3^2", "2 3 ^ 2 ^"},
      {u"=-2^2", "2 u- 2 ^"},
      {u"=--1", "1 u- u-"},
      {u"=+-1", "1 u- u+"},
      {u"=50%%", "50 % %"},
      {u"=-A1%", "R0C0 u- %"},
      {u"=1<>2", "1 2 <>"},
      {u"=1<=2", "1 2 <="},
      {u"=1>=2", "1 2 >="},
      {u"=1<2=TRUE", "1 2 < TRUE ="},
      {u"=\"a\"&\"b\"&1", "'a' 'b' & 1 &"},
      {u"=1E+3", "1000"},
      {u"=.5", "0.5"},
      {u"=1E+3+1", "1000 1 +"},
      {u"=1.5E+3", "1500"},
      {u"=true", "TRUE"},
  });
}

TEST(FormulaParser, ConstantsStringsErrorsAndArrays) {
  CheckTable({
      {u"=\"say \"\"hi\"\"\"", "'say \"hi\"'"},
      {u"=\"\"", "''"},
      {u"=#n/a", "err42"},
      {u"=#REF!", "#REF!"},
      {u"=#DIV/0!", "err7"},
      {u"=#GETTING_DATA", "err43"},
      {u"={1,2;3,4}", "{1,2;3,4}"},
      {u"={-1,\"a\"\"b\",TRUE,#N/A}", "{-1,'a\"b',TRUE,err42}"},
      {u"={ 1 , 2 }", "{1,2}"},
  });
}

TEST(FormulaParser, FunctionsAndArguments) {
  CheckTable({
      {u"=SUM(1,,2)", "1 missing 2 SUM/3"},
      {u"=PI()", "PI/0"},
      {u"=SUM(1,)", "1 missing SUM/2"},
      {u"=IF(A1,SUM(B1:B3),)", "R0C0 R0C1:R2C1 SUM/1 missing IF/3"},
      {u"=SUM(A1,B1)", "R0C0 R0C1 SUM/2"},
      {u"=SUM((A1,B1))", "R0C0 R0C1 union () SUM/1"},
      {u"=sum(1)", "1 SUM/1"},
      {u"=MyName+1", "name3 1 +"},
  });
}

TEST(FormulaParser, LambdaAndLet) {
  CheckTable({
      {u"=LAMBDA(x,y,x+y)(1,2)", "def:x def:y p:x p:y + LAMBDA/3 1 2 CALL/3"},
      {u"=LET(x,1,x+1)", "def:x 1 p:x 1 + LET/3"},
      {u"=LET(x,1,y,x+1,y)", "def:x 1 def:y p:x 1 + p:y LET/5"},
      {u"=LAMBDA([a],[b],a)", "def:a? def:b? p:a LAMBDA/3"},
      {u"=LAMBDA(f,f(2))", "def:f p:f 2 CALL/2 LAMBDA/2"},
      {u"=(A1)(1)", "R0C0 () 1 CALL/2"},
      {u"=ADDER(1,2)", "name4 1 2 CALL/3"},
  });
  // Xlsx text marks parameters instead of declaring them in scope.
  CheckTable({{u"=_xlfn.LAMBDA(_xlpm.x,_xlpm.x*2)(3)", "def:x p:x 2 * LAMBDA/2 3 CALL/2"},
              {u"=_xlfn.LAMBDA(_xlop.x,1)", "def:x? 1 LAMBDA/2"},
              {u"=_xlfn._xlws.SUM(1)", "1 SUM/1"},
              {u"=Sheet1!F(1)", "xname[SHEET1]F 1 CALL/2"},
              {u"=[1]!Addin(2)", "xname[[1]]Addin 2 CALL/2"},
              {u"=_xlfn.XLOOKUP(1,A:A,B:B)",
               "1 R$0C0:R$1048575C0 R$0C1:R$1048575C1 XLOOKUP/3"}},
             true);
}

TEST(FormulaParser, WhitespaceIsKeptWithTheTokenAfterIt) {
  CheckTable({
      {u"= A1", "ws1/0 R0C0"},
      {u"=1 +  2", "1 ws2/0 2 ws1/0 +"},
      {u"=( 1 )", "ws1/0 1 ws1/4 ()"},
      {u"=\r\n  1", "ws1/1 ws2/0 1"},
      // Before a comma: closing whitespace, tied to the argument by an empty run.
      {u"=SUM(1 , 2)", "1 ws1/4 ws0/0 ws1/0 2 SUM/2"},
      {u"=SUM(1\n,2 )", "1 ws1/5 ws0/0 2 ws1/4 SUM/2"},
      // After the last token.
      {u"=A1 ", "R0C0 ws1/0"},
      {u"=1+2 \r\n\n ", "1 2 + ws1/0 ws2/1 ws1/0"},
      {u"{=A1 }", "R0C0 ws1/0"},
      {u"=A1:B2 B2", "R0C0:R1C1 R1C1 isect"},
      {u"=A1:B2  B2", "R0C0:R1C1 R1C1 ws1/0 isect"},
      {u"= (1)", "1 ws1/2 ()"},
      {u"=1:2+A1", "R0C$0:R1C$16383 R0C0 +"},
  });
}

TEST(FormulaParser, ReferencesInA1Notation) {
  CheckTable({
      {u"=A1", "R0C0"},
      {u"=$A$1", "R$0C$0"},
      {u"=A$1", "R$0C0"},
      {u"=XFD1048576", "R1048575C16383"},
      {u"=A1:B2", "R0C0:R1C1"},
      {u"=B2:A1", "R1C1:R0C0"},
      {u"=A:A", "R$0C0:R$1048575C0"},
      {u"=1:1", "R0C$0:R0C$16383"},
      {u"=$1:$3", "R$0C$0:R$2C$16383"},
      {u"=A1:B2:C3", "R0C0:R1C1 R2C2 range"},
      {u"=A1+1", "R0C0 1 +"},
      {u"=Sheet1!A1", "[SHEET1]R0C0"},
      {u"='My Sheet'!A1:B2", "[My Sheet]R0C0:R1C1"},
      {u"='It''s'!A1", "[It's]R0C0"},
      {u"=Sheet1:Sheet3!A1", "[SHEET1:SHEET3]R0C0"},
      {u"=[Book1.xlsx]Sheet1!A1", "[[Book1.xlsx]Sheet1]R0C0"},
      {u"=[1]Sheet1!A1", "[[1]Sheet1]R0C0"},
      {u"=Sheet1!#REF!", "[SHEET1]#REF!"},
      {u"=Sheet1!MyName", "xname[SHEET1]MyName"},
      {u"='Book name'", "xname[]Book name"},
      {u"=Table1[[#This Row],[Amount]]", "table-1:Table1<[#This Row],[Amount]>"},
      {u"=Table1[]", "table-1:Table1<>"},
      {u"=Table1[Col'[x]", "table-1:Table1<Col'[x>"},
  }, true);
}

TEST(FormulaParser, TooLargeCellsAreNames) {
  TRecordingParser p(u"=XFE1+A1048577", false);
  p.Names[u"XFE1"] = 7;
  p.Names[u"A1048577"] = 8;
  p.Go();
  EXPECT_EQ(p.Events(), "name7 name8 +");
  for (const char16_t* t : {u"=A1B", u"=A1.5"}) EXPECT_EQ(ErrorOf(t), static_cast<int>(TZozErr::ErrUnexpectedId));
}

TEST(FormulaParser, ReferencesInR1C1Notation) {
  struct RCase {
    const char16_t* text;
    const char* events;
  };
  for (const RCase& c : std::initializer_list<RCase>{
           {u"=R1C1", "R$0C$0"},
           {u"=R[1]C[-1]", "R6C4"},
           {u"=RC", "R5C5"},
           {u"=R", "R5C$0:R5C$16383"},
           {u"=C2", "R$0C$1:R$1048575C$1"},
           {u"=R1C1:R2C2", "R$0C$0:R$1C$1"},
           {u"=Sheet1!R1C1", "[SHEET1]R$0C$0"},
       }) {
    TRecordingParser p(c.text);
    p.R1C1 = true;
    p.CurrentRow = 5;
    p.CurrentCol = 5;
    p.Go();
    EXPECT_EQ(p.Events(), c.events) << Utf8(c.text);
  }
  TRecordingParser wrap(u"=R[-1]");
  wrap.R1C1 = true;
  wrap.Go();
  EXPECT_EQ(wrap.Events(), "R1048575C$0:R1048575C$16383");
}

TEST(FormulaParser, StructuredReferenceWithoutTableNameUsesTheCellsTable) {
  TRecordingParser p(u"=[Amount]*2");
  p.Workbook = true;
  p.CurrentRow = 3;
  p.Go();
  EXPECT_EQ(p.Events(), "table-1:Table1<Amount> 2 *");

  TRecordingParser typed(u"=Nope[Amount]");
  typed.Workbook = true;
  EXPECT_THROW(typed.Go(), EDedoDivCoreException);
}

TEST(FormulaParser, ErrorsOfMalformedText) {
  struct ECase {
    const char16_t* text;
    TZozErr code;
  };
  for (const ECase& c : std::initializer_list<ECase>{
           {u"A1", TZozErr::ErrFormulaStart},
           {u"", TZozErr::ErrFormulaStart},
           {u"=A1 )", TZozErr::ErrUnexpectedChar},
           {u"=1=>2", TZozErr::ErrUnexpectedChar},
           {u"=1==2", TZozErr::ErrUnexpectedChar},
           {u"=SUM(1", TZozErr::ErrUnexpectedEof},
           {u"=SUM(1,", TZozErr::ErrUnexpectedEof},
           {u"=(1", TZozErr::ErrMissingParen},
           {u"=", TZozErr::ErrUnexpectedEof},
           {u"=1+", TZozErr::ErrUnexpectedEof},
           {u"=SUM()", TZozErr::ErrInvalidNumberOfParams},
           {u"=PI(1)", TZozErr::ErrInvalidNumberOfParams},
           {u"={1,2;3}", TZozErr::ErrArrayNotSquared},
           {u"={1;2,3}", TZozErr::ErrArrayNotSquared},
           {u"={1,,2}", TZozErr::ErrEmptyArrayMember},
           {u"={A1}", TZozErr::ErrInvalidArrayMember},
           {u"={1,#XYZ}", TZozErr::ErrInvalidErrorCode},
           {u"={1,2", TZozErr::ErrMissingParen},
           {u"=\"abc", TZozErr::ErrUnterminatedString},
           {u"=#XYZ", TZozErr::ErrUnexpectedId},
           {u"=#N/AB", TZozErr::ErrUnexpectedChar},
           {u"=$X", TZozErr::ErrUnexpectedId},
           {u"=NoSuchName", TZozErr::ErrUnexpectedId},
           {u"=NOSUCHFN(1)", TZozErr::ErrFunctionNotFound},
           {u"=LAMBDA(x,x,x)", TZozErr::ErrRepeatedLambdaParameter},
           {u"=LAMBDA([x],y,x)", TZozErr::ErrRequiredLambdaParameterAfterOptional},
           {u"=LAMBDA(A1,A1)", TZozErr::ErrInvalidLambdaParameterName},
           {u"=LAMBDA(1+1,2,3)", TZozErr::ErrInvalidLambdaParameterName},
           {u"=(1):A1", TZozErr::ErrUnexpectedChar},
           {u"=A1:(1)", TZozErr::ErrUnexpectedChar},
           {u"=[Book1.xlsx]Sheet1", TZozErr::ErrInvalid3DRef},
           {u"=[Book1.xlsx", TZozErr::ErrMissingSquareBracket},
           {u"=Table1[Amount", TZozErr::ErrUnexpectedChar},
           {u"=Sheet1!'abc", TZozErr::ErrUnterminatedString},
           {u"{=SUM(A1)", TZozErr::ErrUnexpectedEof},
       }) {
    const bool xlsx = c.code == TZozErr::ErrUnexpectedChar && Utf8(c.text).find("Table1") != std::string::npos;
    EXPECT_EQ(ErrorOf(c.text, xlsx), static_cast<int>(c.code)) << Utf8(c.text);
  }
  // LAMBDA(A1,A1) is read from xlsx without the name check.
  EXPECT_EQ(ErrorOf(u"=_xlfn.LAMBDA(A1,A1)", true), -1);
}

TEST(FormulaParser, ArrayFormulaNeedsItsClosingBrace) {
  TRecordingParser p(u"{=SUM(A1:A3*B1:B3)}");
  p.Go();
  EXPECT_TRUE(p.Get_IsArrayFormula());
  EXPECT_EQ(p.Events(), "R0C0:R2C0 R0C1:R2C1 * SUM/1");
}

TEST(FormulaParser, LengthLimitOfTheFormatInForce) {
  auto textOfLength = [](size_t n) { return u"=\"" + UString(n - 3, u'a') + u"\""; };
  EXPECT_EQ(ErrorOf(textOfLength(8191)), -1);
  EXPECT_EQ(ErrorOf(textOfLength(8192)), static_cast<int>(TZozErr::ErrFormulaTooLong));
  TZozConsts::Set_ExcelVersion(TExcelVersion::v97_2003);
  EXPECT_EQ(ErrorOf(textOfLength(1023)), -1);
  EXPECT_EQ(ErrorOf(textOfLength(1024)), static_cast<int>(TZozErr::ErrFormulaTooLong));
  TZozConsts::Set_ExcelVersion(TExcelVersion::v2007);
}

TEST(FormulaParser, DeepNestingIsRefusedBeforeTheStackRunsOut) {
  auto nested = [](int depth, const UString& open, const UString& close) {
    UString s = u"=";
    for (int i = 0; i < depth; ++i) s += open;
    s += u"1";
    for (int i = 0; i < depth; ++i) s += close;
    return s;
  };
  EXPECT_EQ(ErrorOf(nested(900, u"(", u")")), -1);
  EXPECT_EQ(ErrorOf(nested(2000, u"(", u")")), static_cast<int>(TZozErr::ErrFormulaTooLong));
  // Unclosed parentheses up to the length limit fail the same way.
  EXPECT_EQ(ErrorOf(u"=" + UString(8000, u'(')), static_cast<int>(TZozErr::ErrFormulaTooLong));
  EXPECT_EQ(ErrorOf(nested(1500, u"SUM(", u")")), static_cast<int>(TZozErr::ErrFormulaTooLong));
}

TEST(FormulaParser, MoreThan255ArgumentsAreRefusedNotWrapped) {
  auto call = [](const UString& head, int args) {
    UString s = head + u"(";
    for (int i = 0; i < args; ++i) s += i ? u",1" : u"1";
    return s + u")";
  };
  // A name holding a LAMBDA is called through the user-defined call, whose
  // first argument is the name itself: 255 written arguments make 256.
  EXPECT_EQ(ErrorOf(call(u"=ADDER", 254)), -1);
  EXPECT_EQ(ErrorOf(call(u"=ADDER", 255)), static_cast<int>(TZozErr::ErrTooMuchArgs));
  EXPECT_EQ(ErrorOf(call(u"=(A1)", 300)), static_cast<int>(TZozErr::ErrTooMuchArgs));
  EXPECT_EQ(ErrorOf(call(u"=SUM", 256)), static_cast<int>(TZozErr::ErrInvalidNumberOfParams));
}

TEST(FormulaParser, UnknownNamesAndFunctionsAreAddedOnlyWhenThePassMayChangeTheWorkbook) {
  // Reading xlsx allows unknown names: a modifying parse adds them.
  TRecordingParser adding(u"=NewName+NEWFN(1)", true, true);
  adding.Workbook = true;
  adding.Go();
  EXPECT_EQ(adding.Events(), "name100 name101 1 CALL/2 +");
  EXPECT_EQ(adding.AddedNames, (std::vector<UString>{u"NewName", u"NEWFN"}));

  // A parse that only checks fails as for any unknown name and adds nothing.
  for (const char16_t* text : {u"=NewName+1", u"=NEWFN(1)"}) {
    TRecordingParser checking(text, true, false);
    checking.Workbook = true;
    EXPECT_THROW(checking.Go(), EDedoDivCoreException) << Utf8(text);
    EXPECT_TRUE(checking.AddedNames.empty()) << Utf8(text);
  }
  // A name that already exists is still found.
  TRecordingParser known(u"=ADDER(1)", true, false);
  known.Workbook = true;
  known.Names[u"ADDER"] = 4;
  known.Go();
  EXPECT_EQ(known.Events(), "name4 1 CALL/2");

  // A function newer than the xls format gets its prefixed name in the
  // workbook, but not from a pass that only checks.
  for (bool modify : {true, false}) {
    TRecordingParser future(u"=XLOOKUP(1,A1:A2,B1:B2)", false, modify);
    future.Workbook = true;
    future.Go();
    EXPECT_EQ(future.AddedNames, modify ? std::vector<UString>{u"_xlfn.XLOOKUP"} : std::vector<UString>{});
  }

  // A registered user-defined function uses its internal name.
  TRecordingParser udf(u"=Twice(1)", false, true);
  udf.Workbook = true;
  udf.Udfs[u"TWICE"] = u"Twice_impl";
  udf.Go();
  EXPECT_EQ(udf.AddedNames, (std::vector<UString>{u"Twice_impl"}));
}

} }  // namespace
}  // namespace dedodiv
