#pragma once
// The database functions DCOUNT, DCOUNTA, DSUM, DAVERAGE, DMIN, DMAX,
// DPRODUCT, DGET, DVAR, DVARP, DSTDEV and DSTDEVP: a range whose first row
// names its fields, a criteria range whose first row names fields and whose
// rows below hold conditions (all of a row must hold; any row selects), and
// one field of the selected records folded.
//
// A criteria column whose header names no field holds formula conditions:
// the formula is read relative to its own cell and evaluated for each
// record as if it stood that many rows further down, so =C2>100 under it,
// with row 2 the first record, tests C of every record. A constant there
// that is not true makes its row select nothing.

#include <cstdint>

#include "spreadsheet/formula/function_tokens.h"

namespace dedodiv {

enum class TDatabaseKind { Count, CountA, Sum, Average, Min, Max, Product, Get, Var, StDev };

class TDatabaseToken final : public TBaseFunctionToken {
 public:
  // p is 1 for the sample variance and deviation, 0 for the population.
  TDatabaseToken(int32_t id, const TFunctionParams& params, TDatabaseKind kind, int32_t p)
      : TBaseFunctionToken(3, id, params), Kind(kind), P(p) {}
  DEDODIV_TOKEN_CLONE(TDatabaseToken)
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;

  const TDatabaseKind Kind;
  const int32_t P;
};

}  // namespace dedodiv
