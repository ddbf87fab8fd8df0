#pragma once
// MD5 (RFC 1321) as a write-only stream, also usable block by block: the RC4
// workbook encryption derives its keys with it. It works byte by byte
// through one 64-byte block and never allocates while hashing.

#include <array>
#include <cstdint>
#include <span>

#include "spreadsheet/core/streams.h"

namespace dedodiv {

class TMd5Stream : public TStream {
 public:
  TMd5Stream() { Initialize(); }
  int64_t Read(void*, int64_t) override { return 0; }
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t, TSeekOrigin) override { return 0; }

  void Initialize();
  void AddByte(uint8_t b);
  // The MD5 of everything written since Initialize; the stream starts over.
  std::array<uint8_t, 16> GetDigest();
  // Writes data (already padded by the caller, in whole blocks) and returns
  // the chaining state without a finishing step.
  std::array<uint8_t, 16> ComputeHashEncryption(std::span<const uint8_t> data);
  void HashCore(std::span<const uint8_t> data, int64_t start, int64_t count);
  std::array<uint8_t, 16> HashFinalEncryption() const;

  static std::array<uint8_t, 16> Md5(std::span<const uint8_t> data);

 private:
  void UpdateDigest();
  int64_t BlockCount = 0;
  uint32_t BufCount = 0;
  std::array<uint32_t, 16> Buffer{};
  uint32_t A = 0, B = 0, C = 0, D = 0;
};

}  // namespace dedodiv
