// The default bodies of the BIFF8 formula converter interface, and the slot
// the converter in force is registered in.
#include "spreadsheet/formula/biff8_formula_conversion.h"

#include "spreadsheet/core/messages.h"
#include "spreadsheet/formula/token_list.h"

namespace dedodiv {

namespace {
IBiff8FormulaConverter*& Registered() {
  static IBiff8FormulaConverter* converter = nullptr;
  return converter;
}
}  // namespace

void SetBiff8FormulaConverter(IBiff8FormulaConverter* converter) { Registered() = converter; }

IBiff8FormulaConverter* CurrentBiff8FormulaConverter() { return Registered(); }

bool HasBiff8FormulaConverter() { return Registered() != nullptr; }

IBiff8FormulaConverter& Biff8FormulaConverter() {
  if (Registered() == nullptr) TZozMessages::ThrowException(TZozErr::ErrInternal);
  return *Registered();
}

// A converter that does not know sheets reads and writes the references as
// they stand.
std::unique_ptr<TParsedTokenList> IBiff8FormulaConverter::ParseLocalRPN(const IBiff8FormulaNames* names,
                                                                        std::span<const uint8_t> data, int32_t start,
                                                                        int32_t length, const IRecordReferences*, int32_t,
                                                                        TFunctionCache* functionCache) {
  bool hasSubtotal = false, hasAggregate = false;
  return ParseRPN(names, -1, -1, data, start, length, false, hasSubtotal, hasAggregate, false, functionCache);
}

TBytes IBiff8FormulaConverter::GetLocalTokenData(const IBiff8FormulaNames* names, const TParsedTokenList& tokens,
                                                 TFormulaType formulaType, const IRecordReferences*, int32_t,
                                                 int32_t& formulaLength) {
  return GetTokenData(names, tokens, formulaType, formulaLength);
}

}  // namespace dedodiv
