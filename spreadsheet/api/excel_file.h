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
// _ranges.cpp, _recalc.cpp and _save.cpp.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "spreadsheet/api/core_excel_file.h"
#include "spreadsheet/api/dropout_stack.h"
#include "spreadsheet/api/workbook_enums.h"
#include "spreadsheet/values/cell_range.h"
#include "spreadsheet/values/cell_value.h"

namespace dedodiv {

class TStream;
class TWorkbook;
class TSheet;
class TFunctionCache;
class TRecalcCaches;
class TRichString;
class TUnsupportedFormulaList;
class TFileProps;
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
  // Defined names, from the workbook's name list.
  int32_t FindNamedRange(const std::u16string& name, int32_t sheetIndex) const override;
  const TParsedTokenList* GetNamedRangeData(int32_t nameIndex, std::u16string& nameText, bool& isAddin,
                                            bool& error) const override;
  using TCoreExcelFile::GetNamedRangeData;
  int32_t AddEmptyName(const std::u16string& name, int32_t sheet, int32_t optionFlags) override;
  void EnsureAddInInternalName(const std::u16string& functionName, bool addErrorDataToFormula,
                               int32_t& nameIndex) override;
  // The what-if table whose result cells hold the cell, with its input cells.
  TXlsCellRange GetWhatIfTable(int32_t sheet, int32_t row, int32_t col, TCellAddress& rowInput,
                               TCellAddress& colInput) const override;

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
  // Marks every formula that calls a function the engine has no evaluation
  // for as calculated in the pass CleanFlags opened; true when there was one.
  bool HoldFormulasTheEngineCannotCalculate();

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
