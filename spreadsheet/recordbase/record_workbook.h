#pragma once
// What the records ask of the workbook that holds them. Records stand below
// the model, so they cannot see the workbook globals, the references or the
// cell store; what they need of them is declared here, on the records'
// floor, as an interface the model implements (model/record_workbook.h).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "spreadsheet/recordbase/copied_gen.h"

namespace dedodiv {

class IFormulaPrintGlobals;
class TCellList;
class TFormulaWorkbook;
class TDXFRecordList;
class TFontRecordList;
class TFormatRecordList;
class TFormulaRecord;
class TFunctionCache;
class TNameRecordList;
class TReferences;
class TSheet;
class TStyleWorkbook;
struct TXlsCellRange;
class TWorkbookGlobals;
struct TZozFont;

// What the records ask of the workbook that holds them, answered by the
// model (model/record_workbook.h installs its answers when it makes its first
// cell store, sheet, reference table or workbook globals: every question
// names one of them).
class IRecordWorkbook {
 public:
  virtual ~IRecordWorkbook() = default;

  // The workbook a cell store belongs to, or null: its formula role, and its
  // style role (the fonts of rich text).
  virtual TFormulaWorkbook* WorkbookOf(const TCellList& cells) = 0;
  virtual TStyleWorkbook* StyleWorkbookOf(const TCellList& cells) = 0;
  // The copy generation the workbook keeps while records are copied.
  virtual TCopiedGen& CopiedGenOf(TWorkbookGlobals& globals) = 0;
  // The workbook's differential formats, or null.
  virtual TDXFRecordList* DxfListOf(TWorkbookGlobals& globals) = 0;
  // The workbook's number formats, or null.
  virtual TFormatRecordList* FormatsOf(TWorkbookGlobals& globals) = 0;
  // How many style XFs the workbook has.
  virtual int32_t StyleXFCountOf(const TWorkbookGlobals& globals) = 0;
  // Whether an EXTERNSHEET index refers to a sheet of this workbook.
  virtual bool IsLocalSheet(const TReferences& references, int32_t externSheet) = 0;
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
  virtual const TNameRecordList* NamesOf(const TWorkbookGlobals& globals) = 0;
  // The workbook's fonts, or null.
  virtual TFontRecordList* FontsOf(TWorkbookGlobals& globals) = 0;
  // The font the file numbers index (there is no font 4); false when the
  // workbook has no such font.
  virtual bool FontOf(const TWorkbookGlobals& globals, int32_t index, TZozFont& font) = 0;
  // The file index of an equal font of the workbook, or of the one added.
  virtual int32_t AddFontTo(TWorkbookGlobals& globals, const TZozFont& font) = 0;
  // The font index at pos of sourceData, written into destData at pos as
  // the index that names the same font in the destination workbook: the cell
  // list's font translation for records copied between workbooks.
  virtual void FixCopyFont(int32_t pos, TWorkbookGlobals* sourceGlobals, TWorkbookGlobals* destGlobals,
                           const std::vector<uint8_t>& sourceData, std::vector<uint8_t>& destData) = 0;
  // Palette entry `position` (0-based) of the workbook as 0x00BBGGRR, the
  // form drawing colours take; 0 outside the palette.
  virtual uint32_t PaletteColorOf(const TWorkbookGlobals& globals, int32_t position) = 0;
  // The recalculation pass the sheet is in; 0 (no pass) without cells.
  virtual uint16_t RecalcVerOf(const TSheet& sheet) = 0;
  // The function cache of the workbook the globals belong to, or null.
  virtual TFunctionCache* FunctionCacheOf(const TWorkbookGlobals& globals) = 0;

  // What reference shifting (records/token_manipulator.h) asks of the
  // workbooks formulas move in or are copied between.
  // The workbook's 3-D and external reference table, or null.
  virtual TReferences* ReferencesOf(const TWorkbookGlobals& globals) = 0;
  // How many sheets the workbook has.
  virtual int32_t SheetCountOf(const TWorkbookGlobals& globals) = 0;
  // The workbook's defined names, or null.
  virtual TNameRecordList* NamesOf(TWorkbookGlobals& globals) = 0;
  // The sheet of this workbook an EXTERNSHEET entry names alone, or -1.
  virtual int32_t JustOneSheet(const TReferences& references, int32_t externSheet) = 0;
  // The first and last sheet an EXTERNSHEET entry spans.
  virtual void AllSheets(const TReferences& references, int32_t externSheet, int32_t& firstSheet,
                         int32_t& lastSheet) = 0;
  // The EXTERNSHEET entry of one sheet of this workbook, added when missing.
  virtual int32_t AddLocalSheet(TReferences& references, int32_t sheetCount, int32_t sheet) = 0;
  // The destination workbook's EXTERNSHEET entry for what the source
  // workbook's entry names, added when missing, for a formula copied from
  // sourceFormulaSheet to destFormulaSheet; negative when it names nothing the
  // destination can hold.
  virtual int32_t CopyExternSheet(TWorkbookGlobals& dest, const TWorkbookGlobals& source, int32_t externSheet,
                                  int32_t sourceFormulaSheet, int32_t destFormulaSheet) = 0;
  // The destination's entry for an external name of the source (the name's
  // index moves with it).
  virtual int32_t CopyExternName(TReferences& dest, int32_t externSheet, int32_t& nameIndex,
                                 const TReferences& source) = 0;
  // Whether the sheet holds a table list.
  virtual bool HasTables(const TSheet& sheet) = 0;
  // The name the sheet's copy of a table has, or the name itself; with a
  // range, only a copy made at that range counts.
  virtual std::u16string CopiedTableName(const TSheet& sheet, const std::u16string& name) = 0;
  virtual std::u16string CopiedTableName(const TSheet& sheet, const std::u16string& name,
                                         const TXlsCellRange& range) = 0;
};

// Installs the answers (the caller keeps them); null takes them out.
void SetRecordWorkbook(IRecordWorkbook* answers);
// The answers in force; raises ErrInternal when none are installed.
IRecordWorkbook& RecordWorkbook();

}  // namespace dedodiv
