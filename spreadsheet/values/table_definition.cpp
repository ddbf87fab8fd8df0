// Table definitions: columns by id, position and name, the names read from
// the header cells when a workbook is given, and value equality and hashes.

#include "spreadsheet/values/table_definition.h"

#include <algorithm>

#include "spreadsheet/core/hash_coder.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/string_ops.h"

namespace dedodiv {

namespace {

int32_t HashText(const std::u16string& s, int32_t ifEmpty = 0) { return s.empty() ? ifEmpty : HashCoder::Hash(s); }

int32_t HashFormula(const std::optional<TTableFormula>& f) {
  return f ? HashCoder::GetHash(HashCoder::Hash(f->FFormula), HashCoder::Hash(f->FIsArray)) : 0;
}

}  // namespace

int32_t TTableColumnDefinition::GetHashCode() const {
  return HashCoder::GetHash({HashText(Name), Id, HashFormula(CalculatedColumnFormula), HashFormula(TotalsRowFormula),
                             HashText(DataCellStyle), HashText(HeaderRowCellStyle), HashText(TotalsRowCellStyle),
                             int32_t(TotalsRowFunction), HashText(TotalsRowLabel)});
}

int32_t TTableStyle::GetHashCode() const {
  return HashCoder::GetHash({HashText(Name, 7393), HashCoder::Hash(ShowColumnStripes), HashCoder::Hash(ShowFirstColumn),
                             HashCoder::Hash(ShowLastColumn), HashCoder::Hash(ShowRowStripes)});
}

// FColumnsById is kept sorted by id: columns come in by increasing id as a
// rule, so each goes in at the end, and a table of every column of the sheet
// is listed in linear time.
void TTableDefinition::AddColumn(const TTableColumnDefinition& column) {
  FColumns.push_back(column);
  const int32_t pos = int32_t(FColumns.size()) - 1;
  const auto at = std::lower_bound(FColumnsById.begin(), FColumnsById.end(), column.Id,
                                   [](const std::pair<int32_t, int32_t>& e, int32_t id) { return e.first < id; });
  if (at != FColumnsById.end() && at->first == column.Id)
    at->second = pos;
  else
    FColumnsById.insert(at, {column.Id, pos});
}

namespace {

// The position of the column of that id; -1 when there is none.
int32_t PositionOfId(const std::vector<std::pair<int32_t, int32_t>>& byId, int32_t id) {
  const auto at = std::lower_bound(byId.begin(), byId.end(), id,
                                   [](const std::pair<int32_t, int32_t>& e, int32_t key) { return e.first < key; });
  return at != byId.end() && at->first == id ? at->second : -1;
}

}  // namespace

void TTableDefinition::ClearColumns() {
  FColumns.clear();
  FColumnsById.clear();
}

TTableColumnDefinition TTableDefinition::ColumnFromPos(int32_t pos) const {
  if (pos < 0 || pos >= Get_ColumnCount())
    TZozMessages::ThrowException(TZozErr::ErrInvalidValue, {u"columnPosition", pos, 0, Get_ColumnCount() - 1});
  return FColumns[size_t(pos)];
}

std::u16string TTableDefinition::HeaderText(IWorkbookSheets* xls, int32_t sheet, int32_t pos) const {
  return HeaderReader(*xls, sheet, FRange.Top, FRange.Left + pos);
}

TTableColumnDefinition TTableDefinition::ColumnFromId(int32_t id, IWorkbookSheets* xls, int32_t sheet) const {
  const int32_t pos = PositionOfId(FColumnsById, id);
  if (pos < 0) return TTableColumnDefinition::Create(u"", -1);
  TTableColumnDefinition column = FColumns[size_t(pos)];
  if (xls && FHasHeaderRow && HeaderReader) column.Name = HeaderText(xls, sheet, pos);
  return column;
}

int32_t TTableDefinition::ColumnInGridFromId(int32_t id) const {
  const int32_t pos = PositionOfId(FColumnsById, id);
  return pos < 0 ? -1 : FRange.Left + pos;
}

TTableColumnDefinition TTableDefinition::ColumnFromName(const std::u16string& name, IWorkbookSheets* xls,
                                                        int32_t sheet) const {
  auto same = [&](const std::u16string& text) {
    return String_Compare(text, name, StringComparison::OrdinalIgnoreCase) == 0;
  };
  if (xls && FHasHeaderRow && HeaderReader) {
    const int32_t last = std::min(FRange.Right, FRange.Left + Get_ColumnCount() - 1);
    for (int32_t pos = 0; FRange.Left + pos <= last; ++pos) {
      std::u16string text = HeaderText(xls, sheet, pos);
      if (!same(text)) continue;
      TTableColumnDefinition column = FColumns[size_t(pos)];
      column.Name = std::move(text);
      return column;
    }
  } else {
    for (const TTableColumnDefinition& column : FColumns)
      if (same(column.Name)) return column;
  }
  return TTableColumnDefinition::Create(u"", -1);
}

bool TTableDefinition::Equals(const TTableDefinition& other) const {
  return FName == other.FName && FRange == other.FRange && FComment == other.FComment && FStyle == other.FStyle &&
         FHasHeaderRow == other.FHasHeaderRow && FHasTotalsRow == other.FHasTotalsRow &&
         FHasAutofilter == other.FHasAutofilter && FColumns == other.FColumns;
}

int32_t TTableDefinition::GetHashCode() const {
  int32_t columns = HashCoder::GetHash(Get_ColumnCount());
  for (const TTableColumnDefinition& c : FColumns) columns = HashCoder::GetHashIncremental(columns, c.GetHashCode());
  return HashCoder::GetHash({HashText(FName), FRange.GetHashCode(), HashText(FComment), FStyle.GetHashCode(),
                             HashCoder::Hash(FHasHeaderRow), HashCoder::Hash(FHasTotalsRow),
                             HashCoder::Hash(FHasAutofilter), columns});
}

}  // namespace dedodiv
