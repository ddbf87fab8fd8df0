// The xls engines (XOR, RC4, RC4 CryptoAPI) and the keys and verifiers they
// share with the package methods.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "spreadsheet/core/encryption_factory.h"
#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/records/encryption_engines.h"
#include "spreadsheet/records/protection_records.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

template <class F>
void ExpectXls(TXlsErr code, F f) {
  try {
    f();
    FAIL() << "no exception";
  } catch (const EDedoDivZizAduzuviException& e) {
    EXPECT_EQ(e.ErrorCode(), code) << e.what();
  }
}

class EncryptionEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TEncryptionFactory::Assigned()) InitDedoDivCrypto();
  }
};

std::vector<uint8_t> Pattern(size_t n, int seed) {
  std::vector<uint8_t> out(n);
  for (size_t i = 0; i < n; ++i) out[i] = uint8_t(i * 31 + size_t(seed));
  return out;
}

TEST_F(EncryptionEngineTest, XorVerifierKeyAndLimits) {
  const char16_t c = u'x';
  const uint32_t v = uint32_t(c) << 1;
  EXPECT_EQ(TXorEncryption::CalcHash(UString(1, c)), uint16_t((((v & 0x7FFF) | (v >> 15)) ^ 1 ^ 0xCE4B)));
  EXPECT_NO_THROW(TXorEncryption(UString(15, u'a')));
  ExpectXls(TXlsErr::ErrPasswordTooLong, [] { TXorEncryption e(UString(16, u'a')); });
  try {
    TXorEncryption::CalcHash(UString(16, u'a'));
  } catch (const EDedoDivException& e) {
    EXPECT_EQ(e.Message(), u"Password is too long. It must be less than 16 characters.");
  }
  // An empty password is the default one, on both sides.
  TXorEncryption writer(u"");
  TXorEncryption byDefault(DefaultOpenPassword);
  EXPECT_EQ(writer.FKey, byDefault.FKey);
  EXPECT_EQ(writer.FHash, byDefault.FHash);
  TXorEncryption reader(writer.FKey, writer.FHash, u"");
  EXPECT_TRUE(reader.CheckHash(u""));
  EXPECT_TRUE(reader.CheckHash(DefaultOpenPassword));
  EXPECT_FALSE(reader.CheckHash(u"other"));
  const std::vector<uint8_t> record = writer.GetFilePassRecord();
  ASSERT_EQ(record.size(), 10u);
  EXPECT_EQ(std::vector<uint8_t>(record.begin(), record.begin() + 6), (std::vector<uint8_t>{0x2F, 0, 6, 0, 0, 0}));
  EXPECT_EQ(record[6] | (record[7] << 8), writer.FKey);
  EXPECT_EQ(record[8] | (record[9] << 8), writer.FHash);
}

// Every engine: one array call, byte by byte and word by word encode alike,
// and decoding gives the bytes back.
TEST_F(EncryptionEngineTest, EncodingIsByPositionWhateverTheGrouping) {
  std::vector<std::unique_ptr<TEncryptionEngine>> engines;
  engines.push_back(std::make_unique<TXorEncryption>(u"secret"));
  engines.push_back(std::make_unique<TStandardEncryption>(u"secret"));
  engines.push_back(std::make_unique<TStrongEncryption>(u"secret"));
  for (auto& engine : engines) {
    const std::vector<uint8_t> data = Pattern(40, 5);
    const int64_t pos = 1000;  // crosses a 1,024-byte block
    const std::vector<uint8_t> whole = engine->Encode(data, pos, 0, 40, 40);
    std::vector<uint8_t> pieces(40);
    for (int32_t i = 0; i < 40; ++i) pieces[size_t(i)] = engine->Encode(data[size_t(i)], pos + i, 40);
    EXPECT_EQ(whole, pieces) << engine->ClassName();
    const uint32_t word = engine->Encode(uint32_t(data[0] | (data[1] << 8) | (data[2] << 16) | (data[3] << 24)), pos, 40);
    EXPECT_EQ(word, uint32_t(whole[0] | (whole[1] << 8) | (whole[2] << 16) | (whole[3] << 24)))
        << engine->ClassName();
    std::vector<uint8_t> block(data.begin(), data.end());
    engine->Encode(block.data(), pos, 40, 40);
    EXPECT_EQ(block, whole) << engine->ClassName();
    EXPECT_EQ(engine->Decode(whole, pos, 0, 40, 40), data) << engine->ClassName();
    // Outside the range the result holds zeros.
    const std::vector<uint8_t> part = engine->Decode(data, pos, 10, 5, 40);
    EXPECT_EQ(part[0], 0);
    EXPECT_EQ(part[20], 0);
  }
}

TEST_F(EncryptionEngineTest, XorDependsOnTheRecordLength) {
  TXorEncryption e(u"pw");
  const std::vector<uint8_t> data = Pattern(8, 1);
  EXPECT_NE(e.Encode(data, 100, 0, 8, 8), e.Encode(data, 100, 0, 8, 9));
}

TEST_F(EncryptionEngineTest, Rc4StandardRecordAndPassword) {
  TStandardEncryption writer(u"open sesame");
  const std::vector<uint8_t> record = writer.GetFilePassRecord();
  ASSERT_EQ(record.size(), 58u);
  EXPECT_EQ(std::vector<uint8_t>(record.begin(), record.begin() + 10),
            (std::vector<uint8_t>{0x2F, 0, 0x36, 0, 1, 0, 1, 0, 1, 0}));
  // Read back through the FILEPASS record as a loader does.
  std::unique_ptr<TContinueRecord> none;
  TFilePassRecord filePass(0x2F, TBytes(record.begin() + 4, record.end()), false, none);
  auto reader = filePass.CreateEncryptionEngine(u"open sesame");
  EXPECT_TRUE(reader->CheckHash(u"open sesame"));
  EXPECT_FALSE(reader->CheckHash(u"open sesame!"));
  EXPECT_FALSE(reader->CheckHash(u""));
  ExpectXls(TXlsErr::ErrPasswordTooLong, [&] { reader->CheckHash(UString(16, u'p')); });
  // With the default password, an empty one opens.
  TStandardEncryption byDefault(u"");
  const std::vector<uint8_t> defaultRecord = byDefault.GetFilePassRecord();
  TFilePassRecord defaultPass(0x2F, TBytes(defaultRecord.begin() + 4, defaultRecord.end()), false, none);
  EXPECT_TRUE(defaultPass.CreateEncryptionEngine(u"")->CheckHash(u""));
}

// A body that starts 1,020 bytes into a block takes 4 bytes of that block's
// keystream and 6 from the start of the next; bytes skipped in between and
// positions that go back give the same result.
TEST_F(EncryptionEngineTest, Rc4BlocksSkipsAndGoingBack) {
  for (int kind = 0; kind < 2; ++kind) {
    auto make = [&]() -> std::unique_ptr<TEncryptionEngine> {
      if (kind == 0) return std::make_unique<TStandardEncryption>(u"k");
      return std::make_unique<TStrongEncryption>(u"k");
    };
    auto engine = make();
    const std::vector<uint8_t> zeros(2048, 0);
    // The keystream of the first two blocks, in one call.
    const std::vector<uint8_t> keystream = engine->Encode(zeros, 0, 0, 2048, 2048);
    const std::vector<uint8_t> ten(10, 0);
    const std::vector<uint8_t> at1020 = engine->Encode(ten, 1020, 0, 10, 10);
    EXPECT_TRUE(std::equal(at1020.begin(), at1020.end(), keystream.begin() + 1020)) << kind;
    // Back to an earlier position inside the block re-keys it.
    const std::vector<uint8_t> back = engine->Encode(ten, 1025, 0, 10, 10);
    EXPECT_TRUE(std::equal(back.begin(), back.end(), keystream.begin() + 1025)) << kind;
    const std::vector<uint8_t> back2 = engine->Encode(ten, 3, 0, 10, 10);
    EXPECT_TRUE(std::equal(back2.begin(), back2.end(), keystream.begin() + 3)) << kind;
    // A call that ends a block exactly, then the next block.
    const std::vector<uint8_t> four(4, 0);
    engine->Encode(four, 1020, 0, 4, 4);
    const std::vector<uint8_t> next = engine->Encode(four, 1024, 0, 4, 4);
    EXPECT_TRUE(std::equal(next.begin(), next.end(), keystream.begin() + 1024)) << kind;
  }
}

TEST_F(EncryptionEngineTest, Rc4CryptoApiRecordKeySizesAndPasswords) {
  TStrongEncryption writer(UString(100, u'w'));  // longer than the other methods allow
  const std::vector<uint8_t> record = writer.GetFilePassRecord();
  ASSERT_EQ(record.size(), 204u);
  EXPECT_EQ(std::vector<uint8_t>(record.begin(), record.begin() + 10),
            (std::vector<uint8_t>{0x2F, 0, 0xC8, 0, 1, 0, 4, 0, 2, 0}));
  EXPECT_EQ(record[50], 'M');
  EXPECT_EQ(record[142], 0);
  EXPECT_EQ(record[143], 0);
  std::unique_ptr<TContinueRecord> none;
  const TBytes body(record.begin() + 4, record.end());
  TFilePassRecord filePass(0x2F, body, false, none);
  auto reader = filePass.CreateEncryptionEngine(u"");
  EXPECT_TRUE(reader->CheckHash(UString(100, u'w')));
  EXPECT_FALSE(reader->CheckHash(UString(99, u'w')));
  ExpectXls(TXlsErr::ErrPasswordTooLong, [&] { reader->CheckHash(UString(256, u'w')); });
  // Both engines decode what the writer encoded, after the wrong tries too.
  EXPECT_TRUE(reader->CheckHash(UString(100, u'w')));
  EXPECT_FALSE(reader->CheckHash(u"nope"));
  const std::vector<uint8_t> data = Pattern(3000, 9);
  EXPECT_EQ(reader->Decode(writer.Encode(data, 77, 0, 3000, 3000), 77, 0, 3000, 3000), data);

  // A writer takes no empty password; one made with the default password
  // opens with an empty one, as a reader takes it for the default.
  ExpectXls(TXlsErr::ErrInvalidPassword, [] { TStrongEncryption e(u""); });
  TStrongEncryption byDefault(DefaultOpenPassword);
  const std::vector<uint8_t> defaultRecord = byDefault.GetFilePassRecord();
  TFilePassRecord defaultPass(0x2F, TBytes(defaultRecord.begin() + 4, defaultRecord.end()), false, none);
  EXPECT_TRUE(defaultPass.CreateEncryptionEngine(u"")->CheckHash(u""));
  EXPECT_FALSE(defaultPass.CreateEncryptionEngine(u"")->CheckHash(u"other"));

  // Key sizes: outside 40..128 counts as 40; 56 bits use 7 key bytes.
  auto withKeySize = [&](uint32_t bits) {
    TBytes b = body;
    b[30] = uint8_t(bits);
    b[31] = uint8_t(bits >> 8);
    TFilePassRecord r(0x2F, b, false, none);
    auto engine = r.CreateEncryptionEngine(u"");
    return static_cast<TStrongEncryption*>(engine.get())->KeySizeBits();
  };
  EXPECT_EQ(withKeySize(0), 40);
  EXPECT_EQ(withKeySize(200), 40);
  EXPECT_EQ(withKeySize(56), 56);
  // The AES flag or an AES algorithm id are refused.
  TBytes aes = body;
  aes[14] |= 0x20;
  EXPECT_THROW(TStrongEncryption::CheckSupportedAlgorithm(aes), EDedoDivZizAduzuviException);
  TBytes aesId = body;
  aesId[22] = 0x0E;
  aesId[23] = 0x66;
  ExpectXls(TXlsErr::ErrNotSupportedEncryption, [&] { TFilePassRecord r(0x2F, aesId, false, none);
                                                       r.CreateEncryptionEngine(u""); });
  // Sizes the body does not hold are refused, not read past.
  for (size_t cut : {size_t(0), size_t(10), size_t(40), size_t(150), size_t(199)}) {
    TFilePassRecord r(0x2F, TBytes(body.begin(), body.begin() + std::ptrdiff_t(cut)), false, none);
    EXPECT_THROW(r.CreateEncryptionEngine(u""), EDedoDivException) << cut;
  }
}

// A 40-bit RC4 CryptoAPI key is its 5 hash bytes followed by 11 zero bytes,
// as the published format and msoffcrypto-tool have it: the verifier and the
// keystream of three blocks that tool's key derivation gives.
TEST_F(EncryptionEngineTest, Rc4CryptoApi40BitKeysMatchAnotherReader) {
  std::ifstream f(std::string(MARKVANE_FIXTURES) + "/encrypted/rc4_cryptoapi_40bit.txt");
  std::vector<TBytes> lines;
  for (std::string line; std::getline(f, line);) {
    TBytes bytes;
    for (size_t i = 0; i + 1 < line.size(); i += 2) bytes.push_back(uint8_t(std::stoi(line.substr(i, 2), nullptr, 16)));
    lines.push_back(bytes);
  }
  ASSERT_EQ(lines.size(), 4u);
  TStrongEncryption engine(40, lines[0], lines[1], lines[2]);
  EXPECT_FALSE(engine.CheckHash(u"tr0ub4dor"));
  ASSERT_TRUE(engine.CheckHash(u"Tr0ub4dor"));
  const std::vector<uint8_t> zeros(lines[3].size(), 0);
  EXPECT_EQ(engine.Decode(zeros, 0, 0, int32_t(zeros.size()), int32_t(zeros.size())), lines[3]);
}

TEST_F(EncryptionEngineTest, KeyHelpers) {
  const TBytes twenty(20, 1), sixteen(16, 2);
  EXPECT_EQ(TEncryptionUtils::PadArray(twenty, 16, 0x36), TBytes(16, 1));
  TBytes padded = TEncryptionUtils::PadArray(sixteen, 32, 0x36);
  EXPECT_EQ(TBytes(padded.begin() + 16, padded.end()), TBytes(16, 0x36));
  EXPECT_EQ(TEncryptionUtils::PadArray(sixteen, 16, 0x36), sixteen);

  TStandardEncryptionKey k256(TBytes(16, 3), 32);
  auto sha = EncryptionFactory().CreateSHA(160);
  const TBytes x(20, 0x55);
  const TBytes key = k256.DeriveKey(*sha, x);
  ASSERT_EQ(key.size(), 32u);
  TBytes x1(64, 0x36);
  for (size_t i = 0; i < 20; ++i) x1[i] ^= 0x55;
  const TBytes h1 = sha->ComputeHash(x1);
  EXPECT_TRUE(std::equal(h1.begin(), h1.end(), key.begin()));
  TStandardEncryptionKey k128(TBytes(16, 3), 16);
  EXPECT_EQ(k128.DeriveKey(*sha, x), TBytes(h1.begin(), h1.begin() + 16));

  TAgileEncryptionKey agile;
  for (const char16_t* name : {u"SHA-1", u"SHA1", u""}) {
    agile.HashAlgorithmStr = name;
    EXPECT_EQ(agile.HashSizeBytes(), 20);
  }
  agile.HashAlgorithmStr = u"SHA256";
  EXPECT_EQ(agile.HashSizeBytes(), 32);
  agile.HashAlgorithmStr = u"SHA-256";
  EXPECT_EQ(agile.HashSizeBytes(), 20);
  agile.HashAlgorithmStr = u"SHA512";
  EXPECT_EQ(agile.HashSizeBytes(), 64);

  TAgileEncryptionKey filled;
  EXPECT_NO_THROW(TEncryptionVerifier::FillPassword(UString(255, u'p'), filled));
  ExpectXls(TXlsErr::ErrPasswordTooLong, [&] { TEncryptionVerifier::FillPassword(UString(256, u'p'), filled); });
  ExpectXls(TXlsErr::ErrInvalidPassword, [&] { TEncryptionVerifier::FillPassword(u"", filled); });
  try {
    TEncryptionVerifier::FillPassword(UString(256, u'p'), filled);
  } catch (const EDedoDivException& e) {
    EXPECT_EQ(e.Message(), u"Password is too long. It must be less than 256 characters.");
  }

  auto engine = EncryptionFactory().CreateAESEngine();
  engine->SetKeySize(128);
  engine->SetMode(TCipherMode::CBC);
  const TBytes aesKey(16, 4), iv(16, 5);
  const TBytes encrypted = TEncryptionVerifier::EncryptBytes(TBytes(20, 9), engine->CreateEncryptor(aesKey, iv));
  EXPECT_EQ(encrypted.size(), 32u);
  EXPECT_EQ(TEncryptionVerifier::DecryptBytes(encrypted, engine->CreateDecryptor(aesKey, iv), -1).size(), 32u);
  EXPECT_EQ(TEncryptionVerifier::DecryptBytes(encrypted, engine->CreateDecryptor(aesKey, iv), 16), TBytes(16, 9));
}

// The password key: the hash of salt and password, then SpinCount rounds of
// hashing the round number (4 bytes, little-endian) with the last hash, on
// each hash size the files name.
TEST_F(EncryptionEngineTest, PrecomputedKeyIsTheIteratedHash) {
  for (const char16_t* name : {u"SHA1", u"SHA256", u"SHA512"}) {
    SCOPED_TRACE(std::string(name, name + std::char_traits<char16_t>::length(name)));
    TAgileEncryptionKey key;
    key.HashAlgorithmStr = name;
    key.Salt = Pattern(16, 3);
    key.Password = Utf16LEBytes(u"Secret");
    key.SpinCount = 300;
    key.PreCalcKey();
    auto sha = key.CreateHasher();
    TBytes expected = sha->ComputeHash(TEncryptionKey::Concat(key.Salt, key.Password));
    for (uint32_t i = 0; i < 300; ++i)
      expected = sha->ComputeHash(TEncryptionKey::Concat(TBytes{uint8_t(i), uint8_t(i >> 8), 0, 0}, expected));
    EXPECT_EQ(key.PrecomputedKey, expected);
  }
}

} }  // namespace
}  // namespace dedodiv
