// The position-by-position walk of SUMPRODUCT and its pair functions.

#include "spreadsheet/functions/sumproduct_functions.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "spreadsheet/formula/formula_roles.h"
#include "spreadsheet/formula/formula_workbook.h"
#include "spreadsheet/formula/eval_context.h"
#include "spreadsheet/formula/flat_array_eval.h"
#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/functions/incomplete_gamma.h"
#include "spreadsheet/values/cell_value.h"

namespace dedodiv {

namespace {

using Err = TZozFormulaErrorValue;

TFormulaValue Error(Err e) { return TFormulaValue(e); }

// Raises the count of SUMPRODUCT evaluations in progress for its lifetime.
class TSumProductScope {
 public:
  explicit TSumProductScope(TWorkbookInfo& info) : FInfo(info) { ++FInfo.SumProductCount; }
  ~TSumProductScope() { --FInfo.SumProductCount; }
  TSumProductScope(const TSumProductScope&) = delete;
  TSumProductScope& operator=(const TSumProductScope&) = delete;

 private:
  TWorkbookInfo& FInfo;
};

// The products of a SUMPRODUCT, in a buffer an earlier one on the thread
// left: a formula over columns of 10^4 rows would otherwise take and free
// 80 KB of them, which the allocator answers by merging its free chunks and
// handing the top of its heap back to the system, so that the texts and
// values of the next formula land on fresh pages, each a page fault. A few
// buffers a thread, of up to a million numbers each.
class TSpareProducts {
 public:
  TSpareProducts() {
    std::vector<std::vector<double>>& spares = Spares();
    if (!spares.empty()) {
      FValues.swap(spares.back());
      spares.pop_back();
    }
  }
  ~TSpareProducts() {
    std::vector<std::vector<double>>& spares = Spares();
    if (FValues.capacity() == 0 || FValues.capacity() > kMaxValues || spares.size() >= kMaxSpares) return;
    FValues.clear();
    spares.push_back(std::move(FValues));
  }
  TSpareProducts(const TSpareProducts&) = delete;
  TSpareProducts& operator=(const TSpareProducts&) = delete;

  std::vector<double>& Values() { return FValues; }

 private:
  static constexpr size_t kMaxSpares = 4;
  static constexpr size_t kMaxValues = size_t{1} << 20;
  static std::vector<std::vector<double>>& Spares() {
    thread_local std::vector<std::vector<double>> spares;
    return spares;
  }
  std::vector<double> FValues;
};

// One argument as read: an array (an operand of references and operators
// kept flat), or a block on one sheet.
struct TArgument {
  TFormulaValueArrayRef Array;
  TFlatArray Flat;
  IFormulaCells* Xls = nullptr;
  int32_t Sheet = 0, Row1 = 0, Col1 = 0, Row2 = 0, Col2 = 0;
  // The last row of a block read from its sheet; the rows below it are
  // empty.
  int32_t LastRead = 0;
  bool IsBlock() const { return Array == nullptr && !Flat.IsArray(); }
  int32_t Rows() const {
    if (Flat.IsArray()) return Flat.Rows;
    return Array != nullptr ? static_cast<int32_t>(Array->size()) : Row2 - Row1 + 1;
  }
  int32_t Cols() const {
    if (Flat.IsArray()) return Flat.Cols;
    if (Array == nullptr) return Col2 - Col1 + 1;
    return Array->empty() ? 0 : static_cast<int32_t>((*Array)[0].size());
  }
  // The rows above those that all read one same row: a flat array's tail,
  // a block's rows below the last read.
  int32_t HeldRows() const {
    if (Flat.IsArray()) return Flat.HeldRows();
    if (Array != nullptr) return Rows();
    return std::clamp(LastRead - Row1 + 1, 0, Rows());
  }
};

}  // namespace

TFormulaValue TBaseSumProductToken::CalcResult(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                                               TCalcStack calcStack, std::vector<double>& x, std::vector<bool>& skip,
                                               int32_t& rows, int32_t& cols, std::vector<double>* y,
                                               int32_t* repeated, std::vector<Err>* errors) const {
  std::vector<TArgument> args;
  args.reserve(static_cast<size_t>(FArgCount));
  for (int32_t a = 0; a < FArgCount; ++a) {
    TAddressArray addresses;
    TArgument arg;
    const Err e =
        GetRangeOrFlatArray(list, info, calcState, calcStack, addresses, arg.Array, arg.Flat, Err::ErrRef, true, true,
                            true, repeated != nullptr);
    const auto fail = [&](Err code) {
      list.FlushOperands(FArgCount - a - 1);
      return Error(code);
    };
    if (e != NoErrorValue) return fail(e);
    if (arg.IsBlock()) {
      if (addresses.size() < 2 || addresses.size() > 2) return fail(Err::ErrValue);
      const TAddress& p = addresses[0];
      const TAddress& q = addresses[1];
      if (IsNullAddress(p) || IsNullAddress(q)) return fail(Err::ErrNA);
      if (p.Xls != q.Xls || p.BookName != q.BookName || p.Sheet != q.Sheet || p.Xls == nullptr)
        return fail(Err::ErrRef);
      arg.Xls = BookOf(p);
      arg.Sheet = p.Sheet;
      arg.Row1 = std::min(p.Row, q.Row);
      arg.Row2 = std::max(p.Row, q.Row);
      arg.Col1 = std::min(p.Col, q.Col);
      arg.Col2 = std::max(p.Col, q.Col);
    }
    args.push_back(std::move(arg));
  }
  // One common bound for the references: a row past the last used row of
  // every sheet they lie on. When every argument is a reference, the rows
  // below it are left out (they are empty in every argument, so they add
  // nothing). An array keeps its size (a whole column compared or
  // multiplied gives one of the column's height): the references then keep
  // theirs too, so that the sizes match, and their rows below the bound are
  // read as empty.
  int32_t bound = 0;
  bool allBlocks = true;
  for (const TArgument& arg : args) {
    if (arg.IsBlock()) bound = std::max(bound, arg.Xls->GetRowCount(arg.Sheet) + 1);
    else allBlocks = false;
  }
  for (TArgument& arg : args) {
    if (!arg.IsBlock()) continue;
    arg.LastRead = std::min(arg.Row2, std::max(bound, arg.Row1));
    if (allBlocks) arg.Row2 = arg.LastRead;
  }

  // Where the caller takes it, the rows from `folded` on, the same row in
  // every argument of one size, are worked out once.
  int32_t folded = -1;
  if (repeated != nullptr) {
    *repeated = 1;
    int32_t held = 0;
    bool sameSize = !args.empty();
    for (const TArgument& arg : args) {
      sameSize = sameSize && arg.Rows() == args[0].Rows() && arg.Cols() == args[0].Cols();
      held = std::max(held, arg.HeldRows());
    }
    if (sameSize && held + 1 < args[0].Rows()) {
      folded = held;
      *repeated = args[0].Rows() - held;
    }
  }

  const bool dates1904 = info.Dates1904;
  bool created = false;
  for (const TArgument& arg : args) {
    const int32_t c = arg.Cols();
    const int32_t r = folded >= 0 ? folded + 1 : arg.Rows();
    if (!created) {
      if (int64_t{arg.Rows()} * c > MaxArrayCells) return Error(Err::ErrNum);
      rows = arg.Rows();
      cols = c;
      x.assign(static_cast<size_t>(r) * static_cast<size_t>(c), 0);
      skip.assign(x.size(), false);
      if (y != nullptr) y->assign(x.size(), 0);
      if (errors != nullptr) errors->assign(x.size(), NoErrorValue);
    } else if (arg.Rows() != rows || c != cols) {
      if (!AllowTransposed) return Error(Err::ErrValue);
      if (int64_t{r} * c != int64_t{rows} * cols) return Error(Err::ErrNA);
    }
    size_t position = 0;
    for (int32_t k = 0; k < r; ++k)
      for (int32_t l = 0; l < c; ++l, ++position) {
        TFormulaValue v;
        if (arg.Flat.IsArray()) {
          v = arg.Flat.At(k, l);
        } else if (arg.Array != nullptr) {
          const auto& row = (*arg.Array)[static_cast<size_t>(k)];
          v = static_cast<size_t>(l) < row.size() ? TFormulaValue(row[static_cast<size_t>(l)]) : TFormulaValue();
        } else if (arg.Row1 + k <= arg.LastRead) {
          const TCellValue cell =
              arg.Xls->GetCellValueAndRecalc(arg.Sheet, arg.Row1 + k, arg.Col1 + l, -1, calcState, calcStack);
          v = cell.IsNumber() ? TFormulaValue(cell.AsNumber()) : cell.ToFormulaValue();
        }
        if (v.Get_ValType() != TFormulaValueType::Number) v = ConvertToAllowedObject(v, dates1904);
        if (v.IsError() && errors == nullptr) return v;
        if (v.IsError()) (*errors)[position] = v.AsError();
        if (!v.IsNumber()) {
          skip[position] = true;
          x[position] = 0;
          continue;
        }
        if (created)
          x[position] = DoX(x[position], v.AsNumber());
        else
          (y != nullptr ? (*y)[position] : x[position]) = DoY(v.AsNumber());
      }
    created = true;
  }
  return created ? TFormulaValue() : Error(Err::ErrNA);
}

TFormulaValue TBaseSumProductToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                             TCalcState& calcState, TCalcStack calcStack) {
  TSumProductScope scope(info);
  TSpareProducts products;
  std::vector<double>& x = products.Values();
  std::vector<bool> skip;
  int32_t rows = 0, cols = 0, repeated = 1;
  std::vector<Err> errors;
  const bool pairs = PairsTwoRanges();
  const TFormulaValue e =
      CalcResult(list, info, calcState, calcStack, x, skip, rows, cols, nullptr, &repeated, pairs ? &errors : nullptr);
  if (!e.IsEmpty()) return e;
  if (pairs) {
    for (const Err error : errors)
      if (error != NoErrorValue) return Error(error);
    if (std::all_of(skip.begin(), skip.end(), [](bool s) { return s; })) return Error(Err::ErrDiv0);
  }
  const size_t last = repeated > 1 ? x.size() - static_cast<size_t>(cols) : x.size();
  double sum = 0;
  for (size_t i = 0; i < last; ++i)
    if (!skip[i]) sum += x[i];
  // The folded row once for each row it stands for, in order; a row of
  // nothing but zeros and skipped positions leaves the sum as it is (a sum
  // from 0 is never -0).
  std::vector<double> folded;
  for (size_t i = last; i < x.size(); ++i)
    if (!skip[i]) folded.push_back(x[i]);
  if (std::any_of(folded.begin(), folded.end(), [](double v) { return v != 0; }))
    for (int32_t n = 0; n < repeated; ++n)
      for (const double v : folded) sum += v;
  return TFormulaValue(sum);
}

double TSumProductToken::DoY(double v) const { return v; }
double TSumProductToken::DoX(double acc, double v) const { return acc * v; }
double TSumXmY2Token::DoY(double v) const { return v; }
double TSumXmY2Token::DoX(double acc, double v) const { return acc * acc + v * v - (acc * 2) * v; }
double TSumX2mY2Token::DoY(double v) const { return -v * v; }
double TSumX2mY2Token::DoX(double acc, double v) const { return acc + v * v; }
double TSumX2pY2Token::DoY(double v) const { return v * v; }
double TSumX2pY2Token::DoX(double acc, double v) const { return acc + v * v; }

double TChiTestToken::DoY(double v) const { return v; }
double TChiTestToken::DoX(double acc, double v) const {
  if (std::fabs(acc) <= 2.2250738585072014e-308) return HUGE_VAL;
  return (v - acc) * (v - acc) / acc;
}

TFormulaValue TChiTestToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                      TCalcState& calcState, TCalcStack calcStack) {
  std::vector<double> x;
  std::vector<bool> skip;
  int32_t rows = 0, cols = 0;
  const TFormulaValue e = CalcResult(list, info, calcState, calcStack, x, skip, rows, cols);
  if (!e.IsEmpty()) return e;
  double chi = 0;
  for (size_t i = 0; i < x.size(); ++i)
    if (!skip[i]) chi += x[i];
  if (std::isinf(chi) || chi == 0) return Error(Err::ErrDiv0);
  double df = 0;
  if (rows > 1 && cols > 1)
    df = (static_cast<double>(rows) - 1) * (static_cast<double>(cols) - 1);
  else if (rows > 1)
    df = rows - 1;
  else if (cols > 1)
    df = cols - 1;
  else
    return Error(Err::ErrNA);
  const double p = IncGammaC(df / 2, chi / 2);
  if (!std::isfinite(p)) return Error(Err::ErrNum);
  return TFormulaValue(p);
}

}  // namespace dedodiv
