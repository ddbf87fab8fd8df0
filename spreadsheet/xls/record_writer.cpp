// The .xls writer's walk over the workbook. The sheets' offsets in their
// entries are measured first, by writing each section into a counting
// stream, so the entries point at the BOF records the walk then writes.

#include "spreadsheet/xls/record_writer.h"

#include "spreadsheet/core/messages.h"
#include "spreadsheet/model/note_links.h"
#include "spreadsheet/model/notes.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/records/save_data.h"
#include "spreadsheet/records/sst.h"
#include "spreadsheet/xls/pxl_stream.h"

namespace dedodiv {

TXlsRecordWriter::TXlsRecordWriter(TWorkbook& workbook)
    : FWorkbook(workbook), FGlobals(&workbook.Globals()), FSheets(&workbook.Sheets()) {}

void TXlsRecordWriter::FixBoundSheetsOffset(TSaveData& saveData) {
  FGlobals->SST->FixRefs();
  int64_t offset = FGlobals->TotalSize(saveData);
  FWorkbook.CheckSheetCount();
  for (int32_t i = 0; i < FSheets->Count(); ++i) {
    FGlobals->SheetSetOffset(i, offset);
    offset += FSheets->Item(i).TotalSize(saveData);
  }
}

void TXlsRecordWriter::Save(IDataStream& dataStream, TSaveData& saveData) {
  // Sheets and entries out of step are refused before the fix-ups read both.
  FWorkbook.CheckSheetCount();
  // Every comment is written with its box.
  for (int32_t i = 0; i < FSheets->Count(); ++i) {
    TSheet& sheet = FSheets->Item(i);
    AddMissingNoteShapes(*sheet.Notes, &sheet, FWorkbook.Xls());
  }
  FWorkbook.PrepareToSave();
  FixBoundSheetsOffset(saveData);
  FGlobals->SaveToStream(dataStream, saveData);
  for (int32_t i = 0; i < FSheets->Count(); ++i) {
    TSheet& sheet = FSheets->Item(i);
    saveData.SavingSheet = &sheet;
    sheet.SaveToStream(dataStream, saveData);
  }
}

void TXlsRecordWriter::SaveRange(IDataStream& dataStream, TSaveData& saveData, int32_t sheetIndex,
                                 const TXlsCellRange& range) {
  FWorkbook.CheckSheetCount();
  FWorkbook.FixNames();
  FWorkbook.FixCodeNames();
  FWorkbook.FixSheets();
  FGlobals->SST->FixRefs();
  const int64_t offset = FGlobals->TotalRangeSize(sheetIndex, range, saveData);
  FWorkbook.CheckSheetCount();
  FGlobals->SheetSetOffset(sheetIndex, offset);
  FGlobals->SaveRangeToStream(dataStream, saveData, sheetIndex, range);
  TSheet& sheet = FSheets->Item(sheetIndex);
  saveData.SavingSheet = &sheet;
  sheet.SaveRangeToStream(dataStream, saveData, sheetIndex, range);
}

void TXlsRecordWriter::SavePxl(TPxlStream& pxlStream) {
  FWorkbook.CheckSheetCount();
  FWorkbook.FixSheets();
  FWorkbook.FixSheetVisible();
  TPxlSaveData saveData = CreatePxlSaveData(FGlobals);
  FGlobals->SaveToPxl(pxlStream, saveData);
  for (int32_t i = 0; i < FSheets->Count(); ++i) FSheets->Item(i).SaveToPxl(pxlStream, saveData);
}

}  // namespace dedodiv
