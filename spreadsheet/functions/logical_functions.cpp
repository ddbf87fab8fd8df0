// IF, IFS, SWITCH, IFERROR, IFNA, TRUE, FALSE, AND, OR, XOR and NOT.

#include "spreadsheet/functions/logical_functions.h"

#include <algorithm>
#include <vector>

#include "spreadsheet/formula/formula_roles.h"
#include "spreadsheet/formula/formula_workbook.h"
#include "spreadsheet/formula/eval_context.h"
#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/functions/range_walk.h"
#include "spreadsheet/values/cell_value.h"

namespace dedodiv {

namespace {

using Err = TZozFormulaErrorValue;

TFormulaValue Error(Err e) { return TFormulaValue(e); }

int32_t RowsOf(const TFormulaValue& v) { return v.IsArray() ? v.GetLength(0) : 1; }
int32_t ColsOf(const TFormulaValue& v) { return v.IsArray() ? v.GetLength(1) : 1; }

// The element at (row, col) by the broadcast rule; a value that is no array
// is its own element everywhere.
TFormulaValue ItemOf(const TFormulaValue& v, int32_t row, int32_t col) {
  if (!v.IsArray()) return v;
  return TBaseParsedToken::GetItem(v.AsArray(), row, col);
}

// Puts the read position back on every way out.
class TPositionScope {
 public:
  explicit TPositionScope(TParsedTokenList& list) : FList(list), FPosition(list.SavePosition()) {}
  ~TPositionScope() { FList.RestorePosition(FPosition); }
  TPositionScope(const TPositionScope&) = delete;
  TPositionScope& operator=(const TPositionScope&) = delete;

 private:
  TParsedTokenList& FList;
  int32_t FPosition;
};

// The argument ending at position, by value (aggregate null) or with the
// aggregate, or as a reference.
TFormulaValue EvalAt(TParsedTokenList& list, int32_t position, TWorkbookInfo& info, TBaseAggregate* aggregate,
                     TCalcState& calcState, TCalcStack calcStack, bool isRef) {
  list.RestorePosition(position);
  if (isRef) return list.EvaluateTokenRef(info, calcState, calcStack);
  return list.EvaluateToken(info, aggregate, calcState, calcStack);
}

TFormulaValue ByValue(TParsedTokenList& list, int32_t position, TWorkbookInfo& info, TCalcState& calcState,
                      TCalcStack calcStack) {
  list.RestorePosition(position);
  return list.EvaluateToken(info, calcState, calcStack);
}

TFormulaValue EmptyAsFalse(const TFormulaValue& v) { return v.IsEmpty() ? TFormulaValue(false) : v; }

// Where each argument of the call ends, the last argument first, as
// CalcArgumentsPositions finds them; a call's few arguments are kept
// without an allocation.
class TArgumentEnds {
 public:
  // failed: the list ran out before the count's arguments.
  TArgumentEnds(TParsedTokenList& list, int32_t count, bool& failed) {
    if (count > kSmall) FLarge.resize(static_cast<size_t>(count));
    int32_t* ends = count > kSmall ? FLarge.data() : FSmall;
    failed = false;
    for (int32_t k = 0; k < count; ++k) {
      ends[k] = list.SavePosition();
      if (!list.Flush()) {
        failed = true;
        return;
      }
    }
  }
  int32_t operator[](int32_t k) const { return FLarge.empty() ? FSmall[k] : FLarge[static_cast<size_t>(k)]; }

 private:
  static constexpr int32_t kSmall = 32;
  int32_t FSmall[kSmall];
  std::vector<int32_t> FLarge;
};

// The truth of a condition that is no error: a comparison's boolean as it
// is, else as IF converts it; false when it has none (#VALUE!).
bool TruthOf(const TFormulaValue& condition, bool& truth) {
  if (condition.Get_ValType() == TFormulaValueType::Boolean) {
    truth = condition.AsBoolean();
    return true;
  }
  return TBaseParsedToken::ExtToBool(condition, truth);
}

// The result array of IFS and SWITCH: every element #N/A until a case
// settles it.
struct TSettledArray {
  TFormulaValue Result;
  std::vector<std::vector<uint8_t>> Settled;
  int64_t Unsettled = 0;

  TSettledArray(int32_t rows, int32_t cols)
      : Result(TFormulaValue::Create(rows, cols)),
        Settled(static_cast<size_t>(rows), std::vector<uint8_t>(static_cast<size_t>(cols), 0)),
        Unsettled(int64_t{rows} * cols) {
    for (int32_t r = 0; r < rows; ++r)
      for (int32_t c = 0; c < cols; ++c) Result.SetItems(r, c, TSingleFormulaValue(Err::ErrNA));
  }
  void Settle(int32_t r, int32_t c, const TFormulaValue& value) {
    Result.SetItems(r, c, value.AsSingleValue());
    Settled[r][c] = 1;
    --Unsettled;
  }
};

}  // namespace

// -------------------------------------------------------------------- IF

TFormulaValue TIFToken::GetCondition(const TFormulaValue& value) {
  if (value.IsError()) return value;
  bool b = false;
  if (ExtToBool(value, b)) return TFormulaValue(b);
  return Error(Err::ErrValue);
}

TFormulaValue TIFToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                                 TCalcState& calcState, TCalcStack calcStack) {
  return DoEvaluate(list, info, &aggregate, calcState, calcStack, false);
}

TFormulaValue TIFToken::EvaluateRef(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                                    TCalcStack calcStack) {
  return DoEvaluate(list, info, nullptr, calcState, calcStack, true);
}

TFormulaValue TIFToken::DoEvaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate* aggregate,
                                   TCalcState& calcState, TCalcStack calcStack, bool isRef) {
  const int32_t elsePosition = list.SavePosition();
  if (FArgCount > 2 && !list.Flush()) return Error(Err::ErrNA);
  const int32_t thenPosition = list.SavePosition();
  if (!list.Flush()) return Error(Err::ErrNA);
  const TFormulaValue condition = EmptyAsFalse(list.EvaluateToken(info, calcState, calcStack));
  if (condition.IsError()) return condition;
  TPositionScope end(list);

  if (condition.IsArray()) {
    const TFormulaValue thenValue = ByValue(list, thenPosition, info, calcState, calcStack);
    const TFormulaValue elseValue =
        FArgCount > 2 ? ByValue(list, elsePosition, info, calcState, calcStack) : TFormulaValue(false);
    const int32_t rows = std::max({RowsOf(condition), RowsOf(thenValue), RowsOf(elseValue)});
    const int32_t cols = std::max({ColsOf(condition), ColsOf(thenValue), ColsOf(elseValue)});
    if (int64_t{rows} * cols > MaxArrayCells) return Error(Err::ErrNum);
    TFormulaValue result = TFormulaValue::Create(rows, cols);
    for (int32_t r = 0; r < rows; ++r)
      for (int32_t c = 0; c < cols; ++c) {
        const TFormulaValue b = GetCondition(ItemOf(condition, r, c));
        const TFormulaValue item = b.IsError() ? b : ItemOf(b.AsBoolean() ? thenValue : elseValue, r, c);
        result.SetItems(r, c, item.AsSingleValue());
      }
    return UnPack(result);
  }

  bool truth = false;
  if (!TruthOf(condition, truth)) return Error(Err::ErrValue);
  if (truth) return EvalAt(list, thenPosition, info, aggregate, calcState, calcStack, isRef);
  if (FArgCount > 2) return EvalAt(list, elsePosition, info, aggregate, calcState, calcStack, isRef);
  return TFormulaValue(false);
}

// ------------------------------------------------------------------- IFS

TFormulaValue TIfsToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                                  TCalcState& calcState, TCalcStack calcStack) {
  return EvaluareRefOrValue(list, info, aggregate, calcState, calcStack, false);
}

TFormulaValue TIfsToken::EvaluateRef(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                                     TCalcStack calcStack) {
  return EvaluareRefOrValue(list, info, TErr2Aggregate::Instance(), calcState, calcStack, true);
}

TFormulaValue TIfsToken::EvaluareRefOrValue(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                                            TCalcState& calcState, TCalcStack calcStack, bool isRef) {
  bool failed = false;
  const TArgumentEnds positions(list, FArgCount, failed);
  if (failed) return Error(Err::ErrNA);
  TPositionScope end(list);
  int32_t i = FArgCount - 1;
  const TFormulaValue first = EmptyAsFalse(ByValue(list, positions[i], info, calcState, calcStack));
  if (first.IsError()) return first;

  if (!first.IsArray()) {
    for (; i >= 1; i -= 2) {
      TFormulaValue condition = first;
      if (i != FArgCount - 1) {
        condition = EmptyAsFalse(ByValue(list, positions[i], info, calcState, calcStack));
        if (condition.IsError()) return condition;
      }
      bool truth = false;
      if (!TruthOf(condition, truth)) return Error(Err::ErrValue);
      if (truth) return EvalAt(list, positions[i - 1], info, &aggregate, calcState, calcStack, isRef);
    }
    return Error(Err::ErrNA);
  }

  TSettledArray result(first.GetLength(0), first.GetLength(1));
  for (; i >= 1; i -= 2) {
    TFormulaValue conds = first;
    if (i != FArgCount - 1) {
      conds = EmptyAsFalse(ByValue(list, positions[i], info, calcState, calcStack));
      if (conds.IsError()) return conds;
    }
    TFormulaValue value;
    bool evaluated = false;
    for (int32_t r = 0; r < first.GetLength(0); ++r)
      for (int32_t c = 0; c < first.GetLength(1); ++c) {
        if (result.Settled[r][c]) continue;
        const TFormulaValue b = TIFToken::GetCondition(ItemOf(conds, r, c));
        if (b.IsError()) {
          result.Settle(r, c, Error(Err::ErrNA));
        } else if (b.AsBoolean()) {
          if (!evaluated) {
            value = EvalAt(list, positions[i - 1], info, &aggregate, calcState, calcStack, isRef);
            evaluated = true;
          }
          result.Settle(r, c, ItemOf(value, r, c));
        }
        if (result.Unsettled == 0) return UnPack(result.Result);
      }
  }
  return UnPack(result.Result);
}

// ---------------------------------------------------------------- SWITCH

TFormulaValue TSwitchToken::Compare(const TFormulaValue& a, const TFormulaValue& b) {
  TZozFormulaErrorValue err = NoErrorValue;
  const int32_t r = CompareValues(a, b, err);
  if (err != NoErrorValue) return Error(err);
  return TFormulaValue(r == 0);
}

TFormulaValue TSwitchToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                                     TCalcState& calcState, TCalcStack calcStack) {
  return EvaluareRefOrValue(list, info, aggregate, calcState, calcStack, false);
}

TFormulaValue TSwitchToken::EvaluateRef(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                                        TCalcStack calcStack) {
  return EvaluareRefOrValue(list, info, TErr2Aggregate::Instance(), calcState, calcStack, true);
}

TFormulaValue TSwitchToken::EvaluareRefOrValue(TParsedTokenList& list, TWorkbookInfo& info,
                                               TBaseAggregate& aggregate, TCalcState& calcState,
                                               TCalcStack calcStack, bool isRef) {
  bool failed = false;
  const TArgumentEnds positions(list, FArgCount, failed);
  if (failed) return Error(Err::ErrNA);
  TPositionScope end(list);
  const TFormulaValue expression = EmptyAsFalse(ByValue(list, positions[FArgCount - 1], info, calcState, calcStack));
  if (expression.IsError()) return expression;

  if (!expression.IsArray()) {
    for (int32_t i = FArgCount - 2; i >= 0; i -= 2) {
      const TFormulaValue caseValue = ByValue(list, positions[i], info, calcState, calcStack);
      if (i == 0) return caseValue;
      if (caseValue.IsError()) return caseValue;
      TZozFormulaErrorValue err = NoErrorValue;
      const int32_t order = CompareValues(expression, caseValue, err);
      if (err != NoErrorValue) return Error(err);
      if (order == 0) return EvalAt(list, positions[i - 1], info, &aggregate, calcState, calcStack, isRef);
    }
    return Error(Err::ErrNA);
  }

  const int32_t rows = expression.GetLength(0), cols = expression.GetLength(1);
  TSettledArray result(rows, cols);
  for (int32_t i = FArgCount - 2; i >= 0; i -= 2) {
    TFormulaValue cases = expression;
    int32_t resultPosition = positions[0];
    if (i >= 1) {
      cases = ByValue(list, positions[i], info, calcState, calcStack);
      if (cases.IsError()) return cases;
      resultPosition = positions[i - 1];
    }
    TFormulaValue value;
    bool evaluated = false;
    for (int32_t r = 0; r < rows; ++r)
      for (int32_t c = 0; c < cols; ++c) {
        if (result.Settled[r][c]) continue;
        const TFormulaValue b = TIFToken::GetCondition(Compare(ItemOf(expression, r, c), ItemOf(cases, r, c)));
        if (b.IsError()) {
          result.Settle(r, c, Error(Err::ErrNA));
        } else if (b.AsBoolean()) {
          if (!evaluated) {
            value = EvalAt(list, resultPosition, info, &aggregate, calcState, calcStack, isRef);
            evaluated = true;
          }
          result.Settle(r, c, ItemOf(value, r, c));
        }
        if (result.Unsettled == 0) return UnPack(result.Result);
      }
  }
  return UnPack(result.Result);
}

// ---------------------------------------------------------- IFERROR, IFNA

TFormulaValue TIfErrorToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                      TCalcState& calcState, TCalcStack calcStack) {
  const TFormulaValue valueIfError = list.EvaluateToken(info, calcState, calcStack);
  const TFormulaValue value = list.EvaluateToken(info, calcState, calcStack);
  const auto replaced = [this](const TFormulaValue& v) {
    return v.IsError() && (!NAOnly || v.AsError() == Err::ErrNA);
  };
  if (value.IsArray()) {
    const int32_t rows = value.GetLength(0), cols = value.GetLength(1);
    TFormulaValue result = TFormulaValue::Create(rows, cols);
    for (int32_t r = 0; r < rows; ++r)
      for (int32_t c = 0; c < cols; ++c) {
        const TFormulaValue item(value.GetItems(r, c));
        result.SetItems(r, c, replaced(item) ? ItemOf(valueIfError, r, c).AsSingleValue() : item.AsSingleValue());
      }
    return result;
  }
  return replaced(value) ? valueIfError : value;
}

// --------------------------------------------------------- AND, OR, XOR

TAndAggregate& TAndAggregate::Instance() {
  static TAndAggregate instance;
  return instance;
}

TOrAggregate& TOrAggregate::Instance() {
  static TOrAggregate instance;
  return instance;
}

TXorAggregate& TXorAggregate::Instance() {
  static TXorAggregate instance;
  return instance;
}

namespace {

// The running truth value of AND, OR or XOR.
struct TLogicalFold {
  TLogicalOp Op;
  bool Result;
  explicit TLogicalFold(TLogicalOp op) : Op(op), Result(op == TLogicalOp::And) {}
  // Folds one truth value; true when it decides the result.
  bool Add(bool b) {
    switch (Op) {
      case TLogicalOp::And:
        if (!b) Result = false;
        return !b;
      case TLogicalOp::Or:
        if (b) Result = true;
        return b;
      case TLogicalOp::Xor: Result = Result != b; return false;
    }
    return false;
  }
};

// What a reference gave: the fold of its truth values, and how many it held
// (none: every cell empty or a text, and the reference takes no part).
TFormulaValue Partial(const TLogicalFold& fold, int64_t found) {
  return TFormulaValue(TAverageValue::Create(fold.Result ? 1 : 0, found));
}

}  // namespace

TFormulaValue TLogicalAggregate::Agg(TWorkbookInfo& info, const UString&, int32_t sheet1, int32_t sheet2,
                                     int32_t row1, int32_t col1, int32_t row2, int32_t col2, TCalcState& calcState,
                                     TCalcStack calcStack) {
  IFormulaCells* xls = info.Xls;
  if (xls == nullptr) return Error(Err::ErrValue);
  TBaseParsedToken::OrderRange(sheet1, sheet2, row1, col1, row2, col2);
  TLogicalFold fold(Op);
  int64_t found = 0;
  TFormulaValue stop;
  const auto visit = [&](const TFormulaValue& v) {
    if (v.IsError()) {
      if (calcState.IgnoreErrors) return true;
      stop = v;
      return false;
    }
    if (calcState.Aborted) {
      stop = Error(Err::ErrNA);
      return false;
    }
    bool b = false;
    if (v.IsEmpty() || !TBaseParsedToken::ExtToBool(v, b)) return true;
    ++found;
    return !fold.Add(b);
  };
  if (sheet1 == sheet2 && row1 == row2 && col1 == col2) {
    visit(TExcelTypes::ConvertToAllowedObject(
        xls->GetCellValueAndRecalc(sheet1, row1, col1, -1, calcState, calcStack).ToFormulaValue(), info.Dates1904));
  } else {
    WalkStoredCells(xls, sheet1, sheet2, row1, col1, row2, col2, RowsLeftOut(calcState),
                    [&](int32_t sheet, int32_t row, int32_t col, int32_t index) {
                      return visit(TExcelTypes::ConvertToAllowedObject(
                          xls->GetCellValueAndRecalc(sheet, row, col, index, calcState, calcStack).ToFormulaValue(),
                          info.Dates1904));
                    });
  }
  if (!stop.IsEmpty()) return stop;
  return Partial(fold, found);
}

TFormulaValue TLogicalAggregate::AggValues(const TFormulaValue& a, const TFormulaValue& b, bool) {
  if (a.IsError()) return a;
  if (b.IsError()) return b;
  TLogicalFold fold(Op);
  int64_t found = 0;
  for (const TFormulaValue* side : {&a, &b}) {
    bool x = false;
    if (side->IsAverage()) {
      if (side->AsAverage().ValueCount == 0) continue;
      x = side->AsAverage().Sum != 0;
    } else if (side->IsEmpty()) {
      continue;
    } else if (!TBaseParsedToken::ExtToBool(*side, x)) {
      return Error(Err::ErrValue);
    }
    ++found;
    fold.Add(x);
  }
  return Partial(fold, found);
}

TFormulaValue TLogicalAggregate::AggArray(TFormulaValueArrayRef array) {
  TLogicalFold fold(Op);
  int64_t found = 0;
  if (array != nullptr)
    for (const auto& row : *array)
      for (const TSingleFormulaValue& item : row) {
        if (!item.IsBoolean()) continue;
        ++found;
        if (fold.Add(item.AsBoolean())) return Partial(fold, found);
      }
  return Partial(fold, found);
}

TFormulaValue TBaseLogicalToken::EvaluateLogical(TParsedTokenList& list, TWorkbookInfo& info,
                                                 TLogicalAggregate& aggregate, TCalcState& calcState,
                                                 TCalcStack calcStack) {
  TLogicalFold fold(aggregate.Op);
  bool found = false;
  for (int32_t i = 0; i < FArgCount; ++i) {
    const TFormulaValue v = list.EvaluateToken(info, &aggregate, calcState, calcStack);
    const auto fail = [&](const TFormulaValue& e) {
      list.FlushOperands(FArgCount - i - 1);
      return e;
    };
    if (v.IsError()) return fail(v);
    if (v.IsAverage()) {
      if (v.AsAverage().ValueCount == 0) continue;
      found = true;
      fold.Add(v.AsAverage().Sum != 0);
      continue;
    }
    if (v.IsArray()) {
      for (const auto& row : *v.AsArray())
        for (const TSingleFormulaValue& item : row) {
          if (item.IsError()) return fail(TFormulaValue(item));
          bool b = false;
          if (!ExtToBool(TFormulaValue(item), b) || item.IsEmpty()) return fail(Error(Err::ErrValue));
          found = true;
          fold.Add(b);
        }
      continue;
    }
    // A value: the empty value a formula gives (a lookup of an empty cell)
    // is FALSE, as an omitted argument is.
    bool b = false;
    if (!v.IsEmpty() && !ExtToBool(v, b)) return fail(Error(Err::ErrValue));
    found = true;
    fold.Add(b);
  }
  return found ? TFormulaValue(fold.Result) : Error(Err::ErrValue);
}

// ------------------------------------------------------------------- NOT

TFormulaValue TNotToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                  TCalcState& calcState, TCalcStack calcStack) {
  const TFormulaValue v = list.EvaluateToken(info, calcState, calcStack);
  if (v.IsError()) return v;
  const auto negate = [](const TFormulaValue& item) {
    if (item.IsError()) return item;
    bool b = false;
    if (item.IsEmpty() || !ExtToBool(item, b)) return Error(Err::ErrValue);
    return TFormulaValue(!b);
  };
  if (!v.IsArray()) return negate(v);
  const int32_t rows = v.GetLength(0), cols = v.GetLength(1);
  TFormulaValue result = TFormulaValue::Create(rows, cols);
  for (int32_t r = 0; r < rows; ++r)
    for (int32_t c = 0; c < cols; ++c) result.SetItems(r, c, negate(TFormulaValue(v.GetItems(r, c))).AsSingleValue());
  return UnPack(result);
}

}  // namespace dedodiv
