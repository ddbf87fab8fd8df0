// The default bodies of the BIFF8 formula converter interface.
#include "spreadsheet/formula/biff8_formula_conversion.h"

#include "spreadsheet/formula/token_list.h"

namespace dedodiv {

// A converter that does not know sheets reads and writes the references as
// they stand.
std::unique_ptr<TParsedTokenList> IBiff8FormulaConverter::ParseLocalRPN(const TNameRecordList* names,
                                                                        std::span<const uint8_t> data, int32_t start,
                                                                        int32_t length, const IRecordReferences*, int32_t,
                                                                        TFunctionCache* functionCache) {
  bool hasSubtotal = false, hasAggregate = false;
  return ParseRPN(names, -1, -1, data, start, length, false, hasSubtotal, hasAggregate, false, functionCache);
}

TBytes IBiff8FormulaConverter::GetLocalTokenData(const TNameRecordList* names, const TParsedTokenList& tokens,
                                                 TFormulaType formulaType, const IRecordReferences*, int32_t,
                                                 int32_t& formulaLength) {
  return GetTokenData(names, tokens, formulaType, formulaLength);
}

}  // namespace dedodiv
