// Checks a whole workbook stream written by the model against xlrd: the
// globals section, the sheet entries (names, visibility, each pointing at
// its sheet), column widths, hidden columns and formats, and the cells of
// every sheet. xlrd reads a BIFF8 stream without its compound file.
// Skipped when python3 with xlrd is missing.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/peer_script.h"
#include "spreadsheet/model/model_test_support.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/recordbase/save_data.h"
#include "spreadsheet/xls/record_writer.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using testing_support::TCellsOnlySheet;
using testing_support::TPositionStream;

std::string Hex16(const UString& s) { return ::testing_support::Utf16Hex(s); }

std::string RunXlrd(const std::string& python, const std::vector<uint8_t>& bytes) {
  std::string text;
  ::testing_support::RunPeerScript(python, "xlrd_workbook", bytes, text);
  return text;
}

TEST(WorkbookPeer, XlrdReadsSheetsColumnsAndCells) {
  const std::string python = "/usr/bin/python3";
  if (!::testing_support::PythonHasModule(python, "xlrd"))
    GTEST_SKIP() << "python3 with xlrd not available";

  TWorkbook book(nullptr);
  TWorkbookGlobals& g = book.Globals();
  g.EnsureRequiredRecords(true);
  g.InsertSheets(0, 0, u"Sheet", 3);
  for (int32_t i = 0; i < 3; ++i) book.Sheets().Add(std::make_unique<TCellsOnlySheet>(&g));
  g.SetSheetName(0, u"Answers");
  g.SetSheetName(1, u"Scores \u00e9");
  g.SetSheetVisible(2, TXlsSheetVisible::Hidden);

  TSheet& answers = book.Sheets().Item(0);
  answers.Columns->SetColWidth(0, 0, 5000);
  answers.Columns->SetColHidden(2, 3, true);
  answers.Columns->SetColWidth(5, 255, 3000);
  for (int32_t r = 0; r < 200; ++r) {
    answers.Cells->SetValue(r, 0, u"answer " + UString(1, char16_t(u'a' + r % 26)), -1);
    answers.Cells->SetValue(r, 1, r * 0.5, -1);
  }
  TSheet& scores = book.Sheets().Item(1);
  scores.Cells->SetValue(0, 0, TCellValue(true), -1);
  scores.Cells->SetValue(1, 0, 1e10, -1);

  TPositionStream out;
  TSaveData saveData;
  saveData.Globals = &g;
  TXlsRecordWriter(book).Save(out, saveData);
  const std::string text = RunXlrd(python, out.Bytes);

  std::ostringstream expected;
  expected << "sheet " << Hex16(u"Answers") << " 0\n";
  const int32_t defaultXF = saveData.GetBiff8FromCellXF(0);
  expected << "col 0 5000 0 " << defaultXF << "\n";
  expected << "col 2 2340 1 " << defaultXF << "\n";
  expected << "col 3 2340 1 " << defaultXF << "\n";
  for (int32_t c = 5; c <= 255; ++c) expected << "col " << c << " 3000 0 " << defaultXF << "\n";
  for (int32_t r = 0; r < 200; ++r) {
    expected << "cell " << r << " 0 1 " << Hex16(u"answer " + UString(1, char16_t(u'a' + r % 26))) << "\n";
    if (r > 0) expected << "cell " << r << " 1 2 " << r * 0.5 << (r % 2 ? "" : ".0") << "\n";
    if (r == 0) expected << "cell 0 1 2 0.0\n";
  }
  expected << "sheet " << Hex16(u"Scores \u00e9") << " 0\n";
  expected << "cell 0 0 4 1\n";
  expected << "cell 1 0 2 10000000000.0\n";
  expected << "sheet " << Hex16(u"Sheet3") << " 1\n";
  EXPECT_EQ(text, expected.str());
}

} }  // namespace
}  // namespace dedodiv
