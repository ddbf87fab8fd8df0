// Rows and columns through the workbook object: formats, options, heights,
// widths, hidden and outline state of whole rows and columns, the cells of a
// row by position, and the autofit entries (which need the render engine).
// Every entry checks first and changes afterwards.

#include <algorithm>
#include <utility>
#include <vector>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/autofit_calc.h"
#include "spreadsheet/api/format_one_cell.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/drawing/render_factory.h"
#include "spreadsheet/formats/xf_record_list.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/model/autofit.h"
#include "spreadsheet/model/autofilter_names.h"
#include "spreadsheet/model/excel_table.h"
#include "spreadsheet/package/future_storage.h"
#include "spreadsheet/model/cell_list.h"
#include "spreadsheet/model/notes.h"
#include "spreadsheet/objects/sheet_drawing.h"

namespace dedodiv {

namespace {

// The index of format xf (format 0 for -1) with the members of newFormat
// the mask names.
int32_t WithMask(DAziZada& book, int32_t xf, const TZozFormat& newFormat, const TZozApplyFormat& mask) {
  TZozFormat format = book.GetFormat(xf);
  mask.Apply(format, newFormat);
  return book.AddFormat(format);
}

// Objects that must not stretch with their cells get their saved size back
// after rows or columns changed size.
void RestoreObjectCoords(TSheet& sheet) {
  if (sheet.Notes && sheet.Notes->Drawing) sheet.Notes->Drawing->RestoreObjectCoords(&sheet);
}

}  // namespace

void DAziZada::RestoreObjectSizes() { RestoreObjectCoords(ActiveSheetObject()); }

void DAziZada::RaiseNoRenderEngine() {
  // Raises: this program installs no render engine.
  RenderFactory();
  throw Exception(u"The installed render engine does not measure sheets in this program.");
}

// --- Formats and options ---

bool DAziZada::IsEmptyRow(int32_t row) const {
  CheckConnected();
  CheckRow(row);
  const TCellAndRowRecordList* r = ActiveSheetObject().Cells->CellsAt(row - 1);
  return !r || !r->RowRecord;
}

bool DAziZada::IsNotFormattedCol(int32_t col) const {
  CheckConnected();
  CheckCol(col);
  return !ActiveSheetObject().Columns->HasCol(col - 1);
}

int32_t DAziZada::GetRowFormat(int32_t row) const { return GetRowFormat(FActiveSheet, row); }

int32_t DAziZada::GetRowFormat(int32_t sheet, int32_t row) const {
  CheckConnected();
  CheckRow(row);
  CheckSheet(sheet);
  return SheetObject(sheet).RowColProps().GetRowFormat(row - 1);
}

void DAziZada::SetRowFormat(int32_t row, int32_t xf, bool resetRow) {
  CheckConnected();
  CheckRow(row);
  ActiveSheetObject().RowColProps().SetRowFormat(row - 1, xf, resetRow);
}

int32_t DAziZada::GetColFormat(int32_t col) const { return GetColFormat(FActiveSheet, col); }

int32_t DAziZada::GetColFormat(int32_t sheet, int32_t col) const {
  CheckConnected();
  CheckCol(col);
  CheckSheet(sheet);
  return SheetObject(sheet).RowColProps().GetColFormat(col - 1);
}

void DAziZada::SetColFormat(int32_t col, int32_t xf, bool resetColumn) {
  CheckConnected();
  CheckCol(col);
  ActiveSheetObject().RowColProps().SetColFormat(col - 1, xf, resetColumn);
}

void DAziZada::SetColFormat(int32_t col1, int32_t col2, int32_t xf, bool resetColumn) {
  CheckConnected();
  CheckCol(col1);
  CheckCol(col2);
  ActiveSheetObject().RowColProps().SetColFormat(col1 - 1, col2 - 1, xf, resetColumn);
}

void DAziZada::SetRowFormat(int32_t row, const TZozFormat& newFormat, const TZozApplyFormat& applyNewFormat,
                            bool resetRow) {
  CheckConnected();
  CheckRow(row);
  SetRowFormat(row, WithMask(*this, GetRowFormat(row), newFormat, applyNewFormat), false);
  if (!resetRow) return;
  TSheet& sheet = ActiveSheetObject();
  const TCellAndRowRecordList* cells = sheet.Cells->CellsAt(row - 1);
  if (!cells) return;
  // The cells are only re-indexed, so the row keeps its cells and order.
  std::vector<int32_t> cols;
  for (int32_t i = 0; i < cells->Count(); ++i) cols.push_back(cells->Item(i).Get_Col());
  TFormatCellCache cache;
  for (const int32_t col : cols) FormatOneCell(*this, sheet, row - 1, col, newFormat, applyNewFormat, cache);
}

void DAziZada::SetColFormat(int32_t col, const TZozFormat& newFormat, const TZozApplyFormat& applyNewFormat,
                            bool resetColumn) {
  CheckConnected();
  CheckCol(col);
  SetColFormat(col, WithMask(*this, GetColFormat(col), newFormat, applyNewFormat), false);
  if (!resetColumn) return;
  TSheet& sheet = ActiveSheetObject();
  TCellList& cells = *sheet.Cells;
  TFormatCellCache cache;
  for (int32_t row = 0; row < cells.Count(); ++row) {
    const TCellAndRowRecordList* r = cells.CellsAt(row);
    int32_t index = 0;
    if (r && r->Find(col - 1, index)) FormatOneCell(*this, sheet, row, col - 1, newFormat, applyNewFormat, cache);
  }
}

void DAziZada::CopyColFormats(DAziZada& sourceWorkbook, int32_t sourceSheet, int32_t sourceCol, int32_t destCol,
                              int32_t colCount) {
  CheckConnected();
  CheckCol(sourceCol);
  CheckCol(destCol);
  sourceWorkbook.CheckConnected();
  sourceWorkbook.CheckSheet(sourceSheet);
  if (colCount < 1) return;
  std::vector<int32_t> formatCache(
      size_t(std::max(0, sourceWorkbook.Workbook().Globals().CellXF->Count())) + 5, -2);
  const TColInfoList& source = *sourceWorkbook.SheetObject(sourceSheet).Columns;
  ActiveSheetObject().Columns->CopyColBlock(source, sourceCol - 1, destCol - 1, colCount, [&](int32_t xf) {
    return ReadFormat(formatCache, xf, sourceWorkbook, *this);
  });
}

int32_t DAziZada::GetRowOptions(int32_t row) const {
  CheckConnected();
  CheckRow(row);
  const TCellAndRowRecordList* r = ActiveSheetObject().Cells->CellsAt(row - 1);
  if (!r || !r->RowRecord) return 0;
  return (ActiveSheetObject().RowColProps().GetRowOptions(row - 1) & 0xFF) | 0x100;
}

void DAziZada::SetRowOptions(int32_t row, int32_t options) {
  CheckConnected();
  CheckRow(row);
  ActiveSheetObject().RowColProps().SetRowOptions(row - 1, options & 0xFF);
}

int32_t DAziZada::GetColOptions(int32_t col) const {
  CheckConnected();
  CheckCol(col);
  return ActiveSheetObject().RowColProps().GetColOptions(col - 1);
}

void DAziZada::SetColOptions(int32_t col, int32_t options) {
  CheckConnected();
  CheckCol(col);
  ActiveSheetObject().RowColProps().SetColOptions(col - 1, options);
}

// --- Sizes ---

int32_t DAziZada::GetRowHeight(int32_t row) const { return GetRowHeight(FActiveSheet, row, false); }

int32_t DAziZada::GetRowHeight(int32_t sheet, int32_t row, bool hiddenIsZero) const {
  CheckConnected();
  CheckRow(row);
  CheckSheet(sheet);
  const TCellList& cells = *SheetObject(sheet).Cells;
  const int32_t height = cells.RowHeight(row - 1, hiddenIsZero);
  if (height >= 0) return height;
  // A row without record shows the sheet's default height.
  const TSheetGlobals& g = *SheetObject(sheet).SheetGlobals;
  if (!g.DefRowHeight) return 255;
  return (g.DefRowHeight->Get_Flags() & 2) != 0 ? 0 : g.DefRowHeight->Get_Height();
}

void DAziZada::SetRowHeight(int32_t row, int32_t height) {
  CheckConnected();
  CheckRow(row);
  // A negative height reads as its unsigned 16-bit form.
  const int32_t h = height < 0 ? int32_t(uint16_t(height)) : height;
  ActiveSheetObject().RowColProps().SetRowHeight(row - 1, std::min(h, TZozConsts::MaxRowHeight()));
  RestoreObjectCoords(ActiveSheetObject());
}

int32_t DAziZada::GetColWidth(int32_t col, bool hiddenIsZero) const {
  return GetColWidth(FActiveSheet, col, hiddenIsZero);
}

int32_t DAziZada::GetColWidth(int32_t sheet, int32_t col, bool hiddenIsZero) const {
  CheckConnected();
  CheckCol(col);
  CheckSheet(sheet);
  return SheetObject(sheet).RowColProps().GetColWidth(col - 1, hiddenIsZero);
}

void DAziZada::SetColWidth(int32_t col, int32_t width) {
  CheckConnected();
  CheckCol(col);
  SetColWidthInternal(col, width);
  RestoreObjectCoords(ActiveSheetObject());
}

void DAziZada::SetColWidth(int32_t col1, int32_t col2, int32_t width) {
  CheckConnected();
  CheckCol(col1);
  CheckCol(col2);
  ActiveSheetObject().RowColProps().SetColWidth(col1 - 1, col2 - 1, width);
  RestoreObjectCoords(ActiveSheetObject());
}

void DAziZada::SetColWidthInternal(int32_t col, int32_t width) {
  ActiveSheetObject().RowColProps().SetColWidth(col - 1, width);
}

int32_t DAziZada::DefaultRowHeightVisual(bool useDefaultRowHeightAutomatic) const {
  CheckConnected();
  // Measuring the default font needs the render engine; the stored height
  // is what the file says a row of that font is.
  (void)useDefaultRowHeightAutomatic;
  return ActiveSheetObject().VisualDefRowHeight(false);
}

// --- Hidden rows and columns, automatic heights ---

bool DAziZada::GetRowHidden(int32_t row) const { return GetRowHidden(FActiveSheet, row); }

bool DAziZada::GetRowHidden(int32_t sheet, int32_t row) const {
  CheckConnected();
  CheckRow(row);
  CheckSheet(sheet);
  return SheetObject(sheet).RowColProps().GetRowHidden(row - 1);
}

namespace {

// Whether a filter's kept children hold a criterion of a column.
bool HoldsCriteria(const TFutureStorage* children) {
  if (children == nullptr) return false;
  for (const TFutureStorageRecord& r : children->Records)
    if (r.Xml.substr(0, std::min<size_t>(r.Xml.size(), 32)).find(u"filterColumn") != UString::npos) return true;
  return false;
}

}  // namespace

void DAziZada::GetFilteredRowSpans(int32_t sheet, std::vector<std::pair<int32_t, int32_t>>& spans) const {
  spans.clear();
  if (!FWorkbook || sheet < 1 || sheet > FWorkbook->Sheets().Count()) return;
  const TSheet& s = FWorkbook->Sheets().Item(sheet - 1);
  // The sheet's own filter filters when the file says rows are hidden by
  // it or when it holds criteria (AUTOFILTER records, or the columns of an
  // autoFilter element); its first row is the header.
  if (s.SortAndFilter && s.HasAutoFilter()) {
    const TAutoFilter& filter = *s.SortAndFilter->AutoFilter;
    if (s.SortAndFilter->FilterMode || filter.Filters.Count() > 0 || HoldsCriteria(filter.FutureStorage.get())) {
      const TXlsCellRange range = AutoFilterRangeOf(s, sheet - 1);
      if (range.HasValue && range.Bottom > range.Top) spans.emplace_back(range.Top + 2, range.Bottom + 1);
    }
  }
  if (const TXlsxTableList* tables = s.XlsxTables.get())
    for (int32_t k = 0; k < tables->Count(); ++k) {
      const TXlsxTable* table = tables->Item(k);
      if (table == nullptr || !table->AutoFilter || !HoldsCriteria(table->AutoFilter->FutureStorage.get())) continue;
      const TXlsCellRange& ref = table->AutoFilter->Ref;
      if (ref.Bottom > ref.Top) spans.emplace_back(ref.Top + 2, ref.Bottom + 1);
    }
}

void DAziZada::SetRowHidden(int32_t row, bool hide) {
  CheckConnected();
  CheckRow(row);
  ActiveSheetObject().RowColProps().SetRowHidden(row - 1, hide);
  RestoreObjectCoords(ActiveSheetObject());
}

bool DAziZada::GetColHidden(int32_t col) const {
  CheckConnected();
  CheckCol(col);
  return ActiveSheetObject().RowColProps().GetColHidden(col - 1);
}

void DAziZada::SetColHidden(int32_t col, bool hide) {
  CheckConnected();
  CheckCol(col);
  ActiveSheetObject().RowColProps().SetColHidden(col - 1, hide);
  RestoreObjectCoords(ActiveSheetObject());
}

void DAziZada::SetColHidden(int32_t col1, int32_t col2, bool hide) {
  CheckConnected();
  CheckCol(col1);
  CheckCol(col2);
  ActiveSheetObject().RowColProps().SetColHidden(col1 - 1, col2 - 1, hide);
  RestoreObjectCoords(ActiveSheetObject());
}

bool DAziZada::GetAutoRowHeight(int32_t row) const {
  CheckConnected();
  CheckRow(row);
  return ActiveSheetObject().Cells->IsAutoRowHeight(row - 1);
}

void DAziZada::SetAutoRowHeight(int32_t row, bool autoRowHeight) {
  CheckConnected();
  CheckRow(row);
  ActiveSheetObject().Cells->AutoRowHeight(row - 1, autoRowHeight);
}

// --- Outline levels ---

int32_t DAziZada::GetRowOutlineLevel(int32_t row) const {
  CheckConnected();
  CheckRow(row);
  return ActiveSheetObject().RowColProps().GetRowOutlineLevel(row - 1);
}

void DAziZada::SetRowOutlineLevel(int32_t row1, int32_t row2, int32_t level) {
  CheckConnected();
  CheckRow(row1);
  CheckRow(row2);
  CheckRange(level, 0, 7, TZozParam::OutlineLevel);
  TSheetRowColProps props = ActiveSheetObject().RowColProps();
  // Nothing when row1 > row2.
  for (int32_t r = row1; r <= row2; ++r) props.SetRowOutlineLevel(r - 1, level);
}

int32_t DAziZada::GetColOutlineLevel(int32_t col) const {
  CheckConnected();
  CheckCol(col);
  return ActiveSheetObject().RowColProps().GetColOutlineLevel(col - 1);
}

void DAziZada::SetColOutlineLevel(int32_t col1, int32_t col2, int32_t level) {
  CheckConnected();
  CheckCol(col1);
  CheckCol(col2);
  CheckRange(level, 0, 7, TZozParam::OutlineLevel);
  ActiveSheetObject().RowColProps().SetColOutlineLevel(std::min(col1, col2) - 1, std::max(col1, col2) - 1, level);
}

// --- Autofit ---

void DAziZada::MarkRowForAutofit(int32_t row, bool autofit, double adjustment, int32_t adjustmentFixed,
                                 int32_t minHeight, int32_t maxHeight, bool isMerged) {
  CheckConnected();
  CheckRow(row);
  dedodiv::MarkRowForAutofit(ActiveSheetObject(), row - 1, autofit, {adjustment, adjustmentFixed, minHeight, maxHeight},
                             isMerged);
}

bool DAziZada::IsRowMarkedForAutofit(int32_t row) const {
  CheckConnected();
  CheckRow(row);
  return dedodiv::IsRowMarkedForAutofit(ActiveSheetObject(), row - 1);
}

void DAziZada::AutofitMarkedRowsAndCols(bool keepSizesAutomatic, bool ignoreStringsOnColumnFit, double adjustment) {
  AutofitMarkedRowsAndCols(keepSizesAutomatic, ignoreStringsOnColumnFit, adjustment, 0, 0, 0, 0, 0,
                           TAutofitMerged::OnLastCell);
}

void DAziZada::AutofitMarkedRowsAndCols(bool keepSizesAutomatic, bool ignoreStringsOnColumnFit, double adjustment,
                                        int32_t adjustmentFixed, int32_t minHeight, int32_t maxHeight,
                                        int32_t minWidth, int32_t maxWidth, TAutofitMerged autofitMerged) {
  CheckConnected();
  Recalc(false);
  TWorkbookAutofitMeasurer measurer(*this);
  TSheet& sheet = ActiveSheetObject();
  RecalcRowHeights(sheet, measurer, 0, -1, 0, RowCount() - 1, true, keepSizesAutomatic, true,
                   {adjustment, adjustmentFixed, minHeight, maxHeight}, autofitMerged);
  RecalcColWidths(sheet, measurer, 0, -1, 0, Get_ColCountOnlyData() - 1, ignoreStringsOnColumnFit, true,
                  {adjustment, adjustmentFixed, minWidth, maxWidth}, autofitMerged);
  RestoreObjectCoords(ActiveSheetObject());
}

void DAziZada::MarkColForAutofit(int32_t col, bool autofit, double adjustment, int32_t adjustmentFixed,
                                 int32_t minWidth, int32_t maxWidth, bool isMerged) {
  CheckConnected();
  CheckCol(col);
  ActiveSheetObject().Columns->MarkColForAutofit(col - 1, autofit, adjustment, adjustmentFixed, minWidth, maxWidth,
                                                 isMerged);
}

bool DAziZada::IsColMarkedForAutofit(int32_t col) const {
  CheckConnected();
  CheckCol(col);
  return ActiveSheetObject().Columns->IsColMarkedForAutofit(col - 1);
}

void DAziZada::AutofitRow(int32_t row1, int32_t row2, bool autofitNotAutofittingRows, bool keepHeightAutomatic,
                          double adjustment) {
  AutofitRow(row1, row2, 0, 0, autofitNotAutofittingRows, keepHeightAutomatic, adjustment, 0, 0, 0,
             TAutofitMerged::OnLastCell);
}

void DAziZada::AutofitRow(int32_t row1, int32_t row2, int32_t minCol, int32_t maxCol, bool autofitNotAutofittingRows,
                          bool keepHeightAutomatic, double adjustment, int32_t adjustmentFixed, int32_t minHeight,
                          int32_t maxHeight, TAutofitMerged autofitMerged) {
  CheckConnected();
  CheckRow(row1);
  CheckRow(row2);
  Recalc(false);
  TWorkbookAutofitMeasurer measurer(*this);
  RecalcRowHeights(ActiveSheetObject(), measurer, minCol - 1, maxCol - 1, std::min(row1, row2) - 1,
                   std::max(row1, row2) - 1, autofitNotAutofittingRows, keepHeightAutomatic, false,
                   {adjustment, adjustmentFixed, minHeight, maxHeight}, autofitMerged);
  RestoreObjectCoords(ActiveSheetObject());
}

void DAziZada::AutofitCol(int32_t col1, int32_t col2, bool ignoreStrings, double adjustment) {
  AutofitCol(col1, col2, 0, 0, ignoreStrings, adjustment, 0, 0, 0, TAutofitMerged::OnLastCell);
}

void DAziZada::AutofitCol(int32_t col1, int32_t col2, int32_t minRow, int32_t maxRow, bool ignoreStrings,
                          double adjustment, int32_t adjustmentFixed, int32_t minWidth, int32_t maxWidth,
                          TAutofitMerged autofitMerged) {
  CheckConnected();
  CheckCol(col1);
  CheckCol(col2);
  Recalc(false);
  TWorkbookAutofitMeasurer measurer(*this);
  RecalcColWidths(ActiveSheetObject(), measurer, minRow - 1, maxRow - 1, std::min(col1, col2) - 1,
                  std::max(col1, col2) - 1, ignoreStrings, false, {adjustment, adjustmentFixed, minWidth, maxWidth},
                  autofitMerged);
  RestoreObjectCoords(ActiveSheetObject());
}

void DAziZada::AutofitRowsOnWorkbook(bool autofitNotAutofittingRows, bool keepSizesAutomatic, double adjustment) {
  AutofitRowsOnWorkbook(autofitNotAutofittingRows, keepSizesAutomatic, adjustment, 0, 0, 0,
                        TAutofitMerged::OnLastCell);
}

void DAziZada::AutofitRowsOnWorkbook(bool autofitNotAutofittingRows, bool keepSizesAutomatic, double adjustment,
                                     int32_t adjustmentFixed, int32_t minHeight, int32_t maxHeight,
                                     TAutofitMerged autofitMerged) {
  CheckConnected();
  Recalc(false);
  const int32_t saved = FActiveSheet;
  try {
    for (int32_t sheet = 1; sheet <= Get_SheetCount(); ++sheet) {
      FActiveSheet = sheet;
      if (!SheetObject(sheet).Cells) continue;
      TWorkbookAutofitMeasurer measurer(*this);
      RecalcRowHeights(SheetObject(sheet), measurer, 0, -1, 0, SheetObject(sheet).Cells->Count() - 1,
                       autofitNotAutofittingRows, keepSizesAutomatic, false,
                       {adjustment, adjustmentFixed, minHeight, maxHeight}, autofitMerged);
      RestoreObjectCoords(SheetObject(sheet));
    }
  } catch (...) {
    FActiveSheet = saved;
    throw;
  }
  FActiveSheet = saved;
}

TClientAnchor DAziZada::AutofitComment(const TRichString& text, double aspectRatio, bool dontShrink,
                                       double adjustment, int32_t adjustmentFixed, const TClientAnchor& anchor) {
  CheckConnected();
  TRowHeightCalc calc(*this);
  return calc.CalcCommentHeight(*this, text, aspectRatio, dontShrink, adjustment, adjustmentFixed, anchor);
}

// --- The cells of a row by position ---

int32_t DAziZada::ColCountInRow(int32_t row) const { return ColCountInRow(FActiveSheet, row); }

int32_t DAziZada::ColCountInRow(int32_t sheet, int32_t row) const {
  CheckConnected();
  CheckRow(row);
  CheckSheet(sheet);
  const TCellAndRowRecordList* r = SheetObject(sheet).Cells->CellsAt(row - 1);
  return r ? r->Count() : 0;
}

int32_t DAziZada::ColFromIndex(int32_t row, int32_t colIndex) const {
  return ColFromIndex(FActiveSheet, row, colIndex);
}

int32_t DAziZada::ColFromIndex(int32_t sheet, int32_t row, int32_t colIndex) const {
  CheckConnected();
  CheckRow(row);
  CheckSheet(sheet);
  const TCellAndRowRecordList* r = SheetObject(sheet).Cells->CellsAt(row - 1);
  if (!r || colIndex < 1 || colIndex > r->Count()) return 0;
  return r->Item(colIndex - 1).Get_Col() + 1;
}

int32_t DAziZada::ColToIndex(int32_t row, int32_t col) const { return ColToIndex(FActiveSheet, row, col); }

int32_t DAziZada::ColToIndex(int32_t sheet, int32_t row, int32_t col) const {
  CheckConnected();
  CheckRow(row);
  CheckSheet(sheet);
  const TCellAndRowRecordList* r = SheetObject(sheet).Cells->CellsAt(row - 1);
  if (!r) return 0;
  int32_t index = 0;
  r->Find(col - 1, index);
  return index + 1;
}

std::vector<TColumnBlock> DAziZada::GetColumnBlocks(int32_t sourceSheet, int32_t firstCol, int32_t lastCol) const {
  CheckConnected();
  CheckCol(firstCol);
  CheckCol(lastCol);
  CheckSheet(sourceSheet);
  return SheetObject(sourceSheet).Columns->GetColumnBlocks(firstCol - 1, lastCol - 1);
}

}  // namespace dedodiv
