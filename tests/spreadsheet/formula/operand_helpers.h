#pragma once
// Helpers for the operator and reference tests: array values and array
// constants from nested initializer lists, and cell and area references.

#include <initializer_list>
#include <memory>
#include <vector>

#include "spreadsheet/formula/literal_tokens.h"
#include "spreadsheet/formula/eval_context.h"
#include "spreadsheet/formula/operator_tokens.h"
#include "spreadsheet/formula/ref_operator_tokens.h"
#include "spreadsheet/formula/reference_tokens.h"
#include "tests/spreadsheet/formula/fake_workbook.h"

namespace dedodiv::testing_support {

inline TFormulaValue ArrayValue(std::initializer_list<std::initializer_list<TSingleFormulaValue>> rows) {
  auto data = std::make_shared<TFormulaValueArray>();
  for (const auto& row : rows) data->emplace_back(row);
  return TFormulaValue(data);
}

// An array constant owned by the workbook's cache, as the parser makes them.
inline TBaseParsedToken* ArrayConst(TFakeWorkbook& xls,
                                    std::initializer_list<std::initializer_list<TSingleFormulaValue>> rows) {
  return xls.Get_FunctionCache()->AddArrayToken(
      std::make_unique<TArrayDataToken>(Ptg::Array | 64, ArrayValue(rows).AsArray()));
}

// A reference to one cell, 0-based row and column, value class.
inline TBaseParsedToken* CellRef(int32_t row, int32_t col) {
  return new TRefToken(Ptg::Ref + 32, row, static_cast<int16_t>(col), false, false);
}

inline TBaseParsedToken* AreaRef(int32_t row1, int32_t col1, int32_t row2, int32_t col2) {
  return new TAreaToken(Ptg::Area, row1, row2, static_cast<int16_t>(col1), static_cast<int16_t>(col2), false, false,
                        false, false);
}

}  // namespace dedodiv::testing_support
