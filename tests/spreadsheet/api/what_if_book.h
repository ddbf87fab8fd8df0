#pragma once
// The workbook with what-if tables that the tests and the fixture program
// (tests/tools/what_if_book.cpp, for make_what_if_libreoffice.py) build the
// same way: one sheet "Tables" with
// - a table of one column input: A1 = 3 is the input, B3:B5 the values
//   1, 2, 3 to try, C2 = A1*10 the formula, results in C3:C5;
// - a table of one row input: the same input, C7:E7 the values 2, 3, 4,
//   B8 = A1+100, results in C8:E8;
// - a table of both inputs: A1 takes F10:H10 (1, 2, 3), A2 = 5 takes E11:E12
//   (10, 20), E10 = A1*A2, results in F11:H12.

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/values/formula_contents.h"

namespace dedodiv::what_if_test {

inline void BuildWhatIfBook(DAziZada& xls) {
  xls.NewFile(1);
  xls.Set_SheetName(u"Tables");
  auto formula = [&](int32_t row, int32_t col, const char16_t* text) {
    xls.SetCellValue(row, col, TCellValue(TFormula::Create(text)), -1);
  };
  xls.SetCellValue(1, 1, 3.0, -1);
  xls.SetCellValue(2, 1, 5.0, -1);
  for (int32_t i = 0; i < 3; ++i) xls.SetCellValue(3 + i, 2, double(i + 1), -1);
  formula(2, 3, u"=A1*10");
  xls.SetWhatIfTable(TXlsCellRange::Create(3, 3, 5, 3), TCellAddress(), TCellAddress::Create(1, 1));

  for (int32_t i = 0; i < 3; ++i) xls.SetCellValue(7, 3 + i, double(i + 2), -1);
  formula(8, 2, u"=A1+100");
  xls.SetWhatIfTable(TXlsCellRange::Create(8, 3, 8, 5), TCellAddress::Create(1, 1), TCellAddress());

  for (int32_t i = 0; i < 3; ++i) xls.SetCellValue(10, 6 + i, double(i + 1), -1);
  xls.SetCellValue(11, 5, 10.0, -1);
  xls.SetCellValue(12, 5, 20.0, -1);
  formula(10, 5, u"=A1*A2");
  xls.SetWhatIfTable(TXlsCellRange::Create(11, 6, 12, 8), TCellAddress::Create(1, 1), TCellAddress::Create(2, 1));
}

}  // namespace dedodiv::what_if_test
