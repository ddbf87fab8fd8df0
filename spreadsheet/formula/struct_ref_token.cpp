// Structured-reference token: construction, printing, renaming and the
// completion of references read from xlsx.

#include "spreadsheet/formula/struct_ref_token.h"

#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/formula/eval_context.h"
#include "spreadsheet/values/formula_value.h"

namespace dedodiv {

TTableRefToken::TTableRefToken(int32_t externSheet, UString table, const UString& argsText,
                               const ITableDefinition* tableDef, TCoreExcelFile* xls, int32_t sheet,
                               bool readingXlsx, int32_t parsePos, const UString& formulaText)
    : TStructRefToken(externSheet, std::move(table), TStructRefArgs{}) {
  if (readingXlsx) return;
  if (!tableDef && externSheet < 0)
    TZozMessages::ThrowException(TZozErr::ErrInvalidTable, {FTable, parsePos, formulaText});
  FArgs = StructRefArgs::Parse(argsText, FTable, tableDef, xls, sheet);
}

TFormulaValue TTableRefToken::Evaluate(TParsedTokenList&, TWorkbookInfo&, TBaseAggregate&, TCalcState&,
                                       TCalcStack) {
  // No table can be found through the workbook yet.
  return TFormulaValue(TZozFormulaErrorValue::ErrNA);
}

void TTableRefToken::RenameTableRef(const UString& oldName, const UString& newName) {
  if (String_Equals(FTable, oldName, StringComparison::OrdinalIgnoreCase)) FTable = newName;
}

UString TTableRefToken::GetText(bool writingXlsx, const ITableDefinition* tableDef, TCoreExcelFile* xls,
                                int32_t sheet) const {
  bool refError = false;
  const UString args = StructRefArgs::Text(FArgs, writingXlsx, tableDef, xls, sheet, refError);
  if (refError) return args;
  return StructRefArgs::TextWithArgs(FTable, args);
}

void TTableRefToken::EnsureArgsAfterReadingXlsx(const UString& tableName, const ITableDefinition* tableDef,
                                                const UString& argsText) {
  if (FTable.empty()) FTable = tableName;
  FArgs = StructRefArgs::Parse(argsText, FTable, tableDef, nullptr, -1);
}

}  // namespace dedodiv
