// The README's list of the worksheet functions the library does not
// calculate is the function table's: every function of the table that a
// spreadsheet's cells can call and that no token class calculates, and no
// other. The list is the line of spreadsheet/README.md that begins with the
// marker below; a failure prints the line as the table gives it.

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

#include "platform/utf.h"
#include "spreadsheet/core/cell_function_data.h"
#include "spreadsheet/formula/token_list_builder.h"
#include "spreadsheet/formula/xls_function.h"
#include "spreadsheet/functions/function_registry.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

constexpr const char* kMarker = "Functions of the table that are not calculated: ";

TEST(UncalculatedFunctions, TheReadmeNamesEveryFunctionOfTheTableThatIsNotCalculated) {
  RegisterWorksheetFunctions();
  std::string expected;
  std::set<std::string> fromTable;
  for (int32_t i = 0; i < TXlsFunction::IndexFuncCount; ++i) {
    bool found = false;
    const TCellFunctionData* data = TXlsFunction::GetData(i, found);
    // Macro-sheet functions are not available to a worksheet's cells.
    if (!found || data == nullptr || data->AvailableInExcel != TFunctionAvailableInExcel::Available) continue;
    if (FunctionTokenFactory::Calculated(i)) continue;
    const std::string name = platform::Utf16ToUtf8(data->Get_Name());
    fromTable.insert(name);
    expected += (expected.empty() ? "" : ", ") + name;
  }
  ASSERT_FALSE(fromTable.empty());
  std::ifstream readme(std::string(MARKVANE_FIXTURES) + "/../../spreadsheet/README.md");
  ASSERT_TRUE(readme.good());
  std::set<std::string> listed;
  bool seen = false;
  for (std::string line; std::getline(readme, line);) {
    if (line.rfind(kMarker, 0) != 0) continue;
    seen = true;
    std::string rest = line.substr(std::string(kMarker).size());
    if (!rest.empty() && rest.back() == '.') rest.pop_back();
    for (size_t start = 0; start <= rest.size();) {
      const size_t comma = rest.find(", ", start);
      listed.insert(rest.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
      if (comma == std::string::npos) break;
      start = comma + 2;
    }
  }
  ASSERT_TRUE(seen) << "spreadsheet/README.md has no line beginning \"" << kMarker << "\"";
  EXPECT_EQ(listed, fromTable) << "the line as the function table gives it:\n" << kMarker << expected << ".";
}

} }  // namespace
}  // namespace dedodiv
