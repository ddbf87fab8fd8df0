#include "spreadsheet/core/dedodiv_exception.h"

#include <utility>

#include "platform/utf.h"

namespace dedodiv {

Exception::Exception(UString message)
    : FMessage(std::move(message)), FMessageUtf8(platform::Utf16ToUtf8(FMessage)) {}

}  // namespace dedodiv
