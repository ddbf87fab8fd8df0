// Reading encrypted Open XML packages: the "EncryptionInfo" stream in its
// standard and agile forms, the password check, and the segment-by-segment
// decryption of "EncryptedPackage".

#include "spreadsheet/xls/encrypted_package.h"

#include <algorithm>
#include <cstring>

#include "spreadsheet/core/crypto_stream.h"
#include "spreadsheet/core/encryption_factory.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/model/encryption_settings.h"
#include "spreadsheet/package/xml_reader.h"
#include "spreadsheet/xls/ole2_file.h"

namespace dedodiv {

namespace {

constexpr std::u16string_view PasswordKeyEncryptorNs = u"http://schemas.microsoft.com/office/2006/keyEncryptor/password";
// The published limit of the agile spin count.
constexpr int64_t MaxSpinCount = 10000000;
// "EncryptionInfo" streams are a few kilobytes; a larger one is refused
// before it is read.
constexpr int64_t MaxInfoSize = 1 << 20;

[[noreturn]] void NotSupported() { XlsMessages::ThrowException(TXlsErr::ErrNotSupportedEncryption); }
[[noreturn]] void InvalidPackage() { XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid); }

uint32_t Get32(const TBytes& data, int64_t pos) {
  if (pos < 0 || pos + 4 > int64_t(data.size())) InvalidPackage();
  const auto p = size_t(pos);
  return uint32_t(data[p]) | (uint32_t(data[p + 1]) << 8) | (uint32_t(data[p + 2]) << 16) |
         (uint32_t(data[p + 3]) << 24);
}

uint16_t Get16(const TBytes& data, int64_t pos) {
  if (pos < 0 || pos + 2 > int64_t(data.size())) InvalidPackage();
  return uint16_t(data[size_t(pos)] | (data[size_t(pos) + 1] << 8));
}

TBytes Slice(const TBytes& data, int64_t pos, int64_t count) {
  if (pos < 0 || count < 0 || pos + count > int64_t(data.size())) InvalidPackage();
  return TBytes(data.begin() + std::ptrdiff_t(pos), data.begin() + std::ptrdiff_t(pos + count));
}

// The selected stream of a compound file, whole.
TBytes ReadStream(TOle2File& file, int64_t limit) {
  const int64_t length = file.Length();
  if (length > limit) NotSupported();
  TBytes out(static_cast<size_t>(length));
  file.SetPosition(0);
  if (length > 0) file.Read(out.data(), length);
  return out;
}

// A decimal attribute; missing or not a number raises a conversion error.
int64_t IntAttribute(TXmlReader& reader, std::u16string_view name) {
  const UString& text = reader.GetAttribute(name);
  int64_t value = 0;
  // Eighteen digits always fit; a longer text is refused before any digit
  // is added up.
  bool ok = !text.empty() && text.size() <= 18;
  for (size_t i = 0; ok && i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c < u'0' || c > u'9')
      ok = false;
    else
      value = value * 10 + (c - u'0');
  }
  if (!ok) throw EConvertError(u"'" + text + u"' is not a valid integer value");
  return value;
}

TBytes Base64Attribute(TXmlReader& reader, std::u16string_view name) {
  return EncryptionFactory().FromBase64String(reader.GetAttribute(name));
}

void ReadAgileCipherParams(TXmlReader& reader, TEncryptionParameters& parameters, TEncryptionKey& key) {
  const int64_t saltSize = IntAttribute(reader, u"saltSize");
  const int64_t blockSize = IntAttribute(reader, u"blockSize");
  if (blockSize != 16) NotSupported();
  key.BlockSize = 16;
  const int64_t keyBits = IntAttribute(reader, u"keyBits");
  switch (keyBits) {
    case 128: parameters.Algorithm = TEncryptionAlgorithm::AES_128; break;
    case 192: parameters.Algorithm = TEncryptionAlgorithm::AES_192; break;
    case 256: parameters.Algorithm = TEncryptionAlgorithm::AES_256; break;
    default: NotSupported();
  }
  key.KeySizeInBytes = int32_t(keyBits / 8);
  if (reader.GetAttribute(u"cipherAlgorithm") != u"AES") NotSupported();
  const UString& chaining = reader.GetAttribute(u"cipherChaining");
  if (chaining == u"ChainingModeCBC") parameters.ChainingMode = TCipherMode::CBC;
  else if (chaining == u"ChainingModeCFB") parameters.ChainingMode = TCipherMode::CFB;
  else NotSupported();
  const UString& hash = reader.GetAttribute(u"hashAlgorithm");
  if (hash != u"SHA1" && hash != u"SHA-1" && hash != u"SHA256" && hash != u"SHA512") NotSupported();
  key.HashAlgorithmStr = hash;
  key.Salt = Base64Attribute(reader, u"saltValue");
  if (key.Salt.empty() || int64_t(key.Salt.size()) != saltSize) NotSupported();
}

std::shared_ptr<ICryptoTransform> Decryptor(TAESEngine& engine, const TEncryptionKey& key) {
  return engine.CreateDecryptor(key.Key, key.IV);
}

// Tries the passwords in turn (the load's, the default one, the handler's);
// an empty password stands for the default one.
void FindPassword(TEncryptionData& encryption, TEncryptionVerifier& verifier, const TEncryptionParameters& parameters,
                  TEncryptionKey& key, int32_t keySize) {
  encryption.FindReadPassword([&](const UString& password) {
    return verifier.VerifyPass(password.empty() ? UString(DefaultOpenPassword) : password, parameters, key, keySize);
  });
}

struct TPackageSource {
  std::unique_ptr<TMemoryStream> Bytes;  // when the compound file reads from our own copy
  std::unique_ptr<TOle2File> File;
  TBytes Info;
  // The bytes of "EncryptedPackage" when given directly.
  const TBytes* Package = nullptr;
};

int64_t PackageSize(TOle2File& file) {
  if (!file.SelectStream(u"EncryptedPackage", true)) InvalidPackage();
  const int64_t length = file.Length();
  if (length < 8) InvalidPackage();
  uint8_t head[8];
  file.SetPosition(0);
  file.Read(head, 8);
  uint64_t size = 0;
  for (int i = 7; i >= 0; --i) size = (size << 8) | head[i];
  // The package cannot be longer than the bytes that hold it.
  if (size > uint64_t(length - 8)) InvalidPackage();
  return int64_t(size);
}

// Checks the agile integrity value: an HMAC-SHA1 over the whole stream
// "EncryptedPackage". A mismatch is traced; the package still opens.
void CheckIntegrity(TOle2File& file, TAgileEncryptionKey& dataKey, TAESEngine& engine, const TBytes& encryptedHmacKey,
                    const TBytes& encryptedHmacValue) {
  if (encryptedHmacKey.empty() || encryptedHmacValue.empty() || dataKey.HashSizeBytes() != 20) return;
  const TBytes savedIV = dataKey.IV;
  dataKey.CalcDataIV(TAgileEncryptionKey::IntegrityKeyBlockKey());
  const TBytes hmacKey = TEncryptionVerifier::DecryptBytes(encryptedHmacKey, Decryptor(engine, dataKey), 20);
  dataKey.CalcDataIV(TAgileEncryptionKey::IntegrityValueBlockKey());
  const TBytes hmacValue = TEncryptionVerifier::DecryptBytes(encryptedHmacValue, Decryptor(engine, dataKey), 20);
  dataKey.IV = savedIV;
  if (!file.SelectStream(u"EncryptedPackage", true)) return;
  file.SetPosition(0);
  // The compound file as a stream for the HMAC, read front to back.
  class TSelectedStream : public TStream {
   public:
    explicit TSelectedStream(TOle2File& f) : F(f), Left(f.Length()) {}
    int64_t Read(void* buffer, int64_t count) override {
      const int64_t n = std::min(count, Left);
      if (n <= 0) return 0;
      F.Read(static_cast<uint8_t*>(buffer), n);
      Left -= n;
      return n;
    }
    int64_t Write(const void*, int64_t) override { return 0; }
    int64_t Seek(int64_t, TSeekOrigin) override { return 0; }

   private:
    TOle2File& F;
    int64_t Left;
  } whole(file);
  const TBytes actual = EncryptionFactory().CreateHMACSHA1(hmacKey)->ComputeHash(whole);
  if (actual != hmacValue && TDedoDivTrace::Get_HasListeners())
    TDedoDivTrace::Write(std::make_unique<TDedoDivErrorInfo>(
        TDedoDivError::Undefined,
        u"The integrity value of the encrypted package does not match its contents; the package may have been "
        u"changed after it was encrypted."));
}

std::unique_ptr<TStream> DecryptSource(TPackageSource source, TEncryptionData& encryption) {
  const TBytes& info = source.Info;
  const uint16_t major = Get16(info, 0);
  const uint16_t minor = Get16(info, 2);
  const uint32_t flags = Get32(info, 4);
  TOle2File& file = *source.File;

  if ((major == 3 || major == 4) && minor == 2) {
    // Standard encryption.
    if (flags == 0x10) NotSupported();
    const int64_t headerSize = Get32(info, 8);
    if (headerSize < 32 || 12 + headerSize > int64_t(info.size())) InvalidPackage();
    const uint32_t algorithm = Get32(info, 12 + 8);
    TEncryptionAlgorithm alg = TEncryptionAlgorithm::AES_128;
    switch (algorithm) {
      case 0x660E: alg = TEncryptionAlgorithm::AES_128; break;
      case 0x660F: alg = TEncryptionAlgorithm::AES_192; break;
      case 0x6610: alg = TEncryptionAlgorithm::AES_256; break;
      default: XlsMessages::ThrowException(TXlsErr::ErrFileIsNotSupported);
    }
    const TEncryptionParameters parameters = TEncryptionParameters::CreateStandard(alg);
    const int64_t v = 12 + headerSize;
    const uint32_t saltSize = Get32(info, v);
    if (saltSize != 16) NotSupported();
    TStandardEncryptionVerifier verifier;
    verifier.EncryptedVerifier = Slice(info, v + 20, 16);
    verifier.VerifierHashSizeBytes = int32_t(Get32(info, v + 36));
    verifier.EncryptedVerifierHash = Slice(info, v + 40, 32);
    auto key = std::make_unique<TStandardEncryptionKey>(Slice(info, v + 4, 16),
                                                        TEncryptionUtils::CalcKeySizeInBits(parameters) / 8);
    FindPassword(encryption, verifier, parameters, *key, -1);
    const int64_t size = PackageSize(file);
    std::unique_ptr<TAESEngine> engine = TEncryptionUtils::CreateEngine(parameters);
    std::shared_ptr<ICryptoTransform> decryptor = engine->CreateDecryptor(key->Key, key->IV);
    return std::make_unique<TXlsxCryptoStreamReader>(std::move(source.Bytes), std::move(source.File), size,
                                                     std::move(engine), std::move(decryptor), std::move(key));
  }

  if (major != 4 || minor != 4 || flags != 0x40) NotSupported();
  // Agile encryption: an XML descriptor after the first 8 bytes.
  TMemoryStream xml;
  xml.WriteAll(info.data() + 8, int64_t(info.size()) - 8);
  xml.SetPosition(0);
  TXmlReader reader(xml);
  TEncryptionParameters dataParameters = TEncryptionParameters::Create();
  TEncryptionParameters passwordParameters = TEncryptionParameters::Create();
  auto dataKey = std::make_unique<TAgileEncryptionKey>();
  TAgileEncryptionKey passwordKey;
  TAgileEncryptionVerifier verifier;
  TBytes hmacKey, hmacValue;
  bool haveKeyData = false, havePasswordKey = false;
  while (reader.Read()) {
    if (reader.AtEndElement()) continue;
    const UString& name = reader.LocalName();
    if (name == u"keyData" && !haveKeyData) {
      ReadAgileCipherParams(reader, dataParameters, *dataKey);
      haveKeyData = true;
    } else if (name == u"dataIntegrity" && hmacKey.empty()) {
      hmacKey = Base64Attribute(reader, u"encryptedHmacKey");
      hmacValue = Base64Attribute(reader, u"encryptedHmacValue");
    } else if (name == u"encryptedKey" && !havePasswordKey && reader.NamespaceURI() == PasswordKeyEncryptorNs) {
      const int64_t spinCount = IntAttribute(reader, u"spinCount");
      if (spinCount > MaxSpinCount) NotSupported();
      passwordKey.SpinCount = int32_t(spinCount);
      ReadAgileCipherParams(reader, passwordParameters, passwordKey);
      verifier.EncryptedVerifierHashInput = Base64Attribute(reader, u"encryptedVerifierHashInput");
      verifier.EncryptedVerifierHashValue = Base64Attribute(reader, u"encryptedVerifierHashValue");
      verifier.EncryptedKeyValue = Base64Attribute(reader, u"encryptedKeyValue");
      havePasswordKey = true;
    }
  }
  // Without the package key's settings or a password key there is nothing
  // a password can open (a file encrypted for certificates only).
  if (!haveKeyData || !havePasswordKey) NotSupported();
  FindPassword(encryption, verifier, passwordParameters, passwordKey, dataKey->KeySizeInBytes);
  dataKey->Key = passwordKey.Key;
  dataKey->Password = passwordKey.Password;
  dataKey->CalcDataIV(0u);
  std::unique_ptr<TAESEngine> engine = TEncryptionUtils::CreateEngine(dataParameters);
  const int64_t size = PackageSize(file);
  CheckIntegrity(file, *dataKey, *engine, hmacKey, hmacValue);
  return std::make_unique<TXlsxCryptoStreamReader>(std::move(source.Bytes), std::move(source.File), size,
                                                   std::move(engine), nullptr, std::move(dataKey));
}

}  // namespace

// --- Verifiers ---

bool TStandardEncryptionVerifier::VerifyPass(const UString& password, const TEncryptionParameters& parameters,
                                             TEncryptionKey& key, int32_t) {
  FillPassword(password, key);
  key.CalcKey(TStandardEncryptionKey::BlockKey(), TBytes());
  std::unique_ptr<TAESEngine> engine = TEncryptionUtils::CreateEngine(parameters);
  std::shared_ptr<ICryptoTransform> decryptor = engine->CreateDecryptor(key.Key, key.IV);
  const TBytes verifier = DecryptBytes(EncryptedVerifier, decryptor, -1);
  const TBytes hash = DecryptBytes(EncryptedVerifierHash, decryptor, -1);
  const TBytes expected = EncryptionFactory().CreateSHA(160)->ComputeHash(verifier);
  // The whole SHA-1 is compared whatever size the file states: a smaller
  // count would let wrong passwords through.
  if (hash.size() < 20 || verifier.size() < 16) return false;
  return std::equal(expected.begin(), expected.begin() + 20, hash.begin());
}

bool TAgileEncryptionVerifier::VerifyPass(const UString& password, const TEncryptionParameters& parameters,
                                          TEncryptionKey& key, int32_t keySizeInBytes) {
  FillPassword(password, key);
  std::unique_ptr<TAESEngine> engine = TEncryptionUtils::CreateEngine(parameters);
  key.CalcKey(TAgileEncryptionKey::VerifierHashInputBlockKey(), TBytes());
  const TBytes input =
      DecryptBytes(EncryptedVerifierHashInput, Decryptor(*engine, key), int32_t(key.Salt.size()));
  key.CalcKey(TAgileEncryptionKey::VerifierHashValueBlockKey(), TBytes());
  const int32_t hashSize = key.HashSizeBytes();
  const TBytes value = DecryptBytes(EncryptedVerifierHashValue, Decryptor(*engine, key), hashSize);
  if (input.size() != key.Salt.size() || value.size() != size_t(hashSize) || key.Hash(input) != value) return false;
  key.CalcKey(TAgileEncryptionKey::VerifierKeyValueBlockKey(), TBytes());
  TBytes packageKey = DecryptBytes(EncryptedKeyValue, Decryptor(*engine, key), keySizeInBytes);
  if (keySizeInBytes <= 0 || packageKey.size() != size_t(keySizeInBytes)) NotSupported();
  key.Key = std::move(packageKey);
  return true;
}

// --- TXlsxCryptoStreamReader ---

TXlsxCryptoStreamReader::TXlsxCryptoStreamReader(std::unique_ptr<TMemoryStream> source,
                                                 std::unique_ptr<TOle2File> dataStream, int64_t size,
                                                 std::unique_ptr<TAESEngine> engine,
                                                 std::shared_ptr<ICryptoTransform> decryptor,
                                                 std::unique_ptr<TEncryptionKey> key)
    : FSource(std::move(source)),
      FStreamLen(size),
      CurrentSegment(SegmentSize + 16),
      DataStream(std::move(dataStream)),
      Decryptor(std::move(decryptor)),
      EncEngine(std::move(engine)),
      Key(std::move(key)) {
  DataStream->SelectStream(u"EncryptedPackage");
}

TXlsxCryptoStreamReader::~TXlsxCryptoStreamReader() = default;

void TXlsxCryptoStreamReader::ReadSegment(int64_t segment) {
  if (segment == CurrentSegmentNo) return;
  const int64_t at = segment * SegmentSize + 8;
  const int64_t n = std::min<int64_t>(SegmentSize, DataStream->Length() - at);
  if (n <= 0) InvalidPackage();
  CurrentSegmentNo = -1;
  DataStream->SetPosition(at);
  DataStream->Read(CurrentSegment.data(), n);
  std::shared_ptr<ICryptoTransform> decryptor = Decryptor;
  if (!decryptor) {
    if (segment > int64_t(UINT32_MAX)) InvalidPackage();
    Key->CalcDataIV(uint32_t(segment));
    decryptor = EncEngine->CreateDecryptor(Key->Key, Key->IV);
  }
  // A last segment cut short of a whole block is decrypted as if filled up.
  decryptor->Decrypt(CurrentSegment.data(), int32_t(n), true);
  CurrentSegmentNo = segment;
}

int64_t TXlsxCryptoStreamReader::Read(void* buffer, int64_t count) {
  if (!buffer || count <= 0) return 0;
  count = std::min(count, FStreamLen - FPosition);
  if (count <= 0) return 0;
  auto* out = static_cast<uint8_t*>(buffer);
  int64_t done = 0;
  while (done < count) {
    const int64_t p = FPosition + done;
    ReadSegment(p / SegmentSize);
    const int64_t inSegment = p % SegmentSize;
    const int64_t n = std::min<int64_t>(count - done, SegmentSize - inSegment);
    std::memcpy(out + done, CurrentSegment.data() + inSegment, size_t(n));
    done += n;
  }
  FPosition += count;
  return count;
}

int64_t TXlsxCryptoStreamReader::Write(const void*, int64_t) { XlsMessages::ThrowException(TXlsErr::ErrInternal); }

void TXlsxCryptoStreamReader::SetPosition(int64_t position) {
  if (position < 0) throw EGeneralException(XlsMessages::GetString(TXlsErr::ErrExcelInvalid));
  if (position > FStreamLen)
    throw EGeneralException(XlsMessages::GetString(TXlsErr::ErrEofReached, {position - FStreamLen}));
  FPosition = position;
}

int64_t TXlsxCryptoStreamReader::Seek(int64_t offset, TSeekOrigin origin) {
  switch (origin) {
    case TSeekOrigin::soBeginning: SetPosition(offset); break;
    case TSeekOrigin::soCurrent: SetPosition(FPosition + offset); break;
    case TSeekOrigin::soEnd: SetPosition(FStreamLen + offset); break;
  }
  return FPosition;
}

// --- EncryptedDocReader ---

bool EncryptedDocReader::IsValidFile(TStream& stream) {
  const int64_t start = stream.Position();
  bool valid = false;
  {
    TOle2File file(stream, true);
    valid = !file.NotOleDoc() && file.SelectStream(u"EncryptionInfo", true) &&
            file.SelectStream(u"EncryptedPackage", true);
  }
  stream.SetPosition(start);
  return valid;
}

std::unique_ptr<TStream> EncryptedDocReader::Decrypt(TStream& stream, TEncryptionData& encryption) {
  TPackageSource source;
  source.File = std::make_unique<TOle2File>(stream);
  if (!source.File->SelectStream(u"EncryptionInfo", true)) InvalidPackage();
  source.Info = ReadStream(*source.File, MaxInfoSize);
  return DecryptSource(std::move(source), encryption);
}

std::unique_ptr<TStream> EncryptedDocReader::Decrypt(const std::vector<uint8_t>& encryptionInfo,
                                                     const std::vector<uint8_t>& encryptedPackage,
                                                     TEncryptionData& encryption) {
  if (int64_t(encryptionInfo.size()) > MaxInfoSize) NotSupported();
  // A compound file of the two streams, made with the writer's template.
  std::vector<uint8_t> image = TXlsxCryptoStreamWriter::GetEmptyEncryptedFile();
  auto replace = [](std::vector<uint8_t>& bytes, const UString& name, const std::vector<uint8_t>& content) {
    TMemoryStream in;
    in.WriteAll(bytes.data(), int64_t(bytes.size()));
    in.SetPosition(0);
    TMemoryStream out;
    TOle2File file(in);
    file.PrepareForWrite(out, name, {});
    file.WriteRaw(content.data(), content.size());
    file.FinishStream();
    bytes = out.Data();
  };
  replace(image, u"EncryptionInfo", encryptionInfo);
  replace(image, u"EncryptedPackage", encryptedPackage);
  TPackageSource source;
  source.Bytes = std::make_unique<TMemoryStream>();
  source.Bytes->WriteAll(image.data(), int64_t(image.size()));
  source.Bytes->SetPosition(0);
  source.File = std::make_unique<TOle2File>(*source.Bytes);
  source.File->SelectStream(u"EncryptionInfo");
  // The rewriter pads a short stream with zeros; the given bytes count.
  source.Info = encryptionInfo;
  return DecryptSource(std::move(source), encryption);
}

}  // namespace dedodiv
