#pragma once
// A sheet's sort and filter state: the sort records, the filter-mode flag and
// the autofilter with its criteria. The criteria and sort records are kept as
// read and written back unchanged; only the autofilter's column count is
// interpreted. The filtered range itself is not stored here: it lives in the
// sheet's hidden built-in filter-range name, so that the name list moves it
// with inserted and deleted rows and columns, and the drop-down buttons are
// shapes of the sheet's drawing, rebuilt from that range.
//
// A negative AutoFilterInfo means the sheet has no autofilter, whatever name
// or shapes remain.

#include <cstdint>
#include <memory>
#include <vector>

#include "spreadsheet/core/object_base.h"
#include "spreadsheet/package/future_storage.h"
#include "spreadsheet/records/calc_option_records.h"
#include "spreadsheet/recordbase/record_list.h"
#include "spreadsheet/values/cell_range.h"
#include "spreadsheet/formula/named_range.h"

namespace dedodiv {

// What the autofilter needs of its workbook: the defined names that hold its
// range and the drawing that holds its drop-down buttons. Sheets are 0-based.
class IAutoFilterWorkbook {
 public:
  virtual ~IAutoFilterWorkbook() = default;
  // Adds the name, or replaces in place the one with the same text and sheet.
  virtual void AddName(const TXlsNamedRange& range) = 0;
  // The area the name local to the sheet stands for; false when there is no
  // such name. A name that is no plain area gives negative coordinates.
  virtual bool GetNameArea(int32_t sheet, const UString& name, int32_t& areaSheet, int32_t& row1, int32_t& col1,
                           int32_t& row2, int32_t& col2) = 0;
  // Removes every autofilter drop-down of the sheet's drawing.
  virtual void RemoveAutoFilterDropDowns(int32_t sheet) = 0;
  // Adds one drop-down over columns col1..col2 of the row.
  virtual void AddAutoFilterDropDown(int32_t sheet, int32_t row, int32_t col1, int32_t col2) = 0;
};

// An autofilter as saved: the sheet's own, or a custom view's.
class TAutoFilter : public TDedoDivObject {
 public:
  // The column count; negative: no autofilter.
  int32_t AutoFilterInfo = -1;
  // AUTOFILTER and AUTOFILTER12 records in load order.
  TMiscRecordList Filters;
  // The autofilter's own SORTDATA record.
  TMiscRecordList Sort12;
  // The children of an xlsx autoFilter element, as read.
  std::unique_ptr<TFutureStorage> FutureStorage;

  std::unique_ptr<TAutoFilter> Clone(TSheetInfo* sheetInfo) const;
  // AUTOFILTERINFO when there is a positive column count, then the filters,
  // then the sort record.
  int32_t TotalSize() const;
  void SaveToStream(IDataStream& dataStream, TSaveData& saveData);
  // Forgets the criteria, the sort record and the kept xlsx children.
  void ClearCriteria();

  // A loaded SORTDATA of the autofilter kind: kept unless the autofilter
  // already has one or the record came inside a custom view. False when the
  // record was not kept.
  bool AddSort12(std::unique_ptr<TSortDataRecord> record, bool customViewOpen);

  const char* ClassName() const noexcept override { return "TAutoFilter"; }
};

// One per sheet: the sort and filter records in their saving order.
class TSortAndFilter : public TDedoDivObject {
 public:
  TSortAndFilter();
  ~TSortAndFilter() override;

  std::unique_ptr<TSortRecord> Sort;
  // The sheet-level SORTDATA (kind 0).
  std::unique_ptr<TSortDataRecord> SortData;
  // Some rows are hidden by a filter.
  bool FilterMode = false;
  std::unique_ptr<TDropDownObjIdsRecord> DropDownObjIds;
  std::unique_ptr<TAutoFilter> AutoFilter;

  // A loaded SORTDATA by the kind of object it sorts: the sheet's (kept,
  // replacing an earlier one) or the autofilter's (see AddSort12). False,
  // the record left with the caller, for the other kinds (tables, query
  // tables and unknown ones belong elsewhere).
  bool LoadSortData(std::unique_ptr<TSortDataRecord>& record, bool customViewOpen);

  std::unique_ptr<TSortAndFilter> Clone(TSheetInfo* sheetInfo) const;
  // SORT, SORTDATA, FILTERMODE (never on macro sheets), DROPDOWNOBJIDS, then
  // the autofilter.
  int32_t TotalSize(bool isMacroSheet) const;
  void SaveToStream(IDataStream& dataStream, TSaveData& saveData, bool isMacroSheet);
  void EnsureRequiredRecords() {}

  const char* ClassName() const noexcept override { return "TSortAndFilter"; }
};

// The built-in name that holds a sheet's autofilter range: hidden, built in,
// local to the sheet, over the 0-based range.
TXlsNamedRange FilterDatabaseName(int32_t sheet, const TXlsCellRange& range);

}  // namespace dedodiv
