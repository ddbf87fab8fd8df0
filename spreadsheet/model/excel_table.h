#pragma once
// The Excel tables (list objects) of a worksheet, the workbook's cache that
// finds a table by name, and the sheet's own autofilter.
//
// A table follows every insertion, deletion and copy on its sheet (the
// sheet's range operations call its list), keeps a unique name through the
// cache, converts to and from the public table definition, and gives the
// format its table style paints onto a cell (excel_table_format.cpp).
//
// Calculated-column and totals-row formulas are token lists: read relative
// to the table's top-left cell, they hold their references as positions,
// print back from A1 and follow every insertion, deletion, move and copy of
// the cells they refer to, and the copy of their sheet. A formula that
// could not be parsed (or came in without a workbook to parse it) is held
// as its text and written back as it came.
// Children no field takes are kept whole for the save. The cache borrows
// the tables; their sheets own them, and take their names out of it when
// they go.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "spreadsheet/core/base64_uri.h"
#include "spreadsheet/core/core_enums.h"
#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/values/zoz_format.h"
#include "spreadsheet/model/query_tables.h"
#include "spreadsheet/package/future_storage.h"
#include "spreadsheet/values/cell_range.h"
#include "spreadsheet/values/table_definition.h"

namespace dedodiv {

using UString = std::u16string;

class TSheetInfo;
class TCellList;
class TWorkbookGlobals;
class TDeletedRanges;

// Whether a name is taken by something other than a table (a defined name).
using TNameExists = std::function<bool(const UString&)>;

enum class TTableType : int32_t { Worksheet = 0, Xml = 1, Query = 2 };
enum class TTableTotalsRowFunction : int32_t {
  None = 0, Sum = 1, Min = 2, Max = 3, Average = 4, Count = 5, CountNums = 6, StdDev = 7, Variance = 8, Custom = 9
};

// The word of a totals function in a table part ("sum", "var", ...); the
// empty text for None and outside the enumeration.
UString TotalsRowFunctionWord(TTableTotalsRowFunction function);

struct TTableTotalFormula {
  std::unique_ptr<TParsedTokenList> Tokens;
  bool IsArray = false;

  TTableTotalFormula() = default;
  TTableTotalFormula(std::unique_ptr<TParsedTokenList> tokens, bool isArray)
      : Tokens(std::move(tokens)), IsArray(isArray) {}
  bool IsEmpty() const { return !Tokens || Tokens->IsEmpty(); }
  // A copy for the context's destination workbook whose references move as
  // a copy of sourceRange by the offsets does.
  std::unique_ptr<TTableTotalFormula> Clone(TSheetInfo* sheetInfo, int32_t rowOffset, int32_t colOffset,
                                            const TXlsCellRange& sourceRange) const;
};

// The text of a column formula without "=", printed from A1 against the
// workbook of the cells (none without cells); the held text when the
// formula has no tokens.
UString TableFormulaText(const TTableTotalFormula* formula, const std::optional<TTableFormula>& heldText,
                         const TCellList* cells, bool writingXlsx);

// The formula text with every structured reference to oldName (the name,
// in any case, right before "[" and not part of a longer name or of a
// string literal) naming newName: for formulas held as text.
UString RenameTableInFormulaText(const UString& text, const UString& oldName, const UString& newName);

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

  TTableStyle ToTableStyle() const {
    return TTableStyle::Create(Name, ShowColumnStripes, ShowFirstColumn, ShowLastColumn, ShowRowStripes);
  }
  static std::unique_ptr<TTableStyleInfo> FromTableStyle(const TTableStyle& style) {
    return std::make_unique<TTableStyleInfo>(TTableStyleInfo{style.Name, style.ShowFirstColumn, style.ShowLastColumn,
                                                             style.ShowRowStripes, style.ShowColumnStripes});
  }
};

// The public totals functions and the model's convert one to one; another
// value raises "Invalid totalsRowFunction".
TTotalsRowFunction ToTotalsRowFunction(TTableTotalsRowFunction value);
TTableTotalsRowFunction FromTotalsRowFunction(TTotalsRowFunction value);

struct TXlsxAutoFilter {
  TXlsCellRange Ref;  // 0-based
  std::unique_ptr<TFutureStorage> FutureStorage;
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
  // Formulas held as text (without "=") where there are no tokens: from a
  // definition, or read without a workbook to parse them or refused by the
  // parser. They are written back as they are and do not move.
  std::optional<TTableFormula> CalculatedColumnFormulaTmp;
  std::optional<TTableFormula> TotalsRowFormulaTmp;
  std::unique_ptr<TTableColumnXmlProp> XmlProps;
  std::unique_ptr<TFutureStorage> FutureStorage;
  // The header cell of a file that held a value but no text (a number, a
  // truth value, an error), or another text, beside the name the file gave
  // the column: its kind (a TCellValueType, -1 for none) and its text. While the cell holds
  // that very value the column keeps the file's name, so a workbook read
  // saves as it came; any other value that is not text refuses the save.
  int32_t HeaderAsReadKind = -1;
  UString HeaderAsReadText;

  // A copy that owns all its parts; DXF ids go through the context's
  // CopyDXF when one is given. The formulas are copied for the context's
  // workbook and move as a copy of sourceRange by the offsets does.
  std::unique_ptr<TXlsxTableColumn> Clone(TSheetInfo* sheetInfo, int32_t rowOffset = 0, int32_t colOffset = 0,
                                          const TXlsCellRange& sourceRange = TXlsCellRange::Create(0, 0, -1, -1)) const;
  // The tokens of each of the two formulas the column has.
  template <typename F>
  void ForEachFormula(F&& f) {
    for (TTableTotalFormula* formula : {CalculatedColumnFormula.get(), TotalsRowFormula.get()})
      if (formula && formula->Tokens) f(*formula->Tokens);
  }
};

class TXlsxTable;

// The columns of a table, left to right; owns them.
class TXlsxTableColumnList {
 public:
  int32_t Count() const { return int32_t(FList.size()); }
  size_t size() const { return FList.size(); }
  TXlsxTableColumn* Item(int32_t index) const { return FList.at(size_t(index)).get(); }
  const std::unique_ptr<TXlsxTableColumn>& operator[](size_t index) const { return FList[index]; }
  auto begin() const { return FList.begin(); }
  auto end() const { return FList.end(); }
  void Add(std::unique_ptr<TXlsxTableColumn> column) { FList.push_back(std::move(column)); }
  void Insert(int32_t index, std::unique_ptr<TXlsxTableColumn> column);
  void RemoveRange(int32_t index, int32_t count);
  void Clear() { FList.clear(); }

  // The first id above every column's id and above n of every name
  // "ColumnN" (ignoring case), and at least Count + 1.
  int32_t CalcNewId() const;
  static UString UniqueName(int32_t n);

  // The columns from the header cells, and from the definition when one is
  // given (it supplies ids, formulas, styles and totals, and the names of a
  // table without header row). With clearExisting the columns are made
  // anew; otherwise (before a save) the count must equal the table's width
  // (error 99). A header that is not text fails (96) unless, when not
  // clearing, it is blank and the column has a name, which is then kept;
  // two equal names fail (97). A shown totals row gives each column its
  // label, or its function from a SUBTOTAL formula over the column.
  void UpdateColumns(const TXlsxTable& table, const TTableDefinition* definition, const TCellList* cells,
                     bool clearExisting);
  void UpdateColumns(const TXlsxTable& table, const TCellList* cells) { UpdateColumns(table, nullptr, cells, false); }

 private:
  std::vector<std::unique_ptr<TXlsxTableColumn>> FList;
};

class TXlsxTableCache;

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
  TXlsCellRange GetRange() const { return TXlsCellRange::Create(R1, C1, R2, C2); }
  // The whole table lies inside the range.
  bool Inside(const TXlsCellRange& range) const {
    return range.Top <= R1 && range.Left <= C1 && R2 <= range.Bottom && C2 <= range.Right;
  }
  bool Contains(int32_t row, int32_t col) const { return row >= R1 && row <= R2 && col >= C1 && col <= C2; }

  int32_t Id = -1;
  UString Name;
  UString DisplayName;
  // The display name of the table this one was copied from.
  UString OriginalName;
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
  TXlsxTableColumnList Columns;
  std::unique_ptr<TTableStyleInfo> StyleInfo;
  std::unique_ptr<TXlsxAutoFilter> AutoFilter;
  // An autofilter without a range, kept whole as read and written back in
  // the autofilter's place.
  std::unique_ptr<TFutureStorage> KeptAutoFilter;
  // The table's own sort state, kept whole as read.
  std::unique_ptr<TFutureStorage> SortState;
  std::unique_ptr<TXlsxQueryTable> QueryTable;
  std::unique_ptr<TFutureStorage> FutureStorage;

  void AddColumn(std::unique_ptr<TXlsxTableColumn> column) { Columns.Add(std::move(column)); }
  // The totals rows that are shown.
  int32_t Get_TotalsRowRealCount() const { return TotalsRowShown ? TotalsRowCount : 0; }

  // The range follows an insertion (positive counts) or deletion (negative)
  // of the block; a column inserted strictly inside adds a column named
  // "ColumnN" copied from its left neighbour, whose blank header cell then
  // takes that name when cells are given.
  void ArrangeInsertRange(const TXlsCellRange& block, int32_t rowCount, int32_t colCount, TSheetInfo* sheetInfo,
                          TCellList* cells);
  // True (and nothing changed) when the table lies inside the deleted block.
  bool DeleteRange(const TXlsCellRange& block, int32_t rowCount, int32_t colCount, TSheetInfo* sheetInfo);
  // A copy moved by the offsets, without columns (AdaptCloneTable adds
  // them), registered in the cache under a free name with a new id.
  std::unique_ptr<TXlsxTable> CloneTable(TSheetInfo* sheetInfo, int32_t rowOffset, int32_t colOffset,
                                         TXlsxTableCache* cache, const TNameExists& isDefinedName) const;
  // The copy's columns, their formulas moved as a copy of sourceRange by
  // the offsets.
  void AdaptCloneTable(TSheetInfo* sheetInfo, const TXlsxTable& source, int32_t rowOffset = 0, int32_t colOffset = 0,
                       const TXlsCellRange& sourceRange = TXlsCellRange::Create(0, 0, -1, -1));

  // Raises TableNameInvalid for a name that is no valid defined name.
  static void ValidateTableName(const UString& name);
  // Structured references to the table oldName in the column formulas name
  // newName instead.
  void ArrangeRenameTable(const UString& oldName, const UString& newName);

  // The public view, range 1-based. Column formulas held as tokens are
  // printed only when the cells are given.
  TTableDefinition ToTableDefinition(const TCellList* cells = nullptr) const;
  // Every column formula held as tokens.
  template <typename F>
  void ForEachFormula(F&& f) {
    for (const auto& c : Columns) c->ForEachFormula(f);
  }
  // A new table from a definition (its name checked first); the columns
  // come from the definition and the header cells.
  static std::unique_ptr<TXlsxTable> FromTableDefinition(const TTableDefinition& definition, int32_t id,
                                                         const TGUID& sheetId, const TCellList* cells);
  // Everything but the name, id and sheet taken from the definition.
  void SetFromTableDefinition(const TTableDefinition& definition, const TCellList* cells);
  // Header cells that hold a value but no text where the file named the
  // column (some writers leave a table's first row as data), or with
  // otherTexts a text other than the column's name (which the file's
  // formulas call it by): the save keeps the names while the cells keep
  // those values. Without otherTexts a text names its column, as in a
  // format whose formulas call no column by name.
  void NoteHeadersAsRead(const TCellList& cells, bool otherTexts);

  // The format the table's style gives the cell over its own format, or
  // the null format when the style changes nothing. Custom styles of the
  // globals win over built-in ones of the same name.
  TZozFormat ModifyFormat(int32_t row, int32_t col, const TZozFormat& cellFormat,
                          const TWorkbookGlobals& globals) const;
};

class TXlsxTableList {
 public:
  int32_t Count() const { return int32_t(FList.size()); }
  TXlsxTable* Item(int32_t index) const { return FList.at(size_t(index)).get(); }
  TXlsxTable* Last() const { return FList.empty() ? nullptr : FList.back().get(); }
  void AddTable(std::unique_ptr<TXlsxTable> table) { FList.push_back(std::move(table)); }

  // The first table holding the 0-based cell, or none.
  TXlsxTable* FindTable(int32_t row, int32_t col) const;
  UString FindTableName(int32_t row, int32_t col) const;
  // The display name of the first copy of the table (its top-left cell in
  // the range when one is given), else origName.
  UString FindCopiedTo(const UString& origName) const;
  UString FindCopiedTo(const UString& origName, const TXlsCellRange& cellRange) const;

  // Range operations of the sheet. The cache is the workbook's (may be
  // null); cells are the sheet's, whose header cells take the names of
  // columns an insertion adds.
  void InsertAndCopyRange(const TXlsCellRange& sourceRange, int32_t destRow, int32_t destCol, int32_t rowCount,
                          int32_t colCount, TRangeCopyMode copyMode, TZozInsertMode insertMode,
                          TSheetInfo* sheetInfo, TXlsxTableCache* cache, TCellList* cells);
  // The two halves of InsertAndCopyRange, for a sheet that copies its
  // tables before its cells (so copied formulas can name the copies):
  // the copies of the tables inside the source range, appended (the count
  // of tables before them is returned), then the first tableCount tables
  // following the insertion.
  int32_t CopyTablesOfRange(const TXlsCellRange& sourceRange, int32_t destRow, int32_t destCol, int32_t rowCount,
                            int32_t colCount, TRangeCopyMode copyMode, TSheetInfo* sheetInfo,
                            TXlsxTableCache* cache);
  void ArrangeInsertRange(const TXlsCellRange& sourceRange, int32_t destRow, int32_t destCol, int32_t rowCount,
                          int32_t colCount, TZozInsertMode insertMode, TSheetInfo* sheetInfo, TCellList* cells,
                          int32_t tableCount);
  void DeleteRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount, TSheetInfo* sheetInfo,
                   TXlsxTableCache* cache);
  // Copies every table into dest (a copied sheet), registered in the cache.
  // The copies' formulas are those of this list until ArrangeCopySheet.
  void CopyTo(TXlsxTableList& dest, TSheetInfo* sheetInfo, TXlsxTableCache* cache) const;

  // The column formulas of the tables after a change in the workbook:
  // cells inserted or deleted on another sheet (counts negative for a
  // deletion), a block moved on any sheet, the sheet copied (references to
  // the copied sheet follow the copy), or defined names deleted. Insertions
  // and deletions on the tables' own sheet move the formulas through
  // InsertAndCopyRange and DeleteRange.
  void ArrangeInsertFormulas(const TXlsCellRange& block, int32_t rowCount, int32_t colCount, TSheetInfo& sheetInfo);
  void ArrangeMoveFormulas(const TXlsCellRange& range, int32_t newRow, int32_t newCol, TSheetInfo& sheetInfo);
  void ArrangeCopySheet(TSheetInfo& sheetInfo);
  void UpdateDeletedRanges(TDeletedRanges& deletedRanges);

  void Clear(TXlsxTableCache* cache);
  void RemoveTable(int32_t index, TXlsxTableCache* cache);
  // ErrTableNotFound when no table has the display name (case-sensitive).
  void RemoveTable(const UString& name, TXlsxTableCache* cache);
  // newName becomes the name finally used.
  void RenameTable(const UString& existingName, UString& newName, TXlsxTableCache* cache,
                   const TNameExists& isDefinedName);
  // After a table of the workbook was renamed: every table of the sheet.
  void ArrangeRenameTable(const UString& oldName, const UString& newName);

  // The table style of the table holding the cell over the cell's format;
  // the null format when no table holds it or its style changes nothing.
  TZozFormat ModifyFormat(const TZozFormat& format, int32_t row, int32_t col, const TWorkbookGlobals& globals) const;

 private:
  std::vector<std::unique_ptr<TXlsxTable>> FList;
};

// The workbook's tables by display name, kept sorted ignoring case (ordinal)
// and searched by bisection, with the highest table id seen. It borrows the
// tables; their sheets own them.
class TXlsxTableCache {
 public:
  // Gives the table a free display name (Name follows it) and registers it.
  void Add(TXlsxTable* table, const TNameExists& isDefinedName = {});
  // Removes the entry of the name; with a table, only when the entry is
  // that table's.
  void Remove(const UString& displayName, const TXlsxTable* table = nullptr);
  // The table under oldName takes newName, made free first; newName becomes
  // the name used. ErrTableNotFound for an unknown oldName.
  void Rename(const UString& oldName, UString& newName, const TNameExists& isDefinedName = {});
  int32_t GetNextId() { return ++MaxId; }
  void UpdateMaxId(int32_t newMaxId) { MaxId = std::max(MaxId, newMaxId); }
  // The position of the name, or the bitwise complement of where it would go.
  int32_t GetId(const UString& tableName) const;
  bool Contains(const UString& tableName) const { return GetId(tableName) >= 0; }
  bool TryGetTable(const UString& tableName, TXlsxTable*& table) const;
  // The table whose display name equals name, ignoring case, or none.
  TXlsxTable* Find(std::u16string_view name) const;
  // The sheet id of the named table; ErrTableNotFound when there is none.
  TGUID GetSheet(const UString& tableName) const;
  int32_t Count() const { return int32_t(FList.size()); }

  // A name neither in the cache nor, by the callback, a defined name.
  UString GetNewName(const UString& name, const TNameExists& isDefinedName) const;
  // "Q3Sales12" is base "Q3Sales" and 12; "Sales" is "Sales" and 1; "" is "" and 0.
  static void SplitName(const UString& name, UString& base, int64_t& number);

  int32_t MaxId = 0;

 private:
  std::vector<std::pair<UString, TXlsxTable*>> FList;
};

// The sheet's own autofilter: its range and every child (filter columns,
// sort state) kept whole for the save.
struct TXlsxSheetAutoFilter {
  TXlsCellRange Range = TXlsCellRange::Null();  // 0-based; null without one
  std::unique_ptr<TFutureStorage> FutureStorage;
};

}  // namespace dedodiv
