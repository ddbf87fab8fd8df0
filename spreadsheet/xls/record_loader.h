#pragma once
// The loaders of binary record streams: the loader with its record
// dispatcher (TBinRecordLoader), and the BIFF8 loader, which reads the
// "Workbook" stream of a compound file, or a record stream held in memory,
// through TRecordInput. What they promise of the stream is said in
// records/record_loader.h.

#include <cstdint>
#include <memory>

#include "spreadsheet/records/record_input.h"
#include "spreadsheet/records/record_loader.h"

namespace dedodiv {

class RecordDispatcher;
class TEncryptionData;
class TWorkbookGlobals;

// A loader of a binary record stream: owns the dispatcher that places the
// records it reads.
class TBinRecordLoader : public TBaseRecordLoader {
 public:
  explicit TBinRecordLoader(TWorkbookGlobals& globals);
  ~TBinRecordLoader() override;
  TBinRecordLoader(const TBinRecordLoader&) = delete;
  TBinRecordLoader& operator=(const TBinRecordLoader&) = delete;

  void PushCurrentSheet(IRecordSheet* sheet) override;
  void PopCurrentSheet() override;
  void EndReadingConditionalFormats() override;
  void SetWorkbookLoader(TWorkbookLoader* workbookLoader) override;
  RecordDispatcher& Dispatcher() const { return *FDispatcher; }

 protected:
  std::unique_ptr<RecordDispatcher> FDispatcher;
};

class TXlsRecordLoader : public TBinRecordLoader {
 public:
  // The continuation ids: a record with one of them continues the record
  // before it.
  static bool IsContinueId(uint16_t id);

  // The loader reads `input` (a stream of a compound file or bytes in
  // memory; it must outlive the loader) into the globals' tables and the
  // sheets the workbook creates.
  TXlsRecordLoader(TRecordInput& input, TWorkbookGlobals& globals);
  ~TXlsRecordLoader() override;

  void ReadHeader() override;
  bool Eof() const override { return FEof; }
  const TRecordHeader& RecordHeader() const override { return FHeader; }
  std::unique_ptr<TBOFRecord> LoadBOFRecord() override;
  void LoadRecord(TRCX& rcx) override;
  void LoadUnsupportedRecord(TMiscRecordList& list, int32_t& level) override;
  void SkipRecord() override;
  std::unique_ptr<TxBaseRecord> LoadxBaseRecord() override;
  int32_t PeekRecordId() const override { return FEof ? -1 : int32_t(FHeader.Id); }

  int32_t XFCount() const override { return FXFCount; }
  uint32_t XFCRC() const override { return FXFCRC; }

  // The decryption state of this load (not owned; none refuses encrypted
  // streams).
  void SetEncryption(TEncryptionData* encryption) { FEncryption = encryption; }

 protected:
  // The data of the record the loader stands on and, when joinContinues,
  // its continuation records; the header of the record after them is held.
  TBytes ReadData(std::unique_ptr<TContinueRecord>& chain, bool joinContinues = true);
  TBytes TakeBytes();
  // The header after a record: the next one, or a synthetic EOF when the
  // stream ends without one.
  void NextHeader();
  // The held header states a data size that cannot be right: mended when
  // the record's kind has a fixed size and the stream reads on from there.
  void MendRecordSize();

  TRecordInput& FInput;
  TRecordHeader FHeader;
  bool FEof = false;
  // The held header is the EOF made up for a stream that ended without one.
  bool FSyntheticEof = false;
  int32_t FXFCount = 0;
  uint32_t FXFCRC = 0;
  TEncryptionData* FEncryption = nullptr;
};

}  // namespace dedodiv
