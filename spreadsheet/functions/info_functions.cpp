// The IS functions, ERROR.TYPE, NA, TYPE and ISREF.

#include "spreadsheet/functions/info_functions.h"

#include "spreadsheet/formula/token_list.h"

namespace dedodiv {

namespace {

using Err = TZozFormulaErrorValue;

TFormulaValue Bool(bool b) { return TFormulaValue(b); }

}  // namespace

TFormulaValue TLogicalToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                      TCalcState& calcState, TCalcStack calcStack) {
  const TFormulaValue v = list.EvaluateToken(info, calcState, calcStack);
  if (!v.IsArray()) return Calc(v);
  const TFormulaValueArrayRef a = v.AsArray();
  if (a == nullptr) return Calc(TFormulaValue());
  TFullArray r(a->size());
  for (size_t i = 0; i < a->size(); ++i) {
    r[i].resize((*a)[i].size());
    for (size_t j = 0; j < (*a)[i].size(); ++j)
      r[i][j] = Calc(GetItem(a, static_cast<int32_t>(i), static_cast<int32_t>(j)));
  }
  return UnPack(Unpack(r));
}

TFormulaValue TIsNAToken::Calc(const TFormulaValue& v) { return Bool(v.IsError() && v.AsError() == Err::ErrNA); }
TFormulaValue TIsErrorToken::Calc(const TFormulaValue& v) { return Bool(v.IsError()); }
TFormulaValue TIsErrToken::Calc(const TFormulaValue& v) { return Bool(v.IsError() && v.AsError() != Err::ErrNA); }
TFormulaValue TIsTextToken::Calc(const TFormulaValue& v) { return Bool(v.IsString()); }
TFormulaValue TIsNonTextToken::Calc(const TFormulaValue& v) { return Bool(!v.IsString()); }
TFormulaValue TIsNumberToken::Calc(const TFormulaValue& v) { return Bool(v.IsNumber()); }
TFormulaValue TIsLogicalToken::Calc(const TFormulaValue& v) { return Bool(v.IsBoolean()); }
TFormulaValue TIsBlankToken::Calc(const TFormulaValue& v) { return Bool(v.IsEmpty()); }

TFormulaValue TErrorTypeToken::Calc(const TFormulaValue& v) {
  if (!v.IsError()) return TFormulaValue(Err::ErrNA);
  switch (v.AsError()) {
    case Err::ErrNull: return TFormulaValue(1.0);
    case Err::ErrDiv0: return TFormulaValue(2.0);
    case Err::ErrValue: return TFormulaValue(3.0);
    case Err::ErrRef: return TFormulaValue(4.0);
    case Err::ErrName: return TFormulaValue(5.0);
    case Err::ErrNum: return TFormulaValue(6.0);
    case Err::ErrNA: return TFormulaValue(7.0);
    case Err::ErrGettingData: return TFormulaValue(8.0);
    case Err::ErrCalc: return TFormulaValue(9.0);
    case Err::ErrSpill: return TFormulaValue(10.0);
    case Err::ErrField: return TFormulaValue(11.0);
  }
  return TFormulaValue(Err::ErrNA);
}

TFormulaValue TTypeToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                   TCalcState& calcState, TCalcStack calcStack) {
  const TFormulaValue v = list.EvaluateToken(info, calcState, calcStack);
  if (v.IsLambda()) return TFormulaValue(128.0);
  if (v.IsArray()) return TFormulaValue(64.0);
  const TFormulaValue s = ConvertToAllowedObject(v, info.Dates1904);
  if (s.IsNumber() || s.IsEmpty()) return TFormulaValue(1.0);
  if (s.IsString()) return TFormulaValue(2.0);
  if (s.IsBoolean()) return TFormulaValue(4.0);
  return TFormulaValue(16.0);
}

TFormulaValue TIsRefToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                    TCalcState& calcState, TCalcStack calcStack) {
  const TFormulaValue v = list.EvaluateTokenRef(info, calcState, calcStack);
  if (!v.IsCellAddress()) return Bool(false);
  TAddressArray addresses;
  if (GetRange(v, addresses, Err::ErrRef) != NoErrorValue) return Bool(false);
  if (addresses.size() == 1) return Bool(true);
  if (addresses.size() == 2)
    return Bool(addresses[0].Xls == addresses[1].Xls && addresses[0].Sheet == addresses[1].Sheet);
  return Bool(false);
}

}  // namespace dedodiv
