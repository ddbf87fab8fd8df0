// The workbook's side of a workspace: the per-workbook step of a workspace
// pass and the lookup of linked workbooks the engine asks for.

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/workspace.h"
#include "spreadsheet/core/string_ops.h"

namespace dedodiv {

void DAziZada::InternalRecalc(bool forced, TUnsupportedFormulaList* unsupportedFormulas,
                              TDropoutStack<TCellAddressWithFileName>* calcLoop) {
  if (!FWorkbook) return;
  // Nothing calculated: a Manual workbook keeps owing its recalculation.
  if (!forced && !PendingRecalc()) return;
  SetUnsupportedFormulaList(unsupportedFormulas, calcLoop);
  // The workspace held these formulas when it cleaned the marks; marking
  // them again only tells whether there were any.
  const bool held = unsupportedFormulas == nullptr && HoldFormulasTheEngineCannotCalculate();
  RecalcWorkbook();
  if (unsupportedFormulas == nullptr) FNeedsRecalc = held;
}

void DAziZada::SetUnsupportedFormulaList(TUnsupportedFormulaList* list,
                                         TDropoutStack<TCellAddressWithFileName>* calcLoop) {
  FUnsupportedFormulaList = list;
  FCalcLoop = calcLoop;
}

TLoaderWorkbook* DAziZada::GetSupportingFile(const std::u16string& fileName) {
  if (FLightCloneSource) return FLightCloneSource->GetSupportingFile(fileName);
  if (FWorkspace == nullptr) return nullptr;
  if (DAziZada* member = FWorkspace->Get_Item(fileName)) return member;
  const size_t slash = fileName.find_last_of(u"/\\");
  if (slash != std::u16string::npos)
    if (DAziZada* member = FWorkspace->Get_Item(fileName.substr(slash + 1))) return member;
  return FWorkspace->GetLinkedFile(fileName);
}

}  // namespace dedodiv
