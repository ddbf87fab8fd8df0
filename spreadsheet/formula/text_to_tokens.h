#pragma once
// Formula text to a reverse-Polish token list: the descendant of the text
// reader that makes one token per reported item, gives each operand its
// class (reference, value or array), keeps the reader's whitespace as
// attribute tokens in front of the token they precede, and either raises on
// an operator it has no token for or marks the list as having errors.
//
// Decisions a reader needs:
// - The workbook supplies names, tables, external sheets and, through its
//   function cache, the shared function, whitespace and array tokens; a
//   converter therefore needs a workbook with a cache (it raises otherwise),
//   and the lists it makes must not outlive that workbook.
// - Options go between construction and Parse; one converter reads one text
//   once. A parse that may not change the workbook (canModifyXls false)
//   adds no name to it: what would need a new name fails as unknown.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "spreadsheet/formula/base_formula_parser.h"
#include "spreadsheet/formula/struct_ref_token.h"
#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/formula/token_list_builder.h"

namespace dedodiv {

class TFormulaWorkbook;
class TFunctionCache;

// The sheet text the reader gives a reference written after a leading
// "#REF!" ("#REF!A1", "#REF!$A$1:$B$2"), as a reference to a deleted sheet
// prints: it stands for a sheet the workbook no longer has. No sheet can be
// named so ('?' is not allowed in sheet names).
inline constexpr char16_t kDeletedSheetText[] = u"#REF!?";

// A block of cells handed to the database functions.
class TRowAndCols : public TDedoDivObject {
 public:
  TRowAndCols(int32_t aRow, int32_t aRowCount, int32_t aCol, int32_t aColCount)
      : Row(aRow), RowCount(aRowCount), Col(aCol), ColCount(aColCount) {}
  int32_t Row;
  int32_t RowCount;
  int32_t Col;
  int32_t ColCount;
};

class TFormulaConvertTextToInternal : public TBaseFormulaParser {
 public:
  // workingSheet is 1-based. The formula is read in value class.
  TFormulaConvertTextToInternal(TFormulaWorkbook* aXls, int32_t aWorkingSheet, bool aCanModifyXls,
                                const UString& aFormulaText, bool aThrowExceptions, bool aRelativeAddress = false);
  TFormulaConvertTextToInternal(TFormulaWorkbook* aXls, int32_t aWorkingSheet, bool aCanModifyXls,
                                const UString& aFormulaText, bool aThrowExceptions, bool aRelativeAddress,
                                bool aForce3D, const UString& aDefault3DExternSheet, TFmReturnType returnType,
                                bool aForceAbsolute);
  ~TFormulaConvertTextToInternal() override;
  TFormulaConvertTextToInternal(const TFormulaConvertTextToInternal&) = delete;
  TFormulaConvertTextToInternal& operator=(const TFormulaConvertTextToInternal&) = delete;

  // --- Options, before Parse ---
  // The 0-based cell that N tokens, relative R1C1 references and table-less
  // structured references count from.
  void SetStartForRelativeRefs(int32_t aRelStartRow, int32_t aRelStartCol);
  // Reading an xlsx file: always A1; structured references are recorded in
  // aTokens (when given) to be completed once the tables are read.
  void SetReadingXlsx(TPendingStructRefList* aTokens);
  void SetEnteringMacros() { EnteringMacros = true; }
  void SetReadingCFsOrDVs() { ReadingCFsOrDVs = true; }
  void SetInMacroSheet() { InMacroSheet = true; }
  // A name goes in as an extern name through the workbook's own entry (a
  // chart's series formulas have no plain name token).
  void SetNamesThroughTheBook() { NamesThroughTheBook = true; }

  // Converts the whole text; raises EDedoDivCoreException on a syntax error
  // (no list is made then).
  virtual void Parse();
  // The list of the last Parse; the caller owns it. A second call gives none.
  std::unique_ptr<TParsedTokenList> GetTokens() { return std::move(FParsedData); }
  bool HasErrors() const { return FHasErrors; }

  // Token ids and their operand classes.
  static int32_t GetRealPtg(int32_t ptgBase, TFmReturnType returnType);
  // True (leave the token as it is) for the ids without class; otherwise
  // newPtg is aptg moved to the class refMode.
  static bool GetRefPtg(int32_t aptg, TFmReturnType refMode, int32_t& newPtg);
  static TFmReturnType GetPtgMode(int32_t aptg);

 protected:
  void AddParsedUInt16(int32_t w) override;
  void AddParsed(double d) override;
  void AddParsed(const UString& s) override;
  void AddParsed(bool b) override;
  void AddParsed(TZozFormulaErrorValue err) override;
  void AddParsedName(int32_t namePos) override;
  void AddParsedExternName(int32_t externSheet, int32_t externName) override;
  void AddParsedExternName(const UString& externSheet, const UString& externName) override;
  void AddParsedRef(int32_t row, int32_t col, bool rowAbs, bool colAbs) override;
  void AddParsedRefErr() override;
  void AddParsedArea(int32_t row1, int32_t row2, int32_t col1, int32_t col2, bool rowAbs1, bool rowAbs2,
                     bool colAbs1, bool colAbs2) override;
  void AddParsed3dRef(const UString& externSheet, int32_t row, int32_t col, bool rowAbs, bool colAbs) override;
  void AddParsed3dRefErr(const UString& externSheet) override;
  void AddParsed3dArea(const UString& externSheet, int32_t row1, int32_t row2, int32_t col1, int32_t col2,
                       bool rowAbs1, bool rowAbs2, bool colAbs1, bool colAbs2) override;
  void AddParsedStructRef(int32_t externSheet, const UString& table, const UString& args) override;
  void AddParsedSpace(uint8_t count, FormulaAttr kind) override;
  void AddParsedParen() override;
  void AddParsedSep(uint8_t b) override;
  void AddParsedOp(TOperator op) override;
  void AddParsedFunction(const TCellFunctionData& func, uint8_t argCount) override;
  void AddParsedMissingArg() override;
  void AddParsedArray(const std::vector<std::vector<TSingleFormulaValue>>& arrayData) override;
  void AddParsedLambdaParameterReference(const UString& name) override;
  void AddParsedLambdaParameterDefinition(const UString& name, bool isOptional) override;
  void ConvertLastRefValueType(TFmReturnType refMode, const TParseState& parseState, bool ignoreArray) override;
  bool LastIsReference() override;
  void ConvertLastUDFToReference() override;
  const TCellFunctionData* FuncNameArray(const UString& funcName) override;
  const TCellFunctionData& UserDefinedCallFunction() override;

  bool HasWorkbook() const override { return FXls != nullptr; }
  bool AllowEnteringUnknownFunctionsAndNames() const override;
  bool IsName(const UString& name) const override;
  bool GetUserDefinedFunction(const UString& displayName, UString& internalName, bool& isExternal) const override;
  int32_t EnsureAddInInternalName(const UString& name, bool isFuture, bool mayAdd) override;
  bool EnsureAddInExternalName(const UString& name, bool mayAdd, int32_t& externSheet,
                               int32_t& externName) override;
  int32_t AddEmptyName(const UString& name) override;
  bool HasTable(const UString& name) const override;
  UString GetTableName(int32_t sheet, int32_t row, int32_t col) const override;
  int32_t GetExternSheetOfTable(const UString& externSheet) override;

  // Reports an operator or separator without token: raised with
  // FThrowExceptions, else an unsupported token takes its place.
  void DoError(TZozErr err, int32_t argCount);

  const UString FormulaText;
  bool NamesThroughTheBook = false;
  const bool FThrowExceptions;
  int32_t LastRefOp = -1;
  bool Force3D = false;
  bool RelativeAddress = false;
  UString Default3DExternSheet;
  bool FHasErrors = false;
  TFunctionCache* FunctionCache = nullptr;
  TPendingStructRefList* StructRefs = nullptr;

 private:
  // The workbook's defined names as the reader looks them up.
  class TWorkbookNames : public INameRecordList {
   public:
    explicit TWorkbookNames(TFormulaWorkbook* xls) : FXls(xls) {}
    int32_t GetNamedRangeIndex(const UString& name, int32_t sheet, bool trylocal) const override;

   private:
    TFormulaWorkbook* FXls;
  };

  TFormulaWorkbook* FXls;
  TWorkbookNames FNames;
  std::unique_ptr<TParsedTokenListBuilder> FParsedDataBuilder;
  std::unique_ptr<TParsedTokenList> FParsedData;

  void Push(TBaseParsedToken* token);
  void AddParsedNoPop(TBaseParsedToken* token);
  void SetLastRefOp(int32_t newPtg);
  int32_t RelStartRow(bool rowAbs) const { return rowAbs ? 0 : CurrentRow; }
  int32_t RelStartCol(bool colAbs) const { return colAbs ? 0 : CurrentCol; }
  int32_t ExternSheetOf(const UString& externSheet);
  bool CheckStringLength() const;
  // A call through a name (function 255).
  static bool IsUserDefinedFunction(const TBaseParsedToken* token);
};

}  // namespace dedodiv
