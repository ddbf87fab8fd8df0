#pragma once
// The fixed part of the BIFF8 FORMULA record and the rules for a formula
// cell's cached result: the eight result bytes both ways, what a calculated
// value is stored as, rounding under precision-as-displayed, and the xlsx
// forms of the result ("t" and "v") and of an array's "ref".
//
// Every length read from a record body is checked against the body; a body
// too short for what it claims raises ErrExcelInvalid. The formula bytes are
// handed to and from the token converters unchanged.
//
// Then the records themselves: TFormulaRecord, the cell record of a formula
// cell with its companions (the ARRAY record of an array formula it anchors,
// the TABLE record of a what-if table it anchors, the what-if result of the
// substitution being calculated), and TFormulaBounds, the extent of a
// formula's references that lets range changes skip formulas they cannot
// touch. Companions are owned through TExtraFormula, which exists only while
// one is attached.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "spreadsheet/formula/formula_copy_arrange.h"
#include "spreadsheet/records/formula_record_factory.h"
#include "spreadsheet/records/table_record.h"
#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/recordbase/biff_string.h"
#include "spreadsheet/records/cell_records.h"
#include "spreadsheet/values/cell_value.h"
#include "spreadsheet/values/formula_contents.h"
#include "spreadsheet/values/formula_value.h"

namespace dedodiv {

using UString = std::u16string;

// The BIFF8 FORMULA record body as read, formula bytes not yet converted.
struct TFormulaRecordBody {
  int32_t Row = 0;
  int32_t Col = 0;
  int32_t XF = 0;
  TSingleFormulaValue Value;
  // A text result whose text follows in a STRING record.
  bool ExpectsString = false;
  uint16_t OptionFlags = 0;
  // The cce bytes at offset 22 and the array constants after them.
  std::vector<uint8_t> Formula;
  int32_t FormulaLength = 0;
};

namespace TFormulaResults {

constexpr uint16_t FormulaRecordId = 0x0006;
constexpr uint16_t OptionAlwaysCalc = 0x0001;
constexpr uint16_t OptionCalcOnLoad = 0x0002;
constexpr uint16_t OptionShared = 0x0008;

// The cached result stored in eight bytes; expectsString is set for a
// non-empty text result, whose text comes in the following STRING record.
TSingleFormulaValue ReadResult(std::span<const uint8_t> bytes, bool& expectsString);
std::array<uint8_t, 8> FormulaResultAsByteArray(const TSingleFormulaValue& value);

TFormulaRecordBody ReadBody(std::span<const uint8_t> body);
// The body: row, column, XF, the result, the option word without the
// calculate-on-load bit, a zero chain, and cce with the formula bytes
// (which may carry array constants behind the cce bytes).
std::vector<uint8_t> WriteBody(int32_t row, int32_t col, int32_t xf, const TSingleFormulaValue& value,
                               uint16_t optionFlags, std::span<const uint8_t> formula, int32_t cce);
// A STRING record follows a saved formula exactly for a non-empty text.
bool NeedsStringRecord(const TSingleFormulaValue& value);

// What a calculated value is kept as: lambdas #CALC!, empty and missing
// values the number 0, references and averages #N/A.
TSingleFormulaValue StoredResult(const TSingleFormulaValue& value);

// A number rounded as the format section that shows it displays it: one
// decimal per digit placeholder after the point and two per percent sign.
// Unchanged for an empty format, a General section, a section with no digit
// placeholder, and where no section applies.
double TrimPrecisionAsDisplayed(double value, const UString& format);

// The xlsx "t" attribute of a formula cell; empty when none is written.
UString XlsxType(const TSingleFormulaValue& value, bool saveNumbersAsDates);
// The text of the xlsx "v" element for results other than dates written as
// dates; hasValue false for an empty result.
UString XlsxValueText(const TSingleFormulaValue& value, bool dates1904, bool& hasValue);
// The "ref" of an array: the first cell, and ":" and the last cell unless
// the array is one cell (0-based anchor).
UString ArrayRef(int32_t row, int32_t col, int32_t rowCount, int32_t colCount);

}  // namespace TFormulaResults

// ---------------------------------------------------------------------------
// The formula records.

class IRecordCells;
class TFormulaWorkbook;
class IFormulaCalc;
class TDeletedRanges;
class TNameRecordList;
class TFunctionCache;
struct TCalcStack;
class TCalcState;
class TWorkbookInfo;
class TBaseAggregate;

// The extent of the references a formula walk met. All -1: nothing recorded;
// Sheet1 -2: never skip (the formula anchors an array or a table).
class TFormulaBounds {
 public:
  int32_t Sheet1 = -1;
  int32_t Sheet2 = -1;
  int32_t Row1 = -1;
  int32_t Row2 = -1;
  int32_t Col1 = -1;
  int32_t Col2 = -1;

  void Clear() { Sheet1 = Sheet2 = Row1 = Row2 = Col1 = Col2 = -1; }
  void AddSheet(int32_t sheet) { Widen(Sheet1, Sheet2, sheet); }
  // Every sheet of first..last; nothing for a reversed range.
  void AddSheets(int32_t firstSheet, int32_t lastSheet);
  void AddRow(int32_t row) { Widen(Row1, Row2, row); }
  void AddCol(int32_t col) { Widen(Col1, Col2, col); }
  // True when a change of rowCount (colCount) copies of the range on the
  // sheet info's InsSheet cannot touch the references recorded.
  bool OutBounds(const TXlsCellRange& range, const TSheetInfo& sheetInfo, int32_t rowCount, int32_t colCount) const;

 private:
  static void Widen(int32_t& lo, int32_t& hi, int32_t v);
};

// The result of a formula for one input substitution of a what-if table.
class TWhatIfData {
 public:
  int32_t WhatIfRow = 0;
  int32_t WhatIfCol = 0;
  int32_t WhatIfSheet = 0;
  uint16_t Recalculated = 0;
  uint16_t Recalculating = 0;
  TCellValue FormulaValue;
};

// The ARRAY record of an array formula, owned by the formula record at its
// top-left cell. Only its size matters once loaded: its position is always
// its owner's.
class TArrayRecord : public TBaseRecord {
 public:
  static constexpr uint16_t RecordId = 0x0221;
  static constexpr uint16_t OptionAlwaysCalc = 0x0001;

  TArrayRecord(int32_t id, const TXlsCellRange& range, std::unique_ptr<TParsedTokenList> tokens,
               uint16_t optionFlags);
  // The body of a loaded record; lengths are checked against it.
  static std::unique_ptr<TArrayRecord> CreateFromBiff8(const TNameRecordList* names, int32_t id,
                                                       std::span<const uint8_t> body, TFunctionCache* functionCache);

  int32_t FirstRow = 0;
  int32_t LastRow = 0;
  int32_t FirstColumn = 0;
  int32_t LastColumn = 0;
  TBytes Chn;  // the chain bytes as loaded; empty for a created record
  std::unique_ptr<TParsedTokenList> Data;
  uint16_t Id = RecordId;
  std::vector<std::vector<TSingleFormulaValue>> ArrResult;
  uint16_t Recalculated = 0;
  uint16_t Recalculating = 0;
  uint16_t OptionFlags = 0;

  int32_t RowCount() const { return LastRow - FirstRow + 1; }
  int32_t ColCount() const { return LastColumn - FirstColumn + 1; }

  // The cached result, evaluated first unless current in pass idx; a
  // re-entry while evaluating gives #REF!. Failures become 1x1 errors.
  const std::vector<std::vector<TSingleFormulaValue>>& GetValueAndRecalc(TWorkbookInfo& info, TCalcState& calcState,
                                                                        TCalcStack calcStack, uint16_t idx);
  void SetArrResult(TZozFormulaErrorValue error);

  // The record behind its owner at (row, col): header, range, options,
  // chain (zeros when created, or recalculated in the pass recalcVer), cce
  // and the formula bytes.
  void SaveToStream(IDataStream& dataStream, const TNameRecordList* names, int32_t row, int32_t col,
                    uint16_t recalcVer) const;
  // Array records are written only through their formula record.
  void SaveToStream(IDataStream& dataStream, TSaveData& saveData, int32_t row) override;
  int32_t TotalSize() const override { return TotalSizeNoHeaders() + TRecordHeader::Len; }
  int32_t TotalSizeNoHeaders() const override;
  int32_t Get_GetId() const override { return Id; }
  // A copy with the tokens cloned for the destination, no marks, no result.
  std::unique_ptr<TBaseRecord> DoCopyTo(TSheetInfo* sheetInfo) const override;
  std::unique_ptr<TArrayRecord> CopyArray(TSheetInfo* sheetInfo) const;

 private:
  TArrayRecord() = default;
};

// The optional companions of a formula record.
class TExtraFormula {
 public:
  std::unique_ptr<TWhatIfData> WhatIf;
  std::unique_ptr<TTableRecord> FTableRecord;
  std::unique_ptr<TArrayRecord> FArrayRecord;
  bool IsEmpty() const { return !WhatIf && !FTableRecord && !FArrayRecord; }
};

// The record of a formula cell.
class TFormulaRecord : public TCellRecord, public IFormulaCell, public IArrangeCopyRange, public IArrangeInsertRange {
 public:
  static constexpr uint16_t RecordId = 0x0006;
  static constexpr int32_t Max_FormulaLen97_2003 = 1024;
  static constexpr int32_t Max_FormulaStringConstant = 255;
  static constexpr int32_t SubtotalIndex = 344;
  static constexpr int32_t AggregateIndex = 515;

  // A loaded FORMULA body (offset 0 the row); the XF is the cell entry's.
  static std::unique_ptr<TFormulaRecord> CreateFromBiff8(const TNameRecordList* names, std::span<const uint8_t> body,
                                                         TFunctionCache* functionCache);
  // The same body under the older record id some writers still use
  // (FormulaBiff4RecordId); saved as an ordinary FORMULA record.
  static constexpr uint16_t FormulaBiff4RecordId = 0x0406;
  static std::unique_ptr<TFormulaRecord> CreateFromFakeBiff4(const TNameRecordList* names,
                                                             std::span<const uint8_t> body,
                                                             TFunctionCache* functionCache) {
    return CreateFromBiff8(names, body, functionCache);
  }
  // A new formula at (row, col): takes the tokens; with array tokens it
  // anchors a new array of the given range.
  TFormulaRecord(int32_t row, int32_t col, const TXlsCellRange& arrayRange, std::unique_ptr<TParsedTokenList> tokens,
                 std::unique_ptr<TParsedTokenList> arrayTokens, const TSingleFormulaValue& value,
                 uint16_t optionFlags, bool dates1904, uint16_t arrayOptionFlags, bool bx);
  ~TFormulaRecord() override;

  // --- Fields ---
  uint16_t OptionFlags = 0;
  TFormulaRecord* Next = nullptr;  // the sheet's formula list, not owned
  TFormulaRecord* Prev = nullptr;

  int32_t Row() const { return FRow; }
  int32_t Col() const { return FCol; }
  const TSingleFormulaValue& FormulaValue() const { return FFormulaValue; }
  TParsedTokenList* GetData() const { return Data.get(); }
  std::unique_ptr<TParsedTokenList> CloneData() const;
  TFormulaBounds* Bounds() const { return FBounds.get(); }

  // --- Recalculation marks (pass numbers; 0 none) ---
  uint16_t Recalculating() const { return static_cast<uint16_t>(RecalculatedIng & 0xFFFF); }
  uint16_t Recalculated() const { return static_cast<uint16_t>(RecalculatedIng >> 16); }
  void SetRecalculating(uint16_t v) { RecalculatedIng = (RecalculatedIng & 0xFFFF0000u) | v; }
  void SetRecalculated(uint16_t v) { RecalculatedIng = (RecalculatedIng & 0xFFFFu) | (uint32_t(v) << 16); }
  // The what-if data's marks when what-if data is attached, else the record's.
  bool IsRecalculating(uint16_t idx) const;
  void SetIsRecalculating(uint16_t idx);
  bool IsRecalculated(uint16_t idx) const;
  void SetIsRecalculated(uint16_t idx);
  // Clear the record's mark and the array record's.
  void NotRecalculated();
  void NotRecalculating();
  // Scratch state of the sheet's calculation-order walk, valid for the pass
  // that walk is in; the walk clears it when a new pass starts.
  uint8_t OrderMark() const { return FOrderMark; }
  void SetOrderMark(uint8_t mark) { FOrderMark = mark; }

  // --- State bits ---
  bool bx() const { return (FmlaState & kBx) != 0; }
  void Setbx(bool v) { SetState(kBx, v); }
  bool HasSubtotal() const { return (FmlaState & kHasSubtotal) != 0; }
  bool HasAggregate() const { return (FmlaState & kHasAggregate) != 0; }
  // Whether the record holds a result: one read with it from a file, or one
  // a calculation gave it. A formula made without one (entered, copied, or
  // read from a file that stored none) has none until it is calculated, so
  // a recalculation that keeps the results of formulas it cannot calculate
  // calculates this one instead of presenting its empty result.
  bool HasResult() const { return (FmlaState & kNoResult) == 0; }
  // Whether an array result spills from the cell over the cells it needs (a
  // formula entered in one cell through the API, or a dynamic array read
  // from a file) rather than showing its first value: a cell in the way
  // that holds something makes the result #SPILL!.
  bool IsDynamicArray() const { return (FmlaState & kDynamicArray) != 0; }
  void SetDynamicArray(bool v) { SetState(kDynamicArray, v); }

  // --- Companions (a setter hands back what it replaced; Extra goes once empty) ---
  TWhatIfData* WhatIf() const { return Extra ? Extra->WhatIf.get() : nullptr; }
  TTableRecord* TableRecord() const { return Extra ? Extra->FTableRecord.get() : nullptr; }
  TArrayRecord* ArrayRecord() const { return Extra ? Extra->FArrayRecord.get() : nullptr; }
  std::unique_ptr<TWhatIfData> SetWhatIfData(std::unique_ptr<TWhatIfData> value);
  std::unique_ptr<TTableRecord> SetTableRecord(std::unique_ptr<TTableRecord> value);
  std::unique_ptr<TArrayRecord> SetArrayRecord(std::unique_ptr<TArrayRecord> value);

  // --- Queries ---
  void FindSubtotal(bool& hasSubtotal, bool& hasAggregate) const;
  // One pointer token: its key, row high and column low.
  bool IsExp(uint64_t& key) const;
  bool Get_IsArrayFormula() const { return Data->IsArrayFormula(); }
  bool Get_IsTableFormula() const;
  // The array (table) anchored where this cell's single pointer token says;
  // outs zero or null otherwise.
  bool HasArrayFormula(const IRecordCells* cells, TArrayRecord*& arrayRecord, int32_t& firstRow, int32_t& firstCol,
                       int32_t& rowCount, int32_t& colCount) const;
  bool HasTableFormula(const IRecordCells* cells, TTableRecord*& tableRecord, int32_t& firstRow, int32_t& firstCol,
                       int32_t& rowCount, int32_t& colCount) const;
  TFormulaSpan GetSpan(const IRecordCells* cells) const;
  // The formula text and cached result; "=#N/A" when the text cannot be made.
  TCellValue GetValue(const IRecordCells* cells) const override;
  TCellValue GetValue(const IRecordCells* cells, const TWState& state) const;
  double GetNumericValue(TCellValueType& kind, TZozFormulaErrorValue& error) const override;
  TSingleFormulaValue WhatIfFormulaValue() const;
  bool IsFormula() const override { return true; }
  using TCellRecord::AsFormula;
  TFormulaRecord* AsFormula() override { return this; }

  // --- Results ---
  // The text of the STRING record that followed a text result.
  void SetFormulaValue(const UString& text) {
    FFormulaValue = TSingleFormulaValue(text);
    SetState(kNoResult, false);
  }
  void SetFormulaResult(const TFormulaValue& value, bool dates1904);
  // With precision-as-displayed on, numbers are rounded as the cell shows
  // them; non-finite numbers become #NUM!.
  void SetFormulaResult(const TFormulaValue& value, bool dates1904, IFormulaCalc* xls, int32_t sheet);
  void SetWhatIfFormulaResult(const TFormulaValue& value, bool dates1904);
  void SetWhatIfFormulaResult(const TFormulaValue& value, bool dates1904, IFormulaCalc* xls, int32_t sheet);
  void SetWhatIf(int32_t row, int32_t col, int32_t sheet);
  static std::unique_ptr<TWhatIfData> CloneWhatif(const TWhatIfData* data);
  void ClearResult() {
    FFormulaValue = TSingleFormulaValue();
    SetState(kNoResult, true);
  }
  void SetCachedResult(const TCellValue& value) override;
  // The STRING record of a text result, rebuilt from the current value.
  const TStringRecordData* StringRecord() const;
  // The tokens (the cell's own or its array's) printed at the cell as an
  // xlsx part holds a formula: no "=", names and array anchors read through
  // the cell list.
  UString XlsxFormulaText(TParsedTokenList& tokens, const IRecordCells* cells) const;
  bool HasStringRecord() const { return TFormulaResults::NeedsStringRecord(FFormulaValue); }

  // The value of tokens evaluated outside a cell (conditional formats,
  // charts); failures become #N/A or #NUM!.
  static TFormulaValue EvaluateFormula(TBaseAggregate* aggregate, TParsedTokenList& tokens, TWorkbookInfo& info,
                                       bool asReference);
  static TFormulaValue EvaluateFormula(TParsedTokenList& tokens, TWorkbookInfo& info);

  // --- Recalculation (formula_cache.h) ---
  // Calculates the formula unless it is current in pass idx, detecting a
  // re-entry as a circular reference; sheet is 1-based. Evaluation failures
  // become the cell's result; allocation failures pass on.
  void Recalc(IRecordCells* cells, TFormulaWorkbook* xls, int32_t sheet, TCalcState& calcState, TCalcStack calcStack,
              uint16_t idx);
  // A 1x1 array result fills the array range; a one-row or one-column
  // result spreads along its other dimension; #N/A beyond the values.
  static TSingleFormulaValue GetItem(const std::vector<std::vector<TSingleFormulaValue>>& values, int32_t row,
                                     int32_t col);
  // The first element of an array result (#N/A for an empty one), else the value.
  static TFormulaValue ArrayToNum(const TFormulaValue& value);

  // --- Shared formulas ---
  // Takes a copy of the tokens (unless they are already this record's),
  // materialised for the cell (row, col); the shared bit is cleared.
  void MixShared(const TParsedTokenList& tokens, int32_t row, TGridSize gridSize) { MixShared(tokens, row, FCol, gridSize); }
  void MixShared(const TParsedTokenList& tokens, int32_t row, int32_t col, TGridSize gridSize);

  // --- Range changes (aRow is the record's own row) ---
  void ArrangeInsertRange(int32_t aRow, const TXlsCellRange& cellRange, int32_t rowCount, int32_t colCount,
                          TSheetInfo& sheetInfo);
  void ArrangeMoveRange(const TXlsCellRange& cellRange, int32_t newRow, int32_t newCol, TSheetInfo& sheetInfo);
  // The sheet's walk over its cells: the record's own row is aRow.
  void ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount,
                          TSheetInfo* sheetInfo) override;
  void ArrangeMoveRange(const TXlsCellRange& range, int32_t newRow, int32_t newCol, TSheetInfo* sheetInfo) override;
  void ArrangeCopyRange(const TXlsCellRange& sourceRange, int32_t row, int32_t rowOffset, int32_t colOffset,
                        TSheetInfo* sheetInfo) override;
  void ArrangeTokensInsertRange(int32_t aRow, const TXlsCellRange& cellRange, int32_t rowCount, int32_t colCount,
                                int32_t rowOffset, int32_t colOffset, TSheetInfo& sheetInfo);
  void ArrangeTokensMoveRange(const TXlsCellRange& cellRange, int32_t newRow, int32_t newCol, TSheetInfo& sheetInfo);
  void ArrangeInsertSheet(TSheetInfo& sheetInfo);
  void ArrangeRenameTable(const UString& oldName, const UString& newName);
  void UpdateDeletedRanges(TDeletedRanges& deletedRanges);
  bool HasExternRefs() const;
  void ClearBounds();
  void ClearBoundsToExternalSheets();

  // --- Copying ---
  std::unique_ptr<TBaseRecord> DoCopyTo(TSheetInfo* sheetInfo) const override;
  bool Get_AllowCopyOnOnlyFormula() const override { return true; }

  // --- Saving ---
  int32_t Get_GetId() const override { return RecordId; }
  uint8_t GetPxlId() const override { return 6; }
  // After the cell entry's header, row, column and XF: the result, the
  // options, the chain, the formula, then ARRAY, TABLE and STRING records.
  void SaveToStream(IDataStream& dataStream, TSaveData& saveData, int32_t row) override;
  void SaveToStream(IDataStream& dataStream, const TNameRecordList* names, uint16_t recalcVer);
  int32_t TotalSizeNoHeaders() const override;
  int32_t TotalSize() const override;
  // The whole Pocket Excel cell; a formula the format cannot hold is
  // written as its value.
  void SaveToPxl(TPxlStream& pxlStream, int32_t row, int32_t col, int32_t xf, TPxlSaveData& saveData) const;
  void SaveToPxl(TPxlStream& pxlStream, int32_t pass, TPxlSaveData& saveData) override;
  bool SavePxlCell(TPxlStream& pxlStream, int32_t row, int32_t col, int32_t xf,
                   TPxlSaveData& saveData) const override {
    SaveToPxl(pxlStream, row, col, xf, saveData);
    return true;
  }

  // Makes the cell store build formula cells with these records: the text
  // is parsed for the workbook's active sheet with relative references from
  // the cell, and the formula's result becomes the cached result.
  static void RegisterFormulaRecordBuilder();

 private:
  static constexpr uint8_t kHasSubtotal = 1;
  static constexpr uint8_t kHasAggregate = 2;
  static constexpr uint8_t kBx = 4;
  static constexpr uint8_t kNoResult = 8;
  static constexpr uint8_t kDynamicArray = 16;

  TFormulaRecord() = default;
  void SetState(uint8_t bit, bool v) { FmlaState = v ? (FmlaState | bit) : (FmlaState & ~bit); }
  TExtraFormula& EnsureExtra();
  void DropExtraIfEmpty();
  // The formula bytes (formula and array constants) and cce.
  TBytes FormulaBytes(int32_t& cce) const;
  int32_t FormulaTotalSize() const;

  std::unique_ptr<TParsedTokenList> Data;
  uint8_t FmlaState = 0;
  uint8_t FOrderMark = 0;
  uint32_t RecalculatedIng = 0;
  std::unique_ptr<TFormulaBounds> FBounds;
  std::unique_ptr<TExtraFormula> Extra;
  mutable std::unique_ptr<TStringRecordData> CachedStringRecord;
  int32_t FRow = 0;
  int32_t FCol = 0;
  TSingleFormulaValue FFormulaValue;
};

}  // namespace dedodiv
