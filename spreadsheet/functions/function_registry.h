#pragma once
// The one registration that links the function-table indexes of the
// worksheet functions built here to their token classes. The workbook
// object calls it once before any formula is parsed; calling it again
// changes nothing. A function left out keeps the formula layer's
// unsupported token, so its formulas keep the results they were read with.

namespace dedodiv {

void RegisterWorksheetFunctions();

}  // namespace dedodiv
