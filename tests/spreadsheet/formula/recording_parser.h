#pragma once
// A formula reader that writes each callback as a short event text, for
// tests of the grammar and the reference readers. It knows a handful of
// functions, a few defined names, one table and optional user-defined
// functions, and can stand as a workbook or as a parse without one.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "spreadsheet/formula/base_formula_parser.h"

namespace dedodiv::testing {

class TRecordingParser : public TBaseFormulaParser {
 public:
  TRecordingParser(const UString& text, bool readingXlsx = false, bool canModifyXls = true,
                   TFmReturnType returnType = TFmReturnType::Value);

  // The events, separated by single blanks.
  std::string Events() const;
  std::vector<std::string> Log;
  // The array constants in the order they were reported.
  std::vector<std::vector<std::vector<TSingleFormulaValue>>> Arrays;

  bool Workbook = false;        // answer as a workbook (user-defined functions, tables)
  bool AllowUnknown = false;    // the workbook lets text use unknown names and functions
  std::map<UString, int32_t> Names;  // upper-case name -> index
  std::vector<UString> AddedNames;   // names the parse added
  std::map<UString, UString> Udfs;   // registered display name -> internal name

  using TBaseFormulaParser::CurrentCol;
  using TBaseFormulaParser::CurrentRow;

  // The functions the recorder knows, built once.
  static const TCellFunctionData* Function(const UString& upperName);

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
  void AddParsedArea(int32_t row1, int32_t row2, int32_t col1, int32_t col2, bool rowAbs1, bool rowAbs2, bool colAbs1,
                     bool colAbs2) override;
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
  void ConvertLastUDFToReference() override {}
  const TCellFunctionData* FuncNameArray(const UString& funcName) override { return Function(funcName); }
  const TCellFunctionData& UserDefinedCallFunction() override { return *Function(u"\u00FFUDF"); }

  bool HasWorkbook() const override { return Workbook; }
  bool AllowEnteringUnknownFunctionsAndNames() const override { return AllowUnknown; }
  bool IsName(const UString& name) const override { return Names.count(name) > 0; }
  bool GetUserDefinedFunction(const UString& displayName, UString& internalName, bool& isExternal) const override;
  int32_t EnsureAddInInternalName(const UString& name, bool isFuture, bool mayAdd) override;
  int32_t AddEmptyName(const UString& name) override;
  bool HasTable(const UString& name) const override;
  UString GetTableName(int32_t sheet, int32_t row, int32_t col) const override;

 private:
  class TNames : public INameRecordList {
   public:
    explicit TNames(const TRecordingParser& owner) : FOwner(owner) {}
    int32_t GetNamedRangeIndex(const UString& name, int32_t, bool) const override;

   private:
    const TRecordingParser& FOwner;
  };
  TNames FNames{*this};
  bool FLastIsRef = false;
  void Emit(std::string event, bool isRef = false);
};

std::string Utf8(const UString& s);

}  // namespace dedodiv::testing
