// Delimited and fixed-width text read into a one-sheet workbook and written
// back: cells or the library's error, never anything else. The first bytes
// pick the layout, the delimiter, the first cell and the column widths and
// formats; the rest is the text, read as UTF-8 with or without a mark.

#include <cstdint>
#include <vector>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/text_delim.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/encodings.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/package/xml_text_reader.h"
#include "spreadsheet/package/xml_writer.h"
#include "support/fuzz_input.h"

using namespace dedodiv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::TFuzzInput in(data, size);
  const uint8_t mode = in.Byte();
  const char16_t delimiters[] = {u',', u';', u'\t', u'|'};
  const char16_t delimiter = delimiters[mode & 3];
  const int32_t firstRow = 1 + in.Byte() % 4, firstCol = 1 + in.Byte() % 4;
  std::vector<int32_t> widths;
  std::vector<TColumnImportType> formats;
  for (int i = 0, n = in.Byte() % 5; i < n; ++i) {
    widths.push_back(in.Byte() % 12);
    formats.push_back(static_cast<TColumnImportType>(in.Byte() % 3));
  }
  auto text = TMemoryStream_Create(in.Rest());
  try {
    DAziZada xls;
    xls.NewFile(1);
    TDedoDivStreamReader reader(*text, TEncoding::Shared(TUTF8EncodingNoBom::Instance()), true);
    if (mode & 4) xls.Import(reader, firstRow, firstCol, widths, formats);
    else xls.Import(reader, firstRow, firstCol, delimiter, u'"', formats);
    TMemoryStream out;
    TXmlStreamWriter writer(out, TEncoding::Shared(TUTF8EncodingNoBom::Instance()), 8192, false);
    if (mode & 8) xls.Export(writer, TXlsCellRange::Null(), 4, widths, mode & 16, mode & 32);
    else xls.Export(writer, TXlsCellRange::Null(), delimiter, mode & 16);
    writer.Close();
  } catch (const EDedoDivException&) {
    // Fields past the sheet's last row or column are the library's error.
  }
  return 0;
}
