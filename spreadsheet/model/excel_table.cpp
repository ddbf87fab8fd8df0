// The table model kept consistent while its sheet changes: ranges that
// follow insertions and deletions, columns added and removed with them,
// copies, names kept unique through the workbook's cache, and the column
// names read again from the header cells before a save.

#include "spreadsheet/model/excel_table.h"

#include <algorithm>
#include <charconv>
#include <unordered_map>

#include "platform/unicode.h"
#include "platform/utf.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/formula/formula_printer.h"
#include "spreadsheet/records/formula_records.h"
#include "spreadsheet/records/token_manipulator.h"
#include "spreadsheet/model/cell_list.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook_print_globals.h"
#include "spreadsheet/records/name_list.h"
#include "spreadsheet/recordbase/sheet_info.h"
#include "spreadsheet/values/cell_address.h"
#include "spreadsheet/formula/named_range.h"

namespace dedodiv {

namespace {

int32_t CompareNames(std::u16string_view a, std::u16string_view b) {
  return String_Compare(a, b, StringComparison::OrdinalIgnoreCase);
}
bool SameName(std::u16string_view a, std::u16string_view b) { return CompareNames(a, b) == 0; }

UString DecimalText(int64_t n) {
  char buf[24];
  const auto res = std::to_chars(buf, buf + sizeof buf, n);
  return UString(buf, res.ptr);
}

// The A1 reference of a 0-based cell.
UString CellRef(int32_t row, int32_t col) { return TCellAddress::Create(row + 1, col + 1).CellRef(); }

int32_t CopyDxf(TSheetInfo* sheetInfo, int32_t id) {
  return (sheetInfo && id >= 0) ? sheetInfo->CopyDXF(id) : id;
}

// The context a change without one is made in: the table's own sheet.
TSheetInfo& OrThisSheet(TSheetInfo* sheetInfo) { return sheetInfo ? *sheetInfo : TSheetInfo::EmptyInstance(); }

// The header text of a cell: its string, rich text flattened; empty for
// anything else.
UString HeaderText(const TCellList* cells, int32_t row, int32_t col) {
  if (!cells) return {};
  const TCellValue v = cells->GetValue(row, col);
  return v.IsString() ? v.ToSimpleString() : UString();
}

}  // namespace

// --- Formulas ----------------------------------------------------------------

std::unique_ptr<TTableTotalFormula> TTableTotalFormula::Clone(TSheetInfo* sheetInfo, int32_t rowOffset,
                                                              int32_t colOffset,
                                                              const TXlsCellRange& sourceRange) const {
  auto copy = std::make_unique<TTableTotalFormula>(nullptr, IsArray);
  if (!Tokens) return copy;
  copy->Tokens = TTokenManipulator::CloneForDestination(*Tokens, sheetInfo);
  if (rowOffset != 0 || colOffset != 0)
    TTokenManipulator::ArrangeInsertAndCopyRange(*copy->Tokens, sourceRange, -1, -1, 0, 0, rowOffset, colOffset,
                                                 OrThisSheet(sheetInfo), true, nullptr);
  return copy;
}

UString TableFormulaText(const TTableTotalFormula* formula, const std::optional<TTableFormula>& heldText,
                         const TCellList* cells, bool writingXlsx) {
  if (!formula || !formula->Tokens) return heldText ? heldText->FFormula : UString();
  if (formula->IsEmpty() || !cells || !cells->Globals()) return UString();
  TWorkbookPrintGlobals globals(*cells->Globals());
  return TFormulaConvertInternalToText::AsString(*formula->Tokens, 0, 0, nullptr, &globals,
                                                 TZozConsts::Max_FormulaStringConstant(), writingXlsx, false, false,
                                                 true, TWState());
}

// --- Columns -----------------------------------------------------------------

std::unique_ptr<TXlsxTableColumn> TXlsxTableColumn::Clone(TSheetInfo* sheetInfo, int32_t rowOffset,
                                                          int32_t colOffset, const TXlsCellRange& sourceRange) const {
  auto c = std::make_unique<TXlsxTableColumn>();
  c->Id = Id;
  c->UniqueName = UniqueName;
  c->Name = Name;
  c->TotalsRowFunction = TotalsRowFunction;
  c->TotalsRowLabel = TotalsRowLabel;
  c->QueryTableFieldId = QueryTableFieldId;
  c->HeaderRowDxfId = CopyDxf(sheetInfo, HeaderRowDxfId);
  c->DataDxfId = CopyDxf(sheetInfo, DataDxfId);
  c->TotalsRowDxfId = CopyDxf(sheetInfo, TotalsRowDxfId);
  c->HeaderRowCellStyle = HeaderRowCellStyle;
  c->DataCellStyle = DataCellStyle;
  c->TotalsRowCellStyle = TotalsRowCellStyle;
  if (CalculatedColumnFormula)
    c->CalculatedColumnFormula = CalculatedColumnFormula->Clone(sheetInfo, rowOffset, colOffset, sourceRange);
  if (TotalsRowFormula) c->TotalsRowFormula = TotalsRowFormula->Clone(sheetInfo, rowOffset, colOffset, sourceRange);
  c->CalculatedColumnFormulaTmp = CalculatedColumnFormulaTmp;
  c->TotalsRowFormulaTmp = TotalsRowFormulaTmp;
  if (XmlProps) {
    c->XmlProps = std::make_unique<TTableColumnXmlProp>();
    c->XmlProps->MapId = XmlProps->MapId;
    c->XmlProps->XPath = XmlProps->XPath;
    c->XmlProps->Denormalized = XmlProps->Denormalized;
    c->XmlProps->XmlDataType = XmlProps->XmlDataType;
    c->XmlProps->FutureStorage = TFutureStorage::Clone(XmlProps->FutureStorage.get());
  }
  c->FutureStorage = TFutureStorage::Clone(FutureStorage.get());
  c->HeaderAsReadKind = HeaderAsReadKind;
  c->HeaderAsReadText = HeaderAsReadText;
  return c;
}

void TXlsxTableColumnList::Insert(int32_t index, std::unique_ptr<TXlsxTableColumn> column) {
  index = std::clamp(index, 0, Count());
  FList.insert(FList.begin() + index, std::move(column));
}

void TXlsxTableColumnList::RemoveRange(int32_t index, int32_t count) {
  index = std::clamp(index, 0, Count());
  count = std::clamp(count, 0, Count() - index);
  FList.erase(FList.begin() + index, FList.begin() + index + count);
}

UString TXlsxTableColumnList::UniqueName(int32_t n) { return u"Column" + DecimalText(n); }

int32_t TXlsxTableColumnList::CalcNewId() const {
  int64_t result = int64_t(Count()) + 1;
  for (const auto& c : FList) {
    if (c->Id >= result) result = int64_t(c->Id) + 1;
    const UString& name = c->Name;
    if (name.size() > 6 && SameName(std::u16string_view(name).substr(0, 6), u"column")) {
      const std::string digits = platform::Utf16ToUtf8(std::u16string_view(name).substr(6));
      int64_t n = 0;
      const auto res = std::from_chars(digits.data(), digits.data() + digits.size(), n);
      if (res.ec == std::errc() && res.ptr == digits.data() + digits.size() && n >= result) result = n + 1;
    }
  }
  return int32_t(std::min<int64_t>(result, INT32_MAX));
}

namespace {

// A formula text without its leading "=".
UString WithoutEquals(const UString& text) { return !text.empty() && text[0] == u'=' ? text.substr(1) : text; }

// A formula of a definition, held as text until it is parsed; none for an
// empty text.
std::optional<TTableFormula> FormulaOf(const TTableFormula& f) {
  UString text = WithoutEquals(f.FFormula);
  if (text.empty()) return std::nullopt;
  return TTableFormula::Create(std::move(text), f.FIsArray);
}

// The tokens of the formula cell, their references made positions so that
// they print from A1 as they do at the cell; none for a cell that holds no
// formula record.
std::unique_ptr<TParsedTokenList> FormulaTokensAt(const TCellList* cells, int32_t row, int32_t col) {
  const auto* f = cells ? AsFormulaOrNull(cells->GetCell(row, col)) : nullptr;
  if (!f || !f->GetData()) return nullptr;
  std::unique_ptr<TParsedTokenList> tokens = f->CloneData();
  TTokenManipulator::ArrangeSharedFormulas(*tokens, row, col, TGridSize::Grid2007);
  TTokenManipulator::ArrangeRelativeRefs(*tokens, row, col, TGridSize::Grid2007);
  return tokens;
}

// Whether ref (without "$" signs) names the data cells of the sheet's
// column above the totals row, as a file without table references (.xls)
// writes the column: "B2:B9", or "B2" for one row.
bool IsColumnDataRef(std::u16string_view ref, const TXlsxTable& table, int32_t totalsRow, int32_t col) {
  const int32_t first = table.R1 + std::max(table.HeaderRowCount, 0), last = totalsRow - 1;
  if (last < first) return false;
  UString plain;
  for (char16_t ch : ref)
    if (ch != u'$') plain.push_back(ch);
  const UString top = TCellAddress::Create(first + 1, col + 1).CellRef();
  const UString bottom = TCellAddress::Create(last + 1, col + 1).CellRef();
  const auto same = [&](const UString& text) {
    return String_Compare(plain, text, StringComparison::OrdinalIgnoreCase) == 0;
  };
  return same(top + u":" + bottom) || (first == last && same(top));
}

// The totals function a SUBTOTAL formula over the column itself stands for:
// SUBTOTAL(v,[Column]), SUBTOTAL(v,Table[Column]) or SUBTOTAL(v,B2:B9) over
// the column's data cells, with v one of the codes 101 to 110 that have a
// function; anything else is Custom with the formula kept.
void SetTotalFunction(const TXlsxTable& table, TXlsxTableColumn& column, const UString& formulaText,
                      const TCellList* cells, int32_t row, int32_t col) {
  column.TotalsRowFormula.reset();
  column.TotalsRowFormulaTmp.reset();
  column.TotalsRowFunction = TTableTotalsRowFunction::Custom;
  const UString text = WithoutEquals(formulaText);
  const std::u16string_view head = u"SUBTOTAL(";
  if (text.size() > head.size() + 5 &&
      String_Compare(std::u16string_view(text).substr(0, head.size()), head, StringComparison::OrdinalIgnoreCase) ==
          0 &&
      text.back() == u')') {
    const std::u16string_view args = std::u16string_view(text).substr(head.size(), text.size() - head.size() - 1);
    const size_t comma = args.find(u',');
    int32_t v = 0;
    bool digits = comma != std::u16string_view::npos && comma > 0;
    for (size_t i = 0; digits && i < comma; ++i) {
      if (args[i] < u'0' || args[i] > u'9' || v > 1000) digits = false;
      else v = v * 10 + (args[i] - u'0');
    }
    if (digits) {
      const std::u16string_view whole = args.substr(comma + 1);
      std::u16string_view ref = whole;
      if (!ref.empty() && ref[0] != u'[' && ref.substr(0, table.Name.size()) == table.Name)
        ref.remove_prefix(table.Name.size());
      // The column as the file names it: some writers change its case.
      if ((ref.size() == column.Name.size() + 2 && ref.front() == u'[' && ref.back() == u']' &&
           SameName(ref.substr(1, ref.size() - 2), column.Name)) ||
          IsColumnDataRef(whole, table, row, col)) {
        switch (v) {
          case 101: column.TotalsRowFunction = TTableTotalsRowFunction::Average; break;
          case 102: column.TotalsRowFunction = TTableTotalsRowFunction::CountNums; break;
          case 103: column.TotalsRowFunction = TTableTotalsRowFunction::Count; break;
          case 104: column.TotalsRowFunction = TTableTotalsRowFunction::Max; break;
          case 105: column.TotalsRowFunction = TTableTotalsRowFunction::Min; break;
          case 107: column.TotalsRowFunction = TTableTotalsRowFunction::StdDev; break;
          case 109: column.TotalsRowFunction = TTableTotalsRowFunction::Sum; break;
          case 110: column.TotalsRowFunction = TTableTotalsRowFunction::Variance; break;
          default: break;
        }
      }
    }
  }
  if (column.TotalsRowFunction != TTableTotalsRowFunction::Custom) return;
  // The cell's own formula; a cell that keeps only its text gives the text.
  if (std::unique_ptr<TParsedTokenList> tokens = FormulaTokensAt(cells, row, col))
    column.TotalsRowFormula = std::make_unique<TTableTotalFormula>(std::move(tokens), false);
  else
    column.TotalsRowFormulaTmp = TTableFormula::Create(text, false);
}

}  // namespace

UString TotalsRowFunctionWord(TTableTotalsRowFunction function) {
  static const char16_t* const words[] = {u"",      u"sum",       u"min",    u"max", u"average",
                                          u"count", u"countNums", u"stdDev", u"var", u"custom"};
  const int32_t i = int32_t(function);
  return i >= 0 && i < 10 ? UString(words[i]) : UString();
}

TTotalsRowFunction ToTotalsRowFunction(TTableTotalsRowFunction value) {
  if (int32_t(value) < 0 || int32_t(value) > 9) throw EDedoDivCoreException(u"Invalid totalsRowFunction");
  return TTotalsRowFunction(int32_t(value));
}

TTableTotalsRowFunction FromTotalsRowFunction(TTotalsRowFunction value) {
  if (int32_t(value) < 0 || int32_t(value) > 9) throw EDedoDivCoreException(u"Invalid totalsRowFunction");
  return TTableTotalsRowFunction(int32_t(value));
}

void TXlsxTableColumnList::UpdateColumns(const TXlsxTable& table, const TTableDefinition* definition,
                                         const TCellList* cells, bool clearExisting) {
  if (clearExisting)
    Clear();
  else if (Count() != table.C2 - table.C1 + 1)
    XlsMessages::ThrowException(TXlsErr::TableColumnsDontMatchRange, {table.Name});
  // The names taken so far, by their case-folded text (two names clash
  // exactly when their foldings are equal), each with the cell that took it:
  // a table may have every column of the sheet.
  std::unordered_map<UString, UString> used;
  const bool hasTotals = table.Get_TotalsRowRealCount() > 0;
  const int32_t defined = definition ? definition->Get_ColumnCount() : 0;
  for (int32_t c = table.C1; c <= table.C2; ++c) {
    const int32_t k = c - table.C1;
    TTableColumnDefinition from = TTableColumnDefinition::Create(u"", clearExisting ? k + 1 : -1);
    UString name;
    if (table.HeaderRowCount > 0) {
      name = HeaderText(cells, table.R1, c);
      // A blank header (a column gained by an insertion its cell never got
      // a name for) keeps the column's own name rather than failing.
      if (!clearExisting && cells) {
        const TCellValue header = cells->GetValue(table.R1, c);
        const TXlsxTableColumn& own = *FList[size_t(k)];
        // So does a header that still holds the value the file had there
        // beside another name of the column: a value without text, or a
        // text the file's formulas do not know the column by.
        if ((name.empty() && header.IsEmpty()) ||
            (own.HeaderAsReadKind == int32_t(header.ValueType()) && own.HeaderAsReadText == header.ToSimpleString()))
          name = own.Name;
      }
      if (k < defined) {
        from = definition->ColumnFromPos(k);
        if (clearExisting && from.Id < 1) from.Id = k + 1;
      }
    } else {
      if (!definition) continue;
      if (k >= defined) XlsMessages::ThrowException(TXlsErr::TableColumnsDontMatchRange, {table.Name});
      from = definition->ColumnFromPos(k);
      name = from.Name;
    }
    // The column itself.
    const UString ref = CellRef(table.R1, c);
    if (name.empty()) XlsMessages::ThrowException(TXlsErr::TableHeadersMustBeStrings, {ref});
    const auto [taken, isNew] = used.try_emplace(platform::SimpleFoldCase(name), ref);
    if (!isNew) XlsMessages::ThrowException(TXlsErr::TableHeadersMustBeUnique, {taken->second, ref});
    if (clearExisting) FList.push_back(std::make_unique<TXlsxTableColumn>());
    TXlsxTableColumn& column = *FList[size_t(k)];
    column.Name = std::move(name);
    if (from.Id >= 1) column.Id = from.Id;
    if (from.CalculatedColumnFormula) {
      column.CalculatedColumnFormulaTmp = FormulaOf(*from.CalculatedColumnFormula);
      column.CalculatedColumnFormula.reset();
    }
    if (table.TotalsRowCount <= 0) {
      if (from.TotalsRowFormula) {
        column.TotalsRowFormulaTmp = FormulaOf(*from.TotalsRowFormula);
        column.TotalsRowFormula.reset();
        column.TotalsRowFormulaTmp.reset();
      }
      if (from.TotalsRowFunction != TTotalsRowFunction::None)
        column.TotalsRowFunction = FromTotalsRowFunction(from.TotalsRowFunction);
      if (!from.TotalsRowLabel.empty()) column.TotalsRowLabel = from.TotalsRowLabel;
      if (!from.TotalsRowCellStyle.empty()) column.TotalsRowCellStyle = from.TotalsRowCellStyle;
    }
    if (!from.DataCellStyle.empty()) column.DataCellStyle = from.DataCellStyle;
    // The totals row of the sheet.
    if (hasTotals && cells) {
      const TCellValue v = cells->GetValue(table.R2, c);
      if (v.IsFormula()) {
        SetTotalFunction(table, column, v.AsFormula().Text(), cells, table.R2, c);
      } else if (!v.IsEmpty() || clearExisting) {
        column.TotalsRowLabel = v.ToSimpleString();
        column.TotalsRowFunction = TTableTotalsRowFunction::None;
        column.TotalsRowFormula.reset();
      }
    }
  }
}

// --- One table ---------------------------------------------------------------

void TXlsxTable::ArrangeInsertRange(const TXlsCellRange& block, int32_t rowCount, int32_t colCount,
                                    TSheetInfo* /*sheetInfo*/, TCellList* cells) {
  const int32_t maxRow = TZozConsts::Max_Rows(), maxCol = TZozConsts::Max_Columns();
  const int32_t oldR1 = R1, oldR2 = R2;
  const bool deleting = rowCount < 0 || colCount < 0;
  // Rows move only when the table's columns lie within the block's.
  if (rowCount != 0 && block.Left <= C1 && C2 <= block.Right) {
    const int32_t shift = rowCount * block.RowCount();
    if (R1 >= block.Top) {
      const int64_t r = int64_t(R1) + shift;
      if (r > maxRow) XlsMessages::ThrowException(TXlsErr::ErrTooManyRows, {r + 1, int64_t(maxRow) + 1});
      R1 = int32_t(std::max<int64_t>({r, block.Top, 0}));
    }
    if (R2 >= block.Top && !(R2 == maxRow && shift < 0)) {
      int64_t r = int64_t(R2) + shift;
      if (deleting && R2 <= block.Bottom) r = int64_t(block.Top) - 1;
      R2 = int32_t(std::max<int64_t>(std::min<int64_t>(r, maxRow), R1));
    }
  }
  // Columns move only when the table's rows, as they were, lie within the block's.
  if (colCount != 0 && block.Top <= oldR1 && oldR2 <= block.Bottom) {
    const int32_t shift = colCount * block.ColCount();
    if (C1 >= block.Left) {
      const int64_t c = int64_t(C1) + shift;
      if (c > maxCol) XlsMessages::ThrowException(TXlsErr::ErrTooManyColumns, {c + 1, int64_t(maxCol) + 1});
      C1 = int32_t(std::max<int64_t>({c, block.Left, 0}));
    }
    if (C2 >= block.Left && !(C2 == maxCol && shift < 0)) {
      int64_t c = int64_t(C2) + shift;
      if (deleting && C2 <= block.Right) c = int64_t(block.Left) - 1;
      C2 = int32_t(std::max<int64_t>(std::min<int64_t>(c, maxCol), C1));
    }
  }
  if (AutoFilter) {
    TXlsxTable filter;
    filter.SetRef(AutoFilter->Ref);
    filter.ArrangeInsertRange(block, rowCount, colCount, nullptr, nullptr);
    AutoFilter->Ref = filter.GetRange();
  }
  if (Columns.Count() == 0) return;  // a table read without columns keeps none

  const int32_t width = C2 - C1 + 1;
  int32_t i = block.Left - C1;
  if (width < Columns.Count()) {
    Columns.RemoveRange(i, Columns.Count() - width);
  } else if (width > Columns.Count()) {
    i = std::clamp(i, 1, Columns.Count());
    int32_t j = Columns.CalcNewId();
    while (Columns.Count() < width) {
      std::unique_ptr<TXlsxTableColumn> copy = Columns.Item(i - 1)->Clone(nullptr);
      copy->Name = TXlsxTableColumnList::UniqueName(j);
      copy->Id = j;
      copy->UniqueName.clear();
      // The header cell of the gained column is blank; it takes the new
      // name so that the table stays valid.
      if (cells && HeaderRowCount > 0 && cells->GetValue(R1, C1 + i).IsEmpty())
        cells->SetValue(R1, C1 + i, copy->Name, -1);
      Columns.Insert(i, std::move(copy));
      ++j;
      ++i;
    }
  }
}

bool TXlsxTable::DeleteRange(const TXlsCellRange& block, int32_t rowCount, int32_t colCount, TSheetInfo* sheetInfo) {
  if (Inside(block)) return true;
  // References into the deleted cells become #REF!; those after them move.
  ForEachFormula([&](TParsedTokenList& tokens) {
    TTokenManipulator::ArrangeInsertAndCopyRange(tokens, block, -1, -1, -rowCount, -colCount, 0, 0,
                                                 OrThisSheet(sheetInfo), true, nullptr);
  });
  ArrangeInsertRange(block, -rowCount, -colCount, sheetInfo, nullptr);
  return false;
}

std::unique_ptr<TXlsxTable> TXlsxTable::CloneTable(TSheetInfo* sheetInfo, int32_t rowOffset, int32_t colOffset,
                                                   TXlsxTableCache* cache,
                                                   const TNameExists& isDefinedName) const {
  auto t = std::make_unique<TXlsxTable>();
  t->R1 = R1 + rowOffset;
  t->R2 = R2 + rowOffset;
  t->C1 = C1 + colOffset;
  t->C2 = C2 + colOffset;
  t->Id = Id;
  t->Name = Name;
  t->DisplayName = DisplayName;
  t->Comment = Comment;
  t->TableType = TableType;
  t->HeaderRowCount = HeaderRowCount;
  t->InsertRow = InsertRow;
  t->InsertRowShift = InsertRowShift;
  t->TotalsRowCount = TotalsRowCount;
  t->TotalsRowShown = TotalsRowShown;
  t->IsPublished = IsPublished;
  t->HeaderRowDxfId = CopyDxf(sheetInfo, HeaderRowDxfId);
  t->DataDxfId = CopyDxf(sheetInfo, DataDxfId);
  t->TotalsRowDxfId = CopyDxf(sheetInfo, TotalsRowDxfId);
  t->HeaderRowBorderDxfId = CopyDxf(sheetInfo, HeaderRowBorderDxfId);
  t->TableBorderDxfId = CopyDxf(sheetInfo, TableBorderDxfId);
  t->TotalsRowBorderDxfId = CopyDxf(sheetInfo, TotalsRowBorderDxfId);
  t->HeaderRowCellStyle = HeaderRowCellStyle;
  t->DataCellStyle = DataCellStyle;
  t->TotalsRowCellStyle = TotalsRowCellStyle;
  t->ConnectionId = ConnectionId;
  t->SheetID = (sheetInfo && sheetInfo->DestSheet) ? TSheet::Of(sheetInfo->DestSheet)->SheetID : SheetID;
  if (StyleInfo) t->StyleInfo = std::make_unique<TTableStyleInfo>(*StyleInfo);
  if (AutoFilter) {
    t->AutoFilter = std::make_unique<TXlsxAutoFilter>();
    t->AutoFilter->Ref = AutoFilter->Ref.Offset(AutoFilter->Ref.Top + rowOffset, AutoFilter->Ref.Left + colOffset);
    t->AutoFilter->FutureStorage = TFutureStorage::Clone(AutoFilter->FutureStorage.get());
  }
  t->KeptAutoFilter = TFutureStorage::Clone(KeptAutoFilter.get());
  t->SortState = TFutureStorage::Clone(SortState.get());
  if (QueryTable) t->QueryTable = std::make_unique<TXlsxQueryTable>(*QueryTable);
  t->FutureStorage = TFutureStorage::Clone(FutureStorage.get());
  t->OriginalName = DisplayName;
  if (cache) {
    cache->Add(t.get(), isDefinedName);
    t->Id = cache->GetNextId();
  }
  return t;
}

void TXlsxTable::AdaptCloneTable(TSheetInfo* sheetInfo, const TXlsxTable& source, int32_t rowOffset,
                                 int32_t colOffset, const TXlsCellRange& sourceRange) {
  Columns.Clear();
  for (const auto& c : source.Columns) Columns.Add(c->Clone(sheetInfo, rowOffset, colOffset, sourceRange));
}

void TXlsxTable::ValidateTableName(const UString& name) {
  bool isInternal = false;
  if (!TXlsNamedRange::IsValidRangeName(name, isInternal) || isInternal)
    XlsMessages::ThrowException(TXlsErr::TableNameInvalid, {name});
}

TTableDefinition TXlsxTable::ToTableDefinition(const TCellList* cells) const {
  TTableDefinition d;
  d.Set_Name(DisplayName);
  d.Set_Range(GetRange().Inc());
  d.Set_Comment(Comment);
  if (StyleInfo) d.Set_Style(StyleInfo->ToTableStyle());
  d.Set_HasHeaderRow(HeaderRowCount > 0);
  d.Set_HasTotalsRow(TotalsRowCount > 0);
  d.Set_HasAutofilter(AutoFilter && !AutoFilter->Ref.IsNull());
  auto formula = [cells](const std::unique_ptr<TTableTotalFormula>& f,
                         const std::optional<TTableFormula>& held) -> std::optional<TTableFormula> {
    const UString text = TableFormulaText(f.get(), held, cells, false);
    if (text.empty()) return std::nullopt;
    return TTableFormula::Create(text, f ? f->IsArray : held->FIsArray);
  };
  for (const auto& c : Columns) {
    TTableColumnDefinition cd = TTableColumnDefinition::Create(c->Name, c->Id);
    cd.CalculatedColumnFormula = formula(c->CalculatedColumnFormula, c->CalculatedColumnFormulaTmp);
    cd.TotalsRowFormula = formula(c->TotalsRowFormula, c->TotalsRowFormulaTmp);
    cd.DataCellStyle = c->DataCellStyle;
    cd.HeaderRowCellStyle = c->HeaderRowCellStyle;
    cd.TotalsRowCellStyle = c->TotalsRowCellStyle;
    cd.TotalsRowFunction = ToTotalsRowFunction(c->TotalsRowFunction);
    cd.TotalsRowLabel = c->TotalsRowLabel;
    d.AddColumn(cd);
  }
  return d;
}

std::unique_ptr<TXlsxTable> TXlsxTable::FromTableDefinition(const TTableDefinition& definition, int32_t id,
                                                            const TGUID& sheetId, const TCellList* cells) {
  ValidateTableName(definition.Get_Name());
  auto t = std::make_unique<TXlsxTable>();
  t->DisplayName = t->Name = definition.Get_Name();
  t->Id = id;
  t->SheetID = sheetId;
  t->SetFromTableDefinition(definition, cells);
  return t;
}

void TXlsxTable::NoteHeadersAsRead(const TCellList& cells, bool otherTexts) {
  if (HeaderRowCount <= 0) return;
  for (int32_t c = C1; c <= C2 && c - C1 < Columns.Count(); ++c) {
    TXlsxTableColumn& column = *Columns.Item(c - C1);
    const TCellValue header = cells.GetValue(R1, c);
    if (column.Name.empty() || header.IsEmpty() || header.IsFormula()) continue;
    if (header.IsString() && !otherTexts) continue;
    // A text that names the column (in any case) is its name already.
    if (header.IsString() &&
        platform::SimpleFoldCase(header.ToSimpleString()) == platform::SimpleFoldCase(column.Name))
      continue;
    column.HeaderAsReadKind = int32_t(header.ValueType());
    column.HeaderAsReadText = header.ToSimpleString();
  }
}

void TXlsxTable::SetFromTableDefinition(const TTableDefinition& definition, const TCellList* cells) {
  SetRef(definition.Get_Range().Dec());
  Comment = definition.Get_Comment();
  StyleInfo = TTableStyleInfo::FromTableStyle(definition.Get_Style());
  HeaderRowCount = definition.Get_HasHeaderRow() ? 1 : 0;
  TotalsRowCount = definition.Get_HasTotalsRow() ? 1 : 0;
  TotalsRowShown = definition.Get_HasTotalsRow();
  AutoFilter.reset();
  if (definition.Get_HasAutofilter()) {
    AutoFilter = std::make_unique<TXlsxAutoFilter>();
    AutoFilter->Ref = TXlsCellRange::Create(R1, C1, TotalsRowCount > 0 ? R2 - 1 : R2, C2);
  }
  ConnectionId = -1;
  HeaderRowDxfId = DataDxfId = TotalsRowDxfId = HeaderRowBorderDxfId = TableBorderDxfId = TotalsRowBorderDxfId = -1;
  Columns.UpdateColumns(*this, &definition, cells, true);
}

namespace {

bool IsNameChar(char16_t c) { return Char_IsLetterOrDigit(c) || c == u'_' || c == u'.' || c == u'\\'; }

}  // namespace

UString RenameTableInFormulaText(const UString& text, const UString& oldName, const UString& newName) {
  UString out;
  bool inString = false;
  for (size_t i = 0; i < text.size();) {
    const char16_t c = text[i];
    if (c == u'"') inString = !inString;
    if (!inString && (i == 0 || !IsNameChar(text[i - 1])) && i + oldName.size() < text.size() &&
        text[i + oldName.size()] == u'[' && SameName(std::u16string_view(text).substr(i, oldName.size()), oldName)) {
      out += newName;
      i += oldName.size();
      continue;
    }
    out += c;
    ++i;
  }
  return out;
}

void TXlsxTable::ArrangeRenameTable(const UString& oldName, const UString& newName) {
  if (oldName.empty()) return;
  for (const auto& c : Columns) {
    c->ForEachFormula([&](TParsedTokenList& tokens) { tokens.ArrangeRenameTable(oldName, newName); });
    for (std::optional<TTableFormula>* held : {&c->CalculatedColumnFormulaTmp, &c->TotalsRowFormulaTmp})
      if (*held) (*held)->FFormula = RenameTableInFormulaText((*held)->FFormula, oldName, newName);
  }
}

// --- The tables of a sheet ---------------------------------------------------

TXlsxTable* TXlsxTableList::FindTable(int32_t row, int32_t col) const {
  for (const auto& t : FList)
    if (t->Contains(row, col)) return t.get();
  return nullptr;
}

UString TXlsxTableList::FindTableName(int32_t row, int32_t col) const {
  const TXlsxTable* t = FindTable(row, col);
  return t ? t->Name : UString();
}

UString TXlsxTableList::FindCopiedTo(const UString& origName) const {
  for (const auto& t : FList)
    if (t->OriginalName == origName) return t->DisplayName;
  return origName;
}

UString TXlsxTableList::FindCopiedTo(const UString& origName, const TXlsCellRange& cellRange) const {
  for (const auto& t : FList)
    if (t->OriginalName == origName && cellRange.Contains(t->R1, t->C1)) return t->DisplayName;
  return origName;
}

void TXlsxTableList::InsertAndCopyRange(const TXlsCellRange& sourceRange, int32_t destRow, int32_t destCol,
                                        int32_t rowCount, int32_t colCount, TRangeCopyMode copyMode,
                                        TZozInsertMode insertMode, TSheetInfo* sheetInfo, TXlsxTableCache* cache,
                                        TCellList* cells) {
  const int32_t originals = CopyTablesOfRange(sourceRange, destRow, destCol, rowCount, colCount, copyMode, sheetInfo,
                                              cache);
  ArrangeInsertRange(sourceRange, destRow, destCol, rowCount, colCount, insertMode, sheetInfo, cells, originals);
}

int32_t TXlsxTableList::CopyTablesOfRange(const TXlsCellRange& sourceRange, int32_t destRow, int32_t destCol,
                                          int32_t rowCount, int32_t colCount, TRangeCopyMode copyMode,
                                          TSheetInfo* sheetInfo, TXlsxTableCache* cache) {
  const int32_t originals = Count();
  if (copyMode == TRangeCopyMode::None) return originals;
  // From the last to the first, as the copies are appended.
  for (int32_t index = originals - 1; index >= 0; --index) {
    TXlsxTable* table = FList[size_t(index)].get();
    if (!table->Inside(sourceRange)) continue;
    auto copy = [&](int32_t rowOffset, int32_t colOffset) {
      std::unique_ptr<TXlsxTable> c = table->CloneTable(sheetInfo, rowOffset, colOffset, cache, {});
      c->AdaptCloneTable(sheetInfo, *table, rowOffset, colOffset, sourceRange);
      AddTable(std::move(c));
    };
    // Each copy lands where the copied cells land.
    for (int32_t k = 0; k < rowCount; ++k)
      copy(destRow - sourceRange.Top + k * sourceRange.RowCount(), destCol - sourceRange.Left);
    for (int32_t k = 0; k < colCount; ++k)
      copy(destRow - sourceRange.Top, destCol - sourceRange.Left + k * sourceRange.ColCount());
  }
  return originals;
}

void TXlsxTableList::ArrangeInsertRange(const TXlsCellRange& sourceRange, int32_t destRow, int32_t destCol,
                                        int32_t rowCount, int32_t colCount, TZozInsertMode insertMode,
                                        TSheetInfo* sheetInfo, TCellList* cells, int32_t tableCount) {
  if (insertMode == TZozInsertMode::NoneDown || insertMode == TZozInsertMode::NoneRight) return;
  const TXlsCellRange block = sourceRange.OffsetForIns(destRow, destCol, insertMode);
  for (int32_t index = std::min(tableCount, Count()) - 1; index >= 0; --index) {
    TXlsxTable* table = FList[size_t(index)].get();
    // The formulas first: a column the table gains copies its left
    // neighbour's formulas as they are after the change.
    table->ForEachFormula([&](TParsedTokenList& tokens) {
      TTokenManipulator::ArrangeInsertAndCopyRange(tokens, block, -1, -1, rowCount, colCount, 0, 0,
                                                   OrThisSheet(sheetInfo), true, nullptr);
    });
    table->ArrangeInsertRange(block, rowCount, colCount, sheetInfo, cells);
  }
}

void TXlsxTableList::DeleteRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount,
                                 TSheetInfo* sheetInfo, TXlsxTableCache* cache) {
  for (int32_t index = Count() - 1; index >= 0; --index)
    if (FList[size_t(index)]->DeleteRange(range, rowCount, colCount, sheetInfo)) RemoveTable(index, cache);
}

void TXlsxTableList::CopyTo(TXlsxTableList& dest, TSheetInfo* sheetInfo, TXlsxTableCache* cache) const {
  for (const auto& t : FList) {
    std::unique_ptr<TXlsxTable> c = t->CloneTable(sheetInfo, 0, 0, cache, {});
    c->AdaptCloneTable(sheetInfo, *t);
    dest.AddTable(std::move(c));
  }
}

void TXlsxTableList::ArrangeInsertFormulas(const TXlsCellRange& block, int32_t rowCount, int32_t colCount,
                                           TSheetInfo& sheetInfo) {
  for (const auto& t : FList)
    t->ForEachFormula([&](TParsedTokenList& tokens) {
      TTokenManipulator::ArrangeInsertAndCopyRange(tokens, block, -1, -1, rowCount, colCount, 0, 0, sheetInfo, true,
                                                   nullptr);
    });
}

void TXlsxTableList::ArrangeMoveFormulas(const TXlsCellRange& range, int32_t newRow, int32_t newCol,
                                         TSheetInfo& sheetInfo) {
  for (const auto& t : FList)
    t->ForEachFormula([&](TParsedTokenList& tokens) {
      TTokenManipulator::ArrangeMoveRange(tokens, range, -1, -1, newRow, newCol, sheetInfo, nullptr);
    });
}

void TXlsxTableList::ArrangeCopySheet(TSheetInfo& sheetInfo) {
  for (const auto& t : FList)
    t->ForEachFormula([&](TParsedTokenList& tokens) { TTokenManipulator::ArrangeInsertSheets(tokens, sheetInfo); });
}

void TXlsxTableList::UpdateDeletedRanges(TDeletedRanges& deletedRanges) {
  for (const auto& t : FList)
    t->ForEachFormula([&](TParsedTokenList& tokens) {
      TTokenManipulator::UpdateDeletedRanges(tokens, deletedRanges, deletedRanges.Names());
    });
}

void TXlsxTableList::Clear(TXlsxTableCache* cache) {
  if (cache)
    for (const auto& t : FList) cache->Remove(t->DisplayName, t.get());
  FList.clear();
}

void TXlsxTableList::RemoveTable(int32_t index, TXlsxTableCache* cache) {
  if (index < 0 || index >= Count()) return;
  if (cache) cache->Remove(FList[size_t(index)]->DisplayName, FList[size_t(index)].get());
  FList.erase(FList.begin() + index);
}

void TXlsxTableList::RemoveTable(const UString& name, TXlsxTableCache* cache) {
  for (int32_t i = 0; i < Count(); ++i)
    if (FList[size_t(i)]->DisplayName == name) {
      RemoveTable(i, cache);
      return;
    }
  TZozMessages::ThrowException(TZozErr::ErrTableNotFound, {name});
}

void TXlsxTableList::RenameTable(const UString& existingName, UString& newName, TXlsxTableCache* cache,
                                 const TNameExists& isDefinedName) {
  if (!SameName(newName, existingName)) TXlsxTable::ValidateTableName(newName);
  TXlsxTable* found = nullptr;
  for (const auto& t : FList)
    if (SameName(t->DisplayName, existingName)) {
      found = t.get();
      break;
    }
  if (!found) TZozMessages::ThrowException(TZozErr::ErrTableNotFound, {existingName});
  const UString oldName = found->DisplayName;
  if (cache) {
    cache->Rename(oldName, newName, isDefinedName);
  } else {
    found->Name = newName;
    found->DisplayName = newName;
  }
}

void TXlsxTableList::ArrangeRenameTable(const UString& oldName, const UString& newName) {
  for (const auto& t : FList) t->ArrangeRenameTable(oldName, newName);
}

TZozFormat TXlsxTableList::ModifyFormat(const TZozFormat& format, int32_t row, int32_t col,
                                        const TWorkbookGlobals& globals) const {
  const TXlsxTable* t = FindTable(row, col);
  return t ? t->ModifyFormat(row, col, format, globals) : TZozFormat::Null();
}

// --- The workbook's cache ----------------------------------------------------

int32_t TXlsxTableCache::GetId(const UString& tableName) const {
  int32_t lo = 0, hi = Count() - 1;
  while (lo <= hi) {
    const int32_t mid = lo + (hi - lo) / 2;
    const int32_t c = CompareNames(FList[size_t(mid)].first, tableName);
    if (c == 0) return mid;
    if (c < 0)
      lo = mid + 1;
    else
      hi = mid - 1;
  }
  return ~lo;
}

bool TXlsxTableCache::TryGetTable(const UString& tableName, TXlsxTable*& table) const {
  const int32_t i = GetId(tableName);
  table = i >= 0 ? FList[size_t(i)].second : nullptr;
  return table != nullptr;
}

TXlsxTable* TXlsxTableCache::Find(std::u16string_view name) const {
  TXlsxTable* t = nullptr;
  TryGetTable(UString(name), t);
  return t;
}

TGUID TXlsxTableCache::GetSheet(const UString& tableName) const {
  TXlsxTable* t = nullptr;
  if (!TryGetTable(tableName, t)) TZozMessages::ThrowException(TZozErr::ErrTableNotFound, {tableName});
  return t->SheetID;
}

void TXlsxTableCache::SplitName(const UString& name, UString& base, int64_t& number) {
  if (name.empty()) {
    base.clear();
    number = 0;
    return;
  }
  size_t end = name.size();
  while (end > 0 && name[end - 1] >= u'0' && name[end - 1] <= u'9') --end;
  base = name.substr(0, end);
  number = 1;
  if (end == name.size()) return;
  const std::string digits = platform::Utf16ToUtf8(std::u16string_view(name).substr(end));
  int64_t n = 0;
  const auto res = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  number = res.ec == std::errc() ? n : INT64_MAX / 2;
}

namespace {
int64_t MaxIdWithoutRepeatedName(const TNameExists& isDefinedName, const UString& text, int64_t start) {
  int64_t n = start;
  while (isDefinedName && isDefinedName(text + DecimalText(n + 1))) ++n;
  return n;
}
}  // namespace

UString TXlsxTableCache::GetNewName(const UString& name, const TNameExists& isDefinedName) const {
  UString candidate = name;
  while (!Contains(candidate)) {
    if (!isDefinedName || !isDefinedName(candidate)) return candidate;
    candidate = name + DecimalText(MaxIdWithoutRepeatedName(isDefinedName, name, 0) + 1);
  }
  UString base;
  int64_t maxNumber = 0;
  SplitName(candidate, base, maxNumber);
  // Every entry that shares the base (ignoring case, like the cache) lies
  // next to the candidate in the sorted list, but a longer base between
  // them may not; so all entries are visited.
  for (const auto& [entry, table] : FList) {
    UString entryBase;
    int64_t n = 0;
    SplitName(entry, entryBase, n);
    if (SameName(entryBase, base) && n > maxNumber) maxNumber = n;
  }
  // The result must be free in the cache too.
  for (;;) {
    const int64_t n = MaxIdWithoutRepeatedName(isDefinedName, base, maxNumber);
    UString result = base + DecimalText(n + 1);
    if (!Contains(result)) return result;
    maxNumber = n + 1;
  }
}

void TXlsxTableCache::Add(TXlsxTable* table, const TNameExists& isDefinedName) {
  table->DisplayName = GetNewName(table->DisplayName, isDefinedName);
  table->Name = table->DisplayName;
  const int32_t at = GetId(table->DisplayName);
  FList.insert(FList.begin() + (at >= 0 ? at : ~at), {table->DisplayName, table});
  UpdateMaxId(table->Id);
}

void TXlsxTableCache::Remove(const UString& displayName, const TXlsxTable* table) {
  const int32_t i = GetId(displayName);
  if (i >= 0 && (!table || FList[size_t(i)].second == table)) FList.erase(FList.begin() + i);
}

void TXlsxTableCache::Rename(const UString& oldName, UString& newName, const TNameExists& isDefinedName) {
  const int32_t i = GetId(oldName);
  if (i < 0) TZozMessages::ThrowException(TZozErr::ErrTableNotFound, {oldName});
  TXlsxTable* table = FList[size_t(i)].second;
  FList.erase(FList.begin() + i);
  newName = GetNewName(newName, isDefinedName);
  table->Name = newName;
  table->DisplayName = newName;
  const int32_t at = GetId(newName);
  FList.insert(FList.begin() + (at >= 0 ? at : ~at), {newName, table});
}

}  // namespace dedodiv
