// Sizes, writing and copies of the sort and filter records. The size and
// the write follow the same conditions in the same order, since sheet
// offsets are computed before anything is written.

#include "spreadsheet/model/autofilter.h"

#include "spreadsheet/sheetparts/record_clone.h"

namespace dedodiv {

namespace {

constexpr int32_t AutoFilterInfoSize = 6;  // header and the 16-bit count

int32_t SizeOf(const TBaseRecord* record) { return record ? record->TotalSize() : 0; }

}  // namespace

std::unique_ptr<TAutoFilter> TAutoFilter::Clone(TSheetInfo* sheetInfo) const {
  auto copy = std::make_unique<TAutoFilter>();
  copy->AutoFilterInfo = AutoFilterInfo;
  copy->Filters.CopyFrom(&Filters, sheetInfo);
  copy->Sort12.CopyFrom(&Sort12, sheetInfo);
  copy->FutureStorage = TFutureStorage::Clone(FutureStorage.get());
  return copy;
}

int32_t TAutoFilter::TotalSize() const {
  return (AutoFilterInfo > 0 ? AutoFilterInfoSize : 0) + Filters.Get_TotalSize() + Sort12.Get_TotalSize();
}

void TAutoFilter::SaveToStream(IDataStream& dataStream, TSaveData& saveData) {
  if (AutoFilterInfo > 0) TAutoFilterInfoRecord::SaveRecord(dataStream, AutoFilterInfo);
  Filters.SaveToStream(dataStream, saveData, 0);
  Sort12.SaveToStream(dataStream, saveData, 0);
}

void TAutoFilter::ClearCriteria() {
  Filters.Clear();
  FutureStorage.reset();
  Sort12.Clear();
}

bool TAutoFilter::AddSort12(std::unique_ptr<TSortDataRecord> record, bool customViewOpen) {
  if (!record || customViewOpen || Sort12.Count() > 0) return false;
  Sort12.Add(std::move(record));
  return true;
}

TSortAndFilter::TSortAndFilter() : AutoFilter(std::make_unique<TAutoFilter>()) {}

TSortAndFilter::~TSortAndFilter() = default;

std::unique_ptr<TSortAndFilter> TSortAndFilter::Clone(TSheetInfo* sheetInfo) const {
  auto copy = std::make_unique<TSortAndFilter>();
  copy->Sort = CloneRecordAs(Sort.get(), sheetInfo);
  copy->SortData = CloneRecordAs(SortData.get(), sheetInfo);
  copy->FilterMode = FilterMode;
  copy->DropDownObjIds = CloneRecordAs(DropDownObjIds.get(), sheetInfo);
  copy->AutoFilter = AutoFilter->Clone(sheetInfo);
  return copy;
}

bool TSortAndFilter::LoadSortData(std::unique_ptr<TSortDataRecord>& record, bool customViewOpen) {
  constexpr int32_t SheetKind = 0, AutoFilterKind = 2;
  if (!record) return false;
  switch (record->spf()) {
    case SheetKind: SortData = std::move(record); return true;
    case AutoFilterKind: AutoFilter->AddSort12(std::move(record), customViewOpen); return true;
    default: return false;
  }
}

int32_t TSortAndFilter::TotalSize(bool isMacroSheet) const {
  return SizeOf(Sort.get()) + SizeOf(SortData.get()) +
         (FilterMode && !isMacroSheet ? TFilterModeRecord::StandardSize : 0) + SizeOf(DropDownObjIds.get()) +
         AutoFilter->TotalSize();
}

void TSortAndFilter::SaveToStream(IDataStream& dataStream, TSaveData& saveData, bool isMacroSheet) {
  if (Sort) Sort->SaveToStream(dataStream, saveData, 0);
  if (SortData) SortData->SaveToStream(dataStream, saveData, 0);
  if (FilterMode && !isMacroSheet) TFilterModeRecord::SaveRecord(dataStream);
  if (DropDownObjIds) DropDownObjIds->SaveToStream(dataStream, saveData, 0);
  AutoFilter->SaveToStream(dataStream, saveData);
}

TXlsNamedRange FilterDatabaseName(int32_t sheet, const TXlsCellRange& range) {
  constexpr int32_t HiddenBuiltIn = 0x21;
  return TXlsNamedRange::Create(TXlsNamedRange::GetInternalName(TInternalNameRange::Filter_DataBase), sheet, sheet,
                                range.Top, range.Left, range.Bottom, range.Right, HiddenBuiltIn, UString());
}

}  // namespace dedodiv
