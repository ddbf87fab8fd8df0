// The connections part: its text turned into the connections model and
// back, and the kept text read from a package and written into one.

#include "spreadsheet/xlsx/xlsx_connections.h"

#include <array>

#include "platform/utf.h"
#include "spreadsheet/core/hash_coder.h"
#include "spreadsheet/core/lists.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/package/open_xml_names.h"
#include "spreadsheet/package/open_xml_reader.h"
#include "spreadsheet/package/open_xml_writer.h"
#include "spreadsheet/xlsx/xlsx_record_loader.h"
#include "spreadsheet/xlsx/xlsx_record_writer.h"
#include "spreadsheet/xlsx/xlsx_style_records.h"

namespace dedodiv {

namespace {

class TDataConnections final : public IDataConnections {
 public:
  int32_t Count() const override { return int32_t(FList.size()); }
  TDataConnection& Item(int32_t index) const override {
    if (index < 0 || index >= Count()) ThrowIndexOutOfBounds();
    return *FList[size_t(index)];
  }
  TDataConnection& Add() override {
    FList.push_back(std::make_unique<TDataConnection>());
    return *FList.back();
  }
  int32_t Add(std::unique_ptr<TDataConnection> connection) override {
    FList.push_back(connection ? std::move(connection) : std::make_unique<TDataConnection>());
    return Count() - 1;
  }
  void Set_Item(int32_t index, std::unique_ptr<TDataConnection> connection) override {
    if (index < 0 || index >= Count()) ThrowIndexOutOfBounds();
    FList[size_t(index)] = connection ? std::move(connection) : std::make_unique<TDataConnection>();
  }
  void RemoveAt(int32_t index) override {
    if (index < 0 || index >= Count()) ThrowIndexOutOfBounds();
    FList.erase(FList.begin() + index);
  }
  void Clear() override { FList.clear(); }

 private:
  std::vector<std::unique_ptr<TDataConnection>> FList;
};

const char16_t ConnectionsContentType[] =
    u"application/vnd.openxmlformats-officedocument.spreadsheetml.connections+xml";

void Skip(TOpenXmlReader& r) { r.GetXml(); }

template <class T>
T& Attach(std::unique_ptr<T>& slot) {
  slot = std::make_unique<T>();
  return *slot;
}

// The text without its XML declaration, so that the reader takes the
// characters as they are held whatever encoding the declaration names.
UString WithoutDeclaration(const UString& xml) {
  size_t start = 0;
  if (!xml.empty() && xml[0] == u'\xFEFF') start = 1;
  if (xml.compare(start, 5, u"<?xml") == 0) {
    const size_t end = xml.find(u"?>", start);
    if (end != UString::npos) return xml.substr(end + 2);
  }
  return xml.substr(start);
}

// The part's bytes as text: UTF-16 with its byte-order mark, else UTF-8
// (a byte-order mark dropped).
UString DecodePart(const std::vector<uint8_t>& bytes) {
  if (bytes.size() >= 2 && ((bytes[0] == 0xFF && bytes[1] == 0xFE) || (bytes[0] == 0xFE && bytes[1] == 0xFF))) {
    const bool little = bytes[0] == 0xFF;
    UString text;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
      text += char16_t(little ? bytes[i] | (bytes[i + 1] << 8) : (bytes[i] << 8) | bytes[i + 1]);
    return text;
  }
  size_t start = bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF ? 3 : 0;
  return platform::Utf8ToUtf16(
      std::string_view(reinterpret_cast<const char*>(bytes.data()) + start, bytes.size() - start));
}

// The words of each enumeration, in the order of its members; a word not
// in its table reads as the default member.
constexpr std::array<std::u16string_view, 4> CredentialWords{u"integrated", u"none", u"stored", u"prompt"};
constexpr std::array<std::u16string_view, 3> HtmlFormatWords{u"none", u"rtf", u"all"};
constexpr std::array<std::u16string_view, 5> FileTypeWords{u"mac", u"win", u"dos", u"lin", u"other"};
constexpr std::array<std::u16string_view, 3> QualifierWords{u"doubleQuote", u"singleQuote", u"none"};
constexpr std::array<std::u16string_view, 10> FieldTypeWords{u"general", u"text", u"MDY", u"DMY",  u"YMD",
                                                             u"MYD",     u"DYM",  u"YDM", u"skip", u"EMD"};
constexpr std::array<std::u16string_view, 3> ParameterTypeWords{u"prompt", u"value", u"cell"};

template <class E, size_t N>
E FromWord(const std::array<std::u16string_view, N>& words, std::u16string_view word, E fallback) {
  for (size_t i = 0; i < N; ++i)
    if (words[i] == word) return E(int32_t(i));
  return fallback;
}

template <class E, size_t N>
UString ToWord(const std::array<std::u16string_view, N>& words, E value) {
  const size_t i = size_t(value);
  return i < N ? UString(words[i]) : UString(words[0]);
}

}  // namespace

std::shared_ptr<IDataConnections> TDataConnections_Create() { return std::make_shared<TDataConnections>(); }

namespace {
template <class T>
bool SameObject(const std::unique_ptr<T>& a, const std::unique_ptr<T>& b) {
  return a == nullptr ? b == nullptr : b != nullptr && *a == *b;
}
}  // namespace

bool operator==(const TDataConnection& a, const TDataConnection& b) {
  return SameObject(a.DbProperties, b.DbProperties) && SameObject(a.OlapProperties, b.OlapProperties) &&
         SameObject(a.WebQueryProperties, b.WebQueryProperties) &&
         SameObject(a.TextImportProperties, b.TextImportProperties) && SameObject(a.Parameters, b.Parameters) &&
         a.ID == b.ID && a.SourceFile == b.SourceFile && a.OdcFile == b.OdcFile && a.KeepAlive == b.KeepAlive &&
         a.Interval == b.Interval && a.Name == b.Name && a.Description == b.Description &&
         a.ConnectionType == b.ConnectionType && a.ReconnectionMethod == b.ReconnectionMethod &&
         a.RefreshedVersion == b.RefreshedVersion && a.MinRefreshableVersion == b.MinRefreshableVersion &&
         a.SavePassword == b.SavePassword && a.IsNew == b.IsNew && a.Deleted == b.Deleted &&
         a.OnlyUseConnectionFile == b.OnlyUseConnectionFile && a.Background == b.Background &&
         a.RefreshOnLoad == b.RefreshOnLoad && a.SaveData == b.SaveData && a.Credentials == b.Credentials &&
         a.SingleSignOnId == b.SingleSignOnId;
}

// ---------------------------------------------------------------------------
// Hash codes: every field in declaration order through the combining hash.

namespace {

using HashCoder::TValue;

int32_t Combine(std::initializer_list<TValue> values) {
  return HashCoder::GetHashObj(std::span<const TValue>(values.begin(), values.size()));
}

template <class T>
TValue Nullable(const std::optional<T>& value) {
  if (!value) return int32_t(0);
  return TValue(*value);
}

// A list: its count, then each item's hash with its index.
template <class T>
int32_t ListHash(const std::vector<T>& items) {
  int32_t hash = int32_t(items.size());
  for (size_t i = 0; i < items.size(); ++i)
    hash = HashCoder::IncrementalHash(hash, HashCoder::GetHash(int32_t(i), items[i].GetHashCode()));
  return hash;
}

template <class T>
int32_t ObjectHash(const std::unique_ptr<T>& object, int32_t missing) {
  return object ? object->GetHashCode() : missing;
}

}  // namespace

int32_t TDataConnectionDbProperties::GetHashCode() const {
  return Combine({Connection, Command, ServerCommand, CommandType});
}

int32_t TDataConnectionOlapProperties::GetHashCode() const {
  return Combine({Local, LocalConnection, LocalRefresh, SendLocale, RowDrillCount, ServerFill, ServerNumberFormat,
                  ServerFont, ServerFontColor});
}

int32_t TDataConnectionTable::GetHashCode() const {
  if (TableIndex) return *TableIndex;
  if (TableName) return HashCoder::Hash(*TableName);
  return 0;
}

int32_t TDataConnectionWebQueryProperties::GetHashCode() const {
  return Combine({Xml, SourceData, ParsePre, ConsecutiveDelimiters, FirstRow, Xl97, TextDates, Xl2000, Url, Post,
                  HtmlTables, int32_t(HtmlFormat), EditPage, ListHash(Tables)});
}

int32_t TDataConnectionTextField::GetHashCode() const { return Combine({int32_t(FieldType), Position}); }

int32_t TDataConnectionTextImportProperties::GetHashCode() const {
  return Combine({PromptForFileName, int32_t(FileType), CharacterSet, FirstRow, SourceFile, IsDelimited,
                  DecimalSeparator, ThousandsSeparator, TabIsDelimiter, SpaceIsDelimiter, CommaIsDelimiter,
                  SemicolonIsDelimiter, ConsecutiveDelimiters, int32_t(Qualifier), Delimiter, ListHash(TextFields)});
}

int32_t TDataConnectionParameter::GetHashCode() const {
  return Combine({Name, SqlType, int32_t(ParameterType), RefreshOnChange, Prompt, Nullable(AsBoolean),
                  Nullable(AsDouble), Nullable(AsInteger), AsString, AsCell});
}

int32_t TDataConnectionParameters::GetHashCode() const { return ListHash(Items); }

int32_t TDataConnection::GetHashCode() const {
  return Combine({ObjectHash(DbProperties, 3), ObjectHash(OlapProperties, 5), ObjectHash(WebQueryProperties, 7),
                  ObjectHash(TextImportProperties, 11), ObjectHash(Parameters, 13), ID, SourceFile, OdcFile,
                  KeepAlive, Interval, Name, Description, int32_t(ConnectionType), int32_t(ReconnectionMethod),
                  int32_t(RefreshedVersion), int32_t(MinRefreshableVersion), SavePassword, IsNew, Deleted,
                  OnlyUseConnectionFile, Background, RefreshOnLoad, SaveData, int32_t(Credentials), SingleSignOnId});
}

// ---------------------------------------------------------------------------
// Reading

std::shared_ptr<IDataConnections> TXlsxDataConnectionLoader::ReadConnections(const UString& xml, bool strict) const {
  if (xml.empty()) return nullptr;
  const std::string utf8 = platform::Utf16ToUtf8(WithoutDeclaration(xml));
  auto stream = TMemoryStream_Create(std::vector<uint8_t>(utf8.begin(), utf8.end()));
  std::unique_ptr<TOpenXmlReader> r = TOpenXmlReader::CreateFromSimpleStream(*stream, strict);
  r->DefaultNamespace = r->OpenXmlNamespaces->MainNamespace;
  std::shared_ptr<IDataConnections> list = TDataConnections_Create();
  ReadConnectionList(*r, *list);
  return list;
}

void TXlsxDataConnectionLoader::ReadConnectionList(TOpenXmlReader& r, IDataConnections& list) {
  if (r.RecordLocalName().empty() && !r.NextTag()) return;
  while (!r.Eof()) {
    if (r.AtEndElement()) {
      if (!r.NextTag()) return;
      continue;
    }
    if (r.RecordName() == u"connections")
      ReadConnections(r, list);
    else
      Skip(r);
  }
}

void TXlsxDataConnectionLoader::ReadConnections(TOpenXmlReader& r, IDataConnections& list) {
  ReadXlsxChildren(r, [&] {
    if (r.RecordName() == u"connection")
      ReadConnection(r, list.Add());
    else
      Skip(r);
  });
}

void TXlsxDataConnectionLoader::ReadConnection(TOpenXmlReader& r, TDataConnection& c) {
  c.ID = r.GetAttributeAsLong(u"id", 0);
  c.SourceFile = r.GetAttribute(u"sourceFile");
  c.OdcFile = r.GetAttribute(u"odcFile");
  c.KeepAlive = r.GetAttributeAsBool(u"keepAlive", false);
  c.Interval = r.GetAttributeAsLong(u"interval", 0);
  c.Name = r.GetAttribute(u"name");
  c.Description = r.GetAttribute(u"description");
  c.ConnectionType = TDataConnectionType(r.GetAttributeAsInt(u"type", 0));
  c.ReconnectionMethod = TDataConnectionReconnectionMethod(r.GetAttributeAsInt(u"reconnectionMethod", 1));
  c.RefreshedVersion = uint8_t(r.GetAttributeAsInt(u"refreshedVersion", 0));
  c.MinRefreshableVersion = uint8_t(r.GetAttributeAsInt(u"minRefreshableVersion", 0));
  c.SavePassword = r.GetAttributeAsBool(u"savePassword", false);
  c.IsNew = r.GetAttributeAsBool(u"new", false);
  c.Deleted = r.GetAttributeAsBool(u"deleted", false);
  c.OnlyUseConnectionFile = r.GetAttributeAsBool(u"onlyUseConnectionFile", false);
  c.Background = r.GetAttributeAsBool(u"background", false);
  c.RefreshOnLoad = r.GetAttributeAsBool(u"refreshOnLoad", false);
  c.SaveData = r.GetAttributeAsBool(u"saveData", false);
  c.Credentials = GetCredentials(r.GetAttribute(u"credentials"));
  c.SingleSignOnId = r.GetAttribute(u"singleSignOnId");
  ReadXlsxChildren(r, [&] {
    const UString& name = r.RecordName();
    if (name == u"dbPr")
      ReadDbPr(r, Attach(c.DbProperties));
    else if (name == u"olapPr")
      ReadOlapPr(r, Attach(c.OlapProperties));
    else if (name == u"webPr")
      ReadWebPr(r, Attach(c.WebQueryProperties));
    else if (name == u"textPr")
      ReadTextPr(r, Attach(c.TextImportProperties));
    else if (name == u"parameters")
      ReadParameters(r, Attach(c.Parameters));
    else
      Skip(r);
  });
}

void TXlsxDataConnectionLoader::ReadDbPr(TOpenXmlReader& r, TDataConnectionDbProperties& p) {
  p.Connection = r.GetAttribute(u"connection");
  p.Command = r.GetAttribute(u"command");
  p.ServerCommand = r.GetAttribute(u"serverCommand");
  p.CommandType = r.GetAttributeAsInt(u"commandType", 2);
  Skip(r);
}

void TXlsxDataConnectionLoader::ReadOlapPr(TOpenXmlReader& r, TDataConnectionOlapProperties& p) {
  p.Local = r.GetAttributeAsBool(u"local", false);
  p.LocalConnection = r.GetAttribute(u"localConnection");
  p.LocalRefresh = r.GetAttributeAsBool(u"localRefresh", true);
  p.SendLocale = r.GetAttributeAsBool(u"sendLocale", false);
  p.RowDrillCount = r.GetAttributeAsInt(u"rowDrillCount", 0);
  p.ServerFill = r.GetAttributeAsBool(u"serverFill", true);
  p.ServerNumberFormat = r.GetAttributeAsBool(u"serverNumberFormat", true);
  p.ServerFont = r.GetAttributeAsBool(u"serverFont", true);
  p.ServerFontColor = r.GetAttributeAsBool(u"serverFontColor", true);
  Skip(r);
}

void TXlsxDataConnectionLoader::ReadWebPr(TOpenXmlReader& r, TDataConnectionWebQueryProperties& p) {
  p.Xml = r.GetAttributeAsBool(u"xml", false);
  p.SourceData = r.GetAttributeAsBool(u"sourceData", false);
  p.ParsePre = r.GetAttributeAsBool(u"parsePre", false);
  p.ConsecutiveDelimiters = r.GetAttributeAsBool(u"consecutive", false);
  p.FirstRow = r.GetAttributeAsBool(u"firstRow", false);
  p.Xl97 = r.GetAttributeAsBool(u"xl97", false);
  p.TextDates = r.GetAttributeAsBool(u"textDates", false);
  p.Xl2000 = r.GetAttributeAsBool(u"xl2000", false);
  p.Url = r.GetAttribute(u"url");
  p.Post = r.GetAttribute(u"post");
  p.HtmlTables = r.GetAttributeAsBool(u"htmlTables", false);
  p.HtmlFormat = GetHtmlFormat(r.GetAttribute(u"htmlFormat"));
  p.EditPage = r.GetAttribute(u"editPage");
  ReadXlsxChildren(r, [&] {
    if (r.RecordName() == u"tables")
      ReadTables(r, p);
    else
      Skip(r);
  });
}

void TXlsxDataConnectionLoader::ReadTables(TOpenXmlReader& r, TDataConnectionWebQueryProperties& p) {
  ReadXlsxChildren(r, [&] {
    const UString& name = r.RecordLocalName();
    TDataConnectionTable table;
    const char16_t first = name.empty() ? u'\0' : name[0];
    if (first == u'x')
      table.TableIndex = r.GetAttributeAsInt(u"v", 0);
    else if (first == u's')
      table.TableName = r.GetAttribute(u"v");
    if (first == u'm' || first == u's' || first == u'x') p.Tables.push_back(std::move(table));
    Skip(r);
  });
}

void TXlsxDataConnectionLoader::ReadTextPr(TOpenXmlReader& r, TDataConnectionTextImportProperties& p) {
  p.PromptForFileName = r.GetAttributeAsBool(u"prompt", true);
  p.FileType = GetFileType(r.GetAttribute(u"fileType"));
  p.CharacterSet = r.GetAttribute(u"characterSet");
  p.FirstRow = r.GetAttributeAsInt(u"firstRow", 1);
  p.SourceFile = r.GetAttribute(u"sourceFile");
  p.IsDelimited = r.GetAttributeAsBool(u"delimited", true);
  p.DecimalSeparator = r.GetAttribute(u"decimal");
  if (p.DecimalSeparator.empty()) p.DecimalSeparator = u".";
  p.ThousandsSeparator = r.GetAttribute(u"thousands");
  if (p.ThousandsSeparator.empty()) p.ThousandsSeparator = u",";
  p.TabIsDelimiter = r.GetAttributeAsBool(u"tab", true);
  p.SpaceIsDelimiter = r.GetAttributeAsBool(u"space", false);
  p.CommaIsDelimiter = r.GetAttributeAsBool(u"comma", false);
  p.SemicolonIsDelimiter = r.GetAttributeAsBool(u"semicolon", false);
  p.ConsecutiveDelimiters = r.GetAttributeAsBool(u"consecutive", false);
  p.Qualifier = GetQualifier(r.GetAttribute(u"qualifier"));
  p.Delimiter = r.GetAttribute(u"delimiter");
  ReadXlsxChildren(r, [&] {
    if (r.RecordName() == u"textFields")
      ReadTextFields(r, p);
    else
      Skip(r);
  });
}

void TXlsxDataConnectionLoader::ReadTextFields(TOpenXmlReader& r, TDataConnectionTextImportProperties& p) {
  ReadXlsxChildren(r, [&] {
    if (r.RecordName() == u"textField")
      ReadTextField(r, p.TextFields.emplace_back());
    else
      Skip(r);
  });
}

void TXlsxDataConnectionLoader::ReadTextField(TOpenXmlReader& r, TDataConnectionTextField& f) {
  f.FieldType = GetFieldType(r.GetAttribute(u"type"));
  f.Position = r.GetAttributeAsInt(u"position", 0);
  Skip(r);
}

void TXlsxDataConnectionLoader::ReadParameters(TOpenXmlReader& r, TDataConnectionParameters& p) {
  ReadXlsxChildren(r, [&] {
    if (r.RecordName() == u"parameter")
      ReadParameter(r, p.Items.emplace_back());
    else
      Skip(r);
  });
}

void TXlsxDataConnectionLoader::ReadParameter(TOpenXmlReader& r, TDataConnectionParameter& p) {
  p.Name = r.GetAttribute(u"name");
  p.SqlType = r.GetAttributeAsInt(u"sqlType", 0);
  p.ParameterType = GetParameterType(r.GetAttribute(u"parameterType"));
  p.RefreshOnChange = r.GetAttributeAsBool(u"refreshOnChange", false);
  p.Prompt = r.GetAttribute(u"prompt");
  if (r.HasAttribute(u"boolean")) p.AsBoolean = r.GetAttributeAsBool(u"boolean", false);
  if (r.HasAttribute(u"double")) p.AsDouble = r.GetAttributeAsDouble(u"double", 0);
  if (r.HasAttribute(u"integer")) p.AsInteger = r.GetAttributeAsInt(u"integer", 0);
  p.AsString = r.GetAttribute(u"string");
  p.AsCell = r.GetAttribute(u"cell");
  Skip(r);
}

// ---------------------------------------------------------------------------
// Writing

UString TXlsxDataConnectionWriter::WriteConnections(const IDataConnections* connections, bool strict) const {
  if (connections == nullptr) return UString();
  TMemoryStream stream;
  TOpenXmlWriter w(nullptr, false, TOpenXmlNamespaces::GetNamespaces(strict));
  w.CreatePart(stream, false);
  WritePart(w, *connections);
  w.Flush();
  const std::vector<uint8_t>& bytes = stream.Data();
  return platform::Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

void TXlsxDataConnectionWriter::WritePart(TOpenXmlWriter& w, const IDataConnections& list) {
  w.WriteStartDocument(u"connections", false);
  WriteConnections(w, list);
  w.WriteEndDocument();
}

void TXlsxDataConnectionWriter::WriteConnections(TOpenXmlWriter& w, const IDataConnections& list) {
  for (int32_t i = 0; i < list.Count(); ++i) WriteOneConnection(w, list.Item(i));
}

void TXlsxDataConnectionWriter::WriteOneConnection(TOpenXmlWriter& w, const TDataConnection& c) {
  w.WriteStartElement(u"connection", false);
  w.WriteAtt(u"id", c.ID, int64_t(0));
  w.WriteAtt(u"sourceFile", c.SourceFile, true);
  w.WriteAtt(u"odcFile", c.OdcFile, true);
  w.WriteAtt(u"keepAlive", c.KeepAlive, false);
  w.WriteAtt(u"interval", c.Interval, int64_t(0));
  w.WriteAtt(u"name", c.Name, true);
  w.WriteAtt(u"description", c.Description, true);
  w.WriteAtt(u"type", int32_t(c.ConnectionType), 0);
  w.WriteAtt(u"reconnectionMethod", int32_t(c.ReconnectionMethod), 1);
  w.WriteAtt(u"refreshedVersion", int32_t(c.RefreshedVersion));
  w.WriteAtt(u"minRefreshableVersion", int32_t(c.MinRefreshableVersion), 0);
  w.WriteAtt(u"savePassword", c.SavePassword, false);
  w.WriteAtt(u"new", c.IsNew, false);
  w.WriteAtt(u"deleted", c.Deleted, false);
  w.WriteAtt(u"onlyUseConnectionFile", c.OnlyUseConnectionFile, false);
  w.WriteAtt(u"background", c.Background, false);
  w.WriteAtt(u"refreshOnLoad", c.RefreshOnLoad, false);
  w.WriteAtt(u"saveData", c.SaveData, false);
  if (c.Credentials != TDataConnectionCredentialMethod::Integrated)
    w.WriteAtt(u"credentials", GetCredentials(c.Credentials));
  w.WriteAtt(u"singleSignOnId", c.SingleSignOnId, true);

  if (c.DbProperties) {
    WriteDbPr(w, *c.DbProperties);
  } else if ((c.ConnectionType == TDataConnectionType::CustomOLEDB || c.ConnectionType == TDataConnectionType::Text) &&
             !c.WebQueryProperties && !c.TextImportProperties) {
    WriteDbPr(w, TDataConnectionDbProperties{});
  }
  if (c.OlapProperties) WriteOlapPr(w, *c.OlapProperties);
  if (c.WebQueryProperties) WriteWebPr(w, *c.WebQueryProperties);
  if (c.TextImportProperties) WriteTextPr(w, *c.TextImportProperties);
  if (c.Parameters && !c.Parameters->Items.empty()) WriteParameters(w, *c.Parameters);
  w.WriteEndElement();
}

void TXlsxDataConnectionWriter::WriteDbPr(TOpenXmlWriter& w, const TDataConnectionDbProperties& p) {
  w.WriteStartElement(u"dbPr", false);
  w.WriteAtt(u"connection", p.Connection, false);
  w.WriteAtt(u"command", p.Command, false);
  w.WriteAtt(u"serverCommand", p.ServerCommand, true);
  w.WriteAtt(u"commandType", p.CommandType, 2);
  w.WriteEndElement();
}

void TXlsxDataConnectionWriter::WriteOlapPr(TOpenXmlWriter& w, const TDataConnectionOlapProperties& p) {
  w.WriteStartElement(u"olapPr", false);
  w.WriteAtt(u"local", p.Local, false);
  w.WriteAtt(u"localConnection", p.LocalConnection, true);
  w.WriteAtt(u"localRefresh", p.LocalRefresh, true);
  w.WriteAtt(u"sendLocale", p.SendLocale, false);
  w.WriteAtt(u"rowDrillCount", p.RowDrillCount, 0);
  w.WriteAtt(u"serverFill", p.ServerFill, true);
  w.WriteAtt(u"serverNumberFormat", p.ServerNumberFormat, true);
  w.WriteAtt(u"serverFont", p.ServerFont, true);
  w.WriteAtt(u"serverFontColor", p.ServerFontColor, true);
  w.WriteEndElement();
}

void TXlsxDataConnectionWriter::WriteWebPr(TOpenXmlWriter& w, const TDataConnectionWebQueryProperties& p) {
  w.WriteStartElement(u"webPr", false);
  w.WriteAtt(u"xml", p.Xml, false);
  w.WriteAtt(u"sourceData", p.SourceData, false);
  w.WriteAtt(u"parsePre", p.ParsePre, false);
  w.WriteAtt(u"consecutive", p.ConsecutiveDelimiters, false);
  w.WriteAtt(u"firstRow", p.FirstRow, false);
  w.WriteAtt(u"xl97", p.Xl97, false);
  w.WriteAtt(u"textDates", p.TextDates, false);
  w.WriteAtt(u"xl2000", p.Xl2000, false);
  w.WriteAtt(u"url", p.Url, true);
  w.WriteAtt(u"post", p.Post, true);
  w.WriteAtt(u"htmlTables", p.HtmlTables, false);
  if (p.HtmlFormat != TDataConnectionHtmlFormat::None) w.WriteAtt(u"htmlFormat", GetHtmlFormat(p.HtmlFormat));
  w.WriteAtt(u"editPage", p.EditPage, true);
  WriteTables(w, p);
  w.WriteEndElement();
}

void TXlsxDataConnectionWriter::WriteTables(TOpenXmlWriter& w, const TDataConnectionWebQueryProperties& p) {
  if (p.Tables.empty()) return;
  w.WriteStartElement(u"tables", false);
  w.WriteAtt(u"count", int32_t(p.Tables.size()));
  for (const TDataConnectionTable& t : p.Tables) {
    if (t.TableName) {
      w.WriteStartElement(u"s", false);
      w.WriteAtt(u"v", *t.TableName);
    } else if (t.TableIndex) {
      w.WriteStartElement(u"x", false);
      w.WriteAtt(u"v", *t.TableIndex);
    } else {
      w.WriteStartElement(u"m", false);
    }
    w.WriteEndElement();
  }
  w.WriteEndElement();
}

void TXlsxDataConnectionWriter::WriteTextPr(TOpenXmlWriter& w, const TDataConnectionTextImportProperties& p) {
  w.WriteStartElement(u"textPr", false);
  w.WriteAtt(u"prompt", p.PromptForFileName, true);
  if (p.FileType != TDataConnectionFileType::Windows) w.WriteAtt(u"fileType", GetFileType(p.FileType));
  w.WriteAtt(u"characterSet", p.CharacterSet, true);
  w.WriteAtt(u"firstRow", p.FirstRow, 1);
  w.WriteAtt(u"sourceFile", p.SourceFile, true);
  w.WriteAtt(u"delimited", p.IsDelimited, true);
  if (p.DecimalSeparator != u".") w.WriteAtt(u"decimal", p.DecimalSeparator, true);
  if (p.ThousandsSeparator != u",") w.WriteAtt(u"thousands", p.ThousandsSeparator, true);
  w.WriteAtt(u"tab", p.TabIsDelimiter, true);
  w.WriteAtt(u"space", p.SpaceIsDelimiter, false);
  w.WriteAtt(u"comma", p.CommaIsDelimiter, false);
  w.WriteAtt(u"semicolon", p.SemicolonIsDelimiter, false);
  w.WriteAtt(u"consecutive", p.ConsecutiveDelimiters, false);
  if (p.Qualifier != TDataConnectionQualifier::DoubleQuote) w.WriteAtt(u"qualifier", GetQualifier(p.Qualifier));
  w.WriteAtt(u"delimiter", p.Delimiter, true);
  WriteTextFields(w, p);
  w.WriteEndElement();
}

void TXlsxDataConnectionWriter::WriteTextFields(TOpenXmlWriter& w, const TDataConnectionTextImportProperties& p) {
  if (p.TextFields.empty()) return;
  w.WriteStartElement(u"textFields", false);
  w.WriteAtt(u"count", int32_t(p.TextFields.size()));
  for (const TDataConnectionTextField& f : p.TextFields) WriteTextField(w, f);
  w.WriteEndElement();
}

void TXlsxDataConnectionWriter::WriteTextField(TOpenXmlWriter& w, const TDataConnectionTextField& f) {
  w.WriteStartElement(u"textField", false);
  if (f.FieldType != TDataConnectionFieldType::General) w.WriteAtt(u"type", GetFieldType(f.FieldType));
  w.WriteAtt(u"position", f.Position, 0);
  w.WriteEndElement();
}

void TXlsxDataConnectionWriter::WriteParameters(TOpenXmlWriter& w, const TDataConnectionParameters& p) {
  w.WriteStartElement(u"parameters", false);
  w.WriteAtt(u"count", int32_t(p.Items.size()));
  for (const TDataConnectionParameter& parameter : p.Items) WriteParameter(w, parameter);
  w.WriteEndElement();
}

void TXlsxDataConnectionWriter::WriteParameter(TOpenXmlWriter& w, const TDataConnectionParameter& p) {
  w.WriteStartElement(u"parameter", false);
  w.WriteAtt(u"name", p.Name, true);
  w.WriteAtt(u"sqlType", p.SqlType, 0);
  if (p.ParameterType != TDataConnectionParameterType::Prompt)
    w.WriteAtt(u"parameterType", GetParameterType(p.ParameterType));
  w.WriteAtt(u"refreshOnChange", p.RefreshOnChange, false);
  w.WriteAtt(u"prompt", p.Prompt, true);
  if (p.AsBoolean) w.WriteAtt(u"boolean", *p.AsBoolean);
  if (p.AsDouble) w.WriteAtt(u"double", *p.AsDouble);
  if (p.AsInteger) w.WriteAtt(u"integer", *p.AsInteger);
  w.WriteAtt(u"string", p.AsString, true);
  w.WriteAtt(u"cell", p.AsCell, true);
  w.WriteEndElement();
}

TDataConnectionCredentialMethod TXlsxDataConnectionLoader::GetCredentials(std::u16string_view word) {
  return FromWord(CredentialWords, word, TDataConnectionCredentialMethod::Integrated);
}
TDataConnectionHtmlFormat TXlsxDataConnectionLoader::GetHtmlFormat(std::u16string_view word) {
  return FromWord(HtmlFormatWords, word, TDataConnectionHtmlFormat::None);
}
TDataConnectionQualifier TXlsxDataConnectionLoader::GetQualifier(std::u16string_view word) {
  return FromWord(QualifierWords, word, TDataConnectionQualifier::DoubleQuote);
}
TDataConnectionFileType TXlsxDataConnectionLoader::GetFileType(std::u16string_view word) {
  return FromWord(FileTypeWords, word, TDataConnectionFileType::Windows);
}
TDataConnectionFieldType TXlsxDataConnectionLoader::GetFieldType(std::u16string_view word) {
  return FromWord(FieldTypeWords, word, TDataConnectionFieldType::General);
}
TDataConnectionParameterType TXlsxDataConnectionLoader::GetParameterType(std::u16string_view word) {
  return FromWord(ParameterTypeWords, word, TDataConnectionParameterType::Prompt);
}

UString TXlsxDataConnectionWriter::GetCredentials(TDataConnectionCredentialMethod m) {
  return ToWord(CredentialWords, m);
}
UString TXlsxDataConnectionWriter::GetHtmlFormat(TDataConnectionHtmlFormat f) { return ToWord(HtmlFormatWords, f); }
UString TXlsxDataConnectionWriter::GetQualifier(TDataConnectionQualifier q) { return ToWord(QualifierWords, q); }
UString TXlsxDataConnectionWriter::GetFileType(TDataConnectionFileType t) { return ToWord(FileTypeWords, t); }
UString TXlsxDataConnectionWriter::GetFieldType(TDataConnectionFieldType t) { return ToWord(FieldTypeWords, t); }
UString TXlsxDataConnectionWriter::GetParameterType(TDataConnectionParameterType t) {
  return ToWord(ParameterTypeWords, t);
}

// ---------------------------------------------------------------------------
// The kept part in a package

void TXlsxRecordLoader::ReadConnections(TWorkbookGlobals& Globals) {
  Globals.XlsxConnections.clear();
  const std::vector<uint8_t> bytes = DataStream.GetPart(
      DataStream.GetWorkbookUri(), OpenXmlNamespaces->Get(TOfficeNamespace::ConnectionsRelationshipType), 0, 0);
  if (!bytes.empty()) Globals.XlsxConnections = DecodePart(bytes);
}

void TXlsxRecordWriter::WriteConnections() {
  const UString& text = Get_Globals().XlsxConnections;
  if (text.empty()) return;
  DataStream.CreatePart(TOpenXmlNamespaces::ConnectionsURI().ToString(), ConnectionsContentType);
  DataStream.CreateRelationshipFromUri(TOpenXmlNamespaces::WorkbookURI().ToString(),
                                       OpenXmlNamespaces.Get(TOfficeNamespace::ConnectionsRelationshipType));
  DataStream.WriteRaw(text);
}

}  // namespace dedodiv
