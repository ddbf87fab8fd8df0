#include "spreadsheet/model/record_errors.h"

#include "spreadsheet/core/convert.h"
#include "spreadsheet/core/messages.h"

namespace dedodiv::record_errors {

void Throw(XlsErr code, const FmtArgs& args) { XlsMessages::ThrowException(code, args); }

void Throw(ZozErr code, const FmtArgs& args) { TZozMessages::ThrowException(code, args); }

void ThrowRange() { throw ERangeError(u"Range check error"); }

UString IntText(int64_t value) { return Convert::ToString(value, CultureInfo::InvariantCulture); }

}  // namespace dedodiv::record_errors
