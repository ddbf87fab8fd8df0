#pragma once
// The definition of a worksheet table as structured references see it: its
// columns by id, position and name, its range and whether it has header and
// totals rows. Column ids are the table's own identifiers (positive), not
// positions. The table model implements it.

#include <cstdint>
#include <string>

#include "spreadsheet/values/cell_range.h"

namespace dedodiv {

class TCoreExcelFile;

// One column of a table; Id is -1 for "no such column".
struct TTableColumnDefinition {
  std::u16string Name;
  int32_t Id = -1;
};

class ITableDefinition {
 public:
  virtual ~ITableDefinition() = default;
  // The column with that id; its name is read from the sheet's header cell
  // when a workbook is given and the table has a header row.
  virtual TTableColumnDefinition ColumnFromId(int32_t id, TCoreExcelFile* xls, int32_t sheet) const = 0;
  // The column at the 0-based position.
  virtual TTableColumnDefinition ColumnFromPos(int32_t pos) const = 0;
  // The 1-based grid column of the id, -1 when there is no such id.
  virtual int32_t ColumnInGridFromId(int32_t id) const = 0;
  // The column whose header text or stored name equals the name, ignoring
  // case (ordinal).
  virtual TTableColumnDefinition ColumnFromName(const std::u16string& name, TCoreExcelFile* xls,
                                                int32_t sheet) const = 0;
  // 1-based, header and totals rows included.
  virtual TXlsCellRange Get_Range() const = 0;
  virtual bool Get_HasHeaderRow() const = 0;
  virtual bool Get_HasTotalsRow() const = 0;
  virtual int32_t Get_ColumnCount() const = 0;
};

}  // namespace dedodiv
