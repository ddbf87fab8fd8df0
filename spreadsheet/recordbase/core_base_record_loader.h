#pragma once
// What the record layer asks of the BIFF8 record loader: the next record of
// the workbook stream. The loader itself reads headers, data and CONTINUE
// records from the compound file; record readers only see this operation.

#include <cstdint>
#include <memory>

namespace dedodiv {

class TxBaseRecord;

class TCoreBaseRecordLoader {
 public:
  virtual ~TCoreBaseRecordLoader() = default;
  // The next record of the stream (with the CONTINUE records behind it) as a
  // raw record, or none at the end of the stream.
  virtual std::unique_ptr<TxBaseRecord> LoadxBaseRecord() = 0;
  // The id of the record LoadxBaseRecord would read next; -1 at the end of
  // the stream or when the loader cannot tell.
  virtual int32_t PeekRecordId() const { return -1; }
};

}  // namespace dedodiv
