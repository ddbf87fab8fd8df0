#pragma once
// The workbook's calculation settings. One workbook-wide copy, filled from
// whichever sheet's calculation block is read last and written, the same,
// into every worksheet, dialog sheet and macro sheet saved.

#include <cstdint>

#include "spreadsheet/core/core_enums.h"
#include "spreadsheet/recordbase/base_record.h"

namespace dedodiv {

class IDataStream;

class TCalcOptions {
 public:
  TSheetCalcMode CalcMode = TSheetCalcMode::Automatic;
  int32_t CalcCount = 100;
  bool A1RefMode = true;
  bool IterationEnabled = false;
  double Delta = 0.001;
  bool SaveRecalc = true;

  // CALCMODE, CALCCOUNT, REFMODE, ITERATION, DELTA and SAVERECALC, in
  // that order; CalcCount is written as its low 16 bits.
  void SaveToStream(IDataStream& dataStream) const;
  static constexpr int32_t TotalSize() { return 42; }

  // Stores the value of one loaded record of the block; false for a record
  // id outside it. Short data reads as 0 (false for the flags).
  bool LoadRecord(uint16_t id, const TBytes& data);
};

}  // namespace dedodiv
