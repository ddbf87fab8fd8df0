#pragma once
// What formula evaluation, formula text and the worksheet functions ask of a
// workbook: sheets by name and index, the linked workbooks of its workspace,
// cells with recalculation, the external-sheet table, names, tables,
// user-defined functions and the recalculation settings. The workbook
// services derive from it, and the workbook API object from them. Sheet, row
// and column numbers are 1-based.

#include <cstdint>
#include <string>
#include <vector>

#include "spreadsheet/core/core_enums.h"
#include "spreadsheet/core/enum_set.h"
#include "spreadsheet/values/zoz_format.h"
#include "spreadsheet/formula/named_range.h"

namespace dedodiv {

class IRowColSize;
struct TXlsCellRange;
class TCellAddress;
class TCellValue;
class TCalcState;
struct TCalcStack;
class TParsedTokenList;
class TFunctionCache;
class TBaseAggregate;
class TFormulaValue;
class ITableDefinition;
class TUdfEventArgs;
struct TUserDefinedFunctionContainer;
class TRecalcCaches;
class ICellReader;
enum class TUnsupportedFormulaErrorType : int32_t;
enum class TCellValueType : int32_t;
enum class TZozFormulaErrorValue : uint8_t;

class TFormulaWorkbook {
 public:
  virtual ~TFormulaWorkbook() = default;

  // The sheet operations below answer, in this base, as a workbook without
  // sheets and without a workspace; the workbook object overrides them.

  // The workbook registered under that file name (or its file-name part) in
  // the workspace of linked workbooks; none without a workspace or a match.
  virtual TFormulaWorkbook* GetSupportingFile(const std::u16string& fileName);
  // The 1-based index of the sheet with that name. A missing sheet raises
  // ErrInvalidSheet, or gives 0 or less when raiseOnMissing is false.
  virtual int32_t GetSheetIndex(const std::u16string& sheetName, bool raiseOnMissing) const;
  // The name of a 1-based sheet; raises for an index outside the sheet list.
  virtual std::u16string GetSheetName(int32_t sheetIndex) const;

  // The active sheet, counted from 1; 0 when there is none.
  virtual int32_t Get_ActiveSheet() const { return 0; }
  // The merged range of the active sheet that holds the cell, or the cell
  // itself when it is not merged (counted from 1).
  virtual TXlsCellRange CellMergedBounds(int32_t row, int32_t col) const;
  // Row heights and column widths of the active sheet; none without a sheet.
  virtual IRowColSize* Get_RowColSize() { return nullptr; }

  // --- What formula evaluation reads. The base answers as a workbook
  // without sheets, names, tables or functions. ---

  // The number of sheets; sheets 1 to it are valid.
  virtual int32_t Get_SheetCount() const { return 0; }
  virtual bool Get_OptionsDates1904() const { return false; }
  // Records a problem met while evaluating, with the address of the cell
  // being calculated, while the workbook collects them; otherwise nothing.
  virtual void AddUnsupported(TUnsupportedFormulaErrorType kind, const std::u16string& text);
  // The value of a cell, a formula cell recalculated first when the current
  // pass has not calculated it; positionHint is the cell's position in its
  // row, -1 when unknown. The base answers every cell as empty.
  virtual TCellValue GetCellValueAndRecalc(int32_t sheet, int32_t row, int32_t col, int32_t positionHint,
                                           TCalcState& calcState, TCalcStack calcStack);
  // The cells as the engine reads them straight from the sheets' rows
  // (formula/cell_reader.h); none in the base, whose reads go through
  // GetCellValueAndRecalc.
  virtual ICellReader* CellReader() { return nullptr; }
  // The 1-based number of the last stored row of the sheet; 0 when empty.
  virtual int32_t GetRowCount(int32_t sheet) const;
  // The row index: the stored cells of a row in column order, positions
  // counted from 1, so that a range walk visits only the cells that exist.
  // The base has no cells. The number of stored cells of the row.
  virtual int32_t ColCountInRow(int32_t sheet, int32_t row) const;
  // The column of the cell at that position; 0 for a row without cells or a
  // position outside it.
  virtual int32_t ColFromIndex(int32_t sheet, int32_t row, int32_t colIndex) const;
  // The position of the cell at the column or, without one, of the first
  // cell right of it (the cell count + 1 when none is); 0 for a row without
  // cells.
  virtual int32_t ColToIndex(int32_t sheet, int32_t row, int32_t col) const;
  virtual bool GetRowHidden(int32_t sheet, int32_t row) const;
  // A cell as a number, recalculated first like GetCellValueAndRecalc: a
  // number or date itself, a Boolean 1 or 0, a text 1 when not empty else 0,
  // an error 0 with its code in error (else NoFormulaError), an empty cell 0.
  // kind tells which (the result's kind for a formula); inside a SUBTOTAL a
  // formula holding one reads Empty. positionHint is ColToIndex's position or
  // -1. The base reads through GetCellValueAndRecalc.
  // The cell as stored, nothing calculated: a formula cell gives its formula
  // text with the result it holds. The base answers every cell as empty.
  virtual TCellValue GetCellValueNoRecalc(int32_t sheet, int32_t row, int32_t col, int32_t positionHint,
                                          TCalcState& calcState, TCalcStack calcStack);
  // The width of the column in 1/256 of a character (the sheet's default
  // for a column without its own); hiddenIsZero makes a hidden column 0.
  // The base has no sheets and answers 0.
  virtual int32_t GetColWidth(int32_t sheet, int32_t col, bool hiddenIsZero) const;
  // The cell format at that index; the base's default format for any.
  virtual TZozFormat GetFormat(int32_t xf) const;
  // The index of the cell's format; 0 in the base.
  virtual int32_t GetCellFormat(int32_t sheet, int32_t row, int32_t col) const;
  // The defined name local to the 1-based sheet localSheetIndex (0: the
  // workbook's own), restricted to names referring to refersToSheetIndex
  // when that is above 0; the null name when there is none.
  virtual TXlsNamedRange GetNamedRange(const std::u16string& name, int32_t refersToSheetIndex,
                                       int32_t localSheetIndex) const;
  // Whether the workbook shows references in R1C1 notation.
  virtual bool Get_OptionsR1C1() const { return false; }
  // The file (with its folder) the workbook was opened from or last saved
  // to; empty when there is none.
  virtual std::u16string Get_ActiveFileName() const { return std::u16string(); }
  virtual double GetCellValueNumericAndRecalc(int32_t sheet, int32_t row, int32_t col, int32_t positionHint,
                                              TCalcState& calcState, TCalcStack calcStack, TCellValueType& kind,
                                              TZozFormulaErrorValue& error);
  // The entry of the external-sheet table: whether it refers to another
  // workbook, that workbook's name (empty for this one) and the names of its
  // first and last sheet. The base has no table and raises.
  virtual void GetSheetsFromExternSheet(int32_t externSheet, bool& isExternal, std::u16string& bookName,
                                        std::u16string& firstSheet, std::u16string& lastSheet) const;
  // The 1-based index of the name local to the 1-based sheet (0 for a
  // workbook-level name); -1 when none.
  virtual int32_t FindNamedRange(const std::u16string& name, int32_t sheetIndex) const;
  // The token list of the 1-based name (borrowed); isAddin and nameText tell
  // an add-in name; an index outside the names sets error and gives none.
  virtual const TParsedTokenList* GetNamedRangeData(int32_t nameIndex, std::u16string& nameText, bool& isAddin,
                                                    bool& error) const;
  virtual bool HasTable(const std::u16string& tableName) const;
  // The what-if table whose result cells hold the 1-based cell: its result
  // range (1-based; without value when there is no such table) and its row
  // and column input cells (without value when it has no such input). The
  // base has no what-if tables.
  virtual TXlsCellRange GetWhatIfTable(int32_t sheet, int32_t row, int32_t col, TCellAddress& rowInput,
                                       TCellAddress& colInput) const;
  // The table covering the cell; empty when none.
  virtual std::u16string GetTableName(int32_t sheet, int32_t row, int32_t col) const;
  // The 1-based sheet holding the table; -1 when there is no such table.
  virtual int32_t GetTableSheet(const std::u16string& tableName) const;
  // True when a user-defined function of that name is registered.
  virtual bool IsDefinedFunction(const std::u16string& name) const;
  // The workbook's cache of shared tokens; none in the base.
  virtual TFunctionCache* Get_FunctionCache() { return nullptr; }

  // --- What reading formula text and evaluating names ask of the workbook.
  // The base answers as a workbook without names, tables, external sheets
  // or user-defined functions, that cannot add any (the adding operations
  // raise ErrInternal); the workbook object overrides them. Name indexes
  // are 0-based where said, 1-based otherwise. ---

  // The notation formula text is read and written in.
  virtual TReferenceStyle Get_FormulaReferenceStyle() const { return TReferenceStyle::A1; }
  // Whether formula text may call functions and use names the workbook
  // does not know (they are then added as empty names).
  virtual bool Get_AllowEnteringUnknownFunctionsAndNames() const { return false; }
  // Cells are streamed to the application, not kept: structured references
  // only keep their text.
  virtual bool Get_VirtualMode() const { return false; }
  // A damaged file is being read leniently.
  virtual bool Get_RecoveryMode() const { return false; }
  virtual TEnumSet<TExcelFileErrorActions> Get_ErrorActions() const { return {}; }
  // The active sheet is changed and put back around user-defined functions.
  virtual void Set_ActiveSheet(int32_t) {}

  // Adds a defined name without definition (sheet 0: workbook level, else
  // the 1-based sheet it is local to); its 0-based index.
  virtual int32_t AddEmptyName(const std::u16string& name, int32_t sheet, int32_t optionFlags);
  // The external-sheet entry that refers to the 1-based sheet (65535: the
  // sheet a macro-sheet name is entered on), created when missing.
  virtual int32_t AddSheetRef(int32_t sheet);
  // The 0-based index of the internal add-in name of that text (also the
  // "_xlfn." names of functions newer than the file format, with
  // addErrorDataToFormula), added when missing.
  virtual void EnsureAddInInternalName(const std::u16string& functionName, bool addErrorDataToFormula,
                                       int32_t& nameIndex);
  // The external-sheet entry of the add-in book and the 0-based index of the
  // external name of that text in it, added when missing.
  virtual void EnsureAddInExternalName(const std::u16string& functionName, int32_t& externSheet,
                                       int32_t& externName);
  // The 0-based index of the name in the book of the external-sheet entry,
  // added when missing; negative when it cannot be added.
  virtual int32_t EnsureExternName(int32_t externSheet, const std::u16string& name);
  // The external-sheet entry for the book (empty: this workbook) and sheet
  // span (empty sheets: the book itself), created when missing.
  virtual int32_t GetExternSheet(const std::u16string& bookName, const std::u16string& sheet1,
                                 const std::u16string& sheet2);
  // The external-sheet entry of the text written before "!" in a formula: a
  // sheet, "first:last", or "[book]" followed by sheets (a path may stand
  // before the bracket). Sheets of this workbook are compared without case
  // and must exist (ErrInvalidSheet); isLocal tells a text of this workbook,
  // sheet1 is its 0-based first sheet (-1 for none). An empty text stands
  // for this workbook without a sheet (its own names; the forced 3-D
  // "#REF!"). Negative when the text cannot be resolved.
  virtual int32_t GetExternSheet(const std::u16string& externSheetText, bool isCellReference, bool readingXlsx,
                                 bool readingCFsOrDVs, bool inMacroSheet, bool readingName, bool& isLocal,
                                 int32_t& sheet1);
  // The external-sheet entry for the sheets of link number `link` (from 1,
  // as a package numbers the other books its formulas read); negative when
  // there is no such link. The base has no links.
  virtual int32_t GetXlsxLinkSheet(int32_t link, const std::u16string& firstSheet, const std::u16string& lastSheet);
  // The same for the sheet text of a cell reference.
  int32_t GetExternSheet(const std::u16string& externSheetText, bool readingXlsx, bool readingCFsOrDVs,
                         bool inMacroSheet);
  // A name through the external-sheet table. For an entry of this workbook
  // the answer of the other overload (no file name, sheetIndex -1); for the
  // add-in book or another workbook no list, the add-in flag, the file name,
  // the name's text and its sheet in that file (-1: workbook level). error
  // for an index outside the tables. The base knows only its own entries.
  virtual const TParsedTokenList* GetNamedRangeData(int32_t externSheet, int32_t nameIndex,
                                                    std::u16string& externFileName, std::u16string& nameText,
                                                    int32_t& sheetIndex, bool& isAddin, bool& error) const;
  // The definition of the table of that name (noHeaderRead: without reading
  // its header cells from the sheet); none when there is no such table.
  virtual const ITableDefinition* GetTable(const std::u16string& tableName, bool noHeaderRead) const;
  // The registration of the user-defined function shown under that name;
  // none when not registered.
  virtual const TUserDefinedFunctionContainer* GetUserDefinedFunctionFromDisplayName(
      const std::u16string& displayFunctionName) const;
  // Calls the registered function of that (internal) name; #NAME? when none.
  virtual TFormulaValue EvaluateUserDefinedFunction(const std::u16string& name, const TUdfEventArgs& args,
                                                    const std::vector<TFormulaValue>& values);
  // Keep the calculation state of the formula being calculated while a
  // user-defined function runs, so it reads cells under the same state.
  virtual void PushCalcState(TCalcState& calcState, TCalcStack calcStack);
  virtual void PopCalcState() {}
  // The calculation state last pushed; none outside a call.
  virtual TCalcState* CurrentCalcState() { return nullptr; }
  // The defined name at the 1-based index evaluated in a new context at the
  // 1-based sheet, row 0, column 0; #N/A for an index without name or an
  // empty formula.
  virtual TFormulaValue EvaluateNamedRange(int32_t nameIndex, int32_t sheetIndex, TBaseAggregate& aggregate,
                                           TCalcState& calcState, TCalcStack calcStack);

  // --- What the formula and name records ask (none of it in the base) ---
  // Whether results are rounded to what their cells show; false in the base.
  virtual bool Get_OptionsPrecisionAsDisplayed() const { return false; }
  // The number format a cell shows (1-based); empty in the base.
  virtual std::u16string GetCellVisibleFormatDef(int32_t sheet, int32_t row, int32_t col) const;

  // --- Recalculation: the pass caches and the settings of circular
  // references. The base has no caches, no iteration and no verification. ---

  // The aggregate and lookup caches the workbook owns; none in the base.
  virtual TRecalcCaches* Get_RecalcCaches() { return nullptr; }
  // Whether circular references are iterated instead of giving #REF!.
  virtual bool Get_OptionsRecalcCircularReferences() const { return false; }
  // The most sweeps of an iteration, the first included.
  virtual int32_t Get_OptionsRecalcMaxIterations() const { return 100; }
  // The change below which an iterated result counts as settled.
  virtual double Get_OptionsRecalcMaxChange() const { return 0.001; }
  // Whether a recalculation reports every unsupported formula by cell.
  virtual bool Get_DoingRecalcVerify() const { return false; }
  // The cell the next unsupported-formula reports belong to.
  virtual void SetUnsupportedFormulaCellAddress(const TCellAddress&) {}
};

}  // namespace dedodiv
