#pragma once
// The bytes of a FORMULA record: a body at a cell with a cached result and
// its formula bytes, and two formulas as stored.

#include <cstdint>

#include "spreadsheet/core/byte_ops.h"

namespace dedodiv::testing_support {

// A FORMULA body at (row, col) with XF 0, the eight result bytes, options and
// the formula bytes.
inline TBytes FormulaBody(int32_t row, int32_t col, const TBytes& result, uint16_t options, const TBytes& formula) {
  TBytes b = {uint8_t(row), uint8_t(row >> 8), uint8_t(col), uint8_t(col >> 8), 0, 0};
  b.insert(b.end(), result.begin(), result.end());
  b.push_back(uint8_t(options));
  b.push_back(uint8_t(options >> 8));
  b.insert(b.end(), {9, 9, 9, 9});  // a chain the writer replaces by zeros
  b.push_back(uint8_t(formula.size()));
  b.push_back(uint8_t(formula.size() >> 8));
  b.insert(b.end(), formula.begin(), formula.end());
  return b;
}

// =A1+2 as stored for a cell (relative A1).
inline const TBytes kA1Plus2 = {0x44, 0, 0, 0x00, 0xC0, 0x1E, 2, 0, 0x03};

inline const TBytes kNumber15 = {0, 0, 0, 0, 0, 0, 0xF8, 0x3F};  // 1.5

}  // namespace dedodiv::testing_support
