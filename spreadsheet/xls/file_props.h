#pragma once
// The package store of a workbook's document properties: the core set
// (title, author, dates...), the extended set (company, manager...) and the
// custom properties, each optional. The xlsx reader fills them from the
// package's property parts and the xlsx writer writes them back.
//
// Custom properties are kept by property set and id and can be found by
// name; a property stored under a name or an id already held replaces the
// one stored there.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "spreadsheet/values/document_properties.h"

namespace dedodiv {

class TOpenXmlWriter;
class TDrawingWorkbook;

// The text of a standard property as a binary workbook's property-set
// streams hold it.
using TOlePropertyReader = std::function<UString(TPropertyId)>;

class TCoreFileProps {
 public:
  UString Category;
  UString Status;
  UString Creator;
  UString LastModifiedBy;
  UString Description;
  UString Keywords;
  UString Revision;
  UString Subject;
  UString Title;
  // Dates as the ISO 8601 text the file holds.
  UString CreationDate;
  UString ModifiedDate;
  UString LastPrintedDate;
  UString Version;
  UString NameOfCreatingApplication;
  // A set read from a package holds every text it found; these tell the
  // writer which of them to keep.
  bool HasLastModified = true;
  bool HasCreationDate = true;
  bool HasModifiedDate = true;
  bool HasNameOfCreatingApplication = true;

  // The set a binary workbook's property-set streams give, each field the
  // text `oleProperty` returns for its standard property; none of the Has
  // flags is set, so a package save writes its own dates and application.
  static std::unique_ptr<TCoreFileProps> FromOle2(const TOlePropertyReader& oleProperty);
  // A workbook reached through the formula services holds no property-set
  // streams of its own: the set is empty. The workbook API builds the set
  // from its streams before a package is written.
  static std::unique_ptr<TCoreFileProps> FromOle2(const TDrawingWorkbook* workbook);
};

class TExtendedFileProps {
 public:
  UString Manager;
  UString Company;
  UString Template;
  UString HyperlinkBase;

  // As TCoreFileProps::FromOle2; the hyperlink base comes from the custom
  // property "_PID_LINKBASE" (GetLinkBaseString of `linkBase`).
  static std::unique_ptr<TExtendedFileProps> FromOle2(const TOlePropertyReader& oleProperty,
                                                      const TDocumentCustomProperty& linkBase);
  static std::unique_ptr<TExtendedFileProps> FromOle2(const TDrawingWorkbook* workbook);
  // The hyperlink base a "_PID_LINKBASE" custom property holds: its value
  // read as Base64, trailing pairs of zero bytes dropped, the rest read as
  // UTF-16LE. A value that is no Base64 gives the empty text.
  static UString GetLinkBaseString(const TDocumentCustomProperty& property);
};

class TCustomFileProps {
 public:
  // The property set of user-defined properties.
  static constexpr char16_t UserDefinedFmtId[] = u"{D5CDD505-2E9C-101B-9397-08002B2CF9AE}";

  // Stores a property under its id and property set (an empty set standing
  // for the user-defined one) and under its name.
  void Add(const UString& name, const UString& fmtid, int32_t pid, const UString& linkTarget,
           TDocumentCustomPropertyType propType, const UString& value, const UString& propTypeStr = UString());
  // The property of that name, else the empty record.
  TDocumentCustomProperty GetProperty(const UString& name) const;
  // With an empty value, removes the property of that name (the id entries
  // by name without regard to case); else stores it in the user-defined set.
  // A pid below 2 keeps the id of the property of that name, else takes the
  // next free id, so that it never replaces another property.
  void SetProperty(const UString& name, TDocumentCustomPropertyType propType, const UString& value, int32_t pid);
  // The names of all properties, by id and then by property set.
  std::vector<UString> AllProperties() const;
  bool HasProps() const { return !FById.empty(); }
  // The type a value element of the property-types namespace stands for;
  // Unknown for a name of no known type.
  static TDocumentCustomPropertyType TypeOfValueElement(std::u16string_view localName);
  // One "property" element per property, by id and property set, inside
  // the current "Properties" element. Ids below 2 cannot stand in a file:
  // such properties get the next ids above the others.
  void Save(TOpenXmlWriter& writer) const;

 private:
  using TKey = std::pair<int32_t, UString>;  // id, property set
  std::map<TKey, TDocumentCustomProperty> FById;
  std::map<UString, TKey> FByName;
  void Store(TDocumentCustomProperty property);
};

class TFileProps {
 public:
  std::unique_ptr<TCoreFileProps> Core;
  std::unique_ptr<TExtendedFileProps> Extended;
  std::unique_ptr<TCustomFileProps> Custom;
  // Frees the three sets and leaves them absent.
  void Clear() {
    Core.reset();
    Extended.reset();
    Custom.reset();
  }
};

}  // namespace dedodiv
