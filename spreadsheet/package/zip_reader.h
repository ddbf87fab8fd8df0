#pragma once
// Reading zip archives (Zip64 included): the central directory becomes a list
// of entries, and each entry is handed out as a read-only stream that inflates
// as it is read.
//
// The archive must fill its stream from position 0, since the offsets it
// records are used as absolute positions. Every number in the archive is
// untrusted: sizes and offsets are 64-bit and checked against the stream
// before use, nothing is allocated from a declared size, and an entry stream
// checks the entry's length and CRC-32 when its data ends, refusing an entry
// whose data disagrees with its directory record. Entries whose data overlap
// are refused, and what all the entries of one opening inflate together is
// bounded by the archive's size. The entry streams share the
// archive stream and re-position it before every read, so several may be
// read alternately (from one thread).

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "spreadsheet/core/dictionary.h"
#include "spreadsheet/core/streams.h"

namespace dedodiv {

// How an entry's data is held. The reader keeps any 16-bit method number an
// archive names, so values outside the list occur.
enum class TCompressionMode : int32_t { cmAutomatic = -1, cmStored = 0, cmDeflated = 8 };

// Record signatures and the zip's fixed numbers.
namespace ZipConsts {
constexpr uint32_t EndOfCentralDiskSignature = 0x06054B50;
constexpr uint32_t Zip64CentralDirLocatorSignature = 0x07064B50;
constexpr uint32_t Zip64EndOfCentralDirSignature = 0x06064B50;
constexpr uint32_t CentralHeaderFileSignature = 0x02014B50;
constexpr uint32_t LocalHeaderFileSignature = 0x04034B50;
constexpr int32_t CentralDirectoryEndSize = 22;
constexpr int32_t Zip64LocatorSize = 20;
constexpr int32_t Zip64EndSize = 56;
constexpr int32_t CentralHeaderSize = 46;  // fixed part, before name, extra field and comment
constexpr int32_t LocalHeaderSize = 30;    // fixed part, before name and extra field
constexpr uint16_t Zip64ExtraFieldId = 1;
constexpr uint16_t Utf8NameFlag = 0x0800;
constexpr uint32_t Max32 = 0xFFFFFFFF;
constexpr uint16_t Max16 = 0xFFFF;
// Deflate cannot expand more than 1032 times (a 258-byte match in two bits);
// a declared size beyond that, plus room for a tiny stream, is a lie.
constexpr int64_t MaxDeflateRatio = 1032;
constexpr int64_t DeflateRatioSlack = 4096;
}  // namespace ZipConsts

// One entry of the directory.
struct TZipFileInfo {
  // Every backslash of the name becomes a slash.
  TZipFileInfo(UString fileName, int64_t streamStart, TCompressionMode compressionMode, double fileDateTime,
               uint32_t crc, int64_t compressedSize, int64_t unCompressedSize);

  UString FileName;
  int64_t StreamStart;  // position of the entry's local header in the archive
  TCompressionMode CompressionMode;
  double FileDateTime;  // days since 1899-12-30, time of day as fraction
  uint32_t CRC;
  int64_t CompressedSize;
  int64_t UnCompressedSize;
  // Where the next entry of the archive starts (the first local header past
  // this one's, else the directory): the entry's data must end there. An
  // entry whose local header another entry shares has its own start here.
  int64_t NextStart = std::numeric_limits<int64_t>::max();
};

// The entries in the order added, found by name through a hash dictionary.
// A name added twice stays twice in the list; lookups find the later one.
// A case-insensitive list still prefers the entry of exactly the name asked
// for, so that two entries whose names differ only in letter case are both
// found.
class TZipFileList {
 public:
  explicit TZipFileList(bool caseInsensitive);
  TZipFileList(const TZipFileList&) = delete;
  TZipFileList& operator=(const TZipFileList&) = delete;

  void Add(std::unique_ptr<TZipFileInfo> info);
  void Clear();
  // Exact lookup, no backslash replacement.
  bool Contains(const UString& name) const;
  int32_t Count() const { return static_cast<int32_t>(FFiles.size()); }
  // Backslashes in the name become slashes first; a missing name raises
  // "Key not found in uDictionary".
  TZipFileInfo& ItemsByName(const UString& name) const;
  // EArgumentOutOfRangeException "Index out of bounds" outside 0..Count-1.
  TZipFileInfo& ItemsByIndex(int32_t index) const;
  // "Invalid Index." on an empty list.
  TZipFileInfo& Last() const;

 private:
  std::vector<std::unique_ptr<TZipFileInfo>> FFiles;
  TuDictionary<UString, TZipFileInfo*> FCache;
  // Exact names, kept beside a case-insensitive cache only.
  std::unique_ptr<TuDictionary<UString, TZipFileInfo*>> FExact;
};

// The CRC-32 of zip (reflected polynomial 0xEDB88320) continued from oldCrc
// over count bytes; start with 0. A negative count raises ERangeError.
uint32_t CalcCRC(uint32_t oldCrc, const void* data, int64_t count);

// The stream of a stored entry. Reading: the entry's bytes, checked against
// the directory's CRC-32 once they have been read through from the start.
// Writing (used by the zip writer): appends at the archive's position and
// keeps the CRC-32 of what was written.
class TStoredStream : public TStream {
 public:
  // Starts at the archive stream's current position. Reading needs the
  // entry's directory record (its size and CRC-32); writing starts empty.
  TStoredStream(TStream& zipStream, const TZipFileInfo& info, bool writing);
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t Size() override { return FStreamLen; }
  uint32_t CRC32() const noexcept { return FCRC32; }

 private:
  TStream& FZipStream;
  int64_t FZipStart;
  int64_t FPosition = 0;
  int64_t FStreamLen;
  bool FWriting;
  uint32_t FCRC32 = 0;
  // Reading: how far from the start the CRC has been followed, and the one
  // the directory promises.
  int64_t FCheckedLen = 0;
  uint32_t FExpectedCRC = 0;
  UString FName;
};

// Opens archives and their entries. Entry names are compared case-sensitively
// or not, as chosen at creation.
class TZippyReader {
 public:
  explicit TZippyReader(bool caseInsensitiveFiles);
  ~TZippyReader();
  TZippyReader(const TZippyReader&) = delete;
  TZippyReader& operator=(const TZippyReader&) = delete;

  // Raise "Invalid zip file." where TryOpen answers false. The first form
  // borrows the stream, the second owns it.
  void Open(TStream& zipStream);
  void Open(std::unique_ptr<TStream> zipStream);
  // Closes what was open, then reads the directory. False when the stream is
  // no zip archive; an exception while reading closes the reader and passes on.
  bool TryOpen(TStream& zipStream);
  bool TryOpen(std::unique_ptr<TStream> zipStream);
  // Forgets the entries and frees an owned stream. Closing twice is harmless.
  void Close();

  const TZipFileList& FileList() const { return FFileList; }
  bool FileExists(const UString& name) const { return FFileList.Contains(name); }
  // "File doesn'exist inside the zip file." for a name not in the directory.
  std::unique_ptr<TStream> GetFile(const UString& name);
  // The caller owns the stream and frees it before the archive stream goes.
  std::unique_ptr<TStream> GetFile(const TZipFileInfo& info);

  // DOS date and time words as a date-time. Out-of-range months, days, hours,
  // minutes and seconds are pulled into range; a day the month does not have
  // gives the earliest date, 1 January 1980 00:00:00.
  static double GetDateTime(uint16_t date, uint16_t time);

 private:
  bool DoOpen(TStream* zipStream, std::unique_ptr<TStream> owned);
  bool LoadDirectory();

  TZipFileList FFileList;
  TStream* FZipStream = nullptr;
  std::unique_ptr<TStream> FOwnedStream;
  // What the entry streams of this opening may still inflate, all together:
  // an archive of its size holds no more than MaxDeflateRatio times it, plus
  // the slack of each entry, however often its entries are read. Shared
  // with the streams, which may outlive a reopening.
  std::shared_ptr<int64_t> FInflateLeft;
};

// The failures of the zip and package layers: a stream that is no archive, a
// corrupt entry, a bad package part.
class EZipException : public EDedoDivException {
 public:
  using EDedoDivException::EDedoDivException;
  const char* ClassName() const noexcept override { return "EZipException"; }
};

// The messages of the zip layer that are not in the library's message table.
namespace ZipMessages {
inline constexpr char16_t FileNotFound[] = u"File doesn'exist inside the zip file.";
inline constexpr char16_t FileNameTooLong[] = u"File name is too long.";
inline constexpr char16_t InvalidOperation[] = u"Invalid stream operation.";
// "Invalid zip file." followed by what is wrong with the named entry.
UString CorruptEntry(const UString& name, const char16_t* problem);
}  // namespace ZipMessages

}  // namespace dedodiv
