// The three document-property parts of a package: core (title, author,
// dates), extended (application, security, the sheet titles, company...)
// and custom. The core and extended parts are always written; the custom
// part only when there is a custom property.
//
// A workbook without a core or extended set gets the one its compound-file
// properties give (empty while those are not read), so its core part holds
// the two dates only, both the time of saving in UTC.

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>

#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/package/open_xml_names.h"
#include "spreadsheet/package/open_xml_writer.h"
#include "spreadsheet/records/protection_records.h"
#include "spreadsheet/model/encryption_settings.h"
#include "spreadsheet/model/protection.h"
#include "spreadsheet/xls/file_props.h"
#include "spreadsheet/xlsx/xlsx_record_writer.h"

namespace dedodiv {

namespace {

constexpr char16_t CorePropsNamespace[] = u"http://schemas.openxmlformats.org/package/2006/metadata/core-properties";
constexpr char16_t CorePropsRelationshipType[] =
    u"http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties";
constexpr char16_t DcNamespace[] = u"http://purl.org/dc/elements/1.1/";
constexpr char16_t DcmiTypeNamespace[] = u"http://purl.org/dc/dcmitype/";
constexpr char16_t DcTermsUri[] = u"http://purl.org/dc/terms/";
constexpr char16_t XsiNamespace[] = u"http://www.w3.org/2001/XMLSchema-instance";
constexpr char16_t LibraryVersion[] = u"7.22.1";
constexpr char16_t DefaultApplication[] = u"DedoDiv Studio";

UString Ascii(const std::string& s) { return UString(s.begin(), s.end()); }

}  // namespace

// --- Element writers ---

void TXlsxRecordWriter::WriteElementNotNull(std::u16string_view name, std::u16string_view text) {
  if (!text.empty()) DataStream.WriteElement(name, text, false, u"", u"");
}

void TXlsxRecordWriter::WriteElementNotNull(std::u16string_view name, std::u16string_view prefix,
                                            std::u16string_view text) {
  if (text.empty()) return;
  DataStream.WriteStartElement(name, prefix, false);
  DataStream.WriteString(text, false);
  DataStream.WriteEndElement();
}

void TXlsxRecordWriter::WriteElementDate(std::u16string_view name, std::u16string_view prefix,
                                         std::u16string_view date) {
  DataStream.WriteStartElement(name, prefix, false);
  DataStream.WriteAtt(std::u16string_view(u"xsi"), std::u16string_view(u"type"), std::u16string_view(XsiNamespace),
                      std::u16string_view(u"dcterms:W3CDTF"));
  DataStream.WriteString(date, false);
  DataStream.WriteEndElement();
}

// --- Core properties ---

UString TXlsxRecordWriter::GetUtcCreationTime() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[80];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
  return Ascii(text);
}

void TXlsxRecordWriter::WriteCoreFileProperties() {
  std::unique_ptr<TCoreFileProps> made;
  const TCoreFileProps* core = FileProps != nullptr ? FileProps->Core.get() : nullptr;
  if (core == nullptr) {
    made = TCoreFileProps::FromOle2(xls);
    core = made.get();
    if (FileProps != nullptr) FileProps->Core = std::move(made);
  }
  DataStream.CreatePart(TOpenXmlNamespaces::CoreFilePropsURI().ToString(),
                        u"application/vnd.openxmlformats-package.core-properties+xml");
  DataStream.CreateRelationshipFromUri(u"", CorePropsRelationshipType);
  DataStream.WriteStartDocument(u"coreProperties", u"cp", CorePropsNamespace);
  DataStream.WriteAttRaw(u"xmlns", u"", u"dc", DcNamespace);
  DataStream.WriteAttRaw(u"xmlns", u"", u"dcterms", DcTermsUri);
  DataStream.WriteAttRaw(u"xmlns", u"", u"dcmitype", DcmiTypeNamespace);
  DataStream.WriteAttRaw(u"xmlns", u"", u"xsi", XsiNamespace);
  WriteActualCoreFileProperties(*core);
  DataStream.WriteEndDocument();
}

void TXlsxRecordWriter::WriteActualCoreFileProperties(const TCoreFileProps& core) {
  WriteElementNotNull(u"title", u"dc", core.Title);
  WriteElementNotNull(u"subject", u"dc", core.Subject);
  WriteElementNotNull(u"creator", u"dc", core.Creator);
  WriteElementNotNull(u"keywords", u"cp", core.Keywords);
  WriteElementNotNull(u"description", u"dc", core.Description);
  WriteElementNotNull(u"lastModifiedBy", u"cp", core.HasLastModified ? core.LastModifiedBy : core.Creator);
  WriteElementNotNull(u"lastPrinted", u"cp", core.LastPrintedDate);
  const bool hasCreated = core.HasCreationDate && !core.CreationDate.empty();
  const bool hasModified = core.HasModifiedDate && !core.ModifiedDate.empty();
  const UString now = hasCreated && hasModified ? UString() : !FixedTime.empty() ? FixedTime : GetUtcCreationTime();
  WriteElementDate(u"created", u"dcterms", hasCreated ? core.CreationDate : now);
  WriteElementDate(u"modified", u"dcterms", hasModified ? core.ModifiedDate : now);
  WriteElementNotNull(u"version", u"cp", core.Version);
  WriteElementNotNull(u"category", u"cp", core.Category);
  WriteElementNotNull(u"contentStatus", u"cp", core.Status);
}

// --- Extended properties ---

UString TXlsxRecordWriter::GetAppVersion(std::u16string_view version) {
  // The first two numbers: "07.0022" for 7.22.
  std::vector<UString> parts;
  UString current;
  for (char16_t c : version) {
    if (c == u'.') {
      parts.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  parts.push_back(current);
  if (parts.size() < 2) return u"00.0000";
  auto pad = [](UString s, size_t width) {
    if (s.size() < width) s.insert(0, width - s.size(), u'0');
    return s.substr(0, width);
  };
  return pad(parts[0], 2) + u"." + pad(parts[1], 4);
}

int32_t TXlsxRecordWriter::GetDocSecurity() const {
  int32_t security = 0;
  if (WorkbookSettings.HasOpenPassword) security |= 1;
  const TFileEncryption* encryption = Get_Globals().FileEncryption.get();
  const TFileSharingRecord* sharing = encryption != nullptr ? encryption->FileSharing() : nullptr;
  if (sharing != nullptr && sharing->Get_RecommendReadOnly()) security |= 2;
  const TWorkbookProtection* protection = Get_Globals().WorkbookProtection.get();
  const TProt4RevPassRecord* shared = protection != nullptr ? protection->Prot4RevPass.get() : nullptr;
  if (shared != nullptr && shared->DataSize() >= 2 && shared->GetWord(0) != 0) security |= 8;
  return security;
}

void TXlsxRecordWriter::WriteExtendedFileProperties() {
  if (FileProps != nullptr && !FileProps->Extended) FileProps->Extended = TExtendedFileProps::FromOle2(xls);
  DataStream.CreatePart(TOpenXmlNamespaces::ExtendedFilePropsURI().ToString(),
                        u"application/vnd.openxmlformats-officedocument.extended-properties+xml");
  DataStream.CreateRelationshipFromUri(u"", OpenXmlNamespaces.ExtendedFilePropsRelationshipType);
  DataStream.WriteStartDocument(u"Properties", u"", OpenXmlNamespaces.ExtendedFilePropsNamespace);
  DataStream.WriteAttRaw(u"xmlns", u"", u"vt", OpenXmlNamespaces.PropertiesVTypeNamespace);
  WriteActualExtendedFileProperties();
  DataStream.WriteEndDocument();
}

void TXlsxRecordWriter::WriteActualExtendedFileProperties() {
  const TCoreFileProps* core = FileProps != nullptr ? FileProps->Core.get() : nullptr;
  const bool ownName = core != nullptr && core->HasNameOfCreatingApplication && !core->NameOfCreatingApplication.empty();
  WriteElementNotNull(u"Application", ownName ? std::u16string_view(core->NameOfCreatingApplication)
                                              : std::u16string_view(DefaultApplication));
  DataStream.WriteElement(u"DocSecurity", GetDocSecurity());
  std::vector<UString> visible;
  const TWorkbookGlobals& globals = Get_Globals();
  for (int32_t i = 0; i < globals.Get_SheetCount(); ++i)
    if (globals.GetSheetVisible(i) == TXlsSheetVisible::Visible) visible.push_back(globals.GetSheetName(i));
  WriteHeadingPairs(int32_t(visible.size()));
  WriteTitlesOfParts(visible);
  if (const TExtendedFileProps* extended = FileProps != nullptr ? FileProps->Extended.get() : nullptr) {
    WriteElementNotNull(u"Template", extended->Template);
    WriteElementNotNull(u"Manager", extended->Manager);
    WriteElementNotNull(u"Company", extended->Company);
    WriteElementNotNull(u"HyperlinkBase", extended->HyperlinkBase);
  }
  WriteElementNotNull(u"AppVersion", GetAppVersion(LibraryVersion));
}

void TXlsxRecordWriter::WriteHeadingPairs(int32_t visibleSheets) {
  DataStream.WriteStartElement(u"HeadingPairs", false);
  DataStream.WriteStartElement(u"vector", u"vt", false);
  DataStream.WriteAtt(u"size", 2);
  DataStream.WriteAtt(u"baseType", u"variant");
  DataStream.WriteStartElement(u"variant", u"vt", false);
  WriteElementNotNull(u"lpstr", u"vt", u"Worksheets");
  DataStream.WriteEndElement();
  DataStream.WriteStartElement(u"variant", u"vt", false);
  WriteElementNotNull(u"i4", u"vt", Ascii(std::to_string(visibleSheets)));
  DataStream.WriteEndElement();
  DataStream.WriteEndElement();
  DataStream.WriteEndElement();
}

void TXlsxRecordWriter::WriteTitlesOfParts(const std::vector<UString>& names) {
  DataStream.WriteStartElement(u"TitlesOfParts", false);
  DataStream.WriteStartElement(u"vector", u"vt", false);
  DataStream.WriteAtt(u"size", int32_t(names.size()));
  DataStream.WriteAtt(u"baseType", u"lpstr");
  for (const UString& name : names) {
    DataStream.WriteStartElement(u"lpstr", u"vt", false);
    DataStream.WriteString(name, false);
    DataStream.WriteEndElement();
  }
  DataStream.WriteEndElement();
  DataStream.WriteEndElement();
}

// --- Custom properties ---

void TXlsxRecordWriter::WriteCustomFileProperties() {
  const TCustomFileProps* custom = FileProps != nullptr ? FileProps->Custom.get() : nullptr;
  if (custom == nullptr || !custom->HasProps()) return;
  DataStream.CreatePart(TOpenXmlNamespaces::CustomFilePropsURI().ToString(),
                        u"application/vnd.openxmlformats-officedocument.custom-properties+xml");
  DataStream.CreateRelationshipFromUri(u"", OpenXmlNamespaces.CustomFilePropsRelationshipType);
  DataStream.WriteStartDocument(u"Properties", u"", OpenXmlNamespaces.CustomFilePropsNamespace);
  DataStream.WriteAttRaw(u"xmlns", u"", u"vt", OpenXmlNamespaces.PropertiesVTypeNamespace);
  custom->Save(DataStream);
  DataStream.WriteEndDocument();
}

}  // namespace dedodiv
