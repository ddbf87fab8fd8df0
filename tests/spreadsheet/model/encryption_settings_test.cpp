// Encryption settings: when the password handler is asked, which password
// an xls save uses, and the file-level write-protection records.
#include "spreadsheet/model/encryption_settings.h"

#include <gtest/gtest.h>

#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/model/protection.h"
#include "spreadsheet/recordbase/base_record_test_support.h"
#include "spreadsheet/records/records_test_support.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using testing_support::SplitRecords;
using testing_support::TMemoryDataStream;
using testing_support::XlsErrorOf;

// Opens a file enciphered with FilePassword; an empty password stands for
// the default one, as with the real engines.
class TFakeEngine : public TEncryptionEngine {
 public:
  explicit TFakeEngine(UString filePassword) : FilePassword(std::move(filePassword)) {}
  UString FilePassword;
  std::vector<UString> Tried;
  bool CheckHash(const UString& password) override {
    Tried.push_back(password);
    return (password.empty() ? UString(DefaultOpenPassword) : password) == FilePassword;
  }
  int32_t GetFilePassRecordLen() override { return 58; }
  // Bytes pass unchanged.
  std::vector<uint8_t> Decode(const std::vector<uint8_t>& data, int64_t, int32_t, int32_t, int32_t) override {
    return data;
  }
  std::vector<uint8_t> Encode(const std::vector<uint8_t>& data, int64_t, int32_t, int32_t, int32_t) override {
    return data;
  }
  uint8_t Encode(uint8_t value, int64_t, int32_t) override { return value; }
  uint16_t Encode(uint16_t value, int64_t, int32_t) override { return value; }
  uint32_t Encode(uint32_t value, int64_t, int32_t) override { return value; }
  void Encode(uint8_t*, int64_t, int32_t, int32_t) override {}
  std::vector<uint8_t> GetFilePassRecord() override { return std::vector<uint8_t>(58, 0); }
};

struct TAskCase {
  const char16_t* openPassword;
  bool handler;
  const char16_t* answer;
  const char16_t* filePassword;
  bool asked;
  bool opens;
  const char16_t* readPassword;  // when it opens
};

TEST(EncryptionData, HandlerIsAskedOnlyWhenGivenAndDefaultPasswordsFail) {
  const UString def = DefaultOpenPassword;
  const TAskCase cases[] = {
      {u"right", true, u"", u"right", false, true, u"right"},       // a right password is kept
      {u"", true, u"", def.c_str(), false, true, u""},              // the default opens it
      {u"wrong", true, u"", def.c_str(), false, true, u""},         // the default after a wrong one
      {u"", true, u"right", u"right", true, true, u"right"},        // asked and answered
      {u"wrong", true, u"right", u"right", true, true, u"right"},
      {u"", false, u"", u"right", false, false, u""},               // nobody to ask
      {u"wrong", true, u"still wrong", u"right", true, false, u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.openPassword, c.openPassword + std::char_traits<char16_t>::length(c.openPassword)));
    TProtection protection(nullptr);
    protection.OpenPassword = c.openPassword;
    int asked = 0;
    if (c.handler)
      protection.OnPassword = [&](TOnPasswordEventArgs& args) {
        ++asked;
        args.Password = c.answer;
      };
    TEncryptionData data(&protection);
    EXPECT_EQ(data.ReadPassword, c.openPassword);
    TFakeEngine engine(c.filePassword);
    auto open = [&] { data.FindReadPassword([&](const UString& p) { return engine.CheckHash(p); }); };
    if (c.opens) {
      open();
      EXPECT_EQ(data.ReadPassword, c.readPassword);
    } else {
      EXPECT_EQ(XlsErrorOf(open), TXlsErr::ErrInvalidPassword);
    }
    EXPECT_EQ(asked, c.asked ? 1 : 0);
    EXPECT_EQ(protection.OpenPassword, c.openPassword);  // the answer is not kept for saving
  }
}

TEST(EncryptionData, WithoutProtectionNothingIsAsked) {
  TEncryptionData data(nullptr);
  EXPECT_FALSE(data.AssignedOnPassword());
  EXPECT_EQ(data.Xls(), nullptr);
  TOnPasswordEventArgs args(nullptr);
  data.OnPassword(args);
  EXPECT_TRUE(args.Password.empty());
  EXPECT_EQ(data.TotalSize(), 0);
  data.Engine = std::make_unique<TFakeEngine>(u"x");
  EXPECT_EQ(data.TotalSize(), 58);
  EXPECT_EQ(XlsErrorOf([&] { data.FindReadPassword([](const UString&) { return false; }); }),
            TXlsErr::ErrInvalidPassword);
}

TEST(EncryptionSettings, XlsSavePassword) {
  EXPECT_EQ(XlsSavePassword(u"", false), u"");
  EXPECT_EQ(XlsSavePassword(u"", true), DefaultOpenPassword);
  EXPECT_EQ(XlsSavePassword(u"open", true), u"open");
  EXPECT_EQ(UString(DefaultOpenPassword).size(), 15u);
  TProtection protection(nullptr);
  EXPECT_EQ(protection.EncryptionType, TEncryptionType::Standard);
  EXPECT_EQ(protection.EncryptionAlgorithmXlsx, TEncryptionAlgorithm::AES_128);
  CheckXlsEncryptionType(TEncryptionType::Strong);
  EXPECT_EQ(XlsErrorOf([] { CheckXlsEncryptionType(static_cast<TEncryptionType>(3)); }),
            TXlsErr::ErrNotSupportedEncryption);
}

TEST(FileEncryption, WritesItsRecordsAroundFilePassInOrder) {
  TFileEncryption f;
  TMemoryDataStream empty;
  TSaveData saveData;
  f.SaveFirstPart(empty, saveData);
  f.SaveSecondPart(empty, saveData);
  EXPECT_TRUE(empty.Bytes.empty());
  EXPECT_EQ(f.TotalSize(), 0);

  f.SetFileSharing(std::make_unique<TFileSharingRecord>(true, u"pw", u"Ann", false));
  f.SetWriteProt(std::make_unique<TWriteProtRecord>());
  f.WriteAccess = std::make_unique<TWriteAccessRecord>(Xlr::WRITEACCESS, TBytes(112, 0x20));
  f.WriteAccess->Set_UserName(u"Ann");
  f.InterfaceHdr.Add(std::make_unique<TxBaseRecord>(Xlr::INTERFACEHDR, TBytes{0xB0, 0x04}));
  f.InterfaceHdr.Add(std::make_unique<TxBaseRecord>(0x00E2, TBytes{}));

  TMemoryDataStream first, second;
  f.SaveFirstPart(first, saveData);
  f.SaveSecondPart(second, saveData);
  EXPECT_EQ(static_cast<int32_t>(first.Bytes.size() + second.Bytes.size()), f.TotalSize());
  ASSERT_EQ(SplitRecords(first.Bytes).size(), 1u);
  EXPECT_EQ(SplitRecords(first.Bytes)[0].first, XlrProtection::WRITEPROT);
  std::vector<uint16_t> ids;
  for (auto& [id, data] : SplitRecords(second.Bytes)) ids.push_back(id);
  EXPECT_EQ(ids, (std::vector<uint16_t>{Xlr::INTERFACEHDR, 0x00E2, Xlr::WRITEACCESS, Xlr::FILESHARING}));

  f.SetWriteProt(nullptr);
  EXPECT_EQ(f.WriteProt(), nullptr);
  EXPECT_TRUE(f.FileSharing()->Get_RecommendReadOnly());
}

} }  // namespace
}  // namespace dedodiv
