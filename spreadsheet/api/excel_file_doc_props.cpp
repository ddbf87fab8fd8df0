// Document properties through the workbook object. Two stores answer: the
// package store (TFileProps: the core, extended and custom sets, each
// optional), which the package reader fills and the package writer writes,
// and the property-set streams of the compound file an .xls was read from,
// read on first use and cached. Reads take the package store where it
// holds the property, else the streams; every write goes to the package
// store, which is first filled from the streams, so nothing the file holds
// is lost when a property is set. An .xls save carries the streams over as
// they are, but for the two times the save patches.

#include <algorithm>
#include <array>
#include <cmath>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/core/base64_uri.h"
#include "spreadsheet/core/convert.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/xls/file_props.h"
#include "spreadsheet/xls/ole2_file.h"
#include "spreadsheet/xls/ole2_properties.h"

namespace dedodiv {

namespace {

constexpr char16_t LinkBaseProperty[] = u"_PID_LINKBASE";

// The field of the package store that holds a standard property, with the
// flag that tells the writer to keep it; none for a property the store has
// no place for.
struct TPackageField {
  UString* Text = nullptr;
  bool* Flag = nullptr;
};

TPackageField FieldOf(TFileProps& props, TPropertyId id) {
  TCoreFileProps* core = props.Core.get();
  TExtendedFileProps* ext = props.Extended.get();
  auto inCore = [core](UString TCoreFileProps::*text, bool TCoreFileProps::*flag = nullptr) {
    if (core == nullptr) return TPackageField{};
    return TPackageField{&(core->*text), flag != nullptr ? &(core->*flag) : nullptr};
  };
  auto inExtended = [ext](UString TExtendedFileProps::*text) {
    return ext == nullptr ? TPackageField{} : TPackageField{&(ext->*text), nullptr};
  };
  switch (id) {
    case TPropertyId::Title: return inCore(&TCoreFileProps::Title);
    case TPropertyId::Subject: return inCore(&TCoreFileProps::Subject);
    case TPropertyId::Author: return inCore(&TCoreFileProps::Creator);
    case TPropertyId::Keywords: return inCore(&TCoreFileProps::Keywords);
    case TPropertyId::Comments: return inCore(&TCoreFileProps::Description);
    case TPropertyId::Template: return inExtended(&TExtendedFileProps::Template);
    case TPropertyId::LastSavedBy: return inCore(&TCoreFileProps::LastModifiedBy, &TCoreFileProps::HasLastModified);
    case TPropertyId::RevisionNumber: return inCore(&TCoreFileProps::Revision);
    case TPropertyId::LastPrinted: return inCore(&TCoreFileProps::LastPrintedDate);
    case TPropertyId::CreateTimeDate:
      return inCore(&TCoreFileProps::CreationDate, &TCoreFileProps::HasCreationDate);
    case TPropertyId::LastSavedTimeDate:
      return inCore(&TCoreFileProps::ModifiedDate, &TCoreFileProps::HasModifiedDate);
    case TPropertyId::NameOfCreatingApplication:
      return inCore(&TCoreFileProps::NameOfCreatingApplication, &TCoreFileProps::HasNameOfCreatingApplication);
    case TPropertyId::Category: return inCore(&TCoreFileProps::Category);
    case TPropertyId::Manager: return inExtended(&TExtendedFileProps::Manager);
    case TPropertyId::Company: return inExtended(&TExtendedFileProps::Company);
    case TPropertyId::LinksBase: return inExtended(&TExtendedFileProps::HyperlinkBase);
    case TPropertyId::Status: return inCore(&TCoreFileProps::Status);
    case TPropertyId::Version: return inCore(&TCoreFileProps::Version);
    default: return TPackageField{};
  }
}

// A date and time as package properties hold them (the date-time forms of
// W3CDTF): YYYY-MM-DDThh:mm, optional seconds with an optional fraction,
// and an optional zone (Z or +hh:mm). Other text in a date property makes
// a package that readers refuse.
bool IsPackageDateTime(const UString& text) {
  size_t pos = 0;
  auto number = [&](size_t digits, int32_t lowest, int32_t highest) {
    if (pos + digits > text.size()) return false;
    int32_t value = 0;
    for (size_t i = 0; i < digits; ++i) {
      const char16_t c = text[pos + i];
      if (c < u'0' || c > u'9') return false;
      value = value * 10 + (c - u'0');
    }
    pos += digits;
    return value >= lowest && value <= highest;
  };
  auto skip = [&](char16_t c) {
    if (pos >= text.size() || text[pos] != c) return false;
    ++pos;
    return true;
  };
  if (!(number(4, 0, 9999) && skip(u'-') && number(2, 1, 12) && skip(u'-') && number(2, 1, 31) && skip(u'T') &&
        number(2, 0, 23) && skip(u':') && number(2, 0, 59)))
    return false;
  if (skip(u':')) {
    if (!number(2, 0, 59)) return false;
    if (skip(u'.')) {
      const size_t start = pos;
      while (pos < text.size() && text[pos] >= u'0' && text[pos] <= u'9') ++pos;
      if (pos == start) return false;
    }
  }
  if (pos == text.size() || skip(u'Z')) return pos == text.size();
  if (!skip(u'+') && !skip(u'-')) return false;
  return number(2, 0, 23) && skip(u':') && number(2, 0, 59) && pos == text.size();
}

// Whether a custom property's text can stand in the value element of its
// type; a package with other text there is refused by its readers.
bool FitsItsType(TDocumentCustomPropertyType type, const UString& value) {
  switch (type) {
    case TDocumentCustomPropertyType::Long: {
      int32_t number = 0;
      return ZozMisc::TryParse(value, number);
    }
    case TDocumentCustomPropertyType::Double: {
      double number = 0;
      return TryParseDouble(value, TNumberChars{u'.', 0}, number) && std::isfinite(number);
    }
    case TDocumentCustomPropertyType::Boolean:
      return value == u"true" || value == u"false" || value == u"1" || value == u"0";
    case TDocumentCustomPropertyType::DateTime: return IsPackageDateTime(value);
    case TDocumentCustomPropertyType::Blob: {
      bool ok = true;
      TryConvertFromBase64String(value, ok);
      return ok;
    }
    default: return true;
  }
}

bool IsDateProperty(TPropertyId id) {
  return id == TPropertyId::CreateTimeDate || id == TPropertyId::LastSavedTimeDate || id == TPropertyId::LastPrinted;
}

}  // namespace

namespace {

constexpr char16_t SummaryStream[] = u"\x05SummaryInformation";
constexpr char16_t DocumentSummaryStream[] = u"\x05" u"DocumentSummaryInformation";

// Selects a stream of the root (an embedded object's own property set,
// further down, is not the workbook's).
bool SelectRootStream(TOle2File& file, const UString& name) {
  const TDirEntryList dirs = file.ListDirs(false);
  if (dirs.empty()) return false;
  return file.SelectStream(UString(1, u'\0') + dirs[0].Name + u'\0' + name, true);
}

// Whether a property holds something worth listing.
bool PropHasValue(const std::vector<TOleProperty>& values) {
  if (values.empty()) return false;
  if (values.size() >= 2) return true;
  switch (values[0].OleType) {
    case TOlePropertyType::Empty: return false;
    case TOlePropertyType::StringValue: return !values[0].ToString().empty();
    default: return true;
  }
}

}  // namespace

TOle2Properties* DAziZada::LoadOleProps(bool isExtended) const {
  std::unique_ptr<TOle2Properties>& field = isExtended ? FOle2ExtProperties : FOle2StdProperties;
  if (field) return field.get();
  if (!FOtherStreams) return nullptr;
  TMemoryStream memory;
  memory.WriteAll(FOtherStreams->data(), int64_t(FOtherStreams->size()));
  memory.SetPosition(0);
  TOle2File file(memory);
  if (!SelectRootStream(file, isExtended ? DocumentSummaryStream : SummaryStream)) return nullptr;
  // Cached only once read whole: a set that fails is read (and fails)
  // again rather than answering from what was read before the failure.
  auto set = std::make_unique<TOle2Properties>();
  set->Load(file, isExtended, 0);
  field = std::move(set);
  return field.get();
}

UString DAziZada::GetStandardOLEProperty(TPropertyId propertyId) const {
  const int32_t id = int32_t(propertyId);
  if (id < 0) return UString();
  const bool isExtended = id >= 65535;
  const TOle2Properties* set = LoadOleProps(isExtended);
  return set == nullptr ? UString() : set->GetValueAsString(uint32_t(isExtended ? id - 65535 : id));
}

void DAziZada::EnsureCustomPropsXls() const {
  if (FFileProps->Custom || !FOtherStreams) return;
  TMemoryStream memory;
  memory.WriteAll(FOtherStreams->data(), int64_t(FOtherStreams->size()));
  memory.SetPosition(0);
  TOle2File file(memory);
  if (!SelectRootStream(file, DocumentSummaryStream)) return;
  TOle2Properties set;
  // The second section holds the user-defined properties.
  set.Load(file, true, 1);
  const TPropertyList& list = set.PropertyList();
  const auto dictionary = list.find(0);
  if (list.size() < 2 || dictionary == list.end() || dictionary->second.Value.empty()) return;
  auto custom = std::make_unique<TCustomFileProps>();
  for (const TOleProperty& name : dictionary->second.Value) {
    if (name.AsString.empty()) continue;
    const auto value = list.find(name.Id);
    if (value == list.end() || name.Id == 0) continue;
    UString text;
    const TDocumentCustomPropertyType type = TOle2Properties::GetPropType(value->second, text);
    if (type == TDocumentCustomPropertyType::Unknown) continue;
    custom->Add(name.AsString, UString(), int32_t(name.Id), UString(), type, text);
  }
  FFileProps->Custom = std::move(custom);
}

UString DAziZada::GetStandardProperty(TPropertyId propertyId) const {
  if (const UString* text = FieldOf(*FFileProps, propertyId).Text) return *text;
  if (propertyId == TPropertyId::LinksBase && !FFileProps->Extended) {
    try {
      return TExtendedFileProps::GetLinkBaseString(GetCustomProperty(LinkBaseProperty));
    } catch (const EDedoDivException&) {
      return UString();
    }
  }
  return GetStandardOLEProperty(propertyId);
}

bool DAziZada::IsPropSeteable(TPropertyId propertyId) {
  const int32_t id = int32_t(propertyId);
  return (id >= 2 && id <= 8) || id == 12 || id == 65537 || id == 65549 || id == 65550 || id == 65555 ||
         id == 65562 || id == 65564;
}

std::vector<TPropertyId> DAziZada::GetUsedStandardProperties(bool returnOnlySeteable) const {
  std::vector<TPropertyId> used;
  if (!FFileProps->Core && !FFileProps->Extended) {
    // The property-set streams, by id.
    for (const bool isExtended : {false, true}) {
      const TOle2Properties* set = LoadOleProps(isExtended);
      if (set == nullptr) continue;
      for (const auto& [id, value] : set->PropertyList()) {
        const int64_t full = isExtended ? int64_t(id) + 65535 : int64_t(id);
        if (full > INT32_MAX) continue;
        const TPropertyId propertyId = TPropertyId(int32_t(full));
        if (returnOnlySeteable && !IsPropSeteable(propertyId)) continue;
        if (PropHasValue(value.Value)) used.push_back(propertyId);
      }
    }
    return used;
  }
  auto offer = [&](std::initializer_list<TPropertyId> ids) {
    for (TPropertyId id : ids) {
      const UString* text = FieldOf(*FFileProps, id).Text;
      if (text != nullptr && !text->empty() && (!returnOnlySeteable || IsPropSeteable(id))) used.push_back(id);
    }
  };
  if (FFileProps->Core)
    offer({TPropertyId::Category, TPropertyId::Status, TPropertyId::Author, TPropertyId::LastSavedBy,
           TPropertyId::Comments, TPropertyId::Keywords, TPropertyId::RevisionNumber, TPropertyId::Version,
           TPropertyId::Subject, TPropertyId::Title, TPropertyId::CreateTimeDate, TPropertyId::LastSavedTimeDate,
           TPropertyId::LastPrinted, TPropertyId::NameOfCreatingApplication});
  if (FFileProps->Extended)
    offer({TPropertyId::Manager, TPropertyId::Company, TPropertyId::Template, TPropertyId::LinksBase});
  return used;
}

void DAziZada::EnsurePackageProps() {
  // A property set that cannot be read gives the package store nothing: the
  // package's parts go without its properties, with a trace entry, while an
  // .xls save still carries its stream as read.
  std::array<bool, 2> unreadable{false, false};
  if (!FFileProps->Core || !FFileProps->Extended) {
    for (const bool isExtended : {false, true}) {
      try {
        LoadOleProps(isExtended);
      } catch (const EDedoDivException& e) {
        unreadable[isExtended ? 1 : 0] = true;
        if (TDedoDivTrace::Get_HasListeners())
          TDedoDivTrace::Write(std::make_unique<TXlsxPartNotSavedError>(
              u"The file's " + UString(isExtended ? u"document summary" : u"summary") +
                  u" information property set cannot be read (" + e.Message() +
                  u"): an xlsx copy goes without its properties; an .xls copy carries the stream as it was.",
              UString(), UString()));
      }
    }
  }
  const TOlePropertyReader ole = [this, unreadable](TPropertyId id) {
    return unreadable[int32_t(id) >= 65535 ? 1 : 0] ? UString() : GetStandardOLEProperty(id);
  };
  if (!FFileProps->Core) FFileProps->Core = TCoreFileProps::FromOle2(ole);
  if (!FFileProps->Extended) {
    TDocumentCustomProperty linkBase;
    try {
      linkBase = GetCustomProperty(LinkBaseProperty);
    } catch (const EDedoDivException&) {
      // A user-defined set this library cannot read gives no base.
    }
    FFileProps->Extended = TExtendedFileProps::FromOle2(ole, linkBase);
  }
}

void DAziZada::SetStandardProperty(TPropertyId propertyId, const UString& value) {
  CheckConnected();
  if (IsDateProperty(propertyId) && !value.empty() && !IsPackageDateTime(value))
    throw EDedoDivException(u"\"" + value + u"\" is not a date and time such as 2024-03-05T08:30:00Z.");
  EnsurePackageProps();
  const TPackageField field = FieldOf(*FFileProps, propertyId);
  if (field.Text == nullptr) return;
  *field.Text = value;
  if (field.Flag != nullptr) *field.Flag = true;
}

TDocumentCustomProperty DAziZada::GetCustomProperty(const UString& name) const {
  EnsureCustomPropsXls();
  return FFileProps->Custom ? FFileProps->Custom->GetProperty(name) : TDocumentCustomProperty::Get_Empty();
}

void DAziZada::SetCustomProperty(const UString& name, TDocumentCustomPropertyType propType, const UString& value,
                                 int32_t pid) {
  if (name.empty()) throw EDedoDivException(u"A custom document property needs a name.");
  if (!value.empty() && !FitsItsType(propType, value))
    throw EDedoDivException(u"\"" + value + u"\" is no value of the type of the custom document property \"" + name +
                            u"\".");
  // The file's own custom properties first, so that setting one keeps
  // the others.
  EnsureCustomPropsXls();
  if (!FFileProps->Custom) {
    if (value.empty()) return;  // nothing to remove
    FFileProps->Custom = std::make_unique<TCustomFileProps>();
  }
  FFileProps->Custom->SetProperty(name, propType, value, pid);
}

std::vector<UString> DAziZada::GetAllCustomProperties() const {
  EnsureCustomPropsXls();
  return FFileProps->Custom ? FFileProps->Custom->AllProperties() : std::vector<UString>();
}

void DAziZada::RemoveAllProperties() {
  CheckConnected();
  FFileProps->Clear();
  FOle2StdProperties.reset();
  FOle2ExtProperties.reset();
  if (!FOtherStreams) return;
  // The compound file kept for the next .xls save loses both property sets.
  TMemoryStream memory;
  memory.WriteAll(FOtherStreams->data(), int64_t(FOtherStreams->size()));
  memory.SetPosition(0);
  TMemoryStream without;
  {
    TOle2File file(memory);
    file.PrepareForWrite(without, FOtherStreamsWorkbookName, {SummaryStream, DocumentSummaryStream});
    file.FinishStream();
  }
  FOtherStreams = std::make_shared<const std::vector<uint8_t>>(without.Data());
}

}  // namespace dedodiv
