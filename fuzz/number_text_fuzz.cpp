// Number text: the message formatter with untrusted format strings and
// specifications, number patterns, and parsing numbers under the invariant
// and a comma-decimal set of separators.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "spreadsheet/core/convert.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/format_settings.h"
#include "spreadsheet/core/string_format.h"
#include "support/fuzz_input.h"

using namespace dedodiv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::TFuzzInput in(data, size);
  const uint8_t mode = in.Byte();
  uint64_t bits = 0;
  for (int i = 0; i < 8; ++i) bits = bits << 8 | in.Byte();
  double x;
  std::memcpy(&x, &bits, 8);
  const UString text = mode & 1 ? fuzz_support::Widen(in.RestText()) : in.RestUtf16();
  const TNumberChars chars = mode & 2 ? TNumberChars{u',', u'.'} : TNumberChars{};
  try {
    switch (mode >> 2 & 3) {
      case 0:
        StringFormatInvariant(text, {x, int32_t(bits), int64_t(bits), UString(u"s"), true});
        break;
      case 1:
        FormatFloatPattern(x, text, chars);
        break;
      case 2: {
        double v = 0;
        if (TryParseDouble(text, chars, v) && !std::isfinite(v)) std::abort();  // text never reads as INF
        TryStrToFloatEx(text, v, TDedoDivFormatSettings::Invariant().Get_Format());
        Convert::ToInt32(text, CultureInfo::InvariantCulture);
        break;
      }
      default: {
        // General text reads back as the same number.
        const UString shown = Convert::ToStringRoundtrip(x, CultureInfo::InvariantCulture);
        double back = 0;
        if (std::isfinite(x) && (!TryParseDouble(shown, TNumberChars{}, back) || back != x)) std::abort();
        break;
      }
    }
  } catch (const EDedoDivException&) {
  }
  return 0;
}
