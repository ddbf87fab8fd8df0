// The workbook part: the workbook-level records written as the children of
// "workbook" in schema order, each optional element or attribute only when
// it differs from its default. Parts written later (sheets, external links)
// get their relationship ids here, reserved under the keys their own
// writers use. Sheets of kind Other are not written, so sheet positions
// that the views name are counted among the written sheets only.
//
// Defined names are printed in the xlsx dialect over the globals; a name
// local to a sheet that is not written is left out with it. Pivot caches are
// written by their own writer, timeline caches by theirs (xlsx_timelines.cpp);
// slicer caches are not held by the model yet, and their extension entries
// come back with the other kept ones.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/drawing/theme.h"
#include "spreadsheet/formula/formula_printer.h"
#include "spreadsheet/records/name_records.h"
#include "spreadsheet/formats/theme_record.h"
#include "spreadsheet/model/encryption_settings.h"
#include "spreadsheet/model/external_books.h"
#include "spreadsheet/model/protection.h"
#include "spreadsheet/model/references.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/xlsx/xlsx_kept_parts.h"
#include "spreadsheet/model/workbook_print_globals.h"
#include "spreadsheet/package/future_storage.h"
#include "spreadsheet/package/kept_xml_text.h"
#include "spreadsheet/package/open_xml_names.h"
#include "spreadsheet/package/open_xml_writer.h"
#include "spreadsheet/records/name_list.h"
#include "spreadsheet/records/protection_records.h"
#include "spreadsheet/records/workbook_option_records.h"
#include "spreadsheet/records/workbook_records.h"
#include "spreadsheet/formula/named_range.h"
#include "spreadsheet/model/excel_table.h"
#include "spreadsheet/xlsx/xlsx_record_writer.h"

namespace dedodiv {

namespace {

UString WorkbookContentType(bool macroEnabled, bool isTemplate) {
  if (macroEnabled)
    return isTemplate ? u"application/vnd.ms-excel.template.macroEnabled.main+xml"
                      : u"application/vnd.ms-excel.sheet.macroEnabled.main+xml";
  return isTemplate ? u"application/vnd.openxmlformats-officedocument.spreadsheetml.template.main+xml"
                    : u"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml";
}


UString ExternalLinkUri(int32_t number) { return u"/xl/externalLinks/externalLink" + IntToString(number) + u".xml"; }

// The local name of the element a kept fragment holds.
std::u16string_view KeptWorkbookChildName(std::u16string_view xml) {
  const size_t start = xml.find(u'<');
  if (start == std::u16string_view::npos) return {};
  const size_t end = xml.find_first_of(u" \t\r\n/>", start + 1);
  std::u16string_view name = xml.substr(start + 1, end == std::u16string_view::npos ? end : end - start - 1);
  const size_t colon = name.find(u':');
  return colon == std::u16string_view::npos ? name : name.substr(colon + 1);
}

// A kept child as it goes into the workbook element: the declaration of
// its root that makes the namespace the workbook element is written in the
// default again says nothing there, and goes.
TFutureStorageRecord InWorkbookElement(const TFutureStorageRecord& record, std::u16string_view mainNamespace) {
  std::vector<KeptXml::TKeptTag> tags;
  if (!KeptXml::ScanTags(record.Xml, tags) || tags.empty() || tags.front().Closing) return record;
  const KeptXml::TKeptAtt* att = tags.front().Att(u"xmlns");
  if (att == nullptr ||
      std::u16string_view(record.Xml).substr(att->ValueBegin, att->ValueEnd - att->ValueBegin) != mainNamespace)
    return record;
  size_t begin = size_t(att->Name.data() - record.Xml.data());
  while (begin > 0 && (record.Xml[begin - 1] == u' ' || record.Xml[begin - 1] == u'\t' ||
                       record.Xml[begin - 1] == u'\r' || record.Xml[begin - 1] == u'\n'))
    --begin;
  std::optional<UString> edited = KeptXml::ApplyEdits(record.Xml, {{begin, att->ValueEnd + 1, UString()}});
  if (!edited) return record;
  TFutureStorageRecord copy = record;
  copy.Xml = std::move(*edited);
  return copy;
}

// Kept children written before the pivot caches, at their own place.
bool IsPlacedWorkbookChild(std::u16string_view name) {
  return name == u"functionGroups" || name == u"oleSize" || name == u"customWorkbookViews";
}

// The function categories a binary file states (FNGROUPCOUNT and
// FNGROUPNAME records), for a workbook that holds no kept element of an
// xlsx file's.
void WriteFunctionGroups(TOpenXmlWriter& w, const TMiscRecordList& records) {
  constexpr int32_t FnGroupCount = 0x009C, FnGroupName = 0x009A;
  constexpr int32_t DefaultBuiltInGroups = 16;  // what a reader takes when the element is missing
  int32_t builtIn = DefaultBuiltInGroups;
  std::vector<UString> names;
  for (int32_t i = 0; i < records.Count(); ++i) {
    const auto* record = dynamic_cast<const TxBaseRecord*>(records.Item(i));
    if (record == nullptr) continue;
    if (record->Id == FnGroupCount && record->DataSize() >= 2) {
      builtIn = record->GetWord(0);
    } else if (record->Id == FnGroupName && record->DataSize() >= 3) {
      // A unicode string: character count, option byte (bit 0: two bytes a
      // character), characters; one cut short is left out.
      const int32_t count = record->GetWord(0);
      const bool wide = (record->Data[2] & 1) != 0;
      if (3 + count * (wide ? 2 : 1) > record->DataSize()) continue;
      UString name;
      for (int32_t c = 0; c < count; ++c)
        name += wide ? char16_t(record->GetWord(3 + 2 * c)) : char16_t(record->Data[size_t(3 + c)]);
      names.push_back(std::move(name));
    }
  }
  if (builtIn == DefaultBuiltInGroups && names.empty()) return;
  w.WriteStartElement(u"functionGroups", false);
  w.WriteAtt(u"builtInGroupCount", builtIn, DefaultBuiltInGroups);
  for (const UString& name : names) {
    w.WriteStartElement(u"functionGroup", false);
    w.WriteAtt(u"name", name);
    w.WriteEndElement();
  }
  w.WriteEndElement();
}

}  // namespace

UString TXlsxRecordWriter::SheetRelationshipKey(int32_t position) {
  return UString(1, u'\0') + u"Sheet" + UString(1, u'\u0002') + IntToString(position);
}

int32_t TXlsxRecordWriter::WrittenSheetPosition(int32_t position) const {
  const int32_t sheets = Workbook.Sheets().Count();
  int32_t written = 0;
  for (int32_t i = 0; i < position && i < sheets; ++i)
    if (IsWrittenSheet(i)) ++written;
  return written;
}

void TXlsxRecordWriter::WriteWorkbook(bool macroEnabled, bool isTemplate) {
  // A package needs a sheet: a workbook whose every sheet is of a kind the
  // package does not take (kept only as binary records) is refused rather
  // than written as a copy that no reader opens.
  const int32_t sheets = Workbook.Sheets().Count();
  bool anyWritten = sheets == 0;
  for (int32_t i = 0; i < sheets && !anyWritten; ++i) anyWritten = IsWrittenSheet(i);
  if (!anyWritten) XlsMessages::ThrowException(TXlsErr::ErrNoSheetVisible);
  const UString uri = TOpenXmlNamespaces::WorkbookURI().ToString();
  DataStream.CreatePart(uri, WorkbookContentType(macroEnabled, isTemplate));
  DataStream.CreateRelationshipFromUri(u"", OpenXmlNamespaces.documentRelationshipType);
  DataStream.WriteStartDocument(u"workbook", true);
  if (WorkbookSettings.StrictOpenXml) DataStream.WriteAtt(u"conformance", u"strict");
  WriteActualWorkbook();
  DataStream.WriteEndDocument();
}

void TXlsxRecordWriter::WriteActualWorkbook() {
  // What the reader kept without interpreting it goes back at its place
  // among the children; anything else after the pivot caches.
  const TFutureStorage* kept = Get_Globals().FutureStorage.get();
  const auto writeKept = [&](std::initializer_list<std::u16string_view> names) {
    if (kept == nullptr) return;
    for (const TFutureStorageRecord& record : kept->Records)
      if (std::ranges::find(names, KeptWorkbookChildName(record.Xml)) != names.end())
        InWorkbookElement(record, OpenXmlNamespaces.MainNamespace).WriteFutureStorage(DataStream);
  };
  WriteFileVersion();
  WriteFileSharing();
  WriteWorkbookPr();
  WriteWorkbookProtection();
  WriteBookViews();
  WriteBoundSheets();
  writeKept({u"functionGroups"});
  if (kept == nullptr || std::ranges::none_of(kept->Records, [](const TFutureStorageRecord& record) {
        return KeptWorkbookChildName(record.Xml) == u"functionGroups";
      }))
    WriteFunctionGroups(DataStream, Get_Globals().FnGroups);
  WriteExternalReferences();
  WriteDefinedNames();
  WriteCalcPr();
  writeKept({u"oleSize", u"customWorkbookViews"});
  WritePivotCaches();
  if (kept != nullptr)
    for (const TFutureStorageRecord& record : kept->Records)
      if (!IsPlacedWorkbookChild(KeptWorkbookChildName(record.Xml)))
        InWorkbookElement(record, OpenXmlNamespaces.MainNamespace).WriteFutureStorage(DataStream);
  WriteWorkbook_ExtLst();
}

void TXlsxRecordWriter::WriteFileVersion() {
  DataStream.WriteStartElement(u"fileVersion");
  DataStream.WriteAtt(u"appName", u"xl");
  DataStream.WriteAtt(u"rupBuild", u"4506");
  DataStream.WriteAtt(u"lastEdited", u"4");
  DataStream.WriteAtt(u"lowestEdited", u"4");
  DataStream.WriteAtt(u"codeName", WorkbookSettings.CodeName07, true);
  DataStream.WriteEndElement();
}

void TXlsxRecordWriter::WriteFileSharing() {
  const TFileEncryption* enc = Get_Globals().FileEncryption.get();
  const TFileSharingRecord* sharing = enc != nullptr ? enc->FileSharing() : nullptr;
  if (sharing == nullptr) return;
  DataStream.WriteStartElement(u"fileSharing", false);
  DataStream.WriteAtt(u"readOnlyRecommended", sharing->Get_RecommendReadOnly(), false);
  UString user = sharing->Get_User();
  if (enc->WriteProt() != nullptr) {
    DataStream.WriteAttHex(u"reservationPassword", sharing->Get_HashedPass(), 4);
    if (user.empty()) user = u" ";
  }
  DataStream.WriteAtt(u"userName", user, true);
  // The stronger hash read with the record, while no other password took
  // its place.
  if (KeptParts && !KeptParts->FileSharingHash.HashValue.empty() &&
      KeptParts->FileSharingHash.LegacyHash == sharing->Get_HashedPass()) {
    const TXlsxKeptParts::TSharingHash& hash = KeptParts->FileSharingHash;
    DataStream.WriteAtt(u"algorithmName", hash.AlgorithmName, true);
    DataStream.WriteAtt(u"hashValue", hash.HashValue, true);
    DataStream.WriteAtt(u"saltValue", hash.SaltValue, true);
    DataStream.WriteAtt(u"spinCount", hash.SpinCount, true);
  }
  DataStream.WriteEndElement();
}

void TXlsxRecordWriter::WriteWorkbookPr() {
  const TWorkbookGlobals& g = Get_Globals();
  DataStream.WriteStartElement(u"workbookPr", false);
  DataStream.WriteAtt(u"autoCompressPictures", g.Get_AutoCompressPictures(), true);
  DataStream.WriteAtt(u"backupFile", g.Backup, false);
  // Written when forced, or when the workbook holds a record that asks for
  // the check (as an xlsx file that said so is read).
  DataStream.WriteAtt(u"checkCompatibility",
                      g.Get_CheckCompatibility() && (WorkbookSettings.ForceUseCheckCompatibility || g.Compat12), false);
  DataStream.WriteAtt(u"date1904", g.Dates1904, false);
  if (KeptParts) DataStream.WriteAtt(u"dateCompatibility", KeptParts->DateCompatibility, true);
  // The code name the macro project knows the workbook by.
  if (const auto* codeName = dynamic_cast<const TCodeNameRecord*>(g.CodeNameRecord.get()))
    DataStream.WriteAtt(u"codeName", codeName->Get_SheetName(), true);
  if (g.ThemeRecord != nullptr && g.ThemeRecord->Theme != nullptr)
    DataStream.WriteAtt(u"defaultThemeVersion", g.ThemeRecord->Theme->Get_ThemeVersion(), 0);
  const TBookExtRecord* ext = g.BookExt.get();
  if (ext != nullptr) {
    DataStream.WriteAtt(u"filterPrivacy", ext->Get_FilterPrivacy(), false);
    DataStream.WriteAtt(u"hidePivotFieldList", ext->Get_HidePivotList(), false);
    DataStream.WriteAtt(u"promptedSolutions", ext->Get_BuggedUserAboutSolution(), false);
    DataStream.WriteAtt(u"publishItems", ext->Get_PublishedBookItems(), false);
  }
  DataStream.WriteAtt(u"refreshAllConnections", g.RefreshAll, false);
  const TBookBoolRecord* bookBool = g.BookBool.get();
  DataStream.WriteAtt(u"saveExternalLinkValues", g.Get_SaveExternalLinkValues(), true);
  const bool hideBorders = bookBool != nullptr && bookBool->GetFlag(TBookBoolOption::HideBorderUnselLists);
  DataStream.WriteAtt(u"showBorderUnselectedTables", !hideBorders, true);
  if (ext != nullptr) DataStream.WriteAtt(u"showInkAnnotation", ext->Get_ShowInkAnnotation(), true);
  if (g.HideObj == THideObj::ShowPlaceholder)
    DataStream.WriteAtt(u"showObjects", u"placeholders");
  else if (g.HideObj == THideObj::HideAll)
    DataStream.WriteAtt(u"showObjects", u"none");
  if (ext != nullptr) DataStream.WriteAtt(u"showPivotChartFilter", ext->Get_ShowPivotChartFilter(), false);
  const TUpdateLinkOption update = bookBool != nullptr ? bookBool->Get_UpdateLinks() : TUpdateLinkOption::PromptUser;
  if (update == TUpdateLinkOption::DontUpdate)
    DataStream.WriteAtt(u"updateLinks", u"never");
  else if (update == TUpdateLinkOption::SilentlyUpdate)
    DataStream.WriteAtt(u"updateLinks", u"always");
  DataStream.WriteEndElement();
}

void TXlsxRecordWriter::WriteWorkbookProtection() {
  const TWorkbookProtection* p = Get_Globals().WorkbookProtection.get();
  if (p == nullptr || (p->Protect == nullptr && p->WindowProtect == nullptr && p->Prot4Rev == nullptr &&
                       p->Password == nullptr))
    return;
  DataStream.WriteStartElement(u"workbookProtection", false);
  if (p->Password != nullptr) {
    const TPasswordRecord& pass = *p->Password;
    if (pass.Get_HasXlsValue()) {
      DataStream.WriteAttHex(u"workbookPassword", pass.GetHash(), 0);
    } else if (pass.Get_HasXlsxValue()) {
      DataStream.WriteAtt(u"workbookAlgorithmName", pass.XlsxAlgorithmName, true);
      DataStream.WriteAtt(u"workbookHashValue", pass.XlsxHashValue, true);
      DataStream.WriteAtt(u"workbookSaltValue", pass.XlsxSaltValue, true);
      DataStream.WriteAtt(u"workbookSpinCount", pass.XlsxSpinCount);
    }
  }
  DataStream.WriteAtt(u"lockStructure", p->Protect != nullptr && p->Protect->Get_Protected(), false);
  DataStream.WriteAtt(u"lockWindows", p->WindowProtect != nullptr && p->WindowProtect->Get_Protected(), false);
  DataStream.WriteAtt(u"lockRevision", p->Prot4Rev != nullptr && p->Prot4Rev->Get_Protected(), false);
  DataStream.WriteEndElement();
}

void TXlsxRecordWriter::WriteBookViews() {
  DataStream.WriteStartElement(u"bookViews");
  for (const auto& window : Get_Globals().Window1)
    if (window != nullptr) WriteBookView(*window);
  DataStream.WriteEndElement();
}

void TXlsxRecordWriter::WriteBookView(const TWindow1Record& window) {
  DataStream.WriteStartElement(u"workbookView", false);
  const int32_t options = window.Get_Options();
  // Sheets that are not written leave no gap in the tab positions; a tab
  // on such a sheet goes to the next sheet written, or the last one.
  const int32_t lastTab = std::max(0, WrittenSheetPosition(Workbook.Sheets().Count()) - 1);
  DataStream.WriteAtt(u"activeTab", std::min(WrittenSheetPosition(window.Get_ActiveSheet()), lastTab), 0);
  DataStream.WriteAtt(u"firstSheet", std::min(WrittenSheetPosition(window.Get_FirstSheetVisible()), lastTab), 0);
  DataStream.WriteAtt(u"xWindow", int32_t(window.Get_xWin()));
  DataStream.WriteAtt(u"yWindow", int32_t(window.Get_yWin()));
  DataStream.WriteAtt(u"windowWidth", window.Get_dxWin());
  DataStream.WriteAtt(u"windowHeight", window.Get_dyWin());
  DataStream.WriteAtt(u"tabRatio", window.Get_TabRatio(), 600);
  DataStream.WriteAtt(u"minimized", (options & 0x2) != 0, false);
  DataStream.WriteAtt(u"showHorizontalScroll", (options & 0x8) != 0, true);
  DataStream.WriteAtt(u"showVerticalScroll", (options & 0x10) != 0, true);
  DataStream.WriteAtt(u"showSheetTabs", (options & 0x20) != 0, true);
  DataStream.WriteAtt(u"autoFilterDateGrouping", (options & 0x40) == 0, true);
  if ((options & 0x4) != 0)
    DataStream.WriteAtt(u"visibility", u"veryHidden");
  else if ((options & 0x1) != 0)
    DataStream.WriteAtt(u"visibility", u"hidden");
  DataStream.WriteFutureStorage(window.FutureStorage.get());
  DataStream.WriteEndElement();
}

void TXlsxRecordWriter::WriteBoundSheets() {
  DataStream.WriteStartElement(u"sheets");
  const int32_t sheets = Workbook.Sheets().Count();
  const int32_t count = Get_Globals().Get_SheetCount();
  // The ids as they stand, but one past the int range (a file's sheetId="-1"
  // read back) takes the next id after the largest: a reader takes none of
  // them.
  std::vector<uint32_t> ids;
  uint32_t largest = 0;
  for (int32_t i = 0; i < count; ++i) {
    ids.push_back(Get_Globals().BoundSheets->GetTabId(i));
    if (ids.back() <= uint32_t(INT32_MAX)) largest = std::max(largest, ids.back());
  }
  for (uint32_t& id : ids)
    if (id > uint32_t(INT32_MAX)) id = largest < uint32_t(INT32_MAX) ? ++largest : 1;
  for (int32_t i = 0; i < count; ++i)
    if (i >= sheets || IsWrittenSheet(i)) WriteBoundSheet(i, ids[size_t(i)]);
  DataStream.WriteEndElement();
}

void TXlsxRecordWriter::WriteBoundSheet(int32_t position, uint32_t sheetId) {
  TWorkbookGlobals& g = Get_Globals();
  DataStream.WriteStartElement(u"sheet", false);
  DataStream.WriteAtt(u"name", g.GetSheetName(position), true);
  DataStream.WriteAtt(u"sheetId", int64_t(sheetId));
  DataStream.WriteRelationship(u"id", TOpenXmlNamespaces::WorkbookURI().ToString(),
                               SheetRelationshipKey(position + 1));
  const uint16_t options = g.SheetOptionFlags(position);
  if ((options & 0x2) != 0)
    DataStream.WriteAtt(u"state", u"veryHidden");
  else if ((options & 0x1) != 0)
    DataStream.WriteAtt(u"state", u"hidden");
  DataStream.WriteEndElement();
}

void TXlsxRecordWriter::WriteExternalReferences() {
  const TReferences* refs = Get_Globals().References.get();
  if (refs == nullptr) return;
  DataStream.WriteStartElement(u"externalReferences");
  const TSupBookRecordList& books = refs->Supbooks();
  for (int32_t i = 0; i < books.Count(); ++i) {
    if (!books[i]->NeedsSavingXlsx()) continue;
    DataStream.WriteStartElement(u"externalReference", false);
    DataStream.WriteRelationship(u"id", TOpenXmlNamespaces::WorkbookURI().ToString(), ExternalLinkUri(i + 1));
    DataStream.WriteEndElement();
  }
  DataStream.WriteEndElement();
}

bool TXlsxRecordWriter::HasAutoFilter(int32_t sheet) const {
  if (sheet < 0 || sheet >= Workbook.Sheets().Count()) return false;
  const TSheet& s = Workbook.Sheets().Item(sheet);
  return s.HasAutoFilter();
}

void TXlsxRecordWriter::WriteDefinedNames() {
  const TNameRecordList& names = *Get_Globals().Names;
  DataStream.WriteStartElement(u"definedNames");
  // The filter database name stays on a sheet without an autofilter too: a
  // sheet whose filter was taken away keeps it, and it names the range a
  // filter or advanced filter last used.
  for (int32_t i = 0; i < names.Count(); ++i) WriteDefinedName(names.Item(i));
  DataStream.WriteEndElement();
}

void TXlsxRecordWriter::WriteDefinedName(const TNameRecord& name) {
  // A name made for a call of a function the workbook does not define, or
  // one standing for a function newer than the binary format ("_xlfn."),
  // stays out: an xlsx file names them in its formulas. A macro function's
  // name a file held, with its options, goes.
  const bool futureName = StartsWith(name.Name, u"_xlfn.", StringComparison::OrdinalIgnoreCase);
  if (name.IsAddin() && (name.MadeForCall || futureName)) return;
  const int32_t sheets = Workbook.Sheets().Count();
  if (name.RangeSheet >= 0 && name.RangeSheet < sheets && !IsWrittenSheet(name.RangeSheet)) return;
  TWorkbookPrintGlobals printGlobals(Get_Globals());
  const UString formula = TFormulaConvertInternalToText::AsString(
      *name.FormulaData(), 0, 0, nullptr, &printGlobals,
      TZozConsts::Max_FormulaStringConstant(), true, false, false, true, TWState());
  // A name with no definition (the name of a macro procedure) is written
  // empty: it still names the procedure for controls and shortcut keys.
  const int32_t flags = name.OptionFlags;
  DataStream.WriteStartElement(u"definedName", false);
  DataStream.WriteAtt(u"name", TXlsNamedRange::GetXlsxInternal(name.Name));
  DataStream.WriteAtt(u"hidden", (flags & 0x0001) != 0, false);
  DataStream.WriteAtt(u"function", (flags & 0x0002) != 0, false);
  DataStream.WriteAtt(u"vbProcedure", (flags & 0x0004) != 0, false);
  DataStream.WriteAtt(u"xlm", (flags & 0x0008) != 0, false);
  DataStream.WriteAtt(u"functionGroupId", (flags >> 6) & 0x3F, 0);
  DataStream.WriteAtt(u"publishToServer", (flags & 0x2000) != 0, false);
  DataStream.WriteAtt(u"workbookParameter", (flags & 0x4000) != 0, false);
  DataStream.WriteAtt(u"shortcutKey", name.KeyboardShortcut, true);
  // Sheets of kind Other are not written: the scope counts written sheets.
  if (name.RangeSheet >= 0) DataStream.WriteAtt(u"localSheetId", WrittenSheetPosition(name.RangeSheet));
  DataStream.WriteAtt(u"customMenu", name.Menu, true);
  DataStream.WriteAtt(u"description", name.Description, true);
  DataStream.WriteAtt(u"help", name.Help, true);
  DataStream.WriteAtt(u"statusBar", name.StatusBar, true);
  DataStream.WriteAtt(u"comment", name.Comment, true);
  DataStream.WriteString(formula);
  DataStream.WriteEndElement();
}

void TXlsxRecordWriter::WriteCalcPr() {
  const TWorkbookGlobals& g = Get_Globals();
  const TCalcOptions& calc = g.CalcOptions;
  DataStream.WriteStartElement(u"calcPr");
  WriteCalcId();
  if (calc.CalcMode == TSheetCalcMode::Manual)
    DataStream.WriteAtt(u"calcMode", u"manual");
  else if (calc.CalcMode == TSheetCalcMode::AutomaticExceptTables)
    DataStream.WriteAtt(u"calcMode", u"autoNoTable");
  switch (WorkbookSettings.FullRecalcOnLoadMode) {
    case TFullRecalcOnLoadMode::Automatic:
      if (WorkbookSettings.NeedsRecalc)
        DataStream.WriteAtt(u"fullCalcOnLoad", WorkbookSettings.FullRecalcOnLoad, false);
      break;
    case TFullRecalcOnLoadMode::AlwaysRecalc: DataStream.WriteAtt(u"fullCalcOnLoad", true); break;
    case TFullRecalcOnLoadMode::NeverRecalc: break;
  }
  if (!calc.A1RefMode) DataStream.WriteAtt(u"refMode", u"R1C1");
  DataStream.WriteAtt(u"iterate", calc.IterationEnabled, false);
  DataStream.WriteAtt(u"iterateCount", calc.CalcCount, 100);
  if (std::abs(calc.Delta - 0.001) > 1e-19) DataStream.WriteAtt(u"iterateDelta", calc.Delta);
  DataStream.WriteAtt(u"fullPrecision", !g.PrecisionAsDisplayed, true);
  DataStream.WriteAtt(u"calcOnSave", calc.SaveRecalc, true);
  const int32_t threads = g.Get_MultithreadRecalc();
  DataStream.WriteAtt(u"concurrentCalc", threads != 0, true);
  if (threads > 0) DataStream.WriteAtt(u"concurrentManualCount", threads);
  DataStream.WriteAtt(u"forceFullCalc", g.Get_ForceFullRecalc(), false);
  DataStream.WriteEndElement();
}

void TXlsxRecordWriter::WriteCalcId() {
  const TWorkbookGlobals& g = Get_Globals();
  switch (g.RecalcVersion) {
    case TRecalcVersion::AlwaysRecalc: return;
    case TRecalcVersion::SameAsInputFile:
      if (g.RecalcId != nullptr && g.RecalcId->Get_RecalcId() != 0)
        DataStream.WriteAtt(u"calcId", int64_t(g.RecalcId->Get_RecalcId()));
      return;
    default: DataStream.WriteAtt(u"calcId", int64_t(TRecalcIdRecord::GetBuildId(g.RecalcVersion)));
  }
}

void TXlsxRecordWriter::WriteWorkbook_ExtLst() {
  const TWorkbookGlobals& g = Get_Globals();
  // Every kept entry was read with the list around it; they go back into
  // one list, in the order the entries have in a workbook part.
  DataStream.WriteStartElement(u"extLst");
  for (const TFutureStorage* kept : {g.WorkbookPrExtLst.get(), g.PivotTableReferencesExtLst.get()}) {
    if (kept == nullptr) continue;
    for (const TFutureStorageRecord& record : kept->Records) record.WriteFutureStorage(DataStream);
  }
  WriteTimelineCaches();
  if (const TFutureStorage* kept = g.UnknownExtLst.get())
    for (const TFutureStorageRecord& record : kept->Records) record.WriteFutureStorage(DataStream);
  DataStream.WriteEndElement();
}

}  // namespace dedodiv
