#pragma once
// The workbook the formula engine evaluates in: the sum of the roles a
// workbook plays for formulas (formula/formula_roles.h: the cells, the names
// and tables, formula text and the calculation; values/workbook_sheets.h:
// the sheets and settings) and the workspace of linked workbooks. Its
// answers are those of a workbook without sheets, names, tables, external
// sheets, user-defined functions or a workspace, that cannot add any (the
// adding operations raise ErrInternal); the workbook services derive from
// it and the workbook API object from them, overriding what they hold. The
// evaluator is handed the whole workbook; a caller that asks less names the
// narrowest role. Sheet, row and column numbers are 1-based.

#include <cstdint>
#include <string>
#include <vector>

#include "spreadsheet/core/core_enums.h"
#include "spreadsheet/core/enum_set.h"
#include "spreadsheet/values/formula_address.h"
#include "spreadsheet/values/workbook_sheets.h"
#include "spreadsheet/values/zoz_format.h"
#include "spreadsheet/formula/formula_roles.h"
#include "spreadsheet/formula/named_range.h"

namespace dedodiv {

class TFormulaWorkbook : public IFormulaCells,
                         public IWorkbookSheets,
                         public IFormulaNames,
                         public IFormulaText,
                         public IFormulaCalc {
 public:
  ~TFormulaWorkbook() override = default;

  // The workbook registered under that file name (or its file-name part) in
  // the workspace of linked workbooks; none without a workspace or a match.
  virtual TFormulaWorkbook* GetSupportingFile(const std::u16string& fileName);

  // --- IWorkbookSheets: no sheets (GetSheetIndex and GetSheetName raise) ---
  int32_t Get_SheetCount() const override { return 0; }
  std::u16string GetSheetName(int32_t sheetIndex) const override;
  int32_t GetSheetIndex(const std::u16string& sheetName, bool raiseOnMissing) const override;
  int32_t Get_ActiveSheet() const override { return 0; }
  bool Get_OptionsDates1904() const override { return false; }
  bool Get_OptionsR1C1() const override { return false; }
  std::u16string Get_ActiveFileName() const override { return std::u16string(); }

  // --- IFormulaCells: every cell empty, no rows, no what-if tables, the
  // default format, no cell reader (GetCellValueNumericAndRecalc reads
  // through GetCellValueAndRecalc) ---
  TCellValue GetCellValueAndRecalc(int32_t sheet, int32_t row, int32_t col, int32_t positionHint,
                                   TCalcState& calcState, TCalcStack calcStack) override;
  double GetCellValueNumericAndRecalc(int32_t sheet, int32_t row, int32_t col, int32_t positionHint,
                                      TCalcState& calcState, TCalcStack calcStack, TCellValueType& kind,
                                      TZozFormulaErrorValue& error) override;
  TCellValue GetCellValueNoRecalc(int32_t sheet, int32_t row, int32_t col, int32_t positionHint,
                                  TCalcState& calcState, TCalcStack calcStack) override;
  ICellReader* CellReader() override { return nullptr; }
  int32_t GetRowCount(int32_t sheet) const override;
  int32_t ColCountInRow(int32_t sheet, int32_t row) const override;
  int32_t ColFromIndex(int32_t sheet, int32_t row, int32_t colIndex) const override;
  int32_t ColToIndex(int32_t sheet, int32_t row, int32_t col) const override;
  bool GetRowHidden(int32_t sheet, int32_t row) const override;
  void GetFilteredRowSpans(int32_t sheet, std::vector<std::pair<int32_t, int32_t>>& spans) const override;
  int32_t GetColWidth(int32_t sheet, int32_t col, bool hiddenIsZero) const override;
  TZozFormat GetFormat(int32_t xf) const override;
  int32_t GetCellFormat(int32_t sheet, int32_t row, int32_t col) const override;
  TXlsCellRange GetWhatIfTable(int32_t sheet, int32_t row, int32_t col, TCellAddress& rowInput,
                               TCellAddress& colInput) const override;
  TXlsCellRange CellMergedBounds(int32_t row, int32_t col) const override;
  IRowColSize* Get_RowColSize() override { return nullptr; }

  // --- IFormulaNames: no names or tables; the external-sheet table raises
  // and names through it are only this workbook's own ---
  TXlsNamedRange GetNamedRange(const std::u16string& name, int32_t refersToSheetIndex,
                               int32_t localSheetIndex) const override;
  int32_t FindNamedRange(const std::u16string& name, int32_t sheetIndex) const override;
  const TParsedTokenList* GetNamedRangeData(int32_t nameIndex, std::u16string& nameText, bool& isAddin,
                                            bool& error) const override;
  const TParsedTokenList* GetNamedRangeData(int32_t externSheet, int32_t nameIndex, std::u16string& externFileName,
                                            std::u16string& nameText, int32_t& sheetIndex, bool& isAddin,
                                            bool& error) const override;
  void GetSheetsFromExternSheet(int32_t externSheet, bool& isExternal, std::u16string& bookName,
                                std::u16string& firstSheet, std::u16string& lastSheet) const override;
  bool HasTable(const std::u16string& tableName) const override;
  const ITableDefinition* GetTable(const std::u16string& tableName, bool noHeaderRead) const override;
  std::u16string GetTableName(int32_t sheet, int32_t row, int32_t col) const override;
  int32_t GetTableSheet(const std::u16string& tableName) const override;

  // --- IFormulaText: A1, strict, no links, no functions or token cache;
  // adding raises ---
  TReferenceStyle Get_FormulaReferenceStyle() const override { return TReferenceStyle::A1; }
  bool Get_AllowEnteringUnknownFunctionsAndNames() const override { return false; }
  bool Get_VirtualMode() const override { return false; }
  bool Get_RecoveryMode() const override { return false; }
  TEnumSet<TExcelFileErrorActions> Get_ErrorActions() const override { return {}; }
  int32_t AddEmptyName(const std::u16string& name, int32_t sheet, int32_t optionFlags) override;
  int32_t AddSheetRef(int32_t sheet) override;
  void EnsureAddInInternalName(const std::u16string& functionName, bool addErrorDataToFormula,
                               int32_t& nameIndex) override;
  void EnsureAddInExternalName(const std::u16string& functionName, int32_t& externSheet,
                               int32_t& externName) override;
  int32_t EnsureExternName(int32_t externSheet, const std::u16string& name) override;
  int32_t GetExternSheet(const std::u16string& bookName, const std::u16string& sheet1,
                         const std::u16string& sheet2) override;
  int32_t GetExternSheet(const std::u16string& externSheetText, bool isCellReference, bool readingXlsx,
                         bool readingCFsOrDVs, bool inMacroSheet, bool readingName, bool& isLocal,
                         int32_t& sheet1) override;
  // The same for the sheet text of a cell reference.
  int32_t GetExternSheet(const std::u16string& externSheetText, bool readingXlsx, bool readingCFsOrDVs,
                         bool inMacroSheet);
  int32_t GetXlsxLinkSheet(int32_t link, const std::u16string& firstSheet, const std::u16string& lastSheet) override;
  const TUserDefinedFunctionContainer* GetUserDefinedFunctionFromDisplayName(
      const std::u16string& displayFunctionName) const override;
  TFunctionCache* Get_FunctionCache() override { return nullptr; }

  // --- IFormulaCalc: nothing collected, no functions, no caches, no
  // iteration (100 sweeps, 0.001), no verification, full precision ---
  void AddUnsupported(TUnsupportedFormulaErrorType kind, const std::u16string& text) override;
  void SetUnsupportedFormulaCellAddress(const TCellAddress&) override {}
  bool Get_DoingRecalcVerify() const override { return false; }
  bool IsDefinedFunction(const std::u16string& name) const override;
  bool BuiltInFunctionReadsOnlyItsParameters(const std::u16string&) const override { return false; }
  std::shared_ptr<TUserDefinedFunctionContainer> FindUserDefinedFunction(const std::u16string&) const override {
    return nullptr;
  }
  TFormulaValue EvaluateUserDefinedFunction(const std::u16string& name, const TUdfEventArgs& args,
                                            const std::vector<TFormulaValue>& values) override;
  void Set_ActiveSheet(int32_t) override {}
  void PushCalcState(TCalcState& calcState, TCalcStack calcStack) override;
  void PopCalcState() override {}
  TCalcState* CurrentCalcState() override { return nullptr; }
  TFormulaValue EvaluateNamedRange(int32_t nameIndex, int32_t sheetIndex, TBaseAggregate& aggregate,
                                   TCalcState& calcState, TCalcStack calcStack) override;
  TRecalcCaches* Get_RecalcCaches() override { return nullptr; }
  bool Get_OptionsRecalcCircularReferences() const override { return false; }
  int32_t Get_OptionsRecalcMaxIterations() const override { return 100; }
  double Get_OptionsRecalcMaxChange() const override { return 0.001; }
  bool Get_OptionsPrecisionAsDisplayed() const override { return false; }
  std::u16string GetCellVisibleFormatDef(int32_t sheet, int32_t row, int32_t col) const override;
};

// The engine's workbook behind an address; none for an address without one.
// Addresses hold only the engine's workbooks (TAddress), so the cast is
// exact.
inline TFormulaWorkbook* BookOf(const TAddress& address) { return static_cast<TFormulaWorkbook*>(address.Xls); }

}  // namespace dedodiv
