#pragma once
// Text encodings by code page, the web names of code pages, and a decoder
// that builds no encoding while the text is plain ASCII.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "spreadsheet/core/dedodiv_exception.h"

namespace platform {
class CodePageConverter;
}

namespace dedodiv {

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
  std::vector<uint8_t> GetBytes(const UString& text) const;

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
