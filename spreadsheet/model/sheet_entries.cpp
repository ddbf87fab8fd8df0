// Sheet entries: names, positions, tab ids, BOUNDSHEET and TABID.

#include "spreadsheet/model/sheet_entries.h"

#include <algorithm>
#include <string>

#include "spreadsheet/core/lists.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/recordbase/data_stream.h"

namespace dedodiv {

// --- Names ---

int32_t TSheetNameList::Item(const UString& name) const {
  int32_t position;
  return FList.TryGetValue(name, position) ? position : -1;
}

void TSheetNameList::Add(const TBoundSheetRecordList* entries, int32_t position, const UString& name,
                         int32_t index) {
  if (FList.ContainsKey(name)) XlsMessages::ThrowException(TXlsErr::ErrDuplicatedSheetName, {name});
  FixSheetPos(entries, position, 1);
  FList.Add(name, index);
}

UString TSheetNameList::AddUniqueName(const TBoundSheetRecordList* entries, int32_t position,
                                      const UString& baseName, int32_t index) {
  auto candidate = [&baseName](int64_t n) {
    const std::string digits = std::to_string(n);
    return baseName + UString(digits.begin(), digits.end());
  };
  int64_t n = int64_t(Count()) + 1;
  UString name = candidate(n);
  while (FList.ContainsKey(name)) name = candidate(++n);
  Add(entries, position, name, index);
  return name;
}

void TSheetNameList::DeleteSheet(const UString& name, const TBoundSheetRecordList& entries, int32_t position) {
  FList.Remove(name);
  FixSheetPos(&entries, position + 1, -1);
}

void TSheetNameList::FixSheetPos(const TBoundSheetRecordList* entries, int32_t from, int32_t delta) {
  if (!entries) return;
  for (int32_t p = std::max(from, 0); p < entries->Count(); ++p) {
    const UString& name = entries->GetSheetName(p);
    FList.SetItem(name, FList.GetItem(name) + delta);
  }
}

void TSheetNameList::Rename(const UString& oldName, const UString& newName) {
  if (oldName == newName) return;
  int32_t position;
  if (!FList.TryGetValue(oldName, position)) XlsMessages::ThrowException(TXlsErr::ErrInternal);
  int32_t other;
  if (FList.TryGetValue(newName, other) && other != position)
    XlsMessages::ThrowException(TXlsErr::ErrDuplicatedSheetName, {newName});
  FList.Remove(oldName);
  FList.Add(newName, position);
}

int32_t TSheetNameList::GetSheet(const UString& name) const {
  int32_t position;
  if (!FList.TryGetValue(name, position)) TZozMessages::ThrowException(TZozErr::ErrInvalidSheet, {name});
  return position;
}

UString TSheetNameList::MakeValidSheetName(const UString& name) {
  constexpr int32_t MaxLen = 31;
  int32_t len = std::min<int32_t>(int32_t(name.size()), MaxLen);
  // A cut never leaves half of a surrogate pair behind.
  if (len < int32_t(name.size())) CharUtils::SameOrLess(name, 0, len);
  UString result = name.substr(0, size_t(len));
  for (char16_t& c : result) {
    switch (c) {
      case u'/':
      case u'\\':
      case u'?':
      case u'[':
      case u']':
      case u'*':
        c = u'_';
        break;
      case u':':
        c = u'.';
        break;
      default:
        break;
    }
  }
  if (result.empty()) result = u" ";
  if (result.back() == u'\'') result.back() = u'_';
  if (result.front() == u'\'') result.front() = u'_';
  return result;
}

// --- Entries ---

void TBoundSheetList::CheckPosition(int32_t position) const {
  if (position < 0 || position >= Count())
    XlsMessages::ThrowException(TXlsErr::ErrInvalidSheetNo, {position, 0, Count() - 1});
}

void TBoundSheetList::AddFromFile(std::unique_ptr<TBoundSheetRecord> record) {
  FSheetNames.Add(nullptr, Count(), record->SheetName(), Count());
  FBoundSheets.Add(std::move(record));
}

void TBoundSheetList::AddTabIdFromFile(const TBytes& tabIdData) {
  MaxTabId = 0;
  for (size_t i = 0; i + 1 < tabIdData.size(); i += 2) {
    const uint32_t id = uint32_t(tabIdData[i] | (tabIdData[i + 1] << 8));
    if (id == 0) {
      FTabList.clear();
      MaxTabId = 0;
      return;
    }
    FTabList.push_back(id);
    MaxTabId = std::max(MaxTabId, id);
  }
}

void TBoundSheetList::AddTabIdFromFile(uint32_t id) {
  FTabList.push_back(id);
  MaxTabId = std::max(MaxTabId, id);
}

UString TBoundSheetList::InsertSheet(int32_t position, uint16_t optionFlags, const UString& baseName) {
  if (position < 0 || position > Count()) ThrowIndexOutOfBounds();
  CheckTabId();
  if (!FTabList.empty()) {
    ++MaxTabId;
    FTabList.insert(FTabList.begin() + position, MaxTabId);
    if (int32_t(FTabList.size()) > MaxTabIds || MaxTabId > 0xFFFE) {
      FTabList.clear();
      MaxTabId = 0;
    }
  }
  UString name = FSheetNames.AddUniqueName(&FBoundSheets, position, baseName, position);
  FBoundSheets.Insert(position, std::make_unique<TBoundSheetRecord>(0, optionFlags, name));
  return name;
}

void TBoundSheetList::DeleteSheet(int32_t position) {
  if (position < 0 || position >= Count()) ThrowIndexOutOfBounds();
  CheckTabId();
  if (!FTabList.empty()) FTabList.erase(FTabList.begin() + position);
  FSheetNames.DeleteSheet(FBoundSheets.GetSheetName(position), FBoundSheets, position);
  FBoundSheets.Delete(position);
}

void TBoundSheetList::SetSheetName(int32_t position, const UString& name) {
  const UString valid = TSheetNameList::MakeValidSheetName(name);
  FSheetNames.Rename(FBoundSheets.GetSheetName(position), valid);
  FBoundSheets.SetSheetName(position, valid);
}

void TBoundSheetList::CheckTabId() {
  if (int32_t(FTabList.size()) != Count()) FTabList.clear();
}

uint32_t TBoundSheetList::GetTabId(int32_t position) {
  CheckTabId();
  if (position >= 0 && position < int32_t(FTabList.size())) return FTabList[size_t(position)];
  return uint32_t(position + 1);
}

int32_t TBoundSheetList::TabIdsTotalSize() {
  CheckTabId();
  if (int32_t(FTabList.size()) > MaxTabIds || int32_t(FTabList.size()) != Count()) return 0;
  return 4 + 2 * Count();
}

void TBoundSheetList::SaveTabIds(IDataStream& dataStream) {
  if (TabIdsTotalSize() == 0) return;
  dataStream.WriteHeader(TTabIdRecord::RecordId, uint16_t(2 * FTabList.size()));
  for (uint32_t id : FTabList) dataStream.Write16(uint16_t(id));
}

void TBoundSheetList::SaveToStream(IDataStream& dataStream, TSaveData& saveData) {
  for (int32_t i = 0; i < Count(); ++i) FBoundSheets[i]->SaveToStream(dataStream, saveData, 0);
}

void TBoundSheetList::SaveRangeToStream(IDataStream& dataStream, TSaveData& saveData, int32_t position) {
  CheckPosition(position);
  FBoundSheets[position]->SaveToStream(dataStream, saveData, 0);
}

int64_t TBoundSheetList::TotalSize() const {
  int64_t total = 0;
  for (int32_t i = 0; i < Count(); ++i) total += FBoundSheets[i]->TotalSize();
  return total;
}

int32_t TBoundSheetList::TotalRangeSize(int32_t position) const {
  CheckPosition(position);
  return FBoundSheets[position]->TotalSize();
}

void TBoundSheetList::SaveToPxl(TPxlStream& pxlStream, TPxlSaveData& saveData) {
  for (int32_t i = 0; i < Count(); ++i) FBoundSheets[i]->SaveToPxl(pxlStream, 0, saveData);
}

}  // namespace dedodiv
