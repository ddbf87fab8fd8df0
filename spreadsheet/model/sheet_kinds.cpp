// Worksheets, macro sheets and unsupported sheets. The worksheet writer
// here writes the sheet's parts in the order of a BIFF8 worksheet
// substream; its size is measured by running it into a counting stream.

#include "spreadsheet/model/sheet_kinds.h"

#include "spreadsheet/core/messages.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/records/calc_option_records.h"
#include "spreadsheet/records/counting_stream.h"
#include "spreadsheet/records/page_setup_records.h"
#include "spreadsheet/xls/record_loader.h"

namespace dedodiv {

namespace {

void SaveIfPresent(TBaseRecord* record, IDataStream& dataStream, TSaveData& saveData) {
  if (record) record->SaveToStream(dataStream, saveData, 0);
}

// DIMENSIONS: the rows and columns the cells use, the last ones + 1.
void WriteDimensions(const TCellList& cells, IDataStream& dataStream, const TXlsCellRange& range) {
  int32_t firstRow = 0, lastRow = cells.Count(), firstCol = 0, lastCol = cells.ColCount();
  if (!range.IsNull()) {
    firstRow = range.Top;
    lastRow = std::min(lastRow, range.Bottom + 1);
    firstCol = range.Left;
    lastCol = std::min(lastCol, range.Right + 1);
  }
  if (lastRow < firstRow) lastRow = firstRow;
  if (lastCol < firstCol) lastCol = firstCol;
  dataStream.WriteHeader(Xlr::DIMENSIONS, 14);
  dataStream.Write32(uint32_t(firstRow));
  dataStream.Write32(uint32_t(std::min(lastRow, 65536)));
  dataStream.Write16(uint16_t(std::min(firstCol, 255)));
  dataStream.Write16(uint16_t(std::min(lastCol, 256)));
  dataStream.Write16(0);
}

void WriteWorksheet(TWorkSheet& sheet, IDataStream& dataStream, TSaveData& saveData, const TXlsCellRange& range) {
  if (!sheet.sBOF || !sheet.sEOF) XlsMessages::ThrowException(TXlsErr::ErrSectionNotLoaded);
  const bool dialog = sheet.SheetType() == TSheetType::Dialog;
  TSheetGlobals& sg = *sheet.SheetGlobals;
  sheet.sBOF->SaveToStream(dataStream, saveData, 0);
  if (sheet.Get_International()) TInternationalRecord::SaveRecord(dataStream);
  TPrintHeadersRecord::SaveRecord(dataStream, sg.PrintHeaders);
  TPrintGridLinesRecord::SaveRecord(dataStream, sg.PrintGridLines);
  TBoolRecord::SaveBool(dataStream, Xlr::GRIDSET, sg.GridSet);
  SaveIfPresent(sg.Guts.get(), dataStream, saveData);
  SaveIfPresent(sg.DefRowHeight.get(), dataStream, saveData);
  TWsBoolRecord::SaveWsBool(dataStream, sg.WsBool);
  SaveIfPresent(sg.Sync.get(), dataStream, saveData);
  SaveIfPresent(sg.Lpr.get(), dataStream, saveData);
  sg.HPageBreaks->SaveToStream(dataStream, saveData, range);
  sg.VPageBreaks->SaveToStream(dataStream, saveData, range);
  sheet.PageSetup->SaveToStream(dataStream, saveData, TGUID());
  if (dialog)
    sheet.SheetProtection->SaveDialogSheetProtect(dataStream, saveData);
  else
    sheet.SheetProtection->SaveFirstPart(dataStream, saveData);
  sheet.Columns->SaveToStream(dataStream, saveData, range);
  WriteDimensions(*sheet.Cells, dataStream, range);
  sheet.Cells->SaveToStream(dataStream, saveData, range);
  for (const auto& w : sheet.Windows->Window)
    if (w) w->SaveToStream(dataStream, saveData, dialog);
  sheet.MergedCells->SaveToStream(dataStream, saveData, range);
  sheet.HLinks->SaveToStream(dataStream, saveData, range);
  sheet.DataValidation->SaveToStream(dataStream, saveData, range);
  SaveIfPresent(sheet.CodeNameRecord.get(), dataStream, saveData);
  SaveIfPresent(sheet.SheetExt.get(), dataStream, saveData);
  if (!dialog) sheet.SheetProtection->SaveSecondPart(dataStream, saveData);
  sheet.FutureRecords.SaveToStream(dataStream, saveData, 0);
  sheet.sEOF->SaveToStream(dataStream, saveData, 0);
}

}  // namespace

// --- Worksheet ---

TWorkSheet::TWorkSheet(TWorkbookGlobals* globals) : TWorkSheet(globals, false) {}

TWorkSheet::TWorkSheet(TWorkbookGlobals* globals, bool isMacro) : TSheet(globals, isMacro) {
  Columns->AllowStandardWidth = true;
  SheetID = NewGuid();
}

TSheetType TWorkSheet::SheetType() const {
  return SheetGlobals && SheetGlobals->WsBool.Dialog ? TSheetType::Dialog : TSheetType::Worksheet;
}

std::unique_ptr<TSheet> TWorkSheet::CreateSheet(TWorkbookGlobals* globals) const {
  return std::make_unique<TWorkSheet>(globals);
}

int64_t TWorkSheet::TotalSize(TSaveData& saveData) { return TotalRangeSize(-1, TXlsCellRange::Null(), saveData); }

int64_t TWorkSheet::TotalRangeSize(int32_t, const TXlsCellRange& range, TSaveData& saveData) {
  TCountingStream counter;
  WriteWorksheet(*this, counter, saveData, range);
  return counter.Count;
}

void TWorkSheet::SaveToStream(IDataStream& dataStream, TSaveData& saveData) {
  WriteWorksheet(*this, dataStream, saveData, TXlsCellRange::Null());
}

void TWorkSheet::SaveRangeToStream(IDataStream& dataStream, TSaveData& saveData, int32_t,
                                   const TXlsCellRange& range) {
  WriteWorksheet(*this, dataStream, saveData, range);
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

int64_t TZozUnsupportedSheet::TotalSize(TSaveData& saveData) {
  TCountingStream counter;
  SaveToStream(counter, saveData);
  return counter.Count;
}

int64_t TZozUnsupportedSheet::TotalRangeSize(int32_t, const TXlsCellRange&, TSaveData& saveData) {
  return TotalSize(saveData);
}

void TZozUnsupportedSheet::SaveToStream(IDataStream& dataStream, TSaveData& saveData) {
  if (!sBOF) XlsMessages::ThrowException(TXlsErr::ErrSectionNotLoaded);
  sBOF->SaveToStream(dataStream, saveData, 0);
  // The EOF read is the last carried record; the section's own is not written.
  FutureRecords.SaveToStream(dataStream, saveData, 0);
}

void TZozUnsupportedSheet::SaveRangeToStream(IDataStream& dataStream, TSaveData& saveData, int32_t,
                                             const TXlsCellRange&) {
  SaveToStream(dataStream, saveData);
}

std::unique_ptr<TSheet> CreateSheetForBOFType(uint16_t bofType, TWorkbookGlobals* globals) {
  switch (bofType) {
    case 0x0010:
      return std::make_unique<TWorkSheet>(globals);
    case 0x0040:
      return std::make_unique<TMacroSheet>(globals);
    default:
      return std::make_unique<TZozUnsupportedSheet>(globals);
  }
}

}  // namespace dedodiv
