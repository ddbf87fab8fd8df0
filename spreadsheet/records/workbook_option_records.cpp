// Workbook option records. Setters write fixed offsets of the record's own
// bytes; the defaults are the records a new workbook gets.

#include "spreadsheet/records/workbook_option_records.h"

#include <algorithm>

#include "spreadsheet/core/messages.h"
#include "spreadsheet/recordbase/save_data.h"

namespace dedodiv {

TBytes FutureRecordData(uint16_t id, size_t size) {
  TBytes data(size, 0);
  byte_fields::SetWord(data, 0, id);
  return data;
}

TWindow1Record::TWindow1Record() : TParsedRecord(RecordId, TBytes(18, 0)) {
  SetWord(4, 20985);
  SetWord(6, 12615);
  SetWord(8, 0x0038);
  SetWord(14, 1);
  SetWord(16, 600);
}

void TWindow1Record::Set_ActiveSheet(int32_t sheet) {
  SetWord(10, sheet);
  SetWord(12, 0);
  SetWord(14, 1);
}

void TWindow1Record::FixSize() {
  if (DataSize() < 10) return;  // a malformed short record is written as read
  if (GetWord(4) == 0) SetWord(4, 1);
  if (GetWord(6) == 0) SetWord(6, 1);
  Data[9] = 0;
}

void TWindow1Record::SaveToStream(IDataStream& dataStream, TSaveData& saveData, int32_t row) {
  if (saveData.ExcludedRecords.Contains(TExcludedRecords::SheetSelected)) return;
  FixSize();
  TxBaseRecord::SaveToStream(dataStream, saveData, row);
}

void TWindow1Record::SaveToPxl(TPxlStream& pxlStream, int32_t, TPxlSaveData&) {
  FixSize();
  pxlStream.WriteByte(0x3D);
  pxlStream.Write16(0);
  pxlStream.Write(Data.data() + 10, 2);
}

TRecalcIdRecord::TRecalcIdRecord(uint32_t build) : TParsedRecord(RecordId, TBytes(8, 0)) {
  SetWord(0, RecordId);
  SetCardinal(4, build);
}

void TRecalcIdRecord::Set_RecalcId(uint32_t value) {
  if (DataSize() < 8) {
    Data.resize(8, 0);
    SetWord(0, RecordId);
  }
  SetCardinal(4, value);
}

uint32_t TRecalcIdRecord::GetBuildId(TRecalcVersion version) {
  switch (version) {
    case TRecalcVersion::Excel2003:
      return 114210;
    case TRecalcVersion::Excel2007:
      return 125725;
    case TRecalcVersion::Excel2010:
      return 145621;
    case TRecalcVersion::Excel2013:
      return 152511;
    case TRecalcVersion::Excel2016:
      return 171027;
    case TRecalcVersion::Excel2019:
      return 179021;
    case TRecalcVersion::Excel2021:
    case TRecalcVersion::Excel2023:
    case TRecalcVersion::LatestKnownExcelVersion:
      return 191029;
    default:
      TZozMessages::ThrowException(TZozErr::ErrInternal);
  }
}

void TRecalcIdRecord::SaveToStream(IDataStream& dataStream, TSaveData&, TRecalcVersion version) {
  const TRecalcIdRecord rec(GetBuildId(version));
  dataStream.WriteHeader(RecordId, 8);
  dataStream.Write(rec.Data.data(), rec.Data.size());
}

TBookExtRecord::TBookExtRecord() : TParsedRecord(RecordId, FutureRecordData(RecordId, 22)) {
  SetCardinal(12, 22);
  Data[20] = 0x02;
}

void TBookExtRecord::sbitex(int32_t pos, int n, bool v) {
  if (pos >= DataSize()) return;
  uint8_t& b = Data[size_t(pos)];
  b = v ? uint8_t(b | (1u << n)) : uint8_t(b & ~(1u << n));
}

void TBookBoolRecord::Set_UpdateLinks(TUpdateLinkOption v) {
  const int32_t value = int32_t(v);
  if (value < 0 || value > 2) return;
  SetWord(0, (GetWord(0) & ~0x60) | (value << 5));
}

TMTRSettingsRecord::TMTRSettingsRecord(int32_t id, TBytes data, std::unique_ptr<TContinueRecord>& continueRec)
    : TParsedRecord(id, std::move(data), continueRec) {
  if (DataSize() >= 24 && GetCardinal(20) == 0) Data[20] = 1;
}

TMTRSettingsRecord::TMTRSettingsRecord() : TParsedRecord(RecordId, FutureRecordData(RecordId, 24)) {
  SetCardinal(12, 1);
  SetCardinal(20, 1);
}

int32_t TMTRSettingsRecord::Get_NumberOfThreads() const {
  if (GetCardinal(12) != 1) return 0;
  if (GetCardinal(16) != 1) return -1;
  return GetWord(20);
}

void TMTRSettingsRecord::Set_NumberOfThreads(int32_t count) {
  if (count == 0) {
    SetCardinal(12, 0);
    SetCardinal(16, 0);
    SetCardinal(20, 1);
  } else if (count < 0) {
    SetCardinal(12, 1);
    SetCardinal(16, 0);
    SetCardinal(20, 1);
  } else {
    SetCardinal(12, 1);
    SetCardinal(16, 1);
    SetCardinal(20, uint32_t(std::min(count, 1024)));
  }
}

TCompressPicturesRecord::TCompressPicturesRecord() : TParsedRecord(RecordId, FutureRecordData(RecordId, 16)) {
  Data[15] = 0x01;
}

}  // namespace dedodiv
