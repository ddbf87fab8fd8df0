#pragma once
// The records a sheet keeps for itself that its cell list and columns read:
// the default row height and the outline gutters.

#include <memory>

#include "spreadsheet/records/sheet_option_records.h"

namespace dedodiv {

class TSheetGlobals {
 public:
  std::unique_ptr<TDefaultRowHeightRecord> DefRowHeight;
  std::unique_ptr<TGutsRecord> Guts;
};

}  // namespace dedodiv
