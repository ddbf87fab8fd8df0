// A forked child with a pipe back and a deadline.

#include "spreadsheet/render/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>

namespace dedodiv {

namespace {

std::atomic<int64_t> StartedChildren{0};
// Milliseconds; 0 for kUntrustedWorkTime.
std::atomic<int64_t> WorkTimeForTests{0};

bool WriteAll(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= size_t(n);
  }
  return true;
}

// The child may take 1 GiB of address space beyond what it started with. A
// sanitizer's reserved shadow memory makes such a limit meaningless, so
// sanitized builds set none.
void LimitChildMemory() {
#if defined(__SANITIZE_ADDRESS__)
  return;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || __has_feature(thread_sanitizer)
  return;
#endif
#endif
  FILE* statm = std::fopen("/proc/self/statm", "r");
  if (statm == nullptr) return;
  unsigned long pages = 0;
  const bool read = std::fscanf(statm, "%lu", &pages) == 1;
  std::fclose(statm);
  if (!read) return;
  const rlim_t limit = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (rlim_t(1) << 30);
  const rlimit value{limit, limit};
  setrlimit(RLIMIT_AS, &value);
}

}  // namespace

TWorkDeadline UntrustedWorkDeadline() {
  const int64_t set = WorkTimeForTests.load();
  return std::chrono::steady_clock::now() + (set > 0 ? std::chrono::milliseconds(set) : kUntrustedWorkTime);
}

void SetUntrustedWorkTimeForTests(std::chrono::milliseconds time) { WorkTimeForTests.store(time.count()); }

int64_t ChildProcessesStarted() { return StartedChildren.load(); }

TChildResult RunInChildProcess(const std::function<std::optional<std::vector<uint8_t>>()>& work,
                               TWorkDeadline deadline) {
  TChildResult result;
  if (std::chrono::steady_clock::now() >= deadline) {
    result.End = TChildEnd::TimedOut;
    return result;
  }
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return result;
  const pid_t child = fork();
  if (child < 0) {
    close(fds[0]);
    close(fds[1]);
    return result;
  }
  if (child == 0) {
    close(fds[0]);
    LimitChildMemory();
    int status = 1;
    try {
      const std::optional<std::vector<uint8_t>> out = work();
      if (out && WriteAll(fds[1], out->data(), out->size())) status = 0;
    } catch (...) {
    }
    _exit(status);
  }
  StartedChildren.fetch_add(1);
  close(fds[1]);
  std::vector<uint8_t> out;
  bool timedOut = false, lost = false;
  uint8_t buffer[65536];
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      timedOut = true;
      break;
    }
    pollfd p{fds[0], POLLIN, 0};
    const int ready = poll(&p, 1, int(std::min<int64_t>(left.count(), INT32_MAX)));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) {
      lost = true;
      break;
    }
    if (ready == 0) continue;  // the deadline is checked again above
    const ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) lost = true;
    if (n <= 0) break;
    out.insert(out.end(), buffer, buffer + n);
  }
  close(fds[0]);
  if (timedOut || lost) kill(child, SIGKILL);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (timedOut) {
    result.End = TChildEnd::TimedOut;
  } else if (lost || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    result.End = TChildEnd::Failed;
  } else {
    result.End = TChildEnd::Done;
    result.Bytes = std::move(out);
  }
  return result;
}

}  // namespace dedodiv
