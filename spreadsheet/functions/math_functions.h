#pragma once
// The numeric functions: one number (trigonometry, hyperbolic functions,
// logarithms, EXP, SQRT, ABS, SIGN, RADIANS, DEGREES, PI), rounding (ROUND
// and its family, INT, EVEN, ODD, CEILING and FLOOR with their precise and
// math forms), two numbers and combinatorics (MOD, POWER, ATAN2, LOG, FACT,
// COMBIN, PERMUT, COMBINA, PERMUTATIONA, RAND), the bit operations, Roman
// numerals and the matrix functions MMULT and MUNIT.
//
// Arguments of TNDoubleArgToken functions arrive last first: values[0] is
// the last argument written. Results that are not finite become #NUM! in the
// evaluator, so the functions leave overflow to it.
//
// Decisions: ASINH, ACOSH, ATANH and COTH use the standard routines within
// the stated domain rules (ASINH(-1e8) is a number, COTH(800) is 1); TRUNC
// returns a value whose scaled magnitude reaches 2^53 unchanged instead of
// squeezing it into a 64-bit integer.

#include <cstdint>
#include <vector>

#include "spreadsheet/core/random.h"
#include "spreadsheet/formula/eval_context.h"
#include "spreadsheet/formula/function_tokens.h"

namespace dedodiv {

// The snap tolerance of the rounding functions: 8 units in the last place
// of v, 0 outside 1e-20 < |v| < 1e20.
double RoundingEpsilon(double v);

// One-number functions: ClassName::Calc(x) computes Expression.
#define DEDODIV_ONE_NUMBER_TOKEN(ClassName)                                                             \
  class ClassName : public TOneDoubleArgToken {                                                         \
   public:                                                                                              \
    using TOneDoubleArgToken::TOneDoubleArgToken;                                                       \
    DEDODIV_TOKEN_CLONE(ClassName)                                                                      \
    TFormulaValue Calc(double x, bool dates1904) override;                                              \
  };
DEDODIV_ONE_NUMBER_TOKEN(TSinToken)
DEDODIV_ONE_NUMBER_TOKEN(TCosToken)
DEDODIV_ONE_NUMBER_TOKEN(TTanToken)
DEDODIV_ONE_NUMBER_TOKEN(TAsinToken)
DEDODIV_ONE_NUMBER_TOKEN(TAcosToken)
DEDODIV_ONE_NUMBER_TOKEN(TAtanToken)
DEDODIV_ONE_NUMBER_TOKEN(TSinhToken)
DEDODIV_ONE_NUMBER_TOKEN(TCoshToken)
DEDODIV_ONE_NUMBER_TOKEN(TTanhToken)
DEDODIV_ONE_NUMBER_TOKEN(TAsinhToken)
DEDODIV_ONE_NUMBER_TOKEN(TAcoshToken)
DEDODIV_ONE_NUMBER_TOKEN(TAtanhToken)
DEDODIV_ONE_NUMBER_TOKEN(TCotToken)
DEDODIV_ONE_NUMBER_TOKEN(TACotToken)
DEDODIV_ONE_NUMBER_TOKEN(TCothToken)
DEDODIV_ONE_NUMBER_TOKEN(TACothToken)
DEDODIV_ONE_NUMBER_TOKEN(TCscToken)
DEDODIV_ONE_NUMBER_TOKEN(TCscHToken)
DEDODIV_ONE_NUMBER_TOKEN(TSecToken)
DEDODIV_ONE_NUMBER_TOKEN(TSecHToken)
DEDODIV_ONE_NUMBER_TOKEN(TRadiansToken)
DEDODIV_ONE_NUMBER_TOKEN(TDegreesToken)
DEDODIV_ONE_NUMBER_TOKEN(TExpToken)
DEDODIV_ONE_NUMBER_TOKEN(TLnToken)
DEDODIV_ONE_NUMBER_TOKEN(TLog10Token)
DEDODIV_ONE_NUMBER_TOKEN(TSqrtToken)
DEDODIV_ONE_NUMBER_TOKEN(TAbsToken)
DEDODIV_ONE_NUMBER_TOKEN(TSignToken)
DEDODIV_ONE_NUMBER_TOKEN(TIntToken)
DEDODIV_ONE_NUMBER_TOKEN(TMUnitToken)
#undef DEDODIV_ONE_NUMBER_TOKEN

class TPiToken : public TBaseFunctionToken {
 public:
  TPiToken(int32_t id, const TFunctionParams& params) : TBaseFunctionToken(0, id, params) {}
  DEDODIV_TOKEN_CLONE(TPiToken)
  TFormulaValue Evaluate(TParsedTokenList&, TWorkbookInfo&, TBaseAggregate&, TCalcState&, TCalcStack) override {
    return TFormulaValue(3.141592653589793);
  }
};

// FACT, and the factorial other functions use.
class TFactToken : public TOneDoubleArgToken {
 public:
  using TOneDoubleArgToken::TOneDoubleArgToken;
  DEDODIV_TOKEN_CLONE(TFactToken)
  TFormulaValue Calc(double x, bool dates1904) override;
  // n! for 0 <= n <= 170, multiplied in balanced groups of odd numbers; NaN
  // outside.
  static double Factorial(int32_t n);
  // The product of the next len odd numbers after next, advancing next.
  static double Product(int32_t len, int64_t& next);
};

// EVEN and ODD: away from zero to the next even or odd integer.
class TBaseOddEvenToken : public TOneDoubleArgToken {
 public:
  TBaseOddEvenToken(int32_t id, const TFunctionParams& params, bool odd) : TOneDoubleArgToken(id, params), FOdd(odd) {}
  DEDODIV_TOKEN_CLONE(TBaseOddEvenToken)
  TFormulaValue Calc(double x, bool dates1904) override;

 private:
  bool FOdd;
};

// Functions of a fixed count of numbers; Calc sees values[0] as the last
// argument.
#define DEDODIV_N_NUMBER_TOKEN(ClassName, Count)                                                        \
  class ClassName : public TNDoubleArgToken {                                                           \
   public:                                                                                              \
    ClassName(int32_t id, const TFunctionParams& params) : TNDoubleArgToken(Count, id, params) {}       \
    DEDODIV_TOKEN_CLONE(ClassName)                                                                      \
    TFormulaValue Calc(std::vector<double>& values, bool dates1904) override;                           \
  };
DEDODIV_N_NUMBER_TOKEN(TRoundToken, 2)
DEDODIV_N_NUMBER_TOKEN(TCeilingToken, 2)
DEDODIV_N_NUMBER_TOKEN(TFloorToken, 2)
DEDODIV_N_NUMBER_TOKEN(TModToken, 2)
DEDODIV_N_NUMBER_TOKEN(TPowerFuncToken, 2)
DEDODIV_N_NUMBER_TOKEN(TAtan2Token, 2)
#undef DEDODIV_N_NUMBER_TOKEN

// ROUNDUP (away from zero) and ROUNDDOWN (toward zero).
class TBaseRoundToken : public TNDoubleArgToken {
 public:
  TBaseRoundToken(int32_t id, const TFunctionParams& params, bool up)
      : TNDoubleArgToken(2, id, params), FUp(up) {}
  DEDODIV_TOKEN_CLONE(TBaseRoundToken)
  TFormulaValue Calc(std::vector<double>& values, bool dates1904) override;
  double DoRound(double a) const;

 private:
  bool FUp;
};

// Rounds toward (away from) zero at |significance|: the routines of CEILING
// and FLOOR that their precise and math forms share.
double CalcCeiling(double significance, double number, bool away);
double CalcFloor(double significance, double number, bool toward);

enum class TCeilingFloorKind : int32_t { CeilingPrecise = 0, FloorPrecise = 1, CeilingMath = 2, FloorMath = 3 };

// CEILING.PRECISE, ISO.CEILING, FLOOR.PRECISE, CEILING.MATH and FLOOR.MATH:
// a missing significance counts 1.
class TCeilingFloorPresToken : public TNDoubleArgToken {
 public:
  TCeilingFloorPresToken(int32_t argCount, int32_t id, const TFunctionParams& params, TCeilingFloorKind kind,
                         bool isIso = false)
      : TNDoubleArgToken(argCount, id, params), FKind(kind), IsIso(isIso) {}
  DEDODIV_TOKEN_CLONE(TCeilingFloorPresToken)
  void InitializeValues(std::vector<double>& values) override;
  TFormulaValue Calc(std::vector<double>& values, bool dates1904) override;

 private:
  TCeilingFloorKind FKind;
  bool IsIso;
};

class TTruncToken : public TBaseFunctionToken {
 public:
  using TBaseFunctionToken::TBaseFunctionToken;
  DEDODIV_TOKEN_CLONE(TTruncToken)
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
  static double Trunc(double x, double digits);
};

class TLogToken : public TBaseFunctionToken {
 public:
  using TBaseFunctionToken::TBaseFunctionToken;
  DEDODIV_TOKEN_CLONE(TLogToken)
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
};

enum class TPermutCombinKind : int32_t { Combin = 0, Permut = 1, Combina = 2, Permutationa = 3 };

class TBasePermutCombinToken : public TNDoubleArgToken {
 public:
  TBasePermutCombinToken(int32_t id, const TFunctionParams& params, TPermutCombinKind kind)
      : TNDoubleArgToken(2, id, params), FKind(kind) {}
  DEDODIV_TOKEN_CLONE(TBasePermutCombinToken)
  TFormulaValue Calc(std::vector<double>& values, bool dates1904) override;
  TFormulaValue DoCombin(int64_t n, int64_t k) const;

 private:
  TPermutCombinKind FKind;
};

// The binomial coefficient other functions use.
class TCombinToken {
 public:
  // 1 for k = n or k = 0; the multiply-then-divide product otherwise,
  // returned as soon as it is not finite.
  static double Combin(int64_t n, int64_t k);
};

// RAND: its own generator, reseeded for every copy.
class TRandToken : public TBaseFunctionToken {
 public:
  TRandToken(int32_t id, const TFunctionParams& params)
      : TBaseFunctionToken(0, id, params), FRandom(TRandom::Create()) {}
  TBaseParsedToken* MemberwiseClone() const override;
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;

 private:
  TRandom FRandom;
};

enum class TBitOp : int32_t { And = 0, Or = 1, Xor = 2, LShift = 3, RShift = 4 };

// BITAND, BITOR, BITXOR, BITLSHIFT and BITRSHIFT; index 0 is the last argument.
class TBaseBitOpToken : public TBaseFunctionToken {
 public:
  TBaseBitOpToken(int32_t id, const TFunctionParams& params, TBitOp op);
  DEDODIV_TOKEN_CLONE(TBaseBitOpToken)
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
  TFormulaValue Calc(int64_t a, int64_t b) const;

  int64_t MaxBitValA[2];
  int64_t MinBitValA[2];
  bool AllowFrac[2];

 private:
  TBitOp FOp;
};

class TRomanToken : public TBaseFunctionToken {
 public:
  using TBaseFunctionToken::TBaseFunctionToken;
  DEDODIV_TOKEN_CLONE(TRomanToken)
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
  // The numerals of number (0 or more) in form 0 (classic) to 4 (shortest);
  // other forms are classic; 0 is the empty text.
  static UString NumberToRoman(int32_t form, int32_t number);
};

class TArabicToken : public TOneStringArgToken {
 public:
  using TOneStringArgToken::TOneStringArgToken;
  DEDODIV_TOKEN_CLONE(TArabicToken)
  TFormulaValue Calc(const UString& s, bool dates1904) override;
};

class TMMultToken : public TBaseFunctionToken {
 public:
  TMMultToken(int32_t id, const TFunctionParams& params) : TBaseFunctionToken(2, id, params) {}
  DEDODIV_TOKEN_CLONE(TMMultToken)
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
};

}  // namespace dedodiv
