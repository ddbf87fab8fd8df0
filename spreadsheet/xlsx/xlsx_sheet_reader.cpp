// The sheet part: the dispatch over the root element's children, the
// sheet's cells, merged cells, hyperlinks, protection and extension list.
// Elements are told apart by one word switch over the names a sheet part
// uses; what nobody reads is either passed over (the elements a save
// recreates or never writes) or kept with the sheet.

#include "spreadsheet/xlsx/xlsx_sheet_reader.h"

#include <array>

#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/model/autofilter_names.h"
#include "spreadsheet/model/column_info.h"
#include "spreadsheet/model/hyperlinks.h"
#include "spreadsheet/model/merged_cells.h"
#include "spreadsheet/sheetparts/page_setup.h"
#include "spreadsheet/records/protected_range.h"
#include "spreadsheet/model/protection.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/package/future_storage.h"
#include "spreadsheet/package/open_xml_names.h"
#include "spreadsheet/package/open_xml_reader.h"
#include "spreadsheet/objects/sheet_drawing.h"
#include "spreadsheet/records/bg_pic_record.h"
#include "spreadsheet/records/page_setup_records.h"
#include "spreadsheet/records/protection_records.h"
#include "spreadsheet/values/hyperlink.h"
#include "spreadsheet/values/zoz_utils.h"
#include "spreadsheet/core/switch_words.h"
#include "spreadsheet/condfmt/cond_fmt_store.h"
#include "spreadsheet/xlsx/xlsx_cond_fmt_reader.h"
#include "spreadsheet/xlsx/xlsx_sqref.h"
#include "spreadsheet/xlsx/xlsx_style_records.h"
#include "spreadsheet/model/cell_list.h"
#include "spreadsheet/model/excel_table.h"
#include "spreadsheet/values/cell_value.h"
#include "spreadsheet/xlsx/xlsx_table_reader.h"
#include "spreadsheet/xlsx/xlsx_validation_reader.h"

namespace dedodiv {

namespace {

constexpr char16_t MacroNamespace[] = u"http://schemas.microsoft.com/office/excel/2006/main";

enum TSheetWord : int32_t {
  wSheetPr = 1, wDimension, wSheetViews, wSheetFormatPr, wCols, wSheetData, wSheetCalcPr, wSheetProtection,
  wProtectedRanges, wScenarios, wAutoFilter, wSortState, wDataConsolidate, wCustomSheetViews, wMergeCells,
  wPhoneticPr, wConditionalFormatting, wDataValidations, wHyperlinks, wPrintOptions, wPageMargins, wPageSetup,
  wHeaderFooter, wRowBreaks, wColBreaks, wCustomProperties, wCellWatches, wIgnoredErrors, wSmartTags, wDrawing,
  wLegacyDrawing, wLegacyDrawingHF, wPicture, wOleObjects, wControls, wWebPublishItems, wTableParts, wExtLst,
};

int32_t HashReadSheet(std::u16string_view name) {
  static constexpr TWordSwitch<38> Words(std::array<TSwitchWord, 38>{{
      {u"sheetPr", wSheetPr}, {u"dimension", wDimension}, {u"sheetViews", wSheetViews},
      {u"sheetFormatPr", wSheetFormatPr}, {u"cols", wCols}, {u"sheetData", wSheetData},
      {u"sheetCalcPr", wSheetCalcPr}, {u"sheetProtection", wSheetProtection},
      {u"protectedRanges", wProtectedRanges}, {u"scenarios", wScenarios}, {u"autoFilter", wAutoFilter},
      {u"sortState", wSortState}, {u"dataConsolidate", wDataConsolidate},
      {u"customSheetViews", wCustomSheetViews}, {u"mergeCells", wMergeCells}, {u"phoneticPr", wPhoneticPr},
      {u"conditionalFormatting", wConditionalFormatting}, {u"dataValidations", wDataValidations},
      {u"hyperlinks", wHyperlinks}, {u"printOptions", wPrintOptions}, {u"pageMargins", wPageMargins},
      {u"pageSetup", wPageSetup}, {u"headerFooter", wHeaderFooter}, {u"rowBreaks", wRowBreaks},
      {u"colBreaks", wColBreaks}, {u"customProperties", wCustomProperties}, {u"cellWatches", wCellWatches},
      {u"ignoredErrors", wIgnoredErrors}, {u"smartTags", wSmartTags}, {u"drawing", wDrawing},
      {u"legacyDrawing", wLegacyDrawing}, {u"legacyDrawingHF", wLegacyDrawingHF}, {u"picture", wPicture},
      {u"oleObjects", wOleObjects}, {u"controls", wControls}, {u"webPublishItems", wWebPublishItems},
      {u"tableParts", wTableParts}, {u"extLst", wExtLst},
  }});
  return Words.Find(name);
}

// Extension uris compare ignoring the case of their hexadecimal digits.
bool SameUri(std::u16string_view a, std::u16string_view b) {
  return String_Equals(a, b, StringComparison::OrdinalIgnoreCase);
}

}  // namespace

TXlsxSheetReader::TXlsxSheetReader(TOpenXmlReader& aDataStream, TXlsxSheetReadOptions options)
    : DataStream(aDataStream), Options(std::move(options)) {}

TSheetType TXlsxSheetReader::SheetKindOf(std::u16string_view recordName, std::u16string_view localName,
                                         std::u16string_view ns) {
  if (recordName == u"worksheet") return TSheetType::Worksheet;
  if (recordName == u"chartsheet") return TSheetType::Chart;
  if (recordName == u"dialogsheet") return TSheetType::Dialog;
  if (localName == u"macrosheet" || ns == MacroNamespace) return TSheetType::Macro;
  return TSheetType::Other;
}

TSheet& TXlsxSheetReader::ReadSheet(const UString& relationshipId, TLegacyInfo& legacyInfo) {
  UString id = relationshipId;
  while (!id.empty() && id.back() <= u' ') id.pop_back();
  size_t lead = 0;
  while (lead < id.size() && id[lead] <= u' ') ++lead;
  id.erase(0, lead);
  int32_t sheetNumber = 0;
  if (id.empty()) return Options.AddSheet(TSheetType::Worksheet, sheetNumber);

  DataStream.SelectSheet(id);
  TSheet* sheet = nullptr;
  while (DataStream.NextTag()) {
    if (DataStream.AtEndElement()) continue;
    if (sheet) {
      // Only one root: anything after it is passed over.
      DataStream.FinishTagAndIgnoreChildren();
      continue;
    }
    const TSheetType kind =
        SheetKindOf(DataStream.RecordName(), DataStream.RecordLocalName(), DataStream.RecordNamespace());
    sheet = &Options.AddSheet(kind, sheetNumber);
    if (kind == TSheetType::Other) {
      TFutureStorage::Add(sheet->FutureStorage, TFutureStorageRecord::Create(DataStream));
      continue;
    }
    if (kind == TSheetType::Dialog) {
      sheet->SheetGlobals->WsBool.Dialog = true;
      sheet->Columns->AllowStandardWidth = false;
      sheet->Columns->IsDialog = true;
    }
    ReadSheet(*sheet, sheetNumber, legacyInfo);
    if (DataStream.Eof()) break;
  }
  // A part with no root element has nothing to make a sheet of.
  if (!sheet) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
  return *sheet;
}

void TXlsxSheetReader::ReadSheet(TSheet& sheet, int32_t sheetNumber, TLegacyInfo& legacyInfo) {
  TOpenXmlReader& r = DataStream;
  // The extension readers parse formulas of this sheet.
  Options.Cells.SheetNumber = sheetNumber;
  // The xlsx defaults of the page setup, before pageSetup overrides them.
  sheet.PageSetup->HeaderAndFooter.FAlignMargins = true;
  if (TSetupRecord* setup = sheet.PageSetup->Setup()) setup->InitXlsx();
  r.PushAlternateContent(TExcelFileFormat::v2013);
  if (r.IsSimpleTag()) {
    r.PopAlternateContent();
    r.NextTag();
    return;
  }
  const UString start = r.RecordRawName();
  if (!r.NextTag()) {
    r.PopAlternateContent();
    return;
  }
  while (!r.AtEndElementAndPopAlternateContent(start)) {
    switch (HashReadSheet(r.RecordName())) {
      case wSheetPr: Setting(TXlsxSheetSetting::SheetPr, sheet, sheetNumber); break;
      case wSheetViews: Setting(TXlsxSheetSetting::SheetViews, sheet, sheetNumber); break;
      case wSheetFormatPr: Setting(TXlsxSheetSetting::SheetFormatPr, sheet, sheetNumber); break;
      case wCols: Setting(TXlsxSheetSetting::Cols, sheet, sheetNumber); break;
      case wSheetData: ReadSheetData(sheet, sheetNumber); break;
      case wSheetProtection: ReadSheetProtection(sheet); break;
      case wProtectedRanges: ReadProtectedRanges(sheet); break;
      case wAutoFilter: Setting(TXlsxSheetSetting::AutoFilter, sheet, sheetNumber); break;
      case wMergeCells: ReadMergeCells(sheet); break;
      case wConditionalFormatting: Setting(TXlsxSheetSetting::ConditionalFormatting, sheet, sheetNumber); break;
      case wDataValidations: Setting(TXlsxSheetSetting::DataValidations, sheet, sheetNumber); break;
      case wHyperlinks: ReadHyperlinks(sheet); break;
      case wPrintOptions: Setting(TXlsxSheetSetting::PrintOptions, sheet, sheetNumber); break;
      case wPageMargins: Setting(TXlsxSheetSetting::PageMargins, sheet, sheetNumber); break;
      case wPageSetup: Setting(TXlsxSheetSetting::PageSetup, sheet, sheetNumber); break;
      case wHeaderFooter: Setting(TXlsxSheetSetting::HeaderFooter, sheet, sheetNumber); break;
      case wRowBreaks: Setting(TXlsxSheetSetting::RowBreaks, sheet, sheetNumber); break;
      case wColBreaks: Setting(TXlsxSheetSetting::ColBreaks, sheet, sheetNumber); break;
      case wDrawing: ReadRelId(legacyInfo.OXmlDrawingRels); break;
      case wLegacyDrawing: ReadRelId(legacyInfo.LegDrawingRels); break;
      case wLegacyDrawingHF: ReadRelId(legacyInfo.DrawingHFRels); break;
      case wPicture: Setting(TXlsxSheetSetting::Picture, sheet, sheetNumber); break;
      case wOleObjects: Setting(TXlsxSheetSetting::OleObjects, sheet, sheetNumber); break;
      case wControls: Setting(TXlsxSheetSetting::Controls, sheet, sheetNumber); break;
      case wTableParts: Setting(TXlsxSheetSetting::TableParts, sheet, sheetNumber); break;
      case wExtLst: ReadSheet_ExtLst(sheet); break;
      // Kept as read, written back at their place; the cells that
      // ignoredErrors and sortState name move with the sheet's cells.
      case wIgnoredErrors:
      case wSheetCalcPr:
      case wSortState:
      case wPhoneticPr:
      case wCustomProperties: Keep(sheet); break;
      // Custom views and publishing items are kept as read, with the parts
      // they relate (a view's printer settings); the cells they name do not
      // move with the sheet's.
      case wCustomSheetViews:
      case wWebPublishItems: Keep(sheet); break;
      case wDimension:
      case wScenarios:
      case wDataConsolidate:
      case wCellWatches:
      case wSmartTags: Drop(); break;
      default: Keep(sheet); break;
    }
  }
}

bool TXlsxSheetReader::Setting(TXlsxSheetSetting setting, TSheet& sheet, int32_t sheetNumber) {
  if (Options.ReadSetting && Options.ReadSetting(setting, sheet, sheetNumber)) return true;
  Keep(sheet);
  return false;
}

void TXlsxSheetReader::Keep(TSheet& sheet) {
  TFutureStorage::Add(sheet.FutureStorage, TFutureStorageRecord::Create(DataStream));
}

void TXlsxSheetReader::Drop() { DataStream.GetXml(); }

void TXlsxSheetReader::ReadRelId(std::vector<UString>& list) {
  list.push_back(DataStream.GetRelationship(u"id"));
  DataStream.FinishTagAndIgnoreChildren();
}

TXlsxSettingReader TXlsxSheetReader::SettingsReader(TOpenXmlReader& r, TXlsxSheetSettingsContext context) {
  return [&r, context = std::move(context)](TXlsxSheetSetting setting, TSheet& sheet, int32_t sheetNumber) {
    namespace S = TXlsxSheetSettingsReader;
    auto condFmtContext = [&] {
      TCondFmtContext ctx;
      ctx.Xls = context.Xls;
      ctx.Sheet = sheetNumber;
      ctx.StructRefs = context.StructRefs;
      return ctx;
    };
    auto validations = [&]() -> TXlsxValidationTarget& {
      if (!sheet.XlsxValidations) {
        sheet.XlsxValidations = std::make_unique<TXlsxValidationTarget>();
        sheet.XlsxValidations->List = sheet.DataValidation.get();
      }
      return *sheet.XlsxValidations;
    };
    switch (setting) {
      case TXlsxSheetSetting::SheetPr: S::ReadSheetPr(r, sheet); return true;
      case TXlsxSheetSetting::SheetViews: S::ReadSheetViews(r, *sheet.Windows, context.BookViewCount); return true;
      case TXlsxSheetSetting::SheetFormatPr:
        S::ReadSheetFormatPr(r, *sheet.Columns, *sheet.SheetGlobals, context.DefaultSizes);
        return true;
      case TXlsxSheetSetting::Cols: S::ReadCols(r, *sheet.Columns); return true;
      case TXlsxSheetSetting::PrintOptions: S::ReadPrintOptions(r, *sheet.PageSetup, *sheet.SheetGlobals); return true;
      case TXlsxSheetSetting::PageMargins:
        S::ReadPageMargins(r, *sheet.PageSetup, u"left", u"top", u"right", u"bottom");
        return true;
      case TXlsxSheetSetting::PageSetup: {
        const bool defaultsUnused = !r.GetAttributeAsBool(u"usePrinterDefaults", true);
        S::ReadPageSetup(r, *sheet.PageSetup);
        // The settings of the element's own are in the page setup, which
        // then holds no mark of printer settings not in use.
        if (defaultsUnused && context.PrinterDefaultsUnused && !sheet.PageSetup->Setup()->Get_PrintOptionsNotInit())
          context.PrinterDefaultsUnused(sheet);
        return true;
      }
      case TXlsxSheetSetting::HeaderFooter: S::ReadHeaderFooter(r, *sheet.PageSetup); return true;
      case TXlsxSheetSetting::RowBreaks: S::ReadBreaks(r, *sheet.SheetGlobals->HPageBreaks); return true;
      case TXlsxSheetSetting::ColBreaks: S::ReadBreaks(r, *sheet.SheetGlobals->VPageBreaks); return true;
      case TXlsxSheetSetting::AutoFilter: {
        // The sheet's one autofilter: its range goes to the sheet's
        // filter-range name (when the workbook keeps a name list), its
        // criteria and sort state are kept whole for the save.
        TXlsxSheetAutoFilter read;
        TXlsxTableReader::ReadSheetAutoFilter(r, read);
        if (read.Range.IsNull()) return true;
        const TXlsCellRange& a = read.Range;
        std::unique_ptr<TAutoFilterNames> names =
            sheet.FWorkbookGlobals ? AutoFilterNamesOf(*sheet.FWorkbookGlobals) : nullptr;
        if (names)
          sheet.SetAutoFilter(*names, sheetNumber - 1, a.Top, a.Left, a.Bottom, a.Right);
        else
          sheet.SortAndFilter->AutoFilter->AutoFilterInfo = a.Right - a.Left + 1;
        sheet.SortAndFilter->AutoFilter->FutureStorage = std::move(read.FutureStorage);
        return true;
      }
      case TXlsxSheetSetting::ConditionalFormatting:
        TXlsxCondFmtReader::ReadConditionalFormatting(r, sheet.ConditionalFormats(), context.Dxfs, condFmtContext());
        return true;
      case TXlsxSheetSetting::ConditionalFormatting2010:
        TXlsxCondFmtReader::ReadConditionalFormatting2010(r, sheet.ConditionalFormats(), context.Dxfs,
                                                          condFmtContext());
        return true;
      case TXlsxSheetSetting::DataValidations:
        TXlsxValidationReader::ReadDataValidations(r, validations(), false);
        return true;
      case TXlsxSheetSetting::DataValidations2010:
        TXlsxValidationReader::ReadDataValidations2010(r, validations());
        return true;
      case TXlsxSheetSetting::Picture: {
        // The background picture: the part's bytes as they are.
        UString contentType;
        TRelationship rel;
        std::vector<uint8_t> data = r.GetRelationshipDataById(r.GetRelationship(u"id"), 0, 0, contentType, rel);
        r.FinishTagAndIgnoreChildren();
        if (data.empty()) return true;
        auto picture = std::make_unique<TBgPicRecord>(TDrawing::GetImageType(data, contentType), std::move(data));
        picture->ContentType = contentType;
        sheet.BgPic = std::move(picture);
        return true;
      }
      case TXlsxSheetSetting::TableParts:
        if (!context.TableCache) break;
        if (!sheet.XlsxTables) sheet.XlsxTables = std::make_unique<TXlsxTableList>();
        {
          const int32_t before = sheet.XlsxTables->Count();
          TXlsxTableReader::ReadTableParts(r, *sheet.XlsxTables, *context.TableCache, sheetNumber, sheet.SheetID,
                                          context.Formulas);
          for (int32_t i = before; i < sheet.XlsxTables->Count(); ++i) {
            TXlsxTable& table = *sheet.XlsxTables->Item(i);
            // A part listing other columns than its range holds cannot be
            // saved, and an edit through it would drop the columns past the
            // range that formulas name.
            if (table.Columns.Count() > 0 && table.Columns.Count() != table.C2 - table.C1 + 1)
              XlsMessages::ThrowException(TXlsErr::TableColumnsDontMatchRange, {table.Name});
            if (sheet.Cells) table.NoteHeadersAsRead(*sheet.Cells, true);
          }
        }
        return true;
      default: break;
    }
    return context.Others && context.Others(setting, sheet, sheetNumber);
  };
}

// ---------------------------------------------------------------------------
// Cells

void TXlsxSheetReader::ReadSheetData(TSheet& sheet, int32_t sheetNumber) {
  TOpenXmlReader& r = DataStream;
  if (r.IsSimpleTag()) {
    r.NextTag();
    return;
  }
  const UString start = r.RecordRawName();
  if (!r.NextTag()) return;
  // The shared-formula table lives for this element only: a second
  // "sheetData" starts again from row 1 with no groups.
  TXlsxSheetDataState state;
  TXlsxCellReadContext ctx = Options.Cells;
  ctx.SheetNumber = sheetNumber;
  while (!r.AtEndElement(start)) {
    if (r.RecordLocalName() == u"row")
      TXlsxCellReader::ReadRow(ctx, r, sheet, state);
    else
      Drop();
  }
  TXlsxCellReader::FinishSheetData(ctx, sheet, state);
  for (const auto& [row, col] : state.BlockedDynamicArrays) sheet.Cells->CutBlockedDynamicArray(row, col);
}

// ---------------------------------------------------------------------------
// Merged cells, hyperlinks, protection

void TXlsxSheetReader::ReadMergeCells(TSheet& sheet) {
  ReadXlsxChildren(DataStream, [&] {
    if (DataStream.RecordName() == u"mergeCell") {
      const TXlsCellRange range = DataStream.GetAttributeAsRange(u"ref", false);
      if (!range.IsNull()) sheet.MergedCells->AddFromXlsxFile(range);
      DataStream.FinishTagAndIgnoreChildren();
    } else {
      Drop();
    }
  });
}

void TXlsxSheetReader::ReadHyperlinks(TSheet& sheet) {
  ReadXlsxChildren(DataStream, [&] {
    if (DataStream.RecordName() == u"hyperlink") {
      std::unique_ptr<THLinkRecord> link = ReadHyperlink();
      if (link) sheet.HLinks->Add(std::move(link));
    } else {
      Drop();
    }
  });
}

std::unique_ptr<THLinkRecord> TXlsxSheetReader::ReadHyperlink() {
  TOpenXmlReader& r = DataStream;
  const TXlsCellRange range = r.GetAttributeAsRange(u"ref", false);
  THyperLink link = THyperLink::Create();
  UString fullAddress;
  bool isAbsolute = true;
  const UString id = r.GetRelationship(u"id");
  link.FTextMark = r.GetAttribute(u"location");
  link.FHint = r.GetAttribute(u"tooltip");
  link.FDescription = r.GetAttribute(u"display");
  if (id.empty()) {
    // A link inside the workbook has only a location; one with neither
    // leads nowhere.
    if (link.FTextMark.empty() && Options.ErrorOnInvalidHyperlink && !Options.Cells.RecoveryMode)
      XlsMessages::ThrowException(TXlsErr::ErrInvalidHyperLink);
  } else {
    link.FText = r.GetExternalLink(id);
    link.FBaseUrl = Options.HyperlinkBase;
    fullAddress = ZozUtils::JoinHyperlinks(link.FBaseUrl, link.FText);
    isAbsolute = ZozUtils::IsAbsoluteUri(fullAddress);
  }
  link.FLinkType = GetHyperLinkType(fullAddress, isAbsolute, link);
  r.FinishTagAndIgnoreChildren();
  if (range.IsNull()) return nullptr;  // a link on no cell has nowhere to go
  return THLinkRecord::CreateNew(range, link);
}

THyperLinkType TXlsxSheetReader::GetHyperLinkType(const UString& fullAddress, bool isAbsolute, THyperLink& link) {
  if (fullAddress.empty()) return THyperLinkType::CurrentWorkbook;
  if (StartsWith(link.FText, u"file:///", StringComparison::OrdinalIgnoreCase)) {
    link.FText.erase(0, 8);
    return THyperLinkType::UNC;
  }
  return isAbsolute ? THyperLinkType::URL : THyperLinkType::LocalFile;
}

void TXlsxSheetReader::ReadSheetProtection(TSheet& sheet) {
  TOpenXmlReader& r = DataStream;
  int64_t hash = 0;
  try {
    hash = r.GetAttributeAsHex(u"password", 0);
  } catch (...) {
    hash = 0;  // a password hash that is no number protects nothing
  }
  hash &= 0xFFFF;
  if (hash != 0) {
    sheet.SheetProtection->Password = std::make_unique<TPasswordRecord>(uint16_t(hash));
  } else if (!r.GetAttribute(u"hashValue").empty()) {
    sheet.SheetProtection->Password =
        std::make_unique<TPasswordRecord>(r.GetAttribute(u"algorithmName"), r.GetAttribute(u"hashValue"),
                                          r.GetAttribute(u"saltValue"), r.GetAttributeAsInt(u"spinCount", 0));
  }
  // The file says what is locked; the model what is allowed.
  TSheetProtectionOptions o;
  // A chart sheet locks its chart ("content") and its objects only.
  const bool chart = sheet.SheetType() == TSheetType::Chart;
  o.Contents = r.GetAttributeAsBool(chart ? u"content" : u"sheet", false);
  o.Objects = r.GetAttributeAsBool(u"objects", false);
  o.Scenarios = r.GetAttributeAsBool(u"scenarios", false);
  o.CellFormatting = !r.GetAttributeAsBool(u"formatCells", true);
  o.ColumnFormatting = !r.GetAttributeAsBool(u"formatColumns", true);
  o.RowFormatting = !r.GetAttributeAsBool(u"formatRows", true);
  o.InsertColumns = !r.GetAttributeAsBool(u"insertColumns", true);
  o.InsertRows = !r.GetAttributeAsBool(u"insertRows", true);
  o.InsertHyperlinks = !r.GetAttributeAsBool(u"insertHyperlinks", true);
  o.DeleteColumns = !r.GetAttributeAsBool(u"deleteColumns", true);
  o.DeleteRows = !r.GetAttributeAsBool(u"deleteRows", true);
  o.SelectLockedCells = !r.GetAttributeAsBool(u"selectLockedCells", false);
  o.SortCellRange = !r.GetAttributeAsBool(u"sort", true);
  o.EditAutoFilters = !r.GetAttributeAsBool(u"autoFilter", true);
  o.EditPivotTables = !r.GetAttributeAsBool(u"pivotTables", true);
  o.SelectUnlockedCells = !r.GetAttributeAsBool(u"selectUnlockedCells", false);
  sheet.SheetProtection->SetSheetProtectionOptions(o);
  r.FinishTagAndIgnoreChildren();
}

void TXlsxSheetReader::ReadProtectedRanges(TSheet& sheet) {
  ReadXlsxChildren(DataStream, [&] {
    if (DataStream.RecordName() == u"protectedRange") {
      // One whose cells were all deleted protects none (the trace says so).
      if (const std::optional<TProtectedRange> range = ReadProtectedRange())
        sheet.SheetProtection->ProtectedRanges->AddLoaded(*range);
    } else {
      Drop();
    }
  });
}

std::optional<TProtectedRange> TXlsxSheetReader::ReadProtectedRange() {
  TOpenXmlReader& r = DataStream;
  TProtectedRange range;
  bool deleted = false;
  range.Ranges = TXlsxSqref::Read(r.GetAttribute(u"sqref"), u"an allow-edit range", deleted);
  range.Name = r.GetAttribute(u"name");
  range.SetPasswordHash(r.GetAttribute(u"password"));
  range.SecurityDescriptorXLSX = r.GetAttribute(u"securityDescriptor");
  r.FinishTagAndIgnoreChildren();
  if (deleted) return std::nullopt;
  return range;
}

// ---------------------------------------------------------------------------
// Extension list

// Entries are kept marked as children of "extLst", so that the save writes
// them all back into one extension list.
void TXlsxSheetReader::ReadSheet_ExtLst(TSheet& sheet) {
  if (DataStream.IsSimpleTag()) {
    // An empty list holds nothing to keep.
    Drop();
    return;
  }
  ReadXlsxChildren(DataStream, [&] {
    if (DataStream.RecordName() == u"ext") {
      ReadExt(sheet);
    } else {
      TFutureStorage::Add(sheet.FutureStorage,
                          TFutureStorageRecord::CreateExtLst(DataStream, u"extLst", u"",
                                                             DataStream.OpenXmlNamespaces->MainNamespace, {}, u""));
    }
  });
}

void TXlsxSheetReader::ReadExt(TSheet& sheet) {
  const UString uri = DataStream.GetAttribute(u"uri");
  TXlsxSheetSetting setting{};
  if (SameUri(uri, u"{78C0D931-6437-407d-A8EE-F0AAD7539E65}"))
    setting = TXlsxSheetSetting::ConditionalFormatting2010;
  else if (SameUri(uri, u"{CCE6A557-97BC-4b89-ADB6-D9C93CAAB3DF}"))
    setting = TXlsxSheetSetting::DataValidations2010;
  else if (SameUri(uri, u"{A8765BA9-456A-4dab-B4F3-ACF838C121DE}"))
    setting = TXlsxSheetSetting::PivotSlicers;
  else if (SameUri(uri, u"{3A4CF648-6AED-40f4-86FF-DC5316D8AED3}"))
    setting = TXlsxSheetSetting::TableSlicers;
  else if (SameUri(uri, u"{7E03D99C-DC04-49d9-9315-930204A7B6E9}"))
    setting = TXlsxSheetSetting::Timelines;
  if (setting != TXlsxSheetSetting{} && Options.ReadSetting &&
      Options.ReadSetting(setting, sheet, Options.Cells.SheetNumber))
    return;
  TFutureStorage::Add(sheet.FutureStorage,
                      TFutureStorageRecord::CreateExtLst(DataStream, u"extLst", u"",
                                                         DataStream.OpenXmlNamespaces->MainNamespace, {}, uri));
}

}  // namespace dedodiv
