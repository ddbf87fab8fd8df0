// Header and footer sections (their "&" codes: fonts, sizes, colours, page
// fields) written as HTML. Any text converts; nothing raises.

#include <cstdint>

#include "spreadsheet/records/page_setup_records.h"
#include "support/fuzz_input.h"

using namespace dedodiv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::TFuzzInput in(data, size);
  const uint8_t mode = in.Byte();
  const UString section = mode & 0x80 ? fuzz_support::Widen(in.RestText()) : in.RestUtf16();
  const THtmlVersion version = static_cast<THtmlVersion>(mode & 3);
  TPageHeaderFooterRecord::AsHtml(nullptr, section, u"<img>", 3, 7, version, 0, nullptr, 45000.25);
  return 0;
}
