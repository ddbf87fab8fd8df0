// Every .xls file of the real-file corpus (tests/corpus, see its README) is
// opened once through the workbook object: it either opens or is refused with one
// of the library's exceptions (old BIFF versions, encrypted and fuzzed files
// among them). Crashes, leaks and undefined behaviour are the sanitizers' to
// catch; a hang is the test runner's timeout. A file that opens has the
// worksheets python3-xlrd finds in it (tests/fixtures/xls_corpus_xlrd.txt,
// recorded by make_xls_corpus_xlrd.py), and saves as xlsx into a package that
// opens again with as many sheets and that openpyxl loads, and saves as .xls
// into a compound file that opens again with the same cells.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/model/workbook.h"
#include "support/peer_script.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace api_test;

std::vector<std::filesystem::path> CorpusFiles() {
  std::vector<std::filesystem::path> files;
  const std::filesystem::path root = std::filesystem::path(MARKVANE_FIXTURES) / ".." / "corpus";
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
    if (entry.is_regular_file() && entry.path().extension() == ".xls") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

// File (relative to tests/corpus) -> the sheet names xlrd reads, hex; absent
// when xlrd refuses the file.
std::map<std::string, std::vector<std::string>> XlrdSheets() {
  std::map<std::string, std::vector<std::string>> out;
  std::ifstream in(Fixture("xls_corpus_xlrd.txt"));
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string name, count;
    words >> name >> count;
    if (count == "refused") continue;
    std::vector<std::string> sheets;
    for (std::string s; words >> s;) sheets.push_back(s);
    out[name] = sheets;
  }
  return out;
}

// The cells of every sheet, one line each: sheet, row, column and value
// (a formula by its text and its result).
std::vector<std::string> Cells(DAziZada& xls) {
  std::vector<std::string> out;
  for (int32_t i = 1; i <= xls.Get_SheetCount(); ++i)
    for (int32_t r = 1; r <= xls.GetRowCount(i); ++r)
      for (int32_t k = 1; k <= xls.ColCountInRow(i, r); ++k) {
        const int32_t c = xls.ColFromIndex(i, r, k);
        int32_t xf = -1;
        const TCellValue v = xls.GetCellValue(i, r, c, xf);
        std::string text = ::testing_support::Utf16Hex(v.ToSimpleString());
        if (v.IsFormula())
          text = ::testing_support::Utf16Hex(v.AsFormula().Text()) + " = " +
                 ::testing_support::Utf16Hex(TCellValue(v.AsFormula().FormulaResult()).ToSimpleString());
        out.push_back(std::to_string(i) + " " + std::to_string(r) + " " + std::to_string(c) + " " + text);
      }
  return out;
}

// Each file is opened once (the corpus is the costly part of the suite's
// run): the sheets xlrd finds, the .xls copy with the same cells, and the
// .xlsx copy that opens again and that openpyxl loads.
TEST(XlsCorpus, EveryFileOpensOrIsRefusedAndSavesAsXlsAndXlsx) {
  const std::vector<std::filesystem::path> files = CorpusFiles();
  ASSERT_FALSE(files.empty()) << "tests/corpus holds no xls files";
  const auto xlrd = XlrdSheets();
  const std::filesystem::path root = std::filesystem::path(MARKVANE_FIXTURES) / ".." / "corpus";
  int32_t opened = 0, refused = 0, saved = 0, savedXls = 0;
  TTempFolder copies;
  for (const auto& file : files) {
    const std::string name = std::filesystem::relative(file, root).string();
    SCOPED_TRACE(name);
    DAziZada xls;
    try {
      xls.Open(U16(file.string()));
      ++opened;
    } catch (const EDedoDivException& e) {
      ++refused;
      std::printf("refused %s: %s: %s\n", name.c_str(), e.ClassName(), e.what());
      continue;
    } catch (const std::exception& e) {
      ADD_FAILURE() << "not a library exception: " << e.what();
      continue;
    }
    const auto expected = xlrd.find(name);
    if (expected != xlrd.end()) {
      // xlrd lists worksheets (dialog sheets among them) only.
      std::vector<std::string> sheets;
      for (int32_t i = 0; i < xls.Get_SheetCount(); ++i) {
        const TSheetType kind = xls.Workbook().SheetType(i);
        if (kind == TSheetType::Worksheet || kind == TSheetType::Dialog)
          sheets.push_back(::testing_support::Utf16Hex(xls.Workbook().Globals().GetSheetName(i)));
      }
      EXPECT_EQ(sheets, expected->second);
    }
    {
      const std::vector<std::string> cells = Cells(xls);
      TMemoryStream xlsCopy;
      try {
        xls.Save(xlsCopy, TFileFormats::Xls);
        ++savedXls;
        xlsCopy.SetPosition(0);
        DAziZada again;
        again.Open(xlsCopy, TFileFormats::Xls);
        EXPECT_EQ(again.Get_SheetCount(), xls.Get_SheetCount());
        EXPECT_EQ(Cells(again), cells);
      } catch (const std::exception& e) {
        ADD_FAILURE() << "xls copy: " << e.what();
      }
    }
    TMemoryStream out;
    try {
      xls.Save(out, TFileFormats::Xlsx);
    } catch (const EDedoDivException& e) {
      // What the xlsx writer cannot write yet is refused, never half written.
      std::printf("not saved %s: %s\n", name.c_str(), e.what());
      continue;
    }
    ++saved;
    std::string copyName = name + ".xlsx";
    std::replace(copyName.begin(), copyName.end(), '/', '_');
    std::ofstream(copies.Path / copyName, std::ios::binary)
        .write(reinterpret_cast<const char*>(out.Data().data()), std::streamsize(out.Data().size()));
    out.SetPosition(0);
    DAziZada again;
    try {
      again.Open(out, TFileFormats::Xlsx);
      EXPECT_EQ(again.Get_SheetCount(), xls.Get_SheetCount());
    } catch (const std::exception& e) {
      ADD_FAILURE() << "reopen: " << e.what();
    }
  }
  std::printf("xls corpus: %d opened, %d refused, %d saved as xls, %d saved as xlsx\n", opened, refused, savedXls,
              saved);
  EXPECT_GT(opened, 100);
  // Another reader takes every copy: openpyxl checks the values of the
  // styles part (a font family, an alignment word) against the schema.
  const std::string python = "/usr/bin/python3";
  if (!::testing_support::PythonHasModule(python, "openpyxl")) GTEST_SKIP() << "no python3-openpyxl";
  const std::string check = "'" + python + "' '" + std::string(MARKVANE_FIXTURES) +
                            "/../peers/openpyxl_load_folder.py' '" + copies.Path.string() + "' 2>&1";
  std::string refusals;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(check.c_str(), "r"), pclose);
  ASSERT_NE(pipe, nullptr);
  char buf[4096];
  while (size_t n = fread(buf, 1, sizeof buf, pipe.get())) refusals.append(buf, n);
  EXPECT_EQ(pclose(pipe.release()), 0) << refusals;
  // openpyxl loads every copy.
  std::vector<std::string> notLoaded;
  std::istringstream lines(refusals);
  for (std::string line; std::getline(lines, line);) notLoaded.push_back(line.substr(0, line.find(':')));
  EXPECT_EQ(notLoaded, std::vector<std::string>{}) << refusals;
}

} }  // namespace
}  // namespace dedodiv
