#pragma once
// What a row list tells the sheet's formula cache: a formula cell joined or
// left a row. The formula subsystem implements it.

#include <cstdint>

namespace dedodiv {

class TCellRecord;

class TFormulaCache {
 public:
  virtual ~TFormulaCache() = default;
  virtual void Add(TCellRecord* formula, int32_t row, int32_t col) = 0;
  virtual void Remove(TCellRecord* formula) = 0;
};

}  // namespace dedodiv
