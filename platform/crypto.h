#pragma once
// The machine's cryptography, over OpenSSL 3 libcrypto: AES without padding
// in ECB, CBC, 8-bit CFB and OFB, the SHA family, HMAC-SHA1 and random bytes.
// The library's crypto provider stands on these; nothing above it calls
// OpenSSL itself. Every failure of the library below is a CryptoError that
// carries its error code.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/platform_error.h"

namespace platform {

class CryptoError : public PlatformError {
 public:
  explicit CryptoError(unsigned long code);
  // The error code of the failed call (its low 32 bits).
  uint32_t Code() const noexcept { return FCode; }

 private:
  uint32_t FCode;
};

enum class AesChaining { Ecb, Cbc, Cfb8, Ofb };

// One AES cipher with its chaining state: consecutive Process calls continue
// one chain. Keys of 16, 24 or 32 bytes; the IV is used by every mode but ECB.
class AesCipher {
 public:
  AesCipher(std::span<const uint8_t> key, std::span<const uint8_t> iv, AesChaining chaining, bool encrypt);
  ~AesCipher();
  AesCipher(const AesCipher&) = delete;
  AesCipher& operator=(const AesCipher&) = delete;
  // Transforms count bytes in place; ECB and CBC take whole 16-byte blocks.
  void Process(uint8_t* data, size_t count);

 private:
  struct Context;
  std::unique_ptr<Context> FContext;
};

// SHA-1 (160), SHA-256 (256), SHA-384 (384) or SHA-512 (512), fed in pieces.
class ShaHasher {
 public:
  explicit ShaHasher(int bits);
  ~ShaHasher();
  ShaHasher(const ShaHasher&) = delete;
  ShaHasher& operator=(const ShaHasher&) = delete;
  static bool Supported(int bits) { return bits == 160 || bits == 256 || bits == 384 || bits == 512; }
  void Update(std::span<const uint8_t> data);
  // The digest of everything given since construction or the last Final;
  // the hasher then starts over on the same context.
  std::vector<uint8_t> Final();
  // The same into `digest`, which holds at least DigestSize() bytes: nothing
  // is allocated, so a loop of Update and Final costs only the hashing.
  void Final(std::span<uint8_t> digest);
  size_t DigestSize() const;

 private:
  struct Context;
  std::unique_ptr<Context> FContext;
};

std::vector<uint8_t> Sha(int bits, std::span<const uint8_t> data);

// HMAC over SHA-1 with a key of any length, fed in pieces.
class HmacSha1 {
 public:
  explicit HmacSha1(std::span<const uint8_t> key);
  ~HmacSha1();
  HmacSha1(const HmacSha1&) = delete;
  HmacSha1& operator=(const HmacSha1&) = delete;
  void Update(std::span<const uint8_t> data);
  std::vector<uint8_t> Final();

 private:
  struct Context;
  std::unique_ptr<Context> FContext;
};

// count bytes from the cryptographically secure generator.
std::vector<uint8_t> RandomBytes(size_t count);

}  // namespace platform
