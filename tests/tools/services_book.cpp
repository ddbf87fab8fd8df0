// Writes the workbook of tests/spreadsheet/api/services_book.h through the
// workbook object to the files named: what
// tests/fixtures/make_workbook_services_peers.py hands to openpyxl and
// LibreOffice. The first file has its texts replaced, the second not.
//
//   services_book done.xlsx before.xlsx
// Exit status 0 on success; a failure prints the library's message.

#include <cstdio>
#include <exception>
#include <string>

#include "spreadsheet/api/services_book.h"

int main(int argc, char** argv) {
  using namespace dedodiv;
  if (argc != 3) {
    std::fprintf(stderr, "usage: services_book done.xlsx before.xlsx\n");
    return 2;
  }
  try {
    for (int i = 1; i <= 2; ++i) {
      DAziZada xls;
      services_test::BuildServicesBook(xls, i == 1);
      const std::string path = argv[i];
      xls.Set_AllowOverwritingFiles(true);
      xls.Save(UString(path.begin(), path.end()));
    }
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}
