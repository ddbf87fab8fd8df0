// The settings files (prompt, key, model) with untrusted contents: whatever
// the bytes, reading them gives text and raises nothing. The file lives in a
// temporary folder made once per process.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/settings_files.h"
#include "support/fuzz_input.h"

namespace {

const std::filesystem::path& Folder() {
  static const std::filesystem::path dir = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "settings_fuzz_XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    return std::filesystem::path(pattern);
  }();
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::TFuzzInput in(data, size);
  const uint8_t mode = in.Byte();
  const std::string bytes = in.RestText();
  {
    std::ofstream out(Folder() / std::string(kPromptFile), std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  const TSettingsFiles files(Folder(), mode & 1 ? "shift_jis" : "windows-1252");
  if (!files.ReadWholeText(kPromptFile) || !files.ReadUtf8Text(kPromptFile)) std::abort();
  DecodeCodePage(bytes, mode & 2 ? "windows-1251" : "utf-8");
  return 0;
}
