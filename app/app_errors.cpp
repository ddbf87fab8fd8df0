#include "app/app_errors.h"

#include "openai/exceptions.h"
#include "spreadsheet/core/dedodiv_exception.h"

std::string ExceptionClassName(const std::exception& e) {
  if (const auto* w = dynamic_cast<const EWorkbenchError*>(&e)) return w->ClassName();
  if (const auto* d = dynamic_cast<const dedodiv::EDedoDivException*>(&e)) return d->ClassName();
  if (const auto* o = dynamic_cast<const openai::EOpenApiException*>(&e)) return o->ClassName();
  if (dynamic_cast<const std::out_of_range*>(&e)) return "ERangeError";
  if (dynamic_cast<const std::bad_alloc*>(&e)) return "EOutOfMemory";
  return "Exception";
}
