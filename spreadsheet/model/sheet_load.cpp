// A sheet reads its section from a BIFF record loader: every record up to
// its EOF goes through the record dispatcher into the sheet's parts.

#include "spreadsheet/core/messages.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/note_links.h"
#include "spreadsheet/model/notes.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/objects/sheet_drawing.h"
#include "spreadsheet/records/record_loader.h"

namespace dedodiv {

void TSheet::LoadFromStream(TBaseRecordLoader& loader, std::unique_ptr<TBOFRecord> bof) {
  loader.PushCurrentSheet(this);
  struct TPopGuard {
    TBaseRecordLoader& Loader;
    ~TPopGuard() { Loader.PopCurrentSheet(); }
  } popGuard{loader};
  sEOF.reset();
  while (!sEOF) {
    // A stream that ends before the section's EOF is cut short.
    if (loader.Eof()) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
    TRCX rcx;
    loader.LoadRecord(rcx);
  }
  loader.EndReadingConditionalFormats();
  EnsureRequiredRecords();
  sBOF = std::move(bof);
  // The notes find their boxes; objects that keep a size or place save it
  // over the rows and columns as loaded.
  FixNoteDwgIds(*Notes, Notes->Drawing.get(), this, true, TCopiedGen());
  if (Notes->Drawing) Notes->Drawing->SaveObjectCoords(this);
}

void TSheet::EnsureRequiredRecordsSheet() {
  if (!sBOF) sBOF = TBOFRecord::CreateEmptyWorksheet(SheetType());
  if (!sEOF) sEOF = std::make_unique<TEOFRecord>();
  SheetGlobals->EnsureRequiredRecords();
  PageSetup->EnsureRequiredRecords(SheetType() == TSheetType::Chart);
  const int32_t window1Count = FWorkbookGlobals ? int32_t(FWorkbookGlobals->Window1.size()) : 1;
  Windows->FixWindows(window1Count, SheetType() == TSheetType::Chart);
}

}  // namespace dedodiv
