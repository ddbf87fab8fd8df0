#pragma once
// The classes of the remaining formula tokens, declared with their bases,
// identifiers and fields so that the parser, the printer, the BIFF8
// converters and reference shifting can name them: operators, reference
// operators, parentheses, unsupported tokens, defined names, structured
// references, what-if tables and LAMBDA parameters. Classes whose evaluation
// is not built yet stay abstract.

#include <cstdint>
#include <memory>
#include <vector>

#include "spreadsheet/formula/attr_tokens.h"
#include "spreadsheet/formula/function_tokens.h"

namespace dedodiv {

class ITableDefinition;
struct TPendingStructRef;

// --- Arithmetic, comparison and concatenation operators (one instance each) ---
// Each family forwards its evaluation to the shared operations of
// operator_tokens.cpp and ref_operator_tokens.cpp.

class TBaseArithOpToken : public TStaticToken {
 public:
  using TStaticToken::TStaticToken;
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
};

#define DEDODIV_OPERATOR(ClassName, Base, IdValue, Args)               \
  class ClassName : public Base {                                       \
   public:                                                              \
    static ClassName& Instance();                                       \
    int32_t Get_GetId() const override { return IdValue; }              \
                                                                        \
   protected:                                                           \
    ClassName() : Base(Args) {}                                         \
  };

DEDODIV_OPERATOR(TNegToken, TBaseArithOpToken, Ptg::Uminus, 1)
DEDODIV_OPERATOR(TPercentToken, TBaseArithOpToken, Ptg::Percent, 1)
DEDODIV_OPERATOR(TPowerToken, TBaseArithOpToken, Ptg::Power, 2)
DEDODIV_OPERATOR(TMulToken, TBaseArithOpToken, Ptg::Mul, 2)
DEDODIV_OPERATOR(TDivToken, TBaseArithOpToken, Ptg::Div, 2)
DEDODIV_OPERATOR(TAddToken, TBaseArithOpToken, Ptg::Add, 2)
DEDODIV_OPERATOR(TSubToken, TBaseArithOpToken, Ptg::Sub, 2)

class TUPlusToken : public TStaticToken {
 public:
  static TUPlusToken& Instance();
  int32_t Get_GetId() const override { return Ptg::Uplus; }
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
  TFormulaValue EvaluateRef(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                            TCalcStack calcStack) override;

 protected:
  TUPlusToken() : TStaticToken(1) {}
};

class TConcatToken : public TStaticToken {
 public:
  static TConcatToken& Instance();
  int32_t Get_GetId() const override { return Ptg::Concat; }
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;

 protected:
  TConcatToken() : TStaticToken(2) {}
};

class TEqualityToken : public TStaticToken {
 public:
  using TStaticToken::TStaticToken;
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
};

DEDODIV_OPERATOR(TEQToken, TEqualityToken, Ptg::EQ, 2)
DEDODIV_OPERATOR(TNEToken, TEqualityToken, Ptg::NE, 2)
DEDODIV_OPERATOR(TLTToken, TEqualityToken, Ptg::LT, 2)
DEDODIV_OPERATOR(TLEToken, TEqualityToken, Ptg::LE, 2)
DEDODIV_OPERATOR(TGTToken, TEqualityToken, Ptg::GT, 2)
DEDODIV_OPERATOR(TGEToken, TEqualityToken, Ptg::GE, 2)

// --- Reference operators ---

class TBaseRefOpToken : public TStaticToken {
 public:
  using TStaticToken::TStaticToken;
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
  TFormulaValue EvaluateRef(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                            TCalcStack calcStack) override;
};

DEDODIV_OPERATOR(TRangeToken, TBaseRefOpToken, Ptg::Range, 2)
DEDODIV_OPERATOR(TISectToken, TBaseRefOpToken, Ptg::Isect, 2)

class TUnionToken : public TStaticToken {
 public:
  static TUnionToken& Instance();
  int32_t Get_GetId() const override { return Ptg::Union; }
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
  TFormulaValue EvaluateRef(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                            TCalcStack calcStack) override;

 protected:
  TUnionToken() : TStaticToken(2) {}
};

#undef DEDODIV_OPERATOR

// Stands after a subexpression written in parentheses; one instance.
class TParenToken : public TIgnoreInCalcToken {
 public:
  static TParenToken& Instance();
  TBaseParsedToken* MemberwiseClone() const override { return const_cast<TParenToken*>(this); }
  int32_t Get_GetId() const override { return Ptg::Paren; }
  TBaseParsedToken* Clone() override { return this; }
  bool IsStatic() const override { return true; }

 private:
  TParenToken() : TIgnoreInCalcToken(0) {}
};

// A token the engine cannot evaluate, kept for printing and saving.
class TUnsupportedToken : public TBaseParsedToken {
 public:
  TUnsupportedToken(int32_t argCount, int32_t id) : TBaseParsedToken(argCount), FId(id) {}
  DEDODIV_TOKEN_CLONE(TUnsupportedToken)
  int32_t Get_GetId() const override { return FId; }
  // Reports the construct, skips its operands and gives #N/A.
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
  bool Same(const TBaseParsedToken* other) const override;

 protected:
  int32_t FId;
};

// --- Defined names and functions called through them ---
// Their evaluation is in name_tokens.cpp.

class TNameToken : public TBaseParsedToken {
 public:
  TNameToken(int32_t id, int32_t nameIndex) : TBaseParsedToken(0), NameIndex(nameIndex), FId(id) {}
  DEDODIV_TOKEN_CLONE(TNameToken)
  int32_t Get_GetId() const override { return FId; }
  TBaseParsedToken* SetId(int32_t id, TFunctionCache&) override {
    FId = id;
    return this;
  }
  // The name's value in the context of the cell being calculated; #NAME?
  // after MaxNameRecursion nested evaluations of this token.
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
  TFormulaValue EvaluateRef(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                            TCalcStack calcStack) override;
  // The name of an add-in function.
  bool IsUDF(TWorkbookInfo& info) const override;
  // Same class, id and name.
  bool Same(const TBaseParsedToken* other) const override;
  // True: evaluate tokens (the name's own list) in the current context;
  // false: value is the result.
  virtual bool DoEvaluate(TWorkbookInfo& info, TBaseAggregate& aggregate, TFormulaValue& value,
                          const TParsedTokenList*& tokens, TCalcState& calcState, TCalcStack calcStack);

  int32_t Recalculating = 0;
  int32_t NameIndex;

 protected:
  int32_t FId;
};

// A name through the workbook's external-sheet table: one of this workbook,
// an add-in function or a name of another workbook.
class TNameXToken : public TNameToken {
 public:
  TNameXToken(int32_t id, int32_t externSheet, int32_t nameIndex)
      : TNameToken(id, nameIndex), FExternSheet(externSheet) {}
  DEDODIV_TOKEN_CLONE(TNameXToken)
  int32_t Get_ExternSheet() const override { return FExternSheet; }
  void Set_ExternSheet(int32_t value) override { FExternSheet = value; }
  bool IsUDF(TWorkbookInfo& info) const override;
  // Also the same external-sheet entry.
  bool Same(const TBaseParsedToken* other) const override;
  bool DoEvaluate(TWorkbookInfo& info, TBaseAggregate& aggregate, TFormulaValue& value,
                  const TParsedTokenList*& tokens, TCalcState& calcState, TCalcStack calcStack) override;

 protected:
  int32_t FExternSheet;
};

// The call of a user-defined function or of a LAMBDA held in a name; the
// name token is the first operand, so the argument count includes it.
class TUserDefinedToken : public TBaseFunctionToken {
 public:
  using TBaseFunctionToken::TBaseFunctionToken;
  DEDODIV_TOKEN_CLONE(TUserDefinedToken)
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
  TFormulaValue EvaluateRef(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                            TCalcStack calcStack) override;
};

// Every built-in function without an evaluating class: reports the missing
// function by name, skips its operands unevaluated and gives #NAME?, as a
// function the calculation does not know (an #N/A would read as a lookup
// that found nothing).
class TUnsupportedFunction : public TBaseFunctionToken {
 public:
  using TBaseFunctionToken::TBaseFunctionToken;
  DEDODIV_TOKEN_CLONE(TUnsupportedFunction)
  bool IsUnsupportedFunction() const override { return true; }
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
};

// --- Structured references ---

enum class TStructRefSection : int32_t { All = 0, Headers = 1, Data = 2, Totals = 3, ThisRow = 4 };

struct TStructRefArgs {
  int32_t FirstColId = 0;
  int32_t LastColId = 0;
  uint32_t Section = 0;  // bits 1 << TStructRefSection
  UString FirstColStr;
  UString LastColStr;
  bool SpacedComma = false;
  bool SpacedBrackets = false;
};

class TStructRefToken : public TBaseParsedToken {
 public:
  // Reads argsText at once, unless readingXlsx: then the arguments stay
  // empty until EnsureArgsAfterReadingXlsx. A table missing from this
  // workbook (externSheet < 0) raises ErrInvalidTable with the table name,
  // parsePos and the formula text; a missing table of another workbook is
  // accepted and the arguments are read without it.
  TStructRefToken(int32_t externSheet, UString table, const UString& argsText, const ITableDefinition* tableDef,
                  TFormulaWorkbook* xls, int32_t sheet, bool readingXlsx, int32_t parsePos, const UString& formulaText);
  TStructRefToken(int32_t externSheet, UString table, TStructRefArgs args)
      : TBaseParsedToken(0), FExternSheet(externSheet), FTable(std::move(table)), FArgs(std::move(args)) {}
  // The parser's form: finds the table's workbook, the table and its sheet
  // through xls (none without a workbook) and reads argsText against them.
  TStructRefToken(TFormulaWorkbook* xls, int32_t externSheet, UString table, const UString& argsText,
                  const UString& formulaText, int32_t parsePos, bool readingXlsx);

  // The workbook holding the tables of the external-sheet entry: xls for a
  // negative entry, else the supporting file of the entry's book or xls for
  // an entry of its own. None when the entry cannot be read or the book is
  // not open.
  static TFormulaWorkbook* GetTableXls(TFormulaWorkbook* xls, int32_t externSheet);

  DEDODIV_TOKEN_CLONE(TStructRefToken)
  // The cells of the table the reference covers, aggregated like an area;
  // #N/A without the table, #REF! or #VALUE! for rows or columns it lacks.
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
  // The same cells as a range.
  TFormulaValue EvaluateRef(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                            TCalcStack calcStack) override;
  // The table name is replaced when it equals oldName ignoring case.
  void RenameTableRef(const UString& oldName, const UString& newName) override;

  const UString& Table() const { return FTable; }
  const TStructRefArgs& Args() const { return FArgs; }

  // The formula text of the reference: "@" for users, "#This Row" for xlsx;
  // "#REF!" when a written column is gone from the table.
  UString GetText(bool writingXlsx, const ITableDefinition* tableDef, TFormulaWorkbook* xls, int32_t sheet) const;

  // Completes a token read from xlsx once its table exists: an empty table
  // name becomes tableName (the table at the formula's cell); the arguments
  // are read against the table's stored column names.
  void EnsureArgsAfterReadingXlsx(const UString& tableName, const ITableDefinition* tableDef,
                                  const UString& argsText);
  // The same for the entry the reader recorded: the table at the entry's
  // cell when the name is empty, looked up in the table's workbook (none
  // when it is missing).
  void EnsureArgsAfterReadingXlsx(TFormulaWorkbook* xls, const TPendingStructRef& pending);
  // A handle that expires when this token object is freed. A reader that
  // completes its tokens later keeps it beside the pointer: a formula freed
  // in the meantime (a cell the file writes again, a formula that failed
  // to read) leaves its entry expired instead of dangling.
  std::weak_ptr<const void> LifeHandle() const;
  int32_t Get_GetId() const override { return Ptg::Err; }
  int32_t Get_GetBaseId() const override { return Ptg::StructRef; }
  int32_t Get_GetIdEx() const override { return Ptg::StructRef; }
  int32_t Get_ExternSheet() const override { return FExternSheet; }
  void Set_ExternSheet(int32_t value) override { FExternSheet = value; }

 protected:
  int32_t FExternSheet;
  UString FTable;
  TStructRefArgs FArgs;

 private:
  // Made on the first LifeHandle and never copied: a clone has a life of its own.
  struct TLife {
    TLife() = default;
    TLife(const TLife&) {}
    TLife& operator=(const TLife&) { return *this; }
    mutable std::shared_ptr<const char> Mark;
  } FLife;
};

// --- What-if tables ---

class TTableToken : public TBaseParsedToken {
 public:
  TTableToken(int32_t row, int32_t col) : TBaseParsedToken(0), Row(row), Col(col) {}
  DEDODIV_TOKEN_CLONE(TTableToken)
  int32_t Get_GetId() const override { return Ptg::Tbl; }
  // The table's formula cell calculated with the input cells replaced by
  // the input values of the result cell being calculated.
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
  bool Same(const TBaseParsedToken* other) const override;
  int32_t Row;
  int32_t Col;
};

// The same identifier inside the formula of a drawing object, where it only
// marks the object.
class TTableObjToken : public TBaseParsedToken {
 public:
  TTableObjToken(int32_t row, int32_t col) : TBaseParsedToken(0), Row(row), Col(col) {}
  DEDODIV_TOKEN_CLONE(TTableObjToken)
  int32_t Get_GetId() const override { return Ptg::Tbl; }
  // Always #N/A.
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
  bool Same(const TBaseParsedToken* other) const override;
  int32_t Row;
  int32_t Col;
};

// --- LAMBDA parameters ---

class TLambdaParamDefinitionToken : public TBaseParsedToken {
 public:
  TLambdaParamDefinitionToken(UString paramName, bool isOptional)
      : TBaseParsedToken(0), FParamName(std::move(paramName)), FIsOptional(isOptional) {}
  DEDODIV_TOKEN_CLONE(TLambdaParamDefinitionToken)
  // Evaluates to its name.
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
  int32_t Get_GetId() const override { return Ptg::Err; }
  int32_t Get_GetBaseId() const override { return Ptg::LambdaParamDef; }
  int32_t Get_GetIdEx() const override { return Ptg::LambdaParamDef; }
  const UString& ParamName() const { return FParamName; }
  bool IsOptional() const { return FIsOptional; }

 protected:
  UString FParamName;
  bool FIsOptional;
};

class TBaseLambdaParamReferenceToken : public TBaseParsedToken {
 public:
  explicit TBaseLambdaParamReferenceToken(UString paramName)
      : TBaseParsedToken(0), ParamName(std::move(paramName)) {}
  int32_t Get_GetId() const override { return Ptg::Err; }
  // The value bound to the name on the parameter stack (or the captured one).
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
  TFormulaValue EvaluateRef(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                            TCalcStack calcStack) override;
  UString ParamName;
};

class TLambdaParamReferenceToken : public TBaseLambdaParamReferenceToken {
 public:
  using TBaseLambdaParamReferenceToken::TBaseLambdaParamReferenceToken;
  DEDODIV_TOKEN_CLONE(TLambdaParamReferenceToken)
  int32_t Get_GetBaseId() const override { return Ptg::LambdaParamRef; }
  int32_t Get_GetIdEx() const override { return Ptg::LambdaParamRef; }
};

class TLambdaParamRefCapturedToken : public TBaseLambdaParamReferenceToken {
 public:
  TLambdaParamRefCapturedToken(UString paramName, TFormulaValue paramValue)
      : TBaseLambdaParamReferenceToken(std::move(paramName)), ParamValue(std::move(paramValue)) {}
  DEDODIV_TOKEN_CLONE(TLambdaParamRefCapturedToken)
  // The same name and captured value.
  bool Same(const TBaseParsedToken* other) const override;
  int32_t Get_GetBaseId() const override { return Ptg::LambdaParamRefCaptured; }
  int32_t Get_GetIdEx() const override { return Ptg::LambdaParamRefCaptured; }
  TFormulaValue ParamValue;
};

class TLambdaToken : public TBaseFunctionToken {
 public:
  using TBaseFunctionToken::TBaseFunctionToken;
  DEDODIV_TOKEN_CLONE(TLambdaToken)
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
};

class TLetToken : public TBaseFunctionToken {
 public:
  using TBaseFunctionToken::TBaseFunctionToken;
  DEDODIV_TOKEN_CLONE(TLetToken)
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
};

class TIsOmittedToken : public TBaseFunctionToken {
 public:
  using TBaseFunctionToken::TBaseFunctionToken;
  DEDODIV_TOKEN_CLONE(TIsOmittedToken)
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
};

}  // namespace dedodiv
