// The parts every sheet kind shares and the order in which a range
// operation reaches them. Merged-cell changes check their corners here, so
// the merged-cell list never sees a negative row or column.

#include "spreadsheet/model/sheet.h"

#include <algorithm>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/formats/dxf_record.h"
#include "spreadsheet/drawing/excel_metrics.h"
#include "spreadsheet/formats/font_record.h"
#include "spreadsheet/records/formula_cache.h"
#include "spreadsheet/objects/kept_drawings.h"
#include "spreadsheet/objects/sheet_drawing.h"
#include "spreadsheet/model/cell_metadata.h"
#include "spreadsheet/model/chart_sheet.h"
#include "spreadsheet/model/kept_sheet_elements.h"
#include "spreadsheet/sheetparts/record_clone.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/model/workbook_print_globals.h"
#include "spreadsheet/model/waiting_validations.h"
#include "spreadsheet/records/name_list.h"
#include "spreadsheet/records/page_setup_records.h"
#include "spreadsheet/recordbase/sheet_info.h"
#include "spreadsheet/condfmt/cond_fmt_store.h"
#include "spreadsheet/model/pivot_tables.h"
#include "spreadsheet/model/excel_table.h"
#include "spreadsheet/model/data_validation.h"
#include "spreadsheet/package/parts_and_relationships.h"
#include "spreadsheet/model/table_single_cells.h"

namespace dedodiv {

TSheet::TSheet(TWorkbookGlobals* globals, bool isMacro)
    : FWorkbookGlobals(globals),
      SheetGlobals(std::make_unique<TSheetGlobals>()),
      PageSetup(std::make_unique<TPageSetup>()),
      SheetProtection(std::make_unique<TSheetProtection>()),
      Columns(std::make_unique<TColInfoList>(globals, false)),
      Cells(std::make_unique<TCellList>(globals, Columns.get(), SheetGlobals.get(), isMacro)),
      Notes(std::make_unique<TNoteList>()),
      Windows(std::make_unique<TSheetWindows>()),
      MergedCells(std::make_unique<TMergedCellList>()),
      HLinks(std::make_unique<THLinkList>()),
      DataValidation(std::make_unique<TDataValidationList>()) {
  Windows->AddNewWindow();
  // The sheet's two drawings, over the workbook's drawing groups: its
  // objects (MSODRAWING) and the pictures of its header and footer
  // (HEADERIMG). The note list holds them for the sheet.
  Notes->Drawing = std::make_unique<TDrawing>(globals ? globals->DrawingGroup.get() : nullptr, Xlr::MSODRAWING, 0);
  Notes->HeaderImages =
      std::make_unique<TDrawing>(globals ? globals->HeaderImages.get() : nullptr, Xlr::HFPICTURE, 14);
  Notes->Drawing->SetSheet(this);
  Notes->HeaderImages->SetSheet(this);
}

TSheet::~TSheet() {
  // The workbook's table cache must not keep the names of tables that go.
  if (XlsxTables && FWorkbookGlobals) XlsxTables->Clear(FWorkbookGlobals->TableCache.get());
  // The cells borrow the columns and the sheet globals.
  DataValidation.reset();
  HLinks.reset();
  MergedCells.reset();
  Windows.reset();
  Notes.reset();
  Cells.reset();
  Columns.reset();
  SheetProtection.reset();
  PageSetup.reset();
  SheetGlobals.reset();
}

uint16_t TSheet::RecalcVer() const { return Cells == nullptr ? 0 : Cells->FormulaCache().Get_CalcVer().Idx; }

bool TSheet::HasTables() const { return XlsxTables != nullptr; }

UString TSheet::CopiedTableName(const UString& name) const { return XlsxTables->FindCopiedTo(name); }

UString TSheet::CopiedTableName(const UString& name, const TXlsCellRange& range) const {
  return XlsxTables->FindCopiedTo(name, range);
}

bool TSheet::IsSelected(int32_t w) const {
  if (w < 0 || w >= int32_t(Windows->Window.size())) return false;
  const TWindow* window = Windows->Window[size_t(w)].get();
  return window && window->Window2 && window->Window2->Get_Selected();
}

TSheetRowColProps TSheet::RowColProps() {
  return TSheetRowColProps(*Cells, *Columns, *SheetGlobals, *PageSetup, SheetType() == TSheetType::Chart);
}

std::unique_ptr<TSheet> TSheet::Clone(const TSheet* sheet, TSheetInfo& sheetInfo) {
  return sheet ? sheet->DoCopyTo(sheetInfo) : nullptr;
}

std::unique_ptr<TSheet> TSheet::DoCopyTo(TSheetInfo& sheetInfo) const {
  std::unique_ptr<TSheet> dest = CreateSheet(sheetInfo.DestGlobals ? TWorkbookGlobals::Of(sheetInfo.DestGlobals) : FWorkbookGlobals);
  if (!sheetInfo.DestSheet) sheetInfo.DestSheet = dest.get();
  DoRealCopyTo(*dest, sheetInfo, true);
  for (int32_t i = 0; i < int32_t(dest->Windows->Window.size()); ++i)
    if (dest->IsSelected(i)) dest->Windows->SetSelected(i, false);
  return dest;
}

std::unique_ptr<TSheet> TSheet::CopyMiscData(TSheetInfo& sheetInfo) const {
  std::unique_ptr<TSheet> dest = CreateSheet(sheetInfo.DestGlobals ? TWorkbookGlobals::Of(sheetInfo.DestGlobals) : FWorkbookGlobals);
  sheetInfo.DestSheet = dest.get();
  DoRealCopyTo(*dest, sheetInfo, false);
  dest->Columns->DefColWidthChars = Columns->DefColWidthChars;
  dest->Columns->DefColWidthChars256 = Columns->DefColWidthChars256;
  return dest;
}

int32_t TSheetGlobals::VisualDefRowHeight(const TWorkbookGlobals& workbookGlobals, bool fromFont) const {
  if (!DefRowHeight) return 255;
  const int32_t flags = DefRowHeight->Get_Flags();
  if ((flags & 0x0002) != 0) return 0;
  if (!fromFont || (flags & 0x0001) != 0 || workbookGlobals.Fonts->Count() == 0) return DefRowHeight->Get_Height();
  return TExcelMetrics::FullGetRowHeight(workbookGlobals.Fonts->Item(0)->ZozFont());
}

std::unique_ptr<TSheet> TSheet::ClearValues() const {
  std::unique_ptr<TSheet> cleared = CreateSheet(FWorkbookGlobals);
  cleared->SheetID = SheetID;
  cleared->EnsureRequiredRecords();
  cleared->CodeName = CodeName;
  cleared->CodeNameRecord = CloneRecordAs(CodeNameRecord.get(), nullptr);
  return cleared;
}

void TSheet::ResetSheetSettings() {
  TSetupRecord* setup = PageSetup->Setup();
  if (!setup) return;
  PageSetup->Pls.reset();
  setup->UnInitPrintOptions();
}

TExcelColor TSheet::GetSheetTabColor() const {
  return SheetExt ? SheetExt->GetTabColor() : TExcelColor::Automatic();
}

void TSheet::SetSheetTabColor(const TExcelColor& color) {
  if (color.IsAutomatic() && SheetExt && SheetExt->CondFmtCalc && !SheetExt->NotPublished) {
    SheetExt.reset();
    return;
  }
  if (color.IsAutomatic() && !SheetExt) return;
  EnsureSheetExt().SetTabColor(color);
}

TSheetExtRecord& TSheet::EnsureSheetExt() {
  if (!SheetExt) SheetExt = std::make_unique<TSheetExtRecord>(TExcelColor::Automatic());
  return *SheetExt;
}

UString TSheet::Get_CodeName() const {
  return !CodeName.empty() || !CodeNameRecord ? CodeName : CodeNameRecord->Get_SheetName();
}

void TSheet::SetCodeName(const UString& name, bool validate) {
  if (name.empty()) {
    CodeName.clear();
    CodeNameRecord.reset();
    return;
  }
  if (validate) TCodeNameRecord::Validate(name, true);
  CodeNameRecord = std::make_unique<TCodeNameRecord>(name);
  CodeName = name;
}

void TSheet::DoRealCopyTo(TSheet& dest, TSheetInfo& sheetInfo, bool full) const {
  dest.sBOF = CloneRecordAs(sBOF.get(), &sheetInfo);
  dest.sEOF = CloneRecordAs(sEOF.get(), &sheetInfo);
  // Moved into the existing object: the cell list keeps pointing at it.
  *dest.SheetGlobals = std::move(*SheetGlobals->Clone(&sheetInfo));
  dest.PageSetup = PageSetup->Clone(&sheetInfo);
  dest.SheetProtection = TSheetProtection::Clone(SheetProtection.get(), &sheetInfo);
  dest.SheetExt = CloneRecordAs(SheetExt.get(), &sheetInfo);
  // The code name names this sheet alone (a macro project finds sheets by
  // it): a copy gets none of it, whichever form it was read in.
  if (full) {
    dest.Columns->AllowStandardWidth = Columns->AllowStandardWidth;
    dest.Columns->CopyFrom(*Columns);
    dest.Cells->CopyFrom(*Cells, &sheetInfo);
    // With the drawings, whose copies the copied notes link to.
    dest.Notes->CopyFrom(*Notes, &sheetInfo);
  }
  dest.Windows->Window.clear();
  for (const auto& w : Windows->Window) dest.Windows->Window.push_back(w ? w->Clone(&sheetInfo) : nullptr);
  if (full) {
    dest.MergedCells = std::make_unique<TMergedCellList>();
    dest.MergedCells->CopyFrom(*MergedCells, &sheetInfo);
    dest.HLinks->CopyFrom(HLinks.get());
    dest.DataValidation->CopyFrom(DataValidation.get());
    dest.SortAndFilter = SortAndFilter->Clone(&sheetInfo);
    // A pivot table copied into another workbook takes a copy of its cache.
    dest.XlsxPivotTables.reset();
    if (XlsxPivotTables) {
      TXlsxPivotCacheList* caches = nullptr;
      if (sheetInfo.DestGlobals != nullptr) {
        std::unique_ptr<TXlsxPivotCacheList>& list = TWorkbookGlobals::Of(sheetInfo.DestGlobals)->XlsxPivotCache;
        if (!list) list = std::make_unique<TXlsxPivotCacheList>();
        caches = list.get();
      }
      dest.XlsxPivotTables = std::make_unique<TXlsxPivotTableList>();
      XlsxPivotTables->CopyTo(*dest.XlsxPivotTables, sheetInfo, caches);
    }
    if (XlsxTables) {
      dest.XlsxTables = std::make_unique<TXlsxTableList>();
      XlsxTables->CopyTo(*dest.XlsxTables, &sheetInfo, dest.FWorkbookGlobals->TableCache.get());
    }
    CopyKeptXlsxParts(dest, sheetInfo);
  }
  CopyCarriedRecords(dest, sheetInfo, full);
  if (full) dest.OriginalDimensions = CloneRecordAs(OriginalDimensions.get(), &sheetInfo);
  DoExtraCopy(dest, sheetInfo, full);
}

void TSheet::CopyKeptXlsxParts(TSheet& dest, TSheetInfo& sheetInfo) const {
  // The copies' formulas follow the copy's sheet and their differential
  // formats the copy's workbook (the rules' Clone).
  dest.XlsxConditionalFormats.reset();
  if (XlsxConditionalFormats && XlsxConditionalFormats->Count() > 0)
    dest.ConditionalFormats().CopyFrom(*XlsxConditionalFormats, sheetInfo);
  // The drawings are copied whole; references to the copied sheet follow
  // the copy (ArrangeCopySheet).
  dest.KeptDrawings = KeptDrawings ? TKeptDrawings::Clone(*KeptDrawings, &sheetInfo) : nullptr;
  dest.KeptSheetPart = KeptSheetPart ? KeptSheetPart->Clone() : nullptr;
  // Metadata indices point into this workbook's metadata part: a copy into
  // another workbook has none.
  dest.XlsxCellMetadata.reset();
  if (XlsxCellMetadata && !sheetInfo.DiffWorkbook())
    dest.XlsxCellMetadata = std::make_unique<TXlsxCellMetadataList>(*XlsxCellMetadata);
  // Validations waiting for their formulas keep them as text, which names
  // sheets and defined names as the file did.
  dest.XlsxValidations.reset();
  if (XlsxValidations) {
    dest.XlsxValidations = std::make_unique<TXlsxValidationTarget>(*XlsxValidations);
    dest.XlsxValidations->List = dest.DataValidation.get();
  }
}

namespace {

// Runs f with what the sheet's waiting validation rules read and print
// their formulas with (the workbook of the globals, the sheet the formulas
// are of as sheetInfo says); with none when there is no workbook or
// sheetInfo.
template <class F>
void WithWaitingFormulas(const TWorkbookGlobals& globals, TSheetInfo* sheetInfo, F&& f) {
  auto* workbook = const_cast<TDrawingWorkbook*>(globals.Workbook);
  if (!workbook || !sheetInfo || sheetInfo->DestFormulaSheet < 0) return f(nullptr);
  TWorkbookPrintGlobals print(globals);
  const TWaitingFormulas formulas{workbook, sheetInfo->DestFormulaSheet + 1, &print, sheetInfo};
  f(&formulas);
}

bool SpansAllColumns(const TXlsCellRange& range) {
  return range.Left <= 0 && range.Right >= TZozConsts::Max_Columns();
}
bool SpansAllRows(const TXlsCellRange& range) { return range.Top <= 0 && range.Bottom >= TZozConsts::Max_Rows(); }

// The parts that take the copy context by reference get an empty one when
// the caller gives none.
const TSheetInfo& OrEmpty(const TSheetInfo* sheetInfo) {
  static const TSheetInfo empty;
  return sheetInfo ? *sheetInfo : empty;
}

// The workbook's defined names, which formulas read as BIFF8 bytes refer to.
const TNameRecordList* NamesOf(const TWorkbookGlobals* globals) {
  return globals ? dynamic_cast<const TNameRecordList*>(globals->Names.get()) : nullptr;
}

// Orders the corners and refuses negative rows and columns.
TXlsCellRange CheckedCorners(int32_t row1, int32_t col1, int32_t row2, int32_t col2) {
  for (int32_t row : {row1, row2})
    if (row < 0 || row > TZozConsts::Max_Rows()) XlsMessages::ThrowException(TXlsErr::ErrInvalidRow, {row});
  for (int32_t col : {col1, col2})
    if (col < 0 || col > TZozConsts::Max_Columns()) XlsMessages::ThrowException(TXlsErr::ErrInvalidCol, {col});
  return TXlsCellRange::Create(std::min(row1, row2), std::min(col1, col2), std::max(row1, row2),
                               std::max(col1, col2));
}

}  // namespace

void TSheet::InsertAndCopyRange(const TXlsCellRange& sourceRange, int32_t destRow, int32_t destCol,
                                int32_t rowCount, int32_t colCount, TRangeCopyMode copyMode,
                                TZozInsertMode insertMode, TSheetInfo* sheetInfo) {
  if (rowCount != 0 && colCount != 0) throw ERangeError(u"Rows and columns cannot be inserted at once");
  CheckInsertRange(sourceRange, destRow, destCol, rowCount, colCount, copyMode, insertMode, sheetInfo);
  const bool shifts = insertMode != TZozInsertMode::NoneDown && insertMode != TZozInsertMode::NoneRight;
  if (shifts)
    DataValidation->RebaseForShift(TDataValidation::InsertedBlock(sourceRange, destRow, destCol, insertMode),
                                   rowCount, colCount, NamesOf(FWorkbookGlobals));
  // Validation formulas go first: one that cannot be read stops the
  // insertion before any part has changed.
  if (sheetInfo && shifts)
    DataValidation->ArrangeInsertFormulas(TDataValidation::InsertedBlock(sourceRange, destRow, destCol, insertMode),
                                          rowCount, colCount, *sheetInfo, NamesOf(FWorkbookGlobals));
  // Tables are copied before the cells, so that copied formulas can name
  // the copies; they follow the insertion after the cells have moved.
  const int32_t tableCount =
      XlsxTables ? XlsxTables->CopyTablesOfRange(sourceRange, destRow, destCol, rowCount, colCount, copyMode,
                                                 sheetInfo, FWorkbookGlobals->TableCache.get())
                 : 0;
  Cells->InsertAndCopyRange(sourceRange, insertMode, destRow, destCol, rowCount, colCount, copyMode, sheetInfo);
  const std::vector<TXlsCellRange> unmerged = MergedCells->InsertAndCopyRange(
      sourceRange, destRow, destCol, rowCount, colCount, copyMode, insertMode, OrEmpty(sheetInfo));
  if (!unmerged.empty() && TDedoDivTrace::Get_HasListeners()) {
    const size_t n = unmerged.size();
    const UString name = sheetInfo && sheetInfo->InsSheet >= 0 && sheetInfo->InsSheet < FWorkbookGlobals->Get_SheetCount()
                             ? FWorkbookGlobals->GetSheetName(sheetInfo->InsSheet)
                             : UString();
    TDedoDivTrace::Write(std::make_unique<TDedoDivErrorInfo>(
        TDedoDivError::RecoveryInvalidCell,
        IntToString(int32_t(n)) + (n == 1 ? u" merged range of sheet \"" : u" merged ranges of sheet \"") + name +
            (n == 1 ? u"\" (" : u"\" (the first ") + unmerged.front().Inc().Get_CellRef() + u")" +
            u" that merged cells copied into the inserted cells overlap " + (n == 1 ? u"was" : u"were") +
            u" unmerged; their cells keep what they hold."));
  }
  if (XlsxConditionalFormats)
    XlsxConditionalFormats->InsertAndCopyRange(sourceRange, destRow, destCol, rowCount, colCount, copyMode,
                                               insertMode, sheetInfo);
  if (shifts && XlsxValidations)
    WithWaitingFormulas(*FWorkbookGlobals, sheetInfo, [&](const TWaitingFormulas* formulas) {
      ShiftWaitingValidations(*XlsxValidations, TDataValidation::InsertedBlock(sourceRange, destRow, destCol, insertMode),
                              rowCount, colCount, formulas);
    });
  if (shifts) {
    const TXlsCellRange block = sourceRange.OffsetForIns(destRow, destCol, insertMode);
    TXlsxKeptSheetElements::ArrangeInsertRange(FutureStorage.get(), block, rowCount, colCount);
    if (XlsxCellMetadata) XlsxCellMetadata->ArrangeInsertRange(block, rowCount, colCount);
    if (XlsxTableSingleCells) XlsxTableSingleCells->ArrangeInsertRange(block, rowCount, colCount);
  }
  DataValidation->InsertAndCopyRange(sourceRange, destRow, destCol, rowCount, colCount, copyMode, insertMode,
                                     NamesOf(FWorkbookGlobals));
  // The objects move before the notes copy their boxes beside the copied
  // cells.
  Notes->Drawing->InsertAndCopyRange(copyMode == TRangeCopyMode::AllIncludingDontMoveAndSizeObjects, sourceRange, insertMode,
                              destRow, destCol, rowCount, colCount, copyMode,
                              sheetInfo ? *sheetInfo : TSheetInfo::EmptyInstance());
  Notes->InsertAndCopyRange(sourceRange, insertMode, destRow, destCol, rowCount, colCount, copyMode, sheetInfo);
  if (KeptDrawings && shifts)
    TKeptDrawings::InsertRange(*KeptDrawings, sourceRange.OffsetForIns(destRow, destCol, insertMode), rowCount,
                               colCount, sheetInfo);
  HLinks->InsertAndCopyRange(sourceRange, insertMode, destRow, destCol, rowCount, colCount, copyMode, true);
  if (XlsxTables)
    XlsxTables->ArrangeInsertRange(sourceRange, destRow, destCol, rowCount, colCount, insertMode, sheetInfo,
                                   Cells.get(), tableCount);
  Windows->ArrangeInsertRange(sourceRange.OffsetForIns(destRow, destCol, insertMode), rowCount, colCount);
  if (XlsxPivotTables && sheetInfo)
    XlsxPivotTables->ArrangeInsertRange(sourceRange.OffsetForIns(destRow, destCol, insertMode), rowCount, colCount,
                                        *sheetInfo);
  if (rowCount > 0 && SpansAllColumns(sourceRange))
    SheetGlobals->HPageBreaks->InsertRows(destRow, rowCount * sourceRange.RowCount());
  if (colCount > 0 && SpansAllRows(sourceRange))
    SheetGlobals->VPageBreaks->InsertCols(destCol, colCount * sourceRange.ColCount());
}

void TSheet::DeleteRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount, TSheetInfo* sheetInfo) {
  DataValidation->RebaseForShift(range, -rowCount, -colCount, NamesOf(FWorkbookGlobals));
  if (sheetInfo)
    DataValidation->ArrangeInsertFormulas(range, -rowCount, -colCount, *sheetInfo, NamesOf(FWorkbookGlobals));
  Cells->DeleteRange(range, rowCount, colCount, sheetInfo);
  MergedCells->DeleteRange(range, rowCount, colCount, OrEmpty(sheetInfo));
  if (XlsxConditionalFormats) XlsxConditionalFormats->DeleteRange(range, rowCount, colCount, sheetInfo);
  if (XlsxValidations)
    WithWaitingFormulas(*FWorkbookGlobals, sheetInfo, [&](const TWaitingFormulas* formulas) {
      ShiftWaitingValidations(*XlsxValidations, range, -rowCount, -colCount, formulas);
    });
  TXlsxKeptSheetElements::ArrangeInsertRange(FutureStorage.get(), range, -rowCount, -colCount);
  if (XlsxCellMetadata) XlsxCellMetadata->ArrangeInsertRange(range, -rowCount, -colCount);
  if (XlsxTableSingleCells) XlsxTableSingleCells->ArrangeInsertRange(range, -rowCount, -colCount);
  DataValidation->DeleteRange(range, rowCount, colCount);
  Notes->Drawing->DeleteRange(range, rowCount, colCount, sheetInfo ? *sheetInfo : TSheetInfo::EmptyInstance());
  Notes->DeleteRange(range, rowCount, colCount, sheetInfo);
  if (KeptDrawings) TKeptDrawings::InsertRange(*KeptDrawings, range, -rowCount, -colCount, sheetInfo);
  HLinks->DeleteRange(range, rowCount, colCount, true);
  if (XlsxTables) XlsxTables->DeleteRange(range, rowCount, colCount, sheetInfo, FWorkbookGlobals->TableCache.get());
  Windows->ArrangeInsertRange(range, -rowCount, -colCount);
  if (XlsxPivotTables && sheetInfo) XlsxPivotTables->ArrangeInsertRange(range, -rowCount, -colCount, *sheetInfo);
  if (rowCount > 0 && SpansAllColumns(range))
    SheetGlobals->HPageBreaks->DeleteRows(range.Top, rowCount * range.RowCount());
  if (colCount > 0 && SpansAllRows(range))
    SheetGlobals->VPageBreaks->DeleteCols(range.Left, colCount * range.ColCount());
}

void TSheet::MoveRange(const TXlsCellRange& range, int32_t newRow, int32_t newCol, TSheetInfo* sheetInfo,
                       bool arrangeReferences) {
  DataValidation->RebaseForMove(range, newRow, newCol, NamesOf(FWorkbookGlobals));
  if (sheetInfo && arrangeReferences)
    DataValidation->ArrangeMoveFormulas(range, newRow, newCol, *sheetInfo, NamesOf(FWorkbookGlobals));
  Cells->MoveRange(range, newRow, newCol, sheetInfo, arrangeReferences);
  if (XlsxCellMetadata) XlsxCellMetadata->MoveRange(range, newRow, newCol);
  MergedCells->MoveRange(range, newRow, newCol, OrEmpty(sheetInfo));
  if (XlsxConditionalFormats)
    XlsxConditionalFormats->MoveRange(range, newRow, newCol, arrangeReferences ? sheetInfo : nullptr);
  DataValidation->MoveRange(range, newRow, newCol);
  if (XlsxValidations)
    WithWaitingFormulas(*FWorkbookGlobals, arrangeReferences ? sheetInfo : nullptr,
                        [&](const TWaitingFormulas* formulas) {
                          MoveWaitingValidations(*XlsxValidations, range, newRow, newCol, formulas);
                        });
  Notes->Drawing->MoveRange(range, newRow, newCol, sheetInfo ? *sheetInfo : TSheetInfo::EmptyInstance());
  Notes->MoveRange(range, newRow, newCol, sheetInfo, true);
  if (KeptDrawings) TKeptDrawings::MoveRange(*KeptDrawings, range, newRow, newCol, sheetInfo, arrangeReferences);
  HLinks->MoveRange(range, newRow, newCol, true);
  if (XlsxTables && sheetInfo && arrangeReferences) XlsxTables->ArrangeMoveFormulas(range, newRow, newCol, *sheetInfo);
  if (XlsxPivotTables && sheetInfo) XlsxPivotTables->ArrangeMoveRange(range, newRow, newCol, *sheetInfo);
}

void TSheet::ClearRange(const TXlsCellRange& range) {
  Cells->ClearRange(range);
  if (XlsxCellMetadata) XlsxCellMetadata->ClearRange(range);
  Notes->Drawing->ClearRange(range);
  Notes->ClearRange(range);
  HLinks->ClearRange(range);
}

void TSheet::MergeCells(int32_t row1, int32_t col1, int32_t row2, int32_t col2, bool absorb) {
  const TXlsCellRange r = CheckedCorners(row1, col1, row2, col2);
  MergedCells->MergeCells(r.Top, r.Left, r.Bottom, r.Right, absorb);
}

void TSheet::UnMergeCells(int32_t row1, int32_t col1, int32_t row2, int32_t col2) {
  const TXlsCellRange r = CheckedCorners(row1, col1, row2, col2);
  MergedCells->UnmergeCells(r.Top, r.Left, r.Bottom, r.Right);
}

void TSheet::UnMergeAllCellsInRange(int32_t row1, int32_t col1, int32_t row2, int32_t col2, bool containedOnly) {
  const TXlsCellRange r = CheckedCorners(row1, col1, row2, col2);
  MergedCells->UnmergeAllInRange(r.Top, r.Left, r.Bottom, r.Right, containedOnly);
}

void TSheet::ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount,
                                TSheetInfo* sheetInfo) {
  if (auto* chart = dynamic_cast<TZozChart*>(this)) chart->ArrangeChartInsertRange(range, rowCount, colCount, sheetInfo);
  if (sheetInfo)
    DataValidation->ArrangeInsertFormulas(range, rowCount, colCount, *sheetInfo, NamesOf(FWorkbookGlobals));
  Cells->ArrangeInsertRange(range, rowCount, colCount, sheetInfo);
  if (XlsxTables && sheetInfo) XlsxTables->ArrangeInsertFormulas(range, rowCount, colCount, *sheetInfo);
  if (XlsxConditionalFormats && sheetInfo)
    XlsxConditionalFormats->ArrangeInsertFormulas(range, rowCount, colCount, *sheetInfo);
  if (XlsxValidations && sheetInfo)
    WithWaitingFormulas(*FWorkbookGlobals, sheetInfo, [&](const TWaitingFormulas* formulas) {
      if (formulas) ArrangeWaitingValidationsInsert(*XlsxValidations, range, rowCount, colCount, *formulas);
    });
  if (KeptDrawings && sheetInfo)
    TKeptDrawings::ArrangeInsertFormulas(*KeptDrawings, range, rowCount, colCount, *sheetInfo);
  if (sheetInfo) Notes->Drawing->ArrangeInsertRange(range, rowCount, colCount, *sheetInfo);
}

void TSheet::ArrangeCopySheet(TSheetInfo& sheetInfo) {
  if (auto* chart = dynamic_cast<TZozChart*>(this)) chart->ChartCopySheet(sheetInfo);
  Cells->FormulaCache().ArrangeInsertSheet(sheetInfo);
  DataValidation->ArrangeCopySheet(sheetInfo, NamesOf(FWorkbookGlobals));
  if (XlsxTables) XlsxTables->ArrangeCopySheet(sheetInfo);
  if (KeptDrawings) TKeptDrawings::ArrangeCopySheet(*KeptDrawings, sheetInfo);
  Notes->Drawing->ArrangeCopySheet(sheetInfo);
}

void TSheet::ArrangeMoveRange(const TXlsCellRange& range, int32_t newRow, int32_t newCol, TSheetInfo* sheetInfo) {
  if (auto* chart = dynamic_cast<TZozChart*>(this)) chart->ArrangeChartMoveRange(range, newRow, newCol, sheetInfo);
  if (sheetInfo) DataValidation->ArrangeMoveFormulas(range, newRow, newCol, *sheetInfo, NamesOf(FWorkbookGlobals));
  Cells->ArrangeMoveRange(range, newRow, newCol, sheetInfo);
  if (XlsxTables && sheetInfo) XlsxTables->ArrangeMoveFormulas(range, newRow, newCol, *sheetInfo);
  if (XlsxConditionalFormats && sheetInfo)
    XlsxConditionalFormats->ArrangeMoveFormulas(range, newRow, newCol, *sheetInfo);
  if (XlsxValidations && sheetInfo)
    WithWaitingFormulas(*FWorkbookGlobals, sheetInfo, [&](const TWaitingFormulas* formulas) {
      if (formulas) ArrangeWaitingValidationsMove(*XlsxValidations, range, newRow, newCol, *formulas);
    });
  if (KeptDrawings && sheetInfo)
    TKeptDrawings::ArrangeMoveFormulas(*KeptDrawings, range, newRow, newCol, *sheetInfo);
  if (sheetInfo) Notes->Drawing->ArrangeMoveRange(range, newRow, newCol, *sheetInfo);
}

TConditionalFormatDXFList& TSheet::ConditionalFormats() {
  if (!XlsxConditionalFormats) XlsxConditionalFormats = std::make_unique<TConditionalFormatDXFList>();
  return *XlsxConditionalFormats;
}

void TSheet::UpdateDeletedRanges(TDeletedRanges& deletedRanges) {
  if (auto* chart = dynamic_cast<TZozChart*>(this)) chart->ChartUpdateDeletedRanges(deletedRanges);
  Cells->FormulaCache().UpdateDeletedRanges(deletedRanges);
  if (XlsxTables) XlsxTables->UpdateDeletedRanges(deletedRanges);
  if (XlsxConditionalFormats) XlsxConditionalFormats->UpdateDeletedRanges(deletedRanges);
  if (DataValidation) DataValidation->UpdateDeletedRanges(deletedRanges);
  if (KeptDrawings) TKeptDrawings::UpdateDeletedRanges(*KeptDrawings, deletedRanges);
  Notes->Drawing->UpdateDeletedRanges(deletedRanges);
}

}  // namespace dedodiv
