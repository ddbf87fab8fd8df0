// The small text codecs on untrusted text: Base64 (the library's and the
// client's), percent-escapes in URIs, and ISO 8601 dates and times (the
// library's and the client's). Bad text is the reader's own error; what
// decodes must encode back to text that decodes the same.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "openai/exceptions.h"
#include "openai/utils.h"
#include "spreadsheet/core/base64_uri.h"
#include "spreadsheet/core/convert.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "support/fuzz_input.h"

using namespace dedodiv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::TFuzzInput in(data, size);
  const uint8_t mode = in.Byte();
  const std::string bytes = in.RestText();
  const UString text = mode & 1 ? fuzz_support::Widen(bytes) : fuzz_support::TFuzzInput(data, size).RestUtf16();
  switch (mode % 6 / 2 * 2 + (mode >> 7)) {
    case 0: {
      bool ok = false;
      const TBytes decoded = TryConvertFromBase64String(text, ok);
      if (ok && FromBase64String(ToBase64String(decoded, mode & 2)) != decoded) std::abort();
      break;
    }
    case 1:
      try {
        const openai::TBytes decoded = openai::DecodeBase64(bytes);
        if (openai::DecodeBase64(openai::EncodeBase64(decoded)) != decoded) std::abort();
      } catch (const openai::EOpenApiException&) {
      }
      break;
    case 2:
      try {
        TUri::UnescapeDataString(text);
        TUri::MakeRelativeUri(text.substr(0, text.size() / 2), text.substr(text.size() / 2));
      } catch (const EDedoDivException&) {
      }
      break;
    case 3:
      openai::PercentEncode(bytes);
      break;
    case 4:
      try {
        Convert::ToISODateTime(text);
      } catch (const EDedoDivException&) {
      }
      break;
    default: {
      openai::TDateTime d = 0;
      openai::TryISOToDate(bytes, d);
      for (auto mode : {openai::TTimeZoneMode::zmError, openai::TTimeZoneMode::zmIgnore, openai::TTimeZoneMode::zmAsUTC}) {
        try {
          openai::TryISOToDateTime(bytes, d, mode);
        } catch (const openai::EConvertError&) {
          // An offset the parser accepts but no clock has ("-01:60") cannot be
          // applied: the documented conversion error.
        }
      }
      break;
    }
  }
  return 0;
}
