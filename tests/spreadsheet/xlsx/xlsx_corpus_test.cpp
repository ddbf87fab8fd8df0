// Every xlsx and xlsm file of the real-file corpus (tests/corpus, see its
// README) is opened whole: it either loads, with one sheet per sheet entry,
// or is refused with one of the library's exceptions. Crashes, leaks and
// undefined behaviour are the sanitizers' to catch; a hang is the test
// runner's timeout. Formulas go through the formula parser into FORMULA
// records, as in a real open; the workbook object here offers the parser no
// add-in names, external sheets or tables, so formulas that need them end
// their file's load with the parser's exception.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/xlsx/xlsx_package_support.h"

namespace dedodiv {
namespace {

using namespace xlsx_test;

std::vector<std::filesystem::path> CorpusFiles() {
  std::vector<std::filesystem::path> files;
  const std::filesystem::path root = std::filesystem::path(MARKVANE_FIXTURES) / ".." / "corpus";
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    const std::string ext = entry.path().extension().string();
    if (entry.is_regular_file() && (ext == ".xlsx" || ext == ".xlsm")) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

TEST(XlsxCorpus, EveryFileOpensOrIsRefusedWithALibraryException) {
  const std::vector<std::filesystem::path> files = CorpusFiles();
  ASSERT_FALSE(files.empty()) << "tests/corpus holds no xlsx files";
  int32_t opened = 0, refused = 0;
  for (const auto& file : files) {
    SCOPED_TRACE(file.filename().string());
    // The real sheet kinds and theme reader.
    const TXlsxReaderEntries entries = DefaultXlsxReaderEntries();
    TBookWithFile book;
    try {
      book.Load(ReadFileBytes(file.string()), &entries);
      ++opened;
      EXPECT_EQ(book.Workbook.Sheets().Count(), book.Workbook.Globals().Get_SheetCount());
    } catch (const EDedoDivException& e) {
      ++refused;
      std::printf("refused %s: %s: %s\n", file.filename().string().c_str(), e.ClassName(), e.what());
    } catch (const std::exception& e) {
      ADD_FAILURE() << "not a library exception: " << e.what();
    }
  }
  std::printf("corpus: %d opened, %d refused\n", opened, refused);
}

}  // namespace
}  // namespace dedodiv
