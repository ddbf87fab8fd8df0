// The real-file corpus (tests/corpus) recalculated: every formula of every
// xlsx and xlsm file that opens is calculated again, and its result must be
// the one its file carries (numbers within 1e-9 relative, since files keep 15
// or 17 digits; errors by code). Formulas that call a function the library
// does not calculate yet keep their stored result and so agree by
// construction; volatile functions are left out. The differences that are
// known, each with its reason, are listed in
// tests/fixtures/functions/corpus_recalc_differences.txt.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/utf.h"
#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/values/cell_value.h"
#include "spreadsheet/values/formula_contents.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

struct TStored {
  int32_t Sheet, Row, Col;
  TSingleFormulaValue Result;
  std::u16string Text;
};

bool SameResult(const TSingleFormulaValue& a, const TSingleFormulaValue& b) {
  if (a.IsNumber() && b.IsNumber()) {
    const double x = a.AsNumber(), y = b.AsNumber();
    return x == y || std::fabs(x - y) <= 1e-9 * std::max(std::fabs(x), std::fabs(y)) ||
           (std::fabs(x) < 1e-12 && std::fabs(y) < 1e-12);
  }
  if (a.IsBoolean() && b.IsNumber()) return (a.AsBoolean() ? 1.0 : 0.0) == b.AsNumber();
  if (b.IsBoolean() && a.IsNumber()) return (b.AsBoolean() ? 1.0 : 0.0) == a.AsNumber();
  // An empty stored result and an empty text are the same cell to a reader.
  if ((a.IsEmpty() && b.IsString() && b.AsString().empty()) || (b.IsEmpty() && a.IsString() && a.AsString().empty()))
    return true;
  return a == b;
}

bool Volatile(const std::u16string& text) {
  for (const char16_t* name : {u"RAND", u"NOW(", u"TODAY(", u"OFFSET(", u"INDIRECT(", u"CELL(", u"INFO("})
    if (text.find(name) != std::u16string::npos) return true;
  return false;
}

std::set<std::string> KnownDifferences() {
  std::set<std::string> known;
  std::ifstream in(std::string(MARKVANE_FIXTURES) + "/functions/corpus_recalc_differences.txt");
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] != '#') known.insert(line.substr(0, line.find(" -- ")));
  return known;
}

TEST(CorpusRecalc, FormulasWithBuiltFunctionsGiveTheResultsTheirFilesCarry) {
  const std::filesystem::path root = std::filesystem::path(MARKVANE_FIXTURES) / ".." / "corpus";
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    const std::string ext = entry.path().extension().string();
    if (entry.is_regular_file() && (ext == ".xlsx" || ext == ".xlsm")) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  ASSERT_FALSE(files.empty());
  const std::set<std::string> known = KnownDifferences();
  int64_t compared = 0;
  for (const auto& file : files) {
    const std::string name = file.filename().string();
    DAziZada xls;
    std::vector<TStored> stored;
    try {
      xls.Open(platform::Utf8ToUtf16(file.string()));
      for (int32_t sheet = 1; sheet <= xls.Get_SheetCount(); ++sheet)
        for (int32_t row = 1; row <= xls.GetRowCount(sheet); ++row)
          for (int32_t i = 1; i <= xls.ColCountInRow(sheet, row); ++i) {
            const int32_t col = xls.ColFromIndex(sheet, row, i);
            int32_t xf = -1;
            const TCellValue v = xls.GetCellValue(sheet, row, col, xf);
            if (v.IsFormula() && !Volatile(v.AsFormula().Text()))
              stored.push_back({sheet, row, col, v.AsFormula().FormulaResult(), v.AsFormula().Text()});
          }
      xls.Recalc(true);
    } catch (const EDedoDivException&) {
      continue;  // refused or not calculable as a whole: the corpus reader tests say which
    }
    for (const TStored& s : stored) {
      int32_t xf = -1;
      const TCellValue v = xls.GetCellValue(s.Sheet, s.Row, s.Col, xf);
      if (!v.IsFormula()) continue;
      ++compared;
      const TSingleFormulaValue now = v.AsFormula().FormulaResult();
      if (SameResult(now, s.Result)) continue;
      const std::string where = name + "|" + platform::Utf16ToUtf8(xls.GetSheetName(s.Sheet)) + "!R" +
                                std::to_string(s.Row) + "C" + std::to_string(s.Col);
      if (known.count(where) != 0) continue;
      ADD_FAILURE() << where << " " << platform::Utf16ToUtf8(s.Text) << " stored "
                    << platform::Utf16ToUtf8(s.Result.ToString()) << " calculated "
                    << platform::Utf16ToUtf8(now.ToString());
    }
  }
  std::printf("compared %lld formulas\n", static_cast<long long>(compared));
}

} }  // namespace
}  // namespace dedodiv
