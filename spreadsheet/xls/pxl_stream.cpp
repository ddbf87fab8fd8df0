// The Pocket Excel output stream and its save context.

#include "spreadsheet/xls/pxl_stream.h"

#include <algorithm>
#include <memory>
#include <string>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/formats/xf_record_list.h"
#include "spreadsheet/xls/loader_workbook.h"
#include "spreadsheet/records/pxl_text.h"
#include "spreadsheet/model/workbook_globals.h"

namespace dedodiv {

void TPxlOutputStream::WriteByte(uint8_t value) { St.WriteAll(&value, 1); }

void TPxlOutputStream::Write16(uint16_t value) {
  const uint8_t b[2] = {uint8_t(value), uint8_t(value >> 8)};
  St.WriteAll(b, 2);
}

void TPxlOutputStream::Write(const uint8_t* bytes, size_t count) {
  if (count > 0) St.WriteAll(bytes, int64_t(count));
}

void TPxlOutputStream::Write(const TBytes& data, int32_t start, int32_t count) {
  if (count == 0) return;
  if (start < 0 || count < 0 || int64_t(start) + count > int64_t(data.size()))
    throw ERangeError(u"Range check error");
  Write(data.data() + start, size_t(count));
}

void TPxlOutputStream::WriteCounted(const std::u16string& text, size_t maxLength, bool wideCount) {
  const int32_t length = PxlCountedLength(text, maxLength);
  if (wideCount)
    Write16(uint16_t(length));
  else
    WriteByte(uint8_t(length));
  std::string bytes(size_t(length) * 2, '\0');
  for (int32_t i = 0; i < length; ++i) {
    bytes[size_t(2 * i)] = char(uint8_t(text[size_t(i)]));
    bytes[size_t(2 * i + 1)] = char(uint8_t(text[size_t(i)] >> 8));
  }
  Write(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

void TPxlOutputStream::WriteString8(const std::u16string& text) { WriteCounted(text, 255, false); }

void TPxlOutputStream::WriteString16(const std::u16string& text) { WriteCounted(text, 65535, true); }

TPxlSaveData CreatePxlSaveData(TWorkbookGlobals* globals) {
  TPxlSaveData data;
  data.Globals = globals;
  if (globals) {
    data.Styles = globals;
    data.Palette = globals->Workbook;
    data.CellXFCount = globals->CellXF->Count();
  }
  return data;
}

}  // namespace dedodiv
