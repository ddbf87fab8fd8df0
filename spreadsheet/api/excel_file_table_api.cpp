// Excel tables and custom table styles changed through the workbook object:
// adding, changing, renaming and deleting tables, and the workbook's own
// table styles.
//
// Tables live in their sheets' lists and are found by name through the
// workbook's table cache. A table added or changed here gets its column
// formulas (given as text) parsed on its own sheet right away, so its
// structured references resolve like those read from a file. A rename
// rewrites every structured reference of the workbook that names the table.

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/condfmt/cond_fmt_store.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/formats/custom_table_style.h"
#include "spreadsheet/formats/table_style_records.h"
#include "spreadsheet/records/formula_cache.h"
#include "spreadsheet/formula/text_to_tokens.h"
#include "spreadsheet/model/carried_sheet_data.h"
#include "spreadsheet/model/chart_sheet.h"
#include "spreadsheet/model/data_validation.h"
#include "spreadsheet/model/cell_list.h"
#include "spreadsheet/model/excel_table.h"
#include "spreadsheet/model/notes.h"
#include "spreadsheet/model/pivot_tables.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/objects/kept_drawings.h"
#include "spreadsheet/objects/sheet_drawing.h"
#include "spreadsheet/records/formula_records.h"
#include "spreadsheet/records/name_list.h"
#include "spreadsheet/values/table_definition.h"

namespace dedodiv {

namespace {

[[noreturn]] void RaiseTableNotFound(const UString& name) {
  TZozMessages::ThrowException(TZozErr::ErrTableNotFound, {name});
}

TXlsxTableList& TablesOf(TSheet& sheet) {
  if (!sheet.XlsxTables) sheet.XlsxTables = std::make_unique<TXlsxTableList>();
  return *sheet.XlsxTables;
}

}  // namespace

// --- Reading tables -----------------------------------------------------------

TTableDefinition DAziZada::GetTable(int32_t index) const {
  CheckConnected();
  const TSheet& sheet = ActiveSheetObject();
  const int32_t count = sheet.XlsxTables ? sheet.XlsxTables->Count() : 0;
  CheckRange(index, 1, count, TZozParam::Index);
  return sheet.XlsxTables->Item(index - 1)->ToTableDefinition(sheet.Cells.get());
}

std::unique_ptr<TTableDefinition> DAziZada::GetTableAtCell(int32_t sheet, int32_t row, int32_t col) const {
  CheckConnected();
  CheckSheet(sheet);
  const TSheet& s = FWorkbook->Sheets().Item(sheet - 1);
  if (!s.XlsxTables) return nullptr;
  const TXlsxTable* table = s.XlsxTables->FindTable(row - 1, col - 1);
  if (table == nullptr) return nullptr;
  return std::make_unique<TTableDefinition>(table->ToTableDefinition(s.Cells.get()));
}

int32_t DAziZada::Get_PivotTableCountInSheet() const {
  CheckConnected();
  const TSheet& sheet = ActiveSheetObject();
  return sheet.PivotViews.PivotCount() + (sheet.XlsxPivotTables ? sheet.XlsxPivotTables->Count() : 0);
}

// --- Changing tables ------------------------------------------------------------

void DAziZada::UpdateStructRefs(TXlsxTable& table, int32_t sheet) {
  // The texts are read as written in the table's top-left cell, as a file's
  // table part is read; the parser adds no names to the workbook.
  auto parse = [&](const TTableFormula& text) {
    TFormulaConvertTextToInternal parser(this, sheet, false,
                                         TFormulaMessages::TokenString(TFormulaToken::fmStartFormula) + text.FFormula,
                                         true, false);
    parser.SetStartForRelativeRefs(table.R1, table.C1);
    parser.Parse();
    return std::make_unique<TTableTotalFormula>(parser.GetTokens(), text.FIsArray);
  };
  for (const auto& column : table.Columns) {
    if (column->CalculatedColumnFormulaTmp) {
      column->CalculatedColumnFormula = parse(*column->CalculatedColumnFormulaTmp);
      column->CalculatedColumnFormulaTmp.reset();
    }
    if (column->TotalsRowFormulaTmp) {
      column->TotalsRowFormula = parse(*column->TotalsRowFormulaTmp);
      column->TotalsRowFormulaTmp.reset();
    }
  }
}

void DAziZada::AddTable(const TTableDefinition& definition) {
  CheckConnected();
  TSheet& sheet = ActiveSheetObject();
  TWorkbookGlobals& globals = FWorkbook->Globals();
  TXlsxTableCache& cache = *globals.TableCache;
  std::unique_ptr<TXlsxTable> table =
      TXlsxTable::FromTableDefinition(definition, cache.GetNextId(), sheet.SheetID, sheet.Cells.get());
  TXlsxTable* added = table.get();
  TXlsxTableList& tables = TablesOf(sheet);
  // A name taken by another table or a defined name gives way to the next
  // free one (Sales, Sales2...).
  cache.Add(added, [&](const UString& name) { return globals.Names->HasName(name); });
  tables.AddTable(std::move(table));
  FTableDefinitions.erase(added->DisplayName);
  try {
    UpdateStructRefs(*added, FActiveSheet);
  } catch (...) {
    tables.RemoveTable(tables.Count() - 1, &cache);
    throw;
  }
  Set_NeedsRecalc(true);
}

void DAziZada::SetTable(const TTableDefinition& definition) {
  CheckConnected();
  int32_t sheet = -1;
  TXlsxTable* table = const_cast<TXlsxTable*>(FindTable(definition.Get_Name(), sheet));
  if (table == nullptr) RaiseTableNotFound(definition.Get_Name());
  // The cells of the table's own sheet give the header names.
  table->SetFromTableDefinition(definition, FWorkbook->Sheets().Item(sheet - 1).Cells.get());
  FTableDefinitions.erase(table->DisplayName);
  UpdateStructRefs(*table, sheet);
  Set_NeedsRecalc(true);
}

UString DAziZada::RenameTable(const UString& oldName, const UString& newName) {
  CheckConnected();
  int32_t sheet = -1;
  const TXlsxTable* table = FindTable(oldName, sheet);
  if (table == nullptr) RaiseTableNotFound(oldName);
  if (oldName == newName) return newName;
  TWorkbookGlobals& globals = FWorkbook->Globals();
  const UString current = table->DisplayName;
  UString finalName = newName;
  TablesOf(FWorkbook->Sheets().Item(sheet - 1))
      .RenameTable(current, finalName, globals.TableCache.get(),
                   [&](const UString& name) { return globals.Names->HasName(name); });
  FTableDefinitions.erase(current);
  for (int32_t i = 0; i < FWorkbook->Sheets().Count(); ++i) {
    TSheet& s = FWorkbook->Sheets().Item(i);
    if (s.Cells) s.Cells->FormulaCache().ArrangeRenameTable(current, finalName);
    if (s.XlsxTables) s.XlsxTables->ArrangeRenameTable(current, finalName);
    // Objects of the sheet (charts among them) and a chart sheet's chart.
    if (s.Notes && s.Notes->Drawing) s.Notes->Drawing->ArrangeRenameTable(current, finalName);
    if (auto* chart = dynamic_cast<TZozChart*>(&s)) chart->ChartRenameTable(current, finalName);
    // Drawings kept as read print their changed formulas back at a save.
    if (s.KeptDrawings)
      for (const auto& drawing : s.KeptDrawings->Items)
        for (auto& part : drawing->Formulas)
          for (TKeptPartFormula& formula : part)
            if (formula.Tokens) formula.Tokens->ArrangeRenameTable(current, finalName);
    if (s.XlsxConditionalFormats) s.XlsxConditionalFormats->ArrangeRenameTable(current, finalName);
    // Validation rules kept as read, their formulas as text.
    if (s.XlsxValidations)
      for (TXlsxDataValidation& v : s.XlsxValidations->Validations)
        for (UString* text : {&v.Info.FFirstFormula, &v.Info.FSecondFormula})
          *text = RenameTableInFormulaText(*text, current, finalName);
  }
  globals.Names->ArrangeRenameTable(current, finalName);
  if (globals.XlsxPivotCache) globals.XlsxPivotCache->ArrangeRenameTable(current, finalName);
  Set_NeedsRecalc(true);
  return finalName;
}

void DAziZada::DeleteTable(const UString& tableName) {
  CheckConnected();
  int32_t sheet = -1;
  const TXlsxTable* table = FindTable(tableName, sheet);
  if (table == nullptr) RaiseTableNotFound(tableName);
  const UString name = table->DisplayName;
  FTableDefinitions.erase(name);
  TablesOf(FWorkbook->Sheets().Item(sheet - 1)).RemoveTable(name, FWorkbook->Globals().TableCache.get());
  Set_NeedsRecalc(true);
}

void DAziZada::DeleteAllTablesInSheet() {
  CheckConnected();
  TSheet& sheet = ActiveSheetObject();
  if (!sheet.XlsxTables) return;
  FTableDefinitions.clear();
  sheet.XlsxTables->Clear(FWorkbook->Globals().TableCache.get());
  Set_NeedsRecalc(true);
}

// --- Custom table styles ------------------------------------------------------------

std::shared_ptr<ICustomTableStyle> DAziZada::GetCustomTableStyle(const UString& name) const {
  CheckConnected();
  const TWorkbookGlobals& globals = FWorkbook->Globals();
  return globals.XlsxTableStyles->GetTableStyle(name, globals);
}

std::shared_ptr<ICustomTableStyle> DAziZada::GetCustomTableStyle(int32_t index) const {
  CheckConnected();
  const TWorkbookGlobals& globals = FWorkbook->Globals();
  CheckRange(index, 1, globals.XlsxTableStyles->Count(), TZozParam::Index);
  return globals.XlsxTableStyles->GetTableStyle(index - 1, globals);
}

bool DAziZada::HasCustomTableStyle(const UString& name) const {
  CheckConnected();
  return FWorkbook->Globals().XlsxTableStyles->ContainsName(name);
}

void DAziZada::SetCustomTableStyle(const ICustomTableStyle& style) {
  CheckConnected();
  TWorkbookGlobals& globals = FWorkbook->Globals();
  globals.XlsxTableStyles->SetTableStyle(style, globals);
}

void DAziZada::RenameCustomTableStyle(const UString& oldName, const UString& newName) {
  CheckConnected();
  FWorkbook->Globals().XlsxTableStyles->Rename(oldName, newName);
}

void DAziZada::DeleteCustomTableStyle(int32_t index) {
  CheckConnected();
  TXlsxTableStyleRecordList& styles = *FWorkbook->Globals().XlsxTableStyles;
  CheckRange(index, 1, styles.Count(), TZozParam::Index);
  styles.RemoveAt(index - 1);
}

void DAziZada::DeleteCustomTableStyle(const UString& name) {
  CheckConnected();
  FWorkbook->Globals().XlsxTableStyles->Remove(name);
}

void DAziZada::DeleteAllCustomTableStylesInWorkbook() {
  CheckConnected();
  FWorkbook->Globals().XlsxTableStyles->Clear();
}

}  // namespace dedodiv
