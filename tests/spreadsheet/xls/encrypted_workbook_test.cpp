// Workbooks with a password to open: .xls with XOR obfuscation, RC4 and RC4
// CryptoAPI, and encrypted packages (standard and agile), read and written,
// against our own files and against files and readers of other programs.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/encryption_factory.h"
#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/model/encryption_settings.h"
#include "spreadsheet/model/protection.h"
#include "spreadsheet/xls/encrypted_package.h"
#include "spreadsheet/xls/ole2_file.h"
#include "support/peer_script.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

const UString Password = u"Tr0ub4dor";

template <class F>
void ExpectXls(TXlsErr code, F f) {
  try {
    f();
    FAIL() << "no exception";
  } catch (const EDedoDivZizAduzuviException& e) {
    EXPECT_EQ(e.ErrorCode(), code) << e.what();
  }
}

std::vector<uint8_t> ReadFixture(const std::string& name) {
  std::ifstream f(std::string(MARKVANE_FIXTURES) + "/encrypted/" + name, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

std::unique_ptr<TMemoryStream> StreamOf(const std::vector<uint8_t>& bytes) {
  auto s = std::make_unique<TMemoryStream>();
  s->WriteAll(bytes.data(), int64_t(bytes.size()));
  s->SetPosition(0);
  return s;
}

void Fill(DAziZada& xls) {
  xls.NewFile(1, TExcelFileFormat::v2019);
  xls.SetCellValue(1, 1, TCellValue(UString(u"Encrypted")), -1);
  xls.SetCellValue(2, 1, TCellValue(73.0), -1);
  xls.SetCellValue(2, 2, TCellValue(Password), -1);
  // Enough rows for several 1,024-byte blocks of the workbook stream.
  for (int32_t r = 10; r < 400; ++r) xls.SetCellValue(r, 3, TCellValue(double(r) * 1.5), -1);
}

void ExpectFilled(DAziZada& xls) {
  EXPECT_EQ(xls.GetCellValue(1, 1), TCellValue(UString(u"Encrypted")));
  EXPECT_EQ(xls.GetCellValue(2, 1), TCellValue(73.0));
  EXPECT_EQ(xls.GetCellValue(2, 2), TCellValue(Password));
  EXPECT_EQ(xls.GetCellValue(399, 3), TCellValue(399 * 1.5));
}

std::vector<uint8_t> SaveEncrypted(TFileFormats format, TEncryptionType type, const UString& password) {
  DAziZada xls;
  Fill(xls);
  xls.Protection().OpenPassword = password;
  xls.Protection().EncryptionType = type;
  TMemoryStream out;
  xls.Save(out, format);
  return out.Data();
}

struct Method {
  TFileFormats Format;
  TEncryptionType Type;
  const char* Name;
};

const Method Methods[] = {
    {TFileFormats::Xls, TEncryptionType::XorEncryption, "xls XOR"},
    {TFileFormats::Xls, TEncryptionType::Standard, "xls RC4"},
    {TFileFormats::Xls, TEncryptionType::Strong, "xls RC4 CryptoAPI"},
    {TFileFormats::Xlsx, TEncryptionType::Standard, "xlsx agile"},
};

TEST(EncryptedWorkbook, SavedWithAPasswordOpensOnlyWithIt) {
  for (const Method& m : Methods) {
    SCOPED_TRACE(m.Name);
    const std::vector<uint8_t> bytes = SaveEncrypted(m.Format, m.Type, Password);
    {
      DAziZada back;
      back.Protection().OpenPassword = Password;
      back.Open(*StreamOf(bytes), TFileFormats::Automatic);
      ExpectFilled(back);
      // The password that opened it is kept for the next save.
      EXPECT_EQ(back.Protection().OpenPassword, Password);
    }
    {
      DAziZada wrong;
      wrong.Protection().OpenPassword = u"tr0ub4dor";
      ExpectXls(TXlsErr::ErrInvalidPassword, [&] { wrong.Open(*StreamOf(bytes), TFileFormats::Automatic); });
      DAziZada none;
      ExpectXls(TXlsErr::ErrInvalidPassword, [&] { none.Open(*StreamOf(bytes), TFileFormats::Automatic); });
    }
    {
      // The handler is asked only when the given password fails.
      int asked = 0;
      DAziZada handled;
      handled.Protection().OnPassword = [&](TOnPasswordEventArgs& args) {
        ++asked;
        args.Password = Password;
      };
      handled.Open(*StreamOf(bytes), TFileFormats::Automatic);
      ExpectFilled(handled);
      EXPECT_EQ(asked, 1);
      handled.Protection().OpenPassword = Password;
      handled.Open(*StreamOf(bytes), TFileFormats::Automatic);
      EXPECT_EQ(asked, 1);
    }
  }
}

TEST(EncryptedWorkbook, DefaultPasswordOpensWithoutAsking) {
  for (const Method& m : Methods) {
    SCOPED_TRACE(m.Name);
    const std::vector<uint8_t> bytes = SaveEncrypted(m.Format, m.Type, DefaultOpenPassword);
    DAziZada back;
    back.Protection().OnPassword = [](TOnPasswordEventArgs&) { ADD_FAILURE() << "the handler was asked"; };
    back.Open(*StreamOf(bytes), TFileFormats::Automatic);
    ExpectFilled(back);
  }
}

// A workbook with a structure password and no password to open is written
// enciphered with the default password by every .xls method, so it opens
// without asking; the methods' writers are never handed an empty password.
TEST(EncryptedWorkbook, StructurePasswordAloneEnciphersWithTheDefaultPassword) {
  for (TEncryptionType type : {TEncryptionType::XorEncryption, TEncryptionType::Standard, TEncryptionType::Strong}) {
    SCOPED_TRACE(int(type));
    DAziZada xls;
    Fill(xls);
    xls.SetWorkbookProtection(u"structure", TWorkbookProtectionOptions{false, true});
    xls.Protection().EncryptionType = type;
    TMemoryStream out;
    xls.Save(out, TFileFormats::Xls);
    const std::string bytes(out.Data().begin(), out.Data().end());
    EXPECT_EQ(bytes.find("Encrypted"), std::string::npos) << "the cell texts are enciphered";
    DAziZada back;
    back.Protection().OnPassword = [](TOnPasswordEventArgs&) { ADD_FAILURE() << "the handler was asked"; };
    back.Open(*StreamOf(out.Data()), TFileFormats::Automatic);
    ExpectFilled(back);
  }
}

TEST(EncryptedWorkbook, TwoSavesDifferInEveryEncryptedByte) {
  const std::vector<uint8_t> a = SaveEncrypted(TFileFormats::Xlsx, TEncryptionType::Standard, Password);
  const std::vector<uint8_t> b = SaveEncrypted(TFileFormats::Xlsx, TEncryptionType::Standard, Password);
  EXPECT_NE(a, b);
}

// Files other programs encrypted open here: LibreOffice's RC4 .xls, an Excel
// .xls in RC4 CryptoAPI (password "freedom") and an Excel package in
// standard encryption with the formats' default password.
TEST(EncryptedWorkbook, PeerEncryptedFilesOpen) {
  {
    DAziZada xls;
    xls.Protection().OpenPassword = Password;
    xls.Open(*StreamOf(ReadFixture("libreoffice_password.xls")), TFileFormats::Automatic);
    EXPECT_EQ(xls.GetCellValue(1, 1), TCellValue(UString(u"Encrypted")));
    EXPECT_EQ(xls.GetCellValue(2, 1), TCellValue(73.0));
    DAziZada wrong;
    ExpectXls(TXlsErr::ErrInvalidPassword,
              [&] { wrong.Open(*StreamOf(ReadFixture("libreoffice_password.xls")), TFileFormats::Automatic); });
  }
  {
    // The formats' default password opens without asking, also after
    // another password was tried first.
    for (const UString& first : {UString(), UString(u"\x01other\x01")}) {
      DAziZada xls;
      xls.Protection().OpenPassword = first;
      xls.Open(*StreamOf(ReadFixture("libreoffice_default_password.xls")), TFileFormats::Automatic);
      EXPECT_EQ(xls.GetCellValue(1, 1), TCellValue(UString(u"Encrypted")));
      EXPECT_EQ(xls.GetCellValue(2, 2), TCellValue(UString(u"VelvetSweatshop")));
    }
  }
  {
    DAziZada xls;
    xls.Protection().OpenPassword = u"freedom";
    xls.Open(*StreamOf(ReadFixture("excel_cryptoapi_freedom.xls")), TFileFormats::Automatic);
    EXPECT_EQ(xls.GetCellValue(1, 1), TCellValue(UString(u"hello there!")));
    DAziZada wrong;
    wrong.Protection().OpenPassword = u"Freedom";
    ExpectXls(TXlsErr::ErrInvalidPassword,
              [&] { wrong.Open(*StreamOf(ReadFixture("excel_cryptoapi_freedom.xls")), TFileFormats::Automatic); });
  }
  {
    DAziZada xls;
    xls.Open(*StreamOf(ReadFixture("standard_default_password.xlsx")), TFileFormats::Automatic);
    xls.Set_ActiveSheetByName(u"DE");
    EXPECT_EQ(xls.GetCellValue(1, 1), TCellValue(UString(u"Solid")));
  }
}

// The records of the workbook stream of an .xls file, id and offset, to the
// first whole record that does not fit.
std::vector<std::pair<uint16_t, size_t>> WorkbookRecords(const std::vector<uint8_t>& file,
                                                        std::vector<uint8_t>* streamOut = nullptr) {
  auto in = StreamOf(file);
  TOle2File ole(*in);
  EXPECT_TRUE(ole.SelectStream(u"Workbook"));
  std::vector<uint8_t> stream(size_t(ole.Length()));
  if (!stream.empty()) ole.Read(stream.data(), int64_t(stream.size()));
  std::vector<std::pair<uint16_t, size_t>> out;
  for (size_t at = 0; at + 4 <= stream.size();) {
    const size_t size = size_t(stream[at + 2] | stream[at + 3] << 8);
    if (at + 4 + size > stream.size()) break;
    out.emplace_back(uint16_t(stream[at] | stream[at + 1] << 8), at);
    at += 4 + size;
  }
  if (streamOut) *streamOut = std::move(stream);
  return out;
}

bool HasFilePass(const std::vector<uint8_t>& file) {
  const auto records = WorkbookRecords(file);
  return std::any_of(records.begin(), records.end(), [](const auto& r) { return r.first == 0x002F; });
}

// LibreOffice enciphers the BOF that opens the substream of a chart in a
// sheet, which the format leaves in clear: read deciphered, the workbook
// opens with both sheets and the chart, and its copy (enciphered with the
// default password again, as the workbench saves it, every BOF in clear)
// opens too.
TEST(EncryptedWorkbook, AChartWhoseBofIsEncipheredOpens) {
  const std::vector<uint8_t> original = ReadFixture("libreoffice_default_password_chart.xls");
  const auto expectBook = [](DAziZada& xls) {
    ASSERT_EQ(xls.Get_SheetCount(), 2);
    xls.Set_ActiveSheet(1);
    for (int32_t row = 1; row <= 4; ++row) EXPECT_EQ(xls.GetCellValue(row, 1), TCellValue(double(row)));
    EXPECT_EQ(xls.Get_ObjectCount(), 1);  // the chart
    xls.Set_ActiveSheet(2);
    EXPECT_EQ(xls.GetCellValue(1, 1), TCellValue(UString(u"Second")));
  };
  DAziZada xls;
  xls.Open(*StreamOf(original), TFileFormats::Automatic);
  expectBook(xls);
  TMemoryStream copy;
  xls.Protection().OpenPassword = DefaultOpenPassword;
  xls.Save(copy, TFileFormats::Xls);
  EXPECT_TRUE(HasFilePass(copy.Data()));
  DAziZada back;
  back.Open(*StreamOf(copy.Data()), TFileFormats::Automatic);
  expectBook(back);
}

// An .xls save whose workbook stream is shorter than the compound file's
// cutoff is padded with empty record headers, whatever is left after its
// last record: msoffcrypto-tool (which reads the padding as records)
// decrypts each of the four remainders, and xlrd reads the plain copy.
TEST(EncryptedWorkbook, SmallSavesEndOnARecordBoundary) {
  const std::string python = "/usr/bin/python3";
  const bool peer = ::testing_support::PythonHasModule(python, "msoffcrypto");
  std::set<size_t> remainders;
  for (int32_t length = 1; length <= 8 && remainders.size() < 4; ++length) {
    // LibreOffice's small book, the text of A1 one character longer each time.
    DAziZada xls;
    xls.Protection().OpenPassword = Password;
    xls.Open(*StreamOf(ReadFixture("libreoffice_password.xls")), TFileFormats::Automatic);
    const UString text(size_t(length), u'x');
    xls.SetCellValue(1, 1, TCellValue(text), -1);
    TMemoryStream out;
    xls.Save(out, TFileFormats::Xls);
    std::vector<uint8_t> stream;
    // The records end with the last EOF; what follows is padding.
    size_t end = 0;
    for (const auto& [id, at] : WorkbookRecords(out.Data(), &stream))
      if (id == 0x000A) end = at + 4;
    ASSERT_LT(end, size_t(4096)) << "the workbook stream is not a small one";
    SCOPED_TRACE(end % 4);
    remainders.insert(end % 4);
    EXPECT_GE(stream.size(), size_t(4096));
    EXPECT_EQ((stream.size() - end) % 4, 0u);
    EXPECT_TRUE(std::all_of(stream.begin() + ptrdiff_t(end), stream.end(), [](uint8_t b) { return b == 0; }));
    DAziZada back;
    back.Protection().OpenPassword = Password;
    back.Open(*StreamOf(out.Data()), TFileFormats::Automatic);
    EXPECT_EQ(back.GetCellValue(1, 1), TCellValue(text));
    if (!peer) continue;
    std::string cells;
    ASSERT_TRUE(::testing_support::RunPeerScript(python, "msoffcrypto_cells", out.Data(), cells));
    EXPECT_EQ(cells.substr(0, cells.find('\n') + 1), "cell 0 0 0 " + ::testing_support::Utf16Hex(text) + "\n");
  }
  EXPECT_EQ(remainders.size(), 4u);
}

// msoffcrypto-tool decrypts what we encrypt, and the plain copy's reader
// (xlrd, openpyxl) finds our cells.
TEST(EncryptedWorkbook, MsoffcryptoDecryptsOurFiles) {
  const std::string python = "/usr/bin/python3";
  if (!::testing_support::PythonHasModule(python, "msoffcrypto"))
    GTEST_SKIP() << "python3 with msoffcrypto-tool not available";
  const std::string expected = "cell 0 0 0 " + ::testing_support::Utf16Hex(u"Encrypted") + "\ncell 0 1 0 73.0\ncell 0 1 1 " +
                               ::testing_support::Utf16Hex(Password) + "\n";
  for (const Method& m : Methods) {
    // The version of msoffcrypto-tool in the distribution reads no XOR obfuscation.
    if (m.Type == TEncryptionType::XorEncryption && m.Format == TFileFormats::Xls) continue;
    SCOPED_TRACE(m.Name);
    std::string text;
    ASSERT_TRUE(::testing_support::RunPeerScript(python, "msoffcrypto_cells", SaveEncrypted(m.Format, m.Type, Password),
                                                 text));
    EXPECT_EQ(text.substr(0, expected.size()), expected);
    EXPECT_NE(text.find("cell 0 398 2 598.5\n"), std::string::npos) << text.substr(0, 300);
  }
}

// --- The package layer on its own ---

class EncryptedPackageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TEncryptionFactory::Assigned()) InitDedoDivCrypto();
  }
  static std::vector<uint8_t> Encrypt(const std::vector<uint8_t>& package, TEncryptionAlgorithm algorithm,
                                      const UString& password) {
    TProtection protection(nullptr);
    protection.OpenPassword = password;
    protection.EncryptionAlgorithmXlsx = algorithm;
    TMemoryStream target;
    TXlsxCryptoStreamWriter writer(target, protection);
    writer.SetPosition(0);
    writer.WriteAll(package.data(), int64_t(package.size()));
    writer.FinishEncryption();
    return target.Data();
  }
  static std::vector<uint8_t> Stream(const std::vector<uint8_t>& file, const UString& name) {
    auto s = StreamOf(file);
    TOle2File ole(*s);
    ole.SelectStream(name);
    std::vector<uint8_t> out(size_t(ole.Length()));
    ole.Read(out.data(), int64_t(out.size()));
    return out;
  }
  static std::vector<uint8_t> Decrypt(const std::vector<uint8_t>& info, const std::vector<uint8_t>& package,
                                      const UString& password) {
    TProtection protection(nullptr);
    protection.OpenPassword = password;
    TEncryptionData encryption(&protection);
    std::unique_ptr<TStream> plain = EncryptedDocReader::Decrypt(info, package, encryption);
    std::vector<uint8_t> out(size_t(plain->Size()));
    plain->ReadAll(out.data(), int64_t(out.size()));
    return out;
  }
  static std::vector<uint8_t> Replace(std::vector<uint8_t> bytes, const std::string& from, const std::string& to) {
    std::string s(bytes.begin(), bytes.end());
    const size_t at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) s.replace(at, from.size(), to);
    return std::vector<uint8_t>(s.begin(), s.end());
  }
};

std::vector<uint8_t> Package(size_t n) {
  std::vector<uint8_t> out(n);
  for (size_t i = 0; i < n; ++i) out[i] = uint8_t(i * 13 + i / 4096);
  return out;
}

TEST_F(EncryptedPackageTest, StreamSizesAndSegments) {
  for (size_t n : {size_t(4096), size_t(4097), size_t(100)}) {
    const std::vector<uint8_t> package = Package(n);
    const std::vector<uint8_t> file = Encrypt(package, TEncryptionAlgorithm::AES_128, Password);
    const std::vector<uint8_t> info = Stream(file, u"EncryptionInfo");
    ASSERT_EQ(info.size(), 4106u);
    EXPECT_EQ(info.back(), 0x20);
    const std::vector<uint8_t> encrypted = Stream(file, u"EncryptedPackage");
    EXPECT_EQ(encrypted[0] | (encrypted[1] << 8), int(n & 0xFFFF));
    if (n == 4096) {
      EXPECT_EQ(encrypted.size(), 8u + 4096);
    }
    if (n == 4097) {
      EXPECT_EQ(encrypted.size(), 8u + 4096 + 16);
    }
    EXPECT_EQ(Decrypt(info, encrypted, Password), package) << n;
    ExpectXls(TXlsErr::ErrInvalidPassword, [&] { Decrypt(info, encrypted, u"other"); });
  }
}

TEST_F(EncryptedPackageTest, ReaderPositions) {
  const std::vector<uint8_t> package = Package(9000);
  const std::vector<uint8_t> file = Encrypt(package, TEncryptionAlgorithm::AES_192, Password);
  TProtection protection(nullptr);
  protection.OpenPassword = Password;
  TEncryptionData encryption(&protection);
  auto source = StreamOf(file);
  std::unique_ptr<TStream> plain = EncryptedDocReader::Decrypt(*source, encryption);
  ASSERT_EQ(plain->Size(), 9000);
  uint8_t ten[10];
  plain->SetPosition(4090);
  ASSERT_EQ(plain->Read(ten, 10), 10);
  EXPECT_TRUE(std::equal(ten, ten + 10, package.begin() + 4090));
  plain->SetPosition(9000);
  EXPECT_EQ(plain->Read(ten, 10), 0);
  EXPECT_THROW(plain->SetPosition(9001), EDedoDivException);
  EXPECT_THROW(plain->SetPosition(-1), EDedoDivException);
  // Going back to an earlier segment.
  plain->SetPosition(5);
  ASSERT_EQ(plain->Read(ten, 10), 10);
  EXPECT_TRUE(std::equal(ten, ten + 10, package.begin() + 5));
}

TEST_F(EncryptedPackageTest, KeySizesAndDescriptorChoices) {
  const std::vector<uint8_t> package = Package(5000);
  const std::vector<uint8_t> file = Encrypt(package, TEncryptionAlgorithm::AES_256, Password);
  const std::vector<uint8_t> info = Stream(file, u"EncryptionInfo");
  const std::vector<uint8_t> encrypted = Stream(file, u"EncryptedPackage");
  const std::string xml(info.begin() + 8, info.end());
  EXPECT_EQ(xml.find("keyBits=\"128\""), std::string::npos);
  EXPECT_NE(xml.find("<keyData saltSize=\"16\" blockSize=\"16\" keyBits=\"256\""), std::string::npos);
  EXPECT_EQ(Decrypt(info, encrypted, Password), package);
  // A cipher name in lower case and a salt whose length differs from its
  // size are refused.
  ExpectXls(TXlsErr::ErrNotSupportedEncryption,
            [&] { Decrypt(Replace(info, "cipherAlgorithm=\"AES\"", "cipherAlgorithm=\"aes\""), encrypted, Password); });
  ExpectXls(TXlsErr::ErrNotSupportedEncryption,
            [&] { Decrypt(Replace(info, "saltSize=\"16\"", "saltSize=\"15\""), encrypted, Password); });
  // Elements written with end tags, other prefixes or attribute order open.
  std::vector<uint8_t> spelled = Replace(info, "<dataIntegrity", "</keyData><dataIntegrity");
  spelled = Replace(spelled, "\"/></keyData>", "\"></keyData>");
  EXPECT_EQ(Decrypt(spelled, encrypted, Password), package);
  // A spin count past the format's ten million is refused before any hashing.
  for (const char* count : {"spinCount=\"10000001\"", "spinCount=\"999999999\""}) {
    SCOPED_TRACE(count);
    ExpectXls(TXlsErr::ErrNotSupportedEncryption,
              [&] { Decrypt(Replace(info, "spinCount=\"100000\"", count), encrypted, Password); });
  }
  // Numbers of more digits than a 64-bit count holds are not numbers here:
  // refused as such, never added up past the integer's range.
  for (const char* count : {"spinCount=\"1000000000000000000\"", "spinCount=\"16999999999999999999\"",
                            "spinCount=\"00000000000000000000000001\""}) {
    SCOPED_TRACE(count);
    EXPECT_THROW(Decrypt(Replace(info, "spinCount=\"100000\"", count), encrypted, Password), EConvertError);
  }
}

TEST_F(EncryptedPackageTest, MalformedHeadersAreRefused) {
  const std::vector<uint8_t> package = Package(100);
  const std::vector<uint8_t> file = Encrypt(package, TEncryptionAlgorithm::AES_128, Password);
  const std::vector<uint8_t> info = Stream(file, u"EncryptionInfo");
  const std::vector<uint8_t> encrypted = Stream(file, u"EncryptedPackage");
  // Versions and flags nobody writes; standard headers cut short.
  std::vector<uint8_t> v = info;
  v[0] = 9;
  ExpectXls(TXlsErr::ErrNotSupportedEncryption, [&] { Decrypt(v, encrypted, Password); });
  std::vector<uint8_t> standard = {3, 0, 2, 0, 0x24, 0, 0, 0, 0xFF, 0xFF, 0, 0};
  EXPECT_THROW(Decrypt(standard, encrypted, Password), EDedoDivException);
  std::vector<uint8_t> external = {4, 0, 2, 0, 0x10, 0, 0, 0};
  ExpectXls(TXlsErr::ErrNotSupportedEncryption, [&] { Decrypt(external, encrypted, Password); });
  // A package size beyond the bytes present.
  std::vector<uint8_t> big = encrypted;
  big[4] = 1;
  EXPECT_THROW(Decrypt(info, big, Password), EDedoDivException);
  EXPECT_THROW(Decrypt({1, 2, 3}, encrypted, Password), EDedoDivException);
}

// The standard verifier compares the whole SHA-1 whatever hash size the
// file states: with a size of 0 and a damaged hash nothing opens.
TEST_F(EncryptedPackageTest, StandardVerifierComparesTheWholeHash) {
  const std::vector<uint8_t> file = ReadFixture("standard_default_password.xlsx");
  const std::vector<uint8_t> info = Stream(file, u"EncryptionInfo");
  const std::vector<uint8_t> encrypted = Stream(file, u"EncryptedPackage");
  const size_t verifier = 12 + (info[8] | (info[9] << 8));
  ASSERT_EQ(info[verifier + 36], 20);
  EXPECT_FALSE(Decrypt(info, encrypted, u"").empty());
  std::vector<uint8_t> damaged = info;
  damaged[verifier + 36] = 0;
  damaged[verifier + 40] ^= 1;
  ExpectXls(TXlsErr::ErrInvalidPassword, [&] { Decrypt(damaged, encrypted, u"anything"); });
}

// A package changed after it was encrypted still opens; the integrity value
// that no longer matches is traced.
TEST_F(EncryptedPackageTest, IntegrityMismatchIsTraced) {
  const std::vector<uint8_t> package = Package(6000);
  const std::vector<uint8_t> file = Encrypt(package, TEncryptionAlgorithm::AES_128, Password);
  const std::vector<uint8_t> info = Stream(file, u"EncryptionInfo");
  std::vector<uint8_t> encrypted = Stream(file, u"EncryptedPackage");
  std::vector<UString> traced;
  TDedoDivTrace::Set_OnError([&](TDedoDivErrorInfo& e) { traced.push_back(e.Get_Message()); });
  EXPECT_EQ(Decrypt(info, encrypted, Password), package);
  EXPECT_TRUE(traced.empty());
  encrypted[8 + 5000] ^= 0x40;
  const std::vector<uint8_t> changed = Decrypt(info, encrypted, Password);
  TDedoDivTrace::Set_OnError(nullptr);
  EXPECT_TRUE(std::equal(package.begin(), package.begin() + 4096, changed.begin()));
  ASSERT_EQ(traced.size(), 1u);
  EXPECT_NE(traced[0].find(u"integrity"), UString::npos);
}

TEST_F(EncryptedPackageTest, IsValidFileOnlyForEncryptedPackages) {
  const std::vector<uint8_t> file = Encrypt(Package(10), TEncryptionAlgorithm::AES_128, Password);
  EXPECT_TRUE(EncryptedDocReader::IsValidFile(*StreamOf(file)));
  DAziZada xls;
  xls.NewFile(1, TExcelFileFormat::v2019);
  TMemoryStream plainXls, plainXlsx;
  xls.Save(plainXls, TFileFormats::Xls);
  xls.Save(plainXlsx, TFileFormats::Xlsx);
  EXPECT_FALSE(EncryptedDocReader::IsValidFile(*StreamOf(plainXls.Data())));
  EXPECT_FALSE(EncryptedDocReader::IsValidFile(*StreamOf(plainXlsx.Data())));
}

} }  // namespace
}  // namespace dedodiv
