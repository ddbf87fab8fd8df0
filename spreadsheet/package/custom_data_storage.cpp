// The list of custom XML documents and its part numbering.

#include "spreadsheet/package/custom_data_storage.h"

#include <limits>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/encodings.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/core/xml_encoding.h"
#include "spreadsheet/package/open_xml_names.h"
#include "spreadsheet/package/open_xml_reader.h"
#include "spreadsheet/package/xml_writer.h"

namespace dedodiv {

namespace {

// The file name of a part name without its folder and extension.
std::u16string_view FileStem(std::u16string_view uri) {
  const size_t slash = uri.rfind(u'/');
  if (slash != std::u16string_view::npos) uri.remove_prefix(slash + 1);
  const size_t dot = uri.rfind(u'.');
  if (dot != std::u16string_view::npos) uri = uri.substr(0, dot);
  return uri;
}

constexpr char16_t TransitionalCustomXmlNamespace[] = u"http://schemas.openxmlformats.org/officeDocument/2006/customXml";
constexpr char16_t StrictCustomXmlNamespace[] = u"http://purl.oclc.org/ooxml/officeDocument/customXml";

// An attribute value as the XML writer escapes it.
UString EscapeAttribute(const UString& s) {
  bool preserve = false, lastWs = false;
  size_t start = 0;
  return TXmlWriter::NeedsEscape(s, preserve, lastWs, start, false, true) ? TXmlWriter::DoEscape(s, start, true, true)
                                                                          : s;
}

int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// A GUID written "{8-4-4-4-12}"; EConvertError for any other text.
TGUID ParseGuid(const UString& text) {
  const auto fail = [&]() -> TGUID { throw EConvertError(u"'" + text + u"' is not a valid GUID value"); };
  if (text.size() != 38 || text.front() != u'{' || text.back() != u'}') return fail();
  uint8_t bytes[16];
  size_t b = 0;
  for (size_t i = 1; i < 37;) {
    if (i == 9 || i == 14 || i == 19 || i == 24) {
      if (text[i] != u'-') return fail();
      ++i;
      continue;
    }
    const int hi = HexDigit(text[i]), lo = HexDigit(text[i + 1]);
    if (hi < 0 || lo < 0) return fail();
    bytes[b++] = uint8_t(hi << 4 | lo);
    i += 2;
  }
  TGUID g;
  g.D1 = uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
  g.D2 = uint16_t(bytes[4] << 8 | bytes[5]);
  g.D3 = uint16_t(bytes[6] << 8 | bytes[7]);
  for (int i = 0; i < 8; ++i) g.D4[i] = bytes[8 + i];
  return g;
}

const UString& CustomXmlAttribute(TOpenXmlReader& r, std::u16string_view name) {
  const UString& strict = r.GetAttribute(name, StrictCustomXmlNamespace);
  return strict.empty() ? r.GetAttribute(name, TransitionalCustomXmlNamespace) : strict;
}

}  // namespace

std::unique_ptr<TCustomDataStorage> TCustomDataStorage::Create(const TGUID& aId, const UString& aXml,
                                                               const std::vector<UString>& Schemas,
                                                               const TOpenXmlNamespaces& OpenXmlNamespaces) {
  auto storage = std::make_unique<TCustomDataStorage>(UString(), XMLStringToByteArray(aXml));
  storage->CustomDataStorageProps.push_back(
      std::make_unique<TCustomDataStorageProp>(UString(), GetPropXml(aId, Schemas, OpenXmlNamespaces)));
  return storage;
}

UString TCustomDataStorage::GetPropXml(const TGUID& aId, const std::vector<UString>& Schemas,
                                       const TOpenXmlNamespaces& OpenXmlNamespaces) {
  // The custom-XML namespace item-properties parts are written in, and the
  // one ParseProps reads the id and the schemas from.
  UString xml = u"<ds:datastoreItem xmlns:ds=\"" + EscapeAttribute(OpenXmlNamespaces.CustomXmlNamespace) +
                u"\" ds:itemID=\"{" + GuidToStringD(aId) + u"}\"><ds:schemaRefs>";
  for (const UString& schema : Schemas) xml += u"<ds:schemaRef ds:uri=\"" + EscapeAttribute(schema) + u"\"/>";
  return xml + u"</ds:schemaRefs></ds:datastoreItem>";
}

UString TCustomDataStorage::XMLAsString() const {
  int32_t bomLength = 0;
  const TEncodingPtr encoding =
      XmlDeclUtil::GetEncodingFromBytes(XML, TEncoding::Shared(TUTF8EncodingNoBom::Instance()), bomLength);
  if (bomLength < 0 || size_t(bomLength) > XML.size()) bomLength = 0;
  return encoding->GetString(std::span<const uint8_t>(XML.data() + bomLength, XML.size() - size_t(bomLength)));
}

std::vector<uint8_t> TCustomDataStorage::XMLStringToByteArray(const UString& aXml) {
  UString text = aXml;
  const TEncodingPtr encoding =
      XmlDeclUtil::GetEncodingFromXmlDeclaration(text, TEncoding::Shared(TUTF8EncodingNoBom::Instance()));
  return encoding->GetBytes(text);
}

TCustomXmlPart TCustomDataStorage::ToCustomXmlPart() const {
  TGUID id;
  std::vector<UString> schemas;
  ParseProps(id, schemas);
  return TCustomXmlPart::Create(id, XMLAsString(), schemas);
}

void TCustomDataStorage::ParseProps(TGUID& Id, std::vector<UString>& Schemas) const {
  Id = NewGuid();
  Schemas.clear();
  if (CustomDataStorageProps.empty()) return;
  UString text = CustomDataStorageProps.front()->XML;
  // The text is read as UTF-8: a declaration naming another encoding would
  // no longer be true.
  if (text.starts_with(u"<?xml")) {
    const size_t end = text.find(u"?>");
    text.erase(0, end == UString::npos ? text.size() : end + 2);
  }
  auto stream = TMemoryStream_Create(TUTF8EncodingNoBom::Instance().GetBytes(text));
  std::unique_ptr<TOpenXmlReader> r = TOpenXmlReader::CreateFromSimpleStream(*stream, false);
  if (!r->NextTag() || r->RecordLocalName() != u"datastoreItem") return;
  const UString itemId = CustomXmlAttribute(*r, u"itemID");
  if (!itemId.empty()) Id = ParseGuid(itemId);
  if (r->IsSimpleTag()) return;
  r->NextTag();
  while (!r->Eof() && !r->AtEndElement()) {
    if (r->RecordLocalName() != u"schemaRefs") {
      r->FinishTagAndIgnoreChildren();
      continue;
    }
    if (r->IsSimpleTag()) {
      r->NextTag();
      continue;
    }
    const UString start = r->RecordRawName();
    r->NextTag();
    while (!r->Eof() && !r->AtEndElement(start)) {
      if (r->RecordLocalName() == u"schemaRef") {
        const UString uri = CustomXmlAttribute(*r, u"uri");
        if (!uri.empty()) Schemas.push_back(uri);
      }
      r->FinishTagAndIgnoreChildren();
    }
    r->NextTag();
  }
}

void TCustomDataStorageList::RemoveAt(int32_t index) {
  GetItems(index);
  FList.erase(FList.begin() + index);
}

TCustomDataStorage& TCustomDataStorageList::GetItems(int32_t index) const {
  if (index < 0 || index >= Get_Count()) throw ERangeError(u"Index out of bounds");
  return *FList[static_cast<size_t>(index)];
}

int32_t TCustomDataStorageList::GetItemNumber(std::u16string_view baseFileName, int32_t MaxId,
                                              std::u16string_view fn) {
  if (!StartsWith(fn, baseFileName, StringComparison::OrdinalIgnoreCase)) return MaxId;
  const std::u16string_view rest = fn.substr(baseFileName.size());
  if (rest.empty() || rest.size() > 11) return MaxId;
  int64_t n = 0;
  size_t i = 0;
  const bool negative = rest[0] == u'-';
  if (negative || rest[0] == u'+') i = 1;
  if (i == rest.size()) return MaxId;
  for (; i < rest.size(); ++i) {
    if (rest[i] < u'0' || rest[i] > u'9') return MaxId;
    n = n * 10 + (rest[i] - u'0');
  }
  if (negative) n = -n;
  if (n > std::numeric_limits<int32_t>::max() || n < std::numeric_limits<int32_t>::min()) return MaxId;
  return n > MaxId ? static_cast<int32_t>(n) : MaxId;
}

int32_t TCustomDataStorageList::Get_MaxPartId() const {
  int32_t result = 0;
  for (const auto& item : FList) {
    if (item->PartUri.empty()) continue;
    result = GetItemNumber(u"item", result, FileStem(item->PartUri));
    for (const auto& prop : item->CustomDataStorageProps)
      if (!prop->PartUri.empty()) result = GetItemNumber(u"itemProps", result, FileStem(prop->PartUri));
  }
  return result;
}

}  // namespace dedodiv
