// User-defined functions through the workbook object: the three registries
// (built-in add-in functions, the process-wide global list, each workbook's
// local list), registration and look-up, the call from a formula, and the
// add-in names the formula parser records for a call. The registry class and
// the parameter readers are in formula/user_defined_function.cpp.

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

bool DAziZada::BuiltInFunctionReadsOnlyItsParameters(const std::u16string& name) const {
  // The built-in list is looked up first: a call of its name always calls it.
  const auto found = BuiltInFunctions().GetValue(name);
  return found != nullptr && found->UserFunction->ReadsOnlyItsParameters();
}

bool DAziZada::IsBuiltInUserDefinedFunction(const std::u16string& name) const {
  return BuiltInFunctions().GetValue(name) != nullptr;
}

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
  return TFormulaWorkbook::GetNamedRangeData(externSheet, nameIndex, externFileName, nameText, sheetIndex, isAddin,
                                           error);
}

}  // namespace dedodiv
