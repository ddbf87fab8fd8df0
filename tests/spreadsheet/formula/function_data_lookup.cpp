// Function-table records by name for the function-token tests.

#include "tests/spreadsheet/formula/function_data_lookup.h"

#include "spreadsheet/formula/xls_function.h"

namespace dedodiv::testing_support {

const TCellFunctionData* TestFunctionData(const char16_t* name) { return TXlsFunction::GetData(UString(name)); }

}  // namespace dedodiv::testing_support
