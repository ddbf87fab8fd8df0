#pragma once
// The workbook of merged cells, outlines, subtotals, protection, panes,
// replacements and a link to another file that the tests and the fixture
// program (tests/tools/services_book.cpp, for
// make_workbook_services_peers.py) build the same way. Sheets:
// - "Merged": A1:C3 merged with its corners given the other way round, and
//   B5:C6 then C6:E7, which absorbs it into B5:E7.
// - "Outline": rows 2-4 at level 1 under row 5, collapsed; columns B:C at
//   level 1 before column D, collapsed; row 8 and 9 at level 2 under row
//   10 at level 1, under row 11, the outer node collapsed.
// - "Subtotal": a header and the groups North (3 rows), South (2), West (1)
//   with amounts in column C, given subtotals (sum) and a grand total.
// - "Protected": the sheet protected with contents and objects, the
//   workbook's structure protected.
// - "Panes": rows 1-2 and column A frozen, D5:E6 and G8 selected.
// - "Replace": texts in column A, and (with replaced) "apple" replaced by
//   "pear" ignoring case in parts of texts.
// - "Links": A1 = '[other.xlsx]Sheet1'!A1 + 1.

#include <vector>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/model/protection.h"
#include "spreadsheet/values/formula_contents.h"

namespace dedodiv::services_test {

inline const std::vector<const char16_t*>& ReplaceTexts() {
  static const std::vector<const char16_t*> texts = {u"Apple pie",  u"APPLE",       u"pineapple", u"crab apple",
                                                     u"Grape",      u"apple apple", u"ApPlEs",    u"no fruit"};
  return texts;
}

struct TGroupRow {
  const char16_t* Group;
  double Amount;
};
inline const std::vector<TGroupRow>& SubtotalRows() {
  static const std::vector<TGroupRow> rows = {{u"North", 10}, {u"North", 20.5}, {u"North", 1},
                                              {u"South", 7},  {u"South", 8},    {u"West", 100}};
  return rows;
}

inline void BuildServicesBook(DAziZada& xls, bool replaced) {
  xls.NewFile(7);
  const char16_t* names[] = {u"Merged", u"Outline", u"Subtotal", u"Protected", u"Panes", u"Replace", u"Links"};
  for (int32_t i = 0; i < 7; ++i) {
    xls.Set_ActiveSheet(i + 1);
    xls.Set_SheetName(names[i]);
  }

  xls.Set_ActiveSheet(1);
  xls.SetCellValue(1, 1, u"merged", -1);
  xls.MergeCells(3, 3, 1, 1);
  xls.MergeCells(5, 2, 6, 3);
  xls.MergeCells(6, 3, 7, 5);

  xls.Set_ActiveSheet(2);
  for (int32_t r = 1; r <= 12; ++r) xls.SetCellValue(r, 1, double(r), -1);
  for (int32_t c = 1; c <= 4; ++c) xls.SetCellValue(1, c, double(c), -1);
  xls.SetRowOutlineLevel(2, 4, 1);
  xls.CollapseOutlineNodeRow(5, true);
  xls.SetColOutlineLevel(2, 3, 1);
  xls.CollapseOutlineNodeCol(4, true);
  xls.SetRowOutlineLevel(8, 9, 2);
  xls.SetRowOutlineLevel(10, 10, 1);
  xls.CollapseOutlineNodeRow(10, true);
  xls.CollapseOutlineNodeRow(11, true);

  xls.Set_ActiveSheet(3);
  xls.SetCellValue(1, 1, u"Region", -1);
  xls.SetCellValue(1, 3, u"Amount", -1);
  int32_t row = 2;
  for (const TGroupRow& g : SubtotalRows()) {
    xls.SetCellValue(row, 1, g.Group, -1);
    xls.SetCellValue(row, 3, g.Amount, -1);
    ++row;
  }
  const int32_t amountColumn[] = {3};
  xls.Subtotal(TXlsCellRange::Create(2, 1, row - 1, 3), 1, 9, amountColumn, nullptr, u"Grand Total");

  xls.Set_ActiveSheet(4);
  xls.SetCellValue(1, 1, u"locked", -1);
  TSheetProtectionOptions sheet;
  sheet.Contents = sheet.Objects = true;
  xls.SetSheetProtection(u"sheet", sheet);
  xls.SetWorkbookProtection(u"book", TWorkbookProtectionOptions{false, true});

  xls.Set_ActiveSheet(5);
  xls.SetCellValue(1, 1, u"panes", -1);
  xls.FreezePanes(TCellAddress::Create(3, 2));
  const TXlsCellRange picked[] = {TXlsCellRange::Create(5, 4, 6, 5), TXlsCellRange::Create(8, 7, 8, 7)};
  xls.SelectCells(picked);

  xls.Set_ActiveSheet(6);
  row = 1;
  for (const char16_t* text : ReplaceTexts()) xls.SetCellValue(row++, 1, text, -1);
  if (replaced) xls.Replace(TCellValue(u"apple"), TCellValue(u"pear"), TXlsCellRange::Null(), true, false, false);

  xls.Set_ActiveSheet(7);
  xls.SetCellValue(1, 1, TCellValue(TFormula::Create(u"='[other.xlsx]Sheet1'!A1+1")), -1);
  xls.Set_ActiveSheet(1);
}

}  // namespace dedodiv::services_test
