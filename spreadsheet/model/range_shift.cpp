// Shifting of cell rectangles for inserted and deleted rows and columns.

#include "spreadsheet/model/range_shift.h"

#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/zoz_consts.h"

namespace dedodiv {

namespace {
void ShiftLines(int32_t& first, int32_t& last, int32_t top, int32_t lines, int32_t count, int32_t max,
                TXlsErr error) {
  // A last line of -1 marks a rectangle emptied by deleting its lines from row (column) 0.
  auto check = [&](int64_t v) {
    if (v < -1 || v > max) XlsMessages::ThrowException(error, {v + 1, int64_t(max) + 1});
    return int32_t(v);
  };
  const int64_t d = int64_t(count) * lines;
  // A last line at the sheet's last line stays there: inserted lines push
  // only empty lines off the sheet, and deleted ones above it bring empty
  // lines in at its end (unless the deletion takes that line itself).
  const bool toEnd = last == max && (d > 0 || int64_t(top) - d - 1 < max);
  if (first >= top) first = check(first + d < top ? top : first + d);
  if (last >= top && !toEnd) last = check(last + d < top - 1 ? top - 1 : last + d);
}
}  // namespace

void ShiftRectForInsert(int32_t& r1, int32_t& r2, int32_t& c1, int32_t& c2, const TXlsCellRange& range,
                        int32_t rowCount, int32_t colCount) {
  if (rowCount != 0 && c1 >= range.Left && range.Right >= c2)
    ShiftLines(r1, r2, range.Top, range.RowCount(), rowCount, TZozConsts::Max_Rows(), TXlsErr::ErrTooManyRows);
  if (colCount != 0 && r1 >= range.Top && range.Bottom >= r2)
    ShiftLines(c1, c2, range.Left, range.ColCount(), colCount, TZozConsts::Max_Columns(), TXlsErr::ErrTooManyColumns);
}

}  // namespace dedodiv
