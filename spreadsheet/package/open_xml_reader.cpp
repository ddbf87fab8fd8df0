// The part reader: opening a package, selecting parts, and reading parts and
// trees of related parts whole. The walk over a part's XML is in
// xml_walk.cpp.
//
// Trees of related parts keep every relationship: an external target becomes
// a node without data (it is no part of the package, so it is never a missing
// part), and a relationship back to a part already on the current path
// becomes a node without data too, so that the writer can point it at the
// part it already wrote instead of reading the cycle again.

#include "spreadsheet/package/open_xml_reader.h"

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <vector>

#include "spreadsheet/core/lists.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/package/open_xml_names.h"
#include "spreadsheet/package/package_reader.h"
#include "spreadsheet/package/parts_left_in_package.h"
#include "spreadsheet/package/xml_exception.h"
#include "spreadsheet/package/xml_reader.h"

namespace dedodiv {

namespace {

constexpr uint8_t PkZipSignature[4] = {0x50, 0x4B, 0x03, 0x04};
constexpr uint8_t CompoundFileSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

const UString& OfficeDocumentTransitional() {
  static const UString s = u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";
  return s;
}
const UString& OfficeDocumentStrict() {
  static const UString s = u"http://purl.oclc.org/ooxml/officeDocument/relationships/officeDocument";
  return s;
}

bool IsNullTarget(const UString& target) { return target.empty() || target == u"NULL"; }

// A target that is only a fragment ("#Sheet3!A1", a place inside the
// workbook a hyperlink jumps to) names no part: the relationship is kept as
// a link, as an external one.
bool IsFragmentTarget(const UString& target) { return !target.empty() && target[0] == u'#'; }

// Reads up to `count` bytes; fewer only at the end of the stream.
int64_t ReadFully(TStream& stream, uint8_t* buffer, int64_t count) {
  int64_t done = 0;
  while (done < count) {
    const int64_t n = stream.Read(buffer + done, count - done);
    if (n <= 0) break;
    done += n;
  }
  return done;
}

// Whether the prolog of XML bytes holds a document type declaration, which
// no part of a package may hold: the XML reader refuses one in every part it
// reads, and a part carried as read must not take one on into a copy. The
// prolog (byte-order mark, XML declaration, processing instructions,
// comments and white space) is passed over in the form the first bytes
// tell (one byte a unit, or UTF-16 or UTF-32 either way round); the first
// "<!" that opens no comment is the declaration. None when the bytes end
// inside the prolog.
enum class TDocTypeScan { None, Found, Unknown };

TDocTypeScan ScanForDocType(const uint8_t* bytes, size_t size) {
  size_t at = 0, width = 1;
  bool big = false;
  const auto starts = [&](std::initializer_list<uint8_t> sig) {
    return size >= sig.size() && std::equal(sig.begin(), sig.end(), bytes);
  };
  if (starts({0xEF, 0xBB, 0xBF})) {
    at = 3;
  } else if (starts({0xFF, 0xFE, 0x00, 0x00}) || starts({0x3C, 0x00, 0x00, 0x00})) {
    width = 4;
    at = bytes[0] == 0xFF ? 4 : 0;
  } else if (starts({0x00, 0x00, 0xFE, 0xFF}) || starts({0x00, 0x00, 0x00, 0x3C})) {
    width = 4;
    big = true;
    at = bytes[3] == 0xFF ? 4 : 0;
  } else if (starts({0xFF, 0xFE}) || starts({0x3C, 0x00})) {
    width = 2;
    at = bytes[0] == 0xFF ? 2 : 0;
  } else if (starts({0xFE, 0xFF}) || starts({0x00, 0x3C})) {
    width = 2;
    big = true;
    at = bytes[0] == 0xFE ? 2 : 0;
  }
  const size_t units = (size - at) / width;
  // Unit k of the text, 0 past its end.
  const auto unit = [&](size_t k) -> uint32_t {
    if (k >= units) return 0;
    const uint8_t* p = bytes + at + k * width;
    uint32_t c = 0;
    for (size_t b = 0; b < width; ++b) c |= uint32_t(p[big ? width - 1 - b : b]) << (8 * b);
    return c;
  };
  const auto follows = [&](size_t k, std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i)
      if (unit(k + i) != uint8_t(text[i])) return false;
    return true;
  };
  // The position past the next `end` from k; none when the text ends first.
  const auto past = [&](size_t k, std::string_view end) -> std::optional<size_t> {
    for (; k + end.size() <= units; ++k)
      if (follows(k, end)) return k + end.size();
    return std::nullopt;
  };
  size_t k = 0;
  while (true) {
    while (k < units && (unit(k) == ' ' || unit(k) == '\t' || unit(k) == '\r' || unit(k) == '\n')) ++k;
    if (k >= units) return TDocTypeScan::Unknown;
    if (unit(k) != '<') return TDocTypeScan::None;
    if (k + 1 >= units) return TDocTypeScan::Unknown;
    std::optional<size_t> next;
    if (unit(k + 1) == '?') {
      next = past(k + 2, "?>");
    } else if (unit(k + 1) == '!') {
      if (k + 3 >= units) return TDocTypeScan::Unknown;
      if (!follows(k + 2, "--")) return TDocTypeScan::Found;
      next = past(k + 4, "-->");
    } else {
      return TDocTypeScan::None;  // the root element
    }
    if (!next) return TDocTypeScan::Unknown;
    k = *next;
  }
}

bool IsXmlContentType(std::u16string_view contentType) {
  // "application/xml", "text/xml" and every "...+xml".
  if (contentType.size() < 3) return false;
  const std::u16string_view end = contentType.substr(contentType.size() - 3);
  return (end[0] | 0x20) == u'x' && (end[1] | 0x20) == u'm' && (end[2] | 0x20) == u'l';
}

[[noreturn]] void RefuseDocType() { ThrowXml(xml_messages::InvalidXml); }

// The part's bytes refused when it is XML whose prolog holds a document
// type declaration.
void CheckNoDocType(std::u16string_view contentType, const uint8_t* bytes, size_t size) {
  if (IsXmlContentType(contentType) && ScanForDocType(bytes, size) == TDocTypeScan::Found) RefuseDocType();
}

// The same for a part left in its package: its head is read, and the whole
// of it only when the prolog runs past that.
void CheckNoDocType(std::u16string_view contentType, const TZipEntrySource& source) {
  if (!IsXmlContentType(contentType)) return;
  constexpr int64_t HeadSize = 4096;
  std::vector<uint8_t> head = source.ReadHead(HeadSize);
  TDocTypeScan scan = ScanForDocType(head.data(), head.size());
  if (scan == TDocTypeScan::Unknown && int64_t(head.size()) >= HeadSize) {
    head = source.ReadAll();
    scan = ScanForDocType(head.data(), head.size());
  }
  if (scan == TDocTypeScan::Found) RefuseDocType();
}

}  // namespace

// ---------------------------------------------------------------------------
// Part names

UString TOpenXmlManager::ResolvePartUri(std::u16string_view a, std::u16string_view b) {
  if (!b.empty() && b[0] == u'/') return UString(b);
  if (a.empty()) a = u"/";
  const size_t slash = a.rfind(u'/');
  UString result(a.substr(0, slash == std::u16string_view::npos ? 0 : slash));
  result += u'/';
  result += b;
  while (true) {
    const size_t p = result.find(u"/../");
    if (p == UString::npos) break;
    const size_t q = p == 0 ? UString::npos : result.rfind(u'/', p - 1);
    const UString head = q == UString::npos ? UString() : result.substr(0, q + 1);
    result = head + result.substr(p + 4);
  }
  return result;
}

// ---------------------------------------------------------------------------
// Creation

TOpenXmlReader::TOpenXmlReader(TStream& DataStream, bool AvoidExceptions, UString aMainFileName,
                               TExcelFileErrorActionsSet aErrorActions, bool aRecoveryMode,
                               bool requiresWorkbookPart, bool& StrictOpenXml)
    : TOpenXmlManager(&TOpenXmlNamespaces::GetNamespaces(false)),
      MainFileName(std::move(aMainFileName)),
      ErrorActions(aErrorActions),
      RecoveryMode(aRecoveryMode) {
  const int64_t start = DataStream.Seek(0, TSeekOrigin::soCurrent);
  uint8_t head[8] = {};
  const int64_t got = ReadFully(DataStream, head, 8);
  DataStream.Seek(start, TSeekOrigin::soBeginning);
  if (got == 8 && std::equal(head, head + 8, CompoundFileSignature)) {
    // Encrypted packages live in a compound file; the workbook API decrypts
    // them (xls/encrypted_package.h) and hands this reader the package.
    XlsMessages::ThrowException(TXlsErr::ErrNotSupportedEncryption);
  }
  if (AvoidExceptions) {
    if (got < 4) throw EReadError(u"Stream read error");
    if (!std::equal(head, head + 4, PkZipSignature)) {
      FNotXlsx = true;
      return;
    }
  }
  xlPackage = std::make_unique<TPackageReader>(DataStream);
  workbookUri = GetUriForRelationship(OfficeDocumentTransitional());
  if (!workbookUri.empty()) {
    StrictOpenXml = false;
  } else {
    workbookUri = GetUriForRelationship(OfficeDocumentStrict());
    if (!workbookUri.empty()) {
      StrictOpenXml = true;
      OpenXmlNamespaces = &TOpenXmlNamespaces::GetNamespaces(true);
    }
  }
  if (requiresWorkbookPart && workbookUri.empty()) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
}

TOpenXmlReader::TOpenXmlReader(TStream& SimpleStream, bool StrictOpenXml)
    : TOpenXmlManager(&TOpenXmlNamespaces::GetNamespaces(StrictOpenXml)) {
  xlReader = std::make_unique<TXmlReader>(SimpleStream);
}

std::unique_ptr<TOpenXmlReader> TOpenXmlReader::CreateFromSimpleStream(TStream& SimpleStream, bool StrictOpenXml) {
  return std::make_unique<TOpenXmlReader>(SimpleStream, StrictOpenXml);
}

std::unique_ptr<TXmlReader> TOpenXmlReader::GetReader(TStream& stream) { return std::make_unique<TXmlReader>(stream); }

TOpenXmlReader::~TOpenXmlReader() = default;

// ---------------------------------------------------------------------------
// Selecting parts

void TOpenXmlReader::ClearCurrentPart() {
  xlReader.reset();
  FCurrentPart.reset();
}

void TOpenXmlReader::SetCurrentPart(std::unique_ptr<TPackagePartReader> part, const UString& aDefaultNamespace) {
  ClearCurrentPart();
  DefaultNamespace = aDefaultNamespace;
  if (!part) return;
  FCurrentPart = std::move(part);
  xlReader = std::make_unique<TXmlReader>(FCurrentPart->GetStream());
}

void TOpenXmlReader::ThrowMissingPart(const UString& PartUri) const {
  XlsMessages::ThrowException(TXlsErr::ErrMissingPart, {MainFileName, PartUri});
}

void TOpenXmlReader::SelectExistingPart(const UString& PartUri, const UString& aDefaultNamespace) {
  ClearCurrentPart();
  std::unique_ptr<TPackagePartReader> part = xlPackage && !PartUri.empty() ? xlPackage->GetPart(PartUri) : nullptr;
  if (!part) ThrowMissingPart(PartUri);
  SetCurrentPart(std::move(part), aDefaultNamespace);
}

void TOpenXmlReader::SelectWorkbook(bool& MacroEnabled, bool& IsTemplate) {
  SelectExistingPart(workbookUri, OpenXmlNamespaces->MainNamespace);
  const UString& ct = FCurrentPart->ContentType();
  MacroEnabled = ct == u"application/vnd.ms-excel.sheet.macroEnabled.main+xml" ||
                 ct == u"application/vnd.ms-excel.template.macroEnabled.main+xml";
  IsTemplate = ct == u"application/vnd.openxmlformats-officedocument.spreadsheetml.template.main+xml" ||
               ct == u"application/vnd.ms-excel.template.macroEnabled.main+xml";
}

void TOpenXmlReader::SelectWorkbookPart(const UString& RelationshipType, const UString& aDefaultNamespace) {
  ClearCurrentPart();
  DefaultNamespace = aDefaultNamespace;
  if (!xlPackage || workbookUri.empty()) return;
  const std::vector<TRelationship> rels = xlPackage->GetRelationshipsByType(workbookUri, RelationshipType);
  if (rels.empty() || rels[0].TargetMode == TTargetMode::External) return;
  SetCurrentPart(xlPackage->GetPart(ResolvePartUri(workbookUri, rels[0].Target)), aDefaultNamespace);
}

bool TOpenXmlReader::HasWorkbookPart(const UString& RelationshipType) {
  if (!xlPackage || workbookUri.empty()) return false;
  const std::vector<TRelationship> rels = xlPackage->GetRelationshipsByType(workbookUri, RelationshipType);
  if (rels.empty() || rels[0].TargetMode == TTargetMode::External) return false;
  return xlPackage->PartExists(ResolvePartUri(workbookUri, rels[0].Target));
}

void TOpenXmlReader::SelectSheet(const UString& RelationshipId) {
  SelectPart(RelationshipId, OpenXmlNamespaces->MainNamespace);
}

void TOpenXmlReader::SelectPart(const UString& RelationshipId, const UString& aDefaultNamespace) {
  if (!xlPackage) ThrowMissingPart(UString());
  const TRelationship rel = xlPackage->GetRelationship(workbookUri, RelationshipId);
  SelectExistingPart(ResolvePartUri(workbookUri, rel.Target), aDefaultNamespace);
}

void TOpenXmlReader::SelectMasterPartFromType(const UString& RelationshipType, const UString& aDefaultNamespace) {
  ClearCurrentPart();
  DefaultNamespace = aDefaultNamespace;
  const UString uri = GetUriForRelationship(RelationshipType);
  if (uri.empty()) return;
  SelectExistingPart(uri, aDefaultNamespace);
}

void TOpenXmlReader::SelectMasterPartFromUri(const UString& PartUri, const UString& aDefaultNamespace) {
  ClearCurrentPart();
  DefaultNamespace = aDefaultNamespace;
  if (PartUri.empty()) return;
  SelectExistingPart(PartUri, aDefaultNamespace);
}

void TOpenXmlReader::SelectFromCurrentPartAndPush(const UString& RelationshipId, const UString& aDefaultNamespace,
                                                  bool) {
  if (!FCurrentPart) ThrowMissingPart(UString());
  const TRelationship rel = FCurrentPart->GetRelationship(RelationshipId);  // raises before the push
  const UString target = ResolvePartUri(FCurrentPart->Uri(), rel.Target);
  PushPart();
  DefaultNamespace = aDefaultNamespace;
  std::unique_ptr<TPackagePartReader> part =
      rel.TargetMode == TTargetMode::Internal && xlPackage ? xlPackage->GetPart(target) : nullptr;
  if (!part) ThrowMissingPart(target);
  SetCurrentPart(std::move(part), aDefaultNamespace);
}

void TOpenXmlReader::PushPart() {
  TXlState state;
  state.Part = std::move(FCurrentPart);
  state.Reader = std::move(xlReader);
  state.DefaultNamespace = std::move(DefaultNamespace);
  xlPendingReaders.push_back(std::move(state));
  DefaultNamespace.clear();
}

void TOpenXmlReader::PopPart() {
  if (xlPendingReaders.empty()) ThrowIndexOutOfBounds();
  ClearCurrentPart();
  TXlState& state = xlPendingReaders.back();
  FCurrentPart = std::move(state.Part);
  xlReader = std::move(state.Reader);
  DefaultNamespace = std::move(state.DefaultNamespace);
  xlPendingReaders.pop_back();
}

void TOpenXmlReader::SelectSST() {
  SelectWorkbookPart(OpenXmlNamespaces->sharedStringsRelationshipType, OpenXmlNamespaces->MainNamespace);
}
void TOpenXmlReader::SelectStyles() {
  SelectWorkbookPart(OpenXmlNamespaces->stylesRelationshipType, OpenXmlNamespaces->MainNamespace);
}
void TOpenXmlReader::SelectConnections() {
  SelectWorkbookPart(OpenXmlNamespaces->ConnectionsRelationshipType, OpenXmlNamespaces->MainNamespace);
}
void TOpenXmlReader::SelectXmlMap() {
  SelectWorkbookPart(OpenXmlNamespaces->XmlMapRelationshipType, OpenXmlNamespaces->MainNamespace);
}
void TOpenXmlReader::SelectTheme() {
  SelectWorkbookPart(OpenXmlNamespaces->themeRelationshipType, OpenXmlNamespaces->DrawingNamespace);
}
bool TOpenXmlReader::HasTheme() { return HasWorkbookPart(OpenXmlNamespaces->themeRelationshipType); }

void TOpenXmlReader::SelectShapeXml() {
  SelectMasterPartFromType(u"http://schemas.microsoft.com/office/2006/relationships/shapeXml",
                           OpenXmlNamespaces->SpreadsheetDrawingNamespace);
  if (!FCurrentPart)
    SelectMasterPartFromType(u"http://schemas.microsoft.com/office/2006/relationships/pictureXml",
                             OpenXmlNamespaces->SpreadsheetDrawingNamespace);
}

void TOpenXmlReader::SelectCoreFileProps() {
  SelectMasterPartFromType(u"http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties",
                           u"http://schemas.openxmlformats.org/package/2006/metadata/core-properties");
}
void TOpenXmlReader::SelectExtendedFileProps() {
  SelectMasterPartFromType(OpenXmlNamespaces->ExtendedFilePropsRelationshipType,
                           OpenXmlNamespaces->ExtendedFilePropsNamespace);
}
void TOpenXmlReader::SelectCustomFileProps() {
  SelectMasterPartFromType(OpenXmlNamespaces->CustomFilePropsRelationshipType,
                           OpenXmlNamespaces->CustomFilePropsNamespace);
}

UString TOpenXmlReader::CurrentPartContentType() const {
  return FCurrentPart ? FCurrentPart->ContentType() : UString();
}

// ---------------------------------------------------------------------------
// Relationships and whole parts

UString TOpenXmlReader::ResolvePartUriFromCurrentPart(std::u16string_view target) const {
  return ResolvePartUri(FCurrentPart ? std::u16string_view(FCurrentPart->Uri()) : std::u16string_view(), target);
}

UString TOpenXmlReader::GetUriForRelationship(const UString& RelationshipType) {
  return xlPackage ? xlPackage->GetRelationshipByType(RelationshipType) : UString();
}

std::vector<UString> TOpenXmlReader::GetUrisForCurrentPartRelationship(const UString& RelationshipType) {
  std::vector<UString> result;
  if (!FCurrentPart) return result;
  for (const TRelationship& rel : FCurrentPart->GetRelationshipsByType(RelationshipType))
    result.push_back(ResolvePartUri(FCurrentPart->Uri(), rel.Target));
  return result;
}

UString TOpenXmlReader::GetExternalLink(const UString& RelationshipId) {
  if (!FCurrentPart) ThrowMissingPart(UString());
  return FCurrentPart->GetRelationship(RelationshipId).Target;
}

UString TOpenXmlReader::GetRelationshipType(const UString& RelationshipId) {
  if (!FCurrentPart) ThrowMissingPart(UString());
  return FCurrentPart->GetRelationship(RelationshipId).RelType;
}

UString TOpenXmlReader::GetRelationship(std::u16string_view AttName) {
  return GetAttribute(AttName, OpenXmlNamespaces->RelationshipNamespace);
}

std::vector<uint8_t> TOpenXmlReader::GetPart(const UString& PartUri, UString& ContentType) {
  ContentType.clear();
  std::unique_ptr<TPackagePartReader> part = xlPackage ? xlPackage->GetPart(PartUri) : nullptr;
  if (!part) {
    DealWithUnexistingPart(PartUri);
    return {};
  }
  ContentType = part->ContentType();
  return GetPartData(0, 0, *part);
}

std::vector<uint8_t> TOpenXmlReader::GetPart(const UString& FromUri, const UString& RelationshipType, int32_t Start,
                                             int32_t ExtraLen) {
  ClearCurrentPart();
  if (!xlPackage) return {};
  const std::vector<TRelationship> rels = xlPackage->GetRelationshipsByType(FromUri, RelationshipType);
  if (rels.empty() || rels[0].TargetMode == TTargetMode::External) return {};
  UString contentType;
  return GetRelationshipData(ExtraLen, Start, FromUri, rels[0].Target, contentType);
}

std::vector<uint8_t> TOpenXmlReader::GetRelationshipData(std::u16string_view relName, int32_t ExtraLen, int32_t Start,
                                                         UString& ContentType, UString& FileName) {
  TRelationship rel;
  std::vector<uint8_t> data =
      GetRelationshipDataById(UString(GetRelationship(relName)), ExtraLen, Start, ContentType, rel);
  FileName = rel.Target;
  return data;
}

std::vector<uint8_t> TOpenXmlReader::GetRelationshipDataById(const UString& RelId, int32_t ExtraLen, int32_t Start,
                                                             UString& ContentType, TRelationship& RelData) {
  ContentType.clear();
  RelData = TRelationship();
  if (RelId.empty() || !FCurrentPart) return {};
  TRelationship rel;
  if (!FCurrentPart->TryGetRelationship(RelId, rel) || IsNullTarget(rel.Target)) return {};
  RelData = rel;
  // An external target (a web address, a file on disk) has no bytes here.
  if (rel.TargetMode == TTargetMode::External) return {};
  return GetRelationshipData(ExtraLen, Start, FCurrentPart->Uri(), rel.Target, ContentType);
}

std::vector<uint8_t> TOpenXmlReader::GetRelationshipData(int32_t ExtraLen, int32_t Start, const UString& SourceUri,
                                                         const UString& TargetUri, UString& ContentType) {
  ContentType.clear();
  const UString name = SourceUri.empty() ? TargetUri : ResolvePartUri(SourceUri, TargetUri);
  std::unique_ptr<TPackagePartReader> part = xlPackage ? xlPackage->GetPart(name) : nullptr;
  if (!part) {
    DealWithUnexistingPart(name);
    return {};
  }
  ContentType = part->ContentType();
  return GetPartData(ExtraLen, Start, *part);
}

std::shared_ptr<const TZipEntrySource> TOpenXmlReader::LeaveRelationshipPart(std::u16string_view relName,
                                                                             int64_t MinSize, UString& ContentType,
                                                                             UString& FileName) {
  if (!FCurrentPart || !xlPackage) return nullptr;
  const UString id(GetRelationship(relName));
  TRelationship rel;
  if (id.empty() || !FCurrentPart->TryGetRelationship(id, rel) || IsNullTarget(rel.Target) ||
      rel.TargetMode == TTargetMode::External)
    return nullptr;
  const UString name = ResolvePartUri(FCurrentPart->Uri(), rel.Target);
  std::unique_ptr<TPackagePartReader> part = xlPackage->GetPart(name);
  if (!part) return nullptr;
  std::shared_ptr<const TZipEntrySource> left = xlPackage->LeavePart(name, MinSize);
  if (!left) return nullptr;
  CheckNoDocType(part->ContentType(), *left);
  ContentType = part->ContentType();
  FileName = rel.Target;
  return left;
}

std::vector<uint8_t> TOpenXmlReader::GetPartData(int32_t ExtraLen, int32_t Start, TPackagePartReader& PartReader) {
  if (ExtraLen < 0 || Start < 0 || Start > ExtraLen) XlsMessages::ThrowException(TXlsErr::ErrInternal);
  TStream& stream = PartReader.GetStream();
  // The declared size only sizes the first allocation, and never beyond a
  // bound: the array grows with what is actually read.
  constexpr int64_t FirstAllocationLimit = int64_t(1) << 26;
  const int64_t declared = std::clamp<int64_t>(stream.Size(), 0, FirstAllocationLimit);
  std::vector<uint8_t> data(static_cast<size_t>(declared) + static_cast<size_t>(ExtraLen));
  size_t pos = static_cast<size_t>(Start);
  while (true) {
    if (pos == data.size()) data.resize(data.size() + 65536);
    const int64_t n = stream.Read(data.data() + pos, static_cast<int64_t>(data.size() - pos));
    if (n <= 0) break;
    pos += static_cast<size_t>(n);
  }
  CheckNoDocType(PartReader.ContentType(), data.data() + Start, pos - static_cast<size_t>(Start));
  data.resize(pos + static_cast<size_t>(ExtraLen - Start));
  return data;
}

void TOpenXmlReader::DealWithUnexistingPart(const UString& PartUri) {
  if (!RecoveryMode && ErrorActions.Contains(TExcelFileErrorActions::ErrorOnXlsxMissingPart))
    ThrowMissingPart(PartUri);
  if (TDedoDivTrace::Get_HasListeners())
    TDedoDivTrace::Write(std::make_unique<TXlsxMissingPartError>(
        XlsMessages::GetString(TXlsErr::ErrMissingPart, {MainFileName, PartUri}), MainFileName, PartUri));
}

std::unique_ptr<TPartsAndRelationships> TOpenXmlReader::ReadAllParts(const UString& RelId) {
  if (!FCurrentPart) ThrowMissingPart(UString());
  const TRelationship rel = FCurrentPart->GetRelationship(RelId);
  if (rel.TargetMode == TTargetMode::External || IsFragmentTarget(rel.Target)) {
    auto node = std::make_unique<TPartsAndRelationships>();
    node->ParentRelation = rel;
    return node;
  }
  const UString name = ResolvePartUri(FCurrentPart->Uri(), rel.Target);
  std::unique_ptr<TPackagePartReader> part = xlPackage ? xlPackage->GetPart(name) : nullptr;
  if (!part) {
    DealWithUnexistingPart(name);
    return std::make_unique<TPartsAndRelationships>();
  }
  return ReadOnePart(*part, rel, false);
}

std::unique_ptr<TPartsAndRelationships> TOpenXmlReader::ReadOnePart(TPackagePartReader& PartReader,
                                                                    const TRelationship& ParentRel,
                                                                    bool SkipMissingParts) {
  std::vector<UString> path;
  return ReadPartTree(PartReader, ParentRel, SkipMissingParts, path);
}

std::unique_ptr<TPartsAndRelationships> TOpenXmlReader::ReadPartTree(TPackagePartReader& PartReader,
                                                                     const TRelationship& ParentRel,
                                                                     bool SkipMissingParts,
                                                                     std::vector<UString>& path) {
  if (static_cast<int32_t>(path.size()) >= MaxPartTreeDepth) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
  // Where asked for, a large part's bytes stay in the package until they
  // are wanted.
  std::shared_ptr<const TZipEntrySource> left =
      TLeaveLargeParts::Active() ? xlPackage->LeavePart(PartReader.Uri(), TLeaveLargeParts::MinSize) : nullptr;
  std::unique_ptr<TPartsAndRelationships> result;
  if (left) {
    CheckNoDocType(PartReader.ContentType(), *left);
    result = std::make_unique<TLeftInPackagePart>(std::move(left));
  } else {
    result = std::make_unique<TPartsAndRelationships>();
    result->Data = GetPartData(0, 0, PartReader);
  }
  result->ParentRelation = ParentRel;
  result->ContentType = PartReader.ContentType();
  path.push_back(PartReader.Uri());
  for (const TRelationship& rel : PartReader.GetAllRelations()) {
    if (IsNullTarget(rel.Target)) continue;  // stands for no part at all
    if (rel.TargetMode == TTargetMode::External || IsFragmentTarget(rel.Target)) {
      auto link = std::make_unique<TPartsAndRelationships>();
      link->ParentRelation = rel;
      result->Add(std::move(link));
      continue;
    }
    const UString child = ResolvePartUri(PartReader.Uri(), rel.Target);
    if (std::find(path.begin(), path.end(), child) != path.end()) {
      // A relationship back to a part on the current path: kept as a link
      // only; reading it again would never end.
      auto link = std::make_unique<TPartsAndRelationships>();
      link->ParentRelation = rel;
      result->Add(std::move(link));
      continue;
    }
    std::unique_ptr<TPackagePartReader> part = xlPackage->GetPart(child);
    if (!part) {
      if (!SkipMissingParts) DealWithUnexistingPart(child);
      continue;
    }
    result->Add(ReadPartTree(*part, rel, SkipMissingParts, path));
  }
  path.pop_back();
  return result;
}

std::unique_ptr<TPartsAndRelationships> TOpenXmlReader::GetAllParts(const UString& ParentUri,
                                                                    const TRelationship& ParentRel) {
  if (ParentRel.TargetMode == TTargetMode::External) {
    auto node = std::make_unique<TPartsAndRelationships>();
    node->ParentRelation = ParentRel;
    return node;
  }
  std::unique_ptr<TPackagePartReader> part =
      xlPackage ? xlPackage->GetPart(ResolvePartUri(ParentUri, ParentRel.Target)) : nullptr;
  if (!part) return std::make_unique<TPartsAndRelationships>();
  return ReadOnePart(*part, ParentRel, true);
}

std::vector<std::unique_ptr<TPartsAndRelationships>> TOpenXmlReader::GetAllParts(
    const UString& FromUri, const std::vector<UString>& ExcludedRels) {
  std::vector<std::unique_ptr<TPartsAndRelationships>> result;
  if (!xlPackage) return result;
  for (const TRelationship& rel : xlPackage->GetRelations(FromUri).Values())
    if (!ContainsRel(rel.RelType, ExcludedRels)) result.push_back(GetAllParts(FromUri, rel));
  return result;
}

std::vector<std::unique_ptr<TPartsAndRelationships>> TOpenXmlReader::GetAllPartsInclusive(const UString& FromUri,
                                                                                          const UString& IncludeRel) {
  std::vector<std::unique_ptr<TPartsAndRelationships>> result;
  if (!xlPackage) return result;
  for (const TRelationship& rel : xlPackage->GetRelations(FromUri).Values())
    if (rel.RelType == IncludeRel) result.push_back(GetAllParts(FromUri, rel));
  return result;
}

bool TOpenXmlReader::ContainsRel(const UString& RelType, const std::vector<UString>& Rels) {
  return std::find(Rels.begin(), Rels.end(), RelType) != Rels.end();
}

}  // namespace dedodiv
