#pragma once
// Running a test's work on a thread of a given stack size, for the code that
// bounds its depth by the stack it runs on.

#include <gtest/gtest.h>
#include <pthread.h>

#include <cstddef>
#include <functional>

namespace testing_support {

// Runs f on a thread of `bytes` of stack and waits for it.
inline void OnStackOf(size_t bytes, const std::function<void()>& f) {
  pthread_attr_t attr;
  ASSERT_EQ(pthread_attr_init(&attr), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attr, bytes), 0);
  struct TRun {
    const std::function<void()>* F;
    static void* Go(void* p) {
      (*static_cast<TRun*>(p)->F)();
      return nullptr;
    }
  } run{&f};
  pthread_t thread;
  ASSERT_EQ(pthread_create(&thread, &attr, &TRun::Go, &run), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
}

}  // namespace testing_support
