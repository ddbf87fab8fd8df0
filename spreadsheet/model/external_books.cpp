// SUPBOOK and EXTERNNAME records: building them, reading their names and
// paths from the record bytes, and writing them (a SUPBOOK grown past one
// record continues into CONTINUE records, cut only between strings).

#include "spreadsheet/model/external_books.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/model/sheet_entries.h"
#include "spreadsheet/recordbase/biff_string.h"
#include "spreadsheet/records/cell_records.h"
#include "spreadsheet/records/sst.h"
#include "spreadsheet/values/cell_value.h"

namespace dedodiv {

namespace {

constexpr char16_t kEncoded = 0x01;
constexpr char16_t kRoot = 0x02;
constexpr char16_t kSeparator = 0x03;
constexpr char16_t kParent = 0x04;
// A URL: its length in one character, then the URL as it stands.
constexpr char16_t kUrl = 0x05;

bool IsUrl(const UString& s) {
  for (const char16_t* scheme : {u"http://", u"https://", u"ftp://"}) {
    const std::u16string_view prefix(scheme);
    if (s.size() > prefix.size() && std::equal(prefix.begin(), prefix.end(), s.begin(), [](char16_t a, char16_t b) {
          return a == (b >= u'A' && b <= u'Z' ? char16_t(b + 32) : b);
        }))
      return true;
  }
  return false;
}
constexpr int32_t kMaxSheetCount = 65530;

// Sheet names of other books are kept as a workbook would accept them.
UString MakeValidSheetName(const UString& name) { return TSheetNameList::MakeValidSheetName(name); }

void AppendString16(TBytes& data, const UString& text) {
  TExcelString s = TExcelString::Create(TStrLenLength::is16bits, text, false);
  const size_t at = data.size();
  data.resize(at + size_t(s.TotalSize()));
  s.CopyToPtr(data, int32_t(at));
}

TBytes NameRecordData(uint16_t flags, int32_t sheetIndex, const UString& name) {
  TExcelString s = TExcelString::Create(TStrLenLength::is8bits, name, false);
  TBytes data(6 + size_t(s.TotalSize()));
  byte_fields::SetWord(data, 0, flags);
  byte_fields::SetWord(data, 2, uint16_t(sheetIndex));
  s.CopyToPtr(data, 6);
  return data;
}

// Empty, or only code units at or below the blank.
bool IsBlank(const UString& s) {
  for (char16_t c : s)
    if (c > 0x20) return false;
  return true;
}

void CheckSheetCount(int64_t count) {
  if (count < 0 || count > kMaxSheetCount)
    XlsMessages::ThrowException(TXlsErr::ErrTooManySheets, {count + 1, kMaxSheetCount + 1});
}

}  // namespace

// ---- TExternNameRecord ----

std::unique_ptr<TExternNameRecord> TExternNameRecord::CreateAddin(const UString& name) {
  TBytes data = NameRecordData(0, 0, name);
  for (uint8_t b : {uint8_t(2), uint8_t(0), uint8_t(0x1C), uint8_t(0x17)}) data.push_back(b);
  return std::make_unique<TExternNameRecord>(RecordId, std::move(data));
}

std::unique_ptr<TExternNameRecord> TExternNameRecord::CreateExternName(int32_t sheetIndex, const UString& name) {
  TBytes data = NameRecordData(0, sheetIndex, name);
  data.push_back(0);
  data.push_back(0);
  return std::make_unique<TExternNameRecord>(RecordId, std::move(data));
}

std::unique_ptr<TExternNameRecord> TExternNameRecord::CreateOleLink(const UString& name, bool icon, bool advise,
                                                                    bool preferPic) {
  uint16_t flags = 0x0010 | 0x7FE0;
  if (advise) flags |= 0x0002;
  if (preferPic) flags |= 0x0004;
  if (icon) flags |= 0x8000;
  return std::make_unique<TExternNameRecord>(RecordId, NameRecordData(flags, 0, name));
}

std::unique_ptr<TExternNameRecord> TExternNameRecord::CreateDdeLink(const UString& name, bool ole, bool advise,
                                                                    bool preferPic) {
  uint16_t flags = 0x7FE0;
  if (ole) flags |= 0x0008;
  if (advise) flags |= 0x0002;
  if (preferPic) flags |= 0x0004;
  return std::make_unique<TExternNameRecord>(RecordId, NameRecordData(flags, 0, name));
}

int32_t TExternNameRecord::NameLength() const { return byte_fields::GetByte(Data, 6); }

UString TExternNameRecord::Name() const {
  UString text;
  int32_t size = 0;
  StrOps::GetSimpleString(false, Data, 6, false, 0, text, size);
  return text;
}

std::unique_ptr<TBaseRecord> TExternNameRecord::DoCopyTo(TSheetInfo*) const {
  auto copy = std::make_unique<TExternNameRecord>(Id, TBytes{});
  CopyRawInto(*copy);
  return copy;
}

// ---- TSupBookRecord ----

TSupBookRecord::TSupBookRecord(int32_t id, TBytes data, std::unique_ptr<TContinueRecord>& continueRec)
    : TxBaseRecord(id, std::move(data), continueRec) {}

TSupBookRecord::TSupBookRecord(int32_t id, TBytes data) : TxBaseRecord(id, std::move(data)) {}

std::unique_ptr<TSupBookRecord> TSupBookRecord::Create(int32_t sheetCount) {
  return std::make_unique<TSupBookRecord>(
      RecordId, TBytes{uint8_t(sheetCount), uint8_t(sheetCount >> 8), 0x01, 0x04});
}

std::unique_ptr<TSupBookRecord> TSupBookRecord::CreateAddin() {
  return std::make_unique<TSupBookRecord>(RecordId, TBytes{0x01, 0x00, 0x01, 0x3A});
}

std::unique_ptr<TSupBookRecord> TSupBookRecord::CreateExternalRef(const UString& fileName,
                                                                  const UString& firstSheetName) {
  TBytes data{0, 0};
  AppendString16(data, EncodeFileName(fileName));
  if (!firstSheetName.empty()) {
    data[0] = 1;
    AppendString16(data, MakeValidSheetName(firstSheetName));
  }
  return std::make_unique<TSupBookRecord>(RecordId, std::move(data));
}

std::unique_ptr<TSupBookRecord> TSupBookRecord::CreateOleOrDdeLink(const UString& oleApp, const UString& fileName) {
  TBytes data{0, 0};
  AppendString16(data, oleApp + kSeparator + EncodeFileName(fileName));
  return std::make_unique<TSupBookRecord>(RecordId, std::move(data));
}

UString TSupBookRecord::EncodeFileName(const UString& s) {
  if (s == u"#REF!") return s;
  if (IsBlank(s)) return UString();
  if (IsUrl(s) && s.size() <= 0xFFFF) return UString{kEncoded, kUrl, char16_t(s.size())} + s;
  size_t cut = s.find_last_of(u"\\/");
  UString dir = cut == UString::npos ? UString() : s.substr(0, cut);
  UString file = cut == UString::npos ? s : s.substr(cut + 1);
  if (cut != UString::npos && (dir.empty() || (dir.size() == 2 && dir[1] == u':'))) dir += u'\\';
  for (char16_t& c : dir)
    if (c == u'/') c = u'\\';
  if (IsBlank(dir)) return UString(1, kEncoded) + file;

  UString p = dir.back() == u'\\' ? dir + file : dir + u'\\' + file;
  UString result(1, kEncoded);
  if (p.size() >= 2 && p[0] == u'\\' && p[1] == u'\\') {
    result += kEncoded;
    result += u'@';
    p.erase(0, 2);
  } else if (p.size() >= 2 && p[1] == u':') {
    result += kEncoded;
    result += p[0];
    p.erase(0, p.size() >= 3 && p[2] == u'\\' ? 3 : 2);
  } else if (!p.empty() && p[0] == u'\\') {
    result += kRoot;
    p.erase(0, 1);
  }
  UString rest;
  for (size_t i = 0; i < p.size(); ++i) {
    if (p.compare(i, 3, u"..\\") == 0) {
      rest += kParent;
      i += 2;
    } else if (p[i] == u'\\') {
      rest += kSeparator;
    } else {
      rest += p[i];
    }
  }
  return result + rest;
}

UString TSupBookRecord::DecodeFileName(const UString& s) {
  UString result;
  for (size_t i = 0; i < s.size(); ++i) {
    const char16_t c = s[i];
    if (c == kEncoded && i + 1 < s.size()) {
      ++i;
      if (s[i] == u'@')
        result += u"\\\\";
      else {
        result += s[i];
        result += u":\\";
      }
    } else if (c == kRoot || c == kSeparator) {
      result += u'\\';
    } else if (c == kParent) {
      result += u"..\\";
    } else if (c == kUrl && i + 1 < s.size()) {
      ++i;  // the URL's length: the rest is the URL
    } else if (c >= 0x20) {
      result += c;
    }
  }
  return result;
}

bool TSupBookRecord::IsLocal() const { return Data.size() == 4 && GetWord(2) == 0x0401; }
bool TSupBookRecord::IsAddin() const { return Data.size() == 4 && GetWord(2) == 0x3A01; }

void TSupBookRecord::ReadStrings(UString& path, std::vector<UString>& names, int32_t maxNames) const {
  // The readers move along the chain without changing it.
  TxBaseRecord* rec = const_cast<TSupBookRecord*>(this);
  int32_t pos = 2;
  path = TExcelString::Create(TStrLenLength::is16bits, rec, pos, true).Data;
  const int32_t n = std::min(maxNames, SheetCount());
  for (int32_t i = 0; i < n; ++i) names.push_back(TExcelString::Create(TStrLenLength::is16bits, rec, pos, true).Data);
}

UString TSupBookRecord::SheetName(int32_t sheetIndex, const ISheetNameSource* globals) const {
  const UString refError = u"#REF!";
  if (sheetIndex < 0) return refError;
  if (IsLocal()) {
    if (globals && sheetIndex < globals->SheetCount()) return globals->GetSheetName(sheetIndex);
    return refError;
  }
  // An add-in book names functions, not sheets: a reference through it
  // names none.
  if (IsAddin() || sheetIndex >= SheetCount()) return refError;
  UString path;
  std::vector<UString> names;
  try {
    ReadStrings(path, names, sheetIndex + 1);
  } catch (const EDedoDivException& e) {
    if (!globals || !globals->RecoveryMode()) throw;
    if (TDedoDivTrace::Get_HasListeners())
      TDedoDivTrace::Write(std::make_unique<TRecoveryInvalidNameError>(
          XlsMessages::GetString(TXlsErr::RecoveryInvalidName), UString(), sheetIndex + 1, e.Message()));
    return u"INVALID";
  }
  if (size_t(sheetIndex) >= names.size()) return refError;
  return names[size_t(sheetIndex)];
}

UString TSupBookRecord::BookName() const {
  if (IsLocal() || IsAddin()) return UString();
  UString path;
  std::vector<UString> names;
  ReadStrings(path, names, 0);
  if (path.empty()) return path;
  if (path[0] == kEncoded) return DecodeFileName(path.substr(1));
  if (path[0] == 0 || path[0] == kRoot) return UString();
  return path;
}

bool TSupBookRecord::StringsRead() const {
  if (IsLocal() || IsAddin()) return true;
  UString path;
  std::vector<UString> names;
  try {
    ReadStrings(path, names, SheetCount());
  } catch (const EDedoDivException&) {
    return false;
  }
  return true;
}

void TSupBookRecord::SetBookName(const UString& fileName) {
  if (fileName.empty()) XlsMessages::ThrowException(TXlsErr::ErrStringEmpty, {UString(u"SetLink")});
  const UString encoded = EncodeFileName(fileName);
  if (encoded.size() > 255) XlsMessages::ThrowException(TXlsErr::ErrStringTooLong, {encoded, 255});
  if (IsLocal() || IsAddin() || Data.size() <= 4) return;
  const int32_t oldLen = GetWord(2);
  if (oldLen < 1 || oldLen > 255) return;
  if (ContinueRec) {
    UString path;
    std::vector<UString> names;
    ReadStrings(path, names, SheetCount());
    Rebuild(encoded, names, SheetCount());
    return;
  }
  const int32_t oldSize = StrOps::GetStrLen(true, Data, 2, false, 0);
  TBytes fresh;
  AppendString16(fresh, encoded);
  Data.erase(Data.begin() + 2, Data.begin() + 2 + oldSize);
  Data.insert(Data.begin() + 2, fresh.begin(), fresh.end());
}

UString TSupBookRecord::OleOrDdeLink() const {
  if (Data.size() < 4) return UString();
  const int32_t len = GetWord(2);
  if (len < 1 || len > 255 || SheetCount() != 0) return UString();
  UString path;
  std::vector<UString> names;
  ReadStrings(path, names, 0);
  if (path.empty() || path[0] == 0 || path[0] == kEncoded || path[0] == kRoot) return UString();
  const size_t split = path.find(kSeparator);
  if (split == UString::npos) return path;
  const UString app = path.substr(0, split);
  UString topic = path.substr(split + 1);
  if (topic.size() > 1 && (topic[0] == 0 || topic[0] == kRoot))
    topic.clear();
  else if (!topic.empty() && topic[0] == kEncoded)
    topic = DecodeFileName(topic.substr(1));
  if (!topic.empty() && topic.find(u'\\') != UString::npos) topic = u"file:///" + topic;
  return app + kSeparator + topic;
}

bool TSupBookRecord::NeedsSavingXlsx() const {
  if (IsLocal()) return false;
  if (!OleOrDdeLink().empty()) return true;
  return !BookName().empty();
}

void TSupBookRecord::Rebuild(const UString& path, const std::vector<UString>& names, int32_t sheetCount) {
  TBytes data{uint8_t(sheetCount), uint8_t(sheetCount >> 8)};
  AppendString16(data, path);
  for (const UString& n : names) AppendString16(data, n);
  Data = std::move(data);
  ContinueRec.reset();
}

void TSupBookRecord::AppendNames(const std::vector<UString>& newNames) {
  const int64_t count = int64_t(SheetCount()) + int64_t(newNames.size());
  CheckSheetCount(count);
  if (ContinueRec) {
    // Strings may be split across the parts: the whole record is rebuilt
    // so that the new names follow the old ones.
    UString path;
    std::vector<UString> names;
    ReadStrings(path, names, SheetCount());
    names.insert(names.end(), newNames.begin(), newNames.end());
    Rebuild(path, names, int32_t(count));
    return;
  }
  for (const UString& n : newNames) AppendString16(Data, n);
  SetWord(0, int32_t(count));
}

int32_t TSupBookRecord::EnsureExternalSheet(const UString& sheetName) {
  if (IsLocal()) XlsMessages::ThrowException(TXlsErr::ErrInternal);
  if (sheetName.empty()) return 65534;
  const UString valid = MakeValidSheetName(sheetName);
  UString path;
  std::vector<UString> names;
  ReadStrings(path, names, SheetCount());
  for (size_t i = 0; i < names.size(); ++i)
    if (String_Equals(names[i], valid, StringComparison::OrdinalIgnoreCase)) return int32_t(i);
  const int32_t position = SheetCount();
  AppendNames({valid});
  return position;
}

void TSupBookRecord::AddExternalSheets(const std::vector<UString>& sheetNames) {
  if (sheetNames.empty()) return;
  std::vector<UString> valid;
  valid.reserve(sheetNames.size());
  for (const UString& n : sheetNames) valid.push_back(MakeValidSheetName(n));
  AppendNames(valid);
}

void TSupBookRecord::InsertSheets(int32_t sheetCount) {
  if (!IsLocal()) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
  const int64_t count = int64_t(SheetCount()) + sheetCount;
  CheckSheetCount(count);
  SetWord(0, int32_t(count));
}

void TSupBookRecord::AddExternName(std::unique_ptr<TExternNameRecord> name) { FExternNameList.Add(std::move(name)); }

void TSupBookRecord::AddFutureStorage(const TFutureStorageRecord* record) { TFutureStorage::Add(FutureStorage, record); }

std::unique_ptr<TBaseRecord> TSupBookRecord::DoCopyTo(TSheetInfo* sheetInfo) const {
  auto copy = std::make_unique<TSupBookRecord>(Id, TBytes{});
  CopyRawInto(*copy);
  copy->FExternNameList.CopyFrom(&FExternNameList, sheetInfo);
  copy->FutureStorage = TFutureStorage::Clone(FutureStorage.get());
  for (const auto& data : FSheetData) copy->FSheetData.push_back(std::make_unique<TExternalSheetData>(*data));
  copy->FInvalidLinkCache = FInvalidLinkCache;
  return copy;
}

std::vector<int32_t> TSupBookRecord::PartEnds() const {
  std::vector<int32_t> ends;
  const int32_t size = DataSize();
  if (ContinueRec || size <= MaxRecordData) {
    ends.push_back(size);
    return ends;
  }
  // The ends of the complete strings; a part ends on one of them.
  std::vector<int32_t> bounds;
  int32_t pos = 2;
  bounds.push_back(pos);
  while (pos < size) {
    pos += StrOps::GetStrLen(true, Data, pos, false, 0);
    bounds.push_back(pos);
  }
  int32_t start = 0;
  size_t b = 0;
  while (start < size) {
    int32_t best = -1;
    while (b < bounds.size() && bounds[b] - start <= MaxRecordData) best = bounds[b++];
    if (best <= start) XlsMessages::ThrowException(TXlsErr::ErrStringTooLong, {BookName(), (MaxRecordData - 3) / 2});
    ends.push_back(best);
    start = best;
  }
  return ends;
}

void TSupBookRecord::SaveToStream(IDataStream& dataStream, TSaveData& saveData, int32_t row) {
  if (ContinueRec || DataSize() <= MaxRecordData) {
    TxBaseRecord::SaveToStream(dataStream, saveData, row);
  } else {
    int32_t start = 0;
    for (int32_t end : PartEnds()) {
      dataStream.WriteHeader(uint16_t(start == 0 ? Id : Xlr::CONTINUE), uint16_t(end - start));
      dataStream.Write(Data.data() + start, size_t(end - start));
      start = end;
    }
  }
  for (int32_t i = 0; i < FExternNameList.Count(); ++i) FExternNameList[i]->SaveToStream(dataStream, saveData, row);
  for (const auto& [id, data] : CachedValueRecords()) {
    dataStream.WriteHeader(id, uint16_t(data.size()));
    dataStream.Write(data.data(), data.size());
  }
}

int32_t TSupBookRecord::TotalSize() const {
  int32_t own = ContinueRec || DataSize() <= MaxRecordData
                    ? TxBaseRecord::TotalSize()
                    : DataSize() + TRecordHeader::Len * int32_t(PartEnds().size());
  int32_t cached = 0;
  for (const auto& [id, data] : CachedValueRecords()) cached += TRecordHeader::Len + int32_t(data.size());
  return own + FExternNameList.Get_TotalSize() + cached;
}

int32_t TSupBookRecord::TotalSizeNoHeaders() const {
  int32_t cached = 0;
  for (const auto& [id, data] : CachedValueRecords()) cached += int32_t(data.size());
  return TxBaseRecord::TotalSizeNoHeaders() + FExternNameList.Get_TotalSizeNoHeaders() + cached;
}

}  // namespace dedodiv

namespace dedodiv {

void TExternalSheetData::Add(int32_t row, int32_t col, TCellHolder record) {
  FCells.insert_or_assign(Key(row, col), std::move(record));
}

TExternalSheetData::TExternalSheetData(const TExternalSheetData& source)
    : RefreshError(source.RefreshError), Listed(source.Listed) {
  for (const auto& [key, record] : source.FCells)
    FCells.emplace(key, TCellHolder(record ? record->DoCopyTo(nullptr).release() : nullptr));
}

const TBaseRecord* TExternalSheetData::Item(int32_t row, int32_t col) const {
  const auto it = FCells.find(Key(row, col));
  return it == FCells.end() ? nullptr : it->second.get();
}

TExternalSheetData* TSupBookRecord::GetSheet(int32_t index) {
  if (index < 0 || index > MaxExternalSheet) return nullptr;
  while (static_cast<int32_t>(FSheetData.size()) <= index) FSheetData.push_back(std::make_unique<TExternalSheetData>());
  return FSheetData[static_cast<size_t>(index)].get();
}

// --- Cached values in .xls records ---

namespace {

constexpr uint16_t XctRecordId = 0x0059;
constexpr uint16_t CrnRecordId = 0x005A;
// The grid of an .xls: cells beyond it cannot be written.
constexpr int32_t XlsMaxRow = 65535;
constexpr int32_t XlsMaxCol = 255;
// A CRN holds at most 32767 of them after one XCT (its count is signed).
constexpr int32_t MaxCrnPerXct = 32767;

enum : uint8_t { SerNil = 0x00, SerNum = 0x01, SerStr = 0x02, SerBool = 0x04, SerErr = 0x10 };

using TCellHolder = TExternalSheetData::TCellHolder;

TCellHolder Hold(std::unique_ptr<TBaseRecord> record) { return TCellHolder(record.release()); }

[[noreturn]] void InvalidExternBook() { XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid); }

void Need(const TBytes& data, size_t pos, size_t count) {
  if (pos > data.size() || data.size() - pos < count) InvalidExternBook();
}

// One value of a CRN at pos, which moves past it.
TCellHolder ReadCachedValue(const TBytes& data, size_t& pos) {
  Need(data, pos, 1);
  const uint8_t kind = data[pos++];
  switch (kind) {
    case SerNil:
      Need(data, pos, 8);
      pos += 8;
      return TCellHolder(TBlankRecord::Instance());
    case SerNum: {
      Need(data, pos, 8);
      double value;
      std::memcpy(&value, data.data() + pos, 8);  // stored little-endian, as this machine
      pos += 8;
      if (TRKRecord::IsRK(value)) return Hold(std::make_unique<TRKRecord>(value));
      return Hold(std::make_unique<TNumberRecord>(value));
    }
    case SerBool:
      Need(data, pos, 8);
      pos += 8;
      return Hold(std::make_unique<TBoolErrRecord>(data[pos - 8] != 0));
    case SerErr:
      Need(data, pos, 8);
      pos += 8;
      return Hold(std::make_unique<TBoolErrRecord>(data[pos - 8], uint8_t(1)));
    case SerStr: {
      Need(data, pos, 3);
      const size_t count = byte_fields::GetWord(data, int64_t(pos));
      const bool wide = (data[pos + 2] & 0x01) != 0;
      pos += 3;
      Need(data, pos, count * (wide ? 2 : 1));
      UString text;
      if (wide) {
        text.resize(count);
        for (size_t i = 0; i < count; ++i) text[i] = char16_t(byte_fields::GetWord(data, int64_t(pos + 2 * i)));
        pos += 2 * count;
      } else {
        text = StrOps::UnCompressUnicode(data, int32_t(pos), int32_t(count));
        pos += count;
      }
      return Hold(std::make_unique<TxLabelRecord>(std::move(text)));
    }
    default:
      InvalidExternBook();
  }
}

void PutWord(TBytes& out, uint16_t value) {
  out.push_back(uint8_t(value));
  out.push_back(uint8_t(value >> 8));
}

// The bytes of one cached value in a CRN.
TBytes CachedValueBytes(const TBaseRecord* cell) {
  TBytes out;
  const TCellRecord* value = dynamic_cast<const TCellRecord*>(cell);
  const TCellValue v = value != nullptr ? value->GetValue(nullptr) : TCellValue();
  const auto fixed = [&](uint8_t kind, const void* bytes, size_t size) {
    out.push_back(kind);
    const auto* p = static_cast<const uint8_t*>(bytes);
    out.insert(out.end(), p, p + size);
    out.resize(9, 0);
  };
  switch (v.ValueType()) {
    case TCellValueType::Number: {
      const double number = v.AsNumber();
      fixed(SerNum, &number, 8);
      break;
    }
    case TCellValueType::Boolean: {
      const uint8_t b = v.AsBoolean() ? 1 : 0;
      fixed(SerBool, &b, 1);
      break;
    }
    case TCellValueType::Error: {
      const uint8_t code = uint8_t(v.AsError());
      fixed(SerErr, &code, 1);
      break;
    }
    case TCellValueType::StringValue: {
      UString text = v.ToSimpleString();
      // One value must fit in a record with the row header: 2-byte
      // characters, a 3-byte string header and the kind byte.
      const size_t most = size_t(TSupBookRecord::MaxRecordData - 4 - 4) / 2;
      if (text.size() > most) text.resize(most);
      out.push_back(SerStr);
      AppendString16(out, text);
      break;
    }
    default:
      fixed(SerNil, nullptr, 0);
      break;
  }
  return out;
}

}  // namespace

void TSupBookRecord::LoadXct(const TBytes& data) {
  Need(data, 0, 2);
  const int16_t count = int16_t(byte_fields::GetWord(data, 0));
  // A file of a version without the sheet index caches the first sheet.
  const int32_t sheet = data.size() >= 4 ? byte_fields::GetWord(data, 2) : 0;
  if (count < 0) FInvalidLinkCache = true;
  if (GetSheet(sheet) == nullptr) InvalidExternBook();
  FXctSheet = sheet;
}

void TSupBookRecord::LoadCrn(const TBytes& data) {
  if (FXctSheet < 0) InvalidExternBook();
  Need(data, 0, 4);
  const int32_t lastCol = data[0];
  const int32_t firstCol = data[1];
  const int32_t row = byte_fields::GetWord(data, 2);
  if (lastCol < firstCol) InvalidExternBook();
  TExternalSheetData* sheet = GetSheet(FXctSheet);
  size_t pos = 4;
  for (int32_t col = firstCol; col <= lastCol; ++col) sheet->Add(row, col, ReadCachedValue(data, pos));
}

std::vector<std::pair<uint16_t, TBytes>> TSupBookRecord::CachedValueRecords() const {
  std::vector<std::pair<uint16_t, TBytes>> records;
  if (IsLocal() || IsAddin()) return records;
  for (int32_t sheet = 0; sheet < ExternalSheetDataCount(); ++sheet) {
    const TExternalSheetData* data = SheetData(sheet);
    if (data == nullptr || data->Count() == 0 || sheet > 0xFFFF) continue;
    std::vector<TBytes> crns;
    TBytes current;
    int32_t currentRow = -1;
    int32_t lastCol = -1;
    const auto flush = [&] {
      if (current.empty()) return;
      current[0] = uint8_t(lastCol);
      crns.push_back(std::move(current));
      current.clear();
    };
    data->ForEach([&](int32_t row, int32_t col, const TBaseRecord* cell) {
      if (row < 0 || row > XlsMaxRow || col < 0 || col > XlsMaxCol) return;
      TBytes value = CachedValueBytes(cell);
      if (current.empty() || row != currentRow || col != lastCol + 1 ||
          current.size() + value.size() > size_t(MaxRecordData)) {
        flush();
        current = {0, uint8_t(col), uint8_t(row), uint8_t(row >> 8)};
        currentRow = row;
      }
      current.insert(current.end(), value.begin(), value.end());
      lastCol = col;
    });
    flush();
    for (size_t first = 0; first < crns.size(); first += MaxCrnPerXct) {
      const size_t count = std::min(crns.size() - first, size_t(MaxCrnPerXct));
      TBytes xct;
      PutWord(xct, uint16_t(FInvalidLinkCache ? -int32_t(count) : int32_t(count)));
      PutWord(xct, uint16_t(sheet));
      records.emplace_back(XctRecordId, std::move(xct));
      for (size_t i = first; i < first + count; ++i) records.emplace_back(CrnRecordId, std::move(crns[i]));
    }
  }
  return records;
}

}  // namespace dedodiv
