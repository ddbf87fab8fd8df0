// Writes the workbook with what-if tables of tests/spreadsheet/api/what_if_book.h
// through the workbook object, recalculated, to the file named: what
// tests/fixtures/make_what_if_libreoffice.py hands to LibreOffice.
//
//   what_if_book out.xlsx
// Exit status 0 on success; a failure prints the library's message.

#include <cstdio>
#include <exception>
#include <string>

#include "spreadsheet/api/what_if_book.h"

int main(int argc, char** argv) {
  using namespace dedodiv;
  if (argc != 2) {
    std::fprintf(stderr, "usage: what_if_book out.xlsx\n");
    return 2;
  }
  try {
    DAziZada xls;
    what_if_test::BuildWhatIfBook(xls);
    const std::string path = argv[1];
    xls.Set_AllowOverwritingFiles(true);
    xls.Save(UString(path.begin(), path.end()));
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}
