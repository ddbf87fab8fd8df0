// The cell store: values and formats of cells, row records, loading.

#include "spreadsheet/model/cell_list.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "spreadsheet/drawingrole/drawing_workbook.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/core/zoz_date_time.h"
#include "spreadsheet/records/formula_cache.h"
#include "spreadsheet/formula/attr_tokens.h"
#include "spreadsheet/records/formula_record_factory.h"
#include "spreadsheet/records/formula_records.h"
#include "spreadsheet/records/name_list.h"
#include "spreadsheet/formula/text_to_tokens.h"
#include "spreadsheet/formula/token_classes.h"
#include "spreadsheet/model/column_info.h"
#include "spreadsheet/model/record_workbook.h"
#include "spreadsheet/model/sheet_globals.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/model/workbook_print_globals.h"
#include "spreadsheet/records/sst.h"
#include "spreadsheet/values/rich_string.h"

namespace dedodiv {

namespace {

// The record of a number: inline RK when it encodes, else NUMBER; NaN and
// infinities are no numbers a file can hold and become #NUM!.
TBaseRowColRecord* NumberRecord(double value) {
  if (!std::isfinite(value)) return new TBoolErrRecord(TZozFormulaErrorValue::ErrNum);
  if (TRKRecord::IsRK(value)) return new TRKRecord(value);
  return new TNumberRecord(value);
}

// The vector behind a row's cells, for sizing rows as they are loaded: the
// row list shows its cells but not its room. A pointer to the protected
// member, formed in this derived class, reaches it in any row list.
class TLoadedRowCellsAccess final : public TCellAndRowRecordList {
 public:
  static TRowCells& Of(TCellAndRowRecordList& row) { return row.*(&TLoadedRowCellsAccess::FList); }
};

// A loaded row keeps room for exactly one cell more (none when it has no
// cells): a row that grew by doubling while it was read gives the rest back,
// and a row that already has its one cell of room is left as it is, as is
// a row whose cells stand in its block.
void FitLoadedRowCells(TCellAndRowRecordList& row) {
  TRowCells& cells = TLoadedRowCellsAccess::Of(row);
  cells.FitTo(cells.empty() ? 0 : cells.size() + 1);
}

}  // namespace

TCellList::TCellList(TWorkbookGlobals* globals, TColInfoList* colInfoList, TSheetGlobals* sheetGlobals,
                     bool isMacro)
    : IsMacro(isMacro),
      FGlobals(globals),
      FColInfoList(colInfoList),
      FSheetGlobals(sheetGlobals),
      FFormulaCache(std::make_unique<TFormulaCache>()) {
  InstallRecordWorkbook();
}

TCellList::~TCellList() {
  // The rows tell the formula cache of every formula they free: they go first.
  FList.clear();
}

std::unique_ptr<TBaseRowColRecordList> TCellList::CreateRecord(int32_t capacity) const {
  return std::make_unique<TCellAndRowRecordList>(FFormulaCache.get(), capacity);
}

std::unique_ptr<TBaseRowColRecordList> TCellList::CreateAppendedRow(int32_t capacity) {
  return TCellAndRowRecordList::Create(FFormulaCache.get(), capacity, &FRowBlocks);
}

void TCellList::Clear() {
  TBaseRowColList::Clear();
  FFormulaCache = std::make_unique<TFormulaCache>();
}

TDrawingWorkbook* TCellList::Get_Workbook() const {
  return FGlobals ? const_cast<TDrawingWorkbook*>(FGlobals->Workbook) : nullptr;
}

bool TCellList::Dates1904() const { return FGlobals && FGlobals->Dates1904; }

bool TCellList::HoldsContent(int32_t row, int32_t col) const {
  if (row < 0 || col < 0) return false;
  const TCell cell = GetCell(row, col);
  return cell.Get_HasValue() && !cell.Get_IsBlank();
}

std::unique_ptr<IFormulaPrintGlobals> TCellList::PrintGlobals() const {
  if (FGlobals == nullptr) return nullptr;
  // The sheet of the formulas printed: a name local to another one is
  // written with that sheet.
  const INameListWorkbook* book = FGlobals->Names ? FGlobals->Names->Workbook() : nullptr;
  const int32_t sheet = FSheetOfFormulas >= 0 ? FSheetOfFormulas : book ? book->SheetOfCells(this) : -1;
  return std::make_unique<TWorkbookPrintGlobals>(*FGlobals, sheet);
}

int32_t TCellList::ColCount() const {
  int32_t result = 0;
  for (const auto& r : FList)
    if (r && r->Count() > 0) result = std::max(result, r->Item(r->Count() - 1).Get_Col() + 1);
  return result;
}

void TCellList::CheckRow(int32_t row) {
  if (row < 0 || row > TZozConsts::Max_Rows()) XlsMessages::ThrowException(TXlsErr::ErrInvalidRow, {row});
}

void TCellList::CheckCol(int32_t col) {
  if (col < 0 || col > TZozConsts::Max_Columns()) XlsMessages::ThrowException(TXlsErr::ErrInvalidCol, {col});
}

// --- Values ---

void TCellList::GetValue(int32_t row, int32_t col, int32_t colIndex, TCellValue& value, int32_t& xf) const {
  CheckRow(row);
  value = TCellValue();
  xf = -1;
  const TCellAndRowRecordList* r = CellsAt(row);
  int32_t index = colIndex;
  if (colIndex < 0) {
    CheckCol(col);
    if (!r || !r->Find(col, index)) return;
  } else if (!r || colIndex >= r->Count()) {
    XlsMessages::ThrowException(TXlsErr::ErrInvalidCol, {col});
  }
  const TCell& cell = r->Item(index);
  xf = cell.Get_XF();
  value = cell.GetValue(this);
}

TCellValue TCellList::GetValue(int32_t row, int32_t col) const {
  TCellValue value;
  int32_t xf;
  GetValue(row, col, -1, value, xf);
  return value;
}

TBaseRowColRecord* TCellList::CreateCellRecord(const TCellValue& value, int32_t row, int32_t col) const {
  switch (value.ValueType()) {
    case TCellValueType::Empty:
      return nullptr;
    case TCellValueType::Number:
      return NumberRecord(value.AsNumber());
    case TCellValueType::DateTime: {
      double serial;
      const double date = value.AsDateTime();
      if (!TZozDateTime::TryToOADate(date, Dates1904(), serial))
        TZozMessages::ThrowException(TZozErr::ErrInvalidValue, {u"Date", date, TZozDateTime::OADateMinAsDouble,
                                                                TZozDateTime::OADateMaxAsDouble});
      return NumberRecord(serial);
    }
    case TCellValueType::StringValue: {
      const TRichString& text = value.AsString();
      if (text.Value().empty() && !(FGlobals && FGlobals->AllowEnteringEmptyStrings)) return nullptr;
      if (!FGlobals || !FGlobals->SST) XlsMessages::ThrowException(TXlsErr::ErrInternal);
      return FGlobals->SST->AddString(text, Get_Workbook());
    }
    case TCellValueType::Boolean:
      return new TBoolErrRecord(value.AsBoolean());
    case TCellValueType::Error:
      return new TBoolErrRecord(value.AsError());
    case TCellValueType::Formula:
      return CreateFormulaRecord(const_cast<TCellList&>(*this), row, col, value.AsFormula());
  }
  return nullptr;
}

int32_t TCellList::DefaultXF(const TCellAndRowRecordList& rowObject, int32_t col) const {
  if (rowObject.RowRecord && rowObject.RowRecord->IsFormatted()) return rowObject.RowRecord->Get_XF();
  return FColInfoList ? FColInfoList->GetXF(col) : 0;
}

void TCellList::StoreRecord(int32_t row, int32_t col, TBaseRowColRecord* record, int32_t xf, bool emptyValue) {
  TCellAndRowRecordList& r = Cells(row);
  const int32_t defaultXF = DefaultXF(r, col);
  int32_t index;
  const bool found = r.Find(col, index);
  if (xf < 0) xf = found ? r.Item(index).Get_XF() : defaultXF;
  if (emptyValue && xf != defaultXF) record = TBlankRecord::Instance();
  if (!record) {
    if (found) r.RemoveAt(index);
    return;
  }
  const TCell cell = TCell::Create(col, xf, record);  // takes the record over, also when it refuses
  if (found)
    r.Replace(index, cell);
  else
    r.Insert(index, cell);
}

void TCellList::SetValue(int32_t row, int32_t col, const TCellValue& value, int32_t xf) {
  // A number needs no record of its own when it fits an RK entry.
  if (value.ValueType() == TCellValueType::Number) return SetValue(row, col, value.AsNumber(), xf);
  CheckRow(row);
  CheckCol(col);
  // The record first: a value that cannot be stored changes nothing.
  TBaseRowColRecord* record = CreateCellRecord(value, row, col);
  AddRow(row);
  StoreRecord(row, col, record, xf, record == nullptr);
}

void TCellList::SetValue(int32_t row, int32_t col, double value, int32_t xf) {
  CheckRow(row);
  CheckCol(col);
  if (!std::isfinite(value)) {
    AddRow(row);
    StoreRecord(row, col, NumberRecord(value), xf, false);
    return;
  }
  // Straight into the entry, RK or the double: no record is made.
  AddRow(row);
  TCellAndRowRecordList& r = Cells(row);
  int32_t index;
  const bool found = r.Find(col, index);
  if (xf < 0) xf = found ? r.Item(index).Get_XF() : DefaultXF(r, col);
  const TCell cell = TCell::CreateNumber(col, xf, value);
  if (found)
    r.Replace(index, cell);
  else
    r.Insert(index, cell);
}

void TCellList::SetText(int32_t row, int32_t col, std::u16string_view text, int32_t xf) {
  CheckRow(row);
  CheckCol(col);
  TBaseRowColRecord* record = nullptr;
  if (!text.empty() || (FGlobals && FGlobals->AllowEnteringEmptyStrings)) {
    if (!FGlobals || !FGlobals->SST) XlsMessages::ThrowException(TXlsErr::ErrInternal);
    record = FGlobals->SST->AddString(text);
  }
  AddRow(row);
  StoreRecord(row, col, record, xf, record == nullptr);
}

void TCellList::SetValue(int32_t row, int32_t col, const UString& text, int32_t xf) {
  SetValue(row, col, TCellValue(text), xf);
}

void TCellList::SetValue(int32_t row, int32_t col, const TRichString& text, int32_t xf) {
  SetValue(row, col, TCellValue(text), xf);
}

void TCellList::SetValueWithArrays(int32_t row, int32_t col, const TCellValue& value, int32_t xf) {
  // What is entered over a cell a dynamic array spilled into stays there,
  // and the array spills nowhere.
  int32_t anchorRow = -1, anchorCol = -1;
  if (FindDynamicArray(row, col, anchorRow, anchorCol) && (anchorRow != row || anchorCol != col)) {
    StoreWithArrays(row, col, value, xf);
    CutBlockedDynamicArray(anchorRow, anchorCol);
    return;
  }
  StoreWithArrays(row, col, value, xf);
}

void TCellList::StoreWithArrays(int32_t row, int32_t col, const TCellValue& value, int32_t xf) {
  if (value.IsFormula()) {
    const TFormula formula = value.AsFormula();
    TCellAddress rowInput;
    TCellAddress colInput;
    if (IsWhatIf(formula.Text(), rowInput, colInput)) {
      if (formula.Span.IsTopLeft())
        AddWhatIfTable(TXlsCellRange::Create(row, col, row + formula.Span.RowSpan() - 1,
                                             col + formula.Span.ColSpan() - 1),
                       rowInput, colInput, xf);
      else
        SetFormat(row, col, xf);
      return;
    }
    const UString& text = formula.Text();
    if (text.size() > 1 && text[0] == TFormulaMessages::TokenChar(TFormulaToken::fmOpenArray)) {
      if (formula.Span.IsTopLeft()) AddArrayFmla(row, col, formula, xf);
      else SetFormat(row, col, xf);
      return;
    }
  }
  SetValue(row, col, value, xf);
}

bool TCellList::IsWhatIf(const UString& text, TCellAddress& rowInput, TCellAddress& colInput) const {
  rowInput = TCellAddress();
  colInput = TCellAddress();
  const UString start = TFormulaMessages::TokenString(TFormulaToken::fmOpenArray) +
                        TFormulaMessages::TokenString(TFormulaToken::fmStartFormula) +
                        TFormulaMessages::TokenString(TFormulaToken::fmTableText) +
                        TFormulaMessages::TokenString(TFormulaToken::fmOpenParen);
  const UString end = TFormulaMessages::TokenString(TFormulaToken::fmCloseParen) +
                      TFormulaMessages::TokenString(TFormulaToken::fmCloseArray);
  if (text.size() < start.size() + end.size()) return false;
  if (String_ToUpperInvariant(std::u16string_view(text).substr(0, start.size())) != String_ToUpperInvariant(start))
    return false;
  if (text.compare(text.size() - end.size(), end.size(), end) != 0) return false;
  const std::u16string_view inner =
      std::u16string_view(text).substr(start.size(), text.size() - start.size() - end.size());
  const char16_t sep = TFormulaMessages::TokenChar(TFormulaToken::fmFunctionSep);
  const size_t at = inner.find(sep);
  if (at == std::u16string_view::npos || inner.find(sep, at + 1) != std::u16string_view::npos) return false;

  const TReferenceStyle style =
      FGlobals && !FGlobals->CalcOptions.A1RefMode ? TReferenceStyle::R1C1 : TReferenceStyle::A1;
  auto inputCell = [style](std::u16string_view part) {
    while (!part.empty() && part.front() <= u' ') part.remove_prefix(1);
    while (!part.empty() && part.back() <= u' ') part.remove_suffix(1);
    TCellAddress address;
    bool fullRow = false, fullCol = false, fullyParsed = false;
    if (part.empty() || !address.TrySetCellRef(UString(part), style, 1, 1, false, fullRow, fullCol, fullyParsed) ||
        fullRow || fullCol)
      return TCellAddress();
    return address;
  };
  rowInput = inputCell(inner.substr(0, at));
  colInput = inputCell(inner.substr(at + 1));
  return true;
}

TCell TCellList::GetCell(int32_t row, int32_t col) const {
  const TCellAndRowRecordList* r = CellsAt(row);
  int32_t index;
  if (!r || !r->Find(col, index)) return TCell();
  return r->Item(index);
}

bool TCellList::ClearCell(int32_t row, int32_t col) {
  TCellAndRowRecordList* r = CellsAt(row);
  int32_t index;
  if (!r || !r->Find(col, index)) return false;
  r->RemoveAt(index);
  return true;
}

// --- Formats ---

int32_t TCellList::GetXFFormat(int32_t row, int32_t col, int32_t colIndex) const {
  CheckRow(row);
  const TCellAndRowRecordList* r = CellsAt(row);
  int32_t index = colIndex;
  if (colIndex < 0) {
    CheckCol(col);
    if (!r || !r->Find(col, index)) return -1;
  } else if (!r || colIndex >= r->Count()) {
    XlsMessages::ThrowException(TXlsErr::ErrInvalidCol, {col});
  }
  return r->Item(index).Get_XF();
}

void TCellList::SetFormat(int32_t row, int32_t col, int32_t xf) {
  CheckRow(row);
  CheckCol(col);
  // A loaded row may hold cells without a ROW record: its cells keep their
  // values and change only their XF.
  if (TCellAndRowRecordList* r = CellsAt(row)) {
    int32_t index;
    if (r->Find(col, index)) {
      r->SetXF(index, std::max(xf, 0));
      return;
    }
  }
  if (xf >= 0) SetValue(row, col, TCellValue(), xf);
}

int32_t TCellList::CalcFormatForCell(int32_t row, int32_t col) const {
  if (FColInfoList && FColInfoList->ColumnAtCol(col)) return FColInfoList->GetXF(col);
  const TCellAndRowRecordList* r = CellsAt(row);
  if (r && r->RowRecord && r->RowRecord->IsFormatted()) return r->RowRecord->Get_XF();
  return 0;
}

void TCellList::ClearFormats(const TXlsCellRange& range) {
  for (int32_t row = std::min(range.Bottom, Count() - 1); row >= std::max(range.Top, 0); --row) {
    TCellAndRowRecordList* r = CellsAt(row);
    if (!r) continue;
    for (int32_t i = r->Count() - 1; i >= 0; --i) {
      const TCell& cell = r->Item(i);
      const int32_t col = cell.Get_Col();
      if (col < range.Left || col > range.Right) continue;
      if (cell.Get_IsBlank())
        r->RemoveAt(i);
      else
        r->SetXF(i, CalcFormatForCell(row, col));
    }
  }
}

// --- Row records ---

bool TCellList::HasRow(int32_t row) const {
  const TCellAndRowRecordList* r = CellsAt(row);
  return r && r->RowRecord;
}

int32_t TCellList::DefRowHeightVisual() const {
  return FSheetGlobals && FSheetGlobals->DefRowHeight ? FSheetGlobals->DefRowHeight->Get_Height() : 255;
}

bool TCellList::DefaultRowIsAutomatic() const {
  return FSheetGlobals && FSheetGlobals->DefRowHeight && (FSheetGlobals->DefRowHeight->Get_Flags() & 1) == 0;
}

std::unique_ptr<TRowRecord> TCellList::CreateDefaultRow() const {
  return std::make_unique<TRowRecord>(DefaultRow());
}

TRowRecord TCellList::DefaultRow() const { return TRowRecord(DefRowHeightVisual(), DefaultRowIsAutomatic()); }

void TCellList::AddRow(int32_t row) {
  CheckRow(row);
  const bool appended = row >= Count();
  if (appended) FList.resize(size_t(row) + 1);
  // A new row is sized like the one above it: rows written one after the
  // other keep their cells without spare capacity.
  if (!FList[size_t(row)])
    FList[size_t(row)] = appended ? CreateAppendedRow(LastRowCapacity(row)) : CreateRecord(LastRowCapacity(row));
  TCellAndRowRecordList& r = Cells(row);
  if (!r.RowRecord) r.RowRecord = DefaultRow();
}

void TCellList::AddRowRecord(int32_t row, TRowRecord&& rowRecord) {
  CheckRow(row);
  if (row < Count()) {
    TCellAndRowRecordList& r = Cells(row);
    if (!r.RowRecord) r.RowRecord = std::move(rowRecord);
    return;
  }
  // A loaded row is sized like the one above it, with room for one cell
  // more when that row has cells: a column written into a loaded sheet then
  // stays in the rows' own blocks, where a full row would move every row's
  // cells to new memory and leave the old blocks behind as holes.
  const int32_t above = LastRowCapacity(row);
  auto r = CreateAppendedRow(above > 0 ? above + 1 : 0);
  static_cast<TCellAndRowRecordList&>(*r).RowRecord = std::move(rowRecord);
  TBaseRowColList::AddRow(std::move(r), row);
}

int32_t TCellList::RowOptions(int32_t row) const {
  const TCellAndRowRecordList* r = CellsAt(row);
  return r && r->RowRecord ? r->RowRecord->GetOptions() : 0;
}

void TCellList::SetRowOptions(int32_t row, int32_t options) {
  AddRow(row);
  Cells(row).RowRecord->SetOptions(options);
}

void TCellList::CollapseRows(int32_t row, int32_t level, TCollapseChildrenMode mode, bool collapse) {
  AddRow(row);
  Cells(row).RowRecord->Collapse(level, mode, collapse);
}

int32_t TCellList::RowHeight(int32_t row, bool hiddenIsZero) const {
  const TCellAndRowRecordList* r = CellsAt(row);
  if (!r || !r->RowRecord) return -1;
  if (hiddenIsZero && r->RowRecord->IsHidden()) return 0;
  return r->RowRecord->Get_Height();
}

void TCellList::SetRowHeight(int32_t row, int32_t height) {
  AddRow(row);
  TRowRecord& rec = *Cells(row).RowRecord;
  rec.Set_Height(height);
  rec.ManualHeight();
}

void TCellList::AutoRowHeight(int32_t row, bool autoHeight) {
  if (autoHeight && !HasRow(row)) return;
  AddRow(row);
  TRowRecord& rec = *Cells(row).RowRecord;
  if (autoHeight)
    rec.AutoHeight();
  else
    rec.ManualHeight();
}

bool TCellList::IsAutoRowHeight(int32_t row) const {
  const TCellAndRowRecordList* r = CellsAt(row);
  return !r || !r->RowRecord || r->RowRecord->IsAutoHeight();
}

void TCellList::CalcRowGuts(TGutsRecord& guts) const {
  int32_t level = 0;
  for (const auto& slot : FList)
    if (const auto* r = static_cast<const TCellAndRowRecordList*>(slot.get()); r && r->RowRecord)
      level = std::max(level, r->RowRecord->GetRowOutlineLevel());
  guts.Set_RowLevel(level);
}

int32_t TCellList::MinFormattedCol() const { return FColInfoList ? FColInfoList->MinFormattedCol() : -1; }

int32_t TCellList::MaxFormattedCol() const { return FColInfoList ? FColInfoList->MaxFormattedCol() : -1; }

void TCellList::KeepRowsTogeher(int32_t firstRow, int32_t endRow, int32_t level, bool replace) {
  if (level <= 0) endRow = std::min(endRow, Count());
  for (int32_t row = std::max(firstRow, 0); row < endRow; ++row) {
    if (level <= 0) {
      if (!HasRow(row)) continue;
    } else {
      AddRow(row);
    }
    TRowRecord& rec = *Cells(row).RowRecord;
    if (replace || rec.KeepTogether < level) rec.KeepTogether = level;
  }
}

int32_t TCellList::GetKeepRowsTogeher(int32_t row) const {
  const TCellAndRowRecordList* r = CellsAt(row);
  return r && r->RowRecord ? r->RowRecord->KeepTogether : 0;
}

bool TCellList::HasKeepRowsTogether() const {
  for (const auto& slot : FList)
    if (const auto* r = static_cast<const TCellAndRowRecordList*>(slot.get()); r && r->RowRecord &&
                                                                                r->RowRecord->KeepTogether > 0)
      return true;
  return false;
}

void TCellList::FixRows(int32_t fromRow) {
  for (int32_t row = std::max(fromRow, 0); row < Count(); ++row)
    if (TCellAndRowRecordList* r = CellsAt(row); r && r->Count() > 0 && !r->RowRecord)
      r->RowRecord = DefaultRow();
}

void TCellList::DeleteEmptyRowRecords(int32_t defaultHeight, int32_t defaultFlags, const TBaseRowColList* notes) {
  const bool defaultHidden = (defaultFlags & 2) != 0;
  for (int32_t row = Count() - 1; row >= 0; --row) {
    TCellAndRowRecordList* r = CellsAt(row);
    if (r && r->Count() > 0) {
      if (!r->RowRecord) r->RowRecord = DefaultRow();
      continue;
    }
    const TBaseRowColRecordList* noteRow = notes ? notes->RowAt(row) : nullptr;
    if (noteRow && noteRow->Count() > 0) continue;
    if (r && r->RowRecord && !r->RowRecord->IsModified(defaultHeight, defaultHidden)) r->RowRecord.reset();
    if (row == Count() - 1 && (!r || !r->HasData())) RemoveAt(row);
  }
}

// --- Loading ---

void TCellList::SetRecordValue(TCellAndRowRecordList& rowObject, const TCell& cell) {
  int32_t index;
  if (!rowObject.Find(cell.Get_Col(), index)) {
    rowObject.Insert(index, cell);
    return;
  }
  const TCell existing = rowObject.Item(index);
  if (auto* formula = dynamic_cast<IFormulaCell*>(existing.Get_AsRecord())) {
    formula->SetCachedResult(cell.GetValue(this));
    if (existing.Get_XF() != cell.Get_XF()) rowObject.SetXF(index, cell.Get_XF());
    cell.FreeRec();
    return;
  }
  rowObject.Replace(index, cell);
}

void TCellList::AddRecord(const TCell& cell, int32_t row, bool mayExist, TSST* sst) {
  if (row < 0 || row > TZozConsts::Max_Rows()) {
    cell.FreeRec();
    XlsMessages::ThrowException(TXlsErr::ErrInvalidRow, {row});
  }
  while (Count() <= row) Add(CreateAppendedRow(LastRowCapacity(Count())));
  TCellAndRowRecordList& r = Cells(row);
  if (mayExist && cell.Get_HasValue()) {
    SetRecordValue(r, cell);
  } else if (sst && cell.IsxLabel()) {
    TSSTEntry* entry = TSST::CreateEntryFromOtherString(*sst, Get_Workbook(), cell.GetValue(this));
    const TCell shared = TCell::Create(cell.Get_Col(), cell.Get_XF(), entry);
    cell.FreeRec();
    r.Add(shared);
  } else {
    r.Add(cell);
  }
  if (row != ActiveRow) {
    if (TCellAndRowRecordList* active = CellsAt(ActiveRow)) FitLoadedRowCells(*active);
    ActiveRow = row;
  }
}

void TCellList::AddMultipleCells(std::unique_ptr<TMultipleValueRecord> record) {
  const int32_t row = record->Row();
  while (!record->Eof()) AddRecord(record->ExtractOneRecord(), row);
}

void TCellList::MergeFromPxlCells(TCellList& other) {
  for (auto& slot : other.FList) {
    if (slot) {
      // The rows change hands: their formulas now report to this cache.
      auto& r = static_cast<TCellAndRowRecordList&>(*slot);
      for (int32_t i = 0; i < r.Count(); ++i)
        if (TCellRecord* rec = r.Item(i).Get_AsCell(); rec && rec->IsFormula()) {
          other.FFormulaCache->Remove(rec);
          FFormulaCache->Add(rec);
        }
      r.FormulaCache = FFormulaCache.get();
    }
    FList.push_back(std::move(slot));
  }
  other.FList.clear();
}

// ---------------------------------------------------------------------------
// Array formulas and what-if tables

TFormulaRecord* TCellList::FormulaAt(int32_t row, int32_t col) const {
  if (row < 0 || col < 0) return nullptr;
  return AsFormulaOrNull(GetCell(row, col));
}

namespace {

// A formula cell whose only token is the given pointer token.
TFormulaRecord* PointerCell(int32_t row, int32_t col, TBaseParsedToken* token) {
  auto tokens = std::make_unique<TParsedTokenList>(std::vector<TBaseParsedToken*>{token});
  return new TFormulaRecord(row, col, TXlsCellRange(), std::move(tokens), nullptr, TSingleFormulaValue(), 0, false, 0,
                            false);
}

}  // namespace

void TCellList::FillArrayFormulaRange(int32_t row, int32_t col, const TFormulaSpan& span, int32_t xf) {
  const int32_t lastRow = row + span.RowSpan() - 1;
  const int32_t lastCol = col + span.ColSpan() - 1;
  CheckRow(row);
  CheckCol(col);
  CheckRow(lastRow);
  CheckCol(lastCol);
  for (int32_t r = lastRow; r >= row; --r) {
    AddRow(r);
    for (int32_t c = lastCol; c >= col; --c) StoreRecord(r, c, PointerCell(r, c, new TExp_Token(row, col)), xf, false);
  }
}

void TCellList::AddArrayFmla(int32_t row, int32_t col, const TFormula& formula, int32_t xf) {
  TDrawingWorkbook* xls = Get_Workbook();
  if (xls == nullptr) XlsMessages::ThrowException(TXlsErr::ErrInternal);
  UString text = formula.Text();
  if (text.size() > 1 && text.front() == TFormulaMessages::TokenChar(TFormulaToken::fmOpenArray)) text.erase(0, 1);
  if (!text.empty() && text.back() == TFormulaMessages::TokenChar(TFormulaToken::fmCloseArray)) text.pop_back();
  TFormulaConvertTextToInternal parser(xls, xls->Get_ActiveSheet(), true, text, true, false);
  parser.SetStartForRelativeRefs(row, col);
  parser.Parse();
  AddArrayFmlaFromTokens(row, col, parser.GetTokens(), formula.Span, xf);
}

void TCellList::AddArrayFmlaFromTokens(int32_t row, int32_t col, std::unique_ptr<TParsedTokenList> tokens,
                                       const TFormulaSpan& span, int32_t xf) {
  FillArrayFormulaRange(row, col, span, xf);
  TFormulaRecord* anchor = FormulaAt(row, col);
  if (anchor == nullptr) XlsMessages::ThrowException(TXlsErr::ErrInternal);
  anchor->SetArrayRecord(std::make_unique<TArrayRecord>(
      TArrayRecord::RecordId, TXlsCellRange::Create(row, col, row + span.RowSpan() - 1, col + span.ColSpan() - 1),
      std::move(tokens), 0));
}

bool TCellList::FoundArrayFormula(int32_t row, int32_t col, TArrayRecord*& arrayRecord) const {
  const TFormulaRecord* f = FormulaAt(row, col);
  arrayRecord = f != nullptr ? f->ArrayRecord() : nullptr;
  return arrayRecord != nullptr;
}

bool TCellList::FindDynamicArray(int32_t row, int32_t col, int32_t& anchorRow, int32_t& anchorCol) const {
  anchorRow = anchorCol = -1;
  const TFormulaRecord* f = FormulaAt(row, col);
  TArrayRecord* array = nullptr;
  int32_t rowCount = 0, colCount = 0;
  if (f == nullptr || !f->HasArrayFormula(this, array, anchorRow, anchorCol, rowCount, colCount)) return false;
  const TFormulaRecord* anchor = FormulaAt(anchorRow, anchorCol);
  if (anchor != nullptr && anchor->IsDynamicArray()) return true;
  anchorRow = anchorCol = -1;
  return false;
}

bool TCellList::CutBlockedDynamicArray(int32_t row, int32_t col) {
  TFormulaRecord* anchor = FormulaAt(row, col);
  TArrayRecord* array = anchor != nullptr && anchor->IsDynamicArray() ? anchor->ArrayRecord() : nullptr;
  if (array == nullptr) return false;
  const int32_t lastRow = row + array->RowCount() - 1;
  const int32_t lastCol = col + array->ColCount() - 1;
  auto isOwn = [&](int32_t r, int32_t c) {
    const TFormulaRecord* f = FormulaAt(r, c);
    TArrayRecord* a = nullptr;
    int32_t firstRow = 0, firstCol = 0, rowCount = 0, colCount = 0;
    return f != nullptr && f->HasArrayFormula(this, a, firstRow, firstCol, rowCount, colCount) && firstRow == row &&
           firstCol == col;
  };
  bool blocked = false;
  for (int32_t r = row; r <= lastRow && !blocked; ++r)
    for (int32_t c = col; c <= lastCol && !blocked; ++c)
      if ((r != row || c != col) && !isOwn(r, c)) {
        const TCell cell = GetCell(r, c);
        blocked = cell.Get_HasValue() && !cell.Get_IsBlank();
      }
  if (!blocked) return false;
  for (int32_t r = row; r <= lastRow; ++r) {
    TCellAndRowRecordList* cells = CellsAt(r);
    if (cells == nullptr) continue;
    for (int32_t c = col; c <= lastCol; ++c) {
      int32_t index;
      if ((r == row && c == col) || !isOwn(r, c) || !cells->Find(c, index)) continue;
      const int32_t xf = cells->Item(index).Get_XF();
      StoreRecord(r, c, nullptr, xf, true);
    }
  }
  array->LastRow = array->FirstRow;
  array->LastColumn = array->FirstColumn;
  array->ArrResult.clear();
  anchor->SetCachedResult(TCellValue(TZozFormulaErrorValue::ErrSpill));
  anchor->NotRecalculated();
  return true;
}

TParsedTokenList* TCellList::ArrayFormula(int32_t row, int32_t col) const {
  if (row < 0 || row >= Count()) XlsMessages::ThrowException(TXlsErr::ErrInvalidRow, {row});
  CheckCol(col);
  const TFormulaRecord* f = FormulaAt(row, col);
  if (f == nullptr) XlsMessages::ThrowException(TXlsErr::ErrShrFmlaNotFound);
  if (f->ArrayRecord() == nullptr) XlsMessages::ThrowException(TXlsErr::ErrBadFormula, {row, col, 1});
  return f->ArrayRecord()->Data.get();
}

void TCellList::AddWhatIfTable(const TXlsCellRange& range, const TCellAddress& rowInput, const TCellAddress& colInput,
                               int32_t xf) {
  if (range.Bottom < range.Top || range.Right < range.Left) return;
  CheckRow(range.Top);
  CheckCol(range.Left);
  CheckRow(range.Bottom);
  CheckCol(range.Right);
  // The flags and inputs of the TABLE record.
  int32_t flags = 0;
  int32_t rwInpRw = 0, colInpRw = 0, rwInpCol = 0, colInpCol = 0;
  const bool hasRow = rowInput.HasValue();
  const bool hasCol = colInput.HasValue();
  if (!hasCol) flags = TTableRecord::CellInputIsRowBit;
  else if (hasRow) flags = TTableRecord::Has2EntriesBit;
  if (hasRow) {
    rwInpRw = rowInput.Row() - 1;
    colInpRw = rowInput.Col() - 1;
  } else if (hasCol) {
    rwInpRw = colInput.Row() - 1;
    colInpRw = colInput.Col() - 1;
  }
  if (hasRow && hasCol) {
    rwInpCol = colInput.Row() - 1;
    colInpCol = colInput.Col() - 1;
  }
  if (!hasRow && !hasCol) {
    flags |= TTableRecord::Deleted1Bit | TTableRecord::Deleted2Bit;
    rwInpRw = colInpRw = -1;
  }
  auto table = std::make_unique<TTableRecord>(TTableRecord::Create(flags, range.Top, range.Left, range.Bottom,
                                                                   range.Right, rwInpRw, colInpRw, rwInpCol, colInpCol));
  for (int32_t r = range.Bottom; r >= range.Top; --r) {
    AddRow(r);
    for (int32_t c = range.Right; c >= range.Left; --c)
      StoreRecord(r, c, PointerCell(r, c, new TTableToken(range.Top, range.Left)), xf, false);
  }
  TFormulaRecord* anchor = FormulaAt(range.Top, range.Left);
  if (anchor == nullptr) XlsMessages::ThrowException(TXlsErr::ErrInternal);
  anchor->SetTableRecord(std::move(table));
}

bool TCellList::FoundTableFormula(int32_t row, int32_t col, TTableRecord*& tableRecord) const {
  const TFormulaRecord* f = FormulaAt(row, col);
  tableRecord = f != nullptr ? f->TableRecord() : nullptr;
  return tableRecord != nullptr;
}

TTableRecord* TCellList::TableFormula(int32_t row, int32_t col) const {
  if (row < 0 || row >= Count()) XlsMessages::ThrowException(TXlsErr::ErrInvalidRow, {row});
  CheckCol(col);
  const TFormulaRecord* f = FormulaAt(row, col);
  if (f == nullptr) XlsMessages::ThrowException(TXlsErr::ErrShrFmlaNotFound);
  if (f->TableRecord() == nullptr) XlsMessages::ThrowException(TXlsErr::ErrBadFormula, {row, col, 1});
  return f->TableRecord();
}

TXlsCellRange TCellList::GetTable(int32_t row, int32_t col, TCellAddress& rowInput, TCellAddress& colInput) const {
  rowInput = TCellAddress();
  colInput = TCellAddress();
  TTableRecord* t = nullptr;
  if (!FoundTableFormula(row, col, t)) return TXlsCellRange();
  const TCellAddress first = t->IsDeleted1() ? TCellAddress() : TCellAddress::Create(t->RwInpRw + 1, t->ColInpRw + 1);
  if (t->Has2Entries()) {
    rowInput = first;
    if (!t->IsDeleted2()) colInput = TCellAddress::Create(t->RwInpCol + 1, t->ColInpCol + 1);
  } else if (t->CellInputIsRow()) {
    rowInput = first;
  } else {
    colInput = first;
  }
  return TXlsCellRange::Create(t->FirstRow + 1, t->FirstCol + 1, t->LastRow + 1, t->LastCol + 1);
}

void TCellList::AttachArray(TFormulaRecord* lastFormula, std::unique_ptr<TArrayRecord> arrayRecord) {
  if (lastFormula == nullptr) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
  lastFormula->SetArrayRecord(std::move(arrayRecord));
}

void TCellList::AttachTable(TFormulaRecord* lastFormula, std::unique_ptr<TTableRecord> tableRecord) {
  if (lastFormula == nullptr) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
  lastFormula->SetTableRecord(std::move(tableRecord));
}

}  // namespace dedodiv
