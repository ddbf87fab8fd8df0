#pragma once
// What the evaluation of conditional formats asks of the workbook: the
// cells of a sheet (1-based sheet, 0-based rows and columns), the sheet's
// direction, the date system and today's date. TCondFmtWorkbookCells
// answers over the workbook services with the local clock, or with a clock
// a caller injects (tests pin the day).

#include <cstdint>
#include <functional>
#include <set>
#include <utility>
#include <vector>

#include "spreadsheet/values/cell_range.h"
#include "spreadsheet/values/cell_value.h"

namespace dedodiv {

class TDrawingWorkbook;

// Cells (row, column), 0-based, whose value occurs more than once.
using TCondFmtDuplicates = std::set<std::pair<int32_t, int32_t>>;

class ICondFmtCells {
 public:
  virtual ~ICondFmtCells() = default;
  // The cell's value, its formula recalculated first (a formula reads as its result).
  virtual TCellValue CellValueAndRecalc(int32_t sheet, int32_t row, int32_t col) = 0;
  // The stored value, without recalculation.
  virtual TCellValue CellValue(int32_t sheet, int32_t row, int32_t col) = 0;
  // Adds the numbers of the 0-based ranges to values (when given), the cells
  // whose non-empty value occurs more than once (text compared ignoring
  // case) to duplicates (when given); returns the sum of the numbers.
  virtual double ListOfValues(int32_t sheet, const std::vector<TXlsCellRange>& ranges, std::vector<double>* values,
                              TCondFmtDuplicates* duplicates) = 0;
  virtual bool SheetIsRightToLeft(int32_t sheet) = 0;
  virtual bool Dates1904() = 0;
  // Today as a serial day (whole days from 1899-12-30), local time.
  virtual int32_t Today() = 0;
};

// Over the workbook services. The clock gives the serial day of today; the
// default reads the local time.
class TCondFmtWorkbookCells : public ICondFmtCells {
 public:
  using TClock = std::function<int32_t()>;
  TCondFmtWorkbookCells(TDrawingWorkbook& xls, std::function<bool(int32_t)> sheetIsRightToLeft = nullptr,
                        TClock clock = nullptr);
  TCellValue CellValueAndRecalc(int32_t sheet, int32_t row, int32_t col) override;
  TCellValue CellValue(int32_t sheet, int32_t row, int32_t col) override;
  double ListOfValues(int32_t sheet, const std::vector<TXlsCellRange>& ranges, std::vector<double>* values,
                      TCondFmtDuplicates* duplicates) override;
  bool SheetIsRightToLeft(int32_t sheet) override { return FRightToLeft ? FRightToLeft(sheet) : false; }
  bool Dates1904() override;
  int32_t Today() override;
  // The local clock's serial day.
  static int32_t LocalToday();

 private:
  TDrawingWorkbook& FXls;
  std::function<bool(int32_t)> FRightToLeft;
  TClock FClock;
};

}  // namespace dedodiv
