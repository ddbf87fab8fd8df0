// Function-table entry access for the token translation units.

#include "spreadsheet/formula/function_data_access.h"

#include "spreadsheet/core/cell_function_data.h"

namespace dedodiv {

int32_t FunctionIndexOf(const TCellFunctionData* data) { return data ? data->Get_Index() : -1; }
std::u16string FunctionNameOf(const TCellFunctionData* data) { return data ? data->Get_Name() : std::u16string(); }

}  // namespace dedodiv
