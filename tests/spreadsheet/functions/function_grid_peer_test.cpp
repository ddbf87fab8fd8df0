// The grid workbook of tests/fixtures/functions recalculated by the library
// and compared, formula by formula, with what LibreOffice and gnumeric
// computed for it (function_grid_peers.txt, made by make_function_grid.py):
// numbers within 1e-12 relative, errors by code, a Boolean equal to the 1 or
// 0 an engine without Boolean results gives. Where the peers differ, or the
// library's rules depart from them, the row names the library's result and
// why; a row whose peers differ without saying so fails. The date family is
// also recorded in a workbook counting from 1904 (function_grid_1904.xlsx).
// IRR and XIRR must agree with both peers to full precision.

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "platform/utf.h"
#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/values/cell_value.h"
#include "spreadsheet/values/formula_contents.h"
#include "tests/spreadsheet/functions/function_test_support.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

struct TGridRow {
  std::string Sheet;
  int32_t Row = 0;
  std::string Formula, LibreOffice, Gnumeric, Ours, Why;
};

std::vector<TGridRow> ReadRows() {
  std::ifstream in(std::string(MARKVANE_FIXTURES) + "/functions/function_grid_peers.txt");
  std::vector<TGridRow> rows;
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> f;
    size_t start = 0;
    for (int i = 0; i < 5; ++i) {
      const size_t bar = line.find('|', start);
      f.push_back(line.substr(start, bar - start));
      start = bar + 1;
    }
    f.push_back(line.substr(start));
    TGridRow r{f[0], std::stoi(f[1]), f[2], f[3], f[4], f[5], ""};
    const size_t dash = r.Ours.find(" -- ");
    if (dash != std::string::npos) {
      r.Why = r.Ours.substr(dash + 4);
      r.Ours = r.Ours.substr(0, dash);
    }
    rows.push_back(r);
  }
  return rows;
}

bool AsNumber(const std::string& s, double& d) {
  if (s == "TRUE" || s == "FALSE") {
    d = s == "TRUE" ? 1 : 0;
    return true;
  }
  if (s.empty() || s[0] == '"' || s[0] == '#' || s.rfind("Err:", 0) == 0) return false;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), d);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// Same result: numbers (Booleans as 1 and 0) within 1e-12 relative, anything
// else as written.
bool Equivalent(const std::string& a, const std::string& b) {
  double x = 0, y = 0;
  if (AsNumber(a, x) && AsNumber(b, y))
    return x == y || std::fabs(x - y) <= 1e-12 * std::max(std::fabs(x), std::fabs(y));
  return a == b;
}

TEST(FunctionGridPeers, EveryFormulaGivesThePeersResultOrTheOneItsRowNames) {
  const std::vector<TGridRow> rows = ReadRows();
  ASSERT_GT(rows.size(), 100u);
  // The families of sheets named ...1904 live in the workbook that counts
  // its dates from 1904.
  DAziZada grid, grid1904;
  grid.Open(platform::Utf8ToUtf16(std::string(MARKVANE_FIXTURES) + "/functions/function_grid.xlsx"));
  grid1904.Open(platform::Utf8ToUtf16(std::string(MARKVANE_FIXTURES) + "/functions/function_grid_1904.xlsx"));
  ASSERT_TRUE(grid1904.Get_OptionsDates1904());
  for (DAziZada* book : {&grid, &grid1904}) {
    book->Recalc(true);
    EXPECT_FALSE(book->Get_NeedsRecalc());
  }
  for (const TGridRow& r : rows) {
    SCOPED_TRACE(r.Sheet + "!B" + std::to_string(r.Row) + " =" + r.Formula);
    const bool in1904 = r.Sheet.size() > 4 && r.Sheet.compare(r.Sheet.size() - 4, 4, "1904") == 0;
    DAziZada& xls = in1904 ? grid1904 : grid;
    const int32_t sheet = xls.GetSheetIndex(platform::Utf8ToUtf16(r.Sheet), true);
    int32_t xf = 0;
    const TCellValue cell = xls.GetCellValue(sheet, r.Row, 2, xf);
    ASSERT_TRUE(cell.IsFormula());
    const std::string ours = testing_support::Render(cell.AsFormula().FormulaResult());
    std::string expected = r.Ours;
    if (expected.empty()) {
      ASSERT_TRUE(Equivalent(r.LibreOffice, r.Gnumeric))
          << "the peers differ (" << r.LibreOffice << ", " << r.Gnumeric << "): the row must name our result";
      expected = r.LibreOffice;
    }
    EXPECT_TRUE(Equivalent(ours, expected)) << "ours " << ours << ", expected " << expected << " " << r.Why;
    // The rate solvers iterate to full precision, as the peers do: within a
    // few units in the last place of both.
    double x = 0, lo = 0, gn = 0;
    if ((r.Formula.starts_with("IRR(") || r.Formula.starts_with("XIRR(")) && AsNumber(r.LibreOffice, lo) &&
        AsNumber(r.Gnumeric, gn)) {
      ASSERT_TRUE(AsNumber(ours, x)) << ours;
      for (const double peer : {lo, gn}) EXPECT_NEAR(x, peer, 1e-14 * std::fabs(peer));
    }
  }
}

} }  // namespace
}  // namespace dedodiv
