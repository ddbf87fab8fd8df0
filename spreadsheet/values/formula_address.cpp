// The sheet name of an address and the text of a running average: the mean
// as general number text, or the division-by-zero error text when nothing
// was counted.

#include "spreadsheet/values/formula_address.h"

#include "spreadsheet/core/core_enums.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/values/value_text.h"

namespace dedodiv {

UString SheetNameOf(const TAddress& address) {
  if (!address.Xls) return UString();
  return address.Xls->GetSheetName(address.Sheet);
}

UString TAverageValue::ToString() const {
  if (ValueCount == 0) return TFormulaMessages::ErrString(static_cast<int32_t>(TZozFormulaErrorValue::ErrDiv0));
  return GeneralNumberText(Sum / static_cast<double>(ValueCount));
}

}  // namespace dedodiv
