#pragma once
// Finding the encoding of XML bytes or text: from a byte-order mark, from the
// byte pattern of the first characters, and from the "encoding"
// pseudo-attribute of the XML declaration. Also the library's process-wide
// configuration record.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "spreadsheet/core/encodings.h"
#include "spreadsheet/core/zoz_consts.h"

namespace dedodiv {

using UString = std::u16string;
using TBytes = std::vector<uint8_t>;

// Code pages of the Unicode encodings the byte patterns tell apart.
namespace xml_code_pages {
constexpr int32_t Utf8 = 65001;
constexpr int32_t Utf16LE = 1200;
constexpr int32_t Utf16BE = 1201;
constexpr int32_t Utf32LE = 12000;  // "utf-32"
constexpr int32_t Utf32BE = 12001;  // "utf-32BE"
}  // namespace xml_code_pages

class XmlDeclUtil {
 public:
  XmlDeclUtil() = delete;

  // The first guess from the first bytes: a byte-order mark, else the byte
  // pattern of "<?". `bomLength` receives the length of the mark and
  // `extraBytes` the number of bytes that follow 3E (">") within one
  // character of that encoding. Data of 4 bytes or fewer gives the default.
  static int32_t GetCodePageToTry(const TBytes& data, int32_t defaultCodePage, int32_t& extraBytes,
                                  int32_t& bomLength);
  // The same first guess as an encoding: the shared UTF-8 and UTF-16
  // encodings, new UTF-32 encodings, or `defaultEncoding` for short data.
  static TEncodingPtr GetEncodingToTry(const TBytes& data, const TEncodingPtr& defaultEncoding, int32_t& extraBytes,
                                       int32_t& bomLength);

  // The encoding of XML bytes, with `byteIndex` set to the length of the
  // byte-order mark that precedes the text: the first guess, unless the XML
  // declaration names another encoding that reads the declaration's bytes
  // as the first guess does. Never fails for bytes that are not XML. The
  // caller decodes `data` from `byteIndex` with the result.
  static TEncodingPtr GetEncodingFromBytes(const TBytes& data, const TEncodingPtr& defaultEncoding,
                                           int32_t& byteIndex);

  // The encoding the declaration of `text` names, else `encoding` (after a
  // byte-order mark left at the start of the text, which is stripped, has
  // had its say). A declaration naming an encoding not known here is
  // rewritten to name the encoding returned.
  static TEncodingPtr GetEncodingFromXmlDeclaration(UString& text, TEncodingPtr encoding);

  // True for the shared encodings, which are never freed.
  static bool EncodingIsStatic(const TEncodingPtr& encoding) noexcept { return TEncoding::IsShared(encoding.get()); }

  // The number of bytes up to and including the first ">" (searched from
  // index 1), plus `extraBytes`; -1 when there is none.
  static int32_t GetDeclByteCount(const TBytes& data, int32_t extraBytes);

  // Strips a byte-order mark left in decoded text (of more than 4
  // characters) and returns the code page it stands for, 0 for none.
  static int32_t CheckBOM(UString& text);
  // The same, replacing `encoding` with the encoding of the mark found.
  static void CheckBOM(UString& text, TEncodingPtr& encoding);

  // The positions of the value of the declaration's "encoding"
  // pseudo-attribute: `valueStart` after the opening quote, `valueEnd` at the
  // closing quote. False when `text` has no declaration, the declaration no
  // "encoding", or the pseudo-attribute is malformed or empty.
  static bool FindDeclaredEncoding(const UString& text, size_t& valueStart, size_t& valueEnd);

  // The text between the quote at `i` and the next equal quote, with
  // `closePos` at the closing quote; empty when `i` holds no quote or the
  // closing quote is missing.
  static UString GetEncodingFromValue(const UString& text, int32_t i, int32_t& closePos);

  // XML white space: tab, line feed, carriage return and blank.
  static bool IsWhiteSpace(char16_t c) { return c == u'\t' || c == u'\n' || c == u'\r' || c == u' '; }
  static void SkipWhitespace(const UString& text, int32_t& i);
  static void SkipNotWhitespace(const UString& text, int32_t& i);

  // `data` starts with `header`.
  static bool CheckHeader(const TBytes& data, std::initializer_list<uint8_t> header);
  // ... and the byte after it is not 0.
  static bool CheckHeaderNot0(const TBytes& data, std::initializer_list<uint8_t> header);
  // The first byte is not 0 and the bytes after it equal `header`.
  static bool CheckHeaderNot0Start(const TBytes& data, std::initializer_list<uint8_t> header);
};

// The library's process-wide configuration.
struct TDedoDivConfig {
  // The resolution the graphics back-end uses when it reads pictures.
  static double DpiForReadingImages() { return TZozConsts::Get_DpiForReadingImages(); }
};

}  // namespace dedodiv
