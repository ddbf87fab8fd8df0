// A Responses reply and a messages list on untrusted text: the text is
// extracted or a workbench error says why not; nothing else may escape.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/app_errors.h"
#include "app/json_text.h"
#include "app/responses.h"
#include "platform/utf.h"
#include "support/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::TFuzzInput in(data, size);
  const uint8_t mode = in.Byte();
  const std::string text = in.RestText();
  try {
    if (mode & 1) {
      const std::string input = MessagesJsonToResponsesInput(text);
      if (!ParseJsonText(input)) std::abort();  // what we send must be JSON
    } else if (const TJsonPtr reply = ParseJsonText(text)) {
      const std::string extracted = ExtractResponsesText(*reply);
      if (!platform::IsValidUtf8(extracted)) std::abort();
    }
  } catch (const EWorkbenchError&) {
  }
  return 0;
}
