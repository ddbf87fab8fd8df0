// The workbook's own protections set through the workbook object: the
// password to modify, the workbook and shared-workbook protection, the
// active sheet's protection and its allow-edit ranges. Only hashes reach
// the records; protected ranges are kept 0-based and handed out 1-based.

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/model/encryption_settings.h"
#include "spreadsheet/model/protection.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/workbook_globals.h"

namespace dedodiv {

void DAziZada::SetModifyPassword(const UString& modifyPassword, bool recommendReadOnly,
                                 const UString& reservingUser) {
  CheckConnected();
  TFileEncryption& f = *FWorkbook->Globals().FileEncryption;
  if (modifyPassword.empty()) {
    f.SetWriteProt(nullptr);
    f.SetFileSharing(nullptr);
    return;
  }
  f.SetWriteProt(std::make_unique<TWriteProtRecord>());
  f.SetFileSharing(std::make_unique<TFileSharingRecord>(recommendReadOnly, modifyPassword, reservingUser, false));
}

void DAziZada::SetWorkbookProtection(const UString& workbookPassword,
                                     const TWorkbookProtectionOptions& workbookProtectionOptions) {
  CheckConnected();
  TWorkbookProtection& p = *FWorkbook->Globals().WorkbookProtection;
  if (!p.Password) p.Password = std::make_unique<TPasswordRecord>();
  p.Password->SetPassword(workbookPassword);
  Set_WorkbookProtectionOptions(workbookProtectionOptions);
}

void DAziZada::SetSharedWorkbookProtection(const UString& sharedWorkbookPassword,
                                           const TSharedWorkbookProtectionOptions& sharedWorkbookProtectionOptions) {
  CheckConnected();
  TWorkbookProtection& p = *FWorkbook->Globals().WorkbookProtection;
  if (!p.Prot4RevPass) p.Prot4RevPass = std::make_unique<TProt4RevPassRecord>();
  p.Prot4RevPass->SetPassword(sharedWorkbookPassword);
  Set_SharedWorkbookProtectionOptions(sharedWorkbookProtectionOptions);
}

void DAziZada::SetSheetProtection(const UString& aSheetPassword, const TSheetProtectionOptions& aSheetProtectionOptions) {
  TSheetProtection& p = *ActiveSheetObject().SheetProtection;
  if (!p.Password) p.Password = std::make_unique<TPasswordRecord>();
  p.Password->SetPassword(aSheetPassword);
  Set_SheetProtectionOptions(aSheetProtectionOptions);
}

int32_t DAziZada::GetProtectedRangeCount() const {
  return ActiveSheetObject().SheetProtection->ProtectedRanges->Count();
}

TProtectedRange DAziZada::GetProtectedRange(int32_t index) const {
  const TProtectedRangeList& list = *ActiveSheetObject().SheetProtection->ProtectedRanges;
  CheckRange(index, 1, list.Count(), TZozParam::Index);
  TProtectedRange range = list.Item(index - 1);
  IncRange(range.Ranges, 1);
  return range;
}

void DAziZada::AddProtectedRange(const TProtectedRange& range) {
  TProtectedRangeList& list = *ActiveSheetObject().SheetProtection->ProtectedRanges;
  TProtectedRange stored = range;
  IncRange(stored.Ranges, -1);
  list.Add(stored);
}

void DAziZada::DeleteProtectedRange(int32_t index) {
  TProtectedRangeList& list = *ActiveSheetObject().SheetProtection->ProtectedRanges;
  CheckRange(index, 1, list.Count(), TZozParam::Index);
  list.Delete(index - 1);
}

void DAziZada::ClearProtectedRanges() { ActiveSheetObject().SheetProtection->ProtectedRanges->Clear(); }

void DAziZada::IncRange(std::vector<TXlsCellRange>& ranges, int32_t off) {
  for (TXlsCellRange& r : ranges) {
    r.Top += off;
    r.Left += off;
    r.Bottom += off;
    r.Right += off;
  }
}

}  // namespace dedodiv
