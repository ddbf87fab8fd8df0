// A worksheet, dialog sheet or macro sheet written as its section, and the
// sheet's own print options. The section's size is measured by running
// the same writer over a counting stream, so the offsets stored in the
// sheet entries before a save always point at the sheets' BOF records, and
// every limit a part checks while writing is met in the size pass, before
// any byte of the file is written.
//
// Every part of the section the model holds is written from it; records it
// does not interpret are written back as read.

#include "spreadsheet/condfmt/xls_cond_fmt.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/model/references.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/objects/sheet_drawing.h"
#include "spreadsheet/records/calc_option_records.h"
#include "spreadsheet/records/counting_stream.h"
#include "spreadsheet/records/data_stream.h"
#include "spreadsheet/records/name_list.h"
#include "spreadsheet/records/page_setup_records.h"
#include "spreadsheet/records/record_guid.h"
#include "spreadsheet/records/save_data.h"

namespace dedodiv {

namespace {

void SaveSheetIfPresent(TBaseRecord* record, IDataStream& dataStream, TSaveData& saveData) {
  if (record) record->SaveToStream(dataStream, saveData, 0);
}

// The sheet's 0-based position in the workbook that holds its globals, or
// -1 when no workbook holds it.
int32_t PositionInWorkbook(const TSheet& sheet, const TWorkbookGlobals* globals) {
  const auto* names = globals ? dynamic_cast<const TNameRecordList*>(globals->Names.get()) : nullptr;
  const auto* workbook = names ? dynamic_cast<const TWorkbook*>(names->Workbook()) : nullptr;
  if (workbook == nullptr) return -1;
  const TSheetList& sheets = workbook->Sheets();
  for (int32_t i = 0; i < sheets.Count(); ++i)
    if (&sheets.Item(i) == &sheet) return i;
  return -1;
}

}  // namespace

// --- Sheet globals ---

void TSheetGlobals::PrepareToSave(const TCellList& cells, const TColInfoList& columns) {
  if (!Guts || !Guts->RecalcNeeded) return;
  cells.CalcRowGuts(*Guts);
  columns.CalcGuts(*Guts);
  Guts->RecalcNeeded = false;
}

void TSheetGlobals::SaveToStream(const TCellList& cells, const TColInfoList& columns, IDataStream& dataStream,
                                 TSaveData& saveData, const TXlsCellRange& range) {
  PrepareToSave(cells, columns);
  TPrintHeadersRecord::SaveRecord(dataStream, PrintHeaders);
  TPrintGridLinesRecord::SaveRecord(dataStream, PrintGridLines);
  TGridSetRecord::SaveRecord(dataStream, GridSet);
  SaveSheetIfPresent(Guts.get(), dataStream, saveData);
  SaveSheetIfPresent(DefRowHeight.get(), dataStream, saveData);
  TWsBoolRecord::SaveWsBool(dataStream, WsBool);
  SaveSheetIfPresent(Sync.get(), dataStream, saveData);
  SaveSheetIfPresent(Lpr.get(), dataStream, saveData);
  HPageBreaks->SaveToStream(dataStream, saveData, range);
  VPageBreaks->SaveToStream(dataStream, saveData, range);
}

// --- The section ---

void TSheet::SaveGenericSheet(IDataStream& dataStream, TSaveData& saveData, const TXlsCellRange& range) {
  if (!sBOF || !sEOF) XlsMessages::ThrowException(TXlsErr::ErrSectionNotLoaded);
  const TSheetType type = SheetType();
  const bool dialog = type == TSheetType::Dialog;
  const bool worksheet = type == TSheetType::Worksheet;
  const bool whole = range.IsNull();

  sBOF->SaveToStream(dataStream, saveData, 0);
  if (Get_International()) TInternationalRecord::SaveRecord(dataStream);
  FWorkbookGlobals->CalcOptions.SaveToStream(dataStream);
  SheetGlobals->SaveToStream(*Cells, *Columns, dataStream, saveData, range);
  PageSetup->SaveToStream(dataStream, saveData, TGUID());
  if (!dialog) SaveSheetIfPresent(BgPic.get(), dataStream, saveData);
  BigNames.SaveToStream(dataStream, saveData, 0);
  if (dialog) {
    SheetProtection->SaveDialogSheetProtect(dataStream, saveData);
    Columns->SaveDefColWidth(dataStream);
  } else {
    SheetProtection->SaveFirstPart(dataStream, saveData);
    Columns->SaveToStream(dataStream, saveData, range);
    if (worksheet) Scenarios.SaveToStream(dataStream, saveData);
    SortAndFilter->SaveToStream(dataStream, saveData, type == TSheetType::Macro);
  }
  Cells->SaveToStream(dataStream, saveData, range);
  if (whole) {
    if (Notes->Drawing) Notes->Drawing->SaveToStream(dataStream, saveData);
    if (Notes->HeaderImages) Notes->HeaderImages->SaveToStream(dataStream, saveData);
    Notes->SaveToStream(dataStream, saveData, range);
  }
  if (worksheet) PivotViews.SaveToStream(dataStream, saveData);
  if (!dialog) DConn.SaveToStream(dataStream, saveData);
  for (const auto& window : Windows->Window)
    if (window) window->SaveToStream(dataStream, saveData, dialog);
  CustomViews->SaveToStream(dataStream, saveData, range);
  if (!dialog) {
    RRSort.SaveToStream(dataStream, saveData, 0);
    Columns->SaveStandardWidth(dataStream);
    if (worksheet) {
      MergedCells->SaveToStream(dataStream, saveData, range);
      SaveSheetIfPresent(LRng.get(), dataStream, saveData);
      QueryTables.SaveToStream(dataStream, saveData);
      if (XlsxConditionalFormats)
        TXlsConditionalFormatWriter::SaveToStream(*XlsxConditionalFormats, &dataStream, saveData, range,
                                                  FWorkbookGlobals ? FWorkbookGlobals->References.get() : nullptr,
                                                  PositionInWorkbook(*this, FWorkbookGlobals));
    }
    SaveSheetIfPresent(Phonetic.get(), dataStream, saveData);
    if (worksheet) {
      HLinks->SaveToStream(dataStream, saveData, range);
      DataValidation->SaveToStream(dataStream, saveData, range);
    }
  }
  SaveSheetIfPresent(CodeNameRecord.get(), dataStream, saveData);
  if (worksheet) WebPub.SaveToStream(dataStream, saveData, 0);
  if (!dialog) CellWatches.SaveToStream(dataStream, saveData, 0);
  SaveSheetIfPresent(SheetExt.get(), dataStream, saveData);
  SheetProtection->SaveSecondPart(dataStream, saveData);
  Feat.SaveToStream(dataStream, saveData, 0);
  Feat11.SaveToStream(dataStream, saveData, 0);
  FutureRecords.SaveToStream(dataStream, saveData, 0);
  sEOF->SaveToStream(dataStream, saveData, 0);
}

int64_t TSheet::MeasureSection(TSaveData& saveData, const std::function<void(IDataStream&)>& write) {
  TSheet* const saving = saveData.SavingSheet;
  saveData.SavingSheet = this;
  TCountingStream counter;
  try {
    write(counter);
  } catch (...) {
    saveData.SavingSheet = saving;
    throw;
  }
  saveData.SavingSheet = saving;
  return counter.Count;
}

int64_t TSheet::TotalSheetSize(TSaveData& saveData, const TXlsCellRange& range) {
  // The cell list reads the sheet's notes and merged cells from the context.
  return MeasureSection(saveData, [&](IDataStream& stream) { SaveGenericSheet(stream, saveData, range); });
}

void TSheet::FixGuts() { SheetGlobals->PrepareToSave(*Cells, *Columns); }

void TSheet::DeleteEmptyRowRecords() {
  const TDefaultRowHeightRecord* def = SheetGlobals->DefRowHeight.get();
  Cells->DeleteEmptyRowRecords(def ? def->Get_Height() : 255, def ? def->Get_Flags() : 0, Notes.get());
}

void TSheet::CopyCarriedRecords(TSheet& dest, TSheetInfo& sheetInfo, bool full) const {
  dest.BgPic = CloneRecordAs(BgPic.get(), &sheetInfo);
  dest.BigNames.CopyFrom(&BigNames, &sheetInfo);
  if (full) dest.RRSort.CopyFrom(&RRSort, &sheetInfo);
  dest.LRng = CloneRecordAs(LRng.get(), &sheetInfo);
  dest.Phonetic = CloneRecordAs(Phonetic.get(), &sheetInfo);
  dest.CodeNameRecord.reset();
  dest.WebPub.CopyFrom(&WebPub, &sheetInfo);
  if (full) dest.CellWatches.CopyFrom(&CellWatches, &sheetInfo);
  dest.SheetExt = CloneRecordAs(SheetExt.get(), &sheetInfo);
  dest.Feat.CopyFrom(&Feat, &sheetInfo);
  dest.Feat11.CopyFrom(&Feat11, &sheetInfo);
  dest.FutureRecords.CopyFrom(&FutureRecords, &sheetInfo);
  dest.Scenarios.CopyFrom(Scenarios, &sheetInfo);
  dest.PivotViews.CopyFrom(PivotViews, &sheetInfo);
  dest.QueryTables.CopyFrom(QueryTables, &sheetInfo);
  dest.DConn.CopyFrom(DConn, &sheetInfo);
  dest.CustomViews = CustomViews->Clone(&sheetInfo);
}

TPageSetup* TSheet::GetCustomViewSetup(const TGUID& guid) const {
  if (SameGuid(guid, TGUID())) return PageSetup.get();
  TCustomView* view = CustomViews->Find(guid);
  return view ? view->Setup.get() : nullptr;
}

TAutoFilter* TSheet::GetCustomViewAutoFilter(const TGUID& guid) const {
  if (SameGuid(guid, TGUID())) return SortAndFilter->AutoFilter.get();
  TCustomView* view = CustomViews->Find(guid);
  return view ? view->AutoFilter.get() : nullptr;
}

}  // namespace dedodiv
