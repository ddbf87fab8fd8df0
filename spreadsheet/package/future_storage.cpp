// Kept Open XML fragments: taking an element with its related parts, and
// writing it back with the relationship ids of the save at hand.

#include "spreadsheet/package/future_storage.h"

#include <algorithm>
#include <utility>

#include "platform/utf.h"
#include "spreadsheet/core/convert.h"
#include "spreadsheet/core/lists.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/package/open_xml_names.h"
#include "spreadsheet/package/open_xml_reader.h"
#include "spreadsheet/package/open_xml_writer.h"
#include "spreadsheet/package/package_reader.h"
#include "spreadsheet/package/xml_reader.h"

namespace dedodiv {

namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsFutureSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

UString Placeholder(size_t index) {
  return FutureStoragePlaceholder + Convert::ToString(static_cast<int64_t>(index + 1), CultureInfo::InvariantCulture);
}

// Removes the attribute whose whole value starts at `pos`, with the white
// space before it; false when the text around is no attribute of ours.
bool RemoveAttributeAt(UString& xml, size_t pos, size_t valueLength) {
  if (pos < 3) return false;
  const char16_t quote = xml[pos - 1];
  if ((quote != u'"' && quote != u'\'') || xml[pos - 2] != u'=') return false;
  const size_t end = pos + valueLength;
  if (end >= xml.size() || xml[end] != quote) return false;
  size_t start = pos - 2;
  while (start > 0 && !IsFutureSpace(xml[start - 1]) && xml[start - 1] != u'<') --start;
  if (start == 0 || !IsFutureSpace(xml[start - 1])) return false;
  xml.erase(start - 1, end + 1 - (start - 1));
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Taking an element

TFutureStorageRecord TFutureStorageRecord::Create(TOpenXmlReader& doc) {
  TFutureStorageRecord record;
  const UString xml = doc.GetXml();
  record.Xml = record.RemoveIncompatible(doc, xml);
  return record;
}

TFutureStorageRecord TFutureStorageRecord::CreateExtLst(TOpenXmlReader& doc, const UString& aParentTag,
                                                        const UString& aNamespacePrefix, const UString& aNamespace,
                                                        std::vector<TXlsxAttribute> aParentAtts,
                                                        const UString& aUri) {
  TFutureStorageRecord record = Create(doc);
  record.FParentTag = TParentTag{aParentTag, aNamespace, aNamespacePrefix, std::move(aParentAtts)};
  record.FUri = aUri;
  return record;
}

UString TFutureStorageRecord::RemoveIncompatible(TOpenXmlReader& doc, const UString& aXml) {
  RelatedParts.reset();
  if (aXml.empty()) return UString();
  const std::string bytes = platform::Utf16ToUtf8(aXml);
  TMemoryStream stream;
  StreamWriteAll(stream, bytes.data(), static_cast<int64_t>(bytes.size()));
  stream.Seek(0, TSeekOrigin::soBeginning);
  std::unique_ptr<TXmlReader> reader = TOpenXmlReader::GetReader(stream);
  std::vector<UString> ids;
  UString copy = reader->ReadUntilCloseTagWithRelatedParts(true, ids, doc.OpenXmlNamespaces->RelationshipNamespace,
                                                           u"id", FutureStoragePlaceholder);
  if (!ids.empty())
    RelatedParts = std::make_shared<const std::vector<TFutureRelatedParts>>(GetRelatedParts(doc, ids));
  return copy;
}

namespace {

bool IsPartTarget(const TRelationship& rel) {
  return rel.TargetMode == TTargetMode::Internal && !rel.Target.empty() && rel.Target != u"NULL" &&
         rel.Target[0] != u'#';
}

// A relationship back to the part that holds the kept element becomes a
// link (the holder is written by its own writer): reading it again would
// copy the holder, and all it relates to, as a part of the kept one.
void CutLinksToHolder(TPartsAndRelationships& node, const UString& nodeName, const UString& holderName) {
  for (const std::unique_ptr<TPartsAndRelationships>& child : node.RelatedParts) {
    if (!child || !IsPartTarget(child->ParentRelation)) continue;
    const UString childName = TOpenXmlReader::ResolvePartUri(nodeName, child->ParentRelation.Target);
    if (childName == holderName) {
      child->Data.clear();
      child->ContentType.clear();
      child->RelatedParts.clear();
    } else {
      CutLinksToHolder(*child, childName, holderName);
    }
  }
}

}  // namespace

std::vector<TFutureRelatedParts> TFutureStorageRecord::GetRelatedParts(TOpenXmlReader& doc,
                                                                       const std::vector<UString>& RelatedPartsList) {
  std::vector<TFutureRelatedParts> result;
  result.reserve(RelatedPartsList.size());
  const TPackagePartReader* holder = doc.CurrentPart();
  for (const UString& id : RelatedPartsList) {
    TFutureRelatedParts entry;
    TRelationship read;
    if (holder && !id.empty() && holder->TryGetRelationship(id, read) && IsPartTarget(read)) {
      // The part with the parts it relates to, read once; a missing part
      // (or one below it) is reported by the reader.
      std::unique_ptr<TPartsAndRelationships> tree = doc.ReadAllParts(id);
      entry.Relationship = read;
      if (tree) {
        entry.Data = std::move(tree->Data);
        entry.ContentType = std::move(tree->ContentType);
        const UString name = doc.ResolvePartUriFromCurrentPart(read.Target);
        CutLinksToHolder(*tree, name, holder->Uri());
        if (!tree->RelatedParts.empty())
          entry.Related = std::make_shared<const TFutureRelatedParts::TRelatedTree>(std::move(tree->RelatedParts));
      }
    } else {
      entry.Data = doc.GetRelationshipDataById(id, 0, 0, entry.ContentType, entry.Relationship);
    }
    TRelationship& rel = entry.Relationship;
    if (rel.TargetMode == TTargetMode::Internal && !rel.Target.empty())
      rel.Target = doc.ResolvePartUriFromCurrentPart(rel.Target);
    result.push_back(std::move(entry));
  }
  return result;
}

// ---------------------------------------------------------------------------
// Writing back

UString TFutureStorageRecord::SubstituteIds(const std::vector<UString>& ids) const {
  UString xml = Xml;
  for (size_t i = 0; i < ids.size(); ++i) {
    const UString placeholder = Placeholder(i);
    size_t pos = 0;
    while ((pos = xml.find(placeholder, pos)) != UString::npos) {
      const size_t after = pos + placeholder.size();
      // Placeholder 1 must not take the start of placeholder 12.
      if (after < xml.size() && IsDigit(xml[after])) {
        pos = after;
        continue;
      }
      if (ids[i].empty() && RemoveAttributeAt(xml, pos, placeholder.size())) continue;
      xml.replace(pos, placeholder.size(), ids[i]);
      pos += ids[i].size();
    }
  }
  return xml;
}

namespace {

bool SameTree(const TPartsAndRelationships& a, const TPartsAndRelationships& b);

bool SameTrees(const TFutureRelatedParts::TRelatedTree& a, const TFutureRelatedParts::TRelatedTree& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const std::unique_ptr<TPartsAndRelationships>& x = a[i];
    const std::unique_ptr<TPartsAndRelationships>& y = b[i];
    if (!x || !y ? x != y : !SameTree(*x, *y)) return false;
  }
  return true;
}

bool SameTree(const TPartsAndRelationships& a, const TPartsAndRelationships& b) {
  return a.Data == b.Data && a.ContentType == b.ContentType && a.ParentRelation == b.ParentRelation &&
         SameTrees(a.RelatedParts, b.RelatedParts);
}

// (name read, name written) of the parts of one kept part's tree.
using TWrittenNames = std::vector<std::pair<UString, UString>>;

const UString* WrittenName(const TWrittenNames& written, const UString& readName) {
  for (const auto& [read, name] : written)
    if (read == readName) return &name;
  return nullptr;
}

// The key a relationship is granted under: each relationship of a part
// written below a kept one has its own, so every id read is granted.
UString TreeKey(const UString& target, const UString& id) {
  UString key(u"\u0000\u0004", 2);
  key += target;
  key += u'\0';
  key += id;
  return key;
}

// A part below a kept part, queued with the parts it relates to in turn.
// The bytes of the part above are written unchanged and name it by the id
// read, so it gets that id (its source is a part of a new name, whose ids
// are all free). A part the tree reaches twice is written once; a link back
// to a part on the way names what that part was written as, and a link back
// to the holder of the kept element names the part being written.
void PushRelatedTree(TOpenXmlWriter& w, const UString& sourceUri, const UString& sourceReadName,
                     const TPartsAndRelationships& node, TWrittenNames& written, const UString& holderUri) {
  const TRelationship& rel = node.ParentRelation;
  if (rel.Target.empty()) return;  // a part that was missing
  // Only an id the relationships read held twice can be refused; the second
  // one then gets an id of its own.
  auto grant = [&](const UString& target) {
    w.CreateRelationshipToUriWithUriDesiredRId(sourceUri, target, rel.TargetMode, rel.RelType, TreeKey(target, rel.Id),
                                               rel.Id);
  };
  if (rel.TargetMode == TTargetMode::External || rel.Target[0] == u'#') {
    grant(rel.Target);
    return;
  }
  const UString readName = TOpenXmlReader::ResolvePartUri(sourceReadName, rel.Target);
  if (const UString* name = WrittenName(written, readName)) {
    grant(*name);
    return;
  }
  if (node.ContentType.empty() && node.Data.empty() && node.RelatedParts.empty()) {
    grant(holderUri);
    return;
  }
  // A part without a content type cannot be written; its relationship goes.
  if (node.ContentType.empty()) return;
  const UString name = w.CreateUniqueUri(TOpenXmlReader::ResolvePartUri(sourceUri, rel.Target));
  grant(name);
  written.emplace_back(readName, name);
  w.PushWritePart(name, node.ContentType, node.Data);
  for (const std::unique_ptr<TPartsAndRelationships>& child : node.RelatedParts)
    if (child) PushRelatedTree(w, name, readName, *child, written, holderUri);
}

}  // namespace

bool operator==(const TFutureRelatedParts& a, const TFutureRelatedParts& b) {
  if (a.Data != b.Data || !(a.Relationship == b.Relationship) || a.ContentType != b.ContentType) return false;
  const bool aEmpty = !a.Related || a.Related->empty();
  const bool bEmpty = !b.Related || b.Related->empty();
  if (aEmpty || bEmpty) return aEmpty == bEmpty;
  return a.Related == b.Related || SameTrees(*a.Related, *b.Related);
}

void TFutureStorageRecord::WriteFutureStorage(TOpenXmlWriter& DataStream) const {
  std::vector<UString> ids;
  if (RelatedParts) {
    const UString holder = DataStream.CurrentUri();
    ids.reserve(RelatedParts->size());
    // Two references to one part or link (an alternate content's choice and
    // its fallback) share one relationship: the part is written once.
    std::vector<std::pair<const TFutureRelatedParts*, UString>> granted;
    for (const TFutureRelatedParts& part : *RelatedParts) {
      const TRelationship& rel = part.Relationship;
      const auto same = std::find_if(granted.begin(), granted.end(), [&](const auto& g) {
        const TRelationship& other = g.first->Relationship;
        return !g.second.empty() && other.Target == rel.Target && other.TargetMode == rel.TargetMode &&
               other.RelType == rel.RelType && (rel.TargetMode == TTargetMode::External || *g.first == part);
      });
      if (same != granted.end()) {
        ids.push_back(same->second);
        continue;
      }
      if (rel.TargetMode == TTargetMode::External && !rel.Target.empty()) {
        ids.push_back(DataStream.CreateRelationshipToUriWithUriDesiredRId(
            holder, rel.Target, TTargetMode::External, rel.RelType, rel.Target, rel.Id));
      } else if (!part.Data.empty() && !rel.Target.empty() && !part.ContentType.empty()) {
        const UString unique = DataStream.CreateUniqueUri(rel.Target);
        ids.push_back(DataStream.CreateRelationshipToUriWithUriDesiredRId(holder, unique, rel.TargetMode,
                                                                          rel.RelType, unique, rel.Id));
        DataStream.PushWritePart(unique, part.ContentType, part.Data);
        if (part.Related) {
          TWrittenNames written{{rel.Target, unique}};
          for (const std::unique_ptr<TPartsAndRelationships>& child : *part.Related)
            if (child) PushRelatedTree(DataStream, unique, rel.Target, *child, written, holder);
        }
      } else {
        ids.emplace_back();
      }
      granted.emplace_back(&part, ids.back());
    }
  }
  DataStream.WriteRaw(SubstituteIds(ids));
}

bool operator==(const TFutureStorageRecord& a, const TFutureStorageRecord& b) {
  if (a.Xml != b.Xml || a.FUri != b.FUri || !(a.FParentTag == b.FParentTag)) return false;
  const bool aEmpty = !a.RelatedParts || a.RelatedParts->empty();
  const bool bEmpty = !b.RelatedParts || b.RelatedParts->empty();
  if (aEmpty || bEmpty) return aEmpty == bEmpty;
  return a.RelatedParts == b.RelatedParts || *a.RelatedParts == *b.RelatedParts;
}

const TFutureStorageRecord& TFutureStorage::Item(int32_t index) const {
  if (index < 0 || index >= Count()) ThrowIndexOutOfBounds();
  return Records[static_cast<size_t>(index)];
}

}  // namespace dedodiv
