// The calculation block of a sheet substream: six small records.

#include "spreadsheet/model/calc_options.h"

#include "spreadsheet/core/byte_ops.h"
#include "spreadsheet/records/calc_option_records.h"
#include "spreadsheet/recordbase/data_stream.h"

namespace dedodiv {

void TCalcOptions::SaveToStream(IDataStream& dataStream) const {
  TCalcModeRecord::SaveRecord(dataStream, CalcMode);
  TCalcCountRecord::SaveRecord(dataStream, int32_t(uint16_t(uint32_t(CalcCount) & 0xFFFFu)));
  TRefModeRecord::SaveRecord(dataStream, A1RefMode);
  TIterationRecord::SaveRecord(dataStream, IterationEnabled);
  TDeltaRecord::SaveRecord(dataStream, Delta);
  TSaveRecalcRecord::SaveRecord(dataStream, SaveRecalc);
}

namespace {
int32_t WordOf(const TBytes& data) { return data.size() < 2 ? 0 : int32_t(data[0] | (data[1] << 8)); }
}  // namespace

bool TCalcOptions::LoadRecord(uint16_t id, const TBytes& data) {
  switch (id) {
    case Xlr::CALCMODE:
      // Stored as read, also when the number is no known mode.
      CalcMode = static_cast<TSheetCalcMode>(uint8_t(WordOf(data)));
      return true;
    case Xlr::CALCCOUNT:
      CalcCount = WordOf(data);
      return true;
    case Xlr::REFMODE:
      A1RefMode = WordOf(data) == 1;
      return true;
    case Xlr::ITERATION:
      IterationEnabled = WordOf(data) == 1;
      return true;
    case Xlr::SAVERECALC:
      SaveRecalc = WordOf(data) == 1;
      return true;
    case Xlr::DELTA:
      Delta = data.size() < 8 ? 0.0 : BitConverter::ToDouble(data, 0);
      return true;
    default:
      return false;
  }
}

}  // namespace dedodiv
