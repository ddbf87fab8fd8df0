#pragma once
// A rectangular range of cells, bounds counted from 1.

#include <cstdint>

namespace dedodiv {

struct TXlsCellRange {
  bool HasValue = false;
  int32_t Top = 0;
  int32_t Left = 0;
  int32_t Bottom = 0;
  int32_t Right = 0;

  static TXlsCellRange Create(int32_t top, int32_t left, int32_t bottom, int32_t right) {
    TXlsCellRange r;
    r.HasValue = true;
    r.Top = top;
    r.Left = left;
    r.Bottom = bottom;
    r.Right = right;
    return r;
  }
};

}  // namespace dedodiv
