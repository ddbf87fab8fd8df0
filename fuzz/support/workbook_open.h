#pragma once
// The opening the fuzz targets of whole files share: untrusted bytes opened
// through the workbook object in the format given and, when they open,
// saved as .xls. Malformed bytes are the library's error, nothing else.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/streams.h"

namespace fuzz_support {

inline void OpenThenSave(const uint8_t* data, size_t size, dedodiv::TFileFormats format) {
  using namespace dedodiv;
  auto stream = TMemoryStream_Create(std::vector<uint8_t>(data, data + size));
  DAziZada xls;
  try {
    xls.Open(*stream, format);
  } catch (const EDedoDivException&) {
    return;
  }
  try {
    TMemoryStream out;
    xls.Save(out, TFileFormats::Xls);
  } catch (const EDedoDivException&) {
  }
}

}  // namespace fuzz_support
