// Storage extraction on untrusted bytes: every storage of the compound file
// is written out as a compound file of its own, which is then read again
// (listed, every stream read). Malformed bytes are the library's error,
// nothing else.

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
    // The storages by path: the root's children, then theirs.
    const TDirEntryList dirs = file.ListDirs(false);
    std::vector<UString> storages;
    for (const UString& path : file.ListStreams()) {
      for (size_t at = path.find(u'\0', 1); at != UString::npos; at = path.find(u'\0', at + 1))
        if (at > 0 && path.find(u'\0', at + 1) != UString::npos) storages.push_back(path.substr(0, path.find(u'\0', at + 1)));
    }
    for (const UString& storage : storages) {
      try {
        TMemoryStream out;
        file.GetStorages(storage, out);
        if (out.Size() == 0) continue;
        out.SetPosition(0);
        TOle2File extracted(out);
        for (const UString& path : extracted.ListStreams()) {
          if (!extracted.SelectStream(path, true)) continue;
          std::vector<uint8_t> bytes(size_t(extracted.Length()));
          extracted.Read(bytes.data(), int64_t(bytes.size()));
        }
      } catch (const EDedoDivException&) {
      }
    }
  } catch (const EDedoDivException&) {
  }
  return 0;
}
