#pragma once
// The cipher settings and the abstract transform, hash and AES engine that
// the crypto provider (encryption_factory.h) hands out. Key derivation code
// stands on these without seeing the provider's streams.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "spreadsheet/core/object_base.h"

namespace dedodiv {

using TBytes = std::vector<uint8_t>;

enum class TCipherMode : int32_t { None = 0, CBC = 1, ECB = 2, OFB = 3, CFB = 4, CTS = 5 };
enum class TPaddingMode : int32_t { None = 1, Zeros = 3 };
enum class TCryptoStreamMode : int32_t { Read = 0, Write = 1 };

class ICryptoTransform {
 public:
  virtual ~ICryptoTransform() = default;
  virtual int32_t BlockSize() const = 0;
  // Decrypts count bytes of buffer in place; returns the bytes produced
  // (count, rounded up to whole blocks when final).
  virtual int32_t Decrypt(uint8_t* buffer, int32_t count, bool final) = 0;
  // Encrypts count bytes in place; capacity is the usable length of buffer.
  virtual int32_t Encrypt(uint8_t* buffer, int32_t count, int32_t capacity, bool final) = 0;
};

class THashAlgorithm : public TDedoDivObject {
 public:
  virtual int32_t HashSize() const = 0;  // bits
  virtual TBytes ComputeHash(std::span<const uint8_t> data) = 0;
};


class TAESEngine : public TDedoDivObject {
 public:
  virtual void SetKeySize(int32_t bits) = 0;
  virtual void SetMode(TCipherMode mode) = 0;
  virtual void SetPadding(TPaddingMode padding) = 0;
  virtual int32_t GetKeySize() const = 0;
  virtual TPaddingMode GetPadding() const = 0;
  virtual TCipherMode GetMode() const = 0;
  virtual std::shared_ptr<ICryptoTransform> CreateEncryptor(const TBytes& key, const TBytes& iv) = 0;
  virtual std::shared_ptr<ICryptoTransform> CreateDecryptor(const TBytes& key, const TBytes& iv) = 0;
};

}  // namespace dedodiv
