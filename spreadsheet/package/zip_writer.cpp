// Zip archive writing: local headers written ahead in Zip64 form and patched
// when the entry is complete, the deflating entry stream, the central
// directory and the end records.

#include "spreadsheet/package/zip_writer.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

#include "platform/cpu_cores.h"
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

[[noreturn]] void RaiseZipWriteMessage(TZozErr code) { throw EZipException(TZozMessages::GetString(code)); }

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

// One chunk of an entry's text on its way through deflate: the dictionary
// (the text before it, at most 32 KiB) followed by the chunk's own bytes, and
// what deflate made of them.
struct TDeflateChunk {
  std::vector<uint8_t> Data;
  size_t DictionaryLength = 0;
  int Level = 0;
  bool Last = false;
  std::vector<uint8_t> Out;
  size_t OutLength = 0;
  uint32_t CRC = 0;
  std::exception_ptr Error;
  bool Pending = false;  // posted to the workers and not yet retired

  void Reset() {
    Data.clear();
    OutLength = 0;
    CRC = 0;
    Error = nullptr;
    Last = false;
    std::lock_guard<std::mutex> hold(FLock);
    FReady = false;
  }
  // Notifies under the lock: the waiter may free the chunk as soon as it
  // sees it ready.
  void Complete(std::exception_ptr error) {
    std::lock_guard<std::mutex> hold(FLock);
    Error = std::move(error);
    FReady = true;
    FDone.notify_all();
  }
  bool IsReady() {
    std::lock_guard<std::mutex> hold(FLock);
    return FReady;
  }
  void Wait() {
    if (!Pending) return;
    std::unique_lock<std::mutex> hold(FLock);
    FDone.wait(hold, [this] { return FReady; });
  }

 private:
  std::mutex FLock;
  std::condition_variable FDone;
  bool FReady = false;
};

// A zlib raw-deflate stream reused for chunk after chunk.
class TChunkDeflater {
 public:
  TChunkDeflater() = default;
  ~TChunkDeflater() {
    if (FOpen) deflateEnd(&FZ);
  }
  TChunkDeflater(const TChunkDeflater&) = delete;
  TChunkDeflater& operator=(const TChunkDeflater&) = delete;

  void Compress(TDeflateChunk& chunk) {
    Start(chunk.Level);
    const uint8_t* data = chunk.Data.data();
    const size_t length = chunk.Data.size() - chunk.DictionaryLength;
    if (chunk.DictionaryLength > 0 &&
        deflateSetDictionary(&FZ, data, static_cast<uInt>(chunk.DictionaryLength)) != Z_OK)
      throw EZipException(u"Internal error in the compressor.");
    chunk.CRC = static_cast<uint32_t>(crc32(0, data + chunk.DictionaryLength, static_cast<uInt>(length)));
    FZ.next_in = const_cast<Bytef*>(data + chunk.DictionaryLength);
    FZ.avail_in = static_cast<uInt>(length);
    // Text deflates to a fraction of its size; the buffer doubles for the rest.
    const size_t guess = length / 4 + 4096;
    if (chunk.Out.size() < guess) chunk.Out.resize(guess);
    const int flush = chunk.Last ? Z_FINISH : Z_SYNC_FLUSH;
    size_t made = 0;
    for (;;) {
      if (made == chunk.Out.size()) chunk.Out.resize(chunk.Out.size() * 2);
      FZ.next_out = chunk.Out.data() + made;
      FZ.avail_out = static_cast<uInt>(chunk.Out.size() - made);
      const int ret = deflate(&FZ, flush);
      if (ret == Z_STREAM_ERROR) throw EZipException(u"Internal error in the compressor.");
      made = chunk.Out.size() - FZ.avail_out;
      if (flush == Z_FINISH ? ret == Z_STREAM_END : (FZ.avail_in == 0 && FZ.avail_out != 0)) break;
    }
    chunk.OutLength = made;
  }

 private:
  void Start(int level) {
    if (FOpen && level == FLevel) {
      deflateReset(&FZ);
      return;
    }
    if (FOpen) deflateEnd(&FZ);
    FOpen = false;
    std::memset(&FZ, 0, sizeof FZ);
    if (deflateInit2(&FZ, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
      throw EZipException(u"Out of memory.");
    FOpen = true;
    FLevel = level;
  }

  z_stream FZ{};
  bool FOpen = false;
  int FLevel = 0;
};

// The deflate work of the entries: worker threads that compress chunks handed
// to them. Each worker keeps one zlib stream and resets it per chunk.
class TDeflateWorkers {
 public:
  explicit TDeflateWorkers(int32_t count) {
    FThreads.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) FThreads.emplace_back([this] { Run(); });
  }
  ~TDeflateWorkers() {
    {
      std::lock_guard<std::mutex> hold(FLock);
      FStop = true;
    }
    FWake.notify_all();
    for (std::thread& t : FThreads) t.join();
  }
  TDeflateWorkers(const TDeflateWorkers&) = delete;
  TDeflateWorkers& operator=(const TDeflateWorkers&) = delete;

  int32_t Count() const { return static_cast<int32_t>(FThreads.size()); }

  void Post(TDeflateChunk* chunk) {
    {
      std::lock_guard<std::mutex> hold(FLock);
      FQueue.push_back(chunk);
    }
    FWake.notify_one();
  }

 private:
  void Run() {
    TChunkDeflater deflater;
    for (;;) {
      TDeflateChunk* chunk;
      {
        std::unique_lock<std::mutex> hold(FLock);
        FWake.wait(hold, [this] { return FStop || !FQueue.empty(); });
        if (FQueue.empty()) return;
        chunk = FQueue.front();
        FQueue.pop_front();
      }
      std::exception_ptr error;
      try {
        deflater.Compress(*chunk);
      } catch (...) {
        error = std::current_exception();
      }
      chunk->Complete(std::move(error));
    }
  }

  std::mutex FLock;
  std::condition_variable FWake;
  std::deque<TDeflateChunk*> FQueue;
  bool FStop = false;
  std::vector<std::thread> FThreads;
};

namespace {

std::atomic<int32_t> DeflateThreadSetting{0};

}  // namespace

void TZippyWriter::SetDeflateThreads(int32_t count) {
  DeflateThreadSetting.store(std::clamp(count, 0, MaxDeflateThreads), std::memory_order_relaxed);
}

int32_t TZippyWriter::DeflateThreads() {
  const int32_t set = DeflateThreadSetting.load(std::memory_order_relaxed);
  if (set > 0) return set;
  // The cores this process may use, not the machine's: on two cores of
  // eight, eight workers would only take turns with the writer.
  return std::clamp(platform::UsableCores(), 1, MaxDeflateThreads);
}

void TZippyWriter::SetDeflateChunkSize(int64_t size) {
  FDeflateChunkSize = std::clamp<int64_t>(size, 1, int64_t{64} << 20);
}

TDeflateWorkers* TZippyWriter::Workers() {
  const int32_t count = DeflateThreads();
  if (count <= 1) return nullptr;
  if (!FWorkers || FWorkers->Count() != count) FWorkers = std::make_unique<TDeflateWorkers>(count);
  return FWorkers.get();
}

// Raw deflate of one entry into the archive, keeping the CRC-32 and the length
// of what it was given. The text is cut into chunks of a fixed size; each
// chunk is deflated on its own, primed with the 32 KiB of text before it, and
// ends on a sync flush (the last one finishes the stream), so the chunks
// joined in order are one deflate stream. The cut depends on the size alone,
// so the bytes are the same whether the chunks are deflated here or on the
// worker threads; a text of one chunk or less is deflated exactly as a
// single stream would be.
class TXCompressStream final : public TStream {
 public:
  // inlineDeflater deflates the chunks done on the caller's thread; the
  // writer keeps it from entry to entry, so that an archive of many small
  // entries does not set up a zlib stream for each.
  TXCompressStream(TStream& zipStream, int level, int64_t chunkSize, TZippyWriter::TWorkersSource workers,
                   TChunkDeflater& inlineDeflater)
      : FZipStream(zipStream),
        FStreamStart(zipStream.Position()),
        FLevel(level),
        FChunkSize(chunkSize),
        FWorkersSource(std::move(workers)),
        FInline(inlineDeflater) {
    // Checks the level once, so that a worker never meets a refused one
    // (zlib refuses nothing else of what is asked here).
    if (level != Z_DEFAULT_COMPRESSION && (level < 0 || level > 9)) throw EZipException(u"Out of memory.");
    FCurrent = NewChunk();
  }
  ~TXCompressStream() override {
    for (const auto& chunk : FInFlight) chunk->Wait();
  }
  TXCompressStream(const TXCompressStream&) = delete;
  TXCompressStream& operator=(const TXCompressStream&) = delete;

  int64_t Read(void*, int64_t) override { RaiseZipWriteMessage(TZozErr::ErrCantRead); }
  int64_t Write(const void* buffer, int64_t count) override {
    if (count <= 0) return 0;
    if (!FCurrent) throw EZipException(u"A write into the zip file failed; it can't be completed.");
    const auto* p = static_cast<const uint8_t*>(buffer);
    int64_t left = count;
    while (left > 0) {
      // A full chunk goes only once more text follows it, so that the last
      // chunk is never empty and one chunk's text is a stream of its own.
      if (static_cast<int64_t>(FCurrent->Data.size() - FCurrent->DictionaryLength) == FChunkSize) Dispatch(false);
      std::vector<uint8_t>& data = FCurrent->Data;
      const auto filled = static_cast<int64_t>(data.size() - FCurrent->DictionaryLength);
      const int64_t take = std::min(left, FChunkSize - filled);
      data.insert(data.end(), p, p + take);
      p += take;
      left -= take;
      FUnCompressedLength += take;
    }
    return count;
  }
  // Only the position can be asked: the count of bytes written so far.
  int64_t Seek(int64_t offset, TSeekOrigin origin) override {
    if (offset == 0 && origin != TSeekOrigin::soBeginning) return FUnCompressedLength;
    if (offset == FUnCompressedLength && origin == TSeekOrigin::soBeginning) return FUnCompressedLength;
    RaiseZipWriteMessage(TZozErr::ErrCantSeek);
  }
  // The compressed bytes put into the archive so far.
  int64_t Size() override { return FZipStream.Position() - FStreamStart; }

  // Deflates what is left and puts every chunk into the archive.
  void Finish() {
    if (!FCurrent) return;
    Dispatch(true);
    while (!FInFlight.empty()) Retire();
  }
  int64_t StartPos() const { return FStreamStart; }
  int64_t UnCompressedLength() const { return FUnCompressedLength; }
  uint32_t CRC32() const { return FCRC32; }

 private:
  std::unique_ptr<TDeflateChunk> NewChunk() {
    std::unique_ptr<TDeflateChunk> chunk;
    if (!FSpare.empty()) {
      chunk = std::move(FSpare.back());
      FSpare.pop_back();
      chunk->Reset();
    } else {
      // No room is set aside: most entries are small, and a large one's
      // chunks come back as spares with their room.
      chunk = std::make_unique<TDeflateChunk>();
    }
    chunk->Level = FLevel;
    chunk->Data.assign(FHistory.begin(), FHistory.end());
    chunk->DictionaryLength = FHistory.size();
    return chunk;
  }

  // Hands the current chunk over to be deflated and starts the next one.
  void Dispatch(bool last) {
    std::unique_ptr<TDeflateChunk> chunk = std::move(FCurrent);
    chunk->Last = last;
    if (!last) {
      // The next chunk's dictionary: the last 32 KiB of the text so far.
      const std::vector<uint8_t>& data = chunk->Data;
      const size_t keep = std::min(data.size(), DictionarySize);
      FHistory.assign(data.end() - static_cast<std::ptrdiff_t>(keep), data.end());
      FCurrent = NewChunk();
    }
    TDeflateWorkers* workers = (last && FInFlight.empty()) ? nullptr : FWorkersSource();
    if (!workers) {
      while (!FInFlight.empty()) Retire();
      FInline.Compress(*chunk);
      Put(*chunk);
      FSpare.push_back(std::move(chunk));
    } else {
      chunk->Pending = true;
      FInFlight.push_back(std::move(chunk));
      workers->Post(FInFlight.back().get());
      const size_t cap = static_cast<size_t>(workers->Count()) * 2;
      while (FInFlight.size() > cap || (!FInFlight.empty() && FInFlight.front()->IsReady())) Retire();
    }
  }

  // Waits for the oldest chunk in flight and puts its bytes into the archive.
  void Retire() {
    std::unique_ptr<TDeflateChunk> chunk = std::move(FInFlight.front());
    FInFlight.pop_front();
    chunk->Wait();
    chunk->Pending = false;
    if (chunk->Error) std::rethrow_exception(chunk->Error);
    Put(*chunk);
    FSpare.push_back(std::move(chunk));
  }

  void Put(const TDeflateChunk& chunk) {
    const auto length = static_cast<int64_t>(chunk.Data.size() - chunk.DictionaryLength);
    FCRC32 = FDone == 0 ? chunk.CRC : static_cast<uint32_t>(crc32_combine64(FCRC32, chunk.CRC, length));
    FDone += length;
    StreamWriteAll(FZipStream, chunk.Out.data(), static_cast<int64_t>(chunk.OutLength));
  }

  static constexpr size_t DictionarySize = 32768;

  TStream& FZipStream;
  int64_t FStreamStart;
  int FLevel;
  int64_t FChunkSize;
  TZippyWriter::TWorkersSource FWorkersSource;
  TChunkDeflater& FInline;
  std::unique_ptr<TDeflateChunk> FCurrent;
  std::deque<std::unique_ptr<TDeflateChunk>> FInFlight;
  std::vector<std::unique_ptr<TDeflateChunk>> FSpare;
  std::vector<uint8_t> FHistory;
  int64_t FUnCompressedLength = 0;
  int64_t FDone = 0;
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
    RaiseZipWriteMessage(TZozErr::ErrCompressionNotSupported);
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
    {
      if (!FInlineDeflater) FInlineDeflater = std::make_unique<TChunkDeflater>();
      inner = std::make_unique<TXCompressStream>(*FZipStream, TZozConsts::XlsxCompressionLevelZLib(),
                                                 FDeflateChunkSize, [this] { return Workers(); }, *FInlineDeflater);
    }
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
    RaiseZipWriteMessage(TZozErr::ErrCompressionNotSupported);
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
