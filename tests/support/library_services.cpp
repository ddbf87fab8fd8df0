// The services the library's workbook object installs when the first one is
// made, installed before any test runs, for the suites that read and write
// records without making a workbook object.

#include <gtest/gtest.h>

#include "spreadsheet/xls/biff8_formula_converters.h"

namespace {

class TLibraryServices : public ::testing::Environment {
 public:
  void SetUp() override { dedodiv::InstallBiff8FormulaConverter(); }
};

[[maybe_unused]] ::testing::Environment* const installed =
    ::testing::AddGlobalTestEnvironment(new TLibraryServices);

}  // namespace
