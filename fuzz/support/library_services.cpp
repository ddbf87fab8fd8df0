// The services the library's workbook object installs when the first one is
// made, installed when the program starts, for the targets that read and
// write records without making a workbook object. Linked into every fuzz
// program.

#include "spreadsheet/xls/biff8_formula_converters.h"

namespace {

[[maybe_unused]] const bool installed = (dedodiv::InstallBiff8FormulaConverter(), true);

}  // namespace
