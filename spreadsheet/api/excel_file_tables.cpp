// What formulas ask the workbook object of its Excel tables: whether a
// table exists, which sheet holds it, which table covers a cell, and its
// definition, which structured references are read and printed through.
//
// A definition handed out is kept by the workbook object until the same
// table is asked for again or the workbook changes hands (open, new file);
// it is rebuilt from the table on every call, so it follows range changes.

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/values/table_definition.h"
#include "spreadsheet/model/excel_table.h"

namespace dedodiv {

const TXlsxTable* DAziZada::FindTable(const std::u16string& tableName, int32_t& sheet) const {
  sheet = -1;
  if (!FWorkbook) return nullptr;
  for (int32_t i = 0; i < FWorkbook->Sheets().Count(); ++i) {
    const TXlsxTableList* tables = FWorkbook->Sheets().Item(i).XlsxTables.get();
    if (tables == nullptr) continue;
    for (int32_t k = 0; k < tables->Count(); ++k) {
      const TXlsxTable* table = tables->Item(k);
      if (table != nullptr && SameTableName(table->DisplayName, tableName)) {
        sheet = i + 1;
        return table;
      }
    }
  }
  return nullptr;
}

// Table names compare without regard to case.
bool DAziZada::SameTableName(const std::u16string& a, const std::u16string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char16_t x = a[i], y = b[i];
    if (x >= u'a' && x <= u'z') x = char16_t(x - 32);
    if (y >= u'a' && y <= u'z') y = char16_t(y - 32);
    if (x != y) return false;
  }
  return true;
}

bool DAziZada::HasTable(const std::u16string& tableName) const {
  int32_t sheet = -1;
  return FindTable(tableName, sheet) != nullptr;
}

int32_t DAziZada::GetTableSheet(const std::u16string& tableName) const {
  int32_t sheet = -1;
  FindTable(tableName, sheet);
  return sheet;
}

std::u16string DAziZada::GetTableName(int32_t sheet, int32_t row, int32_t col) const {
  if (!FWorkbook || sheet < 1 || sheet > FWorkbook->Sheets().Count()) return std::u16string();
  const TXlsxTableList* tables = FWorkbook->Sheets().Item(sheet - 1).XlsxTables.get();
  if (tables == nullptr) return std::u16string();
  for (int32_t k = 0; k < tables->Count(); ++k) {
    const TXlsxTable* table = tables->Item(k);
    if (table != nullptr && table->Contains(row - 1, col - 1)) return table->DisplayName;
  }
  return std::u16string();
}

const ITableDefinition* DAziZada::GetTable(const std::u16string& tableName, bool noHeaderRead) const {
  int32_t sheet = -1;
  const TXlsxTable* table = FindTable(tableName, sheet);
  if (table == nullptr) return nullptr;
  auto definition = std::make_unique<TTableDefinition>(table->ToTableDefinition());
  if (!noHeaderRead) {
    definition->HeaderReader = [](TFormulaWorkbook& xls, int32_t s, int32_t row, int32_t col) -> std::u16string {
      auto* book = dynamic_cast<DAziZada*>(&xls);
      if (book == nullptr) return std::u16string();
      int32_t xf = -1;
      return book->GetCellValue(s, row, col, xf).ToString().ToString();
    };
  }
  const std::unique_ptr<TTableDefinition>& kept = FTableDefinitions[table->DisplayName] = std::move(definition);
  return kept.get();
}

}  // namespace dedodiv
