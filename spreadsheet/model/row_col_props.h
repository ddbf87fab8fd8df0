#pragma once
// The sheet's row and column properties (height, width, hidden, format,
// outline level, collapsing) and its print properties (margins, printer
// driver data, print options, orientation), kept in step across the
// records that hold them: the row records of the cell list, the column
// runs, GUTS and DEFAULTROWHEIGHT, and the page setup. Rows and columns are
// 0-based. The sheet owns the parts; this object only borrows them.

#include <cstdint>

#include "spreadsheet/core/core_enums.h"
#include "spreadsheet/apivalues/page_setup_values.h"

namespace dedodiv {

class TCellList;
class TColInfoList;
class TSheetGlobals;
class TPageSetup;

class TSheetRowColProps {
 public:
  TSheetRowColProps(TCellList& cells, TColInfoList& columns, TSheetGlobals& sheetGlobals, TPageSetup& pageSetup,
                    bool isChart)
      : FCells(cells), FColumns(columns), FSheetGlobals(sheetGlobals), FPageSetup(pageSetup), FIsChart(isChart) {}

  bool HasCol(int32_t col) const;
  int32_t GetRowOptions(int32_t row) const;
  void SetRowOptions(int32_t row, int32_t options);
  int32_t GetColOptions(int32_t col) const;
  void SetColOptions(int32_t col, int32_t options);
  void CollapseRows(int32_t row, int32_t level, TCollapseChildrenMode mode, bool setFlag);
  void CollapseCols(int32_t col, int32_t level, TCollapseChildrenMode mode, bool setFlag);

  int32_t GetRowHeight(int32_t row, bool hiddenIsZero) const;
  void SetRowHeight(int32_t row, int32_t height);
  // Signed distance from row1 to row2 in 1/255 of the row-height unit.
  int64_t CalcHeight(int32_t row1, int32_t row2) const;
  int32_t GetColWidth(int32_t col, bool hiddenIsZero) const;
  void SetColWidth(int32_t col, int32_t width);
  void SetColWidth(int32_t col1, int32_t col2, int32_t width);

  bool GetRowHidden(int32_t row) const;
  void SetRowHidden(int32_t row, bool hidden);
  bool GetColHidden(int32_t col) const;
  void SetColHidden(int32_t col, bool hidden);
  void SetColHidden(int32_t col1, int32_t col2, bool hidden);

  int32_t GetRowFormat(int32_t row) const;
  void SetRowFormat(int32_t row, int32_t xf, bool resetCells);
  int32_t GetColFormat(int32_t col) const;
  void SetColFormat(int32_t col, int32_t xf, bool resetCells);
  void SetColFormat(int32_t col1, int32_t col2, int32_t xf, bool resetCells);
  void ResetColumns(int32_t col1, int32_t col2, int32_t xf);
  void DoResetRow(int32_t row, int32_t xf);

  void SetRowOutlineLevel(int32_t row, int32_t level);
  int32_t GetRowOutlineLevel(int32_t row) const { return GetRowOptions(row) & 7; }
  void SetColOutlineLevel(int32_t col1, int32_t col2, int32_t level);
  int32_t GetColOutlineLevel(int32_t col) const { return (GetColOptions(col) >> 8) & 7; }

  int32_t Get_DefRowHeight() const;
  void Set_DefRowHeight(int32_t value);
  int32_t Get_DefRowFlags() const;
  void Set_DefRowFlags(int32_t value);

  TXlsMargins Get_Margins() const;
  void Set_Margins(const TXlsMargins& value);
  TPrinterDriverSettings Get_PrinterDriverSettings() const;
  void Set_PrinterDriverSettings(const TPrinterDriverSettings& value);
  int32_t Get_PrintOptions() const;
  void Set_PrintOptions(int32_t value);
  bool Get_PrintLandscape() const;
  void Set_PrintLandscape(bool value);

 private:
  TCellList& FCells;
  TColInfoList& FColumns;
  TSheetGlobals& FSheetGlobals;
  TPageSetup& FPageSetup;
  bool FIsChart;

  void EnsureGutsForRecalc();
};

}  // namespace dedodiv
