// The workbench's event-stream readers on untrusted bytes, cut into pieces
// of sizes the input chooses: every fragment handed on is valid UTF-8, the
// end callback comes at most once, and nothing raises.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/sse_reader.h"
#include "platform/utf.h"
#include "support/fuzz_input.h"

namespace {

template <class Reader>
void Feed(const std::string& bytes, uint8_t step) {
  int done = 0;
  Reader reader(
      [](const std::string& text) {
        if (!platform::IsValidUtf8(text)) std::abort();
      },
      [&done] { ++done; });
  const size_t piece = 1 + step % 17;
  for (size_t at = 0; at < bytes.size(); at += piece) reader.ReceiveData(std::string_view(bytes).substr(at, piece));
  reader.Flush();
  if (done != 1 || reader.RespStream() != bytes) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::TFuzzInput in(data, size);
  const uint8_t step = in.Byte();
  const std::string bytes = in.RestText();
  Feed<TSSEReader5>(bytes, step);
  Feed<TSSEReader>(bytes, step);
  return 0;
}
