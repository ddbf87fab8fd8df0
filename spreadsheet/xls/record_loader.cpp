// Reading records from a BIFF8 record stream: header, data and the
// continuation records behind it, every length checked before it is read.

#include "spreadsheet/xls/record_loader.h"

#include <algorithm>

#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/string_format.h"
#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/formats/xf_ext.h"
#include "spreadsheet/model/encryption_settings.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/xls/encrypting_data_stream.h"
#include "spreadsheet/xls/record_dispatcher.h"
#include "spreadsheet/records/workbook_records.h"

namespace dedodiv {

// --- TBinRecordLoader ---

TBinRecordLoader::TBinRecordLoader(TWorkbookGlobals& globals)
    : FDispatcher(std::make_unique<RecordDispatcher>(nullptr, &globals, this, nullptr)) {
  ActiveSheet = -1;
}

TBinRecordLoader::~TBinRecordLoader() = default;

void TBinRecordLoader::PushCurrentSheet(IRecordSheet* sheet) { FDispatcher->PushCurrentSheet(TSheet::Of(sheet)); }
void TBinRecordLoader::PopCurrentSheet() { FDispatcher->PopCurrentSheet(); }
void TBinRecordLoader::EndReadingConditionalFormats() { FDispatcher->EndReadingConditionalFormats(); }
void TBinRecordLoader::SetWorkbookLoader(TWorkbookLoader* workbookLoader) {
  FDispatcher->WorkbookLoader = workbookLoader;
}

// --- TXlsRecordLoader ---

namespace {

// The data size of records whose size the format fixes (0 for the others).
int32_t FixedRecordSize(uint16_t id) {
  switch (id) {
    case Xlr::BOF: return 16;
    case Xlr::WINDOW1: return 18;
    case Xlr::XF: return 20;
    case Xlr::DIMENSIONS: return 14;
    case Xlr::ROW: return 16;
    case Xlr::NUMBER: return 14;
    case Xlr::RK: return 10;
    case Xlr::LABELSST: return 10;
    case Xlr::BLANK: return 6;
    case Xlr::BOOLERR: return 8;
    case Xlr::COLINFO: return 12;
    default: return 0;
  }
}

// True when the records from `at` follow one another to the end of the
// stream (fewer than a header's bytes after the last are padding) and the
// last of them is an EOF.
bool RecordsWalkToEnd(TRecordInput& input, int64_t at) {
  const int64_t end = input.Size();
  uint16_t lastId = 0;
  bool any = false;
  while (end - at >= TRecordHeader::Len) {
    uint8_t head[TRecordHeader::Len];
    if (!input.PeekAt(at, head, TRecordHeader::Len)) return false;
    const uint16_t size = uint16_t(head[2] | (head[3] << 8));
    if (size > TRecordHeader::MaxDataSize) return false;
    at += TRecordHeader::Len + size;
    if (at > end) return false;
    lastId = uint16_t(head[0] | (head[1] << 8));
    any = true;
  }
  return any && lastId == Xlr::EOF_;
}

// True when a BOF's data starts with the version of a BIFF8 substream.
bool IsBiff8Version(const TBytes& data) { return data.size() >= 2 && data[0] == 0x00 && data[1] == 0x06; }

}  // namespace

bool TXlsRecordLoader::IsContinueId(uint16_t id) {
  switch (id) {
    case 0x003C:  // CONTINUE
    case 0x043C:  // CONTINUEBIGNAME
    case 0x0812:  // CONTINUEFRT
    case 0x0875:  // CONTINUEFRT11
    case 0x087F:  // CONTINUEFRT12
    case 0x089F:  // CONTINUECRTMLFRT
      return true;
    default:
      return false;
  }
}

TXlsRecordLoader::TXlsRecordLoader(TRecordInput& input, TWorkbookGlobals& globals)
    : TBinRecordLoader(globals), FInput(input) {}

TXlsRecordLoader::~TXlsRecordLoader() = default;

void TXlsRecordLoader::ReadHeader() {
  FSyntheticEof = false;
  if (FInput.NextEof(TRecordHeader::Len - 1)) {
    // A few stray bytes after the last record are padding, not a record.
    FEof = true;
    FHeader = TRecordHeader();
    return;
  }
  uint8_t head[TRecordHeader::Len];
  FInput.Read(head, TRecordHeader::Len);
  FHeader.Id = uint16_t(head[0] | (head[1] << 8));
  FHeader.Set_Size(uint16_t(head[2] | (head[3] << 8)));
  FEof = false;
  const uint16_t size = FHeader.FSize;
  if (size > TRecordHeader::MaxDataSize || (size > 0 && FInput.NextEof(size - 1))) MendRecordSize();
}

void TXlsRecordLoader::MendRecordSize() {
  // A length no record may have, or one past the end of the stream, is
  // wrong; for a record whose size the format fixes it is taken as that
  // size when the records after it, read from there, lead to the stream's
  // last EOF. Otherwise the length stands and the read refuses it.
  const int32_t fixed = FixedRecordSize(FHeader.Id);
  if (fixed == 0 || fixed >= FHeader.FSize) return;
  if (!RecordsWalkToEnd(FInput, FInput.Position() + fixed)) return;
  const uint16_t stated = FHeader.FSize;
  FHeader.Set_Size(uint16_t(fixed));
  if (TDedoDivTrace::Get_HasListeners())
    TDedoDivTrace::Write(std::make_unique<TDedoDivErrorInfo>(
        TDedoDivError::RecoveryInvalidFormat,
        u"A record (id 0x" + FormatInt(u"X4", FHeader.Id) + u") states " + IntToString(stated) +
            u" bytes of data, past the end of the workbook stream: it was read with its fixed " +
            IntToString(fixed) + u" bytes, and the records after it from there."));
}

void TXlsRecordLoader::NextHeader() {
  const bool wasEof = FHeader.Id == Xlr::EOF_;
  ReadHeader();
  if (FEof && !wasEof) {
    // The stream ends without the EOF of its section: one is made up.
    FEof = false;
    FSyntheticEof = true;
    FHeader.Id = Xlr::EOF_;
    FHeader.Set_Size(0);
  }
}

TBytes TXlsRecordLoader::TakeBytes() {
  if (FEof) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
  if (FSyntheticEof) return TBytes();
  // More than a record may hold is refused here, before anything is read.
  TBytes data(FHeader.Get_Size());
  FInput.Read(data.data(), int64_t(data.size()));
  if (FHeader.Id == Xlr::BOF && FEncryption && FEncryption->Engine && data.size() >= 2 && !IsBiff8Version(data)) {
    // A BOF stays in clear, but some writers encipher the one that opens an
    // embedded chart: one that does not read in clear is read deciphered
    // when that reads as a BOF.
    const int32_t n = int32_t(data.size());
    TBytes plain = FEncryption->Engine->Decode(data, FInput.Position() - n, 0, n, n);
    if (IsBiff8Version(plain)) data = std::move(plain);
    return data;
  }
  if (FEncryption && FEncryption->Engine && !data.empty() && !TEncryptingDataStream::StaysPlain(FHeader.Id)) {
    const int32_t n = int32_t(data.size());
    const int64_t pos = FInput.Position() - n;
    TBytes plain = FEncryption->Engine->Decode(data, pos, 0, n, n);
    // A sheet's BOF offset in BOUNDSHEET stays as it was written.
    if (FHeader.Id == 0x0085) std::copy_n(data.begin(), std::min<size_t>(4, data.size()), plain.begin());
    data = std::move(plain);
  }
  return data;
}

TBytes TXlsRecordLoader::ReadData(std::unique_ptr<TContinueRecord>& chain, bool joinContinues) {
  TBytes data = TakeBytes();
  if (FSyntheticEof) {
    FEof = true;
    FSyntheticEof = false;
    FHeader = TRecordHeader();
    return data;
  }
  NextHeader();
  if (!joinContinues) return data;
  // The continuation parts are chained in order without recursion: each new
  // part goes behind the last one.
  TContinueRecord* last = nullptr;
  while (!FEof && !FSyntheticEof && IsContinueId(FHeader.Id)) {
    const uint16_t id = FHeader.Id;
    auto part = std::make_unique<TContinueRecord>(id, TakeBytes());
    TContinueRecord* raw = part.get();
    if (last)
      last->AddContinue(std::move(part));
    else
      chain = std::move(part);
    last = raw;
    NextHeader();
  }
  return data;
}

std::unique_ptr<TBOFRecord> TXlsRecordLoader::LoadBOFRecord() {
  if (FEof) return nullptr;
  const uint16_t id = FHeader.Id;
  std::unique_ptr<TContinueRecord> chain;
  TBytes data = ReadData(chain);
  FDispatcher->SetLastId(id);
  // Any other record is consumed.
  if (id != Xlr::BOF) return nullptr;
  return std::make_unique<TBOFRecord>(Xlr::BOF, std::move(data), chain);
}

void TXlsRecordLoader::LoadRecord(TRCX& rcx) {
  if (FEof) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
  const uint16_t id = FHeader.Id;
  if (id == Xlr::FILEPASS && !FEncryption) XlsMessages::ThrowException(TXlsErr::ErrNotSupportedEncryption);
  std::unique_ptr<TContinueRecord> chain;
  TBytes data = ReadData(chain);
  if (id == Xlr::FILEPASS) {
    // Every record after this one is deciphered with the engine it makes.
    FDispatcher->SetLastId(id);
    const TFilePassRecord filePass(id, std::move(data), false, chain);
    FEncryption->Engine.reset();
    FEncryption->CreateReadEngine(filePass);
    return;
  }
  if (id == Xlr::XF) {
    ++FXFCount;
    TXFCRCRecord::UpdateCRC(data, FXFCRC);
  }
  FDispatcher->SetLastId(id);
  FDispatcher->Dispatch(rcx, id, std::move(data), chain);
}

void TXlsRecordLoader::LoadUnsupportedRecord(TMiscRecordList& list, int32_t& level) {
  if (FEof) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
  const uint16_t id = FHeader.Id;
  std::unique_ptr<TContinueRecord> chain;
  // Continuation records stay records of their own here.
  TBytes data = ReadData(chain, false);
  if (id == Xlr::BOF) ++level;
  if (id == Xlr::EOF_) --level;
  list.Add(std::make_unique<TxBaseRecord>(id, std::move(data), chain));
}

void TXlsRecordLoader::SkipRecord() {
  std::unique_ptr<TContinueRecord> chain;
  ReadData(chain);
}

std::unique_ptr<TxBaseRecord> TXlsRecordLoader::LoadxBaseRecord() {
  if (FEof) return nullptr;
  const uint16_t id = FHeader.Id;
  std::unique_ptr<TContinueRecord> chain;
  TBytes data = ReadData(chain);
  FDispatcher->SetLastId(id);
  return std::make_unique<TxBaseRecord>(id, std::move(data), chain);
}

}  // namespace dedodiv
