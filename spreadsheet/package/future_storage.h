#pragma once
// Open XML fragments that a reader did not interpret, kept with the object
// they came with so that a save can write them back.

#include <memory>
#include <string>
#include <vector>

namespace dedodiv {

using UString = std::u16string;

// One kept fragment: its XML text and the names of the parts it relates to.
struct TFutureStorageRecord {
  UString Xml;
  std::vector<UString> RelatedParts;

  friend bool operator==(const TFutureStorageRecord&, const TFutureStorageRecord&) = default;
};

class TFutureStorage {
 public:
  std::vector<TFutureStorageRecord> Records;

  // Creates the holder when there is none and appends the fragment; no
  // fragment adds nothing.
  static void Add(std::unique_ptr<TFutureStorage>& storage, const TFutureStorageRecord* record) {
    if (!record) return;
    if (!storage) storage = std::make_unique<TFutureStorage>();
    storage->Records.push_back(*record);
  }
  // An independent deep copy; none for none.
  static std::unique_ptr<TFutureStorage> Clone(const TFutureStorage* storage) {
    return storage ? std::make_unique<TFutureStorage>(*storage) : nullptr;
  }
  // Both absent, or both present with equal fragments.
  static bool Equals(const TFutureStorage* a, const TFutureStorage* b) {
    if (!a || !b) return a == b;
    return a->Records == b->Records;
  }
  int32_t GetHashCode() const { return static_cast<int32_t>(Records.size()); }
};

}  // namespace dedodiv
