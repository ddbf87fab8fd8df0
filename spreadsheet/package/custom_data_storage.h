#pragma once
// Custom XML documents and add-in custom data carried in a package: each
// document's bytes with its property parts, held from load to save without
// being interpreted. A document read from a package keeps its part name; one
// made in memory has none and is named by the writer after the highest
// number in use.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "spreadsheet/values/custom_xml_part.h"

namespace dedodiv {

using UString = std::u16string;

class TOpenXmlNamespaces;

class TCustomDataStorageProp {
 public:
  // A property part held as text (custom XML item properties).
  TCustomDataStorageProp(UString aPartUri, UString aXml) : XML(std::move(aXml)), PartUri(std::move(aPartUri)) {}
  // A property part held as bytes (custom data).
  TCustomDataStorageProp(UString aPartUri, std::vector<uint8_t> aBin, UString aContentType)
      : PartUri(std::move(aPartUri)), Bin(std::move(aBin)), ContentType(std::move(aContentType)) {}

  UString XML;
  UString PartUri;
  std::vector<uint8_t> Bin;
  UString ContentType;
};

class TCustomDataStorage {
 public:
  TCustomDataStorage(UString aPartUri, std::vector<uint8_t> aXml) : XML(std::move(aXml)), PartUri(std::move(aPartUri)) {}
  // A document made through the API: the text encoded as its declaration
  // says (UTF-8 without one), no part name, and one properties part naming
  // the id and the schemas.
  static std::unique_ptr<TCustomDataStorage> Create(const TGUID& aId, const UString& aXml,
                                                    const std::vector<UString>& Schemas,
                                                    const TOpenXmlNamespaces& OpenXmlNamespaces);
  // The item-properties XML: "datastoreItem" with the id and the schemas,
  // in the custom-XML namespace of the table's form.
  static UString GetPropXml(const TGUID& aId, const std::vector<UString>& Schemas,
                            const TOpenXmlNamespaces& OpenXmlNamespaces);
  // The document decoded as its byte-order mark or declaration says.
  UString XMLAsString() const;
  static std::vector<uint8_t> XMLStringToByteArray(const UString& aXml);
  // The public form; a document without properties gets a new random id
  // each time. An itemID that is no GUID raises EConvertError.
  TCustomXmlPart ToCustomXmlPart() const;
  void ParseProps(TGUID& Id, std::vector<UString>& Schemas) const;

  // The document exactly as stored, byte-order mark and declaration included.
  std::vector<uint8_t> XML;
  UString PartUri;
  std::vector<std::unique_ptr<TCustomDataStorageProp>> CustomDataStorageProps;
};

class TCustomDataStorageList {
 public:
  TCustomDataStorage& Add(std::unique_ptr<TCustomDataStorage> item) {
    FList.push_back(std::move(item));
    return *FList.back();
  }
  void RemoveAt(int32_t index);
  void Clear() { FList.clear(); }
  // A bad index raises ErrIndexOutOfBounds-style range error.
  TCustomDataStorage& GetItems(int32_t index) const;
  int32_t Get_Count() const { return static_cast<int32_t>(FList.size()); }
  // The highest number of the "item<n>" and "itemProps<n>" parts read.
  int32_t Get_MaxPartId() const;
  // The number after baseFileName at the start of fn (ignoring case) when
  // it is a 32-bit integer above MaxId; else MaxId.
  static int32_t GetItemNumber(std::u16string_view baseFileName, int32_t MaxId, std::u16string_view fn);

 private:
  std::vector<std::unique_ptr<TCustomDataStorage>> FList;
};

}  // namespace dedodiv
