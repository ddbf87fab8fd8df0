#pragma once
// The library's sequences: a growable value list, an object list that may own
// its objects, a typed owning list with a comparer, a stack, a list sorted by
// key and the list algorithms of ListHelper.
//
// Every growing operation follows GetNextCapacity: 4 from empty, doubling
// below 1000, then steps of 1000. A bad index raises
// EArgumentOutOfRangeException "Index out of bounds" before the list
// changes; a count that would pass the int32 range raises EIntOverflow. No container locks.

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <limits>
#include <memory>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

#include "spreadsheet/core/comparers.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/object_base.h"

namespace dedodiv {

[[noreturn]] inline void ThrowIndexOutOfBounds() {
  throw EArgumentOutOfRangeException(u"Index out of bounds");
}

// A count computed in 64 bits, refused when it passes the int32 range.
inline int32_t CheckedCount(int64_t n) {
  if (n > std::numeric_limits<int32_t>::max() || n < std::numeric_limits<int32_t>::min())
    throw EIntOverflow(u"Integer overflow");
  return static_cast<int32_t>(n);
}

inline int32_t GetNextCapacity(int32_t n) {
  if (n <= 0) return 4;
  if (n < 1000) return n * 2;
  return CheckedCount(static_cast<int64_t>(n) + 1000);
}

class ListHelper;

template <class T>
class TuList {
  static_assert(!std::is_same_v<T, bool>, "use uint8_t for a list of flags");

 public:
  TuList() = default;
  explicit TuList(int32_t capacity) { SetCapacity(capacity); }
  virtual ~TuList() = default;
  TuList(const TuList&) = default;
  TuList& operator=(const TuList&) = default;

  int32_t Add(T item) {
    if (FCount == GetCapacity()) Reallocate(GetNextCapacity(FCount));
    FData[static_cast<size_t>(FCount)] = std::move(item);
    return FCount++;
  }

  const T& GetItem(int32_t index) const {
    CheckIndex(index);
    return FData[static_cast<size_t>(index)];
  }

  // Virtual so that an owning list frees the item it replaces, however reached.
  virtual void SetItem(int32_t index, T item) {
    CheckIndex(index);
    FData[static_cast<size_t>(index)] = std::move(item);
  }

  // Releases the storage.
  virtual void Clear() {
    std::vector<T>().swap(FData);
    FCount = 0;
  }

  // The capacity becomes the larger of n and Count.
  void SetCapacity(int32_t n) {
    const int32_t cap = std::max(n, FCount);
    if (cap != GetCapacity()) Reallocate(cap);
  }
  int32_t GetCapacity() const { return static_cast<int32_t>(FData.size()); }
  void TrimExcess() { SetCapacity(FCount); }
  int32_t Get_Count() const { return FCount; }

  // Exactly Count elements; the spare capacity is released.
  std::vector<T> ToArray() {
    TrimExcess();
    return FData;
  }

 protected:
  friend class ListHelper;

  void CheckIndex(int32_t index) const {
    if (index < 0 || index >= FCount) ThrowIndexOutOfBounds();
  }

  // Called with the items a removal took out of the list, after the list
  // closed the gap; an owning list frees them here.
  virtual void ItemsRemoved(std::span<T>) {}

  // Storage of exactly `capacity` slots; slots beyond Count are kept as far
  // as they fit.
  void Reallocate(int32_t capacity) {
    std::vector<T> data;
    data.reserve(static_cast<size_t>(capacity));
    const size_t keep = std::min(FData.size(), static_cast<size_t>(capacity));
    std::move(FData.begin(), FData.begin() + static_cast<std::ptrdiff_t>(keep), std::back_inserter(data));
    data.resize(static_cast<size_t>(capacity));
    FData.swap(data);
  }

  std::vector<T> FData;  // its length is the capacity
  int32_t FCount = 0;
};

template <class T>
class TFList : public TuList<T> {
 public:
  using TuList<T>::TuList;
};

// The list algorithms. A missing comparer means the type's default ordering.
class ListHelper {
 public:
  template <class T>
  static void Delete(TuList<T>& list, int32_t index) {
    list.CheckIndex(index);
    RemoveSlots(list, index, 1);
  }

  template <class T>
  static void DeleteRange(TuList<T>& list, int32_t index, int32_t count) {
    if (count == 0) return;
    if (index < 0 || index > list.FCount || count < 0 || static_cast<int64_t>(index) + count > list.FCount)
      ThrowIndexOutOfBounds();
    RemoveSlots(list, index, count);
  }

  template <class T>
  static void Insert(TuList<T>& list, int32_t index, T item) {
    if (index < 0 || index > list.FCount) ThrowIndexOutOfBounds();
    if (list.FCount == list.GetCapacity()) list.Reallocate(GetNextCapacity(list.FCount));
    auto first = list.FData.begin();
    std::move_backward(first + index, first + list.FCount, first + list.FCount + 1);
    list.FData[static_cast<size_t>(index)] = std::move(item);
    ++list.FCount;
  }

  template <class T>
  static void InsertRange(TuList<T>& list, int32_t index, std::span<const T> items) {
    if (items.empty()) return;
    if (index < 0 || index > list.FCount) ThrowIndexOutOfBounds();
    const int32_t n = CheckedCount(static_cast<int64_t>(items.size()));
    const int32_t total = CheckedCount(static_cast<int64_t>(list.FCount) + n);
    if (total > list.GetCapacity()) list.Reallocate(GetNextCapacity(total));
    auto first = list.FData.begin();
    std::move_backward(first + index, first + list.FCount, first + list.FCount + n);
    std::copy(items.begin(), items.end(), first + index);
    list.FCount = total;
  }

  template <class T>
  static void Remove(TuList<T>& list, const T& item, const IComparer<T>* comparer = nullptr) {
    const IComparer<T>& cmp = ComparerOrDefault(comparer);
    for (int32_t i = 0; i < list.FCount; ++i) {
      if (cmp.Compare(list.FData[static_cast<size_t>(i)], item) == 0) {
        Delete(list, i);
        return;
      }
    }
  }

  template <class T>
  static void Reverse(TuList<T>& list) {
    std::reverse(list.FData.begin(), list.FData.begin() + list.FCount);
  }

  // Unstable: equal elements may change order.
  template <class T>
  static void Sort(TuList<T>& list, const IComparer<T>* comparer = nullptr) {
    const IComparer<T>& cmp = ComparerOrDefault(comparer);
    std::sort(list.FData.begin(), list.FData.begin() + list.FCount,
              [&cmp](const T& a, const T& b) { return cmp.Compare(a, b) < 0; });
  }

  // Merge sort: elements that compare equal keep their order.
  template <class T>
  static void StableSort(TuList<T>& list, const IComparer<T>* comparer = nullptr) {
    const IComparer<T>& cmp = ComparerOrDefault(comparer);
    MergeSort(list.FData, list.FCount, [&cmp](const T& a, const T& b) { return cmp.Compare(a, b); });
  }

  // The index of the leftmost equal element, or the complement of the index
  // at which item would be inserted.
  template <class T>
  static int32_t BinarySearch(const TuList<T>& list, const T& item, const IComparer<T>* comparer = nullptr) {
    const IComparer<T>& cmp = ComparerOrDefault(comparer);
    return Search(list.FData, list.FCount, [&](const T& at) { return cmp.Compare(at, item); });
  }

  template <class T>
  static std::vector<T> ToArray(const TuList<T>& list) {
    return std::vector<T>(list.FData.begin(), list.FData.begin() + list.FCount);
  }

  static void AddManyInts(TuList<uint32_t>& list, uint32_t value, int32_t count) {
    if (count <= 0) return;
    const int32_t total = CheckedCount(static_cast<int64_t>(list.FCount) + count);
    if (total > list.GetCapacity()) list.Reallocate(GetNextCapacity(total));
    std::fill(list.FData.begin() + list.FCount, list.FData.begin() + total, value);
    list.FCount = total;
  }

  // Appends count little-endian 32-bit values read from bytes; the array
  // must hold 4 x count bytes (else ERangeError).
  static void AddArrayByte(TuList<uint32_t>& list, std::span<const uint8_t> bytes, int32_t count) {
    if (count <= 0) return;
    if (static_cast<uint64_t>(count) * 4 > bytes.size()) throw ERangeError(u"Range check error");
    const int32_t total = CheckedCount(static_cast<int64_t>(list.FCount) + count);
    if (total > list.GetCapacity()) list.Reallocate(GetNextCapacity(total));
    for (int32_t i = 0; i < count; ++i) {
      const uint8_t* p = bytes.data() + static_cast<size_t>(i) * 4;
      list.FData[static_cast<size_t>(list.FCount + i)] =
          p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
    }
    list.FCount = total;
  }

  // Binary search over the first count elements; compareAt(element) gives
  // the element's order against the searched one.
  template <class T, class CompareAt>
  static int32_t Search(const std::vector<T>& data, int32_t count, CompareAt compareAt) {
    int32_t lo = 0;
    int32_t hi = count - 1;
    bool found = false;
    while (lo <= hi) {
      const int32_t mid = lo + (hi - lo) / 2;
      const int32_t c = compareAt(data[static_cast<size_t>(mid)]);
      if (c < 0) {
        lo = mid + 1;
      } else {
        hi = mid - 1;
        if (c == 0) found = true;
      }
    }
    return found ? lo : ~lo;
  }

  // Top-down merge sort of the first count elements; on a tie the left
  // element wins.
  template <class T, class Compare>
  static void MergeSort(std::vector<T>& data, int32_t count, Compare compare) {
    if (count < 2) return;
    std::vector<T> scratch(static_cast<size_t>(count));
    MergeSortRange(data, scratch, 0, count, compare);
  }

 private:
  // Takes [index, index + count) out: the items rotate to the end of the
  // used slots, the list lets go of them (an owning list frees them), and
  // the slots are reset.
  template <class T>
  static void RemoveSlots(TuList<T>& list, int32_t index, int32_t count) {
    auto first = list.FData.begin();
    std::rotate(first + index, first + index + count, first + list.FCount);
    list.FCount -= count;
    const std::span<T> gone(list.FData.data() + list.FCount, static_cast<size_t>(count));
    list.ItemsRemoved(gone);
    for (T& slot : gone) slot = T();
  }

  template <class T, class Compare>
  static void MergeSortRange(std::vector<T>& data, std::vector<T>& scratch, int32_t lo, int32_t hi,
                             Compare& compare) {
    if (hi - lo < 2) return;
    const int32_t mid = lo + (hi - lo) / 2;
    MergeSortRange(data, scratch, lo, mid, compare);
    MergeSortRange(data, scratch, mid, hi, compare);
    int32_t i = lo, j = mid, k = lo;
    while (i < mid && j < hi) {
      if (compare(data[static_cast<size_t>(i)], data[static_cast<size_t>(j)]) > 0)
        scratch[static_cast<size_t>(k++)] = std::move(data[static_cast<size_t>(j++)]);
      else
        scratch[static_cast<size_t>(k++)] = std::move(data[static_cast<size_t>(i++)]);
    }
    while (i < mid) scratch[static_cast<size_t>(k++)] = std::move(data[static_cast<size_t>(i++)]);
    while (j < hi) scratch[static_cast<size_t>(k++)] = std::move(data[static_cast<size_t>(j++)]);
    std::move(scratch.begin() + lo, scratch.begin() + hi, data.begin() + lo);
  }
};

// A list of objects that owns them (frees them when they leave it) unless
// DontFree is set. Null items are allowed.
class TuObjectList : public TuList<TDedoDivObject*> {
 public:
  explicit TuObjectList(int32_t capacity = 0, bool ownsObjects = true) : FDontFree(!ownsObjects) {
    SetCapacity(capacity);
  }
  ~TuObjectList() override {
    if (!FDontFree) FreeRange(0, FCount);
  }
  TuObjectList(const TuObjectList&) = delete;
  TuObjectList& operator=(const TuObjectList&) = delete;

  bool Get_DontFree() const { return FDontFree; }
  void Set_DontFree(bool value) { FDontFree = value; }

  void Clear() override {
    if (!FDontFree) FreeRange(0, FCount);
    TuList::Clear();
  }

  // Replaces the object at index, freeing the previous one when owning.
  void SetItem(int32_t index, TDedoDivObject* obj) override {
    CheckIndex(index);
    TDedoDivObject*& slot = FData[static_cast<size_t>(index)];
    if (slot == obj) return;  // storing the same object again must not free it
    TDedoDivObject* old = slot;
    slot = obj;
    if (!FDontFree) delete old;
  }

  // Removal frees the object when owning, here and through ListHelper alike.
  void Delete(int32_t index) { ListHelper::Delete(*this, index); }

  void DeleteAndNotFree(int32_t index) {
    CheckIndex(index);
    FData[static_cast<size_t>(index)] = nullptr;  // nothing left to free
    ListHelper::Delete(*this, index);
  }

  void RemoveRange(int32_t index, int32_t count) {
    if (index < 0 || count < 0 || static_cast<int64_t>(index) + count > FCount) ThrowIndexOutOfBounds();
    ListHelper::DeleteRange(*this, index, count);
  }

  void Insert(int32_t index, TDedoDivObject* obj) { ListHelper::Insert<TDedoDivObject*>(*this, index, obj); }

  // The first index holding that very object, or -1.
  int32_t IndexOfPointer(const TDedoDivObject* obj) const {
    for (int32_t i = 0; i < FCount; ++i)
      if (FData[static_cast<size_t>(i)] == obj) return i;
    return -1;
  }

  void RemovePointer(const TDedoDivObject* obj) {
    const int32_t i = IndexOfPointer(obj);
    if (i >= 0) Delete(i);
  }

  // Replaces the reference without freeing the previous object.
  void SetButDontDestroy(int32_t index, TDedoDivObject* obj) { TuList::SetItem(index, obj); }

  // A smaller count frees (when owning) and clears the objects beyond it;
  // a larger one adds null items.
  void SetCount(int32_t n) {
    if (n < 0) ThrowIndexOutOfBounds();
    if (n < FCount) {
      ListHelper::DeleteRange(*this, n, FCount - n);
      return;
    }
    if (n > GetCapacity()) Reallocate(n);
    std::fill(FData.begin() + FCount, FData.begin() + n, nullptr);
    FCount = n;
  }

 protected:
  void ItemsRemoved(std::span<TDedoDivObject*> items) override {
    if (FDontFree) return;
    for (TDedoDivObject*& obj : items) {
      delete obj;
      obj = nullptr;
    }
  }

 private:
  void FreeRange(int32_t from, int32_t to) {
    for (int32_t i = from; i < to; ++i) {
      delete FData[static_cast<size_t>(i)];
      FData[static_cast<size_t>(i)] = nullptr;
    }
  }

  bool FDontFree;
};

// An object list of one class, with the ordering that Sort and BinarySearch use.
template <class T>
class TuVList : public TuObjectList {
  static_assert(std::is_base_of_v<TDedoDivObject, T>);

 public:
  explicit TuVList(int32_t capacity = 0, bool ownsObjects = true) : TuObjectList(capacity, ownsObjects) {}

  T* GetItemTyped(int32_t index) const { return static_cast<T*>(GetItem(index)); }
  void SetItemTyped(int32_t index, T* item) { SetItem(index, item); }

  void Sort() {
    const IComparer<T*>& cmp = Comparer();
    std::sort(FData.begin(), FData.begin() + FCount, [&cmp](TDedoDivObject* a, TDedoDivObject* b) {
      return cmp.Compare(static_cast<T*>(a), static_cast<T*>(b)) < 0;
    });
  }

  void StableSort(const IComparer<T*>& comparer) {
    TrimExcess();
    ListHelper::MergeSort(FData, FCount, [&comparer](TDedoDivObject* a, TDedoDivObject* b) {
      return comparer.Compare(static_cast<T*>(a), static_cast<T*>(b));
    });
  }

  int32_t BinarySearch(T* item) const {
    const IComparer<T*>& cmp = Comparer();
    return ListHelper::Search(FData, FCount,
                              [&](TDedoDivObject* at) { return cmp.Compare(static_cast<T*>(at), item); });
  }

  std::vector<T*> ToArray() const {
    std::vector<T*> out;
    out.reserve(static_cast<size_t>(FCount));
    for (int32_t i = 0; i < FCount; ++i) out.push_back(static_cast<T*>(FData[static_cast<size_t>(i)]));
    return out;
  }

  // Enumeration in list order.
  class Iterator {
   public:
    Iterator(const TuVList* list, int32_t pos) : FList(list), FPos(pos) {}
    T* operator*() const { return FList->GetItemTyped(FPos); }
    Iterator& operator++() {
      ++FPos;
      return *this;
    }
    bool operator!=(const Iterator& other) const { return FPos != other.FPos; }

   private:
    const TuVList* FList;
    int32_t FPos;
  };
  Iterator begin() const { return Iterator(this, 0); }
  Iterator end() const { return Iterator(this, FCount); }

 protected:
  const IComparer<T*>& Comparer() const {
    if (!FComparer) throw Exception(u"The list has no comparer");
    return *FComparer;
  }

  std::shared_ptr<const IComparer<T*>> FComparer;
};

// The library's standard owning typed list.
template <class T>
class TFVList : public TuVList<T> {
 public:
  TFVList() : TuVList<T>(4, true) {}
};

template <class T>
class TuStack {
  static_assert(!std::is_same_v<T, bool>, "use uint8_t for a stack of flags");

 public:
  void Push(T item) {
    if (FCount == static_cast<int32_t>(FData.size())) FData.resize(static_cast<size_t>(GetNextCapacity(FCount)));
    FData[static_cast<size_t>(FCount++)] = std::move(item);
  }

  T Pop() {
    if (FCount < 1) ThrowIndexOutOfBounds();
    T top = std::move(FData[static_cast<size_t>(FCount - 1)]);
    FData[static_cast<size_t>(--FCount)] = T();
    return top;
  }

  const T& Peek() const {
    if (FCount < 1) ThrowIndexOutOfBounds();
    return FData[static_cast<size_t>(FCount - 1)];
  }

  int32_t Get_Count() const { return FCount; }

  void Clear() {
    std::vector<T>().swap(FData);
    FCount = 0;
  }

 private:
  std::vector<T> FData;
  int32_t FCount = 0;
};

// Key-value pairs kept in ascending key order; keys are unique.
template <class K, class V>
class TuSortedList {
 public:
  explicit TuSortedList(std::shared_ptr<const IComparer<K>> comparer = nullptr)
      : FComparer(comparer ? std::move(comparer)
                           : std::shared_ptr<const IComparer<K>>(std::shared_ptr<void>(), &ComparerOrDefault<K>(nullptr))) {}

  // The position of the leftmost equal key, or the complement of the
  // insertion position; -1 for an empty list.
  int32_t IndexOfKey(const K& key) const {
    return ListHelper::Search(List.FData, List.FCount,
                              [&](const std::pair<K, V>& at) { return FComparer->Compare(at.first, key); });
  }

  // A key that is already present raises "Index out of bounds".
  void Add(const K& key, V value) {
    const int32_t i = IndexOfKey(key);
    if (i >= 0) ThrowIndexOutOfBounds();
    ListHelper::Insert(List, ~i, std::pair<K, V>(key, std::move(value)));
  }

  bool TryGetValue(const K& key, V& value) const {
    const int32_t i = IndexOfKey(key);
    if (i < 0) {
      value = V();
      return false;
    }
    value = List.GetItem(i).second;
    return true;
  }

  bool ContainsKey(const K& key) const { return IndexOfKey(key) >= 0; }

  // A missing key raises "Index out of bounds".
  void Remove(const K& key) {
    const int32_t i = IndexOfKey(key);
    if (i < 0) ThrowIndexOutOfBounds();
    ListHelper::Delete(List, i);
  }

  int32_t Get_Count() const { return List.Get_Count(); }
  const K& Keys(int32_t index) const { return List.GetItem(index).first; }
  const V& Values(int32_t index) const { return List.GetItem(index).second; }

 private:
  struct PairList : TuList<std::pair<K, V>> {
    friend class TuSortedList;
  };
  PairList List;
  std::shared_ptr<const IComparer<K>> FComparer;
};

class UInt32List : public TFList<uint32_t> {
 public:
  UInt32List() = default;
  // Sets the storage length to exactly n (not below Count).
  void Set_Capacity(int32_t n) {
    if (n < FCount) ThrowIndexOutOfBounds();
    Reallocate(n);
  }
  int32_t Get_Capacity() const { return GetCapacity(); }
};

class Int32List : public TFList<int32_t> {
 public:
  Int32List() = default;
};

class TDoubleList : public TDedoDivObject {
 public:
  int32_t Add(double value) { return FList.Add(value); }
  int32_t Get_Count() const { return FList.Get_Count(); }
  double Item(int32_t index) const { return FList.GetItem(index); }
  std::vector<double> ToArray() const { return ListHelper::ToArray(FList); }
  // Ascending numeric order.
  void Sort() { ListHelper::Sort(FList); }
  const char* ClassName() const noexcept override { return "TDoubleList"; }

 private:
  TFList<double> FList;
};

}  // namespace dedodiv
