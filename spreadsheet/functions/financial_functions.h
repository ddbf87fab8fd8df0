#pragma once
// The loan, cash-flow and depreciation functions evaluated as formula
// tokens: PV, FV, NPER, PMT, IPMT, PPMT, CUMIPMT, CUMPRINC, PDURATION, RRI,
// NPV, RATE, IRR, MIRR, DB, DDB, SLN and SYD.
//
// Arguments are read last first; the first one that is an error value is
// the result and the earlier ones are skipped. Results that are not finite
// become #NUM! in the evaluator. Both solvers (RATE, IRR and the dated IRR
// of XIRR) stop after 150 secant steps with #NUM!.

#include <cstdint>
#include <vector>

#include "spreadsheet/formula/eval_context.h"
#include "spreadsheet/formula/function_tokens.h"

namespace dedodiv {

class TValueLift;

// The annuity formulas; r = 0 uses the linear forms. Each gives a number or
// an error value.
namespace Annuity {
TFormulaValue CalcPV(double rate, double nPer, double pmt, double fv, int32_t pType);
TFormulaValue CalcFV(double rate, double nPer, double pmt, double pv, int32_t pType);
TFormulaValue CalcPMT(double rate, double nPer, double pv, double fv, int32_t pType);
TFormulaValue CalcNPer(double rate, double pmt, double pv, double fv, int32_t pType);
TFormulaValue CalcIPMT(double rate, double per, double nPer, double pv, double fv, int32_t pType);
TFormulaValue CalcPPMT(double rate, double per, double nPer, double pv, double fv, int32_t pType);
}  // namespace Annuity

enum class TAnnuityKind : int32_t { PV = 0, FV = 1, NPer = 2, PMT = 3, IPMT = 4, PPMT = 5 };

// PV, FV, NPER, PMT (Rate, n, x, [y], [type]) and IPMT, PPMT (Rate, Per,
// nPer, Pv, [Fv], [type]).
class TPVBaseToken : public TBaseFunctionToken {
 public:
  TPVBaseToken(uint8_t argCount, int32_t id, const TFunctionParams& params, TAnnuityKind kind)
      : TBaseFunctionToken(argCount, id, params), FKind(kind) {}
  DEDODIV_TOKEN_CLONE(TPVBaseToken)
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
  // One call on one value per argument, read through lift.
  TFormulaValue EvaluateValues(TParsedTokenList& list, TWorkbookInfo& info, TValueLift& lift,
                               TCalcState& calcState, TCalcStack calcStack);

 private:
  TAnnuityKind FKind;
};

// CUMIPMT and CUMPRINC: the sum over the whole periods between start and end.
class TCumBaseToken : public TBaseFunctionToken {
 public:
  TCumBaseToken(int32_t id, const TFunctionParams& params, bool principal)
      : TBaseFunctionToken(6, id, params), FPrincipal(principal) {}
  DEDODIV_TOKEN_CLONE(TCumBaseToken)
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
  // One call on one value per argument, read through lift.
  TFormulaValue EvaluateValues(TParsedTokenList& list, TWorkbookInfo& info, TValueLift& lift,
                               TCalcState& calcState, TCalcStack calcStack);
  static TFormulaValue CalcCum(double rate, double nPer, double pv, double start, double end, int32_t pType,
                               bool principal);

 private:
  bool FPrincipal;
};

class TPDurationToken : public TNDoubleArgToken {
 public:
  TPDurationToken(int32_t id, const TFunctionParams& params) : TNDoubleArgToken(3, id, params) {}
  DEDODIV_TOKEN_CLONE(TPDurationToken)
  TFormulaValue Calc(std::vector<double>& values, bool dates1904) override;
};

class TRRIToken : public TNDoubleArgToken {
 public:
  TRRIToken(int32_t id, const TFunctionParams& params) : TNDoubleArgToken(3, id, params) {}
  DEDODIV_TOKEN_CLONE(TRRIToken)
  TFormulaValue Calc(std::vector<double>& values, bool dates1904) override;
};

// Which cash flows an NPV pass adds; a value left out still takes its period.
enum class TValueSign : int32_t { Negative = 0, All = 1, Positive = 2 };

// NPV(rate, value1, ...): references and arrays give their numbers only;
// values typed as arguments count when they read as numbers.
class TNPVToken : public TBaseFunctionToken {
 public:
  using TBaseFunctionToken::TBaseFunctionToken;
  DEDODIV_TOKEN_CLONE(TNPVToken)
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
};

// RATE(nPer, Pmt, Pv, [Fv], [type], [guess]).
class TRateToken : public TBaseFunctionToken {
 public:
  using TBaseFunctionToken::TBaseFunctionToken;
  DEDODIV_TOKEN_CLONE(TRateToken)
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
  // One call on one value per argument, read through lift.
  TFormulaValue EvaluateValues(TParsedTokenList& list, TWorkbookInfo& info, TValueLift& lift,
                               TCalcState& calcState, TCalcStack calcStack);
  static TFormulaValue CalcRate(double nPer, double pmt, double pv, double fv, bool endOfPeriod, double guess);
};

// MIRR(values, finance rate, reinvest rate).
class TMIRRToken : public TBaseFunctionToken {
 public:
  using TBaseFunctionToken::TBaseFunctionToken;
  DEDODIV_TOKEN_CLONE(TMIRRToken)
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
};

// IRR(values, [guess]).
class TIRRToken : public TBaseFunctionToken {
 public:
  using TBaseFunctionToken::TBaseFunctionToken;
  DEDODIV_TOKEN_CLONE(TIRRToken)
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
  // The root of the present value of values (dated when dates is not
  // empty: one date per value, whole days, 365 a year); #NUM! when the
  // secant search does not settle within 150 steps.
  static TFormulaValue CalcIRR(double guess, const std::vector<double>& dates, const std::vector<double>& values);
};

// Links the function indexes of this family to their token classes; part
// of RegisterWorksheetFunctions.
void RegisterFinancialFunctions();

enum class TDeprKind : int32_t { DB = 0, DDB = 1, SLN = 2, SYD = 3 };

// DB, DDB, SLN and SYD.
class TDeprBaseToken : public TBaseFunctionToken {
 public:
  TDeprBaseToken(uint8_t argCount, int32_t id, const TFunctionParams& params, TDeprKind kind)
      : TBaseFunctionToken(argCount, id, params), FKind(kind) {}
  DEDODIV_TOKEN_CLONE(TDeprBaseToken)
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
  // One call on one value per argument, read through lift.
  TFormulaValue EvaluateValues(TParsedTokenList& list, TWorkbookInfo& info, TValueLift& lift,
                               TCalcState& calcState, TCalcStack calcStack);
  static TFormulaValue CalcDB(double cost, double salvage, double life, int32_t period, int32_t month);
  static TFormulaValue CalcDDB(double cost, double salvage, double life, double period, double factor);

 private:
  TDeprKind FKind;
};

}  // namespace dedodiv
