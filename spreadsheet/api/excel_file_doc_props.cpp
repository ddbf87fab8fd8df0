// Document properties through the workbook object. The package store
// (TFileProps: the core, extended and custom sets, each optional) is what
// the package reader fills and the package writer writes. A binary
// workbook would add its property-set streams as a second store, read where
// the package store holds nothing; binary files are neither opened nor
// saved by this library, so that store is always empty: its reads give the
// empty text, and properties set here are written only into a package.

#include <algorithm>

#include "spreadsheet/api/excel_file.h"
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
