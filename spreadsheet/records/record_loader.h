#pragma once
// The record loaders: what the workbook, its globals and its sheets pull
// records from (TBaseRecordLoader), the loader of a binary record stream
// with its record dispatcher (TBinRecordLoader), and the BIFF8 loader,
// which reads the "Workbook" stream of a compound file, or a record stream
// held in memory, through TRecordInput.
//
// A loader always holds the header of the next record. Each record is read
// with the continuation records behind it (CONTINUE and its five kin) as
// one chain. A stream that ends without an EOF record reads as if one
// followed (a synthetic EOF of no data); fewer than 4 bytes after the last
// record are padding. The stream is untrusted: a record longer than the
// format allows is refused with ErrExcelInvalid and data cut short with
// ErrEofReached before anything is read from them. An encrypted stream
// (FILEPASS) is read through the engine the FILEPASS record makes in the
// load's encryption state; a loader without one refuses it.

#include <cstdint>
#include <memory>
#include <span>

#include "spreadsheet/records/base_record.h"
#include "spreadsheet/records/record_list.h"
#include "spreadsheet/records/core_base_record_loader.h"
#include "spreadsheet/records/record_input.h"

namespace dedodiv {

class RecordDispatcher;
class TBOFRecord;
class TEncryptionData;
class TSheet;
class TSST;
class TVirtualReader;
class TWorkbookGlobals;
class TWorkbookLoader;

// The row, column and XF of the cell record being loaded.
struct TRCX {
  int32_t rRow = 0;
  int32_t rCol = 0;
  int32_t rXF = 0;
};

// What the workbook and its sections ask of a record loader.
class TBaseRecordLoader : public TCoreBaseRecordLoader {
 public:
  // Reads the header of the next record; at the end of the stream the
  // header's id is 0 and Eof is true.
  virtual void ReadHeader() = 0;
  virtual bool Eof() const = 0;
  virtual const TRecordHeader& RecordHeader() const = 0;
  // The record the loader stands on as a BOF, or none when it is no BOF or
  // the stream has ended; the next header is read.
  virtual std::unique_ptr<TBOFRecord> LoadBOFRecord() = 0;
  // Reads the record the loader stands on and lets the dispatcher place it.
  virtual void LoadRecord(TRCX& rcx) = 0;
  // Reads the record the loader stands on into the list as it is; a BOF
  // raises the nesting level by one and an EOF lowers it.
  virtual void LoadUnsupportedRecord(TMiscRecordList& list, int32_t& level) = 0;
  virtual void SkipRecord() = 0;

  virtual void PushCurrentSheet(TSheet* sheet) = 0;
  virtual void PopCurrentSheet() = 0;
  virtual void EndReadingConditionalFormats() = 0;
  // The context that collects XF extensions while the globals are read.
  virtual void SetWorkbookLoader(TWorkbookLoader* workbookLoader) = 0;

  // The number of sheets read so far; set by the workbook.
  int32_t ActiveSheet = 0;
  // In virtual mode the reader the cells go to instead of their sheets
  // (not owned); none otherwise.
  TVirtualReader* VirtualReader = nullptr;
  // False only for single-sheet streams that keep workbook records in the
  // sheet's stream.
  virtual bool HasMultipleSheets() const { return true; }
  // Count and checksum of the XF records read.
  virtual int32_t XFCount() const = 0;
  virtual uint32_t XFCRC() const = 0;
};

// A loader of a binary record stream: owns the dispatcher that places the
// records it reads.
class TBinRecordLoader : public TBaseRecordLoader {
 public:
  explicit TBinRecordLoader(TWorkbookGlobals& globals);
  ~TBinRecordLoader() override;
  TBinRecordLoader(const TBinRecordLoader&) = delete;
  TBinRecordLoader& operator=(const TBinRecordLoader&) = delete;

  void PushCurrentSheet(TSheet* sheet) override;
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
