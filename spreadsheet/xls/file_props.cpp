// Custom document properties: the two indexes and the "property" elements
// of a custom-properties part.

#include "spreadsheet/xls/file_props.h"

#include <algorithm>

#include "spreadsheet/core/base64_uri.h"
#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/package/open_xml_names.h"
#include "spreadsheet/package/open_xml_writer.h"

namespace dedodiv {

namespace {

// The value element of each type, in the property-types namespace.
struct TTypeElement {
  TDocumentCustomPropertyType Type;
  std::u16string_view Name;
};
constexpr TTypeElement TypeElements[] = {
    {TDocumentCustomPropertyType::String, u"lpwstr"},  {TDocumentCustomPropertyType::Double, u"r8"},
    {TDocumentCustomPropertyType::Long, u"i4"},        {TDocumentCustomPropertyType::Boolean, u"bool"},
    {TDocumentCustomPropertyType::DateTime, u"filetime"}, {TDocumentCustomPropertyType::Blob, u"blob"},
};

std::u16string_view ValueElement(const TDocumentCustomProperty& p) {
  for (const TTypeElement& e : TypeElements)
    if (e.Type == p.PropType) return e.Name;
  return p.PropTypeStr.empty() ? std::u16string_view(u"lpwstr") : std::u16string_view(p.PropTypeStr);
}

}  // namespace

std::unique_ptr<TCoreFileProps> TCoreFileProps::FromOle2(const TOlePropertyReader& oleProperty) {
  auto core = std::make_unique<TCoreFileProps>();
  core->HasLastModified = false;
  core->HasCreationDate = false;
  core->HasModifiedDate = false;
  core->HasNameOfCreatingApplication = false;
  if (!oleProperty) return core;
  core->Title = oleProperty(TPropertyId::Title);
  core->Subject = oleProperty(TPropertyId::Subject);
  core->Creator = oleProperty(TPropertyId::Author);
  core->Keywords = oleProperty(TPropertyId::Keywords);
  core->Description = oleProperty(TPropertyId::Comments);
  core->LastModifiedBy = oleProperty(TPropertyId::LastSavedBy);
  core->Revision = oleProperty(TPropertyId::RevisionNumber);
  core->LastPrintedDate = oleProperty(TPropertyId::LastPrinted);
  core->CreationDate = oleProperty(TPropertyId::CreateTimeDate);
  core->ModifiedDate = oleProperty(TPropertyId::LastSavedTimeDate);
  core->NameOfCreatingApplication = oleProperty(TPropertyId::NameOfCreatingApplication);
  core->Category = oleProperty(TPropertyId::Category);
  core->Status = oleProperty(TPropertyId::Status);
  core->Version = oleProperty(TPropertyId::Version);
  return core;
}

std::unique_ptr<TCoreFileProps> TCoreFileProps::FromOle2(const TDrawingWorkbook* /*workbook*/) {
  return FromOle2(TOlePropertyReader());
}

std::unique_ptr<TExtendedFileProps> TExtendedFileProps::FromOle2(const TOlePropertyReader& oleProperty,
                                                                 const TDocumentCustomProperty& linkBase) {
  auto extended = std::make_unique<TExtendedFileProps>();
  if (oleProperty) {
    extended->Manager = oleProperty(TPropertyId::Manager);
    extended->Company = oleProperty(TPropertyId::Company);
    extended->Template = oleProperty(TPropertyId::Template);
  }
  extended->HyperlinkBase = GetLinkBaseString(linkBase);
  return extended;
}

std::unique_ptr<TExtendedFileProps> TExtendedFileProps::FromOle2(const TDrawingWorkbook* /*workbook*/) {
  return FromOle2(TOlePropertyReader(), TDocumentCustomProperty::Get_Empty());
}

UString TExtendedFileProps::GetLinkBaseString(const TDocumentCustomProperty& property) {
  bool ok = true;
  TBytes bytes = TryConvertFromBase64String(property.Value, ok);
  if (!ok) return UString();
  bytes.resize(bytes.size() & ~size_t(1));
  while (bytes.size() >= 2 && bytes[bytes.size() - 1] == 0 && bytes[bytes.size() - 2] == 0)
    bytes.resize(bytes.size() - 2);
  UString text;
  text.reserve(bytes.size() / 2);
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) text += char16_t(bytes[i] | (bytes[i + 1] << 8));
  return text;
}

TDocumentCustomPropertyType TCustomFileProps::TypeOfValueElement(std::u16string_view localName) {
  for (const TTypeElement& e : TypeElements)
    if (e.Name == localName) return e.Type;
  return TDocumentCustomPropertyType::Unknown;
}

void TCustomFileProps::Store(TDocumentCustomProperty property) {
  if (property.FmtId.empty()) property.FmtId = UserDefinedFmtId;
  const TKey key{property.PId, property.FmtId};
  // The entry of the same name elsewhere, and the name of the entry
  // replaced here, are stale now.
  const auto byName = FByName.find(property.Name);
  if (byName != FByName.end() && byName->second != key) FById.erase(byName->second);
  const auto old = FById.find(key);
  if (old != FById.end() && old->second.Name != property.Name) FByName.erase(old->second.Name);
  FByName[property.Name] = key;
  FById[key] = std::move(property);
}

void TCustomFileProps::Add(const UString& name, const UString& fmtid, int32_t pid, const UString& linkTarget,
                           TDocumentCustomPropertyType propType, const UString& value, const UString& propTypeStr) {
  Store(TDocumentCustomProperty::Create(name, fmtid, pid, linkTarget, propType, value, propTypeStr));
}

TDocumentCustomProperty TCustomFileProps::GetProperty(const UString& name) const {
  const auto found = FByName.find(name);
  if (found == FByName.end()) return TDocumentCustomProperty::Get_Empty();
  const auto property = FById.find(found->second);
  return property == FById.end() ? TDocumentCustomProperty::Get_Empty() : property->second;
}

void TCustomFileProps::SetProperty(const UString& name, TDocumentCustomPropertyType propType, const UString& value,
                                   int32_t pid) {
  if (value.empty()) {
    FByName.erase(name);
    for (auto it = FById.begin(); it != FById.end();) {
      if (String_Equals(it->second.Name, name, StringComparison::OrdinalIgnoreCase)) {
        FByName.erase(it->second.Name);
        it = FById.erase(it);
      } else {
        ++it;
      }
    }
    return;
  }
  if (pid < 2) {
    const TDocumentCustomProperty existing = GetProperty(name);
    if (!existing.IsEmpty() && existing.FmtId == UserDefinedFmtId && existing.PId >= 2) {
      pid = existing.PId;
    } else {
      pid = 2;
      for (const auto& [key, property] : FById)
        if (key.second == UserDefinedFmtId) pid = std::max(pid, key.first + 1);
    }
  }
  Store(TDocumentCustomProperty::Create(name, UserDefinedFmtId, pid, UString(), propType, value));
}

std::vector<UString> TCustomFileProps::AllProperties() const {
  std::vector<UString> names;
  names.reserve(FById.size());
  for (const auto& [key, property] : FById) names.push_back(property.Name);
  return names;
}

void TCustomFileProps::Save(TOpenXmlWriter& writer) const {
  int32_t nextId = 2;
  for (const auto& [key, property] : FById) nextId = std::max(nextId, key.first + 1);
  const UString& vt = writer.OpenXmlNamespaces->PropertiesVTypeNamespace;
  for (const auto& [key, property] : FById) {
    writer.WriteStartElement(u"property", false);
    writer.WriteAtt(u"fmtid", property.FmtId);
    writer.WriteAtt(u"pid", property.PId >= 2 ? property.PId : nextId++);
    writer.WriteAtt(u"name", property.Name, true);
    writer.WriteAtt(u"linkTarget", property.LinkTarget, true);
    writer.WriteElement(ValueElement(property), property.Value, false, u"vt", vt);
    writer.WriteEndElement();
  }
}

}  // namespace dedodiv
