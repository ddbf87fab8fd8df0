#pragma once
// The part writer: the one object through which every part of a saved
// package is written. Above the package writer and the XML writer it adds
// checked unique part names, relationship ids per source part (the same key
// gets the same id; ids kept from the file read are granted when free),
// deferred start tags (an element that receives nothing is not written at
// all), typed attribute writers that leave defaults out, kept XML and kept
// part trees written back, and the markup-compatibility elements.
//
// Completion: the package is complete only after `Finish` (queued parts, the
// last part, relationship parts, content types, zip directory). The
// destructor completes nothing, so a save that fails half-way leaves no
// complete-looking package behind.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "spreadsheet/core/core_enums.h"
#include "spreadsheet/core/nullable.h"
#include "spreadsheet/package/open_xml_reader.h"
#include "spreadsheet/package/relationship.h"

namespace dedodiv {

class TStream;
class TXmlWriter;
class TPackageWriter;
class TPackagePartWriter;
class TFutureStorage;


// One start tag not written yet.
struct TTagDef {
  UString DefaultNamespacePrefix;  // the element's prefix, may be empty
  UString Tag;                     // local name
  UString NamespaceDef;            // namespace to bind to the prefix, may be empty
};

// A part written when the one being written closes: its bytes, or what
// makes them then (a picture the workbook holds, copied only when its turn
// comes; nothing made writes no part).
struct TPendingPart {
  UString PartUri;
  UString ContentType;
  std::vector<uint8_t> Data;
  std::function<std::vector<uint8_t>()> Make;
  std::function<void(TStream&)> WriteTo;
};

// The relationship ids of one source part.
class TRelationshipCounter {
 public:
  // The id of the key: the one it has, else the next free "<prefix><n>".
  UString NextId(const UString& prefix, const UString& DestUri, bool CreatingRel);
  // `DesiredId` for a new key when no other key holds it, else as NextId.
  UString ReserveId(const UString& prefix, const UString& DestUri, const UString& DesiredId, bool CreatingRel);
  bool HasRel(const UString& DestUri) const;

 private:
  struct TUriAndCreatedRel {
    UString Uri;  // the id
    bool CreatedRel = false;
  };
  int32_t CurrentId = 0;
  std::unordered_map<UString, TUriAndCreatedRel> UsedUrisInRel;
  std::unordered_set<UString> UsedIds;
};

class TOpenXmlWriter : public TOpenXmlManager {
 public:
  // `DataStream` null: fragments written into caller streams only
  // (CreatePart with a stream).
  TOpenXmlWriter(TStream* DataStream, bool XlsxExtraCompatibility, const TOpenXmlNamespaces& aNamespaces);
  ~TOpenXmlWriter() override;
  TOpenXmlWriter(const TOpenXmlWriter&) = delete;
  TOpenXmlWriter& operator=(const TOpenXmlWriter&) = delete;

  // Writes the queued parts, closes the current part and completes the
  // package. A second call does nothing.
  void Finish();

  // --- Parts ---
  void CreatePart(const UString& PartUri, const UString& ContentType);
  void CreatePart(TStream& st, bool addPreamble);
  TStream& CreateBinPart(const UString& PartUri, const UString& ContentType);
  void CheckUri(const UString& PartUri);
  UString CreateUniqueUri(const UString& PartUri) const;
  UString GetSheetFile(const UString& BaseFile);
  static UString GetFileUri(const UString& BaseFile, int32_t Id);
  TSheetRelationship GetSheetRelationship(TSheetType SheetType, bool International);
  void WritePart(const UString& PartUri, const UString& ContentType, const std::vector<uint8_t>& Data,
                 int32_t DataOfs = 0);
  void PushWritePart(const UString& PartUri, const UString& ContentType, std::vector<uint8_t> Data);
  void PushWritePart(const UString& PartUri, const UString& ContentType, std::function<std::vector<uint8_t>()> Make);
  // A part whose bytes WriteTo writes into the part's stream when it is
  // written, so that they need not be held whole.
  void PushStreamedPart(const UString& PartUri, const UString& ContentType, std::function<void(TStream&)> WriteTo);
  void FlushPendingParts();
  void Flush();
  const UString& CurrentUri() const;
  const UString& RelIdPrefix() const { return DedoDivRid; }

  // --- Relationships ---
  UString GetRId(const UString& SourceUri, const UString& DestUri, bool CreatingRel);
  UString GetDesiredId(const UString& SourceUri, const UString& DestUri, const UString& DesiredId, bool CreatingRel);
  bool CheckExistingTarget(const UString& SourceUri, const UString& TargetUri) const;
  void CreateRelationshipFromUri(const UString& SourceUri, const UString& RelationshipType);
  void CreateRelationshipToUri(const UString& TargetUri, TTargetMode aTargetMode, const UString& RelationshipType);
  void CreateRelationshipToUri(const UString& SourceUri, const UString& TargetUri, TTargetMode aTargetMode,
                               const UString& RelationshipType);
  void CreateRelationshipToUriWithUriId(const UString& SourceUri, const UString& TargetUri, TTargetMode aTargetMode,
                                        const UString& RelationshipType, const UString& TargetUriId);
  UString CreateRelationshipToUriWithUriDesiredRId(const UString& SourceUri, const UString& TargetUri,
                                                   TTargetMode aTargetMode, const UString& RelationshipType,
                                                   const UString& TargetUriId, const UString& DesiredRId);
  static UString MakeRelativeUri(const UString& SourceUri, const UString& TargetUri);
  void WriteRelationship(std::u16string_view name, const UString& SourceUri, const UString& DestUri);

  // --- Documents and elements ---
  void WriteStartDocument(std::u16string_view localName, bool IncludeRelationshipNs);
  void WriteStartDocument(std::u16string_view localName, std::u16string_view prefix, std::u16string_view Namespace);
  void WriteDeclaration(bool standalone);
  void WriteEndDocument();
  void WriteStartElement(std::u16string_view localName, bool SkipIfEmpty = true) {
    WriteStartElement(localName, DefaultNamespacePrefix, SkipIfEmpty, {});
  }
  void WriteStartElement(std::u16string_view localName, std::u16string_view prefix, bool SkipIfEmpty,
                         std::u16string_view namespaceDef = {});
  void WriteEndElement();
  void WriteElement(std::u16string_view ElementName, std::u16string_view ElementValue,
                    bool AddPreserveWhiteSpace = true);
  void WriteElement(std::u16string_view ElementName, std::u16string_view ElementValue, bool AddPreserveWhiteSpace,
                    std::u16string_view prefix, std::u16string_view ns);
  void WriteElement(std::u16string_view ElementName, const char16_t* ElementValue) {
    WriteElement(ElementName, std::u16string_view(ElementValue));
  }
  void WriteElement(std::u16string_view ElementName, int32_t value);
  void WriteElement(std::u16string_view ElementName, uint32_t value);
  void WriteElement(std::u16string_view ElementName, bool value);
  void WriteElement(std::u16string_view ElementName, double value);
  void WriteOptionalElement(std::u16string_view ElementName, bool Forced, bool Value);
  void WriteString(std::u16string_view ElementValue, bool AddPreserveWhitespace = true);
  void WriteRaw(std::u16string_view xml);
  // The kept XML of an owner: only the record whose extension uri is
  // `include` when that is given, never those whose uri is in `exclude`.
  void WriteFutureStorage(const TFutureStorage* futureList, std::u16string_view include = {},
                          const std::vector<UString>& exclude = {});
  void WriteStartAlternateContent();
  void WriteChoice(TExcelFileFormat ver, bool IsDrawing);
  void WriteChoice(std::u16string_view prefix, std::u16string_view namespaceUri);

  // --- Attributes ---
  void WriteAtt(std::u16string_view name, std::u16string_view value);
  void WriteAtt(std::u16string_view name, const char16_t* value) { WriteAtt(name, std::u16string_view(value)); }
  void WriteAtt(std::u16string_view name, const UString& value) { WriteAtt(name, std::u16string_view(value)); }
  void WriteAtt(std::u16string_view name, std::u16string_view value, bool SkipIfEmpty);
  void WriteEmptyAtt(std::u16string_view name);
  void WriteAtt(std::u16string_view name, std::u16string_view ns, std::u16string_view value);
  void WriteAtt(std::u16string_view prefix, std::u16string_view localname, std::u16string_view ns,
                std::u16string_view value);
  void WriteAttRaw(std::u16string_view attprefix, std::u16string_view attnamespace, std::u16string_view name,
                   std::u16string_view value);
  void WriteAtt(std::u16string_view name, bool value);
  void WriteAtt(std::u16string_view name, bool value, bool defaultValue);
  void WriteAtt(std::u16string_view name, bool value, bool defaultValue, bool force);
  void WriteAttTF(std::u16string_view name, bool value);
  void WriteAtt(std::u16string_view name, int32_t value);
  void WriteAtt(std::u16string_view name, int32_t value, int32_t defaultValue);
  void WriteAtt(std::u16string_view name, uint32_t value);
  void WriteAtt(std::u16string_view name, int64_t value);
  void WriteAtt(std::u16string_view name, int64_t value, int64_t defaultValue);
  void WriteAtt(std::u16string_view name, double value);
  void WriteAttHex(std::u16string_view name, int64_t value, int32_t pad);
  void WriteAttHexColor(std::u16string_view name, int64_t value, bool PadTo4);
  void WriteAttPercent(std::u16string_view name, double value);
  void WriteAttPercent(std::u16string_view name, double value, double defaultValue);
  void WriteAttAsAngle(std::u16string_view name, double value);
  void WriteAttAsAngle(std::u16string_view name, double value, double defaultValue);
  void WriteAttAsPositiveAngleCircle(std::u16string_view name, double value, double defaultValue);
  void WriteAttAsPositiveAngleTrunc(std::u16string_view name, double value, double defaultValue);
  void WriteAttAsFixedAngle(std::u16string_view name, double value, double defaultValue);
  void WriteAttAsAddress(std::u16string_view name, const TCellAddress& CellAddress);
  void WriteAttAsRange(std::u16string_view name, const TXlsCellRange& r, bool RIsOneBased);
  void WriteAttAsSeriesOfRanges(std::u16string_view name, const std::vector<TXlsCellRange>* SelectedRange,
                                bool RIsOneBased);
  void WriteAttributeAsDrawingCoord(std::u16string_view name, const NullableTDrawingCoordinate& coord,
                                    int32_t defaultEMU);
  static UString GetOneWriteRangeAtt(const TXlsCellRange& r, bool RIsOneBased);
  static UString GetSeriesOfRanges(const std::vector<TXlsCellRange>& ranges, bool RIsOneBased);

  // A kept part and every part below it, with their relationships; `first`
  // for the top of a tree, whose id is new in the writing part.
  void WriteAllParts(const UString& CurrentPartUri, const TPartsAndRelationships& RelatedParts, bool first);

  // The prefix the element writers use when none is passed.
  UString DefaultNamespacePrefix;

 private:
  void ClosePart();
  void WritePendingTags();
  void BeforeContent() {
    if (!PendingTags.empty() && PendingTags.back()) WritePendingTags();
  }
  TXmlWriter& Xml();
  TRelationshipCounter& Counter(const UString& SourceUri);
  void AddRelationship(const UString& SourceUri, const UString& TargetUri, TTargetMode mode,
                       const UString& RelationshipType, const UString& id);
  void WriteAllPartsInner(const UString& CurrentPartUri, const UString& SourceName,
                          const TPartsAndRelationships& RelatedParts, bool first,
                          std::vector<std::pair<UString, UString>>& written);

  UString DedoDivRid;
  std::unique_ptr<TPackageWriter> xlPackage;
  std::unique_ptr<TPackagePartWriter> CurrentPart;
  std::unique_ptr<TXmlWriter> xlWriter;
  std::vector<std::optional<TTagDef>> PendingTags;  // an empty entry: its start tag is written
  std::vector<TPendingPart> PendingParts;
  std::unordered_set<UString> UsedUris;
  std::unordered_map<UString, TRelationshipCounter> RelCounters;
  std::unordered_map<UString, int32_t> UsedSheetIds;
  bool FFinished = false;
};

}  // namespace dedodiv
