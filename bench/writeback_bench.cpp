// The workbench's main job as one process, for timing against other programs
// doing the same work: open a workbook, insert a column before D over the
// used rows, write one text per row into it and save the copy as xlsx.
//
//   writeback_bench IN.xlsx OUT.xlsx
//
// Prints the time of each phase (freeing the workbook included), the minor
// page faults of each phase (memory touched for the first time: on a busy
// virtual machine each costs several microseconds) and the process's peak
// resident size.
// MARKVANE_DEFLATE_THREADS sets the threads that deflate the copy (the
// cores the process may run on by default, at most 8). The
// copy must not exist yet (the save never replaces a file). writeback_peers.py
// runs this program beside the other programs on the same input.

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/package/zip_writer.h"
#include "spreadsheet/values/cell_range.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

long PeakKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;  // kibibytes on Linux
}

long MinorFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

std::u16string Widen(const std::string& s) { return std::u16string(s.begin(), s.end()); }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s IN.xlsx OUT.xlsx\n", argv[0]);
    return 2;
  }
  if (const char* threads = std::getenv("MARKVANE_DEFLATE_THREADS"))
    dedodiv::TZippyWriter::SetDeflateThreads(std::atoi(threads));
  try {
    long faults[6] = {MinorFaults()};
    const auto start = Clock::now();
    auto book = std::make_unique<dedodiv::DAziZada>();
    dedodiv::DAziZada& workbook = *book;
    workbook.Open(Widen(argv[1]));
    const auto opened = Clock::now();
    faults[1] = MinorFaults();

    const int32_t rows = workbook.RowCount();
    constexpr int32_t kColumnD = 4;
    workbook.InsertAndCopyRange(dedodiv::TXlsCellRange::Create(1, kColumnD, rows, kColumnD), 1, kColumnD, 1,
                                dedodiv::TZozInsertMode::ShiftRangeRight, dedodiv::TRangeCopyMode::None);
    const auto inserted = Clock::now();
    faults[2] = MinorFaults();

    for (int32_t row = 1; row <= rows; ++row) {
      workbook.SetCellValue(row, kColumnD, u"Score " + Widen(std::to_string(row % 11)) + u": reviewed", -1);
    }
    const auto written = Clock::now();
    faults[3] = MinorFaults();

    workbook.Save(Widen(argv[2]));
    const auto saved = Clock::now();
    faults[4] = MinorFaults();
    book.reset();
    const auto freed = Clock::now();
    faults[5] = MinorFaults();

    std::printf(
        "deflate threads %d\nrows %d\nopen %.0f ms\ninsert %.0f ms\nwrite %.0f ms\nsave %.0f ms\nfree %.0f ms\n"
        "total %.0f ms\npeak %.1f MiB\npage faults: open %ld, insert %ld, write %ld, save %ld, free %ld\n",
        dedodiv::TZippyWriter::DeflateThreads(), rows, Ms(start, opened), Ms(opened, inserted), Ms(inserted, written),
        Ms(written, saved), Ms(saved, freed), Ms(start, freed), PeakKiB() / 1024.0, faults[1] - faults[0],
        faults[2] - faults[1], faults[3] - faults[2], faults[4] - faults[3], faults[5] - faults[4]);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "writeback_bench: %s\n", e.what());
    return 1;
  }
}
