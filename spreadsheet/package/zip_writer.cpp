// Zip archive writing: local headers written ahead in Zip64 form and patched
// when the entry is complete, the deflating entry stream, the central
// directory and the end records.

#include "spreadsheet/package/zip_writer.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/utf.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/core/zoz_date_time.h"

namespace dedodiv {

using namespace ZipConsts;

namespace {

constexpr uint16_t VersionZip64 = 45;
constexpr uint16_t VersionPlain = 20;
// Zip 4.5 on a VFAT host: attributes are read as DOS attributes, as from a
// FAT host, but unzip does not take the names for OEM code-page text, which
// garbles UTF-8 names. (VFAT is the one Windows host number that every table
// of hosts agrees on.)
constexpr uint16_t VersionMadeBy = (14 << 8) | VersionZip64;
constexpr uint16_t GrowthHintFieldId = 0xA220;
constexpr uint16_t GrowthHintSignature = 0xA028;
constexpr int32_t LocalExtraLength = 20;
constexpr int32_t CentralZip64ExtraLength = 28;
constexpr size_t DirectoryFlushSize = 65536;

[[noreturn]] void RaiseZozMessage(TZozErr code) { throw EZipException(TZozMessages::GetString(code)); }

void Put16(std::vector<uint8_t>& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}
void Put64(std::vector<uint8_t>& b, int64_t v) {
  Put32(b, static_cast<uint32_t>(static_cast<uint64_t>(v)));
  Put32(b, static_cast<uint32_t>(static_cast<uint64_t>(v) >> 32));
}
void PutBytes(std::vector<uint8_t>& b, const std::string& s) { b.insert(b.end(), s.begin(), s.end()); }

bool NeedsZip64(int64_t a, int64_t b, int64_t c) { return a >= Max32 || b >= Max32 || c >= Max32; }
bool CDNeedsZip64(int64_t start, int64_t size, int64_t count) {
  return start >= Max32 || size >= Max32 || count >= Max16;
}
uint16_t Trunc16(int64_t v) { return (v >= Max16 || v < 0) ? Max16 : static_cast<uint16_t>(v); }
uint32_t Trunc32(int64_t v) { return (v >= Max32 || v < 0) ? Max32 : static_cast<uint32_t>(v); }
uint32_t Trunc32(int64_t v, bool zip64) { return zip64 ? Max32 : Trunc32(v); }

// Passes writes to the entry's stream and marks the writer failed when one
// raises, so that the archive is never completed around lost data.
class TEntryStream final : public TStream {
 public:
  TEntryStream(std::unique_ptr<TStream> inner, bool& failed) : FInner(std::move(inner)), FFailed(failed) {}
  int64_t Read(void* buffer, int64_t count) override { return FInner->Read(buffer, count); }
  int64_t Write(const void* buffer, int64_t count) override {
    try {
      return FInner->Write(buffer, count);
    } catch (...) {
      FFailed = true;
      throw;
    }
  }
  int64_t Seek(int64_t offset, TSeekOrigin origin) override { return FInner->Seek(offset, origin); }
  int64_t Size() override { return FInner->Size(); }
  TStream& Inner() { return *FInner; }

 private:
  std::unique_ptr<TStream> FInner;
  bool& FFailed;
};

}  // namespace

// Raw deflate of one entry straight into the archive, keeping the CRC-32 and
// the length of what it was given.
class TXCompressStream final : public TStream {
 public:
  TXCompressStream(TStream& zipStream, int level) : FZipStream(zipStream), FStreamStart(zipStream.Position()) {
    std::memset(&FZ, 0, sizeof FZ);
    if (deflateInit2(&FZ, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
      throw EZipException(u"Out of memory.");
    FOut.resize(OutputBufferSize);
  }
  ~TXCompressStream() override { deflateEnd(&FZ); }
  TXCompressStream(const TXCompressStream&) = delete;
  TXCompressStream& operator=(const TXCompressStream&) = delete;

  int64_t Read(void*, int64_t) override { RaiseZozMessage(TZozErr::ErrCantRead); }
  int64_t Write(const void* buffer, int64_t count) override {
    if (count <= 0) return 0;
    FCRC32 = CalcCRC(FCRC32, buffer, count);
    FUnCompressedLength += count;
    const auto* p = static_cast<const uint8_t*>(buffer);
    int64_t left = count;
    while (left > 0) {
      const auto chunk = static_cast<uInt>(std::min<int64_t>(left, int64_t{1} << 30));
      FZ.next_in = const_cast<Bytef*>(p);
      FZ.avail_in = chunk;
      Deflate(Z_NO_FLUSH);
      p += chunk;
      left -= chunk;
    }
    return count;
  }
  // Only the position can be asked: the count of bytes written so far.
  int64_t Seek(int64_t offset, TSeekOrigin origin) override {
    if (offset == 0 && origin != TSeekOrigin::soBeginning) return FUnCompressedLength;
    if (offset == FUnCompressedLength && origin == TSeekOrigin::soBeginning) return FUnCompressedLength;
    RaiseZozMessage(TZozErr::ErrCantSeek);
  }
  // The compressed bytes emitted so far.
  int64_t Size() override { return FZipStream.Position() - FStreamStart + FPending; }

  // Flushes the rest of the deflate data into the archive.
  void Finish() {
    FZ.next_in = nullptr;
    FZ.avail_in = 0;
    Deflate(Z_FINISH);
    Flush();
  }
  int64_t StartPos() const { return FStreamStart; }
  int64_t UnCompressedLength() const { return FUnCompressedLength; }
  uint32_t CRC32() const { return FCRC32; }

 private:
  static constexpr size_t OutputBufferSize = 65536;

  void Deflate(int flush) {
    for (;;) {
      FZ.next_out = FOut.data() + FPending;
      FZ.avail_out = static_cast<uInt>(FOut.size() - static_cast<size_t>(FPending));
      const int ret = deflate(&FZ, flush);
      if (ret == Z_STREAM_ERROR) throw EZipException(u"Internal error in the compressor.");
      FPending = static_cast<int64_t>(FOut.size()) - FZ.avail_out;
      if (FZ.avail_out == 0) {
        Flush();
        continue;
      }
      if (flush == Z_FINISH ? ret == Z_STREAM_END : FZ.avail_in == 0) return;
    }
  }

  void Flush() {
    if (FPending == 0) return;
    StreamWriteAll(FZipStream, FOut.data(), FPending);
    FPending = 0;
  }

  TStream& FZipStream;
  int64_t FStreamStart;
  z_stream FZ;
  std::vector<uint8_t> FOut;
  int64_t FPending = 0;
  int64_t FUnCompressedLength = 0;
  uint32_t FCRC32 = 0;
};

TZippyWriter::TZippyWriter() = default;

TZippyWriter::~TZippyWriter() { ReleaseStream(); }

void TZippyWriter::CreateZip(TStream& zipStream) { Start(&zipStream, nullptr); }

void TZippyWriter::CreateZip(std::unique_ptr<TStream> zipStream) {
  TStream* raw = zipStream.get();
  Start(raw, std::move(zipStream));
}

void TZippyWriter::Start(TStream* zipStream, std::unique_ptr<TStream> owned) {
  Close();
  FZipStream = zipStream;
  FOwnedStream = std::move(owned);
  FFailed = false;
}

void TZippyWriter::ReleaseStream() {
  FCurrentStream.reset();
  FFileList.Clear();
  FNames.clear();
  FOwnedStream.reset();
  FZipStream = nullptr;
  FFailed = false;
}

TStream& TZippyWriter::Add(const UString& name, TCompressionMode mode) {
  return Add(name, TZippyReader::GetDateTime(0, 0), mode);
}

TStream& TZippyWriter::Add(const UString& name, double fileDateTime, TCompressionMode mode) {
  if (!FZipStream) throw EZipException(u"There is no zip file open for writing.");
  if (FFailed) throw EZipException(u"A write into the zip file failed; it can't be completed.");
  if (mode == TCompressionMode::cmAutomatic) mode = GetCompressionMode(name);
  if (mode != TCompressionMode::cmStored && mode != TCompressionMode::cmDeflated)
    RaiseZozMessage(TZozErr::ErrCompressionNotSupported);
  auto info = std::make_unique<TZipFileInfo>(name, 0, mode, fileDateTime, 0, 0, 0);
  std::string utf8 = platform::Utf16ToUtf8(info->FileName);
  if (utf8.size() > Max16) throw EZipException(ZipMessages::FileNameTooLong);

  try {
    FinalizeLocalFile();
    uint16_t date = 0, time = 0;
    SetFileDateTime(fileDateTime, date, time);
    info->StreamStart = FZipStream->Position();

    std::vector<uint8_t> h;
    h.reserve(LocalHeaderSize + utf8.size() + LocalExtraLength);
    Put32(h, LocalHeaderFileSignature);
    Put16(h, VersionZip64);
    Put16(h, Utf8NameFlag);
    Put16(h, static_cast<uint16_t>(mode));
    Put16(h, time);
    Put16(h, date);
    Put32(h, 0);  // CRC
    Put32(h, Max32);
    Put32(h, Max32);
    Put16(h, static_cast<uint16_t>(utf8.size()));
    Put16(h, LocalExtraLength);
    PutBytes(h, utf8);
    Put16(h, Zip64ExtraFieldId);
    Put16(h, 16);
    Put64(h, 0);
    Put64(h, 0);
    StreamWriteAll(*FZipStream, h.data(), static_cast<int64_t>(h.size()));

    std::unique_ptr<TStream> inner;
    if (mode == TCompressionMode::cmStored)
      inner = std::make_unique<TStoredStream>(*FZipStream, *info, true);
    else
      inner = std::make_unique<TXCompressStream>(*FZipStream, TZozConsts::XlsxCompressionLevelZLib());
    FFileList.Add(std::move(info));
    FNames.push_back(std::move(utf8));
    FCurrentStream = std::make_unique<TEntryStream>(std::move(inner), FFailed);
  } catch (...) {
    FFailed = true;
    throw;
  }
  return *FCurrentStream;
}

void TZippyWriter::FinalizeLocalFile() {
  if (!FCurrentStream || FFileList.Count() == 0) return;
  TStream& inner = static_cast<TEntryStream&>(*FCurrentStream).Inner();
  uint32_t crc;
  int64_t dataStart, unCompressedSize;
  if (auto* stored = dynamic_cast<TStoredStream*>(&inner)) {
    crc = stored->CRC32();
    unCompressedSize = stored->Size();
    dataStart = FZipStream->Position() - unCompressedSize;
  } else if (auto* deflated = dynamic_cast<TXCompressStream*>(&inner)) {
    deflated->Finish();
    crc = deflated->CRC32();
    dataStart = deflated->StartPos();
    unCompressedSize = deflated->UnCompressedLength();
  } else {
    RaiseZozMessage(TZozErr::ErrCompressionNotSupported);
  }
  FCurrentStream.reset();
  const int64_t compressedSize = FZipStream->Position() - dataStart;
  FixLocalHeader(FFileList.Last(), crc, compressedSize, unCompressedSize);
}

void TZippyWriter::FixLocalHeader(TZipFileInfo& entry, uint32_t crc, int64_t compressedSize,
                                  int64_t unCompressedSize) {
  TStream& zip = *FZipStream;
  const int64_t saved = zip.Position();
  const bool zip64 = NeedsZip64(compressedSize, unCompressedSize, 0);
  const auto nameLength = static_cast<int64_t>(FNames.back().size());
  try {
    std::vector<uint8_t> b;
    if (!zip64) {
      zip.Seek(entry.StreamStart + 4, TSeekOrigin::soBeginning);
      Put16(b, VersionPlain);
      StreamWriteAll(zip, b.data(), 2);
      b.clear();
    }
    zip.Seek(entry.StreamStart + 14, TSeekOrigin::soBeginning);
    Put32(b, crc);
    Put32(b, Trunc32(compressedSize, zip64));
    Put32(b, Trunc32(unCompressedSize, zip64));
    StreamWriteAll(zip, b.data(), 12);
    entry.CRC = crc;
    entry.CompressedSize = compressedSize;
    entry.UnCompressedSize = unCompressedSize;
    b.clear();
    if (zip64) {
      zip.Seek(entry.StreamStart + LocalHeaderSize + nameLength + 4, TSeekOrigin::soBeginning);
      Put64(b, unCompressedSize);
      Put64(b, compressedSize);
    } else {
      zip.Seek(entry.StreamStart + LocalHeaderSize + nameLength, TSeekOrigin::soBeginning);
      Put16(b, GrowthHintFieldId);
      Put16(b, 16);
      Put16(b, GrowthHintSignature);
      b.resize(b.size() + 14, 0);
    }
    StreamWriteAll(zip, b.data(), static_cast<int64_t>(b.size()));
  } catch (...) {
    try {
      zip.Seek(saved, TSeekOrigin::soBeginning);
    } catch (...) {
    }
    throw;
  }
  zip.Seek(saved, TSeekOrigin::soBeginning);
}

void TZippyWriter::FinalizeZipFile() {
  if (!FZipStream) return;
  FinalizeLocalFile();
  TStream& zip = *FZipStream;
  const int64_t start = zip.Position();
  std::vector<uint8_t> b;
  b.reserve(DirectoryFlushSize + 4096);
  const int32_t count = FFileList.Count();
  for (int32_t i = 0; i < count; ++i) {
    const TZipFileInfo& e = FFileList.ItemsByIndex(i);
    const std::string& name = FNames[static_cast<size_t>(i)];
    const bool zip64 = NeedsZip64(e.CompressedSize, e.UnCompressedSize, e.StreamStart);
    uint16_t date = 0, time = 0;
    SetFileDateTime(e.FileDateTime, date, time);
    Put32(b, CentralHeaderFileSignature);
    Put16(b, VersionMadeBy);
    Put16(b, zip64 ? VersionZip64 : VersionPlain);
    Put16(b, Utf8NameFlag);
    Put16(b, static_cast<uint16_t>(e.CompressionMode));
    Put16(b, time);
    Put16(b, date);
    Put32(b, e.CRC);
    Put32(b, Trunc32(e.CompressedSize, zip64));
    Put32(b, Trunc32(e.UnCompressedSize, zip64));
    Put16(b, static_cast<uint16_t>(name.size()));
    Put16(b, zip64 ? CentralZip64ExtraLength : 0);
    Put16(b, 0);  // comment length
    Put16(b, 0);  // disk number
    Put16(b, 0);  // internal attributes
    Put32(b, 0);  // external attributes
    Put32(b, Trunc32(e.StreamStart, zip64));
    PutBytes(b, name);
    if (zip64) {
      Put16(b, Zip64ExtraFieldId);
      Put16(b, 24);
      Put64(b, e.UnCompressedSize);
      Put64(b, e.CompressedSize);
      Put64(b, e.StreamStart);
    }
    if (b.size() >= DirectoryFlushSize) {
      StreamWriteAll(zip, b.data(), static_cast<int64_t>(b.size()));
      b.clear();
    }
  }
  StreamWriteAll(zip, b.data(), static_cast<int64_t>(b.size()));
  b.clear();
  const int64_t size = zip.Position() - start;

  if (CDNeedsZip64(start, size, count)) {
    const int64_t zip64End = zip.Position();
    Put32(b, Zip64EndOfCentralDirSignature);
    Put64(b, 44);
    Put16(b, VersionPlain);
    Put16(b, VersionZip64);
    Put32(b, 0);
    Put32(b, 0);
    Put64(b, count);
    Put64(b, count);
    Put64(b, size);
    Put64(b, start);
    Put32(b, Zip64CentralDirLocatorSignature);
    Put32(b, 0);
    Put64(b, zip64End);
    Put32(b, 1);
  }
  Put32(b, EndOfCentralDiskSignature);
  Put16(b, 0);
  Put16(b, 0);
  Put16(b, Trunc16(count));
  Put16(b, Trunc16(count));
  Put32(b, Trunc32(size));
  Put32(b, Trunc32(start));
  Put16(b, 0);
  StreamWriteAll(zip, b.data(), static_cast<int64_t>(b.size()));
}

void TZippyWriter::Close() {
  if (!FZipStream) return;
  if (FFailed) {
    ReleaseStream();
    throw EZipException(u"A write into the zip file failed; it can't be completed.");
  }
  try {
    FinalizeZipFile();
  } catch (...) {
    ReleaseStream();
    throw;
  }
  ReleaseStream();
}

TCompressionMode TZippyWriter::GetCompressionMode(const UString& name) {
  if (!name.empty() && name.back() == u'/') return TCompressionMode::cmStored;
  size_t dot = UString::npos;
  for (size_t i = name.size(); i-- > 0;) {
    const char16_t c = name[i];
    if (c == u'\\' || c == u':') break;
    if (c == u'.') {
      dot = i;
      break;
    }
  }
  if (dot == UString::npos) return TCompressionMode::cmDeflated;
  static constexpr std::array<std::u16string_view, 11> StoredExtensions = {
      u".png", u".jpg", u".jpeg", u".xlsx", u".xlsm", u".xlsb", u".xltx", u".xltm", u".7z", u".rar", u".zip"};
  const std::u16string_view ext = std::u16string_view(name).substr(dot);
  for (const auto candidate : StoredExtensions) {
    if (candidate.size() != ext.size()) continue;
    bool same = true;
    for (size_t i = 0; i < ext.size() && same; ++i) {
      char16_t c = ext[i];
      if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
      same = c == candidate[i];
    }
    if (same) return TCompressionMode::cmStored;
  }
  return TCompressionMode::cmDeflated;
}

void TZippyWriter::SetFileDateTime(double dateTime, uint16_t& date, uint16_t& time) {
  const TZozDateParts p = TZozDateTime::DecodeDateTime(dateTime);
  if (p.Year < 1980 || p.Year > 2107) {
    date = 0;
    time = 0;
    return;
  }
  date = static_cast<uint16_t>(p.Day + 32 * p.Month + 512 * (p.Year - 1980));
  time = static_cast<uint16_t>(p.Second / 2 + 32 * p.Minute + 2048 * p.Hour);
}

}  // namespace dedodiv
