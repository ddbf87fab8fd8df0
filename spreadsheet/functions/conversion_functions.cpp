// TEXT, VALUE, T and N.

#include "spreadsheet/functions/conversion_functions.h"

#include "spreadsheet/core/zoz_date_time.h"
#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/functions/reference_functions.h"
#include "spreadsheet/functions/text_functions.h"
#include "spreadsheet/values/number_format.h"
#include "spreadsheet/values/text_to_value.h"

namespace dedodiv {

namespace {

using Err = TZozFormulaErrorValue;

TFormulaValue Error(Err e) { return TFormulaValue(e); }

}  // namespace

TFormulaValue TTextToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                   TCalcState& calcState, TCalcStack calcStack) {
  std::vector<TFormulaValue> values;
  const TFormulaValue e = ReadSingleArguments(list, info, calcState, calcStack, 2, values);
  if (!e.IsEmpty()) return e;
  const UString format = FunctionValueText(values[1]);
  TFormulaValue value = values[0];
  double d = 0;
  if ((value.IsNumber() || value.IsString() || value.IsEmpty()) && GetDouble(value, d, info.Dates1904))
    value = TFormulaValue(d);
  if (value.IsNumber() && format.empty()) return TFormulaValue(UString());
  TFormatInput input;
  if (value.IsNumber())
    input = TFormatInput::FromNumber(value.AsNumber());
  else if (value.IsBoolean())
    input = TFormatInput::FromBoolean(value.AsBoolean());
  else
    input = TFormatInput::FromText(FunctionValueText(value));
  TNumberFormatWorkbook workbook;
  workbook.OptionsDates1904 = info.Dates1904;
  UString text = TZozNumberFormat::FormatValue(input, format, &workbook);
  if (static_cast<int64_t>(text.size()) > MaxFormulaTextLength) return Error(Err::ErrValue);
  return TFormulaValue(std::move(text));
}

TFormulaValue TValueToken::CalcValue(const TFormulaValue& v, bool dates1904) {
  if (v.IsError()) return v;
  if (v.IsString()) {
    const UString& s = v.AsString();
    if (s.empty()) return Error(Err::ErrValue);
    double d = 0;
    if (ConvertToNumber(s, CultureInfo::CurrentCulture, d)) return TFormulaValue(d);
    double date = 0, serial = 0;
    if (ConvertDateToNumber(s, dates1904, date) && TZozDateTime::TryToOADate(date, dates1904, serial))
      return TFormulaValue(serial);
    return Error(Err::ErrValue);
  }
  if (v.IsBoolean()) return Error(Err::ErrValue);
  double d = 0;
  if (!TBaseParsedToken::GetDouble(v, d, dates1904)) return Error(Err::ErrValue);
  return TFormulaValue(d);
}

TFormulaValue TValueToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                    TCalcState& calcState, TCalcStack calcStack) {
  const TFormulaValue v = list.EvaluateToken(info, calcState, calcStack);
  if (v.IsError()) return v;
  if (!v.IsArray()) return CalcValue(ConvertToAllowedObject(v, info.Dates1904), info.Dates1904);
  const TFormulaValueArrayRef a = v.AsArray();
  if (a == nullptr) return Error(Err::ErrValue);
  TFullArray r(a->size());
  for (size_t i = 0; i < a->size(); ++i) {
    r[i].resize((*a)[i].size());
    for (size_t j = 0; j < (*a)[i].size(); ++j) {
      const TFormulaValue item = GetItem(a, static_cast<int32_t>(i), static_cast<int32_t>(j));
      r[i][j] = item.IsError() ? Error(Err::ErrValue) : CalcValue(item, info.Dates1904);
    }
  }
  return UnPack(Unpack(r));
}

TFormulaValue TTToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                TCalcState& calcState, TCalcStack calcStack) {
  TFormulaValue v = list.EvaluateToken(info, calcState, calcStack);
  if (v.IsArray()) {
    const TFormulaValueArrayRef a = v.AsArray();
    if (a == nullptr || a->size() != 1 || (*a)[0].size() != 1) return TFormulaValue(UString());
    v = GetItem(a, 0, 0);
  }
  v = ConvertToAllowedObject(v, info.Dates1904);
  if (v.IsError()) return v;
  if (v.IsString()) return v;
  return TFormulaValue(UString());
}

TFormulaValue TNToken::CalcOneN(const TFormulaValue& value, bool dates1904) {
  const TFormulaValue v = ConvertToAllowedObject(UnPackToFirstElement(value), dates1904);
  if (v.IsBoolean()) return TFormulaValue(v.AsBoolean() ? 1.0 : 0.0);
  if (v.IsNumber()) return v;
  return TFormulaValue(0.0);
}

TFormulaValue TNToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                                TCalcState& calcState, TCalcStack calcStack) {
  // INDIRECT may answer an array of references here, as inside SUM.
  struct TIndirectArrays {
    TCalcState& State;
    bool Saved;
    ~TIndirectArrays() { State.AllowIndirectArrays = Saved; }
  } scope{calcState, calcState.AllowIndirectArrays};
  calcState.AllowIndirectArrays = true;
  calcState.TAddressResult = false;
  const TFormulaValue v = list.EvaluateToken(info, calcState, calcStack);
  if (v.IsError()) return v;
  if (v.IsArray() && calcState.TAddressResult && IsFullOfAddresses(v)) {
    const TFormulaValueArrayRef refs = v.AsArray();
    const auto rows = static_cast<int32_t>(refs->size());
    const int32_t cols = rows == 0 ? 0 : static_cast<int32_t>((*refs)[0].size());
    TFormulaValue r = TFormulaValue::Create(rows, cols);
    for (int32_t i = 0; i < rows; ++i)
      for (int32_t j = 0; j < cols; ++j) {
        const TFormulaValue one = TIndirectToken::CalcOneIndirect(info, aggregate, calcState, calcStack,
                                                                  TFormulaValue(GetItem(refs, i, j)));
        r.SetItems(i, j, CalcOneN(one, info.Dates1904).AsSingleValue());
      }
    return r;
  }
  return CalcOneN(v, info.Dates1904);
}

}  // namespace dedodiv
