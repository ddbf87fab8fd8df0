#pragma once
// One relationship of an Open XML package part.

#include <cstdint>
#include <string>

namespace dedodiv {

enum class TTargetMode : uint8_t { Internal = 0, External = 1 };

struct TRelationship {
  std::u16string Id;
  std::u16string Target;   // as written in the relationship part
  std::u16string RelType;  // the relationship type URI
  TTargetMode TargetMode = TTargetMode::Internal;

  bool operator==(const TRelationship&) const = default;
};

}  // namespace dedodiv
