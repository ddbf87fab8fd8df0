#pragma once
// Small text codecs of the file-format code: Base64 for binary data kept
// inside XML, the textual forms of GUIDs, and the two URI operations of the
// package layer (undoing percent-escapes in part names and building a
// relative reference from one part to another).

#include <cstdint>
#include <string>
#include <vector>

namespace dedodiv {

using UString = std::u16string;
using TBytes = std::vector<uint8_t>;

// --- Base64 (RFC 4648 alphabet, "=" padding) ---

// The Base64 text of `bytes`. With `insertLineBreaks`, "\r\n" follows every
// 19 complete groups (76 characters); a final partial group never causes a
// break.
UString ToBase64String(const TBytes& bytes, bool insertLineBreaks = false);

// Appends the Base64 text of `bytes` to `out` (the writer form).
void AppendBase64(UString& out, const TBytes& bytes, bool insertLineBreaks);

// Decodes `s`; tab, line feed, carriage return and blank are skipped, "="
// ends the data, any other character outside the alphabet makes `ok` false.
// Never raises.
TBytes TryConvertFromBase64String(const UString& s, bool& ok);

// As above, but raises "Invalid BASE64 String: " followed by `s`.
TBytes FromBase64String(const UString& s);

// --- GUIDs ---

struct TGUID {
  uint32_t D1 = 0;
  uint16_t D2 = 0;
  uint16_t D3 = 0;
  uint8_t D4[8] = {};
};

// 8-4-4-4-12 lower-case hexadecimal digits.
UString GuidToStringD(const TGUID& g);
// The 32 digits without hyphens, upper case.
UString GuidToStringN(const TGUID& g);
// "{" + D form + "}".
UString GuidToStringB(const TGUID& g);
bool SameGuid(const TGUID& a, const TGUID& b);
// A new random (version 4) GUID from the system's random source.
TGUID NewGuid();

// --- URIs ---

enum class TUriKind : uint8_t { Relative = 0, AbsoluteUri = 1, RelativeOrAbsolute = 2 };

struct TUri {
  UString Value;
  TUriKind UriKind = TUriKind::Relative;

  static TUri Create(const UString& value, TUriKind kind) { return TUri{value, kind}; }
  static TUri Empty() { return TUri{}; }
  const UString& ToString() const { return Value; }
  explicit operator UString() const { return Value; }

  // `s` with its percent-escapes replaced. Escaped bytes that form a valid
  // UTF-8 sequence become that character; any other escaped byte becomes the
  // code unit of its value. Raises a conversion error when a "%" is not
  // followed by hexadecimal digits.
  static UString UnescapeDataString(const UString& s);

  // The reference from part `base` to part `target`, both relative part
  // names with "/" separators.
  static UString MakeRelativeUri(const UString& base, const UString& target);
};

}  // namespace dedodiv
