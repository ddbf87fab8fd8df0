#pragma once
// The crypto stream of the crypto provider (encryption_factory.h).

#include <cstdint>
#include <memory>
#include <vector>

#include "spreadsheet/core/encryption_factory.h"
#include "spreadsheet/core/streams.h"

namespace dedodiv {

// Runs a transform over another stream (not owned): a Read-mode stream reads
// and decrypts, a Write-mode stream encrypts and writes in chunks of at most
// 4,096 bytes. A Write-mode stream holds back less than one block between
// calls; FlushFinalBlock encrypts it zero-filled to a whole block and writes
// it, and must be called before the stream below is read. Seeking raises.
class TCryptoStream : public TStream {
 public:
  TCryptoStream(TStream& stream, std::shared_ptr<ICryptoTransform> transform, TCryptoStreamMode mode);
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t Size() override;
  void FlushFinalBlock();

 private:
  static constexpr int32_t ChunkSize = 4096;
  static constexpr int32_t BufferSize = 5120;
  TCryptoStreamMode FStreamMode;
  TStream* FOutMs;  // not owned
  std::shared_ptr<ICryptoTransform> FEncryptor;
  int64_t FSize;
  int32_t FBlockSize;
  std::vector<uint8_t> EncBuffer;
  int32_t LeftInBuffer = 0;  // bytes held at the start of EncBuffer between calls
  // Reading: decrypted bytes not handed out yet, and the end of the input.
  std::vector<uint8_t> FPlain;
  size_t FPlainPos = 0;
  bool FEnded = false;
  bool FFlushed = false;
};

}  // namespace dedodiv
