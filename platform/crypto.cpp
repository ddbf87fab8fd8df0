// OpenSSL 3 behind the thin crypto layer. Ciphers run with padding off, so
// the callers decide every byte; contexts are freed on every path.

#include "platform/crypto.h"

// The SHA family's own contexts (see ShaHasher) are marked deprecated in
// OpenSSL 3.0; they stay available and are what a hot loop needs.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <algorithm>
#include <climits>
#include <string>

namespace platform {

namespace {

std::string CodeText(unsigned long code) {
  static const char* hex = "0123456789ABCDEF";
  std::string s(8, '0');
  for (int i = 7; i >= 0; --i) {
    s[size_t(i)] = hex[code & 0xF];
    code >>= 4;
  }
  return s;
}

[[noreturn]] void Fail() {
  unsigned long code = ERR_get_error();
  ERR_clear_error();
  // A failure that left no code still has to say that it failed.
  if (code == 0) code = 0xFFFFFFFFu;
  throw CryptoError(code);
}

void Check(int result) {
  if (result != 1) Fail();
}

const EVP_MD* Md(int bits) {
  switch (bits) {
    case 160: return EVP_sha1();
    case 256: return EVP_sha256();
    case 384: return EVP_sha384();
    case 512: return EVP_sha512();
    default: throw PlatformError("unsupported hash size");
  }
}

int CheckedInt(size_t count) {
  if (count > size_t(INT_MAX)) throw PlatformError("data too long for one cipher call");
  return int(count);
}

}  // namespace

CryptoError::CryptoError(unsigned long code)
    : PlatformError("Error in CryptoAPI: $" + CodeText(code & 0xFFFFFFFFu)), FCode(uint32_t(code & 0xFFFFFFFFu)) {}

// --- AesCipher ---

struct AesCipher::Context {
  EVP_CIPHER_CTX* Ctx = nullptr;
  ~Context() { EVP_CIPHER_CTX_free(Ctx); }
};

AesCipher::AesCipher(std::span<const uint8_t> key, std::span<const uint8_t> iv, AesChaining chaining, bool encrypt)
    : FContext(std::make_unique<Context>()) {
  const EVP_CIPHER* cipher = nullptr;
  const size_t bits = key.size() * 8;
  if (bits != 128 && bits != 192 && bits != 256) throw PlatformError("unsupported AES key size");
  switch (chaining) {
    case AesChaining::Ecb:
      cipher = bits == 128 ? EVP_aes_128_ecb() : bits == 192 ? EVP_aes_192_ecb() : EVP_aes_256_ecb();
      break;
    case AesChaining::Cbc:
      cipher = bits == 128 ? EVP_aes_128_cbc() : bits == 192 ? EVP_aes_192_cbc() : EVP_aes_256_cbc();
      break;
    case AesChaining::Cfb8:
      cipher = bits == 128 ? EVP_aes_128_cfb8() : bits == 192 ? EVP_aes_192_cfb8() : EVP_aes_256_cfb8();
      break;
    case AesChaining::Ofb:
      cipher = bits == 128 ? EVP_aes_128_ofb() : bits == 192 ? EVP_aes_192_ofb() : EVP_aes_256_ofb();
      break;
  }
  // The IV is always 16 bytes; a shorter one is filled with zeros.
  uint8_t ivBlock[16] = {};
  for (size_t i = 0; i < iv.size() && i < 16; ++i) ivBlock[i] = iv[i];
  FContext->Ctx = EVP_CIPHER_CTX_new();
  if (!FContext->Ctx) Fail();
  Check(EVP_CipherInit_ex(FContext->Ctx, cipher, nullptr, key.data(), chaining == AesChaining::Ecb ? nullptr : ivBlock,
                          encrypt ? 1 : 0));
  Check(EVP_CIPHER_CTX_set_padding(FContext->Ctx, 0));
}

AesCipher::~AesCipher() = default;

void AesCipher::Process(uint8_t* data, size_t count) {
  size_t done = 0;
  while (done < count) {
    const size_t piece = std::min<size_t>(count - done, size_t(1) << 30);
    int outLen = 0;
    Check(EVP_CipherUpdate(FContext->Ctx, data + done, &outLen, data + done, CheckedInt(piece)));
    if (size_t(outLen) != piece) throw PlatformError("AES input is not made of whole blocks");
    done += piece;
  }
}

// --- ShaHasher ---

// The digest-specific contexts of libcrypto rather than an EVP context: in
// OpenSSL 3.0 restarting an EVP context frees and allocates its state, which
// a loop of ten million key-derivation rounds would pay every round. These
// live inside the hasher and start over in place.
struct ShaHasher::Context {
  int Bits = 0;
  union {
    SHA_CTX Sha1;
    SHA256_CTX Sha256;
    SHA512_CTX Sha512;  // SHA-384 too
  };
  void Start() {
    switch (Bits) {
      case 160: Check(SHA1_Init(&Sha1)); break;
      case 256: Check(SHA256_Init(&Sha256)); break;
      case 384: Check(SHA384_Init(&Sha512)); break;
      default: Check(SHA512_Init(&Sha512)); break;
    }
  }
};

ShaHasher::ShaHasher(int bits) : FContext(std::make_unique<Context>()) {
  if (!Supported(bits)) throw PlatformError("unsupported hash size");
  FContext->Bits = bits;
  FContext->Start();
}

ShaHasher::~ShaHasher() = default;

size_t ShaHasher::DigestSize() const { return size_t(FContext->Bits / 8); }

void ShaHasher::Update(std::span<const uint8_t> data) {
  if (data.empty()) return;
  Context& c = *FContext;
  switch (c.Bits) {
    case 160: Check(SHA1_Update(&c.Sha1, data.data(), data.size())); break;
    case 256: Check(SHA256_Update(&c.Sha256, data.data(), data.size())); break;
    case 384: Check(SHA384_Update(&c.Sha512, data.data(), data.size())); break;
    default: Check(SHA512_Update(&c.Sha512, data.data(), data.size())); break;
  }
}

void ShaHasher::Final(std::span<uint8_t> digest) {
  if (digest.size() < DigestSize()) throw PlatformError("digest buffer too small");
  Context& c = *FContext;
  switch (c.Bits) {
    case 160: Check(SHA1_Final(digest.data(), &c.Sha1)); break;
    case 256: Check(SHA256_Final(digest.data(), &c.Sha256)); break;
    case 384: Check(SHA384_Final(digest.data(), &c.Sha512)); break;
    default: Check(SHA512_Final(digest.data(), &c.Sha512)); break;
  }
  c.Start();
}

std::vector<uint8_t> ShaHasher::Final() {
  std::vector<uint8_t> out(DigestSize());
  Final(out);
  return out;
}

std::vector<uint8_t> Sha(int bits, std::span<const uint8_t> data) {
  const EVP_MD* md = Md(bits);
  std::vector<uint8_t> out(size_t(EVP_MD_get_size(md)));
  unsigned int len = 0;
  static const uint8_t none = 0;
  Check(EVP_Digest(data.empty() ? &none : data.data(), data.size(), out.data(), &len, md, nullptr));
  out.resize(len);
  return out;
}

// --- HmacSha1 ---

struct HmacSha1::Context {
  EVP_MAC* Mac = nullptr;
  EVP_MAC_CTX* Ctx = nullptr;
  ~Context() {
    EVP_MAC_CTX_free(Ctx);
    EVP_MAC_free(Mac);
  }
};

HmacSha1::HmacSha1(std::span<const uint8_t> key) : FContext(std::make_unique<Context>()) {
  FContext->Mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
  if (!FContext->Mac) Fail();
  FContext->Ctx = EVP_MAC_CTX_new(FContext->Mac);
  if (!FContext->Ctx) Fail();
  char digest[] = "SHA1";
  OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string("digest", digest, 0), OSSL_PARAM_construct_end()};
  // An empty key is a key of no bytes, which HMAC allows.
  static const uint8_t none = 0;
  Check(EVP_MAC_init(FContext->Ctx, key.empty() ? &none : key.data(), key.size(), params));
}

HmacSha1::~HmacSha1() = default;

void HmacSha1::Update(std::span<const uint8_t> data) {
  if (!data.empty()) Check(EVP_MAC_update(FContext->Ctx, data.data(), data.size()));
}

std::vector<uint8_t> HmacSha1::Final() {
  std::vector<uint8_t> out(20);
  size_t len = 0;
  Check(EVP_MAC_final(FContext->Ctx, out.data(), &len, out.size()));
  out.resize(len);
  return out;
}

std::vector<uint8_t> RandomBytes(size_t count) {
  std::vector<uint8_t> out(count);
  if (count > 0) {
    if (count > size_t(INT_MAX)) throw PlatformError("too many random bytes asked");
    Check(RAND_bytes(out.data(), int(count)));
  }
  return out;
}

}  // namespace platform
