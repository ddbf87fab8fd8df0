#pragma once
// Work on untrusted bytes done in a child process: the metafile libraries
// may crash, or run for ever, on a malformed picture, and neither may take
// the program with it.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace dedodiv {

// How long the metafile libraries may take over one picture, all its steps
// together (reading it, measuring it, drawing it at its own size). The
// metafiles of tests/corpus and tests/fixtures (42 EMF and WMF pictures of 24
// bytes to 27 KB) each take at most 0.35 s in the child of a sanitized build
// on a machine with a load of 17, most of it the fork: 3 s leaves a margin of
// more than eight. libwmf draws about 11 million pixels a second (a picture
// of 16 million pixels in 1.4 s, one of 67 million, the size cap, in 5 s),
// so a metafile of up to about 25 million pixels at its own size still draws
// in time; a larger or slower one is not shown, and its bytes are kept.
constexpr std::chrono::milliseconds kUntrustedWorkTime{3000};

using TWorkDeadline = std::chrono::steady_clock::time_point;

// The deadline of a picture whose work starts now: kUntrustedWorkTime from
// now, or the time a test set.
TWorkDeadline UntrustedWorkDeadline();
// For tests: the time the work of one picture may take; zero gives back
// kUntrustedWorkTime.
void SetUntrustedWorkTimeForTests(std::chrono::milliseconds time);

// How a child's work ended. Failed: the work gave nothing, raised, crashed or
// ran out of its memory; TimedOut: it was still running at the deadline (it
// is killed then, and no child is started once the deadline is past);
// NotStarted: no pipe or no child could be had, which says nothing of the
// bytes worked on.
enum class TChildEnd { Done, Failed, TimedOut, NotStarted };

struct TChildResult {
  TChildEnd End = TChildEnd::NotStarted;
  std::vector<uint8_t> Bytes;  // what the work handed back, when Done
};

// Runs `work` in a forked child, which hands its bytes back through a pipe
// and leaves with _exit. The child may take 1 GiB of memory more than the
// program had. The work must not use Qt or other threads' state: only the
// forking thread runs in the child.
TChildResult RunInChildProcess(const std::function<std::optional<std::vector<uint8_t>>()>& work,
                               TWorkDeadline deadline);

// How many children RunInChildProcess has started in this process.
int64_t ChildProcessesStarted();

}  // namespace dedodiv
