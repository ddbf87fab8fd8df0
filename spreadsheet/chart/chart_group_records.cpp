// Chart-group records of BIFF8 charts: the CHARTFORMAT normalisation and
// where the legend is.

#include "spreadsheet/chart/chart_group_records.h"

#include "spreadsheet/chart/chart_format_records.h"
#include "spreadsheet/chart/chart_layout_records.h"
#include "spreadsheet/core/messages.h"

#include <algorithm>

namespace dedodiv {

TChartChartFormatRecord::TChartChartFormatRecord(int32_t id, TBytes data, std::unique_ptr<TContinueRecord>& chain)
    : TxChartBaseRecord(id, std::move(data), chain) {
  Normalize();
}

TChartChartFormatRecord::TChartChartFormatRecord(int32_t id, TBytes data) : TxChartBaseRecord(id, std::move(data)) {
  Normalize();
}

void TChartChartFormatRecord::Normalize() {
  if (DataSize() < 18) return;
  std::fill(Data.begin(), Data.begin() + 16, uint8_t(0));
  Data[16] &= 0x01;
  Data[17] = 0;
}

bool TChartLegendRecord::EnsureLayout12() {
  if (FLayout12) return true;
  FLayout12 = FindRec<TCrtLayout12Record>();
  return FLayout12 != nullptr;
}

TChartLegendPlacement TChartLegendRecord::GetOldLegendType() const {
  const auto* frame = FindRec<TChartFrameRecord>();
  if (frame && (frame->OptionFlags() & 1) == 0) return TChartLegendPlacement::NotDocked;
  return TChartLegendPlacement(FieldByte(16));
}

TChartLegendPlacement TChartLegendRecord::LegendType(const TChartBaseRecord*) {
  if (EnsureLayout12() && FLayout12->CheckCRCLegend()) return TChartLegendPlacement(FLayout12->LegendType());
  return GetOldLegendType();
}

bool TChartLegendRecord::CanOverlap(const TChartBaseRecord* chart) {
  if (FChildren)
    for (int32_t i = 0; i < FChildren->Count(); ++i) {
      const auto* frt = dynamic_cast<const TCrtMlFrtRecord*>(FChildren->Item(i));
      if (!frt || frt->Get_ChainSize() < 10 || frt->Get_ChainType() != 15) continue;
      if (frt->DataSize() < 25) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
      if (frt->Data[20] != 2 || frt->GetWord(22) != 47) continue;
      return frt->Data[24] == 1;
    }
  return LegendType(chart) == TChartLegendPlacement::NotDocked;
}

TChartRelativeRectangle TChartLegendRecord::Position() const {
  return TChartRelativeRectangle::Create(TChartLayoutMode::Edge, TChartLayoutMode::Edge, TChartLayoutMode::Factor,
                                         TChartLayoutMode::Factor, double(Get_xPos()) / 4000.0,
                                         double(Get_yPos()) / 4000.0, double(Get_xSize()) / 4000.0,
                                         double(Get_ySize()) / 4000.0);
}

NullableTChartRelativeRectangle TChartLegendRecord::PositionZeroBased() {
  if (EnsureLayout12()) return FLayout12->GetLegendRectangle();
  return NullableTChartRelativeRectangle();
}

}  // namespace dedodiv
