#pragma once
// Two small records of the formula engine that formula values carry: the
// address of one cell as evaluation sees it, and a running average. Sheet,
// row and column are 1-based; the workbook is borrowed and may be absent.
// An address names its workbook by the sheets it has; only the formula
// engine's workbooks are put into addresses, and the engine reaches the
// cells behind one through BookOf (formula/formula_workbook.h).

#include <cstdint>
#include <string>

#include "spreadsheet/values/workbook_sheets.h"

namespace dedodiv {

using UString = std::u16string;

struct TAddress {
  IWorkbookSheets* Xls = nullptr;
  UString BookName;
  int32_t Sheet = 0;
  int32_t Row = 0;
  int32_t Col = 0;

  static TAddress Create(IWorkbookSheets* xls, int32_t sheet, int32_t row, int32_t col) {
    return TAddress{xls, UString(), sheet, row, col};
  }
  // The same workbook, book name, sheet, row and column.
  friend bool operator==(const TAddress& a, const TAddress& b) {
    return a.Xls == b.Xls && a.BookName == b.BookName && a.Sheet == b.Sheet && a.Row == b.Row && a.Col == b.Col;
  }
};

// The name of the address's sheet; empty without a workbook.
UString SheetNameOf(const TAddress& address);

struct TAverageValue {
  double Sum = 0;
  int64_t ValueCount = 0;

  static TAverageValue Create(double sum, int64_t valueCount) { return TAverageValue{sum, valueCount}; }
  friend bool operator==(const TAverageValue& a, const TAverageValue& b) {
    return a.Sum == b.Sum && a.ValueCount == b.ValueCount;
  }
  // Sum / ValueCount as number text under the current format settings;
  // "#DIV/0!" when there are no values.
  UString ToString() const;
};

}  // namespace dedodiv
