#pragma once
// What a row list tells the sheet's formula cache: a formula cell joined or
// left a row. The formula subsystem implements it.

namespace dedodiv {

class TCellRecord;

class TFormulaCache {
 public:
  virtual ~TFormulaCache() = default;
  virtual void Add(TCellRecord* formula) = 0;
  virtual void Remove(TCellRecord* formula) = 0;
};

}  // namespace dedodiv
