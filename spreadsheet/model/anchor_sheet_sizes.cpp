#include "spreadsheet/model/anchor_sheet_sizes.h"

#include <algorithm>
#include <vector>

#include "spreadsheet/core/column_runs.h"
#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/model/cell_list.h"
#include "spreadsheet/model/column_info.h"
#include "spreadsheet/model/row_col_props.h"
#include "spreadsheet/model/sheet.h"

namespace dedodiv {

namespace {

// The columns the width table lists one by one: those up to the last run of
// column properties. Every column right of them has one width, the table's
// default: the sheet's default width, or the width of a last run that
// reaches the last column (that run's first column is where the list stops).
int32_t ListedColumns(const TSheet& sheet) {
  const int32_t all = TZozConsts::Max_Columns() + 1;
  const TColInfoList* columns = sheet.Columns.get();
  if (!columns || columns->Count() == 0) return 0;
  const TColInfo* last = columns->ColumnAtPos(columns->Count() - 1);
  const int32_t end = last->LastCol >= TZozConsts::Max_Columns() ? last->FirstCol : last->LastCol + 1;
  return std::clamp(end, 0, all);
}

}  // namespace

std::unique_ptr<TAnchorSheetSizes> MakeAnchorSheetSizes(const TSheet& sheet) {
  // Row and column properties read the sheet's parts; nothing is changed.
  TSheetRowColProps props = const_cast<TSheet&>(sheet).RowColProps();
  const int32_t rowCount = sheet.Cells ? sheet.Cells->Count() : 0;
  std::vector<int32_t> rows(static_cast<size_t>(std::max(rowCount, 0)), 0);
  for (int32_t r = 0; r < rowCount; ++r) rows[size_t(r)] = props.GetRowHeight(r, true);
  const int32_t defaultRow = props.GetRowHeight(std::max(rowCount, 0), true);
  // A sheet with a few column runs lists a few columns, not all 16,384.
  const int32_t colCount = ListedColumns(sheet);
  const int32_t defaultCol = props.GetColWidth(std::min(colCount, TZozConsts::Max_Columns()), true);
  std::vector<int32_t> cols(static_cast<size_t>(colCount), 0);
  for (int32_t c = 0; c < colCount; ++c) cols[size_t(c)] = props.GetColWidth(c, true);
  return std::make_unique<TAnchorSizeTable>(std::move(rows), defaultRow, std::move(cols), defaultCol);
}

namespace {
std::unique_ptr<TAnchorSheetSizes> Provide(const IRecordSheet& sheet) {
  return MakeAnchorSheetSizes(*TSheet::Of(&sheet));
}
}  // namespace

void RegisterAnchorSheetSizes() { SetAnchorSheetSizesProvider(&Provide); }

}  // namespace dedodiv
