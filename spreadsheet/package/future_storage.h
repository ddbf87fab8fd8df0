#pragma once
// Open XML fragments that a reader did not interpret, kept with the object
// they came with so that a save can write them back.
//
// A record holds the element's text with each relationship id replaced by a
// placeholder, and the parts those ids pointed to. Writing substitutes the
// ids of the save into a copy of the text, so the record itself keeps its
// placeholders: a second save, or a copy of the owner saved elsewhere, gets
// ids of its own. Copies of a record share the bytes of its related parts.
// Records compare by value.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "spreadsheet/package/relationship.h"
#include "spreadsheet/package/parts_and_relationships.h"
#include "spreadsheet/package/xlsx_attribute.h"

namespace dedodiv {

using UString = std::u16string;
class TOpenXmlReader;
class TOpenXmlWriter;

// One part a kept fragment refers to: its bytes, its relationship as read
// (the id of the source package, the target made absolute unless external)
// and its content type, with the parts it relates to in turn, as deep as
// they go (an ActiveX control's part and its binary). The part's bytes name
// those by the ids read, so they are written back under them; a
// relationship back to a part on the way is kept as a link only.
struct TFutureRelatedParts {
  using TRelatedTree = std::vector<std::unique_ptr<TPartsAndRelationships>>;

  std::vector<uint8_t> Data;
  TRelationship Relationship;
  UString ContentType;
  // The parts this part relates to; none for a part without relationships.
  // Shared by copies.
  std::shared_ptr<const TRelatedTree> Related;

  // By value, the related parts too.
  friend bool operator==(const TFutureRelatedParts& a, const TFutureRelatedParts& b);
};

// An element to write around a record.
struct TParentTag {
  UString Name;  // local name; empty when there is none
  UString Namespace;
  UString NamespacePrefix;
  std::vector<TXlsxAttribute> Atts;

  friend bool operator==(const TParentTag&, const TParentTag&) = default;
};

using TFutureRelatedPartList = std::shared_ptr<const std::vector<TFutureRelatedParts>>;

// The placeholder prefix that stands for a relationship id in kept text.
inline constexpr char16_t FutureStoragePlaceholder[] = u"{98B6D385-556A-493D-95BD-CEBA4CE4A6F6}";

struct TFutureStorageRecord {
  TFutureStorageRecord() = default;
  explicit TFutureStorageRecord(UString aXml, TFutureRelatedPartList aRelatedParts = nullptr)
      : Xml(std::move(aXml)), RelatedParts(std::move(aRelatedParts)) {}

  UString Xml;
  TFutureRelatedPartList RelatedParts;  // in the order of their placeholders; may be null
  // Set for an entry of a workbook's or sheet's extension list.
  TParentTag FParentTag;
  UString FUri;

  // Takes the reader's current element whole (the reader then stands after
  // it), with its relationship ids replaced by placeholders and their parts
  // read.
  static TFutureStorageRecord Create(TOpenXmlReader& doc);
  // The same for an extension-list entry, with the element to write around
  // it and its extension uri.
  static TFutureStorageRecord CreateExtLst(TOpenXmlReader& doc, const UString& aParentTag,
                                           const UString& aNamespacePrefix, const UString& aNamespace,
                                           std::vector<TXlsxAttribute> aParentAtts, const UString& aUri);
  // `aXml` with its relationship ids replaced; sets RelatedParts.
  UString RemoveIncompatible(TOpenXmlReader& doc, const UString& aXml);
  static std::vector<TFutureRelatedParts> GetRelatedParts(TOpenXmlReader& doc,
                                                          const std::vector<UString>& RelatedPartsList);

  const TParentTag& ParentTag() const { return FParentTag; }
  const UString& ExtUri() const { return FUri; }

  // Writes the related parts (queued in the writer, under new unique names)
  // and the text with the ids the writer granted. External targets get
  // their relationship again; a related part that could not be read has its
  // attribute left out, since no id can stand for it.
  void WriteFutureStorage(TOpenXmlWriter& DataStream) const;
  // The text as WriteFutureStorage would write it, for the ids given (an
  // empty id leaves its attribute out).
  UString SubstituteIds(const std::vector<UString>& ids) const;

  friend bool operator==(const TFutureStorageRecord& a, const TFutureStorageRecord& b);
};

class TFutureStorage {
 public:
  std::vector<TFutureStorageRecord> Records;

  int32_t Count() const { return static_cast<int32_t>(Records.size()); }
  // "Index out of bounds" for a bad index.
  const TFutureStorageRecord& Item(int32_t index) const;

  // Creates the holder when there is none and appends the fragment; no
  // fragment adds nothing.
  static void Add(std::unique_ptr<TFutureStorage>& storage, const TFutureStorageRecord* record) {
    if (!record) return;
    Add(storage, TFutureStorageRecord(*record));
  }
  static void Add(std::unique_ptr<TFutureStorage>& storage, TFutureStorageRecord&& record) {
    if (!storage) {
      storage = std::make_unique<TFutureStorage>();
      storage->Records.reserve(4);
    }
    storage->Records.push_back(std::move(record));
  }
  // A copy with copies of the records (their related parts shared); none for none.
  static std::unique_ptr<TFutureStorage> Clone(const TFutureStorage* storage) {
    return storage ? std::make_unique<TFutureStorage>(*storage) : nullptr;
  }
  // Both absent, or both present with equal fragments.
  static bool Equals(const TFutureStorage* a, const TFutureStorage* b) {
    if (!a || !b) return a == b;
    return a->Records == b->Records;
  }
  int32_t GetHashCode() const { return static_cast<int32_t>(Records.size()); }
};

}  // namespace dedodiv
