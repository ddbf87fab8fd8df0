#include "spreadsheet/formats/border_fill_lists.h"

#include <utility>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/messages.h"

namespace dedodiv {

template <class T>
void TIndexedValueList<T>::CheckIndex(int32_t index) const {
  if (index < 0 || index >= Count()) throw ERangeError(u"Range check error");
}

template <class T>
T TIndexedValueList<T>::Item(int32_t index) const {
  CheckIndex(index);
  return FList[static_cast<size_t>(index)].Clone();
}

template <class T>
uint32_t TIndexedValueList<T>::RefCount(int32_t index) const {
  CheckIndex(index);
  return FRefCount[static_cast<size_t>(index)];
}

template <class T>
int32_t TIndexedValueList<T>::AddValue(const T& value) {
  auto it = FSearchList.find(value);
  if (it != FSearchList.end()) {
    ++FRefCount[static_cast<size_t>(it->second)];
    return it->second;
  }
  return Append(value);
}

template <class T>
int32_t TIndexedValueList<T>::Append(const T& value) {
  FList.push_back(value.Clone());
  int32_t index = Count() - 1;
  FSearchList[value] = index;
  FRefCount.push_back(1);
  return index;
}

template <class T>
int32_t TIndexedValueList<T>::ReplaceValue(int32_t index, const T& value, bool inPlaceAllowed, bool alwaysMapNew) {
  CheckIndex(index);
  size_t i = static_cast<size_t>(index);
  if (inPlaceAllowed && FRefCount[i] <= 1) {
    auto it = FSearchList.find(FList[i]);
    bool wasRepresentative = it != FSearchList.end() && it->second == index;
    if (wasRepresentative) FSearchList.erase(it);
    if (wasRepresentative || alwaysMapNew) FSearchList[value] = index;
    FList[i] = value.Clone();
    FRefCount[i] = 1;
    return index;
  }
  int32_t result = AddValue(value);
  if (result != index && FRefCount[i] > 0) --FRefCount[i];
  return result;
}

template <class T>
int32_t TIndexedValueList<T>::MakeUniqueValue(int32_t index, int32_t firstFixed) {
  if (index >= 0 && index < firstFixed) return index;
  CheckIndex(index);
  size_t i = static_cast<size_t>(index);
  auto it = FSearchList.find(FList[i]);
  if (it == FSearchList.end() || it->second == index) return index;
  if (FRefCount[i] > 0) --FRefCount[i];
  ++FRefCount[static_cast<size_t>(it->second)];
  return it->second;
}

template class TIndexedValueList<TZozBorders>;
template class TIndexedValueList<TZozFillPattern>;

int32_t TBorderList::AddForced(const TZozBorders& value) {
  if (!FList.empty()) return Append(value);
  FFirstForced = value.Clone();
  return Append(TZozBorders::Create());
}

int32_t TBorderList::KeepFirstForcedBorder() {
  std::optional<TZozBorders> first = std::move(FFirstForced);
  FFirstForced.reset();
  if (!first || *first == TZozBorders::Create()) return 0;
  return AddValue(*first);
}

int32_t TBorderList::AddOrReplaceBorder(int32_t index, const TZozBorders& value) {
  return ReplaceValue(index, value, true, false);
}

void TPatternList::CheckGradient(const TZozFillPattern& value) {
  if (value.Pattern == TZozPatternStyle::Gradient && !value.FGradient)
    XlsMessages::ThrowException(TXlsErr::ErrNullGradient);
}

int32_t TPatternList::Add(const TZozFillPattern& value) {
  CheckGradient(value);
  return AddValue(value);
}

int32_t TPatternList::AddForced(const TZozFillPattern& value) {
  if (FList.size() < 2) {
    TZozFillPattern fixed = TZozFillPattern::Create();
    fixed.Pattern = FList.empty() ? TZozPatternStyle::None : TZozPatternStyle::Gray16;
    return Append(fixed);
  }
  return Append(value);
}

int32_t TPatternList::AddOrReplacePattern(int32_t index, const TZozFillPattern& value) {
  CheckIndex(index);
  CheckGradient(value);
  return ReplaceValue(index, value, index > 1, true);
}

void TPatternList::EnsureRequiredFills() {
  if (FList.empty()) AddForced(TZozFillPattern::Create());
  if (FList.size() <= 1) AddForced(TZozFillPattern::Create());
}

}  // namespace dedodiv
