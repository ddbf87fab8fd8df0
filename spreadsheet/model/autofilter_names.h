#pragma once
// The workbook side of a sheet's autofilter over the workbook's defined
// names: the filter range is the sheet's hidden built-in filter-range name,
// one area of the sheet in the globals' reference table. The drop-down
// buttons are shapes of the sheet's drawing; until sheets hold drawings
// there are none to remove or add, and those calls do nothing.

#include <memory>

#include "spreadsheet/model/autofilter.h"

namespace dedodiv {

class TDrawingWorkbook;
class TNameRecordList;
class TSheet;
class TWorkbookGlobals;

class TAutoFilterNames : public IAutoFilterWorkbook {
 public:
  // All borrowed. The filter range is one area of one sheet, referred to
  // through the globals' own reference table, so no workbook object is
  // needed for it; xls (may be null) reads names of any other shape.
  TAutoFilterNames(TNameRecordList& names, TWorkbookGlobals& globals, TDrawingWorkbook* xls)
      : FNames(names), FGlobals(globals), FXls(xls) {}

  void AddName(const TXlsNamedRange& range) override;
  bool GetNameArea(int32_t sheet, const UString& name, int32_t& areaSheet, int32_t& row1, int32_t& col1,
                   int32_t& row2, int32_t& col2) override;
  void RemoveAutoFilterDropDowns(int32_t /*sheet*/) override {}
  void AddAutoFilterDropDown(int32_t /*sheet*/, int32_t /*row*/, int32_t /*col1*/, int32_t /*col2*/) override {}

 private:
  TNameRecordList& FNames;
  TWorkbookGlobals& FGlobals;
  TDrawingWorkbook* FXls;
};

// The autofilter side of the globals' name list, with the workbook the
// globals belong to; none while the globals hold no name list.
std::unique_ptr<TAutoFilterNames> AutoFilterNamesOf(TWorkbookGlobals& globals);

// What a writer needs: the autofilter range of the sheet at 0-based
// position sheetIndex, read from its filter-range name; null without an
// autofilter, a name list or the name. The criteria and sort state are the
// sheet's SortAndFilter->AutoFilter->FutureStorage, the filter mode its
// SortAndFilter->FilterMode.
TXlsCellRange AutoFilterRangeOf(const TSheet& sheet, int32_t sheetIndex);

}  // namespace dedodiv
