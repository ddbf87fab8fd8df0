#include "spreadsheet/records/chart_siindex_record.h"

#include <limits>

#include "spreadsheet/core/messages.h"

namespace dedodiv {

bool TChartCellList::IsCellRecord(int32_t id) {
  switch (id) {
    case 0x0201:  // BLANK
    case 0x0203:  // NUMBER
    case 0x0204:  // LABEL
    case 0x0205:  // BOOLERR
    case 0x027E:  // RK
      return true;
    default:
      return false;
  }
}

void TChartCellList::AddRecord(std::unique_ptr<TxBaseRecord> cell) {
  if (!cell || cell->DataSize() < 6) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
  FCells.push_back(std::move(cell));
}

void TChartCellList::DeleteSeries(int32_t column) {
  for (size_t i = FCells.size(); i-- > 0;) {
    const int32_t col = FCells[i]->GetWord(2);
    if (col == column)
      FCells.erase(FCells.begin() + std::ptrdiff_t(i));
    else if (col > column)
      FCells[i]->SetWord(2, col - 1);
  }
}

void TChartCellList::CopyFrom(const TChartCellList& source) {
  FCells.reserve(FCells.size() + source.FCells.size());
  for (const auto& cell : source.FCells) {
    auto copy = std::make_unique<TxBaseRecord>(cell->Id, cell->Data);
    copy->ContinueRec = cell->ContinueRec ? std::unique_ptr<TContinueRecord>(static_cast<TContinueRecord*>(
                                                 cell->ContinueRec->DoCopyTo(nullptr).release()))
                                           : nullptr;
    FCells.push_back(std::move(copy));
  }
}

void TChartCellList::SaveToStream(IDataStream& dataStream, TSaveData& saveData) {
  for (const auto& cell : FCells) cell->SaveToStream(dataStream, saveData, 0);
}

int64_t TChartCellList::TotalSize() const {
  int64_t total = 0;
  for (const auto& cell : FCells) total += cell->TotalSize();
  return total;
}

TChartSIIndexRecord::TChartSIIndexRecord(int32_t id, TBytes data, std::unique_ptr<TContinueRecord>& chain)
    : TxBaseRecord(id, std::move(data), chain) {
  if (DataSize() < 2) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
}

TChartSIIndexRecord::TChartSIIndexRecord(TChartSIIndexType kind)
    : TxBaseRecord(RecordId, TBytes{uint8_t(int32_t(kind)), 0}) {}

std::unique_ptr<TBaseRecord> TChartSIIndexRecord::DoCopyTo(TSheetInfo*) const {
  auto copy = std::make_unique<TChartSIIndexRecord>(TChartSIIndexType(NumIndex()));
  CopyRawInto(*copy);
  copy->Cells.CopyFrom(Cells);
  return copy;
}

void TChartSIIndexRecord::SaveToStream(IDataStream& dataStream, TSaveData& saveData, int32_t row) {
  TxBaseRecord::SaveToStream(dataStream, saveData, row);
  Cells.SaveToStream(dataStream, saveData);
}

int32_t TChartSIIndexRecord::TotalSize() const {
  const int64_t total = int64_t(TxBaseRecord::TotalSize()) + Cells.TotalSize();
  if (total > std::numeric_limits<int32_t>::max()) XlsMessages::ThrowException(TXlsErr::ErrInternal);
  return int32_t(total);
}

}  // namespace dedodiv
