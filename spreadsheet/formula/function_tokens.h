#pragma once
// The bases of the worksheet-function tokens. A function token is shared:
// one instance per function, identifier and argument count lives in the
// workbook's function cache and every list built with that cache points to
// it, so lists never free function tokens. The evaluation templates for one
// number, one text and a fixed count of numbers are declared here; the
// concrete functions derive from them. The bodies are the shared operations
// of TFunctionTokens (function_token_cache.cpp).

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/formula/formula_errors.h"
#include "spreadsheet/formula/parsed_token.h"

namespace dedodiv {

class TCellFunctionData;

struct TFunctionParams {
  TFunctionCache* FunctionCache = nullptr;
  const TCellFunctionData* FuncData = nullptr;
  static TFunctionParams Create(const TCellFunctionData* funcData, TFunctionCache* functionCache) {
    return TFunctionParams{functionCache, funcData};
  }
};

class TBaseFunctionToken : public TBaseParsedToken {
 public:
  TBaseFunctionToken(int32_t argCount, int32_t id, const TFunctionParams& params)
      : TBaseParsedToken(argCount), FId(id), FuncData(params.FuncData) {}
  int32_t Get_GetId() const override { return FId; }
  TBaseParsedToken* Clone() override { return this; }
  bool IsCached() const override { return true; }
  bool IsStatic() const override { return true; }
  void ChangeReturnType(int32_t id) override { FId = id; }
  // The same identifier, argument count and function-table entry.
  bool Same(const TBaseParsedToken* other) const override;
  // The equal token of the cache's function tokens, or a copy registered
  // there.
  TBaseParsedToken* FullClone(TFunctionCache& cache) override;
  TBaseParsedToken* SetId(int32_t id, TFunctionCache& cache) override;
  const TCellFunctionData* GetFunctionData() const { return FuncData; }

  // What the flat array walk (flat_array_eval.h) needs to apply a function
  // element by element on its vectors. A function of one argument whose
  // value over an array is its value for each element as it stands, errors
  // included (ISNUMBER, ISBLANK, VALUE...): true, with its value for one
  // element in TestValue.
  virtual bool TestsEachValue() const { return false; }
  virtual TFormulaValue TestValue(const TFormulaValue&, bool /*dates1904*/) { return TFormulaValue(); }
  // A function whose Evaluate is DoArguments over these argument types and
  // defaults (in the order of the call) with DoOneArg: true with them.
  virtual bool ElementArguments(std::vector<TFormulaValue>&, std::vector<TArgType>&) const { return false; }
  // DoOneArg for many elements whose arguments marked in `same` are the
  // same at each (values holds them, read as DoArguments reads them; one
  // a given argument), with what they give worked out once (the text SEARCH
  // looks for...): null where the function works nothing out ahead.
  class TElementCall {
   public:
    virtual ~TElementCall() = default;
    // DoOneArg's value for one element's values: one a value of
    // ElementArguments, in its order, the defaults past the call's.
    virtual TFormulaValue Call(const std::vector<const TFormulaValue*>& values) = 0;
  };
  virtual std::unique_ptr<TElementCall> PrepareElements(const std::vector<TFormulaValue>& /*values*/,
                                                        const std::vector<bool>& /*same*/) const {
    return nullptr;
  }
  // A function whose Evaluate is CalcSingleArguments (text_functions.h) with
  // this calculation for one set of values (values[0] the first argument):
  // true for it.
  virtual bool CalcsSingleValues() const { return false; }
  virtual TFormulaValue CalcSingleValues(TWorkbookInfo&, std::vector<TFormulaValue>&) { return TFormulaValue(); }

 protected:
  int32_t FId;
  const TCellFunctionData* FuncData;
};

// The attribute by which binary formulas write SUM of one argument. It is a
// SUM call of one argument under the attribute's identifier: evaluated by
// the SUM token the function library provides, printed as SUM(...). One
// shared instance; a new identifier or another workbook's cache keeps it.
class TAttrSumToken : public TBaseFunctionToken {
 public:
  static TAttrSumToken& Instance();
  // Whether the function library has registered SUM (else the attribute
  // evaluates as an unsupported function does).
  static bool Calculable();
  TBaseParsedToken* MemberwiseClone() const override { return const_cast<TAttrSumToken*>(this); }
  TBaseParsedToken* FullClone(TFunctionCache&) override { return this; }
  TBaseParsedToken* SetId(int32_t, TFunctionCache&) override { return this; }
  void ChangeReturnType(int32_t) override {}
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;

 private:
  TAttrSumToken();
  std::unique_ptr<TBaseFunctionToken> RegisteredSum() const;
};

class TOneDoubleArgToken : public TBaseFunctionToken {
 public:
  TOneDoubleArgToken(int32_t id, const TFunctionParams& params) : TBaseFunctionToken(1, id, params) {}
  // The argument as a number, broadcast over arrays, into Calc.
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
  virtual TFormulaValue Calc(double x, bool dates1904) = 0;
};

class TOneStringArgToken : public TBaseFunctionToken {
 public:
  TOneStringArgToken(int32_t id, const TFunctionParams& params) : TBaseFunctionToken(1, id, params) {}
  // The argument as a text, broadcast over arrays, into Calc.
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
  virtual TFormulaValue Calc(const UString& s, bool dates1904) = 0;
};

// Arguments arrive last first: the argument at position k of the call is
// values[argCount - 1 - k].
class TNDoubleArgToken : public TBaseFunctionToken {
 public:
  using TBaseFunctionToken::TBaseFunctionToken;
  // The arguments as numbers into Calc.
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
  virtual void InitializeValues(std::vector<double>&) {}
  virtual TFormulaValue Calc(std::vector<double>& values, bool dates1904) = 0;
};

// An element of an array result as its function gave it, except that a
// number that is not finite (the logarithm of 0, an exponential past the
// largest double) is #NUM!: a single result becomes #NUM! where the formula
// takes it, and an element must read as that error to whatever takes the
// array (ISERROR, IFERROR, a text made of it).
inline TFormulaValue FiniteElement(TFormulaValue v) {
  if (v.IsNumber() && !std::isfinite(v.AsNumber())) return TFormulaValue(TZozFormulaErrorValue::ErrNum);
  return v;
}

// One element of an array result of the templates above: the calculation,
// with its failures as error values (a conversion failure is #N/A in the
// one-argument templates and #NUM! in the others).
template <class Calc>
TFormulaValue CalcFunctionElement(Calc&& calc, TZozFormulaErrorValue onConvertError) {
  try {
    return FiniteElement(calc());
  } catch (const EMathError&) {
    return TFormulaValue(TZozFormulaErrorValue::ErrNum);
  } catch (const EConvertError&) {
    // Caught before the library's root, from which it derives.
    return TFormulaValue(onConvertError);
  } catch (const EDedoDivException&) {
    return TFormulaValue(TZozFormulaErrorValue::ErrNA);
  } catch (const Exception&) {
    return TFormulaValue(TZozFormulaErrorValue::ErrNA);
  }
}

enum class TCriteriaType : int32_t { EQ = 0, NE = 1, GT = 2, GE = 3, LT = 4, LE = 5 };

}  // namespace dedodiv
