// Function-table entries for token tests.

#include "tests/spreadsheet/formula/test_function_data.h"

#include <map>
#include <memory>
#include <string>

#include "spreadsheet/core/cell_function_data.h"

namespace dedodiv::testing_support {

const TCellFunctionData* TestFunctionData(int32_t index) {
  static std::map<int32_t, std::unique_ptr<TCellFunctionData>> entries;
  auto& e = entries[index];
  if (!e) {
    const std::string name = "FN" + std::to_string(index);
    e = std::make_unique<TCellFunctionData>(index, UString(name.begin(), name.end()), 0, 255, true,
                                            TFmReturnType::Value, u"(V)");
  }
  return e.get();
}

}  // namespace dedodiv::testing_support
