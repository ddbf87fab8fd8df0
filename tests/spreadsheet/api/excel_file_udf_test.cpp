// User-defined functions through the workbook object: registering, finding
// by either name in any case, the order of the registries, a call from a
// formula that recalculates, and refused registrations that leave nothing
// behind.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/values/unsupported_formula.h"
#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/values/formula_contents.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace api_test;

// Returns its first argument times a factor; counts its calls.
class TScale : public TUserDefinedFunction {
 public:
  TScale(std::u16string name, std::u16string internalName, double factor, int* calls = nullptr)
      : TUserDefinedFunction(std::move(name), std::move(internalName)), FFactor(factor), FCalls(calls) {}
  TFormulaValue Evaluate(const TUdfEventArgs& args, const std::vector<TFormulaValue>& values) override {
    if (FCalls) ++*FCalls;
    LastRow = args.Row();
    if (values.size() != 1 || !values[0].IsNumber()) return TFormulaValue(TZozFormulaErrorValue::ErrValue);
    return TFormulaValue(values[0].AsNumber() * FFactor);
  }
  int32_t LastRow = 0;

 private:
  double FFactor;
  int* FCalls;
};

std::unique_ptr<TScale> Scale(const char16_t* name, double factor) {
  return std::make_unique<TScale>(name, name, factor);
}

// The process-wide list is shared by every test: each test leaves it empty.
struct TGlobalsCleared {
  ~TGlobalsCleared() {
    DAziZada xls;
    xls.ClearUserDefinedFunctions(TUserDefinedFunctionScope::Global);
  }
};

double Evaluate(DAziZada& xls, const std::u16string& name, double x) {
  const TUdfEventArgs args(&xls, 1, 1, 1);
  const TFormulaValue v = xls.EvaluateUserDefinedFunction(name, args, {TFormulaValue(x)});
  return v.IsNumber() ? v.AsNumber() : -1;
}

TEST(ExcelFileUdf, AFormulaCallsTheFunctionAndRecalculates) {
  DAziZada xls;
  xls.NewFile(1);
  int calls = 0;
  xls.AddUserDefinedFunction(TUserDefinedFunctionScope::Local, TUserDefinedFunctionLocation::External,
                             std::make_unique<TScale>(u"TRIPLE", u"TRIPLE", 3, &calls));
  xls.SetCellValue(1, 1, 5.0, -1);
  xls.SetCellValue(1, 2, TCellValue(TFormula::Create(u"=triple(A1*1)+1")), -1);
  xls.Recalc(false);
  EXPECT_EQ(xls.GetCellValue(1, 2).AsFormula().FormulaResult().AsNumber(), 16);
  EXPECT_EQ(calls, 1);
  // The formula keeps the name as registered.
  EXPECT_EQ(xls.GetCellValue(1, 2).AsFormula().Text(), u"=TRIPLE(A1*1)+1");

  xls.SetCellValue(1, 1, 7.0, -1);
  xls.Recalc(false);
  EXPECT_EQ(xls.GetCellValue(1, 2).AsFormula().FormulaResult().AsNumber(), 22);

  // Without the function the formula is held: it keeps its result and the
  // workbook keeps owing the recalculation; a verifying recalculation gives
  // #NAME?. With the function back it is calculated again.
  EXPECT_TRUE(xls.RemoveUserDefinedFunction(TUserDefinedFunctionScope::Local, u"TRIPLE"));
  xls.SetCellValue(1, 1, 8.0, -1);
  xls.Recalc(true);
  EXPECT_EQ(xls.GetCellValue(1, 2).AsFormula().FormulaResult().AsNumber(), 22);
  EXPECT_TRUE(xls.Get_NeedsRecalc());
  xls.RecalcAndVerify();
  const TSingleFormulaValue missing = xls.GetCellValue(1, 2).AsFormula().FormulaResult();
  ASSERT_TRUE(missing.IsError());
  EXPECT_EQ(missing.AsError(), TZozFormulaErrorValue::ErrName);
  xls.AddUserDefinedFunction(TUserDefinedFunctionScope::Local, TUserDefinedFunctionLocation::External,
                             Scale(u"TRIPLE", 3));
  xls.Recalc(true);
  EXPECT_EQ(xls.GetCellValue(1, 2).AsFormula().FormulaResult().AsNumber(), 25);
  EXPECT_FALSE(xls.Get_NeedsRecalc());
}

TEST(ExcelFileUdf, ADoubleRegistrationIsRefusedAndLeavesNoHalfEntry) {
  DAziZada xls;
  xls.AddUserDefinedFunction(TUserDefinedFunctionScope::Local, TUserDefinedFunctionLocation::Internal,
                             std::make_unique<TScale>(u"SHOWN", u"_xludf.SHOWN", 2));
  // The internal name taken (in another case).
  EXPECT_EQ(MessageOf([&] {
              xls.AddUserDefinedFunction(TUserDefinedFunctionScope::Local, TUserDefinedFunctionLocation::Internal,
                                         std::make_unique<TScale>(u"OTHER", u"_XLUDF.shown", 5));
            }),
            "Duplicated key in uDictionary");
  // Only the display name taken: the new internal name is not left behind.
  EXPECT_EQ(MessageOf([&] {
              xls.AddUserDefinedFunction(TUserDefinedFunctionScope::Local, TUserDefinedFunctionLocation::Internal,
                                         std::make_unique<TScale>(u"shown", u"_xludf.NEW", 5));
            }),
            "Duplicated key in uDictionary");
  EXPECT_EQ(xls.GetUserDefinedFunction(u"_xludf.NEW"), nullptr);
  EXPECT_EQ(Evaluate(xls, u"_xludf.NEW", 1), -1);
  // The first registration is untouched.
  EXPECT_EQ(Evaluate(xls, u"_xludf.shown", 4), 8);
  EXPECT_EQ(xls.FindUserDefinedFunctionByDisplayName(u"Shown")->UserFunction->InternalName, u"_xludf.SHOWN");
}

TEST(ExcelFileUdf, LookupsFollowTheRegistriesAndBothNames) {
  TGlobalsCleared cleared;
  DAziZada xls;
  DAziZada other;
  xls.AddUserDefinedFunction(TUserDefinedFunctionScope::Global, TUserDefinedFunctionLocation::External,
                             Scale(u"FN", 10));
  xls.AddUserDefinedFunction(TUserDefinedFunctionScope::Local, TUserDefinedFunctionLocation::External,
                             Scale(u"FN", 100));
  // The workbook's own function hides the global one, only in that workbook.
  EXPECT_EQ(Evaluate(xls, u"fn", 1), 100);
  EXPECT_EQ(Evaluate(other, u"FN", 1), 10);
  EXPECT_TRUE(xls.RemoveUserDefinedFunction(TUserDefinedFunctionScope::Local, u"Fn"));
  EXPECT_EQ(Evaluate(xls, u"FN", 1), 10);
  EXPECT_FALSE(xls.RemoveUserDefinedFunction(TUserDefinedFunctionScope::Local, u"FN"));

  // A display name that differs: found by display name, or by internal name
  // through the internal look-up, but not the other way round.
  xls.AddUserDefinedFunction(TUserDefinedFunctionScope::Local, TUserDefinedFunctionLocation::Internal,
                             std::make_unique<TScale>(u"MY.FN", u"_xlfn.MY.FN", 2));
  EXPECT_NE(xls.FindUserDefinedFunctionByDisplayName(u"my.fn"), nullptr);
  EXPECT_NE(xls.GetUserDefinedFunction(u"_XLFN.MY.FN"), nullptr);
  EXPECT_EQ(xls.FindUserDefinedFunctionByDisplayName(u"_xlfn.MY.FN"), nullptr);
  EXPECT_EQ(xls.GetUserDefinedFunction(u"MY.FN"), nullptr);
  TUserDefinedFunctionLocation location = TUserDefinedFunctionLocation::External;
  EXPECT_TRUE(xls.IsDefinedFunction(u"_xlfn.my.fn", location));
  EXPECT_EQ(location, TUserDefinedFunctionLocation::Internal);
  EXPECT_TRUE(xls.RemoveUserDefinedFunction(TUserDefinedFunctionScope::Local, u"_xlfn.MY.FN"));
  EXPECT_EQ(xls.FindUserDefinedFunctionByDisplayName(u"MY.FN"), nullptr);
  EXPECT_EQ(xls.GetUserDefinedFunction(u"_xlfn.MY.FN"), nullptr);
  EXPECT_FALSE(xls.IsDefinedFunction(u"_xlfn.MY.FN", location));
  EXPECT_EQ(location, TUserDefinedFunctionLocation::External);
  // An unknown scope removes nothing.
  EXPECT_FALSE(xls.RemoveUserDefinedFunction(TUserDefinedFunctionScope(7), u"FN"));
  EXPECT_EQ(Evaluate(xls, u"FN", 1), 10);
}

// A function that removes itself from the global list while it runs: the
// registration found for the call keeps it alive to the end of the call.
class TSelfRemoving : public TUserDefinedFunction {
 public:
  TSelfRemoving() : TUserDefinedFunction(u"ONCE") {}
  TFormulaValue Evaluate(const TUdfEventArgs& args, const std::vector<TFormulaValue>&) override {
    static_cast<DAziZada*>(args.Xls())->RemoveUserDefinedFunction(TUserDefinedFunctionScope::Global, Name);
    return TFormulaValue(Name == u"ONCE" ? 1.0 : 0.0);  // reads this object after the removal
  }
};

TEST(ExcelFileUdf, AFunctionRemovedDuringItsCallStaysAliveUntilItReturns) {
  TGlobalsCleared cleared;
  DAziZada xls;
  xls.AddUserDefinedFunction(TUserDefinedFunctionScope::Global, TUserDefinedFunctionLocation::External,
                             std::make_unique<TSelfRemoving>());
  EXPECT_EQ(Evaluate(xls, u"ONCE", 0), 1);
  EXPECT_FALSE(xls.IsDefinedFunction(u"ONCE"));
  const TFormulaValue gone = xls.EvaluateUserDefinedFunction(u"ONCE", TUdfEventArgs(&xls, 1, 1, 1), {});
  ASSERT_TRUE(gone.IsError());
  EXPECT_EQ(gone.AsError(), TZozFormulaErrorValue::ErrName);
}

// Sums the squares of every number its arguments hold.
class TSumSquares : public TUserDefinedFunction, public IUserDefinedFunctionAggregator {
 public:
  TSumSquares() : TUserDefinedFunction(u"SUMSQUARES") {}
  bool Process(double value, TZozFormulaErrorValue&) override {
    FSum += value * value;
    ++Count;
    return true;
  }
  TFormulaValue Evaluate(const TUdfEventArgs& args, const std::vector<TFormulaValue>& values) override {
    FSum = 0;
    Count = 0;
    TZozFormulaErrorValue error = TZozFormulaErrorValue::ErrNA;
    if (!TryGetDoubleList(*args.Xls(), values, 0, -1, *this, error)) return TFormulaValue(error);
    return TFormulaValue(FSum);
  }
  int32_t Count = 0;

 private:
  double FSum = 0;
};

TFormulaValue Ref(int32_t top, int32_t left, int32_t bottom, int32_t right) {
  return TFormulaValue(TSingleFormulaValue::Create(TXls3DRange::Create(1, 1, top, left, bottom, right)));
}

TEST(ExcelFileUdf, ArgumentReadersReadCellsAndReportErrors) {
  DAziZada xls;
  xls.NewFile(1);
  xls.SetCellValue(1, 1, 3.0, -1);
  xls.SetCellValue(3, 1, 4.0, -1);
  xls.SetCellValue(1, 2, TCellValue(TFormula::Create(u"=1/0")), -1);
  xls.SetCellValue(2, 2, UString(u"text"), -1);
  xls.Recalc(true);
  using F = TUserDefinedFunction;
  TZozFormulaErrorValue error = TZozFormulaErrorValue::ErrNull;

  EXPECT_TRUE(F::CheckParameters({}, -1, error));
  EXPECT_FALSE(F::CheckParameters({TFormulaValue(1.0), TFormulaValue(TZozFormulaErrorValue::ErrDiv0),
                                   TFormulaValue(2.0)},
                                  2, error));
  EXPECT_EQ(error, TZozFormulaErrorValue::ErrValue);
  EXPECT_FALSE(F::CheckParameters({TFormulaValue(1.0), TFormulaValue(TZozFormulaErrorValue::ErrDiv0)}, 2, error));
  EXPECT_EQ(error, TZozFormulaErrorValue::ErrDiv0);

  double d = -1;
  EXPECT_TRUE(F::TryGetDouble(xls, TFormulaValue(true), d, error));
  EXPECT_EQ(d, 1);
  EXPECT_FALSE(F::TryGetDouble(xls, TFormulaValue(UString()), d, error));
  EXPECT_EQ(error, TZozFormulaErrorValue::ErrValue);
  EXPECT_TRUE(F::TryGetDouble(xls, Ref(3, 1, 3, 1), d, error));
  EXPECT_EQ(d, 4);
  // A formula cell gives its result.
  EXPECT_FALSE(F::TryGetDouble(xls, Ref(1, 2, 1, 2), d, error));
  EXPECT_EQ(error, TZozFormulaErrorValue::ErrDiv0);
  EXPECT_FALSE(F::TryGetDouble(xls, Ref(1, 1, 2, 1), d, error));
  EXPECT_EQ(error, TZozFormulaErrorValue::ErrValue);
  EXPECT_FALSE(F::TryGetDate(xls, TFormulaValue(-1.0), false, d, error));
  EXPECT_EQ(error, TZozFormulaErrorValue::ErrValue);
  EXPECT_TRUE(F::TryGetDate(xls, TFormulaValue(45000.75), true, d, error));
  EXPECT_EQ(d, 45000);
  std::u16string text;
  EXPECT_TRUE(F::TryGetString(xls, Ref(2, 2, 2, 2), text, error));
  EXPECT_EQ(text, u"text");

  TSumSquares sum;
  // Rows past the last used one add nothing; empty cells in used rows add 0.
  EXPECT_TRUE(F::TryGetDoubleList(xls, {Ref(1, 1, 10, 1), TFormulaValue(true)}, 0, -1, sum, error));
  EXPECT_EQ(sum.Count, 4);
  EXPECT_FALSE(F::TryGetDoubleList(xls, {Ref(1, 1, 3, 2)}, 0, -1, sum, error));
  EXPECT_EQ(error, TZozFormulaErrorValue::ErrDiv0);
  EXPECT_FALSE(F::TryGetDoubleList(xls, {Ref(2, 2, 2, 2)}, 0, -1, sum, error));
  EXPECT_EQ(error, TZozFormulaErrorValue::ErrValue);
}

TEST(ExcelFileUdf, AFunctionReadsTheRangeItIsGivenInAFormula) {
  DAziZada xls;
  xls.NewFile(1);
  xls.AddUserDefinedFunction(TUserDefinedFunctionScope::Local, TUserDefinedFunctionLocation::External,
                             std::make_unique<TSumSquares>());
  xls.SetCellValue(1, 1, 1.0, -1);
  xls.SetCellValue(2, 1, TCellValue(TFormula::Create(u"=A1+1")), -1);
  xls.SetCellValue(1, 3, TCellValue(TFormula::Create(u"=SUMSQUARES(A1:A2,3)")), -1);
  xls.Recalc(false);
  EXPECT_EQ(xls.GetCellValue(1, 3).AsFormula().FormulaResult().AsNumber(), 1 + 4 + 9);
  xls.SetCellValue(1, 1, 2.0, -1);
  xls.Recalc(false);
  EXPECT_EQ(xls.GetCellValue(1, 3).AsFormula().FormulaResult().AsNumber(), 4 + 9 + 9);
}

} }  // namespace
}  // namespace dedodiv
