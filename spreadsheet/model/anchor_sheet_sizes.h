#pragma once
// The row heights and column widths of a sheet as the drawing objects'
// anchors measure them: one table per axis, made once per operation, with
// running sums so that distances and the cell at a distance are found
// without walking the rows. Rows past the last one with a ROW record have
// the sheet's default height.

#include <memory>

#include "spreadsheet/objects/anchor_records.h"

namespace dedodiv {

class TSheet;

// The sizes of the sheet as they are now; a later change of a height or a
// width needs a new table.
std::unique_ptr<TAnchorSheetSizes> MakeAnchorSheetSizes(const TSheet& sheet);

// Lets the anchors find the sizes of the sheets a copy or an insertion
// names (SetAnchorSheetSizesProvider with MakeAnchorSheetSizes).
void RegisterAnchorSheetSizes();

}  // namespace dedodiv
