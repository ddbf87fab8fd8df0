// Worksheets, macro sheets and unsupported sheets. Worksheets and macro
// sheets write themselves with the generic sheet writer; the unsupported
// sheet's size is measured by running its writer into a counting stream.

#include "spreadsheet/model/sheet_kinds.h"

#include "generated/dedodiv_resources.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/model/chart_sheet.h"
#include "spreadsheet/package/zip_reader.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/recordbase/counting_stream.h"
#include "spreadsheet/records/record_loader.h"

namespace dedodiv {

// --- Worksheet ---

TWorkSheet::TWorkSheet(TWorkbookGlobals* globals) : TWorkSheet(globals, false) {}

TWorkSheet::TWorkSheet(TWorkbookGlobals* globals, bool isMacro) : TSheet(globals, isMacro) {
  Columns->AllowStandardWidth = true;
  SheetID = NewGuid();
}

UString TWorkSheet::EmptyWorkbookName(TExcelFileFormat fileFormat) {
  switch (fileFormat) {
    case TExcelFileFormat::v2007: return u"EmptyWorkbook2007.xls";
    case TExcelFileFormat::v2010: return u"EmptyWorkbook2010.xls";
    case TExcelFileFormat::v2013: return u"EmptyWorkbook2013.xls";
    case TExcelFileFormat::v2016: return u"EmptyWorkbook2016.xls";
    case TExcelFileFormat::v2019:
    case TExcelFileFormat::v2021: return u"EmptyWorkbook2019.xls";
    case TExcelFileFormat::v2023: return u"EmptyWorkbook2023.xls";
    default: return u"EmptyWorkbook.xls";
  }
}

std::unique_ptr<TMemoryStream> TWorkSheet::GetEmptyWorkbook(TExcelFileFormat fileFormat) {
  RegisterEmbeddedResources();
  std::unique_ptr<TStream> zip;
  try {
    zip = GetResourceStream(u"EmptyFiles_zip");
  } catch (const EResNotFound&) {
    TZozMessages::ThrowException(TZozErr::ErrInternal);
  }
  TZippyReader reader(false);
  reader.Open(*zip);
  std::unique_ptr<TStream> member = reader.GetFile(EmptyWorkbookName(fileFormat));
  // The member is our own data, a few kilobytes; read in blocks all the same,
  // as its stream inflates while it is read.
  auto result = std::make_unique<TMemoryStream>();
  uint8_t block[4096];
  for (;;) {
    const int64_t n = member->Read(block, sizeof block);
    if (n <= 0) break;
    result->Write(block, n);
  }
  result->SetPosition(0);
  return result;
}

TSheetType TWorkSheet::SheetType() const {
  return SheetGlobals && SheetGlobals->WsBool.Dialog ? TSheetType::Dialog : TSheetType::Worksheet;
}

std::unique_ptr<TSheet> TWorkSheet::CreateSheet(TWorkbookGlobals* globals) const {
  return std::make_unique<TWorkSheet>(globals);
}

// --- Macro sheet ---

TMacroSheet::TMacroSheet(TWorkbookGlobals* globals) : TWorkSheet(globals, true) {}

std::unique_ptr<TSheet> TMacroSheet::CreateSheet(TWorkbookGlobals* globals) const {
  return std::make_unique<TMacroSheet>(globals);
}

// --- Unsupported sheet ---

TZozUnsupportedSheet::TZozUnsupportedSheet(TWorkbookGlobals* globals) : TSheet(globals, false) {
  SheetID = NewGuid();
}

std::unique_ptr<TSheet> TZozUnsupportedSheet::CreateSheet(TWorkbookGlobals* globals) const {
  return std::make_unique<TZozUnsupportedSheet>(globals);
}

void TZozUnsupportedSheet::LoadFromStream(TBaseRecordLoader& loader, std::unique_ptr<TBOFRecord> bof) {
  int32_t level = 1;
  while (level > 0) {
    if (loader.Eof()) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
    loader.LoadUnsupportedRecord(FutureRecords, level);
  }
  EnsureRequiredRecords();
  sBOF = std::move(bof);
}

std::unique_ptr<TSheet> CreateSheetForBOFType(uint16_t bofType, TWorkbookGlobals* globals) {
  switch (bofType) {
    case 0x0010:
      return std::make_unique<TWorkSheet>(globals);
    case 0x0020:
      return std::make_unique<TZozChart>(globals, false);
    case 0x0040:
      return std::make_unique<TMacroSheet>(globals);
    default:
      return std::make_unique<TZozUnsupportedSheet>(globals);
  }
}

}  // namespace dedodiv
