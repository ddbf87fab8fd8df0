// Sorting, the autofilter, charts and data connections through the
// workbook object (see sort_range.h for how a sort moves the lines).

#include <algorithm>

#include "spreadsheet/api/active_sheet_drawing.h"
#include "spreadsheet/api/chart_sheets.h"
#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/sort_range.h"
#include "spreadsheet/api/xls_chart.h"
#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/core/lists.h"
#include "spreadsheet/drawing/shape_properties.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/model/autofilter_names.h"
#include "spreadsheet/model/cell_list.h"
#include "spreadsheet/model/chart_sheet.h"
#include "spreadsheet/model/notes.h"
#include "spreadsheet/objects/anchor_records.h"
#include "spreadsheet/objects/client_data.h"
#include "spreadsheet/objects/drawing_caches.h"
#include "spreadsheet/objects/drawing_group.h"
#include "spreadsheet/objects/sheet_drawing.h"
#include "spreadsheet/objects/shape_records.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/sheet_blocks.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/xlsx/xlsx_connections.h"

namespace dedodiv {

// --- Keys ---

TKeyItem& TKeyList::GetItemTyped(int32_t index) {
  if (index < 0 || index >= Count()) ThrowIndexOutOfBounds();
  return FItems[size_t(index)];
}

void TKeyList::StableSort() {
  FItems.shrink_to_fit();
  ListHelper::MergeSort(FItems, Count(), [](const TKeyItem& a, const TKeyItem& b) { return a.CompareTo(b); });
}

// --- Sorting ---

namespace {

constexpr int32_t MaxDefaultKeys = 8;

// The keys of one line: the cells at the key columns (rows), or at the
// first lines across the range.
std::vector<TCellValue> LineKeys(DAziZada& xls, int32_t line, int32_t firstAcross, int32_t acrossCount,
                                 std::span<const int32_t> keys, bool byRows) {
  std::vector<TCellValue> values;
  auto cell = [&](int32_t across) { return byRows ? xls.GetCellValue(line, across) : xls.GetCellValue(across, line); };
  if (!keys.empty()) {
    for (int32_t key : keys) values.push_back(cell(key));
  } else {
    for (int32_t i = 0; i < std::min(acrossCount, MaxDefaultKeys); ++i) values.push_back(cell(firstAcross + i));
  }
  return values;
}

}  // namespace

namespace {

// One item per line of the range, rows or columns.
TKeyList FillLines(DAziZada& xls, const TXlsCellRange& range, bool byRows, std::span<const int32_t> keys,
                   std::span<const TSortOrder> sortOrder, const IComparer<TCellValue>* comparer) {
  TKeyList list;
  const int32_t first = byRows ? range.Top : range.Left, last = byRows ? range.Bottom : range.Right;
  const int32_t across = byRows ? range.Left : range.Top;
  const int32_t acrossCount = byRows ? range.ColCount() : range.RowCount();
  for (int32_t line = first; line <= last; ++line)
    list.Add(TKeyItem(line, LineKeys(xls, line, across, acrossCount, keys, byRows), sortOrder, comparer,
                          xls.Get_OptionsDates1904()));
  return list;
}

}  // namespace

TKeyList TSortRange::FillRowRange(DAziZada& xls, const TXlsCellRange& range, std::span<const int32_t> keys,
                                  std::span<const TSortOrder> sortOrder, const IComparer<TCellValue>* comparer) {
  return FillLines(xls, range, true, keys, sortOrder, comparer);
}

TKeyList TSortRange::FillColRange(DAziZada& xls, const TXlsCellRange& range, std::span<const int32_t> keys,
                                  std::span<const TSortOrder> sortOrder, const IComparer<TCellValue>* comparer) {
  return FillLines(xls, range, false, keys, sortOrder, comparer);
}

void TSortRange::Sort(DAziZada& xls, const TXlsCellRange& range, bool byRows, std::span<const int32_t> keys,
                      std::span<const TSortOrder> sortOrder, const IComparer<TCellValue>* comparer,
                      bool fixAllFormulas) {
  xls.Recalc(false);
  TKeyList items = byRows ? FillRowRange(xls, range, keys, sortOrder, comparer)
                          : FillColRange(xls, range, keys, sortOrder, comparer);
  items.StableSort();
  MoveRowRange(items, xls, range, byRows, fixAllFormulas);
}

int32_t TSortRange::AdvanceToNextUnsorted(TKeyList& items, int32_t first, int32_t last, int32_t firstRow) {
  for (int32_t r = firstRow; r <= last; ++r)
    if (items.GetItemTyped(r - first).Position != r) return r;
  return last + 1;
}

void TSortRange::MoveRowRange(TKeyList& items, DAziZada& xls, const TXlsCellRange& range, bool byRows,
                              bool fixAllFormulas) {
  const int32_t first = byRows ? range.Top : range.Left;
  const int32_t last = byRows ? range.Bottom : range.Right;
  int32_t firstRow = AdvanceToNextUnsorted(items, first, last, first);
  if (firstRow > last) return;

  // The staging line just after the range, made by shifting the cells
  // below (right of) the range away.
  const int32_t stagingRow = last + 1;
  const TXlsCellRange staging = byRows ? TXlsCellRange::Create(stagingRow, range.Left, stagingRow, range.Right)
                                       : TXlsCellRange::Create(range.Top, stagingRow, range.Bottom, stagingRow);
  const TZozInsertMode shift = byRows ? TZozInsertMode::ShiftRangeDown : TZozInsertMode::ShiftRangeRight;
  // Removing the staging line shifts the cells back but leaves the rows
  // that the staging line and the moves made, without cells and with a
  // default ROW record: they go again, so the sheet keeps its row count.
  const TSheet& sheet = xls.Workbook().Sheets().Item(xls.Get_ActiveSheet() - 1);
  TCellList& cells = *sheet.Cells;
  const TDefaultRowHeightRecord* def = sheet.SheetGlobals->DefRowHeight.get();
  const int32_t defaultHeight = def ? def->Get_Height() : 255;
  const bool defaultHidden = def && (def->Get_Flags() & 2) != 0;
  const int32_t rowsBefore = cells.Count();
  auto removeStaging = [&] {
    xls.DeleteRange(staging, shift);
    while (cells.Count() > rowsBefore) {
      const TCellAndRowRecordList* last = cells.CellsAt(cells.Count() - 1);
      if (last && (last->Count() > 0 || (last->RowRecord && last->RowRecord->IsModified(defaultHeight, defaultHidden))))
        break;
      cells.RemoveAt(cells.Count() - 1);
    }
  };
  xls.InsertAndCopyRange(staging, staging.Top, staging.Left, 1, shift, TRangeCopyMode::None);

  TMoves moves;
  try {
    do {
      PartialSort(items, xls, range, byRows, firstRow, stagingRow, fixAllFormulas, moves);
      const int32_t next = AdvanceToNextUnsorted(items, first, last, firstRow);
      if (next == firstRow) XlsMessages::ThrowException(TXlsErr::ErrInternal);
      firstRow = next;
    } while (firstRow < last);
  } catch (...) {
    // Each move went into an empty line, so moving back in reverse order
    // restores the lines; then the staging line goes. The first failure is
    // the one reported.
    try {
      for (auto it = moves.rbegin(); it != moves.rend(); ++it)
        MoveRows(xls, range, byRows, it->second, it->first, fixAllFormulas);
      removeStaging();
    } catch (...) {
    }
    throw;
  }
  removeStaging();
}

void TSortRange::PartialSort(TKeyList& items, DAziZada& xls, const TXlsCellRange& range, bool byRows,
                             int32_t firstRow, int32_t stagingRow, bool fixAllFormulas, TMoves& moves) {
  const int32_t first = byRows ? range.Top : range.Left;
  int32_t destination = stagingRow;
  int32_t source = firstRow;
  TKeyItem* pending = nullptr;
  for (;;) {
    if (destination == source) XlsMessages::ThrowException(TXlsErr::ErrInternal);
    MoveRows(xls, range, byRows, source, destination, fixAllFormulas);
    moves.emplace_back(source, destination);
    if (pending != nullptr) pending->Position = destination;
    const int32_t slot = source - first;
    if (slot == items.Count()) return;
    TKeyItem& item = items.GetItemTyped(slot);
    const int32_t m = item.Position;
    pending = &item;
    destination = source;
    source = m == firstRow ? stagingRow : m;
  }
}

void TSortRange::MoveRows(DAziZada& xls, const TXlsCellRange& range, bool byRows, int32_t row, int32_t destRow,
                          bool fixAllFormulas) {
  if (byRows)
    xls.MoveRange(TXlsCellRange::Create(row, range.Left, row, range.Right), destRow, range.Left,
                  TZozInsertMode::NoneDown, fixAllFormulas);
  else
    xls.MoveRange(TXlsCellRange::Create(range.Top, row, range.Bottom, row), range.Top, destRow,
                  TZozInsertMode::NoneDown, fixAllFormulas);
}

void DAziZada::Sort(const TXlsCellRange& range, bool byRows, std::span<const int32_t> keys,
                    std::span<const TSortOrder> sortOrder, const IComparer<TCellValue>* comparer,
                    TSortFormulaMode sortFormulaMode) {
  CheckConnected();
  CheckRowAndCol(range.Top, range.Left);
  CheckRowAndCol(range.Bottom, range.Right);
  TXlsCellRange r = range;
  if (r.Top > r.Bottom) std::swap(r.Top, r.Bottom);
  if (r.Left > r.Right) std::swap(r.Left, r.Right);
  for (int32_t key : keys)
    if (byRows)
      CheckCol(key);
    else
      CheckRow(key);
  // A sort moves single lines: an array or data table across lines is
  // refused before any line moves.
  TSheetBlocks(*ActiveSheetObject().Cells).CheckSort(r.Dec(), byRows);
  TSortRange::Sort(*this, r, byRows, keys, sortOrder, comparer, sortFormulaMode == TSortFormulaMode::MoveFormulas);
}

// --- Autofilter ---

namespace {

TAutoFilterNames& FilterNames(std::unique_ptr<TAutoFilterNames>& names) {
  if (!names) XlsMessages::ThrowException(TXlsErr::ErrInternal);
  return *names;
}

}  // namespace

void DAziZada::SetAutoFilter(int32_t row1, int32_t col1, int32_t row2, int32_t col2) {
  CheckConnected();
  CheckRowAndCol(row1, col1);
  CheckRowAndCol(row2, col2);
  std::unique_ptr<TAutoFilterNames> names = AutoFilterNamesOf(FWorkbook->Globals());
  ActiveSheetObject().SetAutoFilter(FilterNames(names), FActiveSheet - 1, row1 - 1, col1 - 1, row2 - 1, col2 - 1);
}

void DAziZada::RemoveAutoFilter() {
  CheckConnected();
  std::unique_ptr<TAutoFilterNames> names = AutoFilterNamesOf(FWorkbook->Globals());
  ActiveSheetObject().RemoveAutoFilter(FilterNames(names), FActiveSheet - 1);
}

bool DAziZada::HasAutoFilter() const {
  CheckConnected();
  return ActiveSheetObject().HasAutoFilter();
}

bool DAziZada::HasAutoFilter(int32_t row, int32_t col) const {
  CheckConnected();
  CheckRowAndCol(row, col);
  const TXlsCellRange r = GetAutoFilterRange();
  return !r.IsNull() && r.Contains(row, col);
}

TXlsCellRange DAziZada::GetAutoFilterRange() const {
  CheckConnected();
  const TXlsCellRange r = AutoFilterRangeOf(ActiveSheetObject(), FActiveSheet - 1);
  return r.IsNull() ? r : r.Inc();
}

// --- Charts ---

std::shared_ptr<IExcelChart> DAziZada::GetChart(int32_t objectIndex, const UString& objectPath) const {
  CheckConnected();
  TSheet& sheet = ActiveSheetObject();
  auto* self = const_cast<DAziZada*>(this);
  if (objectPath.empty() && sheet.SheetType() == TSheetType::Chart)
    return CreateChartContainer(self, static_cast<TZozChart*>(&sheet), new TCellList(&FWorkbook->Globals()), true);
  TDrawing* drawing = sheet.Notes ? sheet.Notes->Drawing.get() : nullptr;
  CheckRangeObjPath(objectPath, objectIndex, 1, drawing ? drawing->Get_ObjectCount() : 0, TZozParam::ObjectIndex);
  // A path is not checked against the objects: on a sheet without any it
  // finds nothing.
  if (!drawing || !drawing->DwgCache() || !drawing->DwgCache()->Patriarch) return nullptr;
  // The object at the index, or the one its path names (a member of a
  // group, "@name", "|shape id").
  auto* chart = dynamic_cast<TZozChart*>(drawing->GetChart(objectIndex - 1, objectPath));
  if (!chart) return nullptr;
  if (sheet.SheetType() == TSheetType::Worksheet) return CreateChartContainer(self, chart, sheet.Cells.get(), false);
  return CreateChartContainer(self, chart, new TCellList(&FWorkbook->Globals()), true);
}

std::shared_ptr<IExcelChart> DAziZada::AddChart(const std::shared_ptr<IShapeProperties>& objProps,
                                                TChartType chartType, const TChartStyle& aChartStyle,
                                                bool roundedCorners) {
  CheckConnected();
  if (Get_SheetType() != TSheetType::Worksheet) TZozMessages::ThrowException(TZozErr::ErrCantInsertAChartInANotWorksheet);
  TSheet& sheet = ActiveSheetObject();
  TDrawing* drawing = sheet.Notes ? sheet.Notes->Drawing.get() : nullptr;
  if (!drawing) XlsMessages::ThrowException(TXlsErr::ErrLoadingEscher);
  const int32_t count = drawing->Get_ObjectCount();
  drawing->AddChartFrom1BasedAnchor(this, &sheet, Get_ActiveSheet() - 1,
                                    dynamic_cast<const TShapeProperties*>(objProps.get()), nullptr, false,
                                    CreateChart(*this, chartType, aChartStyle, roundedCorners, true));
  if (drawing->Get_ObjectCount() != count + 1) XlsMessages::ThrowException(TXlsErr::ErrInternal);
  MarkActiveSheetObjectsChanged(*this);
  return GetChart(count + 1, UString());
}

// --- Data connections ---

std::shared_ptr<IDataConnections> DAziZada::GetDataConnections() const {
  std::shared_ptr<IDataConnections> model =
      TXlsxDataConnectionLoader::Create().ReadConnections(FWorkbook->Globals().XlsxConnections, FStrictOpenXml);
  return model ? model : TDataConnections_Create();
}

void DAziZada::SetDataConnections(const std::shared_ptr<IDataConnections>& connections) {
  FWorkbook->Globals().XlsxConnections =
      TXlsxDataConnectionWriter::Create().WriteConnections(connections.get(), FStrictOpenXml);
}

}  // namespace dedodiv
