#pragma once
// The sorted view of a workbook's defined names and the ledger used when
// names are deleted.
//
// Formulas refer to a name by its position in the workbook's name list, so
// the list never moves a name; TNameCache keeps a second, non-owning view of
// the same records sorted by text (ordinal, ignoring case) and then by scope,
// answering look-ups by binary search. Positions are cached in each record's
// NameIndex and renumbered lazily: appending keeps them valid, any other
// change marks them stale until the next position query. The cache works
// over any record type with the fields Name, RangeSheet (-1 global, else the
// 0-based sheet) and NameIndex; the owning list renumbers through the
// callback it passes in.
//
// TNameRecordList is the workbook's owning list of NAME records with that
// cache. What it needs of the workbook (the table names, the COUNTRY record,
// finding which names are used and rewriting references to deleted ones)
// comes through INameListWorkbook. A failed add or replace leaves the list
// as it was: the new record is made and checked before anything changes.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/formula/base_formula_parser.h"
#include "spreadsheet/formula/biff8_formula_conversion.h"
#include "spreadsheet/records/name_records.h"
#include "spreadsheet/records/workbook_names.h"

namespace dedodiv {

class IRecordCells;
class TFormulaWorkbook;

template <class TRecord>
class TNameCache {
 public:
  using TUpdateIndexes = std::function<void()>;

  explicit TNameCache(TUpdateIndexes updateIndexes) : FUpdateIndexes(std::move(updateIndexes)) { FList.reserve(4); }

  bool ValidNameIndex = true;

  int32_t Count() const { return static_cast<int32_t>(FList.size()); }

  // The position of the entry of that text and scope, or the complement of
  // where it would go. With anyScope the first entry of the text met.
  int32_t FindNearest(const std::u16string& name, int32_t scope, bool anyScope) const {
    int32_t lo = 0;
    int32_t hi = Count() - 1;
    while (lo <= hi) {
      const int32_t mid = lo + (hi - lo) / 2;
      const TRecord* r = FList[static_cast<size_t>(mid)];
      int32_t c = String_Compare(r->Name, name, StringComparison::OrdinalIgnoreCase);
      if (c == 0 && !anyScope) c = r->RangeSheet < scope ? -1 : (r->RangeSheet > scope ? 1 : 0);
      if (c == 0) return mid;
      if (c < 0) lo = mid + 1;
      else hi = mid - 1;
    }
    return ~lo;
  }

  int32_t IndexOfInFList(const std::u16string& name, int32_t scope) const {
    const int32_t i = FindNearest(name, scope, false);
    return i < 0 ? -1 : i;
  }

  // The position in the view of that very record, -1 when absent.
  int32_t IndexOfInFList(const TRecord* record) const {
    int32_t found = -1;
    ProcessRun(record->Name, [&](int32_t i) {
      if (FList[static_cast<size_t>(i)] != record) return false;
      found = i;
      return true;
    });
    return found;
  }

  bool HasName(const std::u16string& name) const { return FindNearest(name, 0, true) >= 0; }

  const TRecord* GetName(const std::u16string& name, int32_t scope) const {
    const int32_t i = IndexOfInFList(name, scope);
    return i < 0 ? nullptr : FList[static_cast<size_t>(i)];
  }
  TRecord* GetName(const std::u16string& name, int32_t scope) {
    const int32_t i = IndexOfInFList(name, scope);
    return i < 0 ? nullptr : FList[static_cast<size_t>(i)];
  }

  // The record's position in the name list, renumbering first when stale.
  int32_t GetNamePos(const TRecord* record) {
    if (!ValidNameIndex) {
      FUpdateIndexes();
      ValidNameIndex = true;
    }
    return record->NameIndex;
  }

  int32_t IndexOf(const std::u16string& name, int32_t scope) {
    const TRecord* r = GetName(name, scope);
    return r == nullptr ? -1 : GetNamePos(r);
  }

  bool NameAlreadyExistsInGlobal(const TRecord* record, const std::u16string& name) const {
    const TRecord* r = GetName(name, -1);
    return r != nullptr && r != record;
  }

  // Renames a global record whose text another global name has to
  // "ref?<i>_<name>" with the first free i.
  void EnsureUniqueGlobalName(TRecord* record) {
    std::u16string candidate = record->Name;
    int32_t i = 0;
    bool changed = false;
    while (NameAlreadyExistsInGlobal(record, candidate)) {
      candidate = u"ref?" + IntToString(i) + u"_" + record->Name;
      ++i;
      changed = true;
    }
    if (changed) record->Name = candidate;
  }

  // Re-sorts a record whose scope changed; one that became global is made
  // unique first.
  void AdaptSheetChanged(TRecord* record) {
    const int32_t i = IndexOfInFList(record);
    if (i >= 0) FList.erase(FList.begin() + i);
    if (record->RangeSheet == -1) EnsureUniqueGlobalName(record);
    Add(record);
  }

  void Add(TRecord* record) {
    int32_t i = FindNearest(record->Name, record->RangeSheet, false);
    if (i < 0) i = ~i;
    FList.insert(FList.begin() + i, record);
  }

  void OnAdd(TRecord* record, bool atEnd) {
    Add(record);
    if (atEnd) record->NameIndex = Count() - 1;
    else ValidNameIndex = false;
  }

  void OnDelete(const TRecord* record, bool wasLast) {
    const int32_t i = IndexOfInFList(record);
    if (i >= 0) FList.erase(FList.begin() + i);
    if (!wasLast) ValidNameIndex = false;
  }

  // Calls back with the list position of every name of that text, in any
  // scope, until the callback returns true.
  void Process(const std::u16string& name, const std::function<bool(int32_t)>& callback) {
    std::vector<const TRecord*> run;
    ProcessRun(name, [&](int32_t i) {
      run.push_back(FList[static_cast<size_t>(i)]);
      return false;
    });
    for (const TRecord* r : run)
      if (callback(GetNamePos(r))) return;
  }

 private:
  // The view positions holding the text: those before the entry the search
  // meets (downwards), then it and those after it.
  template <class F>
  void ProcessRun(const std::u16string& name, F visit) const {
    const int32_t start = FindNearest(name, 0, true);
    if (start < 0) return;
    auto same = [&](int32_t i) {
      return String_Compare(FList[static_cast<size_t>(i)]->Name, name, StringComparison::OrdinalIgnoreCase) == 0;
    };
    for (int32_t i = start - 1; i >= 0 && same(i); --i)
      if (visit(i)) return;
    for (int32_t i = start; i < Count() && same(i); ++i)
      if (visit(i)) return;
  }

  std::vector<TRecord*> FList;
  TUpdateIndexes FUpdateIndexes;
};

class IDeletedRangesNames;
class IRecordReferences;
class TNameRecordList;

// The ledger of one name deletion: which names are in use, and how far a
// reference to each name moves down once the deleted names are gone. It
// also carries the view of the workbook's names that the reference walks
// need (their formulas, global names by text, tables, the local sheet
// entries); a ledger made from a count alone sees no names and no tables.
class TDeletedRanges {
 public:
  explicit TDeletedRanges(int32_t nameCount);
  // names and references are borrowed and must outlive the ledger.
  TDeletedRanges(int32_t nameCount, const IRecordReferences* references, TNameRecordList* names);
  ~TDeletedRanges();
  TDeletedRanges(const TDeletedRanges&) = delete;
  TDeletedRanges& operator=(const TDeletedRanges&) = delete;

  // What the reference walks ask of the names while this ledger is used.
  IDeletedRangesNames& Names() const { return *FNames; }

  int32_t NameCount() const { return FNameLength; }
  bool Referenced(int32_t i) const;
  void Reference(int32_t i);
  // Name i goes: every reference to a name at or after i moves down by one.
  void AddNameForDelete(int32_t i);
  int32_t Offset(int32_t i) const;
  bool Get_NeedsUpdate() const;

  bool Update = false;

 private:
  void Check(int32_t i) const;

  std::vector<bool> FRefs;
  std::vector<int32_t> FOffs;
  int32_t FNameLength;
  std::unique_ptr<IDeletedRangesNames> FNames;
};

// What the name list asks of its workbook.
class INameListWorkbook {
 public:
  virtual ~INameListWorkbook() = default;
  // The workbook name formulas are parsed for.
  virtual TFormulaWorkbook* Xls() = 0;
  virtual bool HasTable(const UString& name) const = 0;
  // Drops the COUNTRY record (a built-in name was added).
  virtual void DeleteCountry() = 0;
  // A ledger of the current names marking those used outside the sheets
  // being deleted (firstSheet -1, count 0: no sheet is deleted).
  virtual std::unique_ptr<TDeletedRanges> FindUnreferencedRanges(int32_t firstSheet, int32_t count) = 0;
  // Moves every reference to a name down by the ledger's offsets.
  virtual void UpdateDeletedRanges(int32_t firstSheet, int32_t count, TDeletedRanges& ranges) = 0;
  // The 0-based sheet holding the cells; -1 when no sheet does.
  virtual int32_t SheetOfCells(const IRecordCells*) const { return -1; }
};

class TNameRecordList : public INameRecordList, public IBiff8FormulaNames, public TWorkbookNames {
 public:
  explicit TNameRecordList(INameListWorkbook* workbook);
  ~TNameRecordList() override;
  TNameRecordList(const TNameRecordList&) = delete;
  TNameRecordList& operator=(const TNameRecordList&) = delete;

  // The workbook the names belong to; none for a list of globals that no
  // workbook holds (then no formula elsewhere can use a name, and names
  // are parsed without a workbook).
  INameListWorkbook* Workbook() const { return FWorkbook; }
  void SetWorkbook(INameListWorkbook* workbook) { FWorkbook = workbook; }

  int32_t Count() const { return static_cast<int32_t>(FList.size()); }
  // Raises ErrXlsIndexOutBounds outside 0..Count-1.
  TNameRecord& Item(int32_t index) const;

  // The names as formula bytes refer to them.
  int32_t FormulaNameCount() const override { return Count(); }
  const UString& FormulaNameText(int32_t index) const override { return Item(index).Name; }
  bool FormulaNameIsAddin(int32_t index) const override { return Item(index).IsAddin(); }
  // Whether the workbook reads a damaged file leniently.
  bool ReadsLeniently() const override;
  // Appends a loaded or built record.
  void Add(std::unique_ptr<TNameRecord> record);
  void UpdateIndexes();

  // --- Look-ups (scope -1: the workbook; text without regard to case) ---
  TNameRecord* GetName(int32_t scope, const UString& name);
  int32_t GetNamePos(int32_t scope, const UString& name);
  bool NameAlreadyExistsInLocal(int32_t scope, const UString& name);
  bool HasName(const UString& name) const { return FCache.HasName(name); }
  // The name local to the 1-based sheet, else with the fallback the global one.
  int32_t GetNamedRangeIndex(const UString& name, int32_t sheet, bool tryGlobal) const override;
  void Process(const UString& name, const std::function<bool(int32_t)>& callback) { FCache.Process(name, callback); }

  // --- Adding and replacing (0-based coordinates, NameSheetIndex -1 for global) ---
  int32_t AddName(const TXlsNamedRange& range);
  // False (and the position of the existing name) when the text and scope
  // exist; the record then stays with the caller.
  bool AddNameIfNotExists(std::unique_ptr<TNameRecord>& record, int32_t& position);
  int32_t AddAddin(const UString& name, bool future);
  void ReplaceName(int32_t position, const TXlsNamedRange& range);
  // Puts the record at the position in place of the name there (a name
  // copied from another workbook over the placeholder that reserved it).
  void ReplaceRecord(int32_t position, std::unique_ptr<TNameRecord> record) { SetItem(position, std::move(record)); }
  // A NAMECMT comment goes to the first name of its text without one.
  void AddComment(const TNameCmtRecord& comment);

  // --- Removing ---
  // A name in use only loses its definition; otherwise it goes and later
  // references move down.
  void DeleteName(int32_t position);
  void ClearName(int32_t position);
  bool CanDeleteName(int32_t) const { return true; }
  void CleanUnusedNames();
  // Removes the names past the first count, which nothing may refer to
  // (those a refused formula text added).
  void RemoveFrom(int32_t count);

  // --- Sheets ---
  // Sheets inserted before beforeSheet; when they copy sheet copyFrom, the
  // names of sourceNames that belong to it are copied to each new sheet
  // (without copyAllNames only the autofilter name).
  void InsertSheets(int32_t copyFrom, int32_t beforeSheet, int32_t count, TSheetInfo& sheetInfo, bool copyAllNames,
                    TNameRecordList* sourceNames);
  void DeleteSheets(int32_t firstSheet, int32_t count);
  void UpdateDeletedRanges(int32_t firstSheet, int32_t count, TDeletedRanges& ranges);
  void ArrangeInsertSheets(TNameRecord& record, int32_t beforeSheet, int32_t count);
  bool NameMustBeCopiedToSheet(int32_t sheet, const TSheetInfo& sheetInfo, TNameRecordList& source,
                               int32_t position);

  // --- References ---
  void ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount,
                          TSheetInfo& sheetInfo) override;
  void ArrangeMoveRange(const TXlsCellRange& range, int32_t newRow, int32_t newCol, TSheetInfo& sheetInfo) override;
  void ArrangeRenameTable(const UString& oldName, const UString& newName);

  void CheckInternalNames(int32_t optionFlags);
  void CheckNameIsNotTable(const UString& name) const;

  // --- Saving ---
  // The NAME records in list order, each with its NAMECMT.
  void SaveToStream(IDataStream& dataStream, TSaveData& saveData) override;

 private:
  void Delete(int32_t index);
  void SetItem(int32_t index, std::unique_ptr<TNameRecord> record);
  void CheckIndex(int32_t index) const;
  // The workbook's ledger of used names; without a workbook only the
  // names' own formulas can use names.
  std::unique_ptr<TDeletedRanges> FindUnreferencedRanges(int32_t firstSheet, int32_t count);
  void UpdateWorkbookDeletedRanges(int32_t firstSheet, int32_t count, TDeletedRanges& ranges);

  INameListWorkbook* FWorkbook;
  std::vector<std::unique_ptr<TNameRecord>> FList;
  mutable TNameCache<TNameRecord> FCache;
};

}  // namespace dedodiv
