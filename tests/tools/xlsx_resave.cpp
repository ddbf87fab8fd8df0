// Reads an xlsx file with the library's reader and saves it again with the
// library's writer: what tests/fixtures/make_xlsx_save_peers.py hands to
// LibreOffice and gnumeric.
//
//   xlsx_resave in.xlsx out.xlsx [--full-calc-on-load]
//
// With --full-calc-on-load the copy asks the reading program to calculate
// every formula when it opens the file (the library computes no results
// here).
// Exit status 0 on success; a failure prints the library's message.

#include <cstdio>
#include <exception>
#include <fstream>
#include <string>

#include "spreadsheet/package/open_xml_names.h"
#include "spreadsheet/package/open_xml_writer.h"
#include "spreadsheet/xlsx/xlsx_package_support.h"
#include "spreadsheet/xlsx/xlsx_record_writer.h"

int main(int argc, char** argv) {
  using namespace dedodiv;
  const bool fullCalc = argc == 4 && std::string(argv[3]) == "--full-calc-on-load";
  if (argc != 3 && !fullCalc) {
    std::fprintf(stderr, "usage: xlsx_resave in.xlsx out.xlsx [--full-calc-on-load]\n");
    return 2;
  }
  try {
    xlsx_test::TBookWithFile book;
    book.Load(xlsx_test::ReadFileBytes(argv[1]), nullptr);
    TMemoryStream out;
    {
      TOpenXmlWriter w(&out, true, TOpenXmlNamespaces::GetNamespaces(false));
      TXlsxRecordWriter writer(w, &book.File, book.Workbook, nullptr, false);
      writer.WorkbookSettings.NeedsRecalc = fullCalc;
      writer.WorkbookSettings.FullRecalcOnLoad = fullCalc;
      writer.Save(false, false);
      w.Finish();
    }
    std::ofstream f(argv[2], std::ios::binary);
    f.write(reinterpret_cast<const char*>(out.Data().data()), std::streamsize(out.Data().size()));
    return f ? 0 : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}
