// The conversion of BIFF8 formula bytes to the older layout that Pocket
// Excel files keep.

#include "spreadsheet/xls/biff8_formula_converters.h"

namespace dedodiv {

// Not built yet: every formula is reported as one the older layout cannot
// hold, and the holders save its value instead.
bool TBiff8FormulaConverter::ConvertToPxl(std::span<const uint8_t>, int32_t, TBytes&) { return false; }

}  // namespace dedodiv
