// Importing a CSV of about 100 MB (1,000,000 rows of 10 fields: whole and
// decimal numbers, words with and without digits, quoted texts with commas
// and doubled quotes) into a new workbook, by this library and by
// LibreOffice headless on the same file.
//
//   csv_import_bench [FILE.csv] [--rows N] [--no-peer]
//
// Without a file one is written into the temporary folder (kept for the
// next run). The library reads the file and types every field (timed,
// OpenText); LibreOffice loads it with its CSV filter (timed,
// csv_import_peer.py). One run prints both times, the ratio, each side's
// peak resident memory and a checksum of the first column from each, so
// that a fast wrong answer shows.

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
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

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes(std::filesystem::file_size(path));
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  std::string path;
  int rows = 1000000;
  bool peer = true;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--no-peer")
      peer = false;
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
      const std::vector<uint8_t> bytes = ReadFile(path);
      auto stream = dedodiv::TMemoryStream_Create(bytes);
      workbook.OpenText(*stream, u',');
    }
    const double ours = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    double checksum = 0;
    const int32_t read = workbook.RowCount();
    for (int32_t r = 1; r <= read; ++r) {
      const dedodiv::TCellValue v = workbook.GetCellValue(r, 1);
      if (v.IsNumber()) checksum += v.AsNumber();
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("rows %d\n", read);
    std::printf("ours_ms %.1f\n", ours);
    std::printf("ours_peak_mib %.1f\n", static_cast<double>(usage.ru_maxrss) / 1024);
    std::printf("ours_checksum %.0f\n", checksum);
    if (peer) {
      const std::string out = Run("/usr/bin/python3 '" MARKVANE_BENCH_DIR "/csv_import_peer.py' '" + path + "'");
      const double theirs = Field(out, "libreoffice_ms");
      std::printf("libreoffice_ms %.1f\n", theirs);
      std::printf("libreoffice_peak_mib %.1f\n", Field(out, "libreoffice_peak_mib"));
      std::printf("libreoffice_checksum %.0f\n", Field(out, "libreoffice_checksum"));
      if (theirs > 0) std::printf("ratio libreoffice/ours %.2f\n", theirs / ours);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
