#include "platform/exceptions.h"

#include <utility>

#include "platform/utf.h"

namespace platform {

Exception::Exception(std::u16string message)
    : FMessage(std::move(message)), FMessageUtf8(Utf16ToUtf8(FMessage)) {}

}  // namespace platform
