// Function names for the formula printer, read from the function table.

#include "spreadsheet/formula/function_print_names.h"

#include "spreadsheet/core/cell_function_data.h"
#include "spreadsheet/formula/xls_function.h"

namespace dedodiv {

const std::u16string& TFunctionPrintNames::Name(const TCellFunctionData& data) { return data.Get_Name(); }

std::u16string TFunctionPrintNames::PrintName(const TCellFunctionData& data, bool writingXlsx) {
  if (writingXlsx && data.FutureInXlsx) return data.Get_FutureName();
  return data.Get_Name();
}

}  // namespace dedodiv
