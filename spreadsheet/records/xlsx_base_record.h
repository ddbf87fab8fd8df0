#pragma once
// Records that exist only for xlsx, so that they can stand in the BIFF record
// lists: id 0, size 0, and nothing written when the workbook is saved as
// xls. `TFutureStorageListRecord` carries one kept Open XML fragment in such
// a list.

#include <memory>

#include "spreadsheet/package/future_storage.h"
#include "spreadsheet/recordbase/base_record.h"

namespace dedodiv {

class TXlsxBaseRecord : public TBaseRecord {
 public:
  // A copy of the same class; the sheet is not used.
  std::unique_ptr<TBaseRecord> DoCopyTo(TSheetInfo*) const override { return MemberwiseClone(); }
  virtual std::unique_ptr<TBaseRecord> MemberwiseClone() const = 0;
  int32_t Get_GetId() const override { return 0; }
  void SaveToStream(IDataStream&, TSaveData&, int32_t) override {}
  int32_t TotalSize() const override { return 0; }
  int32_t TotalSizeNoHeaders() const override { return 0; }
};

class TFutureStorageListRecord : public TXlsxBaseRecord {
 public:
  explicit TFutureStorageListRecord(TFutureStorageRecord aRecord) : Record(std::move(aRecord)) {}
  std::unique_ptr<TBaseRecord> MemberwiseClone() const override {
    return std::make_unique<TFutureStorageListRecord>(Record);
  }

  TFutureStorageRecord Record;
};

}  // namespace dedodiv
