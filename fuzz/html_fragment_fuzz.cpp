// HTML fragments as cell rich text: the fragment reader, the rich text built
// from its tags (font sizes, colours, styles) and the HTML written back, in
// both styles. Nothing raises and nothing reads out of bounds.

#include <cstdint>
#include <cstdlib>

#include "spreadsheet/functions/math_functions.h"
#include "spreadsheet/values/html_parsed_string.h"
#include "spreadsheet/values/rich_string.h"
#include "support/fuzz_input.h"

using namespace dedodiv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool registered = [] {
    THtmlParsedString::RegisterRomanNumerals([](int32_t n) { return TRomanToken::NumberToRoman(0, n); });
    return true;
  }();
  (void)registered;
  fuzz_support::TFuzzInput in(data, size);
  const uint8_t mode = in.Byte();
  const UString html = mode & 0x80 ? fuzz_support::Widen(in.RestText()) : in.RestUtf16();
  TZozFormat format;
  format.Font = TZozFont::Create();
  TRichString rich;
  rich.SetFromHtml(html, format, nullptr, (mode & 1) != 0);
  for (const TRTFRun& run : rich.GetRuns())
    if (run.FirstChar < 0 || run.FirstChar >= rich.Length()) std::abort();
  const THtmlVersion version = static_cast<THtmlVersion>((mode >> 1) & 3);
  const THtmlStyle style = (mode & 8) ? THtmlStyle::Css : THtmlStyle::Simple;
  const UString out = rich.ToHtml(nullptr, format, version, style, 0);
  TRichString again;
  again.SetFromHtml(out, format, nullptr);
  return 0;
}
