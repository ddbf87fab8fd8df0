// The outline (grouping) of rows and columns of the active sheet: which
// line is a group's node, whether a node is collapsed, and collapsing or
// expanding single nodes or the whole outline down to a level. Levels and
// the hidden and collapsed flags live in the sheet's row and column
// records; rows and columns are one walk here, told apart by ColGroup.
//
// A node sits after its detail lines when the sheet's summary rows (or
// columns) are below (right of) the detail, else before them; walking from
// a node into its detail goes -1 or +1 accordingly.

#include <algorithm>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/model/row_col_props.h"
#include "spreadsheet/model/sheet.h"

namespace dedodiv {

namespace {

constexpr int32_t kRowHidden = 0x20, kRowCollapsed = 0x10;
constexpr int32_t kColHidden = 0x0001, kColCollapsed = 0x1000;

// The lines of one direction of the active sheet, 1-based.
class TOutlineLines {
 public:
  TOutlineLines(DAziZada& xls, TSheet& sheet, bool colGroup)
      : FProps(sheet.RowColProps()),
        FColGroup(colGroup),
        FCount(colGroup ? xls.Get_ColCount() : xls.Get_RowCount()),
        FMax(colGroup ? TZozConsts::Max_Columns() + 1 : TZozConsts::Max_Rows() + 1),
        FSummaryAfter(colGroup ? xls.Get_OutlineSummaryColsRightToDetail()
                               : xls.Get_OutlineSummaryRowsBelowDetail()) {}

  int32_t Count() const { return FCount; }
  int32_t Direction() const { return FSummaryAfter ? -1 : 1; }
  int32_t Level(int32_t line) const {
    if (line < 1 || line > FMax) return 0;
    return FColGroup ? FProps.GetColOutlineLevel(line - 1) : FProps.GetRowOutlineLevel(line - 1);
  }
  int32_t Options(int32_t line) const {
    return FColGroup ? FProps.GetColOptions(line - 1) : FProps.GetRowOptions(line - 1);
  }
  bool Hidden(int32_t line) const { return (Options(line) & (FColGroup ? kColHidden : kRowHidden)) != 0; }
  bool Collapsed(int32_t line) const {
    return (Options(line) & (FColGroup ? kColCollapsed : kRowCollapsed)) != 0;
  }
  // Shows the line, and clears its collapsed flag with clearCollapsed;
  // nothing is written when nothing changes.
  void Show(int32_t line, bool clearCollapsed) {
    const int32_t old = Options(line);
    int32_t options = old & ~(FColGroup ? kColHidden : kRowHidden);
    if (clearCollapsed) options &= ~(FColGroup ? kColCollapsed : kRowCollapsed);
    if (options == old) return;
    if (FColGroup)
      FProps.SetColOptions(line - 1, options);
    else
      FProps.SetRowOptions(line - 1, options);
  }
  bool IsNode(int32_t line) const {
    if (FSummaryAfter) return line > 2 && Level(line) < Level(line - 1);
    return line > 1 && Level(line + 1) > Level(line);
  }
  // The sheet's collapse of one line; lines not grouped are never touched.
  void Collapse(int32_t line, int32_t level, TCollapseChildrenMode mode, bool isNode) {
    if (Level(line) == 0) return;
    if (FColGroup)
      FProps.CollapseCols(line - 1, level, mode, isNode);
    else
      FProps.CollapseRows(line - 1, level, mode, isNode);
  }

 private:
  TSheetRowColProps FProps;
  bool FColGroup;
  int32_t FCount;
  int32_t FMax;
  bool FSummaryAfter;
};

bool NodeCollapsed(TOutlineLines& lines, int32_t node) {
  if (!lines.IsNode(node)) return false;
  const int32_t level = lines.Level(node);
  const int32_t d = lines.Direction();
  for (int32_t line = node + d; line >= 1 && line <= lines.Count(); line += d) {
    if (lines.Level(line) <= level) return true;
    if (!lines.Hidden(line)) return false;
  }
  return true;
}

void CollapseAll(TOutlineLines& lines, int32_t level, TCollapseChildrenMode mode, int32_t first, int32_t last) {
  level = std::clamp(level, 1, 8);
  if (last < first) return;
  last = std::min(last, lines.Count());
  for (int32_t line = first; line <= last; ++line) lines.Collapse(line, level, mode, lines.IsNode(line));
}

void ExpandLines(TOutlineLines& lines, int32_t rowLevel, int32_t& line, bool process) {
  const int32_t d = lines.Direction();
  if (process) lines.Show(line, true);
  line += d;
  while (line >= 1 && line <= lines.Count()) {
    const int32_t level = lines.Level(line);
    if (level <= rowLevel) return;
    if (level == rowLevel + 1) {
      if (process) lines.Show(line, false);
      line += d;
    } else {
      // A nested group, entered past its node: its lines show only when
      // that node is expanded itself.
      ExpandLines(lines, level - 1, line, process && !lines.Collapsed(line - d));
    }
  }
}

void CollapseNode(TOutlineLines& lines, int32_t node, bool collapse) {
  if (!lines.IsNode(node)) return;
  const int32_t level = lines.Level(node);
  const int32_t d = lines.Direction();
  if (!collapse) {
    int32_t line = node;
    ExpandLines(lines, level, line, true);
    return;
  }
  // Towards row 1 the walk may start past the used lines.
  for (int32_t line = node; line >= 1 && (d < 0 || line <= lines.Count()); line += d) {
    if (line != node && lines.Level(line) <= level) break;
    lines.Collapse(line, level + 1, TCollapseChildrenMode::DontModify, lines.IsNode(line));
  }
}

}  // namespace

bool DAziZada::IsOutlineNodeRow(int32_t row) {
  CheckConnected();
  CheckRow(row);
  return TOutlineLines(*this, ActiveSheetObject(), false).IsNode(row);
}

bool DAziZada::IsOutlineNodeCol(int32_t col) {
  CheckConnected();
  CheckCol(col);
  return TOutlineLines(*this, ActiveSheetObject(), true).IsNode(col);
}

bool DAziZada::IsOutlineNodeCollapsedRow(int32_t row) {
  CheckConnected();
  TOutlineLines lines(*this, ActiveSheetObject(), false);
  return NodeCollapsed(lines, row);
}

bool DAziZada::IsOutlineNodeCollapsedCol(int32_t col) {
  CheckConnected();
  TOutlineLines lines(*this, ActiveSheetObject(), true);
  return NodeCollapsed(lines, col);
}

void DAziZada::CollapseOutlineRows(int32_t level, TCollapseChildrenMode collapseChildren, int32_t firstRow,
                                   int32_t lastRow) {
  CheckConnected();
  CheckRow(firstRow);
  CheckRow(lastRow);
  TOutlineLines lines(*this, ActiveSheetObject(), false);
  CollapseAll(lines, level, collapseChildren, firstRow, lastRow);
}

void DAziZada::CollapseOutlineCols(int32_t level, TCollapseChildrenMode collapseChildren, int32_t firstCol,
                                   int32_t lastCol) {
  CheckConnected();
  CheckCol(firstCol);
  CheckCol(lastCol);
  TOutlineLines lines(*this, ActiveSheetObject(), true);
  CollapseAll(lines, level, collapseChildren, firstCol, lastCol);
}

void DAziZada::CollapseOutlineNodeRow(int32_t row, bool collapse) {
  CheckConnected();
  TOutlineLines lines(*this, ActiveSheetObject(), false);
  CollapseNode(lines, row, collapse);
}

void DAziZada::CollapseOutlineNodeCol(int32_t col, bool collapse) {
  CheckConnected();
  TOutlineLines lines(*this, ActiveSheetObject(), true);
  CollapseNode(lines, col, collapse);
}

}  // namespace dedodiv
