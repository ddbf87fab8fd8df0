// Recalculating 10^5 exact VLOOKUPs and 10^5 XLOOKUPs into one 10^5-row
// key column, and a column of approximate MATCHes over it, by this library
// and by LibreOffice (which reads INDEX/MATCH in place of XLOOKUP).
//
//   lookup_recalc_bench [BOOK.xlsx] [--no-peer] [--rounds N]
//
// Without a workbook, make_lookup_recalc_book.py writes one into a
// scratch folder. The library opens it (not timed) and recalculates every
// formula (timed, the best of three rounds unless --rounds says otherwise)
// and prints how many lookups the lookup cache answered; LibreOffice loads
// its copy (not timed) and runs calculateAll (timed, lookup_recalc_peer.py).
// One run prints both times, the ratio, and a checksum of the lookup
// columns from each, so that a fast wrong answer shows.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/functions/lookup_functions.h"
#include "spreadsheet/values/cell_value.h"
#include "spreadsheet/values/formula_contents.h"

namespace {

using Clock = std::chrono::steady_clock;

std::u16string Widen(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// The command's standard output.
std::string Run(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
    pclose(pipe);
  }
  return out;
}

double Field(const std::string& text, const std::string& key) {
  const size_t at = text.find(key + " ");
  return at == std::string::npos ? -1 : std::atof(text.c_str() + at + key.size() + 1);
}

}  // namespace

int main(int argc, char** argv) {
  std::string book, peerBook;
  bool peer = true;
  int rounds = 3;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--no-peer")
      peer = false;
    else if (arg == "--rounds" && i + 1 < argc)
      rounds = std::max(1, std::atoi(argv[++i]));
    else
      book = arg;
  }
  const std::string benchDir = MARKVANE_BENCH_DIR;
  std::filesystem::path scratch;
  try {
    if (book.empty()) {
      scratch = std::filesystem::temp_directory_path() / ("lookup_recalc_" + std::to_string(getpid()));
      std::filesystem::create_directories(scratch);
      book = (scratch / "book.xlsx").string();
      peerBook = (scratch / "peer.xlsx").string();
      std::printf("writing %s\n", book.c_str());
      const std::string make = "/usr/bin/python3 " + benchDir + "/make_lookup_recalc_book.py ";
      if (std::system((make + book).c_str()) != 0 || (peer && std::system((make + peerBook + " --peer").c_str()) != 0))
        throw std::runtime_error("the workbook could not be written");
    }
    if (peerBook.empty()) peerBook = book;
    dedodiv::DAziZada workbook;
    workbook.Open(Widen(book));
    const int64_t hitsBefore = dedodiv::LookupCacheHits();
    double best = 1e300;
    for (int round = 0; round < rounds; ++round) {
      const auto start = Clock::now();
      workbook.Recalc(true);
      best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    const int32_t rows = workbook.RowCount();
    int64_t formulas = 0;
    double checksum = 0;
    for (int32_t r = 1; r <= rows; ++r)
      for (int32_t c = 4; c <= 6; ++c) {
        const dedodiv::TCellValue v = workbook.GetCellValue(r, c);
        if (!v.IsFormula()) continue;
        ++formulas;
        const dedodiv::TSingleFormulaValue result = v.AsFormula().FormulaResult();
        if (result.IsNumber()) checksum += result.AsNumber();
      }
    std::printf("formulas %lld\n", static_cast<long long>(formulas));
    std::printf("ours_ms %.1f\n", best);
    std::printf("cache_hits_per_round %lld\n",
                static_cast<long long>((dedodiv::LookupCacheHits() - hitsBefore) / rounds));
    std::printf("ours_checksum %.6f\n", checksum);
    if (peer) {
      const std::string out = Run("/usr/bin/python3 " + benchDir + "/lookup_recalc_peer.py " + peerBook);
      const double theirs = Field(out, "libreoffice_ms");
      std::printf("libreoffice_ms %.1f\n", theirs);
      std::printf("libreoffice_checksum %.6f\n", Field(out, "libreoffice_checksum"));
      if (theirs > 0) std::printf("ratio libreoffice/ours %.2f\n", theirs / best);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    if (!scratch.empty()) std::filesystem::remove_all(scratch);
    return 1;
  }
  if (!scratch.empty()) std::filesystem::remove_all(scratch);
  return 0;
}
