#pragma once
// Names for temporary files and folders that no other test process, and no
// other call in this process, uses at the same time: test programs run in
// parallel (one process per suite, several builds on one machine), all in
// the same temporary folder.

#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>

namespace testing_support {

// temp/<stem>_<pid>_<n><extension>, with n counting up in this process.
inline std::filesystem::path UniqueTempPath(const std::string& stem, const std::string& extension = "") {
  static std::atomic<uint64_t> counter{0};
  return std::filesystem::temp_directory_path() /
         (stem + "_" + std::to_string(getpid()) + "_" + std::to_string(++counter) + extension);
}

}  // namespace testing_support
