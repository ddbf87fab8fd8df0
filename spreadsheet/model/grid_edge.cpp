// Hyperlinks, notes, merged ranges, row records and page breaks at the edge of the grid a sheet
// keeps to, after a shifting insertion.

#include "spreadsheet/model/grid_edge.h"

#include <algorithm>
#include <vector>

#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/model/cell_list.h"
#include "spreadsheet/model/hyperlinks.h"
#include "spreadsheet/model/merged_cells.h"
#include "spreadsheet/model/notes.h"
#include "spreadsheet/model/page_breaks.h"
#include "spreadsheet/model/range_shift.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/sheet_globals.h"
#include "spreadsheet/records/sheet_option_records.h"
#include "spreadsheet/values/cell_address.h"

namespace dedodiv {

void RefuseContentPushedOffTheGrid(const TSheet& sheet, const TXlsCellRange& block, int32_t rowCount, int32_t colCount,
                                   int32_t lastRow, int32_t lastCol) {
  // Where the insertion takes a rectangle, worked out as the lists move it.
  const auto refuse = [&](int32_t r1, int32_t c1, int32_t r2, int32_t c2) {
    ShiftRectForInsert(r1, r2, c1, c2, block, rowCount, colCount);
    if (r1 > lastRow) XlsMessages::ThrowException(TXlsErr::ErrTooManyRows, {int64_t(r1) + 1, int64_t(lastRow) + 1});
    if (c1 > lastCol)
      XlsMessages::ThrowException(TXlsErr::ErrTooManyColumns, {int64_t(c1) + 1, int64_t(lastCol) + 1});
  };
  const THLinkList& links = *sheet.HLinks;
  for (int32_t i = 0; i < links.Count(); ++i) {
    const THLinkRecord& link = *links.Item(i);
    refuse(link.R1, link.C1, link.R2, link.C2);
  }
  const TNoteList& notes = *sheet.Notes;
  for (int32_t row = 0; row < notes.Count(); ++row) {
    const TNoteRecordList* list = notes.Notes(row);
    if (!list) continue;
    for (int32_t i = 0; i < list->Count(); ++i) refuse(row, list->Item(i).Get_Col(), row, list->Item(i).Get_Col());
  }
}

TCutAtTheGrid CutAtTheGrid(TSheet& sheet, const UString& sheetName, int32_t lastRow, int32_t lastCol, bool down) {
  TCutAtTheGrid cut;
  cut.MergedRanges = sheet.MergedCells->CutAt(lastRow, lastCol);
  THLinkList& links = *sheet.HLinks;
  for (int32_t i = 0; i < links.Count(); ++i) {
    const TXlsCellRange range = links.Item(i)->GetCellRange();
    if (range.Bottom <= lastRow && range.Right <= lastCol) continue;
    // None lies wholly past: such an insertion was refused.
    links.SetCellRange(i, TXlsCellRange::Create(range.Top, range.Left, std::min(range.Bottom, lastRow),
                                                std::min(range.Right, lastCol)));
    ++cut.Hyperlinks;
  }
  // The cells past the last row were refused or dropped before the
  // insertion; what is left there are row records (height, format).
  // A row record counts when it held more than the sheet's default row.
  TCellList& cells = *sheet.Cells;
  const TDefaultRowHeightRecord* def = sheet.SheetGlobals->DefRowHeight.get();
  const int32_t height = def ? def->Get_Height() : 255;
  const bool hidden = def && (def->Get_Flags() & 2) != 0;
  while (cells.Count() > lastRow + 1) {
    const TCellAndRowRecordList* row = cells.CellsAt(cells.Count() - 1);
    if (row && row->Count() > 0) break;
    if (row && row->RowRecord && row->RowRecord->IsModified(height, hidden)) ++cut.Rows;
    cells.RemoveAt(cells.Count() - 1);
  }
  // A page break below the last row marks no page of the sheet.
  THPageBreakList& breaks = *sheet.SheetGlobals->HPageBreaks;
  for (int32_t i = breaks.RealCount() - 1; i >= 0; --i) {
    const int32_t id = breaks.Item(i)->GetSearchId();
    if (id <= lastRow) continue;
    breaks.DeleteBreak(id);
    ++cut.PageBreaks;
  }
  if (!cut.Any() || !TDedoDivTrace::Get_HasListeners()) return cut;
  std::vector<UString> parts;
  const auto part = [&](int32_t n, const char16_t* one, const char16_t* many) {
    if (n > 0) parts.push_back(IntToString(n) + u" " + (n == 1 ? one : many));
  };
  part(cut.MergedRanges, u"merged range", u"merged ranges");
  part(cut.Hyperlinks, u"hyperlink", u"hyperlinks");
  part(cut.Rows, u"row without cells", u"rows without cells");
  part(cut.PageBreaks, u"page break", u"page breaks");
  UString list;
  for (size_t k = 0; k < parts.size(); ++k)
    list += (k == 0 ? u"" : k + 1 == parts.size() ? u" and " : u", ") + parts[k];
  const UString line = down ? u"row " + IntToString(lastRow + 1) + u", the last row"
                            : u"column " + TCellAddress::EncodeColumn(lastCol + 1) + u", the last column";
  const bool one = parts.size() == 1 && cut.MergedRanges + cut.Hyperlinks + cut.Rows + cut.PageBreaks == 1;
  const bool cutThere = cut.MergedRanges + cut.Hyperlinks > 0;
  const bool dropped = cut.Rows + cut.PageBreaks > 0;
  TDedoDivTrace::Write(std::make_unique<TDedoDivErrorInfo>(
      TDedoDivError::RecoveryInvalidCell,
      list + u" of sheet \"" + sheetName + (one ? u"\" was" : u"\" were") + u" pushed past " + line +
          u" of the sheet, and " + (!dropped ? u"cut there." : cutThere ? u"cut there or dropped." : u"dropped.")));
  return cut;
}

}  // namespace dedodiv
