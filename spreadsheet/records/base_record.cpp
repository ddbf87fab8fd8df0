#include "spreadsheet/records/base_record.h"

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/messages.h"

namespace dedodiv {


namespace byte_fields {

static void Check(const TBytes& data, int64_t pos, int64_t count) {
  if (pos < 0 || count < 0 || pos > static_cast<int64_t>(data.size()) ||
      count > static_cast<int64_t>(data.size()) - pos)
    throw ERangeError(u"Range check error");
}

uint8_t GetByte(const TBytes& data, int64_t pos) {
  Check(data, pos, 1);
  return data[static_cast<size_t>(pos)];
}

uint16_t GetWord(const TBytes& data, int64_t pos) {
  Check(data, pos, 2);
  size_t p = static_cast<size_t>(pos);
  return static_cast<uint16_t>(data[p] | (data[p + 1] << 8));
}

uint32_t GetCardinal(const TBytes& data, int64_t pos) {
  Check(data, pos, 4);
  size_t p = static_cast<size_t>(pos);
  return static_cast<uint32_t>(data[p]) | (static_cast<uint32_t>(data[p + 1]) << 8) |
         (static_cast<uint32_t>(data[p + 2]) << 16) | (static_cast<uint32_t>(data[p + 3]) << 24);
}

void SetByte(TBytes& data, int64_t pos, uint8_t value) {
  Check(data, pos, 1);
  data[static_cast<size_t>(pos)] = value;
}

void SetWord(TBytes& data, int64_t pos, uint16_t value) {
  Check(data, pos, 2);
  size_t p = static_cast<size_t>(pos);
  data[p] = static_cast<uint8_t>(value);
  data[p + 1] = static_cast<uint8_t>(value >> 8);
}

void SetCardinal(TBytes& data, int64_t pos, uint32_t value) {
  Check(data, pos, 4);
  size_t p = static_cast<size_t>(pos);
  for (int i = 0; i < 4; ++i) data[p + i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace byte_fields

uint16_t TRecordHeader::Get_Size() const {
  if (FSize > MaxDataSize) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
  return FSize;
}

void TBaseRecord::SaveToPxl(TPxlStream&, int32_t, TPxlSaveData&) {}

int32_t TBaseRecord::CompareTo(const TBaseRecord*) const { return 0; }

std::unique_ptr<TBaseRecord> TBaseRecord::Clone(const TBaseRecord* record, TSheetInfo* sheetInfo) {
  if (!record) return nullptr;
  return record->DoCopyTo(sheetInfo);
}

TxBaseRecord::TxBaseRecord(int32_t id, TBytes data, std::unique_ptr<TContinueRecord>& continueRec)
    : Id(id), Data(std::move(data)), ContinueRec(std::move(continueRec)) {}

TxBaseRecord::TxBaseRecord(int32_t id, TBytes data) : Id(id), Data(std::move(data)) {}

TxBaseRecord::~TxBaseRecord() {
  // Unlink the chain part by part, so a chain of any length is freed flat.
  std::unique_ptr<TContinueRecord> part = std::move(ContinueRec);
  while (part) {
    std::unique_ptr<TContinueRecord> next = std::move(part->ContinueRec);
    part = std::move(next);
  }
}

uint16_t TxBaseRecord::GetWord(int32_t pos) const { return byte_fields::GetWord(Data, pos); }
int16_t TxBaseRecord::GetInt16(int32_t pos) const { return static_cast<int16_t>(GetWord(pos)); }
void TxBaseRecord::SetWord(int32_t pos, int32_t value) {
  byte_fields::SetWord(Data, pos, static_cast<uint16_t>(value & 0xFFFF));
}
uint32_t TxBaseRecord::GetCardinal(int32_t pos) const { return byte_fields::GetCardinal(Data, pos); }
void TxBaseRecord::SetCardinal(int32_t pos, uint32_t value) { byte_fields::SetCardinal(Data, pos, value); }

TBytes TxBaseRecord::GetArray(int32_t pos, int32_t count) const {
  if (pos < 0 || count < 0 || pos > DataSize() || count > DataSize() - pos) throw ERangeError(u"Range check error");
  return TBytes(Data.begin() + pos, Data.begin() + pos + count);
}

void TxBaseRecord::AddContinue(std::unique_ptr<TContinueRecord> part) {
  if (ContinueRec) XlsMessages::ThrowException(TXlsErr::ErrInternal);
  ContinueRec = std::move(part);
}

std::unique_ptr<TContinueRecord> TxBaseRecord::CloneChain() const {
  std::unique_ptr<TContinueRecord> head;
  TxBaseRecord* tail = nullptr;
  for (const TContinueRecord* p = ContinueRec.get(); p; p = p->ContinueRec.get()) {
    auto copy = std::make_unique<TContinueRecord>(p->Id, p->Data);
    TContinueRecord* raw = copy.get();
    if (tail)
      tail->ContinueRec = std::move(copy);
    else
      head = std::move(copy);
    tail = raw;
  }
  return head;
}

void TxBaseRecord::CopyRawInto(TxBaseRecord& target) const {
  target.Id = Id;
  target.Data = Data;
  target.ContinueRec = CloneChain();
}

std::unique_ptr<TBaseRecord> TxBaseRecord::DoCopyTo(TSheetInfo*) const {
  auto copy = std::make_unique<TxBaseRecord>(Id, Data);
  copy->ContinueRec = CloneChain();
  return copy;
}

std::unique_ptr<TBaseRecord> TContinueRecord::DoCopyTo(TSheetInfo*) const {
  auto copy = std::make_unique<TContinueRecord>(Id, Data);
  copy->ContinueRec = CloneChain();
  return copy;
}

void TxBaseRecord::SaveDataToStream(IDataStream& dataStream, const TBytes& bytes) const {
  dataStream.WriteHeader(static_cast<uint16_t>(Id), static_cast<uint16_t>(Data.size()));
  if (!bytes.empty()) dataStream.Write(bytes.data(), bytes.size());
}

void TxBaseRecord::SaveToStream(IDataStream& dataStream, TSaveData&, int32_t) {
  // Written iteratively, record then each continuation in chain order.
  for (const TxBaseRecord* r = this; r; r = r->ContinueRec.get()) r->SaveDataToStream(dataStream, r->Data);
}

int32_t TxBaseRecord::TotalSize() const {
  int32_t total = 0;
  for (const TxBaseRecord* r = this; r; r = r->ContinueRec.get()) total += r->DataSize() + TRecordHeader::Len;
  return total;
}

int32_t TxBaseRecord::TotalSizeNoHeaders() const {
  int32_t total = 0;
  for (const TxBaseRecord* r = this; r; r = r->ContinueRec.get()) total += r->DataSize();
  return total;
}

std::unique_ptr<TBaseRecord> TNotStorableRecord::DoCopyTo(TSheetInfo*) const {
  TZozMessages::ThrowException(TZozErr::ErrInternal);
}
void TNotStorableRecord::SaveToStream(IDataStream&, TSaveData&, int32_t) {
  TZozMessages::ThrowException(TZozErr::ErrInternal);
}
int32_t TNotStorableRecord::TotalSize() const { TZozMessages::ThrowException(TZozErr::ErrInternal); }
int32_t TNotStorableRecord::TotalSizeNoHeaders() const {
  TZozMessages::ThrowException(TZozErr::ErrInternal);
}

void Biff8Utils::CheckXF(int32_t xf) {
  if (xf < 0 || xf > 4050) XlsMessages::ThrowException(TXlsErr::ErrTooManyXFDefs);
}

}  // namespace dedodiv
