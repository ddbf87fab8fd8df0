#pragma once
// Work on untrusted bytes done in a child process: the metafile libraries
// may crash, or run for ever, on a malformed picture, and neither may take
// the program with it.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace dedodiv {

// How long the metafile libraries may take over one picture.
constexpr int kUntrustedWorkSeconds = 10;

// Runs `work` in a forked child, which hands its bytes back through a pipe
// and leaves with _exit. Nothing when the work gave nothing, or the child
// crashed, ran out of its memory (1 GiB more than the program had) or was
// still running after `seconds` (it is killed then). The work
// must not use Qt or other threads' state: only the forking thread runs in
// the child.
std::optional<std::vector<uint8_t>> RunInChildProcess(const std::function<std::optional<std::vector<uint8_t>>()>& work,
                                                      int seconds);

}  // namespace dedodiv
