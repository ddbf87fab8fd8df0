#pragma once
// Byte streams of the file layers: the abstract stream, memory and file
// streams, reads and writes that insist on the full count, a read stream that
// answers position queries itself, and a write stream that gathers small
// writes into 32 KiB blocks.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "spreadsheet/core/dedodiv_exception.h"

namespace dedodiv {

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

// A byte stream. Read and Write may move fewer bytes than asked and return
// how many they moved.
class TStream {
 public:
  virtual ~TStream() = default;
  virtual int64_t Read(void* buffer, int64_t count) = 0;
  virtual int64_t Write(const void* buffer, int64_t count) = 0;
  virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;
  virtual int64_t Size();
  int64_t Position() { return Seek(0, TSeekOrigin::soCurrent); }
  void SetPosition(int64_t position) { Seek(position, TSeekOrigin::soBeginning); }

  // Exactly count bytes, else EReadError / EWriteError.
  void ReadAll(void* buffer, int64_t count);
  void WriteAll(const void* buffer, int64_t count);
};

// Reads exactly count bytes; a read that delivers nothing raises EReadError
// "Stream read error".
void StreamReadAll(TStream& stream, void* buffer, int64_t count);
// Writes exactly count bytes; a write that takes nothing raises EWriteError
// "Stream write Error".
void StreamWriteAll(TStream& stream, const void* buffer, int64_t count);
// One plain write of one byte; the count written is not checked.
void Stream_WriteByte(TStream& stream, uint8_t b);

// A stream over a growable byte array.
class TMemoryStream : public TStream {
 public:
  TMemoryStream() = default;
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t Size() override { return static_cast<int64_t>(FData.size()); }
  void SetSize(int64_t size);
  const std::vector<uint8_t>& Data() const noexcept { return FData; }

 private:
  std::vector<uint8_t> FData;
  int64_t FPos = 0;
};

enum class TFileMode {
  OpenRead,       // an existing file, read only
  OpenReadWrite,  // an existing file, read and write
  CreateNew,      // a new file; fails when the file exists
  Create,         // a new or emptied file, for callers that mean to replace it
};

// A stream over a file; raises EStreamError when the file cannot be opened.
class TFileStream : public TStream {
 public:
  TFileStream(const std::string& path, TFileMode mode);
  ~TFileStream() override;
  TFileStream(const TFileStream&) = delete;
  TFileStream& operator=(const TFileStream&) = delete;
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;

 private:
  int FHandle = -1;
};

// Operations on byte arrays and streams. Byte ranges are checked against the
// array: ERangeError when a range does not lie wholly inside it.
class Sh {
 public:
  static void Read(TStream& stream, std::vector<uint8_t>& data, int64_t offset, int64_t count) {
    Read(stream, data, offset, count, true);
  }
  // With throwOnEOF false, one read of up to count bytes, raising only when
  // it delivers nothing.
  static void Read(TStream& stream, std::vector<uint8_t>& data, int64_t offset, int64_t count, bool throwOnEOF);
  static void Write(TStream& stream, const std::vector<uint8_t>& data, int64_t offset, int64_t count);
  static void Write32(TStream& stream, uint32_t value);
  static void WriteByte(TStream& stream, uint8_t b);
  // From the current position of source to its end.
  static void CopyStream(TStream& source, TStream& dest);
};

std::unique_ptr<TMemoryStream> TMemoryStream_Create(const std::vector<uint8_t>& bytes);
std::unique_ptr<TMemoryStream> TMemoryStream_Create(const std::vector<uint8_t>& bytes, int64_t offset, int64_t count);
std::vector<uint8_t> TMemoryStream_ToArray(const TMemoryStream& ms);

// Answers position queries without asking the stream below (not owned).
class TBufferedReadStream : public TStream {
 public:
  explicit TBufferedReadStream(TStream& stream);
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t Size() override { return FSize; }

 private:
  TStream& FStream;
  int64_t FSize;
  int64_t FPos;
};

// Gathers small writes into blocks of up to 32 KiB before they reach the
// stream below (not owned). Call Flush before using the stream below; the
// destructor flushes too, but cannot report a failure.
// Gathers small writes for the stream below. Flush writes what is gathered;
// the destructor does not, so callers end with an explicit Flush.
class TBufferedWriteStream : public TStream {
 public:
  static constexpr int32_t BufferSize = 32768;
  explicit TBufferedWriteStream(TStream& stream);
  ~TBufferedWriteStream() override;
  void Flush();
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t Size() override { return FSize; }

 private:
  TStream& FStream;
  int64_t FSize;
  int64_t FPos;
  std::vector<uint8_t> FBuffer;
  int32_t BuffPos = 0;
};

// Embedded data files, by name. A program registers each one once at start-up
// (the bytes must outlive the program's use of them); names are stored with
// "." replaced by "_".
void RegisterResource(const UString& name, const uint8_t* data, size_t size);
// A read-only stream over the resource; EResNotFound when there is none. The
// name's dots are replaced by underscores first ("A.B.C" opens "A_B_C").
std::unique_ptr<TStream> GetResourceStream(const UString& name);

class TFFile {
 public:
  // True when the file was deleted.
  static bool Delete(const std::string& path);
};

}  // namespace dedodiv
