#pragma once
// The Excel tables (list objects) of a worksheet as read from their table
// parts, and the workbook's cache that finds a table by name, and the
// sheet's own autofilter.
//
// Calculated-column and totals-row formulas keep their text as written
// until the formula layer turns them into tokens; the text is read relative
// to the table's top-left cell. Children no field takes are kept whole for
// the save. The cache borrows the tables; their sheets own them.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "spreadsheet/core/base64_uri.h"
#include "spreadsheet/package/future_storage.h"
#include "spreadsheet/values/cell_range.h"

namespace dedodiv {

using UString = std::u16string;

enum class TTableType : int32_t { Worksheet = 0, Xml = 1, Query = 2 };
enum class TTableTotalsRowFunction : int32_t {
  None = 0, Sum = 1, Min = 2, Max = 3, Average = 4, Count = 5, CountNums = 6, StdDev = 7, Variance = 8, Custom = 9
};

struct TTableTotalFormula {
  UString Text;  // as written, without "="
  bool IsArray = false;
  // Relative references are read against this 0-based cell.
  int32_t BaseRow = 0;
  int32_t BaseCol = 0;
};

struct TTableColumnXmlProp {
  int32_t MapId = 0;
  UString XPath;
  bool Denormalized = false;
  UString XmlDataType;
  std::unique_ptr<TFutureStorage> FutureStorage;
};

struct TTableStyleInfo {
  UString Name;
  bool ShowFirstColumn = false;
  bool ShowLastColumn = false;
  bool ShowRowStripes = false;
  bool ShowColumnStripes = false;
};

struct TXlsxAutoFilter {
  TXlsCellRange Ref;  // 0-based
  std::unique_ptr<TFutureStorage> FutureStorage;
};

struct TXlsxQueryTable {
  UString Xml;  // the query-table part as read
};

struct TXlsxTableColumn {
  int32_t Id = 0;
  UString UniqueName;
  UString Name;
  TTableTotalsRowFunction TotalsRowFunction = TTableTotalsRowFunction::None;
  UString TotalsRowLabel;
  int32_t QueryTableFieldId = -1;
  int32_t HeaderRowDxfId = -1;
  int32_t DataDxfId = -1;
  int32_t TotalsRowDxfId = -1;
  UString HeaderRowCellStyle;
  UString DataCellStyle;
  UString TotalsRowCellStyle;
  std::unique_ptr<TTableTotalFormula> CalculatedColumnFormula;
  std::unique_ptr<TTableTotalFormula> TotalsRowFormula;
  std::unique_ptr<TTableColumnXmlProp> XmlProps;
  std::unique_ptr<TFutureStorage> FutureStorage;
};

class TXlsxTable {
 public:
  // 0-based bounds of the table, header and totals rows included.
  int32_t R1 = 0, C1 = 0, R2 = 0, C2 = 0;
  void SetRef(const TXlsCellRange& range) {
    R1 = range.Top;
    C1 = range.Left;
    R2 = range.Bottom;
    C2 = range.Right;
  }

  int32_t Id = -1;
  UString Name;
  UString DisplayName;
  UString Comment;
  TTableType TableType = TTableType::Worksheet;
  int32_t HeaderRowCount = 1;
  bool InsertRow = false;
  bool InsertRowShift = false;
  int32_t TotalsRowCount = 0;
  bool TotalsRowShown = true;
  bool IsPublished = false;
  int32_t HeaderRowDxfId = -1;
  int32_t DataDxfId = -1;
  int32_t TotalsRowDxfId = -1;
  int32_t HeaderRowBorderDxfId = -1;
  int32_t TableBorderDxfId = -1;
  int32_t TotalsRowBorderDxfId = -1;
  UString HeaderRowCellStyle;
  UString DataCellStyle;
  UString TotalsRowCellStyle;
  int32_t ConnectionId = -1;
  TGUID SheetID;
  std::vector<std::unique_ptr<TXlsxTableColumn>> Columns;
  std::unique_ptr<TTableStyleInfo> StyleInfo;
  std::unique_ptr<TXlsxAutoFilter> AutoFilter;
  std::unique_ptr<TXlsxQueryTable> QueryTable;
  std::unique_ptr<TFutureStorage> FutureStorage;

  void AddColumn(std::unique_ptr<TXlsxTableColumn> column) { Columns.push_back(std::move(column)); }
};

class TXlsxTableList {
 public:
  int32_t Count() const { return int32_t(FList.size()); }
  TXlsxTable* Item(int32_t index) const { return FList.at(size_t(index)).get(); }
  void AddTable(std::unique_ptr<TXlsxTable> table) { FList.push_back(std::move(table)); }

 private:
  std::vector<std::unique_ptr<TXlsxTable>> FList;
};

// The workbook's tables by name, for structured references.
class TXlsxTableCache {
 public:
  void Add(TXlsxTable* table) {
    Tables.push_back(table);
    if (table->Id > MaxId) MaxId = table->Id;
  }
  // The table whose name equals name, ignoring case (invariant), or none.
  TXlsxTable* Find(std::u16string_view name) const;
  std::vector<TXlsxTable*> Tables;
  int32_t MaxId = 0;
};

// The sheet's own autofilter: its range and every child (filter columns,
// sort state) kept whole for the save.
struct TXlsxSheetAutoFilter {
  TXlsCellRange Range = TXlsCellRange::Null();  // 0-based; null without one
  std::unique_ptr<TFutureStorage> FutureStorage;
};

}  // namespace dedodiv
