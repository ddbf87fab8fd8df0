#pragma once
// The public model of an Excel table (a list object): its name, range, style
// options, header and totals rows, and its columns with their formulas and
// totals, read by id, position or name. Structured references read tables
// through ITableDefinition; the workbook hands tables out and takes them in
// as TTableDefinition. Column ids are the table's own identifiers
// (positive), not positions. A definition holds values only; the cells of
// the table live in the sheet.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "spreadsheet/values/cell_range.h"
#include "spreadsheet/values/table_formula.h"
#include "spreadsheet/values/workbook_sheets.h"

namespace dedodiv {

// What a table's totals row shows in a column. Custom: the column's own
// totals formula.
enum class TTotalsRowFunction : int32_t {
  None = 0, Sum = 1, Min = 2, Max = 3, Average = 4, Count = 5, CountNums = 6, StdDev = 7, Variance = 8, Custom = 9
};

// One column of a table; Id is -1 for "no such column". Formulas are none
// when absent.
struct TTableColumnDefinition {
  TTableColumnDefinition() = default;
  TTableColumnDefinition(std::u16string name, int32_t id) : Name(std::move(name)), Id(id) {}

  std::u16string Name;
  int32_t Id = -1;
  std::optional<TTableFormula> CalculatedColumnFormula;
  std::optional<TTableFormula> TotalsRowFormula;
  std::u16string DataCellStyle;
  std::u16string HeaderRowCellStyle;
  std::u16string TotalsRowCellStyle;
  TTotalsRowFunction TotalsRowFunction = TTotalsRowFunction::None;
  std::u16string TotalsRowLabel;

  static TTableColumnDefinition Create(const std::u16string& name, int32_t id) {
    return TTableColumnDefinition(name, id);
  }
  friend bool operator==(const TTableColumnDefinition&, const TTableColumnDefinition&) = default;
  int32_t GetHashCode() const;
};

// The table style a table names, with its four options.
struct TTableStyle {
  std::u16string Name;  // empty for none
  bool ShowColumnStripes = false;
  bool ShowFirstColumn = false;
  bool ShowLastColumn = false;
  bool ShowRowStripes = false;

  static TTableStyle Create(const std::u16string& name, bool showColumnStripes, bool showFirstColumn,
                            bool showLastColumn, bool showRowStripes) {
    return {name, showColumnStripes, showFirstColumn, showLastColumn, showRowStripes};
  }
  friend bool operator==(const TTableStyle&, const TTableStyle&) = default;
  int32_t GetHashCode() const;
};

class ITableDefinition {
 public:
  virtual ~ITableDefinition() = default;
  // The column with that id; its name is read from the sheet's header cell
  // when a workbook is given and the table has a header row.
  virtual TTableColumnDefinition ColumnFromId(int32_t id, IWorkbookSheets* xls, int32_t sheet) const = 0;
  // The column at the 0-based position.
  virtual TTableColumnDefinition ColumnFromPos(int32_t pos) const = 0;
  // The 1-based grid column of the id, -1 when there is no such id.
  virtual int32_t ColumnInGridFromId(int32_t id) const = 0;
  // The column whose header text or stored name equals the name, ignoring
  // case (ordinal).
  virtual TTableColumnDefinition ColumnFromName(const std::u16string& name, IWorkbookSheets* xls,
                                                int32_t sheet) const = 0;
  // 1-based, header and totals rows included.
  virtual TXlsCellRange Get_Range() const = 0;
  virtual bool Get_HasHeaderRow() const = 0;
  virtual bool Get_HasTotalsRow() const = 0;
  virtual int32_t Get_ColumnCount() const = 0;
};

class TTableDefinition : public ITableDefinition {
 public:
  // Reads the text of a header cell of a sheet (1-based sheet, row and
  // column), rich text as plain text, for the lookups given a workbook.
  using THeaderReader = std::function<std::u16string(IWorkbookSheets& xls, int32_t sheet, int32_t row, int32_t col)>;

  // Empty name and comment, a zeroed range without value, no style, no
  // header or totals row, no autofilter, no columns.
  TTableDefinition() { FRange.HasValue = false; }
  static TTableDefinition Create() { return TTableDefinition(); }

  // Appends the column; a second column with the same id takes over the id.
  void AddColumn(const TTableColumnDefinition& column);
  void ClearColumns();

  // Raises ErrInvalidValue naming "columnPosition" outside 0..count-1.
  TTableColumnDefinition ColumnFromPos(int32_t pos) const override;
  TTableColumnDefinition ColumnFromId(int32_t id, IWorkbookSheets* xls, int32_t sheet) const override;
  int32_t ColumnInGridFromId(int32_t id) const override;
  TTableColumnDefinition ColumnFromName(const std::u16string& name, IWorkbookSheets* xls,
                                        int32_t sheet) const override;

  const std::u16string& Get_Name() const { return FName; }
  void Set_Name(const std::u16string& value) { FName = value; }
  TXlsCellRange Get_Range() const override { return FRange; }
  void Set_Range(const TXlsCellRange& value) { FRange = value; }
  const std::u16string& Get_Comment() const { return FComment; }
  void Set_Comment(const std::u16string& value) { FComment = value; }
  const TTableStyle& Get_Style() const { return FStyle; }
  void Set_Style(const TTableStyle& value) { FStyle = value; }
  bool Get_HasHeaderRow() const override { return FHasHeaderRow; }
  void Set_HasHeaderRow(bool value) { FHasHeaderRow = value; }
  bool Get_HasTotalsRow() const override { return FHasTotalsRow; }
  void Set_HasTotalsRow(bool value) { FHasTotalsRow = value; }
  bool Get_HasAutofilter() const { return FHasAutofilter; }
  void Set_HasAutofilter(bool value) { FHasAutofilter = value; }
  int32_t Get_ColumnCount() const override { return int32_t(FColumns.size()); }

  // How header cells are read when a lookup is given a workbook; without
  // one the stored names answer.
  THeaderReader HeaderReader;

  // Same name, range, comment, style, flags and columns position by position.
  bool Equals(const TTableDefinition& other) const;
  int32_t GetHashCode() const;

 private:
  std::u16string HeaderText(IWorkbookSheets* xls, int32_t sheet, int32_t pos) const;

  std::u16string FName;
  TXlsCellRange FRange;
  std::u16string FComment;
  TTableStyle FStyle;
  bool FHasHeaderRow = false;
  bool FHasTotalsRow = false;
  bool FHasAutofilter = false;
  std::vector<TTableColumnDefinition> FColumns;
  // Column id -> position.
  std::vector<std::pair<int32_t, int32_t>> FColumnsById;
};

}  // namespace dedodiv
