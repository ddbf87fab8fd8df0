#pragma once
// The bytes of a file read by position, after the stream that read the
// workbook is gone: the large parts of a package are left in the file they
// were opened from and read when they are asked for. A source is shared by
// everything that reads from it and lives as long as the last of them.
//
// A file source holds a read-only handle of its own on the file for as long
// as it lives: the file may be deleted, or replaced by another under its
// name, and its bytes stay readable through the handle. A file changed in
// place (its size or modification time no longer those seen when it was
// opened) can no longer be relied on: a later read of a part raises
// EReadError, and each part read has its length and CRC-32 checked besides.
// (The sources and their stream live in streams.cpp.)

#include <cstdint>
#include <memory>
#include <string>

#include "spreadsheet/core/streams.h"

namespace dedodiv {

class TReadSource {
 public:
  virtual ~TReadSource() = default;
  // Exactly count bytes from position; EReadError when they are not there.
  virtual void ReadAt(int64_t position, void* buffer, int64_t count) const = 0;
  virtual int64_t Size() const = 0;
  // EReadError when the source can no longer be relied on; a reader that
  // comes back to it later asks first.
  virtual void CheckUnchanged() const = 0;
};

// The file, opened for reading; none when it is no regular file (a pipe,
// a device), EStreamError when it cannot be opened.
std::shared_ptr<const TReadSource> OpenFileReadSource(const std::string& path);

// A read-only stream over a source, with a position of its own. A package
// read through it leaves its large parts in the source.
class TReadSourceStream final : public TStream {
 public:
  explicit TReadSourceStream(std::shared_ptr<const TReadSource> source) : FSource(std::move(source)) {}
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t Size() override { return FSource->Size(); }
  const std::shared_ptr<const TReadSource>& Source() const { return FSource; }

 private:
  std::shared_ptr<const TReadSource> FSource;
  int64_t FPosition = 0;
};

}  // namespace dedodiv
