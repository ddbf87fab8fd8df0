#pragma once
// A workbook in memory for formula tests: a grid of cells per sheet, sheet
// names, an external-sheet table (with the names of other books and of the
// add-in book), defined names holding token lists, tables by name and area
// with their columns, registered function names and user-defined functions,
// a workspace of linked workbooks, its own function cache, and the list of
// problems evaluation reported. Fill it with SetCell(sheet, row, col, value) and
// SetFormula(sheet, row, col, tokens); every number is 1-based as on the
// workbook interface. A formula cell is evaluated when first read and keeps
// its result until ClearResults; a cell read again while it is being
// evaluated gives #REF! (a circular reference).

#include <map>
#include <set>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "spreadsheet/drawingrole/drawing_workbook.h"
#include "spreadsheet/formula/user_defined_function.h"
#include "spreadsheet/formula/eval_context.h"
#include "spreadsheet/formula/function_cache.h"
#include "spreadsheet/formula/recalc_caches.h"
#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/values/cell_range.h"
#include "spreadsheet/values/cell_value.h"
#include "spreadsheet/values/table_definition.h"

namespace dedodiv::testing_support {

class TFakeWorkbook : public TDrawingWorkbook {
 public:
  explicit TFakeWorkbook(std::vector<UString> sheets = {u"Sheet1"});
  ~TFakeWorkbook() override;

  // --- Filling ---
  void SetCell(int32_t sheet, int32_t row, int32_t col, const TCellValue& value);
  TCellValue GetCell(int32_t sheet, int32_t row, int32_t col) const;
  // Adopts the tokens as the cell's formula.
  void SetFormula(int32_t sheet, int32_t row, int32_t col, std::unique_ptr<TParsedTokenList> tokens);
  // Forgets the results of every formula cell.
  void ClearResults();
  // A local entry spans sheets of this workbook; an external one names a book.
  int32_t AddExternSheet(const UString& firstSheet, const UString& lastSheet);
  int32_t AddExternalExternSheet(const UString& book, const UString& firstSheet, const UString& lastSheet);
  // Adopts the tokens; gives the 1-based name index. sheet 0: workbook level.
  int32_t AddName(const UString& name, int32_t sheet, std::unique_ptr<TParsedTokenList> tokens,
                  bool isAddin = false);
  // Gives the 1-based name its definition (for names that refer to
  // themselves, parsed after they exist).
  void SetNameTokens(int32_t nameIndex, std::unique_ptr<TParsedTokenList> tokens);
  // range is 0-based, header and totals rows included. Column ids are
  // 101, 102, ... so that they differ from positions.
  void AddTable(const UString& name, int32_t sheet, const TXlsCellRange& range,
                std::vector<UString> columns = {}, bool hasHeader = true, bool hasTotals = false);
  // The book of the add-in functions in the external-sheet table.
  int32_t AddAddInExternSheet();
  // Registers a function formulas can call by its Name.
  void RegisterUdf(std::unique_ptr<TUserDefinedFunction> function,
                   TUserDefinedFunctionLocation location = TUserDefinedFunctionLocation::Internal);
  // The names the workbook holds, in order (added ones included).
  std::vector<UString> NameTexts() const;
  // The names of the book of an external-sheet entry.
  std::vector<UString> ExternNames(int32_t externSheet) const;
  void RegisterFunction(const UString& name) { FFunctions.push_back(name); }
  void LinkWorkbook(const UString& fileName, TDrawingWorkbook* book) { FWorkspace[fileName] = book; }

  std::vector<UString> Sheets;
  // (sheet, row) pairs of hidden rows.
  std::set<std::pair<int32_t, int32_t>> HiddenRows;
  bool Dates1904 = false;
  // What evaluation reported through AddUnsupported.
  std::vector<std::pair<TUnsupportedFormulaErrorType, UString>> Unsupported;
  // How many cell reads went through GetCellValueAndRecalc.
  int32_t CellReads = 0;
  TReferenceStyle ReferenceStyle = TReferenceStyle::A1;
  bool AllowUnknown = false;
  bool VirtualMode = false;
  bool RecoveryMode = false;
  TEnumSet<TExcelFileErrorActions> ErrorActions;
  int32_t ActiveSheet = 1;
  // What the information functions read: the text of formula cells (by
  // sheet, row, column), column widths in 1/256 of a character (others
  // DefaultColWidth) and hidden columns (by sheet, column), the format
  // index of cells (others 0) and the formats by index (others the
  // default), defined ranges by (scope sheet, upper-case name; scope 0 the
  // workbook), the R1C1 switch and the file name.
  std::map<std::tuple<int32_t, int32_t, int32_t>, UString> FormulaTexts;
  std::map<std::pair<int32_t, int32_t>, int32_t> ColWidths;
  std::set<std::pair<int32_t, int32_t>> HiddenCols;
  int32_t DefaultColWidth = 2340;
  std::map<std::tuple<int32_t, int32_t, int32_t>, int32_t> CellFormats;
  std::vector<TZozFormat> Formats;
  std::map<std::pair<int32_t, UString>, TXlsNamedRange> NamedRanges;
  bool R1C1 = false;
  UString ActiveFileName;
  // Calculation states pushed and not yet popped, and the most at once.
  int32_t PushedStates = 0;
  int32_t MaxPushedStates = 0;

  // --- The workbook interface ---
  TUIColor GetColorPalette(int32_t) const override { return TUIColor::Empty(); }
  int32_t NearestColorIndex(TUIColor) const override { return 1; }
  int32_t GetColorPaletteVersion() const override { return 0; }
  TDrawingColor GetColorTheme(TThemeColor) const override { return TDrawingColor(); }

  TDrawingWorkbook* GetSupportingFile(const UString& fileName) override;
  int32_t GetSheetIndex(const UString& sheetName, bool raiseOnMissing) const override;
  UString GetSheetName(int32_t sheetIndex) const override;
  int32_t Get_SheetCount() const override { return static_cast<int32_t>(Sheets.size()); }
  bool Get_OptionsDates1904() const override { return Dates1904; }
  void AddUnsupported(TUnsupportedFormulaErrorType kind, const UString& text) override;
  TCellValue GetCellValueAndRecalc(int32_t sheet, int32_t row, int32_t col, int32_t positionHint,
                                   TCalcState& calcState, TCalcStack calcStack) override;
  int32_t GetRowCount(int32_t sheet) const override;
  TCellValue GetCellValueNoRecalc(int32_t sheet, int32_t row, int32_t col, int32_t positionHint,
                                  TCalcState& calcState, TCalcStack calcStack) override;
  int32_t GetColWidth(int32_t sheet, int32_t col, bool hiddenIsZero) const override;
  TZozFormat GetFormat(int32_t xf) const override;
  int32_t GetCellFormat(int32_t sheet, int32_t row, int32_t col) const override;
  TXlsNamedRange GetNamedRange(const UString& name, int32_t refersToSheetIndex,
                               int32_t localSheetIndex) const override;
  bool Get_OptionsR1C1() const override { return R1C1; }
  UString Get_ActiveFileName() const override { return ActiveFileName; }
  // The row index over the cells and formulas set; rows in HiddenRows are hidden.
  int32_t ColCountInRow(int32_t sheet, int32_t row) const override;
  int32_t ColFromIndex(int32_t sheet, int32_t row, int32_t colIndex) const override;
  int32_t ColToIndex(int32_t sheet, int32_t row, int32_t col) const override;
  bool GetRowHidden(int32_t sheet, int32_t row) const override;
  void GetSheetsFromExternSheet(int32_t externSheet, bool& isExternal, UString& bookName, UString& firstSheet,
                                UString& lastSheet) const override;
  int32_t FindNamedRange(const UString& name, int32_t sheetIndex) const override;
  const TParsedTokenList* GetNamedRangeData(int32_t nameIndex, UString& nameText, bool& isAddin,
                                            bool& error) const override;
  bool HasTable(const UString& tableName) const override;
  UString GetTableName(int32_t sheet, int32_t row, int32_t col) const override;
  int32_t GetTableSheet(const UString& tableName) const override;
  bool IsDefinedFunction(const UString& name) const override;
  TFunctionCache* Get_FunctionCache() override { return &FFunctionCache; }
  // The pass caches; open a TRecalcCachePass to use them.
  TRecalcCaches Caches;
  TRecalcCaches* Get_RecalcCaches() override { return &Caches; }

  TReferenceStyle Get_FormulaReferenceStyle() const override { return ReferenceStyle; }
  bool Get_AllowEnteringUnknownFunctionsAndNames() const override { return AllowUnknown; }
  bool Get_VirtualMode() const override { return VirtualMode; }
  bool Get_RecoveryMode() const override { return RecoveryMode; }
  TEnumSet<TExcelFileErrorActions> Get_ErrorActions() const override { return ErrorActions; }
  int32_t Get_ActiveSheet() const override { return ActiveSheet; }
  void Set_ActiveSheet(int32_t sheet) override { ActiveSheet = sheet; }
  int32_t AddEmptyName(const UString& name, int32_t sheet, int32_t optionFlags) override;
  int32_t AddSheetRef(int32_t sheet) override;
  void EnsureAddInInternalName(const UString& functionName, bool addErrorDataToFormula, int32_t& nameIndex) override;
  void EnsureAddInExternalName(const UString& functionName, int32_t& externSheet, int32_t& externName) override;
  int32_t EnsureExternName(int32_t externSheet, const UString& name) override;
  using TFormulaWorkbook::GetExternSheet;
  int32_t GetExternSheet(const UString& bookName, const UString& sheet1, const UString& sheet2) override;
  using TFormulaWorkbook::GetNamedRangeData;
  const TParsedTokenList* GetNamedRangeData(int32_t externSheet, int32_t nameIndex, UString& externFileName,
                                            UString& nameText, int32_t& sheetIndex, bool& isAddin,
                                            bool& error) const override;
  const ITableDefinition* GetTable(const UString& tableName, bool noHeaderRead) const override;
  const TUserDefinedFunctionContainer* GetUserDefinedFunctionFromDisplayName(
      const UString& displayFunctionName) const override;
  TFormulaValue EvaluateUserDefinedFunction(const UString& name, const TUdfEventArgs& args,
                                            const std::vector<TFormulaValue>& values) override;
  void PushCalcState(TCalcState&, TCalcStack) override;
  void PopCalcState() override { --PushedStates; }

 private:
  struct TExternSheetEntry {
    bool IsExternal = false;
    bool IsAddIn = false;
    UString Book;
    UString FirstSheet;
    UString LastSheet;
  };
  struct TName {
    UString Name;
    int32_t Sheet = 0;
    bool IsAddin = false;
    std::unique_ptr<TParsedTokenList> Tokens;
  };
  class TTable : public ITableDefinition {
   public:
    UString Name;
    int32_t Sheet = 0;
    TXlsCellRange Range;  // 0-based
    std::vector<UString> Columns;
    bool HasHeader = true;
    bool HasTotals = false;

    TTableColumnDefinition ColumnFromId(int32_t id, IWorkbookSheets*, int32_t) const override;
    TTableColumnDefinition ColumnFromPos(int32_t pos) const override;
    int32_t ColumnInGridFromId(int32_t id) const override;
    TTableColumnDefinition ColumnFromName(const UString& name, IWorkbookSheets*, int32_t) const override;
    TXlsCellRange Get_Range() const override;
    bool Get_HasHeaderRow() const override { return HasHeader; }
    bool Get_HasTotalsRow() const override { return HasTotals; }
    int32_t Get_ColumnCount() const override { return static_cast<int32_t>(Columns.size()); }
  };

  struct TFormulaCell {
    std::unique_ptr<TParsedTokenList> Tokens;
    bool Calculated = false;
    bool Calculating = false;
    TCellValue Result;
  };

  // Declared first so that the array constants it owns outlive the formula
  // and name lists that point to them.
  TFunctionCache FFunctionCache;
  std::map<std::tuple<int32_t, int32_t, int32_t>, TCellValue> FCells;
  std::map<std::tuple<int32_t, int32_t, int32_t>, TFormulaCell> FFormulas;
  // The sorted columns of the stored cells of a row.
  std::vector<int32_t> RowColumns(int32_t sheet, int32_t row) const;
  std::vector<TExternSheetEntry> FExternSheets;
  std::vector<TName> FNames;
  std::vector<std::unique_ptr<TTable>> FTables;
  std::vector<UString> FFunctions;
  std::vector<TUserDefinedFunctionContainer> FUdfs;
  // The names of other books (and of the add-in book, under an empty key).
  std::map<UString, std::vector<UString>> FBookNames;
  std::map<UString, TDrawingWorkbook*> FWorkspace;
};

// Everything one evaluation needs, over a fake workbook: the formula sits in
// sheet 1, row 0, column 0 unless the test moves it.
struct TEvalHarness {
  TFakeWorkbook Xls;
  TWorkbookInfo Info{&Xls, 1, 0, 0, 1, 1, 0, 0, false};
  TCalcState State;

  TFormulaValue Evaluate(TParsedTokenList& list) { return list.EvaluateAll(Info, State, TCalcStack::Create()); }
};

}  // namespace dedodiv::testing_support
