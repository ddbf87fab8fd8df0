// The workbench's road checked by another reader: a column inserted before D
// of a sheet with texts, numbers and merged cells, the workbook saved as a
// BIFF8 stream and read back by xlrd, which must find every cell and merged
// range where the insertion put it, and the second sheet behind the first.
// Skipped when python3 with xlrd is missing.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "spreadsheet/model/sheet_kind_double.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/recordbase/save_data.h"
#include "spreadsheet/xls/record_writer.h"
#include "support/peer_script.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using testing_support::TKindSheet;
using testing_support::TPositionStream;

std::string Hex16(const UString& s) { return ::testing_support::Utf16Hex(s); }

TEST(RangeOperationsPeer, XlrdFindsCellsAndMergedRangesAfterAColumnInsert) {
  const std::string python = "/usr/bin/python3";
  if (!::testing_support::PythonHasModule(python, "xlrd"))
    GTEST_SKIP() << "python3 with xlrd not available";

  TWorkbook book(nullptr);
  TWorkbookGlobals& g = book.Globals();
  g.EnsureRequiredRecords(true);
  g.InsertSheets(0, 0, u"Sheet", 2);
  for (int32_t i = 0; i < 2; ++i) book.Sheets().Add(std::make_unique<TKindSheet>(&g, TSheetType::Worksheet));
  g.SetSheetName(0, u"Answers");
  g.SetSheetName(1, u"Scores");
  TSheet& answers = book.Sheets().Item(0);
  const UString head[] = {u"id", u"name", u"q1", u"answer", u"score"};
  for (int32_t c = 0; c < 5; ++c) answers.Cells->SetValue(0, c, head[c], -1);
  for (int32_t r = 1; r < 40; ++r)
    for (int32_t c = 0; c < 5; ++c) answers.Cells->SetValue(r, c, double(r * 10 + c), -1);
  answers.MergeCells(45, 2, 46, 4, false);  // C46:E47 spans D
  answers.MergeCells(50, 0, 50, 1, false);  // A51:B51 stays
  book.Sheets().Item(1).Cells->SetValue(2, 2, UString(u"other sheet"), -1);

  book.InsertAndCopyRange(0, TXlsCellRange::Create(0, 3, TZozConsts::Max_Rows(), 3), 0, 3, 0, 1,
                          TRangeCopyMode::None, TZozInsertMode::ShiftColRight, false);
  answers.Cells->SetValue(0, 3, UString(u"mark"), -1);

  TPositionStream out;
  TSaveData saveData;
  saveData.Globals = &g;
  TXlsRecordWriter(book).Save(out, saveData);
  std::string text;
  ASSERT_TRUE(::testing_support::RunPeerScript(python, "xlrd_sheets_merged", out.Bytes, text));

  std::ostringstream expected;
  expected << "sheet " << Hex16(u"Answers") << " 51 6\n";
  expected << "merged 45 46 2 5\nmerged 50 50 0 1\n";
  const UString shifted[] = {u"id", u"name", u"q1", u"mark", u"answer", u"score"};
  for (int32_t c = 0; c < 6; ++c) expected << "cell 0 " << c << " 1 " << Hex16(shifted[c]) << "\n";
  for (int32_t r = 1; r < 40; ++r)
    for (int32_t c = 0; c < 6; ++c)
      if (c != 3) expected << "cell " << r << " " << c << " 2 " << r * 10 + (c < 3 ? c : c - 1) << ".0\n";
  expected << "sheet " << Hex16(u"Scores") << " 3 3\n";
  expected << "cell 2 2 1 " << Hex16(u"other sheet") << "\n";
  EXPECT_EQ(text, expected.str());
}

} }  // namespace
}  // namespace dedodiv
