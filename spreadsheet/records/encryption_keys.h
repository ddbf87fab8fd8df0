#pragma once
// Password-derived keys and password verifiers shared by the RC4 CryptoAPI
// method of xls workbooks and the standard and agile encryption of Open XML
// packages: a salted, iterated hash of the password, extended per purpose by
// a block key, then cut or stretched to the cipher's key and IV sizes in a
// way that differs per kind of key. Every primitive comes from the crypto
// provider (core/encryption_factory.h).
//
// Passwords are UTF-16 code units; the package and CryptoAPI methods take up
// to 255 of them.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "spreadsheet/core/crypto_types.h"

namespace dedodiv {

using UString = std::u16string;

// Cipher of an encrypted xlsx.
enum class TEncryptionAlgorithm : int32_t { AES_128 = 0, AES_192 = 1, AES_256 = 2 };

// The password the file formats use when none is given: files saved with it
// open without asking, and a workbook whose structure is password-protected
// is enciphered with it.
inline constexpr const char16_t* DefaultOpenPassword = u"VelvetSweatshop";

// The most characters a password of the package and CryptoAPI methods has.
inline constexpr int32_t MaxStrongPasswordLength = 255;

struct TEncryptionParameters {
  TEncryptionAlgorithm Algorithm = TEncryptionAlgorithm::AES_128;
  TPaddingMode Padding = TPaddingMode::Zeros;
  TCipherMode ChainingMode = TCipherMode::None;

  static TEncryptionParameters Create() { return TEncryptionParameters(); }
  static TEncryptionParameters CreateStandard(TEncryptionAlgorithm algorithm) {
    return TEncryptionParameters{algorithm, TPaddingMode::Zeros, TCipherMode::ECB};
  }
};

class TEncryptionUtils {
 public:
  // An AES engine with the parameters' key size, padding and chaining.
  static std::unique_ptr<TAESEngine> CreateEngine(const TEncryptionParameters& parameters);
  // 128, 192 or 256; ErrNotSupportedEncryption for any other algorithm.
  static int32_t CalcKeySizeInBits(const TEncryptionParameters& parameters);
  // data cut to length, or filled up to it with pad.
  static TBytes PadArray(const TBytes& data, int32_t length, uint8_t pad);
  static TBytes GetRandom(int32_t count);
};

class TEncryptionKey : public TDedoDivObject {
 public:
  explicit TEncryptionKey(bool variableIV) : VariableIV(variableIV) {}

  TBytes PrecomputedKey;
  int32_t SpinCount = 0;
  int32_t BlockSize = 0;
  int32_t KeySizeInBytes = 0;
  TBytes Salt;
  TBytes Password;  // UTF-16LE
  UString HashAlgorithmStr;  // as the file names it; empty means SHA-1
  TBytes Key;
  TBytes IV;
  bool VariableIV = false;

  static TBytes Concat(const TBytes& a, const TBytes& b);
  // "SHA256" gives SHA-256, "SHA512" SHA-512, any other name SHA-1.
  std::unique_ptr<THashAlgorithm> CreateHasher() const;
  int32_t HashSizeBytes() const;
  TBytes Hash(const TBytes& data) const;

  // PrecomputedKey := the iterated hash of Salt and Password.
  void PreCalcKey();
  // Key := DeriveKey(hash of PrecomputedKey + blockKey); IV := DeriveIV(ivBlockKey).
  void CalcKey(const TBytes& blockKey, const TBytes& ivBlockKey);
  virtual TBytes DeriveKey(THashAlgorithm& hasher, const TBytes& hash) = 0;
  virtual TBytes DeriveIV(THashAlgorithm& hasher, const TBytes& blockKey) = 0;
  // The IV of segment n of a package.
  virtual void CalcDataIV(uint32_t segment) = 0;
  const char* ClassName() const noexcept override { return "TEncryptionKey"; }
};

class TStandardEncryptionKey : public TEncryptionKey {
 public:
  TStandardEncryptionKey(TBytes salt, int32_t keySizeInBytes);
  static const TBytes& BlockKey();  // 00 00 00 00
  TBytes DeriveKey(THashAlgorithm& hasher, const TBytes& hash) override;
  TBytes DeriveIV(THashAlgorithm& hasher, const TBytes& blockKey) override;
  void CalcDataIV(uint32_t) override {}
  const char* ClassName() const noexcept override { return "TStandardEncryptionKey"; }
};

class TAgileEncryptionKey : public TEncryptionKey {
 public:
  TAgileEncryptionKey() : TEncryptionKey(true) {}
  // Spin count 100,000, block size 16, a random 16-byte salt; with a
  // password, its hash is computed.
  static std::unique_ptr<TAgileEncryptionKey> CreateForWriting(const UString& password, int32_t keySizeInBytes);
  static const TBytes& VerifierHashInputBlockKey();
  static const TBytes& VerifierHashValueBlockKey();
  static const TBytes& VerifierKeyValueBlockKey();
  static const TBytes& IntegrityKeyBlockKey();
  static const TBytes& IntegrityValueBlockKey();
  TBytes DeriveKey(THashAlgorithm& hasher, const TBytes& hash) override;
  TBytes DeriveIV(THashAlgorithm& hasher, const TBytes& blockKey) override;
  void CalcDataIV(uint32_t segment) override;
  void CalcDataIV(const TBytes& blockKey);
  const char* ClassName() const noexcept override { return "TAgileEncryptionKey"; }
};

class TXls2003EncryptionKey : public TEncryptionKey {
 public:
  TXls2003EncryptionKey(TBytes salt, int32_t keySizeInBytes);
  TBytes DeriveKey(THashAlgorithm& hasher, const TBytes& hash) override;
  TBytes DeriveIV(THashAlgorithm& hasher, const TBytes& blockKey) override;
  void CalcDataIV(uint32_t) override {}
  // The RC4 key of a block: the first key-size bytes of Key; a 40-bit key is
  // followed by eleven zero bytes, as the published format and its readers
  // have it.
  TBytes Rc4Key() const;
  const char* ClassName() const noexcept override { return "TXls2003EncryptionKey"; }
};

class TEncryptionVerifier : public TDedoDivObject {
 public:
  // True when the password is right; the base only prepares the password.
  virtual bool VerifyPass(const UString& password, const TEncryptionParameters& parameters, TEncryptionKey& key,
                          int32_t keySizeInBytes);
  // ErrInvalidPassword for an empty password, ErrPasswordTooLong for more
  // than 255 characters; else the key's Password and PrecomputedKey are set.
  static void FillPassword(const UString& password, TEncryptionKey& key);
  // The decrypted bytes, cut to count when count is above 0.
  static TBytes DecryptBytes(const TBytes& data, const std::shared_ptr<ICryptoTransform>& transform, int32_t count);
  // The encrypted bytes, data's length rounded up to whole 16-byte blocks.
  static TBytes EncryptBytes(const TBytes& data, const std::shared_ptr<ICryptoTransform>& transform);
  const char* ClassName() const noexcept override { return "TEncryptionVerifier"; }
};

// The verifier of the RC4 CryptoAPI method.
class TXls2003EncryptionVerifier : public TEncryptionVerifier {
 public:
  // For reading.
  TXls2003EncryptionVerifier(TBytes encryptedVerifier, TBytes encryptedVerifierHash);
  // For writing: a random verifier and its SHA-1, encrypted with block 0's key.
  explicit TXls2003EncryptionVerifier(TXls2003EncryptionKey& key);
  bool VerifyPass(const UString& password, const TEncryptionParameters& parameters, TEncryptionKey& key,
                  int32_t keySizeInBytes) override;

  TBytes EncryptedVerifier;
  int32_t VerifierHashSizeBytes = 20;
  TBytes EncryptedVerifierHash;
  const char* ClassName() const noexcept override { return "TXls2003EncryptionVerifier"; }
};

// The UTF-16LE bytes of a text.
TBytes Utf16LEBytes(const UString& text);

}  // namespace dedodiv
