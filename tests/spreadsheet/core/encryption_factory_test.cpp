// The crypto provider and the two primitives of our own (MD5, RC4) against
// the published test vectors: FIPS 180 (SHA), RFC 2202 (HMAC-SHA1), NIST SP
// 800-38A (AES ECB, CBC, CFB-8), RFC 1321 (MD5) and RFC 6229 (RC4).

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <string>
#include <vector>

#include "spreadsheet/core/encryption_factory.h"
#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/core/crypto_stream.h"
#include "spreadsheet/core/md5_stream.h"
#include "spreadsheet/core/rc4_cipher.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

TBytes Hex(const std::string& hex) {
  TBytes out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}

std::string ToHex(std::span<const uint8_t> bytes) {
  static const char* digits = "0123456789abcdef";
  std::string s;
  for (uint8_t b : bytes) {
    s += digits[b >> 4];
    s += digits[b & 15];
  }
  return s;
}

TBytes Text(const std::string& s) { return TBytes(s.begin(), s.end()); }

class CryptoProviderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TEncryptionFactory::Assigned()) InitDedoDivCrypto();
  }
  void TearDown() override {
    if (!TEncryptionFactory::Assigned()) InitDedoDivCrypto();
  }
};

TEST_F(CryptoProviderTest, ShaFamilyGivesThePublishedDigests) {
  struct Case {
    int32_t bits;
    std::string digest;
  } cases[] = {
      {160, "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {256, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {512, "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e"
            "2a9ac94fa54ca49f"},
  };
  for (const Case& c : cases) {
    auto sha = EncryptionFactory().CreateSHA(c.bits);
    EXPECT_EQ(sha->HashSize(), c.bits);
    EXPECT_EQ(ToHex(sha->ComputeHash(Text("abc"))), c.digest) << c.bits;
    // The object hashes a second message afresh.
    EXPECT_EQ(ToHex(sha->ComputeHash(Text("abc"))), c.digest) << c.bits;
  }
  try {
    EncryptionFactory().CreateSHA(384);
    FAIL() << "SHA-384 is not offered";
  } catch (const EDedoDivCoreException& e) {
    EXPECT_EQ(e.ErrorCode(), TZozErr::ErrInternal);
  }
}

TEST_F(CryptoProviderTest, HmacSha1GivesTheRfc2202Results) {
  struct Case {
    TBytes key;
    std::string data;
    std::string mac;
  } cases[] = {
      {TBytes(20, 0x0b), "Hi There", "b617318655057264e28bc0b6fb378c8ef146be00"},
      {Text("Jefe"), "what do ya want for nothing?", "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
      {TBytes(80, 0xaa), "Test Using Larger Than Block-Size Key - Hash Key First",
       "aa4ae5e15272d00e95705637ce8a3b55ed402112"},
      {Text("key"), "", "f42bb0eeb018ebbd4597ae7213711ec60760843f"},
  };
  for (const Case& c : cases) {
    TMemoryStream stream;
    stream.WriteAll(c.data.data(), int64_t(c.data.size()));
    stream.SetPosition(0);
    EXPECT_EQ(ToHex(EncryptionFactory().CreateHMACSHA1(c.key)->ComputeHash(stream)), c.mac) << c.data;
  }
  // More than one 4,096-byte piece is read from the stream's position on.
  std::vector<uint8_t> big(10000, 0x5a);
  TMemoryStream stream;
  stream.WriteAll(big.data(), int64_t(big.size()));
  stream.SetPosition(0);
  const TBytes whole = EncryptionFactory().CreateHMACSHA1(Text("k"))->ComputeHash(stream);
  uint8_t expected[20];
  unsigned int len = 0;
  const TBytes key = Text("k");
  HMAC(EVP_sha1(), key.data(), int(key.size()), big.data(), big.size(), expected, &len);
  EXPECT_EQ(ToHex(whole), ToHex(std::span<const uint8_t>(expected, len)));
}

TEST_F(CryptoProviderTest, AesModesGiveTheSp80038aVectors) {
  const TBytes key = Hex("2b7e151628aed2a6abf7158809cf4f3c");
  const TBytes iv = Hex("000102030405060708090a0b0c0d0e0f");
  struct Case {
    TCipherMode mode;
    std::string plain, cipher;
  } cases[] = {
      {TCipherMode::ECB, "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51",
       "3ad77bb40d7a3660a89ecaf32466ef97f5d3d58503b9699de785895a96fdbaaf"},
      {TCipherMode::CBC, "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51",
       "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"},
      // CFB means 8-bit feedback in the file formats.
      {TCipherMode::CFB, "6bc1bee22e409f96e93d7e117393172aae2d", "3b79424c9c0dd436bace9e0ed4586a4f32b9"},
  };
  for (const Case& c : cases) {
    auto engine = EncryptionFactory().CreateAESEngine();
    engine->SetKeySize(128);
    engine->SetMode(c.mode);
    engine->SetPadding(TPaddingMode::None);
    TBytes buffer = Hex(c.plain);
    buffer.resize(buffer.size() + 16);
    const int32_t n = int32_t(Hex(c.plain).size());
    EXPECT_EQ(engine->CreateEncryptor(key, iv)->Encrypt(buffer.data(), n, int32_t(buffer.size()), false), n);
    EXPECT_EQ(ToHex(std::span<const uint8_t>(buffer.data(), size_t(n))), c.cipher);
    engine->CreateDecryptor(key, iv)->Decrypt(buffer.data(), n, false);
    EXPECT_EQ(ToHex(std::span<const uint8_t>(buffer.data(), size_t(n))), c.plain);
  }
}

TEST_F(CryptoProviderTest, AesFinalBlocksAreZeroFilledAndChainsContinue) {
  auto engine = EncryptionFactory().CreateAESEngine();
  engine->SetKeySize(256);
  engine->SetMode(TCipherMode::CBC);
  const TBytes key(32, 7), iv(16, 9);
  // 20 bytes with final set become 32, the last 12 plaintext bytes zero.
  TBytes buffer(32, 0xEE);
  for (int i = 0; i < 20; ++i) buffer[size_t(i)] = uint8_t(i + 1);
  EXPECT_EQ(engine->CreateEncryptor(key, iv)->Encrypt(buffer.data(), 20, 32, true), 32);
  EXPECT_EQ(engine->CreateDecryptor(key, iv)->Decrypt(buffer.data(), 32, true), 32);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(buffer[size_t(i)], i + 1);
  for (int i = 20; i < 32; ++i) EXPECT_EQ(buffer[size_t(i)], 0);
  // Two calls on one transform continue one chain.
  TBytes one(64, 0x11), two(64, 0x11);
  engine->CreateEncryptor(key, iv)->Encrypt(one.data(), 64, 64, false);
  auto split = engine->CreateEncryptor(key, iv);
  split->Encrypt(two.data(), 32, 64, false);
  split->Encrypt(two.data() + 32, 32, 32, false);
  EXPECT_EQ(one, two);
}

TEST_F(CryptoProviderTest, Base64AndRandomBytes) {
  EXPECT_TRUE(EncryptionFactory().FromBase64String(u"").empty());
  EXPECT_EQ(EncryptionFactory().FromBase64String(u"AQID"), (TBytes{1, 2, 3}));
  try {
    EncryptionFactory().FromBase64String(u"@@@");
    FAIL() << "malformed Base64 was accepted";
  } catch (const EDedoDivException& e) {
    EXPECT_EQ(e.Message(), u"Error in CryptoAPI: $0000000D");
  }
  const TBytes a = EncryptionFactory().GenRandom(16), b = EncryptionFactory().GenRandom(16);
  EXPECT_EQ(a.size(), 16u);
  EXPECT_NE(a, b);
}

TEST_F(CryptoProviderTest, WriteModeCryptoStreamHoldsBackLessThanABlock) {
  auto engine = EncryptionFactory().CreateAESEngine();
  engine->SetKeySize(128);
  engine->SetMode(TCipherMode::CBC);
  const TBytes key(16, 1), iv(16, 2);
  std::vector<uint8_t> data(4100, 0x42);
  TMemoryStream target;
  TCryptoStream stream(target, engine->CreateEncryptor(key, iv), TCryptoStreamMode::Write);
  stream.Write(data.data(), int64_t(data.size()));
  EXPECT_EQ(target.Size(), 4096);
  stream.FlushFinalBlock();
  EXPECT_EQ(target.Size(), 4112);
  // Read back through a read-mode stream.
  target.SetPosition(0);
  TCryptoStream reader(target, engine->CreateDecryptor(key, iv), TCryptoStreamMode::Read);
  std::vector<uint8_t> back(5000);
  int64_t got = 0;
  for (int64_t n; (n = reader.Read(back.data() + got, 1000)) > 0;) got += n;
  EXPECT_EQ(got, 4112);
  EXPECT_TRUE(std::equal(data.begin(), data.end(), back.begin()));

  TMemoryStream exact;
  TCryptoStream whole(exact, engine->CreateEncryptor(key, iv), TCryptoStreamMode::Write);
  whole.Write(data.data(), 16);
  EXPECT_EQ(exact.Size(), 16);
  whole.FlushFinalBlock();
  EXPECT_EQ(exact.Size(), 16);
  try {
    whole.Seek(0, TSeekOrigin::soBeginning);
    FAIL() << "a crypto stream has no position";
  } catch (const EDedoDivException& e) {
    EXPECT_EQ(e.Message(), u"Unsupported operation.");
  }
}

TEST_F(CryptoProviderTest, NoProviderIsAClearError) {
  TEncryptionFactory::ReleaseFactory();
  try {
    EncryptionFactory();
    FAIL() << "no provider is assigned";
  } catch (const EDedoDivException& e) {
    EXPECT_EQ(e.Message(), u"No encryption factory is assigned. Without it, DedoDiv can't read encrypted files.");
  }
  InitDedoDivCrypto();
  EXPECT_NO_THROW(EncryptionFactory());
}

TEST(Md5StreamTest, DigestsOfRfc1321AndOfThePaddingLengths) {
  struct Case {
    std::string text, digest;
  } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
  };
  TMd5Stream md5;
  for (const Case& c : cases) {
    md5.Write(c.text.data(), int64_t(c.text.size()));
    EXPECT_EQ(ToHex(md5.GetDigest()), c.digest) << c.text;
  }
  for (int length : {55, 56, 63, 64, 65, 119, 120, 1000}) {
    std::vector<uint8_t> data(static_cast<size_t>(length));
    for (int i = 0; i < length; ++i) data[size_t(i)] = uint8_t(i * 7 + 3);
    uint8_t expected[16];
    unsigned int len = 0;
    EVP_Digest(data.data(), data.size(), expected, &len, EVP_md5(), nullptr);
    md5.Write(data.data(), length);
    EXPECT_EQ(ToHex(md5.GetDigest()), ToHex(std::span<const uint8_t>(expected, 16))) << length;
  }
  // A second digest right after the first is that of the empty message.
  md5.Write("abc", 3);
  md5.GetDigest();
  EXPECT_EQ(ToHex(md5.GetDigest()), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST(DedoDivRC4Test, KeystreamsOfRfc6229) {
  struct Case {
    TBytes key;
    int64_t offset;
    std::string keystream;
  } cases[] = {
      {Hex("0102030405"), 0, "b2396305f03dc027ccc3524a0a1118a86982944f18fc82d589c403a47a0d0919"},
      {Hex("0102030405"), 1024, "30abbcc7c20b01609f23ee2d5f6bb7df"},
      {Hex("0102030405060708090a0b0c0d0e0f10"), 0, "9ac7cc9a609d1ef7b2932899cde41b97"},
  };
  for (const Case& c : cases) {
    TDedoDivRC4 rc4;
    rc4.PrepareKey(c.key.data(), int32_t(c.key.size()));
    rc4.Encrypt(nullptr, 0, c.offset);  // only advances
    TBytes buffer(c.keystream.size() / 2, 0);
    EXPECT_EQ(rc4.Encrypt(buffer.data(), 0, int64_t(buffer.size())), int64_t(buffer.size()));
    EXPECT_EQ(ToHex(buffer), c.keystream) << c.offset;
  }
}

} }  // namespace
}  // namespace dedodiv
