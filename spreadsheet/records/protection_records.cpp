#include "spreadsheet/records/protection_records.h"

#include <algorithm>
#include <array>

#include "spreadsheet/core/core_enums.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/recordbase/biff_string.h"
#include "spreadsheet/records/encryption_engines.h"

namespace dedodiv {

namespace {

uint16_t HashOrZero(const UString& password) {
  return password.empty() ? 0 : TXorEncryption::CalcHash(password);
}

// Hexadecimal text, digits and letters in either case; refused otherwise.
uint64_t ParseHex(const UString& text) {
  if (text.empty() || text.size() > 16) throw EConvertError(u"'" + text + u"' is not a valid integer value");
  uint64_t v = 0;
  for (char16_t c : text) {
    int d;
    if (c >= u'0' && c <= u'9')
      d = c - u'0';
    else if (c >= u'A' && c <= u'F')
      d = c - u'A' + 10;
    else if (c >= u'a' && c <= u'f')
      d = c - u'a' + 10;
    else
      throw EConvertError(u"'" + text + u"' is not a valid integer value");
    v = v * 16 + static_cast<uint64_t>(d);
  }
  return v;
}

// Upper-case hexadecimal, at least four digits.
UString HexText(uint32_t value) {
  static const char16_t digits[] = u"0123456789ABCDEF";
  UString s;
  do {
    s.insert(s.begin(), digits[value & 0xF]);
    value >>= 4;
  } while (value != 0);
  while (s.size() < 4) s.insert(s.begin(), u'0');
  return s;
}

TBytes StringBytes16(const UString& text) {
  const TExcelString s = TExcelString::Create(TStrLenLength::is16bits, text, false);
  TBytes b(static_cast<size_t>(s.TotalSize()));
  s.CopyToPtr(b, 0);
  return b;
}

}  // namespace

// --- flag records ---

TBaseProtectRecord::TBaseProtectRecord(int32_t id, bool isProtected) : TxBaseRecord(id, TBytes(2, 0)) {
  Set_Protected(isProtected);
}

bool TBaseProtectRecord::Get_Protected() const { return DataSize() >= 2 && GetWord(0) == 1; }

void TBaseProtectRecord::Set_Protected(bool value) {
  if (DataSize() < 2) Data.resize(2);
  SetWord(0, value ? 1 : 0);
}

// --- PASSWORD and PROT4REVPASS ---

TPasswordRecord::TPasswordRecord(uint16_t hash) : TxBaseRecord(Xlr::PASSWORD, TBytes(2, 0)) {
  SetWord(0, hash);
}

TPasswordRecord::TPasswordRecord(const UString& algorithmName, const UString& hashValue, const UString& saltValue,
                                 int32_t spinCount)
    : TxBaseRecord(Xlr::PASSWORD, TBytes(2, 0)),
      XlsxAlgorithmName(algorithmName),
      XlsxHashValue(hashValue),
      XlsxSaltValue(saltValue),
      XlsxSpinCount(spinCount) {}

void TPasswordRecord::SetPassword(const UString& password) {
  const uint16_t hash = HashOrZero(password);  // raises before anything changes
  XlsxAlgorithmName.clear();
  XlsxHashValue.clear();
  XlsxSaltValue.clear();
  XlsxSpinCount = 0;
  if (DataSize() < 2) Data.resize(2);
  SetWord(0, hash);
}

std::unique_ptr<TBaseRecord> TPasswordRecord::DoCopyTo(TSheetInfo*) const {
  auto copy = std::make_unique<TPasswordRecord>(XlsxAlgorithmName, XlsxHashValue, XlsxSaltValue, XlsxSpinCount);
  CopyRawInto(*copy);
  return copy;
}

TProt4RevPassRecord::TProt4RevPassRecord() : TRecordWithCopy(Xlr::PROT4REVPASS, TBytes(2, 0)) {}

void TProt4RevPassRecord::SetPassword(const UString& password) {
  const uint16_t hash = HashOrZero(password);
  if (DataSize() < 2) Data.resize(2);
  SetWord(0, hash);
}

// --- FEATHDR ---

std::unique_ptr<TFeatHdrRecord> TFeatHdrRecord::CreateAndCheck(int32_t id, TBytes data,
                                                               std::unique_ptr<TContinueRecord>& continueRec) {
  if (data.size() > 13 && data[12] == 2) return std::make_unique<TSheetProtectRecord>(id, std::move(data), continueRec);
  return std::make_unique<TFeatHdrRecord>(id, std::move(data), continueRec);
}

TSheetProtectRecord::TSheetProtectRecord() : TRecordWithCopy(Xlr::FEATHDR, TBytes(DataLen, 0)) {
  FillFixedData();
  Data[19] = 0x44;
}

TSheetProtectRecord::TSheetProtectRecord(int32_t id, TBytes data, std::unique_ptr<TContinueRecord>& continueRec)
    : TRecordWithCopy(id, std::move(data), continueRec) {
  if (DataSize() < DataLen) {
    TBytes full(DataLen, 0);
    full[19] = 0x44;
    std::copy(Data.begin(), Data.end(), full.begin());
    Data = std::move(full);
    FillFixedData();
  }
}

void TSheetProtectRecord::FillFixedData() {
  SetWord(0, Xlr::FEATHDR);
  SetCardinal(11, 0x01000200);
  SetCardinal(15, 0xFFFFFFFF);
}

bool TSheetProtectRecord::GetProtect(int32_t bit) const { return (GetWord(19) & (1u << (bit & 15))) != 0; }

void TSheetProtectRecord::SetProtect(int32_t bit, bool value) {
  const uint16_t mask = static_cast<uint16_t>(1u << (bit & 15));
  const uint16_t w = GetWord(19);
  SetWord(19, value ? (w | mask) : (w & ~mask));
}

// --- FEAT of protected ranges ---

bool TSheetProtectUserRangesRecord::IsProtectUserRangeRecord(const TBytes& data) {
  return data.size() >= 14 && byte_fields::GetWord(data, 0) == Xlr::FEAT &&
         byte_fields::GetWord(data, 12) == 2;
}

TProtectedRange TSheetProtectUserRangesRecord::GetProtectedRange(const TBytes& data) {
  TProtectedRange range;
  const int32_t n = byte_fields::GetWord(data, 19);
  // The count is checked against the bytes present before anything is allocated.
  if (27 + 8 * static_cast<int64_t>(n) > static_cast<int64_t>(data.size()))
    XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
  range.Ranges.reserve(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    const int32_t p = 27 + 8 * i;
    TXlsCellRange r;
    r.HasValue = true;
    r.Top = byte_fields::GetWord(data, p);
    r.Bottom = Biff8Utils::ExpandBiff8Row(byte_fields::GetWord(data, p + 2));
    r.Left = byte_fields::GetWord(data, p + 4);
    r.Right = Biff8Utils::ExpandBiff8Col(byte_fields::GetWord(data, p + 6));
    range.Ranges.push_back(r);
  }
  int32_t pos = 27 + 8 * n;
  const uint32_t hash = byte_fields::GetCardinal(data, pos + 4);
  if (hash != 0) range.PasswordHash = HexText(hash);
  pos += 8;
  int32_t size = 0;
  StrOps::GetSimpleString(true, data, pos, false, 0, range.Name, size);
  pos += size;
  if (pos < static_cast<int32_t>(data.size())) range.SecurityDescriptorXLS.assign(data.begin() + pos, data.end());
  return range;
}

TProtectedRange TSheetProtectUserRangesRecord::GetProtectedRange(const TxBaseRecord& record) {
  // The chain is only read (no loader is given), never changed.
  TxBaseRecord* cur = const_cast<TxBaseRecord*>(&record);
  int32_t pos = 0;
  TBytes data(static_cast<size_t>(BytesLeftInChain(cur, pos)));
  BitOpsXls::ReadMem(cur, pos, data);
  return GetProtectedRange(data);
}

int32_t TSheetProtectUserRangesRecord::Biff8Size(const TProtectedRange& range) {
  return 39 + 8 * static_cast<int32_t>(range.Ranges.size()) + static_cast<int32_t>(StringBytes16(range.Name).size()) +
         static_cast<int32_t>(range.SecurityDescriptorXLS.size());
}

void TSheetProtectUserRangesRecord::SaveRecord(IDataStream& dataStream, const TProtectedRange& range) {
  // Everything that can fail is computed before the header goes out.
  uint32_t hash = 0;
  if (!range.PasswordHash.empty()) {
    const uint64_t v = ParseHex(range.PasswordHash);
    if (v > 0xFFFFFFFFu) throw ERangeError(u"Range check error");
    hash = static_cast<uint32_t>(v);
  }
  const TBytes title = StringBytes16(range.Name);
  const size_t n = range.Ranges.size();
  const int32_t size = Biff8Size(range) - TRecordHeader::Len;
  if (n > 0xFFFF || size > 0xFFFF) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
  TBytes body(27 + 8 * n + 8, 0);
  byte_fields::SetCardinal(body, 0, Xlr::FEAT);
  byte_fields::SetWord(body, 12, 2);
  byte_fields::SetWord(body, 19, static_cast<uint16_t>(n));
  for (size_t i = 0; i < n; ++i) {
    const TXlsCellRange& r = range.Ranges[i];
    const int32_t p = 27 + 8 * static_cast<int32_t>(i);
    Biff8Utils::CheckRow(r.Top);
    byte_fields::SetWord(body, p, static_cast<uint16_t>(r.Top));
    byte_fields::SetWord(body, p + 2, static_cast<uint16_t>(Biff8Utils::CheckAndContractBiff8Row(r.Bottom)));
    Biff8Utils::CheckCol(r.Left);
    byte_fields::SetWord(body, p + 4, static_cast<uint16_t>(r.Left));
    byte_fields::SetWord(body, p + 6, static_cast<uint16_t>(Biff8Utils::CheckAndContractBiff8Col(r.Right)));
  }
  const int32_t p = 27 + 8 * static_cast<int32_t>(n);
  byte_fields::SetCardinal(body, p, range.SecurityDescriptorXLS.empty() ? 0 : 1);
  byte_fields::SetCardinal(body, p + 4, hash);
  dataStream.WriteHeader(Xlr::FEAT, static_cast<uint16_t>(size));
  dataStream.Write(body.data(), body.size());
  dataStream.Write(title.data(), title.size());
  if (!range.SecurityDescriptorXLS.empty())
    dataStream.Write(range.SecurityDescriptorXLS.data(), range.SecurityDescriptorXLS.size());
}

// --- FILESHARING, WRITEPROT, WRITEACCESS ---

TFileSharingRecord::TFileSharingRecord(bool recommendReadOnly, const UString& password, const UString& userName,
                                       bool passwordIsHash)
    : TRecordWithCopy(Xlr::FILESHARING, TBytes()) {
  uint16_t hash = 0;
  if (!passwordIsHash)
    hash = HashOrZero(password);
  else if (!password.empty() && password.size() <= 4)
    hash = static_cast<uint16_t>(ParseHex(password));
  const TBytes user = StringBytes16(userName);
  Data.assign(4, 0);
  Data.insert(Data.end(), user.begin(), user.end());
  Set_RecommendReadOnly(recommendReadOnly);
  SetWord(2, hash);
}

void TFileSharingRecord::SetPassword(const UString& password) { SetWord(2, HashOrZero(password)); }
bool TFileSharingRecord::Get_RecommendReadOnly() const { return GetWord(0) == 1; }
void TFileSharingRecord::Set_RecommendReadOnly(bool value) { SetWord(0, value ? 1 : 0); }

UString TFileSharingRecord::Get_User() const {
  UString text;
  int32_t size = 0;
  StrOps::GetSimpleString(true, Data, 4, false, 0, text, size);
  return text;
}

TWriteProtRecord::TWriteProtRecord() : TRecordWithCopy(XlrProtection::WRITEPROT, TBytes()) {}

UString TWriteAccessRecord::Get_UserName() const {
  UString text;
  int32_t size = 0;
  StrOps::GetSimpleString(true, Data, 0, false, 0, text, size);
  return text;
}

void TWriteAccessRecord::Set_UserName(const UString& name) {
  const TBytes s = StringBytes16(name.size() >= 32 ? name.substr(0, 31) : name);
  if (Data.size() < s.size()) Data.resize(std::max(s.size(), static_cast<size_t>(StandardDataLen)));
  std::copy(s.begin(), s.end(), Data.begin());
  std::fill(Data.begin() + static_cast<std::ptrdiff_t>(s.size()), Data.end(), 0x20);
}

void TWriteAccessRecord::SaveToStream(IDataStream& dataStream, TSaveData& saveData, int32_t row) {
  if (saveData.ExcludedRecords.Contains(TExcludedRecords::WriteAccess)) return;
  TxBaseRecord::SaveToStream(dataStream, saveData, row);
}

// --- FILEPASS ---

TFilePassRecord::TFilePassRecord(int32_t id, TBytes data, bool isPxl, std::unique_ptr<TContinueRecord>& continueRec)
    : TxBaseRecord(id, std::move(data), continueRec), IsPxl(isPxl) {}

int32_t TFilePassRecord::Get_EncryptionType() const {
  if (IsPxl) return 0;
  if (DataSize() < 2 || GetWord(0) == 0) return 0;
  if (DataSize() < 4) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
  return GetWord(2) == 1 ? 1 : 2;
}

std::unique_ptr<TEncryptionEngine> TFilePassRecord::CreateEncryptionEngine(const UString& password) const {
  auto need = [this](int64_t bytes) {
    if (bytes > DataSize()) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
  };
  if (IsPxl) {
    need(4);
    return std::make_unique<TXorEncryption>(GetWord(0), GetWord(2), password);
  }
  const int32_t kind = Get_EncryptionType();
  if (kind == 0) {
    need(6);
    return std::make_unique<TXorEncryption>(GetWord(2), GetWord(4), password);
  }
  if (kind == 1) {
    need(54);
    std::array<uint8_t, 16> salt{}, verifier{}, verifierHash{};
    std::copy_n(Data.begin() + 6, 16, salt.begin());
    std::copy_n(Data.begin() + 22, 16, verifier.begin());
    std::copy_n(Data.begin() + 38, 16, verifierHash.begin());
    return std::make_unique<TStandardEncryption>(salt, verifier, verifierHash);
  }
  TStrongEncryption::CheckSupportedAlgorithm(Data);
  need(32);
  const int64_t p = static_cast<int64_t>(GetCardinal(10) & 0xFFFF) + 14;
  need(p + 4);
  if (byte_fields::GetCardinal(Data, p) != 16) XlsMessages::ThrowException(TXlsErr::ErrNotSupportedEncryption);
  need(p + 40);
  if (byte_fields::GetCardinal(Data, p + 36) != 20) XlsMessages::ThrowException(TXlsErr::ErrNotSupportedEncryption);
  need(p + 60);
  const auto at = [this](int64_t pos) { return Data.begin() + static_cast<std::ptrdiff_t>(pos); };
  return std::make_unique<TStrongEncryption>(GetCardinal(30) & 0xFFFF, TBytes(at(p + 4), at(p + 20)),
                                             TBytes(at(p + 20), at(p + 36)), TBytes(at(p + 40), at(p + 60)));
}

std::unique_ptr<TBaseRecord> TFilePassRecord::DoCopyTo(TSheetInfo*) const {
  std::unique_ptr<TContinueRecord> none;
  auto copy = std::make_unique<TFilePassRecord>(Id, TBytes(), IsPxl, none);
  CopyRawInto(*copy);
  return copy;
}

}  // namespace dedodiv
