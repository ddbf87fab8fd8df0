#pragma once
// Runs one of the scripts in tests/peers on bytes we wrote: the bytes go to a
// temporary file, the script reads it and prints what it found, and the file
// is removed again. The caller compares the printed lines with what it wrote.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "support/temp_path.h"

namespace testing_support {

// False when the script could not be started; `output` holds what it printed
// (standard error included).
inline bool RunPeerScript(const std::string& python, const std::string& script, const std::vector<uint8_t>& bytes,
                          std::string& output) {
  const std::filesystem::path file = UniqueTempPath(script, ".bin");
  {
    std::ofstream f(file, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  const std::string cmd =
      python + " " + std::string(MARKVANE_FIXTURES) + "/../peers/" + script + ".py " + file.string() + " 2>&1";
  output.clear();
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(cmd.c_str(), "r"), pclose);
  const bool started = pipe != nullptr;
  if (started) {
    char buf[65536];
    while (size_t n = fread(buf, 1, sizeof buf, pipe.get())) output.append(buf, n);
  }
  pipe.reset();
  std::filesystem::remove(file);
  return started;
}

// True when `python` runs and imports `module`.
inline bool PythonHasModule(const std::string& python, const std::string& module) {
  return access(python.c_str(), X_OK) == 0 &&
         std::system((python + " -c 'import " + module + "' 2>/dev/null").c_str()) == 0;
}

// The UTF-16LE code units of `s` in lowercase hexadecimal: how the peer
// scripts print texts, so any character compares exactly.
inline std::string Utf16Hex(std::u16string_view s) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (char16_t c : s)
    for (uint8_t b : {uint8_t(c), uint8_t(c >> 8)}) {
      out += digits[b >> 4];
      out += digits[b & 15];
    }
  return out;
}

}  // namespace testing_support
