#pragma once
// The cell store of one worksheet or macro sheet: for each row a row object
// with the row's cells sorted by column and, optionally, its ROW record.
// Loaders fill it, the workbook API reads and writes it through GetValue
// and SetValue, the writers save it.
//
// A cell costs its 16-byte TCell entry: RK numbers live inline, blanks
// share one record, texts point to their shared-string entry. Only other
// numbers, booleans, errors and formulas own a small record.
//
// The list borrows the workbook globals (shared strings, date system), the
// sheet's column information (column formats) and the sheet globals
// (default row height); it owns its rows and its formula cache.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "spreadsheet/model/row_col_list.h"
#include "spreadsheet/drawingrole/drawing_workbook.h"
#include "spreadsheet/records/record_cells.h"
#include "spreadsheet/values/cell_address.h"
#include "spreadsheet/values/cell_range.h"
#include "spreadsheet/values/cell_value.h"

namespace dedodiv {

class IFormulaPrintGlobals;

class TArrayRecord;
class TCalcState;
struct TCalcStack;
class TColInfoList;
class TFormulaRecord;
class TParsedTokenList;
class TTableRecord;
class TFormulaCache;
class TGutsRecord;
class TMultipleValueRecord;
class TRichString;
class TSheetGlobals;
class TSST;
class TSheet;
class TWorkbookGlobals;
class TPxlStream;
struct TPxlSaveData;
struct TFormula;

class TCellList : public TBaseRowColList, public IRecordCells {
 public:
  static constexpr int32_t DimensionsSize = 18;

  // Without globals the list holds no texts; without columns or sheet
  // globals it uses the default column format and row height.
  explicit TCellList(TWorkbookGlobals* globals = nullptr, TColInfoList* colInfoList = nullptr,
                     TSheetGlobals* sheetGlobals = nullptr, bool isMacro = false);
  ~TCellList() override;

  // The row object of a cell list is a TCellAndRowRecordList.
  std::unique_ptr<TBaseRowColRecordList> CreateRecord(int32_t capacity) const override;
  void Clear() override;
  TCellAndRowRecordList& Cells(int32_t row) { return static_cast<TCellAndRowRecordList&>(Item(row)); }
  TCellAndRowRecordList* CellsAt(int32_t row) const { return static_cast<TCellAndRowRecordList*>(RowAt(row)); }

  // The cell store as records ask it (records/record_cells.h).
  static TCellList* Of(IRecordCells* cells) { return static_cast<TCellList*>(cells); }
  static const TCellList* Of(const IRecordCells* cells) { return static_cast<const TCellList*>(cells); }

  // The workbook whose fonts rich texts name; null without one.
  TDrawingWorkbook* Get_Workbook() const override;
  TWorkbookGlobals* Globals() const { return FGlobals; }
  bool Dates1904() const override;
  bool HoldsContent(int32_t row, int32_t col) const override;
  std::unique_ptr<IFormulaPrintGlobals> PrintGlobals() const override;
  // The 0-based sheet whose formulas a list no sheet holds prints (a name
  // local to another sheet is printed with that sheet); -1 for none.
  void SetSheetOfFormulas(int32_t sheet) { FSheetOfFormulas = sheet; }
  // The largest last-cell column + 1 over all rows.
  int32_t ColCount() const;
  TFormulaCache& FormulaCache() const { return *FFormulaCache; }

  int32_t ActiveRow = -1;
  bool IsMacro;

  // --- Values ---
  // The cell's value and XF; Empty and -1 for a missing cell. With a column
  // index (>= 0) the cell is taken by position in its row.
  void GetValue(int32_t row, int32_t col, int32_t colIndex, TCellValue& value, int32_t& xf) const;
  TCellValue GetValue(int32_t row, int32_t col) const;
  // A negative xf keeps the XF of the cell replaced, or takes the cell's
  // default format (the row's, else the column's). A number that is NaN or
  // infinite is stored as #NUM!; a date outside the serial range raises.
  void SetValue(int32_t row, int32_t col, const TCellValue& value, int32_t xf);
  void SetValue(int32_t row, int32_t col, double value, int32_t xf);
  void SetValue(int32_t row, int32_t col, const UString& text, int32_t xf);
  void SetValue(int32_t row, int32_t col, const TRichString& text, int32_t xf);
  // A plain text, as SetValue stores it, handed to the shared strings
  // without a copy on the way.
  void SetText(int32_t row, int32_t col, std::u16string_view text, int32_t xf);
  // The API's entry: array formulas and what-if tables need the formula
  // records; every other value goes to SetValue. A value or formula entered
  // over a cell of a dynamic array cuts the array (CutBlockedDynamicArray).
  void SetValueWithArrays(int32_t row, int32_t col, const TCellValue& value, int32_t xf);

  // Whether the text is a what-if table formula, {=TABLE(row input,
  // column input)} (the start in any case), with its two input cells read
  // in the workbook's reference style; an empty or unreadable input is a
  // null address.
  bool IsWhatIf(const UString& text, TCellAddress& rowInput, TCellAddress& colInput) const;

  TCell GetCell(int32_t row, int32_t col) const;
  bool ClearCell(int32_t row, int32_t col);

  // --- Formats ---
  int32_t GetXFFormat(int32_t row, int32_t col, int32_t colIndex) const;
  void SetFormat(int32_t row, int32_t col, int32_t xf);
  // The format an empty cell shows: the column's, else the formatted row's, else 0.
  virtual int32_t CalcFormatForCell(int32_t row, int32_t col) const;
  void ClearFormats(const TXlsCellRange& range);

  // --- Row records ---
  bool HasRow(int32_t row) const;
  // Makes sure the row exists with a ROW record of the default height.
  void AddRow(int32_t row);
  std::unique_ptr<TRowRecord> CreateDefaultRow() const;
  TRowRecord DefaultRow() const;
  int32_t DefRowHeightVisual() const;
  bool DefaultRowIsAutomatic() const;
  // The loaders' ROW entry: a row that has a record keeps its first one.
  // The record is moved into the row object.
  void AddRowRecord(int32_t row, TRowRecord&& rowRecord);
  int32_t RowOptions(int32_t row) const;
  void SetRowOptions(int32_t row, int32_t options);
  void CollapseRows(int32_t row, int32_t level, TCollapseChildrenMode mode, bool collapse);
  int32_t RowHeight(int32_t row, bool hiddenIsZero) const;
  void SetRowHeight(int32_t row, int32_t height);
  void AutoRowHeight(int32_t row, bool autoHeight);
  bool IsAutoRowHeight(int32_t row) const;
  void CalcRowGuts(TGutsRecord& guts) const;
  int32_t MinFormattedCol() const;
  int32_t MaxFormattedCol() const;
  void KeepRowsTogeher(int32_t firstRow, int32_t endRow, int32_t level, bool replace);
  int32_t GetKeepRowsTogeher(int32_t row) const;
  bool HasKeepRowsTogether() const;
  // Rows from fromRow on that have cells and no ROW record get a default one.
  void FixRows(int32_t fromRow);
  // Before a save: rows with cells get a record; empty rows whose record is
  // default (and that have no notes) lose it, and empty trailing rows go.
  void DeleteEmptyRowRecords(int32_t defaultHeight, int32_t defaultFlags, const TBaseRowColList* notes);

  // --- Loading ---
  // Stores a loaded cell. With mayExist a value arriving for a formula
  // becomes its cached result; with a shared-string table an inline text
  // cell becomes a shared-string cell.
  void AddRecord(const TCell& cell, int32_t row, bool mayExist = false, TSST* sst = nullptr);
  // The cells of a loaded MULRK or MULBLANK record; the record is freed.
  void AddMultipleCells(std::unique_ptr<TMultipleValueRecord> record);
  // Takes over every row of another cell list.
  void MergeFromPxlCells(TCellList& other);

  // --- Range operations ---
  // The generic block operations of the row list, and on top of them: every
  // formula of the sheet follows (through IArrangeInsertRange), whole-column
  // operations carry the column formats along, and rows that end up with
  // cells get a ROW record.
  void InsertAndCopyRange(const TXlsCellRange& sourceRange, TZozInsertMode insertMode, int32_t destRow,
                          int32_t destCol, int32_t rowCount, int32_t colCount, TRangeCopyMode copyMode,
                          TSheetInfo* sheetInfo) override;
  void DeleteRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount, TSheetInfo* sheetInfo) override;
  void MoveRange(const TXlsCellRange& range, int32_t newRow, int32_t newCol, TSheetInfo* sheetInfo,
                 bool arrangeReferences) override;
  void ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount,
                          TSheetInfo* sheetInfo) override;
  void ArrangeMoveRange(const TXlsCellRange& range, int32_t newRow, int32_t newCol, TSheetInfo* sheetInfo) override;
  // Before rows row..row+rowCount-1 go: the row above keeps rows together
  // at most at the lowest level of the removed rows (0 when one has no ROW record).
  void BreakPages(int32_t row, int32_t rowCount) override;

  // Copies one cell of another sheet (or workbook) here, as the copy mode
  // says: formats only, formulas only, or the cell with its format; texts
  // go into this workbook's shared strings and formulas are re-based for
  // the distance they travel. An empty source cell clears the destination.
  void CopyCell(int32_t sourceSheetIndex, int32_t destSheetIndex, const TCellList& source, int32_t srcRow,
                int32_t srcCol, int32_t destRow, int32_t destCol, TRangeCopyMode copyMode, TSheet* sourceSheet,
                TSheet* destSheet);
  // Copies only the format of one cell; a missing destination cell becomes a blank.
  void CopyFmt(const TCellList& source, int32_t srcRow, int32_t srcCol, int32_t destRow, int32_t destCol);
  // The cell XF of the destination workbook that shows source XF xf: an
  // equal XF already there, else a new one. The same XF within one workbook.
  static int32_t FixCopyFormat(const TWorkbookGlobals* sourceGlobals, TWorkbookGlobals* destGlobals, int32_t xf);

  // --- Saving ---
  // DIMENSIONS, then the rows in blocks of 32: the ROW records of a block
  // before its cells. A null range saves the used range of the sheet being
  // saved (saveData.SavingSheet, whose notes and merged cells widen it).
  void SaveToStream(IDataStream& dataStream, TSaveData& saveData, const TXlsCellRange& range) override;
  void SaveRangeToStream(IDataStream& dataStream, TSaveData& saveData, const TXlsCellRange& range);
  // DIMENSIONS included; rows outside the range count nothing.
  int64_t TotalSizeAll() const override;
  int64_t TotalRangeSize(const TXlsCellRange& range) const override;
  // The used range (0-based, last row and column inclusive) over the rows
  // that hold cells or a ROW record, the notes, merged cells and formatted
  // columns; also refreshes the columns of every group of 16 rows that the
  // ROW records write. sheet may be none.
  void CalcUsedRange(const TSheet* sheet, TXlsCellRange& range);
  TXlsCellRange UsedRange(const TSheet* sheet);
  // A DIMENSIONS record of the range, clamped to what the record holds.
  static void WriteDimensions(IDataStream& dataStream, const TXlsCellRange& range);
  void SaveToPxl(TPxlStream& pxlStream, TPxlSaveData& saveData) const;

  // --- Array formulas and what-if tables ---
  // Each is a block of formula cells that point at the block's top-left
  // cell, whose formula record owns the ARRAY or TABLE record.
  // The formula record at the cell, or null.
  TFormulaRecord* FormulaAt(int32_t row, int32_t col) const override;
  // Every cell of the span gets a formula pointing at (row, col).
  void FillArrayFormulaRange(int32_t row, int32_t col, const TFormulaSpan& span, int32_t xf);
  // The array formula text ("{=...}") parsed with relative references from
  // the anchor; the workbook must be there to parse it.
  void AddArrayFmla(int32_t row, int32_t col, const TFormula& formula, int32_t xf);
  void AddArrayFmlaFromTokens(int32_t row, int32_t col, std::unique_ptr<TParsedTokenList> tokens,
                              const TFormulaSpan& span, int32_t xf);
  // The tokens of the array anchored at the cell: ErrBadFormula for a
  // formula without one, ErrShrFmlaNotFound without a formula.
  TParsedTokenList* ArrayFormula(int32_t row, int32_t col) const;
  bool FoundArrayFormula(int32_t row, int32_t col, TArrayRecord*& arrayRecord) const;
  // The dynamic array (a formula whose array result spills) whose cells
  // include (row, col), by its anchor; false when the cell is no part of one.
  bool FindDynamicArray(int32_t row, int32_t col, int32_t& anchorRow, int32_t& anchorCol) const;
  // A dynamic array anchored at (row, col) whose cells include one that is
  // not its own (a value or a formula entered over it) spills nowhere: the
  // array shrinks to its anchor, its other cells go (a format of their own
  // stays), and the anchor shows #SPILL! until it is calculated again. What
  // was entered stays as it is. False, and nothing changes, when no cell of
  // the array is in the way.
  bool CutBlockedDynamicArray(int32_t row, int32_t col);
  // Every cell of the range gets a table token; the anchor the TABLE record.
  void AddWhatIfTable(const TXlsCellRange& range, const TCellAddress& rowInput, const TCellAddress& colInput,
                      int32_t xf);
  TTableRecord* TableFormula(int32_t row, int32_t col) const;
  bool FoundTableFormula(int32_t row, int32_t col, TTableRecord*& tableRecord) const;
  // The table anchored at the cell: its range and input cells, 1-based;
  // without value when there is none.
  TXlsCellRange GetTable(int32_t row, int32_t col, TCellAddress& rowInput, TCellAddress& colInput) const;
  // The loaders' ARRAY and TABLE records: owned by the formula read before them.
  static void AttachArray(TFormulaRecord* lastFormula, std::unique_ptr<TArrayRecord> arrayRecord);
  static void AttachTable(TFormulaRecord* lastFormula, std::unique_ptr<TTableRecord> tableRecord);

  // --- Cell reads for the formula engine (cell_list_calc.cpp) ---
  // sheet is 0-based; colIndexHint is the cell's 1-based place in its row,
  // 0 when unknown. While a what-if table is evaluated its input cells read
  // as the substituted values; otherwise formulas give their stored value. A
  // missing row or cell reads Empty; rows and columns outside the sheet raise.
  TCellValue GetValueNoRecalc(int32_t sheet, int32_t row, int32_t col, int32_t colIndexHint,
                              const TCalcState& calcState) const;
  // The same, a formula recalculated first (when the current pass has not)
  // at the what-if position of the state. Inside a SUBTOTAL or AGGREGATE a
  // formula that itself holds one reads Empty, so nested subtotals are not
  // counted twice.
  TCellValue GetValueAndRecalc(int32_t sheet, int32_t row, int32_t col, int32_t colIndexHint,
                               TDrawingWorkbook* workbook, TCalcState& calcState, TCalcStack calcStack);
  // The numeric form: a missing or skipped cell is 0 with kind Empty and no error.
  double GetNumericValueAndRecalc(int32_t sheet, int32_t row, int32_t col, int32_t colIndexHint,
                                  TDrawingWorkbook* workbook, TCalcState& calcState, TCalcStack calcStack,
                                  TCellValueType& kind, TZozFormulaErrorValue& error);
  // Calculates every formula of the (0-based) sheet the current pass has not.
  void Recalc(TDrawingWorkbook* workbook, int32_t sheet);

  // --- Formula texts evaluated in the context of a cell (cell_list_calc.cpp) ---
  // sheet, row and col are 1-based. With relative, the references of the
  // text are read as written for A1 and move with the cell. Nothing in the
  // sheet changes.
  // The value of the text calculated at the cell; Empty for an empty text.
  TCellValue CalcExpression(TDrawingWorkbook* workbook, int32_t sheet, int32_t row, int32_t col, const UString& text,
                            bool relative);
  // The text, read as written for A1, as it reads in the cell; an empty text
  // stays empty. Sheet names and defined names print through globals; without
  // them only references within the sheet print.
  UString OffsetRelativeFormula(TDrawingWorkbook* workbook, int32_t sheet, int32_t row, int32_t col,
                                const UString& text, IFormulaPrintGlobals* globals = nullptr);
  // The ranges the text stands for, evaluated as a reference at the cell:
  // one per cell or pair of corners; none for an empty text or a value that
  // is no reference. rowOffset and colOffset place the cell inside an
  // array the text is evaluated for.
  std::vector<TCellAddressRange> CalcRange(TDrawingWorkbook* workbook, int32_t sheet, int32_t row, int32_t col,
                                           const UString& text, bool relative, int32_t rowOffset = 0,
                                           int32_t colOffset = 0);

  // --- Statistics of ranges (cell_list_calc.cpp) ---
  // Ranges are 1-based; null ones are skipped and a cell inside two ranges
  // counts twice. Only cells holding numbers count; with none all four are 0.
  void GetRangeStatistics(const std::vector<TXlsCellRange>& ranges, double& min, double& max, int64_t& count,
                          double& sum) const;
  // The numbers of the ranges (values may be null) and their sum. With
  // repeated, formulas give their cached results, values that read as numbers
  // count, and every 0-based position of a non-empty value met more than
  // once (texts ignoring case) is added to repeated.
  void GetListOfValues(const std::vector<TXlsCellRange>& ranges, std::vector<double>* values,
                       std::vector<TCellRowAndCol>* repeated, double& sum) const;

 private:
  // The row whose group columns a ROW record of row writes: the first row
  // of its group of 16 that holds data.
  const TCellAndRowRecordList* GroupHead(int32_t row) const;
  static void CheckRow(int32_t row);
  static void CheckCol(int32_t col);
  // The cell's formula, recalculated for the value reads; none for other
  // cells. skipped: the formula holds a subtotal read inside another.
  TFormulaRecord* RecalculatedFormula(const TCell& cell, int32_t sheet, int32_t row, int32_t col,
                                      TDrawingWorkbook* workbook, TCalcState& calcState, TCalcStack calcStack,
                                      bool& skipped);
  int32_t DefaultXF(const TCellAndRowRecordList& rowObject, int32_t col) const;
  // The record a value is stored as; null for an empty value.
  TBaseRowColRecord* CreateCellRecord(const TCellValue& value, int32_t row, int32_t col) const;
  void StoreRecord(int32_t row, int32_t col, TBaseRowColRecord* record, int32_t xf, bool emptyValue);
  void SetRecordValue(TCellAndRowRecordList& rowObject, const TCell& cell);
  // SetValueWithArrays without looking at the dynamic arrays around the cell.
  void StoreWithArrays(int32_t row, int32_t col, const TCellValue& value, int32_t xf);

  // A row for a slot at or past the end of the list, built in the list's
  // blocks: a sheet read from a file or text is built this way, row after row.
  std::unique_ptr<TBaseRowColRecordList> CreateAppendedRow(int32_t capacity);

  TWorkbookGlobals* FGlobals;
  int32_t FSheetOfFormulas = -1;
  TColInfoList* FColInfoList;
  TSheetGlobals* FSheetGlobals;
  std::unique_ptr<TFormulaCache> FFormulaCache;
  TRowBlocks FRowBlocks;
};

}  // namespace dedodiv
