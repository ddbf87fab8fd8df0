// Package writing: parts stream straight into the zip; the relationship parts
// and "[Content_Types].xml" are written through the XML writer in UTF-8 when
// the package is finished.

#include "spreadsheet/package/package_writer.h"

#include "spreadsheet/core/dictionary.h"
#include "spreadsheet/package/open_xml_names.h"
#include "spreadsheet/package/package_reader.h"
#include "spreadsheet/package/xml_writer.h"

namespace dedodiv {

namespace {

void SaveOneDefault(TXmlWriter& xml, TuDictionary<UString, UString>& Extensions, const UString& ctype,
                    const UString& extension) {
  if (Extensions.ContainsKey(extension)) return;
  Extensions.Add(extension, ctype);
  xml.WriteStartElement(u"Default", OpcNamespaces::ContentTypes);
  xml.WriteAttributeString(u"Extension", extension);
  xml.WriteAttributeString(u"ContentType", ctype);
  xml.WriteEndElement();
}

}  // namespace

void TContentTypeList::Save(TStream& stream) const {
  TXmlWriter xml(stream);
  xml.WriteStartDocument(true);
  xml.WriteStartElement(u"Types", OpcNamespaces::ContentTypes);
  TuDictionary<UString, UString> extensions(TZozIStringComparer::Ordinal());
  SaveOneDefault(xml, extensions, OpcNamespaces::RelationshipsContentType, u"rels");
  SaveOneDefault(xml, extensions, u"application/xml", u"xml");
  for (const TContentType& ct : FData) {
    const UString ext = GetExtension(ct.PartUri);
    if (!ext.empty()) SaveOneDefault(xml, extensions, ct.ContentType, ext);
  }
  for (const TContentType& ct : FData) {
    const UString ext = GetExtension(ct.PartUri);
    UString defaultType;
    if (!ext.empty() && extensions.TryGetValue(ext, defaultType) && defaultType == ct.ContentType) continue;
    xml.WriteStartElement(u"Override", OpcNamespaces::ContentTypes);
    xml.WriteAttributeString(u"PartName", ct.PartUri);
    xml.WriteAttributeString(u"ContentType", ct.ContentType);
    xml.WriteEndElement();
  }
  xml.WriteEndElement();
  xml.WriteEndDocument();
  xml.Flush();
}

TPackagePartWriter::TPackagePartWriter(const UString& uri, const UString& contentType, TZippyWriter& aZip)
    : FStream(&aZip.Add(Uri2ZipFileName(uri), TCompressionMode::cmAutomatic)),
      FContentType(contentType),
      FPartUri(uri) {}

TPackageWriter::TPackageWriter(TStream& stream) { FZip.CreateZip(stream); }

// Without Finish the zip writer is dropped unfinished: no directory.
TPackageWriter::~TPackageWriter() = default;

std::unique_ptr<TPackagePartWriter> TPackageWriter::CreatePart(const UString& PartUri, const UString& ContentType) {
  FContentTypes.Add(PartUri, ContentType);
  return std::make_unique<TPackagePartWriter>(PartUri, ContentType, FZip);
}

void TPackageWriter::CreateRelationship(const UString& SourceUri, const UString& TargetUri, TTargetMode TargetMode,
                                        const UString& RelationshipType, const UString& Id) {
  auto [it, added] = FRelationIndex.try_emplace(SourceUri, FRelations.size());
  if (added) FRelations.emplace_back(SourceUri, std::vector<TRelationship>());
  FRelations[it->second].second.push_back(TRelationship{Id, TargetUri, RelationshipType, TargetMode});
  FContentTypes.Add(GetRelationsPath(SourceUri), OpcNamespaces::RelationshipsContentType);
}

void TPackageWriter::Finish() {
  if (FFinished) return;
  WriteRelations();
  WriteContentTypes();
  FZip.Close();
  FFinished = true;
}

void TPackageWriter::WriteRelations() {
  for (const auto& [source, list] : FRelations) WriteRelation(source, list);
}

void TPackageWriter::WriteRelation(const UString& source, const std::vector<TRelationship>& list) {
  TStream& stream = FZip.Add(GetRelationsPath(source), TCompressionMode::cmAutomatic);
  TXmlWriter xml(stream);
  xml.WriteStartDocument(true);
  xml.WriteStartElement(u"Relationships", OpcNamespaces::Relationships);
  for (const TRelationship& r : list) {
    xml.WriteStartElement(u"Relationship", OpcNamespaces::Relationships);
    xml.WriteAttributeString(u"Id", r.Id);
    xml.WriteAttributeString(u"Type", r.RelType);
    xml.WriteAttributeString(u"Target", r.Target);
    if (r.TargetMode == TTargetMode::External) xml.WriteAttributeString(u"TargetMode", u"External");
    xml.WriteEndElement();
  }
  xml.WriteEndElement();
  xml.WriteEndDocument();
  xml.Flush();
}

void TPackageWriter::WriteContentTypes() {
  FContentTypes.Save(FZip.Add(ContentTypeFileName, TCompressionMode::cmAutomatic));
}

}  // namespace dedodiv
