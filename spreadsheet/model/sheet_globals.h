#pragma once
// The records a sheet keeps for itself that its cell list and columns read:
// the default row height and the outline gutters, the print and outline
// options written before the page setup (also filled by the xlsx sheet
// readers), and the sheet's manual page breaks.

#include <memory>
#include <utility>

#include "spreadsheet/model/page_breaks.h"
#include "spreadsheet/sheetparts/record_clone.h"
#include "spreadsheet/records/sheet_option_records.h"
#include "spreadsheet/records/sheet_view_records.h"

namespace dedodiv {

class TCellList;
class TColInfoList;
class TWorkbookGlobals;

class TSheetGlobals {
 public:
  // --- Saving: the print and outline options go before the page setup ---
  // A GUTS record marked for it takes the outline levels of rows and
  // columns; its size stays the same.
  void PrepareToSave(const TCellList& cells, const TColInfoList& columns);
  // PRINTHEADERS, PRINTGRIDLINES, GRIDSET, GUTS, DEFAULTROWHEIGHT, WSBOOL,
  // SYNC, LPR, then the row and the column page breaks of the range.
  void SaveToStream(const TCellList& cells, const TColInfoList& columns, IDataStream& dataStream,
                    TSaveData& saveData, const TXlsCellRange& range);

  std::unique_ptr<TDefaultRowHeightRecord> DefRowHeight;
  std::unique_ptr<TGutsRecord> Guts;
  std::unique_ptr<THPageBreakList> HPageBreaks = std::make_unique<THPageBreakList>();
  std::unique_ptr<TVPageBreakList> VPageBreaks = std::make_unique<TVPageBreakList>();

  // --- Print and window options read from a file (PRINTHEADERS,
  // PRINTGRIDLINES, GRIDSET, WSBOOL, SYNC, LPR) ---
  bool PrintHeaders = false;
  bool PrintGridLines = false;
  bool GridSet = true;
  TWsBool WsBool = TWsBool::Init();
  std::unique_ptr<TSyncRecord> Sync;
  std::unique_ptr<TLprRecord> Lpr;
  // --- Pocket Excel: of these records only DEFAULTROWHEIGHT has a form there ---
  void SaveToPxl(TPxlStream& pxlStream, TPxlSaveData& saveData) {
    if (DefRowHeight) DefRowHeight->SaveToPxl(pxlStream, 0, saveData);
  }
  // After a Pocket Excel file was read into other: the two exchange their
  // DEFAULTROWHEIGHT records, so each still owns one.
  void MergeFromPxl(TSheetGlobals& other) { std::swap(DefRowHeight, other.DefRowHeight); }

  // The height of a row without its own (twips): 255 without a
  // DEFAULTROWHEIGHT record, 0 when rows are hidden by default, the stored
  // height when fromFont is false or the height is not the default font's,
  // else the height of a row of the workbook's default font (measuring a
  // font other than the standard ones needs the render engine's measurer).
  int32_t VisualDefRowHeight(const TWorkbookGlobals& workbookGlobals, bool fromFont) const;

  // A default GUTS and DEFAULTROWHEIGHT when missing.
  void EnsureRequiredRecords() {
    if (!Guts) Guts = std::make_unique<TGutsRecord>();
    if (!DefRowHeight) DefRowHeight = std::make_unique<TDefaultRowHeightRecord>();
  }

  // A deep copy: its own records (absent stays absent) and break lists.
  std::unique_ptr<TSheetGlobals> Clone(TSheetInfo* sheetInfo) const {
    auto copy = std::make_unique<TSheetGlobals>();
    copy->DefRowHeight = CloneRecordAs(DefRowHeight.get(), sheetInfo);
    copy->Guts = CloneRecordAs(Guts.get(), sheetInfo);
    copy->HPageBreaks->CopyFrom(HPageBreaks.get());
    copy->VPageBreaks->CopyFrom(VPageBreaks.get());
    copy->PrintHeaders = PrintHeaders;
    copy->PrintGridLines = PrintGridLines;
    copy->GridSet = GridSet;
    copy->WsBool = WsBool;
    copy->Sync = CloneRecordAs(Sync.get(), sheetInfo);
    copy->Lpr = CloneRecordAs(Lpr.get(), sheetInfo);
    return copy;
  }
};

}  // namespace dedodiv
