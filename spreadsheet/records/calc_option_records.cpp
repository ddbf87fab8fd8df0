#include "spreadsheet/records/calc_option_records.h"

#include "spreadsheet/core/byte_ops.h"
#include "spreadsheet/records/page_setup_records.h"
#include "spreadsheet/records/record_guid.h"

namespace dedodiv {

bool TUpdateLinkOptionRTTI(int32_t value) { return value >= 0 && value <= 2; }

void TOptionWordWriter::SaveWord(IDataStream& dataStream, uint16_t id, uint16_t value) {
  dataStream.WriteHeader(id, 2);
  dataStream.Write16(value);
}

bool TPrecisionRecord::PrecisionAsDisplayed(const TBytes& data) { return !TBoolRecord::Value(data); }

void TDeltaRecord::SaveRecord(IDataStream& dataStream, double value) {
  const TBytes b = BitConverter::GetBytes(value);
  dataStream.WriteHeader(Xlr::DELTA, static_cast<uint16_t>(b.size()));
  dataStream.Write(b.data(), b.size());
}

TInterfaceHdrRecord::TInterfaceHdrRecord(int32_t id, TBytes data, std::unique_ptr<TContinueRecord>& continueRec)
    : TRecordWithCopy(id, std::move(data), continueRec) {
  if (Data.empty()) Data = {0xB0, 0x04};
}

void TInterfaceHdrRecord::SaveToStream(IDataStream& dataStream, TSaveData&, int32_t) {
  dataStream.WriteHeader(static_cast<uint16_t>(Id), static_cast<uint16_t>(Data.size()));
  if (!Data.empty()) dataStream.WriteRaw(Data.data(), Data.size());
}

TGUID TAutoFilter12Record::Get_CustomView() const { return ReadGuid(Data, 44); }

bool TQSIRecord::IsQuery(int32_t id) {
  switch (id) {
    case 0x00CD: case 0x00DC: case 0x01AD: case 0x0802: case 0x0803: case 0x0804:
    case 0x0805: case 0x0806: case 0x0807: case 0x080A: case 0x0864: case 0x0895:
      return true;
    default:
      return false;
  }
}

}  // namespace dedodiv
