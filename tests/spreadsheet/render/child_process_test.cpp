#include "spreadsheet/render/child_process.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

namespace dedodiv {
namespace {

using namespace std::chrono_literals;
using TWork = std::function<std::optional<std::vector<uint8_t>>()>;

TWorkDeadline In(std::chrono::milliseconds time) { return std::chrono::steady_clock::now() + time; }

TEST(ChildProcess, BytesComeBackAndEveryOtherEndIsTold) {
  // More than a pipe holds at once.
  std::vector<uint8_t> big(300000);
  for (size_t i = 0; i < big.size(); ++i) big[i] = uint8_t(i * 7);
  struct TCase {
    const char* Name;
    TWork Work;
    std::chrono::milliseconds Time;
    TChildEnd End;
    std::vector<uint8_t> Bytes;
  };
  const TCase cases[] = {
      {"bytes", [&] { return std::optional<std::vector<uint8_t>>(big); }, 10000ms, TChildEnd::Done, big},
      {"no bytes", [] { return std::optional<std::vector<uint8_t>>(std::vector<uint8_t>{}); }, 10000ms,
       TChildEnd::Done, {}},
      {"nothing", [] { return std::optional<std::vector<uint8_t>>(); }, 10000ms, TChildEnd::Failed, {}},
      {"raised", []() -> std::optional<std::vector<uint8_t>> { throw 1; }, 10000ms, TChildEnd::Failed, {}},
      {"crashed",
       []() -> std::optional<std::vector<uint8_t>> {
         raise(SIGKILL);
         return std::vector<uint8_t>{1};
       },
       10000ms, TChildEnd::Failed, {}},
      {"never ends",
       []() -> std::optional<std::vector<uint8_t>> {
         for (;;) pause();
       },
       300ms, TChildEnd::TimedOut, {}},
  };
  for (const TCase& c : cases) {
    const int64_t before = ChildProcessesStarted();
    const TChildResult result = RunInChildProcess(c.Work, In(c.Time));
    EXPECT_EQ(result.End, c.End) << c.Name;
    EXPECT_EQ(result.Bytes, c.Bytes) << c.Name;
    EXPECT_EQ(ChildProcessesStarted(), before + 1) << c.Name;
  }
}

TEST(ChildProcess, NoChildOnceTheDeadlineHasPassed) {
  const int64_t before = ChildProcessesStarted();
  const TWork work = [] { return std::optional<std::vector<uint8_t>>(std::vector<uint8_t>{1}); };
  const TChildResult result = RunInChildProcess(work, std::chrono::steady_clock::now() - 1ms);
  EXPECT_EQ(result.End, TChildEnd::TimedOut);
  EXPECT_TRUE(result.Bytes.empty());
  EXPECT_EQ(ChildProcessesStarted(), before);
}

}  // namespace
}  // namespace dedodiv
