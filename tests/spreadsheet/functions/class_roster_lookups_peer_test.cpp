// Lookups over a class roster as teachers write them: MATCH, INDEX, ROWS,
// LOOKUP and VLOOKUP over an IF with an array condition (the name of the
// best of the class), the "last match" idiom LOOKUP(2,1/(...),...), and the
// add-in functions over arrays inside SUMPRODUCT, each entered plainly and as
// an array formula. The workbook tests/fixtures/functions/
// class_roster_lookups.xlsx is recalculated by the library and compared with
// what LibreOffice computed for it (class_roster_lookups_peers.txt, made by
// make_class_roster_lookups.py, which records gnumeric beside it): numbers
// within 1e-12 relative, errors by code. Where the library's rules depart
// from LibreOffice, the line names the library's result and why.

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

// One form: the peers' results, plain and array-entered, and where the
// library gives another, that result and why.
struct TRosterRow {
  int32_t Row = 0;
  std::string Formula;
  std::string LibreOffice[2];
  std::string Gnumeric[2];
  std::string Ours[2];
  std::string Why[2];
};

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (size_t bar; (bar = line.find('|', start)) != std::string::npos; start = bar + 1)
    fields.push_back(line.substr(start, bar - start));
  fields.push_back(line.substr(start));
  return fields;
}

std::vector<TRosterRow> ReadRosterRows() {
  std::ifstream in(std::string(MARKVANE_FIXTURES) + "/functions/class_roster_lookups_peers.txt");
  std::vector<TRosterRow> rows;
  for (std::string line; std::getline(in, line);) {
    const std::vector<std::string> f = Fields(line);
    if (f.size() != 8) {
      ADD_FAILURE() << "malformed line: " << line;
      continue;
    }
    TRosterRow r;
    r.Row = std::stoi(f[0]);
    r.Formula = f[1];
    for (int mode = 0; mode < 2; ++mode) {
      r.LibreOffice[mode] = f[2 + mode];
      r.Gnumeric[mode] = f[4 + mode];
      const std::string& ours = f[6 + mode];
      const size_t dash = ours.find(" -- ");
      r.Ours[mode] = ours.substr(0, dash);
      if (dash != std::string::npos) r.Why[mode] = ours.substr(dash + 4);
    }
    rows.push_back(r);
  }
  return rows;
}

bool NumberOf(const std::string& s, double& d) {
  if (s.empty() || s[0] == '"' || s[0] == '#' || s.rfind("Err:", 0) == 0) return false;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), d);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

bool SameResult(const std::string& a, const std::string& b) {
  double x = 0, y = 0;
  if (NumberOf(a, x) && NumberOf(b, y))
    return x == y || std::fabs(x - y) <= 1e-12 * std::max(std::fabs(x), std::fabs(y));
  return a == b;
}

TEST(ClassRosterLookupPeers, EveryFormGivesLibreOfficesResultOrTheOneTheLineNames) {
  const std::vector<TRosterRow> rows = ReadRosterRows();
  ASSERT_GT(rows.size(), 60u);
  DAziZada xls;
  xls.Open(platform::Utf8ToUtf16(std::string(MARKVANE_FIXTURES) + "/functions/class_roster_lookups.xlsx"));
  xls.Recalc(true);
  const int32_t sheet = xls.GetSheetIndex(u"Roster", true);
  for (const TRosterRow& r : rows) {
    for (int mode = 0; mode < 2; ++mode) {
      const std::string where =
          std::string(mode == 0 ? "B" : "C") + std::to_string(r.Row) + (mode == 0 ? " =" : " {=") + r.Formula;
      SCOPED_TRACE(where);
      int32_t xf = 0;
      const TCellValue cell = xls.GetCellValue(sheet, r.Row, 2 + mode, xf);
      ASSERT_TRUE(cell.IsFormula());
      ASSERT_EQ(cell.AsFormula().Text().starts_with(u"{="), mode == 1);
      const std::string ours = testing_support::Render(cell.AsFormula().FormulaResult());
      const std::string& expected = r.Ours[mode].empty() ? r.LibreOffice[mode] : r.Ours[mode];
      EXPECT_TRUE(SameResult(ours, expected))
          << where << ": ours " << ours << ", expected " << expected << " (LibreOffice " << r.LibreOffice[mode]
          << ", gnumeric " << r.Gnumeric[mode] << ") " << r.Why[mode];
    }
  }
}

} }  // namespace
}  // namespace dedodiv
