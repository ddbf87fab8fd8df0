// The registration point of the BIFF8 formula converter. The library's own
// converter is the one in force until a caller registers another, and again
// once the caller unregisters it.

#include "spreadsheet/formula/biff8_formula_conversion.h"

#include "spreadsheet/core/messages.h"
#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/xls/biff8_formula_converters.h"

namespace dedodiv {

namespace {
IBiff8FormulaConverter& LibraryConverter() {
  static TBiff8FormulaConverter converter;
  return converter;
}

IBiff8FormulaConverter*& Registered() {
  static IBiff8FormulaConverter* converter = &LibraryConverter();
  return converter;
}
}  // namespace

void SetBiff8FormulaConverter(IBiff8FormulaConverter* converter) {
  Registered() = converter != nullptr ? converter : &LibraryConverter();
}

IBiff8FormulaConverter* CurrentBiff8FormulaConverter() { return Registered(); }

bool HasBiff8FormulaConverter() { return Registered() != nullptr; }

IBiff8FormulaConverter& Biff8FormulaConverter() {
  if (Registered() == nullptr) TZozMessages::ThrowException(TZozErr::ErrInternal);
  return *Registered();
}

}  // namespace dedodiv
