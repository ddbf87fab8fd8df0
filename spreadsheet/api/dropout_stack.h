#pragma once
// A bounded stack that forgets its oldest entries: a ring of Capacity slots
// keeping at most Capacity - 1 entries. A verifying recalculation traces the
// cells being evaluated in one, so a circular reference can be reported
// with the chain of cells that formed it, however deep the evaluation went.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "spreadsheet/core/messages.h"

namespace dedodiv {

template <class T>
class TDropoutStack {
 public:
  explicit TDropoutStack(int32_t capacity) : FItems(size_t(std::max(capacity, 1))) {}

  int32_t Capacity() const { return int32_t(FItems.size()); }
  // Pushes minus pops, the dropped entries included.
  int32_t VirtualCount() const { return FVirtualCount; }

  void Push(const T& item) {
    FItems[size_t(FLast)] = item;
    FLast = Next(FLast);
    ++FVirtualCount;
    if (FLast == FFirst) FFirst = Next(FFirst);
  }

  // The newest kept entry; once every kept entry is popped, empty records
  // until the pushes are used up; then ErrEmptyStack.
  T Pop() {
    if (FVirtualCount < 1) TZozMessages::ThrowException(TZozErr::ErrEmptyStack);
    --FVirtualCount;
    if (FLast == FFirst) return T();
    FLast = Prev(FLast);
    return FItems[size_t(FLast)];
  }

  int32_t StoredSize() const { return FLast >= FFirst ? FLast - FFirst : Capacity() + FLast - FFirst; }

  // The kept entries, oldest first.
  std::vector<T> ToArray() const {
    std::vector<T> result;
    result.reserve(size_t(StoredSize()));
    for (int32_t i = FLast; i != FFirst;) {
      i = Prev(i);
      result.push_back(FItems[size_t(i)]);
    }
    std::reverse(result.begin(), result.end());
    return result;
  }

 private:
  int32_t Next(int32_t i) const { return (i + 1) % Capacity(); }
  int32_t Prev(int32_t i) const { return (i + Capacity() - 1) % Capacity(); }

  std::vector<T> FItems;
  int32_t FFirst = 0;
  int32_t FLast = 0;
  int32_t FVirtualCount = 0;
};

}  // namespace dedodiv
