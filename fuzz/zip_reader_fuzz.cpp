// libFuzzer target of the zip reader: the bytes are opened as an archive and
// every entry is read to its end (checking lengths and CRCs), then the same
// bytes are opened as a package whose content types and relationships are
// read for every entry. The library's exceptions are the expected answer to
// bad input; anything else (a crash, a hang, another exception) is a fault.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "spreadsheet/core/streams.h"
#include "spreadsheet/package/package_reader.h"
#include "spreadsheet/package/zip_reader.h"

namespace {

using namespace dedodiv;

void ReadToEnd(TStream& stream) {
  uint8_t buffer[4093];
  while (stream.Read(buffer, sizeof buffer) > 0) {
  }
}

void ReadArchive(TStream& bytes, std::vector<UString>& names) {
  TZippyReader zip(false);
  if (!zip.TryOpen(bytes)) return;
  for (int32_t i = 0; i < zip.FileList().Count(); ++i) {
    const TZipFileInfo& info = zip.FileList().ItemsByIndex(i);
    names.push_back(info.FileName);
    try {
      auto entry = zip.GetFile(info);
      ReadToEnd(*entry);
      entry->Seek(0, TSeekOrigin::soBeginning);
      ReadToEnd(*entry);
    } catch (const Exception&) {
    }
  }
}

void ReadPackage(TStream& bytes, const std::vector<UString>& names) {
  TPackageReader package(bytes);
  package.LoadRelationships();
  for (const UString& name : names) {
    try {
      auto part = package.GetPart(name);
      if (part) {
        part->GetAllRelations();
        ReadToEnd(part->GetStream());
      }
    } catch (const Exception&) {
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto stream = TMemoryStream_Create(std::vector<uint8_t>(data, data + size));
  std::vector<UString> names;
  try {
    ReadArchive(*stream, names);
  } catch (const Exception&) {
  }
  try {
    stream->SetPosition(0);
    ReadPackage(*stream, names);
  } catch (const Exception&) {
  }
  return 0;
}
