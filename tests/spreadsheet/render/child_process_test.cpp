#include "spreadsheet/render/child_process.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

namespace dedodiv {
namespace {

TEST(ChildProcess, BytesComeBackAndFailuresGiveNothing) {
  // More than a pipe holds at once.
  std::vector<uint8_t> big(300000);
  for (size_t i = 0; i < big.size(); ++i) big[i] = uint8_t(i * 7);
  EXPECT_EQ(RunInChildProcess([&] { return std::optional<std::vector<uint8_t>>(big); }, 10), big);
  EXPECT_EQ(RunInChildProcess([] { return std::optional<std::vector<uint8_t>>(std::vector<uint8_t>{}); }, 10),
            std::vector<uint8_t>{});
  EXPECT_EQ(RunInChildProcess([] { return std::optional<std::vector<uint8_t>>(); }, 10), std::nullopt);
  EXPECT_EQ(RunInChildProcess([]() -> std::optional<std::vector<uint8_t>> { throw 1; }, 10), std::nullopt);
  // A crash, and work that never ends (killed after a second).
  EXPECT_EQ(RunInChildProcess([]() -> std::optional<std::vector<uint8_t>> {
              raise(SIGKILL);
              return std::vector<uint8_t>{1};
            }, 10),
            std::nullopt);
  EXPECT_EQ(RunInChildProcess([]() -> std::optional<std::vector<uint8_t>> {
              for (;;) pause();
            }, 1),
            std::nullopt);
}

}  // namespace
}  // namespace dedodiv
