#pragma once
// The workbook globals as the records see them. Records, drawing objects,
// charts and conditional formats hold the globals of their workbook as this
// interface; the model's workbook globals (model/workbook_globals.h) are the
// one class that implements it.

#include <cstdint>

#include "spreadsheet/recordbase/copied_gen.h"

namespace dedodiv {

class IRecordReferences;
class TSheetInfo;
class TStyleStore;

// What copying and saving records asks of the globals of its workbook: the
// cell-format lists (fonts, number formats, XFs, differential formats,
// palette), the sheet count, the reference table and the copy generation.
class IRecordGlobals {
 public:
  virtual ~IRecordGlobals() = default;

  // The workbook's cell-format lists.
  virtual TStyleStore& StyleLists() = 0;
  virtual const TStyleStore& StyleLists() const = 0;
  // How many style XFs the workbook has.
  virtual int32_t StyleXFCount() const = 0;
  // The generation of the copy in progress, read by the copy contexts.
  virtual TCopiedGen& CopyGeneration() = 0;
  // How many sheets the workbook has.
  virtual int32_t Get_SheetCount() const = 0;
  // The workbook's 3-D and external reference table, or null.
  virtual IRecordReferences* ReferenceTable() const = 0;
  // This workbook's EXTERNSHEET entry for what entry externSheet of the
  // source workbook names, added when missing, for a formula copied from
  // sheet sourceFormulaSheet of the source to sheet destFormulaSheet of this
  // workbook; negative when it names nothing this workbook can hold.
  virtual int32_t CopyExternSheetFrom(const IRecordGlobals& source, int32_t externSheet, int32_t sourceFormulaSheet,
                                      int32_t destFormulaSheet) = 0;
  // The index in this workbook of a copy of differential format `index` of
  // the source workbook: an equal format of this workbook or an appended
  // copy; the index unchanged when either has no differential formats.
  virtual int32_t CopyDxfFrom(IRecordGlobals& source, int32_t index, TSheetInfo& sheetInfo) = 0;
};

}  // namespace dedodiv
