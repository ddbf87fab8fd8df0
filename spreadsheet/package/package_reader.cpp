// Package reading: package names, content types, relationship parts and the
// part readers. The two small XML parts are read with the pull reader,
// comparing local names only; every loop over them ends at the end of the
// text, so a truncated part is refused instead of read again and again.

#include "spreadsheet/package/package_reader.h"

#include <algorithm>

#include "platform/cpu_cores.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/package/parts_left_in_package.h"
#include "spreadsheet/package/xml_reader.h"
#include "spreadsheet/package/zip_read_ahead.h"

namespace dedodiv {

namespace {

[[noreturn]] void RaiseInvalidFile() { throw EZipException(PackageMessages::InvalidFile); }

// The next tag; a part that ends before its root element is closed is invalid.
void NextTag(TXmlReader& xml) {
  if (!xml.Read()) RaiseInvalidFile();
}

// After a child element: past its end tag when it was written with one.
void NextAfterChild(TXmlReader& xml) {
  const bool hadEndTag = !xml.IsEmptyElement();
  const UString name = hadEndTag ? xml.LocalName() : UString();
  NextTag(xml);
  if (hadEndTag && xml.AtEndElement() && xml.LocalName() == name) NextTag(xml);
}

}  // namespace

// --- Package names ---

UString Uri2ZipFileName(std::u16string_view uri) {
  if (!uri.empty() && uri.front() == u'/') uri.remove_prefix(1);
  return UString(uri);
}

UString MakeAbsolute(std::u16string_view reluri) {
  UString result;
  result.reserve(reluri.size() + 1);
  if (reluri.empty() || reluri.front() != u'/') result.push_back(u'/');
  result.append(reluri);
  return result;
}

UString GetExtension(std::u16string_view uri) {
  const size_t slash = uri.rfind(u'/');
  const size_t dot = uri.rfind(u'.');
  if (dot == std::u16string_view::npos || (slash != std::u16string_view::npos && dot < slash)) return UString();
  return UString(uri.substr(dot + 1));
}

UString GetRelationsPath(std::u16string_view uri) {
  const size_t slash = uri.rfind(u'/');
  const size_t cut = slash == std::u16string_view::npos ? 0 : slash + 1;
  UString path(uri.substr(0, cut));
  path += u"_rels/";
  path += uri.substr(cut);
  path += u".rels";
  return Uri2ZipFileName(path);
}

// --- TContentTypes ---

UString TContentTypes::MakeAbsolute(std::u16string_view s) {
  return s.empty() ? UString() : dedodiv::MakeAbsolute(s);
}

void TContentTypes::ReadContentTypes(TStream& stream) {
  if (Loaded()) return;
  auto defaults = std::make_unique<TuDictionary<UString, UString>>(TZozIStringComparer::Ordinal());
  auto overrides = std::make_unique<TuDictionary<UString, UString>>(TZozIStringComparer::Ordinal());
  TXmlReader xml(stream);
  NextTag(xml);
  if (xml.LocalName() != u"Types" || xml.AtEndElement()) RaiseInvalidFile();
  if (!xml.IsEmptyElement()) {
    NextTag(xml);
    while (xml.LocalName() != u"Types") {
      if (xml.AtEndElement()) RaiseInvalidFile();
      if (xml.LocalName() == u"Default")
        defaults->Add(xml.GetAttribute(u"Extension"), xml.GetAttribute(u"ContentType"));
      else if (xml.LocalName() == u"Override")
        overrides->Add(MakeAbsolute(xml.GetAttribute(u"PartName")), xml.GetAttribute(u"ContentType"));
      else
        RaiseInvalidFile();
      NextAfterChild(xml);
    }
  }
  FDefaults = std::move(defaults);
  FOverrides = std::move(overrides);
}

UString TContentTypes::GetContentType(const UString& PartUri) const {
  UString result;
  if (FOverrides && FOverrides->TryGetValue(PartUri, result)) return result;
  if (FDefaults && FDefaults->TryGetValue(GetExtension(PartUri), result)) return result;
  throw EZipException(TZozMessages::GetString(TZozErr::ErrInvalidContentType));
}

// --- TPackagePartReader ---

TPackagePartReader::TPackagePartReader(std::unique_ptr<TStream> stream, UString uri, UString contentType,
                                       const TRelationshipDictionary& relations)
    : FStream(std::move(stream)), FUri(std::move(uri)), FContentType(std::move(contentType)), FRelations(relations) {}

TRelationship TPackagePartReader::GetRelationship(const UString& RelId) const { return FRelations.GetItem(RelId); }

bool TPackagePartReader::TryGetRelationship(const UString& RelId, TRelationship& Rel) const {
  return FRelations.TryGetValue(RelId, Rel);
}

std::vector<TRelationship> TPackagePartReader::GetAllRelations() const {
  std::vector<TRelationship> all;
  for (const TRelationship& r : FRelations.Values()) all.push_back(r);
  const TRelationshipComparer comparer;
  std::stable_sort(all.begin(), all.end(),
                   [&](const TRelationship& a, const TRelationship& b) { return comparer.Compare(a, b) < 0; });
  return all;
}

namespace {
std::vector<TRelationship> ByType(const TRelationshipDictionary& relations, const UString& relType) {
  std::vector<TRelationship> found;
  for (const TRelationship& r : relations.Values())
    if (r.RelType == relType && r.Target != u"NULL") found.push_back(r);
  return found;
}
}  // namespace

std::vector<TRelationship> TPackagePartReader::GetRelationshipsByType(const UString& relType) const {
  return ByType(FRelations, relType);
}

void TPackagePartReader::ReadRelationships(TStream& stream, TRelationshipDictionary& RelList) {
  TXmlReader xml(stream);
  NextTag(xml);
  if (xml.LocalName() != u"Relationships" || xml.AtEndElement()) RaiseInvalidFile();
  if (xml.IsEmptyElement()) return;
  NextTag(xml);
  while (xml.LocalName() != u"Relationships") {
    if (xml.LocalName() != u"Relationship" || xml.AtEndElement()) RaiseInvalidFile();
    TRelationship rel;
    rel.Id = xml.GetAttribute(u"Id");
    rel.Target = xml.GetAttribute(u"Target");
    rel.TargetMode = xml.GetAttribute(u"TargetMode") == u"External" ? TTargetMode::External : TTargetMode::Internal;
    rel.RelType = xml.GetAttribute(u"Type");
    if (!rel.Id.empty()) {
      const UString id = rel.Id;
      RelList.Add(id, std::move(rel));
    }
    NextAfterChild(xml);
  }
}

// --- TPackageReader ---

TPackageReader::TPackageReader(TStream& stream)
    : FBufferedStream(std::make_unique<TBufferedReadStream>(stream)), FZip(std::make_unique<TZippyReader>(true)) {
  FZip->Open(*FBufferedStream);
  if (const auto* lent = dynamic_cast<const TReadSourceStream*>(&stream)) FSource = lent->Source();
}

TPackageReader::~TPackageReader() {
  FRelations.clear();
  FZip.reset();
  FBufferedStream.reset();
}

void TPackageReader::ReadContentTypes() {
  if (FContentTypes.Loaded()) return;
  auto stream = FZip->GetFile(ContentTypeFileName);
  FContentTypes.ReadContentTypes(*stream);
}

std::unique_ptr<TPackagePartReader> TPackageReader::GetPart(const UString& PartUri) {
  const UString name = Uri2ZipFileName(PartUri);
  ReadContentTypes();
  if (!FZip->FileExists(name)) return nullptr;
  const TZipFileInfo& info = FZip->FileList().ItemsByName(name);
  auto stream = FZip->GetFile(info);
  // A large part of a package read from a file is inflated on a thread of
  // its own ahead of its reader, where the process may use a second core.
  constexpr int64_t ReadAheadSize = int64_t(1) << 20;
  if (FSource && info.CompressionMode == TCompressionMode::cmDeflated && info.UnCompressedSize >= ReadAheadSize &&
      platform::UsableCores() >= 2)
    stream = ReadEntryAhead(std::move(stream), FSource, info);
  UString contentType = FContentTypes.GetContentType(TContentTypes::MakeAbsolute(PartUri));
  const TRelationshipDictionary& relations = GetRelations(PartUri);
  return std::make_unique<TPackagePartReader>(std::move(stream), PartUri, std::move(contentType), relations);
}

bool TPackageReader::PartExists(const UString& PartUri) const { return FZip->FileExists(Uri2ZipFileName(PartUri)); }

std::shared_ptr<const TZipEntrySource> TPackageReader::LeavePart(const UString& PartUri, int64_t minSize) const {
  const UString name = Uri2ZipFileName(PartUri);
  if (!FSource || !FZip->FileExists(name)) return nullptr;
  const TZipFileInfo& info = FZip->FileList().ItemsByName(name);
  if (info.UnCompressedSize < minSize) return nullptr;
  std::weak_ptr<const TZipEntrySource>& left = FLeftParts[name];
  if (std::shared_ptr<const TZipEntrySource> earlier = left.lock()) return earlier;
  auto source = std::make_shared<const TZipEntrySource>(FSource, info);
  source->Open();
  left = source;
  return source;
}

UString TPackageReader::GetContentType(const UString& PartUri) const {
  return FContentTypes.GetContentType(MakeAbsolute(PartUri));
}

const TRelationshipDictionary& TPackageReader::GetRelations(const UString& PartUri) {
  const auto found = FRelations.find(PartUri);
  if (found != FRelations.end()) return *found->second;
  auto relations = std::make_unique<TRelationshipDictionary>();
  const UString path = GetRelationsPath(PartUri);
  if (FZip->FileExists(path)) {
    auto stream = FZip->GetFile(path);
    TPackagePartReader::ReadRelationships(*stream, *relations);
  }
  return *FRelations.emplace(PartUri, std::move(relations)).first->second;
}

TRelationship TPackageReader::GetRelationship(const UString& PartUri, const UString& relid) {
  return GetRelations(PartUri).GetItem(relid);
}

std::vector<TRelationship> TPackageReader::GetRelationshipsByType(const UString& PartUri, const UString& rtype) {
  return ByType(GetRelations(PartUri), rtype);
}

UString TPackageReader::GetRelationshipByType(const UString& relType) {
  for (const TRelationship& r : GetRelations(UString()).Values())
    if (r.RelType == relType) return MakeAbsolute(r.Target);
  return UString();
}

// --- Parts left in the package (parts_left_in_package.h) ---

std::unique_ptr<TPartsAndRelationships> TLeftInPackagePart::Clone() const {
  auto copy = std::make_unique<TLeftInPackagePart>(Source);
  copy->Data = Data;
  copy->ContentType = ContentType;
  copy->ParentRelation = ParentRelation;
  copy->RelatedParts.reserve(RelatedParts.size());
  for (const auto& part : RelatedParts) copy->RelatedParts.push_back(part ? part->Clone() : nullptr);
  return copy;
}

namespace {

const TZipEntrySource* LeftSource(const TPartsAndRelationships& part) {
  const auto* left = dynamic_cast<const TLeftInPackagePart*>(&part);
  return left ? left->Source.get() : nullptr;
}

thread_local bool LeavingLargeParts = false;

}  // namespace

std::vector<uint8_t> KeptPartBytes(const TPartsAndRelationships& part) {
  const TZipEntrySource* source = LeftSource(part);
  return source ? source->ReadAll() : part.Data;
}

std::vector<uint8_t> KeptPartHead(const TPartsAndRelationships& part, int64_t count) {
  if (const TZipEntrySource* source = LeftSource(part)) return source->ReadHead(count);
  const size_t n = size_t(std::clamp<int64_t>(count, 0, int64_t(part.Data.size())));
  return std::vector<uint8_t>(part.Data.begin(), part.Data.begin() + ptrdiff_t(n));
}

bool KeptPartHasBytes(const TPartsAndRelationships& part) {
  const TZipEntrySource* source = LeftSource(part);
  return source ? source->Size() > 0 : !part.Data.empty();
}

void SetKeptPartBytes(TPartsAndRelationships& part, std::vector<uint8_t> bytes) {
  if (auto* left = dynamic_cast<TLeftInPackagePart*>(&part)) left->Source.reset();
  part.Data = std::move(bytes);
}

void WriteKeptPartBytes(const TPartsAndRelationships& part, TStream& out) {
  if (const TZipEntrySource* source = LeftSource(part))
    source->CopyTo(out);
  else if (!part.Data.empty())
    StreamWriteAll(out, part.Data.data(), int64_t(part.Data.size()));
}

bool KeptPartLeftInPackage(const TPartsAndRelationships& part) { return LeftSource(part) != nullptr; }

TLeaveLargeParts::TLeaveLargeParts() : FWas(LeavingLargeParts) { LeavingLargeParts = true; }
TLeaveLargeParts::~TLeaveLargeParts() { LeavingLargeParts = FWas; }
bool TLeaveLargeParts::Active() { return LeavingLargeParts; }

}  // namespace dedodiv
