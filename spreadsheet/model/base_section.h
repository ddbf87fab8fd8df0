#pragma once
// One substream of a binary workbook: the globals or a sheet, opened by a
// BOF record and closed by an EOF record. Sizes are the bytes the section's
// writer produces, record headers and CONTINUE records included; the
// workbook places every sheet by them, so they must match the writer.

#include <cstdint>
#include <memory>

#include "spreadsheet/package/future_storage.h"
#include "spreadsheet/records/workbook_records.h"
#include "spreadsheet/values/cell_range.h"

namespace dedodiv {

class IDataStream;
class TPxlStream;
struct TSaveData;
struct TPxlSaveData;

class TBaseSection {
 public:
  TBaseSection() = default;
  virtual ~TBaseSection() = default;
  TBaseSection(const TBaseSection&) = delete;
  TBaseSection& operator=(const TBaseSection&) = delete;

  // BOF and EOF of the section (EOF is a macro name in C).
  std::unique_ptr<TBOFRecord> sBOF;
  std::unique_ptr<TEOFRecord> sEOF;
  // xlsx fragments of the section no reader interprets.
  std::unique_ptr<TFutureStorage> FutureStorage;

  // The save context carries the encryption and repeatable options.
  virtual int64_t TotalSize(TSaveData& saveData) = 0;
  virtual int64_t TotalRangeSize(int32_t sheetIndex, const TXlsCellRange& range, TSaveData& saveData) = 0;
  virtual void SaveToStream(IDataStream& dataStream, TSaveData& saveData) = 0;
  virtual void SaveRangeToStream(IDataStream& dataStream, TSaveData& saveData, int32_t sheetIndex,
                                 const TXlsCellRange& range) = 0;
  // The section in the Pocket Excel form.
  virtual void SaveToPxl(TPxlStream& pxlStream, TPxlSaveData& saveData) = 0;
};

}  // namespace dedodiv
