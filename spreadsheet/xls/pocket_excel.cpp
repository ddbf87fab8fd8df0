// The workbook as a Pocket Excel file: the fix-ups of a save, then the
// globals and every sheet in their Pocket Excel form
// (model/pocket_excel.cpp).

#include <utility>

#include "spreadsheet/core/messages.h"
#include "spreadsheet/formats/font_record.h"
#include "spreadsheet/formats/format_record.h"
#include "spreadsheet/formats/xf_record_list.h"
#include "spreadsheet/records/name_records.h"
#include "spreadsheet/model/sheet_entries.h"
#include "spreadsheet/model/sheet_kinds.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/records/name_list.h"
#include "spreadsheet/records/save_data.h"
#include "spreadsheet/xls/pxl_stream.h"

namespace dedodiv {

void TWorkbook::SaveToPxl(TPxlStream& pxlStream) {
  CheckSheetCount();
  FixSheets();
  FixSheetVisible();
  TPxlSaveData saveData = CreatePxlSaveData(FGlobals.get());
  FGlobals->SaveToPxl(pxlStream, saveData);
  for (int32_t i = 0; i < FSheets->Count(); ++i) FSheets->Item(i).SaveToPxl(pxlStream, saveData);
}

}  // namespace dedodiv
