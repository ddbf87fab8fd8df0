#include "spreadsheet/core/streams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>

#include "platform/utf.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/read_source.h"

namespace dedodiv {

namespace {

void CheckRange(const std::vector<uint8_t>& data, int64_t offset, int64_t count) {
  const int64_t size = static_cast<int64_t>(data.size());
  if (count < 0 || offset < 0 || offset >= size || count > size - offset)
    throw ERangeError(u"Range check error");
}

UString SystemError(const char* what, const std::string& path) {
  return platform::Utf8ToUtf16(std::string(what) + " \"" + path + "\": " + std::strerror(errno));
}

}  // namespace

int64_t TStream::Size() {
  const int64_t pos = Seek(0, TSeekOrigin::soCurrent);
  const int64_t size = Seek(0, TSeekOrigin::soEnd);
  Seek(pos, TSeekOrigin::soBeginning);
  return size;
}

void TStream::ReadAll(void* buffer, int64_t count) { StreamReadAll(*this, buffer, count); }
void TStream::WriteAll(const void* buffer, int64_t count) { StreamWriteAll(*this, buffer, count); }

void StreamReadAll(TStream& stream, void* buffer, int64_t count) {
  auto* p = static_cast<uint8_t*>(buffer);
  int64_t got = count > 0 ? stream.Read(p, count) : 0;
  while (got < count) {
    const int64_t n = stream.Read(p + got, count - got);
    if (n < 1) throw EReadError(u"Stream read error");
    got += n;
  }
}

void StreamWriteAll(TStream& stream, const void* buffer, int64_t count) {
  const auto* p = static_cast<const uint8_t*>(buffer);
  int64_t put = count > 0 ? stream.Write(p, count) : 0;
  while (put < count) {
    const int64_t n = stream.Write(p + put, count - put);
    if (n < 1) throw EWriteError(u"Stream write Error");
    put += n;
  }
}

void Stream_WriteByte(TStream& stream, uint8_t b) { stream.Write(&b, 1); }

// --- TMemoryStream ---

int64_t TMemoryStream::Read(void* buffer, int64_t count) {
  const int64_t size = Size();
  if (count <= 0 || FPos < 0 || FPos >= size) return 0;
  const int64_t n = std::min(count, size - FPos);
  std::memcpy(buffer, FData.data() + FPos, static_cast<size_t>(n));
  FPos += n;
  return n;
}

int64_t TMemoryStream::Write(const void* buffer, int64_t count) {
  if (count <= 0) return 0;
  if (FPos > std::numeric_limits<int64_t>::max() - count) throw EWriteError(u"Stream write Error");
  const int64_t end = FPos + count;
  if (end > Size()) FData.resize(static_cast<size_t>(end));
  std::memcpy(FData.data() + FPos, buffer, static_cast<size_t>(count));
  FPos = end;
  return count;
}

int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
  const int64_t base = origin == TSeekOrigin::soBeginning ? 0 : origin == TSeekOrigin::soCurrent ? FPos : Size();
  const int64_t target = base + offset;
  if (target < 0) throw EStreamError(u"Invalid stream position");
  FPos = target;
  return FPos;
}

void TMemoryStream::SetSize(int64_t size) {
  if (size < 0) throw ERangeError(u"Range check error");
  FData.resize(static_cast<size_t>(size));
  if (FPos > size) FPos = size;
}

// --- TFileStream ---

TFileStream::TFileStream(const std::string& path, TFileMode mode) {
  int flags = O_CLOEXEC;
  switch (mode) {
    case TFileMode::OpenRead: flags |= O_RDONLY; break;
    case TFileMode::OpenReadWrite: flags |= O_RDWR; break;
    case TFileMode::CreateNew: flags |= O_RDWR | O_CREAT | O_EXCL; break;
    case TFileMode::Create: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
  }
  FHandle = ::open(path.c_str(), flags, 0644);
  if (FHandle < 0) throw EStreamError(SystemError("Cannot open file", path));
}

TFileStream::~TFileStream() {
  if (FHandle >= 0) ::close(FHandle);
}

int64_t TFileStream::Read(void* buffer, int64_t count) {
  if (count <= 0) return 0;
  for (;;) {
    const ssize_t n = ::read(FHandle, buffer, static_cast<size_t>(count));
    if (n >= 0) return n;
    if (errno != EINTR) return 0;
  }
}

int64_t TFileStream::Write(const void* buffer, int64_t count) {
  if (count <= 0) return 0;
  for (;;) {
    const ssize_t n = ::write(FHandle, buffer, static_cast<size_t>(count));
    if (n >= 0) return n;
    if (errno != EINTR) return 0;
  }
}

int64_t TFileStream::Seek(int64_t offset, TSeekOrigin origin) {
  const int whence = origin == TSeekOrigin::soBeginning ? SEEK_SET : origin == TSeekOrigin::soCurrent ? SEEK_CUR : SEEK_END;
  const off_t r = ::lseek(FHandle, static_cast<off_t>(offset), whence);
  if (r < 0) throw EStreamError(u"Invalid stream position");
  return r;
}

// --- Sh ---

void Sh::Read(TStream& stream, std::vector<uint8_t>& data, int64_t offset, int64_t count, bool throwOnEOF) {
  if (count == 0) return;
  CheckRange(data, offset, count);
  if (throwOnEOF) {
    StreamReadAll(stream, data.data() + offset, count);
    return;
  }
  if (stream.Read(data.data() + offset, count) < 1)
    throw EReadError(XlsMessages::GetString(TXlsErr::ErrEofReached, {count}));
}

void Sh::Write(TStream& stream, const std::vector<uint8_t>& data, int64_t offset, int64_t count) {
  if (count == 0) return;
  CheckRange(data, offset, count);
  StreamWriteAll(stream, data.data() + offset, count);
}

void Sh::Write32(TStream& stream, uint32_t value) {
  const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                            static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
  StreamWriteAll(stream, bytes, 4);
}

void Sh::WriteByte(TStream& stream, uint8_t b) { StreamWriteAll(stream, &b, 1); }

void Sh::CopyStream(TStream& source, TStream& dest) {
  uint8_t buffer[4095];
  for (;;) {
    const int64_t n = source.Read(buffer, sizeof buffer);
    if (n < 1) break;
    StreamWriteAll(dest, buffer, n);
  }
}

std::unique_ptr<TMemoryStream> TMemoryStream_Create(const std::vector<uint8_t>& bytes) {
  auto ms = std::make_unique<TMemoryStream>();
  StreamWriteAll(*ms, bytes.data(), static_cast<int64_t>(bytes.size()));
  ms->SetPosition(0);
  return ms;
}

std::unique_ptr<TMemoryStream> TMemoryStream_Create(const std::vector<uint8_t>& bytes, int64_t offset, int64_t count) {
  auto ms = std::make_unique<TMemoryStream>();
  if (count == 0) return ms;
  CheckRange(bytes, offset, count);
  StreamWriteAll(*ms, bytes.data() + offset, count);
  ms->SetPosition(0);
  return ms;
}

std::vector<uint8_t> TMemoryStream_ToArray(const TMemoryStream& ms) { return ms.Data(); }

// --- TBufferedReadStream ---

TBufferedReadStream::TBufferedReadStream(TStream& stream)
    : FStream(stream), FSize(stream.Size()), FPos(stream.Position()) {}

int64_t TBufferedReadStream::Read(void* buffer, int64_t count) {
  const int64_t n = FStream.Read(buffer, count);
  if (n > 0) FPos += n;
  return n;
}

int64_t TBufferedReadStream::Write(const void* buffer, int64_t count) { return FStream.Write(buffer, count); }

int64_t TBufferedReadStream::Seek(int64_t offset, TSeekOrigin origin) {
  if (offset == 0 && origin == TSeekOrigin::soCurrent) return FPos;
  FPos = FStream.Seek(offset, origin);
  return FPos;
}

// --- TBufferedWriteStream ---

TBufferedWriteStream::TBufferedWriteStream(TStream& stream)
    : FStream(stream), FSize(stream.Size()), FPos(stream.Position()), FBuffer(BufferSize) {}

// Only releases the buffer: writing can fail, so bytes not flushed by an
// explicit Flush are dropped (a save that fails half-way leaves no tail).
TBufferedWriteStream::~TBufferedWriteStream() = default;

void TBufferedWriteStream::Flush() {
  if (BuffPos == 0) return;
  StreamWriteAll(FStream, FBuffer.data(), BuffPos);
  BuffPos = 0;
}

int64_t TBufferedWriteStream::Read(void*, int64_t) { throw Exception(u"Internal error"); }

int64_t TBufferedWriteStream::Write(const void* buffer, int64_t count) {
  if (count <= 0) return 0;
  const auto* p = static_cast<const uint8_t*>(buffer);
  if (BuffPos + count > 32766) Flush();
  if (count > 16384) {
    Flush();
    StreamWriteAll(FStream, p, count);
    FPos += count;
    FSize = std::max(FSize, FPos);
    return count;
  }
  int64_t rest = count;
  if (FPos < FSize) {
    // Overwrites existing data: straight to the stream below.
    const int64_t direct = std::min(rest, FSize - FPos);
    StreamWriteAll(FStream, p, direct);
    FPos += direct;
    p += direct;
    rest -= direct;
  }
  FSize += rest;
  while (rest > 0) {
    if (BuffPos == BufferSize) Flush();
    const int64_t chunk = std::min<int64_t>(rest, BufferSize - BuffPos);
    std::memcpy(FBuffer.data() + BuffPos, p, static_cast<size_t>(chunk));
    BuffPos += static_cast<int32_t>(chunk);
    FPos += chunk;
    p += chunk;
    rest -= chunk;
  }
  return count;
}

int64_t TBufferedWriteStream::Seek(int64_t offset, TSeekOrigin origin) {
  Flush();
  const int64_t result = FStream.Seek(offset, origin);
  switch (origin) {
    case TSeekOrigin::soBeginning: FPos = offset; break;
    case TSeekOrigin::soCurrent: FPos += offset; break;
    case TSeekOrigin::soEnd: FPos = FSize + offset; break;
  }
  return result;
}

namespace {

struct ResourceRegistry {
  std::mutex Lock;
  std::map<UString, std::pair<const uint8_t*, size_t>> Items;
};

ResourceRegistry& Resources() {
  static ResourceRegistry registry;
  return registry;
}

UString ResourceName(UString name) {
  for (auto& c : name)
    if (c == u'.') c = u'_';
  return name;
}

// A stream that reads an embedded resource in place and refuses writes.
class TResourceStream : public TStream {
 public:
  TResourceStream(const uint8_t* data, size_t size) : FData(data), FSize(static_cast<int64_t>(size)) {}
  int64_t Read(void* buffer, int64_t count) override {
    if (count <= 0 || FPos >= FSize) return 0;
    const int64_t n = std::min(count, FSize - FPos);
    std::memcpy(buffer, FData + FPos, static_cast<size_t>(n));
    FPos += n;
    return n;
  }
  int64_t Write(const void*, int64_t) override { throw EWriteError(u"Stream write Error"); }
  int64_t Seek(int64_t offset, TSeekOrigin origin) override {
    const int64_t base = origin == TSeekOrigin::soBeginning ? 0 : origin == TSeekOrigin::soCurrent ? FPos : FSize;
    if (base + offset < 0) throw EStreamError(u"Invalid stream position");
    FPos = base + offset;
    return FPos;
  }
  int64_t Size() override { return FSize; }

 private:
  const uint8_t* FData;
  int64_t FSize;
  int64_t FPos = 0;
};

}  // namespace

void RegisterResource(const UString& name, const uint8_t* data, size_t size) {
  auto& r = Resources();
  std::lock_guard<std::mutex> guard(r.Lock);
  r.Items[ResourceName(name)] = {data, size};
}

std::unique_ptr<TStream> GetResourceStream(const UString& name) {
  auto& r = Resources();
  std::lock_guard<std::mutex> guard(r.Lock);
  const auto it = r.Items.find(ResourceName(name));
  if (it == r.Items.end()) throw EResNotFound(u"Resource " + ResourceName(name) + u" not found");
  return std::make_unique<TResourceStream>(it->second.first, it->second.second);
}

bool TFFile::Delete(const std::string& path) { return std::remove(path.c_str()) == 0; }

// --- Read sources (read_source.h) ---

namespace {

UString ReadSourceError(const char* what, const std::string& path, const char* why) {
  return platform::Utf8ToUtf16(std::string(what) + " \"" + path + "\": " + why);
}

class TFileReadSource final : public TReadSource {
 public:
  TFileReadSource(int handle, std::string path, const struct stat& seen)
      : FHandle(handle), FPath(std::move(path)), FSeen(seen) {}
  ~TFileReadSource() override { ::close(FHandle); }
  TFileReadSource(const TFileReadSource&) = delete;
  TFileReadSource& operator=(const TFileReadSource&) = delete;

  void ReadAt(int64_t position, void* buffer, int64_t count) const override {
    if (count <= 0) return;
    if (position < 0 || position > FSeen.st_size || count > FSeen.st_size - position)
      throw EReadError(u"Stream read error");
    auto* p = static_cast<uint8_t*>(buffer);
    while (count > 0) {
      const ssize_t n = ::pread(FHandle, p, static_cast<size_t>(count), static_cast<off_t>(position));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) throw EReadError(ReadSourceError("Cannot read the file", FPath, n < 0 ? std::strerror(errno) : "it ends early"));
      p += n;
      position += n;
      count -= n;
    }
  }

  int64_t Size() const override { return FSeen.st_size; }

  void CheckUnchanged() const override {
    struct stat now {};
    if (::fstat(FHandle, &now) != 0 || now.st_size != FSeen.st_size || now.st_mtim.tv_sec != FSeen.st_mtim.tv_sec ||
        now.st_mtim.tv_nsec != FSeen.st_mtim.tv_nsec)
      throw EReadError(ReadSourceError("Cannot read the file", FPath,
                                 "it was changed after the workbook was opened from it, and the parts of the "
                                 "workbook still kept in it are lost"));
  }

 private:
  int FHandle;
  std::string FPath;
  struct stat FSeen;
};

}  // namespace

std::shared_ptr<const TReadSource> OpenFileReadSource(const std::string& path) {
  const int handle = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (handle < 0) throw EStreamError(ReadSourceError("Cannot open file", path, std::strerror(errno)));
  struct stat seen {};
  if (::fstat(handle, &seen) != 0) {
    const int error = errno;
    ::close(handle);
    throw EStreamError(ReadSourceError("Cannot open file", path, std::strerror(error)));
  }
  if (!S_ISREG(seen.st_mode)) {
    ::close(handle);
    return nullptr;
  }
  return std::make_shared<TFileReadSource>(handle, path, seen);
}

int64_t TReadSourceStream::Read(void* buffer, int64_t count) {
  const int64_t n = std::clamp<int64_t>(FSource->Size() - FPosition, 0, std::max<int64_t>(count, 0));
  FSource->ReadAt(FPosition, buffer, n);
  FPosition += n;
  return n;
}

int64_t TReadSourceStream::Write(const void*, int64_t) { throw EWriteError(u"Stream write Error"); }

int64_t TReadSourceStream::Seek(int64_t offset, TSeekOrigin origin) {
  const int64_t base = origin == TSeekOrigin::soBeginning ? 0
                       : origin == TSeekOrigin::soCurrent ? FPosition
                                                          : FSource->Size();
  if (base + offset < 0) throw EStreamError(u"Invalid stream position");
  FPosition = base + offset;
  return FPosition;
}

}  // namespace dedodiv
