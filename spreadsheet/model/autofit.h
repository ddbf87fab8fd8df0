#pragma once
// Fitting row heights and column widths to the text of their cells: which
// rows and columns are fitted, which cells are measured, how a measured size
// is adjusted and limited and stored, and how a merged cell that needs more
// room than its rows or columns give gets it. Measuring one cell's text is
// the caller's (IAutofitMeasurer), as it needs the displayed text and a
// render engine. Rows and columns count from 0.

#include <cstdint>
#include <vector>

#include "spreadsheet/core/core_enums.h"
#include "spreadsheet/values/cell_range.h"
#include "spreadsheet/values/rich_string.h"

namespace dedodiv {

class TSheet;
class TRowRecord;

// A merged range (rows and columns from 1) that needs `NeededSize` (twips
// for rows, column-width units for columns) over its rows or columns.
struct TMultipleCellAutofit {
  TMultipleCellAutofit(const TXlsCellRange& cell, int32_t neededSize) : Cell(cell), NeededSize(neededSize) {}
  TXlsCellRange Cell;
  int32_t NeededSize;
};

class TMultipleCellAutofitList {
 public:
  TMultipleCellAutofitList() { FList.reserve(4); }
  void Add(const TMultipleCellAutofit& item) { FList.push_back(item); }
  int32_t Count() const { return int32_t(FList.size()); }
  // Outside 0..Count-1 raises "Index out of bounds".
  const TMultipleCellAutofit& operator[](int32_t index) const;

 private:
  std::vector<TMultipleCellAutofit> FList;
};

// What the passes ask of the workbook for each cell they measure.
class IAutofitMeasurer {
 public:
  virtual ~IAutofitMeasurer() = default;
  // The display multipliers of the sheet (twips and column-width units per
  // pixel).
  virtual double RowMultDisplay() = 0;
  virtual double ColMultDisplay() = 0;
  // The text the cell shows (empty for none) and the format it shows with.
  virtual TRichString DisplayedText(int32_t row, int32_t col, int32_t& xf) = 0;
  // Whether the cell's value is a text.
  virtual bool IsTextValue(int32_t row, int32_t col) = 0;
  // The height in twips and the width in column-width units that the text
  // needs in format xf; a cell in a merged range of several rows or columns
  // adds an entry to multipleCells instead.
  virtual int32_t CalcCellHeight(int32_t row, int32_t col, const TRichString& text, int32_t xf, double heightScale,
                                 double colWidthScale, TMultipleCellAutofitList* multipleCells) = 0;
  virtual int32_t CalcCellWidth(int32_t row, int32_t col, const TRichString& text, int32_t xf, double rowHeightScale,
                                double widthScale, TMultipleCellAutofitList* multipleCells) = 0;
};

struct TAutofitLimits {
  double Adjustment = 1;
  int32_t AdjustmentFixed = 0;
  int32_t MinSize = 0;
  int32_t MaxSize = 0;
};

// Marks a row that has a ROW record (others are left alone).
void MarkRowForAutofit(TSheet& sheet, int32_t row, bool mark, const TAutofitLimits& limits, bool forMergedCell);
bool IsRowMarkedForAutofit(const TSheet& sheet, int32_t row);

// lastCol < 0: every column. Rows that are not automatic are fitted only
// with allRows.
void RecalcRowHeights(TSheet& sheet, IAutofitMeasurer& measurer, int32_t firstCol, int32_t lastCol, int32_t firstRow,
                      int32_t lastRow, bool allRows, bool keepAutomatic, bool onlyMarked, const TAutofitLimits& limits,
                      TAutofitMerged autofitMerged);
// lastRow < 0: every row.
void RecalcColWidths(TSheet& sheet, IAutofitMeasurer& measurer, int32_t firstRow, int32_t lastRow, int32_t firstCol,
                     int32_t lastCol, bool ignoreStrings, bool onlyMarked, const TAutofitLimits& limits,
                     TAutofitMerged autofitMerged);

// The steps of the passes.
void ResizeRow(const TRowRecord& source, TRowRecord& target, int32_t height, bool useLocal, bool keepAutomatic,
               TAutofitLimits limits);
void ResizeCol(TSheet& sheet, int32_t sourceCol, int32_t targetCol, int32_t width, bool useLocal,
               TAutofitLimits limits);
// The row or column (from first..last) of a merged range that grows; None
// and Balanced raise an internal error.
int32_t GetCellToGrow(int32_t first, int32_t last, TAutofitMerged autofitMerged);
void FixCellsWithMergedRows(TSheet& sheet, const TMultipleCellAutofitList& merged, bool useLocal, bool keepAutomatic,
                            const TAutofitLimits& limits, TAutofitMerged autofitMerged);
void FixCellsWithMergedCols(TSheet& sheet, const TMultipleCellAutofitList& merged, bool useLocal,
                            const TAutofitLimits& limits, TAutofitMerged autofitMerged);

}  // namespace dedodiv
