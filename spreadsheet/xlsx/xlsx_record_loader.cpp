// The xlsx loader's order of reading and the readers it hands whole parts
// to (styles, shared strings). The workbook part and the external links
// are read in their own files.
//
// A sheet reader must append exactly one sheet per sheet entry: the load
// checks it, since sheet i of the workbook must stay the sheet of entry i.

#include "spreadsheet/xlsx/xlsx_record_loader.h"

#include <utility>

#include "spreadsheet/core/messages.h"
#include "spreadsheet/formats/border_fill_lists.h"
#include "spreadsheet/model/references.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/package/open_xml_names.h"
#include "spreadsheet/package/open_xml_reader.h"
#include "spreadsheet/records/sst.h"
#include "spreadsheet/xlsx/xlsx_shared_strings_reader.h"
#include "spreadsheet/xlsx/xlsx_styles_reader.h"

namespace dedodiv {

TXlsxReaderEntries DefaultXlsxReaderEntries() { return TXlsxReaderEntries(); }

TXlsxRecordLoaderFactory& TXlsxRecordLoaderFactory::Instance() {
  static TXlsxRecordLoaderFactory instance;
  return instance;
}

std::unique_ptr<TBaseXlsxRecordLoader> TXlsxRecordLoaderFactory::CreateClass(TOpenXmlReader& dataStream,
                                                                             const TXlsxLoadSettings& settings) {
  return std::make_unique<TXlsxRecordLoader>(dataStream, settings, nullptr);
}

TXlsxRecordLoader::TXlsxRecordLoader(TOpenXmlReader& dataStream, TXlsxLoadSettings settings, TSST* sst)
    : DataStream(dataStream),
      Settings(std::move(settings)),
      SST(sst),
      OpenXmlNamespaces(dataStream.OpenXmlNamespaces),
      Entries(DefaultXlsxReaderEntries()) {}

void TXlsxRecordLoader::LoadXlsxWorkbook(TWorkbook& workbook, bool& MacroEnabled) {
  TWorkbookGlobals& Globals = workbook.Globals();
  std::vector<UString> ExternalRefs;
  std::vector<UString> NameDefinitions;
  ReadWorkbook(Globals, ExternalRefs, NameDefinitions, MacroEnabled);

  Globals.References->EnsureLocalSupBook(Globals.Get_SheetCount());
  for (const UString& linkId : ExternalRefs) ReadExternalLink(Globals, linkId);
  if (Entries.LoadNameDefinitions) Entries.LoadNameDefinitions(*this, Globals, NameDefinitions);

  ReadStyles(Globals);
  Globals.EnsureRequiredRecords(true);
  Globals.MakeXFUnique();
  workbook.GlobalsLoaded = true;
  if (Globals.Get_SheetCount() <= 0) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);

  ReadSST();
  TSheetList& sheets = workbook.Sheets();
  for (int32_t i = sheets.Count(); i < Globals.Get_SheetCount(); i = sheets.Count()) {
    if (!Entries.ReadSheet) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
    Entries.ReadSheet(*this, Globals.SheetRelationshipId(i), sheets, Globals);
    if (sheets.Count() != i + 1) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
  }
}

void TXlsxRecordLoader::ReadStyles(TWorkbookGlobals& Globals) {
  DataStream.SelectStyles();
  if (!DataStream.CurrentPart()) return;
  TXlsxStyleLists lists;
  lists.Formats = Globals.Formats.get();
  lists.Fonts = Globals.Fonts.get();
  lists.Patterns = Globals.Patterns.get();
  lists.Borders = Globals.Borders.get();
  lists.StyleXF = Globals.StyleXF.get();
  lists.CellXF = Globals.CellXF.get();
  lists.Styles = Globals.Styles.get();
  lists.DXF = Globals.DXF.get();
  lists.TableStyles = Globals.XlsxTableStyles.get();
  lists.SetColorPalette = [&Globals](int32_t index, TUIColor color) { Globals.SetColorPalette(index, color); };
  lists.MruColors = &Globals.MruColors;
  lists.StylesFutureStorage = &Globals.StylesFutureStorage;
  lists.RecoveryMode = Settings.RecoveryMode;
  lists.FileName = Settings.FileName;
  ReadPartRoots(DataStream, u"styleSheet", [&] { TXlsxStylesReader::ReadStyleSheet(DataStream, lists); });
}

void TXlsxRecordLoader::ReadSST() {
  if (!SST) return;
  DataStream.SelectSST();
  if (!DataStream.CurrentPart()) return;
  TXlsxSharedStringsReader::ReadSST(DataStream, *SST, Settings.Xls);
}

void TXlsxRecordLoader::ReadDxfs(TDXFRecordList& list) {
  TXlsxStylesReader::ReadDxfs(DataStream, list, Settings.RecoveryMode, Settings.FileName);
}

void TXlsxRecordLoader::ReadTableStyles(TXlsxTableStyleRecordList& list, int32_t dxfOffset) {
  TXlsxStylesReader::ReadTableStyles(DataStream, list, dxfOffset);
}

void TXlsxRecordLoader::ReadTheme(TThemeRecord& record, bool isPackage) {
  if (Entries.ReadTheme) Entries.ReadTheme(*this, record, isPackage);
}

bool LoadXlsxFromStream(TStream& stream, TWorkbook& workbook, const TXlsxLoadSettings& settings,
                        const TXlsxReaderEntries* entries) {
  bool strict = false;
  TOpenXmlReader reader(stream, false, settings.FileName, settings.ErrorActions, settings.RecoveryMode, true, strict);
  workbook.NewFile();
  workbook.GlobalsLoaded = false;
  TSST& sst = *workbook.Globals().SST;
  TXlsxRecordLoader loader(reader, settings, &sst);
  if (entries) loader.Entries = *entries;
  bool macroEnabled = false;
  loader.LoadXlsxWorkbook(workbook, macroEnabled);
  workbook.Globals().Patterns->EnsureRequiredFills();
  sst.ClearIndexData();
  workbook.GlobalsLoaded = true;
  if (loader.Entries.FixStructRefs) loader.Entries.FixStructRefs(loader, workbook);
  return macroEnabled;
}

}  // namespace dedodiv
