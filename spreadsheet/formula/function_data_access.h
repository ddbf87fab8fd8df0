#pragma once
// Index and name of a function-table entry for code that sees the entry only
// as a forward-declared type (the token headers). Kept apart so those
// translation units need not include the entry's own header.

#include <cstdint>
#include <string>

namespace dedodiv {

class TCellFunctionData;

// -1 and the empty text without an entry.
int32_t FunctionIndexOf(const TCellFunctionData* data);
std::u16string FunctionNameOf(const TCellFunctionData* data);

}  // namespace dedodiv
