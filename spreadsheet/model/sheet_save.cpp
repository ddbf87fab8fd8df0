// What a sheet does for the .xls writer: its own print options written in
// their order, its section measured with the sheet as the one saved, the
// fix-ups before a save; the copies of the records it carries and the
// parts of its custom views.

#include "spreadsheet/condfmt/xls_cond_fmt.h"
#include "spreadsheet/core/base64_uri.h"
#include "spreadsheet/model/references.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/objects/sheet_drawing.h"
#include "spreadsheet/records/calc_option_records.h"
#include "spreadsheet/recordbase/counting_stream.h"
#include "spreadsheet/recordbase/data_stream.h"
#include "spreadsheet/records/name_list.h"
#include "spreadsheet/records/page_setup_records.h"
#include "spreadsheet/recordbase/save_data.h"

namespace dedodiv {

namespace {

void SaveSheetIfPresent(TBaseRecord* record, IDataStream& dataStream, TSaveData& saveData) {
  if (record) record->SaveToStream(dataStream, saveData, 0);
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

// --- Saving and copying ---

int64_t TSheet::MeasureSection(TSaveData& saveData, const std::function<void(IDataStream&)>& write) {
  IRecordSheet* const saving = saveData.SavingSheet;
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
  dest.XlsxQueryTable = XlsxQueryTable;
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
