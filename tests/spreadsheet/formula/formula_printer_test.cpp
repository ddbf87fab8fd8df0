// Printing hand-built token lists: operators and whitespace, constants,
// references in A1 and R1C1, functions with reference-only arguments, names
// and 3-D references through a small fake of the workbook side, array
// formulas and what-if tables.

#include "spreadsheet/formula/formula_printer.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/formula_stacks.h"
#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/formula/eval_context.h"
#include "spreadsheet/formula/literal_tokens.h"
#include "spreadsheet/formula/struct_ref_token.h"
#include "spreadsheet/formula/token_classes.h"
#include "spreadsheet/formula/ref_tokens.h"
#include "tests/spreadsheet/formula/function_data_lookup.h"
#include "spreadsheet/values/cell_address.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

// The operator and name classes are evaluated elsewhere; printing needs only
// their identifiers and fields.
template <class Base>
class TOp : public Base {
 public:
  using Base::Base;
  TOp() = default;
  TBaseParsedToken* MemberwiseClone() const override { return const_cast<TOp*>(this); }
  TFormulaValue Evaluate(TParsedTokenList&, TWorkbookInfo&, TBaseAggregate&, TCalcState&, TCalcStack) override {
    return TFormulaValue();
  }
};

class TArea : public TAreaToken {
 public:
  using TAreaToken::TAreaToken;
  DEDODIV_TOKEN_CLONE(TArea)
  TFormulaValue Evaluate(TParsedTokenList&, TWorkbookInfo&, TBaseAggregate&, TCalcState&, TCalcStack) override {
    return TFormulaValue();
  }
};

class TAreaN : public TAreaNToken {
 public:
  using TAreaNToken::TAreaNToken;
  DEDODIV_TOKEN_CLONE(TAreaN)
  TFormulaValue Evaluate(TParsedTokenList&, TWorkbookInfo&, TBaseAggregate&, TCalcState&, TCalcStack) override {
    return TFormulaValue();
  }
};

class TArea3d : public TArea3dToken {
 public:
  using TArea3dToken::TArea3dToken;
  DEDODIV_TOKEN_CLONE(TArea3d)
  TFormulaValue Evaluate(TParsedTokenList&, TWorkbookInfo&, TBaseAggregate&, TCalcState&, TCalcStack) override {
    return TFormulaValue();
  }
};

class TName : public TNameToken {
 public:
  using TNameToken::TNameToken;
  DEDODIV_TOKEN_CLONE(TName)
  TFormulaValue Evaluate(TParsedTokenList&, TWorkbookInfo&, TBaseAggregate&, TCalcState&, TCalcStack) override {
    return TFormulaValue();
  }
};

class TFunc : public TBaseFunctionToken {
 public:
  TFunc(const char16_t* name, int32_t argCount)
      : TBaseFunctionToken(argCount, Ptg::FuncVar, TFunctionParams::Create(testing_support::TestFunctionData(name), nullptr)) {}
  TBaseParsedToken* MemberwiseClone() const override { return const_cast<TFunc*>(this); }
  TFormulaValue Evaluate(TParsedTokenList&, TWorkbookInfo&, TBaseAggregate&, TCalcState&, TCalcStack) override {
    return TFormulaValue();
  }
};

class TUdf : public TUserDefinedToken {
 public:
  explicit TUdf(int32_t argCount)
      : TUserDefinedToken(argCount, Ptg::FuncVar, TFunctionParams{}) {}
  TBaseParsedToken* MemberwiseClone() const override { return const_cast<TUdf*>(this); }
  TFormulaValue Evaluate(TParsedTokenList&, TWorkbookInfo&, TBaseAggregate&, TCalcState&, TCalcStack) override {
    return TFormulaValue();
  }
};

TOp<TAddToken> gAdd;
TOp<TSubToken> gSub;
TOp<TMulToken> gMul;
TOp<TPercentToken> gPercent;
TOp<TNegToken> gNeg;
TOp<TConcatToken> gConcat;
TOp<TRangeToken> gRange;
TOp<TUnionToken> gUnion;

class TFakeGlobals : public IFormulaPrintGlobals {
 public:
  int32_t ExternRefsCount() const override { return 2; }
  void GetSheetsFromExternSheet(int32_t externSheet, int32_t& first, int32_t& last) const override {
    first = externSheet == 1 ? 65535 : 0;
    last = externSheet == 1 ? 65535 : 0;
  }
  UString GetSheetName(int32_t externSheet, bool, bool, bool) const override {
    return externSheet == 0 ? u"'My Sheet'!" : u"Gone!";
  }
  UString GetName(int32_t externSheet, int32_t nameIndex, bool writingXlsx) const override {
    const UString n = nameIndex == 0 ? u"Rate" : u"Print_Area";
    return externSheet < 0 && writingXlsx && nameIndex == 1 ? u"_xlnm." + n : n;
  }
  UString GetNameXPrefix(int32_t, int32_t, bool writingXlsx) const override {
    return writingXlsx ? u"[1]!" : u"Book2.xlsx!";
  }
  UString GetBookPrefix(int32_t, bool) const override { return u"[1]"; }
  UString StructRefText(const TStructRefToken&, bool) const override { return u"Table1[Col]"; }
  bool GetUserDefinedFunctionName(const UString& name, UString& registered) const override {
    if (name != u"Rate") return false;
    registered = u"MyRate";
    return true;
  }
};

class TFakeCells : public IFormulaPrintCells {
 public:
  explicit TFakeCells(IFormulaPrintGlobals* globals) : FGlobals(globals) {}
  IFormulaPrintGlobals* PrintGlobals() const override { return FGlobals; }
  TParsedTokenList* ArrayFormula(int32_t row, int32_t col) const override {
    return row == Anchor.Row && col == Anchor.Col ? Array.get() : nullptr;
  }
  bool TableFormula(int32_t row, int32_t col, TTableFormulaInputs& inputs) const override {
    if (row != Anchor.Row || col != Anchor.Col) return false;
    inputs = Table;
    return true;
  }

  TOneCellRef Anchor{0, 0};
  std::unique_ptr<TParsedTokenList> Array;
  TTableFormulaInputs Table;

 private:
  IFormulaPrintGlobals* FGlobals;
};

class FormulaPrinterTest : public ::testing::Test {
 protected:
  // Whitespace tokens are shared by their owner; the test keeps them.
  TBaseParsedToken* Space(FormulaAttr type, int32_t count) {
    FSpaces.push_back(std::make_unique<TAttrSpaceToken>(type, count, false));
    return FSpaces.back().get();
  }
  TBaseParsedToken* Func(const char16_t* name, int32_t argCount) {
    FFuncs.push_back(std::make_unique<TFunc>(name, argCount));
    return FFuncs.back().get();
  }
  static TBaseParsedToken* Ref(int32_t row, int32_t col, bool rowAbs = false, bool colAbs = false) {
    return new TRefToken(Ptg::Ref, row, static_cast<int16_t>(col), rowAbs, colAbs);
  }
  static TBaseParsedToken* Area(int32_t r1, int32_t c1, int32_t r2, int32_t c2, bool abs = false) {
    return new TArea(Ptg::Area, r1, r2, static_cast<int16_t>(c1), static_cast<int16_t>(c2), abs, abs, abs, abs);
  }
  static TBaseParsedToken* Num(double d) { return new TNumDataToken(d); }
  static TBaseParsedToken* Str(const UString& s) { return new TStrDataToken(s, UString(), false); }
  static std::unique_ptr<TParsedTokenList> List(std::vector<TBaseParsedToken*> tokens) {
    return std::make_unique<TParsedTokenList>(std::move(tokens));
  }
  static UString Print(TParsedTokenList& list, bool xlsx = false, IFormulaPrintCells* cells = nullptr,
                       IFormulaPrintGlobals* globals = nullptr, int32_t row = 0, int32_t col = 0, bool r1c1 = false) {
    TWState state;
    state.FormulaReferenceStyle = r1c1 ? TReferenceStyle::R1C1 : TReferenceStyle::A1;
    return TFormulaConvertInternalToText::AsString(list, row, col, cells, globals, -1, xlsx, state);
  }

  std::vector<std::unique_ptr<TAttrSpaceToken>> FSpaces;
  std::vector<std::unique_ptr<TFunc>> FFuncs;
};

TEST_F(FormulaPrinterTest, EmptyListPrintsNothingAndDialectsDecideTheEqualSign) {
  auto empty = List({});
  EXPECT_EQ(Print(*empty), u"");
  auto list = List({Num(1), Num(2), &gAdd});
  EXPECT_EQ(Print(*list), u"=1+2");
  EXPECT_EQ(Print(*list, true), u"1+2");
  TWState state;
  EXPECT_EQ(TFormulaConvertInternalToText::AsString(*list, 0, 0, nullptr, nullptr, -1, false, false, false, true,
                                                    state),
            u"1+2");
}

TEST_F(FormulaPrinterTest, ParenthesesComeOnlyFromTokens) {
  auto with = List({Num(1), Num(2), &gAdd, &TParenToken::Instance(), Num(3), &gMul});
  EXPECT_EQ(Print(*with), u"=(1+2)*3");
  auto without = List({Num(1), Num(2), &gAdd, Num(3), &gMul});
  EXPECT_EQ(Print(*without), u"=1+2*3");
}

TEST_F(FormulaPrinterTest, WhitespaceIsPrintedWhereItWasStored) {
  // = 1 +\n(  2 )  %   with blanks before "=" dropped
  auto list = List({Space(FormulaAttr::bitFPreFmlaSpace, 3), Num(1), Space(FormulaAttr::bitFSpace, 1), Num(2),
                    Space(FormulaAttr::bitFSpace, 1), Space(FormulaAttr::bitFEnter, 1), &gAdd,
                    Space(FormulaAttr::bitFPreSpace, 1), Space(FormulaAttr::bitFPostEnter, 2),
                    &TParenToken::Instance(), Space(FormulaAttr::bitFSpace, 2), &gPercent});
  // Whitespace before the operator token sits before the operator text; the
  // parenthesis takes the pre and post whitespace; blanks before "=" go.
  EXPECT_EQ(Print(*list), u"= (1 \n+ 2\n\n)  %");
  auto fn = List({Num(1), Space(FormulaAttr::bitFSpace, 1), Space(FormulaAttr::bitFPreSpace, 1),
                  Space(FormulaAttr::bitFPostSpace, 2), Func(u"ABS", 1)});
  EXPECT_EQ(Print(*fn), u"= ABS( 1  )");
}

TEST_F(FormulaPrinterTest, ConstantsPrintInTheInvariantForms) {
  struct Case {
    TBaseParsedToken* Token;
    const char16_t* Text;
  } cases[] = {
      {Num(0.5), u"=0.5"},
      {Num(0.0011), u"=0.0011"},
      {Num(0.001), u"=1E-03"},
      {Num(1e14), u"=1E+14"},
      {Num(12345678901234), u"=12345678901234"},
      {new TIntDataToken(7), u"=7"},
      {new TBoolDataToken(false), u"=FALSE"},
      {new TErrDataToken(TZozFormulaErrorValue::ErrDiv0), u"=#DIV/0!"},
      {Str(u"say \"hi\""), u"=\"say \"\"hi\"\"\""},
      {Str(u""), u"=\"\""},
  };
  for (const Case& c : cases) {
    auto list = List({c.Token});
    EXPECT_EQ(Print(*list), c.Text);
  }
}

TEST_F(FormulaPrinterTest, ArrayConstantsListRowsAndColumns) {
  auto data = std::make_shared<TFormulaValueArray>(TFormulaValueArray{
      {TSingleFormulaValue(1.5), TSingleFormulaValue(UString(u"a\"b"))},
      {TSingleFormulaValue(true), TSingleFormulaValue(TZozFormulaErrorValue::ErrNA)}});
  TArrayDataToken array(Ptg::Array, data);
  auto list = List({&array});
  EXPECT_EQ(Print(*list), u"={1.5,\"a\"\"b\";TRUE,#N/A}");
}

TEST_F(FormulaPrinterTest, StringConstantLimitCountsCharactersBeforeDoubling) {
  TWState state;
  auto fits = List({Str(UString(254, u'x') + u"\"")});
  EXPECT_EQ(TFormulaConvertInternalToText::AsString(*fits, 0, 0, nullptr, nullptr, 255, false, state).size(),
            1u + 2u + 256u);
  auto tooLong = List({Str(UString(256, u'x'))});
  EXPECT_THROW(TFormulaConvertInternalToText::AsString(*tooLong, 0, 0, nullptr, nullptr, 255, false, state),
               EDedoDivException);
  EXPECT_EQ(tooLong->Position, 0) << "read position restored after a failure";
}

TEST_F(FormulaPrinterTest, ReferencesInA1AndR1C1FromCellB2) {
  TFakeGlobals globals;
  TFakeCells cells(&globals);
  struct Case {
    TBaseParsedToken* Token;
    const char16_t* A1;
    const char16_t* R1C1;
  } cases[] = {
      {Ref(0, 0, true, true), u"$A$1", u"R1C1"},
      {Ref(0, 0), u"A1", u"R[-1]C[-1]"},
      {Ref(1, 1), u"B2", u"RC"},
      {new TArea(Ptg::Area, 2, 4, 0, static_cast<int16_t>(TZozConsts::Max_Columns()), true, false, true, false),
       u"$3:$5", u"R3:R5"},
      {Area(0, 2, TZozConsts::Max_Rows(), 2), u"C:C", u"C[1]"},
      {Area(0, 0, TZozConsts::Max_Rows(), TZozConsts::Max_Columns()), u"1:1048576", u"R[-1]:R[1048574]"},
      {Area(0, 0, 1, 1), u"A1:B2", u"R[-1]C[-1]:RC"},
      {new TRefToken(Ptg::RefErr, 0, 0, false, false), u"#REF!", u"#REF!"},
  };
  for (const Case& c : cases) {
    auto list = List({c.Token});
    EXPECT_EQ(Print(*list, false, &cells, &globals, 1, 1), UString(u"=") + c.A1);
    EXPECT_EQ(Print(*list, false, &cells, &globals, 1, 1, true), UString(u"=") + c.R1C1);
    // R1C1 needs the cells and is never used for xlsx.
    EXPECT_EQ(Print(*list, true, &cells, &globals, 1, 1, true), c.A1);
  }
}

TEST_F(FormulaPrinterTest, OffsetReferencesOutsideTheSheetPrintRefErrorPerCorner) {
  // Cells off the sheet, and an area whose second corner falls off it.
  EXPECT_EQ(TFormulaConvertInternalToText::Get1Ref(false, TZozConsts::Max_Rows() + 2, 1, 0, 0, false, false),
            u"#REF!");
  EXPECT_EQ(TFormulaConvertInternalToText::Get1Ref(false, 0, 1, 0, 0, false, false), u"#REF!");
  auto area = List({new TArea(Ptg::Area, 0, TZozConsts::Max_Rows() + 1, 0, 0, true, true, false, false)});
  EXPECT_EQ(Print(*area), u"=$A$1:#REF!");
  // A relative-offset area seen from its cell.
  auto offset = List({new TAreaN(Ptg::AreaN, 0, 1, 0, 0, true, true, false, false)});
  EXPECT_EQ(Print(*offset, false, nullptr, nullptr, 4, 2), u"=$A$1:C6");
}

TEST_F(FormulaPrinterTest, CallsWithAMissingReferenceArgumentPrintAsNA) {
  auto badFirst = List({new TErrDataToken(TZozFormulaErrorValue::ErrNA), Num(1), Func(u"SUMIF", 2)});
  EXPECT_EQ(Print(*badFirst), u"=#N/A");
  auto badSecond = List({Area(0, 0, 1, 0), new TErrDataToken(TZozFormulaErrorValue::ErrNA), Func(u"SUMIF", 2)});
  EXPECT_EQ(Print(*badSecond), u"=SUMIF(A1:A2,#N/A)");
  auto missing = List({&TMissingArgDataToken::Instance(), Num(1), Func(u"COUNTIF", 2)});
  EXPECT_EQ(Print(*missing), u"=#N/A");
  auto fine = List({Func(u"PI", 0), Num(1), &TMissingArgDataToken::Instance(), Func(u"ROUND", 2), &gAdd});
  EXPECT_EQ(Print(*fine), u"=PI()+ROUND(1,)");
}

TEST_F(FormulaPrinterTest, FutureFunctionsArePrefixedOnlyInXlsx) {
  auto list = List({Num(1), Func(u"IFNA", 1)});
  EXPECT_EQ(Print(*list), u"=IFNA(1)");
  EXPECT_EQ(Print(*list, true), u"_xlfn.IFNA(1)");
}

TEST_F(FormulaPrinterTest, NamesAndSheetsNeedTheWorkbook) {
  auto names = List({new TName(Ptg::Name, 1), new TRef3dToken(Ptg::Ref3d, 0, 0, 0, false, false), &gUnion});
  EXPECT_EQ(Print(*names), u"= <Name> , <Ref> ");
  TFakeGlobals globals;
  EXPECT_EQ(Print(*names, false, nullptr, &globals), u"=Rate,'My Sheet'!A1");
  auto print = List({new TName(Ptg::Name, 2)});
  EXPECT_EQ(Print(*print, true, nullptr, &globals), u"_xlnm.Print_Area");
  auto nameX = List({new TOp<TNameXToken>(Ptg::NameX, 0, 1)});
  EXPECT_EQ(Print(*nameX, false, nullptr, &globals), u"=Book2.xlsx!Rate");
  EXPECT_EQ(Print(*nameX, true, nullptr, &globals), u"[1]!Rate");
}

TEST_F(FormulaPrinterTest, VirtualModeStructuredReferencesPrintTheirText) {
  auto list = List({Space(FormulaAttr::bitFSpace, 1), new TVirtualModeStructRefToken(u"Table1", u"[#Data],[Amount]")});
  EXPECT_EQ(Print(*list), u"= Table1[[#Data],[Amount]]");
  EXPECT_EQ(Print(*list, true), u" Table1[[#Data],[Amount]]");
}

TEST_F(FormulaPrinterTest, ErrorThreeDReferencesToDeletedSheets) {
  TFakeGlobals globals;
  auto ref = List({new TRef3dToken(Ptg::Ref3dErr, 1, 0, 0, false, false)});
  EXPECT_EQ(Print(*ref, true, nullptr, &globals), u"#REF!");
  EXPECT_EQ(Print(*ref, false, nullptr, &globals), u"=Gone!#REF!");
  auto area = List({new TArea3d(Ptg::Area3dErr, 1, 0, 1, 0, 1, false, false, false, false)});
  EXPECT_EQ(Print(*area, true, nullptr, &globals), u"Gone!#REF!");
  auto badSheet = List({new TRef3dToken(Ptg::Ref3d, 65535, 0, 0, false, false)});
  EXPECT_EQ(Print(*badSheet, false, nullptr, &globals), u"=#N/A");
  auto beyondTable = List({new TRef3dToken(Ptg::Ref3d, 5, 0, 0, false, false)});
  EXPECT_EQ(Print(*beyondTable, true, nullptr, &globals), u"#N/A");
}

TEST_F(FormulaPrinterTest, UserDefinedFunctionsTakeTheirNameFromTheFirstArgument) {
  TFakeGlobals globals;
  TUdf udf(3);
  auto list = List({new TName(Ptg::Name, 1), Num(1), Num(2), &udf});
  EXPECT_EQ(Print(*list, false, nullptr, &globals), u"=MyRate(1,2)");
  auto unregistered = List({new TName(Ptg::Name, 2), Num(1), Num(2), &udf});
  EXPECT_EQ(Print(*unregistered, false, nullptr, &globals), u"=Print_Area(1,2)");
}

TEST_F(FormulaPrinterTest, LambdaParametersInBothDialects) {
  auto list = List({new TOp<TLambdaParamDefinitionToken>(u"x", false),
                    new TOp<TLambdaParamDefinitionToken>(u"y", true), &gUnion,
                    new TOp<TLambdaParamReferenceToken>(u"x"), &gUnion});
  EXPECT_EQ(Print(*list), u"=x,[y],x");
  EXPECT_EQ(Print(*list, true), u"_xlpm.x,_xlop.y,_xlpm.x");
}

TEST_F(FormulaPrinterTest, ArrayFormulasAndWhatIfTables) {
  TFakeGlobals globals;
  TFakeCells cells(&globals);
  cells.Anchor = {0, 0};
  cells.Array = List({Area(0, 0, 1, 1), Num(2), &gMul, Func(u"SUM", 1)});
  auto exp = List({new TExp_Token(0, 0)});
  EXPECT_EQ(Print(*exp, false, &cells, &globals), u"{=SUM(A1:B2*2)}");
  EXPECT_EQ(Print(*exp, true, &cells, &globals), u"SUM(A1:B2*2)");
  EXPECT_EQ(Print(*exp), u" <Ref> ");

  struct Case {
    uint16_t Flags;
    const char16_t* Text;
  } cases[] = {{0x04, u"{=TABLE(B5,)}"}, {0x00, u"{=TABLE(,B5)}"}, {0x08, u"{=TABLE(B5,C5)}"}};
  for (const Case& c : cases) {
    cells.Table = TTableFormulaInputs{c.Flags, 4, 1, 4, 2};
    auto tbl = List({new TOp<TTableToken>(0, 0)});
    EXPECT_EQ(Print(*tbl, false, &cells, &globals), c.Text);
    EXPECT_EQ(Print(*tbl, true, &cells, &globals), c.Text);
  }
  cells.Table = TTableFormulaInputs{0x08, 4, 1, 4, 2};
  auto tbl = List({new TOp<TTableToken>(0, 0)});
  EXPECT_EQ(Print(*tbl, false, &cells, &globals, 0, 0, true), u"{=TABLE(R5C2,R5C3)}");
  EXPECT_EQ(Print(*tbl), u" <Table> ");
}

TEST_F(FormulaPrinterTest, MalformedListsRaiseAndKeepThePosition) {
  auto tooFewOperands = List({Num(1), &gAdd});
  tooFewOperands->Position = 1;
  EXPECT_THROW(Print(*tooFewOperands), std::exception);
  EXPECT_EQ(tooFewOperands->Position, 1);
  auto unknown = List({new TOp<TUnsupportedToken>(0, 0x18)});
  EXPECT_THROW(Print(*unknown), EDedoDivException);
}

TEST_F(FormulaPrinterTest, OperatorsPrintTheirTexts) {
  auto list = List({Ref(0, 0), Ref(1, 1), &gRange, Num(1), &gNeg, &gSub, Str(u"a"), &gConcat});
  EXPECT_EQ(Print(*list), u"=A1:B2--1&\"a\"");
}

} }  // namespace
}  // namespace dedodiv
