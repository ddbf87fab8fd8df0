// The formula cell record, its ARRAY companion and the reference bounds.
//
// Formula bytes go through the registered BIFF8 converter both ways; the
// shifting of references inside the tokens belongs to the token manipulator,
// while the record moves its own cell and its table and array companions.

#include <cmath>
#include <cstring>
#include <optional>

#include "spreadsheet/drawingrole/drawing_workbook.h"
#include "spreadsheet/formula/formula_workbook.h"
#include "spreadsheet/core/byte_ops.h"
#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/formula/attr_tokens.h"
#include "spreadsheet/formula/eval_context.h"
#include "spreadsheet/records/formula_cache.h"
#include "spreadsheet/formula/formula_errors.h"
#include "spreadsheet/formula/formula_printer.h"
#include "spreadsheet/records/formula_records.h"
#include "spreadsheet/formula/text_to_tokens.h"
#include "spreadsheet/records/record_cells.h"
#include "spreadsheet/records/token_manipulator.h"
#include "spreadsheet/formula/function_tokens.h"
#include "spreadsheet/formula/ref_tokens.h"
#include "spreadsheet/formula/table_ref_areas.h"
#include "spreadsheet/formula/token_classes.h"
#include "spreadsheet/recordbase/data_stream.h"
#include "spreadsheet/records/name_list.h"
#include "spreadsheet/records/pxl_text.h"
#include "spreadsheet/recordbase/record_sheet.h"
#include "spreadsheet/records/record_workbook.h"
#include "spreadsheet/records/row_records.h"
#include "spreadsheet/recordbase/save_data.h"
#include "spreadsheet/records/shared_formulas.h"
#include "spreadsheet/recordbase/sheet_info.h"
#include "spreadsheet/formula/biff8_formula_conversion.h"

namespace dedodiv {

namespace {

[[noreturn]] void RaiseCorrupt() { XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid); }

void IncRow(int32_t& row, int64_t delta) {
  const int64_t r = row + delta;
  if (r < 0 || r > TZozConsts::Max_Rows())
    XlsMessages::ThrowException(TXlsErr::ErrTooManyRows, {r + 1, TZozConsts::Max_Rows() + 1});
  row = static_cast<int32_t>(r);
}

void IncCol(int32_t& col, int64_t delta) {
  const int64_t c = col + delta;
  if (c < 0 || c > TZozConsts::Max_Columns())
    XlsMessages::ThrowException(TXlsErr::ErrTooManyColumns, {c + 1, TZozConsts::Max_Columns() + 1});
  col = static_cast<int32_t>(c);
}

// The names a save converts with: the workbook's defined names when the
// globals hold a name list.
const TNameRecordList* SaveNames(const TSaveData& saveData) {
  if (saveData.Globals == nullptr) return nullptr;
  return RecordWorkbook().NamesOf(*saveData.Globals);
}

// The recalculation pass the sheet being saved is in; 0 (no pass) without
// a sheet.
uint16_t SaveRecalcVer(const TSaveData& saveData) {
  const IRecordSheet* sheet = saveData.SavingSheet;
  if (sheet == nullptr) return 0;
  return sheet->RecalcVer();
}

// The formula record at a cell of the list, or null.
TFormulaRecord* FormulaAt(const IRecordCells* cells, int32_t row, int32_t col) {
  return cells != nullptr ? cells->FormulaAt(row, col) : nullptr;
}

// What the printer asks of the sheet, answered from the cell list, and of
// the workbook, answered from the globals the list belongs to (none for a
// list without globals: the printer then writes its fixed texts " <Ref> "
// and " <Name> " for references to other sheets and names).
class TRecordCellsPrintCells final : public IFormulaPrintCells {
 public:
  explicit TRecordCellsPrintCells(const IRecordCells* cells) : FCells(cells) {
    if (cells != nullptr) FGlobals = cells->PrintGlobals();
  }
  IFormulaPrintGlobals* PrintGlobals() const override { return FGlobals.get(); }
  TParsedTokenList* ArrayFormula(int32_t row, int32_t col) const override {
    const TFormulaRecord* f = FormulaAt(FCells, row, col);
    return f != nullptr && f->ArrayRecord() != nullptr ? f->ArrayRecord()->Data.get() : nullptr;
  }
  bool TableFormula(int32_t row, int32_t col, TTableFormulaInputs& inputs) const override {
    const TFormulaRecord* f = FormulaAt(FCells, row, col);
    if (f == nullptr || f->TableRecord() == nullptr) return false;
    inputs = f->TableRecord()->PrintInputs();
    return true;
  }

 private:
  const IRecordCells* FCells;
  std::unique_ptr<IFormulaPrintGlobals> FGlobals;
};

// The single token of a one-token list of the given class, or null.
template <class T>
T* OnlyToken(const TParsedTokenList& tokens) {
  if (tokens.Count() != 1) return nullptr;
  return dynamic_cast<T*>(tokens.GetToken(0));
}

TFormulaValue GuardedEvaluate(TParsedTokenList& tokens, TWorkbookInfo& info, TBaseAggregate* aggregate,
                              bool asReference) {
  TCalcState calcState;
  try {
    if (asReference) return tokens.EvaluateAllRef(info, calcState, TCalcStack());
    return tokens.EvaluateAll(info, aggregate, calcState, TCalcStack());
  } catch (const EMathError&) {
    return TFormulaValue(TZozFormulaErrorValue::ErrNum);
  } catch (const Exception&) {
    return TFormulaValue(TZozFormulaErrorValue::ErrNA);
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// TFormulaBounds

void TFormulaBounds::Widen(int32_t& lo, int32_t& hi, int32_t v) {
  if (lo == -1 && hi == -1) {
    lo = hi = v;
    return;
  }
  if (v < lo) lo = v;
  if (v > hi) hi = v;
}

void TFormulaBounds::AddSheets(int32_t firstSheet, int32_t lastSheet) {
  for (int32_t s = firstSheet; s <= lastSheet; ++s) AddSheet(s);
}

bool TFormulaBounds::OutBounds(const TXlsCellRange& range, const TSheetInfo& sheetInfo, int32_t rowCount,
                               int32_t colCount) const {
  if (Sheet1 == -2) return false;
  if (sheetInfo.InsSheet != sheetInfo.SourceFormulaSheet) {
    if (Sheet1 == -1) return true;
    if (sheetInfo.InsSheet < Sheet1 || sheetInfo.InsSheet > Sheet2) return true;
  }
  if (colCount == 0) return Row2 < range.Top || Col2 < range.Left || range.Right < Col1;
  if (rowCount != 0) return false;
  return Col2 < range.Left || Row2 < range.Top || range.Bottom < Row1;
}

// ---------------------------------------------------------------------------
// TArrayRecord

TArrayRecord::TArrayRecord(int32_t id, const TXlsCellRange& range, std::unique_ptr<TParsedTokenList> tokens,
                           uint16_t optionFlags)
    : FirstRow(range.Top),
      LastRow(range.Bottom),
      FirstColumn(range.Left),
      LastColumn(range.Right),
      Data(tokens ? std::move(tokens) : std::make_unique<TParsedTokenList>()),
      Id(static_cast<uint16_t>(id)),
      OptionFlags(optionFlags) {}

std::unique_ptr<TArrayRecord> TArrayRecord::CreateFromBiff8(const TNameRecordList* names, int32_t id,
                                                            std::span<const uint8_t> body,
                                                            TFunctionCache* functionCache) {
  if (body.size() < 14) RaiseCorrupt();
  const int32_t cce = BitConverter::ToUInt16(body, 12);
  if (14 + static_cast<size_t>(cce) > body.size()) RaiseCorrupt();
  std::unique_ptr<TArrayRecord> r(new TArrayRecord());
  r->Id = static_cast<uint16_t>(id);
  r->FirstRow = BitConverter::ToUInt16(body, 0);
  r->LastRow = BitConverter::ToUInt16(body, 2);
  r->FirstColumn = body[4];
  r->LastColumn = body[5];
  r->OptionFlags = BitConverter::ToUInt16(body, 6);
  r->Chn.assign(body.begin() + 8, body.begin() + 12);
  bool hasSubtotal = false;
  bool hasAggregate = false;
  r->Data = TTokenManipulator::CreateFromBiff8(names, -1, -1, body, 14, cce, false, functionCache, hasSubtotal,
                                               hasAggregate);
  return r;
}

const std::vector<std::vector<TSingleFormulaValue>>& TArrayRecord::GetValueAndRecalc(TWorkbookInfo& info,
                                                                                     TCalcState& calcState,
                                                                                     TCalcStack calcStack,
                                                                                     uint16_t idx) {
  if (Recalculated == idx) return ArrResult;
  if (Recalculating == idx) SetArrResult(TZozFormulaErrorValue::ErrRef);
  Recalculating = idx;
  try {
    const TFormulaValue v = Data->EvaluateAll(info, calcState, calcStack);
    if (v.IsArray()) {
      const TFormulaValueArrayRef a = v.AsArray();
      ArrResult.clear();
      ArrResult.reserve(a->size());
      for (const auto row : *a) ArrResult.push_back(row.ToRow());
    } else {
      ArrResult.assign(1, std::vector<TSingleFormulaValue>(1, v.AsSingleValue()));
    }
  } catch (const EMathError&) {
    SetArrResult(TZozFormulaErrorValue::ErrNum);
  } catch (const Exception&) {
    SetArrResult(TZozFormulaErrorValue::ErrNA);
  }
  Recalculating = 0;
  Recalculated = idx;
  return ArrResult;
}

void TArrayRecord::SetArrResult(TZozFormulaErrorValue error) {
  ArrResult.assign(1, std::vector<TSingleFormulaValue>(1, TSingleFormulaValue(error)));
}

void TArrayRecord::SaveToStream(IDataStream&, TSaveData&, int32_t) {
  TZozMessages::ThrowException(TZozErr::ErrInternal);
}

void TArrayRecord::SaveToStream(IDataStream& dataStream, const TNameRecordList* names, int32_t row, int32_t col,
                                uint16_t recalcVer) const {
  dataStream.WriteHeader(Id, static_cast<uint16_t>(TotalSizeNoHeaders()));
  dataStream.WriteRow(row);
  dataStream.WriteRow(row + RowCount() - 1);
  const int32_t lastCol = col + ColCount() - 1;
  if (col < 0 || lastCol > 255) XlsMessages::ThrowException(TXlsErr::ErrTooManyColumns, {lastCol + 1, 256});
  dataStream.Write16(static_cast<uint16_t>(col | (lastCol << 8)));
  dataStream.Write16(OptionFlags);
  static const uint8_t zeros[4] = {0, 0, 0, 0};
  if (Chn.size() != 4 || Recalculated == recalcVer) dataStream.Write(zeros, 4);
  else dataStream.Write(Chn.data(), 4);
  // The array's first row is not kept up to date: an array formula has no
  // row of its own for a table reference.
  const TTableRefAreas::THolder holder(-1, -1, true, false);
  TTokenManipulator::SaveToStream(names, dataStream, TFormulaType::Normal, *Data, true, row, col);
}

int32_t TArrayRecord::TotalSizeNoHeaders() const {
  const TTableRefAreas::THolder holder(-1, -1, true, false);
  return 14 + TTokenManipulator::TotalSizeWithArray(*Data, TFormulaType::Normal);
}

std::unique_ptr<TArrayRecord> TArrayRecord::CopyArray(TSheetInfo* sheetInfo) const {
  std::unique_ptr<TArrayRecord> r(new TArrayRecord());
  r->FirstRow = FirstRow;
  r->LastRow = LastRow;
  r->FirstColumn = FirstColumn;
  r->LastColumn = LastColumn;
  r->Chn = Chn;
  r->Id = Id;
  r->OptionFlags = OptionFlags;
  r->Data = TTokenManipulator::CloneForDestination(*Data, sheetInfo);
  return r;
}

std::unique_ptr<TBaseRecord> TArrayRecord::DoCopyTo(TSheetInfo* sheetInfo) const { return CopyArray(sheetInfo); }

// ---------------------------------------------------------------------------
// TFormulaRecord: construction

std::unique_ptr<TFormulaRecord> TFormulaRecord::CreateFromBiff8(const TNameRecordList* names,
                                                                std::span<const uint8_t> body,
                                                                TFunctionCache* functionCache) {
  const TFormulaRecordBody b = TFormulaResults::ReadBody(body);
  std::unique_ptr<TFormulaRecord> r(new TFormulaRecord());
  r->FRow = b.Row;
  r->FCol = b.Col;
  r->FFormulaValue = b.Value;
  r->OptionFlags = b.OptionFlags;
  bool hasSubtotal = false;
  bool hasAggregate = false;
  r->Data = TTokenManipulator::CreateFromBiff8(names, b.Row, b.Col, body, 22, b.FormulaLength, false, functionCache,
                                               hasSubtotal, hasAggregate);
  r->SetState(kHasSubtotal, hasSubtotal);
  r->SetState(kHasAggregate, hasAggregate);
  return r;
}

TFormulaRecord::TFormulaRecord(int32_t row, int32_t col, const TXlsCellRange& arrayRange,
                               std::unique_ptr<TParsedTokenList> tokens, std::unique_ptr<TParsedTokenList> arrayTokens,
                               const TSingleFormulaValue& value, uint16_t optionFlags, bool dates1904,
                               uint16_t arrayOptionFlags, bool bx)
    : OptionFlags(optionFlags), FRow(row), FCol(col) {
  SetFormulaResult(TFormulaValue(value), dates1904);
  SetState(kNoResult, value.IsEmpty());
  Setbx(bx);
  SetRecalculating(0);
  SetRecalculated(1);
  Data = tokens ? std::move(tokens) : std::make_unique<TParsedTokenList>();
  if (arrayTokens)
    SetArrayRecord(std::make_unique<TArrayRecord>(TArrayRecord::RecordId, arrayRange, std::move(arrayTokens),
                                                  arrayOptionFlags));
  bool hasSubtotal = false;
  bool hasAggregate = false;
  FindSubtotal(hasSubtotal, hasAggregate);
  SetState(kHasSubtotal, hasSubtotal);
  SetState(kHasAggregate, hasAggregate);
}

TFormulaRecord::~TFormulaRecord() = default;

std::unique_ptr<TParsedTokenList> TFormulaRecord::CloneData() const { return Data->Clone(false, nullptr); }

// ---------------------------------------------------------------------------
// Marks and companions

bool TFormulaRecord::IsRecalculating(uint16_t idx) const {
  if (const TWhatIfData* w = WhatIf()) return w->Recalculating == idx;
  return Recalculating() == idx;
}

void TFormulaRecord::SetIsRecalculating(uint16_t idx) {
  if (TWhatIfData* w = WhatIf()) w->Recalculating = idx;
  else SetRecalculating(idx);
}

bool TFormulaRecord::IsRecalculated(uint16_t idx) const {
  if (const TWhatIfData* w = WhatIf()) return w->Recalculated == idx;
  return Recalculated() == idx;
}

void TFormulaRecord::SetIsRecalculated(uint16_t idx) {
  if (TWhatIfData* w = WhatIf()) w->Recalculated = idx;
  else SetRecalculated(idx);
}

void TFormulaRecord::NotRecalculated() {
  SetRecalculated(0);
  if (TArrayRecord* a = ArrayRecord()) a->Recalculated = 0;
}

void TFormulaRecord::NotRecalculating() {
  SetRecalculating(0);
  if (TArrayRecord* a = ArrayRecord()) a->Recalculating = 0;
}

TExtraFormula& TFormulaRecord::EnsureExtra() {
  if (!Extra) Extra = std::make_unique<TExtraFormula>();
  return *Extra;
}

void TFormulaRecord::DropExtraIfEmpty() {
  if (Extra && Extra->IsEmpty()) Extra.reset();
}

std::unique_ptr<TWhatIfData> TFormulaRecord::SetWhatIfData(std::unique_ptr<TWhatIfData> value) {
  std::unique_ptr<TWhatIfData> old = Extra ? std::move(Extra->WhatIf) : nullptr;
  if (value) EnsureExtra().WhatIf = std::move(value);
  DropExtraIfEmpty();
  return old;
}

std::unique_ptr<TTableRecord> TFormulaRecord::SetTableRecord(std::unique_ptr<TTableRecord> value) {
  std::unique_ptr<TTableRecord> old = Extra ? std::move(Extra->FTableRecord) : nullptr;
  if (value) EnsureExtra().FTableRecord = std::move(value);
  DropExtraIfEmpty();
  return old;
}

std::unique_ptr<TArrayRecord> TFormulaRecord::SetArrayRecord(std::unique_ptr<TArrayRecord> value) {
  std::unique_ptr<TArrayRecord> old = Extra ? std::move(Extra->FArrayRecord) : nullptr;
  if (value) EnsureExtra().FArrayRecord = std::move(value);
  DropExtraIfEmpty();
  return old;
}

// ---------------------------------------------------------------------------
// Queries

void TFormulaRecord::FindSubtotal(bool& hasSubtotal, bool& hasAggregate) const {
  hasSubtotal = false;
  hasAggregate = false;
  for (int32_t i = Data->Count() - 1; i >= 0; --i) {
    const auto* f = dynamic_cast<const TBaseFunctionToken*>(Data->GetToken(i));
    if (f == nullptr || f->GetFunctionData() == nullptr) continue;
    const int32_t index = f->GetFunctionData()->Get_Index();
    if (index == SubtotalIndex) hasSubtotal = true;
    if (index == AggregateIndex) hasAggregate = true;
  }
}

bool TFormulaRecord::IsExp(uint64_t& key) const { return TSharedFormula::IsExp(*Data, key); }

bool TFormulaRecord::Get_IsTableFormula() const { return OnlyToken<TTableToken>(*Data) != nullptr; }

bool TFormulaRecord::HasArrayFormula(const IRecordCells* cells, TArrayRecord*& arrayRecord, int32_t& firstRow,
                                     int32_t& firstCol, int32_t& rowCount, int32_t& colCount) const {
  arrayRecord = nullptr;
  firstRow = firstCol = rowCount = colCount = 0;
  const TExp_Token* e = OnlyToken<TExp_Token>(*Data);
  if (e == nullptr) return false;
  const TFormulaRecord* anchor = (e->Row == FRow && e->Col == FCol) ? this : FormulaAt(cells, e->Row, e->Col);
  if (anchor == nullptr || anchor->ArrayRecord() == nullptr) return false;
  arrayRecord = anchor->ArrayRecord();
  firstRow = e->Row;
  firstCol = e->Col;
  rowCount = arrayRecord->RowCount();
  colCount = arrayRecord->ColCount();
  return true;
}

bool TFormulaRecord::HasTableFormula(const IRecordCells* cells, TTableRecord*& tableRecord, int32_t& firstRow,
                                     int32_t& firstCol, int32_t& rowCount, int32_t& colCount) const {
  tableRecord = nullptr;
  firstRow = firstCol = rowCount = colCount = 0;
  const TTableToken* t = OnlyToken<TTableToken>(*Data);
  if (t == nullptr) return false;
  const TFormulaRecord* anchor = (t->Row == FRow && t->Col == FCol) ? this : FormulaAt(cells, t->Row, t->Col);
  if (anchor == nullptr || anchor->TableRecord() == nullptr) return false;
  tableRecord = anchor->TableRecord();
  firstRow = t->Row;
  firstCol = t->Col;
  rowCount = tableRecord->LastRow - tableRecord->FirstRow + 1;
  colCount = tableRecord->LastCol - tableRecord->FirstCol + 1;
  return true;
}

TFormulaSpan TFormulaRecord::GetSpan(const IRecordCells* cells) const {
  int32_t firstRow = 0, firstCol = 0, rowCount = 0, colCount = 0;
  TArrayRecord* arrayRecord = nullptr;
  if (HasArrayFormula(cells, arrayRecord, firstRow, firstCol, rowCount, colCount))
    return TFormulaSpan::Create(rowCount, colCount, arrayRecord == ArrayRecord());
  TTableRecord* tableRecord = nullptr;
  if (HasTableFormula(cells, tableRecord, firstRow, firstCol, rowCount, colCount))
    return TFormulaSpan::Create(rowCount, colCount, tableRecord == TableRecord());
  return TFormulaSpan::Create();
}

TCellValue TFormulaRecord::GetValue(const IRecordCells* cells) const { return GetValue(cells, TWState()); }

TCellValue TFormulaRecord::GetValue(const IRecordCells* cells, const TWState& state) const {
  UString text;
  if (!state.IgnoreFormulaText) {
    TRecordCellsPrintCells printCells(cells);
    // A cell of an array shows the array's formula as its first cell does:
    // relative references count from there.
    const TExp_Token* e = OnlyToken<TExp_Token>(*Data);
    const int32_t row = e ? e->Row : FRow, col = e ? e->Col : FCol;
    try {
      text = TFormulaConvertInternalToText::AsString(*Data, row, col, &printCells, state);
    } catch (const EDedoDivException&) {
      text = TFormulaMessages::TokenString(TFormulaToken::fmStartFormula) +
             TFormulaMessages::ErrString(TZozFormulaErrorValue::ErrNA);
    }
  }
  return TCellValue(TFormula::Create(text, FFormulaValue, GetSpan(cells)));
}

UString TFormulaRecord::XlsxFormulaText(TParsedTokenList& tokens, const IRecordCells* cells) const {
  TRecordCellsPrintCells printCells(cells);
  return TFormulaConvertInternalToText::AsString(tokens, FRow, FCol, &printCells, printCells.PrintGlobals(),
                                                 Max_FormulaStringConstant, true, TWState());
}

TSingleFormulaValue TFormulaRecord::WhatIfFormulaValue() const {
  if (const TWhatIfData* w = WhatIf()) return w->FormulaValue.ToSingleFormulaValue();
  return FFormulaValue;
}

double TFormulaRecord::GetNumericValue(TCellValueType& kind, TZozFormulaErrorValue& error) const {
  return TExcelTypes::GetNumberFromObject(TCellValue(WhatIfFormulaValue()), kind, error);
}

// ---------------------------------------------------------------------------
// Results

void TFormulaRecord::SetFormulaResult(const TFormulaValue& value, bool) {
  SetState(kNoResult, false);
  if (value.IsNumber()) {
    FFormulaValue = TSingleFormulaValue(value.AsNumber());
    return;
  }
  FFormulaValue = TFormulaResults::StoredResult(value.AsSingleValue());
}

void TFormulaRecord::SetFormulaResult(const TFormulaValue& value, bool dates1904, IFormulaCalc* xls, int32_t sheet) {
  // Only a number is looked at here: any other result is stored as it is.
  if (!value.IsNumber()) {
    SetFormulaResult(value, dates1904);
    return;
  }
  double d = value.AsNumber();
  if (xls != nullptr && xls->Get_OptionsPrecisionAsDisplayed())
    d = TFormulaResults::TrimPrecisionAsDisplayed(d, xls->GetCellVisibleFormatDef(sheet, FRow + 1, FCol + 1));
  SetFormulaResult(std::isfinite(d) ? TFormulaValue(d) : TFormulaValue(TZozFormulaErrorValue::ErrNum), dates1904);
}

void TFormulaRecord::SetWhatIfFormulaResult(const TFormulaValue& value, bool dates1904) {
  if (TWhatIfData* w = WhatIf()) {
    w->FormulaValue = TCellValue(TExcelTypes::ConvertToAllowedObject(value, dates1904));
    return;
  }
  SetFormulaResult(value, dates1904);
}

void TFormulaRecord::SetWhatIfFormulaResult(const TFormulaValue& value, bool dates1904, IFormulaCalc* xls,
                                            int32_t sheet) {
  if (TWhatIfData* w = WhatIf()) {
    w->FormulaValue = TCellValue(TExcelTypes::ConvertToAllowedObject(value, dates1904));
    return;
  }
  SetFormulaResult(value, dates1904, xls, sheet);
}

void TFormulaRecord::SetWhatIf(int32_t row, int32_t col, int32_t sheet) {
  if (row <= 0 || col <= 0) {
    // A read of a formula outside a data table touches nothing: other
    // threads may be reading it at the same time.
    if (WhatIf() != nullptr) SetWhatIfData(nullptr);
    return;
  }
  const TWhatIfData* w = WhatIf();
  if (w == nullptr || w->WhatIfRow != row || w->WhatIfCol != col || w->WhatIfSheet != sheet)
    SetWhatIfData(std::make_unique<TWhatIfData>());
  TWhatIfData* fresh = WhatIf();
  fresh->WhatIfRow = row;
  fresh->WhatIfCol = col;
  fresh->WhatIfSheet = sheet;
}

std::unique_ptr<TWhatIfData> TFormulaRecord::CloneWhatif(const TWhatIfData* data) {
  if (data == nullptr) return nullptr;
  return std::make_unique<TWhatIfData>(*data);
}

void TFormulaRecord::SetCachedResult(const TCellValue& value) {
  SetState(kNoResult, false);
  FFormulaValue = TFormulaResults::StoredResult(value.ToSingleFormulaValue());
}

const TStringRecordData* TFormulaRecord::StringRecord() const {
  CachedStringRecord = std::make_unique<TStringRecordData>(FFormulaValue.IsString() ? FFormulaValue.AsString()
                                                                                     : UString());
  return CachedStringRecord.get();
}

TFormulaValue TFormulaRecord::EvaluateFormula(TBaseAggregate* aggregate, TParsedTokenList& tokens, TWorkbookInfo& info,
                                              bool asReference) {
  return GuardedEvaluate(tokens, info, aggregate, asReference);
}

TFormulaValue TFormulaRecord::EvaluateFormula(TParsedTokenList& tokens, TWorkbookInfo& info) {
  return GuardedEvaluate(tokens, info, nullptr, false);
}

// ---------------------------------------------------------------------------
// Shared formulas

void TFormulaRecord::MixShared(const TParsedTokenList& tokens, int32_t row, int32_t col, TGridSize gridSize) {
  if (&tokens != Data.get()) Data = tokens.Clone(false, nullptr);
  OptionFlags &= static_cast<uint16_t>(~TFormulaResults::OptionShared);
  TTokenManipulator::ArrangeSharedFormulas(*Data, row, col, gridSize);
  bool hasSubtotal = false;
  bool hasAggregate = false;
  FindSubtotal(hasSubtotal, hasAggregate);
  SetState(kHasSubtotal, hasSubtotal);
  SetState(kHasAggregate, hasAggregate);
}

// ---------------------------------------------------------------------------
// Range changes

void TFormulaRecord::ArrangeInsertRange(int32_t aRow, const TXlsCellRange& cellRange, int32_t rowCount,
                                        int32_t colCount, TSheetInfo& sheetInfo) {
  const bool ownSheet = sheetInfo.InsSheet >= 0 && sheetInfo.InsSheet == sheetInfo.SourceFormulaSheet;
  // The tokens are judged from where the formula stood before the change.
  ArrangeTokensInsertRange(aRow, cellRange, rowCount, colCount, 0, 0, sheetInfo);
  if (TArrayRecord* a = ArrayRecord())
    TTokenManipulator::ArrangeInsertAndCopyRange(*a->Data, cellRange, aRow, FCol, rowCount, colCount, 0, 0,
                                                 sheetInfo, true, nullptr);
  if (ownSheet) {
    if (rowCount != 0 && aRow >= cellRange.Top && cellRange.Left <= FCol && FCol <= cellRange.Right)
      IncRow(FRow, int64_t(rowCount) * cellRange.RowCount());
    if (colCount != 0 && FCol >= cellRange.Left && cellRange.Top <= FRow && FRow <= cellRange.Bottom)
      IncCol(FCol, int64_t(colCount) * cellRange.ColCount());
  }
  if (ownSheet)
    if (TTableRecord* t = TableRecord()) t->ArrangeInsertRange(cellRange, rowCount, colCount);
}

void TFormulaRecord::ArrangeMoveRange(const TXlsCellRange& cellRange, int32_t newRow, int32_t newCol,
                                      TSheetInfo& sheetInfo) {
  const bool ownSheet = sheetInfo.InsSheet == sheetInfo.SourceFormulaSheet;
  ArrangeTokensMoveRange(cellRange, newRow, newCol, sheetInfo);
  if (TArrayRecord* a = ArrayRecord())
    TTokenManipulator::ArrangeMoveRange(*a->Data, cellRange, FRow, FCol, newRow, newCol, sheetInfo, nullptr);
  if (ownSheet && cellRange.Top <= FRow && FRow <= cellRange.Bottom && cellRange.Left <= FCol &&
      FCol <= cellRange.Right) {
    IncRow(FRow, int64_t(newRow) - cellRange.Top);
    IncCol(FCol, int64_t(newCol) - cellRange.Left);
  }
  if (ownSheet)
    if (TTableRecord* t = TableRecord()) t->ArrangeMoveRange(cellRange, newRow, newCol);
}

void TFormulaRecord::ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount,
                                        TSheetInfo* sheetInfo) {
  ArrangeInsertRange(FRow, range, rowCount, colCount, sheetInfo != nullptr ? *sheetInfo : TSheetInfo::EmptyInstance());
}

void TFormulaRecord::ArrangeMoveRange(const TXlsCellRange& range, int32_t newRow, int32_t newCol,
                                      TSheetInfo* sheetInfo) {
  ArrangeMoveRange(range, newRow, newCol, sheetInfo != nullptr ? *sheetInfo : TSheetInfo::EmptyInstance());
}

void TFormulaRecord::ArrangeCopyRange(const TXlsCellRange& sourceRange, int32_t row, int32_t rowOffset,
                                      int32_t colOffset, TSheetInfo* sheetInfo) {
  TSheetInfo& info = sheetInfo != nullptr ? *sheetInfo : TSheetInfo::EmptyInstance();
  ArrangeTokensInsertRange(row, sourceRange, 0, 0, rowOffset, colOffset, info);
  if (TTableRecord* t = TableRecord()) t->ArrangeCopyRange(rowOffset, colOffset);
  if (TArrayRecord* a = ArrayRecord())
    TTokenManipulator::ArrangeInsertAndCopyRange(*a->Data, sourceRange, row, FCol, 0, 0, rowOffset, colOffset, info,
                                                 true, nullptr);
  IncRow(FRow, rowOffset);
  IncCol(FCol, colOffset);
}

// The walks skip a formula whose recorded bounds the change cannot reach;
// every walk records the bounds anew.
void TFormulaRecord::ArrangeTokensInsertRange(int32_t aRow, const TXlsCellRange& cellRange, int32_t rowCount,
                                              int32_t colCount, int32_t rowOffset, int32_t colOffset,
                                              TSheetInfo& sheetInfo) {
  if (FBounds && rowOffset == 0 && colOffset == 0 && FBounds->OutBounds(cellRange, sheetInfo, rowCount, colCount))
    return;
  if (!FBounds) FBounds = std::make_unique<TFormulaBounds>();
  FBounds->Clear();
  TTokenManipulator::ArrangeInsertAndCopyRange(*Data, cellRange, aRow, FCol, rowCount, colCount, rowOffset,
                                               colOffset, sheetInfo, true, FBounds.get());
  // The anchor of an array or a table is examined on every change.
  if (ArrayRecord() != nullptr || TableRecord() != nullptr) FBounds->Sheet1 = -2;
}

void TFormulaRecord::ArrangeTokensMoveRange(const TXlsCellRange& cellRange, int32_t newRow, int32_t newCol,
                                            TSheetInfo& sheetInfo) {
  if (FBounds && FBounds->OutBounds(cellRange, sheetInfo, 1, 0)) {
    const TXlsCellRange target = TXlsCellRange::Create(newRow, newCol, newRow + cellRange.RowCount() - 1,
                                                       newCol + cellRange.ColCount() - 1);
    if (FBounds->OutBounds(target, sheetInfo, 1, 0)) return;
  }
  if (!FBounds) FBounds = std::make_unique<TFormulaBounds>();
  FBounds->Clear();
  TTokenManipulator::ArrangeMoveRange(*Data, cellRange, FRow, FCol, newRow, newCol, sheetInfo, FBounds.get());
  if (ArrayRecord() != nullptr || TableRecord() != nullptr) FBounds->Sheet1 = -2;
}

void TFormulaRecord::ArrangeInsertSheet(TSheetInfo& sheetInfo) {
  TTokenManipulator::ArrangeInsertSheets(*Data, sheetInfo);
  if (TArrayRecord* a = ArrayRecord()) TTokenManipulator::ArrangeInsertSheets(*a->Data, sheetInfo);
}

void TFormulaRecord::UpdateDeletedRanges(TDeletedRanges& deletedRanges) {
  TTokenManipulator::UpdateDeletedRanges(*Data, deletedRanges, deletedRanges.Names());
  if (TArrayRecord* a = ArrayRecord()) TTokenManipulator::UpdateDeletedRanges(*a->Data, deletedRanges, deletedRanges.Names());
}

bool TFormulaRecord::HasExternRefs() const { return TTokenManipulator::HasExternRefs(*Data, false); }

void TFormulaRecord::ClearBounds() {
  if (!FBounds) FBounds = std::make_unique<TFormulaBounds>();
  FBounds->Clear();
}

void TFormulaRecord::ClearBoundsToExternalSheets() {
  if (FBounds && (FBounds->Sheet1 != -1 || FBounds->Sheet2 != -1)) FBounds.reset();
}

void TFormulaRecord::ArrangeRenameTable(const UString& oldName, const UString& newName) {
  Data->ArrangeRenameTable(oldName, newName);
}

// ---------------------------------------------------------------------------
// Copying

std::unique_ptr<TBaseRecord> TFormulaRecord::DoCopyTo(TSheetInfo* sheetInfo) const {
  std::unique_ptr<TFormulaRecord> r(new TFormulaRecord());
  r->FRow = FRow;
  r->FCol = FCol;
  r->OptionFlags = OptionFlags;
  r->FmlaState = FmlaState | kNoResult;  // the copy's result is still to be calculated
  r->Data = TTokenManipulator::CloneForDestination(*Data, sheetInfo);
  if (const TTableRecord* t = TableRecord()) r->SetTableRecord(std::make_unique<TTableRecord>(*t));
  if (const TArrayRecord* a = ArrayRecord()) r->SetArrayRecord(a->CopyArray(sheetInfo));
  return r;
}

// ---------------------------------------------------------------------------
// Saving

namespace {

// A formula given as tokens may hold its 3-D references as offsets from the
// cell; a file's cell formula holds them as the cells they stand for. The
// tokens to write: the formula's own, or `owned`, a copy with those
// references placed at (row, col).
const TParsedTokenList& WithPlaced3dRefs(const TParsedTokenList& tokens, int32_t row, int32_t col,
                                         std::unique_ptr<TParsedTokenList>& owned) {
  const auto relative3d = [](const TBaseParsedToken* t) {
    const int32_t base = t->GetBaseId();
    const auto* ref = dynamic_cast<const TBaseRefToken*>(t);
    return (base == Ptg::Ref3d || base == Ptg::Area3d) && ref && ref->Get_CanHaveRelativeOffsets();
  };
  bool any = false;
  for (int32_t i = 0; i < tokens.Count() && !any; ++i) any = relative3d(tokens.GetToken(i));
  if (!any) return tokens;
  owned = tokens.Clone(false, nullptr);
  constexpr int64_t Rows = int64_t(1) << 20, Cols = int64_t(1) << 14;
  const auto placeRow = [&](int32_t& r, bool abs) {
    if (!abs) r = int32_t(((int64_t(r) + row) % Rows + Rows) % Rows);
  };
  const auto placeCol = [&](int16_t& c, bool abs) {
    if (!abs) c = int16_t(((int64_t(c) + col) % Cols + Cols) % Cols);
  };
  for (int32_t i = 0; i < owned->Count(); ++i) {
    TBaseParsedToken* t = owned->GetToken(i);
    if (!relative3d(t)) continue;
    if (auto* ref = dynamic_cast<TRefToken*>(t)) {
      placeRow(ref->Row, ref->RowAbs);
      placeCol(ref->Col, ref->ColAbs);
    } else if (auto* area = dynamic_cast<TAreaToken*>(t)) {
      placeRow(area->Row1, area->RowAbs1);
      placeRow(area->Row2, area->RowAbs2);
      placeCol(area->Col1, area->ColAbs1);
      placeCol(area->Col2, area->ColAbs2);
    }
  }
  return *owned;
}

}  // namespace

TBytes TFormulaRecord::FormulaBytes(int32_t& cce) const {
  const TTableRefAreas::THolder holder(FRow, FCol, false, true);
  return TTokenManipulator::GetTokenData(nullptr, *Data, TFormulaType::Normal, cce, FRow, FCol);
}

int32_t TFormulaRecord::FormulaTotalSize() const {
  int32_t cce = 0;
  return static_cast<int32_t>(FormulaBytes(cce).size());
}

void TFormulaRecord::SaveToStream(IDataStream& dataStream, TSaveData& saveData, int32_t) {
  SaveToStream(dataStream, SaveNames(saveData), SaveRecalcVer(saveData));
}

void TFormulaRecord::SaveToStream(IDataStream& dataStream, const TNameRecordList* names, uint16_t recalcVer) {
  const auto result = TFormulaResults::FormulaResultAsByteArray(FFormulaValue);
  dataStream.Write(result.data(), result.size());
  dataStream.Write16(static_cast<uint16_t>(OptionFlags & ~TFormulaResults::OptionCalcOnLoad));
  static const uint8_t Chn0[4] = {0, 0, 0, 0};
  dataStream.Write(Chn0, 4);
  std::unique_ptr<TParsedTokenList> placed;
  {
    const TTableRefAreas::THolder holder(FRow, FCol, false, true);
    TTokenManipulator::SaveToStream(names, dataStream, TFormulaType::Normal,
                                    WithPlaced3dRefs(*Data, FRow, FCol, placed), true, FRow, FCol);
  }
  if (const TArrayRecord* a = ArrayRecord()) a->SaveToStream(dataStream, names, FRow, FCol, recalcVer);
  if (const TTableRecord* t = TableRecord()) {
    const TBytes body = t->SaveBody();
    dataStream.WriteHeader(static_cast<uint16_t>(t->Id), static_cast<uint16_t>(body.size()));
    dataStream.Write(body.data(), body.size());
  }
  if (HasStringRecord()) StringRecord()->SaveToStream(dataStream);
}

int32_t TFormulaRecord::TotalSizeNoHeaders() const { return TCellRecord::TotalSizeNoHeaders() + 16 + FormulaTotalSize(); }

int32_t TFormulaRecord::TotalSize() const {
  int32_t size = TotalSizeNoHeaders() + TRecordHeader::Len;
  if (TableRecord() != nullptr) size += TRecordHeader::Len + 16;
  if (const TArrayRecord* a = ArrayRecord()) size += a->TotalSize();
  if (HasStringRecord()) size += StringRecord()->Length();
  return size;
}

void TFormulaRecord::SaveToPxl(TPxlStream&, int32_t, TPxlSaveData&) { TZozMessages::ThrowException(TZozErr::ErrInternal); }

void TFormulaRecord::SaveToPxl(TPxlStream& pxlStream, int32_t row, int32_t col, int32_t xf,
                               TPxlSaveData& saveData) const {
  // References held as offsets from the cell are written as the cells they
  // stand for: the Pocket Excel form has no offsets in cell formulas.
  std::unique_ptr<TParsedTokenList> placed = Data->Clone(false, nullptr);
  TTokenManipulator::ArrangeSharedFormulas(*placed, row, col, TGridSize::Grid2007);
  std::unique_ptr<TParsedTokenList> placed3d;
  int32_t cce = 0;
  const TBytes biff8 = TTokenManipulator::GetTokenData(nullptr, WithPlaced3dRefs(*placed, row, col, placed3d),
                                                       TFormulaType::Normal, cce, row, col);
  TBytes converted;
  const uint16_t mappedXF = static_cast<uint16_t>(saveData.GetBiff8FromCellXF(xf));
  auto header = [&](uint8_t id) {
    pxlStream.WriteByte(id);
    pxlStream.Write16(static_cast<uint16_t>(row));
    pxlStream.WriteByte(static_cast<uint8_t>(col));
    pxlStream.Write16(mappedXF);
  };
  if (!Biff8FormulaConverter().ConvertToPxl(biff8, cce, converted, saveData.Globals, saveData.SheetPositions)) {
    // The format cannot hold this formula: keep its value.
    const TSingleFormulaValue& v = FFormulaValue;
    if (v.IsNumber() || v.IsDateTime()) {
      header(3);
      const double d = v.IsNumber() ? v.AsNumber() : v.AsDateTime();
      uint8_t b[8];
      std::memcpy(b, &d, 8);
      pxlStream.Write(b, 8);
    } else if (v.IsBoolean() || v.IsError()) {
      header(5);
      if (v.IsBoolean()) {
        pxlStream.WriteByte(v.AsBoolean() ? 1 : 0);
        pxlStream.WriteByte(0);
      } else {
        const auto code = static_cast<uint8_t>(v.AsError());
        pxlStream.WriteByte(code >= 48 ? 15 : code);
        pxlStream.WriteByte(1);
      }
    } else if (v.IsString() && !v.AsString().empty()) {
      header(4);
      WritePxlCellText(pxlStream, v.AsString());
    }
    return;
  }
  header(6);
  const auto result = TFormulaResults::FormulaResultAsByteArray(FFormulaValue);
  pxlStream.Write(result.data(), result.size());
  // One option byte: the file keeps only the always-calculate flag.
  pxlStream.WriteByte(static_cast<uint8_t>(OptionFlags & 1));
  pxlStream.Write16(static_cast<uint16_t>(converted.size()));
  if (!converted.empty()) pxlStream.Write(converted.data(), converted.size());
  if (HasStringRecord()) StringRecord()->SaveToPxl(pxlStream);
}

void TFormulaRecord::RegisterFormulaRecordBuilder() {
  SetFormulaRecordBuilder([](IRecordCells& cells, int32_t row, int32_t col, const TFormula& formula) -> TCellRecord* {
    TFormulaWorkbook* xls = cells.Get_Workbook();
    if (xls == nullptr) XlsMessages::ThrowException(TXlsErr::ErrInternal);
    // References are held as the cells they stand for, as a file's cell
    // formula holds them: an offset from the cell would move a reference
    // to another sheet along with the formula's own cell.
    TFormulaConvertTextToInternal parser(xls, xls->Get_ActiveSheet(), true, formula.Text(), true, false);
    parser.SetStartForRelativeRefs(row, col);
    parser.Parse();
    auto* record = new TFormulaRecord(row, col, TXlsCellRange(), parser.GetTokens(), nullptr,
                                      formula.FormulaResult(), 0, cells.Dates1904(), 0, false);
    record->SetDynamicArray(true);  // entered in one cell, its array result spills
    return record;
  });
}

}  // namespace dedodiv
