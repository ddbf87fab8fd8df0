#pragma once
// The comparer of cell values that finds repeated values in a list of
// cells: texts compare and hash ignoring case, every other kind as the
// value itself. One shared instance; it keeps no state.

#include <cstddef>
#include <cstdint>

#include "spreadsheet/values/cell_value.h"

namespace dedodiv {

class TObjectCaseInsensitiveComparer {
 public:
  static const TObjectCaseInsensitiveComparer& Instance();

  // Different kinds order by kind; numbers and dates by value, texts
  // ignoring case, false before true, errors by code; empty values and
  // formulas are equal within their kind.
  int32_t Compare(const TCellValue& a, const TCellValue& b) const;
  // Different kinds are unequal; texts equal ignoring case; formulas by
  // text, result and span.
  bool Equals(const TCellValue& a, const TCellValue& b) const;
  int32_t GetHashCode(const TCellValue& value) const;

  // Adapters for the standard containers.
  struct Hash {
    size_t operator()(const TCellValue& v) const noexcept {
      return size_t(uint32_t(Instance().GetHashCode(v)));
    }
  };
  struct Equal {
    bool operator()(const TCellValue& a, const TCellValue& b) const { return Instance().Equals(a, b); }
  };
};

}  // namespace dedodiv
