// Evaluation of the range, intersection and union operators, and of the
// unsupported-construct placeholder.

#include "spreadsheet/formula/ref_operator_tokens.h"

#include <algorithm>
#include <typeinfo>
#include <vector>

#include "spreadsheet/formula/aggregators.h"
#include "spreadsheet/formula/eval_context.h"
#include "spreadsheet/formula/formula_workbook.h"
#include "spreadsheet/formula/token_list.h"

namespace dedodiv {

namespace {

// All corners on one sheet of one book.
bool OnOneSheet(const TAddress& a1, const TAddress& a2, const TAddress& a3, const TAddress& a4) {
  return a1.Sheet == a2.Sheet && a1.Sheet == a3.Sheet && a1.Sheet == a4.Sheet && a1.BookName == a2.BookName &&
         a1.BookName == a3.BookName && a1.BookName == a4.BookName;
}

TAddress Corner(const TAddress& from, int32_t row, int32_t col) {
  return TAddress{from.Xls, from.BookName, from.Sheet, row, col};
}

TZozFormulaErrorValue ReadAddresses(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                                    TCalcStack calcStack, TAddressArray& addresses,
                                    TZozFormulaErrorValue errNotRange) {
  TFormulaValueArrayRef array;
  return TBaseParsedToken::GetRangeOrArray(list, info, calcState, calcStack, addresses, array, errNotRange, false,
                                           false, false);
}

TFormulaValue ManageIntersection(const TAddressArray& right, const TAddressArray& left);

bool InWorkbook(const TAddress& a, const TAddress& b, const TWorkbookInfo& info) {
  return BookOf(a) == info.Xls && b.Xls == a.Xls;
}

}  // namespace

TFormulaValue TRefOperators::EvaluateRefOpRef(const TBaseRefOpToken& token, TParsedTokenList& list,
                                              TWorkbookInfo& info, TCalcState& calcState, TCalcStack calcStack) {
  TAddressArray right, left;
  TZozFormulaErrorValue status =
      ReadAddresses(list, info, calcState, calcStack, right, TZozFormulaErrorValue::ErrValue);
  if (status != NoErrorValue) {
    list.Flush();
    return TFormulaValue(status);
  }
  status = ReadAddresses(list, info, calcState, calcStack, left, TZozFormulaErrorValue::ErrValue);
  if (status != NoErrorValue) return TFormulaValue(status);
  return ManageRange(token.GetId(), right, left);
}

TFormulaValue TRefOperators::EvaluateRefOp(const TBaseRefOpToken& token, TParsedTokenList& list, TWorkbookInfo& info,
                                           TBaseAggregate& aggregate, TCalcState& calcState, TCalcStack calcStack) {
  const TFormulaValue v = EvaluateRefOpRef(token, list, info, calcState, calcStack);
  if (v.IsError()) return v;
  std::vector<TAddress> corners;
  if (v.IsCellAddress())
    corners = v.AsCellAddress();
  else if (v.IsCellRange())
    corners = v.AsCellRange();
  if (corners.empty()) return TFormulaValue(TZozFormulaErrorValue::ErrRef);
  if (corners.size() == 1) corners.push_back(corners[0]);
  TFormulaValue result;
  for (size_t i = 0; i + 1 < corners.size(); i += 2) {
    const TAddress& a = corners[i];
    const TAddress& b = corners[i + 1];
    if (!InWorkbook(a, b, info)) return TFormulaValue(TZozFormulaErrorValue::ErrRef);
    const TFormulaValue part = aggregate.Agg(info, a.BookName, a.Sheet, b.Sheet, a.Row, a.Col, b.Row, b.Col, calcState,
                                             calcStack);
    // The first rectangle is the result itself; only further ones are joined.
    result = i == 0 ? part : aggregate.AggValues(result, part, info.Dates1904);
    if (result.IsError()) break;
  }
  return result;
}

void TRefOperators::ExpandRanges(TAddressArray& result, const TAddress& a1, const TAddress& a2, const TAddress& a3,
                               const TAddress& a4) {
  if (result.empty()) return;
  if (!OnOneSheet(a1, a2, a3, a4)) {
    result.clear();
    return;
  }
  const int32_t r1 = std::min({a1.Row, a2.Row, a3.Row, a4.Row});
  const int32_t c1 = std::min({a1.Col, a2.Col, a3.Col, a4.Col});
  const int32_t r2 = std::max({a1.Row, a2.Row, a3.Row, a4.Row});
  const int32_t c2 = std::max({a1.Col, a2.Col, a3.Col, a4.Col});
  result = {Corner(a1, r1, c1), Corner(a1, r2, c2)};
}

TFormulaValue TRefOperators::ManageRange(int32_t id, const TAddressArray& right, const TAddressArray& left) {
  if (CalcBaseToken(id) == Ptg::Isect) return ManageIntersection(right, left);
  if (right.size() < 2) return TFormulaValue();
  TAddressArray result{right[0], right[1]};
  // A lone 3-D rectangle is no rectangle of one sheet either.
  ExpandRanges(result, right[0], right[1], right[0], right[1]);
  auto expandBy = [&result](const TAddressArray& list) {
    for (size_t i = 0; i + 1 < list.size() && !result.empty(); i += 2)
      ExpandRanges(result, result[0], result[1], list[i], list[i + 1]);
  };
  TAddressArray rest(right.begin() + 2, right.end());
  expandBy(rest);
  expandBy(left);
  if (result.empty()) return TFormulaValue();
  return TFormulaValue::Create(std::move(result), true);
}

void TRefOperators::IntersectRanges(TAddressArray& list, const TAddress& a1, const TAddress& a2, const TAddress& a3,
                                  const TAddress& a4) {
  if (!OnOneSheet(a1, a2, a3, a4)) return;
  const int32_t r1 = std::max(std::min(a1.Row, a2.Row), std::min(a3.Row, a4.Row));
  const int32_t c1 = std::max(std::min(a1.Col, a2.Col), std::min(a3.Col, a4.Col));
  const int32_t r2 = std::min(std::max(a1.Row, a2.Row), std::max(a3.Row, a4.Row));
  const int32_t c2 = std::min(std::max(a1.Col, a2.Col), std::max(a3.Col, a4.Col));
  if (c2 >= c1 && r2 >= r1) {
    list.push_back(Corner(a1, r1, c1));
    list.push_back(Corner(a1, r2, c2));
  }
}

namespace {

TFormulaValue ManageIntersection(const TAddressArray& right, const TAddressArray& left) {
  TAddressArray found;
  for (size_t i = 0; i + 1 < right.size(); i += 2)
    for (size_t j = 0; j + 1 < left.size(); j += 2)
      TRefOperators::IntersectRanges(found, right[i], right[i + 1], left[j], left[j + 1]);
  if (found.empty()) return TFormulaValue(TZozFormulaErrorValue::ErrNull);
  if (found.size() == 2) return TFormulaValue::Create(std::move(found), false);
  return TFormulaValue::Create(std::move(found), true);
}

}  // namespace

TFormulaValue TRefOperators::EvaluateUnionRef(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                                              TCalcStack calcStack) {
  TAddressArray right, left;
  TZozFormulaErrorValue status =
      ReadAddresses(list, info, calcState, calcStack, right, TZozFormulaErrorValue::ErrRef);
  if (status != NoErrorValue) {
    list.Flush();
    return TFormulaValue(status);
  }
  status = ReadAddresses(list, info, calcState, calcStack, left, TZozFormulaErrorValue::ErrRef);
  if (status != NoErrorValue) return TFormulaValue(status);
  return TFormulaValue::Create(TAddressList::AddAddressRange(right, left), true);
}

TFormulaValue TRefOperators::EvaluateUnion(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                                           TCalcState& calcState, TCalcStack calcStack) {
  const TFormulaValue right = list.EvaluateToken(info, &aggregate, calcState, calcStack);
  if (right.IsError()) {
    list.Flush();
    return right;
  }
  const TFormulaValue left = list.EvaluateToken(info, &aggregate, calcState, calcStack);
  if (left.IsError()) return left;
  return aggregate.AggValues(right, left, info.Dates1904);
}

TFormulaValue TRefOperators::EvaluateUnsupported(const TUnsupportedToken& token, TParsedTokenList& list,
                                                 TWorkbookInfo& info) {
  info.AddUnsupported(TUnsupportedFormulaErrorType::FormulaTooComplex, UString());
  token.Flush(list);
  return TFormulaValue(TZozFormulaErrorValue::ErrNA);
}

bool TRefOperators::SameUnsupported(const TUnsupportedToken& token, const TBaseParsedToken* other) {
  if (other == nullptr || typeid(*other) != typeid(token)) return false;
  return other->ArgumentCount() == token.ArgumentCount() && other->GetId() == token.GetId();
}

// --- The token classes ---

TRangeToken& TRangeToken::Instance() {
  static TRangeToken instance;
  return instance;
}

TISectToken& TISectToken::Instance() {
  static TISectToken instance;
  return instance;
}

TUnionToken& TUnionToken::Instance() {
  static TUnionToken instance;
  return instance;
}

TFormulaValue TBaseRefOpToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                                        TCalcState& calcState, TCalcStack calcStack) {
  return TRefOperators::EvaluateRefOp(*this, list, info, aggregate, calcState, calcStack);
}

TFormulaValue TBaseRefOpToken::EvaluateRef(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                                           TCalcStack calcStack) {
  return TRefOperators::EvaluateRefOpRef(*this, list, info, calcState, calcStack);
}

TFormulaValue TUnionToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                                    TCalcState& calcState, TCalcStack calcStack) {
  return TRefOperators::EvaluateUnion(list, info, aggregate, calcState, calcStack);
}

TFormulaValue TUnionToken::EvaluateRef(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                                       TCalcStack calcStack) {
  return TRefOperators::EvaluateUnionRef(list, info, calcState, calcStack);
}

TFormulaValue TUnsupportedToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                          TCalcState&, TCalcStack) {
  return TRefOperators::EvaluateUnsupported(*this, list, info);
}

bool TUnsupportedToken::Same(const TBaseParsedToken* other) const {
  return TRefOperators::SameUnsupported(*this, other);
}

}  // namespace dedodiv
