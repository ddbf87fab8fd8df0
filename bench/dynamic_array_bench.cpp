// SORT, UNIQUE and FILTER over 10^5 x 3 cells of mixed kinds (numbers with
// many ties, texts differing in case, Booleans and empty cells), against
// reading the same range once (TOCOL of it), each in a process of its own so
// that its peak memory is its own.
//
//   dynamic_array_bench [--rows N] [--rounds N]
//
// Prints, per job, the best time of the rounds in milliseconds, the peak
// resident memory of its process (VmHWM) and a checksum of the result, so
// that a fast wrong answer shows.

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/values/cell_value.h"
#include "spreadsheet/values/formula_contents.h"

namespace {

using Clock = std::chrono::steady_clock;

// The process's peak resident memory in KiB.
long PeakKiB() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

void Fill(dedodiv::DAziZada& xls, int32_t rows) {
  const char16_t* names[] = {u"ann", u"Ann", u"BEN", u"ben", u"cleo", u"dev", u"Eve", u"finn"};
  uint32_t seed = 72;
  const auto next = [&seed](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % n;
  };
  xls.NewFile(1);
  for (int32_t r = 1; r <= rows; ++r) {
    xls.SetCellValue(1, r, 1, static_cast<double>(next(1000)), -1);
    xls.SetCellValue(1, r, 2, dedodiv::TCellValue(std::u16string(names[next(8)])), -1);
    const uint32_t kind = next(10);
    if (kind < 7)
      xls.SetCellValue(1, r, 3, static_cast<double>(next(10)), -1);
    else if (kind < 9)
      xls.SetCellValue(1, r, 3, dedodiv::TCellValue(kind == 7), -1);
  }
}

// One job in a child process: its best time, peak memory and checksum.
void Job(const char* name, const std::u16string& formula, int32_t rows, int rounds) {
  std::fflush(stdout);
  const pid_t child = fork();
  if (child < 0) return;
  if (child > 0) {
    int status = 0;
    waitpid(child, &status, 0);
    return;
  }
  dedodiv::DAziZada xls;
  Fill(xls, rows);
  const long before = PeakKiB();
  xls.SetCellValue(1, 1, 5, dedodiv::TCellValue(dedodiv::TFormula::Create(formula)), -1);
  double best = 1e300;
  for (int round = 0; round < rounds; ++round) {
    const auto start = Clock::now();
    xls.Recalc(true);
    best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  const std::u16string result = xls.GetCellValue(1, 5).AsFormula().FormulaResult().ToString();
  std::printf("%-8s %10.1f ms  peak %8ld KiB (+%ld over the filled sheet)  result %s\n", name, best, PeakKiB(),
              PeakKiB() - before, std::string(result.begin(), result.end()).c_str());
  std::fflush(stdout);
  _exit(0);
}

}  // namespace

int main(int argc, char** argv) {
  int32_t rows = 100000;
  int rounds = 3;
  for (int i = 1; i + 1 < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--rows") rows = std::max(1, std::atoi(argv[++i]));
    if (arg == "--rounds") rounds = std::max(1, std::atoi(argv[++i]));
  }
  const std::u16string range = u"A1:C" + [&] {
    const std::string s = std::to_string(rows);
    return std::u16string(s.begin(), s.end());
  }();
  std::printf("%d rows x 3 columns, best of %d rounds\n", rows, rounds);
  Job("read", u"=ROWS(TOCOL(" + range + u"))", rows, rounds);
  Job("SORT", u"=INDEX(SORT(" + range + u",{3,2,1},{1,-1,1}),1,1)", rows, rounds);
  Job("UNIQUE", u"=ROWS(UNIQUE(" + range + u"))", rows, rounds);
  Job("FILTER", u"=ROWS(FILTER(" + range + u",C1:C" + range.substr(4) + u">5))", rows, rounds);
  return 0;
}
