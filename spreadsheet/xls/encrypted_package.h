#pragma once
// Encrypted Open XML packages: a compound file with the streams
// "EncryptionInfo" (how the package was encrypted and how to check a
// password) and "EncryptedPackage" (an 8-byte size, then the zip package in
// separately encrypted 4,096-byte segments).
//
// EncryptedDocReader reads the ECMA-376 standard form (binary, AES-ECB) and
// the agile form (an XML descriptor, AES-CBC or CFB with an IV per segment),
// finds the password (the formats' default one, the load's, the password
// handler's) and returns a stream over the decrypted package that deciphers
// one segment at a time. TXlsxCryptoStreamWriter takes a package as it is
// written and, on FinishEncryption, writes it encrypted with agile
// encryption (AES-CBC, SHA-1, 100,000 spins, an HMAC-SHA1 integrity value)
// into a compound file with the data-space streams the format prescribes.
//
// Every size and count in "EncryptionInfo" is checked against the bytes
// present before it is used; the agile descriptor is read with the XML
// reader, its elements found by name wherever they stand.

#include <cstdint>
#include <memory>
#include <vector>

#include "spreadsheet/core/streams.h"
#include "spreadsheet/records/encryption_keys.h"

namespace dedodiv {

class TEncryptionData;
class TOle2File;
class TProtection;

class TStandardEncryptionVerifier : public TEncryptionVerifier {
 public:
  bool VerifyPass(const UString& password, const TEncryptionParameters& parameters, TEncryptionKey& key,
                  int32_t keySizeInBytes) override;
  TBytes EncryptedVerifier;
  int32_t VerifierHashSizeBytes = 20;
  TBytes EncryptedVerifierHash;
  const char* ClassName() const noexcept override { return "TStandardEncryptionVerifier"; }
};

class TAgileEncryptionVerifier : public TEncryptionVerifier {
 public:
  // True when the password is right; the key's Key is then the package key.
  bool VerifyPass(const UString& password, const TEncryptionParameters& parameters, TEncryptionKey& key,
                  int32_t keySizeInBytes) override;
  TBytes EncryptedVerifierHashValue;
  TBytes EncryptedVerifierHashInput;
  TBytes EncryptedKeyValue;
  const char* ClassName() const noexcept override { return "TAgileEncryptionVerifier"; }
};

// Reads the decrypted package; owns the compound file, the engine and the key.
class TXlsxCryptoStreamReader : public TStream {
 public:
  static constexpr int32_t SegmentSize = 4096;
  TXlsxCryptoStreamReader(std::unique_ptr<TMemoryStream> source, std::unique_ptr<TOle2File> dataStream,
                          int64_t size, std::unique_ptr<TAESEngine> engine,
                          std::shared_ptr<ICryptoTransform> decryptor, std::unique_ptr<TEncryptionKey> key);
  ~TXlsxCryptoStreamReader() override;
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t Size() override { return FStreamLen; }

 private:
  void ReadSegment(int64_t segment);
  void SetPosition(int64_t position);
  std::unique_ptr<TMemoryStream> FSource;
  int64_t FStreamLen;
  int64_t FPosition = 0;
  std::vector<uint8_t> CurrentSegment;
  int64_t CurrentSegmentNo = -1;
  std::unique_ptr<TOle2File> DataStream;
  std::shared_ptr<ICryptoTransform> Decryptor;
  std::unique_ptr<TAESEngine> EncEngine;
  std::unique_ptr<TEncryptionKey> Key;
};

class EncryptedDocReader {
 public:
  // True when the stream holds a compound file with both streams; the
  // stream goes back to where it stood.
  static bool IsValidFile(TStream& stream);
  // Checks the password and returns the decrypted package. The encryption
  // state gives the load's password and handler; its ReadPassword becomes
  // the password that opened the file (empty for the default one).
  static std::unique_ptr<TStream> Decrypt(TStream& stream, TEncryptionData& encryption);
  // The decrypted package of "EncryptionInfo" and "EncryptedPackage" bytes
  // given directly (the fuzz target's way in).
  static std::unique_ptr<TStream> Decrypt(const std::vector<uint8_t>& encryptionInfo,
                                          const std::vector<uint8_t>& encryptedPackage, TEncryptionData& encryption);
};

// Receives a package (position 0 is the package's first byte) and writes it
// encrypted on FinishEncryption; the target receives nothing before that.
class TXlsxCryptoStreamWriter : public TStream {
 public:
  TXlsxCryptoStreamWriter(TStream& targetStream, const TProtection& protection);
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t Size() override { return WorkingStream.Size() - WorkStreamZeroPos; }
  void FinishEncryption();

  // The compound file that holds the data-space streams and two empty
  // streams "EncryptionInfo" and "EncryptedPackage".
  static std::vector<uint8_t> GetEmptyEncryptedFile();

 private:
  static constexpr int64_t WorkStreamZeroPos = 8;
  TMemoryStream WorkingStream;
  const TProtection& Protection;
  TStream& TargetStream;
};

}  // namespace dedodiv
