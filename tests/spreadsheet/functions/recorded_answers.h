#pragma once
// The answers other programs gave for a workbook of formulas, each entered
// plainly in column B and as an array formula in column C of its row, as the
// make_*.py scripts beside the fixtures record them: one line a formula,
//   row|formula|<each peer: plain|array-entered>|<ours: plain|array-entered>
// where "ours" is empty when the library gives the first peer's result, and
// otherwise holds the library's result, " -- " and why it departs. Results
// are compared as texts, numbers within 1e-12 relative.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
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

namespace dedodiv::testing_support {

struct TRecordedAnswer {
  int32_t Row = 0;
  std::string Formula;
  // Each peer's results, plain and array-entered, in the order of the file.
  std::vector<std::array<std::string, 2>> Peers;
  std::array<std::string, 2> Ours;
  std::array<std::string, 2> Why;

  const std::string& Expected(int mode) const { return Ours[mode].empty() ? Peers[0][mode] : Ours[mode]; }
};

inline std::vector<std::string> BarFields(const std::string& line) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (size_t bar; (bar = line.find('|', start)) != std::string::npos; start = bar + 1)
    fields.push_back(line.substr(start, bar - start));
  fields.push_back(line.substr(start));
  return fields;
}

// The lines of tests/fixtures/<file>, recorded with `peers` programs; a line
// of another shape is a failure of the test.
inline std::vector<TRecordedAnswer> ReadRecordedAnswers(const std::string& file, size_t peers) {
  std::ifstream in(std::string(MARKVANE_FIXTURES) + "/" + file);
  EXPECT_TRUE(in) << file << " missing";
  std::vector<TRecordedAnswer> answers;
  for (std::string line; std::getline(in, line);) {
    const std::vector<std::string> f = BarFields(line);
    if (f.size() != 4 + 2 * peers) {
      ADD_FAILURE() << "malformed line: " << line;
      continue;
    }
    TRecordedAnswer a;
    a.Row = std::stoi(f[0]);
    a.Formula = f[1];
    for (size_t p = 0; p < peers; ++p) a.Peers.push_back({f[2 + 2 * p], f[3 + 2 * p]});
    for (int mode = 0; mode < 2; ++mode) {
      const std::string& ours = f[2 + 2 * peers + static_cast<size_t>(mode)];
      const size_t dash = ours.find(" -- ");
      a.Ours[mode] = ours.substr(0, dash);
      if (dash != std::string::npos) a.Why[mode] = ours.substr(dash + 4);
    }
    answers.push_back(a);
  }
  return answers;
}

inline bool RecordedNumber(const std::string& s, double& d) {
  if (s.empty() || s[0] == '"' || s[0] == '#' || s.rfind("Err:", 0) == 0) return false;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), d);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

inline bool SameRecordedResult(const std::string& a, const std::string& b) {
  double x = 0, y = 0;
  if (RecordedNumber(a, x) && RecordedNumber(b, y))
    return x == y || std::fabs(x - y) <= 1e-12 * std::max(std::fabs(x), std::fabs(y));
  return a == b;
}

// Opens tests/fixtures/<book>, recalculates it and expects every answer's
// two cells on the sheet to give the expected result; `peerNames` name the
// peers in the failure messages.
inline void ExpectRecordedAnswers(const std::string& book, const UString& sheetName,
                                  const std::vector<TRecordedAnswer>& answers,
                                  const std::vector<std::string>& peerNames) {
  DAziZada xls;
  xls.Open(platform::Utf8ToUtf16(std::string(MARKVANE_FIXTURES) + "/" + book));
  xls.Recalc(true);
  const int32_t sheet = xls.GetSheetIndex(sheetName, true);
  for (const TRecordedAnswer& a : answers) {
    for (int mode = 0; mode < 2; ++mode) {
      const std::string where =
          std::string(mode == 0 ? "B" : "C") + std::to_string(a.Row) + (mode == 0 ? " =" : " {=") + a.Formula;
      SCOPED_TRACE(where);
      int32_t xf = 0;
      const TCellValue cell = xls.GetCellValue(sheet, a.Row, 2 + mode, xf);
      ASSERT_TRUE(cell.IsFormula());
      ASSERT_EQ(cell.AsFormula().Text().starts_with(u"{="), mode == 1);
      const std::string ours = Render(cell.AsFormula().FormulaResult());
      std::string peers;
      for (size_t p = 0; p < a.Peers.size() && p < peerNames.size(); ++p)
        peers += (p > 0 ? ", " : "") + peerNames[p] + " " + a.Peers[p][mode];
      EXPECT_TRUE(SameRecordedResult(ours, a.Expected(mode)))
          << where << ": ours " << ours << ", expected " << a.Expected(mode) << " (" << peers << ") " << a.Why[mode];
    }
  }
}

}  // namespace dedodiv::testing_support
