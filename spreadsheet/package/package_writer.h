#pragma once
// Writing Open Packaging Conventions packages: parts become zip entries one
// after another as the caller produces them; relationships and content types
// are only collected, and written by `Finish` (one relationship part per
// source part, then "[Content_Types].xml", then the zip directory).
//
// The package is complete only after `Finish`. A package writer destroyed
// without it (a save that failed half-way) leaves the archive without its
// directory, so no complete-looking package remains.

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "spreadsheet/package/relationship.h"
#include "spreadsheet/package/zip_writer.h"

namespace dedodiv {

class TXmlWriter;

struct TContentType {
  UString PartUri;
  UString ContentType;
};

// The (part, content type) pairs in the order added; duplicates stay.
class TContentTypeList {
 public:
  void Add(const UString& PartUri, const UString& ContentType) { FData.push_back({PartUri, ContentType}); }
  // "[Content_Types].xml": the defaults for rels and xml, a default for the
  // first content type of every other extension, and an override for every
  // part the defaults do not describe.
  void Save(TStream& stream) const;
  const std::vector<TContentType>& Items() const { return FData; }

 private:
  std::vector<TContentType> FData;
};

// One part being written. Its stream belongs to the zip writer and is valid
// until the next CreatePart or Finish.
class TPackagePartWriter {
 public:
  TPackagePartWriter(const UString& uri, const UString& contentType, TZippyWriter& aZip);
  TStream& GetStream() { return *FStream; }
  const UString& ContentType() const { return FContentType; }
  const UString& Uri() const { return FPartUri; }

 private:
  TStream* FStream;
  UString FContentType;
  UString FPartUri;
};

class TPackageWriter {
 public:
  // Starts the archive at the stream's position; the stream is borrowed and
  // must outlive the writer.
  explicit TPackageWriter(TStream& stream);
  ~TPackageWriter();
  TPackageWriter(const TPackageWriter&) = delete;
  TPackageWriter& operator=(const TPackageWriter&) = delete;

  // Completes the previous part and starts this one (compressed by name).
  std::unique_ptr<TPackagePartWriter> CreatePart(const UString& PartUri, const UString& ContentType);
  // Records a relationship of the source part (the package itself for "" or
  // "/"). Ids and targets are written as given: unique ids are the caller's
  // duty.
  void CreateRelationship(const UString& SourceUri, const UString& TargetUri, TTargetMode TargetMode,
                          const UString& RelationshipType, const UString& Id);
  // Writes the relationship parts, "[Content_Types].xml" and the zip
  // directory. Call it once the last part is written; a second call does
  // nothing. A failure leaves the package incomplete.
  void Finish();

 private:
  void WriteRelations();
  void WriteRelation(const UString& source, const std::vector<TRelationship>& list);
  void WriteContentTypes();

  TZippyWriter FZip;
  TContentTypeList FContentTypes;
  // Sources in the order they received their first relationship.
  std::vector<std::pair<UString, std::vector<TRelationship>>> FRelations;
  std::unordered_map<UString, size_t> FRelationIndex;
  bool FFinished = false;
};

}  // namespace dedodiv
