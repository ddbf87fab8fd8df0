#pragma once
// The copy generation a workbook keeps while records are copied between
// sheets: a copy operation advances the generation, a nested copy pushes a
// new level. Saved and restored whole.

#include <cstdint>

namespace dedodiv {

struct TCopiedGen {
  int32_t Level = 0;
  int32_t Generation = 0;

  void IncGeneration() { ++Generation; }
  void Push() {
    ++Level;
    Generation = 0;
  }
  friend bool operator==(const TCopiedGen&, const TCopiedGen&) = default;
};

}  // namespace dedodiv
