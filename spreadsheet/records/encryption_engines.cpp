// The three xls encryption engines: XOR obfuscation, RC4 with an MD5 key and
// RC4 with a CryptoAPI SHA-1 key.

#include "spreadsheet/records/encryption_engines.h"

#include <algorithm>
#include <cstring>

#include "spreadsheet/core/encryption_factory.h"
#include "spreadsheet/core/md5_stream.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/recordbase/base_record.h"

namespace dedodiv {

namespace {

constexpr int32_t Rc4BlockSize = 1024;

const UString& OrDefault(const UString& password, UString& holder) {
  if (!password.empty()) return password;
  holder = DefaultOpenPassword;
  return holder;
}

void CheckShortPassword(const UString& password) {
  if (password.size() >= 16) XlsMessages::ThrowException(TXlsErr::ErrPasswordTooLong, {16});
}

void EnginePut16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}

void EnginePut32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

uint8_t Rol8(uint8_t v, int n) { return uint8_t((v << n) | (v >> (8 - n))); }
uint8_t Ror8(uint8_t v, int n) { return uint8_t((v >> n) | (v << (8 - n))); }

}  // namespace

void TEncryptionEngine::CheckRange(const std::vector<uint8_t>& data, int32_t start, int32_t count) {
  if (start < 0 || count < 0 || int64_t(start) + count > int64_t(data.size()))
    XlsMessages::ThrowException(TXlsErr::ErrInternal);
}

// --- TXorEncryption ---

TXorEncryption::TXorEncryption(uint16_t key, uint16_t hash, const UString& password) : FKey(key), FHash(hash) {
  UString holder;
  const UString& p = OrDefault(password, holder);
  CheckShortPassword(p);
  KeySeq = CalcKeySeq(FKey, p);
}

TXorEncryption::TXorEncryption(const UString& password) {
  UString holder;
  const UString& p = OrDefault(password, holder);
  FHash = CalcHash(p);
  FKey = CalcKey(p);
  KeySeq = CalcKeySeq(FKey, p);
}

uint16_t TXorEncryption::CalcHash(const UString& password) {
  CheckShortPassword(password);
  uint32_t h = 0;
  for (size_t i = 0; i < password.size(); ++i) {
    const uint32_t v = static_cast<uint32_t>(password[i]) << (i + 1);
    h ^= (v & 0x7FFF) | (v >> 15);
  }
  h ^= static_cast<uint32_t>(password.size()) ^ 0xCE4B;
  return static_cast<uint16_t>(h & 0xFFFF);
}

uint16_t TXorEncryption::CalcKey(const UString& password) {
  CheckShortPassword(password);
  auto rotate = [](uint16_t& v) {
    v = uint16_t((v << 1) | (v >> 15));
    if (v & 1) v ^= 0x1020;
  };
  uint16_t f = 0x8000, g = 0xFFFF, e = 0;
  for (size_t i = password.size(); i-- > 0;) {
    uint32_t b = password[i] & 0x7F;
    for (int k = 0; k < 8; ++k) {
      rotate(f);
      rotate(g);
      if (b & 1) e ^= f;
      b >>= 1;
    }
  }
  return uint16_t(e ^ g);
}

std::array<uint8_t, 16> TXorEncryption::CalcKeySeq(uint16_t key, const UString& password) {
  CheckShortPassword(password);
  static constexpr uint8_t Pad[15] = {0xBB, 0xFF, 0xFF, 0xBA, 0xFF, 0xFF, 0xB9, 0x80,
                                      0x00, 0xBE, 0x0F, 0x00, 0xBF, 0x0F, 0x00};
  std::array<uint8_t, 16> seq{};
  const size_t n = password.size();
  for (size_t i = 0; i < n; ++i) seq[i] = uint8_t(password[i]);
  for (size_t i = n; i < 16; ++i) seq[i] = Pad[i - n];
  for (size_t i = 0; i < 16; ++i) {
    seq[i] ^= (i % 2 == 0) ? uint8_t(key) : uint8_t(key >> 8);
    seq[i] = Rol8(seq[i], 2);
  }
  return seq;
}

bool TXorEncryption::CheckHash(const UString& password) {
  UString holder;
  const UString& p = OrDefault(password, holder);
  return CalcHash(p) == FHash && CalcKey(p) == FKey;
}

uint8_t TXorEncryption::EncodeByte(uint8_t b, int64_t index) const {
  return Ror8(uint8_t(b ^ KeySeq[size_t(index & 15)]), 3);
}

uint8_t TXorEncryption::DecodeByte(uint8_t b, int64_t index) const {
  return uint8_t(Rol8(b, 3) ^ KeySeq[size_t(index & 15)]);
}

std::vector<uint8_t> TXorEncryption::Decode(const std::vector<uint8_t>& data, int64_t streamPos, int32_t start,
                                            int32_t count, int32_t recordLen) {
  CheckRange(data, start, count);
  std::vector<uint8_t> out(data.size());
  const int64_t first = streamPos + recordLen;
  for (int32_t k = 0; k < count; ++k) out[size_t(start + k)] = DecodeByte(data[size_t(start + k)], first + k);
  return out;
}

std::vector<uint8_t> TXorEncryption::Encode(const std::vector<uint8_t>& data, int64_t streamPos, int32_t start,
                                            int32_t count, int32_t recordLen) {
  CheckRange(data, start, count);
  std::vector<uint8_t> out(data.size());
  const int64_t first = streamPos + recordLen;
  for (int32_t k = 0; k < count; ++k) out[size_t(start + k)] = EncodeByte(data[size_t(start + k)], first + k);
  return out;
}

uint8_t TXorEncryption::Encode(uint8_t value, int64_t streamPos, int32_t recordLen) {
  return EncodeByte(value, streamPos + recordLen);
}

uint16_t TXorEncryption::Encode(uint16_t value, int64_t streamPos, int32_t recordLen) {
  const int64_t first = streamPos + recordLen;
  return uint16_t(EncodeByte(uint8_t(value), first) | (EncodeByte(uint8_t(value >> 8), first + 1) << 8));
}

uint32_t TXorEncryption::Encode(uint32_t value, int64_t streamPos, int32_t recordLen) {
  const int64_t first = streamPos + recordLen;
  uint32_t out = 0;
  for (int i = 0; i < 4; ++i) out |= uint32_t(EncodeByte(uint8_t(value >> (8 * i)), first + i)) << (8 * i);
  return out;
}

void TXorEncryption::Encode(uint8_t* block, int64_t streamPos, int32_t count, int32_t recordLen) {
  const int64_t first = streamPos + recordLen;
  for (int32_t k = 0; k < count; ++k) block[k] = EncodeByte(block[k], first + k);
}

std::vector<uint8_t> TXorEncryption::GetFilePassRecord() {
  std::vector<uint8_t> out;
  EnginePut16(out, 0x002F);
  EnginePut16(out, 6);
  EnginePut16(out, 0);
  EnginePut16(out, FKey);
  EnginePut16(out, FHash);
  return out;
}

// --- TRC4EncryptionEngine ---

void TRC4EncryptionEngine::SkipBytes(int64_t streamPos) {
  const int32_t b = int32_t(streamPos / Rc4BlockSize);
  if (b == Block && streamPos >= LastStreamPos) {
    RC4.Encrypt(nullptr, 0, streamPos - LastStreamPos);
  } else {
    // A new block, or a position that went back inside this one: the block
    // is keyed afresh and its keystream run up to the position.
    Block = b;
    MakeKey(Block, Digest);
    RC4.Encrypt(nullptr, 0, streamPos % Rc4BlockSize);
  }
  LastStreamPos = streamPos;
}

void TRC4EncryptionEngine::DecodeRaw(uint8_t* buffer, int64_t streamPos, int64_t count) {
  if (streamPos < 0 || count < 0) XlsMessages::ThrowException(TXlsErr::ErrInternal);
  SkipBytes(streamPos);
  int64_t pos = streamPos;
  int64_t done = 0;
  while (done < count) {
    const int64_t piece = std::min<int64_t>(count - done, Rc4BlockSize - pos % Rc4BlockSize);
    RC4.Encrypt(buffer, done, piece);
    done += piece;
    pos += piece;
    if (pos % Rc4BlockSize == 0) {
      ++Block;
      MakeKey(Block, Digest);
    }
  }
  LastStreamPos = streamPos + count;
}

std::vector<uint8_t> TRC4EncryptionEngine::Decode(const std::vector<uint8_t>& data, int64_t streamPos, int32_t start,
                                                  int32_t count, int32_t) {
  CheckRange(data, start, count);
  std::vector<uint8_t> out(data.size());
  std::copy_n(data.begin() + start, count, out.begin() + start);
  DecodeRaw(out.data() + start, streamPos, count);
  return out;
}

std::vector<uint8_t> TRC4EncryptionEngine::Encode(const std::vector<uint8_t>& data, int64_t streamPos, int32_t start,
                                                  int32_t count, int32_t recordLen) {
  return Decode(data, streamPos, start, count, recordLen);
}

uint8_t TRC4EncryptionEngine::Encode(uint8_t value, int64_t streamPos, int32_t) {
  DecodeRaw(&value, streamPos, 1);
  return value;
}

uint16_t TRC4EncryptionEngine::Encode(uint16_t value, int64_t streamPos, int32_t) {
  uint8_t bytes[2] = {uint8_t(value), uint8_t(value >> 8)};
  DecodeRaw(bytes, streamPos, 2);
  return uint16_t(bytes[0] | (bytes[1] << 8));
}

uint32_t TRC4EncryptionEngine::Encode(uint32_t value, int64_t streamPos, int32_t) {
  uint8_t bytes[4];
  for (int i = 0; i < 4; ++i) bytes[i] = uint8_t(value >> (8 * i));
  DecodeRaw(bytes, streamPos, 4);
  return uint32_t(bytes[0]) | (uint32_t(bytes[1]) << 8) | (uint32_t(bytes[2]) << 16) | (uint32_t(bytes[3]) << 24);
}

void TRC4EncryptionEngine::Encode(uint8_t* block, int64_t streamPos, int32_t count, int32_t) {
  DecodeRaw(block, streamPos, count);
}

// --- TStandardEncryption ---

TStandardEncryption::TStandardEncryption(const std::array<uint8_t, 16>& docId, const std::array<uint8_t, 16>& salt,
                                         const std::array<uint8_t, 16>& hashedSalt)
    : FDocId(docId), FSalt(salt), FHashedSalt(hashedSalt) {}

TStandardEncryption::TStandardEncryption(const UString& password) {
  UString holder;
  const UString& p = OrDefault(password, holder);
  CheckShortPassword(p);
  const TBytes docId = TEncryptionUtils::GetRandom(16);
  const TBytes verifier = TEncryptionUtils::GetRandom(16);
  std::copy_n(docId.begin(), 16, FDocId.begin());
  std::copy_n(verifier.begin(), 16, FSalt.begin());
  Digest = CalcDigest(p, FDocId);
  // The stored verifier hash is the MD5 of the verifier's encryption,
  // encrypted with the keystream bytes that follow.
  MakeKey(0, Digest);
  std::array<uint8_t, 16> encrypted = FSalt;
  RC4.Encrypt(encrypted.data(), 0, 16);
  FHashedSalt = TMd5Stream::Md5(encrypted);
  RC4.Encrypt(FHashedSalt.data(), 0, 16);
  Block = -1;
}

TBytes TStandardEncryption::CalcDigest(const UString& password, const std::array<uint8_t, 16>& salt) {
  CheckShortPassword(password);
  const std::array<uint8_t, 16> h0 = TMd5Stream::Md5(Utf16LEBytes(password));
  TMd5Stream md5;
  for (int i = 0; i < 16; ++i) {
    md5.Write(h0.data(), 5);
    md5.Write(salt.data(), 16);
  }
  const std::array<uint8_t, 16> digest = md5.GetDigest();
  return TBytes(digest.begin(), digest.end());
}

void TStandardEncryption::MakeKey(int32_t block, const TBytes& digest) {
  if (digest.size() < 5) XlsMessages::ThrowException(TXlsErr::ErrInternal);
  uint8_t material[9];
  std::memcpy(material, digest.data(), 5);
  for (int i = 0; i < 4; ++i) material[5 + i] = uint8_t(uint32_t(block) >> (8 * i));
  const std::array<uint8_t, 16> key = TMd5Stream::Md5(std::span<const uint8_t>(material, 9));
  RC4.PrepareKey(key.data(), 16);
}

bool TStandardEncryption::CheckPassword(const UString& password) {
  const TBytes digest = CalcDigest(password, FDocId);
  MakeKey(0, digest);
  std::array<uint8_t, 16> verifier = FSalt;
  std::array<uint8_t, 16> hash = FHashedSalt;
  RC4.Encrypt(verifier.data(), 0, 16);
  RC4.Encrypt(hash.data(), 0, 16);
  // The next decode keys its own block afresh.
  Block = -1;
  // A wrong password leaves the key of the last right one.
  if (TMd5Stream::Md5(verifier) != hash) return false;
  Digest = digest;
  return true;
}

bool TStandardEncryption::CheckHash(const UString& password) {
  UString holder;
  return CheckPassword(OrDefault(password, holder));
}

std::vector<uint8_t> TStandardEncryption::GetFilePassRecord() {
  std::vector<uint8_t> out;
  EnginePut16(out, 0x002F);
  EnginePut16(out, 54);
  EnginePut16(out, 1);
  EnginePut16(out, 1);
  EnginePut16(out, 1);
  out.insert(out.end(), FDocId.begin(), FDocId.end());
  out.insert(out.end(), FSalt.begin(), FSalt.end());
  out.insert(out.end(), FHashedSalt.begin(), FHashedSalt.end());
  return out;
}

// --- TStrongEncryption ---

TStrongEncryption::TStrongEncryption(int32_t keySizeBits, std::vector<uint8_t> salt,
                                     std::vector<uint8_t> encryptedVerifier,
                                     std::vector<uint8_t> encryptedVerifierHash) {
  if (keySizeBits < 40 || keySizeBits > 128) keySizeBits = 40;
  FKey = std::make_unique<TXls2003EncryptionKey>(std::move(salt), keySizeBits / 8);
  FVerifier =
      std::make_unique<TXls2003EncryptionVerifier>(std::move(encryptedVerifier), std::move(encryptedVerifierHash));
}

// The save names the default password itself where a workbook needs it: an
// empty one here would encipher the file with a password nobody chose.
TStrongEncryption::TStrongEncryption(const UString& password) {
  FKey = std::make_unique<TXls2003EncryptionKey>(TEncryptionUtils::GetRandom(16), 16);
  TEncryptionVerifier::FillPassword(password, *FKey);
  FVerifier = std::make_unique<TXls2003EncryptionVerifier>(*FKey);
}

void TStrongEncryption::CheckSupportedAlgorithm(const std::vector<uint8_t>& data) {
  // A body too short to hold the header names no algorithm we know.
  if (data.size() < 30) XlsMessages::ThrowException(TXlsErr::ErrNotSupportedEncryption);
  const uint16_t flags = byte_fields::GetWord(data, 14);
  if ((flags & 0x34) != 4 || byte_fields::GetCardinal(data, 22) != 0x6801 ||
      byte_fields::GetCardinal(data, 26) != 0x8004)
    XlsMessages::ThrowException(TXlsErr::ErrNotSupportedEncryption);
}

bool TStrongEncryption::CheckHash(const UString& password) {
  UString holder;
  // Tried on a copy: a wrong password leaves the key of the last right one.
  TXls2003EncryptionKey trial(*FKey);
  const bool ok = FVerifier->VerifyPass(OrDefault(password, holder), TEncryptionParameters::Create(), trial, 0);
  if (ok) *FKey = trial;
  Block = -1;
  return ok;
}

void TStrongEncryption::MakeKey(int32_t block, const TBytes&) {
  FKey->CalcKey(TBytes{uint8_t(block), uint8_t(uint32_t(block) >> 8), uint8_t(uint32_t(block) >> 16),
                       uint8_t(uint32_t(block) >> 24)},
                TBytes());
  const TBytes key = FKey->Rc4Key();
  RC4.PrepareKey(key.data(), int32_t(key.size()));
}

std::vector<uint8_t> TStrongEncryption::GetFilePassRecord() {
  static const char16_t CSPName[] = u"Microsoft Enhanced Cryptographic Provider v1.0";
  std::vector<uint8_t> out;
  EnginePut16(out, 0x002F);
  EnginePut16(out, 200);
  EnginePut16(out, 1);
  EnginePut16(out, 4);
  EnginePut16(out, 2);
  EnginePut32(out, 4);
  EnginePut32(out, 126);
  EnginePut32(out, 4);
  EnginePut32(out, 0);
  EnginePut32(out, 0x6801);
  EnginePut32(out, 0x8004);
  EnginePut32(out, uint32_t(KeySizeBits()));
  EnginePut32(out, 1);
  EnginePut32(out, 0);
  EnginePut32(out, 0);
  for (char16_t c : std::u16string_view(CSPName, std::size(CSPName))) EnginePut16(out, uint16_t(c));
  EnginePut32(out, uint32_t(FKey->Salt.size()));
  out.insert(out.end(), FKey->Salt.begin(), FKey->Salt.end());
  out.insert(out.end(), FVerifier->EncryptedVerifier.begin(), FVerifier->EncryptedVerifier.end());
  EnginePut32(out, 20);
  out.insert(out.end(), FVerifier->EncryptedVerifierHash.begin(), FVerifier->EncryptedVerifierHash.end());
  if (out.size() != 204) XlsMessages::ThrowException(TXlsErr::ErrInternal);
  return out;
}

}  // namespace dedodiv
