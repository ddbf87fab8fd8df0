#pragma once
// Function-table records for tests that include the token headers, which
// cannot include the record's own header in the same translation unit.

namespace dedodiv {
class TCellFunctionData;
namespace testing_support {
const TCellFunctionData* TestFunctionData(const char16_t* name);
}  // namespace testing_support
}  // namespace dedodiv
