// A new worksheet read from the embedded empty workbook of an Excel version:
// the template's globals section is skipped, and its first sheet's section
// is read by the BIFF8 loader into the target workbook's tables, so the new
// sheet has the version's defaults (row height, column width, windows).

#include "spreadsheet/xls/sheet_template.h"

#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/formats/xf_record_list.h"
#include "spreadsheet/model/sheet_kinds.h"
#include "spreadsheet/model/windows.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/xls/record_loader.h"
#include "spreadsheet/xls/ole2_file.h"

namespace dedodiv {

namespace {

void FillFromTemplate(TWorkSheet& sheet, TExcelFileFormat fileFormat) {
  if (sheet.FWorkbookGlobals == nullptr) XlsMessages::ThrowException(TXlsErr::ErrInternal);
  TWorkbookGlobals& globals = *sheet.FWorkbookGlobals;
  std::unique_ptr<TMemoryStream> stream = TWorkSheet::GetEmptyWorkbook(fileFormat);
  TOle2File file(*stream);
  file.SelectStream(u"Workbook");
  // The template's format numbers are read through a map of their own,
  // which lives only while the section is read.
  const bool ownMap = !globals.Biff8XF;
  if (ownMap) globals.InitBiff8X();
  struct TMapGuard {
    TWorkbookGlobals& Globals;
    bool Own;
    ~TMapGuard() {
      if (Own) Globals.Biff8XF.reset();
    }
  } mapGuard{globals, ownMap};
  TXlsRecordLoader loader(file, globals);
  loader.ReadHeader();
  // The globals section, up to and including its EOF, is not read.
  for (;;) {
    if (loader.Eof()) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
    const uint16_t id = loader.RecordHeader().Id;
    loader.SkipRecord();
    if (id == Xlr::EOF_) break;
  }
  if (loader.Eof() || loader.RecordHeader().Id != Xlr::BOF) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
  std::unique_ptr<TBOFRecord> bof = loader.LoadBOFRecord();
  if (!bof) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
  sheet.LoadFromStream(loader, std::move(bof));
  sheet.ResetSheetSettings();
  sheet.Windows->FixWindows(int32_t(globals.Window1.size()), false);
  for (int32_t w = 0; w < int32_t(globals.Window1.size()); ++w) sheet.Windows->SetSelected(w, false);
}

}  // namespace

std::unique_ptr<TWorkSheet> CreateWorkSheetFromTemplate(TWorkbookGlobals* globals, TExcelFileFormat fileFormat) {
  auto sheet = std::make_unique<TWorkSheet>(globals);
  FillFromTemplate(*sheet, fileFormat);
  return sheet;
}

}  // namespace dedodiv
