// Kept Open XML fragments: taking an element with its related parts, and
// writing it back with the relationship ids of the save at hand.

#include "spreadsheet/package/future_storage.h"

#include "platform/utf.h"
#include "spreadsheet/core/convert.h"
#include "spreadsheet/core/lists.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/package/open_xml_names.h"
#include "spreadsheet/package/open_xml_reader.h"
#include "spreadsheet/package/open_xml_writer.h"
#include "spreadsheet/package/xml_reader.h"

namespace dedodiv {

namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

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
  while (start > 0 && !IsSpace(xml[start - 1]) && xml[start - 1] != u'<') --start;
  if (start == 0 || !IsSpace(xml[start - 1])) return false;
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

std::vector<TFutureRelatedParts> TFutureStorageRecord::GetRelatedParts(TOpenXmlReader& doc,
                                                                       const std::vector<UString>& RelatedPartsList) {
  std::vector<TFutureRelatedParts> result;
  result.reserve(RelatedPartsList.size());
  for (const UString& id : RelatedPartsList) {
    TFutureRelatedParts entry;
    entry.Data = doc.GetRelationshipDataById(id, 0, 0, entry.ContentType, entry.Relationship);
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

void TFutureStorageRecord::WriteFutureStorage(TOpenXmlWriter& DataStream) const {
  std::vector<UString> ids;
  if (RelatedParts) {
    ids.reserve(RelatedParts->size());
    for (const TFutureRelatedParts& part : *RelatedParts) {
      const TRelationship& rel = part.Relationship;
      if (rel.TargetMode == TTargetMode::External && !rel.Target.empty()) {
        ids.push_back(DataStream.CreateRelationshipToUriWithUriDesiredRId(
            DataStream.CurrentUri(), rel.Target, TTargetMode::External, rel.RelType, rel.Target, rel.Id));
      } else if (!part.Data.empty() && !rel.Target.empty() && !part.ContentType.empty()) {
        const UString unique = DataStream.CreateUniqueUri(rel.Target);
        ids.push_back(DataStream.CreateRelationshipToUriWithUriDesiredRId(DataStream.CurrentUri(), unique,
                                                                          rel.TargetMode, rel.RelType, unique, rel.Id));
        DataStream.PushWritePart(unique, part.ContentType, part.Data);
      } else {
        ids.emplace_back();
      }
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
