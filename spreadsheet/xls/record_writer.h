#pragma once
// The .xls writer: writes a workbook as the records of a BIFF8 workbook
// stream, the globals section first and then one section per sheet, after
// the fix-ups every save makes (TWorkbook::PrepareToSave). The writer
// holds each section's record order; each record writes its own bytes.

#include <cstdint>
#include <vector>

#include "spreadsheet/values/cell_range.h"

namespace dedodiv {

class IDataStream;
class TPxlStream;
class TSheet;
class TSheetList;
class TTableRefAreas;
class TWorkbook;
class TWorkbookGlobals;
class TWorkSheet;
class TZozUnsupportedSheet;
struct TSaveData;
struct TPxlSaveData;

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

  // The globals section; sheetIndex < 0 writes the whole workbook's, any
  // other the one-sheet form. Without BOF or EOF: ErrSectionNotLoaded; a
  // sheet index past the last sheet: ErrInvalidSheetNo, before any byte.
  static void SaveGlobals(TWorkbookGlobals& globals, IDataStream& dataStream, TSaveData& saveData, int32_t sheetIndex);
  static int64_t GlobalsSize(TWorkbookGlobals& globals, TSaveData& saveData, int32_t sheetIndex);
  // A sheet's section, BOF to EOF, in the record order of its kind. A null
  // range writes the whole sheet; any other range limits the cells, rows,
  // columns, merged cells, hyperlinks, validations and page breaks to it
  // and leaves out drawings and notes. A chart sheet writes its chart
  // substream; a sheet of a kind not read, its BOF and the records read
  // (its final EOF among them). Without BOF (or EOF where one is written):
  // ErrSectionNotLoaded.
  static void SaveSheet(TSheet& sheet, IDataStream& dataStream, TSaveData& saveData, const TXlsCellRange& range);
  // The bytes SaveSheet writes, measured with the sheet as the one saved.
  static int64_t SheetSize(TSheet& sheet, TSaveData& saveData, const TXlsCellRange& range);

 private:
  // Each sheet entry gets the offset its sheet's BOF will have; the table
  // references in force (if any) are told which section is measured.
  void FixBoundSheetsOffset(TSaveData& saveData, TTableRefAreas* areas);
  static void SaveGenericSheet(TSheet& sheet, IDataStream& dataStream, TSaveData& saveData,
                               const TXlsCellRange& range);
  static void SaveCarriedSheet(TZozUnsupportedSheet& sheet, IDataStream& dataStream, TSaveData& saveData);
  // Only a worksheet has a Pocket Excel form (a macro sheet, which derives
  // from them, has none), whatever kind its sheet entry names.
  static bool HasPxlForm(TSheet& sheet);
  // The Pocket Excel sections: the globals (without BOF or EOF:
  // ErrSectionNotLoaded) with the entries of the sheets written
  // (saveData.SheetPositions: each sheet's position in the file, -1 for
  // none), and a
  // sheet, of which only a worksheet writes anything (without BOF or EOF:
  // ErrSectionNotLoaded).
  static void SavePxlGlobals(TWorkbookGlobals& globals, TPxlStream& pxlStream, TPxlSaveData& saveData);
  static void SavePxlSheet(TSheet& sheet, TPxlStream& pxlStream, TPxlSaveData& saveData);
  static void SavePxlWorksheet(TWorkSheet& sheet, TPxlStream& pxlStream, TPxlSaveData& saveData);

  TWorkbook& FWorkbook;
  TWorkbookGlobals* FGlobals;
  TSheetList* FSheets;
};

}  // namespace dedodiv
