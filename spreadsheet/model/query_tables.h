#pragma once
// Query tables of an .xlsx sheet: how an external query (a text import, a
// web or database query) fills a range. Each is kept as the text of its part
// and written back as read; the sheet's own list is copied with the sheet,
// and a table may own one more. Range operations leave them alone: the range
// a query fills is its defined name's, which moves as names do.

#include <cstdint>
#include <string>
#include <vector>

namespace dedodiv {

using UString = std::u16string;

struct TXlsxQueryTable {
  UString Xml;  // the query-table part as read
};

// The query tables a sheet part relates, in the order read. A value: a copy
// is a copy of every query table.
class TXlsxQueryTableList {
 public:
  void Add(TXlsxQueryTable queryTable) { FList.push_back(std::move(queryTable)); }
  int32_t Get_Count() const { return static_cast<int32_t>(FList.size()); }
  const TXlsxQueryTable& Get_Item(int32_t index) const { return FList.at(static_cast<size_t>(index)); }
  void Clear() { FList.clear(); }
  auto begin() const { return FList.begin(); }
  auto end() const { return FList.end(); }

 private:
  std::vector<TXlsxQueryTable> FList;
};

}  // namespace dedodiv
