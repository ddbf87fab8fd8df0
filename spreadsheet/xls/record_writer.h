#pragma once
// The .xls writer: writes a workbook as the records of a BIFF8 workbook
// stream, the globals section first and then one section per sheet, after
// the fix-ups every save makes (TWorkbook::PrepareToSave). Each section
// writes its records in their order, and each record its own bytes.

#include <cstdint>

#include "spreadsheet/values/cell_range.h"

namespace dedodiv {

class IDataStream;
class TPxlStream;
class TSheetList;
class TWorkbook;
class TWorkbookGlobals;
struct TSaveData;

class TXlsRecordWriter {
 public:
  explicit TXlsRecordWriter(TWorkbook& workbook);

  // The whole workbook. Sheets and sheet entries out of step are refused
  // before anything is written; every comment gets its box.
  void Save(IDataStream& dataStream, TSaveData& saveData);
  // The globals and sheet sheetIndex, its cells limited to the range.
  void SaveRange(IDataStream& dataStream, TSaveData& saveData, int32_t sheetIndex, const TXlsCellRange& range);
  // The workbook as a Pocket Excel file: the globals, then every sheet (only
  // worksheets write anything), after the fix-ups of a save (empty row
  // records dropped, a visible first tab).
  void SavePxl(TPxlStream& pxlStream);

 private:
  // Each sheet entry gets the offset its sheet's BOF will have.
  void FixBoundSheetsOffset(TSaveData& saveData);

  TWorkbook& FWorkbook;
  TWorkbookGlobals* FGlobals;
  TSheetList* FSheets;
};

}  // namespace dedodiv
