// The .xls writer's walk over the workbook. The sheets' offsets in their
// entries are measured first, by writing each section into a counting
// stream, so the entries point at the BOF records the walk then writes.

#include "spreadsheet/xls/record_writer.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "spreadsheet/core/messages.h"
#include "spreadsheet/formula/table_ref_areas.h"
#include "spreadsheet/model/note_links.h"
#include "spreadsheet/model/notes.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/references.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/records/save_data.h"
#include "spreadsheet/records/sst.h"
#include "spreadsheet/objects/drawing_workbook.h"
#include "spreadsheet/records/name_list.h"
#include "spreadsheet/xls/pxl_stream.h"

namespace dedodiv {

namespace {

// The external-sheet entry of a 1-based sheet of this workbook alone, -1
// when there is none.
std::function<int32_t(int32_t)> SheetRefFinder(const TWorkbookGlobals& globals) {
  return [&globals](int32_t sheet) {
    const TReferences* references = globals.References.get();
    if (references == nullptr || references->LocalSupBook() < 0) return -1;
    return references->FindExternSheet(references->LocalSupBook(), sheet - 1, sheet - 1);
  };
}

// The format has no table references: while the workbook is written, its
// formulas carry the cells each reference covers (TTableRefAreas). None
// without a formula workbook to resolve them.
std::unique_ptr<TTableRefAreas> TableRefAreas(TWorkbook& workbook) {
  TFormulaWorkbook* xls = workbook.Xls();
  if (xls == nullptr) return nullptr;
  return std::make_unique<TTableRefAreas>(*xls, SheetRefFinder(workbook.Globals()));
}

}  // namespace

TXlsRecordWriter::TXlsRecordWriter(TWorkbook& workbook)
    : FWorkbook(workbook), FGlobals(&workbook.Globals()), FSheets(&workbook.Sheets()) {}

void TXlsRecordWriter::FixBoundSheetsOffset(TSaveData& saveData, TTableRefAreas* areas) {
  FGlobals->SST->FixRefs();
  if (areas) areas->SetSheet(0);
  int64_t offset = GlobalsSize(*FGlobals, saveData, -1);
  FWorkbook.CheckSheetCount();
  for (int32_t i = 0; i < FSheets->Count(); ++i) {
    FGlobals->SheetSetOffset(i, offset);
    if (areas) areas->SetSheet(i + 1, FGlobals->GetSheetName(i));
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
  const std::unique_ptr<TTableRefAreas> areas = TableRefAreas(FWorkbook);
  FixBoundSheetsOffset(saveData, areas.get());
  // Table references that needed external-sheet entries got them: the
  // globals grew, so every offset is measured again.
  if (areas && areas->AddMissingSheetRefs()) FixBoundSheetsOffset(saveData, areas.get());
  if (areas) areas->SetSheet(0);
  SaveGlobals(*FGlobals, dataStream, saveData, -1);
  for (int32_t i = 0; i < FSheets->Count(); ++i) {
    TSheet& sheet = FSheets->Item(i);
    saveData.SavingSheet = &sheet;
    if (areas) areas->SetSheet(i + 1, FGlobals->GetSheetName(i));
    SaveSheet(sheet, dataStream, saveData, TXlsCellRange::Null());
  }
  if (areas) areas->TraceUnresolved();
}

void TXlsRecordWriter::SaveRange(IDataStream& dataStream, TSaveData& saveData, int32_t sheetIndex,
                                 const TXlsCellRange& range) {
  FWorkbook.CheckSheetCount();
  FWorkbook.FixNames();
  FWorkbook.FixCodeNames();
  FWorkbook.FixSheets();
  FGlobals->SST->FixRefs();
  const std::unique_ptr<TTableRefAreas> areas = TableRefAreas(FWorkbook);
  TSheet& sheet = FSheets->Item(sheetIndex);
  if (areas) {
    // The sheet is measured first for the external-sheet entries its table
    // references need: the globals holding them are written before it.
    areas->SetSheet(0);
    GlobalsSize(*FGlobals, saveData, sheetIndex);
    areas->SetSheet(sheetIndex + 1, FGlobals->GetSheetName(sheetIndex));
    SheetSize(sheet, saveData, range);
    areas->AddMissingSheetRefs();
    areas->SetSheet(0);
  }
  const int64_t offset = GlobalsSize(*FGlobals, saveData, sheetIndex);
  FWorkbook.CheckSheetCount();
  FGlobals->SheetSetOffset(sheetIndex, offset);
  SaveGlobals(*FGlobals, dataStream, saveData, sheetIndex);
  saveData.SavingSheet = &sheet;
  if (areas) areas->SetSheet(sheetIndex + 1, FGlobals->GetSheetName(sheetIndex));
  SaveSheet(sheet, dataStream, saveData, range);
  if (areas) areas->TraceUnresolved();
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
