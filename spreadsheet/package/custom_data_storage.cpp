// The list of custom XML documents and its part numbering.

#include "spreadsheet/package/custom_data_storage.h"

#include <limits>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/string_ops.h"

namespace dedodiv {

namespace {

// The file name of a part name without its folder and extension.
std::u16string_view FileStem(std::u16string_view uri) {
  const size_t slash = uri.rfind(u'/');
  if (slash != std::u16string_view::npos) uri.remove_prefix(slash + 1);
  const size_t dot = uri.rfind(u'.');
  if (dot != std::u16string_view::npos) uri = uri.substr(0, dot);
  return uri;
}

}  // namespace

void TCustomDataStorageList::RemoveAt(int32_t index) {
  GetItems(index);
  FList.erase(FList.begin() + index);
}

TCustomDataStorage& TCustomDataStorageList::GetItems(int32_t index) const {
  if (index < 0 || index >= Get_Count()) throw ERangeError(u"Index out of bounds");
  return *FList[static_cast<size_t>(index)];
}

int32_t TCustomDataStorageList::GetItemNumber(std::u16string_view baseFileName, int32_t MaxId,
                                              std::u16string_view fn) {
  if (!StartsWith(fn, baseFileName, StringComparison::OrdinalIgnoreCase)) return MaxId;
  const std::u16string_view rest = fn.substr(baseFileName.size());
  if (rest.empty() || rest.size() > 11) return MaxId;
  int64_t n = 0;
  size_t i = 0;
  const bool negative = rest[0] == u'-';
  if (negative || rest[0] == u'+') i = 1;
  if (i == rest.size()) return MaxId;
  for (; i < rest.size(); ++i) {
    if (rest[i] < u'0' || rest[i] > u'9') return MaxId;
    n = n * 10 + (rest[i] - u'0');
  }
  if (negative) n = -n;
  if (n > std::numeric_limits<int32_t>::max() || n < std::numeric_limits<int32_t>::min()) return MaxId;
  return n > MaxId ? static_cast<int32_t>(n) : MaxId;
}

int32_t TCustomDataStorageList::Get_MaxPartId() const {
  int32_t result = 0;
  for (const auto& item : FList) {
    if (item->PartUri.empty()) continue;
    result = GetItemNumber(u"item", result, FileStem(item->PartUri));
    for (const auto& prop : item->CustomDataStorageProps)
      if (!prop->PartUri.empty()) result = GetItemNumber(u"itemProps", result, FileStem(prop->PartUri));
  }
  return result;
}

}  // namespace dedodiv
