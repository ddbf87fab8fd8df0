#include "spreadsheet/records/encryption_engines.h"

#include "spreadsheet/core/messages.h"
#include "spreadsheet/records/base_record.h"

namespace dedodiv {

namespace {
[[noreturn]] void Pending(const char16_t* what) {
  XlsMessages::ThrowException(TXlsErr::ErrNotImplemented, {UString(what)});
}
}  // namespace

bool TPendingCipherEngine::CheckHash(const UString&) { Pending(u"CheckHash"); }
std::vector<uint8_t> TPendingCipherEngine::Decode(const std::vector<uint8_t>&, int64_t, int32_t, int32_t, int32_t) {
  Pending(u"Decode");
}
std::vector<uint8_t> TPendingCipherEngine::Encode(const std::vector<uint8_t>&, int64_t, int32_t, int32_t, int32_t) {
  Pending(u"Encode");
}
uint8_t TPendingCipherEngine::Encode(uint8_t, int64_t, int32_t) { Pending(u"Encode"); }
uint16_t TPendingCipherEngine::Encode(uint16_t, int64_t, int32_t) { Pending(u"Encode"); }
uint32_t TPendingCipherEngine::Encode(uint32_t, int64_t, int32_t) { Pending(u"Encode"); }
void TPendingCipherEngine::Encode(uint8_t*, int64_t, int32_t, int32_t) { Pending(u"Encode"); }
std::vector<uint8_t> TPendingCipherEngine::GetFilePassRecord() { Pending(u"GetFilePassRecord"); }
int32_t TPendingCipherEngine::GetFilePassRecordLen() { Pending(u"GetFilePassRecordLen"); }

TXorEncryption::TXorEncryption(uint16_t key, uint16_t hash, const UString& password)
    : FKey(key), FHash(hash), FPassword(password) {}

uint16_t TXorEncryption::CalcHash(const UString& password) {
  if (password.size() >= 16) XlsMessages::ThrowException(TXlsErr::ErrPasswordTooLong);
  uint32_t h = 0;
  for (size_t i = 0; i < password.size(); ++i) {
    const uint32_t v = static_cast<uint32_t>(password[i]) << (i + 1);
    h ^= (v & 0x7FFF) | (v >> 15);
  }
  h ^= static_cast<uint32_t>(password.size()) ^ 0xCE4B;
  return static_cast<uint16_t>(h & 0xFFFF);
}

TStandardEncryption::TStandardEncryption(const std::array<uint8_t, 16>& docId, const std::array<uint8_t, 16>& salt,
                                         const std::array<uint8_t, 16>& hashedSalt)
    : FDocId(docId), FSalt(salt), FHashedSalt(hashedSalt) {}

TStrongEncryption::TStrongEncryption(int32_t keySizeBits, std::vector<uint8_t> salt,
                                     std::vector<uint8_t> encryptedVerifier,
                                     std::vector<uint8_t> encryptedVerifierHash)
    : KeySizeBits(keySizeBits < 40 || keySizeBits > 128 ? 40 : keySizeBits),
      Salt(std::move(salt)),
      EncryptedVerifier(std::move(encryptedVerifier)),
      EncryptedVerifierHash(std::move(encryptedVerifierHash)) {}

void TStrongEncryption::CheckSupportedAlgorithm(const std::vector<uint8_t>& data) {
  // A body too short to hold the header names no algorithm we know.
  if (data.size() < 30) XlsMessages::ThrowException(TXlsErr::ErrNotSupportedEncryption);
  const uint16_t flags = byte_fields::GetWord(data, 14);
  if ((flags & 0x34) != 4 || byte_fields::GetCardinal(data, 22) != 0x6801 ||
      byte_fields::GetCardinal(data, 26) != 0x8004)
    XlsMessages::ThrowException(TXlsErr::ErrNotSupportedEncryption);
}

}  // namespace dedodiv
