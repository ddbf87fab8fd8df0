#include "spreadsheet/recordbase/biff_string.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/encodings.h"
#include "spreadsheet/core/hash_coder.h"
#include "spreadsheet/core/messages.h"

namespace dedodiv {


namespace {

[[noreturn]] void ReadingError() { XlsMessages::ThrowException(TXlsErr::ErrReadingRecord); }

uint32_t ReadChainValue(TxBaseRecord*& record, int32_t& pos, int32_t width) {
  uint8_t b[4] = {0, 0, 0, 0};
  BitOpsXls::ReadMem(record, pos, std::span<uint8_t>(b, 4), 0, width, nullptr);
  return uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
}

}  // namespace

int64_t BytesLeftInChain(const TxBaseRecord* record, int32_t pos) {
  if (!record) return 0;
  int64_t left = int64_t(record->DataSize()) - pos;
  if (left < 0) left = 0;
  for (const TxBaseRecord* p = record->ContinueRec.get(); p; p = p->ContinueRec.get()) left += p->DataSize();
  return left;
}

TExcelString TExcelString::Create(TStrLenLength lengthSize, const UString& text, bool forceWide) {
  if (lengthSize == TStrLenLength::is8bits && text.size() >= 256)
    XlsMessages::ThrowException(TXlsErr::ErrInvalidStringRecord);
  if (text.size() > 0xFFFF) XlsMessages::ThrowException(TXlsErr::ErrInvalidStringRecord);
  TExcelString s;
  s.StrLenLength = lengthSize;
  s.Data = text;
  s.OptionFlags = (forceWide || StrOps::IsWide(text)) ? 0x01 : 0x00;
  s.Hash = HashCoder::Hash(text);
  return s;
}

const TBytes& TExcelString::EmptyBlock() {
  static const TBytes empty;
  return empty;
}

int32_t TExcelString::TotalSize() const {
  int32_t size = static_cast<int32_t>(StrLenLength) + 1 + static_cast<int32_t>(Data.size()) * CharSize();
  if (HasRichText()) size += 2 + RichTextFormatsLen();
  if (HasFarInfo()) size += 4 + FarEastDataLen();
  return size;
}

void TExcelString::CopyToPtr(TBytes& bytes, int32_t pos, bool includeLength) const {
  using namespace byte_fields;
  if (includeLength) {
    if (StrLenLength == TStrLenLength::is8bits) {
      SetByte(bytes, pos, static_cast<uint8_t>(Data.size() & 0xFF));
      pos += 1;
    } else {
      SetWord(bytes, pos, static_cast<uint16_t>(Data.size()));
      pos += 2;
    }
  }
  SetByte(bytes, pos++, OptionFlags);
  if (HasRichText()) {
    SetWord(bytes, pos, static_cast<uint16_t>(RichTextFormatsLen() / 4));
    pos += 2;
  }
  if (HasFarInfo()) {
    SetCardinal(bytes, pos, static_cast<uint32_t>(FarEastDataLen()));
    pos += 4;
  }
  if (CharSize() == 1) {
    if (pos < 0 || static_cast<size_t>(pos) + Data.size() > bytes.size()) throw ERangeError(u"Range check error");
    if (!StrOps::CompressUnicode(Data, bytes, pos)) XlsMessages::ThrowException(TXlsErr::ErrInvalidStringRecord);
    pos += static_cast<int32_t>(Data.size());
  } else {
    for (char16_t c : Data) {
      SetWord(bytes, pos, static_cast<uint16_t>(c));
      pos += 2;
    }
  }
  for (uint8_t b : RichTextFormats()) SetByte(bytes, pos++, b);
  for (uint8_t b : FarEastData()) SetByte(bytes, pos++, b);
}

void StrOps::GetSimpleString(bool lengthIs16, const TBytes& data, int32_t pos, bool lengthKnown,
                             int32_t knownLength, UString& text, int32_t& size) {
  using namespace byte_fields;
  text.clear();
  const int64_t end = static_cast<int64_t>(data.size());
  int64_t p = pos;
  int64_t count;
  if (lengthKnown) {
    count = knownLength;
  } else if (lengthIs16) {
    count = GetWord(data, p);
    p += 2;
  } else {
    count = GetByte(data, p);
    p += 1;
  }
  if (count < 0) throw ERangeError(u"Range check error");
  if (p >= end) {
    // Only an empty string may stop before its option byte.
    if (count > 0) throw ERangeError(u"Range check error");
    size = static_cast<int32_t>(p - pos);
    return;
  }
  uint8_t options = data[static_cast<size_t>(p)];
  p += 1;
  int64_t runs = 0, farEast = 0;
  if (options & 0x08) {
    if (p + 2 <= end) runs = GetWord(data, p);
    p += 2;
  }
  if (options & 0x04) {
    if (p + 4 <= end) farEast = GetCardinal(data, p);
    p += 4;
  }
  if (options & 0x01) {
    if (p < 0 || p + 2 * count > end) throw ERangeError(u"Range check error");
    text.resize(static_cast<size_t>(count));
    for (int64_t i = 0; i < count; ++i)
      text[static_cast<size_t>(i)] = static_cast<char16_t>(GetWord(data, p + 2 * i));
    p += 2 * count;
  } else {
    if (p + count > end) throw ERangeError(u"Range check error");
    text = UnCompressUnicode(data, static_cast<int32_t>(p), static_cast<int32_t>(count));
    p += count;
  }
  p += 4 * runs + farEast;
  if (p - pos > INT32_MAX) throw ERangeError(u"Range check error");
  size = static_cast<int32_t>(p - pos);
}

int32_t StrOps::GetStrLen(bool lengthIs16, const TBytes& data, int32_t pos, bool lengthKnown,
                          int32_t knownLength) {
  UString text;
  int32_t size = 0;
  GetSimpleString(lengthIs16, data, pos, lengthKnown, knownLength, text, size);
  return size;
}

UString StrOps::GetBiff5String(bool lengthIs16, const TBytes& data, int32_t pos, const TEncoding* encoding) {
  if (!encoding) {
    UString text;
    int32_t size = 0;
    GetSimpleString(lengthIs16, data, pos, false, 0, text, size);
    return text;
  }
  int32_t count = lengthIs16 ? byte_fields::GetWord(data, pos) : byte_fields::GetByte(data, pos);
  return GetBiff5String(lengthIs16, data, pos + (lengthIs16 ? 2 : 1), count, encoding);
}

UString StrOps::GetBiff5String(bool lengthIs16, const TBytes& data, int32_t pos, int32_t count,
                               const TEncoding* encoding) {
  if (!encoding) {
    UString text;
    int32_t size = 0;
    GetSimpleString(lengthIs16, data, pos, true, count, text, size);
    return text;
  }
  const int64_t end = static_cast<int64_t>(data.size());
  if (pos < 0 || count < 0 || pos > end || count > end - pos)
    throw ERangeError(u"The string runs past the end of the record");
  const std::span<const uint8_t> bytes(data.data() + pos, static_cast<size_t>(count));
  if (encoding->CodePage() == 1200) return GetBiff5TextOfCodePage1200(bytes);
  return encoding->GetString(bytes);
}

bool StrOps::IsPlainAsciiText(std::span<const uint8_t> bytes) {
  for (const uint8_t b : bytes)
    if ((b < 0x20 || b > 0x7E) && b != 0x09 && b != 0x0A && b != 0x0D) return false;
  return true;
}

UString StrOps::GetBiff5TextOfCodePage1200(std::span<const uint8_t> bytes) {
  if (bytes.size() % 2 != 0 || IsPlainAsciiText(bytes)) return UString(bytes.begin(), bytes.end());
  UString text(bytes.size() / 2, u'\0');
  for (size_t i = 0; i < text.size(); ++i) text[i] = char16_t(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  return text;
}

UString StrOps::UnCompressUnicode(const TBytes& data, int32_t pos, int32_t count) {
  if (pos < 0 || count < 0) return UString();
  int64_t avail = static_cast<int64_t>(data.size()) - pos;
  if (avail < 0) avail = 0;
  if (count > avail) count = static_cast<int32_t>(avail);
  UString text(static_cast<size_t>(count), u'\0');
  for (int32_t i = 0; i < count; ++i) text[static_cast<size_t>(i)] = data[static_cast<size_t>(pos + i)];
  return text;
}

bool StrOps::CompressUnicode(const UString& text, TBytes& data, int32_t pos) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] > 255) return false;
    byte_fields::SetByte(data, pos + static_cast<int64_t>(i), static_cast<uint8_t>(text[i]));
  }
  return true;
}

bool StrOps::CompressBestUnicode(const UString& text, TBytes& data, int32_t pos) {
  bool exact = true;
  for (size_t i = 0; i < text.size(); ++i) {
    uint8_t b = static_cast<uint8_t>(text[i]);
    if (text[i] > 255) {
      b = '?';
      exact = false;
    }
    byte_fields::SetByte(data, pos + static_cast<int64_t>(i), b);
  }
  return exact;
}

bool StrOps::IsWide(const UString& text) {
  for (char16_t c : text)
    if (c > 255) return true;
  return false;
}

}  // namespace dedodiv

namespace dedodiv {

TExcelString TExcelString::Create(TStrLenLength lengthSize, const UString& text, TBytes runBytes, bool forceWide) {
  TExcelString s = Create(lengthSize, text, forceWide);
  if (!runBytes.empty()) {
    if (runBytes.size() % 4 != 0 || runBytes.size() / 4 > 0xFFFF) throw ERangeError(u"Range check error");
    s.OptionFlags |= 0x08;
    s.Blocks().RichTextFormats = std::move(runBytes);
  }
  return s;
}

TExcelString TExcelString::Create(TStrLenLength lengthSize, TxBaseRecord*& record, int32_t& pos,
                                  bool readData) {
  TExcelString s;
  s.StrLenLength = lengthSize;
  const int32_t count = int32_t(ReadChainValue(record, pos, lengthSize == TStrLenLength::is8bits ? 1 : 2));
  if (count == 0 && !record->ContinueRec && record->DataSize() == 8) return s;
  s.OptionFlags = uint8_t(ReadChainValue(record, pos, 1));
  if (s.HasRichText()) s.Blocks().RunBytesStated = int32_t(ReadChainValue(record, pos, 2)) * 4;
  if (s.HasFarInfo()) {
    const uint32_t farEast = ReadChainValue(record, pos, 4);
    // The stated size must fit in what is left of the chain; checked before
    // anything is allocated for it.
    if (farEast > 0x7FFFFFFFu) throw ERangeError(u"Range check error");
    s.Blocks().FarEastBytesStated = int32_t(farEast);
  }
  if (int64_t(count) + s.RunBytesStated() + s.FarEastBytesStated() > BytesLeftInChain(record, pos))
    XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
  uint8_t resultFlags = s.OptionFlags;
  StrOps::ReadStr(record, pos, s.Data, s.OptionFlags, resultFlags, count);
  s.OptionFlags = resultFlags;
  if (readData && (s.RunBytesStated() > 0 || s.FarEastBytesStated() > 0)) {
    TExcelStringBlocks& blocks = s.Blocks();
    blocks.RichTextFormats.resize(size_t(blocks.RunBytesStated));
    BitOpsXls::ReadMem(record, pos, blocks.RichTextFormats, 0, blocks.RunBytesStated, nullptr);
    blocks.FarEastData.resize(size_t(blocks.FarEastBytesStated));
    BitOpsXls::ReadMem(record, pos, blocks.FarEastData, 0, blocks.FarEastBytesStated, nullptr);
  }
  s.Hash = HashCoder::Hash(s.Data);
  return s;
}

void StrOps::ReadStr(TxBaseRecord*& record, int32_t& pos, UString& text, uint8_t optionFlags,
                     uint8_t& resultFlags, int32_t charCount) {
  if (charCount < 0) throw ERangeError(u"Range check error");
  const size_t target = text.size() + size_t(charCount);
  uint8_t partFlags = optionFlags;
  while (text.size() < target) {
    int64_t left = int64_t(record->DataSize()) - pos;
    if (left < 0) ReadingError();
    if (left == 0) {
      if (!record->ContinueRec) ReadingError();
      record = record->ContinueRec.get();
      if (record->DataSize() < 1) ReadingError();
      const uint8_t flags = record->Data[0];
      if ((flags & 0x01) && !(resultFlags & 0x01)) resultFlags = uint8_t(partFlags | 0x01);
      partFlags = flags;
      pos = 1;
      continue;
    }
    const int64_t charSize = (partFlags & 0x01) ? 2 : 1;
    const int64_t wanted = int64_t(target - text.size());
    const int64_t n = std::min(left / charSize, wanted);
    if (n == 0) ReadingError();  // half a 16-bit character at the end of a part
    const uint8_t* p = record->Data.data() + pos;
    for (int64_t i = 0; i < n; ++i)
      text.push_back(charSize == 2 ? char16_t(p[2 * i] | (p[2 * i + 1] << 8)) : char16_t(p[i]));
    pos += int32_t(n * charSize);
  }
}

TBytes StrOps::GetBiff8StringFromBiff5(bool lengthIs16, const TBytes& data, int32_t prefixLen, int32_t strPos,
                                       const TEncoding* encoding) {
  if (data.empty()) return data;
  if (prefixLen < 0 || size_t(prefixLen) > data.size()) throw ERangeError(u"Range check error");
  const UString text = GetBiff5String(lengthIs16, data, strPos, encoding);
  const TExcelString s = TExcelString::Create(TStrLenLength::is16bits, text, false);
  TBytes result(size_t(prefixLen) + size_t(s.TotalSize()));
  std::copy(data.begin(), data.begin() + prefixLen, result.begin());
  s.CopyToPtr(result, prefixLen);
  return result;
}

TStringRecord::TStringRecord(const UString& text) : TxBaseRecord(RecordId, TBytes()) {
  const TExcelString s = TExcelString::Create(TStrLenLength::is16bits, text, false);
  Data.resize(size_t(s.TotalSize()));
  s.CopyToPtr(Data, 0);
}

UString TStringRecord::Value() const {
  // The chain is only read (no loader is given), never changed.
  TxBaseRecord* rec = const_cast<TStringRecord*>(this);
  int32_t pos = 0;
  return TExcelString::Create(TStrLenLength::is16bits, rec, pos, false).Data;
}

namespace {
constexpr int32_t StringRecordMax = 8223;   // header and 8219 data bytes
constexpr int32_t StringContinueChars = 8218;
}  // namespace

TStringRecordData::TStringRecordData(const UString& text) {
  const TExcelString s = TExcelString::Create(TStrLenLength::is16bits, text, false);
  TBytes all(4 + size_t(s.TotalSize()));
  s.CopyToPtr(all, 4);
  auto header = [](TBytes& rec, uint16_t id) {
    byte_fields::SetWord(rec, 0, id);
    byte_fields::SetWord(rec, 2, uint16_t(rec.size() - 4));
  };
  if (all.size() <= size_t(StringRecordMax)) {
    header(all, TStringRecord::RecordId);
    Values.push_back(std::move(all));
    return;
  }
  TBytes first(all.begin(), all.begin() + StringRecordMax);
  header(first, TStringRecord::RecordId);
  Values.push_back(std::move(first));
  const uint8_t optionByte = all[6];
  for (size_t from = StringRecordMax; from < all.size();) {
    const size_t n = std::min(all.size() - from, size_t(StringContinueChars));
    TBytes part(5 + n);
    part[4] = optionByte;
    std::copy(all.begin() + from, all.begin() + from + n, part.begin() + 5);
    header(part, Xlr::CONTINUE);
    Values.push_back(std::move(part));
    from += n;
  }
}

int32_t TStringRecordData::Length() const {
  int32_t total = 0;
  for (const TBytes& v : Values) total += int32_t(v.size());
  return total;
}

void TStringRecordData::SaveToStream(IDataStream& dataStream) const {
  for (const TBytes& v : Values) {
    dataStream.WriteHeader(byte_fields::GetWord(v, 0), byte_fields::GetWord(v, 2));
    dataStream.Write(v.data() + 4, v.size() - 4);
  }
}

void TStringRecordData::SaveToPxl(TPxlStream& pxlStream) const {
  if (Values.size() != 1) return;
  UString text;
  int32_t size = 0;
  StrOps::GetSimpleString(true, Values[0], 4, false, 0, text, size);
  pxlStream.WriteByte(7);
  pxlStream.WriteString16(text);
}

}  // namespace dedodiv
