// Sheets through the workbook object: finding and describing them, inserting
// copies (of this workbook's sheets or of another workbook's), clearing and
// deleting them, and the manual page breaks and keep-together levels.

#include <algorithm>
#include <memory>
#include <string>
#include <unordered_map>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/records/formula_cache.h"
#include "spreadsheet/model/chart_sheet.h"
#include "spreadsheet/model/excel_table.h"
#include "spreadsheet/model/query_tables.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/sheet_kinds.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/recordbase/sheet_info.h"
#include "spreadsheet/records/sst.h"
#include "spreadsheet/xls/sheet_template.h"

namespace dedodiv {

namespace {

constexpr int32_t kMaxSheets = 65531;

// Query tables draw on the connections and hidden names of their own
// workbook, which stay there: a sheet copied into another workbook keeps
// the cells they filled and leaves the queries out (the table a query
// filled becomes a plain table of the same cells), and the trace says so,
// rather than naming connections the workbook does not have.
void LeaveQueriesBehind(TSheet& copy, const UString& sheetName) {
  int32_t left = copy.XlsxQueryTable.Get_Count();
  copy.XlsxQueryTable.Clear();
  if (copy.XlsxTables)
    for (int32_t i = 0; i < copy.XlsxTables->Count(); ++i) {
      TXlsxTable* table = copy.XlsxTables->Item(i);
      if (!table || (!table->QueryTable && table->TableType != TTableType::Query && table->ConnectionId < 0)) continue;
      ++left;
      table->QueryTable.reset();
      if (table->TableType == TTableType::Query) table->TableType = TTableType::Worksheet;
      table->ConnectionId = -1;
      for (const std::unique_ptr<TXlsxTableColumn>& column : table->Columns)
        if (column) column->QueryTableFieldId = -1;
    }
  if (left == 0 || !TDedoDivTrace::Get_HasListeners()) return;
  TDedoDivTrace::Write(std::make_unique<TDedoDivErrorInfo>(
      TDedoDivError::XlsxPartNotSaved,
      (left == 1 ? UString(u"The query of the copy of sheet \"") + sheetName +
                       u"\" stays in the workbook it came from, with its connections and names: the copy keeps "
                       u"the cells it filled."
                 : UString(u"The queries of the copy of sheet \"") + sheetName +
                       u"\" stay in the workbook it came from, with their connections and names: the copy keeps "
                       u"the cells they filled.")));
}

// Puts the active sheet back however the block ends.
// A name no sheet of a file can have, unique per position of the copy.
UString ProvisionalSheetName(size_t i) {
  const std::string digits = std::to_string(i);
  return u"#&#&__#$$$$$_" + UString(digits.begin(), digits.end());
}

struct TKeepActiveSheet {
  DAziZada& Xls;
  int32_t Sheet;
  explicit TKeepActiveSheet(DAziZada& xls) : Xls(xls), Sheet(xls.Get_ActiveSheet()) {}
  ~TKeepActiveSheet() {
    try {
      if (Sheet >= 1 && Sheet <= Xls.Get_SheetCount()) Xls.Set_ActiveSheet(Sheet);
    } catch (const EDedoDivException&) {
    }
  }
};

}  // namespace

// --- Finding and describing sheets ---

int32_t DAziZada::GetSheetIndexFromID(const TGUID& sheetID) const {
  CheckConnected();
  const TSheetList& sheets = FWorkbook->Sheets();
  for (int32_t i = 0; i < sheets.Count(); ++i)
    if (SameGuid(sheets.Item(i).SheetID, sheetID)) return i + 1;
  return 0;
}

TXlsSheetVisible DAziZada::GetSheetVisible(int32_t sheet) const {
  CheckConnected();
  return FWorkbook->Globals().GetSheetVisible(sheet - 1);
}

TSheetType DAziZada::GetSheetType(int32_t sheet) const { return FWorkbook->SheetType(sheet - 1); }

bool DAziZada::GetSheetSelected(int32_t sheetIndex) const {
  CheckSheet(sheetIndex);
  return SheetObject(sheetIndex).Windows->GetSelected(FActiveWindow - 1);
}

void DAziZada::SetSheetSelected(int32_t sheetIndex, bool selected) {
  CheckSheet(sheetIndex);
  SheetObject(sheetIndex).Windows->SetSelected(FActiveWindow - 1, selected);
}

// --- Inserting, clearing and deleting sheets ---

void DAziZada::InsertAndCopySheets(int32_t copyFrom, int32_t insertBefore, int32_t aSheetCount) {
  CheckConnected();
  const int32_t count = Get_SheetCount();
  CheckRange(copyFrom, 0, count, TZozParam::SheetFrom);
  CheckRange(insertBefore, 1, count + 1, TZozParam::SheetDest);
  CheckRange(aSheetCount, 1, kMaxSheets - count, TZozParam::SheetCount);
  FNeedsRecalc = true;
  ForgetRecalcPlan();
  if (copyFrom > 0) {
    FWorkbook->InsertSheets(copyFrom - 1, insertBefore - 1, aSheetCount, nullptr, nullptr);
  } else {
    // New sheets come from the empty workbook of the workbook's Excel
    // version, with its defaults.
    const TExcelFileFormat format = Get_ExcelFileFormat();
    for (int32_t i = 0; i < aSheetCount; ++i) {
      std::unique_ptr<TWorkSheet> sheet = CreateWorkSheetFromTemplate(&FWorkbook->Globals(), format);
      FWorkbook->InsertSheets(-1, insertBefore - 1 + i, 1, nullptr, std::move(sheet));
    }
  }
  // The index stays; the object behind it may be a new sheet now.
  Set_ActiveSheet(FActiveSheet);
}

void DAziZada::InsertAndCopySheets(const std::vector<int32_t>& copyFrom, int32_t insertBefore,
                                   DAziZada* sourceWorkbook) {
  CheckConnected();
  if (!sourceWorkbook || sourceWorkbook == this) TZozMessages::ThrowException(TZozErr::ErrWorkbookNull);
  if (copyFrom.empty()) return;
  sourceWorkbook->CheckConnected();
  const int32_t sourceCount = sourceWorkbook->Get_SheetCount();
  for (int32_t s : copyFrom) CheckRange(s, 1, sourceCount, TZozParam::SheetFrom);
  const int32_t count = Get_SheetCount();
  CheckRange(insertBefore, 1, count + 1, TZozParam::SheetDest);
  CheckRange(int32_t(copyFrom.size()) + count, 1, TZozConsts::Max_Columns() + 1, TZozParam::SheetCount);

  FNeedsRecalc = true;
  ForgetRecalcPlan();
  TKeepActiveSheet keepSource(*sourceWorkbook);
  TKeepActiveSheet keepThis(*this);
  TWorkbook& source = sourceWorkbook->Workbook();
  const int32_t first = insertBefore - 1;
  int32_t inserted = 0;
  try {
    // Every sheet goes in, then every one takes its name, and only then are
    // cells copied: formulas that point at another of the copied sheets find it.
    for (size_t i = 0; i < copyFrom.size(); ++i) {
      auto sheet = std::make_unique<TWorkSheet>(&FWorkbook->Globals());
      sheet->EnsureRequiredRecords();
      FWorkbook->InsertSheets(-1, first + int32_t(i), 1, nullptr, std::move(sheet));
      ++inserted;
      FWorkbook->Globals().SetSheetName(first + int32_t(i), ProvisionalSheetName(i));
    }
    for (size_t i = 0; i < copyFrom.size(); ++i)
      FWorkbook->Globals().SetSheetName(first + int32_t(i), source.Globals().GetSheetName(copyFrom[i] - 1));
    for (size_t i = 0; i < copyFrom.size(); ++i) ReplaceWithCopy(source, copyFrom[i] - 1, first + int32_t(i));
  } catch (...) {
    // Nothing of a failed copy stays behind: the sheets it inserted go again.
    if (inserted > 0) FWorkbook->DeleteSheets(first, inserted);
    throw;
  }
}

void DAziZada::ReplaceWithCopy(TWorkbook& source, int32_t sourceSheet, int32_t position) {
  TSheet& sheet = source.Sheets().Item(sourceSheet);
  TSheetInfo info(position, sourceSheet, position, &source.Globals(), &FWorkbook->Globals(), &sheet, nullptr,
                  FSemiAbsoluteReferences);
  std::unique_ptr<TSheet> copy = TSheet::Clone(&sheet, info);
  // The copied formulas still name the source's sheet entries: each takes
  // the entry of the sheet of that name here.
  copy->Cells->FormulaCache().ArrangeInsertSheet(info);
  // So do the references of a chart sheet's chart.
  if (auto* chart = dynamic_cast<TZozChart*>(copy.get())) chart->ChartCopySheet(info);
  if (&source != FWorkbook.get()) {
    OwnCopiedStrings(sheet, *copy);
    LeaveQueriesBehind(*copy, source.Globals().GetSheetName(sourceSheet));
  }
  MoveFormatsHere(source.Globals(), *copy);
  FWorkbook->Sheets().Delete(position);
  FWorkbook->Sheets().Insert(position, std::move(copy));
  // The entry made for the copy names it a worksheet: a chart sheet's copy
  // stays a chart sheet (the kind is the high byte of the entry's flags).
  TBoundSheetRecord& entry = *FWorkbook->Globals().BoundSheets->BoundSheets().Item(position);
  entry.OptionFlags = uint16_t((entry.OptionFlags & 0x00FF) | (source.Globals().SheetOptionFlags(sourceSheet) & 0xFF00));
}

void DAziZada::OwnCopiedStrings(const TSheet& source, TSheet& copy) {
  TSST* here = FWorkbook->Globals().SST.get();
  if (!here) return;
  // A text cell copied from another workbook still names the other
  // workbook's string table: it takes an entry of this workbook's table,
  // so the copy lives on when the other workbook is closed.
  TCellList& cells = *copy.Cells;
  for (int32_t row = 0; row < cells.Count(); ++row) {
    TCellAndRowRecordList* r = cells.CellsAt(row);
    if (!r) continue;
    for (int32_t i = 0; i < r->Count(); ++i) {
      const TCell& cell = r->Item(i);
      if (!cell.Get_AsLabel()) continue;
      TSSTEntry* entry = TSST::CreateEntryFromOtherString(*here, this, cell.GetValue(source.Cells.get()));
      r->Replace(i, TCell::Create(cell.Get_Col(), cell.Get_XF(), entry));
    }
  }
}

void DAziZada::MoveFormatsHere(TWorkbookGlobals& sourceGlobals, TSheet& sheet) {
  TWorkbookGlobals& here = FWorkbook->Globals();
  if (&sourceGlobals == &here) return;
  // A format index of the other workbook names another format here (or
  // none): each becomes the index of an equal format of this workbook.
  std::unordered_map<int32_t, int32_t> moved;
  const auto fix = [&](int32_t xf) {
    const auto found = moved.find(xf);
    if (found != moved.end()) return found->second;
    const int32_t result = TCellList::FixCopyFormat(&sourceGlobals, &here, xf);
    moved.emplace(xf, result);
    return result;
  };
  TCellList& cells = *sheet.Cells;
  for (int32_t row = 0; row < cells.Count(); ++row) {
    TCellAndRowRecordList* r = cells.CellsAt(row);
    if (!r) continue;
    for (int32_t i = 0; i < r->Count(); ++i) r->SetXF(i, fix(r->Item(i).Get_XF()));
    if (r->RowRecord && r->RowRecord->IsFormatted()) r->RowRecord->Set_XF(fix(r->RowRecord->Get_XF()));
  }
  TColInfoList& columns = *sheet.Columns;
  for (int32_t i = 0; i < columns.Count(); ++i)
    if (TColInfo* column = columns.ColumnAtPos(i)) column->XF = fix(column->XF);
}

void DAziZada::InsertAndCopySheets(int32_t copyFrom, int32_t insertBefore, int32_t aSheetCount,
                                   DAziZada* sourceWorkbook) {
  if (!sourceWorkbook || sourceWorkbook == this) {
    InsertAndCopySheets(copyFrom, insertBefore, aSheetCount);
    return;
  }
  CheckConnected();
  sourceWorkbook->CheckConnected();
  const int32_t count = Get_SheetCount();
  CheckRange(copyFrom, 0, sourceWorkbook->Get_SheetCount(), TZozParam::SheetFrom);
  CheckRange(insertBefore, 1, count + 1, TZozParam::SheetDest);
  CheckRange(aSheetCount, 1, kMaxSheets - count, TZozParam::SheetCount);
  FNeedsRecalc = true;
  ForgetRecalcPlan();
  TKeepActiveSheet keepThis(*this);
  int32_t inserted = 0;
  try {
    for (int32_t i = 0; i < aSheetCount; ++i) {
      auto sheet = std::make_unique<TWorkSheet>(&FWorkbook->Globals());
      sheet->EnsureRequiredRecords();
      FWorkbook->InsertSheets(-1, insertBefore - 1 + i, 1, nullptr, std::move(sheet));
      ++inserted;
      if (copyFrom > 0) ReplaceWithCopy(sourceWorkbook->Workbook(), copyFrom - 1, insertBefore - 1 + i);
    }
  } catch (...) {
    if (inserted > 0) FWorkbook->DeleteSheets(insertBefore - 1, inserted);
    throw;
  }
}

void DAziZada::ClearSheet() {
  CheckConnected();
  FNeedsRecalc = true;
  ForgetRecalcPlan();
  TSheet& sheet = ActiveSheetObject();
  TSheetInfo info(FActiveSheet - 1, FActiveSheet - 1, FActiveSheet - 1, &FWorkbook->Globals(), &FWorkbook->Globals(),
                  &sheet, nullptr, false);
  std::unique_ptr<TSheet> cleared = sheet.CopyMiscData(info);
  // The cleared sheet is still the same sheet.
  cleared->SetCodeName(sheet.Get_CodeName(), false);
  FWorkbook->Sheets().Delete(FActiveSheet - 1);
  FWorkbook->Sheets().Insert(FActiveSheet - 1, std::move(cleared));
}

void DAziZada::DeleteSheet(int32_t aSheetCount) { DeleteSheet(FActiveSheet, aSheetCount); }

void DAziZada::DeleteSheet(int32_t aSheet, int32_t aSheetCount) {
  CheckConnected();
  CheckSheet(aSheet);
  if (aSheetCount == 0) return;
  const int32_t count = Get_SheetCount();
  if (aSheetCount > count - aSheet + 1)
    XlsMessages::ThrowException(TXlsErr::DeletingTooManySheets, {aSheet, aSheet + aSheetCount - 1, count});
  CheckRange(aSheetCount, 0, count - aSheet + 1, TZozParam::SheetCount);
  if (aSheetCount >= count) XlsMessages::ThrowException(TXlsErr::ErrNoSheetVisible);
  FNeedsRecalc = true;
  ForgetRecalcPlan();
  const int32_t beforeActive = std::min(FActiveSheet - aSheet, aSheetCount);
  FWorkbook->DeleteSheets(aSheet - 1, aSheetCount);
  const int32_t newCount = Get_SheetCount();
  if (beforeActive > 0) FActiveSheet = std::clamp(FActiveSheet - beforeActive, 1, newCount);
  Set_ActiveSheet(std::min(FActiveSheet, newCount));
}

// --- Page breaks ---

bool DAziZada::HasHPageBreak(int32_t row) const {
  CheckConnected();
  if (row != 0) CheckRow(row);
  return ActiveSheetObject().SheetGlobals->HPageBreaks->HasPageBreak(row);
}

void DAziZada::InsertHPageBreak(int32_t row, bool goesAfter) {
  CheckConnected();
  if (row != 0) CheckRow(row);
  ActiveSheetObject().SheetGlobals->HPageBreaks->AddBreak(row, goesAfter);
}

void DAziZada::DeleteHPageBreak(int32_t row) {
  CheckConnected();
  if (row != 0) CheckRow(row);
  ActiveSheetObject().SheetGlobals->HPageBreaks->DeleteBreak(row);
}

bool DAziZada::HasVPageBreak(int32_t col) const {
  CheckConnected();
  if (col != 0) CheckCol(col);
  return ActiveSheetObject().SheetGlobals->VPageBreaks->HasPageBreak(col);
}

void DAziZada::InsertVPageBreak(int32_t col, bool goesAfter) {
  CheckConnected();
  if (col != 0) CheckCol(col);
  ActiveSheetObject().SheetGlobals->VPageBreaks->AddBreak(col, goesAfter);
}

void DAziZada::DeleteVPageBreak(int32_t col) {
  CheckConnected();
  if (col != 0) CheckCol(col);
  ActiveSheetObject().SheetGlobals->VPageBreaks->DeleteBreak(col);
}

void DAziZada::ClearPageBreaks() {
  CheckConnected();
  ActiveSheetObject().SheetGlobals->HPageBreaks->Clear();
  ActiveSheetObject().SheetGlobals->VPageBreaks->Clear();
}

void DAziZada::DumpKeepRowsTogetherLevels(int32_t col, int32_t xf) {
  CheckConnected();
  CheckCol(col);
  const int32_t rows = Get_RowCount();
  for (int32_t row = 1; row <= rows; ++row) SetCellValue(row, col, GetKeepRowsTogether(row), xf);
}

void DAziZada::DumpKeepColsTogetherLevels(int32_t row, int32_t xf) {
  CheckConnected();
  CheckRow(row);
  const int32_t cols = Get_ColCount();
  for (int32_t col = 1; col <= cols; ++col) SetCellValue(row, col, GetKeepColsTogether(col), xf);
}

void DAziZada::AutoPageBreaks(int32_t percentOfUsedSheet, int32_t pageScale) {
  CheckConnected();
  CheckRange(percentOfUsedSheet, 0, 100, TZozParam::PercentOfUsedSheet);
  CheckRange(pageScale, 50, 100, TZozParam::PageScale);
  RaiseNoRenderEngine();
}

// --- Keep-together levels ---

void DAziZada::KeepRowsTogether(int32_t row1, int32_t row2, int32_t level, bool replaceBiggerLevels) {
  CheckConnected();
  CheckRow(row1);
  CheckRow(row2);
  CheckRange(level, 0, 2147483647, TZozParam::Level);
  ActiveSheetObject().Cells->KeepRowsTogeher(row1 - 1, row2 - 1, level, replaceBiggerLevels);
}

void DAziZada::KeepColsTogether(int32_t col1, int32_t col2, int32_t level, bool replaceBiggerLevels) {
  CheckConnected();
  CheckCol(col1);
  CheckCol(col2);
  CheckRange(level, 0, 2147483647, TZozParam::Level);
  ActiveSheetObject().Columns->KeepColsTogether(col1 - 1, col2 - 1, level, replaceBiggerLevels);
}

int32_t DAziZada::GetKeepRowsTogether(int32_t row) const {
  CheckConnected();
  CheckRow(row);
  return ActiveSheetObject().Cells->GetKeepRowsTogeher(row - 1);
}

int32_t DAziZada::GetKeepColsTogether(int32_t col) const {
  CheckConnected();
  CheckCol(col);
  return ActiveSheetObject().Columns->GetKeepColsTogether(col - 1);
}

bool DAziZada::HasKeepRowsTogether() const {
  CheckConnected();
  return ActiveSheetObject().Cells->HasKeepRowsTogether();
}

bool DAziZada::HasKeepColsTogether() const {
  CheckConnected();
  return ActiveSheetObject().Columns->HasKeepColsTogether();
}

}  // namespace dedodiv
