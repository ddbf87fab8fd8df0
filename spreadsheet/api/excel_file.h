#pragma once
// The workbook API: the one object through which the program reaches a
// workbook. Rows, columns and sheets are counted from 1 here and from 0 in
// the model; every operation subtracts 1 when it calls the model.
//
// TExcelFile is the interface the workbench holds; DAziZada implements it
// over the workbook model (TWorkbook). The object starts not connected
// (active sheet 0): every operation that needs a workbook raises
// ErrNotConnected until NewFile or Open succeeds. A failed Open puts the
// object back into that state with a fresh, empty model, so nothing can
// reach a half-loaded workbook.
//
// The operations live in one source per area: excel_file.cpp (object,
// checks, colours, what formulas ask), excel_file_open.cpp, _cells.cpp,
// _ranges.cpp, _recalc.cpp and _save.cpp; user-defined functions in _udf.cpp,
// rows and columns in _rowcol.cpp, sheets and page breaks in _sheets.cpp and
// workbook and sheet properties in _properties.cpp.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "spreadsheet/api/core_excel_file.h"
#include "spreadsheet/api/dropout_stack.h"
#include "spreadsheet/api/user_defined_function.h"
#include "spreadsheet/api/workbook_enums.h"
#include "spreadsheet/core/base64_uri.h"
#include "spreadsheet/core/nullable.h"
#include "spreadsheet/values/number_format.h"
#include "spreadsheet/values/cell_range.h"
#include "spreadsheet/values/cell_value.h"

namespace dedodiv {

class TStream;
class TWorkbook;
class TWorkbookGlobals;
class TSheet;
class TWindow2Record;
class TSetupRecord;
class TFunctionCache;
class TRecalcCaches;
class TRichString;
class TUnsupportedFormulaList;
class TFileProps;
class TTableDefinition;
class TXlsxTable;
class ITableDefinition;
class TImageProperties;
class TCommentProperties;
class TWorkbookRowColSize;
class TWorkspace;
using IImageProperties = std::shared_ptr<TImageProperties>;
using ICommentProperties = std::shared_ptr<TCommentProperties>;
struct TXlsxKeptParts;

class TExcelFile : public TCoreExcelFile {
 public:
  ~TExcelFile() override = default;

  // Opens the file, detecting its format; afterwards the sheet the workbook
  // opens on is the active sheet.
  virtual void Open(const UString& fileName) = 0;

  // Number of the last row that holds cells on the active sheet; 0 when empty.
  virtual int32_t Get_RowCount() = 0;
  int32_t RowCount() { return Get_RowCount(); }
  // Number of the last used column of the active sheet.
  virtual int32_t Get_ColCount() = 0;
  int32_t ColCount() { return Get_ColCount(); }

  virtual TCellValue GetCellValue(int32_t row, int32_t col) = 0;

  // Inserts `count` copies of the shape of `sourceRange` at (destRow, destCol)
  // of the active sheet, shifting cells as `insertMode` says.
  virtual void InsertAndCopyRange(const TXlsCellRange& sourceRange, int32_t destRow, int32_t destCol,
                                  int32_t count, TZozInsertMode insertMode, TRangeCopyMode copyMode) = 0;

  // Writes `text` as a string cell; format index -1 keeps the cell's format.
  virtual void SetCellValue(int32_t row, int32_t col, const UString& text, int32_t formatIndex) = 0;

  // Saves with the format the extension names; never replaces an existing
  // file unless overwriting is allowed.
  virtual void Save(const UString& fileName) = 0;

  // --- Parameter checks, with the messages every operation shares ---
  // highest < lowest: ErrInvalidValue2 (name, value); outside: ErrInvalidValue
  // (name, value, lowest, highest).
  static void CheckRange(int32_t value, int32_t lowest, int32_t highest, TZozParam name);
  // 1-based row and column inside the sheet; the row is checked first.
  static void CheckRowAndCol(int32_t row, int32_t col);
  static void CheckRow(int32_t row);
  static void CheckCol(int32_t col);
};

class DAziZada : public TExcelFile {
 public:
  DAziZada();
  ~DAziZada() override;
  DAziZada(const DAziZada&) = delete;
  DAziZada& operator=(const DAziZada&) = delete;

  // --- State checks ---
  // No workbook open: ErrNotConnected.
  void CheckConnected() const;
  // sheet outside 1..SheetCount: ErrInvalidSheetNo (sheet, 1, count).
  void CheckSheet(int32_t sheet) const;

  // --- Files ---
  // A new workbook of sheetCount (1..65531) empty worksheets, built in code:
  // globals with the records a workbook must have and the sheets "Sheet1"...
  void NewFile(int32_t sheetCount = 1);
  void Open(const UString& fileName) override { Open(fileName, TFileFormats::Automatic); }
  void Open(const UString& fileName, TFileFormats fileFormat);
  // Reads from the stream's current position.
  void Open(TStream& stream, TFileFormats fileFormat);
  void Save(const UString& fileName) override { Save(fileName, TFileFormats::Automatic); }
  void Save(const UString& fileName, TFileFormats fileFormat);
  void Save(TStream& stream, TFileFormats fileFormat);

  // --- Sizes and cells ---
  int32_t Get_RowCount() override;
  int32_t Get_ColCount() override;
  // Without any check: the last used row of the 1-based sheet.
  int32_t GetRowCount(int32_t sheet) const override;
  // Without any check: the cells' last column, with includeFormattedColumns
  // also the formatted columns'.
  int32_t GetColCount(int32_t sheet, bool includeFormattedColumns) const;

  TCellValue GetCellValue(int32_t row, int32_t col) override;
  TCellValue GetCellValue(int32_t row, int32_t col, int32_t& xf);
  TCellValue GetCellValue(int32_t sheet, int32_t row, int32_t col, int32_t& xf);
  // The colIndex-th existing cell of the row (1-based position, not a
  // column), for walking a row's cells without searching.
  TCellValue GetCellValueIndexed(int32_t sheet, int32_t row, int32_t colIndex, int32_t& xf);

  void SetCellValue(int32_t row, int32_t col, const UString& text, int32_t formatIndex) override;
  void SetCellValue(int32_t row, int32_t col, const char16_t* text, int32_t xf);
  void SetCellValue(int32_t row, int32_t col, const TCellValue& value, int32_t xf);
  void SetCellValue(int32_t row, int32_t col, const TRichString& value, int32_t xf);
  void SetCellValue(int32_t row, int32_t col, double value, int32_t xf);
  void SetCellValue(int32_t row, int32_t col, int32_t value, int32_t xf);
  void SetCellValue(int32_t row, int32_t col, int64_t value, int32_t xf);
  void SetCellValue(int32_t row, int32_t col, float value, int32_t xf);
  // A date-time (days since 1899-12-30) stored as the serial of the
  // workbook's date system.
  void SetCellValueDateTime(int32_t row, int32_t col, double dateTime, int32_t xf);
  void SetCellValue(int32_t sheet, int32_t row, int32_t col, const TCellValue& value, int32_t xf);
  void SetCellValue(int32_t sheet, int32_t row, int32_t col, const UString& value, int32_t xf);
  void SetCellValue(int32_t sheet, int32_t row, int32_t col, double value, int32_t xf);
  void SetCellValue(int32_t sheet, int32_t row, int32_t col, int32_t value, int32_t xf);

  // --- Ranges of the active sheet ---
  void InsertAndCopyRange(const TXlsCellRange& sourceRange, int32_t destRow, int32_t destCol, int32_t count,
                          TZozInsertMode insertMode, TRangeCopyMode copyMode) override;
  // With the sheet the block is copied from: only this workbook's active
  // sheet can be a source for now (another sheet or workbook needs the
  // object copier).
  void InsertAndCopyRange(const TXlsCellRange& sourceRange, int32_t destRow, int32_t destCol, int32_t count,
                          TZozInsertMode insertMode, TRangeCopyMode copyMode, DAziZada* sourceWorkbook,
                          int32_t sourceSheet);
  void DeleteRange(const TXlsCellRange& cellRange, TZozInsertMode insertMode);
  void DeleteRange(int32_t sheet1, int32_t sheet2, const TXlsCellRange& cellRange, TZozInsertMode insertMode,
                   bool removeFormats = true);
  void MoveRange(const TXlsCellRange& cellRange, int32_t newRow, int32_t newCol, TZozInsertMode insertMode,
                 bool fixAllFormulas = true);

  // --- Recalculation ---
  void Recalc() { Recalc(true); }
  // Recalculates every formula when forced or when a recalculation is
  // pending (PendingRecalc).
  void Recalc(bool forced);
  // The formula's new result; the empty value for a cell without formula.
  TCellValue RecalcCell(int32_t sheet, int32_t row, int32_t col, bool forced);
  // Recalculates every formula, whatever the mode, and reports each formula
  // feature that could not be computed (the caller owns the list).
  std::unique_ptr<TUnsupportedFormulaList> RecalcAndVerify();
  // Between the two, RecalcCell reuses what earlier calls calculated.
  void StartBatchRecalcCells();
  void EndBatchRecalcCells() { FBatchRecalcCells = false; }
  int32_t Get_CellStackTraceMaxSize() const { return FCellStackTraceMaxSize; }
  void Set_CellStackTraceMaxSize(int32_t value) { FCellStackTraceMaxSize = value; }
  // Marks every formula as not yet calculated.
  void CleanFlags();
  bool PendingRecalc() const;
  bool Get_NeedsRecalc() const { return FNeedsRecalc; }
  // Storing true in OnEveryChange mode recalculates at once.
  void Set_NeedsRecalc(bool value);
  TRecalcMode Get_RecalcMode() const { return FRecalcMode; }
  void Set_RecalcMode(TRecalcMode value) { FRecalcMode = value; }
  bool Get_Recalculating() const { return FRecalculating; }

  // --- Sheets, windows and properties ---
  int32_t Get_SheetCount() const override;
  int32_t Get_ActiveSheet() const override { return FActiveSheet; }
  void Set_ActiveSheet(int32_t value) override;
  int32_t Get_ActiveWindow() const { return FActiveWindow; }
  int32_t Get_WindowCount() const;
  void AddWindow();
  void DeleteWindow(int32_t windowIndex);
  UString Get_ActiveFileName() const { return FActiveFileName; }
  TFileFormats Get_FileFormatWhenOpened() const { return FFileFormatWhenOpened; }
  TFileFormats Get_DefaultFileFormat() const { return FDefaultFileFormat; }
  void Set_DefaultFileFormat(TFileFormats value) { FDefaultFileFormat = value; }
  bool Get_AllowOverwritingFiles() const { return FAllowOverwritingFiles; }
  void Set_AllowOverwritingFiles(bool value) { FAllowOverwritingFiles = value; }
  bool Get_AllowEnteringEmptyStrings() const { return FAllowEnteringEmptyStrings; }
  void Set_AllowEnteringEmptyStrings(bool value);
  bool Get_IsXltTemplate() const;
  void Set_IsXltTemplate(bool value);
  bool Get_StrictOpenXml() const { return FStrictOpenXml; }
  void Set_StrictOpenXml(bool value) { FStrictOpenXml = value; }
  bool Get_XlsxExtraCompatibility() const { return FXlsxExtraCompatibility; }
  void Set_XlsxExtraCompatibility(bool value) { FXlsxExtraCompatibility = value; }
  bool Get_SemiAbsoluteReferences() const { return FSemiAbsoluteReferences; }
  void Set_SemiAbsoluteReferences(bool value) { FSemiAbsoluteReferences = value; }
  TEnumSet<TExcelFileErrorActions> Get_ErrorActions() const override { return FErrorActions; }
  void Set_ErrorActions(TEnumSet<TExcelFileErrorActions> value) { FErrorActions = value; }
  bool Get_RecoveryMode() const override { return FRecoveryMode; }
  void Set_RecoveryMode(bool value) { FRecoveryMode = value; }

  // --- User-defined functions (excel_file_udf.cpp) ---
  // Functions are found built-in first, then in this workbook's list, then in
  // the process-wide list; names in any letter case. A name already taken in
  // the list raises "Duplicated key in uDictionary" and stores nothing (the
  // function is then freed).
  void AddUserDefinedFunction(TUserDefinedFunctionScope scope, TUserDefinedFunctionLocation location,
                              std::unique_ptr<TUserDefinedFunction> function);
  void ClearUserDefinedFunctions(TUserDefinedFunctionScope scope);
  bool RemoveUserDefinedFunction(TUserDefinedFunctionScope scope, const std::u16string& name);
  // By internal name; none when not registered.
  std::shared_ptr<TUserDefinedFunctionContainer> GetUserDefinedFunction(const std::u16string& name) const;
  std::shared_ptr<TUserDefinedFunctionContainer> FindUserDefinedFunctionByDisplayName(
      const std::u16string& displayName) const;
  const TUserDefinedFunctionContainer* GetUserDefinedFunctionFromDisplayName(
      const std::u16string& displayFunctionName) const override;
  bool IsDefinedFunction(const std::u16string& name) const override;
  bool IsDefinedFunction(const std::u16string& name, TUserDefinedFunctionLocation& location) const;
  TFormulaValue EvaluateUserDefinedFunction(const std::u16string& name, const TUdfEventArgs& args,
                                            const std::vector<TFormulaValue>& values) override;
  void EnsureAddInExternalName(const std::u16string& functionName, int32_t& externSheet,
                               int32_t& externName) override;
  int32_t EnsureExternName(int32_t externSheet, const std::u16string& name) override;
  using TCoreExcelFile::GetNamedRangeData;
  // Add-in entries answer with the function's name; the others as the base.
  const TParsedTokenList* GetNamedRangeData(int32_t externSheet, int32_t nameIndex, std::u16string& externFileName,
                                            std::u16string& nameText, int32_t& sheetIndex, bool& isAddin,
                                            bool& error) const override;
  // The calculation state of the formula whose user-defined function runs,
  // for the cells the function reads.
  void PushCalcState(TCalcState& calcState, TCalcStack calcStack) override;
  void PopCalcState() override;
  TCalcState* CurrentCalcState() override { return FCalcStates.empty() ? nullptr : FCalcStates.back(); }
  // The add-in functions that ship with the library.
  static std::unique_ptr<TCustomFormulaList> GetBuiltInUserDefFunctions();

  // --- Rows and columns of the active sheet (excel_file_rowcol.cpp) ---
  // Rows and columns from 1; heights in twips, widths in 1/256 of a digit.
  // Reading never creates a row or a column run.
  bool IsEmptyRow(int32_t row) const;
  bool IsNotFormattedCol(int32_t col) const;
  int32_t GetRowFormat(int32_t row) const;
  int32_t GetRowFormat(int32_t sheet, int32_t row) const;
  void SetRowFormat(int32_t row, int32_t xf, bool resetRow);
  int32_t GetColFormat(int32_t col) const;
  int32_t GetColFormat(int32_t sheet, int32_t col) const;
  void SetColFormat(int32_t col, int32_t xf, bool resetColumn);
  void SetColFormat(int32_t col1, int32_t col2, int32_t xf, bool resetColumn);
  // The row's option byte with bit 8 set; 0 for a row without record.
  int32_t GetRowOptions(int32_t row) const;
  void SetRowOptions(int32_t row, int32_t options);
  int32_t GetColOptions(int32_t col) const;
  void SetColOptions(int32_t col, int32_t options);
  int32_t GetRowHeight(int32_t row) const;
  int32_t GetRowHeight(int32_t sheet, int32_t row, bool hiddenIsZero) const;
  // Above 8190 (negative values read as unsigned 16-bit) stores 8190.
  void SetRowHeight(int32_t row, int32_t height);
  int32_t GetColWidth(int32_t col) const { return GetColWidth(col, false); }
  int32_t GetColWidth(int32_t col, bool hiddenIsZero) const;
  int32_t GetColWidth(int32_t sheet, int32_t col, bool hiddenIsZero) const;
  void SetColWidth(int32_t col, int32_t width);
  void SetColWidth(int32_t col1, int32_t col2, int32_t width);
  // Unchecked, for the library's own layers.
  void SetColWidthInternal(int32_t col, int32_t width);
  int32_t DefaultRowHeightVisual(bool useDefaultRowHeightAutomatic) const;
  bool GetRowHidden(int32_t row) const;
  bool GetRowHidden(int32_t sheet, int32_t row) const;
  void SetRowHidden(int32_t row, bool hide);
  bool GetColHidden(int32_t col) const;
  void SetColHidden(int32_t col, bool hide);
  void SetColHidden(int32_t col1, int32_t col2, bool hide);
  bool GetAutoRowHeight(int32_t row) const;
  void SetAutoRowHeight(int32_t row, bool autoRowHeight);
  // Outline levels 0..7 (the model clamps).
  int32_t GetRowOutlineLevel(int32_t row) const;
  void SetRowOutlineLevel(int32_t row1, int32_t row2, int32_t level);
  int32_t GetColOutlineLevel(int32_t col) const;
  void SetColOutlineLevel(int32_t col1, int32_t col2, int32_t level);
  // On a row without record nothing is stored.
  void MarkRowForAutofit(int32_t row, bool autofit, double adjustment, int32_t adjustmentFixed, int32_t minHeight,
                         int32_t maxHeight, bool isMerged);
  bool IsRowMarkedForAutofit(int32_t row) const;
  void AutofitMarkedRowsAndCols(bool keepSizesAutomatic, bool ignoreStringsOnColumnFit, double adjustment);
  void MarkColForAutofit(int32_t col, bool autofit, double adjustment, int32_t adjustmentFixed, int32_t minWidth,
                         int32_t maxWidth, bool isMerged);
  bool IsColMarkedForAutofit(int32_t col) const;
  // Autofit measures text through the render engine, which this system does
  // not register: after their checks and a pending recalculation they raise.
  void AutofitRow(int32_t row1, int32_t row2, bool autofitNotAutofittingRows, bool keepHeightAutomatic,
                  double adjustment);
  void AutofitCol(int32_t col1, int32_t col2, bool ignoreStrings, double adjustment);
  void AutofitRowsOnWorkbook(bool autofitNotAutofittingRows, bool keepSizesAutomatic, double adjustment);
  int32_t ColCountInRow(int32_t row) const;
  int32_t ColCountInRow(int32_t sheet, int32_t row) const;
  int32_t ColFromIndex(int32_t row, int32_t colIndex) const;
  int32_t ColFromIndex(int32_t sheet, int32_t row, int32_t colIndex) const;
  int32_t ColToIndex(int32_t row, int32_t col) const;
  int32_t ColToIndex(int32_t sheet, int32_t row, int32_t col) const;
  std::vector<TColumnBlock> GetColumnBlocks(int32_t sourceSheet, int32_t firstCol, int32_t lastCol) const;

  // --- Sheets and page breaks (excel_file_sheets.cpp) ---
  int32_t GetSheetIndexFromID(const TGUID& sheetID) const;
  TXlsSheetVisible GetSheetVisible(int32_t sheet) const;
  TSheetType GetSheetType(int32_t sheet) const;
  bool GetSheetSelected(int32_t sheetIndex) const;
  void SetSheetSelected(int32_t sheetIndex, bool selected);
  // aSheetCount copies of sheet copyFrom (empty sheets for 0) before
  // insertBefore; the active index stays.
  void InsertAndCopySheets(int32_t copyFrom, int32_t insertBefore, int32_t aSheetCount);
  // The same with copies of sheet copyFrom of another workbook (none or this
  // one: as above); the copies take new names.
  void InsertAndCopySheets(int32_t copyFrom, int32_t insertBefore, int32_t aSheetCount, DAziZada* sourceWorkbook);
  // Sheets of another workbook, with their names, formulas between them
  // pointing at the copies. A failure removes the sheets inserted so far.
  void InsertAndCopySheets(const std::vector<int32_t>& copyFrom, int32_t insertBefore, DAziZada* sourceWorkbook);
  void ClearSheet();
  void DeleteSheet(int32_t aSheetCount);
  void DeleteSheet(int32_t aSheet, int32_t aSheetCount);
  bool HasHPageBreak(int32_t row) const;
  void InsertHPageBreak(int32_t row, bool goesAfter = true);
  void DeleteHPageBreak(int32_t row);
  bool HasVPageBreak(int32_t col) const;
  void InsertVPageBreak(int32_t col, bool goesAfter = true);
  void DeleteVPageBreak(int32_t col);
  void ClearPageBreaks();
  void KeepRowsTogether(int32_t row1, int32_t row2, int32_t level, bool replaceBiggerLevels);
  void KeepColsTogether(int32_t col1, int32_t col2, int32_t level, bool replaceBiggerLevels);
  int32_t GetKeepRowsTogether(int32_t row) const;
  int32_t GetKeepColsTogether(int32_t col) const;
  bool HasKeepRowsTogether() const;
  bool HasKeepColsTogether() const;
  // Writes each row's (column's) level as a number into column col (row
  // row) with format xf, to inspect the levels in the sheet.
  void DumpKeepRowsTogetherLevels(int32_t col, int32_t xf);
  void DumpKeepColsTogetherLevels(int32_t row, int32_t xf);
  void AutoPageBreaks(int32_t percentOfUsedSheet, int32_t pageScale);

  // --- Text in cells (excel_file_text.cpp) ---
  // What typed text means under the current format settings: a formula
  // (when it parses), a number (percent, currency and exponent forms get a
  // format that shows them so), a boolean, a date or time (with a date or
  // time format unless the cell's own shows it as typed), else the text,
  // made to wrap when it holds a line feed. xf is the cell's format and
  // becomes the format to store.
  TCellValue ConvertString(const TRichString& value, int32_t& xf, std::span<const UString> dateFormats);
  // A negative xf keeps the cell's format.
  void SetCellFromString(int32_t sheet, int32_t row, int32_t col, const TRichString& value, int32_t xf,
                         std::span<const UString> dateFormats);
  void SetCellFromString(int32_t row, int32_t col, const TRichString& value, int32_t xf = -1);
  // The text the cell's number format displays, and the colour it asks for.
  TRichString GetStringFromCell(int32_t sheet, int32_t row, int32_t col, TUIColor& color, bool ignorePrintErrors);
  TRichString GetStringFromCell(int32_t row, int32_t col);
  // One cell of a sheet of this or another workbook onto a sheet of this
  // one, as the copy mode says; formulas are re-based for the distance.
  void CopyCell(DAziZada* sourceWorkbook, int32_t sourceSheet, int32_t destSheet, int32_t sourceRow,
                int32_t sourceCol, int32_t destRow, int32_t destCol, TRangeCopyMode copyMode);
  // The built-in format (14, 17, 18-22) that shows a typed date or time.
  static int32_t CalcInternalFormatId(const UString& value);

  // --- Workbook and sheet properties (excel_file_properties.cpp) ---
  UString Get_SheetName() const;
  void Set_SheetName(const UString& value);
  TXlsSheetVisible Get_SheetVisible() const;
  void Set_SheetVisible(TXlsSheetVisible value);
  TSheetType Get_SheetType() const;
  int32_t Get_SheetCountVisible() const;
  UString Get_ActiveSheetByName() const { return Get_SheetName(); }
  void Set_ActiveSheetByName(const UString& value);
  void Set_ActiveFileName(const UString& value) { FActiveFileName = value; }
  int32_t Get_FirstSheetVisible() const;
  void Set_FirstSheetVisible(int32_t value);
  double Get_HeightCorrection() const { return FHeightCorrection; }
  void Set_HeightCorrection(double value);
  double Get_WidthCorrection() const { return FWidthCorrection; }
  void Set_WidthCorrection(double value);
  int32_t Get_ScreenScaling() const { return FScreenScaling; }
  void Set_ScreenScaling(int32_t value);
  bool Get_AllowEnteringUnknownFunctionsAndNames() const override { return FAllowEnteringUnknownFunctions; }
  void Set_AllowEnteringUnknownFunctionsAndNames(bool value) { FAllowEnteringUnknownFunctions = value; }
  bool Get_XlsxCompatibilityConvertIndexedColorsToRGB() const { return FXlsxCompatibilityConvertIndexedColorsToRGB; }
  void Set_XlsxCompatibilityConvertIndexedColorsToRGB(bool value) { FXlsxCompatibilityConvertIndexedColorsToRGB = value; }
  void Set_OptionsDates1904(bool value);
  bool Get_OptionsR1C1() const;
  void Set_OptionsR1C1(bool value);
  void Set_OptionsRecalcCircularReferences(bool value);
  void Set_OptionsRecalcMaxIterations(int32_t value);
  void Set_OptionsRecalcMaxChange(double value);
  void Set_OptionsPrecisionAsDisplayed(bool value);
  int32_t Get_DefaultRowHeight() const;
  void Set_DefaultRowHeight(int32_t value);
  bool Get_DefaultRowHeightAutomatic() const;
  void Set_DefaultRowHeightAutomatic(bool value);
  bool Get_DefaultRowHidden() const;
  void Set_DefaultRowHidden(bool value);
  int32_t Get_DefaultColWidth() const;
  void Set_DefaultColWidth(int32_t value);
  int32_t Get_HPageBreakCount() const;
  int32_t Get_VPageBreakCount() const;
  int32_t Get_CellMergedListCount() const;
  int32_t Get_ColFormatCount() const;
  int32_t Get_ColCountOnlyData() const;
  int32_t Get_DataValidationCount() const;
  int32_t Get_HyperLinkCount() const;
  // Zoom of the active sheet in the active window, 10..400 percent.
  int32_t Get_SheetZoom() const;
  void Set_SheetZoom(int32_t value);
  int32_t Get_SheetOptions() const;
  void Set_SheetOptions(int32_t value);
  bool Get_ShowGridLines() const;
  void Set_ShowGridLines(bool value);
  bool Get_ShowGridHeadings() const;
  void Set_ShowGridHeadings(bool value);
  bool Get_ShowFormulaText() const;
  void Set_ShowFormulaText(bool value);
  // False when no sheet is active.
  bool Get_HideZeroValues() const;
  void Set_HideZeroValues(bool value);
  // The page setup of the active sheet; setting the scale, copies or
  // resolutions first initialises the printer-dependent values.
  int32_t Get_PrintScale() const;
  void Set_PrintScale(int32_t value);
  int32_t Get_PrintCopies() const;
  void Set_PrintCopies(int32_t value);
  int32_t Get_PrintNumberOfHorizontalPages() const;
  void Set_PrintNumberOfHorizontalPages(int32_t value);
  int32_t Get_PrintNumberOfVerticalPages() const;
  void Set_PrintNumberOfVerticalPages(int32_t value);
  NullableInt32 Get_PrintFirstPageNumber() const;
  void Set_PrintFirstPageNumber(const NullableInt32& value);
  // AsDisplayed when no sheet is active.
  TPrintErrors Get_PrintErrors() const;
  void Set_PrintErrors(TPrintErrors value);
  bool Get_PrintGridLines() const;
  void Set_PrintGridLines(bool value);
  bool Get_PrintHeadings() const;
  void Set_PrintHeadings(bool value);
  bool Get_PrintLandscape() const;
  void Set_PrintLandscape(bool value);
  bool Get_OutlineSummaryRowsBelowDetail() const;
  void Set_OutlineSummaryRowsBelowDetail(bool value);
  bool Get_OutlineSummaryColsRightToDetail() const;
  void Set_OutlineSummaryColsRightToDetail(bool value);
  bool Get_PrintToFit() const;
  void Set_PrintToFit(bool value);

  // --- Cell comments of the active sheet (excel_file_comments.cpp) ---
  // Rows and columns from 1. The comments of a row are numbered from 1 in
  // column order; the index keeps its rows when comments are removed, so a
  // row inside it may hold none. Box properties are given and returned with
  // their anchor counting rows and columns from 1. Every operation checks
  // the open workbook, then the row, the column and the comment index, and
  // changes nothing when a check fails.
  int32_t CommentRowCount() const;
  // 0 for a row past the end of the index.
  int32_t CommentCountRow(int32_t row) const;
  TRichString GetCommentRow(int32_t row, int32_t commentIndex) const;
  int32_t GetCommentRowCol(int32_t row, int32_t commentIndex) const;
  // Empty for a cell without comment.
  TRichString GetComment(int32_t row, int32_t col) const;
  // Empty for a cell without comment (or a comment without author).
  UString GetCommentAuthor(int32_t row, int32_t col) const;
  // An empty value with removeEmpty removes the comment. Properties give it
  // a new box (author kept); without, only the text changes.
  void SetCommentRow(int32_t row, int32_t commentIndex, const TRichString& value,
                     const IImageProperties& commentProperties, bool removeEmpty);
  // An empty value with removeEmpty removes the cell's comment (none: no
  // change). Properties make a new comment with that box; without, a
  // comment already there only takes the new text (its author and box
  // stay) and a new one gets the standard box.
  void SetComment(int32_t row, int32_t col, const TRichString& value, const UString& author,
                  const IImageProperties& commentProperties, bool removeEmpty);
  // The common step; with onlySetProp a comment already there keeps its
  // text and author and takes only the box.
  void SetComment(int32_t row, int32_t col, const TRichString& value, const UString& author,
                  const IImageProperties& commentProperties, bool deleteEmpty, bool onlySetProp);
  // A copy of the comment's box (the standard box when it has none of its
  // own): changing it changes nothing until it is set back.
  ICommentProperties GetCommentPropertiesRow(int32_t row, int32_t commentIndex);
  // None when the cell has no comment.
  ICommentProperties GetCommentProperties(int32_t row, int32_t col);
  // A new box; text and author stay, also for a comment with empty text.
  void SetCommentPropertiesRow(int32_t row, int32_t commentIndex, const IImageProperties& commentProperties);
  // The same for the cell's comment; a cell without one gets an empty one.
  void SetCommentProperties(int32_t row, int32_t col, const IImageProperties& commentProperties);
  // Row heights and column widths of the active sheet, for anchors.
  IRowColSize* Get_RowColSize() override;

 private:
  // Made on first use; shared so that this header needs no full type.
  std::shared_ptr<TWorkbookRowColSize> FRowColSize;

 public:

  // The model: for the layers below and for tests; ErrNotConnected before
  // a workbook is open.
  TWorkbook& Workbook() const;

  // --- What the value, format and formula layers ask ---
  TUIColor GetColorPalette(int32_t index) const override;
  int32_t NearestColorIndex(TUIColor color) const override;
  int32_t GetColorPaletteVersion() const override;
  TDrawingColor GetColorTheme(TThemeColor themeColor) const override;
  TZozFont GetFont(int32_t index) const override;
  int32_t AddFont(const TZozFont& font) override;
  int32_t GetSheetIndex(const std::u16string& sheetName, bool raiseOnMissing) const override;
  std::u16string GetSheetName(int32_t sheetIndex) const override;
  bool Get_OptionsDates1904() const override;
  TCellValue GetCellValueAndRecalc(int32_t sheet, int32_t row, int32_t col, int32_t positionHint,
                                   TCalcState& calcState, TCalcStack calcStack) override;
  TFunctionCache* Get_FunctionCache() override { return FFunctionCache.get(); }
  TRecalcCaches* Get_RecalcCaches() override { return FRecalcCaches.get(); }
  // Reports of a verifying recalculation; nothing outside one.
  void AddUnsupported(TUnsupportedFormulaErrorType kind, const std::u16string& text) override;
  bool Get_DoingRecalcVerify() const override { return FUnsupportedFormulaList != nullptr; }
  void SetUnsupportedFormulaCellAddress(const TCellAddress& address) override;
  bool Get_OptionsRecalcCircularReferences() const override;
  int32_t Get_OptionsRecalcMaxIterations() const override;
  double Get_OptionsRecalcMaxChange() const override;
  bool Get_OptionsPrecisionAsDisplayed() const override;
  // Extern-sheet entries of this workbook's own sheets and of other files.
  void GetSheetsFromExternSheet(int32_t externSheet, bool& isExternal, std::u16string& bookName,
                                std::u16string& firstSheet, std::u16string& lastSheet) const override;
  int32_t GetExternSheet(const std::u16string& bookName, const std::u16string& sheet1,
                         const std::u16string& sheet2) override;
  using TCoreExcelFile::GetExternSheet;
  int32_t AddSheetRef(int32_t sheet) override;
  // Excel tables, from the sheets' table lists (excel_file_tables.cpp).
  bool HasTable(const std::u16string& tableName) const override;
  int32_t GetTableSheet(const std::u16string& tableName) const override;
  std::u16string GetTableName(int32_t sheet, int32_t row, int32_t col) const override;
  const ITableDefinition* GetTable(const std::u16string& tableName, bool noHeaderRead) const override;
  // Defined names, from the workbook's name list.
  int32_t FindNamedRange(const std::u16string& name, int32_t sheetIndex) const override;
  const TParsedTokenList* GetNamedRangeData(int32_t nameIndex, std::u16string& nameText, bool& isAddin,
                                            bool& error) const override;
  int32_t AddEmptyName(const std::u16string& name, int32_t sheet, int32_t optionFlags) override;
  void EnsureAddInInternalName(const std::u16string& functionName, bool addErrorDataToFormula,
                               int32_t& nameIndex) override;
  // The what-if table whose result cells hold the cell, with its input cells.
  TXlsCellRange GetWhatIfTable(int32_t sheet, int32_t row, int32_t col, TCellAddress& rowInput,
                               TCellAddress& colInput) const override;

  // --- Expressions, workspaces and repeatable saves (excel_file_expressions.cpp,
  // excel_file_workspace.cpp, excel_file_save_hashing.cpp) ---
  // Sheets, rows and columns are 1-based. The expression operations clean
  // the formulas' marks when forced or when a recalculation is pending, so
  // formulas the expression reads are calculated again as it reads them.
  // The expression evaluated at A1 of the active sheet.
  TCellValue RecalcExpression(const UString& expression, bool forced);
  // The ranges a reference expression stands for, evaluated at the cell;
  // with relativeReferences its references are read as written for A1.
  std::vector<TCellAddressRange> RecalcRange(int32_t activeSheet, int32_t activeRow, int32_t activeCol,
                                             int32_t rowOffset, int32_t colOffset, const UString& expression,
                                             bool forced, bool relativeReferences);
  // A formula text written for A1 as it reads once copied to the cell.
  UString OffsetRelativeFormula(int32_t activeSheet, int32_t cellRow, int32_t cellCol, const UString& expression);
  // The expression, written for A1, evaluated at the cell.
  TCellValue RecalcRelativeFormula(int32_t activeSheet, int32_t cellRow, int32_t cellCol, const UString& expression);

  // The workspace this workbook was added to (not owned); none by default.
  TWorkspace* Get_Workspace() const { return FWorkspace; }
  void SetRecalculating(bool value) { FRecalculating = value; }
  // A workspace pass over this workbook: its flags were cleaned by the
  // workspace; calculates when forced or pending, with the report list and
  // trace given (none outside a verification).
  void InternalRecalc(bool forced, TUnsupportedFormulaList* unsupportedFormulas,
                      TDropoutStack<TCellAddressWithFileName>* calcLoop);
  // Installs the report list and cell trace a workspace verification writes to.
  void SetUnsupportedFormulaList(TUnsupportedFormulaList* list, TDropoutStack<TCellAddressWithFileName>* calcLoop);
  // A linked workbook: a member of the workspace by the name, then by the
  // name without its folder, then what the workspace loads; none without a
  // workspace.
  TCoreExcelFile* GetSupportingFile(const std::u16string& fileName) override;

  // A save whose bytes depend only on the workbook: the same workbook gives
  // the same bytes whenever and however often it is saved, so they can be
  // hashed to compare workbooks. Saves as xlsx with fixed times and ids;
  // recalculates first like any save.
  void SaveForHashing(TStream& stream);

 private:
  friend class TWorkspace;
  TWorkspace* FWorkspace = nullptr;
  // True while SaveForHashing writes.
  bool FRepeatableSave = false;
  // The time a repeatable save writes for dates the document lacks.
  static UString RepeatableSaveTime();

 private:
  // The model after Create: empty, with the caches formulas need.
  void ResetModel();
  // Back to not connected with a fresh model (a failed open).
  void Disconnect();
  // The active sheet from the first window (an index outside the sheets
  // becomes the first sheet).
  void ReadActiveSheet();
  bool OpenXlsx(TStream& stream, bool avoidExceptions);
  // Refuses a compound file or another binary workbook; false when the
  // stream is not one.
  bool RefuseXls(TStream& stream, bool avoidExceptions);
  void AfterOpen(TFileFormats fileFormat);
  TSheet& ActiveSheetObject() const;
  TSheet& SheetObject(int32_t sheet) const;
  // Checks before a cell is written: connection, row, column (and sheet);
  // a text longer than a cell holds names the cell.
  void CheckCellWrite(int32_t sheet, int32_t row, int32_t col, const TCellValue* value) const;
  void StoreValue(int32_t sheet, int32_t row, int32_t col, const TCellValue& value, int32_t xf);
  void DoSave(TStream& stream, TFileFormats fileFormat, bool isTemplate);
  void SaveAsXlsx(TStream& stream, bool macroEnabled, bool isTemplate);
  TFileFormats GetFinalFileFormat(const UString& fileName, TFileFormats fileFormat, bool& isTemplate) const;
  void RecalcWorkbook();
  // The table of that display name (any case) and its 1-based sheet.
  const TXlsxTable* FindTable(const std::u16string& tableName, int32_t& sheet) const;
  static bool SameTableName(const std::u16string& a, const std::u16string& b);
  // Marks every formula that calls a function the engine has no evaluation
  // for as calculated in the pass CleanFlags opened; true when there was one.
  bool HoldFormulasTheEngineCannotCalculate();
  // The active sheet's view record in the active window (the sheet's
  // windows first brought to one per workbook window).
  TWindow2Record& CurrentWindow2() const;
  // The active sheet's SETUP record, made when missing.
  TSetupRecord& SetupRecord() const;
  // Puts a copy of the 0-based sheet of source in place of the sheet at the
  // 0-based position, its formulas pointing at this workbook's sheets of the
  // names they read.
  void ReplaceWithCopy(TWorkbook& source, int32_t sourceSheet, int32_t position);
  // The cell, row and column formats of a sheet copied from another
  // workbook, made formats of this one.
  void MoveFormatsHere(TWorkbookGlobals& sourceGlobals, TSheet& sheet);
  // Measuring text (autofit, automatic page breaks) needs a render engine,
  // and this system registers none: raises the platform's missing-engine
  // error, as the graphics factory does.
  [[noreturn]] static void RaiseNoRenderEngine();
  // The number format text of a cell format (an index outside the list: 0).
  UString NumberFormatOfXF(int32_t xf) const;
  // The cell format equal to xf but with that number format (none: kept)
  // and, with wrapText, wrapping; xf itself when nothing differs.
  int32_t ChangeCellFormat(int32_t xf, const UString& formatString, bool wrapText);
  // format when it shows the serial exactly as typed; else empty.
  UString TryGetExactDate(double serial, const UString& typed, const UString& format) const;

  // --- Settings (they survive NewFile and Open) ---
  bool FAllowOverwritingFiles = false;
  TEnumSet<TExcelFileErrorActions> FErrorActions{TExcelFileErrorActions::ErrorOnXlsxMissingPart};
  bool FRecoveryMode = false;
  bool FSemiAbsoluteReferences = false;
  TFileFormats FDefaultFileFormat = TFileFormats::Automatic;
  TRecalcMode FRecalcMode = TRecalcMode::Smart;
  bool FAllowEnteringEmptyStrings = false;
  bool FStrictOpenXml = false;
  bool FXlsxExtraCompatibility = false;
  bool FXlsxCompatibilityConvertIndexedColorsToRGB = false;
  bool FAllowEnteringUnknownFunctions = false;
  double FHeightCorrection = 1.0;
  double FWidthCorrection = 1.0;
  int32_t FScreenScaling = 100;
  // This workbook's user-defined functions.
  std::shared_ptr<TCustomFormulaList> FLocalFormulaFunctions = std::make_shared<TCustomFormulaList>();
  // Borrowed from the calculations that pushed them.
  std::vector<TCalcState*> FCalcStates;

  // --- The workbook and the state that ties it to files ---
  // The function cache holds tokens the formulas point to, so it is made
  // before the model and outlives it.
  std::unique_ptr<TFunctionCache> FFunctionCache;
  // Answers the formula printer from the model of this object.
  std::unique_ptr<TRecalcCaches> FRecalcCaches;
  std::unique_ptr<TWorkbook> FWorkbook;
  // The document properties and the parts a package carries from load to
  // save (macro project, custom XML, connections...): read with the
  // workbook, written back with it.
  std::unique_ptr<TFileProps> FFileProps;
  // The table definitions handed out by GetTable, one per table name.
  mutable std::map<std::u16string, std::unique_ptr<TTableDefinition>> FTableDefinitions;
  std::unique_ptr<TXlsxKeptParts> FKeptParts;
  int32_t FActiveSheet = 0;
  int32_t FActiveWindow = 1;
  UString FActiveFileName;
  // The name of the file being opened, for the loaders' messages.
  UString FLoadingFileName;
  TFileFormats FFileFormatWhenOpened = TFileFormats::Xls;
  bool FNeedsRecalc = false;
  bool FRecalculating = false;
  bool FBatchRecalcCells = false;
  int32_t FCellStackTraceMaxSize = 512;
  // Installed by RecalcAndVerify for its run only (not owned).
  TUnsupportedFormulaList* FUnsupportedFormulaList = nullptr;
  TDropoutStack<TCellAddressWithFileName>* FCalcLoop = nullptr;
  // A recalculation that a user-defined function starts from inside one
  // runs on the same thread, so the lock is re-entrant.
  std::recursive_mutex FWorkbookAccess;
};

}  // namespace dedodiv
