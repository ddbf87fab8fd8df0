#pragma once
// The tables of a worksheet, each read from the table part its "tablePart"
// names, and the sheet's own autofilter.
//
// Column formulas are parsed on the table's sheet, relative to its top-left
// cell, when a formula builder is given; a text the parser refuses is held
// as text (and traced) so that the workbook still opens, and so is every
// text when no builder is given.
//
// A table's filter criteria and sort states are kept whole (the autofilter's
// with the autofilter, the table's own in SortState), as is every child of
// the sheet's autofilter. A table that fails while being read is not added;
// tables read before it stay.

#include <cstdint>
#include <memory>
#include <string_view>

#include "spreadsheet/core/base64_uri.h"

namespace dedodiv {

class TOpenXmlReader;
class TXlsxFormulaBuilder;
class TXlsxTable;
class TXlsxTableList;
class TXlsxTableCache;
struct TXlsxAutoFilter;
struct TXlsxSheetAutoFilter;
struct TTableTotalFormula;
struct TXlsxQueryTable;
enum class TTableType : int32_t;
enum class TTableTotalsRowFunction : int32_t;

namespace TXlsxTableReader {

// The "tableParts" element of the sheet part; sheetNumber is 1-based.
// Every table is added to the list and registered in the cache.
void ReadTableParts(TOpenXmlReader& DataStream, TXlsxTableList& Tables, TXlsxTableCache& Cache, int32_t sheetNumber,
                    const TGUID& sheetId, TXlsxFormulaBuilder* Formulas = nullptr);
// The root elements of the current table part.
void ReadOneTable(TOpenXmlReader& DataStream, TXlsxTableList& Tables, TXlsxTableCache& Cache, int32_t sheetNumber,
                  const TGUID& sheetId, TXlsxFormulaBuilder* Formulas = nullptr);
// The "table" element the reader stands on.
void FillTable(TOpenXmlReader& DataStream, TXlsxTable& Table, int32_t sheetNumber, const TGUID& sheetId,
               TXlsxFormulaBuilder* Formulas = nullptr);
// A table's "autoFilter"; without "ref" none is made.
void ReadAutoFilter(TOpenXmlReader& DataStream, std::unique_ptr<TXlsxAutoFilter>& AutoFilter);
// The sheet's "autoFilter".
void ReadSheetAutoFilter(TOpenXmlReader& DataStream, TXlsxSheetAutoFilter& AutoFilter);

// The query-table part named uri, whole, as text (a UTF-8 byte-order mark
// dropped); a part the package lacks gives an empty text (and a trace entry,
// or ErrMissingPart when the load asks for it).
TXlsxQueryTable ReadQueryTablePart(TOpenXmlReader& DataStream, const UString& uri);

TTableType GetTableType(std::u16string_view word);
TTableTotalsRowFunction GetTotalsRowFunction(std::u16string_view word);

}  // namespace TXlsxTableReader

}  // namespace dedodiv
