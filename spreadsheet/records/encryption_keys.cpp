// Key derivation and password checks shared by the CryptoAPI and package
// encryption methods.

#include "spreadsheet/records/encryption_keys.h"

#include <algorithm>

#include "spreadsheet/core/crypto_stream.h"
#include "spreadsheet/core/encryption_factory.h"
#include "spreadsheet/core/md5_stream.h"
#include "spreadsheet/core/rc4_cipher.h"
#include "spreadsheet/core/messages.h"

namespace dedodiv {

namespace {

TBytes LE32(uint32_t v) { return TBytes{uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }

}  // namespace

TBytes Utf16LEBytes(const UString& text) {
  TBytes out;
  out.reserve(text.size() * 2);
  for (char16_t c : text) {
    out.push_back(uint8_t(c));
    out.push_back(uint8_t(c >> 8));
  }
  return out;
}

// --- TEncryptionUtils ---

int32_t TEncryptionUtils::CalcKeySizeInBits(const TEncryptionParameters& parameters) {
  switch (parameters.Algorithm) {
    case TEncryptionAlgorithm::AES_128: return 128;
    case TEncryptionAlgorithm::AES_192: return 192;
    case TEncryptionAlgorithm::AES_256: return 256;
  }
  XlsMessages::ThrowException(TXlsErr::ErrNotSupportedEncryption);
}

std::unique_ptr<TAESEngine> TEncryptionUtils::CreateEngine(const TEncryptionParameters& parameters) {
  std::unique_ptr<TAESEngine> engine = EncryptionFactory().CreateAESEngine();
  engine->SetKeySize(CalcKeySizeInBits(parameters));
  engine->SetPadding(parameters.Padding);
  engine->SetMode(parameters.ChainingMode);
  return engine;
}

TBytes TEncryptionUtils::PadArray(const TBytes& data, int32_t length, uint8_t pad) {
  if (length < 0) length = 0;
  if (data.size() == size_t(length)) return data;
  TBytes out(size_t(length), pad);
  std::copy_n(data.begin(), std::min(data.size(), size_t(length)), out.begin());
  return out;
}

TBytes TEncryptionUtils::GetRandom(int32_t count) { return EncryptionFactory().GenRandom(count); }

// --- TEncryptionKey ---

TBytes TEncryptionKey::Concat(const TBytes& a, const TBytes& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  TBytes out(a);
  out.insert(out.end(), b.begin(), b.end());
  return out;
}

std::unique_ptr<THashAlgorithm> TEncryptionKey::CreateHasher() const {
  int32_t bits = 160;
  if (HashAlgorithmStr == u"SHA256") bits = 256;
  else if (HashAlgorithmStr == u"SHA512") bits = 512;
  return EncryptionFactory().CreateSHA(bits);
}

int32_t TEncryptionKey::HashSizeBytes() const { return CreateHasher()->HashSize() / 8; }

TBytes TEncryptionKey::Hash(const TBytes& data) const { return CreateHasher()->ComputeHash(data); }

void TEncryptionKey::PreCalcKey() {
  std::unique_ptr<THashAlgorithm> hasher = CreateHasher();
  TBytes h = hasher->ComputeHash(Concat(Salt, Password));
  // Up to ten million rounds (a file's spin count): one hashing context and
  // one buffer for all of them.
  std::unique_ptr<THashRounds> rounds = EncryptionFactory().CreateSHARounds(hasher->HashSize());
  h.resize(size_t(rounds->HashSize() / 8));
  for (int32_t i = 0; i < SpinCount; ++i) {
    const uint8_t counter[4] = {uint8_t(i), uint8_t(uint32_t(i) >> 8), uint8_t(uint32_t(i) >> 16),
                                uint8_t(uint32_t(i) >> 24)};
    rounds->Update(counter);
    rounds->Update(h);
    rounds->Final(h);
  }
  PrecomputedKey = std::move(h);
}

void TEncryptionKey::CalcKey(const TBytes& blockKey, const TBytes& ivBlockKey) {
  std::unique_ptr<THashAlgorithm> hasher = CreateHasher();
  Key = DeriveKey(*hasher, hasher->ComputeHash(Concat(PrecomputedKey, blockKey)));
  IV = DeriveIV(*hasher, ivBlockKey);
}

// --- TStandardEncryptionKey ---

TStandardEncryptionKey::TStandardEncryptionKey(TBytes salt, int32_t keySizeInBytes) : TEncryptionKey(false) {
  SpinCount = 50000;
  BlockSize = 16;
  KeySizeInBytes = keySizeInBytes;
  Salt = std::move(salt);
}

const TBytes& TStandardEncryptionKey::BlockKey() {
  static const TBytes key{0, 0, 0, 0};
  return key;
}

TBytes TStandardEncryptionKey::DeriveKey(THashAlgorithm& hasher, const TBytes& hash) {
  auto stretch = [&](uint8_t fill) {
    TBytes buffer(64, fill);
    for (size_t i = 0; i < hash.size() && i < buffer.size(); ++i) buffer[i] ^= hash[i];
    return hasher.ComputeHash(buffer);
  };
  const TBytes both = Concat(stretch(0x36), stretch(0x5C));
  return TEncryptionUtils::PadArray(both, std::min<int32_t>(KeySizeInBytes, int32_t(both.size())), 0);
}

TBytes TStandardEncryptionKey::DeriveIV(THashAlgorithm&, const TBytes&) { return TBytes(16, 0); }

// --- TAgileEncryptionKey ---

std::unique_ptr<TAgileEncryptionKey> TAgileEncryptionKey::CreateForWriting(const UString& password,
                                                                           int32_t keySizeInBytes) {
  auto key = std::make_unique<TAgileEncryptionKey>();
  key->SpinCount = 100000;
  key->BlockSize = 16;
  key->KeySizeInBytes = keySizeInBytes;
  key->Salt = TEncryptionUtils::GetRandom(16);
  if (!password.empty()) {
    key->Password = Utf16LEBytes(password);
    key->PreCalcKey();
  }
  return key;
}

const TBytes& TAgileEncryptionKey::VerifierHashInputBlockKey() {
  static const TBytes key{0xFE, 0xA7, 0xD2, 0x76, 0x3B, 0x4B, 0x9E, 0x79};
  return key;
}
const TBytes& TAgileEncryptionKey::VerifierHashValueBlockKey() {
  static const TBytes key{0xD7, 0xAA, 0x0F, 0x6D, 0x30, 0x61, 0x34, 0x4E};
  return key;
}
const TBytes& TAgileEncryptionKey::VerifierKeyValueBlockKey() {
  static const TBytes key{0x14, 0x6E, 0x0B, 0xE7, 0xAB, 0xAC, 0xD0, 0xD6};
  return key;
}
const TBytes& TAgileEncryptionKey::IntegrityKeyBlockKey() {
  static const TBytes key{0x5F, 0xB2, 0xAD, 0x01, 0x0C, 0xB9, 0xE1, 0xF6};
  return key;
}
const TBytes& TAgileEncryptionKey::IntegrityValueBlockKey() {
  static const TBytes key{0xA0, 0x67, 0x7F, 0x02, 0xB2, 0x2C, 0x84, 0x33};
  return key;
}

TBytes TAgileEncryptionKey::DeriveKey(THashAlgorithm&, const TBytes& hash) {
  return TEncryptionUtils::PadArray(hash, KeySizeInBytes, 0x36);
}

TBytes TAgileEncryptionKey::DeriveIV(THashAlgorithm& hasher, const TBytes& blockKey) {
  if (blockKey.empty()) return TEncryptionUtils::PadArray(Salt, BlockSize, 0x36);
  return TEncryptionUtils::PadArray(hasher.ComputeHash(Concat(Salt, blockKey)), BlockSize, 0x36);
}

void TAgileEncryptionKey::CalcDataIV(uint32_t segment) { CalcDataIV(LE32(segment)); }

void TAgileEncryptionKey::CalcDataIV(const TBytes& blockKey) {
  std::unique_ptr<THashAlgorithm> hasher = CreateHasher();
  IV = DeriveIV(*hasher, blockKey);
}

// --- TXls2003EncryptionKey ---

TXls2003EncryptionKey::TXls2003EncryptionKey(TBytes salt, int32_t keySizeInBytes) : TEncryptionKey(false) {
  SpinCount = 0;
  BlockSize = 0;
  KeySizeInBytes = keySizeInBytes;
  Salt = std::move(salt);
}

TBytes TXls2003EncryptionKey::DeriveKey(THashAlgorithm&, const TBytes& hash) { return hash; }

TBytes TXls2003EncryptionKey::DeriveIV(THashAlgorithm&, const TBytes&) { return TBytes(); }

TBytes TXls2003EncryptionKey::Rc4Key() const {
  const size_t n = std::min(Key.size(), size_t(std::max(KeySizeInBytes, 1)));
  TBytes key(Key.begin(), Key.begin() + std::ptrdiff_t(n));
  if (KeySizeInBytes == 5) key.resize(16, 0);
  return key;
}

// --- TEncryptionVerifier ---

bool TEncryptionVerifier::VerifyPass(const UString& password, const TEncryptionParameters&, TEncryptionKey& key,
                                     int32_t) {
  FillPassword(password, key);
  return true;
}

void TEncryptionVerifier::FillPassword(const UString& password, TEncryptionKey& key) {
  if (password.empty()) XlsMessages::ThrowException(TXlsErr::ErrInvalidPassword);
  if (int64_t(password.size()) > MaxStrongPasswordLength)
    XlsMessages::ThrowException(TXlsErr::ErrPasswordTooLong, {MaxStrongPasswordLength + 1});
  key.Password = Utf16LEBytes(password);
  key.PreCalcKey();
}

TBytes TEncryptionVerifier::DecryptBytes(const TBytes& data, const std::shared_ptr<ICryptoTransform>& transform,
                                         int32_t count) {
  TMemoryStream source;
  source.WriteAll(data.data(), int64_t(data.size()));
  source.SetPosition(0);
  TCryptoStream crypto(source, transform, TCryptoStreamMode::Read);
  TBytes out(data.size() + 16);
  int64_t got = 0;
  for (;;) {
    const int64_t n = crypto.Read(out.data() + got, int64_t(out.size()) - got);
    if (n <= 0) break;
    got += n;
    if (got == int64_t(out.size())) break;
  }
  out.resize(size_t(got));
  if (count > 0 && out.size() > size_t(count)) out.resize(size_t(count));
  return out;
}

TBytes TEncryptionVerifier::EncryptBytes(const TBytes& data, const std::shared_ptr<ICryptoTransform>& transform) {
  TMemoryStream target;
  TCryptoStream crypto(target, transform, TCryptoStreamMode::Write);
  crypto.Write(data.data(), int64_t(data.size()));
  crypto.FlushFinalBlock();
  return target.Data();
}

// --- TXls2003EncryptionVerifier ---

TXls2003EncryptionVerifier::TXls2003EncryptionVerifier(TBytes encryptedVerifier, TBytes encryptedVerifierHash)
    : EncryptedVerifier(std::move(encryptedVerifier)),
      VerifierHashSizeBytes(int32_t(encryptedVerifierHash.size())),
      EncryptedVerifierHash(std::move(encryptedVerifierHash)) {}

TXls2003EncryptionVerifier::TXls2003EncryptionVerifier(TXls2003EncryptionKey& key) {
  TBytes verifier = TEncryptionUtils::GetRandom(16);
  VerifierHashSizeBytes = 20;
  TBytes hash = EncryptionFactory().CreateSHA(160)->ComputeHash(verifier);
  key.CalcKey(TStandardEncryptionKey::BlockKey(), TBytes());
  const TBytes rc4Key = key.Rc4Key();
  TDedoDivRC4 rc4;
  rc4.PrepareKey(rc4Key.data(), int32_t(rc4Key.size()));
  rc4.Encrypt(verifier.data(), 0, int64_t(verifier.size()));
  rc4.Encrypt(hash.data(), 0, int64_t(hash.size()));
  EncryptedVerifier = std::move(verifier);
  EncryptedVerifierHash = std::move(hash);
}

bool TXls2003EncryptionVerifier::VerifyPass(const UString& password, const TEncryptionParameters&,
                                            TEncryptionKey& key, int32_t) {
  FillPassword(password, key);
  key.CalcKey(TStandardEncryptionKey::BlockKey(), TBytes());
  auto* xlsKey = dynamic_cast<TXls2003EncryptionKey*>(&key);
  if (!xlsKey) XlsMessages::ThrowException(TXlsErr::ErrInternal);
  const TBytes rc4Key = xlsKey->Rc4Key();
  TDedoDivRC4 rc4;
  rc4.PrepareKey(rc4Key.data(), int32_t(rc4Key.size()));
  TBytes verifier = EncryptedVerifier;
  TBytes hash = EncryptedVerifierHash;
  rc4.Encrypt(verifier.data(), 0, int64_t(verifier.size()));
  rc4.Encrypt(hash.data(), 0, int64_t(hash.size()));
  const TBytes expected = EncryptionFactory().CreateSHA(160)->ComputeHash(verifier);
  // Always the whole SHA-1: a shorter count from the file would let more
  // passwords through.
  if (VerifierHashSizeBytes != 20 || hash.size() < 20) return false;
  return std::equal(expected.begin(), expected.begin() + 20, hash.begin());
}

}  // namespace dedodiv
