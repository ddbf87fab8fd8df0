#pragma once
// Evaluating defined names and calls the engine cannot calculate.
//
// The token classes are declared with the other token classes; the final
// classes here give them their evaluation (a TDefinedNameToken is a
// TNameToken to every test of the class). A name evaluates its own token
// list in the context of the cell being calculated. Each token counts the
// evaluations of itself under way, so a name defined through itself stops
// with #NAME? (reported as a circular reference) after MaxNameRecursion
// levels instead of exhausting the stack.
//
// A call through a name (function index 255) evaluates its arguments, then
// the name: a LAMBDA value is called with the arguments. Not here yet:
// calling functions the application registers (the workbook offers no call
// for them) and names of other workbooks (no external-name table yet).

#include <cstdint>

#include "spreadsheet/formula/token_classes.h"

namespace dedodiv {

// Nested evaluations of one name token allowed before #NAME?.
constexpr int32_t MaxNameRecursion = 509;

class TDefinedNameToken final : public TNameToken {
 public:
  TDefinedNameToken(int32_t id, int32_t nameIndex) : TNameToken(id, nameIndex) {}
  TBaseParsedToken* MemberwiseClone() const override { return new TDefinedNameToken(*this); }
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
  TFormulaValue EvaluateRef(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                            TCalcStack calcStack) override;
  bool IsUDF(TWorkbookInfo& info) const override;
  // Same class, id and name.
  bool Same(const TBaseParsedToken* other) const override;

 private:
  TFormulaValue EvaluateName(TWorkbookInfo& info, TBaseAggregate* aggregate, bool asRef, TCalcState& calcState,
                             TCalcStack calcStack);
};

// The call of a user-defined function or of a LAMBDA held in a name; the
// name token is the first operand, so the argument count includes it.
class TUserDefinedCall final : public TUserDefinedToken {
 public:
  using TUserDefinedToken::TUserDefinedToken;
  TBaseParsedToken* MemberwiseClone() const override { return new TUserDefinedCall(*this); }
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
  TFormulaValue EvaluateRef(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                            TCalcStack calcStack) override;
};

// A built-in function without implementation: the formula is kept for
// printing and saving; evaluation skips the operands unread and gives #N/A,
// reporting the missing function.
class TUnsupportedFunctionCall final : public TUnsupportedFunction {
 public:
  using TUnsupportedFunction::TUnsupportedFunction;
  TBaseParsedToken* MemberwiseClone() const override { return new TUnsupportedFunctionCall(*this); }
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
};

}  // namespace dedodiv
