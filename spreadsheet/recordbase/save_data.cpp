// The cell XF mapping of a binary save: cell XFs are written behind the
// style XFs, and XF 0 (the default cell format) as the 16th record.

#include "spreadsheet/recordbase/save_data.h"

#include "spreadsheet/recordbase/record_globals.h"

namespace dedodiv {

int32_t TSaveData::GetBiff8FromCellXF(int32_t xf) const {
  if (xf < 0) return 0;
  if (xf == 0) return 15;
  const int32_t styles = Globals ? Globals->StyleXFCount() : 0;
  const int32_t added = AddedRecords.empty() ? 0 : AddedRecords[0];
  return xf + styles + added;
}

}  // namespace dedodiv
