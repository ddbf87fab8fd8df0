#pragma once
// A record copy typed as the record's own class: the copy operation of the
// record base returns the base, and each record's DoCopyTo makes an object
// of the same class.

#include <memory>

#include "spreadsheet/recordbase/base_record.h"

namespace dedodiv {

// None for none.
template <class T>
std::unique_ptr<T> CloneRecordAs(const T* record, TSheetInfo* sheetInfo) {
  if (!record) return nullptr;
  std::unique_ptr<TBaseRecord> copy = record->DoCopyTo(sheetInfo);
  return std::unique_ptr<T>(static_cast<T*>(copy.release()));
}

}  // namespace dedodiv
