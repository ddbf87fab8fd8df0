#pragma once
// The operands that carry their value inside the token: integers, numbers,
// strings, booleans, error constants, the omitted-argument marker and array
// constants. Scalar literals are owned by their list; the omitted-argument
// marker is one process instance; array constants belong to the workbook's
// function cache, never change after construction and may share their data
// between class variants (evaluation hands out a copy).

#include <cstdint>
#include <memory>

#include "spreadsheet/formula/parsed_token.h"

namespace dedodiv {

class TDataToken : public TBaseParsedToken {
 public:
  TDataToken() : TBaseParsedToken(0) {}
};

class TIntDataToken : public TDataToken {
 public:
  explicit TIntDataToken(int32_t value) : Data(value) {}
  explicit TIntDataToken(const TFormulaValue& value) : Data(value) {}
  DEDODIV_TOKEN_CLONE(TIntDataToken)
  int32_t Get_GetId() const override { return Ptg::Int; }
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
  TBaseParsedToken* Clone() override { return new TIntDataToken(Data); }
  bool Same(const TBaseParsedToken* other) const override;
  double GetData() const { return Data.AsNumber(); }

  TFormulaValue Data;
};

class TNumDataToken : public TDataToken {
 public:
  explicit TNumDataToken(double value) : Data(value) {}
  DEDODIV_TOKEN_CLONE(TNumDataToken)
  int32_t Get_GetId() const override { return Ptg::Num; }
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
  TBaseParsedToken* Clone() override { return new TNumDataToken(Data); }
  bool Same(const TBaseParsedToken* other) const override;
  double GetData() const { return Data; }

  double Data;
};

class TStrDataToken : public TDataToken {
 public:
  // With checkLength, a constant over the formula string limit raises
  // ErrStringConstantInFormulaTooLong naming it and the formula text.
  TStrDataToken(const UString& data, const UString& formulaText, bool checkLength);
  DEDODIV_TOKEN_CLONE(TStrDataToken)
  int32_t Get_GetId() const override { return Ptg::Str; }
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
  // Never checks the length.
  TBaseParsedToken* Clone() override { return new TStrDataToken(Data, UString(), false); }
  bool Same(const TBaseParsedToken* other) const override;
  const UString& GetData() const { return Data; }

  UString Data;
};

class TBoolDataToken : public TDataToken {
 public:
  explicit TBoolDataToken(bool value) : Data(value) {}
  DEDODIV_TOKEN_CLONE(TBoolDataToken)
  int32_t Get_GetId() const override { return Ptg::Bool; }
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
  TBaseParsedToken* Clone() override { return new TBoolDataToken(Data); }
  bool Same(const TBaseParsedToken* other) const override;
  bool GetData() const { return Data; }

  bool Data;
};

class TErrDataToken : public TDataToken {
 public:
  explicit TErrDataToken(TZozFormulaErrorValue value) : Data(value) {}
  DEDODIV_TOKEN_CLONE(TErrDataToken)
  int32_t Get_GetId() const override { return Ptg::Err; }
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
  // The error in reference context too.
  TFormulaValue EvaluateRef(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                            TCalcStack calcStack) override;
  TBaseParsedToken* Clone() override { return new TErrDataToken(Data); }
  bool Same(const TBaseParsedToken* other) const override;
  TZozFormulaErrorValue GetData() const { return Data; }

  TZozFormulaErrorValue Data;
};

// The marker of an omitted function argument.
class TMissingArgDataToken : public TStaticToken {
 public:
  static TMissingArgDataToken& Instance();
  DEDODIV_TOKEN_CLONE(TMissingArgDataToken)
  int32_t Get_GetId() const override { return Ptg::MissArg; }
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;

 private:
  TMissingArgDataToken() : TStaticToken(0) {}
  TMissingArgDataToken(const TMissingArgDataToken&) = default;
};

class TArrayDataToken : public TBaseParsedToken {
 public:
  // Adopts the array by reference; register the token with its workbook's
  // cache right away (TFunctionCache::AddArrayToken).
  TArrayDataToken(int32_t id, TFormulaValueArrayRef data) : TBaseParsedToken(0), FId(id), Data(std::move(data)) {}
  DEDODIV_TOKEN_CLONE(TArrayDataToken)
  int32_t Get_GetId() const override { return FId; }
  // A copy of the data handed to the aggregator; #VALUE! without data.
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
  TBaseParsedToken* Clone() override { return this; }
  // A new token sharing the data, registered in the cache.
  TBaseParsedToken* FullClone(TFunctionCache& cache) override;
  bool IsCached() const override { return true; }
  bool IsStatic() const override { return true; }
  // This token for its own identifier; otherwise a new token sharing the
  // data, registered in the cache (this one stays as it is).
  TBaseParsedToken* SetId(int32_t id, TFunctionCache& cache) override;
  // The same dimensions and equal elements; the identifier is not compared.
  bool Same(const TBaseParsedToken* other) const override;

  int32_t FId;
  TFormulaValueArrayRef Data;
};

}  // namespace dedodiv
