#pragma once
// One substream of a binary workbook: the globals or a sheet, opened by a
// BOF record and closed by an EOF record. The .xls writer (xls/) writes
// each section in its record order, in BIFF8 and in the Pocket Excel form.

#include <cstdint>
#include <memory>

#include "spreadsheet/package/future_storage.h"
#include "spreadsheet/records/workbook_records.h"
#include "spreadsheet/values/cell_range.h"

namespace dedodiv {

class IDataStream;
struct TSaveData;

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
};

}  // namespace dedodiv
