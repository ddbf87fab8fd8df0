#include "spreadsheet/functions/financial_functions.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "spreadsheet/core/zoz_math.h"
#include "spreadsheet/formula/formula_workbook.h"
#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/formula/token_list_builder.h"
#include "spreadsheet/functions/value_lift.h"

namespace dedodiv {

namespace {

using Err = TZozFormulaErrorValue;

TFormulaValue Error(Err e) { return TFormulaValue(e); }
TFormulaValue Number(double d) { return TFormulaValue(d); }

constexpr int32_t MaxSolverSteps = 150;

// Reads the arguments of one call from the last to the first; after a
// failure the arguments not read yet are skipped and Failure holds the
// result.
class TArgReader {
 public:
  // lift: where the call is made element by element over arrays (the
  // values come from it then, not from the list).
  TArgReader(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState, TCalcStack calcStack,
             int32_t count, TValueLift* lift = nullptr)
      : FList(list), FInfo(info), FCalcState(calcState), FCalcStack(calcStack), FLeft(count), FLift(lift) {}

  // One value: a one-element array gives its element; a larger one, read
  // from the list under a lift, makes the call element by element.
  bool Value(TFormulaValue& v) {
    --FLeft;
    if (FLift != nullptr && !FLift->FromList()) {
      v = FLift->Next();
    } else {
      v = ReadValue(FList, FInfo, FCalcState, FCalcStack);
      if (v.IsArray()) {
        if (FLift != nullptr) FLift->MeetArray();
        return Fail(Error(Err::ErrValue));
      }
    }
    if (v.IsError()) return Fail(v);
    return true;
  }
  // The next argument of the list as Value reads it: an error, a value or an
  // array of more than one element.
  static TFormulaValue ReadValue(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                                 TCalcStack calcStack) {
    TFormulaValue v;
    TFormulaValueArrayRef array;
    const TFormulaValue e = TBaseParsedToken::GetObjectArgument(list, info, calcState, calcStack, v, array);
    if (!e.IsEmpty()) return e;
    if (array == nullptr) return v;
    if (array->size() == 1 && (*array)[0].size() == 1) return TFormulaValue((*array)[0][0]);
    if (array->empty() || (*array)[0].empty()) return Error(Err::ErrValue);
    return TFormulaValue(array);
  }
  // A number as ExtToDouble reads it (texts of numbers and dates too).
  bool Number(double& d) {
    d = 0;
    TFormulaValue v;
    if (!Value(v)) return false;
    if (!TBaseParsedToken::ExtToDouble(v, d, FInfo.Dates1904)) return Fail(Error(Err::ErrValue));
    return true;
  }
  // Failure with the error e; the arguments left are skipped.
  bool Fail(const TFormulaValue& e) {
    Failure = e;
    if (FLeft > 0 && (FLift == nullptr || FLift->FromList())) FList.FlushOperands(FLeft);
    FLeft = 0;
    return false;
  }
  // Gives up with e after a successful read, skipping the arguments left.
  TFormulaValue Stop(Err e) {
    Fail(Error(e));
    return Failure;
  }

  TFormulaValue Failure;

 private:
  TParsedTokenList& FList;
  TWorkbookInfo& FInfo;
  TCalcState& FCalcState;
  TCalcStack FCalcStack;
  int32_t FLeft;
  TValueLift* FLift;
};

// --- Cash-flow lists ---

// The numbers of one NPV, IRR or MIRR argument, visited in formula order.
// simple: the argument was a single value, not a reference or an array.
template <class Visit>
TFormulaValue WalkCashFlows(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                            TCalcStack calcStack, bool textIsError, bool& simple, Visit&& visit) {
  TAddressArray addresses;
  TFormulaValueArrayRef array;
  simple = false;
  const Err err = TBaseParsedToken::GetRangeOrArray(list, info, calcState, calcStack, addresses, array,
                                                    Err::ErrValue, true, true, true, simple, info.Dates1904);
  if (err != NoErrorValue) return Error(err);
  if (array != nullptr) {
    for (const auto& row : *array)
      for (const TSingleFormulaValue& item : row) {
        const TFormulaValue v(item);
        if (v.IsError()) return v;
        if (v.IsNumber()) visit(v.AsNumber());
        else if (textIsError && simple && v.IsString()) return Error(Err::ErrValue);
      }
    return TFormulaValue();
  }
  if (TAddressList::Has3dRef(addresses)) return Error(Err::ErrValue);
  for (int32_t pair = TAddressList::Count(addresses) - 1; pair >= 0; --pair) {
    const TAddress& a1 = addresses[size_t(pair) * 2];
    const TAddress& a2 = addresses[size_t(pair) * 2 + 1];
    if (a1.Xls == nullptr || a2.Xls == nullptr) return Error(Err::ErrNA);
    const int32_t r1 = std::min(a1.Row, a2.Row), r2 = std::max(a1.Row, a2.Row);
    const int32_t c1 = std::min(a1.Col, a2.Col), c2 = std::max(a1.Col, a2.Col);
    const int32_t last = std::min(r2, BookOf(a1)->GetRowCount(a1.Sheet));
    for (int32_t r = r1; r <= last; ++r)
      for (int32_t c = c1; c <= c2; ++c) {
        const TFormulaValue v = TBaseParsedToken::ConvertToAllowedObject(
            BookOf(a1)->GetCellValueAndRecalc(a1.Sheet, r, c, -1, calcState, calcStack).ToFormulaValue(),
            info.Dates1904);
        if (v.IsError()) return v;
        if (v.IsNumber()) visit(v.AsNumber());
      }
  }
  return TFormulaValue();
}

// The running sums of one NPV pass.
struct TNpvSum {
  double Rate = 0;
  double Result = 0;
  double AcumRate = 1;
  int64_t Count = 0;
  TValueSign Sign = TValueSign::All;
  void Add(double value) {
    if (Sign == TValueSign::All || (Sign == TValueSign::Negative && value <= 0) ||
        (Sign == TValueSign::Positive && value >= 0))
      Result += value / AcumRate;
    AcumRate *= Rate + 1;
    ++Count;
  }
};

// Present value for the IRR solver: the values before the first non-zero
// one are left out and the rest discounted to it.
double CalcOptPv2(const std::vector<double>& dates, const std::vector<double>& values, double rate) {
  size_t i = 0;
  while (i < values.size() && values[i] == 0) ++i;
  const double x = rate + 1;
  double sum = 0;
  for (size_t j = values.size(); j-- > i;) {
    if (dates.empty()) sum = sum / x + values[j];
    else sum += values[j] / std::pow(x, (dates[j] - dates[i]) / 365.0);
  }
  return sum;
}

bool IsNumber(const TFormulaValue& v) { return v.IsNumber(); }

}  // namespace

// ------------------------------------------------------------ Annuities

namespace Annuity {

TFormulaValue CalcPV(double rate, double nPer, double pmt, double fv, int32_t pType) {
  if (rate == 0) return Number(-fv - pmt * nPer);
  const double p = std::pow(1 + rate, nPer);
  const double k = pType != 0 ? 1 + rate : 1;
  return Number((-fv - pmt * k * (p - 1) / rate) / p);
}

TFormulaValue CalcFV(double rate, double nPer, double pmt, double pv, int32_t pType) {
  if (rate == 0) return Number(-pv - pmt * nPer);
  const double p = std::pow(1 + rate, nPer);
  const double k = pType != 0 ? 1 + rate : 1;
  return Number(-(pv * p) - (k * pmt / rate) * (p - 1));
}

TFormulaValue CalcPMT(double rate, double nPer, double pv, double fv, int32_t pType) {
  if (rate == 0) return Number(-(fv + pv) / nPer);
  const double p = std::pow(1 + rate, nPer);
  const double k = pType != 0 ? 1 + rate : 1;
  return Number(-(fv + p * pv) / k / (p - 1) * rate);
}

TFormulaValue CalcNPer(double rate, double pmt, double pv, double fv, int32_t pType) {
  if (rate == 0) {
    if (pmt == 0) return Error(Err::ErrDiv0);
    return Number((-pv - fv) / pmt);
  }
  const double a = pType != 0 ? pmt * (1 + rate) / rate : pmt / rate;
  double n = a - fv, d = pv + a;
  if (n < 0 && d < 0) {
    n = -n;
    d = -d;
  } else if (d <= 0 || n <= 0) {
    return Error(Err::ErrNum);
  }
  return Number((std::log(n) - std::log(d)) / std::log(1 + rate));
}

TFormulaValue CalcIPMT(double rate, double per, double nPer, double pv, double fv, int32_t pType) {
  if (pType != 0 && per == 1) return Number(0);
  const TFormulaValue p = CalcPMT(rate, nPer, pv, fv, pType);
  if (!IsNumber(p)) return p;
  if (pType != 0) pv += p.AsNumber();
  const TFormulaValue b = CalcFV(rate, pType != 0 ? per - 2 : per - 1, p.AsNumber(), pv, 0);
  if (!IsNumber(b)) return b;
  return Number(rate * b.AsNumber());
}

TFormulaValue CalcPPMT(double rate, double per, double nPer, double pv, double fv, int32_t pType) {
  const TFormulaValue p = CalcPMT(rate, nPer, pv, fv, pType);
  const TFormulaValue i = CalcIPMT(rate, per, nPer, pv, fv, pType);
  if (!IsNumber(p)) return p;
  if (!IsNumber(i)) return i;
  return Number(p.AsNumber() - i.AsNumber());
}

}  // namespace Annuity

TFormulaValue TPVBaseToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                     TCalcState& calcState, TCalcStack calcStack) {
  return LiftOverArrays(
      list, FArgCount, [&] { return TArgReader::ReadValue(list, info, calcState, calcStack); },
      [&](TValueLift& lift) { return EvaluateValues(list, info, lift, calcState, calcStack); });
}

TFormulaValue TPVBaseToken::EvaluateValues(TParsedTokenList& list, TWorkbookInfo& info, TValueLift& lift,
                                           TCalcState& calcState, TCalcStack calcStack) {
  const bool hasPer = FKind == TAnnuityKind::IPMT || FKind == TAnnuityKind::PPMT;
  const int32_t count = FArgCount;
  TArgReader in(list, info, calcState, calcStack, count, &lift);
  double rate = 0, per = 0, nPer = 0, pv = 0, fv = 0;
  int32_t pType = 0;
  const int32_t extra = hasPer ? 1 : 0;
  if (count >= 5 + extra) {
    TFormulaValue v;
    double t = 0;
    if (!in.Value(v)) return in.Failure;
    if (!TBaseParsedToken::GetDouble(v, t, info.Dates1904)) return in.Stop(Err::ErrValue);
    pType = t != 0 ? 1 : 0;
  }
  for (int32_t skip = count - (5 + extra); skip > 0; --skip) {
    // Arguments past the payment type are not part of the call.
    TFormulaValue ignored;
    if (!in.Value(ignored)) return in.Failure;
  }
  if (count >= 4 + extra && !in.Number(fv)) return in.Failure;
  if (!in.Number(pv) || !in.Number(nPer)) return in.Failure;
  if (hasPer) {
    if (!in.Number(per)) return in.Failure;
    if (per <= 0 || per >= nPer + 1) return in.Stop(Err::ErrNum);
  }
  if (!in.Number(rate)) return in.Failure;
  switch (FKind) {
    case TAnnuityKind::PV: return Annuity::CalcPV(rate, nPer, pv, fv, pType);
    case TAnnuityKind::FV: return Annuity::CalcFV(rate, nPer, pv, fv, pType);
    case TAnnuityKind::NPer:
      if (rate <= -1) return Error(Err::ErrNum);
      return Annuity::CalcNPer(rate, nPer, pv, fv, pType);
    case TAnnuityKind::PMT:
      if (nPer == 0) return Error(Err::ErrDiv0);
      return Annuity::CalcPMT(rate, nPer, pv, fv, pType);
    case TAnnuityKind::IPMT: return Annuity::CalcIPMT(rate, per, nPer, pv, fv, pType);
    case TAnnuityKind::PPMT: return Annuity::CalcPPMT(rate, per, nPer, pv, fv, pType);
  }
  return Error(Err::ErrValue);
}

namespace {

// From this many periods on the cumulative sums are taken in closed form
// (the principal parts telescope into two balances), so a period count in
// the billions costs no more than a short one.
constexpr int64_t LongCumulativeRun = 100000;

TFormulaValue CalcCumClosed(double rate, double nPer, double pv, int32_t from, int32_t to, int32_t pType,
                            bool principal) {
  const TFormulaValue p = Annuity::CalcPMT(rate, nPer, pv, 0, pType);
  if (!IsNumber(p)) return p;
  const double pmt = p.AsNumber();
  const auto fv = [&](double periods, double start) { return Annuity::CalcFV(rate, periods, pmt, start, 0); };
  double principalSum = 0;
  if (pType == 0) {
    const TFormulaValue a = fv(from - 1, pv), b = fv(to, pv);
    if (!IsNumber(a)) return a;
    if (!IsNumber(b)) return b;
    principalSum = a.AsNumber() - b.AsNumber();
  } else {
    // Paying in advance: period 1 is all principal, period k >= 2 moves the
    // balance after the first payment from k - 2 to k - 1 periods.
    const int32_t first = std::max(from, 2);
    const TFormulaValue a = fv(first - 2, pv + pmt), b = fv(to - 1, pv + pmt);
    if (!IsNumber(a)) return a;
    if (!IsNumber(b)) return b;
    principalSum = a.AsNumber() - b.AsNumber() + (from == 1 ? pmt : 0);
  }
  if (principal) return Number(principalSum);
  return Number(static_cast<double>(int64_t{to} - from + 1) * pmt - principalSum);
}

}  // namespace

TFormulaValue TCumBaseToken::CalcCum(double rate, double nPer, double pv, double start, double end,
                                     int32_t pType, bool principal) {
  // The periods were checked to lie in 1..nPer; a count past the 32-bit
  // range is refused before converting.
  const double first = ZozMath::Ceiling(start, true), last = ZozMath::Floor(end, true);
  if (!(first <= 2147483647.0) || !(last <= 2147483647.0)) return Error(Err::ErrNA);
  const int32_t from = static_cast<int32_t>(first), to = static_cast<int32_t>(last);
  if (to < from) return Number(0);
  if (int64_t{to} - from >= LongCumulativeRun) return CalcCumClosed(rate, nPer, pv, from, to, pType, principal);
  double sum = 0;
  for (int32_t period = from; period <= to; ++period) {
    const TFormulaValue term = principal ? Annuity::CalcPPMT(rate, period, nPer, pv, 0, pType)
                                         : Annuity::CalcIPMT(rate, period, nPer, pv, 0, pType);
    if (!IsNumber(term)) return term;
    sum += term.AsNumber();
  }
  return Number(sum);
}

TFormulaValue TCumBaseToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                      TCalcState& calcState, TCalcStack calcStack) {
  return LiftOverArrays(
      list, FArgCount, [&] { return TArgReader::ReadValue(list, info, calcState, calcStack); },
      [&](TValueLift& lift) { return EvaluateValues(list, info, lift, calcState, calcStack); });
}

TFormulaValue TCumBaseToken::EvaluateValues(TParsedTokenList& list, TWorkbookInfo& info, TValueLift& lift,
                                            TCalcState& calcState, TCalcStack calcStack) {
  TArgReader in(list, info, calcState, calcStack, FArgCount, &lift);
  TFormulaValue typeValue;
  if (!in.Value(typeValue)) return in.Failure;
  if (!typeValue.IsNumber()) return in.Stop(Err::ErrValue);
  const double t = typeValue.AsNumber();
  if (t != 0 && t != 1) return in.Stop(Err::ErrNum);
  double end = 0, start = 0, pv = 0, nPer = 0, rate = 0;
  if (!in.Number(end)) return in.Failure;
  if (end < 1) return in.Stop(Err::ErrNum);
  if (!in.Number(start)) return in.Failure;
  if (start < 1 || start > end) return in.Stop(Err::ErrNum);
  if (!in.Number(pv)) return in.Failure;
  if (pv <= 0) return in.Stop(Err::ErrNum);
  if (!in.Number(nPer)) return in.Failure;
  if (nPer <= 0 || nPer < end) return in.Stop(Err::ErrNum);
  if (!in.Number(rate)) return in.Failure;
  if (rate <= 0) return Error(Err::ErrNum);
  return CalcCum(rate, nPer, pv, start, end, t == 1 ? 1 : 0, FPrincipal);
}

TFormulaValue TPDurationToken::Calc(std::vector<double>& values, bool) {
  const double fv = values[0], pv = values[1], rate = values[2];
  if (fv <= 0 || pv <= 0 || rate <= 0) return Error(Err::ErrNum);
  return Number((std::log(fv) - std::log(pv)) / std::log(rate + 1));
}

TFormulaValue TRRIToken::Calc(std::vector<double>& values, bool) {
  const double fv = values[0], pv = values[1], nPer = values[2];
  if (nPer == 0) return Error(Err::ErrNum);
  if (pv == 0 && fv == 0) return Number(0);
  if (pv == 0) return Error(Err::ErrNum);
  return Number(std::pow(fv / pv, 1 / nPer) - 1);
}

// ------------------------------------------------------------ Cash flows

TFormulaValue TNPVToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                  TCalcState& calcState, TCalcStack calcStack) {
  // The values are read last first but must be discounted first first:
  // gather each argument's numbers, then sum in formula order.
  const int32_t valueArgs = FArgCount - 1;
  std::vector<std::vector<double>> flows(size_t(std::max(valueArgs, 0)));
  bool anyReference = false;
  for (int32_t i = valueArgs - 1; i >= 0; --i) {
    bool simple = false;
    std::vector<double>& into = flows[size_t(i)];
    const TFormulaValue e = WalkCashFlows(list, info, calcState, calcStack, true, simple,
                                          [&into](double d) { into.push_back(d); });
    if (!e.IsEmpty()) {
      list.FlushOperands(i + 1);
      return e;
    }
    if (!simple) anyReference = true;
  }
  // The rate is a value: an array of rates gives the value at each.
  const TFormulaValue rateValue = TArgReader::ReadValue(list, info, calcState, calcStack);
  const auto npv = [&](const TFormulaValue& v) {
    if (v.IsError()) return v;
    double rate = 0;
    if (!TBaseParsedToken::ExtToDouble(v, rate, info.Dates1904)) return Error(Err::ErrValue);
    if (rate == -1) return Error(Err::ErrDiv0);
    TNpvSum sum;
    sum.Rate = rate;
    sum.AcumRate = rate + 1;
    for (const std::vector<double>& f : flows)
      for (double d : f) sum.Add(d);
    if (sum.Count > 0) return Number(sum.Result);
    return anyReference ? Number(0) : Error(Err::ErrValue);
  };
  if (!rateValue.IsArray()) return npv(rateValue);
  const TFormulaValueArrayRef rates = rateValue.AsArray();
  TFullArray r(rates->size());
  for (size_t i = 0; i < rates->size(); ++i)
    for (const TSingleFormulaValue& item : (*rates)[i]) r[i].push_back(npv(TFormulaValue(item)));
  return TBaseParsedToken::UnPack(TBaseParsedToken::Unpack(r));
}

namespace {

// The balance RATE drives to zero; err stays ErrNA for no error.
double EvalRate(double r, double nPer, double pmt, double pv, double fv, bool endOfPeriod, Err& err) {
  err = Err::ErrNA;
  if (r == 0) return pv + pmt * nPer + fv;
  if (r < -1 && nPer != std::trunc(nPer)) {
    err = Err::ErrNum;
    return 0;
  }
  // Growth through log1p and expm1 where the rate allows: r + 1 rounded
  // would blur the rate's last digits, and q - 1 would lose more.
  const double growth = r > -1 ? std::expm1(nPer * std::log1p(r)) : std::pow(r + 1, nPer) - 1;
  const double k = endOfPeriod ? 1 : r + 1;
  return pv * (growth + 1) + pmt * k * growth / r + fv;
}

// From a pair of rates the secant search has converged on, further secant
// steps while they keep shortening: the rate then carries every digit a
// double holds, not only those the stopping rule asked for. The rate whose
// value lies nearest to 0 is the result. valueAt answers NaN for a rate it
// cannot value.
template <typename TValueAt>
double PolishRate(const TValueAt& valueAt, double x0, double f0, double x1, double f1) {
  double best = std::fabs(f0) < std::fabs(f1) ? x0 : x1;
  double bestValue = std::min(std::fabs(f0), std::fabs(f1));
  double lastStep = std::numeric_limits<double>::infinity();
  for (int32_t step = 0; step < MaxSolverSteps && f1 != 0 && f1 != f0; ++step) {
    const double x2 = x1 - (x1 - x0) * f1 / (f1 - f0);
    const double length = std::fabs(x2 - x1);
    if (!std::isfinite(x2) || x2 <= -1 || !(length < lastStep) || length == 0) break;
    const double f2 = valueAt(x2);
    if (!std::isfinite(f2)) break;
    if (std::fabs(f2) <= bestValue) {
      best = x2;
      bestValue = std::fabs(f2);
    }
    lastStep = length;
    x0 = x1;
    f0 = f1;
    x1 = x2;
    f1 = f2;
  }
  return best;
}

}  // namespace

TFormulaValue TRateToken::CalcRate(double nPer, double pmt, double pv, double fv, bool endOfPeriod, double guess) {
  Err err = Err::ErrNA;
  double x0 = guess;
  double f0 = EvalRate(x0, nPer, pmt, pv, fv, endOfPeriod, err);
  if (err != Err::ErrNA) return Error(err);
  double x1 = f0 > 0 ? x0 / 2 : x0 * 2;
  double f1 = EvalRate(x1, nPer, pmt, pv, fv, endOfPeriod, err);
  if (err != Err::ErrNA) return Error(err);
  for (int32_t step = 0; step < MaxSolverSteps; ++step) {
    if (f1 == f0) {
      x0 = x0 < x1 ? x0 - 1e-5 : x0 + 1e-5;
      f0 = EvalRate(x0, nPer, pmt, pv, fv, endOfPeriod, err);
      if (err != Err::ErrNA) return Error(err);
      if (f1 == f0) return Error(Err::ErrDiv0);
    }
    const double x2 = x1 - (x1 - x0) * f1 / (f1 - f0);
    const double f2 = EvalRate(x2, nPer, pmt, pv, fv, endOfPeriod, err);
    if (err != Err::ErrNA) return Error(err);
    if (!std::isfinite(x2) || !std::isfinite(f2)) return Error(Err::ErrNum);
    if (std::fabs(f2) < 1e-7) {
      const auto valueAt = [&](double r) {
        Err e = Err::ErrNA;
        const double f = EvalRate(r, nPer, pmt, pv, fv, endOfPeriod, e);
        return e == Err::ErrNA ? f : std::numeric_limits<double>::quiet_NaN();
      };
      return Number(PolishRate(valueAt, x1, f1, x2, f2));
    }
    x0 = x1;
    f0 = f1;
    x1 = x2;
    f1 = f2;
  }
  return Error(Err::ErrNum);
}

TFormulaValue TRateToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                   TCalcState& calcState, TCalcStack calcStack) {
  return LiftOverArrays(
      list, FArgCount, [&] { return TArgReader::ReadValue(list, info, calcState, calcStack); },
      [&](TValueLift& lift) { return EvaluateValues(list, info, lift, calcState, calcStack); });
}

TFormulaValue TRateToken::EvaluateValues(TParsedTokenList& list, TWorkbookInfo& info, TValueLift& lift,
                                         TCalcState& calcState, TCalcStack calcStack) {
  TArgReader in(list, info, calcState, calcStack, FArgCount, &lift);
  double guess = 0.1, fv = 0, pv = 0, pmt = 0, nPer = 0;
  bool endOfPeriod = true;
  TFormulaValue v;
  if (FArgCount >= 6) {
    if (!in.Value(v)) return in.Failure;
    if (!TBaseParsedToken::GetDouble(v, guess, info.Dates1904)) return in.Stop(Err::ErrValue);
  }
  if (FArgCount >= 5) {
    double t = 0;
    if (!in.Value(v)) return in.Failure;
    if (!TBaseParsedToken::GetDouble(v, t, info.Dates1904)) return in.Stop(Err::ErrValue);
    endOfPeriod = t == 0;
  }
  if (FArgCount >= 4 && !in.Number(fv)) return in.Failure;
  if (!in.Number(pv) || !in.Number(pmt) || !in.Number(nPer)) return in.Failure;
  if (nPer <= 0) return Error(Err::ErrNum);
  return CalcRate(nPer, pmt, pv, fv, endOfPeriod, guess);
}

TFormulaValue TIRRToken::CalcIRR(double guess, const std::vector<double>& dates, const std::vector<double>& values) {
  if (values.size() <= 1) return Error(Err::ErrNum);
  double maxAbs = 0;
  for (double v : values) maxAbs = std::max(maxAbs, std::fabs(v));
  const double tol = maxAbs * 1e-9;
  double x0 = guess;
  double f0 = CalcOptPv2(dates, values, x0);
  double x1 = f0 > 0 ? x0 + 1e-5 : x0 - 1e-5;
  if (x1 <= -1) return Error(Err::ErrNum);
  double f1 = CalcOptPv2(dates, values, x1);
  for (int32_t step = 0; step < MaxSolverSteps; ++step) {
    if (f1 == f0) {
      x0 = x1 > x0 ? x0 - 1e-5 : x0 + 1e-5;
      f0 = CalcOptPv2(dates, values, x0);
      if (f1 == f0) return Error(Err::ErrDiv0);
    }
    double x2 = x1 - (x1 - x0) * f1 / (f1 - f0);
    if (x2 <= -1) x2 = (x1 - 1) * 0.5;
    const double f2 = CalcOptPv2(dates, values, x2);
    if (!std::isfinite(x2) || std::isnan(f2)) return Error(Err::ErrNum);
    if (std::fabs(f2) < tol && std::fabs(x1 - x2) < 1e-7) {
      const auto valueAt = [&](double r) { return CalcOptPv2(dates, values, r); };
      return Number(PolishRate(valueAt, x1, f1, x2, f2));
    }
    x0 = x1;
    f0 = f1;
    x1 = x2;
    f1 = f2;
  }
  return Error(Err::ErrNum);
}

TFormulaValue TIRRToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                  TCalcState& calcState, TCalcStack calcStack) {
  double guess = 0.1;
  if (FArgCount > 1) {
    TArgReader in(list, info, calcState, calcStack, FArgCount);
    if (!in.Number(guess)) return in.Failure;
  }
  if (guess <= -1) {
    list.FlushOperands(1);
    return Error(Err::ErrValue);
  }
  std::vector<double> values;
  bool simple = false;
  const TFormulaValue e =
      WalkCashFlows(list, info, calcState, calcStack, true, simple, [&values](double d) { values.push_back(d); });
  if (!e.IsEmpty()) return e;
  if (values.size() < 2) return Error(Err::ErrNum);
  return CalcIRR(guess, {}, values);
}

TFormulaValue TMIRRToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                   TCalcState& calcState, TCalcStack calcStack) {
  TArgReader in(list, info, calcState, calcStack, FArgCount);
  double reinvest = 0, finance = 0;
  if (!in.Number(reinvest) || !in.Number(finance)) return in.Failure;
  std::vector<double> values;
  bool simple = false;
  const TFormulaValue e =
      WalkCashFlows(list, info, calcState, calcStack, true, simple, [&values](double d) { values.push_back(d); });
  if (!e.IsEmpty()) return e;
  if (finance == -1 || reinvest == -1) return Error(Err::ErrDiv0);
  TNpvSum negative, positive;
  negative.Rate = finance;
  negative.AcumRate = finance + 1;
  negative.Sign = TValueSign::Negative;
  positive.Rate = reinvest;
  positive.AcumRate = reinvest + 1;
  positive.Sign = TValueSign::Positive;
  for (double d : values) {
    negative.Add(d);
    positive.Add(d);
  }
  const double n = static_cast<double>(negative.Count);
  if (negative.Count == 0 || positive.Count == 0) return Error(Err::ErrDiv0);
  const double num = -positive.Result * std::pow(1 + reinvest, n);
  const double den = (1 + finance) * negative.Result;
  if (den == 0) return Error(Err::ErrDiv0);
  return Number(std::pow(num / den, 1 / (n - 1)) - 1);
}

// ------------------------------------------------------------ Depreciation

TFormulaValue TDeprBaseToken::CalcDB(double cost, double salvage, double life, int32_t period, int32_t month) {
  const double rate = ZozMath::Round(1 - std::pow(salvage / cost, 1 / life), 3);
  double dep = cost * rate * month / 12;
  double total = dep;
  const double wholeLife = std::trunc(life);
  const double n = std::min(static_cast<double>(period), wholeLife);
  for (int32_t year = 2; year <= n; ++year) {
    dep = (cost - total) * rate;
    total += dep;
  }
  if (period > wholeLife) dep = (cost - total) * rate * (12 - month) / 12;
  return Number(dep);
}

TFormulaValue TDeprBaseToken::CalcDDB(double cost, double salvage, double life, double period, double factor) {
  if (life < 2) return Number(cost - salvage);
  if (life == 2) return Number(period > 1 ? 0 : cost - salvage);
  if (period <= 1) return Number(std::min(cost * factor / life, cost - salvage));
  const double r = (life - factor) / life;
  double dep = factor * cost / life * std::pow(r, period - 1);
  const double excess = salvage - cost * std::pow(r, period);
  if (excess > 0) dep -= excess;
  return Number(dep >= 0 ? dep : 0);
}

TFormulaValue TDeprBaseToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                       TCalcState& calcState, TCalcStack calcStack) {
  return LiftOverArrays(
      list, FArgCount, [&] { return TArgReader::ReadValue(list, info, calcState, calcStack); },
      [&](TValueLift& lift) { return EvaluateValues(list, info, lift, calcState, calcStack); });
}

TFormulaValue TDeprBaseToken::EvaluateValues(TParsedTokenList& list, TWorkbookInfo& info, TValueLift& lift,
                                             TCalcState& calcState, TCalcStack calcStack) {
  TArgReader in(list, info, calcState, calcStack, FArgCount, &lift);
  int32_t month = 12;
  double factor = 2;
  if (FArgCount > 4) {
    if (FKind == TDeprKind::DB) {
      TFormulaValue v;
      if (!in.Value(v)) return in.Failure;
      Err err = Err::ErrValue;
      if (!TBaseParsedToken::GetInt(v, month, err)) return in.Stop(err);
      if (month < 1 || month > 12) return in.Stop(Err::ErrNum);
    } else {
      if (!in.Number(factor)) return in.Failure;
      if (factor <= 0) return in.Stop(Err::ErrNum);
    }
  }
  const bool check = FKind != TDeprKind::SLN;
  double period = 0, life = 0, salvage = 0, cost = 0;
  if (FArgCount >= 4) {
    if (!in.Number(period)) return in.Failure;
    if (check && period <= 0) return in.Stop(Err::ErrNum);
  }
  if (!in.Number(life)) return in.Failure;
  if (check && life < 0) return in.Stop(Err::ErrNum);
  if (!in.Number(salvage)) return in.Failure;
  if (check && salvage < 0) return in.Stop(Err::ErrNum);
  if (!in.Number(cost)) return in.Failure;
  switch (FKind) {
    case TDeprKind::DB: {
      if (cost < 0) return Error(Err::ErrNum);
      // The period is range-checked before the integer conversion: past
      // the 32-bit range it is #N/A, as a failed conversion reports.
      if (period > life + 1) return Error(Err::ErrNum);
      if (!(period < 2147483648.0)) return Error(Err::ErrNA);
      int32_t p = static_cast<int32_t>(std::trunc(period));
      if (p == 0) p = 1;
      if (p > life + 1 || (month == 12 && p > life)) return Error(Err::ErrNum);
      if (cost == 0) return Number(0);
      return CalcDB(cost, salvage, life, p, month);
    }
    case TDeprKind::DDB:
      if (cost < 0 || period > life) return Error(Err::ErrNum);
      if (cost == 0) return Number(0);
      return CalcDDB(cost, salvage, life, period, factor);
    case TDeprKind::SLN:
      if (cost == 0) return Number(0);
      if (life == 0) return Error(Err::ErrDiv0);
      return Number((cost - salvage) / life);
    case TDeprKind::SYD:
      if (period > life) return Error(Err::ErrNum);
      if (cost == 0) return Number(0);
      return Number((cost - salvage) * (life - period + 1) * 2 / (life * (life + 1)));
  }
  return Error(Err::ErrValue);
}

// ------------------------------------------------------------ Registration

namespace {

template <TAnnuityKind Kind>
std::unique_ptr<TBaseFunctionToken> MakeAnnuity(int32_t id, const TFunctionParams& p, uint8_t argCount) {
  return std::make_unique<TPVBaseToken>(argCount, id, p, Kind);
}

template <TDeprKind Kind>
std::unique_ptr<TBaseFunctionToken> MakeDepr(int32_t id, const TFunctionParams& p, uint8_t argCount) {
  const uint8_t count = Kind == TDeprKind::SLN ? 3 : (Kind == TDeprKind::SYD ? 4 : argCount);
  return std::make_unique<TDeprBaseToken>(count, id, p, Kind);
}

template <bool Principal>
std::unique_ptr<TBaseFunctionToken> MakeCum(int32_t id, const TFunctionParams& p, uint8_t) {
  return std::make_unique<TCumBaseToken>(id, p, Principal);
}

template <class T>
std::unique_ptr<TBaseFunctionToken> MakeWithCount(int32_t id, const TFunctionParams& p, uint8_t argCount) {
  return std::make_unique<T>(argCount, id, p);
}

template <class T>
std::unique_ptr<TBaseFunctionToken> MakeFixed(int32_t id, const TFunctionParams& p, uint8_t) {
  return std::make_unique<T>(id, p);
}

}  // namespace

void RegisterFinancialFunctions() {
  using FunctionTokenFactory::Register;
  Register(56, MakeAnnuity<TAnnuityKind::PV>);
  Register(57, MakeAnnuity<TAnnuityKind::FV>);
  Register(58, MakeAnnuity<TAnnuityKind::NPer>);
  Register(59, MakeAnnuity<TAnnuityKind::PMT>);
  Register(167, MakeAnnuity<TAnnuityKind::IPMT>);
  Register(168, MakeAnnuity<TAnnuityKind::PPMT>);
  Register(606, MakeCum<false>);
  Register(607, MakeCum<true>);
  Register(565, MakeFixed<TPDurationToken>);
  Register(566, MakeFixed<TRRIToken>);
  Register(11, MakeWithCount<TNPVToken>);
  Register(60, MakeWithCount<TRateToken>);
  Register(61, MakeWithCount<TMIRRToken>);
  Register(62, MakeWithCount<TIRRToken>);
  Register(247, MakeDepr<TDeprKind::DB>);
  Register(144, MakeDepr<TDeprKind::DDB>);
  Register(142, MakeDepr<TDeprKind::SLN>);
  Register(143, MakeDepr<TDeprKind::SYD>);
}

}  // namespace dedodiv
