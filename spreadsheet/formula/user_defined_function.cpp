// The bodies of user_defined_function.h: the registry of user-defined
// functions (a dictionary by internal name and one by display name) and the
// readers of a call's parameters, which read cells through the formula
// engine's role of the workbook under the running formula's calculation state.

#include "spreadsheet/formula/user_defined_function.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "spreadsheet/core/comparers.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/zoz_date_time.h"
#include "spreadsheet/core/zoz_math.h"
#include "spreadsheet/formula/eval_context.h"
#include "spreadsheet/formula/formula_workbook.h"
#include "spreadsheet/formula/parsed_token.h"
#include "spreadsheet/formula/recalc_caches.h"

namespace dedodiv {

// --- One registry ---

TCustomFormulaList::TCustomFormulaList()
    : FList(TCaseInsensitiveStringComparer::Instance()), FListDisplay(TCaseInsensitiveStringComparer::Instance()) {}

void TCustomFormulaList::Add(TEntry container) {
  if (!container || !container->UserFunction) TZozMessages::ThrowException(TZozErr::ErrInternal);
  const TUserDefinedFunction& fn = *container->UserFunction;
  const bool hasDisplayName = fn.Name != fn.InternalName;
  // Both keys are checked first: a refused registration leaves no half entry.
  if (FList.ContainsKey(fn.InternalName) || (hasDisplayName && FListDisplay.ContainsKey(fn.Name)))
    throw EGeneralException(u"Duplicated key in uDictionary");
  FList.Add(fn.InternalName, container);
  if (hasDisplayName) FListDisplay.Add(fn.Name, container);
}

TCustomFormulaList::TEntry TCustomFormulaList::GetValue(const std::u16string& name) const {
  TEntry found;
  FList.TryGetValue(name, found);
  return found;
}

TCustomFormulaList::TEntry TCustomFormulaList::GetValueFromDisplayName(const std::u16string& name) const {
  TEntry found;
  if (FListDisplay.TryGetValue(name, found)) return found;
  if (FList.TryGetValue(name, found) && found->UserFunction->Name == found->UserFunction->InternalName) return found;
  return nullptr;
}

void TCustomFormulaList::Clear() {
  FListDisplay.Clear();
  FList.Clear();
}

bool TCustomFormulaList::Remove(const std::u16string& name) {
  const TEntry found = GetValue(name);
  if (!found) return false;
  const TUserDefinedFunction& fn = *found->UserFunction;
  if (fn.Name != fn.InternalName) FListDisplay.Remove(fn.Name);
  FList.Remove(fn.InternalName);
  return true;
}

// --- Argument readers ---

namespace {

// The error a parameter stands for: an error value, or a one-element array
// holding one.
bool ParameterError(const TFormulaValue& value, TZozFormulaErrorValue& error) {
  if (value.IsArray()) {
    const TFormulaValueArrayRef array = value.TryAsArray();
    if (!array || array->size() != 1 || (*array)[0].size() != 1 || !(*array)[0][0].IsError()) return false;
    error = (*array)[0][0].AsError();
    return true;
  }
  if (!value.IsError()) return false;
  error = value.AsError();
  return true;
}

thread_local TCalcState* tCallState = nullptr;

// Reads cells under the calculation state of the running formula, or under
// one of its own outside a calculation.
class TCellReader {
 public:
  explicit TCellReader(TFormulaWorkbook& xls)
      : FXls(xls), FState(tCallState != nullptr ? tCallState : xls.CurrentCalcState()) {
    if (!FState) {
      FOwn = std::make_unique<TCalcState>();
      FState = FOwn.get();
    }
  }
  TCellValue Read(int32_t sheet, int32_t row, int32_t col) {
    return FXls.GetCellValueAndRecalc(sheet, row, col, -1, *FState, TCalcStack::Create());
  }
  const TCalcState& State() const { return *FState; }

 private:
  TFormulaWorkbook& FXls;
  std::unique_ptr<TCalcState> FOwn;
  TCalcState* FState;
};

}  // namespace

TUdfCallState::TUdfCallState(TCalcState& state) : FSaved(tCallState) { tCallState = &state; }

TUdfCallState::~TUdfCallState() { tCallState = FSaved; }

TCalcState* TUdfCallState::Current() { return tCallState; }

bool TUserDefinedFunction::CheckParameters(const std::vector<TFormulaValue>& parameters, int32_t expectedCount,
                                           TZozFormulaErrorValue& error) {
  error = TZozFormulaErrorValue::ErrNA;
  if (expectedCount >= 0 && int32_t(parameters.size()) != expectedCount) {
    error = TZozFormulaErrorValue::ErrValue;
    return false;
  }
  for (const TFormulaValue& p : parameters)
    if (ParameterError(p, error)) return false;
  return true;
}

TFormulaValue TUserDefinedFunction::GetSingleParameter(TFormulaWorkbook& xls, const TFormulaValue& parameter) {
  if (!parameter.IsRange3D()) return parameter;
  const TXls3DRange r = parameter.AsRange3D();
  if (r.Sheet1 != r.Sheet2 || r.Top != r.Bottom || r.Left != r.Right)
    return TFormulaValue(TZozFormulaErrorValue::ErrValue);
  TCellReader reader(xls);
  return reader.Read(r.Sheet1, r.Top, r.Left).ToFormulaValue();
}

bool TUserDefinedFunction::TryGetDouble(TFormulaWorkbook& xls, const TFormulaValue& parameter, double& value,
                                        TZozFormulaErrorValue& error) {
  value = 0;
  const TFormulaValue single = GetSingleParameter(xls, parameter);
  if (ParameterError(single, error)) return false;
  error = TZozFormulaErrorValue::ErrValue;
  return TBaseParsedToken::ExtToDouble(single, value, xls.Get_OptionsDates1904());
}

bool TUserDefinedFunction::TryGetDate(TFormulaWorkbook& xls, const TFormulaValue& parameter, bool wholeDays,
                                      double& date, TZozFormulaErrorValue& error) {
  date = 0;
  error = TZozFormulaErrorValue::ErrNA;
  double serial = 0;
  if (!TryGetDouble(xls, parameter, serial, error)) return false;
  if (wholeDays) serial = ZozMath::Floor(serial, true);
  error = TZozFormulaErrorValue::ErrValue;
  if (serial < 0) return false;
  return TZozDateTime::TryFromOADate(serial, xls.Get_OptionsDates1904(), date);
}

bool TUserDefinedFunction::TryGetString(TFormulaWorkbook& xls, const TFormulaValue& parameter, std::u16string& text,
                                        TZozFormulaErrorValue& error) {
  text.clear();
  const TFormulaValue single = GetSingleParameter(xls, parameter);
  if (ParameterError(single, error)) return false;
  error = TZozFormulaErrorValue::ErrNA;
  text = single.ToString();
  return true;
}

bool TUserDefinedFunction::TryGetCellRange(const TFormulaValue& parameter, TXls3DRange& range,
                                           TZozFormulaErrorValue& error) {
  if (!parameter.IsRange3D()) {
    range = TXls3DRange();
    error = TZozFormulaErrorValue::ErrValue;
    return false;
  }
  range = parameter.AsRange3D();
  error = TZozFormulaErrorValue::ErrNA;
  return true;
}

bool TUserDefinedFunction::TryGetArray(const TFormulaValue& parameter, TFormulaValueArray& values,
                                       TZozFormulaErrorValue& error) {
  const TFormulaValueArrayRef array = parameter.IsArray() ? parameter.TryAsArray() : nullptr;
  if (!array) {
    values = TFormulaValueArray{TFormulaValueRow{TSingleFormulaValue()}};
    error = TZozFormulaErrorValue::ErrValue;
    return false;
  }
  values = *array;
  error = TZozFormulaErrorValue::ErrNA;
  return true;
}

namespace {

// The caches of the pass where what a read of the range gives may be kept:
// a range of one sheet of this workbook, under a state that CriteriaFor
// takes.
TRecalcCaches* RangeValuesCache(TFormulaWorkbook& xls, const TXls3DRange& range, const TCalcState& state) {
  if (range.Sheet1 != range.Sheet2 || !range.FileName.empty()) return nullptr;
  TRecalcCaches* caches = TRecalcCaches::For(&xls);
  return caches != nullptr && caches->CriteriaFor(state, &xls) != nullptr ? caches : nullptr;
}

// The values of a range as a read kept them, fed to the aggregator as the
// read fed them: an error item is where the read stopped.
bool ProcessKept(const std::vector<TSingleFormulaValue>& kept, IUserDefinedFunctionAggregator& aggregator,
                 TZozFormulaErrorValue& error) {
  for (const TSingleFormulaValue& item : kept) {
    if (item.IsError()) {
      error = item.AsError();
      return false;
    }
    if (!aggregator.Process(item.AsNumber(), error)) return false;
  }
  error = TZozFormulaErrorValue::ErrNA;
  return true;
}

}  // namespace

bool TUserDefinedFunction::ProcessRange(TFormulaWorkbook& xls, const TXls3DRange& range,
                                        IUserDefinedFunctionAggregator& aggregator, TZozFormulaErrorValue& error) {
  TCellReader reader(xls);
  // Many formulas read one list (the holidays of the working-day functions):
  // what a whole read of it gives is kept for the pass. Its formulas are
  // calculated by then, so another read would calculate none and meet the
  // same values.
  TRecalcCaches* caches = RangeValuesCache(xls, range, reader.State());
  if (caches != nullptr)
    if (const auto* kept = caches->FindRangeValues(&xls, range.Sheet1, range.Top, range.Left, range.Bottom,
                                                   range.Right))
      return ProcessKept(*kept, aggregator, error);
  std::vector<TSingleFormulaValue> read;
  const auto keep = [&] {
    if (caches != nullptr && !reader.State().Aborted)
      caches->KeepRangeValues(&xls, range.Sheet1, range.Top, range.Left, range.Bottom, range.Right,
                              std::move(read));
  };
  for (int32_t sheet = range.Sheet1; sheet <= range.Sheet2; ++sheet) {
    const int32_t lastRow = std::min(range.Bottom, xls.GetRowCount(sheet));
    for (int32_t row = range.Top; row <= lastRow; ++row)
      for (int32_t col = range.Left; col <= range.Right; ++col) {
        const TCellValue cell = reader.Read(sheet, row, col);
        const TCellValue value = cell.IsFormula() ? TCellValue(cell.AsFormula().FormulaResult()) : cell;
        double number = 0;
        if (value.IsError()) {
          error = value.AsError();
          read.emplace_back(error);
          keep();
          return false;
        }
        if (value.IsNumber()) number = value.AsNumber();
        else if (value.IsDateTime()) number = value.AsDateTime();
        else if (!value.IsEmpty()) {
          error = TZozFormulaErrorValue::ErrValue;
          read.emplace_back(error);
          keep();
          return false;
        }
        // A walk the aggregator stops is not whole: nothing is kept.
        if (!aggregator.Process(number, error)) return false;
        if (caches != nullptr) read.emplace_back(number);
      }
  }
  keep();
  error = TZozFormulaErrorValue::ErrNA;
  return true;
}

const TKeptRangeNumbers* TUserDefinedFunction::FindRangeNumbers(TFormulaWorkbook& xls, const TXls3DRange& range,
                                                                 int32_t kind) {
  TCellReader reader(xls);
  const TRecalcCaches* caches = RangeValuesCache(xls, range, reader.State());
  return caches != nullptr ? caches->FindRangeNumbers(&xls, kind, range.Sheet1, range.Top, range.Left, range.Bottom,
                                                      range.Right)
                           : nullptr;
}

void TUserDefinedFunction::KeepRangeNumbers(TFormulaWorkbook& xls, const TXls3DRange& range, int32_t kind,
                                            TKeptRangeNumbers numbers) {
  TCellReader reader(xls);
  TRecalcCaches* caches = RangeValuesCache(xls, range, reader.State());
  if (caches != nullptr && !reader.State().Aborted)
    caches->KeepRangeNumbers(&xls, kind, range.Sheet1, range.Top, range.Left, range.Bottom, range.Right,
                             std::move(numbers));
}

bool TUserDefinedFunction::TryGetDoubleList(TFormulaWorkbook& xls, const std::vector<TFormulaValue>& parameters,
                                            int32_t first, int32_t end, IUserDefinedFunctionAggregator& aggregator,
                                            TZozFormulaErrorValue& error) {
  if (end < 0) end = int32_t(parameters.size());
  end = std::min(end, int32_t(parameters.size()));
  for (int32_t i = std::max(first, 0); i < end; ++i) {
    const TFormulaValue& p = parameters[size_t(i)];
    TXls3DRange range;
    TFormulaValueArray array;
    if (TryGetCellRange(p, range, error)) {
      if (!ProcessRange(xls, range, aggregator, error)) return false;
    } else if (TryGetArray(p, array, error)) {
      for (const auto& row : array)
        for (const TSingleFormulaValue& element : row) {
          const TFormulaValue v(element);
          if (ParameterError(v, error)) return false;
          double number = 0;
          if (!TBaseParsedToken::ExtToDouble(v, number, xls.Get_OptionsDates1904())) {
            error = TZozFormulaErrorValue::ErrValue;
            return false;
          }
          if (!aggregator.Process(number, error)) return false;
        }
    } else {
      double number = 0;
      if (!TryGetDouble(xls, p, number, error)) return false;
      if (!aggregator.Process(number, error)) return false;
    }
  }
  error = TZozFormulaErrorValue::ErrNA;
  return true;
}

}  // namespace dedodiv
