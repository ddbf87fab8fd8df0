// The render suites run with the Qt back-end installed, as the program runs:
// it is installed before the first suite and released after the last.

#include <gtest/gtest.h>

#include "spreadsheet/render/qt_graphics_factory.h"

namespace dedodiv {
namespace {

class QtBackEndEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { InitDedoDivGraphics(); }
  void TearDown() override { ShutdownDedoDivGraphics(); }
};

[[maybe_unused]] ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtBackEndEnvironment);

}  // namespace
}  // namespace dedodiv
