#pragma once
// The workbooks of tables, headers, clipboard data and removed macros that
// the tests and the fixture program (tests/tools/api_extras_book.cpp, for
// make_api_extras_peers.py) build the same way:
// - the tables book: scores in B2:D6 (header row, three pupils, totals
//   row with a label and two subtotals) made the table "Scores" with sums and averages, restyled through
//   SetTable and renamed "Marks", a formula F2 = SUM over its Q1 column
//   written before the rename, a table "Temp" added and deleted again, a
//   header and footer with all three sections and an escaped ampersand,
//   and print margins;
// - the clipboard source: texts, numbers and a Boolean in A1:C3, of which
//   B2:C3 is copied as a binary workbook;
// - a binary workbook with a macro project, its macros removed.

#include <string>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/values/formula_contents.h"
#include "spreadsheet/values/table_definition.h"

namespace dedodiv::extras_test {

inline const char16_t* kHeader = u"&LLeft side&CScores && marks&RPage &P";
inline const char16_t* kFooter = u"&CPrinted &D";

inline TTableDefinition ScoresDefinition() {
  TTableDefinition d = TTableDefinition::Create();
  d.Set_Name(u"Scores");
  d.Set_Range(TXlsCellRange::Create(2, 2, 6, 4));
  d.Set_HasHeaderRow(true);
  d.Set_HasTotalsRow(true);
  d.Set_HasAutofilter(true);
  d.Set_Style(TTableStyle::Create(u"TableStyleMedium2", false, false, false, true));
  TTableColumnDefinition name = TTableColumnDefinition::Create(u"Name", 1);
  name.TotalsRowLabel = u"Total";
  TTableColumnDefinition q1 = TTableColumnDefinition::Create(u"Q1", 2);
  q1.TotalsRowFunction = TTotalsRowFunction::Sum;
  TTableColumnDefinition q2 = TTableColumnDefinition::Create(u"Q2", 3);
  q2.TotalsRowFunction = TTotalsRowFunction::Average;
  d.AddColumn(name);
  d.AddColumn(q1);
  d.AddColumn(q2);
  return d;
}

inline void BuildTablesBook(DAziZada& xls) {
  xls.NewFile(1);
  const char16_t* headers[] = {u"Name", u"Q1", u"Q2"};
  for (int32_t c = 0; c < 3; ++c) xls.SetCellValue(2, 2 + c, UString(headers[c]), -1);
  const char16_t* names[] = {u"Ana", u"Ben", u"Cleo"};
  for (int32_t r = 0; r < 3; ++r) {
    xls.SetCellValue(3 + r, 2, UString(names[r]), -1);
    xls.SetCellValue(3 + r, 3, TCellValue(double(10 * (r + 1))), -1);
    xls.SetCellValue(3 + r, 4, TCellValue(double(r + 4)), -1);
  }
  xls.AddTable(ScoresDefinition());
  // The totals row shows a label and two subtotals; the saved columns take
  // their totals from these cells.
  xls.SetCellValue(6, 2, UString(u"Total"), -1);
  xls.SetCellValue(6, 3, TCellValue(TFormula::Create(u"=SUBTOTAL(109,Scores[Q1])")), -1);
  xls.SetCellValue(6, 4, TCellValue(TFormula::Create(u"=SUBTOTAL(101,Scores[Q2])")), -1);
  xls.SetCellValue(2, 6, TCellValue(TFormula::Create(u"=SUM(Scores[Q1])")), -1);

  xls.SetCellValue(2, 8, UString(u"a"), -1);
  xls.SetCellValue(2, 9, UString(u"b"), -1);
  TTableDefinition temp = TTableDefinition::Create();
  temp.Set_Name(u"Temp");
  temp.Set_Range(TXlsCellRange::Create(2, 8, 4, 9));
  temp.Set_HasHeaderRow(true);
  xls.AddTable(temp);
  xls.DeleteTable(u"temp");

  TTableDefinition changed = xls.GetTable(1);
  changed.Set_Style(TTableStyle::Create(u"TableStyleLight9", false, true, false, true));
  xls.SetTable(changed);
  xls.RenameTable(u"Scores", u"Marks");

  THeaderAndFooter hf = xls.GetPageHeaderAndFooter();
  hf.FDefaultHeader = kHeader;
  hf.FDefaultFooter = kFooter;
  xls.SetPageHeaderAndFooter(hf);
  xls.SetPrintMargins(TXlsMargins::Create(0.5, 0.75, 0.6, 0.8, 0.25, 0.3));
}

inline void BuildClipboardSource(DAziZada& xls) {
  xls.NewFile(1);
  xls.SetCellValue(1, 1, UString(u"corner"), -1);
  xls.SetCellValue(2, 2, UString(u"Ana"), -1);
  xls.SetCellValue(2, 3, TCellValue(7.5), -1);
  xls.SetCellValue(3, 2, TCellValue(true), -1);
  xls.SetCellValue(3, 3, UString(u"tab\there"), -1);
}

inline const TXlsCellRange kClipRange = TXlsCellRange::Create(2, 2, 3, 3);

// The binary clipboard form of the clipboard source's range.
inline std::vector<uint8_t> ClipboardXls() {
  DAziZada xls;
  BuildClipboardSource(xls);
  TMemoryStream out;
  xls.CopyToClipboardFormat(TDedoDivClipboardFormat::Xls, kClipRange, &out);
  return out.Data();
}

}  // namespace dedodiv::extras_test
