#pragma once
// Function-table entries for token tests, made where the entry's own header
// can be included (the token headers cannot be included with it).

#include <cstdint>

namespace dedodiv {
class TCellFunctionData;
namespace testing_support {

// An entry with that index and a name of its own ("FN<index>"), 0..255
// arguments; the same object for the same index.
const TCellFunctionData* TestFunctionData(int32_t index);

}  // namespace testing_support
}  // namespace dedodiv
