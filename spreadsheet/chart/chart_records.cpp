// The chart record tree: records own their children, so copies, saves and
// sizes walk the tree the way it was read.

#include "spreadsheet/chart/chart_records.h"

namespace dedodiv {

TChartBaseRecord::~TChartBaseRecord() = default;

TChartRecordList& TChartBaseRecord::CreateChildren() {
  FChildren = std::make_unique<TChartRecordList>();
  return *FChildren;
}

std::unique_ptr<TBaseRecord> TChartBaseRecord::DoCopyTo(TSheetInfo* sheetInfo) const {
  auto copy = std::make_unique<TChartBaseRecord>(Id, Data);
  copy->ContinueRec = CloneChain();
  if (FChildren) copy->CreateChildren().CopyFrom(FChildren.get(), sheetInfo);
  return copy;
}

void TChartBaseRecord::SaveToStream(IDataStream& dataStream, TSaveData& saveData, int32_t row) {
  TxBaseRecord::SaveToStream(dataStream, saveData, row);
  if (FChildren) FChildren->SaveToStream(dataStream, saveData, row);
}

int32_t TChartBaseRecord::TotalSize() const {
  return TxBaseRecord::TotalSize() + (FChildren ? FChildren->Get_TotalSize() : 0);
}

int64_t TChartRecordList::TotalTreeSize() const {
  int64_t total = 0;
  for (int32_t i = 0; i < Count(); ++i) total += Item(i)->TotalSize();
  return total;
}

}  // namespace dedodiv
