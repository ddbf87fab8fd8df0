// The workbook: sheets beside their entries, fix-ups and the binary save.

#include "spreadsheet/model/workbook.h"

#include "spreadsheet/model/note_links.h"
#include "spreadsheet/objects/sheet_drawing.h"

#include "spreadsheet/condfmt/cond_fmt_store.h"

#include <algorithm>
#include <iterator>

#include "spreadsheet/drawingrole/drawing_workbook.h"
#include "spreadsheet/core/lists.h"
#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/formats/theme_record.h"
#include "spreadsheet/records/name_records.h"
#include "spreadsheet/recordbase/save_data.h"
#include "spreadsheet/records/sst.h"
#include "spreadsheet/model/excel_table.h"
#include "spreadsheet/model/references.h"
#include "spreadsheet/objects/drawing_group.h"

namespace dedodiv {

// --- Sheet list ---

TSheet& TSheetList::Item(int32_t index) const {
  if (index < 0 || index >= Count()) ThrowIndexOutOfBounds();
  return *FList[size_t(index)];
}

void TSheetList::AddNewEmptyWindow() {
  for (auto& sheet : FList) {
    sheet->Windows->AddNewWindow();
    sheet->Windows->Window.back()->EnsureRequiredRecords(sheet->SheetType() == TSheetType::Chart);
  }
}

void TSheetList::DeleteWindow(int32_t w) {
  for (auto& sheet : FList) sheet->Windows->DeleteWindow(w);
}

int32_t TSheetList::Add(std::unique_ptr<TSheet> sheet) {
  FList.push_back(std::move(sheet));
  return Count() - 1;
}

int32_t TSheetList::FindSheetID(const TGUID& sheetId) const {
  for (int32_t i = 0; i < Count(); ++i) {
    const TGUID& id = FList[size_t(i)]->SheetID;
    if (id.D1 == sheetId.D1 && id.D2 == sheetId.D2 && id.D3 == sheetId.D3 &&
        std::equal(std::begin(id.D4), std::end(id.D4), std::begin(sheetId.D4)))
      return i;
  }
  return -1;
}

void TSheetList::Insert(int32_t index, std::unique_ptr<TSheet> sheet) {
  if (index < 0 || index > Count()) ThrowIndexOutOfBounds();
  FList.insert(FList.begin() + index, std::move(sheet));
}

void TSheetList::Delete(int32_t index) {
  if (index < 0 || index >= Count()) ThrowIndexOutOfBounds();
  FList.erase(FList.begin() + index);
}

// --- Workbook ---

TWorkbook::TWorkbook(TDrawingWorkbook* workbookApi)
    : FWorkbookApi(workbookApi), FSheets(std::make_unique<TSheetList>()) {
  NewGlobals();
}

TWorkbook::~TWorkbook() {
  FSheets.reset();
  FGlobals.reset();
}

void TWorkbook::NewGlobals() {
  FGlobals = std::make_unique<TWorkbookGlobals>(FWorkbookApi);
  FGlobals->Names->SetWorkbook(this);
}

void TWorkbook::NewFile() {
  FSheets.reset();
  FGlobals.reset();
  NewGlobals();
  FSheets = std::make_unique<TSheetList>();
}

// --- Names ---

bool TWorkbook::HasTable(const UString& name) const {
  for (int32_t i = 0; i < FSheets->Count(); ++i) {
    const TXlsxTableList* tables = FSheets->Item(i).XlsxTables.get();
    if (tables == nullptr) continue;
    for (int32_t t = 0; t < tables->Count(); ++t)
      if (String_Compare(tables->Item(t)->DisplayName, name, StringComparison::OrdinalIgnoreCase) == 0) return true;
  }
  return FWorkbookApi != nullptr && FWorkbookApi->HasTable(name);
}

std::unique_ptr<TDeletedRanges> TWorkbook::FindUnreferencedRanges(int32_t firstSheet, int32_t count) {
  auto ranges = std::make_unique<TDeletedRanges>(FGlobals->Names->Count(), FGlobals->References.get(),
                                                 FGlobals->Names.get());
  UpdateDeletedRanges(firstSheet, count, *ranges);
  ranges->Update = true;
  return ranges;
}

void TWorkbook::UpdateDeletedRanges(int32_t firstSheet, int32_t count, TDeletedRanges& ranges) {
  FGlobals->Names->UpdateDeletedRanges(firstSheet, count, ranges);
  for (int32_t i = FSheets->Count() - 1; i >= 0; --i) {
    if (i >= firstSheet && i < firstSheet + count) continue;
    FSheets->Item(i).UpdateDeletedRanges(ranges);
  }
}

void TWorkbook::FixSheets() {
  // A row that holds only notes keeps its record; the conditional formats
  // go out with distinct priorities.
  for (int32_t i = 0; i < FSheets->Count(); ++i) {
    TSheet& sheet = FSheets->Item(i);
    sheet.DeleteEmptyRowRecords();
    // Comment boxes back beside their cells, with the notes' texts.
    FixNoteDwgOfs(*sheet.Notes, &sheet, FWorkbookApi);
    // Option buttons show the choice their linked cells hold.
    if (sheet.Notes->Drawing) sheet.Notes->Drawing->FixRadioButtons(FWorkbookApi, i);
    if (sheet.XlsxConditionalFormats) sheet.XlsxConditionalFormats->FixPriorities();
  }
}

void TWorkbook::FixSheetVisible() {
  const int32_t count = FSheets->Count();
  for (int32_t w = 0; w < int32_t(FGlobals->Window1.size()); ++w) {
    if (!FGlobals->Window1[size_t(w)]) continue;
    int32_t lowestVisible = -1;
    for (int32_t i = count - 1; i >= 0; --i) {
      if (FGlobals->GetSheetVisible(i) == TXlsSheetVisible::Visible)
        lowestVisible = i;
      else if (FSheets->Item(i).IsSelected(w))
        XlsMessages::ThrowException(TXlsErr::ErrHiddenSheetSelected);
    }
    if (lowestVisible < 0) XlsMessages::ThrowException(TXlsErr::ErrNoSheetVisible);
    const int32_t first = FGlobals->GetFirstSheetVisible(w);
    if (first < 0 || first >= count || FGlobals->GetSheetVisible(first) != TXlsSheetVisible::Visible)
      FGlobals->SetFirstSheetVisible(w, lowestVisible);
  }
}

void TWorkbook::FixNames() {
  // Only a name without a definition can be unused enough to go; most
  // workbooks have none, and then no formula needs to be walked.
  TNameRecordList& names = *FGlobals->Names;
  for (int32_t i = 0; i < names.Count(); ++i)
    if (!names.Item(i).HasFormulaData()) {
      names.CleanUnusedNames();
      return;
    }
}

void TWorkbook::FixTheme() {
  if (FGlobals->ThemeRecord) FGlobals->ThemeRecord->CalcData(FWorkbookApi);
}

void TWorkbook::PrepareToSave() {
  // Pictures are written at the places their entries have now.
  if (FGlobals->DrawingGroup) FGlobals->DrawingGroup->FixBSEPositions();
  if (FGlobals->HeaderImages) FGlobals->HeaderImages->FixBSEPositions();
  FixTheme();
  FixNames();
  FixCodeNames();
  FixSheets();
  FixSheetVisible();
}

void TWorkbook::CheckSheetCount() const {
  if (FGlobals->Get_SheetCount() != FSheets->Count()) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
}

}  // namespace dedodiv
