#include "spreadsheet/records/protection_records.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "spreadsheet/core/core_enums.h"
#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/records/encryption_engines.h"
#include "spreadsheet/recordbase/base_record_test_support.h"
#include "spreadsheet/records/records_test_support.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using testing_support::RecordBytes;
using testing_support::SavedBytes;
using testing_support::TMemoryDataStream;


template <class F>
void ExpectXlsError(TXlsErr code, F f) {
  try {
    f();
    ADD_FAILURE() << "no exception";
  } catch (const EDedoDivZizAduzuviException& e) {
    EXPECT_EQ(e.ErrorCode(), code);
  }
}

// The fixture holds openpyxl's answers for passwords of 0 to 15 characters.
TEST(PasswordHash, MatchesTheIndependentImplementation) {
  std::ifstream in(std::string(MARKVANE_FIXTURES) + "/password_hashes.txt");
  ASSERT_TRUE(in.good());
  std::string units, hash;
  int lines = 0;
  bool sawLengths[16] = {};
  while (in >> units >> hash) {
    UString password;
    if (units != "-") {
      std::stringstream ss(units);
      std::string unit;
      while (std::getline(ss, unit, ',')) password += static_cast<char16_t>(std::stoul(unit, nullptr, 16));
    }
    sawLengths[password.size()] = true;
    EXPECT_EQ(TXorEncryption::CalcHash(password), std::stoul(hash, nullptr, 16)) << units;
    ++lines;
  }
  EXPECT_GT(lines, 0);
  for (bool seen : sawLengths) EXPECT_TRUE(seen);
  ExpectXlsError(TXlsErr::ErrPasswordTooLong, [] { TXorEncryption::CalcHash(UString(16, u'a')); });
}

TEST(PasswordRecord, EmptyPasswordIsZeroAndSettingClearsTheXlsxForm) {
  TPasswordRecord r(u"SHA-512", u"aGFzaA==", u"c2FsdA==", 100000);
  EXPECT_TRUE(r.Get_HasXlsxValue());
  EXPECT_FALSE(r.Get_HasXlsValue());
  EXPECT_TRUE(r.Get_HasAnyValue());
  r.SetPassword(u"abc");
  EXPECT_EQ(r.GetHash(), TXorEncryption::CalcHash(u"abc"));
  EXPECT_FALSE(r.Get_HasXlsxValue());
  EXPECT_EQ(r.XlsxSpinCount, 0);
  r.SetPassword(u"");
  EXPECT_EQ(SavedBytes(r), RecordBytes(0x0013, {0, 0}));
  EXPECT_FALSE(r.Get_HasAnyValue());
  r.SetPassword(u"abc");
  ExpectXlsError(TXlsErr::ErrPasswordTooLong, [&] { r.SetPassword(UString(16, u'x')); });
  EXPECT_EQ(r.GetHash(), TXorEncryption::CalcHash(u"abc"));  // unchanged by the refused password

  TPasswordRecord x(u"SHA-512", u"h", u"s", 7);
  x.SetWord(0, 0x1234);
  auto copy = x.DoCopyTo(nullptr);
  auto* pw = dynamic_cast<TPasswordRecord*>(copy.get());
  ASSERT_NE(pw, nullptr);
  EXPECT_EQ(pw->GetHash(), 0x1234);
  EXPECT_EQ(pw->XlsxHashValue, u"h");
  EXPECT_EQ(pw->XlsxSaltValue, u"s");
  EXPECT_EQ(pw->XlsxSpinCount, 7);

  TProt4RevPassRecord p4;
  p4.SetPassword(u"pw");
  EXPECT_EQ(SavedBytes(p4), RecordBytes(0x01BC, {static_cast<uint8_t>(TXorEncryption::CalcHash(u"pw")),
                                            static_cast<uint8_t>(TXorEncryption::CalcHash(u"pw") >> 8)}));
}

TEST(ProtectFlags, OnlyTheWordOneIsProtected) {
  TProtectRecord p(true);
  EXPECT_EQ(SavedBytes(p), RecordBytes(0x0012, {1, 0}));
  TWindowProtectRecord w;
  EXPECT_EQ(SavedBytes(w), RecordBytes(0x0019, {0, 0}));
  TObjProtectRecord o;
  o.Set_Protected(true);
  EXPECT_EQ(SavedBytes(o), RecordBytes(0x0063, {1, 0}));
  TScenProtectRecord sc;
  TProt4RevRecord rev(true);
  EXPECT_EQ(SavedBytes(sc), RecordBytes(0x00DD, {0, 0}));
  EXPECT_EQ(SavedBytes(rev), RecordBytes(0x01AF, {1, 0}));

  std::unique_ptr<TContinueRecord> none;
  TProtectRecord loaded(0x0012, {2, 0}, none);
  EXPECT_FALSE(loaded.Get_Protected());
  TProtectRecord empty(0x0012, {}, none);
  EXPECT_FALSE(empty.Get_Protected());
  auto copy = loaded.DoCopyTo(nullptr);
  EXPECT_NE(dynamic_cast<TProtectRecord*>(copy.get()), nullptr);
}

TEST(SheetProtectHeader, NewBytesBitsAndOtherKinds) {
  TSheetProtectRecord r;
  EXPECT_EQ(SavedBytes(r), RecordBytes(0x0867, {0x67, 0x08, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x02, 0x00, 0x01, 0xFF, 0xFF,
                                           0xFF, 0xFF, 0x44, 0x00, 0x00, 0x00}));
  EXPECT_TRUE(r.GetProtect(2));
  EXPECT_FALSE(r.GetProtect(0));
  r.SetProtect(14, true);
  r.SetProtect(2, false);
  EXPECT_EQ(r.GetWord(19), 0x4040);
  EXPECT_EQ(r.GetWord(21), 0);  // only the low 16 bits are touched

  std::unique_ptr<TContinueRecord> none;
  TBytes other = {0x67, 0x08, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x03, 0x00, 0x01, 9, 8, 7};
  auto raw = TFeatHdrRecord::CreateAndCheck(0x0867, other, none);
  EXPECT_EQ(dynamic_cast<TSheetProtectRecord*>(raw.get()), nullptr);
  EXPECT_EQ(SavedBytes(*raw), RecordBytes(0x0867, other));
  auto tooShort = TFeatHdrRecord::CreateAndCheck(0x0867, TBytes(13, 0), none);
  EXPECT_EQ(dynamic_cast<TSheetProtectRecord*>(tooShort.get()), nullptr);

  TBytes protection(14, 0);
  protection[12] = 2;
  protection[5] = 0xAB;
  auto widened = TFeatHdrRecord::CreateAndCheck(0x0867, protection, none);
  auto* sp = dynamic_cast<TSheetProtectRecord*>(widened.get());
  ASSERT_NE(sp, nullptr);
  EXPECT_EQ(sp->Data, (TBytes{0x67, 0x08, 0, 0, 0, 0xAB, 0, 0, 0, 0, 0, 0, 0x02, 0x00, 0x01, 0xFF, 0xFF, 0xFF, 0xFF,
                              0x44, 0, 0, 0}));
  TBytes full(25, 0x11);
  full[12] = 2;
  auto kept = TFeatHdrRecord::CreateAndCheck(0x0867, full, none);
  EXPECT_EQ(dynamic_cast<TSheetProtectRecord*>(kept.get())->Data, full);
  auto copy = kept->DoCopyTo(nullptr);
  EXPECT_NE(dynamic_cast<TSheetProtectRecord*>(copy.get()), nullptr);
}

TBytes FeatBytes(std::initializer_list<std::array<uint16_t, 4>> ranges, uint32_t flag, uint32_t hash,
                 const std::string& title, const TBytes& descriptor) {
  TBytes d = {0x68, 0x08, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0,
              static_cast<uint8_t>(ranges.size()), 0, 0, 0, 0, 0, 0, 0};
  for (const auto& r : ranges)
    for (uint16_t v : r) d.insert(d.end(), {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)});
  for (uint32_t v : {flag, hash})
    for (int i = 0; i < 4; ++i) d.push_back(static_cast<uint8_t>(v >> (8 * i)));
  d.insert(d.end(), {static_cast<uint8_t>(title.size()), 0, 0});
  d.insert(d.end(), title.begin(), title.end());
  d.insert(d.end(), descriptor.begin(), descriptor.end());
  return d;
}

TEST(ProtectedRanges, ReadAndWriteByteForByte) {
  TZozConsts::Set_ExcelVersion(TExcelVersion::v2007);
  const TBytes one = FeatBytes({{{4, 9, 1, 3}}}, 0, 0x0ABC, "Range1", {});
  ASSERT_TRUE(TSheetProtectUserRangesRecord::IsProtectUserRangeRecord(one));
  TProtectedRange r = TSheetProtectUserRangesRecord::GetProtectedRange(one);
  ASSERT_EQ(r.Ranges.size(), 1u);
  EXPECT_EQ(r.Ranges[0].Top, 4);
  EXPECT_EQ(r.Ranges[0].Bottom, 9);
  EXPECT_EQ(r.Ranges[0].Left, 1);
  EXPECT_EQ(r.Ranges[0].Right, 3);
  EXPECT_EQ(r.Name, u"Range1");
  EXPECT_EQ(r.PasswordHash, u"0ABC");
  EXPECT_TRUE(r.SecurityDescriptorXLS.empty());
  EXPECT_EQ(TSheetProtectUserRangesRecord::Biff8Size(r), 56);
  TMemoryDataStream s;
  TSheetProtectUserRangesRecord::SaveRecord(s, r);
  EXPECT_EQ(s.Bytes, RecordBytes(0x0868, one));

  // Whole columns and whole rows, two ranges, a security descriptor.
  const TBytes two = FeatBytes({{{0, 0xFFFF, 2, 2}}, {{5, 5, 0, 0xFF}}}, 1, 0xDEADBEEF, "", {1, 2, 3});
  r = TSheetProtectUserRangesRecord::GetProtectedRange(two);
  EXPECT_EQ(r.Ranges[0].Bottom, 1048575);
  EXPECT_EQ(r.Ranges[1].Right, 16383);
  EXPECT_EQ(r.PasswordHash, u"DEADBEEF");
  EXPECT_EQ(r.SecurityDescriptorXLS, (TBytes{1, 2, 3}));
  s.Bytes.clear();
  TSheetProtectUserRangesRecord::SaveRecord(s, r);
  EXPECT_EQ(s.Bytes, RecordBytes(0x0868, two));

  TBytes notRanges = one;
  notRanges[12] = 3;
  EXPECT_FALSE(TSheetProtectUserRangesRecord::IsProtectUserRangeRecord(notRanges));
}

TEST(ProtectedRanges, RecordContinuedIsReadWhole) {
  TZozConsts::Set_ExcelVersion(TExcelVersion::v2007);
  const TBytes data = FeatBytes({{{4, 9, 1, 3}}, {{6, 7, 0, 0}}}, 0, 0x0ABC, "Range1", {1, 2});
  // Cut inside the second range, and again just behind the ranges.
  auto chain = testing_support::ChainOf(
      0x0868, {TBytes(data.begin(), data.begin() + 40), TBytes(data.begin() + 40, data.begin() + 45),
               TBytes(data.begin() + 45, data.end())});
  const TProtectedRange whole = TSheetProtectUserRangesRecord::GetProtectedRange(data);
  const TProtectedRange read = TSheetProtectUserRangesRecord::GetProtectedRange(*chain);
  ASSERT_EQ(read.Ranges.size(), 2u);
  EXPECT_EQ(read.Ranges[1].Top, 6);
  EXPECT_EQ(read.Name, whole.Name);
  EXPECT_EQ(read.SecurityDescriptorXLS, whole.SecurityDescriptorXLS);
}

TEST(ProtectedRanges, BadInputIsRefused) {
  TZozConsts::Set_ExcelVersion(TExcelVersion::v2007);
  TBytes lying = FeatBytes({{{1, 1, 1, 1}}}, 0, 0, "a", {});
  lying[19] = 200;  // more ranges than bytes
  ExpectXlsError(TXlsErr::ErrExcelInvalid, [&] { TSheetProtectUserRangesRecord::GetProtectedRange(lying); });
  TBytes longTitle = FeatBytes({{{1, 1, 1, 1}}}, 0, 0, "abc", {});
  longTitle[43] = 50;  // title count past the end
  EXPECT_ANY_THROW(TSheetProtectUserRangesRecord::GetProtectedRange(longTitle));

  TProtectedRange r;
  r.Ranges.push_back(TXlsCellRange::Create(70000, 0, 70001, 0));
  TMemoryDataStream s;
  ExpectXlsError(TXlsErr::ErrTooManyRows, [&] { TSheetProtectUserRangesRecord::SaveRecord(s, r); });
  r.Ranges[0] = TXlsCellRange::Create(0, 0, 0, 300);
  ExpectXlsError(TXlsErr::ErrTooManyColumns, [&] { TSheetProtectUserRangesRecord::SaveRecord(s, r); });
  r.Ranges[0] = TXlsCellRange::Create(0, 0, 0, 0);
  r.PasswordHash = u"1FFFFFFFF";
  EXPECT_THROW(TSheetProtectUserRangesRecord::SaveRecord(s, r), ERangeError);
  r.PasswordHash = u"XYZ";
  EXPECT_THROW(TSheetProtectUserRangesRecord::SaveRecord(s, r), EConvertError);
  EXPECT_TRUE(s.Bytes.empty());
}

TEST(FileSharing, BytesForHashedAndPlainPasswords) {
  TFileSharingRecord plain(true, u"abc", u"Ann", false);
  const uint16_t h = TXorEncryption::CalcHash(u"abc");
  EXPECT_EQ(SavedBytes(plain), RecordBytes(0x005B, {1, 0, static_cast<uint8_t>(h), static_cast<uint8_t>(h >> 8), 3, 0, 0,
                                               'A', 'n', 'n'}));
  EXPECT_TRUE(plain.Get_RecommendReadOnly());
  EXPECT_EQ(plain.Get_HashedPass(), h);
  EXPECT_EQ(plain.Get_User(), u"Ann");

  TFileSharingRecord hashed(false, u"c4b", u"", true);
  EXPECT_EQ(SavedBytes(hashed), RecordBytes(0x005B, {0, 0, 0x4B, 0x0C, 0, 0, 0}));
  EXPECT_EQ(TFileSharingRecord(false, u"12345", u"", true).Get_HashedPass(), 0);
  EXPECT_EQ(TFileSharingRecord(false, u"", u"", false).Get_HashedPass(), 0);
  hashed.SetPassword(u"abc");
  EXPECT_EQ(hashed.Get_HashedPass(), h);
  hashed.Set_RecommendReadOnly(true);
  EXPECT_EQ(hashed.GetWord(0), 1);
}

TEST(WriteAccess, UserNameIsCutBlankFilledAndGrown) {
  std::unique_ptr<TContinueRecord> none;
  TWriteAccessRecord r(0x005C, TBytes(112, 0x20), none);
  r.Set_UserName(UString(40, u'n'));
  EXPECT_EQ(r.Get_UserName(), UString(31, u'n'));
  ASSERT_EQ(r.DataSize(), 112);
  EXPECT_EQ(r.Data[0], 31);
  for (int i = 3 + 31; i < 112; ++i) ASSERT_EQ(r.Data[i], 0x20) << i;
  r.Set_UserName(u"\u00C5sa");
  EXPECT_EQ(r.Get_UserName(), u"\u00C5sa");
  EXPECT_EQ(r.Data[6], 0x20);

  TWriteAccessRecord tiny(0x005C, TBytes(4, 0x20), none);
  tiny.Set_UserName(u"\u4E2D\u6587name");
  EXPECT_EQ(tiny.DataSize(), 112);
  EXPECT_EQ(tiny.Get_UserName(), u"\u4E2D\u6587name");

  TSaveData sd;
  EXPECT_EQ(SavedBytes(r, sd).size(), 116u);
  sd.ExcludedRecords.Include(TExcludedRecords::WriteAccess);
  EXPECT_TRUE(SavedBytes(r, sd).empty());
  TSaveData other;
  other.ExcludedRecords.Include(TExcludedRecords::Version);
  EXPECT_EQ(SavedBytes(r, other), RecordBytes(0x005C, r.Data));
  TWriteProtRecord wp;
  EXPECT_EQ(SavedBytes(wp), RecordBytes(0x0086, {}));
}

TBytes CryptoApiFilePass() {
  TBytes d(6 + 4 + 4, 0);
  d[0] = 1;
  d[2] = 4;  // major version
  d[4] = 2;
  d[6] = 4;  // flags
  d[10] = 32;  // header size
  TBytes header(32, 0);
  header[0] = 4;                     // header flags: CryptoAPI
  header[8] = 0x01, header[9] = 0x68;  // RC4
  header[12] = 0x04, header[13] = 0x80;  // SHA-1
  header[16] = 128;                  // key size
  d.insert(d.end(), header.begin(), header.end());
  d.insert(d.end(), {16, 0, 0, 0});
  for (int i = 0; i < 32; ++i) d.push_back(static_cast<uint8_t>(0xA0 + i));
  d.insert(d.end(), {20, 0, 0, 0});
  for (int i = 0; i < 20; ++i) d.push_back(static_cast<uint8_t>(0x10 + i));
  return d;
}

TEST(FilePass, EachKindBuildsItsEngine) {
  std::unique_ptr<TContinueRecord> none;
  TFilePassRecord xorKind(0x002F, {0, 0, 0x34, 0x12, 0x78, 0x56}, false, none);
  EXPECT_EQ(xorKind.Get_EncryptionType(), 0);
  auto e = xorKind.CreateEncryptionEngine(u"pw");
  auto* x = dynamic_cast<TXorEncryption*>(e.get());
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(x->FKey, 0x1234);
  EXPECT_EQ(x->FHash, 0x5678);
  EXPECT_EQ(x->KeySeq, TXorEncryption::CalcKeySeq(0x1234, u"pw"));

  TFilePassRecord pxl(0x002F, {0x34, 0x12, 0x78, 0x56}, true, none);
  EXPECT_EQ(pxl.Get_EncryptionType(), 0);
  e = pxl.CreateEncryptionEngine(u"");
  x = dynamic_cast<TXorEncryption*>(e.get());
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(x->FKey, 0x1234);
  EXPECT_EQ(x->FHash, 0x5678);
  EXPECT_TRUE(dynamic_cast<TFilePassRecord*>(pxl.DoCopyTo(nullptr).get())->IsPxl);

  TBytes rc4 = {1, 0, 1, 0, 1, 0};
  for (int i = 0; i < 48; ++i) rc4.push_back(static_cast<uint8_t>(i));
  TFilePassRecord standard(0x002F, rc4, false, none);
  EXPECT_EQ(standard.Get_EncryptionType(), 1);
  e = standard.CreateEncryptionEngine(u"x");
  auto* st = dynamic_cast<TStandardEncryption*>(e.get());
  ASSERT_NE(st, nullptr);
  EXPECT_EQ(st->FDocId[0], 0);
  EXPECT_EQ(st->FSalt[0], 16);
  EXPECT_EQ(st->FHashedSalt[15], 47);

  TFilePassRecord strong(0x002F, CryptoApiFilePass(), false, none);
  EXPECT_EQ(strong.Get_EncryptionType(), 2);
  e = strong.CreateEncryptionEngine(u"x");
  auto* sg = dynamic_cast<TStrongEncryption*>(e.get());
  ASSERT_NE(sg, nullptr);
  EXPECT_EQ(sg->KeySizeBits(), 128);
  EXPECT_EQ(sg->Key().Salt, TBytes({0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xAA, 0xAB, 0xAC, 0xAD,
                              0xAE, 0xAF}));
  EXPECT_EQ(sg->Verifier().EncryptedVerifier[0], 0xB0);
  EXPECT_EQ(sg->Verifier().EncryptedVerifierHash.size(), 20u);
  EXPECT_EQ(sg->Verifier().EncryptedVerifierHash[19], 0x23);
}

TEST(FilePass, UnsupportedOrTruncatedRecordsAreRefused) {
  std::unique_ptr<TContinueRecord> none;
  auto engineOf = [&](TBytes data) {
    TFilePassRecord r(0x002F, std::move(data), false, none);
    return r.CreateEncryptionEngine(u"x");
  };
  TBytes badSalt = CryptoApiFilePass();
  badSalt[46] = 8;
  ExpectXlsError(TXlsErr::ErrNotSupportedEncryption, [&] { engineOf(badSalt); });
  TBytes badHash = CryptoApiFilePass();
  badHash[46 + 36] = 32;
  ExpectXlsError(TXlsErr::ErrNotSupportedEncryption, [&] { engineOf(badHash); });
  TBytes aes = CryptoApiFilePass();
  aes[14] = 0x24;
  ExpectXlsError(TXlsErr::ErrNotSupportedEncryption, [&] { engineOf(aes); });
  TBytes md5 = CryptoApiFilePass();
  md5[26] = 0x03;
  ExpectXlsError(TXlsErr::ErrNotSupportedEncryption, [&] { engineOf(md5); });
  TBytes cut = CryptoApiFilePass();
  cut.resize(cut.size() - 1);
  ExpectXlsError(TXlsErr::ErrExcelInvalid, [&] { engineOf(cut); });
  TBytes hugeHeader = CryptoApiFilePass();
  hugeHeader[11] = 0xFF;  // the header size points far past the record
  ExpectXlsError(TXlsErr::ErrExcelInvalid, [&] { engineOf(hugeHeader); });
  ExpectXlsError(TXlsErr::ErrExcelInvalid, [&] { engineOf({0, 0, 1, 0}); });
  ExpectXlsError(TXlsErr::ErrExcelInvalid, [&] { engineOf({1, 0, 1, 0, 0}); });
}

} }  // namespace
}  // namespace dedodiv
