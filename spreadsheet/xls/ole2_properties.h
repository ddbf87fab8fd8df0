#pragma once
// The property-set streams of a compound file (the summary and the document
// summary information): one section read into a table of typed values, the
// values as text, and the creation and last-saved times patched in place.
// A binary workbook's save carries both streams over byte for byte and
// only patches those two times; no property set is written anew.
//
// Every byte is untrusted: counts are bounded by the bytes the stream still
// holds before anything is allocated, values nest (a variant holding a
// vector of variants...) only a few levels deep, and a malformed stream is
// refused with the library's exception. Strings stay raw bytes until the
// section's code page is known, at its end.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "spreadsheet/values/document_properties.h"

namespace dedodiv {

class TOle2File;
class LazyEncoding;

using TBytes = std::vector<uint8_t>;

// The VT type codes a property set stores (the low 16 bits of a type word).
namespace TPropertyTypes {
constexpr uint32_t VT_EMPTY = 0, VT_NULL = 1, VT_I2 = 2, VT_I4 = 3, VT_R4 = 4, VT_R8 = 5, VT_CY = 6, VT_DATE = 7,
                   VT_BSTR = 8, VT_DISPATCH = 9, VT_ERROR = 10, VT_BOOL = 11, VT_VARIANT = 12, VT_UNKNOWN = 13,
                   VT_DECIMAL = 14, VT_I1 = 16, VT_UI1 = 17, VT_UI2 = 18, VT_UI4 = 19, VT_I8 = 20, VT_UI8 = 21,
                   VT_INT = 22, VT_UINT = 23, VT_VOID = 24, VT_HRESULT = 25, VT_PTR = 26, VT_SAFEARRAY = 27,
                   VT_CARRAY = 28, VT_USERDEFINED = 29, VT_LPSTR = 30, VT_LPWSTR = 31, VT_RECORD = 36,
                   VT_INT_PTR = 37, VT_UINT_PTR = 38, VT_FILETIME = 64, VT_BLOB = 65, VT_STREAM = 66,
                   VT_STORAGE = 67, VT_STREAMED_OBJECT = 68, VT_STORED_OBJECT = 69, VT_BLOB_OBJECT = 70,
                   VT_CF = 71, VT_CLSID = 72, VT_VERSIONED_STREAM = 73, VT_BSTR_BLOB = 0xFFF, VT_VECTOR = 0x1000,
                   VT_ARRAY = 0x2000, VT_BYREF = 0x4000, VT_RESERVED = 0x8000, VT_ILLEGAL = 0xFFFF,
                   VT_ILLEGALMASKED = 0xFFF, VT_TYPEMASK = 0xFFF;
}  // namespace TPropertyTypes

enum class TOlePropertyType : uint8_t {
  Empty = 0, StringValue = 1, Long = 2, Double = 3, DateTime = 4, Boolean = 5, Blob = 6, PropertyName = 7
};

// A string as stored: its bytes, UTF-16LE or of the section's code page.
struct TUnconvertedString {
  TBytes Value;
  bool UseUnicode = false;
  // The text, trailing zero characters dropped.
  UString ConvertToString(LazyEncoding& encoding) const;
};

struct TUnconvertedOlePropertyName {
  uint32_t Id = 0;
  TUnconvertedString Name;
  TOlePropertyName ConvertToPropertyName(LazyEncoding& encoding) const;
};

// One stored value. Only the payload field of its kind is meaningful.
struct TOleProperty {
  UString AsString;
  TBytes AsBlob;
  TOlePropertyType OleType = TOlePropertyType::Empty;
  bool Raw = false;         // a string or name that still holds its bytes
  bool UseUnicode = false;  // those bytes are UTF-16LE
  bool PropName = false;    // a dictionary name
  uint32_t Id = 0;          // for a dictionary name, the id it names
  int64_t AsInt = 0;
  double AsFloat = 0;
  double AsDateTime = 0;  // a date-time value (days from 1899-12-30)
  bool AsBool = false;

  static TOleProperty Empty() { return TOleProperty{}; }
  static TOleProperty FromDouble(double value);
  static TOleProperty FromDateTime(double value);
  static TOleProperty FromLong(int64_t value);
  static TOleProperty FromBool(bool value);
  static TOleProperty FromBlob(TBytes value);
  static TOleProperty FromString(UString value);
  static TOleProperty FromUnconverted(TUnconvertedString value);
  static TOleProperty FromUnconverted(TUnconvertedOlePropertyName value);
  static TOleProperty FromPropertyName(const TOlePropertyName& value);

  // Strings and names their text, numbers their invariant text, dates
  // their ISO 8601 text, booleans TRUE or FALSE; the rest the empty text.
  UString ToString() const;
};

// One property: the type word as read (-1 for the dictionary) and its
// values (none for no value, one per vector element or dictionary name).
struct TOleValAndType {
  int32_t ValueType = 0;
  std::vector<TOleProperty> Value;
};

using TPropertyList = std::map<uint32_t, TOleValAndType>;

class TOle2Properties {
 public:
  // Property ids of the summary set's two times.
  static constexpr uint32_t PidCreateTime = 12;
  static constexpr uint32_t PidLastSaveTime = 13;
  // The code page an 8-bit string is read with when a section names none.
  static constexpr int32_t DefaultCodePage = 1252;

  // Reads section `section` (from 0) of the property set selected in
  // `file` at its start; a set with fewer sections leaves the list empty.
  // With skipTimes, properties 12 and 13 are not read (in the document
  // summary set they are the heading pairs and the titles of parts).
  // Raises ErrInvalidPropertySector for a stream that is no property set,
  // ErrExcelInvalid for an offset behind the read position or values nested
  // too deep, ErrEofReached for data past the stream's end, and the
  // dictionary's error for an id found twice; what was read before a
  // failure stays in the list.
  void Load(TOle2File& file, bool skipTimes, int32_t section);
  // The values of a property; none when it is absent.
  std::vector<TOleProperty> GetValue(uint32_t id) const;
  // The text of every value of a property joined with ";".
  UString GetValueAsString(uint32_t id) const;
  const TPropertyList& PropertyList() const { return FPropertyList; }
  // The type and text of a custom property holding that value.
  static TDocumentCustomPropertyType GetPropType(const TOleValAndType& value, UString& text);

  // Overwrites in place, in the first section of the stream selected in
  // `file`, the creation and the last-saved time (each only when its flag
  // is set) with `fileTime`, a count of 100-nanosecond intervals since
  // 1601-01-01 UTC. A time that is absent, at offset 0 or not stored as a
  // file time is left alone. A stream that is no property set raises
  // ErrInvalidPropertySector; counts are bounded by the stream's bytes.
  static void SetFileTimes(TOle2File& file, uint64_t fileTime, bool setCreated, bool setSaved);
  // The file time of a Unix time in seconds.
  static uint64_t FileTimeFromUnix(int64_t seconds);

 private:
  TPropertyList FPropertyList;
};

}  // namespace dedodiv
