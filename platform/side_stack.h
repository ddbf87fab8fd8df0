#pragma once
// A second stack of the calling thread, for work that nests deeper than the
// thread's own stack holds. The work runs on the same thread, so its
// thread-local state holds; the stack is address space mapped without
// committing memory (pages are taken as the work touches them, and after
// each run left for the system to take back when it runs short), with an
// inaccessible guard page below it. The sanitizers are told of every
// switch. One a thread, mapped by the first call that asks for it and
// unmapped when the thread ends.

#include <cstddef>
#include <cstdint>

namespace platform {

class TSideStack {
 public:
  // The calling thread's side stack, or null where the address space cannot
  // be had.
  static TSideStack* OfThisThread();

  TSideStack(const TSideStack&) = delete;
  TSideStack& operator=(const TSideStack&) = delete;
  ~TSideStack();

  // The lowest address a frame may use, and the one past the highest.
  uintptr_t Low() const { return FLow; }
  uintptr_t High() const { return FHigh; }
  // Whether the thread runs on it now.
  bool Active() const { return FActive; }

  // Runs body(arg) on the side stack and returns once it ends; what body
  // throws is thrown again here, on the thread's own stack. Called while
  // the side stack is active, runs body in place. False when the switch
  // could not be made (body did not run).
  bool Run(void (*body)(void*), void* arg);

 private:
  TSideStack(void* mapping, size_t mapped, uintptr_t low, uintptr_t high)
      : FMapping(mapping), FMapped(mapped), FLow(low), FHigh(high) {}

  void* FMapping;
  size_t FMapped;
  uintptr_t FLow;
  uintptr_t FHigh;
  bool FActive = false;
};

}  // namespace platform
