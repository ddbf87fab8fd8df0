// Custom XML documents in their public form: made through the API and
// converted back, without properties, stored in UTF-16, with an id that is
// no GUID; and the numbering of the parts read.

#include <gtest/gtest.h>

#include <string>

#include "spreadsheet/core/encodings.h"
#include "spreadsheet/package/custom_data_storage.h"
#include "spreadsheet/package/open_xml_names.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

TEST(CustomDataStorage, MadeThroughTheApiAndConvertedBack) {
  const TGUID id = NewGuid();
  const UString xmlEscaped = u"<?xml version=\"1.0\" encoding=\"utf-16\"?><marks><m>\u00e9 &amp; more</m></marks>";
  std::unique_ptr<TCustomDataStorage> storage =
      TCustomDataStorage::Create(id, xmlEscaped, {u"urn:a", u"urn:b&c"}, TOpenXmlNamespaces::GetNamespaces(false));
  EXPECT_TRUE(storage->PartUri.empty());
  // Encoded as the declaration says.
  EXPECT_EQ(storage->XML, TEncoding::Unicode().GetBytes(xmlEscaped));
  ASSERT_EQ(storage->CustomDataStorageProps.size(), 1u);
  const UString& props = storage->CustomDataStorageProps[0]->XML;
  EXPECT_NE(props.find(u"ds:itemID=\"{" + GuidToStringD(id) + u"}\""), UString::npos);
  // In the namespace item-properties parts use, where the id is read back.
  EXPECT_NE(props.find(u"xmlns:ds=\"http://schemas.openxmlformats.org/officeDocument/2006/customXml\""), UString::npos);
  EXPECT_NE(props.find(u"<ds:schemaRef ds:uri=\"urn:b&amp;c\"/>"), UString::npos);
  const TCustomXmlPart part = storage->ToCustomXmlPart();
  EXPECT_TRUE(SameGuid(part.Id, id));
  EXPECT_EQ(part.Xml, xmlEscaped);
  EXPECT_EQ(part.Schemas, (std::vector<UString>{u"urn:a", u"urn:b&c"}));
}

TEST(CustomDataStorage, PropertiesMissingEmptyOrDamaged) {
  const std::string text = "<a/>";
  TCustomDataStorage bare(u"/customXml/item1.xml", std::vector<uint8_t>(text.begin(), text.end()));
  const TCustomXmlPart first = bare.ToCustomXmlPart();
  const TCustomXmlPart second = bare.ToCustomXmlPart();
  EXPECT_FALSE(SameGuid(first.Id, second.Id)) << "a new random id each time";
  EXPECT_TRUE(first.Schemas.empty());

  // UTF-16 with its byte-order mark: the text comes without the mark.
  std::vector<uint8_t> utf16 = TEncoding::Unicode().GetPreamble();
  const std::vector<uint8_t> body = TEncoding::Unicode().GetBytes(u"<b>\u00fc</b>");
  utf16.insert(utf16.end(), body.begin(), body.end());
  EXPECT_EQ(TCustomDataStorage(u"", utf16).XMLAsString(), u"<b>\u00fc</b>");

  TCustomDataStorage strict(u"", {});
  strict.CustomDataStorageProps.push_back(std::make_unique<TCustomDataStorageProp>(
      u"", u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><x:datastoreItem "
           u"xmlns:x=\"http://purl.oclc.org/ooxml/officeDocument/customXml\" x:itemID=\"{00000000-0000-0000-0000-"
           u"00000000000A}\"><x:schemaRefs><x:schemaRef x:uri=\"\"/><x:schemaRef x:uri=\"urn:s\"/></x:schemaRefs>"
           u"</x:datastoreItem>"));
  const TCustomXmlPart fromStrict = strict.ToCustomXmlPart();
  EXPECT_EQ(GuidToStringD(fromStrict.Id), u"00000000-0000-0000-0000-00000000000a");
  EXPECT_EQ(fromStrict.Schemas, (std::vector<UString>{u"urn:s"})) << "empty uris are left out";

  TCustomDataStorage bad(u"", {});
  bad.CustomDataStorageProps.push_back(std::make_unique<TCustomDataStorageProp>(
      u"", u"<ds:datastoreItem xmlns:ds=\"http://schemas.openxmlformats.org/officeDocument/2006/customXml\" "
           u"ds:itemID=\"not a guid\"/>"));
  EXPECT_THROW(bad.ToCustomXmlPart(), EConvertError);
}

TEST(CustomDataStorage, HighestPartNumberRead) {
  TCustomDataStorageList list;
  EXPECT_EQ(list.Get_MaxPartId(), 0);
  TCustomDataStorage& one = list.Add(std::make_unique<TCustomDataStorage>(u"/customXml/item1.xml", std::vector<uint8_t>{}));
  one.CustomDataStorageProps.push_back(std::make_unique<TCustomDataStorageProp>(u"/customXml/itemProps1.xml", u""));
  TCustomDataStorage& three = list.Add(std::make_unique<TCustomDataStorage>(u"/customXml/Item3.xml", std::vector<uint8_t>{}));
  three.CustomDataStorageProps.push_back(std::make_unique<TCustomDataStorageProp>(u"/customXml/itemProps3.xml", u""));
  list.Add(std::make_unique<TCustomDataStorage>(u"", std::vector<uint8_t>{}));
  EXPECT_EQ(list.Get_MaxPartId(), 3);
  EXPECT_EQ(TCustomDataStorageList::GetItemNumber(u"item", 2, u"itemA"), 2);
  EXPECT_EQ(TCustomDataStorageList::GetItemNumber(u"item", 2, u"data5"), 2);
  EXPECT_EQ(TCustomDataStorageList::GetItemNumber(u"item", 2, u"Item12"), 12);
  EXPECT_EQ(TCustomDataStorageList::GetItemNumber(u"item", 2, u"item99999999999"), 2);
  list.RemoveAt(1);
  EXPECT_EQ(list.Get_MaxPartId(), 1);
  EXPECT_THROW(list.GetItems(5), ERangeError);
}

} }  // namespace
}  // namespace dedodiv
