#pragma once
// The decryption and encryption engines of xls workbooks: XOR obfuscation,
// RC4, and RC4 through the CryptoAPI. A FILEPASS record picks one of them
// while a workbook is loaded; a workbook saved with a password is
// enciphered by one through the record output stream.
//
// Every engine transforms bytes by their position in the workbook stream and
// the body length of their record; record headers are never transformed.
// The RC4 engines divide the stream into blocks of 1,024 bytes, each with its
// own key; calls come front to back, and a position that goes back re-keys
// its block, so any order of calls gives the right bytes.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "spreadsheet/core/rc4_cipher.h"
#include "spreadsheet/core/object_base.h"
#include "spreadsheet/records/encryption_keys.h"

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

 protected:
  // The range start..start+count-1 of data, checked to lie inside it.
  static void CheckRange(const std::vector<uint8_t>& data, int32_t start, int32_t count);
};

// XOR obfuscation.
class TXorEncryption : public TEncryptionEngine {
 public:
  // For reading: the key and verifier of the FILEPASS record and the password
  // (empty: the formats' default password).
  TXorEncryption(uint16_t key, uint16_t hash, const UString& password);
  // For writing.
  explicit TXorEncryption(const UString& password);

  // The 16-bit password verifier, also the hash of the PASSWORD, PROT4REVPASS
  // and FILESHARING records. Raises ErrPasswordTooLong for 16 characters or more.
  static uint16_t CalcHash(const UString& password);
  static uint16_t CalcKey(const UString& password);
  static std::array<uint8_t, 16> CalcKeySeq(uint16_t key, const UString& password);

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
  int32_t GetFilePassRecordLen() override { return 10; }

  uint16_t FKey = 0;
  uint16_t FHash = 0;
  std::array<uint8_t, 16> KeySeq{};
  const char* ClassName() const noexcept override { return "TXorEncryption"; }

 private:
  uint8_t EncodeByte(uint8_t b, int64_t index) const;
  uint8_t DecodeByte(uint8_t b, int64_t index) const;
};

// The block machinery shared by the two RC4 methods.
class TRC4EncryptionEngine : public TEncryptionEngine {
 public:
  std::vector<uint8_t> Decode(const std::vector<uint8_t>& data, int64_t streamPos, int32_t start, int32_t count,
                              int32_t recordLen) override;
  std::vector<uint8_t> Encode(const std::vector<uint8_t>& data, int64_t streamPos, int32_t start, int32_t count,
                              int32_t recordLen) override;
  uint8_t Encode(uint8_t value, int64_t streamPos, int32_t recordLen) override;
  uint16_t Encode(uint16_t value, int64_t streamPos, int32_t recordLen) override;
  uint32_t Encode(uint32_t value, int64_t streamPos, int32_t recordLen) override;
  void Encode(uint8_t* block, int64_t streamPos, int32_t count, int32_t recordLen) override;

  void SkipBytes(int64_t streamPos);
  void DecodeRaw(uint8_t* buffer, int64_t streamPos, int64_t count);
  // Loads the RC4 key of block b.
  virtual void MakeKey(int32_t block, const TBytes& digest) = 0;
  const char* ClassName() const noexcept override { return "TRC4EncryptionEngine"; }

 protected:
  int32_t Block = -1;
  int64_t LastStreamPos = 0;
  TDedoDivRC4 RC4;
  TBytes Digest;
};

// RC4 with an MD5 key.
class TStandardEncryption : public TRC4EncryptionEngine {
 public:
  // For reading: the salt, encrypted verifier and encrypted verifier hash.
  TStandardEncryption(const std::array<uint8_t, 16>& docId, const std::array<uint8_t, 16>& salt,
                      const std::array<uint8_t, 16>& hashedSalt);
  // For writing: new random salt and verifier.
  explicit TStandardEncryption(const UString& password);

  bool CheckHash(const UString& password) override;
  std::vector<uint8_t> GetFilePassRecord() override;
  int32_t GetFilePassRecordLen() override { return 58; }
  void MakeKey(int32_t block, const TBytes& digest) override;

  // The key digest of a password (at most 15 characters) and a salt.
  static TBytes CalcDigest(const UString& password, const std::array<uint8_t, 16>& salt);

  std::array<uint8_t, 16> FDocId{};       // the salt
  std::array<uint8_t, 16> FSalt{};        // the encrypted verifier as stored
  std::array<uint8_t, 16> FHashedSalt{};  // the encrypted verifier hash as stored
  const char* ClassName() const noexcept override { return "TStandardEncryption"; }

 private:
  bool CheckPassword(const UString& password);
};

// RC4 through the CryptoAPI, with a SHA-1 key.
class TStrongEncryption : public TRC4EncryptionEngine {
 public:
  // For reading. A key size below 40 or above 128 bits counts as 40.
  TStrongEncryption(int32_t keySizeBits, std::vector<uint8_t> salt, std::vector<uint8_t> encryptedVerifier,
                    std::vector<uint8_t> encryptedVerifierHash);
  // For writing: 128-bit keys, a new random salt and verifier. An empty
  // password raises ErrInvalidPassword (the default password is given as
  // itself).
  explicit TStrongEncryption(const UString& password);

  // Raises ErrNotSupportedEncryption unless the FILEPASS body names the
  // CryptoAPI RC4 algorithm with SHA-1 and neither external nor AES flags.
  static void CheckSupportedAlgorithm(const std::vector<uint8_t>& filePassData);

  bool CheckHash(const UString& password) override;
  std::vector<uint8_t> GetFilePassRecord() override;
  int32_t GetFilePassRecordLen() override { return 204; }
  void MakeKey(int32_t block, const TBytes& digest) override;

  int32_t KeySizeBits() const { return FKey->KeySizeInBytes * 8; }
  const TXls2003EncryptionKey& Key() const { return *FKey; }
  const TXls2003EncryptionVerifier& Verifier() const { return *FVerifier; }
  const char* ClassName() const noexcept override { return "TStrongEncryption"; }

 private:
  std::unique_ptr<TXls2003EncryptionKey> FKey;
  std::unique_ptr<TXls2003EncryptionVerifier> FVerifier;
};

}  // namespace dedodiv
