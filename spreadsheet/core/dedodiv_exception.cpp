// The library's base exception and the bridge from platform failures.

#include "spreadsheet/core/dedodiv_exception.h"

#include <utility>

#include "platform/utf.h"

namespace dedodiv {

Exception::Exception(UString message)
    : FMessage(std::move(message)), FMessageUtf8(platform::Utf16ToUtf8(FMessage)) {}

void RaisePlatformError(const std::exception& e) { throw EDedoDivException(platform::Utf8ToUtf16(e.what())); }

}  // namespace dedodiv
