#pragma once
// What the records ask of the workbook that holds them. Records stand below
// the model, so they cannot see the workbook globals, the references or the
// cell store; what they need of them is declared here, on the records'
// floor, and answered by the model (model/record_workbook.cpp).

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

namespace RecordWorkbook {

// The workbook a cell store belongs to, or null: its formula role, and its
// style role (the fonts of rich text).
TFormulaWorkbook* WorkbookOf(const TCellList& cells);
TStyleWorkbook* StyleWorkbookOf(const TCellList& cells);
// The copy generation the workbook keeps while records are copied.
TCopiedGen& CopiedGenOf(TWorkbookGlobals& globals);
// The workbook's differential formats, or null.
TDXFRecordList* DxfListOf(TWorkbookGlobals& globals);
// The workbook's number formats, or null.
TFormatRecordList* FormatsOf(TWorkbookGlobals& globals);
// How many style XFs the workbook has.
int32_t StyleXFCountOf(const TWorkbookGlobals& globals);
// Whether an EXTERNSHEET index refers to a sheet of this workbook.
bool IsLocalSheet(const TReferences& references, int32_t externSheet);
// Whether the cells' workbook counts dates from 1904.
bool Dates1904Of(const TCellList& cells);
// The formula record at a cell of the store, or null.
TFormulaRecord* FormulaAt(const TCellList& cells, int32_t row, int32_t col);
// Whether the cell of the store holds a value or a formula (a cell with only
// a format holds neither).
bool HoldsContent(const TCellList& cells, int32_t row, int32_t col);
// What the formula printer asks of the workbook the cells belong to; null
// for a store without globals.
std::unique_ptr<IFormulaPrintGlobals> PrintGlobalsOf(const TCellList& cells);
// The workbook's defined names when the globals hold a name list, or null.
const TNameRecordList* NamesOf(const TWorkbookGlobals& globals);
// The workbook's fonts, or null.
TFontRecordList* FontsOf(TWorkbookGlobals& globals);
// The font the file numbers index (there is no font 4); false when the
// workbook has no such font.
bool FontOf(const TWorkbookGlobals& globals, int32_t index, TZozFont& font);
// The file index of an equal font of the workbook, or of the one added.
int32_t AddFontTo(TWorkbookGlobals& globals, const TZozFont& font);
// The font index at pos of sourceData, written into destData at pos as
// the index that names the same font in the destination workbook: the cell
// list's font translation for records copied between workbooks.
void FixCopyFont(int32_t pos, TWorkbookGlobals* sourceGlobals, TWorkbookGlobals* destGlobals,
                 const std::vector<uint8_t>& sourceData, std::vector<uint8_t>& destData);
// Palette entry `position` (0-based) of the workbook as 0x00BBGGRR, the
// form drawing colours take; 0 outside the palette.
uint32_t PaletteColorOf(const TWorkbookGlobals& globals, int32_t position);
// The recalculation pass the sheet is in; 0 (no pass) without cells.
uint16_t RecalcVerOf(const TSheet& sheet);
// The function cache of the workbook the globals belong to, or null.
TFunctionCache* FunctionCacheOf(const TWorkbookGlobals& globals);

// What reference shifting (records/token_manipulator.h) asks of the
// workbooks formulas move in or are copied between.
// The workbook's 3-D and external reference table, or null.
TReferences* ReferencesOf(const TWorkbookGlobals& globals);
// How many sheets the workbook has.
int32_t SheetCountOf(const TWorkbookGlobals& globals);
// The workbook's defined names, or null.
TNameRecordList* NamesOf(TWorkbookGlobals& globals);
// The sheet of this workbook an EXTERNSHEET entry names alone, or -1.
int32_t JustOneSheet(const TReferences& references, int32_t externSheet);
// The first and last sheet an EXTERNSHEET entry spans.
void AllSheets(const TReferences& references, int32_t externSheet, int32_t& firstSheet, int32_t& lastSheet);
// The EXTERNSHEET entry of one sheet of this workbook, added when missing.
int32_t AddLocalSheet(TReferences& references, int32_t sheetCount, int32_t sheet);
// The destination workbook's EXTERNSHEET entry for what the source
// workbook's entry names, added when missing, for a formula copied from
// sourceFormulaSheet to destFormulaSheet; negative when it names nothing the
// destination can hold.
int32_t CopyExternSheet(TWorkbookGlobals& dest, const TWorkbookGlobals& source, int32_t externSheet,
                        int32_t sourceFormulaSheet, int32_t destFormulaSheet);
// The destination's entry for an external name of the source (the name's
// index moves with it).
int32_t CopyExternName(TReferences& dest, int32_t externSheet, int32_t& nameIndex, const TReferences& source);
// Whether the sheet holds a table list.
bool HasTables(const TSheet& sheet);
// The name the sheet's copy of a table has, or the name itself; with a
// range, only a copy made at that range counts.
std::u16string CopiedTableName(const TSheet& sheet, const std::u16string& name);
std::u16string CopiedTableName(const TSheet& sheet, const std::u16string& name, const TXlsCellRange& range);

}  // namespace RecordWorkbook

}  // namespace dedodiv
