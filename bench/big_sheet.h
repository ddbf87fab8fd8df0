#pragma once
// The input of the big-sheet benchmarks: the workbook of make_big_sheet.py
// (100,000 rows of 10 cells made by openpyxl), from MARKVANE_BIG_SHEET or
// made in the temporary folder on first use, and the raw deflate data of its
// sheet entry, for measuring zlib alone on the same bytes; and the .xls of
// make_big_xls.py the same way.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "spreadsheet/package/zip_reader.h"

namespace bench_input {

inline std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The whole xlsx.
inline std::vector<uint8_t> BigSheetPackage() {
  std::string path;
  if (const char* env = std::getenv("MARKVANE_BIG_SHEET")) path = env;
  if (path.empty()) {
    path = (std::filesystem::temp_directory_path() / "markvane_big_sheet.xlsx").string();
    if (!std::filesystem::exists(path)) {
      const std::string cmd = "/usr/bin/python3 '" MARKVANE_BENCH_DIR "/make_big_sheet.py' '" + path + "'";
      if (std::system(cmd.c_str()) != 0) {
        std::cerr << "could not make " << path << " with make_big_sheet.py\n";
        std::exit(1);
      }
    }
  }
  return ReadFileBytes(path);
}

// The .xls of make_big_xls.py, from MARKVANE_BIG_XLS or made in the
// temporary folder on first use.
inline std::vector<uint8_t> BigXls() {
  std::string path;
  if (const char* env = std::getenv("MARKVANE_BIG_XLS")) path = env;
  if (path.empty()) {
    path = (std::filesystem::temp_directory_path() / "markvane_big.xls").string();
    if (!std::filesystem::exists(path)) {
      const std::string cmd = "/usr/bin/python3 '" MARKVANE_BENCH_DIR "/make_big_xls.py' '" + path + "'";
      if (std::system(cmd.c_str()) != 0) {
        std::cerr << "could not make " << path << " with make_big_xls.py\n";
        std::exit(1);
      }
    }
  }
  return ReadFileBytes(path);
}

// The raw deflate data of an entry of the package: it follows the entry's
// local header.
inline std::vector<uint8_t> RawEntryData(const std::vector<uint8_t>& package, const dedodiv::TZipFileInfo& info) {
  const size_t at = static_cast<size_t>(info.StreamStart);
  const size_t header = 30 + (package[at + 26] | package[at + 27] << 8) + (package[at + 28] | package[at + 29] << 8);
  const auto begin = package.begin() + static_cast<std::ptrdiff_t>(at + header);
  return std::vector<uint8_t>(begin, begin + static_cast<std::ptrdiff_t>(info.CompressedSize));
}

}  // namespace bench_input
