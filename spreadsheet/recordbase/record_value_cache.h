#pragma once
// The value cache of a record list that shares equal records: record value
// to list position. Its keys are the list's own records, so an entry is
// replaced whole (key and position) and is dropped before its record leaves
// the list.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace dedodiv {

// Hash(const T*) gives the record's value hash; Equal(a, b) compares values.
template <class T, class Hash, class Equal>
class TRecordValueCache {
 public:
  // The cached position of a record equal to value, or -1.
  int32_t Find(const T& value) const {
    auto it = FMap.find(&value);
    return it == FMap.end() ? -1 : it->second;
  }
  bool Empty() const { return FMap.empty(); }
  void Clear() { FMap.clear(); }

  // After record was put at index of a list that now holds count records.
  void Added(const T* record, int32_t index, int32_t count) {
    if (index < count - 1) Shift(index, 1);
    Set(record, index);
  }
  // Before the record at index leaves the list.
  void Deleting(const T* record, int32_t index, const std::vector<std::unique_ptr<T>>& items) {
    if (FMap.empty()) return;
    Shift(index + 1, -1);
    Replace(record, index, true, items);
  }
  // Maps the record's value to index, replacing an entry of an equal value.
  void Set(const T* record, int32_t index) {
    FMap.erase(record);
    FMap.emplace(record, index);
  }
  // Drops the entry of the record at index when it names index, and names
  // the first other equal record instead (at its position once index is
  // gone when shifted is set).
  void Replace(const T* record, int32_t index, bool shifted, const std::vector<std::unique_ptr<T>>& items) {
    auto it = FMap.find(record);
    if (it == FMap.end() || it->second != index) return;
    FMap.erase(it);
    for (size_t i = 0; i < items.size(); ++i) {
      const T* other = items[i].get();
      if (int32_t(i) == index || !other || !Equal()(other, record)) continue;
      FMap.emplace(other, shifted && int32_t(i) > index ? int32_t(i) - 1 : int32_t(i));
      return;
    }
  }

 private:
  void Shift(int32_t from, int32_t delta) {
    for (auto& entry : FMap)
      if (entry.second >= from) entry.second += delta;
  }

  std::unordered_map<const T*, int32_t, Hash, Equal> FMap;
};

}  // namespace dedodiv
