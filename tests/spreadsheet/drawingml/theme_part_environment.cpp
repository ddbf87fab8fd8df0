// The library's test program installs the DrawingML theme part before any
// suite runs, as the workbook object does when it is first made, so suites
// that build the workbook globals or theme records without a workbook object
// get the default themes a workbook gets.

#include <gtest/gtest.h>

#include "spreadsheet/drawingml/theme_part.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

class ThemePartEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { RegisterThemePart(); }
};

[[maybe_unused]] ::testing::Environment* const ThemePart =
    ::testing::AddGlobalTestEnvironment(new ThemePartEnvironment);

} }  // namespace
}  // namespace dedodiv
