#pragma once
// The typed, owning record list of the workbook globals and the sheets. It
// frees what it holds, announces every addition and removal to the
// subclasses (which keep indexes of other objects in step), and can be
// sorted with its comparer and searched by halving.

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "spreadsheet/core/messages.h"
#include "spreadsheet/recordbase/base_record.h"

namespace dedodiv {

// What the workbook writer needs of a list to save it.
class ISaveBiff8 {
 public:
  virtual ~ISaveBiff8() = default;
  virtual void SaveToStream(IDataStream& dataStream, TSaveData& saveData, int32_t row) = 0;
  virtual void SaveToPxl(TPxlStream& pxlStream, int32_t pass, TPxlSaveData& saveData) = 0;
};

template <class T>
class TBaseRecordList : public ISaveBiff8 {
 public:
  using TComparer = std::function<int32_t(const T*, const T*)>;

  explicit TBaseRecordList(TComparer comparer = nullptr) : FComparer(std::move(comparer)) { FList.reserve(4); }
  ~TBaseRecordList() override = default;
  TBaseRecordList(const TBaseRecordList&) = delete;
  TBaseRecordList& operator=(const TBaseRecordList&) = delete;

  int32_t Count() const { return static_cast<int32_t>(FList.size()); }

  T* Item(int32_t index) const {
    CheckIndex(index);
    return FList[static_cast<size_t>(index)].get();
  }
  T* operator[](int32_t index) const { return Item(index); }

  int32_t Add(std::unique_ptr<T> record) {
    T* raw = record.get();
    FList.push_back(std::move(record));
    FSorted = false;
    OnAdd(raw, Count() - 1);
    return Count() - 1;
  }

  void Insert(int32_t index, std::unique_ptr<T> record) {
    if (index < 0 || index > Count()) throw ERangeError(u"Range check error");
    T* raw = record.get();
    FList.insert(FList.begin() + index, std::move(record));
    OnAdd(raw, index);
  }

  // Replaces the record at index; the old one is announced and freed.
  void SetItem(int32_t index, std::unique_ptr<T> record) {
    CheckIndex(index);
    T* old = FList[static_cast<size_t>(index)].get();
    if (old) OnDelete(old, index);
    T* raw = record.get();
    FList[static_cast<size_t>(index)] = std::move(record);
    if (raw) OnAdd(raw, index);
  }

  virtual void Delete(int32_t index) {
    CheckIndex(index);
    T* rec = FList[static_cast<size_t>(index)].get();
    if (rec) OnDelete(rec, index);
    FList.erase(FList.begin() + index);
  }

  // Empties a slot and hands its record to the caller.
  std::unique_ptr<T> NilRecord(int32_t index) {
    CheckIndex(index);
    return std::move(FList[static_cast<size_t>(index)]);
  }

  virtual void Clear() {
    for (int32_t i = Count() - 1; i >= 0; --i)
      if (FList[static_cast<size_t>(i)]) OnDelete(FList[static_cast<size_t>(i)].get(), i);
    FList.clear();
  }

  virtual void Sort() {
    if (FComparer) {
      std::stable_sort(FList.begin(), FList.end(), [this](const std::unique_ptr<T>& a, const std::unique_ptr<T>& b) {
        return FComparer(a.get(), b.get()) < 0;
      });
    }
    FSorted = true;
  }
  bool Sorted() const { return FSorted; }

  // Binary search with the comparer, sorting first when needed.
  bool Find(const T* record, int32_t& index) {
    return FindBy([&](const T* item) { return FComparer ? FComparer(item, record) : 0; }, index);
  }

  // Binary search over the sorted list; compareToKey orders an item against the key.
  template <class F>
  bool FindBy(F compareToKey, int32_t& index) {
    if (!FSorted) Sort();
    int32_t lo = 0, hi = Count() - 1;
    while (lo <= hi) {
      int32_t mid = lo + (hi - lo) / 2;
      int32_t c = compareToKey(FList[static_cast<size_t>(mid)].get());
      if (c < 0)
        lo = mid + 1;
      else if (c > 0)
        hi = mid - 1;
      else {
        index = mid;
        return true;
      }
    }
    index = lo;
    return false;
  }

  virtual void CopyFrom(const TBaseRecordList<T>* source, TSheetInfo* sheetInfo) {
    if (!source) return;
    if (source == this) XlsMessages::ThrowException(TXlsErr::ErrInternal);
    FList.reserve(FList.size() + source->FList.size());
    for (int32_t i = 0; i < source->Count(); ++i) {
      std::unique_ptr<TBaseRecord> copy = CloneRecord(source->FList[static_cast<size_t>(i)].get(), sheetInfo);
      T* typed = dynamic_cast<T*>(copy.get());
      if (copy && !typed) XlsMessages::ThrowException(TXlsErr::ErrInternal);
      copy.release();
      FList.emplace_back(typed);
      if (typed) OnAdd(typed, static_cast<int32_t>(FList.size()) - 1);
    }
  }

  virtual int32_t Get_TotalSize() const {
    int32_t total = 0;
    for (int32_t i = Count() - 1; i >= 0; --i)
      if (FList[static_cast<size_t>(i)]) total += FList[static_cast<size_t>(i)]->TotalSize();
    return total;
  }

  virtual int32_t Get_TotalSizeNoHeaders() const {
    int32_t total = 0;
    for (int32_t i = Count() - 1; i >= 0; --i)
      if (FList[static_cast<size_t>(i)]) total += FList[static_cast<size_t>(i)]->TotalSizeNoHeaders();
    return total;
  }

  void SaveToStream(IDataStream& dataStream, TSaveData& saveData, int32_t row) override {
    for (auto& r : FList)
      if (r) r->SaveToStream(dataStream, saveData, row);
  }

  void SaveToPxl(TPxlStream& pxlStream, int32_t pass, TPxlSaveData& saveData) override {
    for (auto& r : FList)
      if (r) r->SaveToPxl(pxlStream, pass, saveData);
  }

 protected:
  virtual std::unique_ptr<TBaseRecord> CloneRecord(const T* record, TSheetInfo* sheetInfo) const {
    return TBaseRecord::Clone(record, sheetInfo);
  }
  virtual void OnAdd(T* /*record*/, int32_t /*index*/) {}
  virtual void OnDelete(T* /*record*/, int32_t /*index*/) {}

  void CheckIndex(int32_t index) const {
    if (index < 0 || index >= Count()) throw ERangeError(u"Range check error");
  }

  std::vector<std::unique_ptr<T>> FList;
  TComparer FComparer;
  bool FSorted = true;
};

// Records the model does not interpret, written back in the order read.
class TMiscRecordList : public TBaseRecordList<TBaseRecord> {};

}  // namespace dedodiv
