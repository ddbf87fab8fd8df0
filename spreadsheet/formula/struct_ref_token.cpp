// Structured-reference token: construction, printing, renaming and the
// completion of references read from xlsx.

#include "spreadsheet/formula/struct_ref_token.h"

#include <memory>

#include "spreadsheet/formula/formula_workbook.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/formula/aggregate.h"
#include "spreadsheet/values/formula_address.h"
#include "spreadsheet/values/table_definition.h"
#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/formula/eval_context.h"
#include "spreadsheet/values/formula_value.h"

namespace dedodiv {

TStructRefToken::TStructRefToken(int32_t externSheet, UString table, const UString& argsText,
                                 const ITableDefinition* tableDef, TFormulaWorkbook* xls, int32_t sheet,
                                 bool readingXlsx, int32_t parsePos, const UString& formulaText)
    : TStructRefToken(externSheet, std::move(table), TStructRefArgs{}) {
  if (readingXlsx) return;
  if (!tableDef && externSheet < 0)
    TZozMessages::ThrowException(TZozErr::ErrInvalidTable, {FTable, parsePos, formulaText});
  FArgs = StructRefArgs::Parse(argsText, FTable, tableDef, xls, sheet);
}

TStructRefToken::TStructRefToken(TFormulaWorkbook* xls, int32_t externSheet, UString table, const UString& argsText,
                                 const UString& formulaText, int32_t parsePos, bool readingXlsx)
    : TStructRefToken(externSheet, std::move(table), TStructRefArgs{}) {
  if (readingXlsx) return;
  TFormulaWorkbook* tableXls = GetTableXls(xls, externSheet);
  const ITableDefinition* tableDef = tableXls != nullptr ? tableXls->GetTable(FTable, true) : nullptr;
  const int32_t sheet = tableDef != nullptr ? tableXls->GetTableSheet(FTable) : -1;
  // A missing table of this workbook is an error; one of another workbook
  // may simply not be open.
  if (tableDef == nullptr && (externSheet < 0 || tableXls == xls))
    TZozMessages::ThrowException(TZozErr::ErrInvalidTable, {FTable, parsePos, formulaText});
  FArgs = StructRefArgs::Parse(argsText, FTable, tableDef, tableXls, sheet);
}

TFormulaWorkbook* TStructRefToken::GetTableXls(TFormulaWorkbook* xls, int32_t externSheet) {
  if (externSheet < 0 || xls == nullptr) return xls;
  UString bookName;
  int32_t sheet1 = 0, sheet2 = 0;
  if (ParseExternSheet(xls, externSheet, bookName, sheet1, sheet2) != NoErrorValue) return nullptr;
  return bookName.empty() ? xls : xls->GetSupportingFile(bookName);
}

namespace {

// The cells of the table a reference covers (1-based) and the workbook and
// sheet holding them, or the error value.
TZozFormulaErrorValue ResolveTableArea(TStructRefArgs& args, const UString& table, int32_t externSheet,
                                       const TWorkbookInfo& info, TFormulaWorkbook*& tableXls, int32_t& sheet,
                                       TXlsCellRange& area) {
  tableXls = TStructRefToken::GetTableXls(info.Xls, externSheet);
  if (tableXls == nullptr) return TZozFormulaErrorValue::ErrNA;
  const ITableDefinition* tableDef = tableXls->GetTable(table, true);
  if (tableDef == nullptr) return TZozFormulaErrorValue::ErrNA;
  sheet = tableXls->GetTableSheet(table);
  if (sheet < 1) return TZozFormulaErrorValue::ErrNA;
  TZozFormulaErrorValue error = NoErrorValue;
  if (!StructRefArgs::ResolveArea(args, *tableDef, info.Row + 1, tableXls, sheet, area, error)) return error;
  return NoErrorValue;
}

}  // namespace

TFormulaValue TStructRefToken::Evaluate(TParsedTokenList&, TWorkbookInfo& info, TBaseAggregate& aggregate,
                                        TCalcState& calcState, TCalcStack calcStack) {
  TFormulaWorkbook* tableXls = nullptr;
  int32_t sheet = 0;
  TXlsCellRange area;
  const TZozFormulaErrorValue error = ResolveTableArea(FArgs, FTable, FExternSheet, info, tableXls, sheet, area);
  if (error != NoErrorValue) return TFormulaValue(error);
  // The table may live in another workbook: its cells are read there.
  std::unique_ptr<TWorkbookInfo> there = info.ShallowClone();
  there->SetXls(tableXls);
  return aggregate.Agg(*there, UString(), sheet, sheet, area.Top, area.Left, area.Bottom, area.Right, calcState,
                       calcStack);
}

TFormulaValue TStructRefToken::EvaluateRef(TParsedTokenList&, TWorkbookInfo& info, TCalcState&, TCalcStack) {
  TFormulaWorkbook* tableXls = nullptr;
  int32_t sheet = 0;
  TXlsCellRange area;
  const TZozFormulaErrorValue error = ResolveTableArea(FArgs, FTable, FExternSheet, info, tableXls, sheet, area);
  if (error != NoErrorValue) return TFormulaValue(error);
  return TFormulaValue::Create(
      std::vector<TAddress>{TAddress{tableXls, UString(), sheet, area.Top, area.Left},
                            TAddress{tableXls, UString(), sheet, area.Bottom, area.Right}},
      false);
}

TFormulaValue TVirtualModeStructRefToken::Evaluate(TParsedTokenList&, TWorkbookInfo&, TBaseAggregate&, TCalcState&,
                                                   TCalcStack) {
  return TFormulaValue(TZozFormulaErrorValue::ErrNA);
}

void TStructRefToken::RenameTableRef(const UString& oldName, const UString& newName) {
  if (String_Equals(FTable, oldName, StringComparison::OrdinalIgnoreCase)) FTable = newName;
}

UString TStructRefToken::GetText(bool writingXlsx, const ITableDefinition* tableDef, TFormulaWorkbook* xls,
                                 int32_t sheet) const {
  bool refError = false;
  const UString args = StructRefArgs::Text(FArgs, writingXlsx, tableDef, xls, sheet, refError);
  if (refError) return args;
  return StructRefArgs::TextWithArgs(FTable, args);
}

void TStructRefToken::EnsureArgsAfterReadingXlsx(const UString& tableName, const ITableDefinition* tableDef,
                                                 const UString& argsText) {
  if (FTable.empty()) FTable = tableName;
  FArgs = StructRefArgs::Parse(argsText, FTable, tableDef, nullptr, -1);
}

std::weak_ptr<const void> TStructRefToken::LifeHandle() const {
  if (!FLife.Mark) FLife.Mark = std::make_shared<const char>('\0');
  return FLife.Mark;
}

void TStructRefToken::EnsureArgsAfterReadingXlsx(TFormulaWorkbook* xls, const TPendingStructRef& pending) {
  UString tableName = FTable;
  if (tableName.empty() && xls != nullptr) tableName = xls->GetTableName(pending.Sheet, pending.Row + 1, pending.Col + 1);
  FTable = tableName;
  TFormulaWorkbook* tableXls = GetTableXls(xls, FExternSheet);
  const ITableDefinition* tableDef = tableXls != nullptr ? tableXls->GetTable(FTable, true) : nullptr;
  EnsureArgsAfterReadingXlsx(tableName, tableDef, pending.Args);
}

}  // namespace dedodiv
