// Writing encrypted Open XML packages with agile encryption, and the
// compound file that holds them: a small template with the data-space
// streams the format prescribes and two placeholder streams, built here from
// the published layouts, into which the rewriter puts "EncryptionInfo" and
// "EncryptedPackage".

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/utf.h"
#include "spreadsheet/core/base64_uri.h"
#include "spreadsheet/core/crypto_stream.h"
#include "spreadsheet/core/encryption_factory.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/model/protection.h"
#include "spreadsheet/xls/encrypted_package.h"
#include "spreadsheet/xls/ole2_file.h"

namespace dedodiv {

namespace {

constexpr uint32_t FreeSect = 0xFFFFFFFF;
constexpr uint32_t EndOfChain = 0xFFFFFFFE;
constexpr uint32_t FatSect = 0xFFFFFFFD;
constexpr uint32_t NoStream = 0xFFFFFFFF;

void Put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

void Set32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (size_t i = 0; i < 4; ++i) out[at + i] = uint8_t(v >> (8 * i));
}

// A length-prefixed UTF-16LE text padded to a multiple of 4 bytes.
void PutPaddedText(std::vector<uint8_t>& out, std::u16string_view text) {
  Put32(out, uint32_t(text.size() * 2));
  for (char16_t c : text) Put16(out, uint16_t(c));
  if (text.size() % 2 != 0) Put16(out, 0);
}

void PutVersions(std::vector<uint8_t>& out) {
  for (int i = 0; i < 3; ++i) {
    Put16(out, 1);
    Put16(out, 0);
  }
}

std::vector<uint8_t> VersionStream() {
  std::vector<uint8_t> out;
  PutPaddedText(out, u"Microsoft.Container.DataSpaces");
  PutVersions(out);
  return out;
}

std::vector<uint8_t> DataSpaceMapStream() {
  std::vector<uint8_t> entry;
  Put32(entry, 1);  // one reference component
  Put32(entry, 0);  // a stream
  PutPaddedText(entry, u"EncryptedPackage");
  PutPaddedText(entry, u"StrongEncryptionDataSpace");
  std::vector<uint8_t> out;
  Put32(out, 8);
  Put32(out, 1);
  Put32(out, uint32_t(entry.size() + 4));
  out.insert(out.end(), entry.begin(), entry.end());
  return out;
}

std::vector<uint8_t> DataSpaceDefinitionStream() {
  std::vector<uint8_t> out;
  Put32(out, 8);
  Put32(out, 1);
  PutPaddedText(out, u"StrongEncryptionTransform");
  return out;
}

std::vector<uint8_t> PrimaryTransformStream() {
  std::vector<uint8_t> out;
  std::vector<uint8_t> id;
  PutPaddedText(id, u"{FF9A3F03-56EF-4613-BDD5-5A41C1D07246}");
  Put32(out, uint32_t(8 + id.size()));  // the bytes before the transform's name
  Put32(out, 1);
  out.insert(out.end(), id.begin(), id.end());
  PutPaddedText(out, u"Microsoft.Container.EncryptionTransform");
  PutVersions(out);
  Put32(out, 0);  // no encryption name
  Put32(out, 0);  // block size
  Put32(out, 0);  // cipher mode
  Put32(out, 4);  // reserved
  return out;
}

struct TCfbEntry {
  UString Name;
  uint8_t Type = 2;  // 1 storage, 2 stream, 5 root
  std::vector<uint8_t> Data;
  std::vector<int32_t> Children;
  uint32_t Left = NoStream, Right = NoStream, Child = NoStream;
  uint32_t Start = EndOfChain;
};

// Compound-file order of names: shorter first, then by upper-case code units.
bool NameLess(const UString& a, const UString& b) {
  if (a.size() != b.size()) return a.size() < b.size();
  for (size_t i = 0; i < a.size(); ++i) {
    const char16_t x = a[i] >= u'a' && a[i] <= u'z' ? char16_t(a[i] - 32) : a[i];
    const char16_t y = b[i] >= u'a' && b[i] <= u'z' ? char16_t(b[i] - 32) : b[i];
    if (x != y) return x < y;
  }
  return false;
}

// A balanced search tree over the sorted children; returns its root.
uint32_t BuildTree(std::vector<TCfbEntry>& entries, const std::vector<int32_t>& sorted, size_t from, size_t to) {
  if (from >= to) return NoStream;
  const size_t mid = (from + to) / 2;
  TCfbEntry& e = entries[size_t(sorted[mid])];
  e.Left = BuildTree(entries, sorted, from, mid);
  e.Right = BuildTree(entries, sorted, mid + 1, to);
  return uint32_t(sorted[mid]);
}

// A small compound file (512-byte sectors, one FAT sector): streams under
// 4,096 bytes live in the mini stream.
std::vector<uint8_t> BuildCompoundFile(std::vector<TCfbEntry> entries) {
  constexpr size_t Sector = 512;
  for (TCfbEntry& e : entries) {
    std::vector<int32_t> sorted = e.Children;
    std::sort(sorted.begin(), sorted.end(),
              [&](int32_t a, int32_t b) { return NameLess(entries[size_t(a)].Name, entries[size_t(b)].Name); });
    e.Child = BuildTree(entries, sorted, 0, sorted.size());
  }
  // The mini stream and its MiniFAT.
  std::vector<uint8_t> mini;
  std::vector<uint32_t> miniFat;
  for (TCfbEntry& e : entries) {
    if (e.Type != 2 || e.Data.size() >= 4096 || e.Data.empty()) continue;
    const size_t first = mini.size() / 64;
    const size_t count = (e.Data.size() + 63) / 64;
    e.Start = uint32_t(first);
    for (size_t i = 0; i < count; ++i) miniFat.push_back(i + 1 < count ? uint32_t(first + i + 1) : EndOfChain);
    mini.insert(mini.end(), e.Data.begin(), e.Data.end());
    mini.resize((first + count) * 64, 0);
  }
  std::vector<std::vector<uint8_t>> sectors;  // after the header
  std::vector<uint32_t> fat;
  auto addChain = [&](const std::vector<uint8_t>& data) {
    const uint32_t first = uint32_t(sectors.size());
    const size_t count = (data.size() + Sector - 1) / Sector;
    for (size_t i = 0; i < count; ++i) {
      std::vector<uint8_t> s(Sector, 0);
      std::copy_n(data.begin() + std::ptrdiff_t(i * Sector), std::min(Sector, data.size() - i * Sector), s.begin());
      sectors.push_back(std::move(s));
      fat.push_back(i + 1 < count ? uint32_t(first + i + 1) : EndOfChain);
    }
    return count == 0 ? EndOfChain : first;
  };
  sectors.emplace_back(Sector, 0xFF);  // the FAT, filled at the end
  fat.push_back(FatSect);
  std::vector<uint8_t> miniFatBytes;
  for (uint32_t v : miniFat) Put32(miniFatBytes, v);
  miniFatBytes.resize((miniFatBytes.size() + Sector - 1) / Sector * Sector, 0xFF);
  const uint32_t miniFatStart = addChain(miniFatBytes);
  entries[0].Start = addChain(mini);
  entries[0].Data.assign(mini.size(), 0);  // for the size only
  for (TCfbEntry& e : entries)
    if (e.Type == 2 && e.Data.size() >= 4096) e.Start = addChain(e.Data);
  std::vector<uint8_t> dir;
  for (const TCfbEntry& e : entries) {
    std::vector<uint8_t> d(128, 0);
    for (size_t i = 0; i < e.Name.size() && i < 31; ++i) {
      d[i * 2] = uint8_t(e.Name[i]);
      d[i * 2 + 1] = uint8_t(e.Name[i] >> 8);
    }
    d[64] = uint8_t((e.Name.size() + 1) * 2);
    d[66] = e.Type;
    d[67] = 1;  // black
    Set32(d, 68, e.Left);
    Set32(d, 72, e.Right);
    Set32(d, 76, e.Child);
    Set32(d, 116, e.Type == 1 ? 0 : e.Start);
    Set32(d, 120, e.Type == 1 ? 0 : uint32_t(e.Data.size()));
    dir.insert(dir.end(), d.begin(), d.end());
  }
  while (dir.size() % Sector != 0) {
    std::vector<uint8_t> d(128, 0);
    Set32(d, 68, NoStream);
    Set32(d, 72, NoStream);
    Set32(d, 76, NoStream);
    dir.insert(dir.end(), d.begin(), d.end());
  }
  const uint32_t dirStart = addChain(dir);
  if (fat.size() > Sector / 4) XlsMessages::ThrowException(TXlsErr::ErrInternal);
  for (size_t i = 0; i < fat.size(); ++i) Set32(sectors[0], i * 4, fat[i]);
  std::vector<uint8_t> out(Sector, 0);
  static const uint8_t Signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  std::memcpy(out.data(), Signature, 8);
  out[24] = 0x3E;  // minor version
  out[26] = 3;     // major version
  out[28] = 0xFE;
  out[29] = 0xFF;
  out[30] = 9;  // 512-byte sectors
  out[32] = 6;  // 64-byte mini sectors
  Set32(out, 44, 1);  // FAT sectors
  Set32(out, 48, dirStart);
  Set32(out, 56, 4096);
  Set32(out, 60, miniFat.empty() ? EndOfChain : miniFatStart);
  Set32(out, 64, uint32_t(miniFatBytes.size() / Sector));
  Set32(out, 68, EndOfChain);
  Set32(out, 72, 0);
  for (size_t i = 1; i < 109; ++i) Set32(out, 76 + i * 4, FreeSect);
  for (const auto& s : sectors) out.insert(out.end(), s.begin(), s.end());
  return out;
}

// Replaces one stream of the root in a compound file.
std::vector<uint8_t> ReplaceStream(const std::vector<uint8_t>& image, const UString& name, TStream& content) {
  TMemoryStream in;
  in.WriteAll(image.data(), int64_t(image.size()));
  in.SetPosition(0);
  TMemoryStream out;
  TOle2File file(in);
  file.PrepareForWrite(out, name, {});
  std::vector<uint8_t> piece(8192);
  for (;;) {
    const int64_t n = content.Read(piece.data(), int64_t(piece.size()));
    if (n <= 0) break;
    file.WriteRaw(piece.data(), size_t(n));
  }
  file.FinishStream();
  return out.Data();
}

std::string Base64(const TBytes& bytes) { return platform::Utf16ToUtf8(ToBase64String(bytes)); }

std::string CipherParams(const TEncryptionParameters& parameters, const TEncryptionKey& key) {
  std::string chaining;
  switch (parameters.ChainingMode) {
    case TCipherMode::CBC: chaining = "ChainingModeCBC"; break;
    case TCipherMode::CFB: chaining = "ChainingModeCFB"; break;
    default: XlsMessages::ThrowException(TXlsErr::ErrNotSupportedEncryption);
  }
  return " saltSize=\"" + std::to_string(key.Salt.size()) + "\" blockSize=\"" + std::to_string(key.BlockSize) +
         "\" keyBits=\"" + std::to_string(key.KeySizeInBytes * 8) + "\" hashSize=\"" +
         std::to_string(key.HashSizeBytes()) + "\" cipherAlgorithm=\"AES\" cipherChaining=\"" + chaining +
         "\" hashAlgorithm=\"SHA1\" saltValue=\"" + Base64(key.Salt) + "\"";
}

}  // namespace

std::vector<uint8_t> TXlsxCryptoStreamWriter::GetEmptyEncryptedFile() {
  static const std::vector<uint8_t> file = [] {
    std::vector<TCfbEntry> e(11);
    e[0] = {u"Root Entry", 5, {}, {1, 2, 3}};
    e[1] = {u"EncryptionInfo", 2, std::vector<uint8_t>(4096, 0), {}};
    e[2] = {u"EncryptedPackage", 2, std::vector<uint8_t>(4096, 0), {}};
    e[3] = {u"\x06" u"DataSpaces", 1, {}, {4, 5, 6, 8}};
    e[4] = {u"Version", 2, VersionStream(), {}};
    e[5] = {u"DataSpaceMap", 2, DataSpaceMapStream(), {}};
    e[6] = {u"DataSpaceInfo", 1, {}, {7}};
    e[7] = {u"StrongEncryptionDataSpace", 2, DataSpaceDefinitionStream(), {}};
    e[8] = {u"TransformInfo", 1, {}, {9}};
    e[9] = {u"StrongEncryptionTransform", 1, {}, {10}};
    e[10] = {u"\x06" u"Primary", 2, PrimaryTransformStream(), {}};
    return BuildCompoundFile(std::move(e));
  }();
  return file;
}

TXlsxCryptoStreamWriter::TXlsxCryptoStreamWriter(TStream& targetStream, const TProtection& protection)
    : Protection(protection), TargetStream(targetStream) {
  const uint8_t zeros[8] = {};
  WorkingStream.WriteAll(zeros, 8);
}

int64_t TXlsxCryptoStreamWriter::Read(void* buffer, int64_t count) { return WorkingStream.Read(buffer, count); }

int64_t TXlsxCryptoStreamWriter::Write(const void* buffer, int64_t count) {
  // The size header cannot be written over.
  if (WorkingStream.Position() < WorkStreamZeroPos) WorkingStream.SetPosition(WorkStreamZeroPos);
  return WorkingStream.Write(buffer, count);
}

int64_t TXlsxCryptoStreamWriter::Seek(int64_t offset, TSeekOrigin origin) {
  switch (origin) {
    case TSeekOrigin::soBeginning: WorkingStream.Seek(offset + WorkStreamZeroPos, origin); break;
    case TSeekOrigin::soCurrent:
    case TSeekOrigin::soEnd: WorkingStream.Seek(offset, origin); break;
  }
  return std::max<int64_t>(0, WorkingStream.Position() - WorkStreamZeroPos);
}

void TXlsxCryptoStreamWriter::FinishEncryption() {
  if (int64_t(Protection.OpenPassword.size()) > MaxStrongPasswordLength)
    XlsMessages::ThrowException(TXlsErr::ErrPasswordTooLong, {MaxStrongPasswordLength + 1});
  TEncryptionParameters parameters = TEncryptionParameters::Create();
  parameters.Algorithm = Protection.EncryptionAlgorithmXlsx;
  parameters.ChainingMode = TCipherMode::CBC;
  parameters.Padding = TPaddingMode::Zeros;
  std::unique_ptr<TAESEngine> engine = TEncryptionUtils::CreateEngine(parameters);
  const int32_t keySize = TEncryptionUtils::CalcKeySizeInBits(parameters) / 8;
  std::unique_ptr<TAgileEncryptionKey> dataKey = TAgileEncryptionKey::CreateForWriting(UString(), keySize);
  dataKey->Key = TEncryptionUtils::GetRandom(keySize);
  std::unique_ptr<TAgileEncryptionKey> passwordKey =
      TAgileEncryptionKey::CreateForWriting(Protection.OpenPassword, keySize);

  // The size header, then each 4,096-byte segment encrypted on its own.
  const uint64_t size = uint64_t(WorkingStream.Size() - WorkStreamZeroPos);
  std::vector<uint8_t> package(WorkingStream.Data());
  for (int i = 0; i < 8; ++i) package[size_t(i)] = uint8_t(size >> (8 * i));
  std::vector<uint8_t> encrypted(package.begin(), package.begin() + 8);
  encrypted.reserve(package.size() + 16);
  std::vector<uint8_t> segment(TXlsxCryptoStreamReader::SegmentSize + 16);
  uint32_t n = 0;
  for (size_t at = 8; at < package.size(); at += TXlsxCryptoStreamReader::SegmentSize, ++n) {
    const size_t count = std::min<size_t>(TXlsxCryptoStreamReader::SegmentSize, package.size() - at);
    std::memcpy(segment.data(), package.data() + at, count);
    dataKey->CalcDataIV(n);
    const int32_t out = engine->CreateEncryptor(dataKey->Key, dataKey->IV)
                            ->Encrypt(segment.data(), int32_t(count), int32_t(segment.size()), true);
    encrypted.insert(encrypted.end(), segment.begin(), segment.begin() + out);
  }
  package.clear();
  package.shrink_to_fit();

  // The descriptor.
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
      "<encryption xmlns=\"http://schemas.microsoft.com/office/2006/encryption\" "
      "xmlns:p=\"http://schemas.microsoft.com/office/2006/keyEncryptor/password\">";
  xml += "<keyData" + CipherParams(parameters, *dataKey) + "/>";
  {
    const TBytes hmacKey = TEncryptionUtils::GetRandom(dataKey->HashSizeBytes());
    dataKey->CalcDataIV(TAgileEncryptionKey::IntegrityKeyBlockKey());
    const TBytes encryptedHmacKey =
        TEncryptionVerifier::EncryptBytes(hmacKey, engine->CreateEncryptor(dataKey->Key, dataKey->IV));
    TMemoryStream whole;
    whole.WriteAll(encrypted.data(), int64_t(encrypted.size()));
    whole.SetPosition(0);
    const TBytes hmac = EncryptionFactory().CreateHMACSHA1(hmacKey)->ComputeHash(whole);
    dataKey->CalcDataIV(TAgileEncryptionKey::IntegrityValueBlockKey());
    const TBytes encryptedHmac =
        TEncryptionVerifier::EncryptBytes(hmac, engine->CreateEncryptor(dataKey->Key, dataKey->IV));
    xml += "<dataIntegrity encryptedHmacKey=\"" + Base64(encryptedHmacKey) + "\" encryptedHmacValue=\"" +
           Base64(encryptedHmac) + "\"/>";
  }
  xml +=
      "<keyEncryptors><keyEncryptor uri=\"http://schemas.microsoft.com/office/2006/keyEncryptor/password\">"
      "<p:encryptedKey spinCount=\"" +
      std::to_string(passwordKey->SpinCount) + "\"" + CipherParams(parameters, *passwordKey);
  {
    const TBytes input = TEncryptionUtils::GetRandom(int32_t(passwordKey->Salt.size()));
    passwordKey->CalcKey(TAgileEncryptionKey::VerifierHashInputBlockKey(), TBytes());
    const TBytes encInput =
        TEncryptionVerifier::EncryptBytes(input, engine->CreateEncryptor(passwordKey->Key, passwordKey->IV));
    passwordKey->CalcKey(TAgileEncryptionKey::VerifierHashValueBlockKey(), TBytes());
    const TBytes encValue = TEncryptionVerifier::EncryptBytes(
        passwordKey->Hash(input), engine->CreateEncryptor(passwordKey->Key, passwordKey->IV));
    passwordKey->CalcKey(TAgileEncryptionKey::VerifierKeyValueBlockKey(), TBytes());
    const TBytes encKey =
        TEncryptionVerifier::EncryptBytes(dataKey->Key, engine->CreateEncryptor(passwordKey->Key, passwordKey->IV));
    xml += " encryptedVerifierHashInput=\"" + Base64(encInput) + "\" encryptedVerifierHashValue=\"" +
           Base64(encValue) + "\" encryptedKeyValue=\"" + Base64(encKey) + "\"/>";
  }
  xml += "</keyEncryptor></keyEncryptors></encryption>";
  if (xml.size() > 4098) XlsMessages::ThrowException(TXlsErr::ErrInternal);

  std::vector<uint8_t> info;
  Put16(info, 4);
  Put16(info, 4);
  Put32(info, 0x40);
  info.insert(info.end(), xml.begin(), xml.end());
  info.resize(4106, 0x20);

  TMemoryStream infoStream;
  infoStream.WriteAll(info.data(), int64_t(info.size()));
  infoStream.SetPosition(0);
  std::vector<uint8_t> image = ReplaceStream(GetEmptyEncryptedFile(), u"EncryptionInfo", infoStream);
  TMemoryStream packageStream;
  packageStream.WriteAll(encrypted.data(), int64_t(encrypted.size()));
  encrypted.clear();
  encrypted.shrink_to_fit();
  packageStream.SetPosition(0);
  image = ReplaceStream(image, u"EncryptedPackage", packageStream);
  TargetStream.WriteAll(image.data(), int64_t(image.size()));
}

}  // namespace dedodiv
