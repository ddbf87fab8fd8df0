// Zip archive reading: the end-record search, the (Zip64) central directory,
// entry names, DOS dates, the two entry streams and the stream of an entry
// inflated ahead of its reader. Every size and offset is a signed 64-bit
// number checked against the archive before it is used.

#include "spreadsheet/package/zip_reader.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/utf.h"
#include "spreadsheet/core/byte_ops.h"
#include "spreadsheet/core/encodings.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/zoz_date_time.h"
#include "spreadsheet/package/parts_left_in_package.h"
#include "spreadsheet/package/zip_read_ahead.h"

namespace dedodiv {

using namespace ZipConsts;

namespace {

[[noreturn]] void RaiseZozMessage(TZozErr code) { throw EZipException(TZozMessages::GetString(code)); }

[[noreturn]] void RaiseCorrupt(const UString& name, const char16_t* problem) {
  throw EZipException(ZipMessages::CorruptEntry(name, problem));
}

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) { return static_cast<uint32_t>(U16(p)) | (static_cast<uint32_t>(U16(p + 2)) << 16); }
int64_t I64(const uint8_t* p) {
  return static_cast<int64_t>(static_cast<uint64_t>(U32(p)) | (static_cast<uint64_t>(U32(p + 4)) << 32));
}

// Code page 437 where the platform has it, else 7-bit ASCII.
const TEncoding* FileNameASCIIEncoding() {
  static const std::unique_ptr<TEncoding> encoding = []() -> std::unique_ptr<TEncoding> {
    try {
      return std::make_unique<TEncoding>(437, false);
    } catch (const std::exception&) {
      return nullptr;
    }
  }();
  return encoding.get();
}

UString DecodeName(const uint8_t* bytes, size_t count, bool utf8) {
  UString name;
  if (utf8) {
    name = platform::Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(bytes), count));
  } else if (std::all_of(bytes, bytes + count, [](uint8_t b) { return b < 0x80; })) {
    name.assign(bytes, bytes + count);
  } else if (const TEncoding* cp437 = FileNameASCIIEncoding()) {
    name = cp437->GetString(std::span<const uint8_t>(bytes, count));
  } else {
    name.reserve(count);
    for (size_t i = 0; i < count; ++i) name.push_back(bytes[i] < 0x80 ? bytes[i] : u'?');
  }
  std::replace(name.begin(), name.end(), u'\\', u'/');
  return name;
}

// Reads a byte range of a stream front to back through one buffer, refusing
// anything that would pass the end of the range.
class TRangeReader {
 public:
  TRangeReader(TStream& stream, int64_t start, int64_t end) : FStream(stream), FPos(start), FEnd(end) {}

  // False (and nothing taken) when n bytes do not lie before the end.
  bool Take(uint8_t* out, int64_t n) {
    if (n < 0 || n > FEnd - FPos) return false;
    while (n > 0) {
      if (FPos < FBufStart || FPos >= FBufStart + FBufLen) Fill();
      const int64_t offset = FPos - FBufStart;
      const int64_t chunk = std::min(n, FBufLen - offset);
      std::memcpy(out, FBuffer.data() + offset, static_cast<size_t>(chunk));
      out += chunk;
      FPos += chunk;
      n -= chunk;
    }
    return true;
  }

  bool Skip(int64_t n) {
    if (n < 0 || n > FEnd - FPos) return false;
    FPos += n;
    return true;
  }

 private:
  void Fill() {
    const int64_t n = std::min<int64_t>(static_cast<int64_t>(FBuffer.size()), FEnd - FPos);
    FStream.Seek(FPos, TSeekOrigin::soBeginning);
    StreamReadAll(FStream, FBuffer.data(), n);
    FBufStart = FPos;
    FBufLen = n;
  }

  TStream& FStream;
  int64_t FPos;
  int64_t FEnd;
  std::vector<uint8_t> FBuffer = std::vector<uint8_t>(65536);
  int64_t FBufStart = 0;
  int64_t FBufLen = 0;
};

// The position of the end record: the highest candidate whose comment length
// reaches exactly to the end of the stream. -1 when there is none.
int64_t FindEndRecord(TStream& stream, int64_t size) {
  if (size < CentralDirectoryEndSize) return -1;
  constexpr int64_t MaxComment = 65535;
  // Most archives have no comment: try a short tail before the longest one.
  for (const int64_t tail : {int64_t{1024}, MaxComment + CentralDirectoryEndSize}) {
    const int64_t n = std::min(size, tail);
    std::vector<uint8_t> bytes(static_cast<size_t>(n));
    stream.Seek(size - n, TSeekOrigin::soBeginning);
    StreamReadAll(stream, bytes.data(), n);
    for (int64_t i = n - CentralDirectoryEndSize; i >= 0; --i) {
      const uint8_t* p = bytes.data() + i;
      const int64_t commentLength = n - CentralDirectoryEndSize - i;
      if (U32(p) == EndOfCentralDiskSignature && U16(p + 20) == commentLength) return size - n + i;
    }
    if (n == size) break;
  }
  return -1;
}

// Looks for the Zip64 block (id 1) in an extra field and takes its 8-byte
// values, in the fixed order, for the fields that hold 0xFFFFFFFF.
void ReadZip64Extra(const uint8_t* extra, int64_t length, std::array<int64_t*, 3> fields, uint32_t fieldsRaw[3],
                    bool allowed) {
  int64_t pos = 0;
  while (length - pos >= 5) {
    const uint16_t id = U16(extra + pos);
    const int64_t fieldSize = U16(extra + pos + 2);
    pos += 4;
    if (fieldSize > length - pos) return;  // a block that claims more than is left ends the scan
    if (id == Zip64ExtraFieldId) {
      int64_t at = pos;
      for (int i = 0; i < 3; ++i) {
        if (fieldsRaw[i] != Max32) continue;
        if (pos + fieldSize - at < 8) break;
        const int64_t value = I64(extra + at);
        at += 8;
        if (allowed) *fields[static_cast<size_t>(i)] = value;
      }
      return;
    }
    pos += fieldSize;
  }
}

}  // namespace

UString ZipMessages::CorruptEntry(const UString& name, const char16_t* problem) {
  return TZozMessages::GetString(TZozErr::ErrInvalidZip) + u" The entry \"" + name + u"\" " + problem;
}

// --- TZipFileInfo, TZipFileList ---

TZipFileInfo::TZipFileInfo(UString fileName, int64_t streamStart, TCompressionMode compressionMode,
                           double fileDateTime, uint32_t crc, int64_t compressedSize, int64_t unCompressedSize)
    : FileName(std::move(fileName)),
      StreamStart(streamStart),
      CompressionMode(compressionMode),
      FileDateTime(fileDateTime),
      CRC(crc),
      CompressedSize(compressedSize),
      UnCompressedSize(unCompressedSize) {
  std::replace(FileName.begin(), FileName.end(), u'\\', u'/');
}

TZipFileList::TZipFileList(bool caseInsensitive)
    : FCache(caseInsensitive ? TZozIStringComparer::Ordinal() : TZozStringComparer::Ordinal()) {
  if (caseInsensitive)
    FExact = std::make_unique<TuDictionary<UString, TZipFileInfo*>>(TZozStringComparer::Ordinal());
}

void TZipFileList::Add(std::unique_ptr<TZipFileInfo> info) {
  TZipFileInfo* raw = info.get();
  FFiles.push_back(std::move(info));
  FCache.SetItem(raw->FileName, raw);
  if (FExact) FExact->SetItem(raw->FileName, raw);
}

void TZipFileList::Clear() {
  FCache.Clear();
  if (FExact) FExact->Clear();
  FFiles.clear();
}

bool TZipFileList::Contains(const UString& name) const { return FCache.ContainsKey(name); }

TZipFileInfo& TZipFileList::ItemsByName(const UString& name) const {
  UString key = name;
  std::replace(key.begin(), key.end(), u'\\', u'/');
  TZipFileInfo* exact = nullptr;
  if (FExact && FExact->TryGetValue(key, exact)) return *exact;
  return *FCache.GetItem(key);
}

TZipFileInfo& TZipFileList::ItemsByIndex(int32_t index) const {
  if (index < 0 || index >= Count()) throw EArgumentOutOfRangeException(u"Index out of bounds");
  return *FFiles[static_cast<size_t>(index)];
}

TZipFileInfo& TZipFileList::Last() const {
  if (FFiles.empty()) RaiseZozMessage(TZozErr::ErrInvalidIndex);
  return *FFiles.back();
}

uint32_t CalcCRC(uint32_t oldCrc, const void* data, int64_t count) {
  if (count < 0) throw ERangeError(u"Range check error");
  return static_cast<uint32_t>(
      crc32_z(oldCrc, static_cast<const Bytef*>(data), static_cast<z_size_t>(count)));
}

// --- TStoredStream ---

TStoredStream::TStoredStream(TStream& zipStream, const TZipFileInfo& info, bool writing)
    : FZipStream(zipStream),
      FZipStart(zipStream.Position()),
      FStreamLen(writing ? 0 : info.CompressedSize),
      FWriting(writing),
      FExpectedCRC(info.CRC),
      FName(info.FileName) {}

int64_t TStoredStream::Read(void* buffer, int64_t count) {
  if (FWriting) RaiseZozMessage(TZozErr::ErrCantRead);
  const int64_t n = std::clamp<int64_t>(FStreamLen - FPosition, 0, std::max<int64_t>(count, 0));
  if (n > 0) {
    if (FZipStream.Position() != FZipStart + FPosition) FZipStream.Seek(FZipStart + FPosition, TSeekOrigin::soBeginning);
    StreamReadAll(FZipStream, buffer, n);
    if (FPosition == FCheckedLen) {
      FCRC32 = CalcCRC(FCRC32, buffer, n);
      FCheckedLen += n;
    }
    FPosition += n;
  }
  if (FCheckedLen == FStreamLen && FCRC32 != FExpectedCRC) RaiseCorrupt(FName, u"does not match its CRC-32.");
  return n;
}

int64_t TStoredStream::Write(const void* buffer, int64_t count) {
  if (!FWriting) throw EWriteError(u"Stream write Error");
  if (count <= 0) return 0;
  if (FZipStream.Position() != FZipStart + FPosition) FZipStream.Seek(FZipStart + FPosition, TSeekOrigin::soBeginning);
  StreamWriteAll(FZipStream, buffer, count);
  FCRC32 = CalcCRC(FCRC32, buffer, count);
  FPosition += count;
  FStreamLen = std::max(FStreamLen, FPosition);
  return count;
}

int64_t TStoredStream::Seek(int64_t offset, TSeekOrigin origin) {
  const int64_t base = origin == TSeekOrigin::soBeginning ? 0 : origin == TSeekOrigin::soCurrent ? FPosition : FStreamLen;
  const int64_t target = base + offset;
  if (target < 0 || target > FStreamLen) RaiseZozMessage(TZozErr::ErrReadingOutOfBounds);
  if (FWriting && target != FPosition) RaiseZozMessage(TZozErr::ErrCantSeek);
  FPosition = target;
  return target;
}

// --- TXDecompressStream ---

// Raw inflate of one entry. Input is taken only from the entry's compressed
// bytes; output never passes the declared size, and when the deflate data ends
// its length and CRC-32 must be those of the directory.
class TXDecompressStream final : public TStream {
 public:
  TXDecompressStream(TStream& zipStream, const TZipFileInfo& info, std::shared_ptr<int64_t> inflateLeft)
      : FZipStream(zipStream),
        FDataStart(zipStream.Position()),
        FCompressedLength(info.UnCompressedSize),
        FInputLength(info.CompressedSize),
        FExpectedCRC(info.CRC),
        FName(info.FileName),
        FInflateLeft(std::move(inflateLeft)) {
    std::memset(&FZ, 0, sizeof FZ);
    if (inflateInit2(&FZ, -MAX_WBITS) != Z_OK) throw EZipException(u"Out of memory.");
    FInPos = FDataStart;
  }
  ~TXDecompressStream() override { inflateEnd(&FZ); }
  TXDecompressStream(const TXDecompressStream&) = delete;
  TXDecompressStream& operator=(const TXDecompressStream&) = delete;

  int64_t Read(void* buffer, int64_t count) override {
    return Inflate(static_cast<uint8_t*>(buffer), std::max<int64_t>(count, 0));
  }
  int64_t Write(const void*, int64_t) override { throw EWriteError(u"Stream write Error"); }
  int64_t Size() override { return FCompressedLength; }
  // The opening's inflate budget this stream counts against (none: the
  // entry's own ratio bounds it), and whether it has been read from.
  const std::shared_ptr<int64_t>& InflateLeft() const noexcept { return FInflateLeft; }
  bool Untouched() const noexcept { return FPosition == 0 && FInPos == FDataStart && FError.empty(); }

  int64_t Seek(int64_t offset, TSeekOrigin origin) override {
    if (origin == TSeekOrigin::soCurrent && offset == 0) return FPosition;
    if (origin == TSeekOrigin::soEnd && offset == 0) {
      SkipTo(FCompressedLength);
      return FPosition;
    }
    if (origin == TSeekOrigin::soEnd) throw EZipException(ZipMessages::InvalidOperation);
    const int64_t target = origin == TSeekOrigin::soBeginning ? offset : FPosition + offset;
    if (target < 0 || target > FCompressedLength) RaiseZozMessage(TZozErr::ErrReadingOutOfBounds);
    if (target < FPosition) Restart();
    SkipTo(target);
    return FPosition;
  }

 private:
  static constexpr int64_t InputBufferSize = 65536;
  static constexpr int64_t MaxChunk = int64_t{1} << 30;  // what one inflate call may fill

  void Restart() {
    inflateReset(&FZ);
    FInPos = FDataStart;
    FPosition = 0;
    FCRC = 0;
    FEnded = false;
    FZ.avail_in = 0;
  }

  void SkipTo(int64_t target) {
    std::vector<uint8_t> scratch(static_cast<size_t>(std::min<int64_t>(InputBufferSize, std::max<int64_t>(target - FPosition, 1))));
    while (FPosition < target) {
      if (Inflate(scratch.data(), std::min<int64_t>(target - FPosition, static_cast<int64_t>(scratch.size()))) == 0) break;
    }
  }

  bool InputLeft() const { return FInPos < FDataStart + FInputLength; }

  void Refill() {
    if (!InputLeft()) return;
    // No larger than the entry's compressed bytes: a small part costs a small buffer.
    if (FIn.empty()) FIn.resize(size_t(std::min<int64_t>(InputBufferSize, FInputLength)));
    const int64_t n = std::min<int64_t>(int64_t(FIn.size()), FDataStart + FInputLength - FInPos);
    if (FZipStream.Position() != FInPos) FZipStream.Seek(FInPos, TSeekOrigin::soBeginning);
    const int64_t got = FZipStream.Read(FIn.data(), n);
    if (got <= 0) Fail(u"is cut short.");
    FInPos += got;
    FZ.next_in = FIn.data();
    FZ.avail_in = static_cast<uInt>(got);
  }

  [[noreturn]] void Fail(const char16_t* problem) {
    FError = ZipMessages::CorruptEntry(FName, problem);
    FEnded = true;
    throw EZipException(FError);
  }

  // One inflate step into out; the number of bytes made, or -1 at the end
  // of the deflate data.
  int64_t Step(uint8_t* out, int64_t room) {
    if (FZ.avail_in == 0) Refill();
    FZ.next_out = out;
    FZ.avail_out = static_cast<uInt>(std::min(room, MaxChunk));
    const uInt before = FZ.avail_out;
    const int ret = inflate(&FZ, Z_NO_FLUSH);
    const int64_t made = before - FZ.avail_out;
    if (FInflateLeft) {
      *FInflateLeft -= made;
      if (*FInflateLeft < 0) Fail(u"inflates the archive past what its size can hold.");
    }
    if (ret == Z_STREAM_END) return made == 0 ? -1 : made;  // an ending step is repeated once to report the end
    if (ret == Z_BUF_ERROR && FZ.avail_in == 0 && !InputLeft()) Fail(u"is cut short.");
    if ((ret != Z_OK && ret != Z_BUF_ERROR) || (ret == Z_BUF_ERROR && made == 0))
      Fail(u"holds corrupt compressed data.");
    return made;
  }

  int64_t Inflate(uint8_t* out, int64_t count) {
    if (!FError.empty()) throw EZipException(FError);
    if (FEnded) return 0;
    const int64_t want = std::min(count, FCompressedLength - FPosition);
    int64_t made = 0;
    while (made < want) {
      const int64_t n = Step(out + made, want - made);
      if (n < 0) {
        Finish();
        break;
      }
      FCRC = static_cast<uint32_t>(crc32_z(FCRC, out + made, static_cast<z_size_t>(n)));
      made += n;
      FPosition += n;
    }
    // At the declared size the deflate data must end without a further byte.
    if (!FEnded && FPosition == FCompressedLength) {
      uint8_t extra;
      for (;;) {
        const int64_t n = Step(&extra, 1);
        if (n > 0) Fail(u"holds more data than its declared size.");
        if (n < 0) break;
      }
      Finish();
    }
    return made;
  }

  void Finish() {
    FEnded = true;
    if (FPosition != FCompressedLength) Fail(u"holds less data than its declared size.");
    if (FCRC != FExpectedCRC) Fail(u"does not match its CRC-32.");
  }

  TStream& FZipStream;
  int64_t FDataStart;
  int64_t FCompressedLength;  // the declared uncompressed size: the size the stream reports
  int64_t FInputLength;
  uint32_t FExpectedCRC;
  UString FName;
  z_stream FZ;
  std::vector<uint8_t> FIn;
  int64_t FInPos = 0;
  int64_t FPosition = 0;
  uint32_t FCRC = 0;
  bool FEnded = false;
  UString FError;
  std::shared_ptr<int64_t> FInflateLeft;  // none: only the entry's own ratio bounds it
};

namespace {

// Where each entry's data must end: the next local header after its own,
// else the directory when that comes after it. Entries that share a local
// header get their own start, which no data fits before.
void SetNextStarts(const TZipFileList& list, int64_t directoryStart) {
  std::vector<TZipFileInfo*> byStart;
  byStart.reserve(size_t(list.Count()));
  for (int32_t i = 0; i < list.Count(); ++i) byStart.push_back(&list.ItemsByIndex(i));
  std::stable_sort(byStart.begin(), byStart.end(),
                   [](const TZipFileInfo* a, const TZipFileInfo* b) { return a->StreamStart < b->StreamStart; });
  for (size_t i = 0; i < byStart.size(); ++i) {
    TZipFileInfo& info = *byStart[i];
    const bool shared = (i > 0 && byStart[i - 1]->StreamStart == info.StreamStart) ||
                        (i + 1 < byStart.size() && byStart[i + 1]->StreamStart == info.StreamStart);
    if (shared)
      info.NextStart = info.StreamStart;
    else if (i + 1 < byStart.size())
      info.NextStart = byStart[i + 1]->StreamStart;
    else if (directoryStart > info.StreamStart)
      info.NextStart = directoryStart;
  }
}

// The stream of an entry of the archive (which must hold it from position
// 0), its local header and sizes checked against the archive first.
std::unique_ptr<TStream> OpenEntry(TStream& stream, const TZipFileInfo& info,
                                   std::shared_ptr<int64_t> inflateLeft = nullptr) {
  const int64_t size = stream.Size();
  if (info.StreamStart < 0 || info.StreamStart > size - LocalHeaderSize) RaiseZozMessage(TZozErr::ErrInvalidLocalHeader);
  std::array<uint8_t, LocalHeaderSize> h{};
  stream.Seek(info.StreamStart, TSeekOrigin::soBeginning);
  StreamReadAll(stream, h.data(), LocalHeaderSize);
  if (U32(&h[0]) != LocalHeaderFileSignature) RaiseZozMessage(TZozErr::ErrInvalidLocalHeader);
  const int64_t dataStart = info.StreamStart + LocalHeaderSize + U16(&h[26]) + U16(&h[28]);
  if (dataStart > size) RaiseZozMessage(TZozErr::ErrInvalidLocalHeader);

  const auto mode = info.CompressionMode;
  if (mode != TCompressionMode::cmStored && mode != TCompressionMode::cmDeflated)
    RaiseZozMessage(TZozErr::ErrCompressionNotSupported);
  if (info.CompressedSize < 0 || info.UnCompressedSize < 0 || info.CompressedSize > size - dataStart)
    RaiseCorrupt(info.FileName, u"runs past the end of the archive.");
  if (mode == TCompressionMode::cmStored && info.CompressedSize != info.UnCompressedSize)
    RaiseCorrupt(info.FileName, u"has different stored and declared sizes.");
  if (mode == TCompressionMode::cmDeflated &&
      info.CompressedSize < (std::numeric_limits<int64_t>::max() - DeflateRatioSlack) / MaxDeflateRatio &&
      info.UnCompressedSize > info.CompressedSize * MaxDeflateRatio + DeflateRatioSlack)
    RaiseCorrupt(info.FileName, u"declares a size its compressed data cannot hold.");
  // Data that runs into the next entry's header is shared with it: the
  // archive is made to inflate the same bytes over and over.
  if (info.CompressedSize > info.NextStart - dataStart)
    RaiseCorrupt(info.FileName, u"overlaps another entry of the archive.");

  stream.Seek(dataStart, TSeekOrigin::soBeginning);
  if (mode == TCompressionMode::cmStored) return std::make_unique<TStoredStream>(stream, info, false);
  return std::make_unique<TXDecompressStream>(stream, info, std::move(inflateLeft));
}

}  // namespace

// --- TZippyReader ---

TZippyReader::TZippyReader(bool caseInsensitiveFiles) : FFileList(caseInsensitiveFiles) {}

TZippyReader::~TZippyReader() = default;

void TZippyReader::Open(TStream& zipStream) {
  if (!TryOpen(zipStream)) RaiseZozMessage(TZozErr::ErrInvalidZip);
}

void TZippyReader::Open(std::unique_ptr<TStream> zipStream) {
  if (!TryOpen(std::move(zipStream))) RaiseZozMessage(TZozErr::ErrInvalidZip);
}

bool TZippyReader::TryOpen(TStream& zipStream) { return DoOpen(&zipStream, nullptr); }

bool TZippyReader::TryOpen(std::unique_ptr<TStream> zipStream) {
  TStream* raw = zipStream.get();
  return DoOpen(raw, std::move(zipStream));
}

bool TZippyReader::DoOpen(TStream* zipStream, std::unique_ptr<TStream> owned) {
  Close();
  FZipStream = zipStream;
  FOwnedStream = std::move(owned);
  try {
    return LoadDirectory();
  } catch (...) {
    Close();
    throw;
  }
}

void TZippyReader::Close() {
  FFileList.Clear();
  FOwnedStream.reset();
  FZipStream = nullptr;
  FInflateLeft.reset();
}

bool TZippyReader::LoadDirectory() {
  TStream& stream = *FZipStream;
  const int64_t size = stream.Size();
  const int64_t endPos = FindEndRecord(stream, size);
  if (endPos < 0) return false;

  std::array<uint8_t, Zip64EndSize> rec{};
  stream.Seek(endPos, TSeekOrigin::soBeginning);
  StreamReadAll(stream, rec.data(), CentralDirectoryEndSize);
  const uint16_t entries16 = U16(&rec[10]);
  const uint32_t offset32 = U32(&rec[16]);
  int64_t offset = offset32;
  int64_t count = entries16;
  int64_t limit = endPos;  // every directory header ends before the end records

  if (offset32 == Max32 || entries16 == Max16) {
    if (endPos < Zip64LocatorSize) return false;
    stream.Seek(endPos - Zip64LocatorSize, TSeekOrigin::soBeginning);
    StreamReadAll(stream, rec.data(), Zip64LocatorSize);
    if (U32(&rec[0]) != Zip64CentralDirLocatorSignature) return false;
    const int64_t zip64EndPos = I64(&rec[8]);
    if (zip64EndPos < 0 || zip64EndPos > size - Zip64EndSize) return false;
    stream.Seek(zip64EndPos, TSeekOrigin::soBeginning);
    StreamReadAll(stream, rec.data(), Zip64EndSize);
    if (U32(&rec[0]) != Zip64EndOfCentralDirSignature) return false;
    if (offset32 == Max32) offset = I64(&rec[48]);
    if (entries16 == Max16) count = I64(&rec[32]);
    limit = std::min(limit, zip64EndPos);
  }

  if (offset < 0 || offset > limit) return false;
  // Each header takes at least its fixed part: a count beyond that is a lie.
  if (count < 0 || count > (limit - offset) / CentralHeaderSize) return false;

  FFileList.Clear();
  TRangeReader reader(stream, offset, limit);
  std::array<uint8_t, CentralHeaderSize> h{};
  std::vector<uint8_t> bytes;
  for (int64_t i = 0; i < count; ++i) {
    if (!reader.Take(h.data(), CentralHeaderSize) || U32(&h[0]) != CentralHeaderFileSignature) return false;
    const uint16_t versionNeeded = U16(&h[6]);
    const uint16_t flags = U16(&h[8]);
    const uint16_t method = U16(&h[10]);
    const uint16_t time = U16(&h[12]);
    const uint16_t date = U16(&h[14]);
    const uint32_t crc = U32(&h[16]);
    uint32_t raw[3] = {U32(&h[24]), U32(&h[20]), U32(&h[42])};  // uncompressed, compressed, local header
    const uint16_t nameLength = U16(&h[28]);
    const uint16_t extraLength = U16(&h[30]);
    const uint16_t commentLength = U16(&h[32]);

    bytes.resize(std::max<size_t>(nameLength, extraLength));
    if (!reader.Take(bytes.data(), nameLength)) return false;
    UString name = DecodeName(bytes.data(), nameLength, (flags & Utf8NameFlag) != 0);
    if (!reader.Take(bytes.data(), extraLength)) return false;
    int64_t values[3] = {raw[0], raw[1], raw[2]};
    ReadZip64Extra(bytes.data(), extraLength, {&values[0], &values[1], &values[2]}, raw, versionNeeded >= 45);
    if (!reader.Skip(commentLength)) return false;
    if (values[0] < 0 || values[1] < 0 || values[2] < 0) return false;

    FFileList.Add(std::make_unique<TZipFileInfo>(std::move(name), values[2], static_cast<TCompressionMode>(method),
                                                 GetDateTime(date, time), crc, values[1], values[0]));
  }
  SetNextStarts(FFileList, offset);
  const int64_t slack = DeflateRatioSlack * (count + 1);
  FInflateLeft = std::make_shared<int64_t>(size > (std::numeric_limits<int64_t>::max() - slack) / MaxDeflateRatio
                                               ? std::numeric_limits<int64_t>::max()
                                               : size * MaxDeflateRatio + slack);
  return true;
}

std::unique_ptr<TStream> TZippyReader::GetFile(const UString& name) {
  if (!FileExists(name)) throw EZipException(ZipMessages::FileNotFound);
  return GetFile(FFileList.ItemsByName(name));
}

std::unique_ptr<TStream> TZippyReader::GetFile(const TZipFileInfo& info) {
  if (!FZipStream) throw EZipException(ZipMessages::FileNotFound);
  return OpenEntry(*FZipStream, info, FInflateLeft);
}

// --- TZipEntrySource ---

namespace {

// An entry's stream with the archive stream it reads.
class TSourceEntryStream final : public TStream {
 public:
  TSourceEntryStream(std::shared_ptr<const TReadSource> archive, const TZipFileInfo& info)
      : FArchiveStream(std::move(archive)), FEntry(OpenEntry(FArchiveStream, info)) {}
  int64_t Read(void* buffer, int64_t count) override { return FEntry->Read(buffer, count); }
  int64_t Write(const void* buffer, int64_t count) override { return FEntry->Write(buffer, count); }
  int64_t Seek(int64_t offset, TSeekOrigin origin) override { return FEntry->Seek(offset, origin); }
  int64_t Size() override { return FEntry->Size(); }

 private:
  TReadSourceStream FArchiveStream;
  std::unique_ptr<TStream> FEntry;
};

}  // namespace

std::unique_ptr<TStream> TZipEntrySource::Open() const {
  FArchive->CheckUnchanged();
  return std::make_unique<TSourceEntryStream>(FArchive, FInfo);
}

std::vector<uint8_t> TZipEntrySource::ReadHead(int64_t count) const {
  std::unique_ptr<TStream> stream = Open();
  // Never more than the entry declares: the stream checks it holds that.
  std::vector<uint8_t> data(size_t(std::clamp<int64_t>(count, 0, FInfo.UnCompressedSize)));
  if (!data.empty()) StreamReadAll(*stream, data.data(), int64_t(data.size()));
  return data;
}

std::vector<uint8_t> TZipEntrySource::ReadAll() const {
  // Read to its declared end, the data has its length and CRC-32 checked.
  // The declared size sizes no more than the first block: the array grows
  // with what the data holds.
  std::unique_ptr<TStream> stream = Open();
  constexpr int64_t Block = int64_t(1) << 26;
  std::vector<uint8_t> data;
  for (int64_t done = 0; done < FInfo.UnCompressedSize;) {
    const int64_t n = std::min(Block, FInfo.UnCompressedSize - done);
    data.resize(size_t(done + n));
    StreamReadAll(*stream, data.data() + done, n);
    done += n;
  }
  return data;
}

void TZipEntrySource::CopyTo(TStream& out) const {
  std::unique_ptr<TStream> stream = Open();
  std::vector<uint8_t> block(size_t(std::clamp<int64_t>(FInfo.UnCompressedSize, 1, 1 << 20)));
  int64_t left = FInfo.UnCompressedSize;
  while (left > 0) {
    const int64_t n = std::min<int64_t>(left, int64_t(block.size()));
    StreamReadAll(*stream, block.data(), n);
    StreamWriteAll(out, block.data(), n);
    left -= n;
  }
}

// --- Entries inflated ahead of their reader ---

namespace {

// An entry's stream whose data a thread of its own inflates into a few
// blocks ahead of the reader. The reader waits only when it has caught up;
// the thread waits when the blocks are full, so no more than Depth blocks
// are held. The thread's stream reads the archive through a position of its
// own. The inflate budget of the opening is counted here, on the reader's
// side, block by block as they are taken. A seek anywhere but to the
// current position stops the thread and reads the entry on the caller's
// thread from then on.
class TReadAheadStream final : public TStream {
 public:
  TReadAheadStream(std::shared_ptr<const TReadSource> archive, const TZipFileInfo& info,
                   std::shared_ptr<int64_t> inflateLeft)
      : FArchive(std::move(archive)),
        FInfo(info),
        FEntry(std::make_unique<TSourceEntryStream>(FArchive, FInfo)),
        FInflateLeft(std::move(inflateLeft)) {
    try {
      FThread = std::thread([this] { Produce(); });
    } catch (const std::system_error&) {
      FDirect = true;  // no thread to be had: read on the caller's thread
    }
  }
  ~TReadAheadStream() override { Stop(); }
  TReadAheadStream(const TReadAheadStream&) = delete;
  TReadAheadStream& operator=(const TReadAheadStream&) = delete;

  int64_t Read(void* buffer, int64_t count) override {
    if (FDirect) {
      const int64_t n = FEntry->Read(buffer, count);
      Spend(n);
      FPosition += n;
      return n;
    }
    auto* out = static_cast<uint8_t*>(buffer);
    int64_t done = 0;
    while (done < count) {
      if (FTaken == FCurrent.size() && !NextBlock()) break;
      const int64_t n = std::min<int64_t>(count - done, int64_t(FCurrent.size() - FTaken));
      std::memcpy(out + done, FCurrent.data() + FTaken, size_t(n));
      FTaken += size_t(n);
      done += n;
    }
    FPosition += done;
    return done;
  }
  int64_t Write(const void*, int64_t) override { throw EWriteError(u"Stream write Error"); }
  int64_t Size() override { return FInfo.UnCompressedSize; }
  int64_t Seek(int64_t offset, TSeekOrigin origin) override {
    if (!FDirect && ((origin == TSeekOrigin::soCurrent && offset == 0) ||
                     (origin == TSeekOrigin::soBeginning && offset == FPosition)))
      return FPosition;
    if (!FDirect) {
      // The thread read past what the reader took: the entry is opened
      // again on the caller's thread and inflated up to the reader's
      // position, then sought as asked.
      Stop();
      FDirect = true;
      if (FError) std::rethrow_exception(FError);
      FEntry = std::make_unique<TSourceEntryStream>(FArchive, FInfo);
      FEntry->Seek(FPosition, TSeekOrigin::soBeginning);
    }
    const int64_t before = FEntry->Position();
    FPosition = FEntry->Seek(offset, origin);
    Spend(std::max<int64_t>(FPosition - before, 0));
    return FPosition;
  }

 private:
  static constexpr size_t BlockSize = size_t(1) << 17;
  static constexpr size_t Depth = 8;

  void Produce() {
    try {
      for (;;) {
        std::vector<uint8_t> block;
        {
          std::unique_lock<std::mutex> lock(FMutex);
          FRoom.wait(lock, [this] { return FStopping || FReady.size() < Depth; });
          if (FStopping) return;
          if (!FSpare.empty()) {
            block = std::move(FSpare.back());
            FSpare.pop_back();
          }
        }
        block.resize(BlockSize);
        size_t filled = 0;
        while (filled < BlockSize) {
          const int64_t n = FEntry->Read(block.data() + filled, int64_t(BlockSize - filled));
          if (n <= 0) break;
          filled += size_t(n);
        }
        block.resize(filled);
        std::lock_guard<std::mutex> lock(FMutex);
        FReady.push_back(std::move(block));
        if (filled < BlockSize) FEnded = true;
        FArrived.notify_one();
        if (FEnded) return;
      }
    } catch (...) {
      std::lock_guard<std::mutex> lock(FMutex);
      FThreadError = std::current_exception();
      FEnded = true;
      FArrived.notify_one();
    }
  }

  // The next block into FCurrent; false at the end of the data. A fault of
  // the thread's stream is raised once every block before it was taken, and
  // again at every later read.
  bool NextBlock() {
    if (FError) std::rethrow_exception(FError);
    std::unique_lock<std::mutex> lock(FMutex);
    FArrived.wait(lock, [this] { return !FReady.empty() || FEnded; });
    if (FReady.empty()) {
      FError = FThreadError;
      if (FError) std::rethrow_exception(FError);
      return false;
    }
    if (FCurrent.capacity() == BlockSize) FSpare.push_back(std::move(FCurrent));
    FCurrent = std::move(FReady.front());
    FReady.pop_front();
    FTaken = 0;
    FRoom.notify_one();
    lock.unlock();
    Spend(int64_t(FCurrent.size()));
    return !FCurrent.empty();
  }

  void Spend(int64_t bytes) {
    if (!FInflateLeft) return;
    *FInflateLeft -= bytes;
    if (*FInflateLeft < 0) {
      FError = std::make_exception_ptr(
          EZipException(ZipMessages::CorruptEntry(FInfo.FileName, u"inflates the archive past what its size can hold.")));
      std::rethrow_exception(FError);
    }
  }

  void Stop() {
    if (!FThread.joinable()) return;
    {
      std::lock_guard<std::mutex> lock(FMutex);
      FStopping = true;
    }
    FRoom.notify_one();
    FThread.join();
    // A fault the thread met past what the reader took stays the reader's
    // to meet when it reads on.
    FReady.clear();
    FSpare.clear();
  }

  std::shared_ptr<const TReadSource> FArchive;
  TZipFileInfo FInfo;
  std::unique_ptr<TStream> FEntry;  // the thread's until it is stopped
  std::shared_ptr<int64_t> FInflateLeft;
  int64_t FPosition = 0;
  bool FDirect = false;
  std::exception_ptr FError;
  std::vector<uint8_t> FCurrent;
  size_t FTaken = 0;

  std::mutex FMutex;
  std::condition_variable FArrived;
  std::condition_variable FRoom;
  std::deque<std::vector<uint8_t>> FReady;
  std::vector<std::vector<uint8_t>> FSpare;
  bool FEnded = false;
  bool FStopping = false;
  std::exception_ptr FThreadError;
  std::thread FThread;
};

}  // namespace

std::unique_ptr<TStream> ReadEntryAhead(std::unique_ptr<TStream> entry, std::shared_ptr<const TReadSource> source,
                                        const TZipFileInfo& info) {
  const auto* inflating = dynamic_cast<const TXDecompressStream*>(entry.get());
  if (!inflating || !inflating->Untouched() || !source) return entry;
  return std::make_unique<TReadAheadStream>(std::move(source), info, inflating->InflateLeft());
}

double TZippyReader::GetDateTime(uint16_t date, uint16_t time) {
  const int year = 1980 + (date >> 9);
  const int month = std::clamp((date >> 5) & 0x0F, 1, 12);
  const int day = std::max(date & 0x1F, 1);
  const int hour = std::min(time >> 11, 23);
  const int minute = std::min((time >> 5) & 0x3F, 59);
  const int second = std::min(2 * (time & 0x1F), 59);
  double result = 0;
  if (!TZozDateTime::TryEncodeDate(year, month, day, result)) {
    TZozDateTime::TryEncodeDate(1980, 1, 1, result);
    return result;
  }
  return result + (hour * 3600 + minute * 60 + second) / 86400.0;
}

}  // namespace dedodiv
