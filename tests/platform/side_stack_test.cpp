#include "platform/side_stack.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>

#include "support/thread_of_stack.h"

namespace platform {
namespace {

thread_local int tMarker = 0;

// Recursion of about 4 KB of stack a level; throws at the bottom when asked.
int Dive(int levels, bool fail) {
  volatile char frame[4096];
  std::memset(const_cast<char*>(frame), 1, sizeof frame);
  if (levels == 0) {
    if (fail) throw std::runtime_error("bottom reached");
    return 0;
  }
  return Dive(levels - 1, fail) + frame[levels % sizeof frame];
}

struct TProbe {
  TSideStack* Stack = nullptr;
  uintptr_t Frame = 0;
  bool ActiveInside = false;
  int Marker = 0;
  uintptr_t NestedFrame = 0;
};

TEST(SideStack, RunsOnItsOwnStackOnTheSameThreadAndNestsInPlace) {
  TSideStack* stack = TSideStack::OfThisThread();
  ASSERT_NE(stack, nullptr);
  EXPECT_EQ(TSideStack::OfThisThread(), stack);
  ASSERT_LT(stack->Low(), stack->High());
  EXPECT_FALSE(stack->Active());
  tMarker = 7;
  TProbe probe{stack};
  ASSERT_TRUE(stack->Run(
      [](void* p) {
        auto& probe = *static_cast<TProbe*>(p);
        probe.Frame = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
        probe.ActiveInside = probe.Stack->Active();
        probe.Marker = tMarker;
        tMarker = 8;
        probe.Stack->Run(
            [](void* q) {
              static_cast<TProbe*>(q)->NestedFrame = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
            },
            p);
      },
      &probe));
  EXPECT_GE(probe.Frame, stack->Low());
  EXPECT_LT(probe.Frame, stack->High());
  EXPECT_TRUE(probe.ActiveInside);
  EXPECT_LT(probe.NestedFrame, probe.Frame);
  EXPECT_GE(probe.NestedFrame, stack->Low());
  // Thread-local state is the thread's own on either stack.
  EXPECT_EQ(probe.Marker, 7);
  EXPECT_EQ(tMarker, 8);
  EXPECT_FALSE(stack->Active());
}

// A thread of 256 KB recurses some 24 MB deep on its side stack; a failure at
// the bottom comes back to the caller as thrown, and the stack serves again.
TEST(SideStack, DeepRecursionOfASmallThreadAndFailuresComeBack) {
  ::testing_support::OnStackOf(256 * 1024, [] {
    TSideStack* stack = TSideStack::OfThisThread();
    ASSERT_NE(stack, nullptr);
    struct TJob {
      bool Fail;
      int Result = -1;
    };
    auto run = [](void* p) {
      auto& job = *static_cast<TJob*>(p);
      job.Result = Dive(6000, job.Fail);
    };
    TJob failing{true};
    try {
      stack->Run(run, &failing);
      ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), "bottom reached");
    }
    EXPECT_FALSE(stack->Active());
    TJob good{false};
    ASSERT_TRUE(stack->Run(run, &good));
    EXPECT_EQ(good.Result, 6000);
  });
}

}  // namespace
}  // namespace platform
