#pragma once
// The decryption and encryption engines of xls workbooks: XOR obfuscation,
// RC4, and RC4 through the CryptoAPI. A FILEPASS record picks one of them
// while a workbook is loaded; the compound-file writer uses one to encipher a
// workbook saved with a password.
//
// Only what the record model needs is in place so far: the 16-bit password
// verifier, the CryptoAPI algorithm check and the engines' constructors with
// the values they were made from. The ciphers themselves come with the
// compound-file layer; their operations raise ErrNotImplemented until then.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "spreadsheet/core/object_base.h"

namespace dedodiv {

using UString = std::u16string;

class TEncryptionEngine : public TDedoDivObject {
 public:
  // True when the password opens the file.
  virtual bool CheckHash(const UString& password) = 0;
  // A new array of data's length with the range start..start+count-1 decoded
  // and zeros elsewhere; streamPos is the stream offset of data[start].
  virtual std::vector<uint8_t> Decode(const std::vector<uint8_t>& data, int64_t streamPos, int32_t start,
                                      int32_t count, int32_t recordLen) = 0;
  virtual std::vector<uint8_t> Encode(const std::vector<uint8_t>& data, int64_t streamPos, int32_t start,
                                      int32_t count, int32_t recordLen) = 0;
  virtual uint8_t Encode(uint8_t value, int64_t streamPos, int32_t recordLen) = 0;
  virtual uint16_t Encode(uint16_t value, int64_t streamPos, int32_t recordLen) = 0;
  virtual uint32_t Encode(uint32_t value, int64_t streamPos, int32_t recordLen) = 0;
  virtual void Encode(uint8_t* block, int64_t streamPos, int32_t count, int32_t recordLen) = 0;
  // The whole FILEPASS record, header included, that announces the engine.
  virtual std::vector<uint8_t> GetFilePassRecord() = 0;
  virtual int32_t GetFilePassRecordLen() = 0;
  const char* ClassName() const noexcept override { return "TEncryptionEngine"; }
};

// Operations whose cipher work is not in place yet.
class TPendingCipherEngine : public TEncryptionEngine {
 public:
  bool CheckHash(const UString& password) override;
  std::vector<uint8_t> Decode(const std::vector<uint8_t>& data, int64_t streamPos, int32_t start, int32_t count,
                              int32_t recordLen) override;
  std::vector<uint8_t> Encode(const std::vector<uint8_t>& data, int64_t streamPos, int32_t start, int32_t count,
                              int32_t recordLen) override;
  uint8_t Encode(uint8_t value, int64_t streamPos, int32_t recordLen) override;
  uint16_t Encode(uint16_t value, int64_t streamPos, int32_t recordLen) override;
  uint32_t Encode(uint32_t value, int64_t streamPos, int32_t recordLen) override;
  void Encode(uint8_t* block, int64_t streamPos, int32_t count, int32_t recordLen) override;
  std::vector<uint8_t> GetFilePassRecord() override;
  int32_t GetFilePassRecordLen() override;
};

// XOR obfuscation.
class TXorEncryption : public TPendingCipherEngine {
 public:
  // For reading: the key and verifier of the FILEPASS record and the password.
  TXorEncryption(uint16_t key, uint16_t hash, const UString& password);

  // The 16-bit password verifier, also the hash of the PASSWORD, PROT4REVPASS
  // and FILESHARING records. Raises ErrPasswordTooLong for 16 characters or more.
  static uint16_t CalcHash(const UString& password);

  uint16_t FKey = 0;
  uint16_t FHash = 0;
  UString FPassword;
  const char* ClassName() const noexcept override { return "TXorEncryption"; }
};

// RC4 with an MD5 key.
class TStandardEncryption : public TPendingCipherEngine {
 public:
  TStandardEncryption(const std::array<uint8_t, 16>& docId, const std::array<uint8_t, 16>& salt,
                      const std::array<uint8_t, 16>& hashedSalt);

  std::array<uint8_t, 16> FDocId{};      // the salt
  std::array<uint8_t, 16> FSalt{};       // the encrypted verifier as stored
  std::array<uint8_t, 16> FHashedSalt{};  // the encrypted verifier hash as stored
  const char* ClassName() const noexcept override { return "TStandardEncryption"; }
};

// RC4 through the CryptoAPI, with a SHA-1 key.
class TStrongEncryption : public TPendingCipherEngine {
 public:
  // A key size below 40 or above 128 bits counts as 40.
  TStrongEncryption(int32_t keySizeBits, std::vector<uint8_t> salt, std::vector<uint8_t> encryptedVerifier,
                    std::vector<uint8_t> encryptedVerifierHash);

  // Raises ErrNotSupportedEncryption unless the FILEPASS body names the
  // CryptoAPI RC4 algorithm with SHA-1 and neither external nor AES flags.
  static void CheckSupportedAlgorithm(const std::vector<uint8_t>& filePassData);

  int32_t KeySizeBits = 40;
  std::vector<uint8_t> Salt;
  std::vector<uint8_t> EncryptedVerifier;
  std::vector<uint8_t> EncryptedVerifierHash;
  const char* ClassName() const noexcept override { return "TStrongEncryption"; }
};

}  // namespace dedodiv
