// Writes the seven empty workbooks a new workbook starts from, one per Excel
// version, as .xls files saved by this library's own BIFF8 writer, into the
// folder named. resources/empty_files/make_empty_files.py runs it and zips
// the files into resources/empty_files/EmptyFiles.zip.
//
//   make_empty_workbooks out_folder
// Exit status 0 on success; a failure prints the library's message.

#include <cstdio>
#include <exception>
#include <string>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/model/workbook.h"

namespace {

struct TEmptyWorkbook {
  const char* FileName;
  const char16_t* FontName;
  int32_t FontSize20;
  int32_t DefaultRowHeight;
  int32_t DefColWidthChars;  // DEFCOLWIDTH
};

constexpr TEmptyWorkbook kEmptyWorkbooks[] = {
    {"EmptyWorkbook.xls", u"Arial", 200, 255, 10},
    {"EmptyWorkbook2007.xls", u"Calibri", 220, 300, 8},
    {"EmptyWorkbook2010.xls", u"Calibri", 220, 300, 8},
    {"EmptyWorkbook2013.xls", u"Calibri", 220, 300, 8},
    {"EmptyWorkbook2016.xls", u"Calibri", 220, 300, 8},
    {"EmptyWorkbook2019.xls", u"Calibri", 220, 285, 8},
    {"EmptyWorkbook2023.xls", u"Aptos Narrow", 220, 285, 8},
};

}  // namespace

int main(int argc, char** argv) {
  using namespace dedodiv;
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_empty_workbooks out_folder\n");
    return 2;
  }
  try {
    for (const TEmptyWorkbook& w : kEmptyWorkbooks) {
      DAziZada xls;
      xls.NewFile(1);
      TZozFont font = xls.GetFont(0);
      font.FName = w.FontName;
      font.FSize20 = w.FontSize20;
      xls.SetFont(0, font);
      xls.Set_DefaultRowHeight(w.DefaultRowHeight);
      // The character count of DEFCOLWIDTH has no setter on the workbook
      // object (its default column width is in 1/256 characters).
      xls.Workbook().Sheets().Item(0).Columns->DefColWidthChars = w.DefColWidthChars;
      xls.Set_AllowOverwritingFiles(true);
      const std::string path = std::string(argv[1]) + "/" + w.FileName;
      xls.Save(UString(path.begin(), path.end()), TFileFormats::Xls);
    }
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}
