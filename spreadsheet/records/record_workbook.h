#pragma once
// What the records ask of the workbook that holds them beyond what the
// globals, the reference table and the sheet answer themselves
// (recordbase/record_globals.h, record_references.h, record_sheet.h): the
// cell store and the workbook's names and function cache. Records stand
// below the model, so they cannot see them; what they need of them is
// declared here, on the records' floor, as an interface the model
// implements (model/record_workbook.h).

#include <cstdint>
#include <memory>
#include <string>

#include "spreadsheet/recordbase/record_globals.h"

namespace dedodiv {

class IFormulaPrintGlobals;
class TCellList;
class TFormulaWorkbook;
class TFormulaRecord;
class TFunctionCache;
class TNameRecordList;
class TStyleWorkbook;

// What the records ask of the workbook that holds them, answered by the
// model (model/record_workbook.h installs its answers when it makes its first
// cell store or workbook globals: every question names one of them).
class IRecordWorkbook {
 public:
  virtual ~IRecordWorkbook() = default;

  // The workbook a cell store belongs to, or null: its formula role, and its
  // style role (the fonts of rich text).
  virtual TFormulaWorkbook* WorkbookOf(const TCellList& cells) = 0;
  virtual TStyleWorkbook* StyleWorkbookOf(const TCellList& cells) = 0;
  // Whether the cells' workbook counts dates from 1904.
  virtual bool Dates1904Of(const TCellList& cells) = 0;
  // The formula record at a cell of the store, or null.
  virtual TFormulaRecord* FormulaAt(const TCellList& cells, int32_t row, int32_t col) = 0;
  // Whether the cell of the store holds a value or a formula (a cell with only
  // a format holds neither).
  virtual bool HoldsContent(const TCellList& cells, int32_t row, int32_t col) = 0;
  // What the formula printer asks of the workbook the cells belong to; null
  // for a store without globals.
  virtual std::unique_ptr<IFormulaPrintGlobals> PrintGlobalsOf(const TCellList& cells) = 0;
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
