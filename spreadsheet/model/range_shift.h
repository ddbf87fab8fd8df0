#pragma once
// How a cell rectangle follows rows or columns inserted into or deleted
// from a block: a rectangle at or below the block's top moves; one that
// spans the top grows or shrinks. A deletion clamps the first line to the
// block's top and the last line to the line above it, so a rectangle wholly
// inside the deleted lines ends with its last line before its first. A
// rectangle that runs to the sheet's last line keeps running to it.

#include <cstdint>

#include "spreadsheet/values/cell_range.h"

namespace dedodiv {

// range: the block inserted (or deleted) once; counts: how many times, negative
// for deletions. Rows move only for rectangles within the block's columns,
// columns only for rectangles within its rows. A line leaving the format's
// limits raises ErrTooManyRows / ErrTooManyColumns.
void ShiftRectForInsert(int32_t& r1, int32_t& r2, int32_t& c1, int32_t& c2, const TXlsCellRange& range,
                        int32_t rowCount, int32_t colCount);

}  // namespace dedodiv
