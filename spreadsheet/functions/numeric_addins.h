#pragma once
// The small numeric add-ins of the pack: DOLLARDE, DOLLARFR, EFFECT,
// NOMINAL, FACTDOUBLE, QUOTIENT, RANDBETWEEN, SERIESSUM and SQRTPI; the
// integer and test add-ins ISODD, ISEVEN, DELTA, GESTEP, MROUND, GCD, LCM
// and MULTINOMIAL; and CONVERT over its unit table.
//
// Decisions:
// - RANDBETWEEN draws lo + floor(u * (hi - lo + 1)), so every whole number
//   of the range, the bounds included, is equally likely; its generator is
//   shared by the process and drawn under a lock.
// - A SERIESSUM whose sum leaves the double range gives #NUM!.
// - GCD and LCM give #NUM! when a running value reaches 2^63, where the
//   remainders could no longer be taken in 64-bit integers.
// - CONVERT finds its units by their exact names (case-sensitive, no
//   trimming): a text that merely resembles a unit is no unit.

#include <cstdint>
#include <mutex>

#include "spreadsheet/core/random.h"
#include "spreadsheet/functions/radix_functions.h"

namespace dedodiv {

class TRandBetweenImpl final : public TUserDefinedFunction {
 public:
  TRandBetweenImpl() : TUserDefinedFunction(u"RANDBETWEEN"), rnd(TRandom::Create()) {}
  TFormulaValue Evaluate(const TUdfEventArgs& args, const std::vector<TFormulaValue>& p) override;
  // A whole number from lo to hi (both whole, lo <= hi) drawn with u.
  static double Draw(double lo, double hi, double u);
  // Replaces the generator (tests draw a known sequence).
  void Seed(const TRandom& generator);

 private:
  std::mutex FLock;
  TRandom rnd;
};

class TConvertImpl final : public TUserDefinedFunction {
 public:
  TConvertImpl() : TUserDefinedFunction(u"CONVERT") {}
  TFormulaValue Evaluate(const TUdfEventArgs& args, const std::vector<TFormulaValue>& p) override;
  static TFormulaValue DoConversion(double number, const UString& from, const UString& to);
};

// Appends the numeric add-ins and CONVERT to the add-in pack.
void AppendNumericAddins(TAddinList& list);

}  // namespace dedodiv
