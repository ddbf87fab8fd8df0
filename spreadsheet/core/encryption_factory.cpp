// The process-wide crypto provider, its OpenSSL implementation over
// platform/crypto, and the crypto stream.

#include "spreadsheet/core/encryption_factory.h"

#include "spreadsheet/core/crypto_stream.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/crypto.h"
#include "platform/utf.h"
#include "spreadsheet/core/base64_uri.h"
#include "spreadsheet/core/messages.h"

namespace dedodiv {

namespace {

std::mutex& FactoryLock() {
  static std::mutex lock;
  return lock;
}

std::unique_ptr<TEncryptionFactory>& FactorySlot() {
  static std::unique_ptr<TEncryptionFactory> slot;
  return slot;
}

[[noreturn]] void Internal() { TZozMessages::ThrowException(TZozErr::ErrInternal); }

template <class F>
auto Guard(F&& f) -> decltype(f()) {
  try {
    return f();
  } catch (const platform::PlatformError& e) {
    RaiseCryptoError(e);
  }
}

int32_t RoundUp16(int32_t count) { return (count + 15) / 16 * 16; }

// --- OpenSSL classes ---

class TOpenSslSHA : public THashAlgorithm {
 public:
  explicit TOpenSslSHA(int32_t bits) : FBits(bits) {}
  int32_t HashSize() const override { return FBits; }
  TBytes ComputeHash(std::span<const uint8_t> data) override {
    return Guard([&] { return platform::Sha(FBits, data); });
  }

 private:
  int32_t FBits;
};

class TOpenSslSHARounds : public THashRounds {
 public:
  explicit TOpenSslSHARounds(int32_t bits)
      : FBits(bits), FHasher(Guard([&] { return std::make_unique<platform::ShaHasher>(bits); })) {}
  int32_t HashSize() const override { return FBits; }
  void Update(std::span<const uint8_t> data) override {
    Guard([&] { FHasher->Update(data); });
  }
  void Final(std::span<uint8_t> digest) override {
    Guard([&] { FHasher->Final(digest); });
  }

 private:
  int32_t FBits;
  std::unique_ptr<platform::ShaHasher> FHasher;
};

class TOpenSslHMACSHA1 : public THMAC {
 public:
  explicit TOpenSslHMACSHA1(TBytes key) : FKey(std::move(key)) {}
  TBytes ComputeHash(TStream& stream) override {
    return Guard([&] {
      platform::HmacSha1 mac(FKey);
      std::vector<uint8_t> piece(4096);
      for (;;) {
        const int64_t n = stream.Read(piece.data(), int64_t(piece.size()));
        if (n <= 0) break;
        mac.Update(std::span<const uint8_t>(piece.data(), size_t(n)));
      }
      return mac.Final();
    });
  }

 private:
  TBytes FKey;
};

class TOpenSslAESTransform : public ICryptoTransform {
 public:
  TOpenSslAESTransform(int32_t keyBits, TCipherMode mode, const TBytes& key, const TBytes& iv, bool encrypt)
      : FEncrypt(encrypt) {
    if (keyBits != 128 && keyBits != 192 && keyBits != 256) Internal();
    if (key.size() < size_t(keyBits / 8)) Internal();
    platform::AesChaining chaining = platform::AesChaining::Cbc;
    switch (mode) {
      case TCipherMode::CBC: chaining = platform::AesChaining::Cbc; break;
      case TCipherMode::ECB: chaining = platform::AesChaining::Ecb; break;
      // The feedback of the file formats' CFB is one byte.
      case TCipherMode::CFB: chaining = platform::AesChaining::Cfb8; break;
      case TCipherMode::OFB: chaining = platform::AesChaining::Ofb; break;
      default: Internal();
    }
    Guard([&] {
      FCipher = std::make_unique<platform::AesCipher>(std::span<const uint8_t>(key.data(), size_t(keyBits / 8)), iv,
                                                      chaining, encrypt);
      return 0;
    });
  }
  int32_t BlockSize() const override { return 16; }
  int32_t Decrypt(uint8_t* buffer, int32_t count, bool final) override {
    if (FEncrypt || count < 0) Internal();
    const int32_t out = final ? RoundUp16(count) : count;
    Run(buffer, out);
    return out;
  }
  int32_t Encrypt(uint8_t* buffer, int32_t count, int32_t capacity, bool final) override {
    if (!FEncrypt || count < 0) Internal();
    int32_t out = count;
    if (final && count % 16 != 0) {
      out = RoundUp16(count);
      if (out > capacity) Internal();
      std::memset(buffer + count, 0, size_t(out - count));
    }
    Run(buffer, out);
    return out;
  }

 private:
  void Run(uint8_t* buffer, int32_t count) {
    if (count == 0) return;
    // Block modes take whole blocks; a caller that broke that rule is ours.
    Guard([&] {
      FCipher->Process(buffer, size_t(count));
      return 0;
    });
  }
  bool FEncrypt;
  std::unique_ptr<platform::AesCipher> FCipher;
};

class TOpenSslAESEngine : public TAESEngine {
 public:
  void SetKeySize(int32_t bits) override { FKeySize = bits; }
  void SetMode(TCipherMode mode) override { FMode = mode; }
  void SetPadding(TPaddingMode padding) override { FPadding = padding; }
  int32_t GetKeySize() const override { return FKeySize; }
  TPaddingMode GetPadding() const override { return FPadding; }
  TCipherMode GetMode() const override { return FMode; }
  std::shared_ptr<ICryptoTransform> CreateEncryptor(const TBytes& key, const TBytes& iv) override {
    return std::make_shared<TOpenSslAESTransform>(FKeySize, FMode, key, iv, true);
  }
  std::shared_ptr<ICryptoTransform> CreateDecryptor(const TBytes& key, const TBytes& iv) override {
    return std::make_shared<TOpenSslAESTransform>(FKeySize, FMode, key, iv, false);
  }

 private:
  TCipherMode FMode = TCipherMode::None;
  TPaddingMode FPadding = TPaddingMode(0);
  int32_t FKeySize = 0;
};

}  // namespace

// --- Registration ---

void TEncryptionFactory::AssignFactory(std::unique_ptr<TEncryptionFactory> factory) {
  std::lock_guard<std::mutex> hold(FactoryLock());
  FactorySlot() = std::move(factory);
}

void TEncryptionFactory::ReleaseFactory() {
  std::lock_guard<std::mutex> hold(FactoryLock());
  FactorySlot().reset();
}

bool TEncryptionFactory::Assigned() {
  std::lock_guard<std::mutex> hold(FactoryLock());
  return FactorySlot() != nullptr;
}

TEncryptionFactory& EncryptionFactory() {
  std::lock_guard<std::mutex> hold(FactoryLock());
  if (!FactorySlot())
    throw EGeneralException(
        u"No encryption factory is assigned. Without it, DedoDiv can't read encrypted files.");
  return *FactorySlot();
}

void InitDedoDivCrypto() { TEncryptionFactory::AssignFactory(std::make_unique<TOpenSslEncryptionFactory>()); }

void ShutdownDedoDivCrypto() { TEncryptionFactory::ReleaseFactory(); }

void RaiseCryptoError(const std::exception& e) { throw EGeneralException(platform::Utf8ToUtf16(e.what())); }

// --- TOpenSslEncryptionFactory ---

std::unique_ptr<THMAC> TOpenSslEncryptionFactory::CreateHMACSHA1(const TBytes& key) {
  return std::make_unique<TOpenSslHMACSHA1>(key);
}

std::unique_ptr<TStream> TOpenSslEncryptionFactory::CreateCryptoStream(TStream& stream,
                                                                       std::shared_ptr<ICryptoTransform> transform,
                                                                       TCryptoStreamMode mode) {
  return std::make_unique<TCryptoStream>(stream, std::move(transform), mode);
}

std::unique_ptr<TAESEngine> TOpenSslEncryptionFactory::CreateAESEngine() { return std::make_unique<TOpenSslAESEngine>(); }

std::unique_ptr<THashAlgorithm> TOpenSslEncryptionFactory::CreateSHA(int32_t bits) {
  if (bits != 160 && bits != 256 && bits != 512) Internal();
  return std::make_unique<TOpenSslSHA>(bits);
}

std::unique_ptr<THashRounds> TOpenSslEncryptionFactory::CreateSHARounds(int32_t bits) {
  if (bits != 160 && bits != 256 && bits != 512) Internal();
  return std::make_unique<TOpenSslSHARounds>(bits);
}

TBytes TOpenSslEncryptionFactory::GenRandom(int32_t count) {
  if (count < 0) Internal();
  return Guard([&] { return platform::RandomBytes(size_t(count)); });
}

TBytes TOpenSslEncryptionFactory::FromBase64String(const UString& text) {
  if (text.empty()) return TBytes();
  bool ok = false;
  TBytes bytes = TryConvertFromBase64String(text, ok);
  // The code the platform gives for data it cannot decode (invalid data).
  if (!ok) throw EGeneralException(u"Error in CryptoAPI: $0000000D");
  return bytes;
}

std::unique_ptr<TX509Certificate2> TOpenSslEncryptionFactory::GetX509Certificate(const TBytes&, const UString&) {
  throw EGeneralException(u"Signing with certificates is not offered by this crypto provider.");
}

std::unique_ptr<TCmsSigner> TOpenSslEncryptionFactory::GetSigner(const std::vector<const TX509Certificate2*>& certificates,
                                                                 const UString&) {
  if (certificates.size() != 1) throw EGeneralException(u"This crypto api implementation supports only one signer.");
  throw EGeneralException(u"Signing with certificates is not offered by this crypto provider.");
}

// --- TCryptoStream ---

TCryptoStream::TCryptoStream(TStream& stream, std::shared_ptr<ICryptoTransform> transform, TCryptoStreamMode mode)
    : FStreamMode(mode),
      FOutMs(&stream),
      FEncryptor(std::move(transform)),
      FSize(stream.Size()),
      FBlockSize(FEncryptor->BlockSize()),
      EncBuffer(BufferSize) {
  if (FBlockSize <= 0 || FBlockSize > ChunkSize) Internal();
}

int64_t TCryptoStream::Read(void* buffer, int64_t count) {
  if (FStreamMode != TCryptoStreamMode::Read) Internal();
  if (count <= 0) return 0;
  auto* out = static_cast<uint8_t*>(buffer);
  int64_t given = 0;
  while (given < count) {
    if (FPlainPos < FPlain.size()) {
      const size_t n = size_t(std::min<int64_t>(int64_t(FPlain.size() - FPlainPos), count - given));
      std::memcpy(out + given, FPlain.data() + FPlainPos, n);
      FPlainPos += n;
      given += int64_t(n);
      continue;
    }
    if (FEnded) break;
    // The held bytes (less than a block) come first, then a chunk read.
    const int64_t want = ChunkSize - LeftInBuffer;
    int64_t got = 0;
    while (got < want) {
      const int64_t n = FOutMs->Read(EncBuffer.data() + LeftInBuffer + got, want - got);
      if (n <= 0) break;
      got += n;
    }
    const int32_t collected = LeftInBuffer + int32_t(got);
    int32_t produced = 0;
    if (got < want || FOutMs->Position() >= FSize) {
      produced = collected == 0 ? 0 : FEncryptor->Decrypt(EncBuffer.data(), collected, true);
      LeftInBuffer = 0;
      FEnded = true;
    } else {
      const int32_t whole = collected / FBlockSize * FBlockSize;
      produced = FEncryptor->Decrypt(EncBuffer.data(), whole, false);
      LeftInBuffer = collected - whole;
      FPlain.assign(EncBuffer.begin(), EncBuffer.begin() + produced);
      FPlainPos = 0;
      std::memmove(EncBuffer.data(), EncBuffer.data() + whole, size_t(LeftInBuffer));
      continue;
    }
    FPlain.assign(EncBuffer.begin(), EncBuffer.begin() + produced);
    FPlainPos = 0;
  }
  return given;
}

int64_t TCryptoStream::Write(const void* buffer, int64_t count) {
  if (FStreamMode != TCryptoStreamMode::Write || FFlushed) Internal();
  if (count <= 0) return 0;
  const auto* in = static_cast<const uint8_t*>(buffer);
  int64_t used = 0;
  int64_t pending = LeftInBuffer + count;
  while (pending >= FBlockSize) {
    const int32_t chunk = pending > ChunkSize ? ChunkSize : int32_t(pending / FBlockSize * FBlockSize);
    const int32_t fill = chunk - LeftInBuffer;
    std::memcpy(EncBuffer.data() + LeftInBuffer, in + used, size_t(fill));
    used += fill;
    LeftInBuffer = 0;
    const int32_t produced = FEncryptor->Encrypt(EncBuffer.data(), chunk, BufferSize, false);
    FOutMs->WriteAll(EncBuffer.data(), produced);
    pending -= chunk;
  }
  std::memcpy(EncBuffer.data() + LeftInBuffer, in + used, size_t(count - used));
  LeftInBuffer += int32_t(count - used);
  return count;
}

void TCryptoStream::FlushFinalBlock() {
  if (FStreamMode != TCryptoStreamMode::Write || FFlushed) return;
  FFlushed = true;
  if (LeftInBuffer == 0) return;
  const int32_t produced = FEncryptor->Encrypt(EncBuffer.data(), LeftInBuffer, BufferSize, true);
  LeftInBuffer = 0;
  FOutMs->WriteAll(EncBuffer.data(), produced);
}

int64_t TCryptoStream::Seek(int64_t, TSeekOrigin) { throw EGeneralException(u"Unsupported operation."); }

int64_t TCryptoStream::Size() { throw EGeneralException(u"Unsupported operation."); }

}  // namespace dedodiv
