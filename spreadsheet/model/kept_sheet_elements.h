#pragma once
// Elements of a sheet part that the sheet keeps as read (sortState,
// ignoredErrors, phoneticPr, sheetCalcPr, customProperties, ...) following
// the sheet's cells: the cells a kept element names ("ref" of sortState and
// its sortCondition children, "sqref" of ignoredError) move when rows or
// columns are inserted or deleted, exactly as the ranges of the kept
// conditional formats do. Everything else in the text stays as read.

#include <cstdint>
#include <optional>

#include "spreadsheet/values/cell_range.h"

namespace dedodiv {

class TFutureStorage;

namespace TXlsxKeptSheetElements {

// The element text after a block was inserted (counts > 0) or deleted
// (counts < 0) the given number of times; none when the cells it names
// are all gone, so the element must go. Text that cannot be followed
// comes back unchanged.
std::optional<UString> ShiftText(const UString& xml, const TXlsCellRange& block, int32_t rowCount,
                                 int32_t colCount);

// Every kept element of the sheet (extension-list entries aside) follows
// the block; an element left naming no cells goes.
void ArrangeInsertRange(TFutureStorage* storage, const TXlsCellRange& block, int32_t rowCount, int32_t colCount);

}  // namespace TXlsxKeptSheetElements

}  // namespace dedodiv
