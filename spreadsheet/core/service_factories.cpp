#include "spreadsheet/core/service_factories.h"

#include "spreadsheet/core/dedodiv_exception.h"

namespace dedodiv {

void RaiseSlotNotInitialized(const UString& message) { throw Exception(message); }

}  // namespace dedodiv
