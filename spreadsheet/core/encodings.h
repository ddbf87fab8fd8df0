#pragma once
// Text encodings by code page, the web names of code pages, and a decoder
// that builds no encoding while the text is plain ASCII.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string_view>
#include <vector>

#include "spreadsheet/core/dedodiv_exception.h"

namespace platform {
class CodePageConverter;
}

namespace dedodiv {

class TEncoding;

// A handle to an encoding. Handles to the shared encodings (the standard ones
// and `TUTF8EncodingNoBom::Instance`) own nothing; an encoding made on request
// is owned by its handles and freed with the last of them.
using TEncodingPtr = std::shared_ptr<const TEncoding>;

// An encoding by code page number. UTF-8 (65001) and UTF-16LE (1200) are
// handled directly; the others through the code-page converters. Bad bytes
// decode to a substitute character; an unsupported code page raises
// `Exception` when the encoding is created.
class TEncoding {
 public:
  explicit TEncoding(int32_t codePage, bool withPreamble = true);
  virtual ~TEncoding();
  TEncoding(const TEncoding&) = delete;
  TEncoding& operator=(const TEncoding&) = delete;

  int32_t CodePage() const noexcept { return FCodePage; }
  // The byte-order mark written before text, empty when there is none.
  std::vector<uint8_t> GetPreamble() const;
  UString GetString(std::span<const uint8_t> bytes) const;
  // A character the code page cannot hold is written as its substitute
  // ("?" where the code page has it) and counted in `substituted` when given.
  std::vector<uint8_t> GetBytes(const UString& text, size_t* substituted = nullptr) const;

  // The standard encodings, shared and never freed: UTF-8, UTF-16
  // little-endian and UTF-16 big-endian, each with its byte-order mark.
  static const TEncoding& UTF8();
  static const TEncoding& Unicode();
  static const TEncoding& BigEndianUnicode();
  // A handle to a shared encoding; it owns nothing.
  static TEncodingPtr Shared(const TEncoding& encoding);
  // True for the standard encodings and `TUTF8EncodingNoBom::Instance`.
  static bool IsShared(const TEncoding* encoding) noexcept;

  // The code page of an encoding name: a web name of a code page or one of
  // its usual aliases, compared without case. 0 for a name not known.
  static int32_t CodePageFromName(std::u16string_view name);
  // The encoding of a name: the shared instance for UTF-8 and UTF-16, a new
  // encoding for the others. Null when the name is not known or its code
  // page cannot be converted here.
  static TEncodingPtr TryGetEncoding(std::u16string_view name);
  // The same, raising `Exception` where `TryGetEncoding` gives null.
  static TEncodingPtr GetEncoding(std::u16string_view name);

 private:
  int32_t FCodePage;
  bool FWithPreamble;
  mutable std::mutex FLock;
  std::unique_ptr<platform::CodePageConverter> FConverter;
};

// UTF-8 without byte-order mark; one shared instance, never freed by callers.
class TUTF8EncodingNoBom : public TEncoding {
 public:
  TUTF8EncodingNoBom() : TEncoding(65001, false) {}
  static TUTF8EncodingNoBom& Instance();
};

// UTF-16 little-endian without byte-order mark.
class TUnicodeEncodingNoBom : public TEncoding {
 public:
  TUnicodeEncodingNoBom() : TEncoding(1200, false) {}
};

class TZozEncoding {
 public:
  // The web name of the encoding's code page; empty for a code page not in the table.
  static UString WebName(const TEncoding& encoding);
  static UString WebName(int32_t codePage);
  // Decodes into chars; ERangeError when the text does not fit charCount.
  static size_t GetCharsX(const TEncoding& encoding, const uint8_t* bytes, size_t byteCount, char16_t* chars,
                          size_t charCount);
  static size_t GetByteCountX(const TEncoding& encoding, const char16_t* chars, size_t count);
  static size_t GetCharCountX(const TEncoding& encoding, const uint8_t* bytes, size_t count);
};

// Decodes text of one code page, trying plain ASCII first.
class LazyEncoding {
 public:
  explicit LazyEncoding(int32_t codePage) : FCodePage(codePage) {}
  // The text of the first `count` bytes; ERangeError when count exceeds them.
  UString GetString(std::span<const uint8_t> bytes, size_t count);
  bool Is16Bit() const noexcept { return FCodePage == 1200; }
  // Whether the encoding object has been built (text so far was not all ASCII).
  bool HasEncoding() const noexcept { return FEncoding != nullptr; }

 private:
  static bool TryGetASCII(std::span<const uint8_t> bytes, UString& text);
  int32_t FCodePage;
  std::unique_ptr<TEncoding> FEncoding;
};

}  // namespace dedodiv
