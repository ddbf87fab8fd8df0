// Workbook operations over all sheets: the sheet kinds, the active sheet,
// formula results, and formulas and names that refer to other workbooks.

#include <unordered_set>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/records/formula_cache.h"
#include "spreadsheet/records/formula_records.h"
#include "spreadsheet/records/name_records.h"
#include "spreadsheet/records/token_manipulator.h"
#include "spreadsheet/model/references.h"
#include "spreadsheet/model/sheet_kinds.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/records/name_list.h"
#include "spreadsheet/records/workbook_records.h"

namespace dedodiv {

bool TWorkbook::IsWorkSheet(int32_t index) const { return dynamic_cast<TWorkSheet*>(&FSheets->Item(index)); }

TWorkSheet& TWorkbook::WorkSheets(int32_t index) const {
  auto* sheet = dynamic_cast<TWorkSheet*>(&FSheets->Item(index));
  if (!sheet) throw EDedoDivException(u"Invalid class typecast");
  return *sheet;
}

void TWorkbook::SetActiveSheet(int32_t window, int32_t sheet) {
  for (int32_t i = 0; i < FSheets->Count(); ++i)
    if (FSheets->Item(i).IsSelected(window)) FSheets->Item(i).Windows->SetSelected(window, false);
  FGlobals->SetFirstSheetVisible(window, 0);
  FGlobals->SetActiveSheet(window, sheet);
  FSheets->Item(sheet).Windows->SetSelected(window, true);
}

void TWorkbook::FixCodeNames() {
  // A code name read from a package gets the record a binary file keeps it
  // in, so that the macro project finds its sheets by the same names.
  for (int32_t i = 0; i < FSheets->Count(); ++i) {
    TSheet& sheet = FSheets->Item(i);
    if (sheet.CodeName.empty() || !TCodeNameRecord::Validate(sheet.CodeName, false)) continue;
    if (!sheet.CodeNameRecord || sheet.CodeNameRecord->Get_SheetName() != sheet.CodeName)
      sheet.CodeNameRecord = std::make_unique<TCodeNameRecord>(sheet.CodeName);
  }
  if (!FGlobals->Get_HasMacro()) return;
  std::unordered_set<UString> used;  // upper-cased
  const auto* ownRecord = dynamic_cast<const TCodeNameRecord*>(FGlobals->CodeNameRecord.get());
  const UString own = ownRecord ? ownRecord->Get_SheetName() : FGlobals->CodeName07;
  if (!own.empty()) used.insert(String_ToUpperInvariant(own));
  for (int32_t i = 0; i < FSheets->Count(); ++i) {
    const UString name = FSheets->Item(i).Get_CodeName();
    if (!name.empty()) used.insert(String_ToUpperInvariant(name));
  }
  for (int32_t i = 0; i < FSheets->Count(); ++i) {
    TSheet& sheet = FSheets->Item(i);
    if (!sheet.Get_CodeName().empty()) continue;
    UString candidate = FGlobals->GetSheetName(i);
    UString root;
    for (int32_t attempt = 0;
         used.count(String_ToUpperInvariant(candidate)) || !TCodeNameRecord::Validate(candidate, false); ++attempt) {
      if (attempt > FSheets->Count() + 10) TZozMessages::ThrowException(TZozErr::ErrInternal);
      if (root.empty()) root = TCodeNameRecord::GetRoot(candidate);
      candidate = attempt == 0 ? root : root + IntToString(attempt);
    }
    sheet.SetCodeName(candidate, true);
    used.insert(String_ToUpperInvariant(candidate));
  }
}

void TWorkbook::ClearFormulaResults() {
  for (int32_t i = 0; i < FSheets->Count(); ++i) FSheets->Item(i).Cells->FormulaCache().ClearResults();
}

void TWorkbook::CleanFlags() {
  for (int32_t i = 0; i < FSheets->Count(); ++i) FSheets->Item(i).Cells->FormulaCache().CleanFlags();
}

void TWorkbook::ConvertFormulasToValues(int32_t sheet, bool onlyExternal) {
  TCellList& cells = *FSheets->Item(sheet).Cells;
  for (int32_t row = 0; row < cells.Count(); ++row) {
    const TCellAndRowRecordList* cellsOfRow = cells.CellsAt(row);
    if (!cellsOfRow) continue;
    for (int32_t i = cellsOfRow->Count() - 1; i >= 0; --i) {
      const TCell& cell = cellsOfRow->Item(i);
      const auto* formula = AsFormulaOrNull(cell);
      if (!formula) continue;
      if (onlyExternal && !TTokenManipulator::HasExternLinks(*formula->GetData(), FGlobals->References.get()))
        continue;
      const TCellValue value(formula->FormulaValue());
      const int32_t col = cell.Get_Col(), xf = cell.Get_XF();
      cells.SetValue(row, col, value, xf);
    }
  }
}

void TWorkbook::ConvertExternalNamesToRefErrors() {
  auto* names = dynamic_cast<TNameRecordList*>(FGlobals->Names.get());
  if (!names) return;
  for (int32_t i = names->Count() - 1; i >= 0; --i) {
    TParsedTokenList* tokens = names->Item(i).FormulaData();
    if (tokens && TTokenManipulator::HasExternLinks(*tokens, FGlobals->References.get())) names->DeleteName(i);
  }
}

}  // namespace dedodiv
