// The record order of each section the .xls writer writes: the globals,
// and a worksheet, dialog sheet or macro sheet, BOF to EOF, every record
// writing its own bytes; a sheet of a kind this library does not read is
// written back as read, and a chart sheet as its chart substream. A
// section's size is measured by running the same writer over a counting
// stream, so the offsets stored in the sheet entries before a save always
// point at the sheets' BOF records, and every limit a part checks while
// writing is met in the size pass, before any byte of the file is written.
// The Pocket Excel order of the globals and of a worksheet follows.

#include "spreadsheet/xls/record_writer.h"

#include "spreadsheet/condfmt/xls_cond_fmt.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/formats/border_fill_lists.h"
#include "spreadsheet/formats/dxf_record.h"
#include "spreadsheet/formats/font_record.h"
#include "spreadsheet/formats/format_record.h"
#include "spreadsheet/formats/palette_record.h"
#include "spreadsheet/formats/style_record.h"
#include "spreadsheet/formats/table_style_records.h"
#include "spreadsheet/formats/theme_record.h"
#include "spreadsheet/formats/xf_record_list.h"
#include "spreadsheet/model/cell_list.h"
#include "spreadsheet/model/chart_sheet.h"
#include "spreadsheet/model/column_info.h"
#include "spreadsheet/model/references.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/sheet_entries.h"
#include "spreadsheet/model/sheet_globals.h"
#include "spreadsheet/model/sheet_kinds.h"
#include "spreadsheet/model/windows.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/objects/drawing_group.h"
#include "spreadsheet/objects/sheet_drawing.h"
#include "spreadsheet/records/calc_option_records.h"
#include "spreadsheet/recordbase/counting_stream.h"
#include "spreadsheet/recordbase/data_stream.h"
#include "spreadsheet/records/name_list.h"
#include "spreadsheet/records/name_records.h"
#include "spreadsheet/records/page_setup_records.h"
#include "spreadsheet/records/record_guid.h"
#include "spreadsheet/recordbase/save_data.h"
#include "spreadsheet/records/sst.h"
#include "spreadsheet/records/workbook_records.h"
#include "spreadsheet/xls/pxl_stream.h"

namespace dedodiv {

namespace {

void SaveIfPresent(TBaseRecord* record, IDataStream& dataStream, TSaveData& saveData) {
  if (record) record->SaveToStream(dataStream, saveData, 0);
}

void SaveFilePass(IDataStream& dataStream, TSaveData& saveData) {
  if (saveData.FilePass.empty()) return;
  // The record that tells a reader how to decipher cannot be enciphered itself.
  dataStream.WriteRaw(saveData.FilePass.data(), saveData.FilePass.size());
}

// The sheet's 0-based position in the workbook that holds its globals, or
// -1 when no workbook holds it.
int32_t PositionInWorkbook(const TSheet& sheet, const TWorkbookGlobals* globals) {
  const auto* names = globals ? dynamic_cast<const TNameRecordList*>(globals->Names.get()) : nullptr;
  const auto* workbook = names ? dynamic_cast<const TWorkbook*>(names->Workbook()) : nullptr;
  if (workbook == nullptr) return -1;
  const TSheetList& sheets = workbook->Sheets();
  for (int32_t i = 0; i < sheets.Count(); ++i)
    if (&sheets.Item(i) == &sheet) return i;
  return -1;
}

}  // namespace

// --- The globals ---

void TXlsRecordWriter::SaveGlobals(TWorkbookGlobals& globals, IDataStream& dataStream, TSaveData& saveData,
                                   int32_t sheetIndex) {
  if (!globals.sBOF || !globals.sEOF) XlsMessages::ThrowException(TXlsErr::ErrSectionNotLoaded);
  const bool whole = sheetIndex < 0;
  // Refused before the first byte, so no partial section is written.
  if (!whole && sheetIndex >= globals.Get_SheetCount())
    XlsMessages::ThrowException(TXlsErr::ErrInvalidSheetNo, {sheetIndex, 0, globals.Get_SheetCount() - 1});
  globals.sBOF->SaveToStream(dataStream, saveData, 0);
  globals.FileEncryption->SaveFirstPart(dataStream, saveData);
  SaveFilePass(dataStream, saveData);
  if (globals.IsXltTemplate) TTemplateRecord::SaveNewRecord(dataStream);
  globals.FileEncryption->SaveSecondPart(dataStream, saveData);
  SaveIfPresent(globals.CodePage.get(), dataStream, saveData);
  globals.Lel.SaveToStream(dataStream, saveData, 0);
  TDSFRecord::SaveDSF(dataStream);
  SaveIfPresent(globals.Excel9File.get(), dataStream, saveData);
  if (whole) globals.BoundSheets->SaveTabIds(dataStream);
  SaveIfPresent(globals.ObjProj.get(), dataStream, saveData);
  SaveIfPresent(globals.ObNoMacros.get(), dataStream, saveData);
  SaveIfPresent(globals.CodeNameRecord.get(), dataStream, saveData);
  globals.FnGroups.SaveToStream(dataStream, saveData, 0);
  SaveIfPresent(globals.OleObjectSize.get(), dataStream, saveData);
  globals.WorkbookProtection->SaveToStream(dataStream, saveData);
  if (whole) {
    for (const auto& w : globals.Window1) SaveIfPresent(w.get(), dataStream, saveData);
  } else {
    TWindow1Record window;
    window.SaveToStream(dataStream, saveData, 0);
  }
  TBackupRecord::SaveRecord(dataStream, globals.Backup);
  THideObjRecord::SaveRecord(dataStream, globals.HideObj);
  T1904Record::SaveRecord(dataStream, globals.Dates1904);
  TPrecisionRecord::SaveRecord(dataStream, globals.PrecisionAsDisplayed);
  TRefreshAllRecord::SaveRecord(dataStream, globals.RefreshAll);
  SaveIfPresent(globals.BookBool.get(), dataStream, saveData);
  globals.Fonts->SaveToStream(dataStream, saveData, 0);
  globals.Formats->SaveToStream(dataStream, saveData, 0);
  saveData.Styles = &globals;
  if (globals.StyleXF->SaveAllToStream(dataStream, saveData, *globals.CellXF) && TDedoDivTrace::Get_HasListeners() &&
      dynamic_cast<const TCountingStream*>(&dataStream) == nullptr)
    TDedoDivTrace::Write(std::make_unique<TDedoDivErrorInfo>(
        TDedoDivError::XlsxPartNotSaved,
        u"The format extension records the file held for another set of cell formats (their checksum did not "
        u"match, so they were not read) were not saved: the cell formats saved need extension records of their "
        u"own."));
  globals.DXF->SaveToStream(dataStream, saveData, 0);
  globals.Styles->SaveToStream(dataStream, saveData, 0);
  globals.TableStyles->SaveToStream(dataStream, saveData, 0);
  SaveIfPresent(globals.Palette.get(), dataStream, saveData);
  SaveIfPresent(globals.ClrtClient.get(), dataStream, saveData);
  globals.PivotCache.SaveToStream(dataStream, saveData, 0);
  globals.DocRoute.SaveToStream(dataStream, saveData, 0);
  globals.UserBView.SaveToStream(dataStream, saveData, 0);
  TUsesELFsRecord::SaveRecord(dataStream, globals.UsesELFs);
  if (whole) {
    globals.BoundSheets->SaveToStream(dataStream, saveData);
    globals.MetaData.SaveToStream(dataStream, saveData, 0);
  } else {
    globals.BoundSheets->SaveRangeToStream(dataStream, saveData, sheetIndex);
  }
  SaveIfPresent(globals.MTRSettings.get(), dataStream, saveData);
  SaveIfPresent(globals.ForceFullCalculation.get(), dataStream, saveData);
  if (globals.Country) {
    globals.Country->SaveToStream(dataStream, saveData, 0);
  } else {
    dataStream.WriteHeader(0x008C, 4);
    dataStream.Write(TWorkbookGlobals::USACountry, 4);
  }
  globals.References->SaveToStream(dataStream, saveData);
  if (globals.Names) globals.Names->SaveToStream(dataStream, saveData);
  globals.RealTimeData.SaveToStream(dataStream, saveData, 0);
  if (globals.RecalcVersion == TRecalcVersion::SameAsInputFile)
    SaveIfPresent(globals.RecalcId.get(), dataStream, saveData);
  else if (globals.RecalcVersion != TRecalcVersion::AlwaysRecalc)
    TRecalcIdRecord::SaveToStream(dataStream, saveData, globals.RecalcVersion);
  if (whole) {
    globals.HeaderImages->SaveToStream(dataStream, saveData);
    globals.DrawingGroup->SaveToStream(dataStream, saveData);
  }
  globals.SST->SaveToStream(dataStream, saveData);
  globals.WebPub.SaveToStream(dataStream, saveData, 0);
  SaveIfPresent(globals.WOpt.get(), dataStream, saveData);
  SaveIfPresent(globals.BookExt.get(), dataStream, saveData);
  globals.FeatHdr.SaveToStream(dataStream, saveData, 0);
  globals.DConn.SaveToStream(dataStream, saveData, 0);
  SaveIfPresent(globals.ThemeRecord.get(), dataStream, saveData);
  SaveIfPresent(globals.CompressPictures.get(), dataStream, saveData);
  SaveIfPresent(globals.Compat12.get(), dataStream, saveData);
  SaveIfPresent(globals.GUIDTypeLib.get(), dataStream, saveData);
  globals.FutureRecords.SaveToStream(dataStream, saveData, 0);
  globals.sEOF->SaveToStream(dataStream, saveData, 0);
}

int64_t TXlsRecordWriter::GlobalsSize(TWorkbookGlobals& globals, TSaveData& saveData, int32_t sheetIndex) {
  TCountingStream counter;
  SaveGlobals(globals, counter, saveData, sheetIndex);
  return counter.Count;
}

// --- The sheets ---

void TXlsRecordWriter::SaveSheet(TSheet& sheet, IDataStream& dataStream, TSaveData& saveData,
                                 const TXlsCellRange& range) {
  if (auto* chart = dynamic_cast<TZozChart*>(&sheet)) {
    chart->SaveRangeToStream(dataStream, saveData, -1, range);
    return;
  }
  if (auto* carried = dynamic_cast<TZozUnsupportedSheet*>(&sheet)) {
    SaveCarriedSheet(*carried, dataStream, saveData);
    return;
  }
  SaveGenericSheet(sheet, dataStream, saveData, range);
}

void TXlsRecordWriter::SaveGenericSheet(TSheet& sheet, IDataStream& dataStream, TSaveData& saveData,
                                        const TXlsCellRange& range) {
  if (!sheet.sBOF || !sheet.sEOF) XlsMessages::ThrowException(TXlsErr::ErrSectionNotLoaded);
  const TSheetType type = sheet.SheetType();
  const bool dialog = type == TSheetType::Dialog;
  const bool worksheet = type == TSheetType::Worksheet;
  const bool whole = range.IsNull();

  sheet.sBOF->SaveToStream(dataStream, saveData, 0);
  if (sheet.Get_International()) TInternationalRecord::SaveRecord(dataStream);
  sheet.FWorkbookGlobals->CalcOptions.SaveToStream(dataStream);
  sheet.SheetGlobals->SaveToStream(*sheet.Cells, *sheet.Columns, dataStream, saveData, range);
  sheet.PageSetup->SaveToStream(dataStream, saveData, TGUID());
  if (!dialog) SaveIfPresent(sheet.BgPic.get(), dataStream, saveData);
  sheet.BigNames.SaveToStream(dataStream, saveData, 0);
  if (dialog) {
    sheet.SheetProtection->SaveDialogSheetProtect(dataStream, saveData);
    sheet.Columns->SaveDefColWidth(dataStream);
  } else {
    sheet.SheetProtection->SaveFirstPart(dataStream, saveData);
    sheet.Columns->SaveToStream(dataStream, saveData, range);
    if (worksheet) sheet.Scenarios.SaveToStream(dataStream, saveData);
    sheet.SortAndFilter->SaveToStream(dataStream, saveData, type == TSheetType::Macro);
  }
  sheet.Cells->SaveToStream(dataStream, saveData, range);
  if (whole) {
    if (sheet.Notes->Drawing) sheet.Notes->Drawing->SaveToStream(dataStream, saveData);
    if (sheet.Notes->HeaderImages) sheet.Notes->HeaderImages->SaveToStream(dataStream, saveData);
    sheet.Notes->SaveToStream(dataStream, saveData, range);
  }
  if (worksheet) sheet.PivotViews.SaveToStream(dataStream, saveData);
  if (!dialog) sheet.DConn.SaveToStream(dataStream, saveData);
  for (const auto& window : sheet.Windows->Window)
    if (window) window->SaveToStream(dataStream, saveData, dialog);
  sheet.CustomViews->SaveToStream(dataStream, saveData, range);
  if (!dialog) {
    sheet.RRSort.SaveToStream(dataStream, saveData, 0);
    sheet.Columns->SaveStandardWidth(dataStream);
    if (worksheet) {
      sheet.MergedCells->SaveToStream(dataStream, saveData, range);
      SaveIfPresent(sheet.LRng.get(), dataStream, saveData);
      sheet.QueryTables.SaveToStream(dataStream, saveData);
    }
    SaveIfPresent(sheet.Phonetic.get(), dataStream, saveData);
    if (worksheet) {
      if (sheet.XlsxConditionalFormats)
        TXlsConditionalFormatWriter::SaveToStream(
            *sheet.XlsxConditionalFormats, &dataStream, saveData, range,
            sheet.FWorkbookGlobals ? sheet.FWorkbookGlobals->References.get() : nullptr,
            PositionInWorkbook(sheet, sheet.FWorkbookGlobals));
      sheet.HLinks->SaveToStream(dataStream, saveData, range);
      sheet.DataValidation->SaveToStream(dataStream, saveData, range);
    }
  }
  SaveIfPresent(sheet.CodeNameRecord.get(), dataStream, saveData);
  if (worksheet) sheet.WebPub.SaveToStream(dataStream, saveData, 0);
  if (!dialog) sheet.CellWatches.SaveToStream(dataStream, saveData, 0);
  SaveIfPresent(sheet.SheetExt.get(), dataStream, saveData);
  sheet.SheetProtection->SaveSecondPart(dataStream, saveData);
  sheet.Feat.SaveToStream(dataStream, saveData, 0);
  sheet.Feat11.SaveToStream(dataStream, saveData, 0);
  sheet.FutureRecords.SaveToStream(dataStream, saveData, 0);
  sheet.sEOF->SaveToStream(dataStream, saveData, 0);
}

int64_t TXlsRecordWriter::SheetSize(TSheet& sheet, TSaveData& saveData, const TXlsCellRange& range) {
  // The cell list reads the sheet's notes and merged cells from the context.
  return sheet.MeasureSection(saveData, [&](IDataStream& stream) { SaveSheet(sheet, stream, saveData, range); });
}

void TXlsRecordWriter::SaveCarriedSheet(TZozUnsupportedSheet& sheet, IDataStream& dataStream, TSaveData& saveData) {
  if (!sheet.sBOF) XlsMessages::ThrowException(TXlsErr::ErrSectionNotLoaded);
  sheet.sBOF->SaveToStream(dataStream, saveData, 0);
  // The EOF read is the last carried record; the section's own is not written.
  sheet.FutureRecords.SaveToStream(dataStream, saveData, 0);
  if (sheet.FutureRecords.Count() > 0) return;
  // A sheet no records were read for (a sheet part of a package the library
  // does not read) has nothing to carry: its section is an empty one, closed
  // by its own EOF, and the caller hears that the sheet goes empty.
  if (TDedoDivTrace::Get_HasListeners() && dynamic_cast<const TCountingStream*>(&dataStream) == nullptr) {
    const int32_t position = PositionInWorkbook(sheet, sheet.FWorkbookGlobals);
    const UString name = position >= 0 ? sheet.FWorkbookGlobals->GetSheetName(position) : UString();
    TDedoDivTrace::Write(std::make_unique<TDedoDivErrorInfo>(
        TDedoDivError::XlsxPartNotSaved, u"The sheet \"" + name +
                                             u"\" is of a kind an .xls file cannot hold; it is saved as an empty "
                                             u"sheet."));
  }
  if (sheet.sEOF) sheet.sEOF->SaveToStream(dataStream, saveData, 0);
  else TEOFRecord().SaveToStream(dataStream, saveData, 0);
}

// The globals in the Pocket Excel form: BOF, every WINDOW1, the fonts, the
// number formats, the cell XFs, the sheet entries, the names, EOF.
void TXlsRecordWriter::SavePxlGlobals(TWorkbookGlobals& globals, TPxlStream& pxlStream, TPxlSaveData& saveData) {
  if (!globals.sBOF || !globals.sEOF) XlsMessages::ThrowException(TXlsErr::ErrSectionNotLoaded);
  globals.sBOF->SaveToPxl(pxlStream, 0, saveData);
  for (const auto& window : globals.Window1)
    if (window) window->SaveToPxl(pxlStream, 0, saveData);
  globals.Fonts->SaveToPxl(pxlStream, 0, saveData);
  globals.Formats->SaveToPxl(pxlStream, 0, saveData);
  globals.CellXF->SaveToPxl(pxlStream, 0, saveData);
  // The entry of every sheet written, as a worksheet's: an entry that names
  // another kind (a file may call a worksheet a chart) would leave its
  // section without an entry, and the copy could not be read.
  const TBoundSheetRecordList& entries = globals.BoundSheets->BoundSheets();
  const std::vector<int32_t>& positions = saveData.SheetPositions;
  for (int32_t i = 0; i < entries.Count() && i < int32_t(positions.size()); ++i)
    if (positions[i] >= 0) TBoundSheetRecord(0, 0, entries.Item(i)->SheetName()).SaveToPxl(pxlStream, 0, saveData);
  for (int32_t i = 0; i < globals.Names->Count(); ++i)
    globals.Names->Item(i).SaveToPxl(pxlStream, globals.Names.get(), &globals, positions);
  globals.sEOF->SaveToPxl(pxlStream, 0, saveData);
}

bool TXlsRecordWriter::HasPxlForm(TSheet& sheet) {
  return dynamic_cast<TWorkSheet*>(&sheet) != nullptr && dynamic_cast<TMacroSheet*>(&sheet) == nullptr;
}

// The other kinds than worksheets write nothing.
void TXlsRecordWriter::SavePxlSheet(TSheet& sheet, TPxlStream& pxlStream, TPxlSaveData& saveData) {
  if (!HasPxlForm(sheet)) return;
  SavePxlWorksheet(static_cast<TWorkSheet&>(sheet), pxlStream, saveData);
}

// A worksheet in the Pocket Excel form: BOF, the default row height, the
// columns, the cells, the first window with its selection, EOF.
void TXlsRecordWriter::SavePxlWorksheet(TWorkSheet& sheet, TPxlStream& pxlStream, TPxlSaveData& saveData) {
  if (!sheet.sBOF || !sheet.sEOF) XlsMessages::ThrowException(TXlsErr::ErrSectionNotLoaded);
  sheet.sBOF->SaveToPxl(pxlStream, 0, saveData);
  sheet.SheetGlobals->SaveToPxl(pxlStream, saveData);
  sheet.Columns->SaveToPxl(pxlStream, saveData);
  sheet.Cells->SaveToPxl(pxlStream, saveData);
  if (!sheet.Windows->Window.empty() && sheet.Windows->Window[0]) {
    const TWindow& first = *sheet.Windows->Window[0];
    first.SaveToPxl(pxlStream, saveData);
    first.Selection->SaveToPxl(pxlStream);
  }
  sheet.sEOF->SaveToPxl(pxlStream, 0, saveData);
}

}  // namespace dedodiv
