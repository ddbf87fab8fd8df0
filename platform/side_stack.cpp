// The side stack over an anonymous mapping and ucontext's switch. The body
// is entered through makecontext with the run's state in a thread-local
// pointer, and leaves by switching back explicitly, so that no exception
// ever unwinds past the entry (it is caught there and thrown again on the
// thread's own stack). The address sanitizer is told of both switches, so
// that the unwinding of an exception cleans the right stack's shadow, and
// the thread sanitizer gets a fiber for the run.

#include "platform/side_stack.h"

#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include <exception>
#include <memory>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PLATFORM_ASAN_FIBERS 1
#endif
#if __has_feature(thread_sanitizer)
#define PLATFORM_TSAN_FIBERS 1
#endif
#endif
#if !defined(PLATFORM_ASAN_FIBERS) && defined(__SANITIZE_ADDRESS__)
#define PLATFORM_ASAN_FIBERS 1
#endif
#if !defined(PLATFORM_TSAN_FIBERS) && defined(__SANITIZE_THREAD__)
#define PLATFORM_TSAN_FIBERS 1
#endif

#if defined(PLATFORM_ASAN_FIBERS)
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#endif
#if defined(PLATFORM_TSAN_FIBERS)
#include <sanitizer/tsan_interface.h>
#endif

namespace platform {

namespace {

#if defined(PLATFORM_ASAN_FIBERS)
// The address sanitizer cleans the shadow of a stack an exception unwinds
// only while the part in use stays under 64 MiB.
constexpr size_t kSideStackBytes = size_t{60} << 20;
#else
constexpr size_t kSideStackBytes = size_t{1} << 30;
#endif

struct TSwitch {
  ucontext_t Own{};
  ucontext_t Side{};
  void (*Body)(void*) = nullptr;
  void* Arg = nullptr;
  std::exception_ptr Failure;
#if defined(PLATFORM_ASAN_FIBERS)
  void* FakeStack = nullptr;
  const void* OwnBottom = nullptr;
  size_t OwnSize = 0;
#endif
#if defined(PLATFORM_TSAN_FIBERS)
  void* OwnFiber = nullptr;
  void* SideFiber = nullptr;
#endif
};

thread_local TSwitch* tSwitch = nullptr;
thread_local std::unique_ptr<TSideStack> tSideStack;
thread_local bool tUnavailable = false;

void SideEntry() {
  TSwitch* s = tSwitch;
#if defined(PLATFORM_ASAN_FIBERS)
  __sanitizer_finish_switch_fiber(nullptr, &s->OwnBottom, &s->OwnSize);
#endif
  try {
    s->Body(s->Arg);
  } catch (...) {
    s->Failure = std::current_exception();
  }
#if defined(PLATFORM_ASAN_FIBERS)
  // The side stack's frames end here: no fake stack to keep.
  __sanitizer_start_switch_fiber(nullptr, s->OwnBottom, s->OwnSize);
#endif
#if defined(PLATFORM_TSAN_FIBERS)
  __tsan_switch_to_fiber(s->OwnFiber, 0);
#endif
  setcontext(&s->Own);
}

}  // namespace

TSideStack* TSideStack::OfThisThread() {
  if (tSideStack) return tSideStack.get();
  if (tUnavailable) return nullptr;
  const auto page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  const size_t mapped = kSideStackBytes + page;
  void* mapping = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK,
                       -1, 0);
  if (mapping == MAP_FAILED) {
    tUnavailable = true;
    return nullptr;
  }
  // The lowest page stays inaccessible: a frame past the end faults
  // instead of writing into whatever lies below.
  if (mprotect(mapping, page, PROT_NONE) != 0) {
    munmap(mapping, mapped);
    tUnavailable = true;
    return nullptr;
  }
  const auto base = reinterpret_cast<uintptr_t>(mapping);
  tSideStack.reset(new TSideStack(mapping, mapped, base + page, base + mapped));
  return tSideStack.get();
}

TSideStack::~TSideStack() {
#if defined(PLATFORM_ASAN_FIBERS)
  __asan_unpoison_memory_region(reinterpret_cast<void*>(FLow), FHigh - FLow);
#endif
  munmap(FMapping, FMapped);
}

bool TSideStack::Run(void (*body)(void*), void* arg) {
  if (FActive) {
    body(arg);
    return true;
  }
  TSwitch s;
  s.Body = body;
  s.Arg = arg;
  if (getcontext(&s.Side) != 0) return false;
  s.Side.uc_stack.ss_sp = reinterpret_cast<void*>(FLow);
  s.Side.uc_stack.ss_size = FHigh - FLow;
  s.Side.uc_link = nullptr;
  makecontext(&s.Side, &SideEntry, 0);

  TSwitch* outer = tSwitch;
  tSwitch = &s;
  FActive = true;
#if defined(PLATFORM_ASAN_FIBERS)
  __sanitizer_start_switch_fiber(&s.FakeStack, reinterpret_cast<const void*>(FLow), FHigh - FLow);
#endif
#if defined(PLATFORM_TSAN_FIBERS)
  s.OwnFiber = __tsan_get_current_fiber();
  s.SideFiber = __tsan_create_fiber(0);
  __tsan_switch_to_fiber(s.SideFiber, 0);
#endif
  swapcontext(&s.Own, &s.Side);
#if defined(PLATFORM_ASAN_FIBERS)
  __sanitizer_finish_switch_fiber(s.FakeStack, nullptr, nullptr);
#endif
#if defined(PLATFORM_TSAN_FIBERS)
  __tsan_destroy_fiber(s.SideFiber);
#endif
  FActive = false;
  tSwitch = outer;
  // The pages the run touched are the system's to take back when it runs
  // short of memory; until then the next run finds them in place.
  if (madvise(reinterpret_cast<void*>(FLow), FHigh - FLow, MADV_FREE) != 0)
    madvise(reinterpret_cast<void*>(FLow), FHigh - FLow, MADV_DONTNEED);
  if (s.Failure) std::rethrow_exception(s.Failure);
  return true;
}

}  // namespace platform
