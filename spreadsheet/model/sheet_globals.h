#pragma once
// The records a sheet keeps for itself that its cell list and columns read:
// the default row height and the outline gutters, the sheet's manual
// page breaks, its WSBOOL options and print flags.

#include <memory>

#include "spreadsheet/model/page_breaks.h"
#include "spreadsheet/model/record_clone.h"
#include "spreadsheet/records/sheet_option_records.h"
#include "spreadsheet/records/sheet_view_records.h"

namespace dedodiv {

class TSheetGlobals {
 public:
  std::unique_ptr<TDefaultRowHeightRecord> DefRowHeight;
  std::unique_ptr<TGutsRecord> Guts;
  std::unique_ptr<THPageBreakList> HPageBreaks = std::make_unique<THPageBreakList>();
  std::unique_ptr<TVPageBreakList> VPageBreaks = std::make_unique<TVPageBreakList>();

  // --- Sheet options and print flags (filled by the xlsx sheet readers) ---
  TWsBool WsBool = TWsBool::Init();
  // The cell the sheet scrolls with when windows are synchronised; none by default.
  std::unique_ptr<TSyncRecord> Sync;
  bool PrintHeaders = false;
  bool PrintGridLines = false;
  bool GridSet = true;

  // A deep copy: its own records (absent stays absent) and break lists.
  std::unique_ptr<TSheetGlobals> Clone(TSheetInfo* sheetInfo) const {
    auto copy = std::make_unique<TSheetGlobals>();
    copy->DefRowHeight = CloneRecordAs(DefRowHeight.get(), sheetInfo);
    copy->Guts = CloneRecordAs(Guts.get(), sheetInfo);
    copy->HPageBreaks->CopyFrom(HPageBreaks.get());
    copy->VPageBreaks->CopyFrom(VPageBreaks.get());
    copy->WsBool = WsBool;
    if (Sync) copy->Sync = std::make_unique<TSyncRecord>(Sync->Row, Sync->Col);
    copy->PrintHeaders = PrintHeaders;
    copy->PrintGridLines = PrintGridLines;
    copy->GridSet = GridSet;
    return copy;
  }
};

}  // namespace dedodiv
