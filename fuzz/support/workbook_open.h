#pragma once
// The opening the fuzz targets of whole files share: untrusted bytes opened
// through the workbook object and, when they open, saved again. Malformed
// bytes are the library's error, nothing else; a copy the library wrote
// itself must open again, so a copy it refuses is a fault (abort).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/utf.h"
#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/streams.h"

namespace fuzz_support {

// Opens the bytes into xls; false when the library refuses them.
inline bool OpenBytes(dedodiv::DAziZada& xls, std::vector<uint8_t> bytes, dedodiv::TFileFormats format) {
  auto stream = dedodiv::TMemoryStream_Create(std::move(bytes));
  try {
    xls.Open(*stream, format);
  } catch (const dedodiv::EDedoDivException&) {
    return false;
  }
  return true;
}

inline void OpenThenSave(const uint8_t* data, size_t size, dedodiv::TFileFormats format) {
  using namespace dedodiv;
  DAziZada xls;
  if (!OpenBytes(xls, std::vector<uint8_t>(data, data + size), format)) return;
  try {
    TMemoryStream out;
    xls.Save(out, TFileFormats::Xls);
  } catch (const EDedoDivException&) {
  }
}

[[noreturn]] inline void CopyRefused(const char* what, const dedodiv::EDedoDivException& e) {
  std::fprintf(stderr, "a %s copy the library wrote does not open again: %s\n", what,
               platform::Utf16ToUtf8(e.Message()).c_str());
  std::abort();
}

// Saves the open workbook in the format given and opens the copy in a
// second object. A save the library refuses is an answer; a copy it
// wrote and then refuses is a fault.
inline void SaveAndReopen(dedodiv::DAziZada& xls, dedodiv::TFileFormats format) {
  using namespace dedodiv;
  TMemoryStream out;
  try {
    xls.Save(out, format);
  } catch (const EDedoDivException&) {
    return;
  }
  out.SetPosition(0);
  DAziZada copy;
  try {
    copy.Open(out, format);
  } catch (const EDedoDivException& e) {
    CopyRefused(format == TFileFormats::Xls ? "xls" : "xlsx", e);
  }
}

}  // namespace fuzz_support
