#pragma once
// The record loader interface: what the workbook, its globals and its
// sheets pull records from (TBaseRecordLoader), and what the globals' load
// collects for after their EOF (TWorkbookLoader). The loaders of binary
// record streams are in xls/record_loader.h.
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

#include "spreadsheet/recordbase/base_record.h"
#include "spreadsheet/recordbase/record_list.h"
#include "spreadsheet/recordbase/core_base_record_loader.h"
#include "spreadsheet/formats/xf_ext.h"

namespace dedodiv {

class TBOFRecord;
class IRecordSheet;

// The reader that hands the cells of a workbook read in virtual mode to the
// application instead of their sheets (the model's TVirtualReader,
// model/virtual_reader.h): the loaders carry it to where cells are stored.
class IVirtualCellReader {
 public:
  virtual ~IVirtualCellReader() = default;
};

// What the globals' load collects for after their EOF.
class TWorkbookLoader {
 public:
  int32_t XFCount = -1;
  uint32_t XFCRC = 0;
  TBytes XFCRCData;  // the XFCRC record's data as read
  TXFExtRecordList XFExtList;
};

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

  virtual void PushCurrentSheet(IRecordSheet* sheet) = 0;
  virtual void PopCurrentSheet() = 0;
  virtual void EndReadingConditionalFormats() = 0;
  // The context that collects XF extensions while the globals are read.
  virtual void SetWorkbookLoader(TWorkbookLoader* workbookLoader) = 0;

  // The number of sheets read so far; set by the workbook.
  int32_t ActiveSheet = 0;
  // In virtual mode the reader the cells go to instead of their sheets
  // (not owned); none otherwise.
  IVirtualCellReader* VirtualReader = nullptr;
  // False only for single-sheet streams that keep workbook records in the
  // sheet's stream.
  virtual bool HasMultipleSheets() const { return true; }
  // Count and checksum of the XF records read.
  virtual int32_t XFCount() const = 0;
  virtual uint32_t XFCRC() const = 0;
};

}  // namespace dedodiv
