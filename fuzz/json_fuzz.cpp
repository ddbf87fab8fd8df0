// The REST client's JSON reader on untrusted text: whatever parses must
// write out as text that parses to the same text again, and the wrapper's
// number readers either convert or raise the client's conversion error.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "openai/exceptions.h"
#include "openai/json.h"

namespace {

void ReadNumbers(const openai::TJsonValue& value, int depth) {
  if (depth > 64) return;
  openai::TJsonWrapper& json = openai::DefaultJsonWrapper();
  if (value.Kind() == openai::TJsonKind::Number) {
    try {
      json.IntegerFromJsonValue(&value);
    } catch (const openai::EOpenApiException&) {
    }
    try {
      json.Int64FromJsonValue(&value);
    } catch (const openai::EOpenApiException&) {
    }
    try {
      json.DoubleFromJsonValue(&value);
    } catch (const openai::EOpenApiException&) {
    }
  }
  for (const auto& element : value.Elements()) ReadNumbers(*element, depth + 1);
  for (const auto& member : value.Members()) ReadNumbers(*member.second, depth + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), data ? size : 0);
  const openai::TJsonValuePtr value = openai::TJsonValue::Parse(text);
  if (!value) return 0;
  const std::string written = value->ToJson();
  const openai::TJsonValuePtr again = openai::TJsonValue::Parse(written);
  if (!again || again->ToJson() != written) std::abort();  // what we write must read back
  ReadNumbers(*value, 0);
  return 0;
}
