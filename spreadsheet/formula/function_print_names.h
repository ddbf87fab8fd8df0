#pragma once
// The function-table facts the formula printer needs, reachable from code
// that includes the token headers (which cannot include the function
// record's own header in the same translation unit).

#include <string>

namespace dedodiv {

class TCellFunctionData;

namespace TFunctionPrintNames {
// The plain table name.
const std::u16string& Name(const TCellFunctionData& data);
// The name as written: with its future prefix in the xlsx dialect when the
// function needs one there.
std::u16string PrintName(const TCellFunctionData& data, bool writingXlsx);
}  // namespace TFunctionPrintNames

}  // namespace dedodiv
