// Importing a CSV of about 100 MB (1,000,000 rows of 10 fields: whole and
// decimal numbers, words with and without digits, quoted texts with commas
// and doubled quotes) into a new workbook and exporting the sheet again as
// CSV, by this library and by LibreOffice headless on the same file.
//
//   csv_import_bench [FILE.csv] [--rows N] [--no-peer] [--keep]
//
// Without a file one is written into the temporary folder (kept for the
// next run). The library reads the file and types every field (timed,
// OpenText from the file) and then saves the sheet as CSV (timed,
// SaveAsText); LibreOffice loads it with its CSV filter and stores it with
// the same filter (timed, csv_import_peer.py). Beside the export stands the
// floor: as many bytes written to a file in 64 KiB blocks. One run prints
// the times, the ratios, each side's peak resident memory, a checksum of
// the first column from each and whether both exports hold the same fields,
// so that a fast wrong answer shows. With --keep both exports stay beside
// the file (FILE.csv.ours.csv, FILE.csv.libreoffice.csv).

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/peer_output.h"
#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/values/cell_value.h"

namespace {

using Clock = std::chrono::steady_clock;

using bench_peer::Field;
using bench_peer::Run;

void WriteCsv(const std::string& path, int rows) {
  std::ofstream out(path, std::ios::binary);
  static const char* const kWords[] = {"north", "south", "east", "west", "centre"};
  std::string line;
  for (int r = 1; r <= rows; ++r) {
    line.clear();
    line += std::to_string(r);
    line += ',';
    line += std::to_string(r % 100000 - 50000) + "." + std::to_string(r % 4 * 25);
    line += ",answer " + std::to_string(r);
    line += ",\"said \"\"yes\"\", then, no\"";
    line += ',' + std::to_string(r * 3);
    line += ',';
    line += kWords[r % 5];
    line += ",0." + std::to_string(r % 1000);
    line += ",item-" + std::to_string(r);
    line += ',' + std::to_string(r % 977);
    line += ",\"Smith, John\"\r\n";
    out << line;
  }
}

// A hash of the file's fields as a CSV reader reads them (a quoted field
// and the same field bare alike, CR LF and LF alike): equal for two exports
// of the same cells whatever each quotes.
uint64_t FieldsHash(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  uint64_t hash = 1469598103934665603ull;
  auto add = [&hash](char c) { hash = (hash ^ uint8_t(c)) * 1099511628211ull; };
  bool quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c != '"') add(c);
      else if (i + 1 < text.size() && text[i + 1] == '"') add(text[++i]);
      else quoted = false;
    } else if (c == '"') {
      quoted = true;
    } else if (c != '\r') {
      // Separators and line ends stand apart from field characters.
      add(c == ',' || c == '\n' ? char(c | 0x80) : c);
    }
  }
  return hash;
}

// Writes count bytes to the file in 64 KiB blocks; the milliseconds taken.
double WriteFloor(const std::string& path, uintmax_t count) {
  const std::vector<char> block(1 << 16, 'x');
  const auto start = Clock::now();
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return -1;
  for (uintmax_t left = count; left > 0;) {
    const size_t n = size_t(std::min<uintmax_t>(left, block.size()));
    if (std::fwrite(block.data(), 1, n, f) != n) break;
    left -= n;
  }
  std::fclose(f);
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  std::string path;
  int rows = 1000000;
  bool peer = true;
  bool keep = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--no-peer")
      peer = false;
    else if (arg == "--keep")
      keep = true;
    else if (arg == "--rows" && i + 1 < argc)
      rows = std::atoi(argv[++i]);
    else
      path = arg;
  }
  try {
    if (path.empty()) {
      path = (std::filesystem::temp_directory_path() / ("markvane_csv_import_" + std::to_string(rows) + ".csv"))
                 .string();
      if (!std::filesystem::exists(path)) WriteCsv(path, rows);
    }
    std::printf("file %s (%.1f MB)\n", path.c_str(), static_cast<double>(std::filesystem::file_size(path)) / 1e6);
    dedodiv::DAziZada workbook;
    const auto start = Clock::now();
    {
      dedodiv::TFileStream stream(path, dedodiv::TFileMode::OpenRead);
      workbook.OpenText(stream, u',');
    }
    const double ours = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double oursPeak = static_cast<double>(usage.ru_maxrss) / 1024;
    const std::string exported = path + ".ours.csv";
    const auto exportStart = Clock::now();
    {
      dedodiv::TFileStream stream(exported, dedodiv::TFileMode::Create);
      workbook.SaveAsText(stream, u',');
    }
    const double oursExport = std::chrono::duration<double, std::milli>(Clock::now() - exportStart).count();
    const uintmax_t exportedSize = std::filesystem::file_size(exported);
    const std::string floorFile = path + ".floor";
    const double floor = WriteFloor(floorFile, exportedSize);
    std::filesystem::remove(floorFile);
    double checksum = 0;
    const int32_t read = workbook.RowCount();
    for (int32_t r = 1; r <= read; ++r) {
      const dedodiv::TCellValue v = workbook.GetCellValue(r, 1);
      if (v.IsNumber()) checksum += v.AsNumber();
    }
    std::printf("rows %d\n", read);
    std::printf("ours_ms %.1f\n", ours);
    std::printf("ours_peak_mib %.1f\n", oursPeak);
    std::printf("ours_checksum %.0f\n", checksum);
    std::printf("ours_export_ms %.1f (%.1f MB)\n", oursExport, static_cast<double>(exportedSize) / 1e6);
    std::printf("write_floor_ms %.1f\n", floor);
    if (floor > 0) std::printf("ratio export/floor %.2f\n", oursExport / floor);
    if (peer) {
      const std::string theirFile = path + ".libreoffice.csv";
      const std::string out = Run("/usr/bin/python3 '" MARKVANE_BENCH_DIR "/csv_import_peer.py' '" + path + "' '" +
                                  theirFile + "'");
      const double theirs = Field(out, "libreoffice_ms");
      std::printf("libreoffice_ms %.1f\n", theirs);
      std::printf("libreoffice_peak_mib %.1f\n", Field(out, "libreoffice_peak_mib"));
      std::printf("libreoffice_checksum %.0f\n", Field(out, "libreoffice_checksum"));
      if (theirs > 0) std::printf("ratio libreoffice/ours %.2f\n", theirs / ours);
      const double theirExport = Field(out, "libreoffice_export_ms");
      std::printf("libreoffice_export_ms %.1f\n", theirExport);
      if (theirExport > 0) std::printf("ratio export libreoffice/ours %.2f\n", theirExport / oursExport);
      if (std::filesystem::exists(theirFile)) {
        std::printf("exports_same_fields %s\n", FieldsHash(theirFile) == FieldsHash(exported) ? "yes" : "no");
        if (!keep) std::filesystem::remove(theirFile);
      }
    }
    if (!keep) std::filesystem::remove(exported);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
