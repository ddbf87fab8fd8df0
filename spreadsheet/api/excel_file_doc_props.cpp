// Document properties through the workbook object. The package store
// (TFileProps: the core, extended and custom sets, each optional) is what
// the package reader fills and the package writer writes. A binary
// workbook would add its property-set streams as a second store, read where
// the package store holds nothing; binary files are neither opened nor
// saved by this library, so that store is always empty: its reads give the
// empty text, and properties set here are written only into a package.

#include <algorithm>
#include <cmath>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/core/base64_uri.h"
#include "spreadsheet/core/convert.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/xls/file_props.h"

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

UString DAziZada::GetStandardOLEProperty(TPropertyId /*propertyId*/) const {
  // No property-set stream is kept (see above).
  return UString();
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
  // Without a package set, the list would come from the property-set
  // streams, of which there are none.
  std::vector<TPropertyId> used;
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

void DAziZada::SetStandardProperty(TPropertyId propertyId, const UString& value) {
  CheckConnected();
  if (IsDateProperty(propertyId) && !value.empty() && !IsPackageDateTime(value))
    throw EDedoDivException(u"\"" + value + u"\" is not a date and time such as 2024-03-05T08:30:00Z.");
  if (!FFileProps->Core) FFileProps->Core = TCoreFileProps::FromOle2(this);
  if (!FFileProps->Extended) {
    // The hyperlink base a custom property holds moves into the set.
    const UString base = GetStandardProperty(TPropertyId::LinksBase);
    FFileProps->Extended = TExtendedFileProps::FromOle2(this);
    if (FFileProps->Extended->HyperlinkBase.empty()) FFileProps->Extended->HyperlinkBase = base;
  }
  const TPackageField field = FieldOf(*FFileProps, propertyId);
  if (field.Text == nullptr) return;
  *field.Text = value;
  if (field.Flag != nullptr) *field.Flag = true;
}

TDocumentCustomProperty DAziZada::GetCustomProperty(const UString& name) const {
  return FFileProps->Custom ? FFileProps->Custom->GetProperty(name) : TDocumentCustomProperty::Get_Empty();
}

void DAziZada::SetCustomProperty(const UString& name, TDocumentCustomPropertyType propType, const UString& value,
                                 int32_t pid) {
  if (name.empty()) throw EDedoDivException(u"A custom document property needs a name.");
  if (!value.empty() && !FitsItsType(propType, value))
    throw EDedoDivException(u"\"" + value + u"\" is no value of the type of the custom document property \"" + name +
                            u"\".");
  if (!FFileProps->Custom) {
    if (value.empty()) return;  // nothing to remove
    FFileProps->Custom = std::make_unique<TCustomFileProps>();
  }
  FFileProps->Custom->SetProperty(name, propType, value, pid);
}

std::vector<UString> DAziZada::GetAllCustomProperties() const {
  return FFileProps->Custom ? FFileProps->Custom->AllProperties() : std::vector<UString>();
}

void DAziZada::RemoveAllProperties() {
  CheckConnected();
  FFileProps->Clear();
}

}  // namespace dedodiv
