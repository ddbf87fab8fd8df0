#pragma once
// Writing zip archives in one forward pass: `Add` writes an entry's local
// header and hands out a stream for its data (stored or raw-deflated); the
// next `Add` or `Close` completes the entry by patching CRC-32 and sizes into
// its local header. `Close` writes the central directory and the end records,
// in Zip64 form only where a size, an offset or the entry count needs it.
//
// Deflated entries are cut into chunks deflated on worker threads while the
// caller goes on writing (see TXCompressStream); the archive's bytes do not
// depend on the number of threads.
//
// The archive is complete only after an explicit `Close`. Destroying an
// unclosed writer, or closing one after a failed write, leaves the archive
// without its directory, so a failed save never looks like a valid file.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "spreadsheet/package/zip_reader.h"

namespace dedodiv {

class TXCompressStream;
class TDeflateWorkers;
class TChunkDeflater;

class TZippyWriter {
 public:
  TZippyWriter();
  ~TZippyWriter();
  TZippyWriter(const TZippyWriter&) = delete;
  TZippyWriter& operator=(const TZippyWriter&) = delete;

  // Closes an open archive, then starts a new one at the stream's position.
  // The first form borrows the stream, the second owns it.
  void CreateZip(TStream& zipStream);
  void CreateZip(std::unique_ptr<TStream> zipStream);

  // Completes the open entry and starts a new one. The returned stream
  // belongs to the writer and stays valid until the next Add or Close.
  // cmAutomatic chooses by name (GetCompressionMode). Raises "Compression
  // mode not supported." or "File name is too long." before anything is
  // written, so the archive stays usable.
  TStream& Add(const UString& name, double fileDateTime, TCompressionMode mode);
  // Dated 1 January 1980, 00:00:00.
  TStream& Add(const UString& name, TCompressionMode mode);

  // Completes the archive and frees an owned stream. A second Close does
  // nothing. After a failed write it frees the stream without completing the
  // archive and raises.
  void Close();

  // Stored for folders and for data that is compressed already (images,
  // archives); deflated for everything else.
  static TCompressionMode GetCompressionMode(const UString& name);
  // 0 and 0 for years outside 1980 to 2107.
  static void SetFileDateTime(double dateTime, uint16_t& date, uint16_t& time);

  const TZipFileList& FileList() const { return FFileList; }

  // Threads that deflate the entries of every writer in the process: 0 (the
  // default) for the cores the process may run on (its CPU affinity), at
  // most MaxDeflateThreads; 1 deflates on the caller's thread.
  static constexpr int32_t MaxDeflateThreads = 8;
  static void SetDeflateThreads(int32_t count);
  static int32_t DeflateThreads();
  // The length of text deflated as one chunk (1 byte to 64 MiB), for the
  // entries added after the call.
  static constexpr int64_t DefaultDeflateChunkSize = 256 * 1024;
  void SetDeflateChunkSize(int64_t size);

  using TWorkersSource = std::function<TDeflateWorkers*()>;

 private:
  void Start(TStream* zipStream, std::unique_ptr<TStream> owned);
  void FinalizeLocalFile();
  void FinalizeZipFile();
  void FixLocalHeader(TZipFileInfo& entry, uint32_t crc, int64_t compressedSize, int64_t unCompressedSize);
  void ReleaseStream();

  TDeflateWorkers* Workers();

  // Started at the first entry larger than a chunk; outlives the entry streams.
  std::unique_ptr<TDeflateWorkers> FWorkers;
  // Deflates on the caller's thread, for one entry after the other.
  std::unique_ptr<TChunkDeflater> FInlineDeflater;
  int64_t FDeflateChunkSize = DefaultDeflateChunkSize;
  TZipFileList FFileList{false};
  TStream* FZipStream = nullptr;
  std::unique_ptr<TStream> FOwnedStream;
  std::unique_ptr<TStream> FCurrentStream;
  std::vector<std::string> FNames;  // UTF-8 names, by entry index
  // Set when a write failed: the archive can no longer be completed.
  bool FFailed = false;
};

}  // namespace dedodiv
