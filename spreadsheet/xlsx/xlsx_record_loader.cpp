// The xlsx loader's order of reading and the readers it hands whole parts
// to (styles, shared strings). The workbook part and the external links
// are read in their own files.
//
// A sheet reader must append exactly one sheet per sheet entry: the load
// checks it, since sheet i of the workbook must stay the sheet of entry i.
// The legacy drawings, comments and header/footer pictures a sheet part
// relates to are read right after it; its DrawingML drawings are kept as
// read beside the objects read from them (with the whole part of a chart
// sheet carried whole, one whose chart the model could not take).

#include "spreadsheet/xlsx/xlsx_record_loader.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/drawingml/theme_part.h"
#include "spreadsheet/drawingml/xlsx_drawing_loader.h"
#include "spreadsheet/model/notes.h"
#include "spreadsheet/objects/kept_drawings.h"
#include "spreadsheet/objects/sheet_drawing.h"
#include "spreadsheet/package/package_reader.h"
#include "spreadsheet/apivalues/comment_properties.h"
#include "spreadsheet/formats/border_fill_lists.h"
#include "spreadsheet/drawing/excel_metrics.h"
#include "spreadsheet/formats/font_record.h"
#include "spreadsheet/formats/xf_record.h"
#include "spreadsheet/formats/xf_record_list.h"
#include "spreadsheet/model/references.h"
#include "spreadsheet/model/chart_sheet.h"
#include "spreadsheet/model/sheet_kinds.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/workbook_print_globals.h"
#include "spreadsheet/package/open_xml_names.h"
#include "spreadsheet/package/open_xml_reader.h"
#include "spreadsheet/records/sst.h"
#include "spreadsheet/values/cell_address.h"
#include "spreadsheet/xls/loader_workbook.h"
#include "spreadsheet/records/name_records.h"
#include "spreadsheet/xlsx/xlsx_kept_drawings_io.h"
#include "spreadsheet/xlsx/xlsx_kept_parts.h"
#include "spreadsheet/formula/struct_ref_token.h"
#include "spreadsheet/formula/text_to_tokens.h"
#include "spreadsheet/records/name_list.h"
#include "spreadsheet/model/pivot_tables.h"
#include "spreadsheet/model/dv_literals.h"
#include "spreadsheet/xlsx/xlsx_validation_reader.h"
#include "spreadsheet/model/data_validation.h"
#include "spreadsheet/model/virtual_reader.h"
#include "spreadsheet/xlsx/xlsx_formula_builder.h"
#include "spreadsheet/xlsx/xlsx_shared_strings_reader.h"
#include "spreadsheet/xlsx/xlsx_sheet_reader.h"
#include "spreadsheet/xlsx/xlsx_timelines.h"
#include "spreadsheet/model/sheet_entries.h"
#include "spreadsheet/model/table_single_cells.h"
#include "spreadsheet/xlsx/xlsx_styles_reader.h"

namespace dedodiv {

TXlsxReaderEntries DefaultXlsxReaderEntries() {
  TXlsxReaderEntries entries;
  // Worksheets, dialog sheets, macro sheets and chart sheets have their
  // kinds (a chart sheet's drawing gives it its chart); any other kind is
  // held by the sheet that keeps what it holds.
  entries.CreateSheet = [](TSheetType kind, TWorkbookGlobals& globals) -> std::unique_ptr<TSheet> {
    switch (kind) {
      case TSheetType::Worksheet:
      case TSheetType::Dialog: return std::make_unique<TWorkSheet>(&globals);
      case TSheetType::Macro: return std::make_unique<TMacroSheet>(&globals);
      case TSheetType::Chart: return std::make_unique<TZozChart>(&globals, false);
      default: return std::make_unique<TZozUnsupportedSheet>(&globals);
    }
  };
  entries.ReadTheme = [](TXlsxRecordLoader& loader, TThemeRecord& record, bool isPackage) {
    TXlsxThemeLoader::ReadTheme(loader.DataStream, record, isPackage);
  };
  // The tables come after the cells: a structured reference read before its
  // table (one without table name stands for the table holding its cell)
  // takes its table and columns once every table is known.
  entries.FixStructRefs = [](TXlsxRecordLoader& loader, TWorkbook&) {
    for (const TPendingStructRef& pending : *loader.StructRefs)
      if (TStructRefToken* token = pending.LiveToken()) token->EnsureArgsAfterReadingXlsx(loader.Settings.Xls, pending);
    loader.StructRefs->clear();
  };
  return entries;
}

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
      Entries(DefaultXlsxReaderEntries()),
      StructRefs(std::make_unique<TPendingStructRefList>()) {}

TXlsxRecordLoader::~TXlsxRecordLoader() = default;

TXlsxFormulaBuilder* TXlsxRecordLoader::FormulaBuilder(const TWorkbookGlobals& Globals) {
  if (Entries.Formulas) return Entries.Formulas;
  if (!FOwnFormulas && Settings.Xls && Settings.Xls->Get_FunctionCache())
    FOwnFormulas = std::make_unique<TXlsxFormulaRecordBuilder>(Settings.Xls, Globals.Dates1904, StructRefs.get());
  return FOwnFormulas.get();
}

void TXlsxRecordLoader::LoadXlsxWorkbook(TWorkbook& workbook, bool& MacroEnabled) {
  TWorkbookGlobals& Globals = workbook.Globals();
  std::vector<UString> ExternalRefs;
  std::vector<UString> NameDefinitions;
  ReadWorkbook(Globals, ExternalRefs, NameDefinitions, MacroEnabled);
  if (Settings.FileProps) {
    ReadCoreFileProperties(*Settings.FileProps);
    ReadExtendedFileProperties(*Settings.FileProps);
    ReadCustomFileProperties(*Settings.FileProps);
  }
  ReadSheetMetadata(Globals);
  TXlsxKeptParts* kept = Settings.KeptParts;
  if (kept) {
    ReadCustomXMLData(kept->CustomXMLData);
    ReadCustomData(kept->CustomData);
    ReadUserCustomization(*kept);
    ReadWebAddinTaskPanes(*kept);
    ReadDataModels(*kept);
    ReadWorkbookParts(*kept);
    ReadUnknownParts(*kept);
  }

  Globals.References->EnsureLocalSupBook(Globals.Get_SheetCount());
  for (const UString& linkId : ExternalRefs) ReadExternalLink(Globals, linkId);
  LoadNameDefinitions(Globals, NameDefinitions);

  ReadStyles(Globals);
  if (kept) ReadXmlMap(*kept);
  ReadConnections(Globals);
  Globals.EnsureRequiredRecords(true);
  // A cell format naming a style format the file does not hold takes the
  // Normal style's, the first: both writers name a style by its place.
  TXFRecordList& cellFormats = *Globals.CellXF;
  for (int32_t i = 0; i < cellFormats.Count(); ++i)
    if (const int32_t parent = cellFormats.Item(i)->FParent; parent < 0 || parent >= Globals.StyleXF->Count())
      cellFormats.InvalidateCache(i, [](TXFRecord& xf) { xf.FParent = 0; });
  Globals.MakeXFUnique();
  workbook.GlobalsLoaded = true;
  if (Globals.Get_SheetCount() <= 0) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);

  ReadSST();
  TSheetList& sheets = workbook.Sheets();
  TVirtualReader* virtualReader = Settings.VirtualReader;
  if (virtualReader) virtualReader->StartReading();
  for (int32_t i = sheets.Count(); i < Globals.Get_SheetCount(); i = sheets.Count()) {
    if (virtualReader) {
      // The application chooses the sheet read next; the sheets passed over
      // stay in the workbook, empty.
      virtualReader->ClearSheet();
      const int32_t next = virtualReader->ChooseNextSheet(i);
      if (next < 0) break;
      workbook.AddEmptySheets(next);
      i = next;
    }
    ReadSheet(Globals.SheetRelationshipId(i), sheets, Globals);
    if (sheets.Count() != i + 1) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
    if (virtualReader) {
      if (virtualReader->StopReadingFile()) break;
      // The sheet's last cell, and the sheet that comes next in order.
      if (!virtualReader->StopReading()) virtualReader->Flush(sheets.Count());
    }
  }
  if (virtualReader) {
    virtualReader->ClearSheet();
    workbook.AddEmptySheets(Globals.Get_SheetCount());
  }
  if (kept) ReadMacros(*kept);
}

TXlsxNameContext TXlsxRecordLoader::NameContext(TWorkbookGlobals& Globals) const {
  TXlsxNameContext context;
  context.SheetCount = Globals.Get_SheetCount();
  context.RecoveryMode = Settings.RecoveryMode;
  context.ErrorOnInvalidName = Settings.ErrorActions.Contains(TExcelFileErrorActions::ErrorOnXlsxInvalidName);
  context.FileName = Settings.FileName;
  context.GetSheetName = [&Globals](int32_t sheet) {
    return sheet >= 0 && sheet < Globals.Get_SheetCount() ? Globals.GetSheetName(sheet) : UString();
  };
  return context;
}

void TXlsxRecordLoader::ReadDefinedNames(TWorkbookGlobals& Globals, std::vector<UString>& NameDefinitions) {
  const size_t first = DefinedNames.size();
  if (first == 0) FFirstName = Globals.Names->Count();
  TXlsxDefinedNamesReader::ReadDefinedNames(DataStream, DefinedNames, NameContext(Globals));
  for (size_t i = first; i < DefinedNames.size(); ++i) {
    const TXlsxDefinedName& n = DefinedNames[i];
    NameDefinitions.push_back(n.Definition);
    // Appended as read, so formulas can name any of them by position
    // before the definitions are parsed.
    Globals.Names->Add(std::make_unique<TNameRecord>(TNameRecords::NameRecordId, nullptr, n.OptionFlags, n.Name,
                                                     n.KeyboardShortcut, n.RangeSheet, n.Menu, n.Description,
                                                     n.Help, n.StatusBar, n.Comment));
  }
}

TXlsxNameParser TXlsxRecordLoader::NameParser() {
  if (Entries.ParseName) return Entries.ParseName;
  TLoaderWorkbook* xls = Settings.Xls;
  if (xls == nullptr || xls->Get_FunctionCache() == nullptr) return TXlsxNameParser();
  TPendingStructRefList* structRefs = StructRefs.get();
  return [xls, structRefs](const UString& text, const UString& defaultSheetName, bool throwOnError) {
    TFormulaConvertTextToInternal parser(xls, -1, true, text, throwOnError, true, true, defaultSheetName,
                                         TFmReturnType::Ref, false);
    parser.SetReadingXlsx(structRefs);
    parser.Parse();
    return parser.GetTokens();
  };
}

void TXlsxRecordLoader::LoadNameDefinitions(TWorkbookGlobals& Globals, const std::vector<UString>& NameDefinitions) {
  // The texts are those of DefinedNames, index for index, and so are the
  // records this load appended to the name list.
  const TXlsxNameParser parse = NameParser();
  if (!parse || NameDefinitions.size() != DefinedNames.size()) return;
  if (int64_t(FFirstName) + int64_t(DefinedNames.size()) > Globals.Names->Count())
    XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
  TXlsxDefinedNamesReader::LoadNameDefinitions(DefinedNames, NameContext(Globals), parse);
  for (size_t i = 0; i < DefinedNames.size(); ++i)
    Globals.Names->Item(FFirstName + int32_t(i)).SetFormulaData(std::move(DefinedNames[i].Data));
}

void TXlsxRecordLoader::ReadSheet(const UString& relationshipId, TSheetList& Sheets, TWorkbookGlobals& Globals) {
  if (Entries.ReadSheet) {
    Entries.ReadSheet(*this, relationshipId, Sheets, Globals);
    return;
  }
  if (!Entries.CreateSheet) throw EDedoDivException(u"The workbook has no sheet kinds to read its sheets into.");
  // A chart sheet whose chart the model cannot hold (the part or its
  // drawing refused, or no chart in it) is read again as a sheet carried
  // whole, as read.
  const int32_t position = Sheets.Count();
  UString refused;
  try {
    ReadSheetAs(relationshipId, Sheets, Globals, false);
    const auto* chart =
        Sheets.Count() == position + 1 ? dynamic_cast<const TZozChart*>(&Sheets.Item(position)) : nullptr;
    if (!chart || (chart->Chart && chart->Chart->GetXlsxChart())) return;
    refused = u"its drawing holds no chart";
  } catch (const Exception& e) {
    if (Sheets.Count() != position + 1 || Sheets.Item(position).SheetType() != TSheetType::Chart) throw;
    refused = e.Message();
  }
  Sheets.Delete(position);
  if (TDedoDivTrace::Get_HasListeners())
    TDedoDivTrace::Write(std::make_unique<TXlsxPartNotSavedError>(
        u"The chart sheet \"" + Globals.GetSheetName(position) + u"\" could not be read into the workbook (" +
            refused + u"); it is kept as read and written back unchanged, and its chart is not reached by the "
                      u"chart interface.",
        Settings.FileName, UString()));
  ReadSheetAs(relationshipId, Sheets, Globals, true);
}

void TXlsxRecordLoader::ReadSheetAs(const UString& relationshipId, TSheetList& Sheets, TWorkbookGlobals& Globals,
                                    bool carryChartSheet) {
  TXlsxSheetReadOptions options;
  options.Cells.xls = Settings.Xls;
  options.Cells.SST = SST;
  options.Cells.Formulas = FormulaBuilder(Globals);
  options.Cells.Dates1904 = Globals.Dates1904;
  options.Cells.RecoveryMode = Settings.RecoveryMode;
  // A cell formula that does not parse answers to the flag of invalid
  // names, as a defined name does, and to the flag of invalid formulas.
  options.Cells.ErrorOnInvalidFormula =
      Settings.ErrorActions.Contains(TExcelFileErrorActions::ErrorOnXlsxInvalidName) ||
      Settings.ErrorActions.Contains(TExcelFileErrorActions::ErrorOnXlsxInvalidFormula);
  options.Cells.FileName = Settings.FileName;
  options.Cells.VirtualReader = Settings.VirtualReader;
  options.Cells.UnlistedBlockCells = &UnlistedBlockCells;
  options.ErrorOnInvalidHyperlink =
      Settings.ErrorActions.Contains(TExcelFileErrorActions::ErrorOnXlsxInvalidHyperlink);
  options.IsStrict = OpenXmlNamespaces->IsStrict;
  options.AddSheet = [&](TSheetType kind, int32_t& sheetNumber) -> TSheet& {
    std::unique_ptr<TSheet> sheet = carryChartSheet && kind == TSheetType::Chart
                                        ? std::make_unique<TZozUnsupportedSheet>(&Globals)
                                        : Entries.CreateSheet(kind, Globals);
    TSheet& added = *sheet;
    sheetNumber = Sheets.Add(std::move(sheet)) + 1;
    // A chart sheet or a macro sheet is listed as one, as a binary file
    // lists it (the high byte of the flags is the kind of sheet: 2 a chart
    // sheet, 1 a macro sheet).
    const TSheetType listed = added.SheetType();
    if ((listed == TSheetType::Chart || listed == TSheetType::Macro) && sheetNumber <= Globals.BoundSheets->Count()) {
      TBoundSheetRecord& entry = *Globals.BoundSheets->BoundSheets().Item(sheetNumber - 1);
      entry.OptionFlags = uint16_t((entry.OptionFlags & 0xFF) | (listed == TSheetType::Chart ? 0x0200 : 0x0100));
    }
    return added;
  };
  TXlsxSheetSettingsContext settings;
  // Default columns are sized by the widest digit of the default font,
  // measured by the graphics back-end when it is not one of the usual fonts.
  if (Globals.Fonts->Count() > 0)
    settings.DefaultSizes.Font0Width = TExcelMetrics::Font0WidthOf(Globals.Fonts->Item(0)->ZozFont(), 100);
  settings.BookViewCount = std::max<int32_t>(1, static_cast<int32_t>(Globals.Window1.size()));
  settings.Dxfs = Globals.DXF.get();
  settings.TableCache = Globals.TableCache.get();
  settings.Formulas = options.Cells.Formulas;
  if (Settings.Xls && Settings.Xls->Get_FunctionCache()) settings.Xls = Settings.Xls;
  settings.StructRefs = StructRefs.get();
  if (TXlsxKeptParts* kept = Settings.KeptParts)
    settings.PrinterDefaultsUnused = [kept](TSheet& sheet) { kept->PrinterDefaultsUnused.push_back(sheet.SheetID); };
  // The timelines of the sheet are kept with the workbook's timeline caches.
  if (TXlsxKeptParts* kept = Settings.KeptParts)
    settings.Others = [this, kept](TXlsxSheetSetting setting, TSheet& sheet, int32_t) {
      if (setting != TXlsxSheetSetting::Timelines) return false;
      ReadTimelinePartRefs(DataStream, u"timelineRefs", u"timelineRef", *kept->TimelinesOf(sheet.SheetID, true));
      return true;
    };
  options.ReadSetting = TXlsxSheetReader::SettingsReader(DataStream, std::move(settings));
  TLegacyInfo legacy;
  TXlsxSheetReader reader(DataStream, std::move(options));
  TSheet& sheet = reader.ReadSheet(relationshipId, legacy);
  ReadControlEntries(relationshipId, sheet, legacy);
  ReadKeptDrawings(relationshipId, sheet, legacy.OXmlDrawingRels, Sheets.Count(), Globals);
  // The drawings join the model between the legacy shapes they take their
  // controls from and the shapes no drawing claimed.
  const int32_t sheetNumber = Sheets.Count();
  ReadLegacyObjects(sheet, legacy, [&](TCommentLocator& comments) {
    ReadModelDrawings(relationshipId, sheet, legacy, comments, sheetNumber, Globals);
  });
  CheckKeptDrawingControls(sheet, legacy);
  // So do the query tables that fill ranges of the sheet (those of its
  // tables came with the tables).
  if (!relationshipId.empty() && sheet.SheetType() != TSheetType::Other) ReadQueryTables(sheet.XlsxQueryTable);
  // Cells bound to the XML map hang on the sheet part's relationships.
  if (!relationshipId.empty() && sheet.SheetType() == TSheetType::Worksheet) {
    auto singleCells = std::make_unique<TTableSingleCellList>();
    int32_t maxTableId = 0;
    ReadTableSingleCells(*singleCells, maxTableId);
    if (singleCells->Get_Count() > 0) sheet.XlsxTableSingleCells = std::move(singleCells);
  }
  // The pivot tables hang on the sheet part's relationships.
  if (!relationshipId.empty() && sheet.SheetType() != TSheetType::Other)
    LoadPivotTables(DataStream, sheet.XlsxPivotTables, Globals.XlsxPivotCache.get());
}

namespace {

// Spaces around a relationship id are no part of it, as for the sheet
// reader.
UString TrimmedId(const UString& id) {
  size_t first = 0, last = id.size();
  while (first < last && id[first] <= u' ') ++first;
  while (last > first && id[last - 1] <= u' ') --last;
  return id.substr(first, last - first);
}

}  // namespace

void TXlsxRecordLoader::ReadKeptDrawings(const UString& relationshipId, TSheet& sheet,
                                         const std::vector<UString>& drawingRelIds, int32_t sheetNumber,
                                         TWorkbookGlobals& Globals) {
  const UString id = TrimmedId(relationshipId);
  if (id.empty()) return;
  const bool keepPart = sheet.SheetType() == TSheetType::Other;
  if (drawingRelIds.empty() && !keepPart) return;
  // The sheet part again: its readers may have left another part selected.
  DataStream.SelectSheet(id);
  if (keepPart && !XlsxKeptDrawings::IsChartSheetPart(DataStream)) return;
  TXlsxFormulaBuilder* formulas = FormulaBuilder(Globals);
  TKeptDrawings::TFormulaParser parse;
  if (formulas)
    parse = [formulas, sheetNumber](const UString& text) { return formulas->Parse(sheetNumber, 0, 0, text, false); };
  TWorkbookPrintGlobals print(Globals);
  XlsxKeptDrawings::Read(DataStream, sheet, drawingRelIds, parse, &print);
  if (keepPart) XlsxKeptDrawings::KeepSheetPart(DataStream, sheet, drawingRelIds);
}

void TXlsxRecordLoader::ReadModelDrawings(const UString& relationshipId, TSheet& sheet, TLegacyInfo& legacy,
                                          TCommentLocator& comments, int32_t sheetNumber,
                                          TWorkbookGlobals& Globals) {
  const UString id = TrimmedId(relationshipId);
  if (id.empty() || legacy.OXmlDrawingRels.empty() || !sheet.Notes) return;
  const TSheetType kind = sheet.SheetType();
  // A chart sheet's drawing gives the sheet its chart, and the chart's own
  // shapes to the sheet's objects.
  if (kind != TSheetType::Worksheet && kind != TSheetType::Dialog && kind != TSheetType::Macro &&
      kind != TSheetType::Chart)
    return;
  // The part names, from the sheet part's relationships.
  DataStream.SelectSheet(id);
  const TPackagePartReader* sheetPart = DataStream.CurrentPart();
  if (!sheetPart) return;
  std::vector<UString> uris;
  for (const UString& relId : legacy.OXmlDrawingRels) {
    TRelationship rel;
    if (sheetPart->TryGetRelationship(relId, rel) && rel.TargetMode != TTargetMode::External)
      uris.push_back(DataStream.ResolvePartUriFromCurrentPart(rel.Target));
  }
  TXlsxFormulaBuilder* formulas = FormulaBuilder(Globals);
  TXlsxDrawingLoader loader(DataStream, Settings.Xls);
  loader.Workbook = Settings.Xls;
  loader.RecoveryMode = Settings.RecoveryMode;
  if (formulas)
    loader.ParseFormula = [formulas](int32_t sheetIndex, const UString& text) {
      return formulas->Parse(sheetIndex + 1, 0, 0, text, false);
    };
  for (const UString& uri : uris) {
    TDrawing* drawing = sheet.Notes->Drawing.get();
    const int32_t before = drawing && drawing->HasTree() ? drawing->Get_ObjectCount() : 0;
    const std::vector<bool> taken = legacy.ObjProps.LoadedMarks();
    try {
      loader.ReadDrawing(uri, sheet, sheetNumber - 1, &legacy, &comments, nullptr);
    } catch (const Exception& e) {
      // What this drawing added goes again, and the legacy shapes it took
      // are free for the sheet once more.
      drawing = sheet.Notes->Drawing.get();
      if (drawing && drawing->HasTree())
        for (int32_t i = drawing->Get_ObjectCount() - 1; i >= before; --i) drawing->DeleteObject(i);
      legacy.ObjProps.RestoreLoadedMarks(taken);
      if (sheet.KeptDrawings) sheet.KeptDrawings->ObjectsIncomplete = true;
      if (TDedoDivTrace::Get_HasListeners())
        TDedoDivTrace::Write(std::make_unique<TXlsxPartNotSavedError>(
            u"The drawing of the sheet \"" + Globals.GetSheetName(sheetNumber - 1) +
                u"\" is kept as read, but its objects are not among the sheet's objects: " + e.Message(),
            Settings.FileName, uri));
    }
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

namespace {

// Validation rules go into the sheet's validation list, where they move
// with range changes and are written back: constants (numbers, texts,
// explicit lists) as they are, other formulas parsed for the workbook and
// kept as formula bytes. A rule with a formula that cannot be parsed or
// kept that way (without a workbook to parse for, or holding structured
// references) stays pending with the sheet, and so does one with a formula
// longer than the 255 characters a validation's formula may have: a binary
// record holds no more (one of 5,000 characters made a record past the size
// of any record, and an .xls copy our reader refused).
void ApplyValidations(TWorkbook& workbook, TLoaderWorkbook* xls) {
  constexpr size_t kMaxFormulaChars = 255;
  const auto tooLong = [](const UString& text) { return text.size() > kMaxFormulaChars + 1; };  // with its "="
  const TNameRecordList* names = workbook.Globals().Names.get();
  for (int32_t i = 0; i < workbook.Sheets().Count(); ++i) {
    TSheet& sheet = workbook.Sheets().Item(i);
    if (!sheet.XlsxValidations || !sheet.DataValidation) continue;
    std::vector<TXlsxDataValidation> pending;
    // A rule that waits is kept and written back to a package, but is not
    // among the sheet's rules: a caller counting them, or an .xls copy,
    // misses it.
    const auto waits = [&](const TXlsxDataValidation& v) {
      if (!TDedoDivTrace::Get_HasListeners()) return;
      TDedoDivTrace::Write(std::make_unique<TDedoDivErrorInfo>(
          TDedoDivError::RecoveryInvalidFormulaTokens,
          u"A validation rule of sheet " + IntToString(i + 1) +
              (v.Base.IsNull() ? UString()
                               : u" at " + TCellAddress::Create(v.Base.Row() + 1, v.Base.Col() + 1).CellRef()) +
              u" has a formula the sheet's rule list cannot take; it is kept as the file has it and written back to "
              u"packages, but is not among the sheet's rules."));
    };
    TDataValidationReading reading(*sheet.DataValidation);
    for (TXlsxDataValidation& v : sheet.XlsxValidations->Validations) {
      if (tooLong(v.Info.FFirstFormula) || tooLong(v.Info.FSecondFormula)) {
        waits(v);
        pending.push_back(std::move(v));
        continue;
      }
      const bool list = v.Info.FExplicitList;
      const auto convert = [&](const UString& text) -> std::optional<TDvFormula> {
        if (text.empty()) return TDvFormula{};
        if (std::optional<TDvFormula> literal = DvLiteralFormula(text, list)) return literal;
        if (xls == nullptr || xls->Get_FunctionCache() == nullptr) return std::nullopt;
        try {
          return DvFormulaFromText(xls, names, i + 1, text, list, std::max(0, v.Base.Row()),
                                   std::max(0, v.Base.Col()));
        } catch (const EDedoDivException&) {
          return std::nullopt;
        }
      };
      const std::optional<TDvFormula> first = convert(v.Info.FFirstFormula);
      const std::optional<TDvFormula> second = convert(v.Info.FSecondFormula);
      if (!first || !second) {
        waits(v);
        pending.push_back(std::move(v));
        continue;
      }
      const UString firstText = v.Info.FFirstFormula;
      TXlsxValidationReader::ApplyValidations({v}, reading, [&](const UString& text, const TCellAddress&) {
        return text == firstText ? *first : *second;
      });
    }
    reading.Finish();
    sheet.XlsxValidations->Validations = std::move(pending);
  }
}

}  // namespace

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
  workbook.EndLoading();
  if (loader.Entries.FixStructRefs) loader.Entries.FixStructRefs(loader, workbook);
  ApplyValidations(workbook, settings.Xls);
  return macroEnabled;
}

}  // namespace dedodiv
