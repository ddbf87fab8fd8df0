// Reading records from a BIFF8 workbook stream in memory: header, data and
// the CONTINUE records behind it, every length checked against the bytes
// that remain.

#include "spreadsheet/records/record_loader.h"

#include "spreadsheet/core/messages.h"
#include "spreadsheet/formats/xf_ext.h"
#include "spreadsheet/xls/record_dispatcher.h"
#include "spreadsheet/records/workbook_records.h"

namespace dedodiv {

TXlsRecordLoader::TXlsRecordLoader(std::span<const uint8_t> stream, TWorkbookGlobals& globals)
    : FStream(stream), FDispatcher(std::make_unique<RecordDispatcher>(nullptr, &globals, this, nullptr)) {}

TXlsRecordLoader::~TXlsRecordLoader() = default;

void TXlsRecordLoader::ReadHeader() {
  if (FStream.size() - FPos < size_t(TRecordHeader::Len)) {
    // A few stray bytes after the last record are padding, not a record.
    FEof = true;
    FHeader = TRecordHeader();
    return;
  }
  FHeader.Id = uint16_t(FStream[FPos] | (FStream[FPos + 1] << 8));
  FHeader.Set_Size(uint16_t(FStream[FPos + 2] | (FStream[FPos + 3] << 8)));
  FPos += TRecordHeader::Len;
  FEof = false;
}

TBytes TXlsRecordLoader::TakeBytes(uint16_t size) {
  if (FEof) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
  if (FStream.size() - FPos < size) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
  TBytes data(FStream.begin() + std::ptrdiff_t(FPos), FStream.begin() + std::ptrdiff_t(FPos + size));
  FPos += size;
  return data;
}

TBytes TXlsRecordLoader::ReadData(std::unique_ptr<TContinueRecord>& chain) {
  TBytes data = TakeBytes(FHeader.Get_Size());
  ReadHeader();
  // The CONTINUE parts are chained in order without recursion: each new
  // part goes behind the last one.
  TContinueRecord* last = nullptr;
  while (!FEof && FHeader.Id == Xlr::CONTINUE) {
    auto part = std::make_unique<TContinueRecord>(Xlr::CONTINUE, TakeBytes(FHeader.Get_Size()));
    TContinueRecord* raw = part.get();
    if (last)
      last->AddContinue(std::move(part));
    else
      chain = std::move(part);
    last = raw;
    ReadHeader();
  }
  return data;
}

std::unique_ptr<TBOFRecord> TXlsRecordLoader::LoadBOFRecord() {
  if (FEof || FHeader.Id != Xlr::BOF) return nullptr;
  std::unique_ptr<TContinueRecord> chain;
  TBytes data = ReadData(chain);
  return std::make_unique<TBOFRecord>(Xlr::BOF, std::move(data), chain);
}

void TXlsRecordLoader::LoadRecord(TRCX& rcx) {
  if (FEof) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
  const uint16_t id = FHeader.Id;
  if (id == Xlr::FILEPASS) XlsMessages::ThrowException(TXlsErr::ErrNotSupportedEncryption);
  std::unique_ptr<TContinueRecord> chain;
  TBytes data = ReadData(chain);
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
  TBytes data = ReadData(chain);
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
  return std::make_unique<TxBaseRecord>(id, std::move(data), chain);
}

void TXlsRecordLoader::PushCurrentSheet(TSheet* sheet) { FDispatcher->PushCurrentSheet(sheet); }
void TXlsRecordLoader::PopCurrentSheet() { FDispatcher->PopCurrentSheet(); }
void TXlsRecordLoader::EndReadingConditionalFormats() { FDispatcher->EndReadingConditionalFormats(); }
void TXlsRecordLoader::SetWorkbookLoader(TWorkbookLoader* workbookLoader) {
  FDispatcher->WorkbookLoader = workbookLoader;
}

}  // namespace dedodiv
