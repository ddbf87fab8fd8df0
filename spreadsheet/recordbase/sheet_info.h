#pragma once
// The context that travels with every record copy between sheets and
// workbooks: the sheet indexes of the copy, the sheets and the workbook
// globals on both sides. It borrows everything it points to.

#include <cstdint>
#include <span>

#include "spreadsheet/recordbase/copied_gen.h"
#include "spreadsheet/recordbase/record_globals.h"
#include "spreadsheet/recordbase/record_sheet.h"

namespace dedodiv {

class TSheetInfo {
 public:
  TSheetInfo() = default;
  TSheetInfo(int32_t insSheet, int32_t sourceFormulaSheet, int32_t destFormulaSheet,
             IRecordGlobals* sourceGlobals, IRecordGlobals* destGlobals, IRecordSheet* sourceSheet,
             IRecordSheet* destSheet, bool semiAbsoluteMode);
  // The sheets are taken from the lists at the two formula-sheet indexes
  // when a list is given and the index is not negative.
  TSheetInfo(int32_t insSheet, int32_t sourceFormulaSheet, int32_t destFormulaSheet,
             IRecordGlobals* sourceGlobals, IRecordGlobals* destGlobals, std::span<IRecordSheet* const> sourceSheets,
             std::span<IRecordSheet* const> destSheets, bool semiAbsoluteMode);

  int32_t InsSheet = -1;
  int32_t SourceFormulaSheet = -1;
  int32_t DestFormulaSheet = -1;
  IRecordSheet* SourceSheet = nullptr;
  IRecordSheet* DestSheet = nullptr;
  IRecordGlobals* SourceGlobals = nullptr;
  IRecordGlobals* DestGlobals = nullptr;
  bool SemiAbsoluteMode = false;
  void* ObjectsInRange = nullptr;  // set by the drawing copy

  // Shared context of callers that copy without one: all indexes -1, no
  // sheets, no globals.
  static TSheetInfo& EmptyInstance();

  bool DiffWorkbook() const { return SourceGlobals != DestGlobals; }
  int32_t GetInsSheet() const { return InsSheet; }
  int32_t GetSourceFormulaSheet() const { return SourceFormulaSheet; }

  // The copy generation kept by the source globals (a zero generation
  // without them).
  TCopiedGen CopiedGen() const;
  void IncCopiedGen();
  TCopiedGen PushCopiedGen();
  void PopCopiedGen(const TCopiedGen& saved);

  // The index a differential format of the source has in the destination:
  // unchanged when negative or within one workbook; otherwise an equal
  // format of the destination or an appended copy.
  int32_t CopyDXF(int32_t index);
};

}  // namespace dedodiv
