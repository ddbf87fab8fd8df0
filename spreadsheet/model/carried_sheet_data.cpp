// Writing and copying the carried sheet data of carried_sheet_data.h.

#include "spreadsheet/model/carried_sheet_data.h"

#include "spreadsheet/recordbase/base_record.h"
#include "spreadsheet/recordbase/data_stream.h"
#include "spreadsheet/recordbase/save_data.h"

namespace dedodiv {

namespace {

std::unique_ptr<TBaseRecord> CopyRecord(const std::unique_ptr<TBaseRecord>& record, TSheetInfo* sheetInfo) {
  return record ? record->DoCopyTo(sheetInfo) : nullptr;
}

}  // namespace

void TScenarios::CopyFrom(const TScenarios& source, TSheetInfo* sheetInfo) {
  ScenMan = CopyRecord(source.ScenMan, sheetInfo);
  Scenarios.Clear();
  Scenarios.CopyFrom(&source.Scenarios, sheetInfo);
}

void TScenarios::SaveToStream(IDataStream& dataStream, TSaveData& saveData) {
  if (ScenMan) ScenMan->SaveToStream(dataStream, saveData, 0);
  Scenarios.SaveToStream(dataStream, saveData, 0);
}

void TPivotViewList::CopyFrom(const TPivotViewList& source, TSheetInfo* sheetInfo) {
  PivotItems.Clear();
  PivotItems.CopyFrom(&source.PivotItems, sheetInfo);
}

void TPivotViewList::SaveToStream(IDataStream& dataStream, TSaveData& saveData) {
  PivotItems.SaveToStream(dataStream, saveData, 0);
}

int32_t TPivotViewList::PivotCount() const {
  int32_t count = 0;
  for (int32_t i = 0; i < PivotItems.Count(); ++i)
    if (PivotItems.Item(i)->Get_GetId() == 0x00B0) ++count;
  return count;
}

void TQueryTableList::CopyFrom(const TQueryTableList& source, TSheetInfo* sheetInfo) {
  QueryItems.Clear();
  QueryItems.CopyFrom(&source.QueryItems, sheetInfo);
}

void TQueryTableList::SaveToStream(IDataStream& dataStream, TSaveData& saveData) {
  QueryItems.SaveToStream(dataStream, saveData, 0);
}

void TDConn::CopyFrom(const TDConn& source, TSheetInfo* sheetInfo) {
  DCon = CopyRecord(source.DCon, sheetInfo);
  DConList.Clear();
  DConList.CopyFrom(&source.DConList, sheetInfo);
}

void TDConn::SaveToStream(IDataStream& dataStream, TSaveData& saveData) {
  if (!DCon) return;
  DCon->SaveToStream(dataStream, saveData, 0);
  DConList.SaveToStream(dataStream, saveData, 0);
}

}  // namespace dedodiv
