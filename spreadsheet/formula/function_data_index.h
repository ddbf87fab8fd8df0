#pragma once
// The function index of a function-table record, for code that sees the
// record only as an incomplete type: the record's header and the token
// headers each define the operand-class enumeration, so one translation
// unit cannot include both yet.

#include <cstdint>

namespace dedodiv {

class TCellFunctionData;

int32_t FunctionDataIndex(const TCellFunctionData& data);

}  // namespace dedodiv
