// The name-deletion ledger.

#include "spreadsheet/records/name_list.h"

#include "spreadsheet/core/dedodiv_exception.h"

namespace dedodiv {

TDeletedRanges::TDeletedRanges(int32_t nameCount)
    : FRefs(static_cast<size_t>(nameCount < 0 ? 0 : nameCount), false),
      FOffs(static_cast<size_t>(nameCount < 0 ? 0 : nameCount), 0),
      FNameLength(nameCount < 0 ? 0 : nameCount) {}

void TDeletedRanges::Check(int32_t i) const {
  if (i < 0 || i >= FNameLength) throw ERangeError(u"Range check error");
}

bool TDeletedRanges::Referenced(int32_t i) const {
  Check(i);
  return FRefs[static_cast<size_t>(i)];
}

void TDeletedRanges::Reference(int32_t i) {
  Check(i);
  FRefs[static_cast<size_t>(i)] = true;
}

void TDeletedRanges::AddNameForDelete(int32_t i) {
  Check(i);
  for (int32_t j = i; j < FNameLength; ++j) ++FOffs[static_cast<size_t>(j)];
}

int32_t TDeletedRanges::Offset(int32_t i) const {
  Check(i);
  return FOffs[static_cast<size_t>(i)];
}

bool TDeletedRanges::Get_NeedsUpdate() const { return FNameLength >= 1 && FOffs.back() != 0; }

}  // namespace dedodiv
