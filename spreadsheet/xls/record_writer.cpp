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
  int64_t offset = GlobalsSize(*FGlobals, saveData, -1);
  FWorkbook.CheckSheetCount();
  for (int32_t i = 0; i < FSheets->Count(); ++i) {
    FGlobals->SheetSetOffset(i, offset);
    offset += SheetSize(FSheets->Item(i), saveData, TXlsCellRange::Null());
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
  SaveGlobals(*FGlobals, dataStream, saveData, -1);
  for (int32_t i = 0; i < FSheets->Count(); ++i) {
    TSheet& sheet = FSheets->Item(i);
    saveData.SavingSheet = &sheet;
    SaveSheet(sheet, dataStream, saveData, TXlsCellRange::Null());
  }
}

void TXlsRecordWriter::SaveRange(IDataStream& dataStream, TSaveData& saveData, int32_t sheetIndex,
                                 const TXlsCellRange& range) {
  FWorkbook.CheckSheetCount();
  FWorkbook.FixNames();
  FWorkbook.FixCodeNames();
  FWorkbook.FixSheets();
  FGlobals->SST->FixRefs();
  const int64_t offset = GlobalsSize(*FGlobals, saveData, sheetIndex);
  FWorkbook.CheckSheetCount();
  FGlobals->SheetSetOffset(sheetIndex, offset);
  SaveGlobals(*FGlobals, dataStream, saveData, sheetIndex);
  TSheet& sheet = FSheets->Item(sheetIndex);
  saveData.SavingSheet = &sheet;
  SaveSheet(sheet, dataStream, saveData, range);
}

void TXlsRecordWriter::SavePxl(TPxlStream& pxlStream) {
  FWorkbook.CheckSheetCount();
  FWorkbook.FixSheets();
  FWorkbook.FixSheetVisible();
  TPxlSaveData saveData = CreatePxlSaveData(FGlobals);
  SavePxlGlobals(*FGlobals, pxlStream, saveData);
  for (int32_t i = 0; i < FSheets->Count(); ++i) SavePxlSheet(FSheets->Item(i), pxlStream, saveData);
}

}  // namespace dedodiv
