// Workbooks recalculated together. A pass first prepares every member
// (marks cleaned, formulas the engine cannot calculate held, the
// verification's report list and trace installed), then recalculates the
// members in the order they joined; a workbook loaded during the pass joins
// at the end of the list and is recalculated in the same pass. However the
// pass ends, every member is left with no recalculation running and no
// report list installed.

#include "spreadsheet/api/workspace.h"

#include <algorithm>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/values/unsupported_formula.h"

namespace dedodiv {

bool TWorkspace::TNameLess::operator()(const UString& a, const UString& b) const {
  return String_Compare(a, b, StringComparison::OrdinalIgnoreCase) < 0;
}

TWorkspace::~TWorkspace() {
  for (DAziZada* xls : FWorkbookList) xls->FWorkspace = nullptr;
}

void TWorkspace::Add(const UString& fileName, DAziZada* xls) {
  if (xls == nullptr) XlsMessages::ThrowException(TXlsErr::ErrInternal);
  if (FWorkbookSearch.count(fileName) > 0 || xls->FWorkspace != nullptr)
    TZozMessages::ThrowException(TZozErr::ErrDuplicatedLinkedFile, {fileName});
  FWorkbookSearch.emplace(fileName, xls);
  FWorkbookList.push_back(xls);
  xls->FWorkspace = this;
}

DAziZada* TWorkspace::Get_Item(const UString& fileName) const {
  const auto it = FWorkbookSearch.find(fileName);
  return it == FWorkbookSearch.end() ? nullptr : it->second;
}

void TWorkspace::Remove(DAziZada* xls) {
  FWorkbookList.erase(std::remove(FWorkbookList.begin(), FWorkbookList.end(), xls), FWorkbookList.end());
  for (auto it = FWorkbookSearch.begin(); it != FWorkbookSearch.end();)
    it = it->second == xls ? FWorkbookSearch.erase(it) : std::next(it);
}

void TWorkspace::Recalc(bool forced) { InternalRecalc(forced, nullptr, nullptr); }

std::unique_ptr<TUnsupportedFormulaList> TWorkspace::RecalcAndVerify() {
  auto list = std::make_unique<TUnsupportedFormulaList>();
  FWorkCalcLoop = std::make_unique<TDropoutStack<TCellAddressWithFileName>>(FCellStackTraceMaxSize);
  struct TFree {
    TWorkspace& W;
    ~TFree() { W.FWorkCalcLoop.reset(); }
  } free{*this};
  InternalRecalc(true, list.get(), FWorkCalcLoop.get());
  return list;
}

void TWorkspace::PrepareFile(DAziZada& xls) {
  xls.CleanFlags();
  if (FWorkUnsupported == nullptr) xls.HoldFormulasTheEngineCannotCalculate();
  xls.SetRecalculating(true);
  xls.SetUnsupportedFormulaList(FWorkUnsupported, FWorkCalcLoop.get());
}

void TWorkspace::InternalRecalc(bool forced, TUnsupportedFormulaList* unsupportedFormulas,
                                TDropoutStack<TCellAddressWithFileName>* calcLoop) {
  struct TEndPass {
    TWorkspace& W;
    ~TEndPass() {
      W.FInPass = false;
      W.FWorkUnsupported = nullptr;
      for (DAziZada* xls : W.FWorkbookList) {
        xls->SetUnsupportedFormulaList(nullptr, nullptr);
        xls->SetRecalculating(false);
      }
    }
  } endPass{*this};
  FInPass = true;
  FWorkUnsupported = unsupportedFormulas;
  const std::vector<DAziZada*> members = FWorkbookList;
  // The members are recalculated as one workbook: a change in one of them
  // reaches the formulas of the others that read it, so a pending
  // recalculation of any member is one of them all (Manual ones excepted).
  bool pending = false;
  for (DAziZada* xls : members) pending = pending || xls->PendingRecalc();
  for (DAziZada* xls : members) PrepareFile(*xls);
  // Members loaded while the pass runs join the list and are recalculated too.
  for (size_t i = 0; i < FWorkbookList.size(); ++i) {
    DAziZada& xls = *FWorkbookList[i];
    xls.InternalRecalc(forced || (pending && xls.Get_RecalcMode() != TRecalcMode::Manual), unsupportedFormulas,
                       calcLoop);
  }
}

DAziZada* TWorkspace::GetLinkedFile(const UString& fileName) {
  if (!FLoadLinkedFile) return nullptr;
  TLoadLinkedFileEventArgs args(fileName);
  FLoadLinkedFile(args);
  if (args.Xls == nullptr) return nullptr;
  Add(fileName, args.Xls);
  if (FInPass) PrepareFile(*args.Xls);
  return args.Xls;
}

}  // namespace dedodiv
