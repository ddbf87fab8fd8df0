// Reads an xlsx file with the library's reader and saves it again with the
// library's writer: what tests/fixtures/make_xlsx_save_peers.py hands to
// LibreOffice and gnumeric.
//
//   xlsx_resave in.xlsx out.xlsx [--answers N | --insert-column N [S] | --chart-edits | --workbook]
//
// With --answers N the copy is the workbench's write-back: a column goes in
// before column A of the first sheet over rows 1 to N, and row r of it gets
// the text "reply r". With --insert-column N the workbook object (as the
// workbench opens and saves workbooks) inserts a whole column before column
// N (1-based) of the first sheet, or of sheet S (1-based) when given; the
// copy is saved in the format its extension names (.xls as well). With
// --chart-edits the workbook object makes the chart changes of
// spreadsheet/api/xls_chart_edits.h and saves the copy likewise. With
// --workbook the workbook object opens the file (.xls or .xlsx) and saves it
// unchanged in the format the copy's extension names: the copies that
// tests/peers/sweep_copies.py compares with their originals. With the
// environment variable XLSX_RESAVE_TRACE set, the library's trace entries
// (what a copy leaves out, what a file held that was mended) go to standard
// error, one a line.
// Exit status 0 on success; a failure prints the library's message.

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/model/cell_list.h"
#include "spreadsheet/package/open_xml_names.h"
#include "spreadsheet/package/open_xml_writer.h"
#include "spreadsheet/xlsx/xlsx_package_support.h"
#include "spreadsheet/xlsx/xlsx_record_writer.h"
#include "spreadsheet/api/xls_chart_edits.h"

int main(int argc, char** argv) {
  using namespace dedodiv;
  int32_t answers = 0, insertColumn = 0, sheet = 1;
  if (argc == 5 && std::string(argv[3]) == "--answers") answers = std::stoi(argv[4]);
  if ((argc == 5 || argc == 6) && std::string(argv[3]) == "--insert-column") insertColumn = std::stoi(argv[4]);
  if (argc == 6 && insertColumn > 0) sheet = std::stoi(argv[5]);
  const bool chartEdits = argc == 4 && std::string(argv[3]) == "--chart-edits";
  const bool asIs = argc == 4 && std::string(argv[3]) == "--workbook";
  if (argc != 3 && answers <= 0 && insertColumn <= 0 && !chartEdits && !asIs) {
    std::fprintf(stderr,
                 "usage: xlsx_resave in.xlsx out.xlsx [--answers N | --insert-column N [S] | --chart-edits | --workbook]\n");
    return 2;
  }
  if (std::getenv("XLSX_RESAVE_TRACE")) {
    TDedoDivTrace::Set_Enabled(true);
    TDedoDivTrace::Set_OnError([](TDedoDivErrorInfo& info) {
      std::string text;
      for (char16_t c : info.Get_Message()) text += c < 0x80 ? char(c) : '?';
      std::fprintf(stderr, "trace: %s\n", text.c_str());
    });
  }
  try {
    if (chartEdits || asIs) {
      const std::string in = argv[1], out = argv[2];
      DAziZada xls;
      xls.Open(UString(in.begin(), in.end()));
      if (chartEdits) chart_edits::Apply(xls);
      std::filesystem::remove(out);
      xls.Save(UString(out.begin(), out.end()));
      return 0;
    }
    if (insertColumn > 0) {
      const std::string in = argv[1], out = argv[2];
      DAziZada xls;
      xls.Open(UString(in.begin(), in.end()));
      xls.Set_ActiveSheet(sheet);
      xls.InsertAndCopyRange(TXlsCellRange::Create(1, insertColumn, 1, insertColumn), 1, insertColumn, 1,
                             TZozInsertMode::ShiftColRight, TRangeCopyMode::None);
      std::filesystem::remove(out);
      xls.Save(UString(out.begin(), out.end()));
      return 0;
    }
    xlsx_test::TBookWithFile book;
    book.Load(xlsx_test::ReadFileBytes(argv[1]), nullptr);
    if (answers > 0) {
      book.Workbook.InsertAndCopyRange(0, TXlsCellRange::Create(0, 0, answers - 1, 0), 0, 0, 0, 1,
                                       TRangeCopyMode::None, TZozInsertMode::ShiftRangeRight, false);
      TCellList& cells = *book.Workbook.Sheets().Item(0).Cells;
      for (int32_t row = 0; row < answers; ++row) {
        const std::string reply = "reply " + std::to_string(row + 1);
        cells.SetValue(row, 0, UString(reply.begin(), reply.end()), -1);
      }
    }
    TMemoryStream out;
    {
      TOpenXmlWriter w(&out, true, TOpenXmlNamespaces::GetNamespaces(false));
      TXlsxRecordWriter writer(w, &book.File, book.Workbook, nullptr, false);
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
