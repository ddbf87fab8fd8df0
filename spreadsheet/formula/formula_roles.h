#pragma once
// The roles a workbook plays for the formula engine, each what one kind of
// caller asks: the cells as evaluation reads them (IFormulaCells), the
// defined names, tables and external-sheet table as evaluation reads them
// (IFormulaNames), what reading formula text adds to the workbook
// (IFormulaText), and the calculation around a formula: problems met,
// user-defined functions, the pass caches and the iteration settings
// (IFormulaCalc). The sheets and settings every value reads are
// IWorkbookSheets (values/workbook_sheets.h). TFormulaWorkbook
// (formula/formula_workbook.h) sums them with the workspace of linked
// workbooks and answers each as a workbook without sheets; a caller names
// the narrowest role it calls. Sheet, row and column numbers are 1-based.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "spreadsheet/core/core_enums.h"
#include "spreadsheet/core/enum_set.h"

namespace dedodiv {

class IRowColSize;
struct TXlsCellRange;
struct TXlsNamedRange;
struct TZozFormat;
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

// The cells, rows, columns and formats of the sheets as evaluation reads
// them, and the geometry of the active sheet.
class IFormulaCells {
 public:
  virtual ~IFormulaCells() = default;

  // The value of a cell, a formula cell recalculated first when the current
  // pass has not calculated it; positionHint is the cell's position in its
  // row, -1 when unknown.
  virtual TCellValue GetCellValueAndRecalc(int32_t sheet, int32_t row, int32_t col, int32_t positionHint,
                                           TCalcState& calcState, TCalcStack calcStack) = 0;
  // A cell as a number, recalculated first like GetCellValueAndRecalc: a
  // number or date itself, a Boolean 1 or 0, a text 1 when not empty else 0,
  // an error 0 with its code in error (else NoFormulaError), an empty cell 0.
  // kind tells which (the result's kind for a formula); inside a SUBTOTAL a
  // formula holding one reads Empty. positionHint is ColToIndex's position or
  // -1.
  virtual double GetCellValueNumericAndRecalc(int32_t sheet, int32_t row, int32_t col, int32_t positionHint,
                                              TCalcState& calcState, TCalcStack calcStack, TCellValueType& kind,
                                              TZozFormulaErrorValue& error) = 0;
  // The cell as stored, nothing calculated: a formula cell gives its formula
  // text with the result it holds.
  virtual TCellValue GetCellValueNoRecalc(int32_t sheet, int32_t row, int32_t col, int32_t positionHint,
                                          TCalcState& calcState, TCalcStack calcStack) = 0;
  // The cells as the engine reads them straight from the sheets' rows
  // (formula/cell_reader.h); none when reads go through
  // GetCellValueAndRecalc.
  virtual ICellReader* CellReader() = 0;
  // The 1-based number of the last stored row of the sheet; 0 when empty.
  virtual int32_t GetRowCount(int32_t sheet) const = 0;
  // The row index: the stored cells of a row in column order, positions
  // counted from 1, so that a range walk visits only the cells that exist.
  // The number of stored cells of the row.
  virtual int32_t ColCountInRow(int32_t sheet, int32_t row) const = 0;
  // The column of the cell at that position; 0 for a row without cells or a
  // position outside it.
  virtual int32_t ColFromIndex(int32_t sheet, int32_t row, int32_t colIndex) const = 0;
  // The position of the cell at the column or, without one, of the first
  // cell right of it (the cell count + 1 when none is); 0 for a row without
  // cells.
  virtual int32_t ColToIndex(int32_t sheet, int32_t row, int32_t col) const = 0;
  virtual bool GetRowHidden(int32_t sheet, int32_t row) const = 0;
  // The data rows (1-based, first and last) of the sheet's filters that
  // hold criteria, a table's or the sheet's own: a hidden row among them is
  // filtered out. A row hidden anywhere else was hidden by hand.
  virtual void GetFilteredRowSpans(int32_t sheet, std::vector<std::pair<int32_t, int32_t>>& spans) const = 0;
  // The width of the column in 1/256 of a character (the sheet's default
  // for a column without its own); hiddenIsZero makes a hidden column 0.
  virtual int32_t GetColWidth(int32_t sheet, int32_t col, bool hiddenIsZero) const = 0;
  // The cell format at that index.
  virtual TZozFormat GetFormat(int32_t xf) const = 0;
  // The index of the cell's format.
  virtual int32_t GetCellFormat(int32_t sheet, int32_t row, int32_t col) const = 0;
  // The what-if table whose result cells hold the 1-based cell: its result
  // range (1-based; without value when there is no such table) and its row
  // and column input cells (without value when it has no such input).
  virtual TXlsCellRange GetWhatIfTable(int32_t sheet, int32_t row, int32_t col, TCellAddress& rowInput,
                                       TCellAddress& colInput) const = 0;
  // The merged range of the active sheet that holds the cell, or the cell
  // itself when it is not merged (counted from 1).
  virtual TXlsCellRange CellMergedBounds(int32_t row, int32_t col) const = 0;
  // Row heights and column widths of the active sheet; none without a sheet.
  virtual IRowColSize* Get_RowColSize() = 0;
};

// The defined names, tables and external-sheet table as evaluation and the
// name records read them. Name indexes are 1-based.
class IFormulaNames {
 public:
  virtual ~IFormulaNames() = default;

  // The defined name local to the 1-based sheet localSheetIndex (0: the
  // workbook's own), restricted to names referring to refersToSheetIndex
  // when that is above 0; the null name when there is none.
  virtual TXlsNamedRange GetNamedRange(const std::u16string& name, int32_t refersToSheetIndex,
                                       int32_t localSheetIndex) const = 0;
  // The 1-based index of the name local to the 1-based sheet (0 for a
  // workbook-level name); -1 when none.
  virtual int32_t FindNamedRange(const std::u16string& name, int32_t sheetIndex) const = 0;
  // The token list of the 1-based name (borrowed); isAddin and nameText tell
  // an add-in name; an index outside the names sets error and gives none.
  virtual const TParsedTokenList* GetNamedRangeData(int32_t nameIndex, std::u16string& nameText, bool& isAddin,
                                                    bool& error) const = 0;
  // A name through the external-sheet table. For an entry of this workbook
  // the answer of the other overload (no file name, sheetIndex -1); for the
  // add-in book or another workbook no list, the add-in flag, the file name,
  // the name's text and its sheet in that file (-1: workbook level). error
  // for an index outside the tables.
  virtual const TParsedTokenList* GetNamedRangeData(int32_t externSheet, int32_t nameIndex,
                                                    std::u16string& externFileName, std::u16string& nameText,
                                                    int32_t& sheetIndex, bool& isAddin, bool& error) const = 0;
  // The entry of the external-sheet table: whether it refers to another
  // workbook, that workbook's name (empty for this one) and the names of its
  // first and last sheet; raises for an entry outside the table.
  virtual void GetSheetsFromExternSheet(int32_t externSheet, bool& isExternal, std::u16string& bookName,
                                        std::u16string& firstSheet, std::u16string& lastSheet) const = 0;
  virtual bool HasTable(const std::u16string& tableName) const = 0;
  // The definition of the table of that name (noHeaderRead: without reading
  // its header cells from the sheet); none when there is no such table.
  virtual const ITableDefinition* GetTable(const std::u16string& tableName, bool noHeaderRead) const = 0;
  // The table covering the cell; empty when none.
  virtual std::u16string GetTableName(int32_t sheet, int32_t row, int32_t col) const = 0;
  // The 1-based sheet holding the table; -1 when there is no such table.
  virtual int32_t GetTableSheet(const std::u16string& tableName) const = 0;
};

// What reading formula text asks of the workbook and adds to it: the
// notation and leniency of the reader, names, add-ins and external-sheet
// entries made when missing, the user-defined functions by their shown
// names and the cache of shared tokens. Name indexes are 0-based where said,
// 1-based otherwise.
class IFormulaText {
 public:
  virtual ~IFormulaText() = default;

  // The notation formula text is read and written in.
  virtual TReferenceStyle Get_FormulaReferenceStyle() const = 0;
  // Whether formula text may call functions and use names the workbook
  // does not know (they are then added as empty names).
  virtual bool Get_AllowEnteringUnknownFunctionsAndNames() const = 0;
  // Cells are streamed to the application, not kept: structured references
  // only keep their text.
  virtual bool Get_VirtualMode() const = 0;
  // A damaged file is being read leniently.
  virtual bool Get_RecoveryMode() const = 0;
  virtual TEnumSet<TExcelFileErrorActions> Get_ErrorActions() const = 0;

  // Adds a defined name without definition (sheet 0: workbook level, else
  // the 1-based sheet it is local to); its 0-based index.
  virtual int32_t AddEmptyName(const std::u16string& name, int32_t sheet, int32_t optionFlags) = 0;
  // The external-sheet entry that refers to the 1-based sheet (65535: the
  // sheet a macro-sheet name is entered on), created when missing.
  virtual int32_t AddSheetRef(int32_t sheet) = 0;
  // The 0-based index of the internal add-in name of that text (also the
  // "_xlfn." names of functions newer than the file format, with
  // addErrorDataToFormula), added when missing.
  virtual void EnsureAddInInternalName(const std::u16string& functionName, bool addErrorDataToFormula,
                                       int32_t& nameIndex) = 0;
  // The external-sheet entry of the add-in book and the 0-based index of the
  // external name of that text in it, added when missing.
  virtual void EnsureAddInExternalName(const std::u16string& functionName, int32_t& externSheet,
                                       int32_t& externName) = 0;
  // The 0-based index of the name in the book of the external-sheet entry,
  // added when missing; negative when it cannot be added.
  virtual int32_t EnsureExternName(int32_t externSheet, const std::u16string& name) = 0;
  // The external-sheet entry for the book (empty: this workbook) and sheet
  // span (empty sheets: the book itself), created when missing.
  virtual int32_t GetExternSheet(const std::u16string& bookName, const std::u16string& sheet1,
                                 const std::u16string& sheet2) = 0;
  // The external-sheet entry of the text written before "!" in a formula: a
  // sheet, "first:last", or "[book]" followed by sheets (a path may stand
  // before the bracket). Sheets of this workbook are compared without case
  // and must exist (ErrInvalidSheet); isLocal tells a text of this workbook,
  // sheet1 is its 0-based first sheet (-1 for none). An empty text stands
  // for this workbook without a sheet (its own names; the forced 3-D
  // "#REF!"). Negative when the text cannot be resolved.
  virtual int32_t GetExternSheet(const std::u16string& externSheetText, bool isCellReference, bool readingXlsx,
                                 bool readingCFsOrDVs, bool inMacroSheet, bool readingName, bool& isLocal,
                                 int32_t& sheet1) = 0;
  // The external-sheet entry for the sheets of link number `link` (from 1,
  // as a package numbers the other books its formulas read); negative when
  // there is no such link.
  virtual int32_t GetXlsxLinkSheet(int32_t link, const std::u16string& firstSheet,
                                   const std::u16string& lastSheet) = 0;
  // The registration of the user-defined function shown under that name;
  // none when not registered.
  virtual const TUserDefinedFunctionContainer* GetUserDefinedFunctionFromDisplayName(
      const std::u16string& displayFunctionName) const = 0;
  // The workbook's cache of shared tokens; none when it has none.
  virtual TFunctionCache* Get_FunctionCache() = 0;
};

// The calculation around a formula: the problems met, user-defined
// functions and names evaluated in a context of their own, the pass caches,
// the settings of circular references and of the results the formula
// records keep.
class IFormulaCalc {
 public:
  virtual ~IFormulaCalc() = default;

  // Records a problem met while evaluating, with the address of the cell
  // being calculated, while the workbook collects them; otherwise nothing.
  virtual void AddUnsupported(TUnsupportedFormulaErrorType kind, const std::u16string& text) = 0;
  // The cell the next unsupported-formula reports belong to.
  virtual void SetUnsupportedFormulaCellAddress(const TCellAddress& cell) = 0;
  // Whether a recalculation reports every unsupported formula by cell.
  virtual bool Get_DoingRecalcVerify() const = 0;

  // True when a user-defined function of that name is registered.
  virtual bool IsDefinedFunction(const std::u16string& name) const = 0;
  // The registration a call of that name calls (held while it is used);
  // none when no function has it.
  virtual std::shared_ptr<TUserDefinedFunctionContainer> FindUserDefinedFunction(
      const std::u16string& name) const = 0;
  // True when a call of that name calls one of the library's own add-in
  // functions (which no registration replaces or removes) and it reads
  // nothing but its parameters (TUserDefinedFunction::ReadsOnlyItsParameters).
  virtual bool BuiltInFunctionReadsOnlyItsParameters(const std::u16string& name) const = 0;
  // Calls the registered function of that (internal) name; #NAME? when none.
  virtual TFormulaValue EvaluateUserDefinedFunction(const std::u16string& name, const TUdfEventArgs& args,
                                                    const std::vector<TFormulaValue>& values) = 0;
  // The active sheet is changed and put back around user-defined functions.
  virtual void Set_ActiveSheet(int32_t sheet) = 0;
  // Keep the calculation state of the formula being calculated while a
  // user-defined function runs, so it reads cells under the same state.
  virtual void PushCalcState(TCalcState& calcState, TCalcStack calcStack) = 0;
  virtual void PopCalcState() = 0;
  // The calculation state last pushed; none outside a call.
  virtual TCalcState* CurrentCalcState() = 0;
  // The defined name at the 1-based index evaluated in a new context at the
  // 1-based sheet, row 0, column 0; #N/A for an index without name or an
  // empty formula.
  virtual TFormulaValue EvaluateNamedRange(int32_t nameIndex, int32_t sheetIndex, TBaseAggregate& aggregate,
                                           TCalcState& calcState, TCalcStack calcStack) = 0;

  // The aggregate and lookup caches the workbook owns; none when it has none.
  virtual TRecalcCaches* Get_RecalcCaches() = 0;
  // Whether circular references are iterated instead of giving #REF!.
  virtual bool Get_OptionsRecalcCircularReferences() const = 0;
  // The most sweeps of an iteration, the first included.
  virtual int32_t Get_OptionsRecalcMaxIterations() const = 0;
  // The change below which an iterated result counts as settled.
  virtual double Get_OptionsRecalcMaxChange() const = 0;
  // Whether results are rounded to what their cells show.
  virtual bool Get_OptionsPrecisionAsDisplayed() const = 0;
  // The number format a cell shows (1-based).
  virtual std::u16string GetCellVisibleFormatDef(int32_t sheet, int32_t row, int32_t col) const = 0;
};

}  // namespace dedodiv
