// The compound-file reader on untrusted bytes: the header, FAT, MiniFAT and
// directory are read, every stream is listed, selected by its path and read
// whole in small pieces, and the workbook stream is looked up by name.
// Malformed bytes are the library's error, nothing else.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/xls/ole2_file.h"

using namespace dedodiv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto stream = TMemoryStream_Create(std::vector<uint8_t>(data, data + size));
  try {
    TOle2File file(*stream, true);
    if (file.NotOleDoc()) return 0;
    for (const UString& path : file.ListStreams()) {
      try {
        if (!file.SelectStream(path, true)) continue;
        uint8_t buffer[301];
        while (!file.NextEof(0)) {
          const int64_t n = std::min<int64_t>(sizeof buffer, file.Length() - file.Position());
          file.Read(file.Position() % 2 ? buffer : nullptr, n);
        }
      } catch (const EDedoDivException&) {
      }
    }
    file.SelectStream(u"workbook", true);
  } catch (const EDedoDivException&) {
  }
  return 0;
}
