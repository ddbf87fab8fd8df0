#pragma once
// Two small records of the formula engine that formula values carry: the
// address of one cell as evaluation sees it, and a running average. Sheet,
// row and column are 1-based; the workbook is borrowed and may be absent.
// The workbook stands on a higher floor: the workbook services install how
// an address's sheet name is asked of it (SetSheetNameReader).

#include <cstdint>
#include <string>

namespace dedodiv {

using UString = std::u16string;
class TFormulaWorkbook;

struct TAddress {
  TFormulaWorkbook* Xls = nullptr;
  UString BookName;
  int32_t Sheet = 0;
  int32_t Row = 0;
  int32_t Col = 0;

  static TAddress Create(TFormulaWorkbook* xls, int32_t sheet, int32_t row, int32_t col) {
    return TAddress{xls, UString(), sheet, row, col};
  }
  // The same workbook, book name, sheet, row and column.
  friend bool operator==(const TAddress& a, const TAddress& b) {
    return a.Xls == b.Xls && a.BookName == b.BookName && a.Sheet == b.Sheet && a.Row == b.Row && a.Col == b.Col;
  }
};

// How the name of a sheet is asked of a workbook; installed once by the
// workbook services, null puts back none.
using TSheetNameReader = UString (*)(const TFormulaWorkbook& xls, int32_t sheet);
void SetSheetNameReader(TSheetNameReader reader);
// The name of the address's sheet; empty without a workbook or a reader.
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
