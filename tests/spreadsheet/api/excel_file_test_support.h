#pragma once
// What the workbook-object tests share: fixture paths, the message of a
// library exception, and a fresh folder per test for the files it writes.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/xls/ole2_file.h"
#include "spreadsheet/values/formula_contents.h"
#include "support/temp_path.h"

namespace dedodiv::api_test {

inline std::string Fixture(const std::string& name) { return std::string(MARKVANE_FIXTURES) + "/" + name; }
inline std::u16string U16(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// A formula cell value from its text ("=..." as typed).
inline TCellValue Formula(const char16_t* text) { return TCellValue(TFormula::Create(text)); }

// The formula text of a cell, or "(no formula)".
inline std::u16string FormulaText(DAziZada& xls, int32_t sheet, int32_t row, int32_t col) {
  int32_t xf = -1;
  const TCellValue v = xls.GetCellValue(sheet, row, col, xf);
  return v.IsFormula() ? v.AsFormula().Text() : u"(no formula)";
}

// The number a formula cell of the sheet holds; -1 for anything else.
inline double FormulaNumber(DAziZada& xls, int32_t sheet, int32_t row, int32_t col) {
  int32_t xf = -1;
  const TCellValue v = xls.GetCellValue(sheet, row, col, xf);
  return v.IsFormula() && v.AsFormula().FormulaResult().IsNumber() ? v.AsFormula().FormulaResult().AsNumber() : -1;
}

// The workbook saved in the format and opened again from memory.
inline std::unique_ptr<DAziZada> Reopened(DAziZada& xls, TFileFormats format) {
  TMemoryStream saved;
  xls.Save(saved, format);
  saved.SetPosition(0);
  auto copy = std::make_unique<DAziZada>();
  copy->Open(saved, format);
  return copy;
}

// The bytes of the workbook saved in the format, and a workbook opened from
// such bytes.
inline std::vector<uint8_t> Saved(DAziZada& xls, TFileFormats format) {
  TMemoryStream out;
  xls.Save(out, format);
  return out.Data();
}

inline void OpenBytes(DAziZada& xls, const std::vector<uint8_t>& bytes, TFileFormats format) {
  xls.Open(*TMemoryStream_Create(bytes), format);
}

// The message of the library exception f raises; empty when it raises none.
template <class F>
std::string MessageOf(F&& f) {
  try {
    f();
  } catch (const EDedoDivException& e) {
    return e.what();
  }
  return std::string();
}

// The message of the missing render engine's error (the platform's base
// exception, as the graphics factory raises it).
template <class F>
std::string EngineMessageOf(F&& f) {
  try {
    f();
  } catch (const EDedoDivException&) {
    return "library exception";
  } catch (const Exception& e) {
    return e.what();
  }
  return std::string();
}

// The lines of a peer script's output, without their line feeds.
inline std::vector<std::string> SplitLines(const std::string& out) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < out.size()) {
    const size_t end = out.find('\n', start);
    lines.push_back(out.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

inline std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The records of an .xls file's workbook stream: id and body, in order.
inline std::vector<std::pair<uint16_t, std::vector<uint8_t>>> WorkbookRecords(const std::vector<uint8_t>& file) {
  auto in = TMemoryStream_Create(file);
  TOle2File ole(*in);
  EXPECT_TRUE(ole.SelectStream(u"Workbook"));
  std::vector<uint8_t> s(size_t(ole.Length()));
  ole.Read(s.data(), int64_t(s.size()));
  std::vector<std::pair<uint16_t, std::vector<uint8_t>>> records;
  for (size_t pos = 0; pos + 4 <= s.size();) {
    const uint16_t id = uint16_t(s[pos] | s[pos + 1] << 8), size = uint16_t(s[pos + 2] | s[pos + 3] << 8);
    const size_t end = std::min(s.size(), pos + 4 + size);
    records.emplace_back(id, std::vector<uint8_t>(s.begin() + std::ptrdiff_t(pos + 4), s.begin() + std::ptrdiff_t(end)));
    pos += 4 + size;
  }
  return records;
}

// One member of a zip package, as Python's zipfile reads it (empty when the
// member or Python is missing).
inline std::string ZipMember(const std::filesystem::path& file, const std::string& member) {
  std::string out;
  const std::string cmd = "/usr/bin/python3 -c 'import sys, zipfile; "
                          "sys.stdout.write(zipfile.ZipFile(sys.argv[1]).read(sys.argv[2]).decode())' '" +
                          file.string() + "' " + member;
  if (FILE* pipe = popen(cmd.c_str(), "r")) {
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

// A fresh folder named after the test, removed afterwards.
struct TTempFolder {
  std::filesystem::path Path;
  TTempFolder() {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // Two folders of one test at a time get two names.
    std::string name = std::string("excel_file_") + test->test_suite_name() + "_" + test->name();
    std::replace(name.begin(), name.end(), '/', '_');
    Path = ::testing_support::UniqueTempPath(name);
    std::filesystem::remove_all(Path);
    std::filesystem::create_directories(Path);
  }
  ~TTempFolder() { std::filesystem::remove_all(Path); }
  TTempFolder(const TTempFolder&) = delete;
  TTempFolder& operator=(const TTempFolder&) = delete;
  std::u16string File(const std::string& name) const { return U16((Path / name).string()); }
  // The names of the files in the folder, sorted.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(Path)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

}  // namespace dedodiv::api_test
