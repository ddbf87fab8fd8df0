// Evaluation of the arithmetic, text and comparison operators.

#include "spreadsheet/formula/operator_tokens.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "spreadsheet/core/messages.h"
#include "spreadsheet/formula/aggregate.h"
#include "spreadsheet/formula/eval_context.h"
#include "spreadsheet/formula/formula_errors.h"
#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/formula/work_limits.h"
#include "spreadsheet/values/cell_value.h"
#include "spreadsheet/values/value_text.h"

namespace dedodiv {

namespace {

[[noreturn]] void RaiseMathError() { throw EMathError(u"Invalid floating point operation"); }

double Checked(double x) {
  if (!std::isfinite(x)) RaiseMathError();
  return x;
}

// A sum or difference whose operands cancel to within the 15 digits a number
// shows is 0, as in spreadsheet programs: 0.1+0.2-0.3 is 0, not 5.55E-17,
// the error of 0.1 and 0.2 in binary. "Within" is a relative 2^-48 (about
// 3.6E-15) of the larger operand.
double CancelledSum(double left, double right) {
  const double sum = left + right;
  if (sum == 0 || (left < 0) == (right < 0)) return sum;
  const double larger = std::max(std::fabs(left), std::fabs(right));
  return std::fabs(sum) < larger * 0x1p-48 ? 0.0 : sum;
}

}  // namespace

double PowerOf(double b, double a) {
  if (a == 0) return 1;
  if (b == 0 && a > 0) return 0;
  if (std::trunc(a) == a && std::fabs(a) <= 2147483647.0) {
    uint32_t n = static_cast<uint32_t>(std::fabs(a));
    double result = 1;
    double base = b;
    while (n != 0) {
      if ((n & 1u) != 0) result *= base;
      n >>= 1;
      if (n != 0) base *= base;
    }
    if (a < 0) {
      if (result == 0) RaiseMathError();  // zero raised to a negative power divides by zero
      result = 1 / result;
    }
    return Checked(result);
  }
  if (b < 0) RaiseMathError();  // a fractional power of a negative number
  return Checked(std::pow(b, a));
}

// --- Arithmetic ---

TFormulaValue TOperators::ArrayElement(int32_t id, const TFormulaValue& l, const TFormulaValue& r, bool dates1904) {
  if (l.IsError()) return l;
  double b = 0;
  if (!TBaseParsedToken::ExtToDouble(l, b, dates1904)) return TFormulaValue(TZozFormulaErrorValue::ErrValue);
  if (r.IsError()) return r;
  double a = 0;
  if (!TBaseParsedToken::ExtToDouble(r, a, dates1904)) return TFormulaValue(TZozFormulaErrorValue::ErrValue);
  return Op(id, a, b);
}

TFormulaValue TOperators::Op(int32_t id, double a, double b) {
  switch (id) {
    case Ptg::Uminus:
      return -a;
    case Ptg::Percent:
      return a / 100;
    case Ptg::Power:
      return PowerOf(b, a);
    case Ptg::Mul:
      return Checked(b * a);
    case Ptg::Div:
      if (a == 0) return TFormulaValue(TZozFormulaErrorValue::ErrDiv0);
      return Checked(b / a);
    case Ptg::Add:
      return Checked(CancelledSum(b, a));
    case Ptg::Sub:
      return Checked(CancelledSum(b, -a));
    default:
      TZozMessages::ThrowException(TZozErr::ErrInternal);
  }
}

TFormulaValue TOperators::EvaluateArith(const TBaseArithOpToken& token, TParsedTokenList& list,
                                        TWorkbookInfo& info, TCalcState& calcState, TCalcStack calcStack) {
  const int32_t id = token.GetId();
  const TFormulaValue right = list.EvaluateToken(info, calcState, calcStack);
  const TFormulaValue left = token.ArgumentCount() == 2 ? list.EvaluateToken(info, calcState, calcStack) : right;
  if (left.IsError()) return left;
  if (right.IsError()) return right;
  const bool d1904 = info.Dates1904;
  if (right.IsArray()) {
    if (left.IsArray()) return ProcessArray(id, right, left, d1904);
    double b = 0;
    if (!TBaseParsedToken::ExtToDouble(left, b, d1904)) return TFormulaValue(TZozFormulaErrorValue::ErrValue);
    return ProcessArray(id, right, TFormulaValue(b), d1904);
  }
  if (left.IsArray()) {
    double a = 0;
    if (!TBaseParsedToken::ExtToDouble(right, a, d1904)) return TFormulaValue(TZozFormulaErrorValue::ErrValue);
    return ProcessArray(id, TFormulaValue(a), left, d1904);
  }
  double a = 0, b = 0;
  if (!TBaseParsedToken::ExtToDouble(right, a, d1904) || !TBaseParsedToken::ExtToDouble(left, b, d1904))
    return TFormulaValue(TZozFormulaErrorValue::ErrValue);
  return Op(id, a, b);
}

namespace {

// The elements of an operand read in place; a direct value answers at every
// position, an array raises ERangeError outside itself.
class TOperandItems {
 public:
  explicit TOperandItems(const TFormulaValue& v)
      : FValue(v), FIsDirect(TFormulaValue::IsDirectKind(v.Get_ValType())) {
    if (FIsDirect) FDirect = v.GetDirectValue();
  }
  const TSingleFormulaValue& operator()(int32_t row, int32_t col) const {
    return FIsDirect ? FDirect : FValue.ItemRef(row, col);
  }

 private:
  const TFormulaValue& FValue;
  bool FIsDirect;
  TSingleFormulaValue FDirect;
};

}  // namespace

TFormulaValue TOperators::ProcessArray(int32_t id, const TFormulaValue& right, const TFormulaValue& left,
                                       bool dates1904) {
  const int32_t rr = right.GetLength(0), rc = right.GetLength(1);
  const int32_t lr = left.GetLength(0), lc = left.GetLength(1);
  const int32_t rows = std::max(rr, lr), cols = std::max(rc, lc);
  if (!ArrayFitsLimit(rows, cols)) return TFormulaValue(TZozFormulaErrorValue::ErrNum);
  TFormulaValue result = TFormulaValue::Create(rows, cols);
  TFormulaValueArray& out = *result.AsArray();
  const TOperandItems rightItems(right), leftItems(left);
  for (int32_t i = 0; i < rows; ++i) {
    for (int32_t j = 0; j < cols; ++j) {
      TSingleFormulaValue& cell = out.At(static_cast<size_t>(i), static_cast<size_t>(j));
      const int32_t ri = rr > 1 ? i : 0, rj = rc > 1 ? j : 0;
      const int32_t li = lr > 1 ? i : 0, lj = lc > 1 ? j : 0;
      if (ri >= rr || rj >= rc || li >= lr || lj >= lc) {
        cell = TSingleFormulaValue(TZozFormulaErrorValue::ErrNA);
        continue;
      }
      const TSingleFormulaValue& l = leftItems(li, lj);
      const TSingleFormulaValue& r = rightItems(ri, rj);
      // Two numbers need no conversion.
      if (l.IsNumber() && r.IsNumber())
        cell = Op(id, r.AsNumber(), l.AsNumber()).AsSingleValue();
      else
        cell = ArrayElement(id, TFormulaValue(l), TFormulaValue(r), dates1904).AsSingleValue();
    }
  }
  return result;
}

// --- Unary plus and text ---

TFormulaValue TOperators::EvaluateUPlus(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                                        TCalcState& calcState, TCalcStack calcStack) {
  return list.EvaluateToken(info, &aggregate, calcState, calcStack);
}

TFormulaValue TOperators::EvaluateUPlusRef(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                                           TCalcStack calcStack) {
  return list.EvaluateTokenRef(info, calcState, calcStack);
}

namespace {

// Runs the argument machinery for the two text operands.
class TConcatArguments : public TStaticToken {
 public:
  TConcatArguments() : TStaticToken(2) {}
  int32_t Get_GetId() const override { return Ptg::Concat; }
  TFormulaValue Evaluate(TParsedTokenList&, TWorkbookInfo&, TBaseAggregate&, TCalcState&, TCalcStack) override {
    return TFormulaValue(TZozFormulaErrorValue::ErrNA);
  }
  TFormulaValue DoOneArg(TWorkbookInfo&, std::vector<TFormulaValue>& values) override {
    return TOperators::ConcatOneArg(values);
  }
};

}  // namespace

namespace {

// An operand's text as a text argument takes it: a text as it is, a number
// in a formula's number text, a missing operand empty.
void AppendOperandText(const TFormulaValue& v, UString& out) {
  if (v.IsString()) {
    out += v.ItemRef(0, 0).AsString();
  } else if (v.IsNumber()) {
    out += FormulaNumberText(v.AsNumber());
  } else if (!v.IsMissingArg()) {
    out += FormulaText(TCellValue(v));
  }
}

}  // namespace

TFormulaValue TOperators::EvaluateConcat(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                                         TCalcStack calcStack) {
  // The right operand comes off the list first; an error there is the
  // result, and the left one is passed over.
  const TFormulaValue right = list.EvaluateToken(info, calcState, calcStack);
  if (right.IsError()) {
    list.Flush();
    return right;
  }
  const TFormulaValue left = list.EvaluateToken(info, calcState, calcStack);
  if (left.IsError()) return left;
  if (!left.IsArray() && !right.IsArray()) {
    UString joined;
    AppendOperandText(left, joined);
    AppendOperandText(right, joined);
    // What & makes is work of the recalculation; a text longer than a cell
    // holds is #VALUE!.
    if (!ChargeTextMade(static_cast<int64_t>(joined.size()))) return TFormulaValue(TZozFormulaErrorValue::ErrNum);
    if (static_cast<int64_t>(joined.size()) > MaxFormulaTextLength)
      return TFormulaValue(TZozFormulaErrorValue::ErrValue);
    return TFormulaValue(std::move(joined));
  }
  // An array operand: one text a position, as a function's text arguments.
  static TConcatArguments arguments;
  static const std::vector<TArgType> types{TArgType::String, TArgType::String};
  static const std::vector<TFormulaValue> defaults{TFormulaValue(UString()), TFormulaValue(UString())};
  std::vector<TFormulaValue> values = defaults;
  std::vector<TFormulaValueArrayRef> arrays(2);
  const TFormulaValue* operands[2] = {&left, &right};
  for (size_t i = 0; i < 2; ++i) {
    if (operands[i]->IsArray()) {
      arrays[i] = operands[i]->AsArray();
    } else {
      UString text;
      AppendOperandText(*operands[i], text);
      values[i] = TFormulaValue(std::move(text));
    }
  }
  return arguments.ApplyArguments(info, 2, values, arrays, defaults, types);
}

TFormulaValue TOperators::ConcatOneArg(const std::vector<TFormulaValue>& values) {
  const TFormulaValue& a = values.at(0);
  const TFormulaValue& b = values.at(1);
  if (!a.IsString() || !b.IsString()) {
    UString joined = a.AsString() + b.AsString();
    if (!ChargeTextMade(static_cast<int64_t>(joined.size()))) return TFormulaValue(TZozFormulaErrorValue::ErrNum);
    if (static_cast<int64_t>(joined.size()) > MaxFormulaTextLength)
      return TFormulaValue(TZozFormulaErrorValue::ErrValue);
    return TFormulaValue(std::move(joined));
  }
  // Two texts are read in place; a text longer than a cell holds is #VALUE!.
  const UString& x = a.ItemRef(0, 0).AsString();
  const UString& y = b.ItemRef(0, 0).AsString();
  if (static_cast<int64_t>(x.size() + y.size()) > MaxFormulaTextLength)
    return TFormulaValue(TZozFormulaErrorValue::ErrValue);
  if (!ChargeTextMade(static_cast<int64_t>(x.size() + y.size()))) return TFormulaValue(TZozFormulaErrorValue::ErrNum);
  UString joined;
  joined.reserve(x.size() + y.size());
  joined += x;
  joined += y;
  return TFormulaValue(std::move(joined));
}

// --- Comparisons ---

bool TOperators::Verdict(int32_t id, int32_t cmp) {
  switch (id) {
    case Ptg::EQ:
      return cmp == 0;
    case Ptg::NE:
      return cmp != 0;
    case Ptg::LT:
      return cmp > 0;
    case Ptg::LE:
      return cmp >= 0;
    case Ptg::GT:
      return cmp < 0;
    case Ptg::GE:
      return cmp <= 0;
    default:
      TZozMessages::ThrowException(TZozErr::ErrInternal);
  }
}

TFormulaValue TOperators::EvaluateComparison(const TEqualityToken& token, TParsedTokenList& list,
                                             TWorkbookInfo& info, TBaseAggregate& aggregate, TCalcState& calcState,
                                             TCalcStack calcStack) {
  TBaseAggregate* operands = &aggregate;
  if (info.IsArrayFormula)
    operands = &TArrayAggregate::Instance();
  else if (!aggregate.PropagateOnEquality())
    operands = &TErr2Aggregate::Instance();
  const bool report = info.EvaluatingReportExpression;
  const TFormulaValue right = list.EvaluateToken(info, operands, calcState, calcStack);
  if (!report && right.IsError()) {
    list.Flush();
    return right;
  }
  const TFormulaValue left = list.EvaluateToken(info, operands, calcState, calcStack);
  if (!report && left.IsError()) return left;
  return CompareArrValues(token.GetId(), right, left, info.Dates1904, report);
}

namespace {

TFormulaValue CompareOne(int32_t id, const TFormulaValue& right, const TFormulaValue& left, bool dates1904,
                         bool reportMode) {
  TZozFormulaErrorValue err = NoErrorValue;
  // Two numbers, a cell against a literal most often, need no conversion.
  if (right.Get_ValType() == TFormulaValueType::Number && left.Get_ValType() == TFormulaValueType::Number)
    return TFormulaValue(TOperators::Verdict(id, TBaseParsedToken::CompareValues(right, left, reportMode, err)));
  const TFormulaValue r = TBaseParsedToken::ConvertToAllowedObject(right, dates1904);
  const TFormulaValue l = TBaseParsedToken::ConvertToAllowedObject(left, dates1904);
  const int32_t cmp = TBaseParsedToken::CompareValues(r, l, reportMode, err);
  if (err != NoErrorValue) return TFormulaValue(err);
  return TFormulaValue(TOperators::Verdict(id, cmp));
}

}  // namespace

TFormulaValue TOperators::CompareArrValues(int32_t id, const TFormulaValue& right, const TFormulaValue& left,
                                           bool dates1904, bool reportMode) {
  if (!right.IsArray() && !left.IsArray()) return CompareOne(id, right, left, dates1904, reportMode);
  const int32_t rr = right.GetLength(0), rc = right.GetLength(1);
  const int32_t lr = left.GetLength(0), lc = left.GetLength(1);
  if ((rr != lr && rr != 1 && lr != 1) || (rc != lc && rc != 1 && lc != 1))
    return TFormulaValue(TZozFormulaErrorValue::ErrNA);
  const int32_t rows = std::max(rr, lr), cols = std::max(rc, lc);
  if (!ArrayFitsLimit(rows, cols)) return TFormulaValue(TZozFormulaErrorValue::ErrNum);
  TFormulaValue result = TFormulaValue::Create(rows, cols);
  TFormulaValueArray& out = *result.AsArray();
  const TOperandItems rightItems(right), leftItems(left);
  for (int32_t i = 0; i < rows; ++i)
    for (int32_t j = 0; j < cols; ++j) {
      const TFormulaValue r(rightItems(rr == 1 ? 0 : i, rc == 1 ? 0 : j));
      const TFormulaValue l(leftItems(lr == 1 ? 0 : i, lc == 1 ? 0 : j));
      out.At(static_cast<size_t>(i), static_cast<size_t>(j)) = CompareOne(id, r, l, dates1904, reportMode).AsSingleValue();
    }
  return result;
}

// --- The token classes ---

#define DEDODIV_INSTANCE(ClassName)        \
  ClassName& ClassName::Instance() {       \
    static ClassName instance;             \
    return instance;                       \
  }

DEDODIV_INSTANCE(TNegToken)
DEDODIV_INSTANCE(TPercentToken)
DEDODIV_INSTANCE(TPowerToken)
DEDODIV_INSTANCE(TMulToken)
DEDODIV_INSTANCE(TDivToken)
DEDODIV_INSTANCE(TAddToken)
DEDODIV_INSTANCE(TSubToken)
DEDODIV_INSTANCE(TUPlusToken)
DEDODIV_INSTANCE(TConcatToken)
DEDODIV_INSTANCE(TEQToken)
DEDODIV_INSTANCE(TNEToken)
DEDODIV_INSTANCE(TLTToken)
DEDODIV_INSTANCE(TLEToken)
DEDODIV_INSTANCE(TGTToken)
DEDODIV_INSTANCE(TGEToken)
#undef DEDODIV_INSTANCE

TFormulaValue TBaseArithOpToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                          TCalcState& calcState, TCalcStack calcStack) {
  return TOperators::EvaluateArith(*this, list, info, calcState, calcStack);
}

TFormulaValue TUPlusToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                                    TCalcState& calcState, TCalcStack calcStack) {
  return TOperators::EvaluateUPlus(list, info, aggregate, calcState, calcStack);
}

TFormulaValue TUPlusToken::EvaluateRef(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                                       TCalcStack calcStack) {
  return TOperators::EvaluateUPlusRef(list, info, calcState, calcStack);
}

TFormulaValue TConcatToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                     TCalcState& calcState, TCalcStack calcStack) {
  return TOperators::EvaluateConcat(list, info, calcState, calcStack);
}

TFormulaValue TEqualityToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                                       TCalcState& calcState, TCalcStack calcStack) {
  return TOperators::EvaluateComparison(*this, list, info, aggregate, calcState, calcStack);
}

}  // namespace dedodiv
