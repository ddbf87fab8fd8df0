// Reading one section of a property-set stream, and patching its two times.
//
// Values are visited in the order of their offsets, so the stream is read
// forward only; the dictionary of names is read last, by going back to it,
// because the code page its names are decoded with may come after it.

#include "spreadsheet/xls/ole2_properties.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <vector>

#include "spreadsheet/core/base64_uri.h"
#include "spreadsheet/core/byte_ops.h"
#include "spreadsheet/core/convert.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/encodings.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/string_format.h"
#include "spreadsheet/core/zoz_date_time.h"
#include "spreadsheet/xls/ole2_file.h"

namespace dedodiv {

namespace {

using namespace TPropertyTypes;

[[noreturn]] void NotAPropertySet() { XlsMessages::ThrowException(TXlsErr::ErrInvalidPropertySector); }
[[noreturn]] void InvalidPropertySet() { XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid); }
[[noreturn]] void PastTheEnd(int64_t missing) { XlsMessages::ThrowException(TXlsErr::ErrEofReached, {missing}); }

// A variant may hold a vector of variants, and so on; real sets nest two
// levels at most.
constexpr int32_t MaxNesting = 8;

// Sequential reads of the selected stream.
class TPropReader {
 public:
  explicit TPropReader(TOle2File& file) : File(file), Length(file.Length()) {}
  int64_t Position() const { return File.Position(); }
  int64_t Left() const { return Length - File.Position(); }
  void Read(uint8_t* buffer, int64_t count) { File.Read(buffer, count); }
  uint32_t U32() {
    uint8_t b[4];
    File.Read(b, 4);
    return uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
  }
  uint16_t U16() {
    uint8_t b[2];
    File.Read(b, 2);
    return uint16_t(b[0] | (b[1] << 8));
  }
  uint64_t U64() {
    const uint64_t low = U32();
    return low | (uint64_t(U32()) << 32);
  }
  // A count of items of at least `itemSize` bytes each that the stream can
  // still hold; a larger one is refused before anything is allocated.
  void CheckCount(int64_t count, int64_t itemSize) {
    if (count > 0 && count > Left() / itemSize) PastTheEnd(count * itemSize - Left());
  }
  TBytes Bytes(int64_t count) {
    CheckCount(count, 1);
    TBytes bytes(size_t(std::max<int64_t>(count, 0)));
    if (count > 0) File.Read(bytes.data(), count);
    return bytes;
  }
  // Skips up to `count` zero bytes that pad a value to 4 bytes. Writers
  // differ here: some pad the strings of a vector, others do not; the bytes
  // are skipped only when all of them are zero, which the start of a next
  // string (its length) or a next variant (its type) is not.
  void SkipZeroPadding(int64_t consumed) {
    const int64_t pad = (4 - consumed % 4) % 4;
    if (pad == 0 || pad > Left()) return;
    const int64_t at = File.Position();
    uint8_t b[4] = {};
    File.Read(b, pad);
    for (int64_t i = 0; i < pad; ++i)
      if (b[i] != 0) {
        File.SetPosition(at);
        return;
      }
  }
  void SeekForward(int64_t position) { File.SeekForward(position); }
  void SetPosition(int64_t position) { File.SetPosition(position); }

 private:
  TOle2File& File;
  int64_t Length;
};

// The fewest bytes one value of a bare type takes, to bound a vector's
// count.
int64_t MinimumSize(uint32_t type) {
  switch (type & 0xFF) {
    case VT_I2:
    case VT_UI2:
    case VT_BOOL: return 2;
    case VT_R8:
    case VT_CY:
    case VT_DATE:
    case VT_I8:
    case VT_FILETIME: return 8;
    case VT_I4:
    case VT_R4:
    case VT_BSTR:
    case VT_LPSTR:
    case VT_LPWSTR:
    case VT_BLOB:
    case VT_VARIANT: return 4;
    default: return 1;
  }
}

bool IsStringType(uint32_t type) {
  const uint32_t t = type & 0xFF;
  return t == VT_BSTR || t == VT_LPSTR || t == VT_LPWSTR;
}

std::vector<TOleProperty> GetOneProperty(TPropReader& in, uint32_t type, int32_t depth) {
  if (depth > MaxNesting) InvalidPropertySet();
  std::vector<TOleProperty> values;
  if ((type & VT_VECTOR) != 0) {
    const uint32_t bare = type & ~VT_VECTOR;
    const int32_t count = int32_t(in.U32());
    in.CheckCount(count, MinimumSize(bare));
    if (count > 0) values.reserve(size_t(count));
    const bool padded = bare == VT_VARIANT || IsStringType(bare);
    for (int32_t i = 0; i < count; ++i) {
      const int64_t start = in.Position();
      std::vector<TOleProperty> element = GetOneProperty(in, bare, depth + 1);
      values.push_back(element.size() == 1 ? std::move(element[0]) : TOleProperty::Empty());
      if (padded && i + 1 < count) in.SkipZeroPadding(in.Position() - start);
    }
    return values;
  }
  switch (type & 0xFF) {
    case VT_I2: values.push_back(TOleProperty::FromLong(int16_t(in.U16()))); break;
    case VT_I4: values.push_back(TOleProperty::FromLong(int32_t(in.U32()))); break;
    case VT_R4: values.push_back(TOleProperty::FromDouble(std::bit_cast<float>(in.U32()))); break;
    case VT_R8: values.push_back(TOleProperty::FromDouble(std::bit_cast<double>(in.U64()))); break;
    case VT_CY: values.push_back(TOleProperty::FromDouble(double(int64_t(in.U64())) / 10000.0)); break;
    case VT_DATE: {
      // The date with its time of day.
      double date = 0;
      if (TZozDateTime::TryFromOADate(std::bit_cast<double>(in.U64()), false, date))
        values.push_back(TOleProperty::FromDateTime(date));
      else
        values.push_back(TOleProperty::FromLong(0));
      break;
    }
    case VT_BSTR:
    case VT_LPSTR: {
      const int64_t size = in.U32();
      TBytes bytes = in.Bytes(size);
      if (size <= 1)
        values.push_back(TOleProperty::FromString(UString()));
      else
        values.push_back(TOleProperty::FromUnconverted(TUnconvertedString{std::move(bytes), false}));
      break;
    }
    case VT_BOOL: values.push_back(TOleProperty::FromBool(in.U16() != 0)); break;
    case VT_VARIANT: {
      const uint32_t inner = in.U32();
      return GetOneProperty(in, inner, depth + 1);
    }
    case VT_UI2: values.push_back(TOleProperty::FromLong(in.U16())); break;
    case VT_I8: values.push_back(TOleProperty::FromLong(int64_t(in.U64()))); break;
    case VT_LPWSTR: {
      const int64_t chars = in.U32();
      in.CheckCount(chars, 2);
      TBytes bytes = in.Bytes(chars * 2);
      if (chars <= 1)
        values.push_back(TOleProperty::FromString(UString()));
      else
        values.push_back(TOleProperty::FromUnconverted(TUnconvertedString{std::move(bytes), true}));
      break;
    }
    case VT_FILETIME:
      values.push_back(TOleProperty::FromDateTime(TZozDateTime::FromFileTimeUtc(int64_t(in.U64()))));
      break;
    case VT_BLOB: {
      const int64_t size = in.U32();
      TBytes bytes = in.Bytes(size);
      if (size > 0) values.push_back(TOleProperty::FromBlob(std::move(bytes)));
      break;
    }
    default: break;
  }
  return values;
}

// The names of the dictionary, raw until the code page is known.
std::vector<TOleProperty> GetNameDictionary(TPropReader& in, bool unicode) {
  std::vector<TOleProperty> names;
  const int32_t count = int32_t(in.U32());
  in.CheckCount(count, 8);
  if (count > 0) names.reserve(size_t(count));
  const int64_t charSize = unicode ? 2 : 1;
  for (int32_t i = 0; i < count; ++i) {
    TUnconvertedOlePropertyName name;
    name.Id = in.U32();
    name.Name.UseUnicode = unicode;
    const int32_t length = int32_t(in.U32());
    if (length > 1) {
      in.CheckCount(length, charSize);
      name.Name.Value = in.Bytes(int64_t(length - 1) * charSize);
    }
    if (length >= 1) {
      in.Read(nullptr, charSize);
      if (unicode) in.Read(nullptr, (int64_t(length) * 2) % 4);
    }
    names.push_back(TOleProperty::FromUnconverted(std::move(name)));
  }
  return names;
}

UString Utf16Text(const TBytes& bytes) {
  size_t size = bytes.size() & ~size_t(1);
  while (size >= 2 && bytes[size - 1] == 0 && bytes[size - 2] == 0) size -= 2;
  UString text(size / 2, u'\0');
  for (size_t i = 0; i < text.size(); ++i) text[i] = char16_t(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  return text;
}

TOleProperty ConvertOneString(const TOleProperty& value, LazyEncoding& encoding) {
  if (!value.Raw) return value;
  if (value.PropName) {
    TUnconvertedOlePropertyName name{value.Id, TUnconvertedString{value.AsBlob, value.UseUnicode}};
    return TOleProperty::FromPropertyName(name.ConvertToPropertyName(encoding));
  }
  return TOleProperty::FromString(TUnconvertedString{value.AsBlob, value.UseUnicode}.ConvertToString(encoding));
}

// The one value of a property when it is of the kind asked for.
const TOleProperty* Single(const TOleValAndType& value, TOlePropertyType kind) {
  return value.Value.size() == 1 && value.Value[0].OleType == kind ? &value.Value[0] : nullptr;
}

}  // namespace

// --- Values ---

UString TUnconvertedString::ConvertToString(LazyEncoding& encoding) const {
  // A section of code page 1200 stores its 8-bit strings as UTF-16 too.
  if (UseUnicode || encoding.Is16Bit()) return Utf16Text(Value);
  size_t size = Value.size();
  while (size > 0 && Value[size - 1] == 0) --size;
  return encoding.GetString(Value, size);
}

TOlePropertyName TUnconvertedOlePropertyName::ConvertToPropertyName(LazyEncoding& encoding) const {
  return TOlePropertyName::Create(Id, Name.ConvertToString(encoding));
}

TOleProperty TOleProperty::FromDouble(double value) {
  TOleProperty p;
  p.OleType = TOlePropertyType::Double;
  p.AsFloat = value;
  return p;
}

TOleProperty TOleProperty::FromDateTime(double value) {
  TOleProperty p;
  p.OleType = TOlePropertyType::DateTime;
  p.AsDateTime = value;
  return p;
}

TOleProperty TOleProperty::FromLong(int64_t value) {
  TOleProperty p;
  p.OleType = TOlePropertyType::Long;
  p.AsInt = value;
  return p;
}

TOleProperty TOleProperty::FromBool(bool value) {
  TOleProperty p;
  p.OleType = TOlePropertyType::Boolean;
  p.AsBool = value;
  return p;
}

TOleProperty TOleProperty::FromBlob(TBytes value) {
  TOleProperty p;
  p.OleType = TOlePropertyType::Blob;
  p.AsBlob = std::move(value);
  return p;
}

TOleProperty TOleProperty::FromString(UString value) {
  TOleProperty p;
  p.OleType = TOlePropertyType::StringValue;
  p.AsString = std::move(value);
  p.UseUnicode = true;
  return p;
}

TOleProperty TOleProperty::FromUnconverted(TUnconvertedString value) {
  TOleProperty p;
  p.OleType = TOlePropertyType::StringValue;
  p.Raw = true;
  p.UseUnicode = value.UseUnicode;
  p.AsBlob = std::move(value.Value);
  return p;
}

TOleProperty TOleProperty::FromUnconverted(TUnconvertedOlePropertyName value) {
  TOleProperty p;
  p.OleType = TOlePropertyType::PropertyName;
  p.Raw = true;
  p.PropName = true;
  p.Id = value.Id;
  p.UseUnicode = value.Name.UseUnicode;
  p.AsBlob = std::move(value.Name.Value);
  return p;
}

TOleProperty TOleProperty::FromPropertyName(const TOlePropertyName& value) {
  if (value.Id < 0 || value.Id > int64_t(UINT32_MAX)) XlsMessages::ThrowException(TXlsErr::ErrInternal);
  TOleProperty p;
  p.OleType = TOlePropertyType::PropertyName;
  p.PropName = true;
  p.Id = uint32_t(value.Id);
  p.AsString = value.Name;
  return p;
}

UString TOleProperty::ToString() const {
  switch (OleType) {
    case TOlePropertyType::StringValue: return Raw ? UString() : AsString;
    case TOlePropertyType::Long: return Convert::ToString(AsInt, CultureInfo::InvariantCulture);
    case TOlePropertyType::Double: return Convert::ToString(AsFloat, CultureInfo::InvariantCulture);
    case TOlePropertyType::DateTime: return TZozDateTime::ToISO8601(AsDateTime);
    case TOlePropertyType::Boolean: return ZozBoolToStr(AsBool);
    default: return UString();
  }
}

// --- The section ---

void TOle2Properties::Load(TOle2File& file, bool skipTimes, int32_t section) {
  FPropertyList.clear();
  TPropReader in(file);
  // The header: byte order FE FF, version 0, system, class id, sections.
  if (in.Left() < 28) NotAPropertySet();
  std::array<uint8_t, 28> header{};
  in.Read(header.data(), 28);
  if (header[0] != 0xFE || header[1] != 0xFF || header[2] != 0 || header[3] != 0) NotAPropertySet();
  const uint32_t sections = BitOps::GetCardinal(header, 24);
  if (sections == 0) NotAPropertySet();
  if (section < 0 || uint32_t(section) >= sections) return;
  // The section list up to the one asked for: a format id and an offset.
  in.CheckCount(int64_t(section) + 1, 20);
  std::vector<uint8_t> list(size_t(section + 1) * 20);
  in.Read(list.data(), int64_t(list.size()));
  in.SeekForward(BitOps::GetCardinal(list, section * 20 + 16));

  const int64_t sectionStart = in.Position();
  in.U32();  // the section's size, not needed
  const int64_t count = in.U32();
  in.CheckCount(count, 8);
  struct TPropIdOffset {
    uint32_t Id;
    uint32_t Offset;
  };
  std::vector<TPropIdOffset> pairs(static_cast<size_t>(count));
  for (TPropIdOffset& p : pairs) {
    p.Id = in.U32();
    p.Offset = in.U32();
  }
  std::stable_sort(pairs.begin(), pairs.end(),
                   [](const TPropIdOffset& a, const TPropIdOffset& b) { return a.Offset < b.Offset; });

  auto add = [this](uint32_t id, TOleValAndType value) {
    if (!FPropertyList.emplace(id, std::move(value)).second)
      throw EGeneralException(u"Duplicated key in uDictionary");
  };
  int64_t dictionaryPos = -1;
  for (const TPropIdOffset& p : pairs) {
    in.SeekForward(sectionStart + p.Offset);
    if (skipTimes && (p.Id == PidCreateTime || p.Id == PidLastSaveTime)) continue;
    if (p.Id == 0) {
      dictionaryPos = in.Position();
      continue;
    }
    uint32_t type = in.U32();
    // The code page is a 16-bit number without sign (65001 is UTF-8).
    if (p.Id == 1 && type == VT_I2) type = VT_UI2;
    add(p.Id, TOleValAndType{int32_t(type), GetOneProperty(in, type, 0)});
  }

  int32_t codePage = DefaultCodePage;
  const auto cp = FPropertyList.find(1);
  if (cp != FPropertyList.end()) {
    if (const TOleProperty* value = Single(cp->second, TOlePropertyType::Long)) codePage = int32_t(value->AsInt);
  }
  LazyEncoding encoding(codePage);
  if (dictionaryPos >= 0) {
    in.SetPosition(dictionaryPos);
    add(0, TOleValAndType{-1, GetNameDictionary(in, encoding.Is16Bit())});
  }
  for (auto& [id, value] : FPropertyList)
    for (TOleProperty& v : value.Value) v = ConvertOneString(v, encoding);
}

std::vector<TOleProperty> TOle2Properties::GetValue(uint32_t id) const {
  const auto found = FPropertyList.find(id);
  return found == FPropertyList.end() ? std::vector<TOleProperty>() : found->second.Value;
}

UString TOle2Properties::GetValueAsString(uint32_t id) const {
  const auto found = FPropertyList.find(id);
  if (found == FPropertyList.end()) return UString();
  UString text;
  bool first = true;
  for (const TOleProperty& v : found->second.Value) {
    if (!first) text += u';';
    first = false;
    text += v.ToString();
  }
  return text;
}

TDocumentCustomPropertyType TOle2Properties::GetPropType(const TOleValAndType& value, UString& text) {
  text.clear();
  switch (value.ValueType & 0xFF) {
    case VT_I2:
    case VT_I4:
    case VT_UI2:
    case VT_I8:
      if (const TOleProperty* v = Single(value, TOlePropertyType::Long)) text = v->ToString();
      return TDocumentCustomPropertyType::Long;
    case VT_R4:
    case VT_R8:
    case VT_CY:
      if (const TOleProperty* v = Single(value, TOlePropertyType::Double)) text = v->ToString();
      return TDocumentCustomPropertyType::Double;
    case VT_DATE:
    case VT_FILETIME:
      if (const TOleProperty* v = Single(value, TOlePropertyType::DateTime)) text = v->ToString();
      return TDocumentCustomPropertyType::DateTime;
    case VT_BSTR:
    case VT_LPSTR:
    case VT_LPWSTR:
      if (const TOleProperty* v = Single(value, TOlePropertyType::StringValue)) text = v->ToString();
      return TDocumentCustomPropertyType::String;
    case VT_BOOL: {
      const TOleProperty* v = Single(value, TOlePropertyType::Boolean);
      text = v != nullptr && v->AsBool ? u"true" : u"false";
      return TDocumentCustomPropertyType::Boolean;
    }
    case VT_BLOB:
      if (const TOleProperty* v = Single(value, TOlePropertyType::Blob)) text = ToBase64String(v->AsBlob);
      return TDocumentCustomPropertyType::Blob;
    default: return TDocumentCustomPropertyType::Unknown;
  }
}

// --- The two times ---

uint64_t TOle2Properties::FileTimeFromUnix(int64_t seconds) {
  // 1601-01-01 to 1970-01-01.
  constexpr int64_t epochDifference = 11644473600LL;
  return uint64_t(seconds + epochDifference) * 10000000ULL;
}

void TOle2Properties::SetFileTimes(TOle2File& file, uint64_t fileTime, bool setCreated, bool setSaved) {
  const int64_t length = file.Length();
  std::array<uint8_t, 48> header{};
  if (length < int64_t(header.size())) NotAPropertySet();
  file.SetPosition(0);
  file.Read(header.data(), int64_t(header.size()));
  if (header[0] != 0xFE || header[1] != 0xFF || header[2] != 0 || header[3] != 0) NotAPropertySet();
  if (BitOps::GetCardinal(header, 24) < 1) NotAPropertySet();
  const int64_t section = BitOps::GetCardinal(header, 44);
  if (section + 8 > length) PastTheEnd(section + 8 - length);
  std::array<uint8_t, 8> sectionHeader{};
  file.SetPosition(section);
  file.Read(sectionHeader.data(), 8);
  const int64_t count = BitOps::GetCardinal(sectionHeader, 4);
  // Each property takes 8 bytes of the list: a count the stream cannot
  // hold is refused before anything is read.
  if (count > (length - section - 8) / 8) PastTheEnd(count * 8 - (length - section - 8));
  std::vector<uint8_t> list(size_t(count * 8));
  file.Read(list.data(), int64_t(list.size()));
  // A later pair of the same id wins.
  int64_t created = 0;
  int64_t saved = 0;
  for (int64_t i = 0; i < count; ++i) {
    const uint32_t id = BitOps::GetCardinal(list, int32_t(i * 8));
    const int64_t offset = BitOps::GetCardinal(list, int32_t(i * 8 + 4));
    if (id == PidCreateTime) created = offset;
    if (id == PidLastSaveTime) saved = offset;
  }
  std::array<uint8_t, 8> value{};
  for (int k = 0; k < 8; ++k) value[size_t(k)] = uint8_t(fileTime >> (8 * k));
  auto patch = [&](int64_t offset, bool wanted) {
    if (!wanted || offset == 0) return;
    const int64_t at = section + offset;
    if (at + 12 > length) return;
    std::array<uint8_t, 4> type{};
    file.SetPosition(at);
    file.Read(type.data(), 4);
    if (BitOps::GetCardinal(type, 0) != VT_FILETIME) return;
    file.SetPosition(at + 4);
    file.OverWrite(value);
  };
  patch(created, setCreated);
  patch(saved, setSaved);
}

}  // namespace dedodiv
