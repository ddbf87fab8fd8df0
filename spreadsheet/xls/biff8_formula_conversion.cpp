// The library's own BIFF8 formula converter, installed in the slot the
// formula layer reads it from.

#include "spreadsheet/formula/biff8_formula_conversion.h"

#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/xls/biff8_formula_converters.h"

namespace dedodiv {

void InstallBiff8FormulaConverter() {
  static TBiff8FormulaConverter converter;
  if (!HasBiff8FormulaConverter()) SetBiff8FormulaConverter(&converter);
}

}  // namespace dedodiv
