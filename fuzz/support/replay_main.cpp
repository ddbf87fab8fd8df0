// The plain driver of the fuzz targets where libFuzzer is not used: the first
// argument names the target; runs it once on every file named after it, or in
// a folder named there (in name order, so a failure repeats the same way). A
// folder that does not exist holds nothing. Prints each file before running
// it, so the input of a crash is the last one named.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/replay_targets.h"

namespace {

using TTargetRun = int (*)(const uint8_t* data, size_t size);

int RunFile(TTargetRun target, const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", path.c_str());
    return 1;
  }
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::printf("%s (%zu bytes)\n", path.c_str(), bytes.size());
  std::fflush(stdout);
  // A copy of exactly the file's size, so reading past it is caught.
  std::vector<uint8_t> data(bytes.begin(), bytes.end());
  target(data.empty() ? nullptr : data.data(), data.size());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  TTargetRun target = nullptr;
  for (const fuzz_support::TReplayTarget* t = fuzz_support::kReplayTargets; argc > 1 && t->Name; ++t)
    if (std::strcmp(t->Name, argv[1]) == 0) target = t->Run;
  if (!target) {
    std::fprintf(stderr, "usage: %s <target> <file or folder>...\ntargets:", argv[0]);
    for (const fuzz_support::TReplayTarget* t = fuzz_support::kReplayTargets; t->Name; ++t)
      std::fprintf(stderr, " %s", t->Name);
    std::fprintf(stderr, "\n");
    return 2;
  }
  int failures = 0, runs = 0;
  for (int i = 2; i < argc; ++i) {
    const std::filesystem::path arg(argv[i]);
    std::error_code ec;
    if (std::filesystem::is_directory(arg, ec)) {
      std::vector<std::filesystem::path> files;
      for (const auto& entry : std::filesystem::directory_iterator(arg))
        if (entry.is_regular_file()) files.push_back(entry.path());
      std::sort(files.begin(), files.end());
      for (const auto& f : files) {
        failures += RunFile(target, f);
        ++runs;
      }
    } else if (std::filesystem::exists(arg, ec)) {
      failures += RunFile(target, arg);
      ++runs;
    }
  }
  std::printf("%d inputs replayed\n", runs);
  return failures == 0 ? 0 : 1;
}
