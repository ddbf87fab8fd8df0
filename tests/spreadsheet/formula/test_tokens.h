#pragma once
// Tokens that exist only for the formula tests: constants of any value,
// tokens that raise, a two-operand sum, a cell reference over the fake
// workbook, a function over DoArguments with a callback, and an IFERROR-like
// token; plus MakeList to build a token list from them.

#include <functional>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "spreadsheet/drawingrole/drawing_workbook.h"
#include "spreadsheet/formula/eval_context.h"
#include "spreadsheet/formula/parsed_token.h"
#include "spreadsheet/formula/token_list.h"

namespace dedodiv::testing_support {

inline std::unique_ptr<TParsedTokenList> MakeList(std::initializer_list<TBaseParsedToken*> tokens) {
  return std::make_unique<TParsedTokenList>(std::vector<TBaseParsedToken*>(tokens));
}

// Evaluates to a fixed value.
class TValueToken : public TBaseParsedToken {
 public:
  explicit TValueToken(TFormulaValue value) : TBaseParsedToken(0), Value(std::move(value)) {}
  DEDODIV_TOKEN_CLONE(TValueToken)
  int32_t Get_GetId() const override { return Ptg::Num; }
  TFormulaValue Evaluate(TParsedTokenList&, TWorkbookInfo&, TBaseAggregate&, TCalcState&, TCalcStack) override {
    return Value;
  }
  TFormulaValue Value;
};

// Runs a callback (which raises) when evaluated.
class TRaisingToken : public TBaseParsedToken {
 public:
  explicit TRaisingToken(std::function<void()> raise) : TBaseParsedToken(0), Raise(std::move(raise)) {}
  DEDODIV_TOKEN_CLONE(TRaisingToken)
  int32_t Get_GetId() const override { return Ptg::Num; }
  TFormulaValue Evaluate(TParsedTokenList&, TWorkbookInfo&, TBaseAggregate&, TCalcState&, TCalcStack) override {
    Raise();
    return TFormulaValue();
  }
  std::function<void()> Raise;
};

// Remembers the aggregator it was given.
class TAggregateSpyToken : public TBaseParsedToken {
 public:
  TAggregateSpyToken() : TBaseParsedToken(0) {}
  DEDODIV_TOKEN_CLONE(TAggregateSpyToken)
  int32_t Get_GetId() const override { return Ptg::Num; }
  TFormulaValue Evaluate(TParsedTokenList&, TWorkbookInfo&, TBaseAggregate& aggregate, TCalcState&,
                         TCalcStack) override {
    Seen = &aggregate;
    return TFormulaValue(1.0);
  }
  TBaseAggregate* Seen = nullptr;
};

// The sum of its two operands, pulled right first, with the driver.
class TSumPairToken : public TStaticToken {
 public:
  static TSumPairToken& Instance() {
    static TSumPairToken instance;
    return instance;
  }
  DEDODIV_TOKEN_CLONE(TSumPairToken)
  int32_t Get_GetId() const override { return Ptg::Add; }
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&, TCalcState& calcState,
                         TCalcStack calcStack) override {
    TFormulaValue right = list.EvaluateToken(info, calcState, calcStack);
    if (right.IsError()) {
      list.Flush();
      return right;
    }
    TFormulaValue left = list.EvaluateToken(info, calcState, calcStack);
    if (left.IsError()) return left;
    return TFormulaValue(left.AsNumber() + right.AsNumber());
  }

 private:
  TSumPairToken() : TStaticToken(2) {}
  TSumPairToken(const TSumPairToken&) = default;
};

// A reference to a rectangle of sheet 1 (1-based), or to several; in value
// context it reads the first cell through the workbook.
class TTestRefToken : public TBaseParsedToken {
 public:
  explicit TTestRefToken(std::vector<TAddress> pairs) : TBaseParsedToken(0), Pairs(std::move(pairs)) {}
  DEDODIV_TOKEN_CLONE(TTestRefToken)
  int32_t Get_GetId() const override { return Ptg::Area; }
  TFormulaValue Evaluate(TParsedTokenList&, TWorkbookInfo& info, TBaseAggregate&, TCalcState& calcState,
                         TCalcStack calcStack) override {
    const TAddress& a = Pairs[0];
    return info.Xls->GetCellValueAndRecalc(a.Sheet, a.Row, a.Col, -1, calcState, calcStack).ToFormulaValue();
  }
  TFormulaValue EvaluateRef(TParsedTokenList&, TWorkbookInfo&, TCalcState&, TCalcStack) override {
    if (Pairs.size() == 2) return TFormulaValue::Create(Pairs[0], Pairs[1], false);
    return TFormulaValue::Create(Pairs, true);
  }
  std::vector<TAddress> Pairs;
};

// A worksheet function over DoArguments; DoOneArg calls back.
class TTestFunctionToken : public TBaseParsedToken {
 public:
  using TBody = std::function<TFormulaValue(std::vector<TFormulaValue>&)>;
  TTestFunctionToken(std::vector<TArgType> types, std::vector<TFormulaValue> defaults, bool keepErrors, TBody body)
      : TBaseParsedToken(static_cast<int32_t>(types.size())), Types(std::move(types)),
        Defaults(std::move(defaults)), KeepErrors(keepErrors), Body(std::move(body)) {}
  DEDODIV_TOKEN_CLONE(TTestFunctionToken)
  int32_t Get_GetId() const override { return Ptg::FuncVar | 64; }
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&, TCalcState& calcState,
                         TCalcStack calcStack) override {
    std::vector<TFormulaValue> values = Defaults;
    return DoArguments(list, info, calcState, calcStack, FArgCount, values, Types, KeepErrors);
  }
  TFormulaValue DoOneArg(TWorkbookInfo&, std::vector<TFormulaValue>& values) override {
    ++Calls;
    return Body(values);
  }
  std::vector<TArgType> Types;
  std::vector<TFormulaValue> Defaults;
  bool KeepErrors;
  TBody Body;
  int32_t Calls = 0;
};

// IFERROR(value, fallback): the fallback when the value is an error.
class TIfErrorToken : public TBaseParsedToken {
 public:
  TIfErrorToken() : TBaseParsedToken(2) {}
  DEDODIV_TOKEN_CLONE(TIfErrorToken)
  int32_t Get_GetId() const override { return Ptg::Func | 64; }
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&, TCalcState& calcState,
                         TCalcStack calcStack) override {
    TFormulaValue fallback = list.EvaluateToken(info, calcState, calcStack);
    TFormulaValue value = list.EvaluateToken(info, calcState, calcStack);
    return value.IsError() ? fallback : value;
  }
};

inline TAddress Cell(TDrawingWorkbook* xls, int32_t row, int32_t col, int32_t sheet = 1) {
  return TAddress::Create(xls, sheet, row, col);
}

}  // namespace dedodiv::testing_support
