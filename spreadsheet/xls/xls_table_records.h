#pragma once
// Excel tables in the records of an .xls sheet: FEATHEADR11 once, then per
// table a FEAT11 (or, for what only it can hold, a FEATURE12) with the
// range, flags and columns, and LIST12 records with the style and the
// display name.
//
// Reading fills the sheet's table list from the records the loader carried
// (which stay, so an unchanged workbook writes them back as read); a table
// whose records cannot be read stays out of the list, with a trace entry.
// Writing gives the records of the sheet's tables, with the formats set on
// the table's parts and on its columns' data and totals, the filter
// criteria of each column (up to two), and the calculated column and
// custom totals formulas (table references in them as the cells they
// cover); what a table holds that the records have no place for (the
// header formats of single columns, cell styles named for parts, other
// filters, sort states, array formulas, links to XML maps and queries) is
// named in the trace once per kind and sheet, and a table the records
// cannot hold at all (past the format's rows or columns, or too large for
// one record) is left out with a trace entry. Reading takes the same parts
// back into the tables.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace dedodiv {

using UString = std::u16string;

class TBaseRecord;
class TSheet;
class TWorkbook;

// Ids of the records.
constexpr uint16_t FeatHdr11RecordId = 0x0871;
constexpr uint16_t Feature11RecordId = 0x0872;
constexpr uint16_t List12RecordId = 0x0877;
constexpr uint16_t Feature12RecordId = 0x0878;

// The records of the sheet's tables (none without tables), the header
// first; nextListId is the id the header offers to the next new table.
// With trace, what is left out is named for the sheet called sheetName.
std::vector<std::unique_ptr<TBaseRecord>> XlsTableRecords(TSheet& sheet, uint32_t nextListId, bool trace,
                                                          const UString& sheetName);

// Every worksheet's tables from the records it carries, registered in the
// workbook's table cache; TablesAsRead of each such sheet is set.
void ReadXlsTables(TWorkbook& workbook);

// For one .xls save, the sheet's table records: those read, while the
// tables are as read, otherwise the records of the tables as they are now
// (with a trace entry when records read are replaced). The sheet's own
// records come back when the save is over.
class TLentXlsTableRecords {
 public:
  TLentXlsTableRecords(TSheet& sheet, uint32_t nextListId, const UString& sheetName);
  ~TLentXlsTableRecords();
  TLentXlsTableRecords(const TLentXlsTableRecords&) = delete;
  TLentXlsTableRecords& operator=(const TLentXlsTableRecords&) = delete;

 private:
  TSheet& FSheet;
  std::vector<std::unique_ptr<TBaseRecord>> FOwn;
  bool FLent = false;
};

// The id one above every table's id of the workbook.
uint32_t NextXlsListId(TWorkbook& workbook);

}  // namespace dedodiv
