// Writes the workbooks of tests/spreadsheet/api/api_extras_book.h into a
// folder: what tests/fixtures/make_api_extras_peers.py hands to openpyxl,
// xlrd, olefile and LibreOffice.
//
//   api_extras_book <folder> <workbook with macros.xls>
// writes tables.xlsx, clip.xls and nomacros.xls. Exit status 0 on success;
// a failure prints the library's message.

#include <cstdio>
#include <exception>
#include <fstream>
#include <string>

#include "spreadsheet/api/api_extras_book.h"

int main(int argc, char** argv) {
  using namespace dedodiv;
  if (argc != 3) {
    std::fprintf(stderr, "usage: api_extras_book folder macros.xls\n");
    return 2;
  }
  try {
    const std::string folder = argv[1];
    auto u16 = [](const std::string& s) { return UString(s.begin(), s.end()); };
    {
      DAziZada xls;
      extras_test::BuildTablesBook(xls);
      xls.Set_AllowOverwritingFiles(true);
      xls.Save(u16(folder + "/tables.xlsx"));
    }
    {
      const std::vector<uint8_t> bytes = extras_test::ClipboardXls();
      std::ofstream(folder + "/clip.xls", std::ios::binary)
          .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    {
      DAziZada xls;
      xls.Open(u16(argv[2]));
      xls.RemoveMacros();
      xls.Set_AllowOverwritingFiles(true);
      xls.Save(u16(folder + "/nomacros.xls"));
    }
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}
