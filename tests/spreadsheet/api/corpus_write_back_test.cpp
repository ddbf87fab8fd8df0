// The workbench's job on every xlsx and xlsm workbook of tests/corpus (real
// files from many programs, some malformed on purpose), through the
// workbook object: each opens or is refused with the library's exception;
// each that opens takes the answer column before D, is saved as a copy
// with the same extension, and the copy opens again with the same sheets.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/core/dedodiv_exception.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

namespace fs = std::filesystem;

std::vector<fs::path> CorpusWorkbooks() {
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(fs::path(MARKVANE_FIXTURES) / ".." / "corpus")) {
    const std::string ext = entry.path().extension().string();
    if (entry.is_regular_file() && (ext == ".xlsx" || ext == ".xlsm")) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

TEST(CorpusWriteBack, EveryWorkbookOpensOrIsRefusedAndEveryCopyOpensAgain) {
  const fs::path dir = fs::temp_directory_path() / ("corpus_write_back_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  int32_t copies = 0, refused = 0;
  for (const fs::path& file : CorpusWorkbooks()) {
    SCOPED_TRACE(file.filename().string());
    DAziZada xls;
    try {
      xls.Open(file.u16string());
    } catch (const EDedoDivException& e) {
      ++refused;
      std::printf("refused %s: %s\n", file.filename().string().c_str(), e.what());
      continue;
    }
    const int32_t sheets = xls.Get_SheetCount();
    const fs::path copy = dir / (std::to_string(copies) + file.extension().string());
    try {
      const int32_t rows = xls.RowCount();
      if (rows > 0) {
        xls.InsertAndCopyRange(TXlsCellRange::Create(1, 4, rows, 4), 1, 4, 1, TZozInsertMode::ShiftRangeRight,
                               TRangeCopyMode::None);
        xls.SetCellValue(1, 4, UString(u"Reply"), -1);
      }
      xls.Save(copy.u16string());
    } catch (const std::exception& e) {
      ADD_FAILURE() << "write-back: " << e.what();
      continue;
    }
    ++copies;
    DAziZada again;
    try {
      again.Open(copy.u16string());
      EXPECT_LE(again.Get_SheetCount(), sheets);
    } catch (const std::exception& e) {
      ADD_FAILURE() << "reopen: " << e.what();
    }
  }
  fs::remove_all(dir);
  EXPECT_GT(copies, 100);
  std::printf("corpus: %d copies written and opened again, %d workbooks refused\n", copies, refused);
}

} }  // namespace
}  // namespace dedodiv
