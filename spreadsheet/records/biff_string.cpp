#include "spreadsheet/records/biff_string.h"

#include <span>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/encodings.h"
#include "spreadsheet/core/hash_coder.h"
#include "spreadsheet/core/messages.h"

namespace dedodiv {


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
  for (uint8_t b : RichTextFormats) SetByte(bytes, pos++, b);
  for (uint8_t b : FarEastData) SetByte(bytes, pos++, b);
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
  return encoding->GetString(std::span<const uint8_t>(data.data() + pos, static_cast<size_t>(count)));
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
