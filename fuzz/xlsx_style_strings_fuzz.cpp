// libFuzzer target for the styles and shared strings part readers: the
// input's first byte picks the reader (styles part with every list, or
// shared strings into a table), the rest is the part's XML. Only the
// library's exceptions are expected; anything else (a crash, a hang, a
// huge allocation, a sanitizer report) is a fault.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "spreadsheet/core/streams.h"
#include "spreadsheet/formats/border_fill_lists.h"
#include "spreadsheet/formats/dxf_record.h"
#include "spreadsheet/formats/font_record.h"
#include "spreadsheet/formats/format_record.h"
#include "spreadsheet/formats/style_record.h"
#include "spreadsheet/formats/table_style_records.h"
#include "spreadsheet/formats/xf_record_list.h"
#include "spreadsheet/package/future_storage.h"
#include "spreadsheet/package/open_xml_reader.h"
#include "spreadsheet/records/sst.h"
#include "spreadsheet/xlsx/xlsx_shared_strings_reader.h"
#include "spreadsheet/xlsx/xlsx_styles_reader.h"
#include "spreadsheet/values/fake_font_workbook.h"

namespace {

using namespace dedodiv;

void ReadStyles(TOpenXmlReader& r) {
  TFormatRecordList formats;
  TFontRecordList fonts;
  TPatternList patterns;
  TBorderList borders;
  TXFRecordList styleXF, cellXF;
  TStyleRecordList styles;
  TDXFRecordList dxf;
  TXlsxTableStyleRecordList tableStyles;
  std::unique_ptr<TFutureStorage> mru, kept;
  TXlsxStyleLists lists;
  lists.Formats = &formats;
  lists.Fonts = &fonts;
  lists.Patterns = &patterns;
  lists.Borders = &borders;
  lists.StyleXF = &styleXF;
  lists.CellXF = &cellXF;
  lists.Styles = &styles;
  lists.DXF = &dxf;
  lists.TableStyles = &tableStyles;
  lists.SetColorPalette = [](int32_t, TUIColor) {};
  lists.MruColors = &mru;
  lists.StylesFutureStorage = &kept;
  r.DefaultNamespace = u"http://schemas.openxmlformats.org/spreadsheetml/2006/main";
  if (r.NextTag()) TXlsxStylesReader::ReadStyleSheet(r, lists);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  try {
    auto stream = TMemoryStream_Create(std::vector<uint8_t>(data + 1, data + size));
    std::unique_ptr<TOpenXmlReader> r = TOpenXmlReader::CreateFromSimpleStream(*stream, false);
    if (data[0] & 1) {
      dedodiv::testing::FakeFontWorkbook book;  // fonts of formatted runs
      book.Fonts.push_back(TZozFont::Create());
      TSST sst;
      TXlsxSharedStringsReader::ReadSST(*r, sst, &book);
      sst.ClearIndexData();
    } else {
      ReadStyles(*r);
    }
  } catch (const Exception&) {
    // Malformed input is refused with the library's exception.
  }
  return 0;
}
