// The registration point of the BIFF8 formula converter.

#include "spreadsheet/xls/biff8_formula_conversion.h"

#include "spreadsheet/core/messages.h"

namespace dedodiv {

namespace {
IBiff8FormulaConverter*& Registered() {
  static IBiff8FormulaConverter* converter = nullptr;
  return converter;
}
}  // namespace

void SetBiff8FormulaConverter(IBiff8FormulaConverter* converter) { Registered() = converter; }

bool HasBiff8FormulaConverter() { return Registered() != nullptr; }

IBiff8FormulaConverter& Biff8FormulaConverter() {
  if (Registered() == nullptr) TZozMessages::ThrowException(TZozErr::ErrInternal);
  return *Registered();
}

}  // namespace dedodiv
