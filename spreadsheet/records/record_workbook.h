#pragma once
// What the records ask of the workbook that holds them beyond what the
// globals, the reference table, the sheet and the cell store answer
// themselves (recordbase/record_globals.h, record_references.h,
// record_sheet.h, records/record_cells.h): the workbook's names and
// function cache. Records stand
// below the model, so they cannot see them; what they need of them is
// declared here, on the records' floor, as an interface the model
// implements (model/record_workbook.h).

#include <cstdint>
#include <memory>
#include <string>

#include "spreadsheet/recordbase/record_globals.h"

namespace dedodiv {

class TFunctionCache;
class TNameRecordList;

// What the records ask of the workbook that holds them, answered by the
// model (model/record_workbook.h installs its answers when it makes its first
// cell store or workbook globals: every question names the globals).
class IRecordWorkbook {
 public:
  virtual ~IRecordWorkbook() = default;

  // The workbook's defined names when the globals hold a name list, or null.
  virtual const TNameRecordList* NamesOf(const IRecordGlobals& globals) = 0;
  virtual TNameRecordList* NamesOf(IRecordGlobals& globals) = 0;
  // The function cache of the workbook the globals belong to, or null.
  virtual TFunctionCache* FunctionCacheOf(const IRecordGlobals& globals) = 0;
};

// Installs the answers (the caller keeps them); null takes them out.
void SetRecordWorkbook(IRecordWorkbook* answers);
// The answers in force; raises ErrInternal when none are installed.
IRecordWorkbook& RecordWorkbook();

}  // namespace dedodiv
