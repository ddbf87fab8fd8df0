#pragma once
// Text encodings by Windows code page number, over ICU converters.
// Decoding never fails on bad bytes (each becomes a substitute character);
// only an unknown code page is an error.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform_error.h"

namespace platform {

class UnsupportedCodePage : public PlatformError {
 public:
  explicit UnsupportedCodePage(int codePage);
  int CodePage() const noexcept { return FCodePage; }

 private:
  int FCodePage;
};

// The ICU converter name for a code page; empty when ICU has none.
std::string CodePageConverterName(int codePage);
bool IsCodePageSupported(int codePage);

// One converter for one code page. Not shared between threads.
class CodePageConverter {
 public:
  // Throws UnsupportedCodePage.
  explicit CodePageConverter(int codePage);
  ~CodePageConverter();
  CodePageConverter(const CodePageConverter&) = delete;
  CodePageConverter& operator=(const CodePageConverter&) = delete;

  int CodePage() const noexcept { return FCodePage; }
  std::u16string Decode(const uint8_t* bytes, size_t count);
  // A character the code page cannot hold becomes its substitute ("?" where
  // the code page has it), and is counted in `substituted` when given.
  std::vector<uint8_t> Encode(std::u16string_view text, size_t* substituted = nullptr);

 private:
  struct Impl;
  int FCodePage;
  std::unique_ptr<Impl> FImpl;
};

}  // namespace platform
