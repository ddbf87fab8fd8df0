// A function's array result folded by the function around it: SUM, MAX,
// MIN, AVERAGE, COUNT, PRODUCT and SUMSQ over LARGE, SMALL, PERCENTILE and
// QUARTILE with row and column array constants and ROW(1:3), and the other
// functions that take a value beside a range, each entered plainly and as an
// array formula. The workbook tests/fixtures/functions/nested_arrays.xlsx is
// recalculated by the library and compared with what LibreOffice computed
// for it (nested_arrays_libreoffice.txt, made by make_nested_arrays.py):
// numbers within 1e-12 relative, errors by code. Where the library's rules
// depart from LibreOffice, the line names the library's result and why.

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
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

// One formula: LibreOffice's results, plain and array-entered, and where the
// library gives another, that result and why.
struct TNestedRow {
  int32_t Row = 0;
  std::string Formula;
  std::string Peer[2];
  std::string Ours[2];
  std::string Why[2];
};

std::vector<std::string> SplitBars(const std::string& line) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (size_t bar; (bar = line.find('|', start)) != std::string::npos; start = bar + 1)
    fields.push_back(line.substr(start, bar - start));
  fields.push_back(line.substr(start));
  return fields;
}

std::vector<TNestedRow> ReadRows() {
  std::ifstream in(std::string(MARKVANE_FIXTURES) + "/functions/nested_arrays_libreoffice.txt");
  std::vector<TNestedRow> rows;
  for (std::string line; std::getline(in, line);) {
    const std::vector<std::string> f = SplitBars(line);
    if (f.size() != 6) {
      ADD_FAILURE() << "malformed line: " << line;
      continue;
    }
    TNestedRow r;
    r.Row = std::stoi(f[0]);
    r.Formula = f[1];
    for (int mode = 0; mode < 2; ++mode) {
      r.Peer[mode] = f[2 + mode];
      const std::string& ours = f[4 + mode];
      const size_t dash = ours.find(" -- ");
      r.Ours[mode] = ours.substr(0, dash);
      if (dash != std::string::npos) r.Why[mode] = ours.substr(dash + 4);
    }
    rows.push_back(r);
  }
  return rows;
}

bool AsNumber(const std::string& s, double& d) {
  if (s.empty() || s[0] == '"' || s[0] == '#' || s.rfind("Err:", 0) == 0) return false;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), d);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

bool Equivalent(const std::string& a, const std::string& b) {
  double x = 0, y = 0;
  if (AsNumber(a, x) && AsNumber(b, y))
    return x == y || std::fabs(x - y) <= 1e-12 * std::max(std::fabs(x), std::fabs(y));
  return a == b;
}

TEST(NestedArrayPeers, FoldedArrayResultsGiveLibreOfficesResultOrTheOneTheLineNames) {
  const std::vector<TNestedRow> rows = ReadRows();
  ASSERT_GT(rows.size(), 100u);
  DAziZada xls;
  xls.Open(platform::Utf8ToUtf16(std::string(MARKVANE_FIXTURES) + "/functions/nested_arrays.xlsx"));
  xls.Recalc(true);
  const int32_t sheet = xls.GetSheetIndex(u"Nested", true);
  for (const TNestedRow& r : rows) {
    for (int mode = 0; mode < 2; ++mode) {
      const std::string where =
          std::string(mode == 0 ? "B" : "C") + std::to_string(r.Row) + (mode == 0 ? " =" : " {=") + r.Formula;
      SCOPED_TRACE(where);
      int32_t xf = 0;
      const TCellValue cell = xls.GetCellValue(sheet, r.Row, 2 + mode, xf);
      ASSERT_TRUE(cell.IsFormula());
      ASSERT_EQ(cell.AsFormula().Text().starts_with(u"{="), mode == 1);
      const std::string ours = testing_support::Render(cell.AsFormula().FormulaResult());
      const std::string& expected = r.Ours[mode].empty() ? r.Peer[mode] : r.Ours[mode];
      EXPECT_TRUE(Equivalent(ours, expected))
          << where << ": ours " << ours << ", expected " << expected << " (LibreOffice " << r.Peer[mode] << ") " << r.Why[mode];
    }
  }
}

} }  // namespace
}  // namespace dedodiv
