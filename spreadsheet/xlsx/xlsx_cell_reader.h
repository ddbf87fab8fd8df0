#pragma once
// The rows and cells of a worksheet's "sheetData" read into the sheet's cell
// list, and the formulas inside the cells: normal ones, shared ones (tokens
// kept once with the group's first cell carrying text and moved to every
// later cell of the group) and array and data-table formulas (the top-left
// cell holds the formula, every other cell of the range points at it).
//
// The reader keeps no state of its own: what lives for one "sheetData"
// element (the last row, the shared-formula table, the multi-cell-array
// flag, the blocks whose rows are still to be filled) belongs to the
// caller. A block's rows are filled as the reader reaches them, and the
// cells it fills that the file does not list count against one budget for
// the workbook (MaxUnlistedBlockCells). A cell entered over the stored
// range of a dynamic array (a text or a formula of its own, where the
// array's spilled results are values and formula strings) stays as it is,
// and the array shows #SPILL!; one whose own formula is an array or data
// table of several cells is refused (kept as a block of its cell alone in
// recovery mode), its range lying over the dynamic array's. Rows and columns outside the sheet are
// refused, never wrapped onto another cell; in recovery mode they are
// dropped with a trace entry. Formula records are made through
// TXlsxFormulaBuilder, which the formula layer implements over its parser
// and FORMULA records.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/values/cell_range.h"
#include "spreadsheet/values/formula_value.h"
#include "spreadsheet/xls/loader_workbook.h"
#include "spreadsheet/xlsx/xlsx_shared_string.h"

namespace dedodiv {

using UString = std::u16string;

class TOpenXmlReader;
class TSST;
class TSheet;
class TCellRecord;
class TRichString;
class TTableRecord;
struct TCell;
class TVirtualReader;

// What the formula reader needs of the formula layer: parsing formula text
// and making, moving and filling FORMULA records.
class TXlsxFormulaBuilder {
 public:
  virtual ~TXlsxFormulaBuilder() = default;
  // The tokens of `text` (without a leading "=") as written in the cell at
  // (row, col) of the 1-based sheet; with `relative` the references are kept
  // relative to that cell, so that the tokens can be moved to other cells.
  // Text the parser refuses raises its library exception.
  virtual std::unique_ptr<TParsedTokenList> Parse(int32_t sheet, int32_t row, int32_t col, const UString& text,
                                                  bool relative) = 0;
  // A formula record at (row, col), 0-based. `tokens` may be null for a
  // record that MixShared fills. With an array range the record also holds
  // the array with `arrayTokens`. Options: 1 when always recalculated.
  virtual std::unique_ptr<TCellRecord> CreateFormula(int32_t row, int32_t col, const TXlsCellRange& arrayRange,
                                                     std::unique_ptr<TParsedTokenList> tokens,
                                                     std::unique_ptr<TParsedTokenList> arrayTokens,
                                                     int32_t options, int32_t arrayOptions, bool bx) = 0;
  // Gives the record its own copy of shared tokens (its own tokens when
  // `sharedTokens` is null) moved to (row, col).
  virtual void MixShared(TCellRecord& formula, const TParsedTokenList* sharedTokens, int32_t row, int32_t col) = 0;
  virtual void SetTableRecord(TCellRecord& formula, const TTableRecord& table) = 0;
  virtual void SetFormulaValue(TCellRecord& formula, const TSingleFormulaValue& value) = 0;
  // A record at (row, col) with a copy of the tokens, option flags and bx
  // of `topLeft`, an empty result and no array.
  virtual std::unique_ptr<TCellRecord> CopyForRange(const TCellRecord& topLeft, int32_t row, int32_t col) = 0;
  // Whether the record is a formula record made here.
  virtual bool IsFormula(const TCellRecord& record) const = 0;
};

// One shared-formula group: its master cell and the master's tokens.
struct TSharedFmlaData {
  int32_t Row = 0;
  int32_t Col = 0;
  std::unique_ptr<TParsedTokenList> SharedTokens;
};
// Shared-formula groups by their "si" index.
using TSharedFormulaTable = std::map<int32_t, TSharedFmlaData>;

// The ranges of the array or data table whose top-left cell is being read.
struct TArrayAndTableFmlaData {
  TXlsCellRange ArrayRange = TXlsCellRange::Null();
  TXlsCellRange TableRange = TXlsCellRange::Null();
  static TArrayAndTableFmlaData Create() { return {}; }
};

// Everything the cell reader takes from the workbook being loaded.
struct TXlsxCellReadContext {
  TLoaderWorkbook* xls = nullptr;  // fonts of inline rich text, sheet names for formulas
  TSST* SST = nullptr;
  TXlsxFormulaBuilder* Formulas = nullptr;  // none: a formula cell raises ErrInternal
  int32_t SheetNumber = 1;  // 1-based
  bool Dates1904 = false;
  bool RecoveryMode = false;
  // Stop the load on a formula that does not parse (outside recovery
  // mode); otherwise it is traced and read as #REF!.
  bool ErrorOnInvalidFormula = false;
  UString FileName;  // for trace entries
  // In virtual mode the cells go to this reader, not to the sheet; the
  // cells of an array or data table that come as plain values become
  // formula cells of the block first, as a normal load makes them.
  TVirtualReader* VirtualReader = nullptr;
  // The count, for the whole workbook, of the cells its arrays and data
  // tables filled that the file did not list (see MaxUnlistedBlockCells);
  // none: each "sheetData" element counts its own.
  int64_t* UnlistedBlockCells = nullptr;
};

// The cells the arrays and data tables of a workbook may fill that the file
// does not list itself, at most. Most writers list every cell of a block
// with its value, so a file's own cells cost the bytes that hold them; some
// list the top-left cell alone (openpyxl), and a block that one cell names
// over a whole column or sheet would otherwise make up to 2^22 formula
// records from a few bytes, per block. The bound is what those records
// cost: about 450 bytes and 1.5 us each in a plain build, so that 2^19 of
// them take some 240 MB and under a second, and a copy saved beside them
// stays within 1 GiB (a block over a whole column, 2^20 cells, took 455 MB
// to open and 905 MB with its copy). Past the budget the file is refused,
// naming the cell, in recovery mode too: a block cut short there would lose
// its range.
constexpr int64_t MaxUnlistedBlockCells = int64_t{1} << 19;

// A block whose top-left cell was read, with the rows below it still to be
// filled: each row is filled when the reader reaches it, before its cells
// are read, so that the cells the file lists land on the block's formulas
// as they would on a block filled whole, and those it leaves out are counted.
struct TPendingBlock {
  TXlsCellRange Range;
  bool IsTable = false;
  int32_t NextRow = 0;
};

// What one "sheetData" element shares between its rows.
struct TXlsxSheetDataState {
  int32_t LastRow = -1;
  TSharedFormulaTable SharedFormulas;
  bool HasMultiCellArrays = false;
  // The anchors (row, column) of dynamic arrays a cell was entered over:
  // they are cut to their anchors once the sheet's cells are read.
  std::vector<std::pair<int32_t, int32_t>> BlockedDynamicArrays;
  // Reused from cell to cell, so that a cell's texts cost no allocation:
  // the text of its "v" element and its inline string.
  UString ValueText;
  TxSSTRecord InlineText;
  std::vector<TPendingBlock> PendingBlocks;
  // The count of unlisted block cells when the context keeps none.
  int64_t UnlistedBlockCells = 0;
};

namespace TXlsxCellReader {

// The sheet's default row height in points.
double GetDefaultRowHeight(const TSheet& sheet);
// Reads the "row" element the reader stands on with its cells.
void ReadRow(const TXlsxCellReadContext& ctx, TOpenXmlReader& DataStream, TSheet& sheet, TXlsxSheetDataState& state);
// After the last row of a "sheetData" element: fills the rest of its blocks.
void FinishSheetData(const TXlsxCellReadContext& ctx, TSheet& sheet, TXlsxSheetDataState& state);
// Reads the "c" element the reader stands on. `lastCol` is the 0-based
// column of the previous cell of the row (-1 before the first) and becomes
// this cell's. Raises ErrExcelInvalid for a column past the last one.
TCell GetCell(const TXlsxCellReadContext& ctx, TOpenXmlReader& DataStream, int32_t row, int32_t& lastCol,
              TXlsxSheetDataState& state, TArrayAndTableFmlaData& ranges);
// GetCell with the tag's attributes "r", "s", "t" (in this order; "cm"
// and "vm" may follow) already read.
TCell ReadCell(const TXlsxCellReadContext& ctx, TOpenXmlReader& DataStream, int32_t row, int32_t& lastCol,
               TXlsxSheetDataState& state, TArrayAndTableFmlaData& ranges, const UString* const* atts);
// The record of a cell without formula; the shared blank for no value.
TCellRecord* GetSimpleCell(const UString& valueText, bool hasValue, const TxSSTRecord* inlineText,
                           const UString& type, TSST* SST, TLoaderWorkbook* xls, bool Dates1904);

// --- Formulas ---
// Reads the "f" element the reader stands on; null when it holds no formula.
std::unique_ptr<TCellRecord> GetFormula(const TXlsxCellReadContext& ctx, TOpenXmlReader& DataStream, int32_t row,
                                        int32_t col, TSharedFormulaTable& shared, TArrayAndTableFmlaData& ranges);
// The cached result of a formula from its cell's "v" text and "t" type.
TSingleFormulaValue GetFormulaValue(const UString& valueText, bool hasValue, const UString& type, bool Dates1904);
// Formula text to tokens; in recovery mode a text the parser refuses gives
// a #REF! constant and a trace entry.
std::unique_ptr<TParsedTokenList> TokensFromString(const TXlsxCellReadContext& ctx, int32_t row, int32_t col,
                                                   const UString& text, bool relative);
// An input cell of a data table (1-based; row 0, column 0 when absent, or
// when deleted and not a reference).
void ReadCellInput(TOpenXmlReader& DataStream, std::u16string_view attName, bool deleted, int32_t& row,
                   int32_t& col);
// The 0-based range in "ref". A range that names a sheet raises
// ErrExcelInvalid; one that is no reference ErrInvalidRef.
TXlsCellRange ReadFormulaReferences(TOpenXmlReader& DataStream);
// Fills the row of the range's top-left cell (already in the list) with
// formulas pointing at that cell, and keeps the rows below to be filled as
// the reader reaches them (FillBlockRows).
void PopulateArrayFormula(const TXlsxCellReadContext& ctx, TSheet& sheet, TXlsxSheetDataState& state,
                          const TXlsCellRange& range, bool isTable);
// Fills the rows of the pending blocks up to `row` (0-based, inclusive),
// refusing the file when the cells it did not list pass the budget.
void FillBlockRows(const TXlsxCellReadContext& ctx, TSheet& sheet, TXlsxSheetDataState& state, int32_t row);

}  // namespace TXlsxCellReader

}  // namespace dedodiv
