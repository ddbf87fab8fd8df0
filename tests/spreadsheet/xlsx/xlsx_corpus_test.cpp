// Every xlsx and xlsm file of the real-file corpus (tests/corpus, see its
// README) is opened whole: it either loads, with one sheet per sheet entry,
// or is refused with one of the library's exceptions. Crashes, leaks and
// undefined behaviour are the sanitizers' to catch; a hang is the test
// runner's timeout. Formulas go through the formula parser into FORMULA
// records, as in a real open; the workbook object here offers the parser no
// add-in names, external sheets or tables, so formulas that need them end
// their file's load with the parser's exception. Every file that opens is
// also saved and opened again.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/model/external_books.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/package/open_xml_names.h"
#include "spreadsheet/package/open_xml_writer.h"
#include "spreadsheet/xlsx/xlsx_record_writer.h"
#include "spreadsheet/xlsx/xlsx_package_support.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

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

// Every file that opens is saved again: the save raises nothing, every copy
// is a zip whose XML parts are well formed, and our reader opens it again
// with every sheet the copy holds (sheets of a kind the package writer has
// no part for are left out, but chart sheets, which are kept as read).
TEST(XlsxCorpus, EveryFileThatOpensSavesIntoAPackageThatOpensAgain) {
  ziptest::TempDir dir;
  int32_t saved = 0;
  for (const auto& file : CorpusFiles()) {
    SCOPED_TRACE(file.filename().string());
    const TXlsxReaderEntries entries = DefaultXlsxReaderEntries();
    TBookWithFile book;
    try {
      book.Load(ReadFileBytes(file.string()), &entries);
    } catch (const EDedoDivException&) {
      continue;  // refused on open, see above
    }
    TMemoryStream out;
    try {
      TOpenXmlWriter w(&out, true, TOpenXmlNamespaces::GetNamespaces(false));
      TXlsxRecordWriter writer(w, &book.File, book.Workbook, nullptr, false);
      writer.Save(false, false);
      w.Finish();
    } catch (const std::exception& e) {
      ADD_FAILURE() << "save: " << e.what();
      continue;
    }
    ++saved;
    ziptest::WriteFile(dir.File(std::to_string(saved) + "_" + file.filename().string()), out.Data());
    int32_t written = 0;
    for (int32_t i = 0; i < book.Workbook.Sheets().Count(); ++i)
      if (book.Workbook.SheetType(i) != TSheetType::Other || book.Workbook.Sheets().Item(i).KeptSheetPart)
        ++written;
    TBookWithFile again;
    try {
      again.Load(out.Data(), &entries);
      EXPECT_EQ(again.Workbook.Globals().Get_SheetCount(), written);
    } catch (const std::exception& e) {
      ADD_FAILURE() << "reopen: " << e.what();
    }
  }
  EXPECT_GT(saved, 100);
  // One python run checks every copy.
  const ziptest::ToolResult check = ziptest::RunTool(
      ziptest::Python() +
      " -c \"import os, sys, zipfile, xml.dom.minidom as m\n"
      "for f in sorted(os.listdir(sys.argv[1])):\n"
      "  z = zipfile.ZipFile(os.path.join(sys.argv[1], f))\n"
      "  assert z.testzip() is None, f\n"
      "  for n in z.namelist():\n"
      "    if n.endswith(('.xml', '.rels', '.vml')):\n"
      "      try: m.parseString(z.read(n))\n"
      "      except Exception as e: print(f, n, e)\n\" '" +
      dir.File("") + "'");
  EXPECT_EQ(check.Status, 0) << check.Output;
  EXPECT_EQ(check.Output, "");
}

} }  // namespace
}  // namespace dedodiv
