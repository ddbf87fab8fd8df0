// Axis records of BIFF8 charts: the number format of IFMT carried into
// another workbook, and the frame of a drop bar.

#include "spreadsheet/chart/chart_axis_records.h"

#include "spreadsheet/chart/chart_format_records.h"
#include "spreadsheet/formats/format_record.h"
#include "spreadsheet/formats/style_store.h"
#include "spreadsheet/recordbase/record_globals.h"
#include "spreadsheet/recordbase/sheet_info.h"

namespace dedodiv {

std::unique_ptr<TChartBaseRecord> TChartIFmtRecord::CopyTo(TBaseChartCache* cache, TSheetInfo* sheetInfo) const {
  std::unique_ptr<TChartBaseRecord> copy = TxChartBaseRecord::CopyTo(cache, sheetInfo);
  if (sheetInfo && sheetInfo->SourceGlobals && sheetInfo->DestGlobals && sheetInfo->DiffWorkbook() &&
      DataSize() >= 2) {
    TFormatRecordList* source = sheetInfo->SourceGlobals->StyleLists().Formats.get();
    TFormatRecordList* dest = sheetInfo->DestGlobals->StyleLists().Formats.get();
    if (source && dest) copy->SetWord(0, dest->AddFormat(source->Format(Get_FormatIndex())));
  }
  return copy;
}

IChartFrameOptions TChartDropBarRecord::GetFrame(TDrawingWorkbook* workbook) const {
  return TChartFrameRecord::GetFrameOptions(workbook, FChildren.get(), true);
}

}  // namespace dedodiv
