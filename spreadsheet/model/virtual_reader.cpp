#include "spreadsheet/model/virtual_reader.h"

#include <utility>

#include "spreadsheet/formula/core_excel_file.h"
#include "spreadsheet/model/cell_list.h"
#include "spreadsheet/records/formula_records.h"

namespace dedodiv {

TVirtualReader::TVirtualReader(const TCoreExcelFile& xls, TStartEvent onStart, TReadEvent onRead)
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
  FCell = TCell();
}

void TVirtualReader::Read(int32_t sheet, int32_t row, const TCell& cell, TWorkbookGlobals* globals) {
  try {
    Flush(sheet - 1);
  } catch (...) {
    cell.FreeRec();
    throw;
  }
  if (StopReading()) {
    cell.FreeRec();
    return;
  }
  if (!FKept || FKept->Globals() != globals) {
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
  if (!FPending) {
    FNextSheet = index >= 0 && size_t(index) < names.size() ? names[size_t(index)] : UString();
    return;
  }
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
  if (FKept) FKept->Clear();
}

}  // namespace dedodiv
