// Array arguments kept flat (flat_array_eval.h): a check of the operand's
// tokens, then a walk that mirrors the array evaluation token by token
// (operands right first, each token's failures turned into its error value
// as the evaluation driver does) with every array a single vector.

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <unordered_set>
#include <utility>

#include "platform/platform_error.h"
#include "platform/unicode.h"
#include "spreadsheet/formula/formula_workbook.h"
#include "spreadsheet/core/cell_function_data.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/format_settings.h"
#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/formula/aggregate.h"
#include "spreadsheet/formula/argument_items.h"
#include "spreadsheet/formula/attr_tokens.h"
#include "spreadsheet/formula/cell_reader.h"
#include "spreadsheet/formula/criteria_cache.h"
#include "spreadsheet/formula/eval_context.h"
#include "spreadsheet/formula/flat_array_eval.h"
#include "spreadsheet/formula/formula_errors.h"
#include "spreadsheet/formula/function_tokens.h"
#include "spreadsheet/formula/literal_tokens.h"
#include "spreadsheet/formula/operator_tokens.h"
#include "spreadsheet/formula/parsed_token.h"
#include "spreadsheet/formula/recalc_caches.h"
#include "spreadsheet/formula/token_classes.h"
#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/formula/work_limits.h"
#include "spreadsheet/values/cell_value.h"
#include "spreadsheet/values/zoz_utils.h"

namespace dedodiv {

namespace {

// At most this many runs a thread, each of at most this many values (2 MB):
// what a pass of formulas over columns of a data sheet reuses, not more.
constexpr size_t MaxSpareRuns = 8;
constexpr size_t MaxSpareRunValues = size_t{1} << 16;

std::vector<std::vector<TFormulaValue>>& SpareRuns() {
  thread_local std::vector<std::vector<TFormulaValue>> runs;
  return runs;
}

}  // namespace

TFlatArray::~TFlatArray() {
  const size_t capacity = Items.capacity();
  if (capacity == 0 || capacity > MaxSpareRunValues) return;
  std::vector<std::vector<TFormulaValue>>& runs = SpareRuns();
  if (runs.size() >= MaxSpareRuns) return;
  Items.clear();
  runs.push_back(std::move(Items));
}

void TFlatArray::ReserveRun(size_t count) {
  if (!Items.empty() || Items.capacity() >= count || count > MaxSpareRunValues) return;
  std::vector<std::vector<TFormulaValue>>& runs = SpareRuns();
  for (size_t i = runs.size(); i-- > 0;) {
    if (runs[i].capacity() < count) continue;
    // The smaller run Items had takes the spare's place.
    Items.swap(runs[i]);
    if (runs[i].capacity() == 0) runs.erase(runs.begin() + static_cast<std::ptrdiff_t>(i));
    return;
  }
}

void TFlatArray::Expand() {
  if (!HasTail()) return;
  const size_t held = static_cast<size_t>(Held) * static_cast<size_t>(Cols);
  if (Shared != nullptr) {
    ReserveRun(static_cast<size_t>(Rows) * static_cast<size_t>(Cols));
    Items.assign(Shared->begin(), Shared->begin() + static_cast<std::ptrdiff_t>(held));
    Shared.reset();
  }
  Items.reserve(static_cast<size_t>(Rows) * static_cast<size_t>(Cols));
  for (int32_t r = Held; r < Rows; ++r) Items.insert(Items.end(), Tail.begin(), Tail.end());
  Tail.clear();
  Held = 0;
}

TFormulaValueArrayRef TFlatArray::ToArray() const {
  auto array = std::make_shared<TFormulaValueArray>(static_cast<size_t>(Rows), static_cast<size_t>(Cols));
  for (int32_t r = 0; r < Rows; ++r)
    for (int32_t c = 0; c < Cols; ++c)
      array->At(static_cast<size_t>(r), static_cast<size_t>(c)) = At(r, c).AsSingleValue();
  return array;
}

namespace {

// Longer operands are left to the general evaluation, which bounds its
// nesting by the stack; the walk here recurses once per token.
constexpr int32_t MaxFlatTokens = 64;

enum class TFlatKind { Unsupported, PassThrough, Reference, Literal, Arith, Compare };

TFlatKind FlatKindOf(TBaseParsedToken* token) {
  if (token->AsRefToken() != nullptr || token->AsAreaToken() != nullptr) return TFlatKind::Reference;
  if (dynamic_cast<TDataToken*>(token) != nullptr) return TFlatKind::Literal;
  if (dynamic_cast<TBaseArithOpToken*>(token) != nullptr) return TFlatKind::Arith;
  if (dynamic_cast<TEqualityToken*>(token) != nullptr) return TFlatKind::Compare;
  if (dynamic_cast<TParenToken*>(token) != nullptr || dynamic_cast<TAttrSpaceToken*>(token) != nullptr ||
      dynamic_cast<TUPlusToken*>(token) != nullptr)
    return TFlatKind::PassThrough;
  return TFlatKind::Unsupported;
}

// A token of an operand that reads no range, which is evaluated once and
// broadcast: literals, array constants, the operators, the jumps of IF and
// CHOOSE, and the functions that give a value (not a reference) and depend
// on their arguments alone (not RAND, INDIRECT, OFFSET...).
bool ReadsNoRange(TBaseParsedToken* token) {
  switch (FlatKindOf(token)) {
    case TFlatKind::Reference:
      return false;
    case TFlatKind::Unsupported:
      break;
    default:
      return true;
  }
  if (dynamic_cast<TConcatToken*>(token) != nullptr || dynamic_cast<TArrayDataToken*>(token) != nullptr ||
      dynamic_cast<TMissingArgDataToken*>(token) != nullptr || dynamic_cast<TAttrToken*>(token) != nullptr)
    return true;
  if (const auto* function = dynamic_cast<const TBaseFunctionToken*>(token)) {
    const TCellFunctionData* data = function->GetFunctionData();
    return data != nullptr && !data->Get_Volatile() && data->Get_ReturnType() != TFmReturnType::Ref;
  }
  return false;
}

// A function that gives a value per element of its arguments (MATCH one
// per value it looks up) and never a reference: over references it is left
// to the general evaluation, whose array the rest of the operand then
// reads flat.
bool ElementWise(TBaseParsedToken* token) {
  static const std::unordered_set<UString> names = {
      u"LEN",    u"LEFT",  u"RIGHT", u"MID",     u"UPPER",     u"LOWER",  u"TRIM",   u"VALUE",
      u"ABS",    u"MOD",   u"INT",   u"ROUND",   u"SQRT",      u"SIGN",   u"ISNUMBER", u"ISTEXT",
      u"ISBLANK", u"ISERROR", u"ISNA", u"ISLOGICAL", u"ISNONTEXT", u"N",   u"MATCH",
  };
  const auto* function = dynamic_cast<const TBaseFunctionToken*>(token);
  const TCellFunctionData* data = function != nullptr ? function->GetFunctionData() : nullptr;
  return data != nullptr && !data->Get_Volatile() && data->Get_ReturnType() != TFmReturnType::Ref &&
         names.count(data->Get_Name()) != 0;
}

// A function the walk applies element by element on its vectors, whatever
// operands of the walk its arguments are (a difference of two columns, a
// SEARCH inside ISNUMBER...): its token is one of the evaluation templates
// read here, or says how it reads its arguments.
enum class TElementForm { None, OneNumber, OneText, Numbers, EachValue, Arguments, SingleValues };

TElementForm ElementFormOf(TBaseParsedToken* token) {
  static const std::unordered_set<UString> names = {
      u"ABS",   u"SQRT",    u"SIGN",     u"INT",       u"EXP",     u"LN",     u"LOG10",   u"DAY",
      u"MONTH", u"YEAR",    u"HOUR",     u"MINUTE",    u"SECOND",  u"LEN",    u"UPPER",   u"LOWER",
      u"TRIM",  u"PROPER",  u"MOD",      u"ROUND",     u"WEEKDAY", u"ISNUMBER", u"ISTEXT", u"ISBLANK",
      u"ISERROR", u"ISERR", u"ISNA",     u"ISLOGICAL", u"ISNONTEXT", u"SEARCH",  u"TEXT",    u"EXACT",
      u"SUBSTITUTE", u"LEFT", u"RIGHT",  u"MID",       u"VALUE",
  };
  auto* function = dynamic_cast<TBaseFunctionToken*>(token);
  const TCellFunctionData* data = function != nullptr ? function->GetFunctionData() : nullptr;
  if (data == nullptr || data->Get_Volatile() || names.count(data->Get_Name()) == 0) return TElementForm::None;
  if (dynamic_cast<TOneDoubleArgToken*>(token) != nullptr) return TElementForm::OneNumber;
  if (dynamic_cast<TOneStringArgToken*>(token) != nullptr) return TElementForm::OneText;
  if (dynamic_cast<TNDoubleArgToken*>(token) != nullptr) return TElementForm::Numbers;
  if (function->TestsEachValue() && function->ArgumentCount() == 1) return TElementForm::EachValue;
  if (function->CalcsSingleValues()) return TElementForm::SingleValues;
  std::vector<TFormulaValue> defaults;
  std::vector<TArgType> types;
  if (function->ElementArguments(defaults, types) && function->ArgumentCount() >= 0 &&
      static_cast<size_t>(function->ArgumentCount()) <= types.size())
    return TElementForm::Arguments;
  return TElementForm::None;
}

// IF of a condition and one or two values, which the walk chooses element by
// element where the condition is an array.
bool IsFlatIf(TBaseParsedToken* token) {
  const auto* function = dynamic_cast<const TBaseFunctionToken*>(token);
  const TCellFunctionData* data = function != nullptr ? function->GetFunctionData() : nullptr;
  return data != nullptr && data->Get_Name() == u"IF" && (function->ArgumentCount() == 2 || function->ArgumentCount() == 3);
}

// What an operand of the walk is: a value the walk cannot read, a value
// that reads no range (or a single cell) and is evaluated once and
// broadcast, or an array read from ranges.
enum class TOperandKind { Fail, Once, Ranges };

// The check of an operand before the walk: its tokens classified from the
// last back, each function that the general evaluation evaluates whole
// marked in Whole (by list position).
class TFlatCheck {
 public:
  TFlatCheck(const TParsedTokenList& list, const TWorkbookInfo& info, std::vector<uint8_t>& whole)
      : FList(list), FInfo(info), FWhole(whole) {}

  // The operand ending before `position`, which moves to its first token.
  TOperandKind Operand(int32_t& position) {
    if (position < 1 || ++FTokens > MaxFlatTokens) return TOperandKind::Fail;
    TBaseParsedToken* token = FList.GetToken(--position);
    const int32_t at = position;
    switch (FlatKindOf(token)) {
      case TFlatKind::Reference:
        return token->AsAreaToken() != nullptr ? TOperandKind::Ranges : TOperandKind::Once;
      case TFlatKind::Literal:
        return TOperandKind::Once;
      case TFlatKind::Compare:
        if (FInfo.EvaluatingReportExpression) return TOperandKind::Fail;
        AnyOperator = true;
        return Operands(token, position);
      case TFlatKind::Arith:
        AnyOperator = true;
        return Operands(token, position);
      case TFlatKind::PassThrough:
        return Operands(token, position);
      case TFlatKind::Unsupported:
        break;
    }
    if (IsFlatIf(token)) {
      const TOperandKind kind = Operands(token, position);
      if (kind == TOperandKind::Once) Mark(at);
      if (kind == TOperandKind::Ranges) AnyOperator = true;
      return kind;
    }
    if (!ReadsNoRange(token)) return TOperandKind::Fail;
    const int32_t saved = position;
    const int32_t tokens = FTokens;
    const bool anyOperator = AnyOperator;
    const TOperandKind kind = Operands(token, position);
    if (kind == TOperandKind::Once) {
      Mark(at);
      return kind;
    }
    if (kind == TOperandKind::Ranges && ElementFormOf(token) != TElementForm::None) {
      AnyOperator = true;
      return kind;
    }
    // An element-wise function of the general evaluation directly over
    // references and parts that read no range (LEFT(A1:A9,2), LEN(r&"x")):
    // evaluated whole, its array read flat.
    position = saved;
    FTokens = tokens;
    AnyOperator = anyOperator;
    if (!ElementWise(token)) return TOperandKind::Fail;
    for (int64_t inner = token->FlushOperandCount(); inner > 0;) {
      if (position < 1 || ++FTokens > MaxFlatTokens) return TOperandKind::Fail;
      TBaseParsedToken* operand = FList.GetToken(--position);
      if (!ReadsNoRange(operand) && FlatKindOf(operand) != TFlatKind::Reference) return TOperandKind::Fail;
      inner += static_cast<int64_t>(operand->FlushOperandCount()) - 1;
    }
    Mark(at);
    return TOperandKind::Ranges;
  }

  bool AnyOperator = false;

 private:
  TOperandKind Operands(TBaseParsedToken* token, int32_t& position) {
    TOperandKind kind = TOperandKind::Once;
    for (int32_t k = token->FlushOperandCount(); k > 0; --k) {
      const TOperandKind operand = Operand(position);
      if (operand == TOperandKind::Fail) return operand;
      if (operand == TOperandKind::Ranges) kind = operand;
    }
    return kind;
  }
  void Mark(int32_t position) {
    if (FWhole.size() <= static_cast<size_t>(position)) FWhole.resize(static_cast<size_t>(position) + 1, 0);
    FWhole[static_cast<size_t>(position)] = 1;
  }

  const TParsedTokenList& FList;
  const TWorkbookInfo& FInfo;
  std::vector<uint8_t>& FWhole;
  int32_t FTokens = 0;
};

// The operand ending at the position is made of the tokens above, with an
// operator (or a function applied element by element over ranges) among
// them; `whole` marks the functions the general evaluation evaluates.
bool IsFlatOperand(const TParsedTokenList& list, const TWorkbookInfo& info, std::vector<uint8_t>& whole) {
  int32_t position = list.Position;
  TFlatCheck check(list, info, whole);
  return check.Operand(position) != TOperandKind::Fail && check.AnyOperator;
}

// A broadcast larger than an array may be: the general evaluation takes
// the operand over.
struct TFlatGiveUp {};

// An array of n values the road may build: one within the array limit and
// the recalculation's budget of work; else the expression is left to the
// general evaluation, which says why.
void CheckFlatArray(int64_t n) {
  if (n > MaxArrayCells || !ChargeWork(n)) throw TFlatGiveUp();
}

// One operand's value: an array, or the single value.
struct TFlatValue {
  TFormulaValue Single;
  TFlatArray Array;

  bool IsArray() const { return Array.IsArray(); }
  bool IsError() const { return !IsArray() && Single.IsError(); }
  int32_t Rows() const { return IsArray() ? Array.Rows : Single.GetLength(0); }
  int32_t Cols() const { return IsArray() ? Array.Cols : Single.GetLength(1); }
};

TFlatValue FlatSingle(TFormulaValue v) {
  TFlatValue result;
  result.Single = std::move(v);
  return result;
}

// The element a broadcast reads at (row, col): a single value stands at
// every position, an array's positions outside it are null.
class TBroadcast {
 public:
  explicit TBroadcast(const TFlatValue& v)
      : FValue(v), FRows(v.Rows()), FCols(v.Cols()),
        FSingle(v.IsArray() ? TFormulaValue() : TFormulaValue(v.Single.GetItems(0, 0))) {}
  int32_t Rows() const { return FRows; }
  int32_t Cols() const { return FCols; }
  const TFormulaValue& At(int32_t row, int32_t col) const {
    return FValue.IsArray() ? FValue.Array.At(row, col) : FSingle;
  }

 private:
  const TFlatValue& FValue;
  int32_t FRows, FCols;
  TFormulaValue FSingle;
};

// A number, a boolean or an empty cell held directly, as the operators
// read it.
bool FlatNumber(const TFormulaValue& v, double& d) {
  switch (v.Get_ValType()) {
    case TFormulaValueType::Number:
      d = v.AsNumber();
      return true;
    case TFormulaValueType::Boolean:
      d = v.AsBoolean() ? 1 : 0;
      return true;
    case TFormulaValueType::Empty:
      d = 0;
      return true;
    default:
      return false;
  }
}

bool NumberOrEmpty(const TFormulaValue& v) {
  return v.Get_ValType() == TFormulaValueType::Number || v.Get_ValType() == TFormulaValueType::Empty;
}

// An array of rows x cols empty values, of which the rows from `held` on
// (where that is above the last) are its tail.
void StartFlatArray(TFlatArray& array, int64_t rows, int64_t cols, int64_t held = -1) {
  CheckFlatArray(rows * cols);
  if (held < 0 || held >= rows) held = rows;
  array.Rows = static_cast<int32_t>(rows);
  array.Cols = static_cast<int32_t>(cols);
  array.Held = static_cast<int32_t>(held);
  array.Tail.assign(held < rows ? static_cast<size_t>(cols) : 0, TFormulaValue());
  array.ReserveRun(static_cast<size_t>(held * cols));
  array.Items.assign(static_cast<size_t>(held * cols), TFormulaValue());
}

// The rows of a result of `rows` rows held above its tail as far as this
// operand goes: from that row on the operand reads the same row (its tail,
// its one row broadcast, a single value, or #N/A past its last row).
int32_t HeldOf(const TFlatValue& v, int32_t rows) {
  if (!v.IsArray() || v.Array.Rows == 1) return 0;
  if (v.Array.Rows < rows) return v.Array.Rows;
  return v.Array.HeldRows();
}

// Whether an operand's array may take the result's place: its own values,
// of the result's size and tail.
bool Reusable(const TFlatValue& v, int32_t rows, int32_t cols, int32_t held) {
  return v.IsArray() && v.Array.Owned() && v.Array.Rows == rows && v.Array.Cols == cols &&
         v.Array.HeldRows() == held;
}

// Sets every element of an array started by StartFlatArray (or reused)
// to element(row, col), row by row, the tail once from its first row.
template <class Element>
void FillFlat(TFlatArray& array, Element&& element) {
  const int32_t held = array.HeldRows();
  size_t k = 0;
  for (int32_t i = 0; i < held; ++i)
    for (int32_t j = 0; j < array.Cols; ++j, ++k) array.Items[k] = element(i, j);
  if (array.HasTail())
    for (int32_t j = 0; j < array.Cols; ++j) array.Tail[static_cast<size_t>(j)] = element(held, j);
}

// Counts an element's text against the budget, as many times as the
// elements it stands for.
bool AddText(TTextBudget& texts, const TFormulaValue& item, int64_t times) {
  if (!item.IsString() || item.ItemRef(0, 0).AsString().empty()) return true;
  for (int64_t n = 0; n < times; ++n)
    if (!texts.Add(item)) return false;
  return true;
}

// The arithmetic operator over two values, at least one an array (left is
// right for a unary one). The result takes the place of an array operand of
// its size, which is read at each position before the position is written.
TFlatValue FlatArithArrays(int32_t id, TFlatValue& right, TFlatValue& left, bool dates1904) {
  const TBroadcast r(right), l(left);
  const int32_t rows = std::max(r.Rows(), l.Rows()), cols = std::max(r.Cols(), l.Cols());
  const int32_t held = std::max(HeldOf(right, rows), HeldOf(left, rows));
  TFlatValue result;
  TFlatValue* reused = Reusable(right, rows, cols, held) ? &right : Reusable(left, rows, cols, held) ? &left : nullptr;
  if (reused == nullptr)
    StartFlatArray(result.Array, rows, cols, held);
  else
    CheckFlatArray(int64_t{rows} * cols);
  FillFlat(reused != nullptr ? reused->Array : result.Array, [&](int32_t i, int32_t j) {
    const int32_t ri = r.Rows() > 1 ? i : 0, rj = r.Cols() > 1 ? j : 0;
    const int32_t li = l.Rows() > 1 ? i : 0, lj = l.Cols() > 1 ? j : 0;
    if (ri >= r.Rows() || rj >= r.Cols() || li >= l.Rows() || lj >= l.Cols())
      return TFormulaValue(TZozFormulaErrorValue::ErrNA);
    const TFormulaValue& a = r.At(ri, rj);
    const TFormulaValue& b = l.At(li, lj);
    double x = 0, y = 0;
    if (!FlatNumber(a, x) || !FlatNumber(b, y)) return TOperators::ArrayElement(id, b, a, dates1904);
    if (const double product = y * x; id == Ptg::Mul && std::isfinite(product))
      return TFormulaValue(product);  // the product Op gives, without the call
    return TOperators::Op(id, x, y);
  });
  if (reused == nullptr) return result;
  result.Array = std::move(reused->Array);
  reused->Array = TFlatArray();
  return result;
}

TFlatValue FlatArith(int32_t id, TFlatValue& right, TFlatValue& left, bool dates1904) {
  if (left.IsError()) return left;
  if (right.IsError()) return right;
  if (right.IsArray()) {
    if (left.IsArray()) return FlatArithArrays(id, right, left, dates1904);
    double b = 0;
    if (!TBaseParsedToken::ExtToDouble(left.Single, b, dates1904))
      return FlatSingle(TFormulaValue(TZozFormulaErrorValue::ErrValue));
    TFlatValue number = FlatSingle(TFormulaValue(b));
    return FlatArithArrays(id, right, number, dates1904);
  }
  if (left.IsArray()) {
    double a = 0;
    if (!TBaseParsedToken::ExtToDouble(right.Single, a, dates1904))
      return FlatSingle(TFormulaValue(TZozFormulaErrorValue::ErrValue));
    TFlatValue number = FlatSingle(TFormulaValue(a));
    return FlatArithArrays(id, number, left, dates1904);
  }
  double a = 0, b = 0;
  if (!TBaseParsedToken::ExtToDouble(right.Single, a, dates1904) ||
      !TBaseParsedToken::ExtToDouble(left.Single, b, dates1904))
    return FlatSingle(TFormulaValue(TZozFormulaErrorValue::ErrValue));
  return FlatSingle(TOperators::Op(id, a, b));
}

// Two texts in the order of the comparison operators (the current locale's
// collation without case, as CompareValues orders them), compared in place
// with the collator looked up once an operation; the same text is equal
// under any rules.
class TTextOrder {
 public:
  explicit TTextOrder(bool equalityOnly) : FEqualityOnly(equalityOnly) {}

  int32_t Compare(const UString& a, const UString& b) {
    if (a == b) return 0;
    try {
      if (!FComparer) FComparer.emplace(TDedoDivFormatSettings::Current().LocaleTag(), true);
      // Where only equality counts, two texts of printable ASCII are equal
      // under the plain rules exactly when they are with A to Z folded.
      if (FEqualityOnly && FComparer->AsciiEqualityIsFolding() && PrintableAscii(a) && PrintableAscii(b))
        return FoldedEqual(a, b) ? 0 : 1;
      return FComparer->Compare(a, b);
    } catch (const platform::PlatformError&) {
      // Raises the library's error for it.
      return String_Compare(a, b, StringComparison::CurrentCultureIgnoreCase);
    }
  }

 private:
  static bool PrintableAscii(const UString& s) {
    return std::all_of(s.begin(), s.end(), [](char16_t c) { return c >= 0x20 && c < 0x7F; });
  }
  static bool FoldedEqual(const UString& a, const UString& b) {
    if (a.size() != b.size()) return false;
    const auto fold = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + (u'a' - u'A')) : c; };
    for (size_t i = 0; i < a.size(); ++i)
      if (fold(a[i]) != fold(b[i])) return false;
    return true;
  }

  bool FEqualityOnly;
  std::optional<platform::LocaleComparer> FComparer;
};

// The comparison over two values, at least one an array; as with the
// arithmetic, the result takes the place of an array operand of its size.
TFlatValue FlatCompare(int32_t id, TFlatValue& right, TFlatValue& left, bool dates1904) {
  if (!right.IsArray() && !left.IsArray())
    return FlatSingle(TOperators::CompareArrValues(id, right.Single, left.Single, dates1904, false));
  const TBroadcast r(right), l(left);
  const int32_t rr = r.Rows(), rc = r.Cols(), lr = l.Rows(), lc = l.Cols();
  if ((rr != lr && rr != 1 && lr != 1) || (rc != lc && rc != 1 && lc != 1))
    return FlatSingle(TFormulaValue(TZozFormulaErrorValue::ErrNA));
  const int32_t rows = std::max(rr, lr), cols = std::max(rc, lc);
  const int32_t held = std::max(HeldOf(right, rows), HeldOf(left, rows));
  TFlatValue result;
  TFlatValue* reused = Reusable(right, rows, cols, held) ? &right : Reusable(left, rows, cols, held) ? &left : nullptr;
  if (reused == nullptr)
    StartFlatArray(result.Array, rows, cols, held);
  else
    CheckFlatArray(int64_t{rows} * cols);
  TTextOrder texts(id == Ptg::EQ || id == Ptg::NE);
  FillFlat(reused != nullptr ? reused->Array : result.Array, [&](int32_t i, int32_t j) {
    const TFormulaValue& a = r.At(rr == 1 ? 0 : i, rc == 1 ? 0 : j);
    const TFormulaValue& b = l.At(lr == 1 ? 0 : i, lc == 1 ? 0 : j);
    if (NumberOrEmpty(a) && NumberOrEmpty(b)) {
      // Numbers and empty cells need no conversion and raise no error.
      TZozFormulaErrorValue err = NoErrorValue;
      const int32_t cmp = TBaseParsedToken::CompareValues(a, b, false, err);
      return TFormulaValue(TOperators::Verdict(id, cmp));
    }
    if (a.IsString() && b.IsString())
      return TFormulaValue(
          TOperators::Verdict(id, texts.Compare(a.ItemRef(0, 0).AsString(), b.ItemRef(0, 0).AsString())));
    return TOperators::CompareArrValues(id, a, b, dates1904, false);
  });
  if (reused == nullptr) return result;
  result.Array = std::move(reused->Array);
  reused->Array = TFlatArray();
  return result;
}

}  // namespace

void PutBlockValue(const TCellValue& cell, bool dates1904, TFormulaValue& place) {
  if (cell.IsNumber()) {
    place = TFormulaValue(cell.AsNumber());
    return;
  }
  TFormulaValue v = cell.ToFormulaValue();
  if (v.IsEmpty()) return;
  if (v.IsNumber())
    place = TFormulaValue(v.AsNumber());
  else
    place = TFormulaValue(TExcelTypes::ConvertToAllowedObject(v, dates1904).AsSingleValue());
}

void ReadBlockThroughWorkbook(IFormulaCells& xls, int32_t sheet, int32_t row1, int32_t col1, int32_t row2,
                              int32_t col2, bool dates1904, TCalcState& calcState, TCalcStack calcStack,
                              TFormulaValue* out) {
  const size_t cols = static_cast<size_t>(col2 - col1 + 1);
  for (int32_t r = row1; r <= row2; ++r) {
    TFormulaValue* line = out + static_cast<size_t>(r - row1) * cols;
    for (int32_t c = col2; c >= col1; --c)
      PutBlockValue(xls.GetCellValueAndRecalc(sheet, r, c, -1, calcState, calcStack), dates1904, line[c - col1]);
  }
}

namespace {

TFormulaValue ReadFlatCell(TWorkbookInfo& info, int32_t sheet, int32_t row, int32_t col, TCalcState& calcState,
                       TCalcStack calcStack) {
  if (info.Xls == nullptr) return TFormulaValue();
  if (ICellReader* reader = info.Xls->CellReader())
    return reader->Value(sheet, row, col, -1, calcState, calcStack).ToFormulaValue();
  return info.Xls->GetCellValueAndRecalc(sheet, row, col, -1, calcState, calcStack).ToFormulaValue();
}

// The array aggregator's reading of a rectangle, into one vector: a
// reference token hands its rectangle here, resolved as for that
// aggregator, and gets an empty value back.
class TFlatReadAggregate final : public TBaseAggregate {
 public:
  explicit TFlatReadAggregate(TFlatValue& out) : FOut(out) {}
  bool Get_PropagateOnEquality() const override { return true; }
  TFormulaValue Agg(TWorkbookInfo& info, const UString&, int32_t sheet1, int32_t sheet2, int32_t row1, int32_t col1,
                    int32_t row2, int32_t col2, TCalcState& calcState, TCalcStack calcStack) override {
    Read = true;
    if (sheet1 != sheet2) {
      FOut.Single = TFormulaValue(TZozFormulaErrorValue::ErrValue);
    } else if (row1 == row2 && col1 == col2) {
      FOut.Single = TExcelTypes::ConvertToAllowedObject(
          ReadFlatCell(info, sheet1, row1, col1, calcState, calcStack), info.Dates1904);
    } else {
      ReadBlock(info, sheet1, sheet2, row1, col1, row2, col2, calcState, calcStack);
    }
    return TFormulaValue();
  }
  TFormulaValue AggValues(const TFormulaValue& right, const TFormulaValue& left, bool dates1904) override {
    return TArrayAggregate::Instance().AggValues(right, left, dates1904);
  }
  TFormulaValue AggArray(TFormulaValueArrayRef array) override { return TFormulaValue(std::move(array)); }

  bool Read = false;

 private:
  void ReadBlock(TWorkbookInfo& info, int32_t sheet1, int32_t sheet2, int32_t row1, int32_t col1, int32_t row2,
                 int32_t col2, TCalcState& calcState, TCalcStack calcStack) {
    TBaseParsedToken::OrderRange(sheet1, sheet2, row1, col1, row2, col2);
    const int64_t rows = int64_t{row2} - row1 + 1;
    const int64_t cols = int64_t{col2} - col1 + 1;
    if (!ArrayFitsLimit(rows, cols)) {
      FOut.Single = TFormulaValue(TZozFormulaErrorValue::ErrNum);
      return;
    }
    if (info.Xls == nullptr) return StartFlatArray(FOut.Array, rows, cols);
    // The rows the sheet holds, through the workbook's cell reader where it
    // has one; the empty rows below them are the array's tail.
    ICellReader* reader = info.Xls->CellReader();
    const int32_t lastRow = reader != nullptr ? reader->LastRow(sheet1) : info.Xls->GetRowCount(sheet1);
    const int32_t walkTo = std::min(row2, lastRow);
    const int64_t held = std::max(int64_t{walkTo} - row1 + 1, int64_t{0});
    const auto start = [&] { StartFlatArray(FOut.Array, rows, cols, held); };
    if (walkTo < row1) return start();
    const auto read = [&](TFormulaValue* out) {
      if (reader != nullptr)
        reader->ReadBlock(sheet1, row1, col1, walkTo, col2, info.Dates1904, calcState, calcStack, out);
      else
        ReadBlockThroughWorkbook(*info.Xls, sheet1, row1, col1, walkTo, col2, info.Dates1904, calcState, calcStack,
                                 out);
    };
    // The rows held are read once a pass where the pass keeps blocks (the
    // many formulas over the same columns of a data sheet), then read in
    // place where they are the whole rectangle, else copied.
    TCriteriaCache* cache = nullptr;
    if (TRecalcCaches* caches = TRecalcCaches::For(info.Xls)) cache = caches->CriteriaFor(calcState, info.Xls);
    if (cache != nullptr) {
      const TCriteriaRange range{info.Xls, sheet1, row1, col1, walkTo - row1 + 1, col2 - col1 + 1};
      if (auto block = cache->Block(range, info.Dates1904, read, calcState)) {
        if (static_cast<int64_t>(block->size()) == held * cols) {
          // Charged as the array it stands for, as a copy of it was.
          if (held < rows) CheckFlatArray(rows * cols);
          FOut.Array.Rows = static_cast<int32_t>(rows);
          FOut.Array.Cols = static_cast<int32_t>(cols);
          FOut.Array.Held = static_cast<int32_t>(held);
          FOut.Array.Tail.assign(held < rows ? static_cast<size_t>(cols) : 0, TFormulaValue());
          FOut.Array.Shared = std::move(block);
          return;
        }
        start();
        std::copy_n(block->begin(), std::min(block->size(), FOut.Array.Items.size()), FOut.Array.Items.begin());
        return;
      }
    }
    start();
    read(FOut.Array.Items.data());
  }

  TFlatValue& FOut;
};

// A value of the general evaluation as a flat one: a rectangle of plain
// values, or one; a reference, a lambda or a ragged array gives the operand
// up to the general evaluation.
bool PlainKind(TFormulaValueType type) {
  switch (type) {
    case TFormulaValueType::Empty:
    case TFormulaValueType::Number:
    case TFormulaValueType::DateTime:
    case TFormulaValueType::StringValue:
    case TFormulaValueType::Boolean:
    case TFormulaValueType::Error:
      return true;
    default:
      return false;
  }
}

TFlatValue FlatOf(TFormulaValue v) {
  if (!v.IsArray()) {
    if (!PlainKind(v.GetValueType())) throw TFlatGiveUp();
    return FlatSingle(std::move(v));
  }
  const TFormulaValueArrayRef array = v.AsArray();
  const size_t cols = array->empty() ? 0 : (*array)[0].size();
  if (cols == 0) throw TFlatGiveUp();
  TFlatValue result;
  StartFlatArray(result.Array, static_cast<int64_t>(array->size()), static_cast<int64_t>(cols));
  size_t k = 0;
  for (const auto& row : *array) {
    if (row.size() != cols) throw TFlatGiveUp();
    for (const TSingleFormulaValue& item : row) {
      if (!PlainKind(item.ValueType())) throw TFlatGiveUp();
      result.Array.Items[k++] = TFormulaValue(item);
    }
  }
  return result;
}

class TFlatWalk {
 public:
  TFlatWalk(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState, TCalcStack calcStack,
            const std::vector<uint8_t>& whole)
      : FList(list), FInfo(info), FCalcState(calcState), FCalcStack(calcStack), FWhole(whole) {}

  // One token and its operands, as the evaluation driver runs a token: a
  // failure becomes the token's error value, and a single value that is no
  // finite number #NUM!.
  TFlatValue Step() {
    TBaseParsedToken* token = FList.LightPop();
    TFlatValue result;
    try {
      result = Token(token);
    } catch (const EMathError&) {
      result = FlatSingle(TFormulaValue(TZozFormulaErrorValue::ErrNum));
    } catch (const EConvertError&) {
      result = FlatSingle(TFormulaValue(TZozFormulaErrorValue::ErrNum));
    } catch (const EDedoDivException&) {
      result = FlatSingle(TFormulaValue(TZozFormulaErrorValue::ErrNA));
    } catch (const Exception&) {
      result = FlatSingle(TFormulaValue(TZozFormulaErrorValue::ErrNA));
    }
    double number = 0;
    if (!result.IsArray() && ZozUtils::IsValType(result.Single, number) && !std::isfinite(number))
      result = FlatSingle(TFormulaValue(TZozFormulaErrorValue::ErrNum));
    return result;
  }

 private:
  TFlatValue Token(TBaseParsedToken* token) {
    switch (FlatKindOf(token)) {
      case TFlatKind::PassThrough:
        return Step();
      case TFlatKind::Reference: {
        TFlatValue result;
        TFlatReadAggregate reader(result);
        TFormulaValue v = token->Evaluate(FList, FInfo, reader, FCalcState, FCalcStack);
        if (!reader.Read) result.Single = std::move(v);
        return result;
      }
      case TFlatKind::Literal:
        return FlatSingle(token->Evaluate(FList, FInfo, TArrayAggregate::Instance(), FCalcState, FCalcStack));
      case TFlatKind::Arith: {
        TFlatValue right = Step();
        if (token->ArgumentCount() != 2) return FlatArith(token->GetId(), right, right, FInfo.Dates1904);
        TFlatValue left = Step();
        return FlatArith(token->GetId(), right, left, FInfo.Dates1904);
      }
      case TFlatKind::Compare: {
        TFlatValue right = Step();
        if (right.IsError()) {
          FList.Flush();
          return right;
        }
        TFlatValue left = Step();
        if (left.IsError()) return left;
        return FlatCompare(token->GetId(), right, left, FInfo.Dates1904);
      }
      case TFlatKind::Unsupported: {
        const auto at = static_cast<size_t>(FList.SavePosition());
        if (at >= FWhole.size() || FWhole[at] == 0) {
          if (IsFlatIf(token)) return If(token->ArgumentCount());
          const TElementForm form = ElementFormOf(token);
          if (form != TElementForm::None) return Elements(*static_cast<TBaseFunctionToken*>(token), form);
        }
        // An operand that reads no range, or an element-wise function over
        // references (IsFlatOperand): evaluated once as the array
        // evaluation does, its value read flat (a single one broadcast).
        FList.RestorePosition(FList.SavePosition() + 1);
        return FlatOf(FList.EvaluateToken(FInfo, &TArrayAggregate::Instance(), FCalcState, FCalcStack));
      }
    }
    throw TFlatGiveUp();
  }

  // The element at (row, col) of an argument as GetItem reads it: a single
  // value everywhere, a one-row or one-column array along it, #N/A outside.
  static const TFormulaValue& ItemAt(const TFlatValue& v, int32_t row, int32_t col) {
    static const TFormulaValue na(TZozFormulaErrorValue::ErrNA);
    if (!v.IsArray()) return v.Single;
    const TFlatArray& a = v.Array;
    if (a.Rows == 1) row = 0;
    if (a.Cols == 1) col = 0;
    if (row >= a.Rows || col >= a.Cols) return na;
    return a.At(row, col);
  }

  // A one-element result is the element, as the templates unpack it.
  static TFlatValue Unpacked(TFlatArray&& array) {
    if (array.Rows == 1 && array.Cols == 1) return FlatSingle(array.At(0, 0));
    TFlatValue result;
    result.Array = std::move(array);
    return result;
  }

  // A function of one argument over an array, each element replaced in
  // place by its result; a single value is left to the general evaluation.
  template <class Element>
  TFlatValue EachElement(Element&& element) {
    TFlatValue arg = Step();
    if (!arg.IsArray()) throw TFlatGiveUp();
    // Texts made per element past their budget: the general evaluation
    // answers with its bound.
    TTextBudget texts;
    const int64_t tailRows = int64_t{arg.Array.Rows} - arg.Array.Held;
    if (arg.Array.Owned()) {
      for (TFormulaValue& item : arg.Array.Items) {
        item = element(item);
        if (!texts.Add(item)) throw TFlatGiveUp();
      }
      for (TFormulaValue& item : arg.Array.Tail) {
        item = element(item);
        if (!AddText(texts, item, tailRows)) throw TFlatGiveUp();
      }
      return Unpacked(std::move(arg.Array));
    }
    TFlatArray result;
    StartFlatArray(result, arg.Array.Rows, arg.Array.Cols, arg.Array.HeldRows());
    const TFormulaValue* values = arg.Array.Values();
    for (size_t k = 0; k < result.Items.size(); ++k) {
      result.Items[k] = element(values[k]);
      if (!texts.Add(result.Items[k])) throw TFlatGiveUp();
    }
    for (size_t j = 0; j < result.Tail.size(); ++j) {
      result.Tail[j] = element(arg.Array.Tail[j]);
      if (!AddText(texts, result.Tail[j], tailRows)) throw TFlatGiveUp();
    }
    return Unpacked(std::move(result));
  }

  // The function applied element by element as its evaluation template
  // applies it to the array the general evaluation would give it, with the
  // same conversions, errors and broadcasting; where no argument is an
  // array the general evaluation takes the operand over.
  TFlatValue Elements(TBaseFunctionToken& token, TElementForm form) {
    const bool dates1904 = FInfo.Dates1904;
    switch (form) {
      case TElementForm::OneNumber: {
        auto& function = static_cast<TOneDoubleArgToken&>(token);
        return EachElement([&](const TFormulaValue& item) {
          double d = 0;
          if (item.IsError()) return item;
          if (!TBaseParsedToken::ExtToDouble(item, d, dates1904))
            return TFormulaValue(TZozFormulaErrorValue::ErrValue);
          return CalcFunctionElement([&] { return function.Calc(d, dates1904); }, TZozFormulaErrorValue::ErrNA);
        });
      }
      case TElementForm::OneText: {
        auto& function = static_cast<TOneStringArgToken&>(token);
        return EachElement([&](const TFormulaValue& item) {
          if (item.IsError()) return item;
          if (item.IsString()) {
            // The text read in place, as it is its own text.
            return CalcFunctionElement([&] { return function.Calc(item.ItemRef(0, 0).AsString(), dates1904); },
                                       TZozFormulaErrorValue::ErrNA);
          }
          const UString s = CellText(item);
          return CalcFunctionElement([&] { return function.Calc(s, dates1904); }, TZozFormulaErrorValue::ErrNA);
        });
      }
      case TElementForm::EachValue:
        return EachElement([&](const TFormulaValue& item) { return token.TestValue(item, dates1904); });
      case TElementForm::Numbers:
        return Numbers(static_cast<TNDoubleArgToken&>(token));
      case TElementForm::Arguments:
        return Arguments(token);
      case TElementForm::SingleValues:
        return SingleValues(token);
      case TElementForm::None:
        break;
    }
    throw TFlatGiveUp();
  }

  // The arguments of a call, last first (as the templates pop them), each
  // single one read by `single`; a failure of a single argument (its value
  // left in it) is the call's value, in `failure`, and the arguments before
  // it are not evaluated.
  template <class Single>
  std::vector<TFlatValue> PopArguments(int32_t count, Single&& single, TFormulaValue& failure) {
    std::vector<TFlatValue> args(static_cast<size_t>(count));
    for (int32_t k = 0; k < count; ++k) {
      TFlatValue& arg = args[static_cast<size_t>(k)];
      arg = Step();
      if (arg.IsArray() || single(k, arg)) continue;
      for (int32_t j = k + 1; j < count; ++j) FList.Flush();
      failure = std::move(arg.Single);
      break;
    }
    return args;
  }

  // The result's size, and the rows it holds above its tail.
  static void Dimensions(const std::vector<TFlatValue>& args, int32_t& rows, int32_t& cols, int32_t& held) {
    bool anyArray = false;
    rows = cols = 1;
    for (const TFlatValue& arg : args)
      if (arg.IsArray()) {
        anyArray = true;
        rows = std::max(rows, arg.Array.Rows);
        cols = std::max(cols, arg.Array.Cols);
      }
    if (!anyArray) throw TFlatGiveUp();
    held = 0;
    for (const TFlatValue& arg : args) held = std::max(held, HeldOf(arg, rows));
  }

  // MOD, ROUND, WEEKDAY...: numbers, as TFunctionTokens::EvaluateNDouble.
  TFlatValue Numbers(TNDoubleArgToken& function) {
    const bool dates1904 = FInfo.Dates1904;
    const int32_t n = function.ArgumentCount();
    std::vector<double> values(static_cast<size_t>(n), 0.0);
    function.InitializeValues(values);
    TFormulaValue failed;
    const std::vector<TFlatValue> args = PopArguments(
        n,
        [&](int32_t k, TFlatValue& arg) {
          const TFormulaValue& w = arg.Single;
          if (w.IsError() || w.IsMissingArg()) return !w.IsError();
          if (TBaseParsedToken::GetDouble(w, values[static_cast<size_t>(k)], dates1904)) return true;
          arg.Single = TFormulaValue(TZozFormulaErrorValue::ErrValue);
          return false;
        },
        failed);
    if (!failed.IsEmpty()) return FlatSingle(std::move(failed));
    int32_t rows = 1, cols = 1, held = 0;
    Dimensions(args, rows, cols, held);
    TFlatArray result;
    StartFlatArray(result, rows, cols, held);
    FillFlat(result, [&](int32_t i, int32_t j) {
      TFormulaValue failure;
      for (int32_t k = 0; k < n && failure.IsEmpty(); ++k) {
        const TFlatValue& arg = args[static_cast<size_t>(k)];
        if (!arg.IsArray()) continue;
        const TFormulaValue& item = ItemAt(arg, i, j);
        if (item.IsError())
          failure = item;
        else if (!TBaseParsedToken::ExtToDouble(item, values[static_cast<size_t>(k)], dates1904))
          failure = TFormulaValue(TZozFormulaErrorValue::ErrValue);
      }
      return !failure.IsEmpty() ? std::move(failure)
                                : CalcFunctionElement([&] { return function.Calc(values, dates1904); },
                                                      TZozFormulaErrorValue::ErrNum);
    });
    return Unpacked(std::move(result));
  }

  // IF over an array condition, as TIFToken evaluates it: the condition
  // first, then both values (FALSE for a missing third), the larger size of
  // the three, each element of the condition choosing; a single condition
  // is left to the general evaluation, which evaluates one value only.
  TFlatValue If(int32_t argCount) {
    const int32_t elsePosition = FList.SavePosition();
    if (argCount > 2 && !FList.Flush()) throw TFlatGiveUp();
    const int32_t thenPosition = FList.SavePosition();
    if (!FList.Flush()) throw TFlatGiveUp();
    const TFlatValue condition = Step();
    if (!condition.IsArray()) throw TFlatGiveUp();
    const int32_t end = FList.SavePosition();
    FList.RestorePosition(thenPosition);
    const TFlatValue thenValue = Step();
    TFlatValue elseValue = FlatSingle(TFormulaValue(false));
    if (argCount > 2) {
      FList.RestorePosition(elsePosition);
      elseValue = Step();
    }
    FList.RestorePosition(end);
    const auto rowsOf = [](const TFlatValue& v) { return v.IsArray() ? v.Array.Rows : 1; };
    const auto colsOf = [](const TFlatValue& v) { return v.IsArray() ? v.Array.Cols : 1; };
    const int32_t rows = std::max({rowsOf(condition), rowsOf(thenValue), rowsOf(elseValue)});
    const int32_t cols = std::max({colsOf(condition), colsOf(thenValue), colsOf(elseValue)});
    const int32_t held =
        std::max({HeldOf(condition, rows), HeldOf(thenValue, rows), HeldOf(elseValue, rows)});
    CheckFlatArray(int64_t{rows} * cols);
    TFlatArray result;
    StartFlatArray(result, rows, cols, held);
    FillFlat(result, [&](int32_t i, int32_t j) {
      const TFormulaValue& c = ItemAt(condition, i, j);
      bool b = false;
      if (c.IsError()) return c;
      if (!TBaseParsedToken::ExtToBool(c, b)) return TFormulaValue(TZozFormulaErrorValue::ErrValue);
      return ItemAt(b ? thenValue : elseValue, i, j);
    });
    return Unpacked(std::move(result));
  }

  // TEXT...: the values ReadSingleArguments reads, each element's set into
  // the function's calculation as CalcSingleArguments makes it.
  TFlatValue SingleValues(TBaseFunctionToken& function) {
    const bool dates1904 = FInfo.Dates1904;
    const int32_t n = function.ArgumentCount();
    TFormulaValue failed;
    std::vector<TFlatValue> args = PopArguments(
        n,
        [&](int32_t, TFlatValue& arg) {
          arg.Single = TBaseParsedToken::ConvertToAllowedObject(arg.Single, dates1904);
          return !arg.Single.IsError();
        },
        failed);
    if (!failed.IsEmpty()) return FlatSingle(std::move(failed));
    // A one-element array is read as its element there.
    for (const TFlatValue& arg : args)
      if (arg.IsArray() && arg.Array.Rows == 1 && arg.Array.Cols == 1) throw TFlatGiveUp();
    std::reverse(args.begin(), args.end());
    int32_t rows = 1, cols = 1, held = 0;
    Dimensions(args, rows, cols, held);
    CheckFlatArray(int64_t{rows} * cols);
    std::vector<TFormulaValue> element(static_cast<size_t>(n));
    TTextBudget texts;
    TFlatArray result;
    StartFlatArray(result, rows, cols, held);
    FillFlat(result, [&](int32_t i, int32_t j) {
      TFormulaValue failure;
      for (size_t k = element.size(); k-- > 0;) {
        element[k] = args[k].IsArray() ? TBaseParsedToken::ConvertToAllowedObject(ItemAt(args[k], i, j), dates1904)
                                       : args[k].Single;
        if (failure.IsEmpty() && element[k].IsError()) failure = element[k];
      }
      TFormulaValue item = failure.IsEmpty()
                               ? TBaseParsedToken::UnPackToFirstElement(function.CalcSingleValues(FInfo, element))
                               : std::move(failure);
      if (!AddText(texts, item, i < result.HeldRows() ? 1 : int64_t{rows} - held)) throw TFlatGiveUp();
      return item;
    });
    return Unpacked(std::move(result));
  }

  // SEARCH...: the arguments DoArguments reads by their types, each
  // element's set into DoOneArg.
  TFlatValue Arguments(TBaseFunctionToken& function) {
    const bool dates1904 = FInfo.Dates1904;
    const int32_t n = function.ArgumentCount();
    std::vector<TFormulaValue> defaults;
    std::vector<TArgType> types;
    function.ElementArguments(defaults, types);
    for (int32_t k = 0; k < n; ++k)
      if (types[static_cast<size_t>(k)] != TArgType::String && types[static_cast<size_t>(k)] != TArgType::UInt)
        throw TFlatGiveUp();
    std::vector<TFormulaValue> values = defaults;
    // Popped last first: the argument at position k of the call is args[n - 1 - k].
    TFormulaValue failed;
    std::vector<TFlatValue> args = PopArguments(
        n,
        [&](int32_t popped, TFlatValue& arg) {
          const auto k = static_cast<size_t>(n - 1 - popped);
          const TFormulaValue& w = arg.Single;
          if (w.IsError()) return false;
          if (types[k] == TArgType::String) {
            values[k] = TFormulaValue(w.IsMissingArg() ? TextPart(values[k]) : CellText(w));
            return true;
          }
          int32_t i = IntegerPart(values[k]);
          TZozFormulaErrorValue err = NoErrorValue;
          if (!w.IsMissingArg() && !TBaseParsedToken::GetUInt(w, i, err)) {
            arg.Single = TFormulaValue(err);
            return false;
          }
          values[k] = TFormulaValue(i);
          return true;
        },
        failed);
    if (!failed.IsEmpty()) return FlatSingle(std::move(failed));
    std::reverse(args.begin(), args.end());
    int32_t rows = 1, cols = 1, held = 0;
    Dimensions(args, rows, cols, held);
    CheckFlatArray(int64_t{rows} * cols);
    // A single argument's value converted once: the same at every element.
    std::vector<TFormulaValue> singles(static_cast<size_t>(n)), failures(static_cast<size_t>(n));
    std::vector<bool> converted(static_cast<size_t>(n), true);
    TTextBudget texts;
    std::vector<bool> same(static_cast<size_t>(n), false);
    bool allConverted = true;
    for (size_t k = 0; k < static_cast<size_t>(n); ++k)
      if (!args[k].IsArray()) {
        converted[k] = ConvertObjectItem(values[k], defaults[k], singles[k], types[k], dates1904, failures[k]);
        same[k] = true;
        allConverted = allConverted && converted[k];
      }
    // What the single arguments give, worked out once for every element.
    std::unique_ptr<TBaseFunctionToken::TElementCall> call;
    if (allConverted) call = function.PrepareElements(singles, same);
    TFlatArray result;
    StartFlatArray(result, rows, cols, held);
    if (call != nullptr) {
      // Each element's values read in place where they need no conversion.
      // The arguments past the call's keep their defaults.
      std::vector<const TFormulaValue*> read(defaults.size());
      std::vector<TFormulaValue> made(static_cast<size_t>(n));
      for (size_t k = 0; k < read.size(); ++k)
        read[k] = k >= static_cast<size_t>(n) ? &defaults[k] : same[k] ? &singles[k] : nullptr;
      FillFlat(result, [&](int32_t i, int32_t j) {
        TFormulaValue cell;
        bool ok = true;
        for (size_t k = 0; k < static_cast<size_t>(n) && ok; ++k) {
          if (same[k]) continue;
          const TFormulaValue& item = ItemAt(args[k], i, j);
          if (types[k] == TArgType::String && item.IsString()) {
            read[k] = &item;
            continue;
          }
          ok = ConvertObjectItem(item, defaults[k], made[k], types[k], dates1904, cell);
          read[k] = &made[k];
        }
        if (ok) cell = call->Call(read);
        if (!AddText(texts, cell, i < result.HeldRows() ? 1 : int64_t{rows} - held)) throw TFlatGiveUp();
        return cell;
      });
      return Unpacked(std::move(result));
    }
    FillFlat(result, [&](int32_t i, int32_t j) {
      TFormulaValue cell;
      bool ok = true;
      for (size_t k = 0; k < static_cast<size_t>(n) && ok; ++k) {
        if (!args[k].IsArray()) {
          ok = converted[k];
          if (ok) values[k] = singles[k];
          else cell = failures[k];
          continue;
        }
        const TFormulaValue& item = ItemAt(args[k], i, j);
        if (types[k] == TArgType::String && item.IsString()) {
          values[k] = item;
          continue;
        }
        TFormulaValue v;
        ok = ConvertObjectItem(item, defaults[k], v, types[k], dates1904, cell);
        if (ok) values[k] = std::move(v);
      }
      if (ok) cell = function.DoOneArg(FInfo, values);
      if (!AddText(texts, cell, i < result.HeldRows() ? 1 : int64_t{rows} - held)) throw TFlatGiveUp();
      return cell;
    });
    return Unpacked(std::move(result));
  }

  TParsedTokenList& FList;
  TWorkbookInfo& FInfo;
  TCalcState& FCalcState;
  TCalcStack FCalcStack;
  const std::vector<uint8_t>& FWhole;
};

}  // namespace

bool EvaluateFlatArray(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState, TCalcStack calcStack,
                       TFormulaValue& value, TFlatArray& array, bool keepTail) {
  std::vector<uint8_t> whole;
  if (!IsFlatOperand(list, info, whole)) return false;
  const int32_t start = list.SavePosition();
  try {
    TFlatValue result = TFlatWalk(list, info, calcState, calcStack, whole).Step();
    value = std::move(result.Single);
    array = std::move(result.Array);
    if (!keepTail) array.Expand();
    return true;
  } catch (const TFlatGiveUp&) {
    list.RestorePosition(start);
    return false;
  }
}

}  // namespace dedodiv
