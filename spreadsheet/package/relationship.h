#pragma once
// One relationship of an Open XML package part.

#include <cstdint>
#include <string>

#include "spreadsheet/core/comparers.h"
#include "spreadsheet/core/string_ops.h"

namespace dedodiv {

enum class TTargetMode : uint8_t { Internal = 0, External = 1 };

struct TRelationship {
  std::u16string Id;
  std::u16string Target;   // as written in the relationship part
  std::u16string RelType;  // the relationship type URI
  TTargetMode TargetMode = TTargetMode::Internal;

  bool operator==(const TRelationship&) const = default;
};

// Orders package relationships by Id, ordinal.
class TRelationshipComparer final : public IComparer<TRelationship> {
 public:
  int32_t Compare(const TRelationship& a, const TRelationship& b) const override {
    return String_Compare(a.Id, b.Id, StringComparison::Ordinal);
  }
};

}  // namespace dedodiv
