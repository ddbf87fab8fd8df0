#pragma once
// The text between the outer brackets of a structured reference
// (Table1[[#Headers],[Amount]]): reading it into TStructRefArgs against a
// table definition, and writing it back with the table's current column
// names, in the form shown to users ("@") or stored in xlsx ("#This Row").
//
// Reading raises EDedoDivCoreException (ErrUnexpectedChar,
// ErrMissingSquareBracket, ErrStructRefNoColumn) with positions counted in
// the whole reference text, table name included.

#include <cstdint>
#include <string>

#include "spreadsheet/formula/token_classes.h"
#include "spreadsheet/values/cell_range.h"

namespace dedodiv {

class ITableDefinition;
class IWorkbookSheets;

namespace StructRefArgs {

// Reads the arguments; without a table the column ids stay -1 and column
// names are kept as written. `tableName` only builds error messages.
TStructRefArgs Parse(const UString& argsText, const UString& tableName, const ITableDefinition* table,
                     IWorkbookSheets* xls, int32_t sheet);

// The text inside the outer brackets. `refError` is set (and the text is
// "#REF!") when a written column no longer exists in the table.
UString Text(const TStructRefArgs& args, bool writingXlsx, const ITableDefinition* table, IWorkbookSheets* xls,
             int32_t sheet, bool& refError);

// The cells the reference covers in the table: rows by the sections (none
// means the data rows), columns by the ids, resolving ids still unknown from
// the written names and storing them in `args`. `thisRow` is the 1-based row
// of the cell being calculated. False with `error` set: #REF! for a header
// or totals row the table lacks or a column that is gone, #VALUE! for "this
// row" outside the data rows.
bool ResolveArea(TStructRefArgs& args, const ITableDefinition& table, int32_t thisRow, IWorkbookSheets* xls,
                 int32_t sheet, TXlsCellRange& area, TZozFormulaErrorValue& error);

// The whole reference: table + "[" + args + "]", "[]" for blank args.
UString TextWithArgs(const UString& tableName, const UString& argsText);

}  // namespace StructRefArgs

}  // namespace dedodiv
