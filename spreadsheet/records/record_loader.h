#pragma once
// The BIFF8 record loader: walks the records of a workbook stream held in
// memory (the "Workbook" stream of a compound file, already taken out of
// it), gathers each record with the CONTINUE records behind it and hands it
// to the record dispatcher, which puts it into the model.
//
// The stream is untrusted: a header that runs past the end, a record
// longer than the format allows or data cut short are refused with
// ErrExcelInvalid before anything is read from them. Encrypted streams
// (FILEPASS) are refused: this loader reads no encrypted data.

#include <cstdint>
#include <memory>
#include <span>

#include "spreadsheet/records/base_record.h"
#include "spreadsheet/records/record_list.h"
#include "spreadsheet/records/core_base_record_loader.h"

namespace dedodiv {

class RecordDispatcher;
class TBOFRecord;
class TSheet;
class TSST;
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
  // False only for single-sheet streams that keep workbook records in the
  // sheet's stream.
  virtual bool HasMultipleSheets() const { return true; }
  // Count and checksum of the XF records read.
  virtual int32_t XFCount() const = 0;
  virtual uint32_t XFCRC() const = 0;
};

class TXlsRecordLoader : public TBaseRecordLoader {
 public:
  // The loader reads `stream` (not copied: it must outlive the loader) into
  // the globals' tables and the sheets the workbook creates.
  TXlsRecordLoader(std::span<const uint8_t> stream, TWorkbookGlobals& globals);
  ~TXlsRecordLoader() override;

  void ReadHeader() override;
  bool Eof() const override { return FEof; }
  const TRecordHeader& RecordHeader() const override { return FHeader; }
  std::unique_ptr<TBOFRecord> LoadBOFRecord() override;
  void LoadRecord(TRCX& rcx) override;
  void LoadUnsupportedRecord(TMiscRecordList& list, int32_t& level) override;
  void SkipRecord() override;
  std::unique_ptr<TxBaseRecord> LoadxBaseRecord() override;

  void PushCurrentSheet(TSheet* sheet) override;
  void PopCurrentSheet() override;
  void EndReadingConditionalFormats() override;
  void SetWorkbookLoader(TWorkbookLoader* workbookLoader) override;

  int32_t XFCount() const override { return FXFCount; }
  uint32_t XFCRC() const override { return FXFCRC; }
  RecordDispatcher& Dispatcher() const { return *FDispatcher; }

 private:
  // The data of the record the loader stands on and its CONTINUE records;
  // the header of the record after them is read.
  TBytes ReadData(std::unique_ptr<TContinueRecord>& chain);
  TBytes TakeBytes(uint16_t size);

  std::span<const uint8_t> FStream;
  size_t FPos = 0;
  TRecordHeader FHeader;
  bool FEof = false;
  int32_t FXFCount = 0;
  uint32_t FXFCRC = 0;
  std::unique_ptr<RecordDispatcher> FDispatcher;
};

}  // namespace dedodiv
