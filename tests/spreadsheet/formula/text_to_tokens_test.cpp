// Formula text to tokens and on to values, on the fake workbook: the token
// each construct becomes and its operand class, whitespace placement, the
// relative-address and forced 3-D forms, structured references pending
// while an xlsx file is read, and a table of texts evaluated end to end
// (operators, errors, arrays, names, LAMBDA and LET, user-defined functions,
// 3-D and external references, R1C1 and tables). Also what a parse that may
// not change the workbook leaves it as.
//
// SUM and ABS are the library's own, registered as the workbook object
// registers them.

#include "spreadsheet/formula/text_to_tokens.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>

#include "platform/utf.h"
#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/formula/aggregate.h"
#include "spreadsheet/formula/eval_context.h"
#include "spreadsheet/formula/formula_printer.h"
#include "spreadsheet/formula/function_cache.h"
#include "spreadsheet/formula/function_token_cache.h"
#include "spreadsheet/formula/function_tokens.h"
#include "spreadsheet/formula/literal_tokens.h"
#include "spreadsheet/formula/token_list_builder.h"
#include "spreadsheet/formula/ref_tokens.h"
#include "spreadsheet/formula/xls_function.h"
#include "spreadsheet/functions/function_registry.h"
#include "tests/spreadsheet/formula/fake_workbook.h"
#include "tests/spreadsheet/formula/recording_parser.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using testing::Utf8;
using testing_support::TEvalHarness;
using testing_support::TFakeWorkbook;

// A user-defined function adding its arguments and noting where it was
// called from.
class TAddAll : public TUserDefinedFunction {
 public:
  TAddAll() : TUserDefinedFunction(u"ADDALL", u"_udf.ADDALL") {}
  TFormulaValue Evaluate(const TUdfEventArgs& args, const std::vector<TFormulaValue>& values) override {
    Row = args.Row();
    Col = args.Col();
    if (args.Xls() != nullptr) args.Xls()->Set_ActiveSheet(2);  // restored by the caller
    double sum = 0;
    for (const TFormulaValue& v : values)
      if (v.IsNumber()) sum += v.AsNumber();
    return TFormulaValue(sum);
  }
  int32_t Row = 0;
  int32_t Col = 0;
};

// A user-defined function returning a fixed result.
class TFixed : public TUserDefinedFunction {
 public:
  TFixed(const UString& name, TFormulaValue result) : TUserDefinedFunction(name), Result(std::move(result)) {}
  TFormulaValue Evaluate(const TUdfEventArgs&, const std::vector<TFormulaValue>&) override { return Result; }
  TFormulaValue Result;
};

class TextToTokens : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { RegisterWorksheetFunctions(); }

  TextToTokens() {
    Xls.Sheets = {u"Sheet1", u"Sheet2", u"My Sheet"};
    // A1:B2 of sheet 1 hold 1 2 / 3 4; C3 holds 10.
    Xls.SetCell(1, 1, 1, 1.0);
    Xls.SetCell(1, 1, 2, 2.0);
    Xls.SetCell(1, 2, 1, 3.0);
    Xls.SetCell(1, 2, 2, 4.0);
    Xls.SetCell(1, 3, 3, 10.0);
    Xls.SetCell(2, 1, 1, 100.0);
    Xls.SetCell(2, 2, 1, 200.0);
    Xls.SetCell(3, 1, 1, 7.0);
  }

  std::unique_ptr<TParsedTokenList> Parse(const UString& text, TFmReturnType returnType = TFmReturnType::Value,
                                          bool canModify = true) {
    TFormulaConvertTextToInternal c(&Xls, 1, canModify, text, true, false, false, UString(), returnType, false);
    c.SetStartForRelativeRefs(Row, Col);
    c.Parse();
    return c.GetTokens();
  }

  TFormulaValue Eval(const UString& text) {
    auto list = Parse(text);
    TWorkbookInfo info(&Xls, 1, Row, Col, 1, 1, 0, 0, false);
    TCalcState state;
    return list->EvaluateAll(info, state, TCalcStack::Create());
  }

  TFakeWorkbook Xls;
  int32_t Row = 0;
  int32_t Col = 0;
};

// The tokens as short words: the base id's name, then the class (R, V, A)
// for ids that carry one; N marks relative-offset references.
std::string Describe(const TParsedTokenList& list) {
  std::string out;
  for (int32_t i = 0; i < list.Count(); ++i) {
    const TBaseParsedToken* t = list.GetToken(i);
    const int32_t id = t->GetIdEx();
    std::string s;
    switch (id < 0 ? id : CalcBaseToken(id)) {
      case Ptg::Add: s = "Add"; break;
      case Ptg::Mul: s = "Mul"; break;
      case Ptg::Concat: s = "Concat"; break;
      case Ptg::Isect: s = "Isect"; break;
      case Ptg::Union: s = "Union"; break;
      case Ptg::Range: s = "Range"; break;
      case Ptg::Uminus: s = "Neg"; break;
      case Ptg::Paren: s = "Paren"; break;
      case Ptg::MissArg: s = "Miss"; break;
      case Ptg::Str: s = "Str"; break;
      case Ptg::Attr: s = "Space"; break;
      case Ptg::Err: s = "Err"; break;
      case Ptg::Bool: s = "Bool"; break;
      case Ptg::Int: s = "Int"; break;
      case Ptg::Num: s = "Num"; break;
      case Ptg::Array: s = "Array"; break;
      case Ptg::Func: s = "Func"; break;
      case Ptg::FuncVar: s = "FuncVar"; break;
      case Ptg::Name: s = "Name"; break;
      case Ptg::NameX: s = "NameX"; break;
      case Ptg::Ref: s = "Ref"; break;
      case Ptg::Area: s = "Area"; break;
      case Ptg::RefErr: s = "RefErr"; break;
      case Ptg::RefN: s = "RefN"; break;
      case Ptg::AreaN: s = "AreaN"; break;
      case Ptg::Ref3d: s = "Ref3d"; break;
      case Ptg::Area3d: s = "Area3d"; break;
      case Ptg::Ref3dErr: s = "Ref3dErr"; break;
      case Ptg::StructRef: s = "StructRef"; break;
      case Ptg::LambdaParamRef: s = "Param"; break;
      case Ptg::LambdaParamDef: s = "ParamDef"; break;
      default: s = std::to_string(id); break;
    }
    if (id >= 0 && (id & 0x60) != 0) s += (id & 0x60) == 0x20 ? ".R" : (id & 0x60) == 0x40 ? ".V" : ".A";
    const auto* ref = dynamic_cast<const TBaseRefToken*>(t);
    if (ref != nullptr && ref->Get_CanHaveRelativeOffsets()) s += "(N)";
    if (!out.empty()) out += ' ';
    out += s;
  }
  return out;
}

int ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const EDedoDivCoreException& e) {
    return static_cast<int>(e.ErrorCode());
  }
  return -1;
}

TEST_F(TextToTokens, EachConstructBecomesItsTokenInTheClassItsPlaceAsks) {
  Xls.AddName(u"Rate", 0, nullptr);
  Xls.AddTable(u"Table1", 1, TXlsCellRange::Create(9, 0, 12, 1), {u"Item", u"Amount"});
  struct TCase {
    const char16_t* Text;
    const char* Tokens;
  };
  const TCase cases[] = {
      {u"=1", "Int"},
      {u"=65535", "Int"},
      {u"=70000", "Num"},
      {u"=1.5", "Num"},
      {u"=\"a\"&TRUE", "Str Bool Concat"},
      {u"=#N/A", "Err"},
      {u"=A1", "Ref.V"},
      {u"=A1:B2", "Area.V"},
      // SUM takes references; ABS a value.
      {u"=SUM(A1:B2)", "Area.R FuncVar.V"},
      {u"=ABS(A1)", "Ref.V Func.V"},
      {u"=SUM(A1,,2)", "Ref.R Miss Int FuncVar.V"},
      {u"=SUM({1,2;3,4})", "Array.A FuncVar.V"},
      // Inside an array formula every operand of SUM's argument is an array.
      {u"{=SUM(A1:A3*B1:B3)}", "Area.A Area.A Mul FuncVar.V"},
      {u"=-(A1)", "Ref.V Paren Neg"},
      {u"=SUM(A1:B2 B2:C3)", "Area.R Area.R Isect FuncVar.V"},
      {u"=SUM((A1,B2))", "Ref.R Ref.R Union Paren FuncVar.V"},
      {u"=A1:C3", "Area.V"},
      {u"=A1:Rate", "Ref.R Name.R Range"},
      {u"=Rate", "Name.V"},
      {u"=Sheet2!A1+'My Sheet'!A1:B2", "Ref3d.V Area3d.V Add"},
      {u"=Sheet2!#REF!", "Ref3dErr.V"},
      {u"=SUM(Sheet1:Sheet2!A1)", "Ref3d.R FuncVar.V"},
      {u"=#REF!", "RefErr.V"},
      {u"=SUM(Table1[Amount])", "StructRef FuncVar.V"},
      {u"=LAMBDA(x,x+1)(2)", "ParamDef Param Int Add FuncVar.V Int FuncVar.V"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(Utf8(c.Text));
    EXPECT_EQ(Describe(*Parse(c.Text)), c.Tokens);
  }
  // A sheet span is one entry of the external-sheet table.
  bool isExternal = true;
  UString book, first, last;
  Xls.GetSheetsFromExternSheet(Parse(u"=sheet1:SHEET2!A1")->GetToken(0)->Get_ExternSheet(), isExternal, book,
                               first, last);
  EXPECT_EQ(first + u":" + last, u"Sheet1:Sheet2");
  // A span with a quoted sheet, as other programs write it: the quotes may
  // stand around the whole span or around either sheet.
  for (const UString& text : {UString(u"=SUM(Sheet2:'My Sheet'!A1)"), UString(u"=SUM('Sheet2:My Sheet'!A1)"),
                              UString(u"=SUM('Sheet2':'My Sheet'!A1)")}) {
    SCOPED_TRACE(Utf8(text));
    auto list = Parse(text);
    ASSERT_EQ(Describe(*list), "Ref3d.R FuncVar.V");
    Xls.GetSheetsFromExternSheet(list->GetToken(0)->Get_ExternSheet(), isExternal, book, first, last);
    EXPECT_EQ(first + u":" + last, u"Sheet2:My Sheet");
  }
  // Asked for as a reference, the last operand stays one.
  EXPECT_EQ(Describe(*Parse(u"=A1", TFmReturnType::Ref)), "Ref.R");
}

TEST_F(TextToTokens, WhitespaceStandsJustBeforeTheTokenItWasTypedBefore) {
  auto list = Parse(u"=A1 + B1");
  EXPECT_EQ(Describe(*list), "Ref.V Space Ref.V Space Add");
  EXPECT_EQ(list->TextLength, 8);
  // Whitespace tokens are shared through the workbook's cache.
  auto again = Parse(u"=A1 + B1");
  EXPECT_EQ(list->GetToken(1), again->GetToken(1));
}

TEST_F(TextToTokens, ParsingTwiceGivesEqualListsAndTheListIsHandedOverOnce) {
  TFormulaConvertTextToInternal one(&Xls, 1, true, u"=SUM(A1:B2)*2+Sheet2!A1", true);
  one.Parse();
  auto first = one.GetTokens();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(one.GetTokens(), nullptr);
  EXPECT_FALSE(one.HasErrors());
  auto second = Parse(u"=SUM(A1:B2)*2+Sheet2!A1");
  ASSERT_EQ(first->Count(), second->Count());
  for (int32_t i = 0; i < first->Count(); ++i) EXPECT_TRUE(first->GetToken(i)->Same(second->GetToken(i))) << i;
  // A converter reads its text once.
  EXPECT_EQ(ErrorOf([&] { one.Parse(); }), static_cast<int>(TZozErr::ErrFormulaStart));
}

TEST_F(TextToTokens, RelativeAddressesBecomeOffsetsFromTheStartCell) {
  TFormulaConvertTextToInternal c(&Xls, 1, true, u"=A1+$A$1+Sheet1!$A$1+B$3", true, true);
  c.SetStartForRelativeRefs(10, 2);
  c.Parse();
  auto list = c.GetTokens();
  EXPECT_EQ(Describe(*list), "RefN.V(N) Ref.V Add Ref3d.V(N) Add RefN.V(N) Add");
  const auto* a1 = dynamic_cast<const TRefToken*>(list->GetToken(0));
  ASSERT_NE(a1, nullptr);
  EXPECT_EQ(a1->Row, -10);
  EXPECT_EQ(a1->Col, -2);
  const auto* b3 = dynamic_cast<const TRefToken*>(list->GetToken(5));
  ASSERT_NE(b3, nullptr);
  EXPECT_EQ(b3->Row, 2);  // an absolute row keeps its place
  EXPECT_EQ(b3->Col, -1);
}

TEST_F(TextToTokens, Force3DPutsEveryReferenceOnTheDefaultSheet) {
  TFormulaConvertTextToInternal c(&Xls, 1, true, u"=A1+B1:C2+#REF!", true, false, true, u"Sheet2",
                                  TFmReturnType::Value, false);
  c.Parse();
  auto list = c.GetTokens();
  EXPECT_EQ(Describe(*list), "Ref3d.V Area3d.V Add Ref3dErr.V Add");
  const int32_t es = list->GetToken(0)->Get_ExternSheet();
  bool isExternal = true;
  UString book, first, last;
  Xls.GetSheetsFromExternSheet(es, isExternal, book, first, last);
  EXPECT_FALSE(isExternal);
  EXPECT_EQ(first, u"Sheet2");
  // #REF! goes on an entry without sheet.
  Xls.GetSheetsFromExternSheet(list->GetToken(3)->Get_ExternSheet(), isExternal, book, first, last);
  EXPECT_EQ(first, u"");
}

TEST_F(TextToTokens, LongStringConstantsAreRefusedOnlyWhenTheWorkbookAsks) {
  const UString text = u"=\"" + UString(256, u'x') + u"\"";
  EXPECT_EQ(Describe(*Parse(text)), "Str");
  Xls.ErrorActions.Include(TExcelFileErrorActions::ErrorOnFormulaConstantTooLong);
  EXPECT_EQ(ErrorOf([&] { Parse(text); }), static_cast<int>(TZozErr::ErrStringConstantInFormulaTooLong));
  EXPECT_EQ(Describe(*Parse(u"=\"" + UString(255, u'x') + u"\"")), "Str");
  Xls.RecoveryMode = true;
  EXPECT_EQ(Describe(*Parse(text)), "Str");
}

TEST_F(TextToTokens, StructuredReferencesReadFromXlsxWaitForTheirTables) {
  TPendingStructRefList pending;
  TFormulaConvertTextToInternal c(&Xls, 2, true, u"=Table9[Col]+[@Amount]", true);
  c.SetStartForRelativeRefs(4, 3);
  Xls.AddTable(u"Sales", 2, TXlsCellRange::Create(3, 3, 6, 4), {u"Item", u"Amount"});
  c.SetReadingXlsx(&pending);
  c.Parse();
  auto list = c.GetTokens();
  EXPECT_EQ(Describe(*list), "StructRef StructRef Add");
  ASSERT_EQ(pending.size(), 2u);
  EXPECT_EQ(pending[0].Token, list->GetToken(0));
  EXPECT_EQ(pending[0].Sheet, 2);
  EXPECT_EQ(pending[0].Row, 4);
  EXPECT_EQ(pending[0].Col, 3);
  EXPECT_EQ(pending[0].Args, u"Col");
  // The reference without table name is to the table holding the cell.
  EXPECT_EQ(pending[1].Token->Table(), u"Sales");
  EXPECT_EQ(pending[1].Args, u"@Amount");

  // Once the tables are read the entries complete their tokens.
  Xls.AddTable(u"Table9", 2, TXlsCellRange::Create(0, 0, 3, 1), {u"Key", u"Col"});
  for (const TPendingStructRef& p : pending) p.Token->EnsureArgsAfterReadingXlsx(&Xls, p);
  EXPECT_EQ(pending[0].Token->Args().FirstColId, 102);
  EXPECT_EQ(pending[1].Token->Args().FirstColId, 102);
  EXPECT_EQ(pending[1].Token->Args().Section, 1u << static_cast<int>(TStructRefSection::ThisRow));

  // In virtual mode only the text is kept, and it evaluates to #N/A.
  Xls.VirtualMode = true;
  EXPECT_EQ(Eval(u"=Sales[Amount]"), TFormulaValue(TZozFormulaErrorValue::ErrNA));
}

TEST_F(TextToTokens, FormulaTextEvaluatesOnTheWorkbook) {
  Xls.AddName(u"Rate", 0, Parse(u"=Sheet1!$C$3"));
  Xls.AddName(u"Plus1", 0, Parse(u"=LAMBDA(x,x+1)"));
  Xls.AddName(u"Twice", 0, Parse(u"=LAMBDA(f,v,f(f(v)))"));
  Xls.AddName(u"Local", 2, Parse(u"=5"));
  using E = TZozFormulaErrorValue;
  struct TCase {
    const char16_t* Text;
    TFormulaValue Value;
  };
  const TCase cases[] = {
      {u"=1+2*3", TFormulaValue(7.0)},
      {u"=2^3^2", TFormulaValue(64.0)},
      {u"=-2^2", TFormulaValue(4.0)},
      {u"=7-2-1", TFormulaValue(4.0)},
      {u"=50%", TFormulaValue(0.5)},
      {u"=\"a\" & \"b\"", TFormulaValue(UString(u"ab"))},
      {u"=1=1+1E-13", TFormulaValue(false)},
      {u"=1/0", TFormulaValue(E::ErrDiv0)},
      {u"=#N/A", TFormulaValue(E::ErrNA)},
      {u"=A1+B2*C3", TFormulaValue(41.0)},
      {u"=SUM(A1:B2)", TFormulaValue(10.0)},
      {u"=SUM(A1:B2,,C3)", TFormulaValue(20.0)},
      {u"= 1 +  2 ", TFormulaValue(3.0)},
      {u"=A1 ", TFormulaValue(1.0)},
      {u"=SUM( A1:B2 ,\n C3 , ) \n", TFormulaValue(20.0)},
      {u"=LET(a , 1 , b ,a+1 , a+b ) ", TFormulaValue(3.0)},
      {u"=LAMBDA(x , y , x*10+y )(2 , 3) ", TFormulaValue(23.0)},
      {u"=SUM({1,2;3,4})*2", TFormulaValue(20.0)},
      {u"=SUM(1,#VALUE!)", TFormulaValue(E::ErrValue)},
      {u"=ABS(-3)+ABS(A1)", TFormulaValue(4.0)},
      {u"=SUM(A1:B2 B2:C3)", TFormulaValue(4.0)},
      {u"=SUM((A1,B2,C3))", TFormulaValue(15.0)},
      {u"=Sheet2!A1+SUM(Sheet2!A1:A2)", TFormulaValue(400.0)},
      {u"='My Sheet'!A1", TFormulaValue(7.0)},
      {u"=Rate*2", TFormulaValue(20.0)},
      {u"=SUM(A1:Rate)", TFormulaValue(20.0)},
      {u"=Sheet2!Local", TFormulaValue(5.0)},
      {u"=Plus1(41)", TFormulaValue(42.0)},
      {u"=Twice(Plus1,1)", TFormulaValue(3.0)},
      {u"=LAMBDA(x,y,x*y)(6,7)", TFormulaValue(42.0)},
      {u"=LET(a,2,b,a+1,a*b)", TFormulaValue(6.0)},
      {u"=LET(a,A1:B2,SUM(a))", TFormulaValue(10.0)},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(Utf8(c.Text));
    EXPECT_EQ(Eval(c.Text), c.Value);
  }
}

// The operator, coercion and comparison table of
// tests/fixtures/formula/libreoffice_values.tsv, which LibreOffice computed
// on the same cells (B1=2, C1=3, D1="5" as text, E1 blank, F1=TRUE). Where
// LibreOffice's rules differ from this library's, the library's answer is
// given with the reason.
TEST_F(TextToTokens, OperatorsAndCoercionAgreeWithLibreOffice) {
  Xls.SetCell(1, 1, 3, 3.0);
  Xls.SetCell(1, 1, 4, UString(u"5"));
  Xls.SetCell(1, 1, 6, true);
  struct TDeparture {
    const char* Formula;
    const char* Ours;  // kind and value as in the fixture
  };
  // A logical value is greater than any text and any number; TRUE joins as
  // "TRUE"; an empty intersection is #NULL!; a negative base with a
  // fractional exponent is #NUM!; arrays of unequal sizes are filled with
  // #N/A.
  const TDeparture departures[] = {
      {"=\"1\"&TRUE", "s\t1TRUE"}, {"=\"z\"<TRUE", "b\tTRUE"},
      {"=TRUE>1000", "b\tTRUE"},     {"=B1:C1 D1:E1", "e\t#NULL!"}, {"=(-8)^(1/3)", "e\t#NUM!"},
      {"=SUM({1,2}+{1,2,3})", "e\t#N/A"},
  };
  std::ifstream in(std::string(MARKVANE_FIXTURES) + "/formula/libreoffice_values.tsv");
  ASSERT_TRUE(in) << "fixture missing";
  std::string line;
  int32_t row = 1;
  int checked = 0;
  while (std::getline(in, line)) {
    ++row;
    const size_t t1 = line.find('\t');
    const size_t t2 = line.find('\t', t1 + 1);
    ASSERT_NE(t2, std::string::npos) << line;
    const std::string formula = line.substr(0, t1);
    std::string expected = line.substr(t1 + 1);
    for (const TDeparture& d : departures)
      if (formula == d.Formula) expected = d.Ours;
    SCOPED_TRACE(formula);
    Row = row - 1;  // 0-based, the formula stands in column A of its row
    Col = 0;
    const TFormulaValue v = Eval(platform::Utf8ToUtf16(formula));
    std::string got;
    if (v.IsNumber()) {
      if (expected[0] != 'n') {
        ADD_FAILURE() << "got the number " << v.AsNumber() << ", expected " << expected;
        continue;
      }
      const double want = std::stod(expected.substr(2));
      EXPECT_NEAR(v.AsNumber(), want, 1e-13 * std::max(1.0, std::fabs(want)));
    } else if (v.IsBoolean()) {
      EXPECT_EQ(std::string("b\t") + (v.AsBoolean() ? "TRUE" : "FALSE"), expected);
    } else if (v.IsString()) {
      EXPECT_EQ("s\t" + Utf8(v.AsString()), expected);
    } else if (v.IsError()) {
      EXPECT_EQ("e\t" + Utf8(TFormulaMessages::ErrString(v.AsError())), expected);
    } else {
      ADD_FAILURE() << "unexpected kind of value";
    }
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

TEST_F(TextToTokens, TheXlsxDialectParses) {
  TPendingStructRefList pending;
  Xls.AddTable(u"Table1", 1, TXlsCellRange::Create(9, 0, 12, 1), {u"Item", u"Amount"});
  const char16_t* texts[] = {u"=_xlfn.LET(_xlpm.a,2,_xlpm.a*3)", u"=SUM(A:A)", u"=SUM(1:1048576)",
                             u"=Table1[[#This Row],[Amount]]", u"=_xlfn._xlws.SUM(1)"};
  for (const char16_t* text : texts) {
    SCOPED_TRACE(Utf8(text));
    TFormulaConvertTextToInternal c(&Xls, 1, true, text, true);
    c.SetReadingXlsx(&pending);
    EXPECT_NO_THROW(c.Parse());
  }
  TFormulaConvertTextToInternal let(&Xls, 1, true, u"=_xlfn.LET(_xlpm.a,2,_xlpm.a*3)", true);
  let.SetReadingXlsx(nullptr);
  let.Parse();
  auto list = let.GetTokens();
  TWorkbookInfo info(&Xls, 1, 0, 0, 1, 1, 0, 0, false);
  TCalcState state;
  EXPECT_EQ(list->EvaluateAll(info, state, TCalcStack::Create()), TFormulaValue(6.0));
}

// A package names this workbook itself by the number 0: its names and
// sheets, never a book called "0".
TEST_F(TextToTokens, TheBookNumberedZeroInAPackageIsThisWorkbook) {
  Xls.AddName(u"Rate", 0, Parse(u"=3"));
  TFormulaConvertTextToInternal c(&Xls, 1, true, u"=[0]!Rate*[0]Sheet2!A1", true);
  c.SetReadingXlsx(nullptr);
  c.Parse();
  auto list = c.GetTokens();
  EXPECT_EQ(Describe(*list), "NameX.V Ref3d.V Mul");
  for (int32_t i : {0, 1}) {
    bool isExternal = true;
    UString book, first, last;
    Xls.GetSheetsFromExternSheet(list->GetToken(i)->Get_ExternSheet(), isExternal, book, first, last);
    EXPECT_FALSE(isExternal) << i;
    EXPECT_EQ(book, u"") << i;
    EXPECT_EQ(first, i == 0 ? u"" : u"Sheet2") << i;
  }
  TWorkbookInfo info(&Xls, 1, 0, 0, 1, 1, 0, 0, false);
  TCalcState state;
  EXPECT_EQ(list->EvaluateAll(info, state, TCalcStack::Create()), TFormulaValue(300.0));
}

TEST_F(TextToTokens, StructuredReferencesEvaluateThroughTheTableDefinition) {
  // Header in row 10, data rows 11 to 12, totals in row 13 (1-based).
  Xls.AddTable(u"Sales", 1, TXlsCellRange::Create(9, 4, 12, 5), {u"Item", u"Amount"}, true, true);
  Xls.SetCell(1, 10, 6, UString(u"Amount"));
  Xls.SetCell(1, 11, 6, 5.0);
  Xls.SetCell(1, 12, 6, 6.0);
  Xls.SetCell(1, 13, 6, 11.0);
  Xls.SetCell(1, 11, 5, 1.0);
  EXPECT_EQ(Eval(u"=SUM(Sales[Amount])"), TFormulaValue(11.0));
  EXPECT_EQ(Eval(u"=SUM(Sales[[#Data],[#Totals],[Amount]])"), TFormulaValue(22.0));
  EXPECT_EQ(Eval(u"=SUM(Sales[])"), TFormulaValue(12.0));
  EXPECT_EQ(Eval(u"=SUM(Sales[#Totals])"), TFormulaValue(11.0));
  // This row: the second data row.
  Row = 11;
  Col = 7;
  EXPECT_EQ(Eval(u"=Sales[@Amount]*2"), TFormulaValue(12.0));
  Row = 9;  // the header row is no data row
  EXPECT_EQ(Eval(u"=Sales[@Amount]"), TFormulaValue(TZozFormulaErrorValue::ErrValue));
  EXPECT_EQ(ErrorOf([&] { Parse(u"=Sales[Price]"); }), static_cast<int>(TZozErr::ErrStructRefNoColumn));
  EXPECT_EQ(ErrorOf([&] { Parse(u"=Nope[Amount]"); }), static_cast<int>(TZozErr::ErrInvalidTable));
}

TEST_F(TextToTokens, R1C1TextCountsFromTheFormulasCell) {
  Xls.ReferenceStyle = TReferenceStyle::R1C1;
  Row = 2;  // C3, 0-based
  Col = 2;
  EXPECT_EQ(Eval(u"=R1C1+R[-1]C[-1]+RC"), TFormulaValue(15.0));
  EXPECT_EQ(Eval(u"=SUM(R1C1:R2C2)"), TFormulaValue(10.0));
  // Text read from xlsx is always A1.
  TFormulaConvertTextToInternal c(&Xls, 1, true, u"=C3", true);
  c.SetReadingXlsx(nullptr);
  c.Parse();
  EXPECT_EQ(Describe(*c.GetTokens()), "Ref.V");
}

TEST_F(TextToTokens, NamesOfOtherWorkbooksEvaluateThere) {
  TFakeWorkbook other;
  other.SetCell(1, 1, 1, 9.0);
  other.AddName(u"Rate", 0, Parse(u"=3"));
  Xls.LinkWorkbook(u"Book2.xlsx", &other);
  EXPECT_EQ(Eval(u"=[Book2.xlsx]Sheet1!A1*2"), TFormulaValue(18.0));
  EXPECT_EQ(Eval(u"=[Book2.xlsx]Sheet1!Rate+1"), TFormulaValue(4.0));
  EXPECT_EQ(Eval(u"=[Book2.xlsx]Sheet1!Missing"), TFormulaValue(TZozFormulaErrorValue::ErrRef));
  // A book that is not open is reported.
  EXPECT_EQ(Eval(u"=[Gone.xlsx]Sheet1!Rate"), TFormulaValue(TZozFormulaErrorValue::ErrName));
  ASSERT_FALSE(Xls.Unsupported.empty());
  EXPECT_EQ(Xls.Unsupported.back().first, TUnsupportedFormulaErrorType::ExternalReference);
}

TEST_F(TextToTokens, UserDefinedFunctionsAreCalledWithTheCellAndTheStateKept) {
  auto owned = std::make_unique<TAddAll>();
  TAddAll* addAll = owned.get();
  Xls.RegisterUdf(std::move(owned));
  Row = 4;
  Col = 1;
  EXPECT_EQ(Eval(u"=ADDALL(1,2,3)+1"), TFormulaValue(7.0));
  EXPECT_EQ(addAll->Row, 5);
  EXPECT_EQ(addAll->Col, 2);
  EXPECT_EQ(Xls.ActiveSheet, 1);
  EXPECT_EQ(Xls.PushedStates, 0);
  EXPECT_EQ(Xls.MaxPushedStates, 1);
  // The workbook keeps the function's internal name as an add-in name.
  EXPECT_EQ(Xls.NameTexts().back(), u"_udf.ADDALL");

  // An external one goes through the add-in book.
  auto ext = std::make_unique<TAddAll>();
  ext->Name = u"EXTADD";
  ext->InternalName = u"EXTADD";
  Xls.RegisterUdf(std::move(ext), TUserDefinedFunctionLocation::External);
  auto list = Parse(u"=EXTADD(2,3)");
  EXPECT_EQ(Describe(*list), "NameX.R Int Int FuncVar.V");
  EXPECT_EQ(Eval(u"=EXTADD(2,3)"), TFormulaValue(5.0));
}

TEST_F(TextToTokens, AReferenceReturnedByAUserDefinedFunctionIsReadWhenItIsOneCell) {
  const TAddress c3 = TAddress::Create(&Xls, 1, 3, 3);
  const TAddress a1 = TAddress::Create(&Xls, 1, 1, 1);
  Xls.SetFormula(1, 3, 3, Parse(u"=A1+B2"));  // recalculated when read
  Xls.RegisterUdf(std::make_unique<TFixed>(u"CELL1", TFormulaValue(TSingleFormulaValue::Create(c3, c3, false))));
  Xls.RegisterUdf(std::make_unique<TFixed>(u"AREA", TFormulaValue(TSingleFormulaValue::Create(a1, c3, false))));
  TAddress other = c3;
  other.BookName = u"Other.xlsx";
  Xls.RegisterUdf(std::make_unique<TFixed>(u"OTHER", TFormulaValue(TSingleFormulaValue::Create(other))));
  EXPECT_EQ(Eval(u"=CELL1()"), TFormulaValue(5.0));
  EXPECT_EQ(Eval(u"=AREA()"), TFormulaValue(TZozFormulaErrorValue::ErrValue));
  EXPECT_EQ(Eval(u"=OTHER()"), TFormulaValue(TZozFormulaErrorValue::ErrValue));
}

TEST_F(TextToTokens, ANameDefinedThroughItselfEndsWithNameError) {
  const int32_t self = Xls.AddName(u"Self", 0, nullptr);
  Xls.SetNameTokens(self, Parse(u"=Self+1"));
  EXPECT_EQ(Eval(u"=Self"), TFormulaValue(TZozFormulaErrorValue::ErrName));
  ASSERT_FALSE(Xls.Unsupported.empty());
  EXPECT_EQ(Xls.Unsupported.front().first, TUnsupportedFormulaErrorType::CircularReference);
}

TEST_F(TextToTokens, AParseThatMayNotChangeTheWorkbookAddsNoNames) {
  Xls.AllowUnknown = true;
  const size_t before = Xls.NameTexts().size();
  EXPECT_EQ(ErrorOf([&] { Parse(u"=NewName*2", TFmReturnType::Value, false); }),
            static_cast<int>(TZozErr::ErrUnexpectedId));
  EXPECT_EQ(ErrorOf([&] { Parse(u"=NEWFUNC(1)", TFmReturnType::Value, false); }),
            static_cast<int>(TZozErr::ErrFunctionNotFound));
  EXPECT_EQ(Xls.NameTexts().size(), before);

  // Allowed to change it, the parse adds both; the unknown function then
  // evaluates as a missing one.
  EXPECT_EQ(Describe(*Parse(u"=NewName*2")), "Name.V Int Mul");
  EXPECT_EQ(Eval(u"=NEWFUNC(1)"), TFormulaValue(TZozFormulaErrorValue::ErrName));
  EXPECT_EQ(Xls.NameTexts().size(), before + 2);

  // Without the setting unknown names fail whatever the parse may do.
  Xls.AllowUnknown = false;
  EXPECT_EQ(ErrorOf([&] { Parse(u"=Other"); }), static_cast<int>(TZozErr::ErrUnexpectedId));
}

TEST_F(TextToTokens, NamesEnteredForMacrosGoThroughTheMacroSheetEntry) {
  Xls.AddName(u"Rate", 0, Parse(u"=2"));
  TFormulaConvertTextToInternal c(&Xls, 1, true, u"=Rate+Later", true);
  c.SetEnteringMacros();
  c.Parse();
  auto list = c.GetTokens();
  EXPECT_EQ(Describe(*list), "NameX.V NameX.V Add");
  // Macros may use names defined later: the name now exists, empty.
  EXPECT_EQ(Xls.NameTexts().back(), u"Later");
}

TEST_F(TextToTokens, SheetAndBookTextsThatCannotBeResolvedRaise) {
  EXPECT_EQ(ErrorOf([&] { Parse(u"=Sheet9!A1"); }), static_cast<int>(TZozErr::ErrInvalidSheet));
  EXPECT_EQ(ErrorOf([&] { Parse(u"=Sheet1!NoSuchName"); }), static_cast<int>(TZozErr::ErrInvalidRef2));
  // A name of another book cannot be added by a parse that only checks.
  EXPECT_EQ(ErrorOf([&] { Parse(u"=[Book2.xlsx]Sheet1!Rate", TFmReturnType::Value, false); }),
            static_cast<int>(TZozErr::ErrInvalidRef2));
  // Syntax errors raise whether or not the converter throws its own errors.
  TFormulaConvertTextToInternal quiet(&Xls, 1, true, u"=1+", false);
  EXPECT_EQ(ErrorOf([&] { quiet.Parse(); }), static_cast<int>(TZozErr::ErrUnexpectedEof));
  EXPECT_EQ(quiet.GetTokens(), nullptr);
}

TEST_F(TextToTokens, TooManyArgumentsRaiseInsteadOfWrapping) {
  // A called value counts itself: 255 arguments make 256 operands, which
  // would wrap to 0 in the token's 8-bit count.
  UString text = u"=(A1)(";
  for (int i = 0; i < 255; ++i) text += i == 0 ? u"1" : u",1";
  EXPECT_EQ(ErrorOf([&] { Parse(text + u")"); }), static_cast<int>(TZozErr::ErrTooMuchArgs));
  EXPECT_EQ(Describe(*Parse(u"=(A1)(1)")), "Ref.R Paren Int FuncVar.V");
}

TEST(TextToTokensClasses, OperandClassesMoveBetweenTheClassBits) {
  int32_t id = 0;
  // A value-class reference asked for as array, and back to reference.
  EXPECT_FALSE(TFormulaConvertTextToInternal::GetRefPtg(Ptg::Ref + 0x20, TFmReturnType::Array, id));
  EXPECT_EQ(id, Ptg::Ref + 0x40);
  EXPECT_FALSE(TFormulaConvertTextToInternal::GetRefPtg(Ptg::Ref + 0x40, TFmReturnType::Ref, id));
  EXPECT_EQ(id, Ptg::Ref);
  // Ids without class and the negative ids stay.
  EXPECT_FALSE(TFormulaConvertTextToInternal::GetRefPtg(Ptg::Int, TFmReturnType::Array, id));
  EXPECT_EQ(id, Ptg::Int);
  EXPECT_TRUE(TFormulaConvertTextToInternal::GetRefPtg(Ptg::StructRef, TFmReturnType::Value, id));
  EXPECT_EQ(TFormulaConvertTextToInternal::GetPtgMode(Ptg::Union), TFmReturnType::Ref);
  EXPECT_EQ(TFormulaConvertTextToInternal::GetPtgMode(Ptg::LambdaParamRef), TFmReturnType::Value);
  EXPECT_EQ(TFormulaConvertTextToInternal::GetPtgMode(Ptg::StructRef), TFmReturnType::Ref);
}

} }  // namespace
}  // namespace dedodiv

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

// The SUM attribute of binary formulas stands for SUM of its one operand:
// it evaluates through the registered SUM, prints as a SUM call with the
// whitespace around its operand, and stays the one shared token.
TEST_F(TextToTokens, TheSumAttributeIsASumOfItsOperand) {
  TAttrSumToken& attr = TAttrSumToken::Instance();
  TFunctionCache cache;
  EXPECT_EQ(attr.SetId(Ptg::FuncVar + 0x40, cache), &attr);
  EXPECT_EQ(attr.FullClone(cache), &attr);
  EXPECT_EQ(attr.GetBaseId(), Ptg::Attr);
  TParsedTokenList list(std::vector<TBaseParsedToken*>{
      new TAreaToken(Ptg::Area, 0, 1, 0, 1, false, false, false, false),
      cache.FunctionTokens().GetAttrSpaceToken(FormulaAttr::bitFPostSpace, 1, false), &attr});
  TWorkbookInfo info(&Xls, 1, 0, 0, 1, 1, 0, 0, false);
  TCalcState state;
  EXPECT_EQ(list.EvaluateAll(info, state, TCalcStack::Create()), TFormulaValue(10.0));
  EXPECT_EQ(Utf8(TFormulaConvertInternalToText::AsString(list, 0, 0, nullptr, TWState())), "=SUM(A1:B2 )");
  // Without a SUM of the function library it cannot be calculated (the
  // workbook then keeps such a formula's result, as for any function it lacks).
  EXPECT_TRUE(TAttrSumToken::Calculable());
  const TFunctionTokenMaker sum = FunctionTokenFactory::Maker(4);
  FunctionTokenFactory::Register(4, nullptr);
  EXPECT_FALSE(TAttrSumToken::Calculable());
  FunctionTokenFactory::Register(4, sum);
  EXPECT_TRUE(TAttrSumToken::Calculable());
}

} }  // namespace
}  // namespace dedodiv
