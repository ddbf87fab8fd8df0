// User-defined functions: the three registries (built-in add-in functions,
// the process-wide global list, each workbook's local list), registration
// and look-up through the workbook object, the call from a formula, and the
// add-in names the formula parser records for a call.

#include <algorithm>
#include <mutex>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/formula/user_defined_function.h"
#include "spreadsheet/functions/addin_functions.h"
#include "spreadsheet/core/comparers.h"
#include "spreadsheet/core/zoz_date_time.h"
#include "spreadsheet/core/zoz_math.h"
#include "spreadsheet/formula/eval_context.h"
#include "spreadsheet/formula/parsed_token.h"
#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/model/references.h"
#include "spreadsheet/model/workbook.h"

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

// Reads cells under the calculation state of the running formula, or under
// one of its own outside a calculation.
class TCellReader {
 public:
  explicit TCellReader(TFormulaWorkbook& xls) : FXls(xls), FState(xls.CurrentCalcState()) {
    if (!FState) {
      FOwn = std::make_unique<TCalcState>();
      FState = FOwn.get();
    }
  }
  TCellValue Read(int32_t sheet, int32_t row, int32_t col) {
    return FXls.GetCellValueAndRecalc(sheet, row, col, -1, *FState, TCalcStack::Create());
  }

 private:
  TFormulaWorkbook& FXls;
  std::unique_ptr<TCalcState> FOwn;
  TCalcState* FState;
};

}  // namespace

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

bool TUserDefinedFunction::ProcessRange(TFormulaWorkbook& xls, const TXls3DRange& range,
                                        IUserDefinedFunctionAggregator& aggregator, TZozFormulaErrorValue& error) {
  TCellReader reader(xls);
  for (int32_t sheet = range.Sheet1; sheet <= range.Sheet2; ++sheet) {
    const int32_t lastRow = std::min(range.Bottom, xls.GetRowCount(sheet));
    for (int32_t row = range.Top; row <= lastRow; ++row)
      for (int32_t col = range.Left; col <= range.Right; ++col) {
        const TCellValue cell = reader.Read(sheet, row, col);
        const TCellValue value = cell.IsFormula() ? TCellValue(cell.AsFormula().FormulaResult()) : cell;
        double number = 0;
        if (value.IsError()) {
          error = value.AsError();
          return false;
        }
        if (value.IsNumber()) number = value.AsNumber();
        else if (value.IsDateTime()) number = value.AsDateTime();
        else if (!value.IsEmpty()) {
          error = TZozFormulaErrorValue::ErrValue;
          return false;
        }
        if (!aggregator.Process(number, error)) return false;
      }
  }
  error = TZozFormulaErrorValue::ErrNA;
  return true;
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
      for (const TFormulaValueRow& row : array)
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

// --- The calculation state of a running call ---

void DAziZada::PushCalcState(TCalcState& calcState, TCalcStack) { FCalcStates.push_back(&calcState); }

void DAziZada::PopCalcState() {
  if (!FCalcStates.empty()) FCalcStates.pop_back();
}

// --- The process-wide registries ---

namespace {

struct TGlobalFunctions {
  std::mutex Access;
  TCustomFormulaList List;
};

TGlobalFunctions& GlobalFunctions() {
  static TGlobalFunctions globals;
  return globals;
}

const TCustomFormulaList& BuiltInFunctions() {
  static const std::unique_ptr<TCustomFormulaList> list = DAziZada::GetBuiltInUserDefFunctions();
  return *list;
}

}  // namespace

std::unique_ptr<TCustomFormulaList> DAziZada::GetBuiltInUserDefFunctions() {
  // The 48 add-in functions of the pack: dates, bonds, working days, dated
  // cash flows, radix and unit conversions and the small numeric ones.
  auto list = std::make_unique<TCustomFormulaList>();
  for (auto& [function, location] : CreateAddinFunctions()) {
    auto container = std::make_shared<TUserDefinedFunctionContainer>();
    container->Location = location;
    container->UserFunction = std::move(function);
    list->Add(std::move(container));
  }
  return list;
}

// --- Registration ---

void DAziZada::AddUserDefinedFunction(TUserDefinedFunctionScope scope, TUserDefinedFunctionLocation location,
                                      std::unique_ptr<TUserDefinedFunction> function) {
  if (!function) TZozMessages::ThrowException(TZozErr::ErrInternal);
  auto container = std::make_shared<TUserDefinedFunctionContainer>();
  container->Location = location;
  container->UserFunction = std::move(function);
  if (scope == TUserDefinedFunctionScope::Global) {
    std::lock_guard<std::mutex> lock(GlobalFunctions().Access);
    GlobalFunctions().List.Add(std::move(container));
  } else {
    FLocalFormulaFunctions->Add(std::move(container));
  }
}

void DAziZada::ClearUserDefinedFunctions(TUserDefinedFunctionScope scope) {
  if (scope == TUserDefinedFunctionScope::Global) {
    std::lock_guard<std::mutex> lock(GlobalFunctions().Access);
    GlobalFunctions().List.Clear();
  } else {
    FLocalFormulaFunctions->Clear();
  }
}

bool DAziZada::RemoveUserDefinedFunction(TUserDefinedFunctionScope scope, const std::u16string& name) {
  if (scope == TUserDefinedFunctionScope::Global) {
    std::lock_guard<std::mutex> lock(GlobalFunctions().Access);
    return GlobalFunctions().List.Remove(name);
  }
  if (scope == TUserDefinedFunctionScope::Local) return FLocalFormulaFunctions->Remove(name);
  return false;
}

// --- Look-up: built-in first, then this workbook's, then the global list ---

std::shared_ptr<TUserDefinedFunctionContainer> DAziZada::GetUserDefinedFunction(const std::u16string& name) const {
  if (auto found = BuiltInFunctions().GetValue(name)) return found;
  if (auto found = FLocalFormulaFunctions->GetValue(name)) return found;
  std::lock_guard<std::mutex> lock(GlobalFunctions().Access);
  return GlobalFunctions().List.GetValue(name);
}

std::shared_ptr<TUserDefinedFunctionContainer> DAziZada::FindUserDefinedFunctionByDisplayName(
    const std::u16string& displayName) const {
  if (auto found = BuiltInFunctions().GetValueFromDisplayName(displayName)) return found;
  if (auto found = FLocalFormulaFunctions->GetValueFromDisplayName(displayName)) return found;
  std::lock_guard<std::mutex> lock(GlobalFunctions().Access);
  return GlobalFunctions().List.GetValueFromDisplayName(displayName);
}

const TUserDefinedFunctionContainer* DAziZada::GetUserDefinedFunctionFromDisplayName(
    const std::u16string& displayFunctionName) const {
  // The parser reads the registration at once, on this thread.
  return FindUserDefinedFunctionByDisplayName(displayFunctionName).get();
}

bool DAziZada::IsDefinedFunction(const std::u16string& name) const { return GetUserDefinedFunction(name) != nullptr; }

bool DAziZada::IsDefinedFunction(const std::u16string& name, TUserDefinedFunctionLocation& location) const {
  const auto found = GetUserDefinedFunction(name);
  location = found ? found->Location : TUserDefinedFunctionLocation::External;
  return found != nullptr;
}

TFormulaValue DAziZada::EvaluateUserDefinedFunction(const std::u16string& name, const TUdfEventArgs& args,
                                                    const std::vector<TFormulaValue>& values) {
  // Held for the whole call, so removing the function meanwhile cannot free it.
  const auto found = GetUserDefinedFunction(name);
  if (!found) return TFormulaValue(TZozFormulaErrorValue::ErrName);
  return found->UserFunction->Evaluate(args, values);
}

// --- Names the parser records for a call ---

void DAziZada::EnsureAddInExternalName(const std::u16string& functionName, int32_t& externSheet,
                                       int32_t& externName) {
  FWorkbook->Globals().References->AddAddinExternalName(functionName, externSheet, externName);
}

int32_t DAziZada::EnsureExternName(int32_t externSheet, const std::u16string& name) {
  const TReferences& refs = *FWorkbook->Globals().References;
  if (externSheet < 0 || externSheet >= refs.ExternRefsCount()) return -1;
  return FWorkbook->Globals().References->EnsureExternName(externSheet, name);
}

const TParsedTokenList* DAziZada::GetNamedRangeData(int32_t externSheet, int32_t nameIndex,
                                                    std::u16string& externFileName, std::u16string& nameText,
                                                    int32_t& sheetIndex, bool& isAddin, bool& error) const {
  const TReferences* refs = FWorkbook->Globals().References.get();
  if (refs && externSheet >= 0 && externSheet < refs->ExternRefsCount() && refs->IsAddinSheet(externSheet)) {
    // A call of an add-in function: the name is the function's.
    const TSupBookRecord* book = refs->Supbooks()[refs->ExternRef(externSheet).SupBookRecord];
    externFileName.clear();
    nameText.clear();
    sheetIndex = -1;
    isAddin = true;
    error = nameIndex < 1 || nameIndex > book->ExternNames().Count();
    if (!error) nameText = refs->GetExternName(externSheet, nameIndex, externFileName, sheetIndex);
    externFileName.clear();
    return nullptr;
  }
  return TCoreExcelFile::GetNamedRangeData(externSheet, nameIndex, externFileName, nameText, sheetIndex, isAddin,
                                           error);
}

}  // namespace dedodiv
