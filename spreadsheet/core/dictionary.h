#pragma once
// The library's chained hash dictionary. Entries live in one array whose
// length equals the number of buckets (at least 17, growing to the nearest
// integer to 1.5 x n + 1); chains are indices, removed slots are reused
// before the array grows, and enumeration walks the entry slots in slot
// order. A missing key or a duplicated one raises Exception.

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "spreadsheet/core/comparers.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/lists.h"
#include "spreadsheet/core/string_ops.h"

namespace dedodiv {

class TuBaseDictionary {
 public:
  virtual ~TuBaseDictionary() = default;
  int32_t Get_Count() const { return FCount; }
  int32_t BucketCount() const { return static_cast<int32_t>(Buckets.size()); }

  // The bucket count for a requested capacity: the nearest integer to
  // 1.5 x n + 1 (ties to even), at least 17.
  static int32_t CalcPrime(int32_t n) {
    const int64_t twice = 3 * static_cast<int64_t>(n) + 2;  // 2 x (1.5n + 1)
    int64_t r = twice / 2;
    if (twice % 2 != 0 && r % 2 != 0) ++r;  // a half rounds to the even neighbour
    return CheckedCount(std::max<int64_t>(r, 17));
  }

 protected:
  int32_t FullCount() const { return FCount + FreeCount; }
  void ResizeBuckets(int32_t n) { Buckets.assign(static_cast<size_t>(n), -1); }

  int32_t FCount = 0;
  std::vector<int32_t> Buckets;
  int32_t FreeList = -1;
  int32_t FreeCount = 0;
};

template <class K, class V>
class TuDictionary : public TuBaseDictionary {
 public:
  using TComparer = std::shared_ptr<const IEqualityComparer<K>>;

  explicit TuDictionary(TComparer comparer = nullptr) : TuDictionary(0, std::move(comparer)) {}
  TuDictionary(int32_t capacity, TComparer comparer)
      : FComparer(comparer ? std::move(comparer) : TDefaultEqualityComparer<K>::Instance()) {
    SetCapacity(capacity);
  }
  TuDictionary(const TuDictionary&) = delete;
  TuDictionary& operator=(const TuDictionary&) = delete;

  // Raises "Duplicated key in uDictionary" for a key that is present.
  void Add(const K& key, V value) { AddOrSetValue(key, std::move(value), true); }
  // Adds or replaces.
  void SetItem(const K& key, V value) { AddOrSetValue(key, std::move(value), false); }

  const V& GetItem(const K& key) const {
    const int32_t i = Find(key).Index;
    // Under the library's root: a key read from a file may be missing.
    if (i < 0) throw EGeneralException(u"Key not found in uDictionary");
    return Entries[static_cast<size_t>(i)].Value;
  }

  bool TryGetValue(const K& key, V& value) const {
    const int32_t i = Find(key).Index;
    if (i < 0) {
      value = V();
      return false;
    }
    value = Entries[static_cast<size_t>(i)].Value;
    return true;
  }

  bool ContainsKey(const K& key) const { return Find(key).Index >= 0; }

  // A missing key is no error.
  void Remove(const K& key) {
    const Found f = Find(key);
    if (f.Index < 0) return;
    Entry& e = Entries[static_cast<size_t>(f.Index)];
    if (f.Previous < 0)
      Buckets[static_cast<size_t>(f.Bucket)] = e.Next;
    else
      Entries[static_cast<size_t>(f.Previous)].Next = e.Next;
    e.HashCode = -1;
    e.Next = FreeList;
    e.Key = K();
    V old = std::move(e.Value);
    e.Value = V();
    FreeList = f.Index;
    ++FreeCount;
    --FCount;
    if (OwnsObjects()) FreeValue(old);
  }

  void Clear() {
    if (OwnsObjects()) {
      for (int32_t i = 0; i < FullCount(); ++i) {
        Entry& e = Entries[static_cast<size_t>(i)];
        if (e.HashCode >= 0) {
          V old = std::move(e.Value);
          e.Value = V();
          FreeValue(old);
        }
      }
    }
    Entries.clear();
    FCount = 0;
    FreeList = -1;
    FreeCount = 0;
    SetCapacity(0);
  }

  struct Entry {
    int32_t HashCode = -1;  // -1 marks a free slot
    int32_t Next = -1;
    K Key{};
    V Value{};
  };

  // Walks the live entries in slot order.
  template <class Project>
  class View {
   public:
    class Iterator {
     public:
      Iterator(const TuDictionary* d, int32_t pos) : FDict(d), FPos(pos) { Skip(); }
      decltype(auto) operator*() const { return Project()(FDict->Entries[static_cast<size_t>(FPos)]); }
      Iterator& operator++() {
        ++FPos;
        Skip();
        return *this;
      }
      bool operator!=(const Iterator& o) const { return FPos != o.FPos; }

     private:
      void Skip() {
        while (FPos < FDict->FullCount() && FDict->Entries[static_cast<size_t>(FPos)].HashCode < 0) ++FPos;
      }
      const TuDictionary* FDict;
      int32_t FPos;
    };
    explicit View(const TuDictionary* d) : FDict(d) {}
    Iterator begin() const { return Iterator(FDict, 0); }
    Iterator end() const { return Iterator(FDict, FDict->FullCount()); }

   private:
    const TuDictionary* FDict;
  };
  struct KeyOf {
    const K& operator()(const Entry& e) const { return e.Key; }
  };
  struct ValueOf {
    const V& operator()(const Entry& e) const { return e.Value; }
  };
  struct PairOf {
    std::pair<const K&, const V&> operator()(const Entry& e) const { return {e.Key, e.Value}; }
  };

  View<KeyOf> Keys() const { return View<KeyOf>(this); }
  View<ValueOf> Values() const { return View<ValueOf>(this); }
  typename View<PairOf>::Iterator begin() const { return View<PairOf>(this).begin(); }
  typename View<PairOf>::Iterator end() const { return View<PairOf>(this).end(); }

 protected:
  virtual bool OwnsObjects() const { return false; }
  virtual void FreeValue(V& /*value*/) {}

  void SetCapacity(int32_t n) {
    ResizeBuckets(CalcPrime(n));
    Entries.resize(Buckets.size());
  }

 private:
  struct Found {
    int32_t Index = -1;
    int32_t Hash = 0;
    int32_t Bucket = 0;
    int32_t Previous = -1;
  };

  Found Find(const K& key) const {
    Found f;
    f.Hash = FComparer->GetHashCode(key) & 0x7FFFFFFF;
    f.Bucket = f.Hash % BucketCount();
    for (int32_t i = Buckets[static_cast<size_t>(f.Bucket)]; i >= 0; i = Entries[static_cast<size_t>(i)].Next) {
      const Entry& e = Entries[static_cast<size_t>(i)];
      if (e.HashCode == f.Hash && FComparer->Equals(e.Key, key)) {
        f.Index = i;
        return f;
      }
      f.Previous = i;
    }
    return f;
  }

  void Grow() {
    SetCapacity(BucketCount());
    for (int32_t i = 0; i < FCount; ++i) {
      Entry& e = Entries[static_cast<size_t>(i)];
      if (e.HashCode < 0) continue;
      const int32_t b = e.HashCode % BucketCount();
      e.Next = Buckets[static_cast<size_t>(b)];
      Buckets[static_cast<size_t>(b)] = i;
    }
  }

  void AddOrSetValue(const K& key, V value, bool raiseOnExisting) {
    Found f = Find(key);
    if (f.Index >= 0) {
      if (raiseOnExisting) throw EGeneralException(u"Duplicated key in uDictionary");
      Entry& e = Entries[static_cast<size_t>(f.Index)];
      V old = std::move(e.Value);
      e.Key = key;
      e.Value = std::move(value);
      bool sameObject = false;
      if constexpr (std::is_pointer_v<V>) sameObject = old == e.Value;  // storing it again must not free it
      if (OwnsObjects() && !sameObject) FreeValue(old);
      return;
    }
    int32_t slot;
    if (FreeCount < 1) {
      if (FCount == static_cast<int32_t>(Entries.size())) {
        Grow();
        f.Bucket = f.Hash % BucketCount();
      }
      slot = FCount;
    } else {
      slot = FreeList;
      FreeList = Entries[static_cast<size_t>(slot)].Next;
      --FreeCount;
    }
    ++FCount;
    Entry& e = Entries[static_cast<size_t>(slot)];
    e.HashCode = f.Hash;
    e.Next = Buckets[static_cast<size_t>(f.Bucket)];
    e.Key = key;
    e.Value = std::move(value);
    Buckets[static_cast<size_t>(f.Bucket)] = slot;
  }

  std::vector<Entry> Entries;
  TComparer FComparer;
};

template <class K, class V>
class TFDictionary : public TuDictionary<K, V> {
 public:
  using TuDictionary<K, V>::TuDictionary;
};

// A dictionary that owns (frees) its object values unless DontFree is set.
template <class K, class T>
class TFVDictionary : public TuDictionary<K, T*> {
 public:
  using TuDictionary<K, T*>::TuDictionary;
  ~TFVDictionary() override { this->Clear(); }

  bool Get_DontFree() const { return FDontFree; }
  void Set_DontFree(bool value) { FDontFree = value; }

 protected:
  bool OwnsObjects() const override { return !FDontFree; }
  void FreeValue(T*& value) override {
    delete value;
    value = nullptr;
  }

 private:
  bool FDontFree = false;
};

class StringStringHashtable : public TFDictionary<UString, UString> {
 public:
  StringStringHashtable() : TFDictionary(TZozStringComparer::Ordinal()) {}
};

class StringIntHashtable : public TFDictionary<UString, int32_t> {
 public:
  StringIntHashtable() : TFDictionary(TZozStringComparer::Ordinal()) {}
};

class TCaseInsensitiveHashtableStrInt : public TFDictionary<UString, int32_t> {
 public:
  TCaseInsensitiveHashtableStrInt() : TFDictionary(TCaseInsensitiveStringComparer::Instance()) {}
};

class IntStringHashtable : public TFDictionary<int32_t, UString> {
 public:
  IntStringHashtable() = default;
};

}  // namespace dedodiv
