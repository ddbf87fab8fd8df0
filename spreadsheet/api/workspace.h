#pragma once
// A workspace: workbooks that refer to one another through external
// references, recalculated together as one. A formula of a member that
// reads another file finds it among the members (by the name it was added
// under, then by that name without its folder); a file that is not a member
// is asked of the LoadLinkedFile handler, which may open it and hand it
// back; it then joins the workspace and is recalculated in the same pass.
//
// The workspace does not own its members: whoever opened a workbook keeps
// it alive at least as long as it is a member. A member that is destroyed
// leaves the workspace, and a destroyed workspace releases its members.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "spreadsheet/api/dropout_stack.h"
#include "spreadsheet/core/object_base.h"
#include "spreadsheet/values/cell_range.h"

namespace dedodiv {

class DAziZada;
class TUnsupportedFormulaList;

// What the LoadLinkedFile handler is told and what it answers.
class TLoadLinkedFileEventArgs {
 public:
  explicit TLoadLinkedFileEventArgs(UString fileName) : FFileName(std::move(fileName)) {}
  // The file name as the formula wrote it.
  const UString& FileName() const { return FFileName; }
  // The workbook the handler opened for that file (not owned); none when it
  // opened nothing.
  DAziZada* Xls = nullptr;

 private:
  UString FFileName;
};

class TWorkspace : public TDedoDivObject {
 public:
  using TLoadLinkedFile = std::function<void(TLoadLinkedFileEventArgs&)>;

  TWorkspace() = default;
  ~TWorkspace() override;
  TWorkspace(const TWorkspace&) = delete;
  TWorkspace& operator=(const TWorkspace&) = delete;

  // Registers the workbook under the file name. A name already registered
  // (compared ignoring case) or a workbook that is already a member under
  // any name, of this workspace or another one: ErrDuplicatedLinkedFile.
  void Add(const UString& fileName, DAziZada* xls);
  // The member registered under the name (ignoring case); none otherwise.
  DAziZada* Get_Item(const UString& fileName) const;
  int32_t Count() const { return int32_t(FWorkbookList.size()); }

  // Recalculates every member (forced, or those with a recalculation
  // pending), and the workbooks loaded on the way.
  void Recalc(bool forced);
  // Recalculates every member, whatever its mode, and reports each formula
  // the engine could not calculate.
  std::unique_ptr<TUnsupportedFormulaList> RecalcAndVerify();

  // Asks the LoadLinkedFile handler for a file that is not a member; the
  // workbook it opens joins the workspace (and the pass under way, if any).
  // None when it opened nothing.
  DAziZada* GetLinkedFile(const UString& fileName);

  void Set_LoadLinkedFile(TLoadLinkedFile handler) { FLoadLinkedFile = std::move(handler); }
  int32_t Get_CellStackTraceMaxSize() const { return FCellStackTraceMaxSize; }
  void Set_CellStackTraceMaxSize(int32_t value) { FCellStackTraceMaxSize = value; }

  const char* ClassName() const noexcept override { return "TWorkspace"; }

 private:
  friend class DAziZada;
  struct TNameLess {
    bool operator()(const UString& a, const UString& b) const;
  };

  void InternalRecalc(bool forced, TUnsupportedFormulaList* unsupportedFormulas,
                      TDropoutStack<TCellAddressWithFileName>* calcLoop);
  void PrepareFile(DAziZada& xls);
  // A member being destroyed.
  void Remove(DAziZada* xls);

  std::map<UString, DAziZada*, TNameLess> FWorkbookSearch;
  std::vector<DAziZada*> FWorkbookList;
  int32_t FCellStackTraceMaxSize = 512;
  // The cell trace of the verification under way.
  std::unique_ptr<TDropoutStack<TCellAddressWithFileName>> FWorkCalcLoop;
  TUnsupportedFormulaList* FWorkUnsupported = nullptr;
  // True while a pass runs: a workbook loaded then is prepared for it.
  bool FInPass = false;
  TLoadLinkedFile FLoadLinkedFile;
};

}  // namespace dedodiv
