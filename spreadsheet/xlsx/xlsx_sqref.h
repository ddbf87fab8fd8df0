#pragma once
// The cells an element of a sheet part applies to, written as a list of
// ranges split at spaces (a "sqref" attribute or an "xm:sqref" child). Other
// writers leave a range whose cells were deleted as "#REF!"; such a range
// names no cells, so it is left out of the list and the trace says of what.

#include <string>
#include <string_view>
#include <vector>

#include "spreadsheet/values/cell_range.h"

namespace dedodiv {

namespace TXlsxSqref {

// The 0-based ranges of text, without its "#REF!" pieces; `what` names the
// element for the trace ("a data validation"). deletedAll is set when the
// text held deleted ranges and nothing else, so that the caller can leave
// the element out with the entry already written.
std::vector<TXlsCellRange> Read(const std::u16string& text, std::u16string_view what, bool& deletedAll);

}  // namespace TXlsxSqref

}  // namespace dedodiv
