// What formulas ask the workbook object of its Excel tables: whether a
// table exists, which sheet holds it, which table covers a cell, and its
// definition, which structured references are read and printed through.
//
// A definition handed out stays valid until the table is changed through
// the table calls or the workbook changes hands (open, new file): asking
// again for an unchanged table gives the same definition, and one that
// follows a change of the table (its range, say) leaves the old one alive.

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
  TKeptTableDefinitions& kept = FTableDefinitions[table->DisplayName];
  std::unique_ptr<TTableDefinition>& current = kept.Current[noHeaderRead ? 0 : 1];
  TTableDefinition definition = table->ToTableDefinition();
  if (current && current->Equals(definition)) return current.get();
  if (!noHeaderRead) {
    definition.HeaderReader = [](IWorkbookSheets& xls, int32_t s, int32_t row, int32_t col) -> std::u16string {
      auto* book = dynamic_cast<DAziZada*>(&xls);
      if (book == nullptr) return std::u16string();
      int32_t xf = -1;
      return book->GetCellValue(s, row, col, xf).ToString().ToString();
    };
  }
  if (current) kept.Replaced.push_back(std::move(current));
  current = std::make_unique<TTableDefinition>(std::move(definition));
  return current.get();
}

}  // namespace dedodiv
