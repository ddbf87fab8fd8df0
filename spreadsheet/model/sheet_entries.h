#pragma once
// The workbook's sheet entries: one BOUNDSHEET record per sheet (entry i
// describes sheet i), the tab ids, and the case-insensitive index from
// sheet name to position that keeps names unique.
//
// The tab list is either empty or as long as the entry list; a mismatch
// empties it at the next tab-id operation and the workbook is then written
// without TABID.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "spreadsheet/core/dictionary.h"
#include "spreadsheet/package/future_storage.h"
#include "spreadsheet/records/workbook_records.h"

namespace dedodiv {

class IDataStream;
class TPxlStream;
struct TPxlSaveData;
struct TSaveData;

class TSheetNameList {
 public:
  int32_t Count() const { return FList.Get_Count(); }
  // The position of the name (any case), or -1.
  int32_t Item(const UString& name) const;

  // Adds name -> index; the entries from position on shift by one first.
  // A name already present raises ErrDuplicatedSheetName.
  void Add(const TBoundSheetRecordList* entries, int32_t position, const UString& name, int32_t index);
  // baseName followed by the first free number from Count + 1 on.
  UString AddUniqueName(const TBoundSheetRecordList* entries, int32_t position, const UString& baseName,
                        int32_t index);
  void DeleteSheet(const UString& name, const TBoundSheetRecordList& entries, int32_t position);
  void FixSheetPos(const TBoundSheetRecordList* entries, int32_t from, int32_t delta);
  // A new name for the same position; another sheet's name (any case) raises.
  void Rename(const UString& oldName, const UString& newName);
  // The position; an unknown name raises ErrInvalidSheet.
  int32_t GetSheet(const UString& name) const;

  // At most 31 characters (never half a surrogate pair), no / \ ? [ ] *
  // (each becomes _), : becomes ., never empty, no apostrophe at either end.
  static UString MakeValidSheetName(const UString& name);

 private:
  TCaseInsensitiveHashtableStrInt FList;
};

class TBoundSheetList {
 public:
  static constexpr int32_t MaxTabIds = 4112;

  std::unique_ptr<TFutureStorage> FutureStorage;
  uint32_t MaxTabId = 0;

  TBoundSheetRecordList& BoundSheets() { return FBoundSheets; }
  const TBoundSheetRecordList& BoundSheets() const { return FBoundSheets; }
  const TSheetNameList& SheetNames() const { return FSheetNames; }
  int32_t Count() const { return FBoundSheets.Count(); }
  const std::vector<uint32_t>& TabIds() const { return FTabList; }

  void AddFromFile(std::unique_ptr<TBoundSheetRecord> record);
  // The ids of a loaded TABID record; a 0 drops them all.
  void AddTabIdFromFile(const TBytes& tabIdData);
  // One id read from an xlsx sheetId.
  void AddTabIdFromFile(uint32_t id);
  // A new entry with a unique name made from baseName; returns the name.
  UString InsertSheet(int32_t position, uint16_t optionFlags, const UString& baseName);
  void DeleteSheet(int32_t position);
  // Renames entry i to the valid form of name (raises on a name taken).
  void SetSheetName(int32_t position, const UString& name);

  void CheckTabId();
  uint32_t GetTabId(int32_t position);
  int32_t TabIdsTotalSize();
  void SaveTabIds(IDataStream& dataStream);

  void SaveToStream(IDataStream& dataStream, TSaveData& saveData);
  // Only one entry; a position outside the list raises ErrInvalidSheetNo.
  void SaveRangeToStream(IDataStream& dataStream, TSaveData& saveData, int32_t position);
  int64_t TotalSize() const;
  int32_t TotalRangeSize(int32_t position) const;
  void SaveToPxl(TPxlStream& pxlStream, TPxlSaveData& saveData);

 private:
  void CheckPosition(int32_t position) const;

  TSheetNameList FSheetNames;
  TBoundSheetRecordList FBoundSheets;
  std::vector<uint32_t> FTabList;
};

}  // namespace dedodiv
