#pragma once
// The names the record layer raises its errors by, kept for its callers:
// each is the shared code, exception class or raiser under another name. The
// texts come from the library's message tables, and the exceptions carry
// their codes.

#include <cstdint>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/core/message_codes.h"
#include "spreadsheet/core/string_format.h"

namespace dedodiv::record_errors {

using XlsErr = TXlsErr;
using ZozErr = TZozErr;
using EXlsRecordException = EDedoDivZizAduzuviException;
using ECoreRecordException = EDedoDivCoreException;
using ERangeError = dedodiv::ERangeError;

// XlsMessages::ThrowException and TZozMessages::ThrowException.
[[noreturn]] void Throw(XlsErr code, const FmtArgs& args = {});
[[noreturn]] void Throw(ZozErr code, const FmtArgs& args = {});
// ERangeError "Range check error".
[[noreturn]] void ThrowRange();

// Decimal text of an integer.
UString IntText(int64_t value);

}  // namespace dedodiv::record_errors
