// Record base: raw records with their CONTINUE chains, the readers that run
// across the parts of a chain, and the BIFF8 row, column and format checks.

#include "spreadsheet/recordbase/base_record.h"

#include <algorithm>
#include <cstring>

#include "spreadsheet/core/byte_ops.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/recordbase/core_base_record_loader.h"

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
  return BitOps::GetWord(data, static_cast<int32_t>(pos));
}

uint32_t GetCardinal(const TBytes& data, int64_t pos) {
  Check(data, pos, 4);
  return BitOps::GetCardinal(data, static_cast<int32_t>(pos));
}

void SetByte(TBytes& data, int64_t pos, uint8_t value) {
  Check(data, pos, 1);
  data[static_cast<size_t>(pos)] = value;
}

void SetWord(TBytes& data, int64_t pos, uint16_t value) {
  Check(data, pos, 2);
  BitOps::SetWord(data, static_cast<int32_t>(pos), value);
}

void SetCardinal(TBytes& data, int64_t pos, uint32_t value) {
  Check(data, pos, 4);
  BitOps::SetCardinal(data, static_cast<int32_t>(pos), value);
}

}  // namespace byte_fields

uint16_t TRecordHeader::Get_Size() const {
  if (FSize > MaxDataSize) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
  return FSize;
}

void TBaseRecord::SaveToPxl(TPxlStream&, int32_t, TPxlSaveData&) {}

int32_t TBaseRecord::CompareTo(const TBaseRecord*) const { return 0; }

void TBaseRecord::ReleaseRecVirt() { delete this; }

void TBaseRecord::ReleaseRec(TBaseRecord* record) {
  if (record) record->ReleaseRecVirt();
}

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
  // A size the 16-bit header cannot hold would be written cut short.
  if (Data.size() > 0xFFFF) XlsMessages::ThrowException(TXlsErr::ErrInternal);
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

uint16_t TWordRecord::Value(const TBytes& data) {
  if (data.size() < 2) return 0;
  return byte_fields::GetWord(data, 0);
}

// --- BitOpsXls

namespace {

constexpr int32_t kHeaderFooterPictureSkip = 14;  // future-record header and flags of each follow-up record

[[noreturn]] void ThrowReadingRecord() { XlsMessages::ThrowException(TXlsErr::ErrReadingRecord); }

}  // namespace

void BitOpsXls::ReadMem(TxBaseRecord*& record, int32_t& pos, std::span<uint8_t> dest, int32_t destPos, int32_t count,
                        TCoreBaseRecordLoader* loader) {
  const bool skip = dest.empty();
  if (count < 0 || destPos < 0 || (!skip && static_cast<int64_t>(destPos) + count > static_cast<int64_t>(dest.size())))
    throw ERangeError(u"Range check error");
  if (!record) ThrowReadingRecord();
  while (count > 0) {
    const int32_t left = record->DataSize() - pos;
    if (left < 0 || pos < 0) ThrowReadingRecord();
    if (left == 0) {
      if (!record->ContinueRec) {
        if (!loader) ThrowReadingRecord();
        std::unique_ptr<TxBaseRecord> loaded = loader->LoadxBaseRecord();
        if (!loaded || loaded->Id != record->Id) ThrowReadingRecord();
        // The record joins the chain with its own parts behind it, so that
        // writing the chain back gives every byte that was read.
        auto part = std::make_unique<TContinueRecord>(loaded->Id, std::move(loaded->Data));
        part->ContinueRec = std::move(loaded->ContinueRec);
        record->AddContinue(std::move(part));
        record = record->ContinueRec.get();
        pos = record->Id == Xlr::HFPICTURE ? kHeaderFooterPictureSkip : 0;
      } else {
        record = record->ContinueRec.get();
        pos = 0;
      }
      continue;
    }
    const int32_t n = std::min(count, left);
    if (!skip) std::memcpy(dest.data() + destPos, record->Data.data() + pos, static_cast<size_t>(n));
    pos += n;
    destPos += n;
    count -= n;
  }
}

void BitOpsXls::ReadMem(TxBaseRecord*& record, int32_t& pos, TBytes& destArray, int32_t destPos, int32_t count,
                        TCoreBaseRecordLoader* loader) {
  if (count == 0) return;
  if (destArray.empty()) throw ERangeError(u"Range check error");
  ReadMem(record, pos, std::span<uint8_t>(destArray), destPos, count, loader);
}

void BitOpsXls::ReadMem(TxBaseRecord*& record, int32_t& pos, TBytes& destArray) {
  ReadMem(record, pos, destArray, 0, static_cast<int32_t>(destArray.size()), nullptr);
}

void BitOpsXls::IncWord(TBytes& data, int32_t pos, int32_t delta, int32_t max, TXlsErr errorCode) {
  int32_t value = byte_fields::GetWord(data, pos);
  IncWord(value, delta, max, errorCode);
  byte_fields::SetWord(data, pos, static_cast<uint16_t>(value));
}

void BitOpsXls::IncWord(int32_t& value, int32_t delta, int32_t max, TXlsErr errorCode) {
  const int64_t result = static_cast<int64_t>(value) + delta;
  if (result < 0 || result > max) XlsMessages::ThrowException(errorCode, {result + 1, static_cast<int64_t>(max) + 1});
  value = static_cast<int32_t>(result);
}

// --- Biff8Utils

namespace {

constexpr int32_t kBiff8LastRow = 0xFFFF;
constexpr int32_t kBiff8LastCol = 0xFF;

bool Keep() { return TZozConsts::Get_KeepMaxRowsAndColumnsWhenUpdating(); }

}  // namespace

int32_t Biff8Utils::ExpandBiff8Row(int32_t row) {
  return row == kBiff8LastRow && !Keep() ? TZozConsts::Max_Rows() : row;
}

int32_t Biff8Utils::ExpandBiff8Col(int32_t col) {
  return col == kBiff8LastCol && !Keep() ? TZozConsts::Max_Columns() : col;
}

int32_t Biff8Utils::CheckAndContractBiff8Row(int32_t row) {
  if (row == 0xFFFFF && !Keep()) return kBiff8LastRow;
  CheckRow(row);
  return row;
}

int32_t Biff8Utils::CheckAndContractBiff8Col(int32_t col) {
  if (col == 0x3FFF && !Keep()) return kBiff8LastCol;
  CheckCol(col);
  return col;
}

void Biff8Utils::CheckRow(int32_t row) {
  if (row < 0 || row > kBiff8LastRow)
    XlsMessages::ThrowException(TXlsErr::ErrTooManyRows, {static_cast<int64_t>(row) + 1, kBiff8LastRow + 1});
}

void Biff8Utils::CheckCol(int32_t col) {
  if (col < 0 || col > kBiff8LastCol)
    XlsMessages::ThrowException(TXlsErr::ErrTooManyColumns, {static_cast<int64_t>(col) + 1, kBiff8LastCol + 1});
}

int32_t Biff8Utils::CheckAndContractRelativeBiff8Row(int32_t offset) {
  if (offset < -32768 || offset > 32766)
    XlsMessages::ThrowException(TXlsErr::ErrTooManyRows, {offset, kBiff8LastRow + 1});
  return offset & 0xFFFF;
}

int32_t Biff8Utils::CheckAndContractRelativeBiff8Col(int32_t offset) {
  if (offset < -128 || offset > 126) XlsMessages::ThrowException(TXlsErr::ErrTooManyColumns, {offset, kBiff8LastCol + 1});
  return offset & 0xFF;
}

void Biff8Utils::CheckXF(int32_t xf) {
  if (xf < 0 || xf > 4050) XlsMessages::ThrowException(TXlsErr::ErrTooManyXFDefs);
}

void Biff8Utils::CheckChart(int32_t& value, bool& flag) {
  if (value < 0) {
    value = 0;
    flag = false;
  } else if (value > 4000) {
    value = 4000;
    flag = false;
  }
}

// --- Constants

int32_t XlsConsts::Get_MaxRowHeight() { return TZozConsts::MaxRowHeight(); }

int32_t XlsConsts::Get_MaxXFDefs() {
  return TZozConsts::Get_ExcelVersion() == TExcelVersion::v97_2003 ? 4050 : 0xFFFF;
}

bool XlsTokens::Is_tk_Operand(int32_t ptg) {
  int32_t id = ptg;
  if (id >= 0x60 && id <= 0x7D)
    id -= 0x40;
  else if (id >= 0x40 && id <= 0x5D)
    id -= 0x20;
  return id == 0x20 || (id >= 0x23 && id <= 0x25) || (id >= 0x2A && id <= 0x2D) || (id >= 0x39 && id <= 0x3D);
}

int32_t XlsEscherConsts::XlsImgConv(TXlsImgType type) {
  switch (type) {
    case TXlsImgType::Emf: return 2;
    case TXlsImgType::Wmf: return 3;
    case TXlsImgType::Jpeg: return 5;
    case TXlsImgType::Png: return 6;
    case TXlsImgType::Bmp: return 7;
    case TXlsImgType::Tiff: return 17;
    case TXlsImgType::Gif: return 16;
    default: return 1;
  }
}

int32_t XlsEscherConsts::XlsBlipHeaderConv(TXlsImgType type) {
  switch (type) {
    case TXlsImgType::Emf: return 0xF01A;
    case TXlsImgType::Wmf: return 0xF01B;
    case TXlsImgType::Jpeg: return 0xF01D;
    case TXlsImgType::Png: return 0xF01E;
    case TXlsImgType::Bmp: return 0xF01F;
    default: return 0xF019;
  }
}

int32_t XlsEscherConsts::XlsBlipSignConv(TXlsImgType type) {
  switch (type) {
    case TXlsImgType::Emf: return 0x3D4;
    case TXlsImgType::Wmf: return 0x216;
    case TXlsImgType::Jpeg: return 0x46A;
    case TXlsImgType::Png: return 0x6E0;
    case TXlsImgType::Bmp: return 0x7A8;
    default: return 0;
  }
}

}  // namespace dedodiv
