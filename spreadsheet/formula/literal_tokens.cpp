// Evaluation, comparison and class changes of the literal tokens, and the
// array-constant side of the function cache.

#include "spreadsheet/formula/literal_tokens.h"

#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/formula/aggregate.h"
#include "spreadsheet/formula/eval_context.h"
#include "spreadsheet/formula/function_cache.h"
#include "spreadsheet/formula/function_token_cache.h"

namespace dedodiv {

TFunctionCache::TFunctionCache() : FFunctionTokens(std::make_unique<TFunctionTokenCache>()) {}
TFunctionCache::~TFunctionCache() = default;

TArrayDataToken* TFunctionCache::AddArrayToken(std::unique_ptr<TArrayDataToken> token) {
  FArrayTokens.push_back(std::move(token));
  return FArrayTokens.back().get();
}

TFormulaValue TIntDataToken::Evaluate(TParsedTokenList&, TWorkbookInfo&, TBaseAggregate&, TCalcState&, TCalcStack) {
  return Data;
}

bool TIntDataToken::Same(const TBaseParsedToken* other) const {
  return TBaseParsedToken::Same(other) && static_cast<const TIntDataToken*>(other)->Data.AsNumber() == Data.AsNumber();
}

TFormulaValue TNumDataToken::Evaluate(TParsedTokenList&, TWorkbookInfo&, TBaseAggregate&, TCalcState&, TCalcStack) {
  return TFormulaValue(Data);
}

bool TNumDataToken::Same(const TBaseParsedToken* other) const {
  return TBaseParsedToken::Same(other) && static_cast<const TNumDataToken*>(other)->Data == Data;
}

TStrDataToken::TStrDataToken(const UString& data, const UString& formulaText, bool checkLength) : Data(data) {
  if (checkLength && static_cast<int64_t>(Data.size()) > TZozConsts::Max_FormulaStringConstant())
    TZozMessages::ThrowException(TZozErr::ErrStringConstantInFormulaTooLong, {Data, formulaText});
}

TFormulaValue TStrDataToken::Evaluate(TParsedTokenList&, TWorkbookInfo&, TBaseAggregate&, TCalcState&, TCalcStack) {
  return TFormulaValue(Data);
}

bool TStrDataToken::Same(const TBaseParsedToken* other) const {
  return TBaseParsedToken::Same(other) && static_cast<const TStrDataToken*>(other)->Data == Data;
}

TFormulaValue TBoolDataToken::Evaluate(TParsedTokenList&, TWorkbookInfo&, TBaseAggregate&, TCalcState&, TCalcStack) {
  return TFormulaValue(Data);
}

bool TBoolDataToken::Same(const TBaseParsedToken* other) const {
  return TBaseParsedToken::Same(other) && static_cast<const TBoolDataToken*>(other)->Data == Data;
}

TFormulaValue TErrDataToken::Evaluate(TParsedTokenList&, TWorkbookInfo&, TBaseAggregate&, TCalcState&, TCalcStack) {
  return TFormulaValue(Data);
}

TFormulaValue TErrDataToken::EvaluateRef(TParsedTokenList&, TWorkbookInfo&, TCalcState&, TCalcStack) {
  return TFormulaValue(Data);
}

bool TErrDataToken::Same(const TBaseParsedToken* other) const {
  return TBaseParsedToken::Same(other) && static_cast<const TErrDataToken*>(other)->Data == Data;
}

TMissingArgDataToken& TMissingArgDataToken::Instance() {
  static TMissingArgDataToken instance;
  return instance;
}

TFormulaValue TMissingArgDataToken::Evaluate(TParsedTokenList&, TWorkbookInfo&, TBaseAggregate&, TCalcState&,
                                             TCalcStack) {
  return TFormulaValue::MissingArg();
}

TFormulaValue TArrayDataToken::Evaluate(TParsedTokenList&, TWorkbookInfo&, TBaseAggregate& aggregate, TCalcState&,
                                        TCalcStack) {
  if (Data == nullptr || Data->empty()) return TFormulaValue(TZozFormulaErrorValue::ErrValue);
  return aggregate.AggArray(TFormulaValue::FormulaValueArrayClone(*Data));
}

TBaseParsedToken* TArrayDataToken::FullClone(TFunctionCache& cache) {
  return cache.AddArrayToken(std::make_unique<TArrayDataToken>(FId, Data));
}

TBaseParsedToken* TArrayDataToken::SetId(int32_t id, TFunctionCache& cache) {
  if (id == FId) return this;
  return cache.AddArrayToken(std::make_unique<TArrayDataToken>(id, Data));
}

namespace {
size_t RowCount(const TFormulaValueArrayRef& a) { return a == nullptr || a->empty() ? 1 : a->size(); }
size_t ColCount(const TFormulaValueArrayRef& a) { return a == nullptr || a->empty() ? 0 : (*a)[0].size(); }
}  // namespace

bool TArrayDataToken::Same(const TBaseParsedToken* other) const {
  if (!TBaseParsedToken::Same(other)) return false;
  const TFormulaValueArrayRef& theirs = static_cast<const TArrayDataToken*>(other)->Data;
  if (RowCount(Data) != RowCount(theirs) || ColCount(Data) != ColCount(theirs)) return false;
  if (ColCount(Data) == 0) return true;
  for (size_t r = Data->size(); r-- > 0;) {
    const auto mine = (*Data)[r];
    const auto row = (*theirs)[r];
    // Ragged rows: compare what both hold, unequal lengths differ.
    if (mine.size() != row.size()) return false;
    for (size_t c = mine.size(); c-- > 0;)
      if (!(mine[c] == row[c])) return false;
  }
  return true;
}

}  // namespace dedodiv
