// The compound-file rewriter on untrusted bytes: the workbook stream is
// replaced (the storages of macros dropped on a second pass), and the copy
// is read back whole. Malformed bytes are the library's error, nothing else.

#include <cstdint>
#include <vector>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/xls/ole2_file.h"

using namespace dedodiv;

namespace {

void Rewrite(const std::vector<uint8_t>& bytes, const std::vector<UString>& drop) {
  auto stream = TMemoryStream_Create(bytes);
  TMemoryStream out;
  {
    TOle2File file(*stream, true);
    if (file.NotOleDoc()) return;
    file.PrepareForWrite(out, u"Workbook", drop);
    const uint8_t record[8] = {0x09, 0x08, 0x04, 0x00, 0x00, 0x06, 0x05, 0x00};
    file.Write(record, sizeof record);
    file.FinishStream();
  }
  out.SetPosition(0);
  TOle2File copy(out);
  for (const UString& path : copy.ListStreams()) {
    if (!copy.SelectStream(path, true)) continue;
    std::vector<uint8_t> data(size_t(copy.Length()));
    copy.Read(data.data(), int64_t(data.size()));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);
  for (const std::vector<UString>& drop : {std::vector<UString>{}, std::vector<UString>{u"_VBA_PROJECT_CUR", u"VBA"}}) {
    try {
      Rewrite(bytes, drop);
    } catch (const EDedoDivException&) {
    }
  }
  return 0;
}
