#pragma once
// The crypto provider: every AES cipher, SHA hash, HMAC, random byte string
// and Base64 decoding the encryption code needs comes from one process-wide,
// replaceable TEncryptionFactory, reached through EncryptionFactory(). The
// provider of this library, TOpenSslEncryptionFactory, stands on platform/
// crypto; InitDedoDivCrypto assigns it (the workbook API does so once when
// its first object is made).
//
// Transforms never add or remove padding: a final call whose count is not a
// whole number of 16-byte blocks is rounded up (the encryptor zero-fills the
// added bytes), and the caller's buffer must have room for them. One
// transform keeps its chaining state from call to call.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "spreadsheet/core/crypto_types.h"
#include "spreadsheet/core/object_base.h"

namespace dedodiv {

using TBytes = std::vector<uint8_t>;
using UString = std::u16string;
class TStream;

class THMAC : public TDedoDivObject {
 public:
  // Reads the stream from its position to its end and returns the MAC.
  virtual TBytes ComputeHash(TStream& stream) = 0;
};

// A SHA hash fed in pieces on one context: Final writes the digest of what
// Update gave since the last Final into `digest` (HashSize() / 8 bytes) and
// starts over. Neither allocates, for loops that hash millions of times
// (the rounds of a password key).
class THashRounds : public TDedoDivObject {
 public:
  virtual int32_t HashSize() const = 0;  // bits
  virtual void Update(std::span<const uint8_t> data) = 0;
  virtual void Final(std::span<uint8_t> digest) = 0;
};

// An opaque certificate with its private key.
class TX509Certificate2 : public TDedoDivObject {};

class TCmsSigner : public TDedoDivObject {
 public:
  virtual int32_t Write(const uint8_t* data, int32_t count) = 0;
  virtual TBytes GetSignature() = 0;
  virtual int32_t EstimateLength() = 0;
};

class TEncryptionFactory : public TDedoDivObject {
 public:
  virtual std::unique_ptr<THMAC> CreateHMACSHA1(const TBytes& key) = 0;
  virtual std::unique_ptr<TStream> CreateCryptoStream(TStream& stream, std::shared_ptr<ICryptoTransform> transform,
                                                      TCryptoStreamMode mode) = 0;
  virtual std::unique_ptr<TAESEngine> CreateAESEngine() = 0;
  // SHA-1 (160), SHA-256 (256) or SHA-512 (512); any other size raises ErrInternal.
  virtual std::unique_ptr<THashAlgorithm> CreateSHA(int32_t bits) = 0;
  // The same sizes, hashed in pieces.
  virtual std::unique_ptr<THashRounds> CreateSHARounds(int32_t bits) = 0;
  virtual TBytes GenRandom(int32_t count) = 0;
  virtual TBytes FromBase64String(const UString& text) = 0;
  virtual std::unique_ptr<TX509Certificate2> GetX509Certificate(const TBytes& data, const UString& password) = 0;
  virtual std::unique_ptr<TCmsSigner> GetSigner(const std::vector<const TX509Certificate2*>& certificates,
                                                const UString& hashAlgorithmOid) = 0;

  // Frees the provider in use and takes `factory` in its place.
  static void AssignFactory(std::unique_ptr<TEncryptionFactory> factory);
  // Frees the provider in use; none is assigned afterwards.
  static void ReleaseFactory();
  static bool Assigned();
  const char* ClassName() const noexcept override { return "TEncryptionFactory"; }
};

// The provider in use; raises when none is assigned.
TEncryptionFactory& EncryptionFactory();
// Assigns a new TOpenSslEncryptionFactory.
void InitDedoDivCrypto();
void ShutdownDedoDivCrypto();

// The provider over platform/crypto (OpenSSL). Certificates and signing are
// not offered: nothing in the library asks for them.
class TOpenSslEncryptionFactory : public TEncryptionFactory {
 public:
  std::unique_ptr<THMAC> CreateHMACSHA1(const TBytes& key) override;
  std::unique_ptr<TStream> CreateCryptoStream(TStream& stream, std::shared_ptr<ICryptoTransform> transform,
                                              TCryptoStreamMode mode) override;
  std::unique_ptr<TAESEngine> CreateAESEngine() override;
  std::unique_ptr<THashAlgorithm> CreateSHA(int32_t bits) override;
  std::unique_ptr<THashRounds> CreateSHARounds(int32_t bits) override;
  TBytes GenRandom(int32_t count) override;
  TBytes FromBase64String(const UString& text) override;
  std::unique_ptr<TX509Certificate2> GetX509Certificate(const TBytes& data, const UString& password) override;
  std::unique_ptr<TCmsSigner> GetSigner(const std::vector<const TX509Certificate2*>& certificates,
                                        const UString& hashAlgorithmOid) override;
  const char* ClassName() const noexcept override { return "TOpenSslEncryptionFactory"; }
};

// Raises the failure of a platform crypto call as the library's general
// "Error in CryptoAPI: $XXXXXXXX" exception.
[[noreturn]] void RaiseCryptoError(const std::exception& e);

}  // namespace dedodiv
