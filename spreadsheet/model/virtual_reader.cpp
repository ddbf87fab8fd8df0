#include "spreadsheet/model/virtual_reader.h"

#include <utility>

#include "spreadsheet/core/messages.h"
#include "spreadsheet/drawingrole/drawing_workbook.h"
#include "spreadsheet/model/cell_list.h"
#include "spreadsheet/records/formula_records.h"
#include "spreadsheet/values/cell_range.h"

namespace dedodiv {

TVirtualReader::TVirtualReader(const TDrawingWorkbook& xls, TStartEvent onStart, TReadEvent onRead)
    : FXls(xls), FOnStart(std::move(onStart)), FOnRead(std::move(onRead)) {}

TVirtualReader::~TVirtualReader() { FreePending(); }

const std::vector<UString>& TVirtualReader::SheetNames() {
  if (!FSheetNames) {
    FSheetNames = std::make_shared<std::vector<UString>>();
    const int32_t count = FXls.Get_SheetCount();
    for (int32_t i = 1; i <= count; ++i) FSheetNames->push_back(FXls.GetSheetName(i));
    FArgs.SetSheetNames(FSheetNames);
  }
  return *FSheetNames;
}

void TVirtualReader::StartReading() {
  TVirtualCellStartReadingEventArgs args(FXls);
  if (FOnStart) FOnStart(args);
  FNextSheet = args.NextSheet();
  if (FNextSheet.empty()) FStopReadingFile = true;
}

void TVirtualReader::FreePending() {
  if (FPending && !FPendingKept) FCell.FreeRec();
  FPending = false;
  FPendingKept = false;
  FPendingDropped = false;
  FCell = TCell();
}

void TVirtualReader::Read(int32_t sheet, int32_t row, const TCell& cell, TWorkbookGlobals* globals) {
  // Once the sheet is stopped nothing is pending, and the sheet the
  // application chose stays chosen.
  if (!StopReading()) {
    try {
      Flush(sheet - 1);
    } catch (...) {
      cell.FreeRec();
      throw;
    }
  }
  if (StopReading()) {
    // Not delivered, but held until the next cell: the records that complete
    // a formula (its text result, its shared block) come right behind it.
    FreePending();
    FCell = cell;
    FPending = true;
    FPendingDropped = true;
    return;
  }
  if (!FKept || FKept->Globals() != globals) {
    FArrayCells.clear();
    FKept.reset();
    FKept = std::make_unique<TCellList>(globals);
  }
  FSheet = sheet;
  FRow = row;
  FCell = cell;
  FPending = true;
  // The anchors of arrays and data tables stay for the cells of their
  // blocks; the list of kept formulas owns them.
  if (TCellRecord* rec = cell.Get_AsCell(); rec && rec->IsFormula()) {
    const auto* formula = static_cast<const TFormulaRecord*>(rec);
    if (formula->ArrayRecord() || formula->TableRecord()) {
      FKept->AddRecord(cell, row);
      FPendingKept = true;
    }
  }
}

void TVirtualReader::Flush(int32_t index) {
  const std::vector<UString>& names = SheetNames();
  if (FPendingDropped) FreePending();
  if (!FPending) {
    FNextSheet = index >= 0 && size_t(index) < names.size() ? names[size_t(index)] : UString();
    return;
  }
  // The cell's formula reads the names as its sheet does.
  FKept->SetSheetOfFormulas(FSheet - 1);
  const TCellValue value = FCell.GetValue(FKept.get());
  FArgs.SetData(FSheet, FRow + 1, FCell.Get_Col() + 1, value, FCell.Get_XF(), index);
  // Delivered or not, the cell is done with.
  struct TDone {
    TVirtualReader& Reader;
    ~TDone() { Reader.FreePending(); }
  } done{*this};
  if (FOnRead) FOnRead(FArgs);
  FNextSheet = FArgs.NextSheet();
  if (FArgs.ChangedSheet()) FStopReadingSheet = true;
  if (FStopReadingSheet && FNextSheet.empty()) FStopReadingFile = true;
}

void TVirtualReader::ClearSheet() {
  FreePending();
  FArrayCells.clear();
  if (FKept) FKept->Clear();
}

namespace {

uint64_t CellKey(int32_t row, int32_t col) { return (uint64_t(uint32_t(row)) << 32) | uint32_t(col); }

}  // namespace

void TVirtualReader::AddArray(const TXlsCellRange& range, const TCellRecord* anchor) {
  // The cells answer the anchor while it lives: only a kept one may do.
  if (!FPending || !FPendingKept || FCell.Get_AsCell() != anchor) TZozMessages::ThrowException(TZozErr::ErrInternal);
  for (int32_t row = range.Top; row <= range.Bottom; ++row)
    for (int32_t col = range.Left; col <= range.Right; ++col) {
      if (row == range.Top && col == range.Left) continue;
      if (!FArrayCells.emplace(CellKey(row, col), anchor).second)
        XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
    }
}

const TCellRecord* TVirtualReader::GetArray(int32_t row, int32_t col) const {
  if (FArrayCells.empty()) return nullptr;
  const auto it = FArrayCells.find(CellKey(row, col));
  return it == FArrayCells.end() ? nullptr : it->second;
}

int32_t TVirtualReader::ChooseNextSheet(int32_t sheetsRead) {
  if (FStopReadingFile || FNextSheet.empty()) return -1;
  const std::vector<UString>& names = SheetNames();
  int32_t next = -1;
  for (size_t i = 0; i < names.size() && next < 0; ++i)
    if (names[i] == FNextSheet) next = int32_t(i);
  if (next < 0) TZozMessages::ThrowException(TZozErr::ErrInvalidSheet, {FNextSheet});
  if (next < sheetsRead) XlsMessages::ThrowException(TXlsErr::SheetAlreadyProcessed, {FNextSheet});
  FStopReadingSheet = false;
  return next;
}

}  // namespace dedodiv
