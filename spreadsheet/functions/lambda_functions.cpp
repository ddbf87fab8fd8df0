// The lambda-calling functions (see lambda_functions.h).

#include "spreadsheet/functions/lambda_functions.h"

#include <algorithm>

#include "spreadsheet/formula/lambda_let.h"
#include "spreadsheet/formula/work_limits.h"
#include "spreadsheet/functions/array_function_support.h"

namespace dedodiv {

using namespace array_functions;  // NOLINT

namespace {

// The last argument: a LAMBDA value, else #VALUE! (an error value too).
bool ReadLambda(TArgumentCursor& args, int32_t argCount, TWorkbookInfo& info, TCalcState& calcState,
                TCalcStack calcStack, TFormulaValue& lambda) {
  lambda = args.Evaluate(argCount - 1, info, calcState, calcStack);
  return lambda.IsLambda();
}

TFormulaValue Call(const TFormulaValue& lambda, const std::vector<TFormulaValue>& values, TWorkbookInfo& info,
                   TCalcState& calcState, TCalcStack calcStack) {
  return TLambdas::CallLambda(lambda, values, info, calcState, calcStack);
}

// The array argument of BYROW, BYCOL, REDUCE and SCAN: a plain value is a
// one-by-one array.
Err ReadArray(TArgumentCursor& args, int32_t k, TWorkbookInfo& info, TCalcState& calcState, TCalcStack calcStack,
              TArraySource& s) {
  args.MoveTo(k);
  return ReadSource(args.List(), info, calcState, calcStack, s);
}

}  // namespace

// --------------------------------------------------------------- MAKEARRAY

TFormulaValue TMakeArrayToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                        TCalcState& calcState, TCalcStack calcStack) {
  TArgumentCursor args(*this, list);
  if (args.Failed() || FArgCount != 3) return Error(Err::ErrNA);
  TFormulaValue lambda;
  if (!ReadLambda(args, FArgCount, info, calcState, calcStack, lambda)) return Error(Err::ErrValue);
  int32_t size[2] = {1, 1};
  for (int32_t k = 1; k >= 0; --k) {
    const TFormulaValue v = args.Evaluate(k, info, calcState, calcStack);
    if (v.IsError()) return v;
    if (v.IsMissingArg()) continue;
    Err err = NoErrorValue;
    if (!GetInt(v, size[k], err)) return Error(err);
    if (size[k] < 1) return Error(Err::ErrValue);
  }
  if (!FitsResult(size[0], size[1])) return Error(Err::ErrValue);
  TFormulaValueArrayRef r = NewArray(size[0], size[1]);
  TTextBudget texts;
  for (int32_t i = 0; i < size[0]; ++i)
    for (int32_t j = 0; j < size[1]; ++j) {
      (*r)[i][j] = AsElement(Call(lambda, {TFormulaValue(i + 1), TFormulaValue(j + 1)}, info, calcState, calcStack));
      if (!texts.Add((*r)[i][j])) return TextBudgetError(int64_t{i} * size[1] + j + 1);
    }
  return TFormulaValue(r);
}

// ------------------------------------------------------------ BYROW, BYCOL

TFormulaValue TByRowColToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                       TCalcState& calcState, TCalcStack calcStack) {
  TArgumentCursor args(*this, list);
  if (args.Failed() || FArgCount != 2) return Error(Err::ErrNA);
  TFormulaValue lambda;
  if (!ReadLambda(args, FArgCount, info, calcState, calcStack, lambda)) return Error(Err::ErrValue);
  TArraySource s;
  Err err = ReadArray(args, 0, info, calcState, calcStack, s);
  if (err != NoErrorValue) return Error(err);
  int32_t rows = 0, cols = 0;
  if (!SourceSize(s, rows, cols, Err::ErrValue, err)) return Error(err);
  if (TooLarge(rows, cols)) return Error(Err::ErrNum);
  const int32_t lines = FByCol ? cols : rows, across = FByCol ? rows : cols;
  TFormulaValueArrayRef r = FByCol ? NewArray(1, lines) : NewArray(lines, 1);
  TTextBudget texts;
  for (int32_t line = 0; line < lines; ++line) {
    TFormulaValueArrayRef slice = FByCol ? NewArray(across, 1) : NewArray(1, across);
    for (int32_t p = 0; p < across; ++p) {
      if (FByCol)
        (*slice)[p][0] = ItemAt(s, p, line, calcState, calcStack);
      else
        (*slice)[0][p] = ItemAt(s, line, p, calcState, calcStack);
    }
    const TFormulaValue v = UnPack(Call(lambda, {TFormulaValue(slice)}, info, calcState, calcStack));
    if (v.IsArray()) return Error(Err::ErrCalc);
    TSingleFormulaValue& place = FByCol ? (*r)[0][line] : (*r)[line][0];
    place = AsElement(v);
    if (!texts.Add(place)) return TextBudgetError(int64_t{line} + 1);
  }
  return TFormulaValue(r);
}

// ---------------------------------------------------------------------- MAP

TFormulaValue TMapToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                  TCalcState& calcState, TCalcStack calcStack) {
  TArgumentCursor args(*this, list);
  if (args.Failed() || FArgCount < 2) return Error(Err::ErrNA);
  TFormulaValue lambda;
  if (!ReadLambda(args, FArgCount, info, calcState, calcStack, lambda)) return Error(Err::ErrValue);
  const int32_t n = FArgCount - 1;
  std::vector<TArraySource> sources(static_cast<size_t>(n));
  int32_t maxRows = 0, maxCols = 0, minRows = 0, minCols = 0;
  for (int32_t k = n - 1; k >= 0; --k) {
    TArraySource& s = sources[static_cast<size_t>(k)];
    args.MoveTo(k);
    bool single = false;
    TAddressArray areas;
    Err err = GetRangeOrArray(list, info, calcState, calcStack, areas, s.Array, Err::ErrValue, true, false, false,
                              single, info.Dates1904);
    if (err != NoErrorValue) return Error(err);
    if (s.Array == nullptr) {
      if (TAddressList::Count(areas) != 1) return Error(Err::ErrValue);
      s.First = areas[0];
      s.Last = areas[1];
    }
    int32_t rows = 0, cols = 0;
    if (!SourceSize(s, rows, cols, Err::ErrValue, err)) return Error(err);
    if (k == n - 1) {
      maxRows = minRows = rows;
      maxCols = minCols = cols;
    }
    maxRows = std::max(maxRows, rows);
    maxCols = std::max(maxCols, cols);
    minRows = std::min(minRows, rows);
    minCols = std::min(minCols, cols);
  }
  if (maxRows == 0 || maxCols == 0) return Error(Err::ErrValue);
  if (TooLarge(maxRows, maxCols)) return Error(Err::ErrNum);
  TFormulaValueArrayRef r = NewArray(maxRows, maxCols);
  std::vector<TFormulaValue> values(static_cast<size_t>(n));
  // The texts the calls give are counted as they come.
  TTextBudget texts;
  for (int32_t i = 0; i < maxRows; ++i)
    for (int32_t j = 0; j < maxCols; ++j) {
      if (i >= minRows || j >= minCols) {
        (*r)[i][j] = TSingleFormulaValue(Err::ErrNA);
        continue;
      }
      for (int32_t k = 0; k < n; ++k)
        values[static_cast<size_t>(k)] = TFormulaValue(ItemAt(sources[static_cast<size_t>(k)], i, j, calcState, calcStack));
      (*r)[i][j] = AsElement(UnPack(Call(lambda, values, info, calcState, calcStack)));
      if (!texts.Add((*r)[i][j])) return TextBudgetError(int64_t{i} * maxCols + j + 1);
    }
  return TFormulaValue(r);
}

// ------------------------------------------------------------ REDUCE, SCAN

namespace {

TFormulaValue ReduceOrScan(const TBaseParsedToken& token, int32_t argCount, TParsedTokenList& list,
                           TWorkbookInfo& info, TCalcState& calcState, TCalcStack calcStack, bool scan) {
  TArgumentCursor args(token, list);
  if (args.Failed() || argCount != 3) return Error(Err::ErrNA);
  TFormulaValue lambda;
  if (!ReadLambda(args, argCount, info, calcState, calcStack, lambda)) return Error(Err::ErrValue);
  TArraySource s;
  Err err = ReadArray(args, 1, info, calcState, calcStack, s);
  if (err != NoErrorValue) return Error(err);
  TFormulaValue accumulator = args.Evaluate(0, info, calcState, calcStack);
  const bool startWithFirst = accumulator.IsMissingArg();
  int32_t rows = 0, cols = 0;
  if (!SourceSize(s, rows, cols, Err::ErrValue, err)) return Error(err);
  if (TooLarge(rows, cols)) return Error(Err::ErrNum);
  TFormulaValueArrayRef r = scan ? NewArray(rows, cols) : nullptr;
  TTextBudget texts;
  for (int32_t i = 0; i < rows; ++i)
    for (int32_t j = 0; j < cols; ++j) {
      const TFormulaValue item(ItemAt(s, i, j, calcState, calcStack));
      if (i == 0 && j == 0 && startWithFirst)
        accumulator = item;
      else
        accumulator = TBaseParsedToken::UnPack(Call(lambda, {accumulator, item}, info, calcState, calcStack));
      if (!scan) continue;
      (*r)[i][j] = AsElement(accumulator);
      if (!texts.Add((*r)[i][j])) return TextBudgetError(int64_t{i} * cols + j + 1);
    }
  if (scan) return TFormulaValue(r);
  return accumulator;
}

}  // namespace

TFormulaValue TReduceToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                     TCalcState& calcState, TCalcStack calcStack) {
  return ReduceOrScan(*this, FArgCount, list, info, calcState, calcStack, false);
}

TFormulaValue TScanToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                   TCalcState& calcState, TCalcStack calcStack) {
  return ReduceOrScan(*this, FArgCount, list, info, calcState, calcStack, true);
}

}  // namespace dedodiv
