// A workbook opened from a file name, on untrusted bytes: a package read
// from a regular file leaves its large pictures and chart parts in the file
// and reads them only when a save writes them, or a caller asks for them.
// The bytes are written to a temporary file, the workbook is opened from its
// name and saved as .xlsx and as .xls (each copy must open again), and the
// temporary files are removed. The first byte chooses the rest:
//   bit 0: the file is deleted before the saves (its handle still reads it);
//   bit 1: every picture is asked for first;
//   bit 2: the file is changed in place before a save to a file: a save that
//          needs the parts left in it must fail and leave no file behind;
//   bit 3: it is saved as .xlsm too, which writes the same parts.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "platform/utf.h"
#include "support/fuzz_input.h"
#include "support/workbook_open.h"

using namespace dedodiv;

namespace {

// A name of this process that no other run uses at the same time.
std::filesystem::path TempName(const char* stem, const char* extension) {
  static uint64_t counter = 0;
  return std::filesystem::temp_directory_path() /
         (std::string("fuzz_") + stem + "_" + std::to_string(getpid()) + "_" + std::to_string(++counter) + extension);
}

// Removed however the run ends (short of a crash, which keeps the file for a
// look).
class TTempFile {
 public:
  TTempFile(const char* stem, const char* extension) : Path(TempName(stem, extension)) {}
  ~TTempFile() {
    std::error_code ec;
    std::filesystem::remove(Path, ec);
  }
  TTempFile(const TTempFile&) = delete;
  TTempFile& operator=(const TTempFile&) = delete;
  const std::filesystem::path Path;
};

void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  if (!out) {
    std::perror("fuzz: cannot write the temporary file");
    std::abort();
  }
}

UString Name(const std::filesystem::path& path) { return platform::Utf8ToUtf16(path.string()); }

void AskForPictures(DAziZada& xls) {
  try {
    for (int32_t sheet = 1; sheet <= xls.Get_SheetCount(); ++sheet) {
      xls.Set_ActiveSheet(sheet);
      for (int32_t i = 1; i <= xls.Get_ImageCount(); ++i) {
        TXlsImgType type = TXlsImgType::Unknown;
        (void)xls.GetImage(i, type);
      }
    }
  } catch (const EDedoDivException&) {
  }
}

// The file grows by a byte after the open: the parts left in it can no
// longer be relied on. A save that fails must leave no file.
void SaveAfterChange(DAziZada& xls, const std::filesystem::path& source) {
  {
    std::ofstream grow(source, std::ios::binary | std::ios::app);
    grow.put('\0');
  }
  for (const char* extension : {".xlsx", ".xls"}) {
    TTempFile copy("file_opened_copy", extension);
    try {
      xls.Save(Name(copy.Path));
    } catch (const EDedoDivException&) {
      std::error_code ec;
      if (std::filesystem::exists(copy.Path, ec)) {
        std::fprintf(stderr, "a failed save left %s behind\n", copy.Path.c_str());
        std::abort();
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::TFuzzInput input(data, size);
  const uint8_t mode = input.Byte();
  TTempFile source("file_opened", ".bin");
  WriteFile(source.Path, input.Rest());
  DAziZada xls;
  try {
    xls.Open(Name(source.Path), TFileFormats::Automatic);
  } catch (const EDedoDivException&) {
    return 0;
  }
  if (mode & 4) {
    SaveAfterChange(xls, source.Path);
    return 0;
  }
  if (mode & 1) {
    std::error_code ec;
    std::filesystem::remove(source.Path, ec);
  }
  if (mode & 2) AskForPictures(xls);
  fuzz_support::SaveAndReopen(xls, TFileFormats::Xlsx);
  fuzz_support::SaveAndReopen(xls, TFileFormats::Xls);
  if (mode & 8) fuzz_support::SaveAndReopen(xls, TFileFormats::Xlsm);
  return 0;
}
