#pragma once
// The counted string of BIFF8 records: a character count of one or two
// bytes, an option byte (bit 0: 16-bit characters; bit 2: far-east data;
// bit 3: rich-text runs), then the characters, runs and far-east bytes.

#include <cstdint>
#include <string>

#include "spreadsheet/records/base_record.h"

namespace dedodiv {

class TEncoding;
using UString = std::u16string;

enum class TStrLenLength : int32_t { is8bits = 1, is16bits = 2 };

// A BIFF8 string as a value, ready to be written into record data.
struct TExcelString {
  TStrLenLength StrLenLength = TStrLenLength::is16bits;
  int32_t Hash = 0;
  uint8_t OptionFlags = 0;
  UString Data;
  TBytes RichTextFormats;
  TBytes FarEastData;

  // A string to write; an 8-bit count cannot hold 256 characters or more.
  static TExcelString Create(TStrLenLength lengthSize, const UString& text, bool forceWide);

  bool HasRichText() const { return (OptionFlags & 0x08) != 0; }
  bool HasFarInfo() const { return (OptionFlags & 0x04) != 0; }
  int32_t CharSize() const { return (OptionFlags & 0x01) ? 2 : 1; }
  int32_t RichTextFormatsLen() const { return static_cast<int32_t>(RichTextFormats.size()); }
  int32_t FarEastDataLen() const { return static_cast<int32_t>(FarEastData.size()); }

  int32_t TotalSize() const;
  void CopyToPtr(TBytes& bytes, int32_t pos, bool includeLength = true) const;

  bool IsNull() const { return Data.empty(); }
  bool HasValue() const { return !IsNull(); }
  friend bool operator==(const TExcelString& a, const TExcelString& b) {
    return a.OptionFlags == b.OptionFlags && a.Data == b.Data && a.RichTextFormats == b.RichTextFormats &&
           a.FarEastData == b.FarEastData;
  }
};

struct StrOps {
  // Reads a string lying wholly in data from pos. size receives the bytes
  // the whole string takes (count, option byte, run and far-east fields,
  // characters, runs and far-east bytes). Characters past the end of the
  // data are an error, never read.
  static void GetSimpleString(bool lengthIs16, const TBytes& data, int32_t pos, bool lengthKnown,
                              int32_t knownLength, UString& text, int32_t& size);
  static int32_t GetStrLen(bool lengthIs16, const TBytes& data, int32_t pos, bool lengthKnown,
                           int32_t knownLength);
  // The string form of BIFF5 and earlier: a 2-byte or 1-byte count, then
  // that many bytes in the workbook's code page. Without an encoding the
  // BIFF8 form is read. Bytes past the end of the data are an error.
  static UString GetBiff5String(bool lengthIs16, const TBytes& data, int32_t pos, const TEncoding* encoding);
  // The same with the count given and no count field.
  static UString GetBiff5String(bool lengthIs16, const TBytes& data, int32_t pos, int32_t count,
                                const TEncoding* encoding);
  static UString UnCompressUnicode(const TBytes& data, int32_t pos, int32_t count);
  static bool CompressUnicode(const UString& text, TBytes& data, int32_t pos);
  static bool CompressBestUnicode(const UString& text, TBytes& data, int32_t pos);
  static bool IsWide(const UString& text);
};

}  // namespace dedodiv
