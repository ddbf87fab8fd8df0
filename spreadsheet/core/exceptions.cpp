#include "spreadsheet/core/exceptions.h"

#include <utility>

namespace dedodiv {

EDedoDivCoreException::EDedoDivCoreException(UString message)
    : EDedoDivException(std::move(message)) {}

EDedoDivCoreException::EDedoDivCoreException(UString message, TZozErr code)
    : EDedoDivException(std::move(message)) {
  InitState(code);
}

EDedoDivZizAduzuviException::EDedoDivZizAduzuviException(UString message, TXlsErr code)
    : EDedoDivException(std::move(message)) {
  InitState(code);
}

}  // namespace dedodiv
