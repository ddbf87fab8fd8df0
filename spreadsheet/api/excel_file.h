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
// workbook and sheet properties in _properties.cpp and
// _sheet_properties.cpp, defined names in
// _names.cpp, copies of cells and objects between sheets in _copy.cpp;
// links in _links.cpp, what-if tables in _what_if.cpp, the virtual-mode
// events in _virtual.cpp, light clones in _light_clone.cpp and the shared
// checks and short forms in _checks.cpp.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "spreadsheet/xls/loader_workbook.h"
#include "spreadsheet/api/dropout_stack.h"
#include "spreadsheet/formula/user_defined_function.h"
#include "spreadsheet/formula/cell_reader.h"
#include "spreadsheet/api/workbook_enums.h"
#include "spreadsheet/chart/excel_chart.h"
#include "spreadsheet/model/chart_copy_workbook.h"
#include "spreadsheet/condfmt/conditional_formats.h"
#include "spreadsheet/core/base64_uri.h"
#include "spreadsheet/core/comparers.h"
#include "spreadsheet/core/core_enums.h"
#include "spreadsheet/core/nullable.h"
#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/api/document_properties.h"
#include "spreadsheet/formats/apply_format.h"
#include "spreadsheet/recordbase/save_data.h"
#include "spreadsheet/formula/virtual_cell_events.h"
#include "spreadsheet/values/cell_address.h"
#include "spreadsheet/values/cell_range.h"
#include "spreadsheet/values/cell_value.h"
#include "spreadsheet/values/document_properties.h"
#include "spreadsheet/values/hyperlink.h"
#include "spreadsheet/formula/named_range.h"
#include "spreadsheet/apivalues/number_format.h"
#include "spreadsheet/apivalues/page_setup_values.h"
#include "spreadsheet/values/sheet_options.h"

namespace dedodiv {

class TStream;
class TOle2File;
class TProtection;
class TWorkbook;
class TRecalcPlan;
class TWorkbookGlobals;
class TSheet;
class TWindow2Record;
class TWindow;
class ITheme;
class TReplaceAction;
struct TProtectedRange;
class TThemeFont;
class TThemeRecord;
struct TSheetProtectionOptions;
struct TWorkbookProtectionOptions;
struct TSharedWorkbookProtectionOptions;
class TSetupRecord;
class TFunctionCache;
class TRecalcCaches;
class TRichString;
struct TClientAnchor;
class TUnsupportedFormulaList;
class TFileProps;
class TOle2Properties;
class TTableDefinition;
class TXlsxTable;
class ITableDefinition;
class ICustomTableStyle;
class TDedoDivStreamReader;
class TXmlStreamWriter;
class TPartsAndRelationships;
class TXmlMap;
class IHtmlFontEvent;
class THeaderOrFooterImageProperties;
struct TCustomXmlPart;
enum class THtmlVersion : int32_t;
enum class TXlsImgType : uint8_t;
class TImageProperties;
class TCommentProperties;
class TWorkbookRowColSize;
class TWorkspace;
using IImageProperties = std::shared_ptr<TImageProperties>;
using ICommentProperties = std::shared_ptr<TCommentProperties>;
class TNameRecord;
class INameRecordList;
struct TXlsxKeptParts;
class IDataConnections;
class IShapeProperties;
class TShapeProperties;
enum class TBuiltInStyle : int32_t;
class TEncoding;
class ITokenList;
struct TRTFRun;
class TBaseXlsxRecordLoader;
class TOpenXmlReader;
struct TXlsxLoadSettings;

// A point of the sheet's window, such as the offsets of a split.
struct TPoint {
  int32_t X = 0;
  int32_t Y = 0;
  friend bool operator==(const TPoint&, const TPoint&) = default;
};

class TExcelFile : public TLoaderWorkbook {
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

// What a text open reads with: the arguments of Open that only the text
// format uses. The spans are borrowed for the call.
struct TTextOpenOptions {
  char16_t Delimiter = u',';
  int32_t FirstRow = 1;
  int32_t FirstCol = 1;
  std::span<const TColumnImportType> ColumnFormats;
  std::span<const UString> DateFormats;
  // Null: UTF-8 without byte-order mark.
  std::shared_ptr<const TEncoding> Encoding;
  // A byte-order mark at the start of the text chooses the encoding instead.
  bool DetectEncodingFromByteOrderMarks = true;
};

// The application's handlers of a virtual-mode reading
// (formula/virtual_cell_events.h): the workbook that reads, and the record.
using TVirtualCellReadEventHandler = std::function<void(TExcelFile& xls, TVirtualCellReadEventArgs& e)>;
using TVirtualCellStartReadingEventHandler =
    std::function<void(TExcelFile& xls, TVirtualCellStartReadingEventArgs& e)>;
using TVirtualCellEndReadingEventHandler = std::function<void(TExcelFile& xls, TVirtualCellEndReadingEventArgs& e)>;

class DAziZada : public TExcelFile, public IChartCopyWorkbook {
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
  // A new workbook of sheetCount (1..65531) empty worksheets: the Excel 2003
  // empty workbook (NewFile(sheetCount, v2003)).
  void NewFile(int32_t sheetCount);
  // A new workbook of sheetCount (1..65531) empty worksheets built by the
  // model alone, without the embedded empty workbooks: globals with the
  // records a workbook must have and the sheets "Sheet1"... The tool that
  // writes the embedded workbooks starts from it.
  void NewFileWithoutTemplate(int32_t sheetCount);
  // A new workbook of sheetCount (1..65531) sheets read from the empty .xls
  // workbook of that Excel version (TWorkSheet::GetEmptyWorkbook): its first
  // sheet "Sheet1" with the version's default font and row height; the
  // others are added as InsertAndCopySheets adds empty sheets.
  void NewFile(int32_t sheetCount, TExcelFileFormat fileFormat);
  void Open(const UString& fileName) override { Open(fileName, TFileFormats::Automatic); }
  void Open(const UString& fileName, TFileFormats fileFormat);
  // Reads from the stream's current position.
  void Open(TStream& stream, TFileFormats fileFormat);
  // The same with the arguments of a text open (the other formats ignore
  // them): fields split at delimiter land from (firstRow, firstCol), stored
  // as columnFormats and dateFormats say (see Import); the bytes are read in
  // fileEncoding (UTF-8 when null), unless detectEncodingFromByteOrderMarks
  // is set and the text starts with a byte-order mark.
  void Open(const UString& fileName, TFileFormats fileFormat, char16_t delimiter, int32_t firstRow, int32_t firstCol,
            std::span<const TColumnImportType> columnFormats, std::span<const UString> dateFormats,
            std::shared_ptr<const TEncoding> fileEncoding, bool detectEncodingFromByteOrderMarks);
  void Open(TStream& stream, TFileFormats fileFormat, char16_t delimiter, int32_t firstRow, int32_t firstCol,
            std::span<const TColumnImportType> columnFormats, std::span<const UString> dateFormats,
            std::shared_ptr<const TEncoding> fileEncoding, bool detectEncodingFromByteOrderMarks);
  void Save(const UString& fileName) override { Save(fileName, TFileFormats::Automatic); }
  void Save(const UString& fileName, TFileFormats fileFormat);
  void Save(TStream& stream, TFileFormats fileFormat);
  // A text save writes fields split at delimiter in fileEncoding (UTF-8
  // without byte-order mark when null), the encoding's byte-order mark
  // first; the other formats ignore both.
  void Save(const UString& fileName, TFileFormats fileFormat, char16_t delimiter,
            std::shared_ptr<const TEncoding> fileEncoding);
  void Save(TStream& stream, TFileFormats fileFormat, char16_t delimiter,
            std::shared_ptr<const TEncoding> fileEncoding);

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
  // With the sheet the block is copied from (none: the active sheet); a
  // copy from another sheet or workbook, or into a block that is not
  // shifted, is placed by CopyObjects after the room is made.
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
  bool Get_NeedsRecalc() const { return Root().FNeedsRecalc; }
  // Storing true in OnEveryChange mode recalculates at once.
  void Set_NeedsRecalc(bool value);
  TRecalcMode Get_RecalcMode() const { return FRecalcMode; }
  // Only before a workbook is opened or made (ErrCantChangeRecalcMode).
  void Set_RecalcMode(TRecalcMode value);
  bool Get_Recalculating() const { return FRecalculating; }

  // --- Sheets, windows and properties ---
  int32_t Get_SheetCount() const override;
  int32_t Get_ActiveSheet() const override { return FActiveSheet; }
  void Set_ActiveSheet(int32_t value) override;
  int32_t Get_ActiveWindow() const { return FActiveWindow; }
  int32_t Get_WindowCount() const;
  void AddWindow();
  void DeleteWindow(int32_t windowIndex);
  UString Get_ActiveFileName() const override { return FActiveFileName; }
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
  bool BuiltInFunctionReadsOnlyItsParameters(const std::u16string& name) const override;
  std::shared_ptr<TUserDefinedFunctionContainer> FindUserDefinedFunction(const std::u16string& name) const override {
    return GetUserDefinedFunction(name);
  }
  // Whether one of the library's own add-in functions has that name.
  bool IsBuiltInUserDefinedFunction(const std::u16string& name) const;
  bool IsDefinedFunction(const std::u16string& name, TUserDefinedFunctionLocation& location) const;
  TFormulaValue EvaluateUserDefinedFunction(const std::u16string& name, const TUdfEventArgs& args,
                                            const std::vector<TFormulaValue>& values) override;
  void EnsureAddInExternalName(const std::u16string& functionName, int32_t& externSheet,
                               int32_t& externName) override;
  int32_t EnsureExternName(int32_t externSheet, const std::u16string& name) override;
  using TFormulaWorkbook::GetNamedRangeData;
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
  int32_t GetColWidth(int32_t sheet, int32_t col, bool hiddenIsZero) const override;
  void SetColWidth(int32_t col, int32_t width);
  void SetColWidth(int32_t col1, int32_t col2, int32_t width);
  // Unchecked, for the library's own layers.
  void SetColWidthInternal(int32_t col, int32_t width);
  int32_t DefaultRowHeightVisual(bool useDefaultRowHeightAutomatic) const;
  bool GetRowHidden(int32_t row) const;
  bool GetRowHidden(int32_t sheet, int32_t row) const override;
  void GetFilteredRowSpans(int32_t sheet, std::vector<std::pair<int32_t, int32_t>>& spans) const override;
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
  // not register: after their checks and a pending recalculation they raise
  // before any size changes. minCol/maxCol (minRow/maxRow) of 0 mean every
  // column (row); limits of 0 are unused, negative ones mean the current size.
  void AutofitRow(int32_t row1, int32_t row2, bool autofitNotAutofittingRows, bool keepHeightAutomatic,
                  double adjustment);
  void AutofitRow(int32_t row1, int32_t row2, int32_t minCol, int32_t maxCol, bool autofitNotAutofittingRows,
                  bool keepHeightAutomatic, double adjustment, int32_t adjustmentFixed, int32_t minHeight,
                  int32_t maxHeight, TAutofitMerged autofitMerged);
  void AutofitCol(int32_t col1, int32_t col2, bool ignoreStrings, double adjustment);
  void AutofitCol(int32_t col1, int32_t col2, int32_t minRow, int32_t maxRow, bool ignoreStrings, double adjustment,
                  int32_t adjustmentFixed, int32_t minWidth, int32_t maxWidth, TAutofitMerged autofitMerged);
  void AutofitRowsOnWorkbook(bool autofitNotAutofittingRows, bool keepSizesAutomatic, double adjustment);
  void AutofitRowsOnWorkbook(bool autofitNotAutofittingRows, bool keepSizesAutomatic, double adjustment,
                             int32_t adjustmentFixed, int32_t minHeight, int32_t maxHeight,
                             TAutofitMerged autofitMerged);
  void AutofitMarkedRowsAndCols(bool keepSizesAutomatic, bool ignoreStringsOnColumnFit, double adjustment,
                                int32_t adjustmentFixed, int32_t minHeight, int32_t maxHeight, int32_t minWidth,
                                int32_t maxWidth, TAutofitMerged autofitMerged);
  // The anchor a note holding `text` needs: as high as the text needs at the
  // anchor's width, or reshaped towards width / height = aspectRatio.
  TClientAnchor AutofitComment(const TRichString& text, double aspectRatio, bool dontShrink, double adjustment,
                               int32_t adjustmentFixed, const TClientAnchor& anchor);
  int32_t ColCountInRow(int32_t row) const;
  int32_t ColCountInRow(int32_t sheet, int32_t row) const override;
  int32_t ColFromIndex(int32_t row, int32_t colIndex) const;
  int32_t ColFromIndex(int32_t sheet, int32_t row, int32_t colIndex) const override;
  int32_t ColToIndex(int32_t row, int32_t col) const;
  int32_t ColToIndex(int32_t sheet, int32_t row, int32_t col) const override;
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
  // The cell of the active sheet set from an HTML fragment: its text, and
  // runs for the fonts the tags set over the cell's format (the format of xf,
  // or the cell's visible format when xf is negative).
  void SetCellFromHtml(int32_t row, int32_t col, const UString& htmlText, int32_t xf = -1);
  // The cell of the active sheet as HTML: its rich text, or its value as the
  // number format shows it (in the format's colour). With
  // includeCellFormatting the cell's font (after conditional formats) is
  // written as tags against the workbook's default font.
  UString GetHtmlFromCell(int32_t row, int32_t col, THtmlVersion htmlVersion, THtmlStyle htmlStyle,
                          int32_t encoding, bool includeCellFormatting);
  // The tags that turn the default font into `font`, and those they leave open.
  void ProcessHTMLCellFormatting(THtmlVersion htmlVersion, THtmlStyle htmlStyle, const TZozFont& font, UString& pre,
                                 UString& tagsToClose);
  // `text` inside the tags of `font` when includeCellFormatting, else `text`.
  UString AddCellFormattingToHTML(THtmlVersion htmlVersion, THtmlStyle htmlStyle, const TZozFont& font,
                                  const UString& text, bool includeCellFormatting);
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
  bool Get_OptionsR1C1() const override;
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

  // Settings of the object that the render engine and the row and column
  // sizes read; they survive NewFile and Open.
  double Get_Linespacing() const { return FLinespacing; }
  void Set_Linespacing(double value) { FLinespacing = value; }
  double Get_CellMarginFactor() const { return FCellMarginFactor; }
  void Set_CellMarginFactor(double value) { FCellMarginFactor = value; }
  TCellIndentationRendering Get_CellIndentationRendering() const { return FCellIndentationRendering; }
  void Set_CellIndentationRendering(TCellIndentationRendering value) { FCellIndentationRendering = value; }
  double Get_HeadingColWidth() const { return FHeadingColWidth; }
  void Set_HeadingColWidth(double value) { FHeadingColWidth = value; }
  double Get_HeadingRowHeight() const { return FHeadingRowHeight; }
  void Set_HeadingRowHeight(double value) { FHeadingRowHeight = value; }
  // The calculation id a save writes (none for AlwaysRecalc, the id read for
  // SameAsInputFile).
  TRecalcVersion Get_RecalcVersion() const { return FRecalcVersion; }
  void Set_RecalcVersion(TRecalcVersion value) { FRecalcVersion = value; }
  // Stored without a check; operations on the active window check it.
  void Set_ActiveWindow(int32_t value) { FActiveWindow = value; }

  // --- More of the workbook, the active window and the active sheet
  // (excel_file_properties.cpp, excel_file_sheet_properties.cpp) ---
  // The sheet the active window shows, from 1; setting it deselects the
  // other sheets in that window and shows the tabs from the first one.
  // ActiveSheet stays as it is.
  int32_t Get_ActiveSheetForActiveWindow() const;
  void Set_ActiveSheetForActiveWindow(int32_t value);
  TSheetWindowOptionSet Get_SheetWindowOptions() const;
  void Set_SheetWindowOptions(TSheetWindowOptionSet value);
  // The program version that last saved the file (from its version record,
  // or from its theme for versions past the records' own).
  TExcelFileFormat Get_ExcelFileFormat() const;
  // Refused on workbooks with macros; code names are letters, digits and
  // "_", start with a letter and have fewer than 32 characters.
  UString Get_SheetCodeName() const;
  void Set_SheetCodeName(const UString& value);
  TGUID Get_SheetID() const;
  TSheetView Get_SheetView() const;
  void Set_SheetView(const TSheetView& value);
  TExcelColor Get_SheetTabColor() const;
  void Set_SheetTabColor(const TExcelColor& value);
  bool Get_SheetIsRightToLeft() const;
  void Set_SheetIsRightToLeft(bool value);
  // The automatic colour while the window uses the default grid colour.
  TExcelColor Get_GridLinesColor() const;
  void Set_GridLinesColor(const TExcelColor& value);
  TSheetProtectionOptions Get_SheetProtectionOptions() const;
  void Set_SheetProtectionOptions(const TSheetProtectionOptions& value);
  bool Get_HasSheetPassword() const;
  // Pictures, drawing objects and charts live in the sheet's drawing, which
  // this library does not read yet: 0 on every sheet.
  int32_t Get_ImageCount() const;
  int32_t Get_ObjectCount() const;
  int32_t Get_ChartCount() const;
  // The conditional formats of the active sheet.
  int32_t Get_ConditionalFormatCount() const;
  int32_t Get_TableCountInSheet() const;
  // The default (odd-page) text; setting it sets the first-page and
  // even-page texts as well.
  UString Get_PageHeader() const;
  void Set_PageHeader(const UString& value);
  UString Get_PageFooter() const;
  void Set_PageFooter(const UString& value);
  bool Get_PrintHCentered() const;
  void Set_PrintHCentered(bool value);
  bool Get_PrintVCentered() const;
  void Set_PrintVCentered(bool value);
  bool Get_OutlineAutomaticStyles() const;
  void Set_OutlineAutomaticStyles(bool value);
  // The page setup's option bits as a set.
  TPrintOptionSet Get_PrintOptions() const;
  void Set_PrintOptions(TPrintOptionSet value);
  // True: the printer-dependent values (paper, scale, resolutions, copies)
  // are the sheet's own; setting true initialises them.
  bool Get_PrintOptionsInitializedFromPrinter() const;
  void Set_PrintOptionsInitializedFromPrinter(bool value);
  bool Get_PrintBlackAndWhite() const;
  void Set_PrintBlackAndWhite(bool value);
  bool Get_PrintOverThenDown() const;
  void Set_PrintOverThenDown(bool value);
  bool Get_PrintDraftQuality() const;
  void Set_PrintDraftQuality(bool value);
  int32_t Get_PrintXResolution() const;
  void Set_PrintXResolution(int32_t value);
  int32_t Get_PrintYResolution() const;
  void Set_PrintYResolution(int32_t value);
  TPaperSize Get_PrintPaperSize() const;
  void Set_PrintPaperSize(TPaperSize value);
  TPrintComments Get_PrintComments() const;
  void Set_PrintComments(TPrintComments value);
  // Name, width and height (hundredths of an inch) of the paper: from the
  // paper size, else from the printer driver's settings, else A4 unnamed.
  TPaperDimensions Get_PrintPaperDimensions() const;
  // Workbook-wide options.
  bool Get_OptionsSaveExternalLinkValues() const;
  void Set_OptionsSaveExternalLinkValues(bool value);
  // -1: as many threads as the machine has; 0: none.
  int32_t Get_OptionsMultithreadRecalc() const;
  void Set_OptionsMultithreadRecalc(int32_t value);
  bool Get_OptionsForceFullRecalc() const;
  void Set_OptionsForceFullRecalc(bool value);
  bool Get_OptionsAutoCompressPictures() const;
  void Set_OptionsAutoCompressPictures(bool value);
  bool Get_OptionsCheckCompatibility() const;
  void Set_OptionsCheckCompatibility(bool value);
  bool Get_OptionsBackup() const;
  void Set_OptionsBackup(bool value);
  bool Get_OptionsForceUseCheckCompatibility() const;
  void Set_OptionsForceUseCheckCompatibility(bool value);
  // As read from the file.
  bool Get_OptionsFullRecalcOnLoad() const;
  TFullRecalcOnLoadMode Get_OptionsFullRecalcOnLoadMode() const;
  void Set_OptionsFullRecalcOnLoadMode(TFullRecalcOnLoadMode value);
  TSheetCalcMode Get_OptionsRecalcMode() const;
  void Set_OptionsRecalcMode(TSheetCalcMode value);
  TZozFont GetDefaultFont() const { return GetFont(0); }
  TZozFont GetDefaultFontNormalStyle() const;
  // Entry i (1..56) is true when a cell format's font, border or fill uses
  // palette colour i.
  std::vector<bool> GetUsedPaletteColors() const;
  int32_t Get_CustomTableStyleCount() const;
  int32_t Get_TableCountInWorkbook() const;
  int32_t Get_CustomXmlPartCount() const;
  // Protection and file sharing.
  // The password to open (and to save encrypted), the encryption chosen for
  // saves and the password request of encrypted files.
  TProtection& Protection();
  bool Get_HasModifyPassword() const;
  bool Get_RecommendReadOnly() const;
  void Set_RecommendReadOnly(bool value);
  bool Get_HasWorkbookPassword() const;
  TWorkbookProtectionOptions Get_WorkbookProtectionOptions() const;
  void Set_WorkbookProtectionOptions(const TWorkbookProtectionOptions& value);
  bool Get_HasSharedWorkbookPassword() const;
  TSharedWorkbookProtectionOptions Get_SharedWorkbookProtectionOptions() const;
  void Set_SharedWorkbookProtectionOptions(const TSharedWorkbookProtectionOptions& value);
  // Without a write-access record setting changes nothing.
  UString Get_WriteAccess() const;
  void Set_WriteAccess(const UString& value);
  // Whether a save keeps the creation (modification) date the document
  // holds instead of writing the time of saving.
  bool Get_PreserveCreationDate() const;
  void Set_PreserveCreationDate(bool value);
  bool Get_PreserveModifiedDate() const;
  void Set_PreserveModifiedDate(bool value);

 private:
  // The active sheet's window in the active workbook window (the sheet's
  // windows first brought to one per workbook window).
  TWindow& CurrentWindow() const;
  // A macro project read with the workbook or the macro records of the globals.
  bool HoldsMacros() const;
  double FLinespacing = 1.0;
  double FCellMarginFactor = 1.0;
  TCellIndentationRendering FCellIndentationRendering = TCellIndentationRendering::ScaleIndentationWithPrintScale;
  double FHeadingColWidth = 0;
  double FHeadingRowHeight = 0;
  TRecalcVersion FRecalcVersion = TRecalcVersion::LatestKnownExcelVersion;

 public:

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
  // --- Hyperlinks of the active sheet (excel_file_hyperlinks.cpp) ---
  // Links are numbered from 1 in the sheet's order ("HyperLinkIndex"). A
  // link handed out carries the document's hyperlink base as BaseUrl.
  // Ranges are 1-based and grow over the merged areas of their corners.
  // A link must lead somewhere (a target or a place in the workbook); a
  // link into the workbook keeps its place as the text mark.
  THyperLink GetHyperLink(int32_t hyperLinkIndex) const;
  // Replaces the link's properties; its range stays.
  void SetHyperLink(int32_t hyperLinkIndex, const THyperLink& link);
  TXlsCellRange GetHyperLinkCellRange(int32_t hyperLinkIndex) const;
  void SetHyperLinkCellRange(int32_t hyperLinkIndex, const TXlsCellRange& cellRange);
  void AddHyperLink(const TXlsCellRange& cellRange, const THyperLink& link);
  void DeleteHyperLink(int32_t hyperLinkIndex);
  // Calls action(link, its 1-based range) for each link crossing the range,
  // or lying inside it with fullyInside. The links are taken before the
  // first call, so the action may change the list.
  void LoopHyperLinks(const TXlsCellRange& cellRange, bool fullyInside,
                      const std::function<void(const THyperLink&, const TXlsCellRange&)>& action) const;
  // The 1-based range made 0-based and grown over the merged areas of its
  // top-left and bottom-right cells.
  TXlsCellRange ExpandAndDecRange(const TXlsCellRange& cellRange) const;

  // --- Document properties (excel_file_doc_props.cpp) ---
  // Two stores: the package store (FFileProps), which the package reader
  // fills and the package writer writes, and the property-set streams of
  // the compound file an .xls was read from (FOtherStreams). Reads take the
  // package store where it holds the property, else the streams; writes go
  // to the package store, first filled from the streams. An .xls save
  // carries the streams over byte for byte, but for the creation and
  // last-saved times, which become the time of the save unless set here or
  // kept with PreserveCreationDate / PreserveModifiedDate.
  // The property as the property-set streams hold it (vector items joined
  // with ";"); the empty text without them.
  UString GetStandardOLEProperty(TPropertyId propertyId) const;
  UString GetStandardProperty(TPropertyId propertyId) const;
  // The standard properties that hold a value; with returnOnlySeteable only
  // those SetStandardProperty stores for a file.
  std::vector<TPropertyId> GetUsedStandardProperties(bool returnOnlySeteable) const;
  // Dates (creation, last saved, last printed) are the text of a date and
  // time such as 2024-03-05T08:30:00Z, or empty; other text is refused, as
  // readers refuse a package that holds it.
  void SetStandardProperty(TPropertyId propertyId, const UString& value);
  static bool IsPropSeteable(TPropertyId propertyId);
  // The empty record when there is no property of that name.
  TDocumentCustomProperty GetCustomProperty(const UString& name) const;
  // An empty value removes the property. A pid below 2 keeps the id of the
  // property of that name, else takes the next free one. An empty name is
  // refused, and so is a value that does not fit its type (Long: a 32-bit
  // integer; Double: a number with "." as its decimal point; Boolean: true,
  // false, 1 or 0; DateTime: as the date properties; Blob: Base64).
  void SetCustomProperty(const UString& name, TDocumentCustomPropertyType propType, const UString& value,
                         int32_t pid = 0);
  std::vector<UString> GetAllCustomProperties() const;
  void RemoveAllProperties();
  // --- Defined names (excel_file_names.cpp) ---
  // Names by position from 1; a name's own sheet (NameSheetIndex) and the
  // sheet its range is on from 1, 0 for the whole workbook. RangeFormula,
  // when not blank, is the definition; otherwise SheetIndex and the bounds.
  int32_t Get_NamedRangeCount() const;
  int32_t NamedRangeCount() const { return Get_NamedRangeCount(); }
  // index outside 1..NamedRangeCount: ErrInvalidValue ("NamedRangeIndex").
  TXlsNamedRange GetNamedRange(int32_t index) const;
  // The first name of that text (the workbook's, then those of sheets in
  // sheet order) whose range is on refersToSheetIndex (any sheet for 0 or
  // less); an empty record when there is none.
  TXlsNamedRange GetNamedRange(const UString& name, int32_t refersToSheetIndex) const;
  // The name of that text local to localSheetIndex (0: the workbook's).
  TXlsNamedRange GetNamedRange(const UString& name, int32_t refersToSheetIndex, int32_t localSheetIndex) const override;
  // Adds the name, or redefines the one of the same text and local sheet;
  // its position. Invalid names, names of tables, local sheets and ranges
  // outside the workbook are refused before anything changes.
  int32_t SetNamedRange(const TXlsNamedRange& rangeData);
  // Replaces name index; another name of that text and sheet raises
  // ErrNameAlreadyExistsAtDifferentIndex.
  void SetNamedRange(int32_t index, const TXlsNamedRange& rangeData);
  // A name formulas still use keeps its place without definition; any
  // other goes, and references to the names after it move down.
  void DeleteNamedRange(int32_t index);
  // For each name, whether a formula or another name uses it.
  std::vector<bool> GetUsedNamedRanges() const;
  INameRecordList& GetNameRecordList() const;

  // --- Copying cells and objects between sheets (excel_file_copy.cpp) ---
  // Copies the cells of sourceRange (1-based) of sheet sourceSheet of
  // sourceWorkbook (this one or another) onto the active sheet with the
  // top-left cell at (destRow, destCol): values and formulas moved by the
  // distance, cell formats mapped into this workbook, row properties when
  // whole rows are copied (ShiftRowDown or every column), column properties
  // when whole columns are (ShiftColRight or every row), notes with their
  // authors and boxes, and between worksheets the hyperlinks and merged
  // cells inside the range and the source's autofilter when the range holds
  // its header row and this sheet has none (not with OnlyFormulasAndNoObjects);
  // within one sheet also the validations and the tables inside the range.
  // A whole sheet copied to A1 also takes the source's default sizes and,
  // from another sheet, its tables, merged cells, validations and kept
  // conditional formats in place of these. Nothing is undone when a step fails.
  void CopyObjects(const TXlsCellRange& sourceRange, int32_t destRow, int32_t destCol, TZozInsertMode insertMode,
                   TRangeCopyMode copyMode, DAziZada& sourceWorkbook, int32_t sourceSheet);
  // The cell format of destW for format cxf of sourceW; formatCache holds
  // one entry per source format from -1 (-2: not mapped yet). A format the
  // cache does not cover is mapped without being remembered.
  static int32_t ReadFormat(std::vector<int32_t>& formatCache, int32_t cxf, DAziZada& sourceW, DAziZada& destW);
  // False for the modes that shift or copy by columns.
  static bool IsByRows(TZozInsertMode insertMode);
  // --- Row and column formats from a description, column formats from
  // another workbook (excel_file_rowcol.cpp) ---
  // The row's (column's) present format, or format 0 when it has none,
  // takes the members of newFormat the mask names and is stored through
  // AddFormat, also when nothing changed. With resetRow (resetColumn) every
  // cell stored in that row (column) takes the same members and keeps the
  // rest of its own format.
  void SetRowFormat(int32_t row, const TZozFormat& newFormat, const TZozApplyFormat& applyNewFormat, bool resetRow);
  void SetColFormat(int32_t col, const TZozFormat& newFormat, const TZozApplyFormat& applyNewFormat,
                    bool resetColumn);
  // Columns sourceCol.. (colCount of them) of sheet sourceSheet of
  // sourceWorkbook (this one or another) give the active sheet's columns
  // destCol.. their widths, options and formats (mapped into this
  // workbook, named styles brought along); columns the source leaves at
  // the defaults become default here. colCount below 1 copies nothing.
  void CopyColFormats(DAziZada& sourceWorkbook, int32_t sourceSheet, int32_t sourceCol, int32_t destCol,
                      int32_t colCount);
  // --- Sorting, autofilter, charts and data connections (excel_file_sort.cpp) ---
  // Sorts the lines (rows, or columns when not byRows) of the 1-based range
  // of the active sheet, moving whole lines so that formats, notes, merged
  // cells and references go with them. keys are absolute column (row)
  // numbers; none means the first 8 lines across the range. Keys past the
  // end of sortOrder sort ascending; empty cells sort last either way. A
  // failure leaves the sheet as it was.
  void Sort(const TXlsCellRange& range, bool byRows, std::span<const int32_t> keys = {},
            std::span<const TSortOrder> sortOrder = {}, const IComparer<TCellValue>* comparer = nullptr,
            TSortFormulaMode sortFormulaMode = TSortFormulaMode::MoveFormulas);
  // The active sheet's autofilter: one drop-down per header cell of row1
  // (a merged header counts once); none of them (col1 > col2) removes it.
  void SetAutoFilter(int32_t row1, int32_t col1, int32_t row2, int32_t col2);
  void SetAutoFilter(int32_t row, int32_t col1, int32_t col2) { SetAutoFilter(row, col1, row, col2); }
  void RemoveAutoFilter();
  bool HasAutoFilter() const;
  // Whether the cell lies inside the autofilter's range.
  bool HasAutoFilter(int32_t row, int32_t col) const;
  // 1-based; the null range without an autofilter.
  TXlsCellRange GetAutoFilterRange() const;
  // The chart model does not exist yet: both refuse with a library
  // exception (AddChart on a sheet that is not a worksheet first refuses
  // with ErrCantInsertAChartInANotWorksheet).
  std::shared_ptr<IExcelChart> GetChart(int32_t objectIndex, const UString& objectPath) const;
  std::shared_ptr<IExcelChart> AddChart(const std::shared_ptr<IShapeProperties>& objProps, TChartType chartType,
                                        const TChartStyle& aChartStyle, bool roundedCorners);
  // A new model read from the workbook's connections part (empty when it
  // has none); setting writes the model back as that part's text.
  std::shared_ptr<IDataConnections> GetDataConnections() const;
  void SetDataConnections(const std::shared_ptr<IDataConnections>& connections);

  // --- Data validation of the active sheet (excel_file_validation.cpp) ---
  // Rules are numbered from 1 in list order. Formula texts are written as
  // at the top-left cell of the rule's range: constants, explicit lists
  // such as "a,b,c", references (also to other sheets), names and
  // functions; a text that does not parse is refused with the parser's
  // error. Checks work the formulas out at each cell checked.
  void ClearDataValidation();
  // A rule partly inside the range keeps its other cells.
  void ClearDataValidation(const TXlsCellRange& range);
  // The cells of the range lose any other rule first.
  void AddDataValidation(const TXlsCellRange& range, const TDataValidationInfo& validationInfo);
  // The first rule holding the cell, or the empty rule and the null range.
  TDataValidationInfo GetDataValidation(int32_t row, int32_t col, TXlsCellRange& dvRange) const;
  TDataValidationInfo GetDataValidationInfo(int32_t index) const;
  std::vector<TXlsCellRange> GetDataValidationRanges(int32_t index) const;
  // -1 when the value passes (or no rule holds the cell), else the number of
  // the first rule holding the cell. The cell keeps its old value unless
  // setIfValid and the value passed; also when the check fails.
  int32_t CheckDataValidation(int32_t row, int32_t col, const TCellValue& value, bool setIfValid);
  // The failing cells, row by row; maxErrors > 0 stops after that many.
  std::vector<TCellAddress> CheckDataValidation(int32_t index, int32_t maxErrors);
  std::vector<TCellAddress> CheckDataValidationsInSheet(int32_t sheet, int32_t maxErrors);
  std::vector<TCellAddress> CheckDataValidationsInWorkbook(int32_t maxErrors);
  // index outside 1..DataValidationCount: ErrInvalidValue ("DataValidationIndex").
  void CheckDataValidationIndex(int32_t index) const;
  void CollectDataValidationErrors(int32_t sheet, int32_t ruleIndex, int32_t maxErrors,
                                   std::vector<TCellAddress>& errors);
  // Cleans the formulas' marks when a recalculation is pending, so that the
  // formulas a rule reads are calculated again as they are read.
  void PrepareDataValidationChecks();
  // --- Cell formats, fonts and named styles (excel_file_formats.cpp) ---
  // Cell formats (XF) count from 0; a cell, row or column stores only an
  // index into the workbook's list, and equal formats share one entry.
  // The number format text of cell format xf; an xf outside the list
  // raises "Index out of bounds".
  UString GetFormatString(int32_t xf) const;
  // From the cell's own format only (general, or no wrapping, without one).
  THZozAlignment GetFormatHorizontalAlign(int32_t row, int32_t col) const;
  bool GetFormatWraps(int32_t row, int32_t col, THZozAlignment testAlignment) const;
  int32_t Get_FormatCount() const;
  // An xf outside the list reads entry 0.
  TZozFormat GetFormat(int32_t xf) const override;
  TZozFormat Get_DefaultFormat() const { return GetFormat(0); }
  // The index of a cell format equal to the description, added when new.
  // Automatic colours get the kind their place needs; the caller's
  // description is left as it is. A style description raises.
  int32_t AddFormat(const TZozFormat& format);
  // Replaces a cell format, or a style format when IsStyle is set; every
  // cell using it shows the new format.
  void SetFormat(int32_t formatIndex, const TZozFormat& format);
  // Fonts: index 4 stands for font 0 (AddFont and GetFont are above).
  int32_t Get_FontCount() const;
  void SetFont(int32_t index, const TZozFont& font);
  // The cell's own format on the active sheet (or sheet); -1 without cell.
  int32_t GetCellFormat(int32_t row, int32_t col) const;
  int32_t GetCellFormat(int32_t sheet, int32_t row, int32_t col) const override;
  void SetCellFormat(int32_t row, int32_t col, int32_t xf);
  // Every cell of the block; nothing when row2 < row1 or col2 < col1.
  void SetCellFormat(int32_t row1, int32_t col1, int32_t row2, int32_t col2, int32_t xf);
  // Applies the members of newFormat that the mask names to every cell of
  // the block; each cell keeps the rest of its format. With exteriorBorders
  // the borders go only round the outside of the block.
  void SetCellFormat(int32_t row1, int32_t col1, int32_t row2, int32_t col2, const TZozFormat& newFormat,
                     const TZozApplyFormat& applyNewFormat, bool exteriorBorders);
  // The format index a cell shows: its own, else its row's, else its
  // column's, else 0; and that format.
  int32_t GetCellVisibleFormat(int32_t row, int32_t col) const;
  int32_t GetCellVisibleFormat(int32_t sheet, int32_t row, int32_t col) const;
  TZozFormat GetCellVisibleFormatDef(int32_t row, int32_t col) const;
  // The number format text of the format the cell shows.
  std::u16string GetCellVisibleFormatDef(int32_t sheet, int32_t row, int32_t col) const override;
  // The format a cell of the active sheet shows once the table styles
  // (with includeTables) and the conditional formats are laid over format;
  // the null format when nothing changes it.
  TZozFormat ConditionallyModifyFormat(const TZozFormat& format, int32_t row, int32_t col, bool includeTables);
  // The same; extraInfo receives the data bar or icon the conditional
  // formats draw in the cell, or null.
  TZozFormat ConditionallyModifyFormat(const TZozFormat& format, int32_t row, int32_t col, bool includeTables,
                                       std::shared_ptr<IDrawingConditionalFormat>& extraInfo);
  // The conditional formats of the active sheet, positions from 1 to
  // Get_ConditionalFormatCount. A failed call leaves the list as it was.
  void AddConditionalFormat(const TConditionalFormat& cf);
  void SetConditionalFormat(int32_t index, const TConditionalFormat& cf);
  TConditionalFormat GetConditionalFormat(int32_t index) const;
  void RemoveConditionalFormat(int32_t index);
  void ClearConditionalFormatsInSheet();
  // Today's date as a serial day for time-period rules; none: the local clock.
  std::function<int32_t()> ConditionalFormatClock;
  // Named styles; positions count from 1, names compare ignoring case.
  int32_t Get_StyleCount() const;
  UString GetStyleName(int32_t index) const;
  TZozFormat GetStyle(int32_t index) const;
  TZozFormat GetStyle(const UString& name) const { return GetStyle(name, false); }
  // The style's format, or the built-in style's default; the null format
  // for an unknown name. convertToCellStyle gives a cell format of that
  // style, ready for AddFormat.
  TZozFormat GetStyle(const UString& name, bool convertToCellStyle) const;
  // The name is checked before anything is stored.
  void SetStyle(const UString& name, const TZozFormat& format);
  void RenameStyle(const UString& oldName, const UString& newName);
  // The cells of a deleted style fall back to "Normal".
  void DeleteStyle(const UString& name);
  // level counts from 1 and names RowLevel_ and ColLevel_ styles only.
  static UString GetBuiltInStyleName(TBuiltInStyle style, int32_t level);
  static bool TryGetBuiltInStyleType(const UString& styleName, TBuiltInStyle& style, int32_t& level);

  // The model: for the layers below and for tests; ErrNotConnected before
  // a workbook is open.
  TWorkbook& Workbook() const;

  // --- What copying charts between .xls records and chart spaces asks
  // (api/excel_file_chart_copies.cpp) ---
  TWorkbook& ChartWorkbook() const override;
  TDrawingWorkbook& ChartDrawings() override;
  int32_t ChartActiveSheet() const override;
  void SetChartActiveSheet(int32_t sheet) override;
  int32_t ChartActiveWindow() const override;
  std::shared_ptr<IExcelChart> ChartObjectOf(TZozChart& chart, TCellList* cells) override;
  TPlotEmptyCells StatedPlotEmptyCells(IExcelChart& chart) override;
  std::unique_ptr<TXlsxChartSpace> NewChartSpace(TChartType chartType, int32_t axisIndex,
                                                 const TChartStyle& style) override;
  TZozFont ChartDefaultFont() const override;
  std::vector<bool> ChartUsedPaletteColors() const override;
  int32_t ChartNearestColorIndex(TUIColor color, std::vector<bool>& usedColors) override;
  int32_t ChartAddFont(const TZozFont& font) override;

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
  TCellValue GetCellValueNoRecalc(int32_t sheet, int32_t row, int32_t col, int32_t positionHint,
                                  TCalcState& calcState, TCalcStack calcStack) override;
  double GetCellValueNumericAndRecalc(int32_t sheet, int32_t row, int32_t col, int32_t positionHint,
                                      TCalcState& calcState, TCalcStack calcStack, TCellValueType& kind,
                                      TZozFormulaErrorValue& error) override;
  TFunctionCache* Get_FunctionCache() override { return FFunctionCache.get(); }
  TRecalcCaches* Get_RecalcCaches() override { return FRecalcCaches.get(); }
  // The model's reads of this workbook's cells (model/sheet_cell_reader.h).
  ICellReader* CellReader() override { return FCellReader.get(); }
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
  using TFormulaWorkbook::GetExternSheet;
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
  int32_t Get_DefinedNameCount() const override;
  void RemoveNamesFrom(int32_t count) override;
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
  // A light clone answers with the workspace of the object it was made from.
  TWorkspace* Get_Workspace() const { return Root().FWorkspace; }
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
  TLoaderWorkbook* GetSupportingFile(const std::u16string& fileName) override;

  // A save whose bytes depend only on the workbook: the same workbook gives
  // the same bytes whenever and however often it is saved, so they can be
  // hashed to compare workbooks. Not a file other programs open: a header,
  // the streams an .xls carries (but those that change on every save), the
  // parts a package carries unread, and the workbook's BIFF8 records with
  // fixed times, leaving out the kinds of records asked. Recalculates first
  // like any save.
  void SaveForHashing(TStream& stream, TExcludedRecordsSet excludedRecords = {});
  // The streams of FOtherStreams a repeatable save writes, each after
  // "*ZOZ", its full path and "*", by path; empty without them.
  std::vector<uint8_t> RepeatableOtherStreams() const;
  // Gives the globals and every sheet the BOF and EOF records a BIFF8
  // save writes, where the workbook was not read from one.
  void EnsureBiffSections();

  // --- Merged cells of the active sheet (excel_file_merged.cpp) ---
  // Rows and columns from 1, checked in argument order; corners may come in
  // any order. Only the list of merged ranges changes, never the cells.
  // The merged range holding the cell, or the cell itself.
  TXlsCellRange CellMergedBounds(int32_t row, int32_t col) const override;
  // The merged range grows over every range it meets, until none is left.
  void MergeCells(int32_t firstRow, int32_t firstCol, int32_t lastRow, int32_t lastCol);
  // Removes the ranges exactly equal to the rectangle; overlapping ones stay.
  void UnMergeCells(int32_t firstRow, int32_t firstCol, int32_t lastRow, int32_t lastCol);
  // The ranges wholly inside the rectangle with fullyInside, else every one
  // that meets it.
  void UnMergeAllCellsInRange(int32_t firstRow, int32_t firstCol, int32_t lastRow, int32_t lastCol,
                              bool fullyInside);
  // index from 1 ("CellMergedIndex").
  TXlsCellRange CellMergedList(int32_t index) const;
  // The range at state.Position (from 0), which then grows by one; the null
  // range once every range was handed out.
  TXlsCellRange CellMergedNext(TCellMergedState& state) const;

  // --- Palette and theme (excel_file_palette.cpp) ---
  // Palette entries count from 1 to 56. The first change gives the
  // workbook a palette of its own, made from the standard one.
  void SetColorPalette(int32_t index, TUIColor value);
  // usedColors is indexed by palette entry (position 0 is no entry) and
  // marks the entries already carrying exact colours; entries at or past its
  // end count as taken. An exact match is marked and returned; else the
  // nearest free entry from 3 on is set to the colour; with none free the
  // nearest entry is marked and returned unchanged.
  int32_t NearestColorIndex(TUIColor value, std::vector<bool>& usedColors);
  using TStyleWorkbook::NearestColorIndex;
  bool PaletteContainsColor(const TExcelColor& value) const;
  // Entries from 3 that no format uses take the true colours formats use.
  void OptimizeColorPalette();
  // Theme colours; the aliases Background1..Foreground2 stand for
  // Light1..Dark2. Changes drop the theme part kept from the file, so that
  // the next save writes the theme from the model.
  void SetColorTheme(TThemeColor themeColor, const TDrawingColor& value);
  void SetColorTheme(TPrimaryThemeColor themeColor, const TDrawingColor& value);
  TDrawingColor GetColorTheme(TPrimaryThemeColor themeColor) const;
  using TStyleWorkbook::GetColorTheme;
  // The accent, hyperlink or alias colour nearest in hue and saturation,
  // and the tint that brings it to the colour's lightness.
  TThemeColor NearestColorTheme(TUIColor value, double& tint) const;
  // A copy of the theme's major or minor font; none for TFontScheme::None.
  std::unique_ptr<TThemeFont> GetThemeFont(TFontScheme fontScheme) const;
  void SetThemeFont(TFontScheme fontScheme, const TThemeFont& font);
  std::shared_ptr<ITheme> GetTheme() const;
  std::shared_ptr<ITheme> GetThemeNoClone() const;
  // None puts the default theme in place.
  void SetTheme(const std::shared_ptr<ITheme>& aTheme);

 private:
  // The workbook's theme record, made with the default theme when missing.
  TThemeRecord& EnsureThemeRecord();

 public:
  // --- Search and replace on the active sheet (excel_file_search.cpp,
  // search_replace.h) ---
  // The first match after start (the first cell when start is null), down
  // the columns with byRows, else along the rows; the null address when
  // there is none. The search does not wrap round. range null: the used area.
  TCellAddress Find(const TCellValue& value, const TXlsCellRange& range, const TCellAddress& start, bool byRows,
                    bool caseInsensitive, bool searchInFormulas, bool wholeCellContents);
  // Replaces every match in the range (null: the used area), row by row; a
  // partial match replaces the text found inside the cell's text, and the
  // result is read as typed text. The handler, when given, sees each
  // replacement first and may change or skip it. The number of matches
  // handled, skipped ones included.
  int32_t Replace(const TCellValue& oldValue, const TCellValue& newValue, const TXlsCellRange& range,
                  bool caseInsensitive, bool searchInFormulas, bool wholeCellContents,
                  const std::function<void(TReplaceAction&)>& replaceAction = nullptr);

  // --- Outline of the active sheet (excel_file_outline.cpp) ---
  // A node is the summary line of a group: after its detail when summary
  // rows are below (columns right of) the detail, else before it. Sheet
  // row (column) 1 is never a node. Nothing here marks a recalculation.
  bool IsOutlineNodeRow(int32_t row);
  bool IsOutlineNodeCol(int32_t col);
  // A node whose detail lines are all hidden.
  bool IsOutlineNodeCollapsedRow(int32_t row);
  bool IsOutlineNodeCollapsedCol(int32_t col);
  // Shows the outline of the lines down to level (1..8; 8 shows all):
  // grouped lines at level or deeper are hidden, the nodes of level - 1
  // shown and marked collapsed, the rest shown. Ungrouped lines stay.
  void CollapseOutlineRows(int32_t level, TCollapseChildrenMode collapseChildren, int32_t firstRow,
                           int32_t lastRow);
  void CollapseOutlineCols(int32_t level, TCollapseChildrenMode collapseChildren, int32_t firstCol,
                           int32_t lastCol);
  // Collapses or expands one node; nested nodes keep their own state, and
  // expanding shows the detail of nested nodes only where they are expanded.
  void CollapseOutlineNodeRow(int32_t row, bool collapse);
  void CollapseOutlineNodeCol(int32_t col, bool collapse);

  // --- Subtotals (excel_file_subtotal.cpp) ---
  using TSubtotalTextEvent =
      std::function<UString(int32_t row, int32_t col, const TCellValue& value, const UString& text)>;
  using TSubtotalFormatEvent = std::function<TZozFormat(const TZozFormat& format, const TCellValue& value)>;
  using TGrandTotalFormatEvent = std::function<TZozFormat(const TZozFormat& format)>;
  // Groups the rows of the range (null: the used area from row 1) by the
  // value of atChangeInColumn and inserts after every group a row with
  // "=Subtotal(aggFunction, first:last)" in each of subtotalColumns and a
  // bold label, then a grand-total row when grandtotalText is not empty;
  // the detail rows get outline level 2, everything down to the totals at
  // least 1. The first empty value of the column ends the work.
  void Subtotal(const TXlsCellRange& range, int32_t atChangeInColumn, int32_t aggFunction,
                std::span<const int32_t> subtotalColumns, const TSubtotalTextEvent& subtotalText = nullptr,
                const UString& grandtotalText = UString(), const TSubtotalFormatEvent& subTotalRowFormat = nullptr,
                const TSubtotalFormatEvent& subTotalCellTextFormat = nullptr,
                const TSubtotalFormatEvent& subTotalCellFormulaFormat = nullptr,
                const TGrandTotalFormatEvent& grandTotalRowFormat = nullptr,
                const TGrandTotalFormatEvent& grandTotalCellTextFormat = nullptr,
                const TGrandTotalFormatEvent& grandTotalCellFormulaFormat = nullptr);
  // The label suffix of a SUBTOTAL function number (taken modulo 100).
  static UString SubtotalDefaultEnglishString(int32_t aggFunction);
  // The visible format of the cell with fontStyle added, passed through
  // cellFormat when one is given.
  TZozFormat GetSubtotalFormat(int32_t row, int32_t col, const TSubtotalFormatEvent& cellFormat,
                               TZozFontStyleSet fontStyle);
  TZozFormat GetGrandtotalFormat(int32_t row, int32_t col, const TGrandTotalFormatEvent& cellFormat,
                                 TZozFontStyleSet fontStyle);

  // --- Protection (excel_file_protection.cpp) ---
  // An empty password removes the password to modify (and the read-only
  // recommendation and reserving user that go with it).
  void SetModifyPassword(const UString& modifyPassword, bool recommendReadOnly, const UString& reservingUser);
  void SetWorkbookProtection(const UString& workbookPassword,
                             const TWorkbookProtectionOptions& workbookProtectionOptions);
  void SetSharedWorkbookProtection(const UString& sharedWorkbookPassword,
                                   const TSharedWorkbookProtectionOptions& sharedWorkbookProtectionOptions);
  void SetSheetProtection(const UString& aSheetPassword, const TSheetProtectionOptions& aSheetProtectionOptions);
  // Allow-edit ranges of the active sheet, from 1 ("Index"), their cell
  // ranges 1-based; copies go in and out.
  int32_t GetProtectedRangeCount() const;
  TProtectedRange GetProtectedRange(int32_t index) const;
  void AddProtectedRange(const TProtectedRange& range);
  void DeleteProtectedRange(int32_t index);
  void ClearProtectedRanges();
  static void IncRange(std::vector<TXlsCellRange>& ranges, int32_t off);

  // --- Selection, scrolling and panes of the active window (excel_file_panes.cpp) ---
  // An empty list selects A1; ranges are checked top, left, bottom, right.
  void SelectCells(std::span<const TXlsCellRange> cellRange);
  // A1 when the sheet holds no selection.
  std::vector<TXlsCellRange> GetSelectedCells() const;
  void ScrollWindow(TPanePosition panePosition, int32_t row, int32_t col);
  TCellAddress GetWindowScroll(TPanePosition panePosition) const;
  // Freezes the rows above and columns left of the cell; the null address
  // removes the freeze.
  void FreezePanes(const TCellAddress& cell);
  // The first scrolling cell; A1 without a freeze.
  TCellAddress GetFrozenPanes() const;
  void SplitWindow(int32_t xOffset, int32_t yOffset);
  TPoint GetSplitWindow() const;

  // --- Excel tables and custom table styles (excel_file_table_api.cpp) ---
  // Tables are counted from 1 on the active sheet; definitions handed out
  // are copies, which change nothing until given back to SetTable.
  TTableDefinition GetTable(int32_t index) const;
  // The table covering the 1-based cell of the sheet; none when no table does.
  std::unique_ptr<TTableDefinition> GetTableAtCell(int32_t sheet, int32_t row, int32_t col) const;
  // A new table on the active sheet; its name must be a free valid name
  // (neither a table's nor a defined name's).
  void AddTable(const TTableDefinition& definition);
  // The table of the definition's name takes the rest of the definition.
  void SetTable(const TTableDefinition& definition);
  // The name finally used; formulas and names naming the table follow it.
  UString RenameTable(const UString& oldName, const UString& newName);
  void DeleteTable(const UString& tableName);
  void DeleteAllTablesInSheet();
  int32_t Get_PivotTableCountInSheet() const;
  // Custom table styles of the workbook, counted from 1.
  std::shared_ptr<ICustomTableStyle> GetCustomTableStyle(const UString& name) const;
  std::shared_ptr<ICustomTableStyle> GetCustomTableStyle(int32_t index) const;
  bool HasCustomTableStyle(const UString& name) const;
  // Adds the style, or replaces the one of the same name.
  void SetCustomTableStyle(const ICustomTableStyle& style);
  void RenameCustomTableStyle(const UString& oldName, const UString& newName);
  void DeleteCustomTableStyle(int32_t index);
  void DeleteCustomTableStyle(const UString& name);
  void DeleteAllCustomTableStylesInWorkbook();

  // --- Text import and export (excel_file_text_io.cpp) ---
  // Delimited text into the active sheet from (firstRow, firstCol);
  // columnFormats[i] says how field i of a line is stored (General beyond).
  void Import(TDedoDivStreamReader& reader, int32_t firstRow, int32_t firstCol, char16_t delimiter,
              char16_t textQualifier, std::span<const TColumnImportType> columnFormats = {},
              std::span<const UString> dateFormats = {});
  // Fixed-width text: each line cut at the given character counts.
  void Import(TDedoDivStreamReader& reader, int32_t firstRow, int32_t firstCol,
              std::span<const int32_t> columnWidths, std::span<const TColumnImportType> columnFormats = {},
              std::span<const UString> dateFormats = {});
  // The 1-based range of the active sheet as delimited text (a range
  // without value: the used range), each row ended by newLine.
  void Export(TXmlStreamWriter& writer, const TXlsCellRange& range, char16_t delimiter,
              bool exportHiddenRowsOrColumns, const UString& newLine = u"\r\n");
  // The range as fixed-width text: columnWidths per exported column, or
  // widths from the columns scaled so the first holds
  // charactersForFirstColumn characters (0: each text's own length).
  void Export(TXmlStreamWriter& writer, const TXlsCellRange& range, int32_t charactersForFirstColumn,
              std::span<const int32_t> columnWidths, bool exportHiddenRowsOrColumns, bool exportTextOutsideCells,
              const UString& newLine = u"\r\n");
  // Opens delimited text as a new one-sheet workbook (the stream read
  // from its position, UTF-8 unless it starts with a byte-order mark, or
  // in fileEncoding with the mark honoured as detectEncodingFromByteOrderMarks says).
  void OpenText(TStream& stream, char16_t delimiter, int32_t firstRow = 1, int32_t firstCol = 1,
                std::span<const TColumnImportType> columnFormats = {}, std::span<const UString> dateFormats = {},
                std::shared_ptr<const TEncoding> fileEncoding = nullptr,
                bool detectEncodingFromByteOrderMarks = true);
  // The used range of the active sheet as delimited text, rows ended by CR
  // LF: UTF-8 without byte-order mark, or fileEncoding after its mark.
  void SaveAsText(TStream& stream, char16_t delimiter, std::shared_ptr<const TEncoding> fileEncoding = nullptr);
  // The delimiter Open and Save use for the text format (a comma unless set).
  char16_t Get_TextDelimiter() const { return FTextDelimiter; }
  void Set_TextDelimiter(char16_t value) { FTextDelimiter = value; }

  // --- Formula services (excel_file_formula_services.cpp) ---
  // Formula cells of the active sheet become their values (onlyExternal:
  // only those reading other workbooks); precalc recalculates first.
  void ConvertFormulasToValues(bool onlyExternal, bool precalc);
  // Names referring to other workbooks are removed, or cleared when formulas use them.
  void ConvertExternalNamesToRefErrors(bool precalc);
  // Minimum, maximum, count and sum of the numbers in the 1-based ranges of
  // the active sheet (a cell in two ranges counts twice); all 0 without numbers.
  void GetRangeStatistics(std::span<const TXlsCellRange> ranges, double& minimum, double& maximum, int64_t& count,
                          double& sum) const;
  // The numbers of the 1-based ranges of the active sheet (a formula's by
  // its last result), appended to values (when given), and their sum. With
  // repeated, the 0-based positions of the non-empty values met more than
  // once in the ranges (texts compared ignoring case) are added to
  // repeated.
  void GetListOfValues(std::span<const TXlsCellRange> ranges, std::vector<double>* values,
                       std::vector<TCellRowAndCol>* repeated, double& sum) const;

  // --- Formulas as public token lists (excel_file_formula_tokens.cpp) ---
  // Sheets, rows and columns are 1-based.
  // The cell's formula as public tokens; a cell of an array formula gives
  // the array's tokens and its span. Null for a cell without formula.
  std::shared_ptr<ITokenList> GetFormulaTokens(int32_t sheet, int32_t row, int32_t col);
  // The cell takes the tokens as its formula, without result until the next
  // recalculation, and keeps its format. An array list whose span has the
  // cell as top-left one fills the span from it; with another span nothing
  // changes.
  void SetFormulaTokens(int32_t sheet, int32_t row, int32_t col, const ITokenList& tokens);
  // The text parsed as a formula written on the sheet; an array formula's
  // text ("{=...}") is refused, since no cell gives it a span.
  std::shared_ptr<ITokenList> GetTokens(int32_t sheet, const UString& formulaText);
  // The tokens as formula text as it reads in the cell of the sheet; no
  // cell changes.
  UString SetTokens(int32_t sheet, int32_t row, int32_t col, const ITokenList& tokens);

  // --- Page headers, footers and print settings (excel_file_page_setup.cpp) ---
  THeaderAndFooter GetPageHeaderAndFooter() const;
  void SetPageHeaderAndFooter(const THeaderAndFooter& value);
  // The three sections of a header or footer text; text before any section
  // code is the centre's. An escaped ampersand ("&&") is text, never a code.
  static void FillPageHeaderOrFooter(const UString& fullText, UString& leftText, UString& centerText,
                                     UString& rightText);
  // One section as HTML; the empty text for an empty section.
  UString GetPageHeaderOrFooterAsHtml(const UString& section, const UString& imageTag, int32_t pageNumber,
                                      int32_t pageCount, THtmlVersion htmlVersion, int32_t encoding,
                                      IHtmlFontEvent* onFont) const;
  // The picture of that kind and position written to outStream; the stream
  // stays empty when there is none.
  void GetHeaderOrFooterImage(THeaderAndFooterKind kind, THeaderAndFooterPos pos, TXlsImgType& imageType,
                              TStream& outStream) const;
  std::shared_ptr<THeaderOrFooterImageProperties> GetHeaderOrFooterImageProperties(THeaderAndFooterKind kind,
                                                                                  THeaderAndFooterPos pos) const;
  // Sets or replaces the picture; empty data deletes it.
  void SetHeaderOrFooterImage(THeaderAndFooterKind kind, THeaderAndFooterPos pos, const std::vector<uint8_t>& data,
                              TXlsImgType imageType,
                              const std::shared_ptr<THeaderOrFooterImageProperties>& properties);
  TXlsMargins GetPrintMargins() const;
  void SetPrintMargins(const TXlsMargins& margins);
  TPrinterDriverSettings GetPrinterDriverSettings() const;
  void SetPrinterDriverSettings(const TPrinterDriverSettings& settings);

  // --- Pictures and drawing objects of the active sheet (excel_file_images.cpp) ---
  // Pictures count from 1 among the pictures, objects from 1 among the
  // top-level objects; with usesObjectIndex a picture is taken by its object
  // index and objectPath. A path starting with "\\", "@" or "|" skips the
  // index check. Anchors count rows and columns from 1.
  void AddImage(const std::vector<uint8_t>& data, TXlsImgType imageType, const IImageProperties& properties);
  // Empty data blanks the picture; any SVG alternate goes.
  void SetImage(int32_t imageIndex, const std::vector<uint8_t>& data, TXlsImgType imageType,
                bool usesObjectIndex = false, const UString& objectPath = UString());
  std::vector<uint8_t> GetImage(int32_t imageIndex, TXlsImgType& imageType, bool usesObjectIndex = false,
                                const UString& objectPath = UString());
  void GetImage(int32_t imageIndex, const UString& objectPath, TXlsImgType& imageType, TStream& outStream,
                bool usesObjectIndex);
  // The object holding the picture goes; later pictures move down one.
  void DeleteImage(int32_t imageIndex, bool usesObjectIndex = false, const UString& objectPath = UString());
  // The picture becomes a 1 x 1 white bitmap; the object stays.
  void ClearImage(int32_t imageIndex, bool usesObjectIndex = false, const UString& objectPath = UString());
  IImageProperties GetImageProperties(int32_t imageIndex, bool usesObjectIndex = false,
                                      const UString& objectPath = UString());
  // The anchor, shape name and alternative text; nothing for none.
  void SetImageProperties(int32_t imageIndex, const IImageProperties& properties, bool usesObjectIndex = false,
                          const UString& objectPath = UString());
  UString GetImageName(int32_t imageIndex, bool usesObjectIndex = false, const UString& objectPath = UString());
  // 0 when the picture is no top-level object, or the object no picture.
  int32_t ImageIndexToObjectIndex(int32_t imageIndex);
  int32_t ObjectIndexToImageIndex(int32_t objectIndex);
  UString ImageIndexToObjectPath(int32_t imageIndex);
  int32_t ObjectPathToImageIndex(int32_t objectIndex, const UString& objectPath);

  UString GetObjectName(int32_t objectIndex);
  int64_t GetObjectShapeId(int32_t objectIndex);
  // "@name" when exactly one object has the name, else empty.
  UString FindObjectPath(const UString& objectName);
  // 0 when no top-level object has the id.
  int32_t FindObjectByShapeId(int64_t shapeId);
  TClientAnchor GetObjectAnchor(int32_t objectIndex, const UString& objectPath = UString());
  void SetObjectAnchor(int32_t objectIndex, const UString& objectPath, const TClientAnchor& objectAnchor);
  // Anchors of the object and its members count from 1.
  std::shared_ptr<TShapeProperties> GetObjectProperties(int32_t objectIndex, const UString& objectPath,
                                                        bool getShapeOptions);
  void SetObjectName(int32_t objectIndex, const UString& objectPath, const UString& name);
  void SetObjectProperty(int32_t objectIndex, const UString& objectPath, int32_t shapeOption, const UString& text);
  void SetObjectProperty(int32_t objectIndex, const UString& objectPath, int32_t shapeOption, int64_t value);
  // Stored as 16.16 fixed point: the value must lie in -32768 to 32768.
  void SetObjectProperty(int32_t objectIndex, const UString& objectPath, int32_t shapeOption, double value);
  // One bit of a boolean group option.
  void SetObjectProperty(int32_t objectIndex, const UString& objectPath, int32_t shapeOption,
                         int32_t positionInSet, bool value);
  void DeleteObject(int32_t objectIndex, const UString& objectPath = UString());
  UString GetObjectMacro(int32_t objectIndex, const UString& objectPath = UString());
  // An empty name removes the macro; a name the workbook does not define is
  // taken as a macro name.
  void SetObjectMacro(int32_t objectIndex, const UString& objectPath, const UString& macro);
  TCellAddress GetObjectLinkedCell(int32_t objectIndex, const UString& objectPath = UString());
  void SetObjectLinkedCell(int32_t objectIndex, const UString& objectPath, const TCellAddress& linkedCell);
  void SendToBack(int32_t objectIndex);
  void BringToFront(int32_t objectIndex);
  void SendForward(int32_t objectIndex);
  void SendBack(int32_t objectIndex);

  // --- Clipboard data (excel_file_clipboard.cpp) ---
  // The 1-based range of the active sheet as clipboard data: tab-separated
  // UTF-16 text, or a one-sheet .xls; nothing without a stream.
  void CopyToClipboardFormat(TDedoDivClipboardFormat clipboardFormat, const TXlsCellRange& range,
                             TStream* outStream);
  // The used range of the first sheet of the workbook in data, pasted with
  // its top-left cell at (row, col).
  void PasteFromXlsClipboardFormat(int32_t row, int32_t col, TZozInsertMode insertMode, TStream& data,
                                   bool convertFormulasToValues);
  void PasteFromTextClipboardFormat(int32_t row, int32_t col, TZozInsertMode insertMode, const UString& data);

  // --- Macros, shared workbooks, task panes and custom XML (excel_file_macros.cpp) ---
  bool HasMacros() const;
  bool HasMacroXlsm() const { return !MacroParts().empty(); }
  // Drops the macro project (package parts and compound-file storages).
  void RemoveMacros();
  // Copies of the macro project as package parts; an .xls project becomes
  // one project part. Empty without macros.
  std::vector<std::unique_ptr<TPartsAndRelationships>> GetMacroData() const;
  // Takes the parts as the macro project; an empty list changes nothing.
  void SetMacrodata(std::vector<std::unique_ptr<TPartsAndRelationships>> parts);
  bool IsSharedWorkbook() const;
  void UnshareWorkbook();
  bool HasWebAddinTaskPanes() const;
  void RemoveWebAddinTaskPanes();
  void AddCustomXmlPart(const TCustomXmlPart& part);
  TCustomXmlPart GetCustomXmlPart(int32_t index) const;
  void RemoveCustomXmlPart(int32_t index);
  const TXmlMap& GetXmlMap() const;
  void SetXmlMap(const TXmlMap& map);

  // --- The text before "!" of a formula reference (excel_file_extern.cpp) ---
  // The file part ("[book]" or a path and "[book]"; the "[" removed) and
  // the sheet part after the last "]". Without one (or with "]" first), the
  // whole text is the sheet part, unless useWorkspace finds a workbook of
  // exactly that name in the workspace, which makes it the file name.
  static void GetExternalFileLink(const TWorkspace* workspace, const UString& text, bool useWorkspace,
                                  UString& fileName, UString& sheetPart);
  // "first:last" or one name (given twice); ErrInvalidRef otherwise.
  static void SplitSheetNames(const UString& text, UString& firstName, UString& lastName);
  // The 0-based sheets of the names in this workbook: a missing first name
  // gives 0xFFFF (0xFFFE for an empty text when both flags are set), a
  // missing second name ErrInvalidSheet.
  void GetExternSheetIndexes(const UString& text, int32_t& first, int32_t& last, bool workbookLevelA,
                             bool workbookLevelB) const;
  // The extern-sheet entry of the text, added when missing. A range of
  // sheets is refused (ErrInvalidRef) unless allowRange; a numbered link
  // ("[1]Sheet1" of a package) resolves through the package's links unless
  // treatAsFile. isLocal tells a reference to this workbook.
  int32_t GetExternSheetFull(const UString& text, bool allowRange, bool numberedLink, bool treatAsFile,
                             bool workbookLevel, bool useWorkspace, bool& isLocal, int32_t& firstSheet);

  // --- Links, what-if tables, virtual-mode events, light clones and the
  // object's shared checks (excel_file_links.cpp, excel_file_what_if.cpp,
  // excel_file_virtual.cpp, excel_file_light_clone.cpp, excel_file_checks.cpp) ---
  // Links are the other workbooks this one refers to, numbered from 1 in
  // the order of the reference table, the workbook's own entry skipped.
  int32_t Get_LinkCount() const;
  int32_t LinkCount() const { return Get_LinkCount(); }
  // index outside 1..LinkCount: ErrInvalidValue ("Index"); no links at all:
  // ErrInvalidValue2.
  UString GetLink(int32_t index) const;
  // Points the link at another file; formulas keep referring to it through
  // the same entry. An empty or over-long name is refused.
  void SetLink(int32_t index, const UString& value);
  // Formulas read from a package name link `link` as "[link]".
  int32_t GetXlsxLinkSheet(int32_t link, const std::u16string& firstSheet, const std::u16string& lastSheet) override;

  // The top-left result cells (1-based) of the what-if tables of the active
  // sheet, in the order the sheet holds them.
  std::vector<TCellAddress> GetWhatIfTableList() const;
  // Makes the 1-based range of the active sheet a what-if table: each of its
  // cells shows the formula of the table's first row (with a row input) or
  // first column (column input), calculated with the values of the row above
  // and the column to the left put into the input cells. So the range starts
  // at row 2 and column 2 at least; the input cells lie outside it. A table
  // or array formula the range covers wholly is replaced; one it covers only
  // in part is refused before anything changes.
  void SetWhatIfTable(const TXlsCellRange& range, const TCellAddress& rowInputCell,
                      const TCellAddress& colInputCell);

  // Virtual mode: cells read from an .xls file (Excel 2.x to 2003) go to
  // VirtualCellRead instead of being kept; other formats are refused while
  // it is on (see the events' handlers). VirtualCellEndReading is raised
  // when an Open ends.
  bool Get_VirtualMode() const override { return FVirtualMode; }
  void Set_VirtualMode(bool value) { FVirtualMode = value; }
  TVirtualCellReadEventHandler VirtualCellRead;
  TVirtualCellStartReadingEventHandler VirtualCellStartReading;
  TVirtualCellEndReadingEventHandler VirtualCellEndReading;
  // Call the event's handler when one is set.
  void OnVirtualCellRead(TExcelFile& xls, TVirtualCellReadEventArgs& e);
  void OnVirtualCellStartReading(TExcelFile& xls, TVirtualCellStartReadingEventArgs& e);
  void OnVirtualCellEndReading(TExcelFile& xls, TVirtualCellEndReadingEventArgs& e);

  // A second object over the same workbook: it shares the model (what it
  // changes, this object sees) and keeps its own active sheet and settings,
  // copied from this object. Recalculation goes through the object it was
  // made from. When that object goes away or opens or makes another
  // workbook, the clone is left not connected; NewFile or Open on the clone
  // gives it a workbook of its own.
  std::unique_ptr<DAziZada> LightClone();
  bool Get_IsLightClone() const { return FLightCloneSource != nullptr; }

  // Checks shared by the operations: as CheckRowAndCol, 0 allowed for both.
  static void CheckRowAndColBreak(int32_t row, int32_t col);
  // Each range must have a value, then its top, left, bottom and right are
  // checked as rows and columns, after the open-workbook check.
  void CheckRanges(std::span<const TXlsCellRange> ranges) const;
  // The model, for operations that need a loaded workbook.
  TWorkbook& CheckWkConnected() const;
  // No check when objectPath names an object by path ("\", "@" or "|"
  // first); else CheckRange.
  static void CheckRangeObjPath(const UString& objectPath, int32_t value, int32_t lowest, int32_t highest,
                                TZozParam name);
  static const TEncoding& EncodingNotNull(const TEncoding* encoding);
  static void Swap(int32_t& a, int32_t& b) { std::swap(a, b); }
  // The objects of the active sheet that keep their size or place get the
  // rectangle they saved back, over the rows and columns as they are now.
  void RestoreObjectSizes();
  // The model of the workbook object; none for another kind of object.
  static TWorkbook* GetWorkbook(TExcelFile* excelFile);
  // The run a new comment's text gets: Tahoma 9 points, black.
  static std::vector<TRTFRun> GetNewCommentRuns();
  // A comment of that text in the new comments' font.
  void SetComment(int32_t row, int32_t col, const UString& value, const UString& author,
                  const IImageProperties& commentProperties);
  // A loader of xlsx parts into this workbook, reading from reader.
  std::unique_ptr<TBaseXlsxRecordLoader> CreateXlsxRecordLoader(TOpenXmlReader& reader);
  void NewFile() { NewFile(3); }
  int32_t Get_DefaultFormatId() const { return 0; }
  // The resolution pictures are measured in, for the whole process.
  static double Get_DpiForImages() { return TZozConsts::Get_DpiForImages(); }
  int32_t GetSheetIndex(const UString& sheetName) const { return GetSheetIndex(sheetName, true); }
  TCellValue GetCellValueIndexed(int32_t row, int32_t colIndex, int32_t& xf) {
    return GetCellValueIndexed(FActiveSheet, row, colIndex, xf);
  }
  // 0 for a hidden row when hiddenIsZero.
  int32_t GetRowHeight(int32_t row, bool hiddenIsZero) const;
  void SetRowFormat(int32_t row, int32_t xf) { SetRowFormat(row, xf, true); }
  void SetRowOutlineLevel(int32_t row, int32_t level) { SetRowOutlineLevel(row, row, level); }

 private:
  // The object a light clone was made from (not owned); none otherwise.
  DAziZada* FLightCloneSource = nullptr;
  // The light clones made from this object (not owned).
  std::vector<DAziZada*> FLightClones;
  bool FVirtualMode = false;
  // The object whose recalculation state counts: the source of a light
  // clone, else this one.
  DAziZada& Root() { return FLightCloneSource ? *FLightCloneSource : *this; }
  const DAziZada& Root() const { return FLightCloneSource ? *FLightCloneSource : *this; }
  // Leaves every light clone made from this object not connected.
  void DisconnectLightClones();
  // A light clone stops being one and gets a workbook of its own.
  void LeaveLightCloneSource();
  struct TLightCloneTag {};
  // The light clone of source: its settings and active sheet, the model shared.
  DAziZada(TLightCloneTag, DAziZada& source);
  // Refuses, before anything changes, a table that would cover part of an
  // array formula or of another what-if table.
  void CheckWhatIfTableArea(const TXlsCellRange& range) const;
  // The settings a load of this workbook reads with.
  TXlsxLoadSettings XlsxLoadSettings();
  // Open without the end-of-reading event.
  void OpenStream(TStream& stream, TFileFormats fileFormat, const TTextOpenOptions& text);

 private:
  friend class TWorkspace;
  friend class TAutofitCalcBase;
  friend class TColWidthCalc;
  friend class TRowHeightCalc;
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
  // Before a shifting insertion of count copies of the widened 0-based
  // range at (row0, col0) on the active sheet: refuses it when cells with
  // content would be pushed past the grid's last column (row), and drops,
  // with a trace entry, the blank cells that would be, which hold only
  // their format. On an .xls grid a hyperlink or a note pushed off whole
  // refuses it too.
  void DropBlanksPushedOffTheGrid(const TXlsCellRange& cells, int32_t row0, int32_t col0, int32_t count,
                                  TZozInsertMode insertMode, TRangeCopyMode copyMode);
  bool OpenXlsx(TStream& stream, bool avoidExceptions);
  // Opens a BIFF8 workbook from its compound file; refuses the binary
  // workbooks not read yet. False (with avoidExceptions) when the stream
  // holds no binary workbook.
  bool OpenXls(TStream& stream, bool avoidExceptions);
  void KeepOtherStreams(TOle2File& file, const UString& workbookName);
  void AfterOpen(TFileFormats fileFormat);
  TSheet& ActiveSheetObject() const;
  TSheet& SheetObject(int32_t sheet) const;
  // Checks before a cell is written: connection, row, column (and sheet);
  // a text longer than a cell holds names the cell.
  void CheckCellWrite(int32_t sheet, int32_t row, int32_t col, const TCellValue* value) const;
  void StoreValue(int32_t sheet, int32_t row, int32_t col, const TCellValue& value, int32_t xf);
  void DoSave(TStream& stream, TFileFormats fileFormat, bool isTemplate, char16_t delimiter,
              const std::shared_ptr<const TEncoding>& fileEncoding);
  void SaveAsXlsx(TStream& stream, bool macroEnabled, bool isTemplate);
  // The workbook's records as the "Workbook" stream of a copy of the stored
  // compound file (a new one when the workbook has none).
  void SaveAsXls(TStream& stream);
  TFileFormats GetFinalFileFormat(const UString& fileName, TFileFormats fileFormat, bool& isTemplate) const;
  // Calculates every sheet's formulas not yet current, skipping the sheets
  // the plan says the threaded levels left nothing in.
  void RecalcWorkbook(const TRecalcPlan* plan = nullptr);
  // Forgets what the last recalculation worked out about the formulas: a
  // change was made that may have touched them.
  void ForgetRecalcPlan();
  // The table of that display name (any case) and its 1-based sheet.
  const TXlsxTable* FindTable(const std::u16string& tableName, int32_t& sheet) const;
  static bool SameTableName(const std::u16string& a, const std::u16string& b);
  // Marks every formula that calls a function the engine has no evaluation
  // for as calculated in the pass CleanFlags opened; true when there was one.
  // With a plan, marks the ones it knows, or works them out and keeps them
  // in it when nothing they depend on can change unseen.
  bool HoldFormulasTheEngineCannotCalculate(TRecalcPlan* plan = nullptr);
  // That check told of the records one at a time (records/threaded_recalc.h).
  class THeldCheck;
  // The active sheet's view record in the active window (the sheet's
  // windows first brought to one per workbook window).
  TWindow2Record& CurrentWindow2() const;
  // The active sheet's SETUP record, made when missing, for setters.
  TSetupRecord& SetupRecord();
  // The active sheet's SETUP record for getters: a new sheet's when it has
  // none, so that reading makes nothing.
  const TSetupRecord& SetupRecordToRead() const;
  // Puts a copy of the 0-based sheet of source in place of the sheet at the
  // 0-based position, its formulas pointing at this workbook's sheets of the
  // names they read.
  void ReplaceWithCopy(TWorkbook& source, int32_t sourceSheet, int32_t position);
  // The text cells of a sheet copied from another workbook take entries of
  // this workbook's string table (read while the source is still there).
  void OwnCopiedStrings(const TSheet& source, TSheet& copy);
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
  // The notes of the range of source onto the active sheet, moved by the offsets.
  void CopyNotes(const TSheet& source, const TXlsCellRange& range, int32_t rowOffset, int32_t colOffset,
                 bool otherWorkbook);
  // A stored name as the API shows it.
  TXlsNamedRange GetNamedRangeDef(const TNameRecord& name) const;
  // The record in the model's numbering, after checking its sheets and bounds.
  TXlsNamedRange NamedRangeToStore(const TXlsNamedRange& rangeData) const;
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
  std::shared_ptr<TFunctionCache> FFunctionCache;
  // Set while a Pocket Excel open builds the workbook its file was read
  // for: the formulas read point into the function cache already, so
  // ResetModel keeps it.
  bool FKeepFunctionCache = false;
  // Answers the formula printer from the model of this object.
  std::shared_ptr<TRecalcCaches> FRecalcCaches;
  std::shared_ptr<TWorkbook> FWorkbook;
  // Reads the cells of FWorkbook for the formula engine; made with it.
  std::unique_ptr<ICellReader> FCellReader;
  // The document properties and the parts a package carries from load to
  // save (macro project, custom XML, connections...): read with the
  // workbook, written back with it.
  std::shared_ptr<TFileProps> FFileProps;
  // What hyperlinks ask the document properties for.
  TDocumentProperties FDocumentProperties{this};
  // Made on first use; light clones share their source's.
  std::shared_ptr<TProtection> FProtection;
  // The table definitions handed out by GetTable for a table name: one that
  // reads column names from the header cells and one that does not. A
  // definition is replaced only when the table changed, and the one replaced
  // is kept beside it, as a caller further up (an evaluation that led to this
  // one) may still read it; all go when the table is changed through the
  // table calls or the workbook goes.
  struct TKeptTableDefinitions {
    std::unique_ptr<TTableDefinition> Current[2];
    std::vector<std::unique_ptr<TTableDefinition>> Replaced;
  };
  mutable std::map<std::u16string, TKeptTableDefinitions> FTableDefinitions;
  char16_t FTextDelimiter = u',';
  // The package macro parts held (FKeptParts' macro project).
  const std::vector<std::unique_ptr<TPartsAndRelationships>>& MacroParts() const;
  // FOtherStreams without the storages and streams of those names.
  void DropOtherStreams(std::initializer_list<std::u16string_view> names);
  // Formula text of the structured references of a table added or changed
  // through the API, parsed on the table's sheet.
  void UpdateStructRefs(TXlsxTable& table, int32_t sheet);
  std::shared_ptr<TXlsxKeptParts> FKeptParts;
  // The compound file an .xls was read from, its workbook stream emptied:
  // every other stream (macros, property sets, foreign streams) is saved
  // from it byte for byte. None for a workbook not read from an .xls.
  std::shared_ptr<const std::vector<uint8_t>> FOtherStreams;
  UString FOtherStreamsWorkbookName;
  // The summary and document summary property sets of FOtherStreams, read
  // on first use.
  // The compound file of the empty workbook (v2007) without its workbook
  // stream: the streams an .xls copy of a workbook not read from an .xls
  // carries (its property sets).
  static std::shared_ptr<const std::vector<uint8_t>> GetGenericOtherStreams();
  mutable std::unique_ptr<TOle2Properties> FOle2StdProperties;
  mutable std::unique_ptr<TOle2Properties> FOle2ExtProperties;
  // The cached property set, read when missing; none without the stream.
  TOle2Properties* LoadOleProps(bool isExtended) const;
  // Brings the custom properties of the user-defined property set of
  // FOtherStreams into the package store, once.
  void EnsureCustomPropsXls() const;
  // Builds the package store's core and extended sets from the property-set
  // streams where they are missing.
  void EnsurePackageProps();
  int32_t FActiveSheet = 0;
  int32_t FActiveWindow = 1;
  UString FActiveFileName;
  // The name of the file being opened, for the loaders' messages.
  UString FLoadingFileName;
  TFileFormats FFileFormatWhenOpened = TFileFormats::Xls;
  // Read from a binary workbook (not made by NewFile): inserted cells keep
  // to the grid of its sheets, 256 columns by 65,536 rows.
  bool FXlsGrid = false;
  bool FNeedsRecalc = false;
  bool FRecalculating = false;
  // What the last recalculation worked out about the formulas (made on the
  // first recalculation, forgotten on every change).
  std::shared_ptr<TRecalcPlan> FRecalcPlan;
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
