// The part writer: part names, relationship ids, deferred start tags, typed
// attribute writers, kept XML and kept part trees.
//
// Kept part trees are written back with every relationship they were read
// with: an external target gets its relationship again (External, the same
// id) and no part; a relationship back to a part of the same tree that is
// already written points at that part's new name.

#include "spreadsheet/package/open_xml_writer.h"

#include <algorithm>
#include <charconv>

#include "spreadsheet/core/base64_uri.h"
#include "spreadsheet/core/convert.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/core/zoz_math.h"
#include "spreadsheet/package/future_storage.h"
#include "spreadsheet/package/kept_xml_text.h"
#include "spreadsheet/package/open_xml_names.h"
#include "spreadsheet/package/package_writer.h"
#include "spreadsheet/package/parts_left_in_package.h"
#include "spreadsheet/package/xml_writer.h"

namespace dedodiv {

namespace {

[[noreturn]] void ThrowInternal() { TZozMessages::ThrowException(TZozErr::ErrInternal); }

UString Decimal(int64_t v) { return Convert::ToString(v, CultureInfo::InvariantCulture); }

UString UnsignedDecimal(uint64_t v) {
  char buf[24];
  const auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
  return UString(buf, end);
}

UString Hex(uint64_t v, int32_t pad) {
  char buf[24];
  char* end = std::to_chars(buf, buf + sizeof buf, v, 16).ptr;
  UString s;
  for (int32_t n = static_cast<int32_t>(end - buf); n < pad; ++n) s += u'0';
  for (char* p = buf; p < end; ++p) s += static_cast<char16_t>(*p >= 'a' && *p <= 'f' ? *p - 'a' + 'A' : *p);
  return s;
}

int64_t RoundToInt64(double x) { return Convert::ToInt64(ZozMath::Round(x)); }

bool EqualsIgnoringCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char16_t x = a[i], y = b[i];
    if (x >= u'A' && x <= u'Z') x = static_cast<char16_t>(x + 32);
    if (y >= u'A' && y <= u'Z') y = static_cast<char16_t>(y + 32);
    if (x != y) return false;
  }
  return true;
}

// The key under which a kept part's relationship is known to its source.
UString KeptKey(std::u16string_view target) {
  UString key(u"\u0000\u0003", 2);
  key += target;
  return key;
}

}  // namespace

// ---------------------------------------------------------------------------
// Relationship counters

UString TRelationshipCounter::NextId(const UString& prefix, const UString& DestUri, bool CreatingRel) {
  const auto found = UsedUrisInRel.find(DestUri);
  if (found != UsedUrisInRel.end()) {
    if (CreatingRel) found->second.CreatedRel = true;
    return found->second.Uri;
  }
  UString id;
  do {
    if (CurrentId == INT32_MAX) ThrowInternal();
    ++CurrentId;
    id = prefix + Decimal(CurrentId);
  } while (UsedIds.count(id));
  UsedUrisInRel.emplace(DestUri, TUriAndCreatedRel{id, CreatingRel});
  UsedIds.insert(id);
  return id;
}

UString TRelationshipCounter::ReserveId(const UString& prefix, const UString& DestUri, const UString& DesiredId,
                                        bool CreatingRel) {
  const auto found = UsedUrisInRel.find(DestUri);
  if (found != UsedUrisInRel.end()) {
    if (CreatingRel) found->second.CreatedRel = true;
    return found->second.Uri;
  }
  if (DesiredId.empty() || UsedIds.count(DesiredId)) return NextId(prefix, DestUri, CreatingRel);
  UsedUrisInRel.emplace(DestUri, TUriAndCreatedRel{DesiredId, CreatingRel});
  UsedIds.insert(DesiredId);
  return DesiredId;
}

bool TRelationshipCounter::HasRel(const UString& DestUri) const {
  const auto found = UsedUrisInRel.find(DestUri);
  return found != UsedUrisInRel.end() && found->second.CreatedRel;
}

// ---------------------------------------------------------------------------
// Creation and parts

TOpenXmlWriter::TOpenXmlWriter(TStream* DataStream, bool XlsxExtraCompatibility,
                               const TOpenXmlNamespaces& aNamespaces)
    : TOpenXmlManager(&aNamespaces), DedoDivRid(XlsxExtraCompatibility ? u"rId" : u"flId") {
  if (DataStream) xlPackage = std::make_unique<TPackageWriter>(*DataStream);
}

// Nothing is completed here: only Finish makes the package whole.
TOpenXmlWriter::~TOpenXmlWriter() = default;

void TOpenXmlWriter::Finish() {
  if (FFinished) return;
  FlushPendingParts();
  ClosePart();
  FlushPendingParts();
  if (xlPackage) xlPackage->Finish();
  FFinished = true;
}

TXmlWriter& TOpenXmlWriter::Xml() {
  if (!xlWriter) ThrowInternal();
  return *xlWriter;
}

void TOpenXmlWriter::ClosePart() {
  if (xlWriter) {
    xlWriter->Flush();
    xlWriter.reset();
  }
  CurrentPart.reset();
  PendingTags.clear();
}

void TOpenXmlWriter::CreatePart(const UString& PartUri, const UString& ContentType) {
  TStream& stream = CreateBinPart(PartUri, ContentType);
  xlWriter = std::make_unique<TXmlWriter>(stream);
}

void TOpenXmlWriter::CreatePart(TStream& st, bool addPreamble) {
  ClosePart();
  // UTF-8 is written without a byte-order mark, whatever `addPreamble` says.
  xlWriter = std::make_unique<TXmlWriter>(st, addPreamble);
}

TStream& TOpenXmlWriter::CreateBinPart(const UString& PartUri, const UString& ContentType) {
  ClosePart();
  FlushPendingParts();
  CheckUri(PartUri);
  if (!xlPackage) ThrowInternal();
  CurrentPart = xlPackage->CreatePart(PartUri, ContentType);
  return CurrentPart->GetStream();
}

void TOpenXmlWriter::CheckUri(const UString& PartUri) {
  if (!UsedUris.insert(PartUri).second) ThrowInternal();
}

UString TOpenXmlWriter::CreateUniqueUri(const UString& PartUri) const {
  // Names queued to be written count as taken too.
  auto taken = [&](const UString& uri) {
    return UsedUris.count(uri) != 0 ||
           std::any_of(PendingParts.begin(), PendingParts.end(), [&](const TPendingPart& p) { return p.PartUri == uri; });
  };
  if (!taken(PartUri)) return PartUri;
  const size_t slash = PartUri.rfind(u'/');
  size_t dot = PartUri.rfind(u'.');
  if (dot == UString::npos || (slash != UString::npos && dot < slash)) dot = PartUri.size();
  UString ext = PartUri.substr(dot);
  size_t digits = dot;
  while (digits > 0 && dot - digits < 5 && PartUri[digits - 1] >= u'0' && PartUri[digits - 1] <= u'9') --digits;
  const UString path = PartUri.substr(0, digits);
  int64_t n = 0;
  for (size_t i = digits; i < dot; ++i) n = n * 10 + (PartUri[i] - u'0');
  while (true) {
    if (n > 1073741823) {
      ext = u"a" + ext;
      n = 0;
    }
    ++n;
    UString candidate = path + Decimal(n) + ext;
    if (!taken(candidate)) return candidate;
  }
}

UString TOpenXmlWriter::GetFileUri(const UString& BaseFile, int32_t Id) { return BaseFile + Decimal(Id) + u".xml"; }

UString TOpenXmlWriter::GetSheetFile(const UString& BaseFile) {
  auto [it, added] = UsedSheetIds.try_emplace(BaseFile, 1);
  const int32_t n = it->second;
  if (n == INT32_MAX) ThrowInternal();
  it->second = n + 1;
  return GetFileUri(BaseFile, n);
}

TSheetRelationship TOpenXmlWriter::GetSheetRelationship(TSheetType SheetType, bool International) {
  const TOpenXmlNamespaces& ns = *OpenXmlNamespaces;
  TSheetRelationship r;
  switch (SheetType) {
    case TSheetType::Worksheet:
      r = {u"/xl/worksheets/sheet", u"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml",
           ns.WorksheetRelationshipType, u"worksheet"};
      break;
    case TSheetType::Chart:
      r = {u"/xl/chartsheets/sheet", u"application/vnd.openxmlformats-officedocument.spreadsheetml.chartsheet+xml",
           ns.ChartsheetRelationshipType, u"chartsheet"};
      break;
    case TSheetType::Dialog:
      r = {u"/xl/dialogsheets/sheet", u"application/vnd.openxmlformats-officedocument.spreadsheetml.dialogsheet+xml",
           ns.DialogsheetRelationshipType, u"dialogsheet"};
      break;
    case TSheetType::Macro:
      if (International)
        r = {u"/xl/macrosheets/intlsheet", u"application/vnd.ms-excel.intlmacrosheet+xml",
             u"http://schemas.microsoft.com/office/2006/relationships/xlIntlMacrosheet", u"macrosheet"};
      else
        r = {u"/xl/macrosheets/sheet", u"application/vnd.ms-excel.macrosheet+xml",
             u"http://schemas.microsoft.com/office/2006/relationships/xlMacrosheet", u"macrosheet"};
      break;
    default: ThrowInternal();
  }
  r.Uri = GetSheetFile(r.Uri);
  return r;
}

void TOpenXmlWriter::WritePart(const UString& PartUri, const UString& ContentType, const std::vector<uint8_t>& Data,
                               int32_t DataOfs) {
  ClosePart();
  CheckUri(PartUri);
  if (!xlPackage) ThrowInternal();
  if (DataOfs < 0 || static_cast<size_t>(DataOfs) > Data.size()) ThrowInternal();
  std::unique_ptr<TPackagePartWriter> part = xlPackage->CreatePart(PartUri, ContentType);
  if (Data.size() > static_cast<size_t>(DataOfs))
    StreamWriteAll(part->GetStream(), Data.data() + DataOfs, static_cast<int64_t>(Data.size()) - DataOfs);
}

void TOpenXmlWriter::PushWritePart(const UString& PartUri, const UString& ContentType, std::vector<uint8_t> Data) {
  PendingParts.push_back(TPendingPart{PartUri, ContentType, std::move(Data), nullptr, nullptr});
}

void TOpenXmlWriter::PushWritePart(const UString& PartUri, const UString& ContentType,
                                   std::function<std::vector<uint8_t>()> Make) {
  PendingParts.push_back(TPendingPart{PartUri, ContentType, {}, std::move(Make), nullptr});
}

void TOpenXmlWriter::PushStreamedPart(const UString& PartUri, const UString& ContentType,
                                      std::function<void(TStream&)> WriteTo) {
  PendingParts.push_back(TPendingPart{PartUri, ContentType, {}, nullptr, std::move(WriteTo)});
}

void TOpenXmlWriter::FlushPendingParts() {
  std::vector<TPendingPart> parts;
  parts.swap(PendingParts);
  for (TPendingPart& p : parts) {
    if (p.WriteTo) {
      ClosePart();
      CheckUri(p.PartUri);
      if (!xlPackage) ThrowInternal();
      std::unique_ptr<TPackagePartWriter> part = xlPackage->CreatePart(p.PartUri, p.ContentType);
      p.WriteTo(part->GetStream());
      continue;
    }
    if (!p.Make) {
      WritePart(p.PartUri, p.ContentType, p.Data);
      continue;
    }
    // Made one at a time, each freed before the next is made.
    const std::vector<uint8_t> data = p.Make();
    if (!data.empty()) WritePart(p.PartUri, p.ContentType, data);
  }
}

void TOpenXmlWriter::Flush() {
  if (xlWriter) xlWriter->Flush();
}

const UString& TOpenXmlWriter::CurrentUri() const {
  static const UString none;
  return CurrentPart ? CurrentPart->Uri() : none;
}

// ---------------------------------------------------------------------------
// Relationships

TRelationshipCounter& TOpenXmlWriter::Counter(const UString& SourceUri) { return RelCounters[SourceUri]; }

UString TOpenXmlWriter::GetRId(const UString& SourceUri, const UString& DestUri, bool CreatingRel) {
  return Counter(SourceUri).NextId(DedoDivRid, DestUri, CreatingRel);
}

UString TOpenXmlWriter::GetDesiredId(const UString& SourceUri, const UString& DestUri, const UString& DesiredId,
                                     bool CreatingRel) {
  return Counter(SourceUri).ReserveId(DedoDivRid, DestUri, DesiredId, CreatingRel);
}

bool TOpenXmlWriter::CheckExistingTarget(const UString& SourceUri, const UString& TargetUri) const {
  const auto found = RelCounters.find(SourceUri);
  return found != RelCounters.end() && found->second.HasRel(TargetUri);
}

UString TOpenXmlWriter::MakeRelativeUri(const UString& SourceUri, const UString& TargetUri) {
  return TUri::MakeRelativeUri(SourceUri, TargetUri);
}

void TOpenXmlWriter::AddRelationship(const UString& SourceUri, const UString& TargetUri, TTargetMode mode,
                                     const UString& RelationshipType, const UString& id) {
  if (!xlPackage) ThrowInternal();
  // Part names are written relative to their source; external targets and
  // targets already relative as they are.
  const bool absolute = mode == TTargetMode::Internal && !TargetUri.empty() && TargetUri[0] == u'/';
  xlPackage->CreateRelationship(SourceUri, absolute ? MakeRelativeUri(SourceUri, TargetUri) : TargetUri, mode,
                                RelationshipType, id);
}

void TOpenXmlWriter::CreateRelationshipFromUri(const UString& SourceUri, const UString& RelationshipType) {
  const UString id = GetRId(SourceUri, CurrentUri(), true);
  AddRelationship(SourceUri, CurrentUri(), TTargetMode::Internal, RelationshipType, id);
}

void TOpenXmlWriter::CreateRelationshipToUri(const UString& TargetUri, TTargetMode aTargetMode,
                                             const UString& RelationshipType) {
  CreateRelationshipToUri(CurrentUri(), TargetUri, aTargetMode, RelationshipType);
}

void TOpenXmlWriter::CreateRelationshipToUri(const UString& SourceUri, const UString& TargetUri,
                                             TTargetMode aTargetMode, const UString& RelationshipType) {
  CreateRelationshipToUriWithUriId(SourceUri, TargetUri, aTargetMode, RelationshipType, TargetUri);
}

void TOpenXmlWriter::CreateRelationshipToUriWithUriId(const UString& SourceUri, const UString& TargetUri,
                                                      TTargetMode aTargetMode, const UString& RelationshipType,
                                                      const UString& TargetUriId) {
  if (CheckExistingTarget(SourceUri, TargetUriId)) return;
  const UString id = GetRId(SourceUri, TargetUriId, true);
  AddRelationship(SourceUri, TargetUri, aTargetMode, RelationshipType, id);
}

UString TOpenXmlWriter::CreateRelationshipToUriWithUriDesiredRId(const UString& SourceUri, const UString& TargetUri,
                                                                 TTargetMode aTargetMode,
                                                                 const UString& RelationshipType,
                                                                 const UString& TargetUriId,
                                                                 const UString& DesiredRId) {
  const UString id = GetDesiredId(SourceUri, TargetUriId, DesiredRId, true);
  AddRelationship(SourceUri, TargetUri, aTargetMode, RelationshipType, id);
  return id;
}

void TOpenXmlWriter::WriteRelationship(std::u16string_view name, const UString& SourceUri, const UString& DestUri) {
  BeforeContent();
  const UString id = GetRId(SourceUri, DestUri, false);
  Xml().WriteAttributeString(u"r", name, OpenXmlNamespaces->RelationshipNamespace, id);
}

// ---------------------------------------------------------------------------
// Documents and elements

void TOpenXmlWriter::WriteStartDocument(std::u16string_view localName, bool IncludeRelationshipNs) {
  TXmlWriter& x = Xml();
  x.WriteStartDocument(true);
  x.WriteStartElement({}, localName, OpenXmlNamespaces->MainNamespace);
  if (IncludeRelationshipNs) x.WriteAttributeString(u"xmlns", u"r", {}, OpenXmlNamespaces->RelationshipNamespace);
}

void TOpenXmlWriter::WriteStartDocument(std::u16string_view localName, std::u16string_view prefix,
                                        std::u16string_view Namespace) {
  TXmlWriter& x = Xml();
  x.WriteStartDocument(true);
  x.WriteStartElement(prefix, localName, Namespace);
}

void TOpenXmlWriter::WriteDeclaration(bool standalone) { Xml().WriteStartDocument(standalone); }

void TOpenXmlWriter::WriteEndDocument() {
  TXmlWriter& x = Xml();
  while (!PendingTags.empty()) WriteEndElement();
  if (x.OpenElementCount() > 0) x.WriteEndElement();
  x.WriteEndDocument();
}

void TOpenXmlWriter::WriteStartElement(std::u16string_view localName, std::u16string_view prefix, bool SkipIfEmpty,
                                       std::u16string_view namespaceDef) {
  PendingTags.push_back(TTagDef{UString(prefix), UString(localName), UString(namespaceDef)});
  if (!SkipIfEmpty) WritePendingTags();
}

void TOpenXmlWriter::WritePendingTags() {
  TXmlWriter& x = Xml();
  for (std::optional<TTagDef>& tag : PendingTags) {
    if (!tag) continue;
    if (!tag->DefaultNamespacePrefix.empty() || !tag->NamespaceDef.empty())
      x.WriteStartElement(tag->DefaultNamespacePrefix, tag->Tag, tag->NamespaceDef);
    else
      x.WriteStartElement(tag->Tag);
    tag.reset();
  }
}

void TOpenXmlWriter::WriteEndElement() {
  if (PendingTags.empty()) ThrowInternal();
  const bool written = !PendingTags.back();
  PendingTags.pop_back();
  if (written) Xml().WriteEndElement();
}

void TOpenXmlWriter::WriteElement(std::u16string_view ElementName, std::u16string_view ElementValue,
                                  bool AddPreserveWhiteSpace) {
  WriteElement(ElementName, ElementValue, AddPreserveWhiteSpace, DefaultNamespacePrefix, {});
}

void TOpenXmlWriter::WriteElement(std::u16string_view ElementName, std::u16string_view ElementValue,
                                  bool AddPreserveWhiteSpace, std::u16string_view prefix, std::u16string_view ns) {
  BeforeContent();
  TXmlWriter& x = Xml();
  x.WriteStartElement(prefix, ElementName, ns);
  x.WriteString(ElementValue, AddPreserveWhiteSpace);
  x.WriteEndElement();
}

void TOpenXmlWriter::WriteElement(std::u16string_view ElementName, int32_t value) {
  WriteElement(ElementName, Decimal(value), false);
}
void TOpenXmlWriter::WriteElement(std::u16string_view ElementName, uint32_t value) {
  WriteElement(ElementName, UnsignedDecimal(value), false);
}
void TOpenXmlWriter::WriteElement(std::u16string_view ElementName, bool value) {
  WriteElement(ElementName, value ? u"1" : u"0", false);
}
void TOpenXmlWriter::WriteElement(std::u16string_view ElementName, double value) {
  const bool integral = value > -2147483648.0 && value < 2147483647.0 && value == static_cast<int64_t>(value);
  WriteElement(ElementName,
               integral ? Decimal(static_cast<int64_t>(value))
                        : Convert::ToStringRoundtrip(value, CultureInfo::InvariantCulture),
               false);
}

void TOpenXmlWriter::WriteOptionalElement(std::u16string_view ElementName, bool Forced, bool Value) {
  if (!Forced && !Value) return;
  BeforeContent();
  TXmlWriter& x = Xml();
  x.WriteStartElement(DefaultNamespacePrefix, ElementName, {});
  if (Forced && !Value) x.WriteAttributeString(u"val", u"0");
  x.WriteEndElement();
}

void TOpenXmlWriter::WriteString(std::u16string_view ElementValue, bool AddPreserveWhitespace) {
  BeforeContent();
  Xml().WriteString(ElementValue, AddPreserveWhitespace);
}

void TOpenXmlWriter::WriteRaw(std::u16string_view xml) {
  BeforeContent();
  TXmlWriter& x = Xml();
  if (!DefaultNamespacePrefix.empty()) {
    // A declaration of the prefix the output already binds to the same
    // namespace (in either form) would only repeat it: cut it out.
    // Looked for without a string made: markup written a point at a time
    // comes this way.
    constexpr std::u16string_view lead = u" xmlns:";
    const std::u16string_view prefix = DefaultNamespacePrefix;
    const size_t declSize = lead.size() + prefix.size() + 2;
    const auto declares = [&](size_t at) {
      const std::u16string_view rest = xml.substr(at + lead.size());
      return rest.starts_with(prefix) && rest.substr(prefix.size()).starts_with(u"=\"");
    };
    size_t at = xml.find(lead, 1);
    while (at != std::u16string_view::npos && !declares(at)) at = xml.find(lead, at + 1);
    if (at != std::u16string_view::npos) {
      const size_t uriStart = at + declSize;
      const size_t uriEnd = xml.find(u'"', uriStart);
      if (uriEnd != std::u16string_view::npos) {
        const UString uri(xml.substr(uriStart, uriEnd - uriStart));
        UString bound = x.LookupPrefix(uri);
        if (bound.empty()) {
          const UString other = OpenXmlNamespaces->IsStrict ? TOpenXmlNamespaces::TransitionalToStrict(uri)
                                                            : TOpenXmlNamespaces::StrictToTransitional(uri);
          if (!other.empty()) bound = x.LookupPrefix(other);
        }
        if (bound == DefaultNamespacePrefix) {
          UString cut(xml.substr(0, at));
          cut += xml.substr(uriEnd + 1);
          x.WriteRaw(cut);
          return;
        }
      }
    }
  }
  x.WriteRaw(xml);
}

void TOpenXmlWriter::WriteFutureStorage(const TFutureStorage* futureList, std::u16string_view include,
                                        const std::vector<UString>& exclude) {
  if (!futureList) return;
  BeforeContent();
  for (const TFutureStorageRecord& record : futureList->Records) {
    if (!include.empty() && !EqualsIgnoringCase(record.ExtUri(), include)) continue;
    if (std::any_of(exclude.begin(), exclude.end(),
                    [&](const UString& e) { return EqualsIgnoringCase(record.ExtUri(), e); }))
      continue;
    const TParentTag& parent = record.ParentTag();
    if (!parent.Name.empty()) {
      Xml().WriteStartElement(parent.NamespacePrefix, parent.Name, parent.Namespace);
      for (const TXlsxAttribute& a : parent.Atts) WriteAttRaw(a.Prefix, a.Namespace, a.Name, a.Value);
    }
    record.WriteFutureStorage(*this);
    if (!parent.Name.empty()) Xml().WriteEndElement();
    if (!include.empty()) break;
  }
}

void TOpenXmlWriter::WriteStartAlternateContent() {
  WriteStartElement(u"AlternateContent", u"mc", false, MarkupCompatibilityNamespace);
}

void TOpenXmlWriter::WriteChoice(TExcelFileFormat ver, bool IsDrawing) {
  switch (ver) {
    case TExcelFileFormat::v2003:
    case TExcelFileFormat::v2007: WriteStartElement(u"Fallback", u"mc", false, MarkupCompatibilityNamespace); break;
    case TExcelFileFormat::v2010:
      if (IsDrawing)
        WriteChoice(u"a14", u"http://schemas.microsoft.com/office/drawing/2010/main");
      else
        WriteChoice(u"x14", u"http://schemas.microsoft.com/office/spreadsheetml/2009/9/main");
      break;
    default: XlsMessages::ThrowException(TXlsErr::ErrInternal);
  }
}

void TOpenXmlWriter::WriteChoice(std::u16string_view prefix, std::u16string_view namespaceUri) {
  WriteStartElement(u"Choice", u"mc", false, MarkupCompatibilityNamespace);
  TXmlWriter& x = Xml();
  x.WriteAttributeString(u"xmlns", prefix, {}, namespaceUri);
  x.WriteAttributeString(u"Requires", prefix);
}

// ---------------------------------------------------------------------------
// Attributes

void TOpenXmlWriter::WriteAtt(std::u16string_view name, std::u16string_view value) {
  if (value.empty()) return;
  BeforeContent();
  Xml().WriteAttributeString(name, value);
}

void TOpenXmlWriter::WriteAtt(std::u16string_view name, std::u16string_view value, bool SkipIfEmpty) {
  if (value.empty()) {
    if (!SkipIfEmpty) WriteEmptyAtt(name);
    return;
  }
  WriteAtt(name, value);
}

void TOpenXmlWriter::WriteEmptyAtt(std::u16string_view name) {
  BeforeContent();
  Xml().WriteAttributeString(name, u"");
}

void TOpenXmlWriter::WriteAtt(std::u16string_view name, std::u16string_view ns, std::u16string_view value) {
  if (value.empty()) return;
  BeforeContent();
  Xml().WriteAttributeString({}, name, ns, value);
}

void TOpenXmlWriter::WriteAtt(std::u16string_view prefix, std::u16string_view localname, std::u16string_view ns,
                              std::u16string_view value) {
  if (value.empty()) return;
  BeforeContent();
  Xml().WriteAttributeString(prefix, localname, ns, value);
}

void TOpenXmlWriter::WriteAttRaw(std::u16string_view attprefix, std::u16string_view attnamespace,
                                 std::u16string_view name, std::u16string_view value) {
  BeforeContent();
  Xml().WriteAttributeString(attprefix, name, attnamespace, value);
}

void TOpenXmlWriter::WriteAtt(std::u16string_view name, bool value) { WriteAtt(name, value ? u"1" : u"0"); }
void TOpenXmlWriter::WriteAtt(std::u16string_view name, bool value, bool defaultValue) {
  if (value != defaultValue) WriteAtt(name, value);
}
void TOpenXmlWriter::WriteAtt(std::u16string_view name, bool value, bool defaultValue, bool force) {
  if (value != defaultValue || force) WriteAtt(name, value);
}
void TOpenXmlWriter::WriteAttTF(std::u16string_view name, bool value) { WriteAtt(name, value ? u"true" : u"false"); }
void TOpenXmlWriter::WriteAtt(std::u16string_view name, int32_t value) { WriteAtt(name, Decimal(value)); }
void TOpenXmlWriter::WriteAtt(std::u16string_view name, int32_t value, int32_t defaultValue) {
  if (value != defaultValue) WriteAtt(name, value);
}
void TOpenXmlWriter::WriteAtt(std::u16string_view name, uint32_t value) { WriteAtt(name, UnsignedDecimal(value)); }
void TOpenXmlWriter::WriteAtt(std::u16string_view name, int64_t value) { WriteAtt(name, Decimal(value)); }
void TOpenXmlWriter::WriteAtt(std::u16string_view name, int64_t value, int64_t defaultValue) {
  if (value != defaultValue) WriteAtt(name, value);
}
void TOpenXmlWriter::WriteAtt(std::u16string_view name, double value) {
  WriteAtt(name, Convert::ToString(value, CultureInfo::InvariantCulture));
}

void TOpenXmlWriter::WriteAttHex(std::u16string_view name, int64_t value, int32_t pad) {
  WriteAtt(name, Hex(static_cast<uint64_t>(value), pad));
}

void TOpenXmlWriter::WriteAttHexColor(std::u16string_view name, int64_t value, bool PadTo4) {
  UString s = Hex(static_cast<uint64_t>(value), 6);
  if (PadTo4) {
    if (s.size() == 6)
      s = u"FF" + s;
    else if (s.size() < 8)
      s = UString(8 - s.size(), u'0') + s;
  }
  WriteAtt(name, s);
}

void TOpenXmlWriter::WriteAttPercent(std::u16string_view name, double value) {
  const int64_t scaled = RoundToInt64(value * 100000);
  if (OpenXmlNamespaces->IsStrict)
    WriteAtt(name, Convert::ToString(scaled / 1000.0, CultureInfo::InvariantCulture) + u"%");
  else
    WriteAtt(name, scaled);
}

void TOpenXmlWriter::WriteAttPercent(std::u16string_view name, double value, double defaultValue) {
  if (value != defaultValue) WriteAttPercent(name, value);
}

void TOpenXmlWriter::WriteAttAsAngle(std::u16string_view name, double value) {
  WriteAtt(name, RoundToInt64(value * 60000));
}

void TOpenXmlWriter::WriteAttAsAngle(std::u16string_view name, double value, double defaultValue) {
  const int64_t v = RoundToInt64(value * 60000);
  if (static_cast<double>(v) != defaultValue) WriteAtt(name, v);
}

void TOpenXmlWriter::WriteAttAsPositiveAngleCircle(std::u16string_view name, double value, double defaultValue) {
  if (!(value > -1e12 && value < 1e12)) value = 0;  // a NaN or an absurd angle would never come into range
  while (value < 0) value += 360;
  while (value > 360) value -= 360;
  WriteAttAsAngle(name, value, defaultValue);
}

void TOpenXmlWriter::WriteAttAsPositiveAngleTrunc(std::u16string_view name, double value, double defaultValue) {
  WriteAttAsAngle(name, std::clamp(value, 0.0, 360.0), defaultValue);
}

void TOpenXmlWriter::WriteAttAsFixedAngle(std::u16string_view name, double value, double defaultValue) {
  WriteAttAsAngle(name, std::clamp(value, -90.0, 90.0), defaultValue);
}

void TOpenXmlWriter::WriteAttAsAddress(std::u16string_view name, const TCellAddress& CellAddress) {
  if (CellAddress.IsNull()) return;
  WriteAtt(name, CellAddress.CellRef());
}

UString TOpenXmlWriter::GetOneWriteRangeAtt(const TXlsCellRange& r, bool RIsOneBased) {
  return KeptXml::RangeText(r, RIsOneBased);
}

UString TOpenXmlWriter::GetSeriesOfRanges(const std::vector<TXlsCellRange>& ranges, bool RIsOneBased) {
  return KeptXml::RangeListText(ranges, RIsOneBased);
}

void TOpenXmlWriter::WriteAttAsRange(std::u16string_view name, const TXlsCellRange& r, bool RIsOneBased) {
  if (r.IsNull()) return;
  WriteAtt(name, GetOneWriteRangeAtt(r, RIsOneBased));
}

void TOpenXmlWriter::WriteAttAsSeriesOfRanges(std::u16string_view name,
                                              const std::vector<TXlsCellRange>* SelectedRange, bool RIsOneBased) {
  if (!SelectedRange) return;
  WriteAtt(name, GetSeriesOfRanges(*SelectedRange, RIsOneBased));
}

void TOpenXmlWriter::WriteAttributeAsDrawingCoord(std::u16string_view name, const NullableTDrawingCoordinate& coord,
                                                  int32_t defaultEMU) {
  if (coord.IsNull() || coord.Value().Get_Emu() == defaultEMU) return;
  WriteAtt(name, coord.Value().Get_Emu());
}

// ---------------------------------------------------------------------------
// Kept part trees

void TOpenXmlWriter::WriteAllParts(const UString& CurrentPartUri, const TPartsAndRelationships& RelatedParts,
                                   bool first) {
  std::vector<std::pair<UString, UString>> written;  // (name read, name written)
  WriteAllPartsInner(CurrentPartUri, UString(), RelatedParts, first, written);
}

void TOpenXmlWriter::WriteAllPartsInner(const UString& CurrentPartUri, const UString& SourceName,
                                        const TPartsAndRelationships& RelatedParts, bool first,
                                        std::vector<std::pair<UString, UString>>& written) {
  const TRelationship& rel = RelatedParts.ParentRelation;
  if (rel.Target.empty()) return;  // an empty tree: a part that was missing
  auto grant = [&](const UString& target, const UString& key) {
    if (first) {
      CreateRelationshipToUriWithUriId(CurrentPartUri, target, rel.TargetMode, rel.RelType, key);
      return;
    }
    const UString id =
        CreateRelationshipToUriWithUriDesiredRId(CurrentPartUri, target, rel.TargetMode, rel.RelType, key, rel.Id);
    // The parent's bytes are written unchanged and name this id.
    if (id != rel.Id) ThrowInternal();
  };
  // External targets and fragments inside the workbook ("#Sheet3!A1") are
  // links, no parts: written as they were read.
  if (rel.TargetMode == TTargetMode::External || rel.Target[0] == u'#') {
    grant(rel.Target, KeptKey(rel.Target));
    return;
  }
  const UString readName = ResolvePartUri(SourceName.empty() ? CurrentPartUri : SourceName, rel.Target);
  if (RelatedParts.ContentType.empty() && !KeptPartHasBytes(RelatedParts) && RelatedParts.RelatedParts.empty()) {
    // A link back to a part of this tree: point it at the name it got.
    const auto found = std::find_if(written.begin(), written.end(), [&](const auto& w) { return w.first == readName; });
    if (found != written.end()) grant(found->second, KeptKey(found->second));
    return;
  }
  // A part the tree reaches twice (two relationships naming it, as two
  // frames naming one add-in) is written once; the later relationship
  // names what the first wrote, under its own id.
  if (const auto found =
          std::find_if(written.begin(), written.end(), [&](const auto& w) { return w.first == readName; });
      found != written.end() && !first) {
    UString key = KeptKey(found->second);
    key += u'\0';
    key += rel.Id;
    grant(found->second, key);
    return;
  }
  const UString partName = CreateUniqueUri(ResolvePartUri(CurrentPartUri, rel.Target));
  grant(partName, KeptKey(first ? rel.Target : partName));
  written.emplace_back(readName, partName);
  // A part left in the package it was read from is copied from there.
  WriteKeptPartBytes(RelatedParts, CreateBinPart(partName, RelatedParts.ContentType));
  for (const std::unique_ptr<TPartsAndRelationships>& child : RelatedParts.RelatedParts)
    WriteAllPartsInner(partName, readName, *child, false, written);
}

}  // namespace dedodiv
