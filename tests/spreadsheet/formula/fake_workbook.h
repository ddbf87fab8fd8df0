#pragma once
// A workbook in memory for formula tests: a grid of cells per sheet, sheet
// names, an external-sheet table, defined names holding token lists, tables
// by name and area, registered function names, a workspace of linked
// workbooks, its own function cache, and the list of problems evaluation
// reported. Fill it with SetCell(sheet, row, col, value) and
// SetFormula(sheet, row, col, tokens); every number is 1-based as on the
// workbook interface. A formula cell is evaluated when first read and keeps
// its result until ClearResults; a cell read again while it is being
// evaluated gives #REF! (a circular reference).

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "spreadsheet/api/core_excel_file.h"
#include "spreadsheet/formula/eval_context.h"
#include "spreadsheet/formula/function_cache.h"
#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/values/cell_range.h"
#include "spreadsheet/values/cell_value.h"

namespace dedodiv::testing_support {

class TFakeWorkbook : public TCoreExcelFile {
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
  void AddTable(const UString& name, int32_t sheet, const TXlsCellRange& range);
  void RegisterFunction(const UString& name) { FFunctions.push_back(name); }
  void LinkWorkbook(const UString& fileName, TCoreExcelFile* book) { FWorkspace[fileName] = book; }

  std::vector<UString> Sheets;
  bool Dates1904 = false;
  // What evaluation reported through AddUnsupported.
  std::vector<std::pair<TUnsupportedFormulaErrorType, UString>> Unsupported;
  // How many cell reads went through GetCellValueAndRecalc.
  int32_t CellReads = 0;

  // --- The workbook interface ---
  TUIColor GetColorPalette(int32_t) const override { return TUIColor::Empty(); }
  int32_t NearestColorIndex(TUIColor) const override { return 1; }
  int32_t GetColorPaletteVersion() const override { return 0; }
  TDrawingColor GetColorTheme(TThemeColor) const override { return TDrawingColor(); }

  TCoreExcelFile* GetSupportingFile(const UString& fileName) override;
  int32_t GetSheetIndex(const UString& sheetName, bool raiseOnMissing) const override;
  UString GetSheetName(int32_t sheetIndex) const override;
  int32_t Get_SheetCount() const override { return static_cast<int32_t>(Sheets.size()); }
  bool Get_OptionsDates1904() const override { return Dates1904; }
  void AddUnsupported(TUnsupportedFormulaErrorType kind, const UString& text) override;
  TCellValue GetCellValueAndRecalc(int32_t sheet, int32_t row, int32_t col, int32_t positionHint,
                                   TCalcState& calcState, TCalcStack calcStack) override;
  int32_t GetRowCount(int32_t sheet) const override;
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

 private:
  struct TExternSheetEntry {
    bool IsExternal = false;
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
  struct TTable {
    UString Name;
    int32_t Sheet = 0;
    TXlsCellRange Range;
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
  std::vector<TExternSheetEntry> FExternSheets;
  std::vector<TName> FNames;
  std::vector<TTable> FTables;
  std::vector<UString> FFunctions;
  std::map<UString, TCoreExcelFile*> FWorkspace;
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
