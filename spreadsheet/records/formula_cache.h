#pragma once
// The formulas of one sheet and their recalculation.
//
// TFormulaCache threads the sheet's formula records into a list through
// their Next and Prev fields (the cell list owns the records and tells the
// cache of every formula added or removed). A pass number (TRecalcIndex)
// tells which formulas are current: a record marked with the list's number
// was calculated in this pass, so clearing every mark is one increment.
//
// Recalc calculates every formula of the sheet once, depth first, with
// circular references detected (and iterated when the workbook asks). So
// that a long chain of formulas does not nest the native stack, the
// formulas a record refers to directly on its own sheet are calculated
// first from an explicit work stack; evaluation then finds them current.
// Formulas on a reference cycle are left to ordinary evaluation, which
// detects the cycle.

#include <cstdint>
#include <vector>

#include "spreadsheet/values/cell_address.h"

namespace dedodiv {

class IRecordCells;
class TCellRecord;
class TFormulaWorkbook;
class TDeletedRanges;
class TFormulaRecord;
class TSheetInfo;
struct TXlsCellRange;
using UString = std::u16string;

// A pass number, 1 to 65534; 0 means never.
struct TRecalcIndex {
  uint16_t Idx = 0;

  static TRecalcIndex Create(uint16_t v) { return TRecalcIndex{v}; }
  // 1 after 65533 (and after 65535), else the next number.
  TRecalcIndex Increment() const { return TRecalcIndex{static_cast<uint16_t>(Idx > 65533 ? 1 : Idx + 1)}; }
  bool Equals(const TRecalcIndex& other) const { return Idx == other.Idx; }
  friend bool operator==(const TRecalcIndex& a, const TRecalcIndex& b) { return a.Equals(b); }
};

class TFormulaCache {
 public:
  TFormulaCache() = default;
  TFormulaCache(const TFormulaCache&) = delete;
  TFormulaCache& operator=(const TFormulaCache&) = delete;
  virtual ~TFormulaCache() = default;

  // A formula cell joined the sheet: appended. Other records, and a record
  // already in the list, are ignored.
  virtual void Add(TCellRecord* formula);
  // A formula cell left the sheet: unlinked. A record whose links do not
  // match the list raises (the list is inconsistent).
  virtual void Remove(TCellRecord* formula);
  // Forgets every record; frees nothing.
  void Clear();

  TFormulaRecord* FirstFormula() const { return FFirstFormula; }
  TFormulaRecord* LastFormula() const { return FLastFormula; }
  // Counts the changes of the list and of its records' references: a
  // record added or removed, the list cleared, references moved by a range
  // or sheet change. What was worked out from the records holds while it
  // stays the same.
  // The stamps are drawn from one count for every list of the process, so a
  // new list never takes up the stamp of one that is gone.
  uint64_t Changes() const { return FChanges; }
  // How many records the list holds.
  size_t Count() const { return FCount; }
  // The records in list order, in one vector: a walk of the list waits on
  // every record for the next one's address, a walk of this vector can ask
  // for the records ahead. Kept while records are only added; made again by
  // a walk of the list after a record is removed. Valid until the list
  // changes.
  const std::vector<TFormulaRecord*>& Records() const;
  TRecalcIndex Get_CalcVer() const { return FRecalcVer; }

  // A new pass number; when it wraps to 1 every mark is cleared.
  void CleanFlags();
  // Calculates every formula of the sheet (1-based) not yet current.
  void Recalc(IRecordCells* cells, TFormulaWorkbook* xls, int32_t sheet);

  // --- Range changes, passed to every record in list order ---
  void ArrangeInsertRangeRows(const TXlsCellRange& cellRange, int32_t count, TSheetInfo& sheetInfo);
  void ArrangeInsertRangeCols(const TXlsCellRange& cellRange, int32_t count, TSheetInfo& sheetInfo);
  void ArrangeMoveRange(const TXlsCellRange& cellRange, int32_t newRow, int32_t newCol, TSheetInfo& sheetInfo);
  void ArrangeInsertSheet(TSheetInfo& sheetInfo);
  void ArrangeRenameTable(const UString& oldName, const UString& newName);
  void UpdateDeletedRanges(TDeletedRanges& deletedRanges);
  void ClearResults();
  void ClearBoundsToExternalSheets();
  // The 1-based cells of the records that own a what-if table, in list order.
  std::vector<TCellAddress> GetTables() const;

 private:
  void Touch();

  TFormulaRecord* FFirstFormula = nullptr;
  TFormulaRecord* FLastFormula = nullptr;
  TRecalcIndex FRecalcVer{1};
  uint64_t FChanges = 0;
  size_t FCount = 0;
  // The records in list order while FOrdered holds (Records).
  mutable std::vector<TFormulaRecord*> FOrder;
  mutable bool FOrdered = true;
};

}  // namespace dedodiv
