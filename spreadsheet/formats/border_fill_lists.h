#pragma once
// The workbook's border sets and fills, which XFs refer to by index. Equal
// values share one entry, each entry counts the XFs using it so that an
// entry used by one XF can change in place, and the first entries are fixed:
// border 0 is the empty border set, fills 0 and 1 are None and Gray16.

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "spreadsheet/core/object_base.h"
#include "spreadsheet/values/zoz_format.h"

namespace dedodiv {

template <class T>
struct TValueHash {
  size_t operator()(const T& v) const { return static_cast<size_t>(static_cast<uint32_t>(v.GetHashCode())); }
};

// Shared store of TBorderList and TPatternList.
template <class T>
class TIndexedValueList : public TDedoDivObject {
 public:
  int32_t Count() const { return static_cast<int32_t>(FList.size()); }
  T Item(int32_t index) const;
  // The stored value itself, for reading without a copy.
  const T& ItemRef(int32_t index) const {
    CheckIndex(index);
    return FList[static_cast<size_t>(index)];
  }
  uint32_t RefCount(int32_t index) const;

 protected:
  int32_t AddValue(const T& value);
  int32_t Append(const T& value);  // forced: the appended value becomes the representative
  int32_t ReplaceValue(int32_t index, const T& value, bool inPlaceAllowed, bool alwaysMapNew);
  int32_t MakeUniqueValue(int32_t index, int32_t firstFixed);
  void CheckIndex(int32_t index) const;

  std::vector<uint32_t> FRefCount;
  std::vector<T> FList;
  std::unordered_map<T, int32_t, TValueHash<T>> FSearchList;
};

// Reading a file's border table: AddForced for every border element in file
// order, so that the file's border i is entry i; then, after the last one,
// KeepFirstForcedBorder once, and every XF whose border index is 0, the
// default XF included, moves to the index it returns. A file's first border
// is meant as it stands (other programs draw it on every cell whose XF names
// it), but entry 0 must stay empty.
class TBorderList : public TIndexedValueList<TZozBorders> {
 public:
  int32_t Add(const TZozBorders& value) { return AddValue(value); }
  // The first entry is always the empty border set, whatever is given; the
  // value given for it is remembered for KeepFirstForcedBorder.
  int32_t AddForced(const TZozBorders& value);
  // Where the remembered first forced border now lives: 0 when it is empty
  // (or nothing was remembered), else its entry, found or appended. The
  // remembered value is used up, so a second call answers 0.
  int32_t KeepFirstForcedBorder();
  int32_t AddOrReplaceBorder(int32_t index, const TZozBorders& value);
  int32_t MakeUnique(int32_t index) { return MakeUniqueValue(index, 1); }
  const char* ClassName() const noexcept override { return "TBorderList"; }

 private:
  std::optional<TZozBorders> FFirstForced;
};

class TPatternList : public TIndexedValueList<TZozFillPattern> {
 public:
  int32_t Add(const TZozFillPattern& value);
  // Entries 0 and 1 are always None and Gray16, whatever is given.
  int32_t AddForced(const TZozFillPattern& value);
  int32_t AddOrReplacePattern(int32_t index, const TZozFillPattern& value);
  int32_t MakeUnique(int32_t index) { return MakeUniqueValue(index, 2); }
  void EnsureRequiredFills();
  const char* ClassName() const noexcept override { return "TPatternList"; }

 private:
  static void CheckGradient(const TZozFillPattern& value);
};

}  // namespace dedodiv
