#pragma once
// The part reader: the one object through which every reader of the library
// takes a spreadsheet package apart. It opens the package, finds the
// workbook part (transitional or strict), selects one part at a time (with a
// stack for following a relationship and coming back), reads parts and
// trees of related parts whole, and walks the selected part's XML
// (xml_walk.cpp), resolving markup-compatibility blocks on the way so that
// callers never see an mc:AlternateContent element.
//
// Ownership: the reader owns the package, the current part and its pull
// reader, and every part saved on the stack; it borrows the input stream and
// the namespace table. Destruction order matters (a pull reader reads its
// part's stream, a part its package's zip), and the member order below keeps
// it.
//
// Untrusted input: trees of related parts are read without re-entering a
// part already on the current path and at most `MaxPartTreeDepth` deep;
// markup-compatibility branches nest at most 101 deep.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "spreadsheet/core/core_enums.h"
#include "spreadsheet/core/nullable.h"
#include "spreadsheet/values/drawing_coordinate.h"
#include "spreadsheet/package/relationship.h"
#include "spreadsheet/package/xlsx_attribute.h"
#include "spreadsheet/values/cell_address.h"
#include "spreadsheet/values/cell_range.h"
#include "spreadsheet/package/parts_and_relationships.h"

namespace dedodiv {

class TStream;
class TXmlReader;
class TPackageReader;
class TPackagePartReader;
class TOpenXmlNamespaces;
class TCellValue;
class TZipEntrySource;

// What the part writer needs to make a new sheet part.
struct TSheetRelationship {
  UString Uri;
  UString ContentType;
  UString RelationshipType;
  UString StartElement;
};

// The markup-compatibility namespace of ECMA-376 Part 3.
inline constexpr char16_t MarkupCompatibilityNamespace[] = u"http://schemas.openxmlformats.org/markup-compatibility/2006";

class TOpenXmlManager {
 public:
  explicit TOpenXmlManager(const TOpenXmlNamespaces* aNamespaces) : OpenXmlNamespaces(aNamespaces) {}
  virtual ~TOpenXmlManager() = default;

  // The absolute name of target `b` of a relationship of part `a` (empty for
  // the package): "../" steps are folded, nothing else is normalised.
  static UString ResolvePartUri(std::u16string_view a, std::u16string_view b);

  const TOpenXmlNamespaces* OpenXmlNamespaces;  // shared table, not owned
};

class TOpenXmlReader : public TOpenXmlManager {
 public:
  static constexpr int32_t MaxPartTreeDepth = 64;
  static constexpr int32_t MaxAlternateContentDepth = 100;

  // Opens a package. `StrictOpenXml` is set when the package names its
  // workbook part in the strict form, cleared for the transitional form and
  // left alone when it names none. In try mode (`AvoidExceptions`) a stream
  // that does not start like a zip file gives a reader with NotXlsx set.
  TOpenXmlReader(TStream& DataStream, bool AvoidExceptions, UString aMainFileName,
                 TExcelFileErrorActionsSet aErrorActions, bool aRecoveryMode, bool requiresWorkbookPart,
                 bool& StrictOpenXml);
  // A reader over one XML document that is no package.
  TOpenXmlReader(TStream& SimpleStream, bool StrictOpenXml);
  static std::unique_ptr<TOpenXmlReader> CreateFromSimpleStream(TStream& SimpleStream, bool StrictOpenXml);
  // A new pull reader over the stream, for the caller.
  static std::unique_ptr<TXmlReader> GetReader(TStream& stream);
  ~TOpenXmlReader() override;
  TOpenXmlReader(const TOpenXmlReader&) = delete;
  TOpenXmlReader& operator=(const TOpenXmlReader&) = delete;

  // --- Selecting parts ---
  void SelectWorkbook(bool& MacroEnabled, bool& IsTemplate);
  void SelectWorkbookPart(const UString& RelationshipType, const UString& aDefaultNamespace);
  bool HasWorkbookPart(const UString& RelationshipType);
  void SelectSheet(const UString& RelationshipId);
  void SelectPart(const UString& RelationshipId, const UString& aDefaultNamespace);
  void SelectMasterPartFromType(const UString& RelationshipType, const UString& aDefaultNamespace);
  void SelectMasterPartFromUri(const UString& PartUri, const UString& aDefaultNamespace);
  void SelectFromCurrentPartAndPush(const UString& RelationshipId, const UString& aDefaultNamespace,
                                    bool unused = false);
  void PushPart();
  // Back to the part saved by the last PushPart; "Stack is empty." without one.
  void PopPart();
  void SelectSST();
  void SelectStyles();
  void SelectConnections();
  void SelectXmlMap();
  void SelectTheme();
  bool HasTheme();
  void SelectShapeXml();
  void SelectCoreFileProps();
  void SelectExtendedFileProps();
  void SelectCustomFileProps();

  TPackagePartReader* CurrentPart() const { return FCurrentPart.get(); }
  UString CurrentPartContentType() const;
  const UString& GetWorkbookUri() const { return workbookUri; }
  bool NotXlsx() const { return FNotXlsx; }

  // --- Relationships and whole parts ---
  UString ResolvePartUriFromCurrentPart(std::u16string_view target) const;
  UString GetUriForRelationship(const UString& RelationshipType);
  std::vector<UString> GetUrisForCurrentPartRelationship(const UString& RelationshipType);
  UString GetExternalLink(const UString& RelationshipId);
  UString GetRelationshipType(const UString& RelationshipId);
  // The value of attribute `name` of the current element in the relationships
  // namespace.
  UString GetRelationship(std::u16string_view AttName);
  std::vector<uint8_t> GetPart(const UString& PartUri, UString& ContentType);
  // The target of the first relationship of the type from part `FromUri`,
  // read as GetRelationshipData does; no part stays selected.
  std::vector<uint8_t> GetPart(const UString& FromUri, const UString& RelationshipType, int32_t Start,
                               int32_t ExtraLen);
  std::vector<uint8_t> ReadOtherParts() const { return {}; }
  // By the relationship id in attribute `relName` (relationships namespace)
  // of the current element; `FileName` is the target as written.
  std::vector<uint8_t> GetRelationshipData(std::u16string_view relName, int32_t ExtraLen, int32_t Start,
                                           UString& ContentType, UString& FileName);
  std::vector<uint8_t> GetRelationshipDataById(const UString& RelId, int32_t ExtraLen, int32_t Start,
                                               UString& ContentType, TRelationship& RelData);
  std::vector<uint8_t> GetRelationshipData(int32_t ExtraLen, int32_t Start, const UString& SourceUri,
                                           const UString& TargetUri, UString& ContentType);
  // The part named by the relationship id in attribute `relName` of the
  // current element, left in the file the package was opened from when it
  // has MinSize bytes or more (none otherwise: no such relationship, an
  // external target, a missing or smaller part, a package read from a
  // stream); ContentType and FileName as GetRelationshipData gives them.
  std::shared_ptr<const TZipEntrySource> LeaveRelationshipPart(std::u16string_view relName, int64_t MinSize,
                                                               UString& ContentType, UString& FileName);
  // The part's bytes after `Start` zero bytes, in an array `ExtraLen` longer
  // than the part.
  std::vector<uint8_t> GetPartData(int32_t ExtraLen, int32_t Start, TPackagePartReader& PartReader);
  // A part the package lacks: an error when the error actions ask for it
  // (and recovery is off), else a trace entry.
  void DealWithUnexistingPart(const UString& PartUri);
  std::unique_ptr<TPartsAndRelationships> ReadAllParts(const UString& RelId);
  std::unique_ptr<TPartsAndRelationships> ReadOnePart(TPackagePartReader& PartReader, const TRelationship& ParentRel,
                                                      bool SkipMissingParts);
  std::unique_ptr<TPartsAndRelationships> GetAllParts(const UString& ParentUri, const TRelationship& ParentRel);
  std::vector<std::unique_ptr<TPartsAndRelationships>> GetAllParts(const UString& FromUri,
                                                                   const std::vector<UString>& ExcludedRels);
  std::vector<std::unique_ptr<TPartsAndRelationships>> GetAllPartsInclusive(const UString& FromUri,
                                                                            const UString& IncludeRel);
  static bool ContainsRel(const UString& RelType, const std::vector<UString>& Rels);

  // --- Walking the XML of the current part (xml_walk.cpp) ---
  bool NextTag();
  bool Eof() const;
  bool IsSimpleTag() const;
  bool AtEndElement() const;
  bool AtEndElement(std::u16string_view StartElement);
  bool AtEndElementAndPopAlternateContent(std::u16string_view StartElement);
  void CheckEndElement(std::u16string_view StartElement);
  void FinishTag();
  void FinishTagAndIgnoreChildren();
  UString GetXml();
  UString GetInnerXml();
  UString ReadLegacyValue() { return GetInnerXml(); }
  void PushAlternateContent(TExcelFileFormat format);
  void PopAlternateContent();
  // The namespace the innermost entered mc:Choice required ("" for a
  // Fallback or outside any branch).
  UString AlternateContentNamespace() const;
  TExcelFileFormat CurrentFileFormat() const { return FCurrentFileFormat; }
  int32_t ReadingAlternateContent() const { return static_cast<int32_t>(FBranches.size()); }

  // The local name when the element is in DefaultNamespace, else the
  // namespace, ":" and the local name. Valid until the reader moves.
  const UString& RecordName();
  const UString& RecordRawName() const;
  const UString& RecordLocalName() const;
  const UString& RecordNameNN() const { return RecordLocalName(); }
  char16_t RecordNameChar() const;
  std::u16string_view RecordNamespace();

  UString ReadValueAsString();
  // The text of the element in the reader's reused buffer, for callers that
  // only parse it: valid until the next ReadValueText.
  const UString& ReadValueText();
  // The same text into the caller's string, whose room stays from call to
  // call: no copy out of the reader's buffer.
  void ReadValueText(UString& text);
  int32_t ReadValueAsInt();
  double ReadValueAsDouble();
  TCellValue ReadValueAsDoubleOrError();

  // Attributes by local name; absent and empty are the same.
  const UString& GetAttribute(std::u16string_view AttName);
  const UString& GetAttribute(std::u16string_view AttName, std::u16string_view Namespace);
  bool HasAttribute(std::u16string_view AttName) { return !GetAttribute(AttName).empty(); }
  std::vector<TXlsxAttribute> GetAttributes();
  // Several attributes in one walk over the tag (at most 64 names):
  // values[i] is what GetAttribute(names[i]) gives. For the hot paths that
  // read the same few attributes of every element.
  void GetAttributesByName(std::span<const std::u16string_view> names, std::span<const UString*> values);
  bool GetAttributeAsBool(std::u16string_view AttName, bool DefaultValue);
  NullableBoolean GetAttributeAsNullableBool(std::u16string_view AttName);
  int32_t GetAttributeAsInt(std::u16string_view AttName, int32_t DefaultValue);
  NullableInt32 GetAttributeAsNullableInt(std::u16string_view AttName);
  int64_t GetAttributeAsLong(std::u16string_view AttName, int32_t DefaultValue);
  int64_t GetAttributeAsHex(std::u16string_view AttName, int64_t DefaultValue);
  double GetAttributeAsDouble(std::u16string_view AttName, double DefaultValue);
  double GetAttributeAsAngle(std::u16string_view AttName, int32_t DefaultValue);
  double GetAttributeAsPercent(std::u16string_view AttName, double DefaultValue);
  NullableRealNumber GetAttributeAsNullablePercent(std::u16string_view AttName);
  static double GetAttributeAsPercent(const UString& text);
  TDrawingCoordinate GetAttributeAsDrawingCoord(std::u16string_view AttName, TDrawingCoordinate DefaultValue);
  NullableTDrawingCoordinate GetAttributeAsNullableDrawingCoord(std::u16string_view AttName);
  static TDrawingCoordinate GetAttributeAsDrawingCoord(const UString& text);
  TCellAddress GetAttributeAsAddress(std::u16string_view AttName);
  TXlsCellRange GetAttributeAsRange(std::u16string_view AttName, bool ReturnOneBased);
  static TXlsCellRange GetOneRangeAtt(const UString& text, bool ReturnOneBased);
  std::vector<TXlsCellRange> GetAttributeAsSeriesOfRanges(std::u16string_view AttName, bool ReturnOneBased);
  static std::vector<TXlsCellRange> ParseStringIntoSeriesOfRanges(bool ReturnOneBased, const UString& s);

  // Told the local names of the tags passed over when a branch of an
  // mc:AlternateContent block ends; set by a caller around one element.
  std::function<void(const UString&)> ProcessAlternates;
  // The mc:AlternateContent blocks walked past whole, no branch of them
  // accepted (their content is gone from the walk), and what the last such
  // block's first Choice required. Callers compare the count before and
  // after an element to learn that something of it was passed over.
  int64_t AlternateBlocksPassedOver = 0;
  UString LastPassedOverRequires;
  // Elements of this namespace are named by their local name alone.
  UString DefaultNamespace;

 private:
  // One entered branch of an mc:AlternateContent block.
  struct TAltBranch {
    UString Namespace;  // what its Requires named (the first prefix); "" for a Fallback
  };
  struct TXlState {
    std::unique_ptr<TPackagePartReader> Part;
    std::unique_ptr<TXmlReader> Reader;  // declared after Part, so freed first
    UString DefaultNamespace;
  };

  void SetCurrentPart(std::unique_ptr<TPackagePartReader> part, const UString& aDefaultNamespace);
  void ClearCurrentPart();
  // Selects the part or raises ErrMissingPart.
  void SelectExistingPart(const UString& PartUri, const UString& aDefaultNamespace);
  [[noreturn]] void ThrowMissingPart(const UString& PartUri) const;
  std::unique_ptr<TPartsAndRelationships> ReadPartTree(TPackagePartReader& PartReader, const TRelationship& ParentRel,
                                                       bool SkipMissingParts, std::vector<UString>& path);

  // Walk helpers (xml_walk.cpp).
  bool AfterRead();
  bool ReadAlternateContent();
  bool IsChoiceSupported(const UString& rq, UString& firstNamespace);
  bool CheckEndOfAlternateContent(bool ok);
  bool IsBranchEnd();
  // Past the rest of the block from the current tag; then NextTag.
  bool LeaveBranch();

  // Members in construction order; destroyed the other way round.
  std::unique_ptr<TStream> FOwnedStream;
  std::unique_ptr<TPackageReader> xlPackage;
  std::vector<TXlState> xlPendingReaders;
  std::unique_ptr<TPackagePartReader> FCurrentPart;
  std::unique_ptr<TXmlReader> xlReader;

  UString MainFileName;
  TExcelFileErrorActionsSet ErrorActions;
  bool RecoveryMode = false;
  UString workbookUri;
  bool FNotXlsx = false;
  TExcelFileFormat FCurrentFileFormat = TExcelFileFormat::v2007;
  std::vector<TExcelFileFormat> FAlternateContent;
  std::vector<TAltBranch> FBranches;
  UString FRecordName;
};

// For its life the alternate-content blocks the reader walks past are not
// counted: a part read on the way (a chart, a chart's shapes) keeps what it
// passes over, and the count goes back to what it was.
class TAlternatesPassedOverUncounted {
 public:
  explicit TAlternatesPassedOverUncounted(TOpenXmlReader& r) : Reader(r), Count(r.AlternateBlocksPassedOver) {}
  ~TAlternatesPassedOverUncounted() { Reader.AlternateBlocksPassedOver = Count; }
  TAlternatesPassedOverUncounted(const TAlternatesPassedOverUncounted&) = delete;
  TAlternatesPassedOverUncounted& operator=(const TAlternatesPassedOverUncounted&) = delete;

 private:
  TOpenXmlReader& Reader;
  int64_t Count;
};

// Reads the children of the current element: `onChild` is called on each
// child and must consume it whole. Leaves the reader after the element.
template <class F>
void ReadXlsxChildren(TOpenXmlReader& r, F&& onChild) {
  if (r.IsSimpleTag()) {
    r.NextTag();
    return;
  }
  const UString start = r.RecordRawName();  // short names stay in the string's own buffer
  if (!r.NextTag()) return;
  while (!r.AtEndElement(start)) onChild();
}

// The walk of a part just selected: each top-level element named rootWord
// (in the reader's default namespace) goes to onRoot, which consumes it;
// any other is dropped.
template <class F>
void ReadPartRoots(TOpenXmlReader& r, std::u16string_view rootWord, F&& onRoot) {
  if (r.RecordLocalName().empty() && !r.NextTag()) return;
  while (!r.Eof()) {
    if (r.AtEndElement()) {
      if (!r.NextTag()) return;
      continue;
    }
    if (r.RecordName() == rootWord)
      onRoot();
    else  // child by child: skipping the root whole would run past the end of the part
      ReadXlsxChildren(r, [&] { r.FinishTagAndIgnoreChildren(); });
  }
}

// Reads the children of the current element named `child` (in the reader's
// default namespace) with `read`, which consumes each; any other child is
// dropped.
template <class F>
void ReadXlsxList(TOpenXmlReader& r, std::u16string_view child, F&& read) {
  ReadXlsxChildren(r, [&] {
    if (r.RecordName() == child)
      read();
    else
      r.FinishTagAndIgnoreChildren();
  });
}

}  // namespace dedodiv
