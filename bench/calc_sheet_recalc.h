#pragma once
// The recalculation benches of workbooks with a calculation sheet (sheet 2,
// formulas in its columns): one workbook opened and recalculated on each
// thread count, timed beside LibreOffice, with a checksum of every formula
// column from each side (the sum of a column's numbers, a hash of a text
// column's texts) so that a fast wrong answer shows.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "bench/peer_output.h"
#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/records/threaded_recalc.h"
#include "spreadsheet/values/cell_value.h"
#include "spreadsheet/values/formula_contents.h"

namespace bench_calc_sheet {

constexpr int32_t kCalcSheet = 2;

inline std::u16string Widen(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// A column's letters (1 A, 27 AA), as the peer names its checksums.
inline std::string ColumnName(int32_t column) {
  std::string name;
  for (; column > 0; column = (column - 1) / 26) name.insert(name.begin(), char('A' + (column - 1) % 26));
  return name;
}

struct TChecksums {
  std::vector<double> Columns;
  std::vector<bool> Held;  // the column holds a formula
  int64_t Formulas = 0;
  bool operator==(const TChecksums& other) const { return Formulas == other.Formulas && Columns == other.Columns; }
};

// A column's numbers summed, or its texts hashed when it holds a text.
inline TChecksums Sum(dedodiv::DAziZada& workbook) {
  const int32_t rows = workbook.GetRowCount(kCalcSheet);
  const auto count = size_t(std::max(0, workbook.GetColCount(kCalcSheet, false)));
  TChecksums sums;
  sums.Columns.assign(count, 0);
  sums.Held.assign(count, false);
  std::vector<int64_t> hashes(count, 0);
  std::vector<bool> texts(count, false);
  int32_t xf = 0;
  for (int32_t r = 1; r <= rows; ++r)
    for (int32_t c = 1; c <= int32_t(count); ++c) {
      const dedodiv::TCellValue v = workbook.GetCellValue(kCalcSheet, r, c, xf);
      if (!v.IsFormula()) continue;
      ++sums.Formulas;
      sums.Held[size_t(c - 1)] = true;
      const dedodiv::TSingleFormulaValue result = v.AsFormula().FormulaResult();
      if (result.IsString()) {
        texts[size_t(c - 1)] = true;
        hashes[size_t(c - 1)] = bench_peer::FoldText(hashes[size_t(c - 1)], result.AsString());
      } else if (result.IsNumber()) {
        sums.Columns[size_t(c - 1)] += result.AsNumber();
      }
    }
  for (size_t i = 0; i < count; ++i)
    if (texts[i]) sums.Columns[i] = double(hashes[i]);
  return sums;
}

inline double Ms(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// One workbook timed on every thread count, and beside LibreOffice
// (sheets_recalc_peer.py), each line of the report after `indent`.
inline void TimeCalcSheet(const std::string& book, const bench_peer::RecalcOptions& options,
                          const std::string& benchDir, const char* indent) {
  std::vector<double> firsts, laters;
  TChecksums first;
  bool agree = true;
  for (size_t t = 0; t < options.Threads.size(); ++t) {
    dedodiv::TThreadedRecalc::SetThreads(options.Threads[t]);
    dedodiv::DAziZada workbook;
    auto start = std::chrono::steady_clock::now();
    workbook.Open(Widen(book));
    const double openMs = Ms(start);
    start = std::chrono::steady_clock::now();
    workbook.Recalc(true);
    firsts.push_back(Ms(start));
    const TChecksums sums = Sum(workbook);
    if (t == 0) first = sums;
    agree = agree && sums == first;
    laters.push_back(bench_peer::BestMs(options.Rounds, [&] { workbook.Recalc(true); }));
    agree = agree && Sum(workbook) == first;
    std::printf("%sthreads %d open_ms %.1f first_ms %.1f ours_ms %.1f\n", indent, options.Threads[t], openMs,
                firsts[t], laters[t]);
  }
  for (size_t i = 0; i < first.Columns.size(); ++i)
    if (first.Held[i])
      std::printf("%sours_checksum_%s %.6f\n", indent, ColumnName(int32_t(i) + 1).c_str(), first.Columns[i]);
  std::printf("%sformulas %lld\n", indent, static_cast<long long>(first.Formulas));
  std::printf("%schecksums of every thread count and round %s\n", indent, agree ? "agree" : "DIFFER");
  if (!options.Peer) return;
  const std::string out = bench_peer::Run("/usr/bin/python3 " + benchDir + "/sheets_recalc_peer.py " + book + " " +
                                          std::to_string(options.Rounds));
  const double theirFirst = bench_peer::Field(out, "libreoffice_first_ms");
  const double theirs = bench_peer::Field(out, "libreoffice_ms");
  std::printf("%slibreoffice_first_ms %.1f libreoffice_ms %.1f\n", indent, theirFirst, theirs);
  bool same = true;
  for (size_t i = 0; i < first.Columns.size(); ++i) {
    const std::string name = ColumnName(int32_t(i) + 1);
    const double their = bench_peer::Field(out, "libreoffice_checksum_" + name);
    if (first.Held[i]) std::printf("%slibreoffice_checksum_%s %.6f\n", indent, name.c_str(), their);
    same = same && std::abs(their - first.Columns[i]) <= 1e-6 * std::max(1.0, std::abs(their));
  }
  std::printf("%schecksums %s\n", indent, same ? "agree" : "DIFFER");
  if (theirs > 0)
    for (size_t t = 0; t < options.Threads.size(); ++t)
      std::printf("%sthreads %d ratio libreoffice/ours first %.2f later %.2f\n", indent, options.Threads[t],
                  theirFirst / firsts[t], theirs / laters[t]);
}

// The main of a bench of shape books: the workbook named on the command
// line, or one workbook per shape of --shapes (`shapes` unless it says
// otherwise; shape names one letter each, or separated by commas when
// `commas`) written by `script` into a scratch folder named after `name`,
// each timed by TimeCalcSheet.
inline int ShapeBooksMain(int argc, char** argv, std::string shapes, bool commas, const std::string& name,
                          const std::string& script) {
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--shapes") == 0 && i + 1 < argc)
      shapes = argv[++i];
    else
      rest.push_back(argv[i]);
  }
  const bench_peer::RecalcOptions options = bench_peer::ReadRecalcOptions(int(rest.size()), rest.data());
  const std::string benchDir = MARKVANE_BENCH_DIR;
  try {
    std::printf("load average %s, %ld cores online\n", bench_peer::LoadAverage().c_str(),
                sysconf(_SC_NPROCESSORS_ONLN));
    if (!options.Book.empty()) {
      TimeCalcSheet(options.Book, options, benchDir, "  ");
    } else {
      bench_peer::TBenchBook made(std::string(), name, benchDir, script);
      for (size_t at = 0; at < shapes.size();) {
        const size_t end = commas ? std::min(shapes.find(',', at), shapes.size()) : at + 1;
        const std::string shape = shapes.substr(at, end - at);
        at = commas ? end + 1 : end;
        if (shape.empty()) continue;
        const std::string book = made.Write("shape_" + shape + ".xlsx", "--shape " + shape);
        std::printf("shape %s\n", shape.c_str());
        TimeCalcSheet(book, options, benchDir, "  ");
      }
    }
    std::printf("load average after %s\n", bench_peer::LoadAverage().c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}

}  // namespace bench_calc_sheet
