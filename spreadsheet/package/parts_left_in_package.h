#pragma once
// Large parts of a kept tree left in the package they were read from. A
// workbook opened from a file keeps the drawings it writes back as read
// (kept_drawings.h) as trees of parts; a picture or a chart part of such a
// tree need not be held: it stays in the file, held open by a read source
// (read_source.h), and is read when it is asked for. The tree names such a
// part by a node of its own kind, whose Data stays empty until the bytes are
// set: every reader of a kept drawing tree asks for the bytes through the
// functions below, never through Data.
//
// Only a reader inside a TLeaveLargeParts scope leaves parts in the file,
// and only when its package lends a source (it was opened from a regular
// file); every other tree holds its bytes as before. (The entry source lives
// in zip_reader.cpp, the rest in package_reader.cpp.)

#include <cstdint>
#include <memory>
#include <vector>

#include "spreadsheet/core/read_source.h"
#include "spreadsheet/package/zip_reader.h"
#include "spreadsheet/package/parts_and_relationships.h"

namespace dedodiv {

// An entry left in its archive, read when asked from a source that outlives
// the archive's reader: the directory's record of it is kept, and every
// read checks the entry as the reader does (its local header first, then
// its length and CRC-32 when its data has been read through).
class TZipEntrySource {
 public:
  TZipEntrySource(std::shared_ptr<const TReadSource> archive, const TZipFileInfo& info)
      : FArchive(std::move(archive)), FInfo(info) {}

  const TZipFileInfo& Info() const { return FInfo; }
  // The size of the entry's data as its directory record declares it.
  int64_t Size() const { return FInfo.UnCompressedSize; }
  // A new stream of the entry's data; EReadError when the archive changed
  // since it was opened.
  std::unique_ptr<TStream> Open() const;
  // The whole data (the declared size sizes no more than a first block), or
  // its first count bytes (fewer when it is shorter).
  std::vector<uint8_t> ReadAll() const;
  std::vector<uint8_t> ReadHead(int64_t count) const;
  // The whole data into the stream, a block at a time.
  void CopyTo(TStream& out) const;

 private:
  std::shared_ptr<const TReadSource> FArchive;
  TZipFileInfo FInfo;
};

// A part whose bytes lie in its package (Source) while Data is empty. Its
// copies share the source.
class TLeftInPackagePart : public TPartsAndRelationships {
 public:
  explicit TLeftInPackagePart(std::shared_ptr<const TZipEntrySource> source) : Source(std::move(source)) {}
  std::unique_ptr<TPartsAndRelationships> Clone() const override;

  // None once the bytes were set.
  std::shared_ptr<const TZipEntrySource> Source;
};

// The bytes of a part of a kept tree, read from its package when they were
// left there (not held), or their first count bytes.
std::vector<uint8_t> KeptPartBytes(const TPartsAndRelationships& part);
std::vector<uint8_t> KeptPartHead(const TPartsAndRelationships& part, int64_t count);
bool KeptPartHasBytes(const TPartsAndRelationships& part);
// New bytes for the part: it holds them from then on.
void SetKeptPartBytes(TPartsAndRelationships& part, std::vector<uint8_t> bytes);
// The bytes into the stream, from the package a block at a time when they
// were left there.
void WriteKeptPartBytes(const TPartsAndRelationships& part, TStream& out);
// Whether the part's bytes lie in its package.
bool KeptPartLeftInPackage(const TPartsAndRelationships& part);

// While one lives on this thread, the part trees a package reader reads
// (TOpenXmlReader::ReadAllParts) leave their parts of MinSize bytes or
// more in the file the package was read from, when it was read from one.
class TLeaveLargeParts {
 public:
  static constexpr int64_t MinSize = 64 * 1024;
  TLeaveLargeParts();
  ~TLeaveLargeParts();
  TLeaveLargeParts(const TLeaveLargeParts&) = delete;
  TLeaveLargeParts& operator=(const TLeaveLargeParts&) = delete;
  static bool Active();

 private:
  bool FWas;
};

}  // namespace dedodiv
