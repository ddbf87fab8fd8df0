#pragma once
// The opening the fuzz targets of whole files share: untrusted bytes opened
// through the workbook object and, when they open, saved again. Malformed
// bytes are the library's error, nothing else; a copy the library wrote
// itself must open again, so a copy it refuses is a fault (abort).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/utf.h"
#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/model/protection.h"
#include "support/whole_file_fuzzer.h"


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

[[noreturn]] inline void CopyRefused(const char* what, const dedodiv::EDedoDivException& e) {
  std::fprintf(stderr, "a %s copy the library wrote does not open again: %s\n", what,
               platform::Utf16ToUtf8(e.Message()).c_str());
  std::abort();
}


inline const char* FormatName(dedodiv::TFileFormats format) {
  switch (format) {
    case dedodiv::TFileFormats::Xls: return "xls";
    case dedodiv::TFileFormats::Xlsx: return "xlsx";
    case dedodiv::TFileFormats::Xlsm: return "xlsm";
    case dedodiv::TFileFormats::Pxl: return "Pocket Excel";
    case dedodiv::TFileFormats::Text: return "text";
    default: return "workbook";
  }
}

// Saves the open workbook in the format given and opens the copy in a
// second object, with the password given; the copy, or none when the
// library refuses the save. A copy it wrote and then refuses is a fault.
inline std::unique_ptr<dedodiv::DAziZada> SaveAndReopen(dedodiv::DAziZada& xls, dedodiv::TFileFormats format,
                                                       const dedodiv::UString& password = {}) {
  using namespace dedodiv;
  TMemoryStream out;
  try {
    xls.Save(out, format);
  } catch (const EDedoDivException&) {
    return nullptr;
  }
  out.SetPosition(0);
  auto copy = std::make_unique<DAziZada>();
  copy->Protection().OpenPassword = password;
  try {
    copy->Open(out, format);
  } catch (const EDedoDivException& e) {
    CopyRefused(FormatName(format), e);
  }
  return copy;
}

// Opens the bytes in the format given and, when they open, saves them as
// .xls and opens the copy again.
inline void OpenThenSave(const uint8_t* data, size_t size, dedodiv::TFileFormats format) {
  dedodiv::DAziZada xls;
  if (!OpenBytes(xls, std::vector<uint8_t>(data, data + size), format)) return;
  SaveAndReopen(xls, dedodiv::TFileFormats::Xls);
}

}  // namespace fuzz_support
