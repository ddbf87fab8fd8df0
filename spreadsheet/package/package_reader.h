#pragma once
// Reading Open Packaging Conventions packages (the zip container of xlsx and
// xlsm files): parts by URI, their content types from "[Content_Types].xml",
// and the relationships of the package and of each part. Also the package-name
// functions that the package writer shares.
//
// The reader is lazy: content types are read at the first GetPart, a part's
// relationships when first asked for (then cached), and a part's data only as
// its stream is read. Part URIs are absolute ("/xl/workbook.xml"); zip and
// content-type lookups ignore case, relationship ids and the cache do not.

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "spreadsheet/core/dictionary.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/package/relationship.h"
#include "spreadsheet/package/zip_reader.h"

namespace dedodiv {

class TReadSource;
class TZipEntrySource;

// --- Package names ---

// The zip entry name of a part: one leading slash removed.
UString Uri2ZipFileName(std::u16string_view uri);
// A slash in front unless there is one (the empty text becomes "/").
UString MakeAbsolute(std::u16string_view reluri);
// The text after the last dot that follows the last slash, case kept; empty
// when there is none or nothing follows it.
UString GetExtension(std::u16string_view uri);
// The zip entry name of a part's relationship part: "/xl/workbook.xml" gives
// "xl/_rels/workbook.xml.rels"; the package ("" or "/") gives "_rels/.rels".
UString GetRelationsPath(std::u16string_view uri);
inline constexpr char16_t ContentTypeFileName[] = u"[Content_Types].xml";

namespace PackageMessages {
inline constexpr char16_t InvalidFile[] = u"Invalid file.";
}

// Relationships by Id (case-sensitive), enumerated in the order read.
using TRelationshipDictionary = TuDictionary<UString, TRelationship>;

// The defaults by extension and the overrides by absolute part name of
// "[Content_Types].xml", both compared ignoring case.
class TContentTypes {
 public:
  bool Loaded() const { return FDefaults != nullptr; }
  // Reads the part once; the dictionaries are kept only when it was read
  // whole. "Invalid file." for a wrong root or child element, or a part that
  // ends before its root element is closed; "Duplicated key in uDictionary"
  // for an extension or part name given twice.
  void ReadContentTypes(TStream& stream);
  // The override of the part, else the default of its extension, else
  // "File doesn't have a valid content-type".
  UString GetContentType(const UString& PartUri) const;
  // As the package-name function, except that the empty text stays empty.
  static UString MakeAbsolute(std::u16string_view s);

 private:
  std::unique_ptr<TuDictionary<UString, UString>> FDefaults;
  std::unique_ptr<TuDictionary<UString, UString>> FOverrides;
};

// One open part: its data stream (owned), URI, content type and
// relationships (owned by the package reader's cache).
class TPackagePartReader {
 public:
  TPackagePartReader(std::unique_ptr<TStream> stream, UString uri, UString contentType,
                     const TRelationshipDictionary& relations);

  TStream& GetStream() { return *FStream; }
  const UString& Uri() const { return FUri; }
  const UString& ContentType() const { return FContentType; }

  // "Key not found in uDictionary" for an id the part does not have.
  TRelationship GetRelationship(const UString& RelId) const;
  // Clears Rel first; false when there is none.
  bool TryGetRelationship(const UString& RelId, TRelationship& Rel) const;
  // All of them, ordered by Id code unit by code unit (rId10 before rId2).
  std::vector<TRelationship> GetAllRelations() const;
  // Those of the type in the order read, leaving out targets "NULL".
  std::vector<TRelationship> GetRelationshipsByType(const UString& relType) const;

  // Reads a relationship part into RelList. "Invalid file." for a wrong root
  // or child element or a part that ends before its root element is closed;
  // a relationship without Id is dropped; an Id given twice raises
  // "Duplicated key in uDictionary".
  static void ReadRelationships(TStream& stream, TRelationshipDictionary& RelList);

 private:
  std::unique_ptr<TStream> FStream;
  UString FUri;
  UString FContentType;
  const TRelationshipDictionary& FRelations;
};

class TPackageReader {
 public:
  // Opens the zip directory of the stream (borrowed; it must hold the package
  // from position 0): "Invalid zip file." when it is no zip archive. A stream
  // over a read source lends it the source, in which large parts may be left.
  explicit TPackageReader(TStream& stream);
  ~TPackageReader();
  TPackageReader(const TPackageReader&) = delete;
  TPackageReader& operator=(const TPackageReader&) = delete;

  // None when the zip has no such part. Reads the content types first
  // ("File doesn'exist inside the zip file." when the package has none). Each
  // call opens a new stream; part readers must go before the package reader.
  std::unique_ptr<TPackagePartReader> GetPart(const UString& PartUri);
  bool PartExists(const UString& PartUri) const;
  // The part's bytes left in the package, to be read when asked for: none
  // when the package's stream lends no source (it is no file opened for
  // reading) or the part's data is smaller than minSize. Its local header is
  // checked now, its data (length and CRC-32) when it is read. A part left
  // again while an earlier source of it lives gets that source.
  std::shared_ptr<const TZipEntrySource> LeavePart(const UString& PartUri, int64_t minSize) const;
  // The content types must have been read (GetPart reads them).
  UString GetContentType(const UString& PartUri) const;
  // The part's relationships, read once and then cached; empty when the part
  // has no relationship part.
  const TRelationshipDictionary& GetRelations(const UString& PartUri);
  TRelationship GetRelationship(const UString& PartUri, const UString& relid);
  std::vector<TRelationship> GetRelationshipsByType(const UString& PartUri, const UString& rtype);
  // The absolute target of the first package relationship of the type, or
  // the empty text.
  UString GetRelationshipByType(const UString& relType);
  void LoadRelationships() { GetRelations(UString()); }
  void ReadContentTypes();

  const TZippyReader& Zip() const { return *FZip; }

 private:
  std::unique_ptr<TBufferedReadStream> FBufferedStream;
  std::unique_ptr<TZippyReader> FZip;
  std::shared_ptr<const TReadSource> FSource;
  TContentTypes FContentTypes;
  std::unordered_map<UString, std::unique_ptr<TRelationshipDictionary>> FRelations;
  mutable std::unordered_map<UString, std::weak_ptr<const TZipEntrySource>> FLeftParts;
};

}  // namespace dedodiv
