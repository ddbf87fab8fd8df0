#include "spreadsheet/model/anchor_sheet_sizes.h"

#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/model/cell_list.h"
#include "spreadsheet/model/row_col_props.h"
#include "spreadsheet/model/sheet.h"

namespace dedodiv {

std::unique_ptr<TAnchorSheetSizes> MakeAnchorSheetSizes(const TSheet& sheet) {
  // Row and column properties read the sheet's parts; nothing is changed.
  TSheetRowColProps props = const_cast<TSheet&>(sheet).RowColProps();
  const int32_t rowCount = sheet.Cells ? sheet.Cells->Count() : 0;
  std::vector<int32_t> rows(static_cast<size_t>(std::max(rowCount, 0)), 0);
  for (int32_t r = 0; r < rowCount; ++r) rows[size_t(r)] = props.GetRowHeight(r, true);
  const int32_t defaultRow = props.GetRowHeight(std::max(rowCount, 0), true);
  const int32_t colCount = TZozConsts::Max_Columns() + 1;
  const int32_t defaultCol = props.GetColWidth(TZozConsts::Max_Columns(), true);
  std::vector<int32_t> cols(static_cast<size_t>(colCount), 0);
  for (int32_t c = 0; c < colCount; ++c) cols[size_t(c)] = props.GetColWidth(c, true);
  return std::make_unique<TAnchorSizeTable>(std::move(rows), defaultRow, std::move(cols), defaultCol);
}

namespace {
std::unique_ptr<TAnchorSheetSizes> Provide(const TSheet& sheet) { return MakeAnchorSheetSizes(sheet); }
}  // namespace

void RegisterAnchorSheetSizes() { SetAnchorSheetSizesProvider(&Provide); }

}  // namespace dedodiv
