// Date and time text under a few locales' format settings and every mix of
// parsing styles: a date or "not a date", never anything else.

#include <cstdint>
#include <memory>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/format_settings.h"
#include "spreadsheet/core/date_time_parser.h"
#include "support/fuzz_input.h"

using namespace dedodiv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::shared_ptr<const TDedoDivFormatSettings> settings[] = {
      TDedoDivFormatSettings::CreateForLocale(u""),      TDedoDivFormatSettings::CreateForLocale(u"en-US"),
      TDedoDivFormatSettings::CreateForLocale(u"de-DE"), TDedoDivFormatSettings::CreateForLocale(u"ja-JP"),
  };
  fuzz_support::TFuzzInput in(data, size);
  const uint8_t mode = in.Byte();
  const TDateTimeStyles styles = TDateTimeStyles::FromBits(in.Byte() & 0x3F);
  const UString text = mode & 0x80 ? fuzz_support::Widen(in.RestText()) : in.RestUtf16();
  const TDedoDivFormatSettings& s = *settings[mode % 4];
  double dt = 0;
  try {
    TDateTimeParser::TryParse(text, s, styles, dt);
    if (mode & 0x40) {
      const UString formats[] = {text.substr(0, text.size() / 3), u"yyyy-MM-dd", u"dddd, MMMM d, yyyy h:mm:ss tt"};
      TDateTimeParser::TryParseExact(text.substr(text.size() / 3), formats, s, styles, dt);
    }
  } catch (const EDedoDivException&) {
    // An out-of-range result is the library's error.
  }
  return 0;
}
