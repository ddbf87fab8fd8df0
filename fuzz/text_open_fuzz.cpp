// Text opened through the workbook object: the encoding told by a
// byte-order mark or given, the text read as that encoding, and, for an
// automatic open, the choice of text over the workbook formats and of the
// delimiter. The first bytes choose the encoding (bits 0-2), whether a
// byte-order mark overrides it (bit 3), an automatic or a text open (bit
// 4), the delimiter and the first cell; the rest is the text. A workbook
// that opens is saved as text in the same encoding, and the copy must open
// again as text.

#include <cstdint>
#include <memory>
#include <vector>

#include "spreadsheet/core/encodings.h"
#include "support/fuzz_input.h"
#include "support/workbook_open.h"

using namespace dedodiv;

namespace {

std::shared_ptr<const TEncoding> ChosenEncoding(uint8_t choice) {
  switch (choice % 8) {
    case 1: return TEncoding::Shared(TEncoding::UTF8());
    case 2: return TEncoding::Shared(TEncoding::Unicode());
    case 3: return TEncoding::Shared(TEncoding::BigEndianUnicode());
    case 4: return TEncoding::TryGetEncoding(u"windows-1252");
    case 5: return TEncoding::TryGetEncoding(u"shift_jis");
    case 6: return TEncoding::TryGetEncoding(u"iso-8859-7");
    case 7: return TEncoding::Shared(TUTF8EncodingNoBom::Instance());
    default: return nullptr;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::TFuzzInput input(data, size);
  const uint8_t mode = input.Byte();
  const char16_t delimiters[] = {u',', u';', u'\t', u'|'};
  const char16_t delimiter = delimiters[input.Byte() % 4];
  const uint8_t cell = input.Byte();
  const int32_t firstRow = 1 + (cell & 7), firstCol = 1 + (cell >> 3 & 7);
  const std::shared_ptr<const TEncoding> encoding = ChosenEncoding(mode);
  const TFileFormats format = mode & 16 ? TFileFormats::Automatic : TFileFormats::Text;
  auto stream = TMemoryStream_Create(input.Rest());
  DAziZada xls;
  try {
    xls.Open(*stream, format, delimiter, firstRow, firstCol, {}, {}, encoding, (mode & 8) != 0);
  } catch (const EDedoDivException&) {
    return 0;
  }
  TMemoryStream out;
  try {
    xls.Save(out, TFileFormats::Text, delimiter, encoding);
  } catch (const EDedoDivException&) {
    return 0;
  }
  // The copy opens again as text in the same encoding and with the same
  // delimiter: a copy the library refuses is a fault.
  out.SetPosition(0);
  DAziZada copy;
  try {
    copy.Open(out, TFileFormats::Text, delimiter, 1, 1, {}, {}, encoding, false);
  } catch (const EDedoDivException& e) {
    fuzz_support::CopyRefused("text", e);
  }
  return 0;
}
