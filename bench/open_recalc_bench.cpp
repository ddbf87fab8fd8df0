// Opening one workbook and recalculating it once, for timing what a file
// asks of a recalculation under /usr/bin/time (fuzz/campaigns.md times the
// fuzz rounds' bombs with it):
//
//   open_recalc_bench BOOK [CELL ...] [--threads N]
//
// Prints the wall time of the open and of the recalculation (on one thread
// unless --threads says otherwise; 0 the library's default setting), the
// value of each cell named (A1 style, first sheet; E1 unless one is named),
// and how many recalculation trace entries there were with the first one.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "platform/utf.h"
#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/records/threaded_recalc.h"
#include "spreadsheet/values/cell_value.h"
#include "spreadsheet/values/formula_contents.h"

namespace {

struct TCell {
  std::string Name;
  int32_t Row = 0, Col = 0;
};

// "E1" as row 1, column 5; false for anything else.
bool ReadCell(const std::string& text, TCell& cell) {
  size_t at = 0;
  int32_t col = 0, row = 0;
  while (at < text.size() && text[at] >= 'A' && text[at] <= 'Z' && col <= 16384) col = col * 26 + (text[at++] - 'A' + 1);
  const size_t digits = at;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9' && row <= 1048576) row = row * 10 + (text[at++] - '0');
  if (col == 0 || digits == at || at != text.size() || col > 16384 || row < 1 || row > 1048576) return false;
  cell = {text, row, col};
  return true;
}

double MsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

std::string Shown(const dedodiv::TCellValue& value) {
  const dedodiv::TCellValue shown = value.IsFormula() ? dedodiv::TCellValue(value.AsFormula().FormulaResult()) : value;
  return platform::Utf16ToUtf8(shown.ToSimpleString());
}

}  // namespace

int main(int argc, char** argv) {
  std::string book;
  std::vector<TCell> cells;
  int threads = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    TCell cell;
    if (arg == "--threads" && i + 1 < argc) {
      threads = std::atoi(argv[++i]);
    } else if (book.empty()) {
      book = arg;
    } else if (ReadCell(arg, cell)) {
      cells.push_back(cell);
    } else {
      std::fprintf(stderr, "not a cell: %s\n", arg.c_str());
      return 2;
    }
  }
  if (book.empty()) {
    std::fprintf(stderr, "usage: open_recalc_bench BOOK [CELL ...] [--threads N]\n");
    return 2;
  }
  if (cells.empty()) cells.push_back({"E1", 1, 5});
  int entries = 0;
  std::string first;
  dedodiv::TDedoDivTrace::Set_Enabled(true);
  dedodiv::TDedoDivTrace::Set_OnError([&](dedodiv::TDedoDivErrorInfo& info) {
    if (info.Get_Error() != dedodiv::TDedoDivError::CalcWorkLimit) return;
    if (entries++ == 0) first = platform::Utf16ToUtf8(info.Get_Message());
  });
  try {
    dedodiv::TThreadedRecalc::SetThreads(threads);
    dedodiv::DAziZada workbook;
    auto start = std::chrono::steady_clock::now();
    workbook.Open(platform::Utf8ToUtf16(book));
    std::printf("open_ms %.0f\n", MsSince(start));
    start = std::chrono::steady_clock::now();
    workbook.Recalc(true);
    std::printf("recalc_ms %.0f\n", MsSince(start));
    workbook.Set_ActiveSheet(1);
    for (const TCell& cell : cells)
      std::printf("%s %s\n", cell.Name.c_str(), Shown(workbook.GetCellValue(cell.Row, cell.Col)).c_str());
    std::printf("trace_entries %d\n", entries);
    if (entries > 0) std::printf("first_entry %s\n", first.c_str());
  } catch (const dedodiv::EDedoDivException& e) {
    std::fprintf(stderr, "%s\n", platform::Utf16ToUtf8(e.Message()).c_str());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
