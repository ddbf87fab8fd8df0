#pragma once
// Base of the records whose settings live in their own data bytes: the
// class keeps id, data and CONTINUE chain like a raw record, and a copy is
// of the same class. A class with fields beyond the bytes copies them in
// CopyFieldsTo.

#include <memory>

#include "spreadsheet/recordbase/base_record.h"

namespace dedodiv {

template <class Derived>
class TParsedRecord : public TxBaseRecord {
 public:
  using TxBaseRecord::TxBaseRecord;

  std::unique_ptr<TBaseRecord> DoCopyTo(TSheetInfo*) const override {
    auto copy = std::make_unique<Derived>(Id, Data);
    copy->ContinueRec = CloneChain();
    static_cast<const Derived*>(this)->CopyFieldsTo(*copy);
    return copy;
  }

 protected:
  void CopyFieldsTo(Derived&) const {}
};

}  // namespace dedodiv
