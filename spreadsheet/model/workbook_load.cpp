// Loading a workbook from a record loader: the globals section first, then
// one sheet per BOF, the kind chosen by the BOF's substream type, until the
// sheets the globals declare are read; then the post-load fix-ups.

#include <memory>
#include <vector>

#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/formats/xf_ext.h"
#include "spreadsheet/formats/style_record.h"
#include "spreadsheet/formats/xf_record_list.h"
#include "spreadsheet/model/sheet_kinds.h"
#include "spreadsheet/model/virtual_reader.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/objects/drawing_group.h"
#include "spreadsheet/records/name_records.h"
#include "spreadsheet/records/record_loader.h"
#include "spreadsheet/records/sst.h"

namespace dedodiv {

// --- Globals ---

void TWorkbookGlobals::LoadFromStream(TBaseRecordLoader& loader, std::unique_ptr<TBOFRecord> bof) {
  TWorkbookLoader workbookLoader;
  loader.SetWorkbookLoader(&workbookLoader);
  struct TDetach {
    TBaseRecordLoader& Loader;
    ~TDetach() { Loader.SetWorkbookLoader(nullptr); }
  } detach{loader};
  if (!Biff8XF) InitBiff8X();
  sEOF.reset();
  while (!sEOF) {
    if (loader.Eof()) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
    TRCX rcx;
    loader.LoadRecord(rcx);
  }
  // Extensions written for another set of XFs are ignored, as their checksum
  // asks: they are kept as read, with their checksum, for a save to write back.
  if (workbookLoader.XFCount == loader.XFCount() && workbookLoader.XFCRC == loader.XFCRC() &&
      workbookLoader.XFExtList.Count() > 0 && XlsBiffVersion != TXlsBiffVersion::Excel2003) {
    Biff8XF->AddExt(workbookLoader.XFExtList, *this);
  } else if (workbookLoader.XFExtList.Count() > 0) {
    // A copy writes them back beside XFs that may then match their checksum
    // (a save writes XFs afresh): one that could not be applied would make
    // the copy unreadable, so it is left out.
    std::vector<std::unique_ptr<TXFExtRecord>> kept;
    for (int32_t i = 0; i < workbookLoader.XFExtList.Count(); ++i) {
      if (workbookLoader.XFExtList.Item(i)->PropsReadable()) {
        kept.push_back(workbookLoader.XFExtList.NilRecord(i));
      } else if (TDedoDivTrace::Get_HasListeners()) {
        TDedoDivTrace::Write(std::make_unique<TDedoDivErrorInfo>(
            TDedoDivError::RecoveryInvalidCell, u"A cell format extension record that cannot be read was left out."));
      }
    }
    UnappliedXFExt.Clear();
    if (workbookLoader.XFCount >= 0 && !kept.empty())
      UnappliedXFExt.Add(std::make_unique<TxBaseRecord>(TXFCRCRecord::RecordId, workbookLoader.XFCRCData));
    for (std::unique_ptr<TXFExtRecord>& record : kept) UnappliedXFExt.Add(std::move(record));
  }
  EnsureRequiredRecords(bof == nullptr);
  Styles->AddBiff8Outlines();
  MakeXFUnique();
  if (bof) sBOF = std::move(bof);
}

// --- Workbook ---

void TWorkbook::AddEmptySheets(int32_t n) {
  while (FSheets->Count() < n) {
    auto sheet = std::make_unique<TWorkSheet>(FGlobals.get());
    sheet->EnsureRequiredRecords();
    FSheets->Add(std::move(sheet));
  }
}

namespace {

// Reads the substream the loader stands on (at its BOF) up to its EOF.
void SkipSubstream(TBaseRecordLoader& loader) {
  int32_t level = 0;
  do {
    if (loader.Eof()) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
    const uint16_t id = loader.RecordHeader().Id;
    loader.SkipRecord();
    if (id == Xlr::BOF) ++level;
    if (id == Xlr::EOF_) --level;
  } while (level > 0);
}

// Before a sheet in virtual mode: the sheet the application asked for is
// found (sheets passed over stay empty); false when reading ends here.
bool SwitchSheet(TWorkbook& book, TBaseRecordLoader& loader) {
  TVirtualReader& reader = *TVirtualReader::Of(loader.VirtualReader);
  TWorkbookGlobals& g = book.Globals();
  reader.ClearSheet();
  const int32_t next = reader.ChooseNextSheet(book.Sheets().Count());
  if (next < 0) {
    book.AddEmptySheets(g.Get_SheetCount());
    return false;
  }
  // The sheets passed over stay in the workbook, empty.
  while (book.Sheets().Count() < next) {
    if (loader.Eof() || loader.RecordHeader().Id != Xlr::BOF) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
    SkipSubstream(loader);
    book.AddEmptySheets(book.Sheets().Count() + 1);
  }
  return true;
}

}  // namespace

void TWorkbook::LoadBinWorkbook(TBaseRecordLoader& loader) {
  TVirtualReader* reader = TVirtualReader::Of(loader.VirtualReader);
  loader.ReadHeader();
  while (!loader.Eof() && loader.RecordHeader().Id != 0) {
    // In virtual mode the application chooses the sheet read next.
    if (reader && GlobalsLoaded && loader.RecordHeader().Id == Xlr::BOF && !SwitchSheet(*this, loader)) break;
    if (loader.Eof() || loader.RecordHeader().Id == 0) break;
    const uint16_t id = loader.RecordHeader().Id;
    if (id == Xlr::BOF) {
      std::unique_ptr<TBOFRecord> bof = loader.LoadBOFRecord();
      if (!bof) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
      loader.ActiveSheet = FSheets->Count();
      const uint16_t type = bof->BOFType();
      if (type == 0x0005) {
        // One globals section: a second one would rebuild the tables the
        // sheets already point into.
        if (GlobalsLoaded) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
        FGlobals->LoadFromStream(loader, std::move(bof));
        GlobalsLoaded = true;
        if (reader) reader->StartReading();
      } else {
        if (!GlobalsLoaded) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
        std::unique_ptr<TSheet> created = CreateSheetForBOFType(type, FGlobals.get());
        TSheet* sheet = created.get();
        FSheets->Add(std::move(created));
        sheet->LoadFromStream(loader, std::move(bof));
        if (reader) {
          if (reader->StopReadingFile()) {
            AddEmptySheets(FGlobals->Get_SheetCount());
            break;
          }
          // The sheet's last cell, and the sheet that comes next in order.
          if (!reader->StopReading()) reader->Flush(FSheets->Count());
        }
      }
    } else if (id == Xlr::EOF_) {
      // A stray EOF between sections.
      loader.SkipRecord();
    } else {
      XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
    }
    // Sections past the declared sheets are not read, so that sheets and
    // entries stay paired.
    if (GlobalsLoaded && FSheets->Count() >= FGlobals->Get_SheetCount()) break;
  }
}

void TWorkbook::EndLoading() {
  FGlobals->SST->ClearIndexData();
  // Each picture counts the shapes that show it.
  if (FGlobals->DrawingGroup) FGlobals->DrawingGroup->RecountReferences();
  if (FGlobals->HeaderImages) FGlobals->HeaderImages->RecountReferences();
  for (int32_t i = 0; i < FSheets->Count(); ++i) {
    TSheet& sheet = FSheets->Item(i);
    const TDefaultRowHeightRecord* def = sheet.SheetGlobals->DefRowHeight.get();
    sheet.Cells->DeleteEmptyRowRecords(def ? def->Get_Height() : 255, def ? def->Get_Flags() : 0, nullptr);
    sheet.Windows->FixWindows(int32_t(FGlobals->Window1.size()), sheet.SheetType() == TSheetType::Chart);
  }
  GlobalsLoaded = true;
}

void TWorkbook::LoadFromStream(TBaseRecordLoader& loader) {
  GlobalsLoaded = false;
  // The map from the file's XF numbers lives only while the file is read.
  const bool ownMap = !FGlobals->Biff8XF;
  struct TMapGuard {
    TWorkbookGlobals& Globals;
    bool Own;
    ~TMapGuard() {
      if (Own) Globals.Biff8XF.reset();
    }
  } mapGuard{*FGlobals, ownMap};
  LoadBinWorkbook(loader);
  if (!GlobalsLoaded) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
  // Sheet entries and sheets must pair up for every later operation.
  if (FSheets->Count() < FGlobals->Get_SheetCount()) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
  // A workbook holds at least one sheet: without one no copy of it could be
  // opened again.
  if (FSheets->Count() == 0) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
  // A name local to a sheet the workbook does not have would be taken for
  // another sheet's once sheets move.
  const TNameRecordList& names = *FGlobals->Names;
  for (int32_t i = 0; i < names.Count(); ++i)
    if (names.Item(i).RangeSheet >= FGlobals->Get_SheetCount()) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
  EndLoading();
}

}  // namespace dedodiv
