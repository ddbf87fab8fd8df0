// The name-deletion ledger and the workbook's list of defined names.

#include "spreadsheet/records/name_list.h"

#include <algorithm>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/records/token_manipulator.h"
#include "spreadsheet/recordbase/record_references.h"
#include "spreadsheet/recordbase/sheet_info.h"
#include "spreadsheet/formula/formula_workbook.h"
#include "spreadsheet/formula/named_range.h"

namespace dedodiv {

namespace {

// The names as the reference walks of one deletion see them. A ledger
// without a name list answers "no formula", "no name" and, so that no
// structured reference is broken for lack of knowledge, "the table exists".
class TListDeletedRangesNames : public IDeletedRangesNames {
 public:
  TListDeletedRangesNames(const IRecordReferences* references, TNameRecordList* names)
      : FReferences(references), FNames(names) {}

  TParsedTokenList* NameFormula(int32_t index) override {
    if (FNames == nullptr || index < 0 || index >= FNames->Count()) return nullptr;
    return FNames->Item(index).FormulaData();
  }
  int32_t GlobalNamePos(const UString& name) override {
    return FNames == nullptr ? -1 : FNames->GetNamePos(-1, name);
  }
  bool TableExists(const UString& tableName) override {
    INameListWorkbook* workbook = FNames == nullptr ? nullptr : FNames->Workbook();
    return workbook == nullptr || workbook->HasTable(tableName);
  }
  bool IsLocalExternSheet(int32_t externSheet) override {
    return FReferences == nullptr || FReferences->IsLocalSheet(externSheet);
  }

 private:
  const IRecordReferences* FReferences;
  TNameRecordList* FNames;
};

}  // namespace

TDeletedRanges::TDeletedRanges(int32_t nameCount) : TDeletedRanges(nameCount, nullptr, nullptr) {}

TDeletedRanges::TDeletedRanges(int32_t nameCount, const IRecordReferences* references, TNameRecordList* names)
    : FRefs(static_cast<size_t>(nameCount < 0 ? 0 : nameCount), false),
      FOffs(static_cast<size_t>(nameCount < 0 ? 0 : nameCount), 0),
      FNameLength(nameCount < 0 ? 0 : nameCount),
      FNames(std::make_unique<TListDeletedRangesNames>(references, names)) {}

TDeletedRanges::~TDeletedRanges() = default;

void TDeletedRanges::Check(int32_t i) const {
  if (i < 0 || i >= FNameLength) throw ERangeError(u"Range check error");
}

bool TDeletedRanges::Referenced(int32_t i) const {
  Check(i);
  return FRefs[static_cast<size_t>(i)];
}

void TDeletedRanges::Reference(int32_t i) {
  Check(i);
  FRefs[static_cast<size_t>(i)] = true;
}

void TDeletedRanges::AddNameForDelete(int32_t i) {
  Check(i);
  for (int32_t j = i; j < FNameLength; ++j) ++FOffs[static_cast<size_t>(j)];
}

int32_t TDeletedRanges::Offset(int32_t i) const {
  Check(i);
  return FOffs[static_cast<size_t>(i)];
}

bool TDeletedRanges::Get_NeedsUpdate() const { return FNameLength >= 1 && FOffs.back() != 0; }

// ---------------------------------------------------------------------------
// TNameRecordList

namespace {
constexpr int32_t kBuiltIn = TNameRecord::OptionBuiltIn;
const UString kFilterDatabase(1, static_cast<char16_t>(13));
}  // namespace

TNameRecordList::TNameRecordList(INameListWorkbook* workbook)
    : FWorkbook(workbook), FCache([this] { UpdateIndexes(); }) {
  FList.reserve(4);
}

TNameRecordList::~TNameRecordList() = default;

void TNameRecordList::CheckIndex(int32_t index) const {
  if (index < 0 || index >= Count())
    XlsMessages::ThrowException(TXlsErr::ErrXlsIndexOutBounds, {index, UString(u"Index"), 0, Count() - 1});
}

TNameRecord& TNameRecordList::Item(int32_t index) const {
  CheckIndex(index);
  return *FList[static_cast<size_t>(index)];
}

bool TNameRecordList::ReadsLeniently() const {
  const TFormulaWorkbook* xls = FWorkbook != nullptr ? FWorkbook->Xls() : nullptr;
  return xls != nullptr && xls->Get_RecoveryMode();
}

void TNameRecordList::Add(std::unique_ptr<TNameRecord> record) {
  TNameRecord* r = record.get();
  FList.push_back(std::move(record));
  FCache.OnAdd(r, true);
}

void TNameRecordList::Delete(int32_t index) {
  CheckIndex(index);
  FCache.OnDelete(FList[static_cast<size_t>(index)].get(), index == Count() - 1);
  FList.erase(FList.begin() + index);
}

void TNameRecordList::SetItem(int32_t index, std::unique_ptr<TNameRecord> record) {
  CheckIndex(index);
  const bool last = index == Count() - 1;
  FCache.OnDelete(FList[static_cast<size_t>(index)].get(), last);
  TNameRecord* r = record.get();
  FList[static_cast<size_t>(index)] = std::move(record);
  FCache.OnAdd(r, last);
  if (last) r->NameIndex = index;
}

void TNameRecordList::UpdateIndexes() {
  for (int32_t i = 0; i < Count(); ++i) FList[static_cast<size_t>(i)]->NameIndex = i;
}

TNameRecord* TNameRecordList::GetName(int32_t scope, const UString& name) { return FCache.GetName(name, scope); }

int32_t TNameRecordList::GetNamePos(int32_t scope, const UString& name) { return FCache.IndexOf(name, scope); }

bool TNameRecordList::NameAlreadyExistsInLocal(int32_t scope, const UString& name) {
  return FCache.GetName(name, scope) != nullptr;
}

int32_t TNameRecordList::GetNamedRangeIndex(const UString& name, int32_t sheet, bool tryGlobal) const {
  int32_t r = FCache.IndexOf(name, sheet - 1);
  if (r < 0 && tryGlobal) r = FCache.IndexOf(name, -1);
  return r;
}

void TNameRecordList::CheckInternalNames(int32_t optionFlags) {
  if ((optionFlags & kBuiltIn) != 0 && FWorkbook != nullptr) FWorkbook->DeleteCountry();
}

void TNameRecordList::CheckNameIsNotTable(const UString& name) const {
  if (FWorkbook != nullptr && FWorkbook->HasTable(name))
    XlsMessages::ThrowException(TXlsErr::ErrNameCantBeNamedSameAsATable, {name});
}

int32_t TNameRecordList::AddName(const TXlsNamedRange& range) {
  bool isInternal = false;
  const bool valid = TXlsNamedRange::IsValidRangeName(range.Name, isInternal);
  TXlsNamedRange r = range;
  if (isInternal) r.OptionFlags |= kBuiltIn;
  TFormulaWorkbook* xls = FWorkbook != nullptr ? FWorkbook->Xls() : nullptr;
  const int32_t existing = GetNamePos(r.NameSheetIndex, r.Name);
  if (existing >= 0) {
    SetItem(existing, TNameRecord::Create(r, xls));
    return existing;
  }
  CheckNameIsNotTable(r.Name);
  if (!valid && !r.Proc()) XlsMessages::ThrowException(TXlsErr::ErrInvalidNameForARange, {r.Name});
  Add(TNameRecord::Create(r, xls));
  CheckInternalNames(r.OptionFlags);
  return Count() - 1;
}

void TNameRecordList::ReplaceName(int32_t position, const TXlsNamedRange& range) {
  bool isInternal = false;
  if (!TXlsNamedRange::IsValidRangeName(range.Name, isInternal) && !range.Proc())
    XlsMessages::ThrowException(TXlsErr::ErrInvalidNameForARange, {range.Name});
  CheckIndex(position);
  TXlsNamedRange r = range;
  if (!isInternal) {
    const int32_t existing = GetNamePos(r.NameSheetIndex, r.Name);
    if (existing >= 0 && existing != position)
      XlsMessages::ThrowException(TXlsErr::ErrNameAlreadyExistsAtDifferentIndex,
                                  {r.Name, existing + 1, position + 1});
    CheckNameIsNotTable(r.Name);
  } else {
    r.OptionFlags |= kBuiltIn;
  }
  SetItem(position, TNameRecord::Create(r, FWorkbook != nullptr ? FWorkbook->Xls() : nullptr));
  CheckInternalNames(r.OptionFlags);
}

bool TNameRecordList::AddNameIfNotExists(std::unique_ptr<TNameRecord>& record, int32_t& position) {
  position = GetNamePos(record->RangeSheet, record->Name);
  if (position >= 0) return false;
  Add(std::move(record));
  position = Count() - 1;
  return true;
}

int32_t TNameRecordList::AddAddin(const UString& name, bool future) {
  int32_t first = -1;
  FCache.Process(name, [&](int32_t pos) {
    if (first < 0 || pos < first) first = pos;
    return false;
  });
  if (first >= 0) return first;
  Add(TNameRecord::CreateAddin(name, future));
  return Count() - 1;
}

void TNameRecordList::AddComment(const TNameCmtRecord& comment) {
  int32_t target = -1;
  FCache.Process(comment.Name, [&](int32_t pos) {
    if (FList[static_cast<size_t>(pos)]->Comment.empty() && (target < 0 || pos < target)) target = pos;
    return false;
  });
  if (target >= 0) FList[static_cast<size_t>(target)]->Comment = comment.Comment;
}

void TNameRecordList::ClearName(int32_t position) {
  SetItem(position, Item(position).CopyWithoutFormulaData());
}

std::unique_ptr<TDeletedRanges> TNameRecordList::FindUnreferencedRanges(int32_t firstSheet, int32_t count) {
  if (FWorkbook != nullptr) return FWorkbook->FindUnreferencedRanges(firstSheet, count);
  auto ledger = std::make_unique<TDeletedRanges>(Count(), nullptr, this);
  UpdateDeletedRanges(firstSheet, count, *ledger);
  ledger->Update = true;
  return ledger;
}

void TNameRecordList::UpdateWorkbookDeletedRanges(int32_t firstSheet, int32_t count, TDeletedRanges& ranges) {
  if (FWorkbook != nullptr)
    FWorkbook->UpdateDeletedRanges(firstSheet, count, ranges);
  else
    UpdateDeletedRanges(firstSheet, count, ranges);
}

void TNameRecordList::DeleteName(int32_t position) {
  CheckIndex(position);
  std::unique_ptr<TDeletedRanges> ledger = FindUnreferencedRanges(-1, 0);
  if (ledger->Referenced(position)) {
    ClearName(position);
    return;
  }
  Delete(position);
  ledger->AddNameForDelete(position);
  UpdateWorkbookDeletedRanges(-1, 0, *ledger);
}

void TNameRecordList::RemoveFrom(int32_t count) {
  for (int32_t i = Count() - 1; i >= count && i >= 0; --i) Delete(i);
}

void TNameRecordList::CleanUnusedNames() {
  std::unique_ptr<TDeletedRanges> ledger = FindUnreferencedRanges(-1, 0);
  for (int32_t i = Count() - 1; i >= 0; --i) {
    if (ledger->Referenced(i) || FList[static_cast<size_t>(i)]->HasFormulaData()) continue;
    Delete(i);
    ledger->AddNameForDelete(i);
  }
  if (ledger->Get_NeedsUpdate()) UpdateWorkbookDeletedRanges(-1, 0, *ledger);
}

void TNameRecordList::ArrangeInsertSheets(TNameRecord& record, int32_t beforeSheet, int32_t count) {
  const int32_t old = record.RangeSheet;
  record.ArrangeInsertSheets(beforeSheet, count);
  if (record.RangeSheet != old) FCache.AdaptSheetChanged(&record);
}

void TNameRecordList::DeleteSheets(int32_t firstSheet, int32_t count) {
  // Without names there is nothing to find in the workbook's formulas.
  if (Count() == 0) return;
  std::unique_ptr<TDeletedRanges> ledger = FindUnreferencedRanges(firstSheet, count);
  for (int32_t i = Count() - 1; i >= 0; --i) {
    TNameRecord& r = *FList[static_cast<size_t>(i)];
    if (r.RangeSheet >= firstSheet && r.RangeSheet < firstSheet + count) {
      if (!ledger->Referenced(i)) {
        Delete(i);
        ledger->AddNameForDelete(i);
      } else {
        r.RangeSheet = -1;
        FCache.AdaptSheetChanged(&r);
      }
    } else {
      ArrangeInsertSheets(r, firstSheet, -count);
    }
  }
  if (ledger->Get_NeedsUpdate()) UpdateWorkbookDeletedRanges(firstSheet, count, *ledger);
}

void TNameRecordList::UpdateDeletedRanges(int32_t firstSheet, int32_t count, TDeletedRanges& ranges) {
  for (const auto& r : FList)
    if (!(r->RangeSheet >= firstSheet && r->RangeSheet < firstSheet + count)) r->UpdateDeletedRanges(ranges);
}

bool TNameRecordList::NameMustBeCopiedToSheet(int32_t sheet, const TSheetInfo& sheetInfo, TNameRecordList& source,
                                              int32_t position) {
  const TNameRecord& r = source.Item(position);
  if (r.IsAddin()) return false;
  if (r.RangeSheet == sheet) return true;
  if (r.RangeSheet != -1) return false;
  TFormulaWorkbook* xls = source.FWorkbook != nullptr ? source.FWorkbook->Xls() : nullptr;
  return r.RefersToSheet(xls) == sheetInfo.SourceFormulaSheet &&
         !NameAlreadyExistsInLocal(sheetInfo.DestFormulaSheet, r.Name);
}

void TNameRecordList::InsertSheets(int32_t copyFrom, int32_t beforeSheet, int32_t count, TSheetInfo& sheetInfo,
                                   bool copyAllNames, TNameRecordList* sourceNames) {
  for (int32_t i = Count() - 1; i >= 0; --i) ArrangeInsertSheets(*FList[static_cast<size_t>(i)], beforeSheet, count);
  if (copyFrom < 0 || sourceNames == nullptr) return;
  const int32_t sourceCount = sourceNames->Count();
  for (int32_t i = 0; i < sourceCount; ++i) {
    const TNameRecord& src = sourceNames->Item(i);
    if (!NameMustBeCopiedToSheet(copyFrom, sheetInfo, *sourceNames, i)) continue;
    if (!copyAllNames && src.Name != kFilterDatabase) continue;
    for (int32_t k = 0; k < count; ++k) {
      TSheetInfo info = sheetInfo;
      info.InsSheet = beforeSheet + k;
      std::unique_ptr<TNameRecord> copy = src.DoCopyTo(&info);
      copy->ArrangeCopySheet(info);
      if (NameAlreadyExistsInLocal(copy->RangeSheet, copy->Name)) continue;
      Add(std::move(copy));
      CheckInternalNames(src.OptionFlags);
    }
  }
}

void TNameRecordList::SaveToStream(IDataStream& dataStream, TSaveData&) {
  for (const auto& r : FList) r->SaveToStream(dataStream, this);
}

void TNameRecordList::ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount,
                                         TSheetInfo& sheetInfo) {
  // By position: a walk may add a name (a future function's) to this list.
  for (size_t i = 0; i < FList.size(); ++i) FList[i]->ArrangeInsertRange(range, rowCount, colCount, sheetInfo);
}

void TNameRecordList::ArrangeMoveRange(const TXlsCellRange& range, int32_t newRow, int32_t newCol,
                                       TSheetInfo& sheetInfo) {
  for (size_t i = 0; i < FList.size(); ++i) FList[i]->ArrangeMoveRange(range, newRow, newCol, sheetInfo);
}

void TNameRecordList::ArrangeRenameTable(const UString& oldName, const UString& newName) {
  for (const auto& r : FList) r->ArrangeRenameTable(oldName, newName);
}

}  // namespace dedodiv
