#pragma once
// The records a sheet keeps for itself that its cell list and columns read:
// the default row height and the outline gutters, and the sheet's manual
// page breaks.

#include <memory>

#include "spreadsheet/model/page_breaks.h"
#include "spreadsheet/model/record_clone.h"
#include "spreadsheet/records/sheet_option_records.h"

namespace dedodiv {

class TSheetGlobals {
 public:
  std::unique_ptr<TDefaultRowHeightRecord> DefRowHeight;
  std::unique_ptr<TGutsRecord> Guts;
  std::unique_ptr<THPageBreakList> HPageBreaks = std::make_unique<THPageBreakList>();
  std::unique_ptr<TVPageBreakList> VPageBreaks = std::make_unique<TVPageBreakList>();

  // A deep copy: its own records (absent stays absent) and break lists.
  std::unique_ptr<TSheetGlobals> Clone(TSheetInfo* sheetInfo) const {
    auto copy = std::make_unique<TSheetGlobals>();
    copy->DefRowHeight = CloneRecordAs(DefRowHeight.get(), sheetInfo);
    copy->Guts = CloneRecordAs(Guts.get(), sheetInfo);
    copy->HPageBreaks->CopyFrom(HPageBreaks.get());
    copy->VPageBreaks->CopyFrom(VPageBreaks.get());
    return copy;
  }
};

}  // namespace dedodiv
