// Protection containers: allow-edit ranges, sheet and workbook protection.
#include "spreadsheet/model/protection.h"

#include <charconv>

#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/sheetparts/record_clone.h"
#include "spreadsheet/formula/named_range.h"

namespace dedodiv {

// --- TProtectedRangeList ---

TProtectedRange TProtectedRangeList::Item(int32_t index) const {
  if (index < 0 || index >= Count()) throw ERangeError(u"Range check error");
  return FList[static_cast<size_t>(index)];
}

bool TProtectedRangeList::ValidateName(const UString& name) {
  if (name.empty()) return false;
  const char16_t first = name[0];
  if (TXlsNamedRange::InvalidUnicodeChar(first) || first < 0x41 || Char_IsDigit(first) || first == u'.' ||
      first == u'?' || Char_IsWhitespace(first))
    return false;
  for (size_t i = 1; i < name.size(); ++i)
    if (!Char_IsWhitespace(name[i]) && TXlsNamedRange::InvalidUnicodeChar(name[i])) return false;
  return true;
}

void TProtectedRangeList::Validate(const TProtectedRange& range) const {
  if (range.Name.empty()) TZozMessages::ThrowException(TZozErr::ErrNullParameter, {u"range.Name"});
  if (!ValidateName(range.Name)) TZozMessages::ThrowException(TZozErr::ErrInvalidName, {range.Name});
  if (FDict.ContainsKey(range.Name)) TZozMessages::ThrowException(TZozErr::ErrRangeNameAlreadyExists, {range.Name});
}

void TProtectedRangeList::Add(const TProtectedRange& range) {
  Validate(range);
  FList.push_back(range);
  FDict.Add(range.Name, 0);
}

bool TProtectedRangeList::AddLoaded(const TProtectedRange& range) {
  if (range.Name.empty() || FDict.ContainsKey(range.Name)) {
    if (TDedoDivTrace::Get_HasListeners())
      TDedoDivTrace::Write(std::make_unique<TDedoDivErrorInfo>(
          TDedoDivError::RecoveryInvalidName,
          u"An allow-edit range with the empty or repeated title \"" + range.Name + u"\" was dropped."));
    return false;
  }
  FList.push_back(range);
  FDict.Add(range.Name, 0);
  return true;
}

void TProtectedRangeList::Delete(int32_t index) {
  if (index < 0 || index >= Count()) throw ERangeError(u"Range check error");
  FDict.Remove(FList[static_cast<size_t>(index)].Name);
  FList.erase(FList.begin() + index);
}

void TProtectedRangeList::Clear() {
  FList.clear();
  FDict.Clear();
}

std::unique_ptr<TProtectedRangeList> TProtectedRangeList::Clone() const {
  auto copy = std::make_unique<TProtectedRangeList>();
  for (const TProtectedRange& r : FList) copy->AddLoaded(r);
  return copy;
}

// --- TSheetProtection ---

namespace {

// Feature-header bits of the permissions, fields 4 to 16 in order.
constexpr int32_t FirstPermissionBit = 2;

bool* PermissionFields(TSheetProtectionOptions& o, int32_t index) {
  bool* fields[] = {&o.CellFormatting, &o.ColumnFormatting, &o.RowFormatting, &o.InsertColumns,
                    &o.InsertRows,     &o.InsertHyperlinks, &o.DeleteColumns, &o.DeleteRows,
                    &o.SelectLockedCells, &o.SortCellRange, &o.EditAutoFilters, &o.EditPivotTables,
                    &o.SelectUnlockedCells};
  return fields[index];
}
constexpr int32_t PermissionCount = 13;

template <class R>
int32_t SizeOf(const std::unique_ptr<R>& r) {
  return r ? r->TotalSize() : 0;
}

template <class R>
void SaveIf(const std::unique_ptr<R>& r, bool when, IDataStream& dataStream, TSaveData& saveData) {
  if (r && when) r->SaveToStream(dataStream, saveData, 0);
}

bool IsProtected(const std::unique_ptr<TProtectRecord>& r) { return r && r->Get_Protected(); }

}  // namespace

std::unique_ptr<TSheetProtection> TSheetProtection::Clone(const TSheetProtection* source, TSheetInfo* sheetInfo) {
  auto copy = std::make_unique<TSheetProtection>();
  if (!source) return copy;
  copy->Protect = CloneRecordAs(source->Protect.get(), sheetInfo);
  copy->ScenProtect = CloneRecordAs(source->ScenProtect.get(), sheetInfo);
  copy->ObjProtect = CloneRecordAs(source->ObjProtect.get(), sheetInfo);
  copy->Password = CloneRecordAs(source->Password.get(), sheetInfo);
  copy->SheetProtect = CloneRecordAs(source->SheetProtect.get(), sheetInfo);
  copy->ProtectRead = source->ProtectRead;
  copy->ObjProtectRead = source->ObjProtectRead;
  copy->PasswordRead = source->PasswordRead;
  copy->ProtectedRanges = source->ProtectedRanges->Clone();
  return copy;
}

TSheetProtectionOptions TSheetProtection::GetSheetProtectionOptions() const {
  TSheetProtectionOptions o;
  o.Contents = IsProtected(Protect);
  o.Objects = !ObjProtect || ObjProtect->Get_Protected();
  o.Scenarios = !ScenProtect || ScenProtect->Get_Protected();
  if (SheetProtect) {
    o.Objects = !SheetProtect->GetProtect(0);
    o.Scenarios = !SheetProtect->GetProtect(1);
    for (int32_t i = 0; i < PermissionCount; ++i)
      *PermissionFields(o, i) = SheetProtect->GetProtect(FirstPermissionBit + i);
  } else {
    o.SelectLockedCells = true;
    o.SelectUnlockedCells = true;
  }
  return o;
}

void TSheetProtection::SetSheetProtectionOptions(const TSheetProtectionOptions& options) {
  if (!Protect) Protect = std::make_unique<TProtectRecord>();
  Protect->Set_Protected(options.Contents);
  if (!ScenProtect) ScenProtect = std::make_unique<TScenProtectRecord>();
  ScenProtect->Set_Protected(options.Scenarios);
  if (!ObjProtect) ObjProtect = std::make_unique<TObjProtectRecord>();
  ObjProtect->Set_Protected(options.Objects);
  if (!SheetProtect) SheetProtect = std::make_unique<TSheetProtectRecord>();
  SheetProtect->SetProtect(0, !options.Objects);
  SheetProtect->SetProtect(1, !options.Scenarios);
  TSheetProtectionOptions o = options;
  for (int32_t i = 0; i < PermissionCount; ++i) SheetProtect->SetProtect(FirstPermissionBit + i, *PermissionFields(o, i));
}

bool TSheetProtection::WritesProtect() const { return Protect && (ProtectRead || Protect->Get_Protected()); }

bool TSheetProtection::WritesObjProtect() const {
  return ObjProtect && (ObjProtectRead || ObjProtect->Get_Protected());
}

bool TSheetProtection::WritesPassword() const { return Password && (PasswordRead || Password->GetHash() != 0); }

int32_t TSheetProtection::TotalSizeFirst() const {
  return (WritesProtect() ? Protect->TotalSize() : 0) + SizeOf(ScenProtect) +
         (WritesObjProtect() ? ObjProtect->TotalSize() : 0) + (WritesPassword() ? Password->TotalSize() : 0);
}

void TSheetProtection::SaveFirstPart(IDataStream& dataStream, TSaveData& saveData) const {
  SaveIf(Protect, WritesProtect(), dataStream, saveData);
  SaveIf(ScenProtect, true, dataStream, saveData);
  SaveIf(ObjProtect, WritesObjProtect(), dataStream, saveData);
  SaveIf(Password, WritesPassword(), dataStream, saveData);
}

int32_t TSheetProtection::TotalSizeDialogSheet() const {
  return (WritesProtect() ? Protect->TotalSize() : 0) + (WritesPassword() ? Password->TotalSize() : 0);
}

void TSheetProtection::SaveDialogSheetProtect(IDataStream& dataStream, TSaveData& saveData) const {
  SaveIf(Protect, WritesProtect(), dataStream, saveData);
  SaveIf(Password, WritesPassword(), dataStream, saveData);
}

int32_t TSheetProtection::TotalSizeSecond() const {
  int32_t size = SizeOf(SheetProtect);
  for (int32_t i = 0; i < ProtectedRanges->Count(); ++i)
    size += TSheetProtectUserRangesRecord::Biff8Size(ProtectedRanges->Item(i));
  return size;
}

void TSheetProtection::SaveSecondPart(IDataStream& dataStream, TSaveData& saveData) const {
  SaveIf(SheetProtect, true, dataStream, saveData);
  for (int32_t i = 0; i < ProtectedRanges->Count(); ++i)
    TSheetProtectUserRangesRecord::SaveRecord(dataStream, ProtectedRanges->Item(i));
}

// --- TWorkbookProtection ---

int32_t TWorkbookProtection::TotalSize() const {
  return SizeOf(WindowProtect) + SizeOf(Protect) + SizeOf(Password) + SizeOf(Prot4Rev) + SizeOf(Prot4RevPass);
}

void TWorkbookProtection::SaveToStream(IDataStream& dataStream, TSaveData& saveData) const {
  SaveIf(WindowProtect, true, dataStream, saveData);
  SaveIf(Protect, true, dataStream, saveData);
  SaveIf(Password, true, dataStream, saveData);
  SaveIf(Prot4Rev, true, dataStream, saveData);
  SaveIf(Prot4RevPass, true, dataStream, saveData);
}

}  // namespace dedodiv
